// Versions: the DocBody's version list, the choice of the current version,
// opening a chosen version, and writing the list back.
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/document/CVersions.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadCreator.h"
#include "ofd/package/XmlLayer.h"
#include "support/Locale.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// The leading space lets this follow an element name directly, as in "<ofd:OFD" and
// "<ofd:DocVersion" below; without it the name and the attribute would run together.
const char kNs[] = " xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// Puts the given text after DocRoot inside a single DocBody. Callers pass a whole Versions
// element, so each test decides the attributes on Versions as well as its entries.
std::string OfdWithVersions(const std::string& versions) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD") + kNs +
           " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>x</ofd:DocID>"
           "</ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot>" +
           versions + "</ofd:DocBody></ofd:OFD>";
}

// The one File entry names a page that Package does not store. The versions are expected to load
// all the same, and EntriesAndVersionFilesAreRead checks that the entry is listed with ID 1.
std::string VersionFile(uint32_t id, const std::string& docRoot, const std::string& name = "v") {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:DocVersion") + kNs +
           " ID=\"" + std::to_string(id) + "\" Name=\"" + name +
           "\" CreationDate=\"2024-05-01\"><ofd:DocRoot>" + docRoot +
           "</ofd:DocRoot><ofd:FileList><ofd:File ID=\"1\">Doc_0/Pages/Page_0/Content.xml</ofd:File>"
           "</ofd:FileList></ofd:DocVersion>";
}

// MaxUnitID serves as a fingerprint: since each document root carries another number, GetMaxUnitID
// tells a test which root was really opened.
std::string Document(int maxUnitId) {
    return test::DocumentXml("<ofd:MaxUnitID>" + std::to_string(maxUnitId) + "</ofd:MaxUnitID>", "");
}

// A package with three version files (IDs 1, 3, 5) whose document roots
// carry MaxUnitID 11, 13 and 15; the DocBody's own root has 10.
std::string Package(const std::string& versions, const std::string& secondDocRoot = "/Doc_0/V3.xml") {
    // secondDocRoot goes into v3.xml alone, so a test can spoil the version with ID 3 and leave
    // the other two usable. Doc_0/V3.xml stays in the package either way. The default starts with
    // '/', which covers absolute paths.
    return test::MakePackage({
        {"OFD.xml", OfdWithVersions(versions)},
        {"Doc_0/Document.xml", Document(10)},
        {"Doc_0/V1.xml", Document(11)},
        {"Doc_0/V3.xml", Document(13)},
        {"Doc_0/V5.xml", Document(15)},
        {"Doc_0/Versions/v1.xml", VersionFile(1, "Doc_0/V1.xml", "first")},
        {"Doc_0/Versions/v3.xml", VersionFile(3, secondDocRoot, "second")},
        {"Doc_0/Versions/v5.xml", VersionFile(5, "Doc_0/V5.xml", "third")},
    });
}

// The IDs 1, 3 and 5 differ from the list positions 0, 1 and 2, and mostly from the Index values,
// so a lookup by the wrong number shows. For example, 3 taken as an ID means position 1, but taken
// as an Index it means position 2.
std::string Entries(const char* current1, const char* current3, const char* current5) {
    return std::string("<ofd:Version ID=\"1\" Index=\"1\" Current=\"") + current1 +
           "\" BaseLoc=\"Doc_0/Versions/v1.xml\"/><ofd:Version ID=\"3\" Index=\"2.9\" Current=\"" +
           current3 + "\" BaseLoc=\"Doc_0/Versions/v3.xml\"/><ofd:Version ID=\"5\" Index=\"3\" Current=\"" +
           current5 + "\" BaseLoc=\"Doc_0/Versions/v5.xml\"/>";
}

// Start, Continue and Close must run in this order, and each must report the expected state. With
// default options a single Continue has to finish the work. Any other answer gives an empty
// string, which callers take as a failed save.
std::string SavePackage(CParser* parser) {
    CStreamRef output = CreateNamedMemoryStreamShared(L"saved.ofd");
    std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser));
    if (creator->Start(output.Get(), SaveOptions{}) != kCreatorStarted) return {};
    if (creator->Continue() != kCreatorDone) return {};
    if (creator->Close() != kCreatorDone) return {};
    return test::StreamBytes(output.Get());
}

