/*
 * Drives the parser's namespace check, its namespace repair and its purge of unreferenced parts
 * over packages built in memory, plus one corpus file. The check tests add a part to a plain
 * package and read the findings back through a recording sink, whose answer decides whether the
 * check goes on. The repair tests write to a separate memory stream and compare single parts of
 * the result. The purge leaves its marks in the document registry under the parser's document key,
 * and the tests query them there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "support/OfdFixture.h"
#include "support/ZipFixture.h"

namespace XK {
namespace {

const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const char kPart[] = "Doc_0/Pages/Page_0/Content.xml";

// Keeps the findings in the order they arrive and gives the same answer to each: 0 lets the check
// go on, 1 stops it.
class CRecordingLog final : public CNSLog {
public:
    explicit CRecordingLog(int32_t answer = 0) : m_answer(answer) {}
    int32_t Report(const std::string& entryName, const std::wstring& message) override {
        reports.emplace_back(entryName, message);
        return m_answer;
    }
    std::vector<std::pair<std::string, std::wstring>> reports;

private:
    int32_t m_answer;
};

// A plain one-document package with the extra entries appended.
std::string PackageWith(const std::vector<test::PartText>& extra) {
    // These two parts pass the check, so any finding in a test comes from the extra entries.
    std::vector<test::PartText> parts = {
        {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml", test::DocumentXml("<ofd:MaxUnitID>1</ofd:MaxUnitID>", "")}};
    parts.insert(parts.end(), extra.begin(), extra.end());
    return test::MakePackage(parts);
}

struct CheckCase {
    // Also becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    std::string text;
    const wchar_t* message;  // null: not reported
};

class NamespaceCheckTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(NamespaceCheckTable, ReportsTheFinding) {
    const CheckCase& c = GetParam();
    std::unique_ptr<CParser> parser = test::OpenPackage(PackageWith({{kPart, c.text}}));
    ASSERT_TRUE(parser);
    CRecordingLog log;
    const bool ok = parser->CheckNamespaces(&log);
    if (!c.message) {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(log.reports.empty());
        // The sink is optional; without one the result must be the same.
        EXPECT_TRUE(parser->CheckNamespaces(nullptr));
        return;
    }
    EXPECT_FALSE(ok);
    // Exactly one report means the two base parts raised nothing.
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].first, kPart);
    EXPECT_EQ(log.reports[0].second, c.message);
    EXPECT_FALSE(parser->CheckNamespaces(nullptr));
}

// The declaration counts only on the first ofd element, so a correct one in a later tag is still
// reported as missing. Text of under five bytes, data that is not XML and XML without an ofd
// element are passed over without a finding, even where an ofd tag appears in the bytes.
INSTANTIATE_TEST_SUITE_P(
    NamespaceCheck, NamespaceCheckTable,
    ::testing::Values(
        CheckCase{"Correct",
                  std::string(kDecl) + "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"/>",
                  nullptr},
        CheckCase{"Uri2017",
                  std::string(kDecl) + "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2017\"/>",
                  L"OFD命名空间不正确"},
        CheckCase{"ShorterUri",
                  std::string(kDecl) + "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org\"/>",
                  L"OFD命名空间不正确"},
        CheckCase{"NoDeclaration", std::string(kDecl) + "<ofd:Page><ofd:Content/></ofd:Page>",
                  L"OFD命名空间不存在"},
        CheckCase{"MissingClosingQuote",
                  std::string(kDecl) + "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016>"
                                       "<ofd:Content/></ofd:Page>",
                  L"OFD命名空间属性值解析错误"},
        CheckCase{"OnlyInLaterTag",
                  std::string(kDecl) + "<ofd:Page><ofd:Content xmlns:ofd=\"http://www.ofdspec."
                                       "org/2016\"/></ofd:Page>",
                  L"OFD命名空间不存在"},
        CheckCase{"UnderFiveBytes", "<ofd", nullptr},
        CheckCase{"Binary", std::string("\x89PNG\r\n\x1a\n<ofd:Page>", 19), nullptr},
        CheckCase{"XmlWithoutOfdElement", std::string(kDecl) + "<Page><Content/></Page>",
                  nullptr}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.label); });

TEST(NamespaceCheck, SinkAnsweringOneStopsTheCheck) {
    const std::string bad = std::string(kDecl) + "<ofd:Page><ofd:Content/></ofd:Page>";
    const std::string zip =
        PackageWith({{"Doc_0/Pages/Page_0/Content.xml", bad}, {"Doc_0/Pages/Page_1/Content.xml", bad}});
    std::unique_ptr<CParser> parser = test::OpenPackage(zip);
    ASSERT_TRUE(parser);

    // With answer 0 both bad parts are reported. With answer 1 the check ends after the first, and
    // the result is false either way.
    CRecordingLog goOn(0);
    EXPECT_FALSE(parser->CheckNamespaces(&goOn));
    EXPECT_EQ(goOn.reports.size(), 2u);

    CRecordingLog stop(1);
    EXPECT_FALSE(parser->CheckNamespaces(&stop));
    EXPECT_EQ(stop.reports.size(), 1u);
}

// A parser that never opened a package fails the check and refuses the repair with -1, yet the
// purge answers true because there is nothing to mark.
TEST(NamespaceCheck, NoArchiveIsFalse) {
    CParser parser;
    CRecordingLog log;
    EXPECT_FALSE(parser.CheckNamespaces(&log));
    EXPECT_EQ(parser.RepairNamespaces(CreateNamedMemoryStreamShared(L"out").Get()), -1);
    EXPECT_TRUE(parser.PurgeUnreferencedParts());
}

// Repairs the package and gives the output bytes (empty when untouched).
std::string Repair(const std::string& zip, int32_t expected) {
    std::unique_ptr<CParser> parser = test::OpenPackage(zip);
    // A text instead of an empty string, because empty output means "untouched" to the callers and
    // would hide a package that failed to open.
    if (!parser) return "<no parser>";
    CStreamRef out = CreateNamedMemoryStreamShared(L"repaired.ofd");
    // The answers pinned in these tests are 1 when a repaired package was written, 0 when there
    // was nothing to repair and -1 when the repair was refused.
    EXPECT_EQ(parser->RepairNamespaces(out.Get()), expected);
    return test::StreamBytes(out.Get());
}

TEST(NamespaceRepair, SelfClosingRootGetsDeclarationBeforeSlash) {
    const std::string zip =
        PackageWith({{kPart, std::string(kDecl) + "<ofd:Page/>"}, {"Doc_0/Other.bin", "keep me"}});
    const std::string out = Repair(zip, 1);
    // The declaration goes after the element name and before the slash, so the tag stays
    // self-closing. The spaces around the equals sign are part of what the repair writes.
    EXPECT_EQ(test::ReadEntry(out, kPart),
              std::string(kDecl) + "<ofd:Page xmlns:ofd = \"http://www.ofdspec.org/2016\"/>");
    EXPECT_EQ(test::ReadEntry(out, "Doc_0/Other.bin"), "keep me");
    EXPECT_EQ(test::ReadEntry(out, "OFD.xml"), test::ReadEntry(zip, "OFD.xml"));
}

TEST(NamespaceRepair, WrongUriIsReplacedAndLaterDeclarationLeft) {
    // The root lacks the declaration, but a later tag has one. The repair leaves such a part
    // alone, whatever URI that tag gives.
    const std::string later = std::string(kDecl) +
                              "<ofd:Page><ofd:Content xmlns:ofd=\"urn:x\"/></ofd:Page>";
    const std::string zip = PackageWith(
        {{kPart, std::string(kDecl) + "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org\" ID=\"1\">"
                                      "<ofd:Content/></ofd:Page>"},
         {"Doc_0/Later.xml", later}});
    const std::string out = Repair(zip, 1);
    // Only the URI between the quotes changes; the other attribute and the rest of the part stay
    // as they were.
    EXPECT_EQ(test::ReadEntry(out, kPart),
              std::string(kDecl) + "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\" ID=\"1\">"
                                   "<ofd:Content/></ofd:Page>");
    EXPECT_EQ(test::ReadEntry(out, "Doc_0/Later.xml"), later);
}

TEST(NamespaceRepair, NothingToRepairLeavesOutputUntouched) {
    const std::string later = std::string(kDecl) +
                              "<ofd:Page><ofd:Content xmlns:ofd=\"urn:x\"/></ofd:Page>";
    // Answer 0 goes with an empty output, not with a copy, so a caller must keep using the
    // original package.
    EXPECT_TRUE(Repair(PackageWith({{"Doc_0/Later.xml", later}}), 0).empty());
}

TEST(NamespaceRepair, NeverWritesIntoThePackageRead) {
    const std::string bad = std::string(kDecl) + "<ofd:Page/>";
    std::unique_ptr<CParser> parser = test::OpenPackage(PackageWith({{kPart, bad}}));
    ASSERT_TRUE(parser);
    IFileStream* source = parser->GetArchive()->GetSourceStream();
    const std::string before = test::StreamBytes(source);
    // The output may not be the stream the parts are being read from, as writing would overwrite
    // them midway. The bytes compared below show the refusal comes before anything is written.
    EXPECT_EQ(parser->RepairNamespaces(source), -1);
    EXPECT_EQ(parser->RepairNamespaces(nullptr), -1);
    EXPECT_EQ(test::StreamBytes(source), before);
}

TEST(NamespaceCorpus, NoStdNamespaceIsReportedAndRepaired) {
    const std::filesystem::path file = std::filesystem::path(KR_CORPUS_DIR) /
                                       "ofd/ofdrw/ofdrw-sign/src/test/resources/namespace_no_std.ofd";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "corpus file absent";
    std::unique_ptr<CParser> parser(CreateParser(file.wstring()));
    ASSERT_TRUE(parser);
    CRecordingLog log;
    EXPECT_FALSE(parser->CheckNamespaces(&log));
    ASSERT_FALSE(log.reports.empty());
    for (const auto& report : log.reports) EXPECT_EQ(report.second, L"OFD命名空间不正确") << report.first;
    // The entry file must be among the findings, so the check covers more than the page parts.
    EXPECT_TRUE(std::any_of(log.reports.begin(), log.reports.end(),
                            [](const auto& r) { return r.first == "OFD.xml"; }));

    CStreamRef out = CreateNamedMemoryStreamShared(L"repaired.ofd");
    ASSERT_EQ(parser->RepairNamespaces(out.Get()), 1);
    const std::string bytes = test::StreamBytes(out.Get());
    // Opens the output as a new package: it must pass the check and still give its document, not
    // merely contain the right text.
    std::unique_ptr<CParser> repaired = test::OpenPackage(bytes);
    ASSERT_TRUE(repaired);
    CRecordingLog after;
    EXPECT_TRUE(repaired->CheckNamespaces(&after));
    EXPECT_TRUE(after.reports.empty());
    EXPECT_EQ(repaired->GetDocumentCount(), 1);
    EXPECT_NE(repaired->GetDocument(DocRef{0, -1}), nullptr);
}

TEST(PartPurge, MarksUnreferencedAndFolderEntries) {
    const std::string page = test::PageXml();
    // The page is stored with different letter case from its BaseLoc and must still count as
    // referenced. The stray part and the folder entry are the two expected in the list.
    const std::string zip = test::MakePackage(
        {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml",
          test::DocumentXml("<ofd:MaxUnitID>5</ofd:MaxUnitID>",
                            "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
         {"DOC_0/pages/PAGE_0/content.XML", page},
         {"Doc_0/Stray.xml", "<?xml version=\"1.0\"?><x/>"},
         {"Doc_0/Res/", ""}});
    std::unique_ptr<CParser> parser = test::OpenPackage(zip);
    ASSERT_TRUE(parser);
    PurgedPartList list;
    EXPECT_TRUE(parser->PurgeUnreferencedParts(&list));
    // Sorted in a copy so the test does not depend on the order of the list.
    std::vector<std::wstring> names = list.names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Doc_0/Res/", L"Doc_0/Stray.xml"}));
    ASSERT_EQ(list.documentKey, parser->GetDocumentKeys().at(0));
    CDocumentRegistry* registry = GetDocumentRegistry();
    // Unmarking answers true only for a part that was marked. The two refusals show that the entry
    // file and the document part were never marked.
    EXPECT_TRUE(registry->UnmarkPartDeleted(list.documentKey, L"Doc_0/Stray.xml"));
    EXPECT_FALSE(registry->UnmarkPartDeleted(list.documentKey, L"OFD.xml"));
    EXPECT_FALSE(registry->UnmarkPartDeleted(list.documentKey, L"Doc_0/Document.xml"));
}

TEST(PartPurge, LeadingSeparatorIsIgnored) {
    // One page is stored with a leading slash and the other with a leading backslash, while the
    // references resolve to names without either. Both must match, or pages in use would be listed
    // as purged.
    const std::string zip = test::MakePackage(
        {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml",
          test::DocumentXml("<ofd:MaxUnitID>5</ofd:MaxUnitID>",
                            "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>"
                            "<ofd:Page ID=\"2\" BaseLoc=\"Pages/Page_1/Content.xml\"/>")},
         {"/Doc_0/Pages/Page_0/Content.xml", test::PageXml()},
         {"\\Doc_0/Pages/Page_1/Content.xml", test::PageXml()}});
    std::unique_ptr<CParser> parser = test::OpenPackage(zip);
    ASSERT_TRUE(parser);
    PurgedPartList list;
    EXPECT_TRUE(parser->PurgeUnreferencedParts(&list));
    EXPECT_TRUE(list.names.empty());
}

// Does no ciphering and hands streams straight back; the test needs only its presence as the
// default encrypter.
class CStubEncrypter final : public CEncrypter {
public:
    IFileStream* DecryptEntry(IFileStream* entry) override { return entry; }
    IFileStream* EncryptEntry(IFileStream* part) override { return part; }
    std::wstring FindEntry(const std::wstring&) override { return {}; }
    void AddEntry(const std::wstring&, const std::wstring&, const std::string&) override {}
    bool IsActivated() const override { return false; }
};

TEST(PartPurge, ProtectedPackageIsNotTouched) {
    std::unique_ptr<CParser> parser = test::OpenPackage(PackageWith({{"Doc_0/Stray.xml", "stray"}}));
    ASSERT_TRUE(parser);
    parser->GetEncrypterMgr()->SetDefaultEncrypter(std::make_unique<CStubEncrypter>());
    PurgedPartList list;
    // The purge answers true but does nothing: the list stays empty, and the registry holds no
    // mark for the stray part, which would be marked in an unprotected package.
    EXPECT_TRUE(parser->PurgeUnreferencedParts(&list));
    EXPECT_TRUE(list.names.empty());
    ASSERT_FALSE(parser->GetDocumentKeys().empty());
    EXPECT_FALSE(GetDocumentRegistry()->UnmarkPartDeleted(parser->GetDocumentKeys()[0],
                                                          L"Doc_0/Stray.xml"));
}

}  // namespace
}  // namespace XK
