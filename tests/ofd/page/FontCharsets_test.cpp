/*
 * Checks two sets of lookups: font names resolved through a sorted alias table to a standard font
 * index, and charsets or OS/2 tables turned into a code page or a charset mask. The name search
 * relies on the order that CompareFontAlias defines, so the table test and the comparison test
 * together guard what the lookup tests take for granted. LookupStandardFontName both returns an
 * index and rewrites its argument, and the tests check the two results side by side. The mask
 * tests feed CharsetMaskFromOS2 null pointers, several table versions and two struct types.
 */
#include "ofd/page/FontCharsets.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace XK {
namespace {

TEST(FontCharsetsTest, AliasTableIsSortedAndUnique) {
    // The comparison must be strictly below zero, so a duplicate alias fails just as a misplaced
    // one does. Starting at 1 gives each row a predecessor.
    for (size_t i = 1; i < kStandardFontAliasCount; ++i)
        EXPECT_LT(CompareFontAlias(StandardFontAliases[i - 1].alias, StandardFontAliases[i]), 0)
            << StandardFontAliases[i - 1].alias << " / " << StandardFontAliases[i].alias;
    // Every row is found by the search, at its own position.
    for (size_t i = 0; i < kStandardFontAliasCount; ++i) {
        EXPECT_EQ(FindStandardFontAlias(StandardFontAliases[i].alias), static_cast<int>(i));
        EXPECT_GE(StandardFontAliases[i].standardIndex, 0);
        EXPECT_LT(StandardFontAliases[i].standardIndex, 14);
    }
}

TEST(FontCharsetsTest, LookupHits) {
    struct Case {
        const char* name;
        int index;
        const char* standard;
    };
    const Case cases[] = {
        {"arialmt", 4, "Helvetica"},
        {"ARIAL-BOLD", 5, "Helvetica-Bold"},
        {"ArialMT,Bold", 5, "Helvetica-Bold"},
        {"ArialRoundedMTBold", 5, "Helvetica-Bold"},
        {"Arial-BoldItalicMT", 6, "Helvetica-BoldOblique"},
        {"Helvetica-BoldItalic", 6, "Helvetica-BoldOblique"},
        {"Helvetica-Italic", 7, "Helvetica-Oblique"},
        {"CourierNew", 0, "Courier"},
        {"CourierNewPSMT", 0, "Courier"},
        {"CourierStd-BoldOblique", 2, "Courier-BoldOblique"},
        {"Courier,Italic", 3, "Courier-Oblique"},
        {"TimesNewRomanPS", 8, "Times-Roman"},
        {"TimesNewRomanPSMT,BoldItalic", 10, "Times-BoldItalic"},
        {"TimesItalic", 11, "Times-Italic"},
        {"Symbol", 12, "Symbol"},
        {"SymbolMT", 12, "Symbol"},
        {"ZapfDingbats", 13, "ZapfDingbats"},
    };
    for (const Case& c : cases) {
        // The lookup replaces the string on a hit, so each case works on its own copy:
        // "ARIAL-BOLD" returns 5 and leaves "Helvetica-Bold" behind.
        std::string name = c.name;
        EXPECT_EQ(LookupStandardFontName(name), c.index) << c.name;
        EXPECT_EQ(name, c.standard) << c.name;
    }
}

TEST(FontCharsetsTest, LookupMissesKeepTheName) {
    // Near misses of names that hit: "CourierNew" is found but "Courier New" with a space is not,
    // and plain "Arial" misses although "arialmt" hits. The empty string must also come back as
    // -1.
    for (const char* miss : {"Arial", "Arial,Bold", "Arial,Italic", "TimesNewRoman",
                             "TimesNewRoman,Bold", "Courier New", ""}) {
        std::string name = miss;
        EXPECT_EQ(LookupStandardFontName(name), -1) << miss;
        EXPECT_EQ(name, miss);
    }
}

TEST(FontCharsetsTest, CompareFoldsAsciiOnly) {
    const StandardFontAlias commaRow{"Courier,Bold", 1};
    const StandardFontAlias hyphenRow{"Courier-Bold", 1};
    EXPECT_EQ(CompareFontAlias("courier,bold", commaRow), 0);
    // The separators are not interchangeable: a comma is 0x2C and a hyphen 0x2D, so the comma form
    // sorts first.
    EXPECT_LT(CompareFontAlias("courier,bold", hyphenRow), 0);
    EXPECT_GT(CompareFontAlias("courier-bold", commaRow), 0);
    EXPECT_LT(CompareFontAlias("Courier", commaRow), 0);  // a prefix sorts first
    // Bytes above 0x7F are compared unfolded and unsigned.
    const StandardFontAlias row{"Symbol", 12};
    // 0xC3 is 195 unsigned, above every ASCII letter; read as a signed char it would be -61 and
    // sort before "Symbol".
    EXPECT_GT(CompareFontAlias("\xC3\x89", row), 0);
}

TEST(FontCharsetsTest, CharsetToCodePage) {
    // The inputs outside 0 to 8, namely 9, -1 and 1000, give 936, the same as charset 1.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},    {1, 936},   {2, 950},  {3, 932},
                                                 {4, 949},  {5, 1361},  {6, 874},  {7, 864},
                                                 {8, 42},   {9, 936},   {-1, 936}, {1000, 936}};
    for (const auto& [charset, codePage] : cases)
        EXPECT_EQ(CharsetToCodePage(charset), codePage) << charset;
}

