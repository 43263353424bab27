/*
 * Turns a font request (name, flags, weight, angle, code page) into an open MuPDF font and fills a
 * FontSubstitute that tells the caller what was taken. FindSubstFont drives it, trying sources
 * from the most exact to the most general; an installed file that fails to open lets the search go
 * on. The other functions are string and table rules that feed it: style words come off the name
 * first, the charset is then chosen from the bare family, and both shape the fontconfig query and
 * its fallbacks. No state is kept between calls, so the behaviour rests on the order of the steps
 * and of the rule tables.
 */
#include "ofd/pdfext/FontMapper.h"

#include <algorithm>
#include <vector>

#include "ofd/page/FontCharsets.h"
#include "ofd/pdfext/FontCatalog.h"
#include "ofd/pdfext/FontFz.h"

namespace XK {

namespace {

// Bytes outside A to Z, those of UTF-8 sequences among them, pass unchanged, so Chinese names are
// compared byte for byte.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    // Text of blanks alone gives an empty string; without this test, substr would be asked to
    // start at npos and would throw.
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Matches the whole word, ignoring ASCII case. The flags are raised but not cleared, so words add
// up over several calls; "regular" counts as a style word although it raises neither.
bool IsStyleWord(const std::string& word, bool& bold, bool& italic) {
    struct Word {
        const char* text;
        bool bold;
        bool italic;
    };
    static const Word kWords[] = {
        {"bold", true, false},        {"italic", false, true},     {"oblique", false, true},
        {"bolditalic", true, true},   {"boldoblique", true, true}, {"regular", false, false},
        {"roman", false, false},      {"boldmt", true, false},     {"italicmt", false, true},
        {"bolditalicmt", true, true}, {"normal", false, false},
    };
    for (const Word& w : kWords) {
        if (EqualNoCase(word, w.text)) {
            bold = bold || w.bold;
            italic = italic || w.italic;
            return true;
        }
    }
    return false;
}

// Searches inside the text instead of matching whole words, so "BoldItalicMT" raises both flags
// and unknown text is ignored.
void ApplyStyleText(const std::string& style, SubstStyle& out) {
    std::string lower;
    for (char c : style) lower += FoldAscii(c);
    if (lower.find("bold") != std::string::npos) out.bold = true;
    if (lower.find("italic") != std::string::npos || lower.find("oblique") != std::string::npos)
        out.italic = true;
}

// The base family and style of a standard PDF font index.
SubstStyle StandardStyle(int index) {
    static const char* const kBases[] = {"Courier", "Helvetica", "Times"};
    SubstStyle style;
    if (index >= 12) {
        style.family = index == 12 ? "Symbol" : "ZapfDingbats";
        return style;
    }
    style.family = kBases[index / 4];
    // Four faces to a base, in the order plain, bold, bold italic, italic: index 6 gives 6 / 4 =
    // 1, Helvetica, and 6 % 4 = 2, bold and italic.
    const int variant = index % 4;
    style.bold = variant == 1 || variant == 2;
    style.italic = variant == 2 || variant == 3;
    return style;
}

int CjkOrdering(int charset) {
    switch (charset) {
        case 136:
            return FZ_ADOBE_CNS;
        case 128:
            return FZ_ADOBE_JAPAN;
        case 129:
            return FZ_ADOBE_KOREA;
        default:
            return FZ_ADOBE_GB;
    }
}

const InstalledFace* FindPostScriptFace(const std::vector<InstalledFace>& faces, const std::string& name) {
    // Faces without a PostScript name are skipped, or an empty request would match the first of
    // them.
    for (const InstalledFace& face : faces)
        if (!face.postscriptName.empty() && EqualNoCase(face.postscriptName, name)) return &face;
    return nullptr;
}

// Takes the first face of the family that is neither bold nor italic, else the first one found.
// The result points into faces, so it is valid only while the caller holds that list.
const InstalledFace* FindFamilyFace(const std::vector<InstalledFace>& faces, const std::string& family) {
    const InstalledFace* best = nullptr;
    for (const InstalledFace& face : faces) {
        if (!FaceHasFamily(face, family)) continue;
        if (!best || (!face.bold && !face.italic && (best->bold || best->italic))) best = &face;
    }
    return best;
}

// Built-in symbol face 14..17 under the requested family, charset 2.
fz_font* LoadBuiltinSymbol(fz_context* ctx, int index, FontSubstitute& record) {
    static const char* const kFamilies[] = {"Symbol", "Wingdings", "Wingdings 2", "Wingdings 3"};
    // The index must be 14 to 17; another value would read outside the table.
    record.family = kFamilies[index - 14];
    record.charset = 2;
    if (index == 14) return PdfExt::OpenBase14Face(ctx, "Symbol");
    auto faces = GetInstalledFaces();
    if (const InstalledFace* face = FindFamilyFace(*faces, record.family)) {
        if (fz_font* font = PdfExt::OpenInstalledFace(ctx, face->file, face->index)) return font;
    }
    return PdfExt::OpenBase14Face(ctx, "ZapfDingbats");
}

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

}  // namespace

int CharsetFromCodePage(int codePage) {
    switch (codePage) {
        case 0:
            return 1;
        case 936:
            return 134;
        case 950:
            return 136;
        case 932:
            return 128;
        case 949:
            return 129;
        case 1361:
            return 130;
        case 874:
            return 222;
        case 864:
            return 178;
        case 42:
            return 2;
        case 2:
        case 128:
        case 129:
        case 130:
        case 134:
        case 136:
        case 178:
        case 222:
            return codePage;
        default:
            return 0;
    }
}

SubstStyle ParseSubstStyle(const std::string& requested) {
    SubstStyle out;
    const std::string name = Trim(requested);
    const size_t comma = name.find(',');
    // A comma in first place leaves no family, so ",Bold" is not split here; the loop below finds
    // no blank or hyphen in it and keeps it whole.
    if (comma != std::string::npos && comma > 0) {
        out.family = Trim(name.substr(0, comma));
        ApplyStyleText(name.substr(comma + 1), out);
        return out;
    }
    // Trailing style words, each after a blank or a hyphen.
    std::string family = name;
    SubstStyle words;
    // Takes one word off the end per turn: "Arial Bold Italic" becomes "Arial Bold", then "Arial",
    // with both flags raised. The first word that is not a style word ends it, so "Arial Bold
    // Narrow" stays whole.
    for (;;) {
        const size_t cut = family.find_last_of(" -");
        if (cut == std::string::npos || cut == 0) break;
        bool bold = words.bold, italic = words.italic;
        if (!IsStyleWord(family.substr(cut + 1), bold, italic)) break;
        words.bold = bold;
        words.italic = italic;
        family = Trim(family.substr(0, cut));
        while (!family.empty() && family.back() == '-') family.pop_back();
    }
    // "- Bold" loses its word and then its hyphen in the loop; the whole name comes back as the
    // family, with bold still set.
    out.family = family.empty() ? name : family;
    out.bold = words.bold;
    out.italic = words.italic;
    return out;
}

int ChooseSubstCharset(const std::string& family, bool trueType, uint32_t flags, int codePage,
                       bool standardFont, bool& cjk) {
    int charset = 0;
    // A code page outranks the symbolic flag: 936 with the flag set gives 134, not 2.
    if (codePage != 0)
        charset = CharsetFromCodePage(codePage);
    else if ((flags & 0x4) != 0 && !standardFont)
        charset = 2;
    // Matched with case, anywhere in the family, so the two letters "FZ" alone are enough to make
    // a request Chinese.
    static const char* const kChineseWords[] = {
        "宋体", "仿宋",     "楷体",           "方正",           "隶书",     "黑体",  "微软雅黑",
        "幼圆", "华文彩云", "microsoftyahei", "MicrosoftYaHei", "FangSong", "KaiTi", "FZ"};
    bool chinese = false;
    for (const char* word : kChineseWords)
        if (Contains(family, word)) chinese = true;
    // The first rule that hits overwrites the charset found above. "Wingdings 3" with code page
    // 936 arrives as 134 and leaves as 2, so cjk is false and the CJK fallbacks are not tried.
    if (chinese) {
        charset = 134;
    } else if (trueType && family == "Symbol") {
        charset = 2;
    } else if (family.rfind("Wingdings", 0) == 0) {
        charset = 2;
    } else if (Contains(NormaliseFontNameForMatch(family), "pmingliu")) {
        charset = 136;
    }
    cjk = charset == 128 || charset == 129 || charset == 134 || charset == 136;
    return charset;
}

std::string NormaliseFontNameForMatch(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == ' ' || c == '-' || c == ',') continue;
        out += FoldAscii(c);
    }
    // The '+' is looked for after characters were dropped: "New MingLiU+A" gives "newmingliu",
    // while "-+A" has become "+a" and is not cut.
    const size_t plus = out.find('+');
    if (plus != std::string::npos && plus > 0) out.resize(plus);
    return out;
}

