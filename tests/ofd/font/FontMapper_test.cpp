// Font substitution over the fontconfig catalogue and the stand-in table
// for Chinese fonts: the rules that shape a request, and what the installed
// fonts answer.
#include "ofd/pdfext/FontMapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/FontAliases.h"
#include "ofd/pdfext/FontCatalog.h"

namespace XK {
namespace {

// A face can carry several family names, so the test goes through FaceHasFamily instead of
// comparing one string. The tests below use the answer to skip where the machine lacks the fonts
// they expect.
bool Installed(const std::string& family) {
    for (const InstalledFace& face : *GetInstalledFaces())
        if (FaceHasFamily(face, family)) return true;
    return false;
}

// The stand-ins of the table's group that holds the name.
std::set<std::string> StandInsOf(const std::string& name) {
    // The match is exact, including case, and the first group holding the name wins. An unknown
    // name gives an empty set, so a later count() is 0 and the expectation fails.
    for (const FontAliasGroup& group : FontAliasGroups())
        for (const std::string& member : group.names)
            if (member == name) return {group.standIns.begin(), group.standIns.end()};
    return {};
}

// "FZFangSong" contains "FangSong", so a rule for the shorter word tested first would also catch
// the vendor's name and answer 仿宋_GB2312 where 方正仿宋 is expected. New rules for overlapping names
// need the longer word first.
TEST(FontMapper, ChineseFaceRulesTestFZFangSongBeforeFangSong) {
    struct Case {
        const char* name;
        const char* face;
        int charset;
    };
    const Case cases[] = {
        {"FZFangSong-Z02", "方正仿宋", 134},
        {"FZFangSong-Z02-Bold", "方正仿宋", 134},
        {"FangSong", "仿宋_GB2312", 134},
        {"KaiTi_GB2312", "楷体", 134},
        {"SimSun-ExtB", "宋体", 134},
        {"SimHei", "黑体", 134},
        {"MS PGothic", "MS Gothic", 128},
        {"PMingLiU", "细明体", 136},
        {"Arial", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CjkFacePreference preference = ChooseCjkFace(c.name);
        EXPECT_EQ(preference.face, c.face);
        // An empty face means that no preference was found. The charset is then not compared, so
        // the 0 in the Arial row is only a filler.
        if (*c.face) {
            EXPECT_EQ(preference.charset, c.charset);
        }
    }
}

// Pins which input decides the charset when the name, the flags and the code page disagree. The
// same answer also fixes the language tag: 134 goes with zh-cn, 136 with zh-tw, 128 with ja, and 0
// and 2 with none.
TEST(FontMapper, CharsetOfARequest) {
    struct Case {
        const char* family;
        bool trueType;
        uint32_t flags;
        int codePage;
        int charset;
        bool cjk;
        const char* lang;
    };
    // Spacing matters in the names: with code page 1252 "MicrosoftYaHei" gives 134, while
    // "Microsoft YaHei" gives 0 and is not CJK. "P Ming-Liu,Bold" is still recognised as PMingLiU
    // despite its space, hyphen and style word.
    const Case cases[] = {
        // A Chinese vendor word wins over the code page.
        {"FZXBSJW--GB1-0", true, 0, 1252, 134, true, "zh-cn"},
        {"方正小标宋", true, 0, 0, 134, true, "zh-cn"},
        {"Microsoft YaHei", true, 0, 1252, 0, false, ""},
        {"MicrosoftYaHei", true, 0, 1252, 134, true, "zh-cn"},
        {"PMingLiU", true, 0, 0, 136, true, "zh-tw"},
        {"P Ming-Liu,Bold", true, 0, 0, 136, true, "zh-tw"},
        {"Symbol", true, 0, 0, 2, false, ""},
        {"Wingdings 2", true, 0, 1252, 2, false, ""},
        {"Arial", true, 0, 0, 0, false, ""},
        {"Arial", true, 0, 932, 128, true, "ja"},
        {"Arial", true, 0, 134, 134, true, "zh-cn"},  // a charset where a code page is meant
        {"MyPi", true, kFontFlagSymbolic, 0, 2, false, ""},
        {"Helvetica", true, kFontFlagSymbolic, 0, 0, false, ""},  // standard fonts are not symbolic
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        // An output of ChooseSubstCharset, declared inside the loop so that one row's answer
        // cannot leak into the next.
        bool cjk = false;
        // The caller states whether the name is a standard font. That is what separates the last
        // two rows: both carry kFontFlagSymbolic, but MyPi gives 2 and Helvetica gives 0.
        const bool standard = std::string(c.family) == "Helvetica";
        const int charset = ChooseSubstCharset(c.family, c.trueType, c.flags, c.codePage, standard, cjk);
        EXPECT_EQ(charset, c.charset);
        EXPECT_EQ(cjk, c.cjk);
        EXPECT_EQ(LangForCodePage(charset), c.lang);
    }
}

// Style words are taken off after a comma, a space or a hyphen, and blanks around the family are
// trimmed. Hyphens that lead to no style word stay, as in "FZXBSJW--GB1-0". A name that is nothing
// but "Bold" remains the family, so the request never ends up without one.
TEST(FontMapper, StyleWordsComeOffTheFamily) {
    struct Case {
        const char* name;
        const char* family;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"Arial,BoldItalic", "Arial", true, true},
        {"宋体 Bold", "宋体", true, false},
        {"Noto Serif CJK SC Bold Italic", "Noto Serif CJK SC", true, true},
        {"FZFangSong-Z02-Bold", "FZFangSong-Z02", true, false},
        {"FZXBSJW--GB1-0", "FZXBSJW--GB1-0", false, false},
        {"Bold", "Bold", false, false},
        {"  DejaVu Sans  ", "DejaVu Sans", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SubstStyle style = ParseSubstStyle(c.name);
        EXPECT_EQ(style.family, c.family);
        EXPECT_EQ(style.bold, c.bold);
        EXPECT_EQ(style.italic, c.italic);
    }
}

// Every Chinese name of the table lands on one of its stand-ins, with the
// request's charset, and is no general fallback.
TEST(FontMapper, ChineseNamesReachTheirStandIns) {
    if (!Installed("Noto Serif CJK SC")) GTEST_SKIP() << "fonts-noto-cjk is not installed";
    // Chinese and Latin spellings are mixed on purpose of coverage: both must be members of a
    // table group, or StandInsOf returns an empty set and the count below is 0.
    const char* const names[] = {"宋体", "SimSun", "仿宋_GB2312", "FZFangSong-Z02", "楷体", "KaiTi",
                                 "黑体", "SimHei", "微软雅黑",    "方正小标宋",     "隶书"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Font font;
        // The sixth argument is the code page. It is 936 here, so name and code page agree; the
        // FZXBSJW test further down covers the case where they do not.
        ASSERT_TRUE(font.LoadSubst(name, true, 0, 400, 0, 936, false));
        const FontSubstitute* substitute = font.GetSubstitute();
        ASSERT_NE(substitute, nullptr);
        EXPECT_FALSE(substitute->generic);
        EXPECT_EQ(StandInsOf(name).count(substitute->family), 1u) << substitute->family;
        EXPECT_EQ(substitute->charset, 134);
    }
}

TEST(FontMapper, LatinNamesReachTheirMetricAliases) {
    // Any face with the metrics of the Windows face is a right answer:
    // fontconfig's choice among them depends on what the machine has.
    const std::set<std::string> serif = {"Nimbus Roman", "Liberation Serif", "Tinos"};
    const std::set<std::string> sans = {"Nimbus Sans", "Liberation Sans", "Arimo"};
    const std::set<std::string> mono = {"Nimbus Mono PS", "Liberation Mono", "Cousine"};
    struct Case {
        const char* name;
        // The rows refer to the sets above instead of copying them, so those sets must outlive the
        // table.
        const std::set<std::string>& families;
    };
    const Case cases[] = {
        {"Times New Roman", serif}, {"Arial", sans},  {"Courier New", mono},
        {"Helvetica-Bold", sans},   {"TimesNewRomanPS-BoldMT", serif},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A skip leaves the whole test, not just this row: the rows after it and the bold check at
        // the end do not run either.
        if (std::none_of(c.families.begin(), c.families.end(), [](const std::string& f) { return Installed(f); }))
            GTEST_SKIP() << "no metric-compatible family is installed";
        Font font;
        ASSERT_TRUE(font.LoadSubst(c.name, true, 0, 400, 0, 0, false));
        ASSERT_NE(font.GetSubstitute(), nullptr);
        EXPECT_EQ(c.families.count(font.GetSubstitute()->family), 1u) << font.GetSubstitute()->family;
        EXPECT_FALSE(font.GetSubstitute()->generic);
    }
    // The arguments other than the name are the same as for "Arial" or "Courier New" above, so the
    // bold style can come only from the word in the name.
    Font bold;
    ASSERT_TRUE(bold.LoadSubst("Helvetica-Bold", true, 0, 400, 0, 0, false));
    EXPECT_TRUE(bold.IsBold());
}

// These requests pass code page 0, so the name alone has to lead to the group of the table.
TEST(FontMapper, ThaiAndTamilFacesReachTheirStandIns) {
    struct Case {
        const char* name;
        uint32_t codePoint;  // a character of the script
    };
    const Case cases[] = {{"Angsana New", 0x0E24}, {"Cordia New", 0x0E01}, {"Latha", 0x0BAA}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::set<std::string> standIns = StandInsOf(c.name);
        // This must come before the search for installed faces. std::none_of is true for an empty
        // range, so a name dropped from the table would otherwise look like a missing font and
        // turn a failure into a skip.
        ASSERT_FALSE(standIns.empty());
        if (std::none_of(standIns.begin(), standIns.end(), [](const std::string& f) { return Installed(f); }))
            GTEST_SKIP() << "no face of the script is installed";
        Font font;
        ASSERT_TRUE(font.LoadSubst(c.name, true, 0, 400, 0, 0, false));
        ASSERT_NE(font.GetSubstitute(), nullptr);
        EXPECT_EQ(standIns.count(font.GetSubstitute()->family), 1u) << font.GetSubstitute()->family;
        // The family name alone does not prove that the face covers the script, so one Thai or
        // Tamil character has to map to a real glyph.
        EXPECT_NE(font.GlyphFromCharCode(c.codePoint), 0u);
    }
}

// The end-to-end counterpart of the first row of the charset table: 1252 asks for a Latin face,
// but the vendor word in the name wins and the loaded face must contain a Chinese character.
TEST(FontMapper, FZFamilyWithLatinCodePageStillGetsChineseFace) {
    if (!Installed("Noto Serif CJK SC")) GTEST_SKIP() << "fonts-noto-cjk is not installed";
    Font font;
    ASSERT_TRUE(font.LoadSubst("FZXBSJW--GB1-0", true, 0, 400, 0, 1252, false));
    ASSERT_NE(font.GetSubstitute(), nullptr);
    EXPECT_EQ(font.GetSubstitute()->charset, 134);
    EXPECT_FALSE(font.GetSubstitute()->generic);
    EXPECT_NE(font.GlyphFromCharCode(0x4E2D), 0u);  // 中
}

TEST(FontMapper, TraditionalChineseNameGoesToZhTw) {
    if (!Installed("AR PL UMing TW")) GTEST_SKIP() << "fonts-arphic-uming is not installed";
    Font font;
    // The code page is 0, so charset 136 can come only from the name.
    ASSERT_TRUE(font.LoadSubst("PMingLiU", true, 0, 400, 0, 0, false));
    ASSERT_NE(font.GetSubstitute(), nullptr);
    EXPECT_EQ(font.GetSubstitute()->charset, 136);
    EXPECT_EQ(font.GetSubstitute()->family, "AR PL UMing TW");
}

// An unknown name is no failure: LoadSubst still returns true with a usable face, and only the
// generic flag tells the caller that nothing matched. LoadSystemFont acts on such names
// differently; for this same one it ends on a face that is not generic.
TEST(FontMapper, UnknownLatinFamilyIsMarkedGeneric) {
    Font font;
    ASSERT_TRUE(font.LoadSubst("Kelvane No Such Family", true, 0, 400, 0, 0, false));
    ASSERT_NE(font.GetSubstitute(), nullptr);
    EXPECT_TRUE(font.GetSubstitute()->generic);
    EXPECT_TRUE(font.HasFace());
}

TEST(FontMapper, UnknownChineseFamilyTakesSimSunsStandIn) {
    if (!Installed("Noto Serif CJK SC")) GTEST_SKIP() << "fonts-noto-cjk is not installed";
    Font font;
    ASSERT_TRUE(font.LoadSubst("方正没有这个字体", true, 0, 400, 0, 0, false));
    ASSERT_NE(font.GetSubstitute(), nullptr);
    EXPECT_FALSE(font.GetSubstitute()->generic);
    EXPECT_EQ(StandInsOf("SimSun").count(font.GetSubstitute()->family), 1u) << font.GetSubstitute()->family;
}

// There is no skip here, since these four faces must be found whatever fonts the machine has
// installed.
TEST(FontMapper, SymbolFacesAreBuiltIn) {
    struct Case {
        const char* name;
        const char* family;
    };
    const Case cases[] = {{"Symbol", "Symbol"},
                          {"Wingdings", "Wingdings"},
                          {"Wingdings 2", "Wingdings 2"},
                          {"Wingdings 3", "Wingdings 3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Font font;
        ASSERT_TRUE(font.LoadSubst(c.name, true, 0, 400, 0, 0, false));
        ASSERT_NE(font.GetSubstitute(), nullptr);
        EXPECT_EQ(font.GetSubstitute()->family, c.family);
        EXPECT_EQ(font.GetSubstitute()->charset, 2);
        EXPECT_FALSE(font.GetSubstitute()->generic);
    }
    // The flag decides whether the spelling without a space is accepted: "Wingdings2" gives 16
    // with it and -1 without. The spaced "Wingdings 3" is found either way the flag is not needed,
    // giving 17 with false.
    EXPECT_EQ(BuiltinSymbolFaceIndex("Wingdings2", true), 16);
    EXPECT_EQ(BuiltinSymbolFaceIndex("Wingdings2", false), -1);
    EXPECT_EQ(BuiltinSymbolFaceIndex("Wingdings 3", false), 17);
}

// "NimbusSans-Bold" is not a family name, yet it must select the bold face of the family "Nimbus
// Sans", so family and weight are both checked.
TEST(FontMapper, PostScriptNameOfAnInstalledFaceTakesThatFace) {
    if (!Installed("Nimbus Sans")) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    Font font;
    ASSERT_TRUE(font.LoadSubst("NimbusSans-Bold", true, 0, 400, 0, 0, false));
    ASSERT_NE(font.GetSubstitute(), nullptr);
    EXPECT_EQ(font.GetSubstitute()->family, "Nimbus Sans");
    EXPECT_TRUE(font.IsBold());
}

// The names are searched as raw text, so a table name containing a character that XML escapes,
// such as an ampersand, would not be found in properly escaped output.
TEST(FontMapper, AliasConfigurationNamesEveryGroupMember) {
    const std::string xml = FontAliasConfigXml();
    for (const FontAliasGroup& group : FontAliasGroups())
        for (const std::string& name : group.names)
            EXPECT_NE(xml.find("<family>" + name + "</family>"), std::string::npos) << name;
    // fontconfig by itself answers an unknown family with some fallback. The empty string keeps
    // "not installed" distinct from such an answer.
    EXPECT_EQ(ResolveInstalledFamily("Kelvane No Such Family"), "");
}

}  // namespace
}  // namespace XK
