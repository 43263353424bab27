// Font charset codes, OS/2 code-page coverage and the standard font aliases.
//
// CharsetToCodePage gives the Windows code page for the charset code of a
// font resource (handed to the substitution when a font falls back on a
// system font). CharsetMaskFromOS2 turns the code-page coverage declared in a
// face's OS/2 table into a charset coverage mask (0x8 Japanese, 0x10 Korean
// Wansung, 0x40 Simplified Chinese, 0x80 Traditional Chinese, ...; 0x2 is
// always set). LookupStandardFontName maps the usual aliases of the 14
// standard PDF fonts ("ArialMT", "TimesNewRomanPS-BoldMT", ...) to their
// standard names, by binary search over StandardFontAliases with
// CompareFontAlias.
//
// Everything here is constant data or a pure function: callable from any
// thread without a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace XK {

// One row of the alias table: the alias and the index of its standard name.
struct StandardFontAlias {
    const char* alias;
    int32_t standardIndex;
};

constexpr size_t kStandardFontNameCount = 14;
constexpr size_t kStandardFontAliasCount = 81;

// "Courier" .. "ZapfDingbats", the 14 standard fonts of PDF.
extern const char* const StandardFontNames[kStandardFontNameCount];
// Sorted ascending by alias in the order of CompareFontAlias; no two rows
// compare equal.
extern const StandardFontAlias StandardFontAliases[kStandardFontAliasCount];
// Entry i: the mask bits declared by bit i of ulCodePageRange1.
extern const uint32_t CodePageRangeCharsetBits[32];

// 0 none, 1 prc/GB13000 -> 936, 2 big5 -> 950, 3 shift-jis -> 932,
// 4 wansung -> 949, 5 johab -> 1361, 6 thai -> 874, 7 arabic -> 864 (OEM),
// 8 symbol -> 42; any other code, negative ones included, -> 936.
int32_t CharsetToCodePage(int32_t charset);

// The mask for an OS/2 table of that version and ulCodePageRange1: 0x2 for
// version 0, else the OR of CodePageRangeCharsetBits over the set bits, with
// 0x2.
uint32_t CharsetMaskFromCodePageRange(uint16_t version, uint32_t codePageRange1);

// The two fields of an OS/2 table that the mask reads, for callers that do
// not hold a FreeType table.
struct OS2CodePages {
    uint16_t version = 0;
    uint32_t ulCodePageRange1 = 0;
};

// The mask of an OS/2 table (FreeType's TT_OS2 from
// FT_Get_Sfnt_Table(face, FT_SFNT_OS2), or OS2CodePages); 0x2 for null.
// ulCodePageRange2 is not read. FreeType reports version 0xFFFF with zeroed
// ranges for a face without the table, which gives 0x2 as well.
template <class Os2Table>
uint32_t CharsetMaskFromOS2(const Os2Table* os2) {
    if (!os2) return 0x2;
    return CharsetMaskFromCodePageRange(static_cast<uint16_t>(os2->version),
                                        static_cast<uint32_t>(os2->ulCodePageRange1));
}
inline uint32_t CharsetMaskFromOS2(std::nullptr_t) { return 0x2; }

// Compares the key with the row's alias byte by byte as unsigned values,
// folding ASCII A-Z to a-z only (never the user's locale): negative, zero or
// positive as the key sorts before, equal to or after the alias. Both texts
// must be present.
int CompareFontAlias(const char* key, const StandardFontAlias& row);

// The row index of StandardFontAliases whose alias matches the name under
// CompareFontAlias; -1 when none. Allocates nothing.
int FindStandardFontAlias(const char* name);

// Looks the name up in StandardFontAliases: on a hit the name becomes the
// standard name of the row and its standard index (0..13) is returned; on a
// miss the name stays as it was and the result is -1. An empty name is
// searched as the empty text (a miss).
int LookupStandardFontName(std::string& name);

}  // namespace XK