TEST(FontCharsetsTest, CharsetMaskFromOS2) {
    const OS2CodePages* none = nullptr;
    EXPECT_EQ(CharsetMaskFromOS2(none), 0x2u);
    // A bare nullptr has no table type to deduce, so it is checked apart from the typed null
    // pointer above.
    EXPECT_EQ(CharsetMaskFromOS2(nullptr), 0x2u);
    // With version 0 the range is ignored: all 32 bits are set, yet just 0x2 comes back.
    const OS2CodePages versionZero{0, 0xFFFFFFFFu};
    EXPECT_EQ(CharsetMaskFromOS2(&versionZero), 0x2u);
    struct Case {
        uint32_t range;
        uint32_t mask;
    };
    // Bit 0x2 is in every expected mask, even for range 0. Bits 0 and 18 add 0x1 and 0x40 to it,
    // giving 0x43; 0x3E << 16 sets bits 17 to 21 and adds 0xF8, giving 0xFA.
    const Case cases[] = {
        {(1u << 0) | (1u << 18), 0x43}, {1u << 8, 0x2},      {1u << 29, 0x2},
        {1u << 30, 0x40002},            {1u << 31, 0x6},     {0x3Eu << 16, 0xFA},
        {0, 0x2},
    };
    for (const Case& c : cases) {
        const OS2CodePages table{4, c.range};
        EXPECT_EQ(CharsetMaskFromOS2(&table), c.mask) << std::hex << c.range;
    }
    // Starts from the bit that is set for any input, then gathers what each range bit can add; a
    // full range must produce exactly this union.
    uint32_t all = 0x2;
    for (uint32_t bits : CodePageRangeCharsetBits) all |= bits;
    const OS2CodePages full{1, 0xFFFFFFFFu};
    EXPECT_EQ(CharsetMaskFromOS2(&full), all);
    EXPECT_EQ(all & (0x400u | 0x20000u), 0u);
    // FreeType's answer for a face without the table: version 0xFFFF, zeroed.
    const OS2CodePages missing{0xFFFF, 0};
    EXPECT_EQ(CharsetMaskFromOS2(&missing), 0x2u);

    // A table with FreeType's field types (ulCodePageRange1 is an FT_ULong).
    struct WideTable {
        unsigned short version;
        unsigned long ulCodePageRange1;
    };
    const WideTable wide{3, (1ul << 17) | (1ul << 20)};
    EXPECT_EQ(CharsetMaskFromOS2(&wide), 0x8Au);
}

}  // namespace
}  // namespace XK