// The Current attribute of Versions holds an ID and outranks the flags of the entries. An ID that
// matches no entry selects nothing; the flags are not used as a second choice.
TEST(CVersions, CurrentAttributeOrCurrentFlagSelectsTheVersion) {
    // First row: Current="3" is the ID at position 1, so V3.xml gives 13 although positions 0 and
    // 2 are flagged. Second row: no entry has ID 4, so the result is -1 and the DocBody's own root
    // gives 10 despite three true flags. Third row: without the attribute, the entry flagged
    // "true" is expected to win over the one spelled "TRUE".
    struct Case {
        const char* current;  // Current of Versions; null for none
        // Current texts of the entries with IDs 1, 3 and 5, in list order.
        const char* flags[3];
        // Expected position in the list, not the ID; -1 when no version is chosen.
        int index;
        uint32_t maxUnitId;
    } const cases[] = {
        {"3", {"true", "false", "true"}, 1, 13},
        {"4", {"true", "true", "true"}, -1, 10},
        {nullptr, {"TRUE", "false", "true"}, 2, 15},
        {nullptr, {"false", "false", "false"}, -1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current ? c.current : "none");
        const std::string open =
            c.current ? std::string("<ofd:Versions Current=\"") + c.current + "\">" : "<ofd:Versions>";
        std::unique_ptr<CParser> parser = test::OpenPackage(
            Package(open + Entries(c.flags[0], c.flags[1], c.flags[2]) + "</ofd:Versions>"));
        ASSERT_TRUE(parser);
        // An index of -1 leaves the choice to the version list; an index from 0 up names a version
        // by position, as GetDocumentOpensTheVersionAtTheIndex shows.
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_NE(document, nullptr);
        CVersions* versions = document->GetVersions();
        ASSERT_NE(versions, nullptr);
        ASSERT_EQ(versions->GetCount(), 3);
        // 7 is none of the expected results, so the test would notice if FindCurrent left its
        // argument untouched, also in the rows that expect -1.
        int index = 7;
        CVersion* found = versions->FindCurrent(index);
        EXPECT_EQ(index, c.index);
        // In the rows with -1 this compares what FindCurrent returns when it finds nothing with
        // GetVersion for a negative index; the two have to agree.
        EXPECT_EQ(found, versions->GetVersion(c.index));
        EXPECT_EQ(document->GetMaxUnitID(), c.maxUnitId);
        if (c.index >= 0) {
            EXPECT_EQ(document->GetVersionIndex(), c.index);
        }
    }
}

TEST(CVersions, EntriesAndVersionFilesAreRead) {
    // Stands before the locale switch so that its scope encloses everything after it, including
    // the early return of a failing ASSERT.
    CScopedLocale restore;
    // C functions such as strtod follow the locale's decimal separator. The package is parsed with
    // a comma in force, and "2.9" still has to give the expected Index.
    UseDecimalCommaLocale(LC_ALL);
    std::unique_ptr<CParser> parser =
        test::OpenPackage(Package("<ofd:Versions>" + Entries("false", "true", "false") + "</ofd:Versions>"));
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document && document->GetVersions());
    CVersions* versions = document->GetVersions();
    const CVersion* second = versions->GetVersion(1);
    ASSERT_NE(second, nullptr);
    // The fraction is cut off, not rounded: rounding would give 3 and make this entry equal to the
    // third one.
    EXPECT_EQ(second->GetIndex(), 2);  // "2.9"
    EXPECT_EQ(versions->GetHighestIndex(), 3);
    EXPECT_EQ(second->GetID(), 3u);
    EXPECT_TRUE(second->IsCurrent());
    // Name, date and file list can come only from v3.xml, because the entry in OFD.xml carries
    // just ID, Index, Current and BaseLoc.
    EXPECT_EQ(second->GetName(), L"second");
    EXPECT_EQ(second->GetCreationDate(), L"2024-05-01");
    EXPECT_EQ(second->GetBaseLoc(), L"Doc_0/Versions/v3.xml");
    ASSERT_EQ(second->GetFiles().size(), 1u);
    EXPECT_EQ(second->GetFiles()[0].id, 1u);
    // The chosen version's root, leading '/' removed.
    EXPECT_EQ(document->GetDocRootPath(), L"Doc_0/V3.xml");
    // One past the last of the three entries gives null.
    EXPECT_EQ(versions->GetVersion(3), nullptr);
}

