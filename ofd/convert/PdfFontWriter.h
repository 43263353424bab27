// The one writer of PDF font dictionaries for every PDF this library makes
// from OFD (both OFD-to-PDF converters, the trace conversion of PDF) and
// for AddType0FontWithToUnicode: composite fonts (a Type0 font over one
// CIDFont) with their descriptor, program, widths and ToUnicode map, and
// the descriptor of a simple font.
//
// The rules it keeps everywhere: the descriptor's Flags have exactly one of
// Symbolic (4) and Nonsymbolic (32), with FixedPitch, Italic and ForceBold
// from the face; FontBBox is the face's own box [xMin yMin xMax yMax] (the
// head table's) in thousandths of an em; a TrueType program goes under
// FontFile2 with "Length1", a CID-keyed CFF program as a bare CFF table
// under FontFile3 /CIDFontType0C, an OpenType program with CFF outlines
// under FontFile3 /OpenType; a ToUnicode map has one entry per code, in
// bfchar blocks of at most 100, characters beyond U+FFFF as surrogate
// pairs. Names are handed to MuPDF as they are: its writer escapes them
// once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ofd/pdfext/CPDF_Dictionary.h"
#include "ofd/pdfext/PdfPredefinedCMap.h"

namespace XK {

class CPDF_Document;
class Font;
class IXK_EmbedFontEx;

// What a font's descriptor says of it besides the face's own metrics.
struct FontDescriptorParts {
    const Font* face = nullptr;  // required: box, ascent, descent, style
    std::string fontName;        // "FontName", as BaseFont
    // Symbolic (the codes are the font's own, not a standard encoding's)
    // or Nonsymbolic.
    bool symbolic = true;
    int italicAngle = 0;
    int stemV = 80;
};

// The program a composite font carries.
enum class EmbeddedProgram {
    kNone,         // named only; a viewer takes the installed font of the name
    kTrueType,     // a TrueType font (never a collection): FontFile2
    kCidCff,       // a bare CID-keyed CFF table: FontFile3 /CIDFontType0C
    kOpenTypeCff,  // an OpenType font with CFF outlines: FontFile3 /OpenType
};

// How the composite font's CIDs reach the program's glyphs (TrueType).
enum class CidGlyphMap {
    kIdentity,  // "CIDToGIDMap" /Identity: CIDs are glyph indices
    kTable,     // a CIDToGIDMap stream from cidToGid
    kProgram,   // none: the program maps CIDs itself (CFF)
};

struct Type0FontParts {
    FontDescriptorParts descriptor;
    std::string baseFont;  // BaseFont of both dictionaries
    // "Encoding": Identity-H, or Identity-V for vertical writing when
    // empty; else a predefined CMap's name.
    std::string encoding;
    bool vertical = false;
    // "CIDSystemInfo": Adobe, the ordering and supplement (Identity 0 for
    // Identity encodings).
    std::string ordering = "Identity";
    int supplement = 0;
    EmbeddedProgram program = EmbeddedProgram::kNone;
    std::string_view programBytes;  // read while the call runs
    CidGlyphMap glyphMap = CidGlyphMap::kIdentity;
    // kTable: the glyph of CID i; CIDs past the end show glyph 0.
    std::vector<uint16_t> cidToGid;
    // CID -> advance in thousandths of an em; the widths that differ from
    // the default are written as "W", runs of consecutive CIDs in one
    // array each.
    std::map<uint32_t, int> widths;
    // "DW", the width of CIDs "W" does not name.
    int defaultWidth = 1000;
    // Writes "ToUnicode" from the unicodes (one entry per CID) when set.
    bool writeToUnicode = false;
    std::map<uint32_t, std::u32string> unicodes;
};

// The descriptor of a font, a new indirect object; empty without a face.
CPDF_Dictionary MakeFontDescriptor(CPDF_Document& pdf, const FontDescriptorParts& parts);

// Fills type0 (a dictionary of the document, usually already indirect so
// that content could name it before its codes were all known) as a Type0
// font with its CIDFont, descriptor, program, widths and ToUnicode, the
// other objects new indirect objects. False, type0 unfilled, without a face
// or for a program kind without bytes.
bool WriteType0Font(CPDF_Document& pdf, CPDF_Dictionary type0, const Type0FontParts& parts);

// Whether a font named without its program counts as Symbolic: a face
// whose declared character set is the symbol set and not a CJK one.
bool IsSymbolicCharset(int charset);

// The ToUnicode CMap of two-byte codes: the header, the codespace <0000>
// <FFFF>, the entries in code order in bfchar blocks of at most 100 (one
// empty block when there are none), each code's text as UTF-16 (a
// character above U+FFFF as its surrogate pair), and the trailer.
std::string BuildToUnicodeCMap(const std::map<uint32_t, std::u32string>& unicodes);
// The same for codes of the codespace's lengths, keyed by their bytes.
std::string BuildToUnicodeCMap(const std::map<std::string, std::u32string>& unicodes,
                               const std::vector<CMapCodeRange>& codespace);

// The character each glyph of the face stands for, from its Unicode maps
// only ((3,1), (0,x), (3,10)): one entry per glyph, the lowest code point
// that reaches it (U+0020 before U+00A0, a unified ideograph before its
// compatibility twin). Empty without face.
std::map<uint32_t, std::u32string> UnicodeOfGlyphs(const Font& font);

// The bytes of a finished font subset to embed: the subset file, or the
// bare CFF table of a CFF subset; empty, with a diagnostic, when the subset
// could not be written (the PDF then names the font without its program).
std::string SubsetProgramToEmbed(IXK_EmbedFontEx* subset, bool cff);

// A PostScript name as a PDF name takes it: printable ASCII without the
// delimiters, "Font" when nothing is left, at most 100 characters.
std::string SafeFontName(const std::string& name);
// Six letters A-Z and "+" from the digest of a subset's glyph set (glyph to
// code): equal sets give equal tags, other sets other tags.
std::string SubsetTag(const std::map<uint32_t, uint32_t>& codeOfGlyph);
// The code of a glyph in a font whose codes are its own (a record with
// codeOfGlyph, glyphOfCode, widths and unicodes): the code the glyph was
// given, else newCode() recorded with the glyph's width, added set; the
// first text a code is given holds.
template <typename Record, typename Face, typename NewCode>
uint32_t RecordGlyphCode(Record& record, const Face& face, uint32_t glyph, const std::u32string& unicode,
                         NewCode&& newCode, bool& added) {
    added = false;
    uint32_t code = 0;
    if (auto it = record.codeOfGlyph.find(glyph); it != record.codeOfGlyph.end()) {
        code = it->second;
    } else {
        code = newCode();
        record.codeOfGlyph.emplace(glyph, code);
        record.glyphOfCode.emplace(code, glyph);
        record.widths.emplace(code, face.GetGlyphWidth(glyph));
        added = true;
    }
    if (!unicode.empty() && !record.unicodes.count(code)) record.unicodes.emplace(code, unicode);
    return code;
}
// The next code numbered on first use: from 1 up (0 stays the missing
// glyph); past 65 535 glyphs the last code is shared.
inline uint32_t NextFirstUseCode(const std::map<uint32_t, uint32_t>& codeOfGlyph) {
    return static_cast<uint32_t>(std::min<size_t>(codeOfGlyph.size() + 1, 0xFFFF));
}

// The font of a subset of the face, all but its CIDToGIDMap: BaseFont the
// subset tag of its glyphs (when there is a program) before the face's
// PostScript name, a symbolic descriptor (the codes are the font's own),
// the program (a CFF subset's bare table, else TrueType; none when empty,
// read while the parts are), the codes' widths and their ToUnicode map.
Type0FontParts SubsetFontParts(const Font& face, std::string_view program, bool cff,
                               const std::map<uint32_t, uint32_t>& codeOfGlyph, const std::map<uint32_t, int>& widths,
                               const std::map<uint32_t, std::u32string>& unicodes);

// The ToUnicode CMap of a font shown by glyph index (CID = glyph), appended
// to text, and the advances that differ from 1000 of all its glyphs (glyph
// -> width). False, nothing appended, without face.
bool BuildToUnicodeCMap(const Font& font, std::string& text, std::map<uint32_t, int>* widths);

// Embeds the font's whole TrueType program (a face of a collection as a
// plain TrueType font of that face) as a Type0 font with Identity-H
// encoding whose CIDs are glyph indices, with the widths of every glyph and
// a ToUnicode map from the face's Unicode maps, so that text written with
// glyph indices reads and copies. Callable on its own over any PDF being
// written. The Type0 font dictionary (indirect), ready for a page's Font
// resources; empty without face, without a program in memory, or for a
// program that is not TrueType.
CPDF_Dictionary AddType0FontWithToUnicode(CPDF_Document& pdf, const Font& font);

}  // namespace XK