// The words are matched with case, anywhere in the name: "PMingLiU" holds "MingLiU" and gets 细明体.
// FindSubstFont uses only the face and keeps the charset it chose itself.
CjkFacePreference ChooseCjkFace(const std::string& name) {
    struct Rule {
        const char* word;
        const char* face;
        int charset;
    };
    static const Rule kRules[] = {
        {"Gothic", "MS Gothic", 128},     {"Mincho", "MS Mincho", 128},
        {"KaiTi", "楷体", 134},           {"FZFangSong-Z02", "方正仿宋", 134},
        {"FangSong", "仿宋_GB2312", 134}, {"SimSun", "宋体", 134},
        {"SimHei", "黑体", 134},          {"Batang", "Batang", 129},
        {"MingLiU", "细明体", 136},
    };
    for (const Rule& rule : kRules)
        if (Contains(name, rule.word)) return {rule.face, rule.charset};
    return {};
}

int BuiltinSymbolFaceIndex(const std::string& name, bool looseBlanks) {
    std::string key = name;
    // After this "Wingdings 2" reads "Wingdings2", which is why the spellings compared below
    // depend on looseBlanks.
    if (looseBlanks) key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
    if (key == "Symbol") return 14;
    if (key == "Wingdings") return 15;
    if (key == (looseBlanks ? "Wingdings2" : "Wingdings 2")) return 16;
    if (key == (looseBlanks ? "Wingdings3" : "Wingdings 3")) return 17;
    return -1;
}