// Five entries go in and two come out. ID 9 names a file that the package does not hold, ID 3 gets
// another document root through Package's second argument, and ID 8 has no version file to lead
// to. The survivors close up to positions 0 and 1 in list order.
TEST(CVersions, UnreadableVersionsAreDroppedInOrder) {
    const std::string entries =
        "<ofd:Versions><ofd:Version ID=\"1\" Index=\"1\" Current=\"false\" BaseLoc=\"Doc_0/Versions/v1.xml\"/>"
        "<ofd:Version ID=\"3\" Index=\"2\" Current=\"false\" BaseLoc=\"Doc_0/Versions/v3.xml\"/>"
        "<ofd:Version ID=\"9\" Index=\"4\" Current=\"false\" BaseLoc=\"Doc_0/Versions/missing.xml\"/>"
        "<ofd:Version ID=\"8\" Index=\"5\" Current=\"false\" BaseLoc=\"\"/>"
        "<ofd:Version ID=\"5\" Index=\"3\" Current=\"false\" BaseLoc=\"Doc_0/Versions/v5.xml\"/>"
        "</ofd:Versions>";
    std::unique_ptr<CParser> parser = test::OpenPackage(Package(entries, ""));
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document && document->GetVersions());
    CVersions* versions = document->GetVersions();
    ASSERT_EQ(versions->GetCount(), 2);
    EXPECT_EQ(versions->GetVersion(0)->GetID(), 1u);
    EXPECT_EQ(versions->GetVersion(1)->GetID(), 5u);
}

// The requested position wins over the current version. Position 1 is ID 3, whose root gives 13,
// while the flagged entry at position 0 would give 11.
TEST(CVersions, GetDocumentOpensTheVersionAtTheIndex) {
    std::unique_ptr<CParser> parser =
        test::OpenPackage(Package("<ofd:Versions>" + Entries("true", "false", "false") + "</ofd:Versions>"));
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, 1});
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetMaxUnitID(), 13u);
    EXPECT_EQ(document->GetVersionIndex(), 1);
}

// Current="3" matches an entry, but its version file names Doc_0/Gone.xml, which is not in the
// package. The document must still open, now from Doc_0/Document.xml, whose fingerprint is 10.
TEST(CVersions, VersionWithoutItsRootFallsBackToTheDocBodyRoot) {
    std::unique_ptr<CParser> parser = test::OpenPackage(
        Package("<ofd:Versions Current=\"3\">" + Entries("false", "false", "false") + "</ofd:Versions>",
                "Doc_0/Gone.xml"));
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetMaxUnitID(), 10u);
}

