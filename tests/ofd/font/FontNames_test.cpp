// Font-name normalisation and the choice of an installed font for a name.
#include "ofd/font/FontNames.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ofd/pdfext/CInstalledFamilyList.h"
#include "ofd/pdfext/Font.h"

namespace XK {
namespace {

// A hit returns an index and rewrites the name in place; a miss returns -1 and leaves the name
// alone. In these rows the index is a family base plus a style: Courier 0, Helvetica 4, Times 8,
// then +1 bold, +2 bold italic, +3 italic. Bold italic Times is thus 8 + 2 = 10.
TEST(FontNames, StandardNames) {
    struct Case {
        const char* name;
        int index;
        const char* result;
    };
    const Case cases[] = {
        {"arialmt", 4, "Helvetica"},
        {"Arial", -1, "Arial"},
        {"Arial,Bold", -1, "Arial,Bold"},
        {"ArialMT,Bold", 5, "Helvetica Bold"},
        {"ArialRoundedMTBold", 5, "Helvetica Bold"},
        {"Times-Roman", 8, "Times New Roman"},
        {"TimesNewRomanPS-BoldItalicMT", 10, "Times New Roman Bold Italic"},
        {"Courier", 0, "Courier"},
        {"CourierNewPS-ItalicMT", 3, "Courier Italic"},
        {"SymbolMT", 12, "Symbol"},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A modifiable copy, because the function writes its result into the argument.
        std::string name = c.name;
        EXPECT_EQ(GetStandardFontName(name), c.index);
        EXPECT_EQ(name, c.result);
    }
}

// The flags go in and come out. Each row starts with 7 to show that they are replaced, not added
// to: "KaiTi_GB2312" ends with 0. Only "AB--CD-0", with its inner hyphen, keeps the 7.
// "TimesNewRomanPS-BoldMT" has a hyphen too but is a known alias and is still split.
TEST(FontNames, SplitStyle) {
    struct Case {
        const char* name;
        uint32_t flagsBefore;
        const char* result;
        uint32_t flags;
    };
    // 0x40000 stands for bold and 0x40 for italic, so both together are 0x40040. "Light" and
    // "Regular" are cut from the name without setting a flag.
    const Case cases[] = {
        {"TimesNewRomanPS-BoldMT", 7, "Times New Roman", 0x40000},
        {"Arial-ItalicMT", 7, "Helvetica", 0x40},
        {"SimSun Bold", 7, "SimSun", 0x40000},
        {"ArialBoldItalic", 7, "Helvetica", 0x40040},  // an alias of the table
        {"MyFontBold Italic", 7, "MyFont", 0x40040},
        {"FangSongLightItalic", 7, "FangSong", 0},
        {"KaiTi_GB2312", 7, "KaiTi_GB2312", 0},
        {"AB--CD-0", 7, "AB--CD-0", 7},  // a hyphen: unchanged, flags untouched
        {"-Bold", 7, "-", 0x40000},      // a hyphen only at the start counts as none
        {"MyFontREGULAR", 7, "MyFont", 0},
        {"MyFontregular", 7, "MyFont", 0},
        {"MyFontbold", 7, "MyFontbold", 0},  // "Bold" is compared exactly
        {"MyFontReg", 7, "MyFont", 0},
        {"  Song Italic \t", 7, "Song", 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t flags = c.flagsBefore;
        EXPECT_EQ(SplitFontStyle(c.name, flags), c.result);
        EXPECT_EQ(flags, c.flags);
    }
    EXPECT_TRUE(IsSymbolFontName("wingdings 2"));
    EXPECT_FALSE(IsSymbolFontName("Wingdings 4"));
}

// A family list of the given names, each covering nothing.
std::unique_ptr<CInstalledFamilyList> FamiliesOf(const std::vector<std::string>& names) {
    // The faces carry a family name and nothing else, so the planning test below does not depend
    // on the fonts of the machine.
    std::vector<InstalledFace> faces;
    for (const std::string& name : names) {
        InstalledFace face;
        face.families = {name};
        faces.push_back(face);
    }
    return std::make_unique<CInstalledFamilyList>(faces, nullptr);
}

// The middle fields are the inputs and the want fields the outcome. A style asked for in the flags
// reappears as words in the face name, which the font mapper later parses off again.
TEST(FontNames, RequestForAnInstalledOrMissingFamily) {
    struct Case {
        const char* note;
        std::vector<std::string> installed;
        const char* face;
        uint32_t flags;
        const char* family;
        int codePage;
        const char* wantFace;
        uint32_t wantStyle;
        int wantCodePage;
    };
    // The first two rows differ only in what is installed: 宋体 keeps code page 936 while missing
    // and drops to 0 once present. In the row for "Famous,Bold" the bold comes from the family
    // text and the italic from flag 0x40, which together give 0x40040.
    const Case cases[] = {
        {"宋体 bold, not installed: the family with the words, the charset's code page",
         {"Noto Serif CJK SC"},
         "宋体",
         0x40000,
         "宋体",
         936,
         "宋体 Bold",
         0x2 | 0x40000,
         936},
        {"宋体 bold, installed: code page 0",
         {"宋体"},
         "宋体",
         0x40000,
         "宋体",
         936,
         "宋体 Bold",
         0x2 | 0x40000,
         0},
        {"an installed alternative", {"楷体"}, "KaiTi", 0, "", 936, "楷体", 0, 936},
        {"a family containing the name",
         {"Kelvane Sans Pro"},
         "Kelvane Sans",
         0,
         "",
         0,
         "Kelvane Sans Pro",
         0,
         0},
        {"a symbol name stays", {}, "Wingdings", 0, "Arial", 0, "Wingdings", 0, 0},
        // The family's own style counts too; the mapper reads "Famous," as
        // the family "Famous".
        {"the family name with its style",
         {},
         "Unknown Face",
         0x40,
         "Famous,Bold",
         0,
         "Famous, Bold Italic",
         0x40040,
         0},
        {"the family name split", {}, "Unknown Face", 0, "FamousBold", 0, "Famous Bold", 0x40000, 0},
        {"nothing known", {}, "Unknown Face", 0, "", 0, "Unknown Face", 0, 0},
        {"times new roman is serif",
         {"Times New Roman"},
         "TimesNewRomanPS-BoldMT",
         0,
         "",
         0,
         "Times New Roman Bold",
         0x2 | 0x40000,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // Built anew for each row, so a family installed for one case cannot satisfy the next.
        auto families = FamiliesOf(c.installed);
        const SystemFontRequest request = PlanSystemFont(c.face, c.flags, c.family, c.codePage, *families);
        EXPECT_EQ(request.faceName, c.wantFace);
        EXPECT_EQ(request.style, c.wantStyle);
        EXPECT_EQ(request.codePage, c.wantCodePage);
    }
}

// Bold and italic are both requested, but a weight and an angle of 0 mean that neither is imitated
// on a Chinese face.
TEST(FontNames, ChineseSubstituteIsNeverSynthesised) {
    std::unique_ptr<Font> font = LoadSystemFont("宋体", 0x40000 | 0x40, "宋体", 936);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->GetSubstitute(), nullptr);
    // Bit 0x40 says that the face declares code page 936. It is asserted first because the zeros
    // below are promised only for such a face.
    ASSERT_NE(font->GetCodePageMask() & 0x40, 0u) << font->GetFaceName();
    EXPECT_EQ(font->GetSubstitute()->weight, 0);
    EXPECT_EQ(font->GetSubstitute()->italicAngle, 0);
}

TEST(FontNames, LatinSubstituteIsSynthesisedWhereTheFaceLacksTheStyle) {
    // Standard Symbols PS has no bold or italic face.
    std::unique_ptr<Font> font = LoadSystemFont("Standard Symbols PS", 0x40000 | 0x40, "", 0);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->GetSubstitute(), nullptr);
    // With another family the face may have a bold or italic of its own, and the numbers below
    // would not apply.
    if (font->GetSubstitute()->family != "Standard Symbols PS")
        GTEST_SKIP() << "fonts-urw-base35 is not installed";
    EXPECT_EQ(font->GetSubstitute()->weight, 700);
    EXPECT_EQ(font->GetSubstitute()->italicAngle, -12);
}

TEST(FontNames, GenericAnswerEndsOnSimSunsStandIn) {
    std::unique_ptr<Font> font = LoadSystemFont("Kelvane No Such Family", 0, "", 0);
    ASSERT_NE(font, nullptr);
    std::unique_ptr<Font> simsun = LoadDefaultFont();
    ASSERT_NE(simsun, nullptr);
    ASSERT_NE(font->GetSubstitute(), nullptr);
    EXPECT_FALSE(font->GetSubstitute()->generic);
    EXPECT_EQ(font->GetFaceName(), simsun->GetFaceName());
    EXPECT_EQ(font->GetSubstitute()->charset, 134);
    EXPECT_NE(font->GlyphFromCharCode(0x5B8B), 0u);  // 宋
}

}  // namespace
}  // namespace XK
