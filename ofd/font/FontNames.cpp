#include "ofd/font/FontNames.h"

#include <vector>

#include "ofd/package/Diagnostics.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CFont.h"
#include "ofd/page/FontCharsets.h"
#include "ofd/pdfext/CInstalledFamilyList.h"
#include "ofd/pdfext/Font.h"

namespace XK {

namespace {

// Face names of the standard fonts that have one, by standard index.
const char* const kStandardFaceNames[kStandardFontNameCount] = {
    nullptr,
    "Courier Bold",
    "Courier Bold Italic",
    "Courier Italic",
    nullptr,
    "Helvetica Bold",
    "Helvetica Bold Italic",
    "Helvetica Italic",
    "Times New Roman",
    "Times New Roman Bold",
    "Times New Roman Bold Italic",
    "Times New Roman Italic",
    nullptr,
    nullptr,
};

// A font program larger than this is refused rather than read into memory.
constexpr FileSize kMaxProgramSize = FileSize{512} * 1024 * 1024;

// Changes ASCII letters only, so the bytes of UTF-8 names in other scripts pass through unaltered.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = FoldAscii(c);
    return out;
}

bool EqualNoCase(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

bool EndsWith(const std::string& text, const std::string& ending, bool ignoreCase) {
    if (text.size() < ending.size()) return false;
    const std::string tail = text.substr(text.size() - ending.size());
    return ignoreCase ? EqualNoCase(tail, ending) : tail == ending;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The serif hints, tested on the lower-cased name.
bool HasSerifHint(const std::string& name) {
    const std::string lower = Lower(name);
    static const char* const kHints[] = {"宋体", "simsun", "times new roman"};
    for (const char* hint : kHints)
        if (lower.find(hint) != std::string::npos) return true;
    return false;
}

// Step 4 of the request: the style words that the request or the split
// style asks for, appended when the name has no hyphen.
void AddStyleWords(std::string& name, uint32_t& style, bool boldAsked, bool italicAsked) {
    // Both the name and the style are updated. "Arial" with both styles asked becomes "Arial Bold
    // Italic", while a name with a hyphen keeps its spelling and gains only the flags.
    if (boldAsked || (style & kFontFlagBold)) {
        style |= kFontFlagBold;
        if (name.find('-') == std::string::npos) name += " Bold";
    }
    if (italicAsked || (style & kFontFlagItalic)) {
        style |= kFontFlagItalic;
        if (name.find('-') == std::string::npos) name += " Italic";
    }
}

// The CJK code pages in a code-page mask (CharsetMaskFromOS2): 932, 936,
// 949 and 950.
constexpr uint32_t kCjkCodePageMask = 0x8 | 0x40 | 0x10 | 0x80;

}  // namespace

// Table entries that are null leave the name as the lookup left it, yet their index is still
// returned; -1 means no standard font. Index 9 makes the name "Times New Roman Bold".
int GetStandardFontName(std::string& name) {
    const int index = LookupStandardFontName(name);
    if (index < 0 || index >= static_cast<int>(kStandardFontNameCount)) return -1;
    if (const char* face = kStandardFaceNames[index]) name = face;
    return index;
}

bool IsSymbolFontName(const std::string& name) {
    static const char* const kNames[] = {"Symbol", "ZapfDingbats", "Wingdings", "Wingdings 2", "Wingdings 3"};
    for (const char* candidate : kNames)
        if (EqualNoCase(name, candidate)) return true;
    return false;
}

// Standard names are replaced first, so one that becomes "Times New Roman Bold" splits into "Times
// New Roman" and 0x40000. A name with a hyphen after its first character comes back whole and
// leaves styleFlags untouched, so the caller must initialise it.
std::string SplitFontStyle(const std::string& name, uint32_t& styleFlags) {
    std::string result = name;
    GetStandardFontName(result);
    result = Trim(result);
    const size_t hyphen = result.find('-');
    if (hyphen != std::string::npos && hyphen > 0) return result;
    struct Ending {
        const char* text;
        bool ignoreCase;
        uint32_t flags;
    };
    // The first match wins, so longer endings stand before those they contain: were "Italic"
    // tested first, "Arial Bold Italic" would shrink to "Arial Bold" and lose its bold flag. No
    // space is needed before the ending, so "ArialBold" gives "Arial".
    static const Ending kEndings[] = {
        {"Bold Italic", false, 0x40040},
        {"BoldItalic", false, 0x40040},
        {"Bold", false, 0x40000},
        {"LightItalic", false, 0},
        {"Italic", false, 0x40},
        {"Reg", false, 0},
        {"Regular", true, 0},
    };
    styleFlags = 0;
    for (const Ending& ending : kEndings) {
        if (EndsWith(result, ending.text, ending.ignoreCase)) {
            result.resize(result.size() - std::char_traits<char>::length(ending.text));
            styleFlags = ending.flags;
            break;
        }
    }
    while (!result.empty() && result.back() == ' ') result.pop_back();
    return result;
}

SystemFontRequest PlanSystemFont(const std::string& faceName, uint32_t flags, const std::string& familyName,
                                 int codePage, const CInstalledFamilyList& families) {
    const std::string& requested = faceName;
    const bool boldAsked = (flags & kFontFlagBold) != 0;
    const bool italicAsked = (flags & kFontFlagItalic) != 0;

    SystemFontRequest request;
    request.codePage = codePage;
    uint32_t style = 0;
    std::string name = SplitFontStyle(requested, style);
    // Saved before style words are added, because the installed families are searched by the bare
    // name as well.
    const std::string plain = name;
    if (HasSerifHint(name)) style |= kFontFlagSerif;
    AddStyleWords(name, style, boldAsked, italicAsked);

    bool known = false;
    // The name as requested is tried first, then the split one: "Arial Bold" is looked up, and on
    // a miss "Arial". When both are equal, a single lookup is made.
    if (plain != requested) known = families.IsInstalled(requested);
    if (plain == requested || !known) known = families.IsInstalled(plain);

    if (known) {
        request.faceName = name;
        // A family found by name is requested with code page 0; the other branches keep the
        // caller's code page.
        request.codePage = 0;
    } else if (IsSymbolFontName(name)) {
        // A symbol font keeps its name even when not installed, so that no alternative text family
        // is chosen for it here.
        request.faceName = name;
    } else {
        std::string face = families.FindInstalledAlternative(name);
        // Names shorter than two bytes skip this broader search.
        if (face.empty() && name.size() >= 2) face = families.FindFamilyContaining(name);
        if (face.empty()) {
            if (!familyName.empty()) {
                // Must start at 0, since SplitFontStyle may leave it unset. The family's style
                // joins the one already found: family "Foo Bold" splits to "Foo", adds 0x40000 and
                // is asked for as "Foo Bold".
                uint32_t familyStyle = 0;
                face = SplitFontStyle(familyName, familyStyle);
                style |= familyStyle;
                AddStyleWords(face, style, boldAsked, italicAsked);
            } else {
                face = name;
            }
        }
        request.faceName = face;
    }
    request.style = style;
    return request;
}

std::unique_ptr<Font> LoadSystemFont(const std::string& faceName, uint32_t flags,
                                     const std::string& familyName, int codePage) {
    std::shared_ptr<CInstalledFamilyList> families = CInstalledFamilyList::Get();
    const SystemFontRequest request = PlanSystemFont(faceName, flags, familyName, codePage, *families);
    auto font = std::make_unique<Font>();
    const bool loaded =
        font->LoadSubst(request.faceName, true, request.style, 400, 0, request.codePage, false);
    // Only the catalogue's general fallback answered: SimSun's stand-in
    // draws Chinese text at least.
    if (!loaded || (font->GetSubstitute() && font->GetSubstitute()->generic))
        font->LoadSubst("SimSun", true, request.style, 400, 0, 134, false);
    // The second load's result is not kept, so the face itself tells whether either attempt
    // worked.
    if (!font->HasFace()) return nullptr;
    if (FontSubstitute* substitute = font->GetSubstitute()) {
        if ((font->GetCodePageMask() & kCjkCodePageMask) != 0) {
            // A CJK face drawn emboldened or slanted looks broken: never.
            substitute->weight = 0;
            substitute->italicAngle = 0;
        } else {
            // Synthetic bold and slant are added only when the face lacks them, otherwise the
            // effect would be applied twice. The caller's flags decide here, not the style words
            // split from the name.
            if ((flags & kFontFlagBold) && !font->IsBold()) substitute->weight = 700;
            if ((flags & kFontFlagItalic) && !font->IsItalic()) substitute->italicAngle = -12;
        }
    }
    return font;
}

// The face falls back from the argument to FontName and then SimSun, and an empty family name
// takes the face. PlanSystemFont therefore gets a non-empty family from here.
std::unique_ptr<Font> LoadFontForResource(const CFont* resource, const std::string& faceName, int codePage) {
    if (!resource) return nullptr;
    std::string face = faceName;
    if (face.empty()) face = WideToUtf8(resource->GetFontName());
    if (face.empty()) face = "SimSun";
    uint32_t flags = 0;
    if (resource->IsBold()) flags |= kFontFlagBold;
    if (resource->IsItalic()) flags |= kFontFlagItalic;
    std::string family = WideToUtf8(resource->GetFamilyName());
    if (family.empty()) family = face;
    return LoadSystemFont(face, flags, family, codePage);
}

std::unique_ptr<Font> LoadDefaultFont() { return LoadSystemFont("SimSun", 0, "SimSun", 936); }

std::unique_ptr<Font> LoadResourceProgram(const CFont* resource, const uint8_t* data, size_t size) {
    if (!resource || !data || size == 0) return nullptr;
    auto font = std::make_unique<Font>();
    if (font->LoadEmbedded(data, size)) return font;
    ReportDiagnostic(DiagnosticSeverity::kWarning, "Font " + resource->GetIDText(),
                     "the font program cannot be loaded; an installed font stands in");
    return LoadFontForResource(resource, WideToUtf8(resource->GetFontName()),
                               CharsetToCodePage(resource->GetCharset()));
}

std::unique_ptr<Font> LoadResourceFont(const CFont* resource) {
    if (!resource) return nullptr;
    CStreamRef stream = resource->OpenFontFileStream();
    // Warns only if the resource names a file; one without a font file goes to the installed font
    // silently.
    if (!stream && !resource->GetFontFile().empty())
        ReportDiagnostic(DiagnosticSeverity::kWarning, "Font " + resource->GetIDText(),
                         "the font file " + WideToUtf8(resource->GetFontFile()) +
                             " is missing; an installed font stands in");
    if (!stream)
        return LoadFontForResource(resource, WideToUtf8(resource->GetFontName()),
                                   CharsetToCodePage(resource->GetCharset()));
    std::vector<uint8_t> program;
    // False and an empty program differ: a refused size ends with no font, while a failed read
    // goes on to the installed font below.
    if (!ReadFontProgram(stream.Get(), program)) return nullptr;
    if (program.empty()) {
        // The program cannot be read: the installed font of the name.
        return LoadFontForResource(resource, WideToUtf8(resource->GetFontName()),
                                   CharsetToCodePage(resource->GetCharset()));
    }
    return LoadResourceProgram(resource, program.data(), program.size());
}

// Callers must check both results: false means no stream or a refused size, true with an empty
// vector means the read failed. Exactly 512 MB is still accepted.
bool ReadFontProgram(IFileStream* stream, std::vector<uint8_t>& program) {
    program.clear();
    if (!stream) return false;
    const FileSize size = stream->GetSize();
    if (size <= 0 || size > kMaxProgramSize) return false;
    program.resize(static_cast<size_t>(size));
    // Clearing keeps a partly filled buffer from being taken for a whole program.
    if (!ReadExact(stream, program.data(), 0, program.size())) program.clear();
    return true;
}

}  // namespace XK