TEST(CVersions, RewrittenDocBodyHoldsEveryVersionAndReopensEqual) {
    std::unique_ptr<CParser> parser = test::OpenPackage(Package(
        "<ofd:Versions Current=\"1\"><ofd:Version ID=\"1\" Index=\"1\" Current=\"true\" "
        "BaseLoc=\"Doc_0/Versions/v1.xml\"/><ofd:Version ID=\"5\" Index=\"2\" Current=\"false\" "
        "BaseLoc=\"Doc_0/Versions/v5.xml\"/></ofd:Versions>"));
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    // Nothing else in the document has changed, so this flag alone has to bring about the
    // rewriting of the DocBody.
    document->SetDocBodyModified(true);
    const std::string saved = SavePackage(parser.get());
    ASSERT_FALSE(saved.empty());

    // The written XML is examined before the package is reopened, because a reader accepts more
    // than one way of marking the current version and would hide which one was written.
    const std::string ofd = test::ReadEntry(saved, "OFD.xml");
    // The nodes found below belong to this tree, so it has to live until the last attribute has
    // been read.
    XmlDocumentPtr parsed(XmlParseMemory(ofd.data(), ofd.size()));
    XmlNodePtr body = XmlFindFirstChild(XmlGetRootElement(parsed.get()), "DocBody");
    XmlNodePtr list = XmlFindFirstChild(body, "Versions");
    ASSERT_NE(list, nullptr);
    // The list came in with Current="1" on Versions. After the rewrite that choice is carried by
    // the Current flags of the entries alone.
    EXPECT_FALSE(XmlHasAttribute(list, "Current"));
    ASSERT_EQ(XmlCountChildrenNamed(list, "Version"), 2);
    // The columns follow the order of names below. Values are compared as text, so an Index
    // written as "1.0" would fail.
    const wchar_t* const expected[2][4] = {{L"1", L"1", L"true", L"Doc_0/Versions/v1.xml"},
                                           {L"5", L"2", L"false", L"Doc_0/Versions/v5.xml"}};
    const char* const names[4] = {"ID", "Index", "Current", "BaseLoc"};
    for (int i = 0; i < 2; ++i)
        for (int a = 0; a < 4; ++a) {
            std::wstring value;
            EXPECT_TRUE(XmlGetAttribute(XmlFindChild(list, "Version", i), names[a], value));
            EXPECT_EQ(value, expected[i][a]) << i << " " << names[a];
        }

    std::unique_ptr<CParser> reopened = test::OpenPackage(saved);
    ASSERT_TRUE(reopened);
    CDocument* again = reopened->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(again && again->GetVersions());
    EXPECT_EQ(again->GetVersions()->GetCount(), 2);
    // The name is stored in v5.xml, so this shows that the version file was carried over along
    // with its entry.
    EXPECT_EQ(again->GetVersions()->GetVersion(1)->GetName(), L"third");
    // With the attribute on Versions gone, 11 shows that the flag of the first entry is enough to
    // select ID 1 again.
    EXPECT_EQ(again->GetMaxUnitID(), 11u);
}

// Here Versions holds a VersionsDir in place of Version entries. Such a list is not taken apart,
// so a rewrite of the DocBody has to carry over its attribute and its child.
TEST(CVersions, SplitListIsWrittenBackUnchanged) {
    std::unique_ptr<CParser> parser = test::OpenPackage(
        Package("<ofd:Versions Current=\"2\"><ofd:VersionsDir>Doc_0/Versions</ofd:VersionsDir>"
                "</ofd:Versions>"));
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document && document->GetVersions());
    EXPECT_EQ(document->GetVersions()->GetCount(), 0);
    // The count is 0 here, as it would be for a list without entries; this state is what tells the
    // two apart.
    EXPECT_TRUE(document->GetVersions()->IsKeptUnread());
    document->SetDocBodyModified(true);
    const std::string saved = SavePackage(parser.get());
    const std::string ofd = test::ReadEntry(saved, "OFD.xml");
    XmlDocumentPtr parsed(XmlParseMemory(ofd.data(), ofd.size()));
    XmlNodePtr list =
        XmlFindFirstChild(XmlFindFirstChild(XmlGetRootElement(parsed.get()), "DocBody"), "Versions");
    ASSERT_NE(list, nullptr);
    std::wstring current;
    // Unlike the list of single entries in the test before, this one keeps its Current attribute,
    // since no entry exists whose flag could carry the choice.
    EXPECT_TRUE(XmlGetAttribute(list, "Current", current));
    EXPECT_EQ(current, L"2");
    EXPECT_EQ(XmlGetText(XmlFindFirstChild(list, "VersionsDir")), L"Doc_0/Versions");
}

}  // namespace
}  // namespace XK
