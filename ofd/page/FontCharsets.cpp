/*
 * Holds the charset and font-name tables and the functions that read them. Charset codes become
 * Windows code pages through a switch, and OS/2 coverage bits are translated one by one into a
 * charset mask. A font name is found by binary search in the alias table, whose row gives an index
 * into the standard names. The search and the table's sort order both depend on CompareFontAlias,
 * so a change to either must keep them in step.
 */
#include "ofd/page/FontCharsets.h"

namespace XK {

// The alias rows refer to these names by position and LookupStandardFontName returns that
// position, so the order is part of the interface.
const char* const StandardFontNames[kStandardFontNameCount] = {
    "Courier",     "Courier-Bold",     "Courier-BoldOblique",   "Courier-Oblique",
    "Helvetica",   "Helvetica-Bold",   "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold",       "Times-BoldItalic",      "Times-Italic",
    "Symbol",      "ZapfDingbats",
};

// The standard index follows the alias: the family from its start (Arial and
// Helvetica 4, Courier 0, Times 8, Symbol 12, ZapfDingbats 13), plus for the
// first three 1 for Bold, 2 for Bold with Italic/Oblique, 3 for
// Italic/Oblique alone.
const StandardFontAlias StandardFontAliases[kStandardFontAliasCount] = {
    {"Arial-Bold", 5},
    {"Arial-BoldItalic", 6},
    {"Arial-BoldItalicMT", 6},
    {"Arial-BoldMT", 5},
    {"Arial-Italic", 7},
    {"Arial-ItalicMT", 7},
    {"ArialBold", 5},
    {"ArialBoldItalic", 6},
    {"ArialItalic", 7},
    {"ArialMT", 4},
    {"ArialMT,Bold", 5},
    {"ArialMT,BoldItalic", 6},
    {"ArialMT,Italic", 7},
    {"ArialRoundedMTBold", 5},
    {"Courier", 0},
    {"Courier,Bold", 1},
    {"Courier,BoldItalic", 2},
    {"Courier,Italic", 3},
    {"Courier-Bold", 1},
    {"Courier-BoldOblique", 2},
    {"Courier-Oblique", 3},
    {"CourierBold", 1},
    {"CourierBoldItalic", 2},
    {"CourierItalic", 3},
    {"CourierNew", 0},
    {"CourierNew,Bold", 1},
    {"CourierNew,BoldItalic", 2},
    {"CourierNew,Italic", 3},
    {"CourierNew-Bold", 1},
    {"CourierNew-BoldItalic", 2},
    {"CourierNew-Italic", 3},
    {"CourierNewBold", 1},
    {"CourierNewBoldItalic", 2},
    {"CourierNewItalic", 3},
    {"CourierNewPS-BoldItalicMT", 2},
    {"CourierNewPS-BoldMT", 1},
    {"CourierNewPS-ItalicMT", 3},
    {"CourierNewPSMT", 0},
    {"CourierStd", 0},
    {"CourierStd-Bold", 1},
    {"CourierStd-BoldOblique", 2},
    {"CourierStd-Oblique", 3},
    {"Helvetica", 4},
    {"Helvetica,Bold", 5},
    {"Helvetica,BoldItalic", 6},
    {"Helvetica,Italic", 7},
    {"Helvetica-Bold", 5},
    {"Helvetica-BoldItalic", 6},
    {"Helvetica-BoldOblique", 6},
    {"Helvetica-Italic", 7},
    {"Helvetica-Oblique", 7},
    {"HelveticaBold", 5},
    {"HelveticaBoldItalic", 6},
    {"HelveticaItalic", 7},
    {"Symbol", 12},
    {"SymbolMT", 12},
    {"Times-Bold", 9},
    {"Times-BoldItalic", 10},
    {"Times-Italic", 11},
    {"Times-Roman", 8},
    {"TimesBold", 9},
    {"TimesBoldItalic", 10},
    {"TimesItalic", 11},
    {"TimesNewRoman-Bold", 9},
    {"TimesNewRoman-BoldItalic", 10},
    {"TimesNewRoman-Italic", 11},
    {"TimesNewRomanBold", 9},
    {"TimesNewRomanBoldItalic", 10},
    {"TimesNewRomanItalic", 11},
    {"TimesNewRomanPS", 8},
    {"TimesNewRomanPS-Bold", 9},
    {"TimesNewRomanPS-BoldItalic", 10},
    {"TimesNewRomanPS-BoldItalicMT", 10},
    {"TimesNewRomanPS-BoldMT", 9},
    {"TimesNewRomanPS-Italic", 11},
    {"TimesNewRomanPS-ItalicMT", 11},
    {"TimesNewRomanPSMT", 8},
    {"TimesNewRomanPSMT,Bold", 9},
    {"TimesNewRomanPSMT,BoldItalic", 10},
    {"TimesNewRomanPSMT,Italic", 11},
    {"ZapfDingbats", 13},
};

// The position is the OS/2 bit number and the value is the charset bit, and the two differ: OS/2
// bit 17 (932) is entry 17 and gives 0x8. The runs of zeros keep later entries in place.
const uint32_t CodePageRangeCharsetBits[32] = {
    0x1,      // 1252 Latin 1
    0x10000,  // 1250 Latin 2
    0x4000,   // 1251 Cyrillic
    0x100,    // 1253 Greek
    0x200,    // 1254 Turkish
    0x800,    // 1255 Hebrew
    0x1000,   // 1256 Arabic
    0x2000,   // 1257 Baltic
    0, 0, 0, 0, 0, 0, 0, 0,  // 1258 Vietnamese (bit 8), reserved
    0x8000,   // 874 Thai
    0x8,      // 932 Japanese
    0x40,     // 936 Simplified Chinese
    0x10,     // 949 Korean Wansung
    0x80,     // 950 Traditional Chinese
    0x20,     // 1361 Korean Johab
    0, 0, 0, 0, 0, 0, 0, 0,  // reserved; Macintosh (bit 29)
    0x40000,  // OEM
    0x4,      // Symbol
};

int32_t CharsetToCodePage(int32_t charset) {
    switch (charset) {
        case 0: return 0;
        case 1: return 936;
        case 2: return 950;
        case 3: return 932;
        case 4: return 949;
        case 5: return 1361;
        case 6: return 874;
        case 7: return 864;
        case 8: return 42;
        default: return 936;
    }
}

uint32_t CharsetMaskFromCodePageRange(uint16_t version, uint32_t codePageRange1) {
    // Version 0 of the table ends before the code-page fields, so codePageRange1 is ignored here
    // whatever it holds.
    if (version == 0) return 0x2;
    uint32_t mask = 0;
    for (int bit = 0; bit < 32; ++bit)
        if (codePageRange1 & (uint32_t{1} << bit)) mask |= CodePageRangeCharsetBits[bit];
    // Worked example: codePageRange1 0x20001 has bits 0 and 17 set, which add 0x1 and 0x8; with
    // the fixed 0x2 the mask is 0xB. Bits with a zero entry add nothing.
    return mask | 0x2;
}

namespace {

unsigned FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned>(c - 'A' + 'a') : c;
}

}  // namespace