namespace PdfExt {

fz_font* FindSubstFont(fz_context* ctx, const std::string& faceName, bool trueType, uint32_t flags,
                       int weight, int italicAngle, int codePage, FontSubstitute& record) {
    record = FontSubstitute{};
    record.weight = (flags & kFontFlagBold) ? 700 : (weight > 0 ? weight : 400);
    record.italicAngle = italicAngle;
    const std::string name = Trim(faceName);
    bool bold = (flags & kFontFlagBold) != 0 || weight >= 700;
    bool italic = (flags & kFontFlagItalic) != 0 || italicAngle != 0;

    // Standard names, then PostScript names of installed faces.
    std::string standardName = name;
    const int standard = LookupStandardFontName(standardName);
    auto faces = GetInstalledFaces();
    // psFace points into the list that faces holds, so faces has to outlive the open below.
    const InstalledFace* psFace = standard < 0 ? FindPostScriptFace(*faces, name) : nullptr;

    if (trueType) {
        // The exact spelling is tested here; "Wingdings2" gives -1 and gets its second chance
        // after the fontconfig match.
        const int builtin = BuiltinSymbolFaceIndex(name, false);
        if (builtin >= 0) return LoadBuiltinSymbol(ctx, builtin, record);
    }
    if (standard == 12 || standard == 13) {
        record.family = standard == 12 ? "Symbol" : "ZapfDingbats";
        record.charset = 2;
        return OpenBase14Face(ctx, record.family.c_str());
    }

    if (psFace) {
        // The record is filled only once the file has opened, so a failed open leaves no trace and
        // the request goes on as a family query.
        if (fz_font* font = OpenInstalledFace(ctx, psFace->file, psFace->index)) {
            record.family = psFace->families.front();
            record.charset = psFace->charset;
            record.file = psFace->file;
            record.faceIndex = psFace->index;
            return font;
        }
    }

    SubstStyle style = standard >= 0 ? StandardStyle(standard) : ParseSubstStyle(name);
    bold = bold || style.bold;
    italic = italic || style.italic;
    // Bold read from the name lifts a weight of 400 to 700, but a requested 900 stays 900.
    if (bold) record.weight = std::max(record.weight, 700);
    bool cjk = false;
    const int charset = ChooseSubstCharset(style.family, trueType, flags, codePage, standard >= 0, cjk);
    record.charset = charset;
    const std::string lang = LangForCodePage(charset);

    std::vector<std::string> families;
    // The full name is put before the stripped family, so a family whose own name ends in a style
    // word can still be found: "Foo Roman" asks for "Foo Roman", then "Foo".
    if (standard < 0 && !name.empty() && name != style.family) families.push_back(name);
    if (!style.family.empty()) families.push_back(style.family);
    if (families.empty()) families.push_back("SimSun");
    FontMatch match = MatchInstalledFont(families, bold, italic, lang);

    // match is replaced only by an accepted answer, so what fontconfig found first survives failed
    // tries and can still serve as the generic fallback below.
    if (!match.accepted && cjk) {
        const CjkFacePreference preference = ChooseCjkFace(style.family);
        if (!preference.face.empty()) {
            FontMatch preferred = MatchInstalledFont({preference.face}, bold, italic, lang);
            if (preferred.accepted) match = preferred;
        }
        if (!match.accepted) {
            FontMatch simsun = MatchInstalledFont({"SimSun"}, bold, italic, lang);
            if (simsun.accepted) match = simsun;
        }
        if (!match.accepted) {
            // Last resort for Chinese, Japanese and Korean text: MuPDF's own
            // CJK face of the script.
            if (fz_font* font = OpenCjkFace(ctx, CjkOrdering(charset))) {
                record.family = fz_font_name(ctx, font);
                return font;
            }
        }
    }
    if (!match.accepted && charset == 2 && trueType) {
        const int builtin = BuiltinSymbolFaceIndex(name, true);
        if (builtin >= 0) return LoadBuiltinSymbol(ctx, builtin, record);
    }
    // A match can be found without being accepted; its file is still opened below, marked generic.
    record.generic = !match.accepted;
    if (match.found) {
        if (fz_font* font = OpenInstalledFace(ctx, match.file, match.index)) {
            record.family = match.family;
            record.file = match.file;
            record.faceIndex = match.index;
            return font;
        }
    }
    // fontconfig gave no usable file: MuPDF's base-14 face of the kind.
    record.generic = true;
    // Fixed pitch is tested first, so a request with both flags gets Courier.
    const char* base = (flags & kFontFlagFixedPitch) ? "Courier"
                       : (flags & kFontFlagSerif)    ? "Times-Roman"
                                                     : "Helvetica";
    fz_font* font = OpenBase14Face(ctx, base);
    if (font) record.family = fz_font_name(ctx, font);
    return font;
}

}  // namespace PdfExt

}  // namespace XK
