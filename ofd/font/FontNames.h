// Font names of OFD documents turned into installed fonts.
//
// A font resource names its font by FontName (and FamilyName): PDF
// standard names and their PostScript variants ("TimesNewRomanPS-BoldMT"),
// names with style words ("SimSun Bold", "ArialBoldItalic"), Chinese names
// ("宋体"). These functions normalise such a name into a face name and style
// flags (0x2 serif, 0x40 italic, 0x40000 bold) and load the font: the
// resource's embedded program when it has a usable one, else an installed
// font chosen by name against the installed families and the Chinese
// alternatives, with SimSun's stand-in as the last resort.
//
// Names are UTF-8. Loaded fonts are new objects owned by the caller; a font
// without a face is never returned. Callable from any thread (the shared
// state is the installed-family list and the font catalogue, which lock
// themselves); the resource is read on the caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace XK {

class CFont;
class CInstalledFamilyList;
class Font;
class IFileStream;

// A standard PDF font alias ("arialmt", "Times-Bold") becomes its standard
// name, or the face name of that name where it has one ("Times-Bold" ->
// "Times New Roman Bold"); the standard index 0..13 is returned. -1, the
// name unchanged, when the name is no alias.
int GetStandardFontName(std::string& name);

// "Symbol", "ZapfDingbats", "Wingdings", "Wingdings 2", "Wingdings 3",
// ASCII case ignored.
bool IsSymbolFontName(const std::string& name);

// The name without its style ending, the ending's flags stored in
// styleFlags: standard aliases are resolved first, blanks trimmed; a name
// with '-' after its first character is returned as it is, styleFlags
// untouched; otherwise the first matching ending of "Bold Italic",
// "BoldItalic", "Bold", "LightItalic", "Italic", "Reg" (exact) and
// "Regular" (ASCII case ignored) is cut, with its flags (0 when none
// matches), and trailing blanks go.
std::string SplitFontStyle(const std::string& name, uint32_t& styleFlags);

// What LoadSystemFont hands to the font substitution.
struct SystemFontRequest {
    std::string faceName;
    uint32_t style = 0;
    int codePage = 0;
};

// The request for a face name, style flags (0x40000 bold, 0x40 italic
// asked for), family name and code page, decided against the families: the
// split name with its serif hint and style words; an installed family goes
// by its own name with code page 0; otherwise a symbol name stays, else an
// installed alternative, else the first family containing the name, else
// the family name (split, its style added), else the name.
SystemFontRequest PlanSystemFont(const std::string& faceName, uint32_t flags, const std::string& familyName,
                                 int codePage, const CInstalledFamilyList& families);

// The installed font for the request: substitution of PlanSystemFont's
// answer; a general fallback is replaced by SimSun's stand-in (charset
// 134). A substitute whose face covers code page 932, 936, 949 or 950 is
// never emboldened or slanted; otherwise bold and italic asked for but not
// in the face are synthesised (weight 700, angle -12). Null when nothing
// loads.
std::unique_ptr<Font> LoadSystemFont(const std::string& faceName, uint32_t flags,
                                     const std::string& familyName, int codePage);

// The installed font of a resource: the face name given, else its
// FontName, else "SimSun"; its Bold and Italic; its FamilyName, else the
// face name. Null for a null resource.
std::unique_ptr<Font> LoadFontForResource(const CFont* resource, const std::string& faceName, int codePage);

// The installed "SimSun" (its stand-in) with code page 936.
std::unique_ptr<Font> LoadDefaultFont();

// The font of a resource: its program when it has a FontFile (null, with
// no fallback, for an empty program; the installed font of its FontName
// and Charset when the program is no font), else the installed font of its
// FontName and Charset. Null for a null resource.
std::unique_ptr<Font> LoadResourceFont(const CFont* resource);
// LoadResourceFont with the resource's program already read: null for an
// empty program, the installed font of FontName and Charset when it is no
// font.
// Reads a whole font program. False for a missing, empty or oversized
// program (over 512 MiB); true with an empty vector when the bytes cannot
// be read.
bool ReadFontProgram(IFileStream* stream, std::vector<uint8_t>& program);

std::unique_ptr<Font> LoadResourceProgram(const CFont* resource, const uint8_t* data, size_t size);

}  // namespace XK