int CompareFontAlias(const char* key, const StandardFontAlias& row) {
    // Read as unsigned, bytes from 0x80 up sort after ASCII on every platform, whether plain char
    // is signed or not.
    const auto* a = reinterpret_cast<const unsigned char*>(key);
    const auto* b = reinterpret_cast<const unsigned char*>(row.alias);
    for (;; ++a, ++b) {
        const unsigned ca = FoldAscii(*a);
        const unsigned cb = FoldAscii(*b);
        // The end of a text counts as 0, so a prefix sorts first: "Arial" against "Arial-Bold"
        // gives 0 - 45. The same test stops the loop before either pointer passes its terminator.
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
        if (ca == 0) return 0;
    }
}

int FindStandardFontAlias(const char* name) {
    // Null is searched as the empty text, which sorts before the first row and gives -1.
    if (!name) name = "";
    size_t low = 0;
    size_t high = kStandardFontAliasCount;
    // A matching row, if there is one, lies in [low, high), and 81 rows need at most seven probes.
    // "arialmt" probes rows 40, 20, 10, 5, 8 and 9 and matches at row 9.
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        const int order = CompareFontAlias(name, StandardFontAliases[mid]);
        if (order == 0) return static_cast<int>(mid);
        if (order < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return -1;
}

int LookupStandardFontName(std::string& name) {
    const int row = FindStandardFontAlias(name.c_str());
    if (row < 0) return -1;
    const int32_t index = StandardFontAliases[row].standardIndex;
    // The name is replaced only after a hit. "TimesNewRomanPS-BoldMT" finds a row with index 9, so
    // it becomes "Times-Bold" and 9 is returned.
    name = StandardFontNames[index];
    return index;
}

}  // namespace XK
