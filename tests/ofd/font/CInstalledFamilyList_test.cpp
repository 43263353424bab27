// The installed-family list over an injected catalogue: installed names,
// the Chinese name alternatives and the family for a character.
#include "ofd/pdfext/CInstalledFamilyList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ofd/pdfext/CInstalledFontList.h"

namespace XK {
namespace {

// Coverage of code-point ranges [low, high) that counts how often it is asked.
class CountingCoverage final : public IFontCoverage {
public:
    // The upper bound is exclusive, so a range of (0, 0) covers no character at all. The name
    // tests use that for faces whose coverage must not matter.
    CountingCoverage(uint32_t low, uint32_t high) : m_low(low), m_high(high) {}
    bool Covers(uint32_t c) const override {
        // Counts before the range check, so a refused character is counted as well. A test can
        // therefore tell that a family was scanned even when it did not answer.
        ++asked;
        return c >= m_low && c < m_high;
    }
    // Mutable because Covers is const in the interface. Tests read it directly through their own
    // shared_ptr to the coverage.
    mutable std::atomic<int> asked{0};

private:
    uint32_t m_low, m_high;
};

// Builds a face with only its names, coverage and charset set; a test that needs a file, weight or
// style fills those in afterwards. The coverage is shared, so the caller can still read its
// counter once the list holds the face.
InstalledFace Face(std::vector<std::string> names, std::shared_ptr<const IFontCoverage> coverage,
                   int charset = 134) {
    InstalledFace face;
    face.families = std::move(names);
    face.coverage = std::move(coverage);
    face.charset = charset;
    return face;
}

TEST(CInstalledFamilyList, InstalledNamesOfEveryLanguage) {
    auto none = std::make_shared<CountingCoverage>(0, 0);
    CInstalledFamilyList list({Face({"WenQuanYi Zen Hei", "文泉驿正黑"}, none), Face({"@Vertical"}, none)},
                              nullptr);
    // IsInstalled ignores letter case, unlike the substring search further down.
    EXPECT_TRUE(list.IsInstalled("wenquanyi zen hei"));
    EXPECT_TRUE(list.IsInstalled("文泉驿正黑"));
    EXPECT_FALSE(list.IsInstalled("@Vertical"));
    EXPECT_FALSE(list.IsInstalled(""));
    EXPECT_EQ(list.FindFamilyContaining("正黑"), "文泉驿正黑");
    EXPECT_EQ(list.FindFamilyContaining("Zen"), "WenQuanYi Zen Hei");
    EXPECT_EQ(list.FindFamilyContaining("zen"), "");  // a byte substring: case counts
    // Both names of the first face count as families of their own, and the "@" name adds none: 2 +
    // 0 = 2.
    EXPECT_EQ(list.GetFamilies().size(), 2u);
}

TEST(CInstalledFamilyList, AlternativesFollowTheTableRows) {
    auto none = std::make_shared<CountingCoverage>(0, 0);
    struct Case {
        const char* note;
        std::vector<std::string> installed;
        const char* name;
        const char* want;
    };
    const Case cases[] = {
        {"kaiti in lower case finds the KaiTi row", {"楷体"}, "kaiti", "楷体"},
        // The first 仿宋 row offers only 仿宋_GB2312; the second one answers.
        {"second row of the same name", {"方正仿宋"}, "仿宋", "方正仿宋"},
        {"first row answers first", {"仿宋_GB2312", "方正仿宋"}, "仿宋", "仿宋_GB2312"},
        {"no row", {"楷体"}, "Nonexistent", ""},
        {"row without an installed alternative", {"Arial"}, "黑体", ""},
        {"latin alternative", {"LucidaSans-Demi"}, "lucida sans demibold roman", "LucidaSans-Demi"},
    };
    for (const Case& c : cases) {
        // The trace names the row in a failure message, since every case runs through the same
        // expectation.
        SCOPED_TRACE(c.note);
        std::vector<InstalledFace> faces;
        // Each installed name becomes a face of its own, so a case controls exactly which
        // alternatives the table can find.
        for (const std::string& name : c.installed) faces.push_back(Face({name}, none));
        CInstalledFamilyList list(faces, nullptr);
        EXPECT_EQ(list.FindInstalledAlternative(c.name), c.want);
    }
    // Pins the size of the alternatives table: adding or dropping a row means changing this number
    // too.
    EXPECT_EQ(kFontNameAlternativeCount, 135u);
}

TEST(CInstalledFamilyList, FamilyForCharacterPrefersSimSunThenRemembersRareFamilies) {
    auto cjk = std::make_shared<CountingCoverage>(0x4E00, 0xA000);
    auto early = std::make_shared<CountingCoverage>(0x4E00, 0xA000);   // sorts first: "AR PL ..."
    auto rare = std::make_shared<CountingCoverage>(0x10300, 0x10330);  // Old Italic
    auto latin = std::make_shared<CountingCoverage>(0x20, 0x250);
    // SimSun is missing; its stand-in answers for it.
    std::map<std::string, std::string> aliases = {{"SimSun", "Noto Serif CJK SC"}};
    CInstalledFamilyList list({Face({"AR PL UKai CN"}, early), Face({"Noto Serif CJK SC"}, cjk),
                               Face({"Zz Rare Italic"}, rare, 0), Face({"DejaVu Sans"}, latin, 0)},
                              [&](const std::string& name) {
                                  auto found = aliases.find(name);
                                  return found == aliases.end() ? std::string() : found->second;
                              });
    int charset = -1;
    EXPECT_EQ(list.FamilyForCharacter(0x4E2D, &charset), "Noto Serif CJK SC");
    EXPECT_EQ(charset, 134);
    EXPECT_EQ(early->asked, 0);  // the preferred family answered before any scan
    // An answer from the preferred family is not remembered; only families found by a scan enter
    // the used-before list.
    EXPECT_EQ(list.GetUsedBeforeCount(), 0u);

    // Reset to a value no face here has, so that the 0 expected below must have been written by
    // the call.
    charset = -1;
    EXPECT_EQ(list.FamilyForCharacter(0x10301, &charset), "Zz Rare Italic");
    EXPECT_EQ(charset, 0);
    EXPECT_EQ(list.GetUsedBeforeCount(), 1u);
    // Snapshots of the counters: the next lookup must leave both unchanged to prove that no second
    // scan took place.
    const int scannedEarly = early->asked;
    const int scannedLatin = latin->asked;
    EXPECT_GT(scannedEarly, 0);  // the scan went through the families in name order

    // A different character of the same range, so what is remembered is the family and not the
    // single character. The charset pointer may be null.
    EXPECT_EQ(list.FamilyForCharacter(0x10302, nullptr), "Zz Rare Italic");
    EXPECT_EQ(early->asked, scannedEarly);  // found among the families used before
    EXPECT_EQ(latin->asked, scannedLatin);

    // 0xE0001 lies outside all four ranges. The result is then an empty name, and the caller's
    // charset keeps its old value, here 77.
    charset = 77;
    EXPECT_EQ(list.FamilyForCharacter(0xE0001, &charset), "");
    EXPECT_EQ(charset, 77);
}

// On the installed catalogue SimSun's stand-in answers Chinese characters,
// not the first CJK family in byte order.
TEST(CInstalledFamilyList, ProcessListAnswersChineseWithSimSunsStandIn) {
    const std::string standIn = ResolveInstalledFamily("SimSun");
    if (standIn.empty()) GTEST_SKIP() << "no stand-in for SimSun is installed";
    std::shared_ptr<CInstalledFamilyList> list = CInstalledFamilyList::Get();
    int charset = -1;
    EXPECT_EQ(list->FamilyForCharacter(0x4E2D, &charset), standIn);
    EXPECT_EQ(charset, 134);
    EXPECT_FALSE(list->IsInstalled("SimSun"));
    EXPECT_TRUE(list->IsInstalled(standIn));
}

TEST(CInstalledFontList, OneRecordPerFamilyFromItsRegularFace) {
    auto none = std::make_shared<CountingCoverage>(0, 0);
    // The bold face goes in first, so the record checked below cannot come from the regular face
    // merely by order of arrival.
    InstalledFace bold = Face({"Kelvane Serif"}, none);
    bold.file = "/fonts/KelvaneSerif-Bold.ttf";
    bold.bold = true;
    bold.weight = 200;
    bold.postscriptName = "KelvaneSerif-Bold";
    bold.charsetBits = 0x1;
    InstalledFace regular = Face({"Kelvane Serif", "凯文宋"}, none);
    regular.file = "/fonts/KelvaneSerif.ttc";
    regular.index = 2;
    regular.postscriptName = "KelvaneSerif-Regular";
    regular.charsetBits = 0x20;
    InstalledFace arial = Face({"Arial"}, none);
    arial.file = "/fonts/arial.ttf";
    arial.charsetBits = 0x1;

    CInstalledFontList list;
    list.Build({bold, regular, arial});
    ASSERT_TRUE(list.IsBuilt());
    std::vector<const InstalledFontRecord*> records;
    list.GetFonts(records);
    // Three faces give two records: the bold and regular faces share a family, and the regular
    // face's second name leads to that same record.
    ASSERT_EQ(records.size(), 2u);
    const InstalledFontRecord* serif = list.FindFontRecord("凯文宋");
    ASSERT_NE(serif, nullptr);
    EXPECT_EQ(serif, list.FindFontRecord("kelvane serif"));
    EXPECT_EQ(serif->filePath, "/fonts/KelvaneSerif.ttc");
    EXPECT_EQ(serif->faceIndex, 2);
    EXPECT_EQ(serif->postscriptName, "KelvaneSerif-Regular");
    EXPECT_EQ(serif->styleBits, 0u);
    // The bits of the family's faces are joined: 0x1 from the bold one and 0x20 from the regular
    // one give 0x21.
    EXPECT_EQ(serif->coverageBits, 0x21u);                            // over both faces
    EXPECT_EQ(list.FindFontRecord("Arial")->coverageBits, 0x44401u);  // with the script bits by name
    // The bold face has no record of its own, yet its file can still be found, by PostScript name
    // or by family name plus style.
    EXPECT_EQ(list.FindFontFilePath("KelvaneSerif-Bold"), "/fonts/KelvaneSerif-Bold.ttf");
    EXPECT_EQ(list.FindFontFilePath("Kelvane Serif Bold"), "/fonts/KelvaneSerif-Bold.ttf");
    EXPECT_EQ(list.FindFontFilePath("Missing"), "");
    // A record of another list, and a file that does not exist, load nothing.
    InstalledFontRecord stranger = *serif;
    // The copy equals the record in every field but has its own address, outside the list's
    // storage.
    EXPECT_EQ(list.LoadInstalledFont(&stranger), nullptr);
    EXPECT_EQ(list.LoadInstalledFont(serif), nullptr);
}

TEST(CInstalledFontList, ProcessListLoadsAnInstalledFont) {
    std::shared_ptr<CInstalledFontList> list = CInstalledFontList::Get();
    ASSERT_NE(list, nullptr);
    const InstalledFontRecord* record = list->FindFontRecord("DejaVu Sans");
    if (!record) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::unique_ptr<Font> first = list->LoadInstalledFont(record);
    std::unique_ptr<Font> second = list->LoadInstalledFont(record);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetFamilyName(), "DejaVu Sans");
    EXPECT_FALSE(first->IsEmbedded());
    // The second load shares the cached face and its program.
    EXPECT_EQ(first->GetProgramData(), second->GetProgramData());
    EXPECT_NE(record->coverageBits & 0x1, 0u);
}

}  // namespace
}  // namespace XK
