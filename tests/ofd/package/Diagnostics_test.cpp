/*
 * Checks the record of problems kept while a package is read, and the reason given when one does
 * not open. Entries reach a CDiagnostics either directly through Add or through ReportDiagnostic,
 * which takes the record and the part name from the scope open on the calling thread. The parser
 * tests build small packages in memory, open them, and read the record back through the
 * out-parameter or the parser's GetDiagnostics. The strict hook lives outside any one record, so
 * whoever sets it has to clear it again.
 */
#include "ofd/package/Diagnostics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "support/OfdFixture.h"
#include "support/ZipFixture.h"

namespace XK {
namespace {

// Severity and part must be equal, while the message need only contain the text. An empty part
// therefore matches only entries without a part; it is no wildcard. The object is not compared, so
// tests that care about it look at the entries themselves.
bool HasEntry(const std::vector<Diagnostic>& entries, DiagnosticSeverity severity, const std::string& part,
              const std::string& messagePart) {
    for (const Diagnostic& e : entries)
        if (e.severity == severity && e.part == part && e.message.find(messagePart) != std::string::npos)
            return true;
    return false;
}

// Gives one line per entry, streamed into failure messages so that a failed expectation shows the
// whole record.
std::string Dump(const std::vector<Diagnostic>& entries) {
    std::string text;
    for (const Diagnostic& e : entries) text += FormatDiagnostic(e) + "\n";
    return text;
}

TEST(Diagnostics, RepeatsFoldAndTheListIsCapped) {
    CDiagnostics record;
    // The message goes in with a trailing newline and is kept without it. The repeat further down
    // is added without the newline and still folds into this entry, so repeats are matched on the
    // cleaned text.
    for (int i = 0; i < 3; ++i) record.Add(DiagnosticSeverity::kWarning, "Doc_0/Document.xml", "Page", "bad ID\n");
    record.Add(DiagnosticSeverity::kWarning, "Doc_0/Document.xml", "Page", "bad BaseLoc");
    record.Add(DiagnosticSeverity::kError, "Doc_0/Pages/Page_0/Content.xml", "line 3", "tag mismatch");
    std::vector<Diagnostic> entries = record.Entries();
    // Five calls leave three entries in the order of their first report: the folded "bad ID", "bad
    // BaseLoc", which differs in its message only, and the error.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].count, 3u);
    EXPECT_EQ(entries[0].message, "bad ID");  // one line
    EXPECT_EQ(FormatDiagnostic(entries[0]), "warning Doc_0/Document.xml [Page]: bad ID (3 times)");
    EXPECT_EQ(FormatDiagnostic(entries[2]), "error Doc_0/Pages/Page_0/Content.xml [line 3]: tag mismatch");
    EXPECT_EQ(record.ErrorCount(), 1u);

    // The index as object makes every entry distinct, so nothing folds. Three places are already
    // taken, so kMaxEntries - 3 of the kMaxEntries + 10 fit and 13 are dropped.
    for (size_t i = 0; i < CDiagnostics::kMaxEntries + 10; ++i)
        record.Add(DiagnosticSeverity::kInfo, "p", std::to_string(i), "m");
    EXPECT_EQ(record.Size(), CDiagnostics::kMaxEntries);
    EXPECT_EQ(record.Dropped(), 13u);
    // A repeat of a kept entry still folds when the list is full.
    record.Add(DiagnosticSeverity::kWarning, "Doc_0/Document.xml", "Page", "bad ID");
    EXPECT_EQ(record.Entries()[0].count, 4u);
    // A folded repeat takes no new place and does not count as dropped.
    EXPECT_EQ(record.Dropped(), 13u);
}

TEST(Diagnostics, ScopesRouteReportsPerThreadAndNest) {
    auto first = std::make_shared<CDiagnostics>();
    auto second = std::make_shared<CDiagnostics>();
    ReportDiagnostic(DiagnosticSeverity::kError, "", "outside any scope");  // goes nowhere
    {
        CDiagnosticsScope outer(first, std::string("OFD.xml"));
        ReportDiagnostic(DiagnosticSeverity::kWarning, "", "a");
        {
            // A null record keeps the one of the enclosing scope and changes only the part name,
            // so "b" lands in first under Doc_0/Document.xml. The name may be given wide or
            // narrow; it is stored narrow.
            CDiagnosticsScope inner(nullptr, std::wstring(L"Doc_0/Document.xml"));
            ReportDiagnostic(DiagnosticSeverity::kWarning, "", "b");
        }
        // Both threads report at the same time, each into the record of its own scope. If the
        // current scope were shared between threads, the two counts of 1000 would mix.
        std::thread other([&] {
            CDiagnosticsScope scope(second, std::string("Doc_0/Pages/Page_0/Content.xml"));
            for (int i = 0; i < 1000; ++i) ReportDiagnostic(DiagnosticSeverity::kWarning, "", "drawn");
        });
        for (int i = 0; i < 1000; ++i) ReportDiagnostic(DiagnosticSeverity::kWarning, "", "read");
        // The join has to come before second is read below, since the other thread writes to it
        // until then.
        other.join();
        // The inner scope and the other thread's scope have both ended, and neither has disturbed
        // the outer one here.
        EXPECT_EQ(CurrentDiagnostics(), first);
    }
    EXPECT_EQ(CurrentDiagnostics(), nullptr);
    const std::vector<Diagnostic> a = first->Entries();
    // The three are "a", "b" and the folded "read". The report made before any scope was open is
    // in neither record.
    ASSERT_EQ(a.size(), 3u) << Dump(a);
    EXPECT_EQ(a[0].part, "OFD.xml");
    EXPECT_EQ(a[1].part, "Doc_0/Document.xml");
    EXPECT_EQ(a[2].count, 1000u);
    const std::vector<Diagnostic> b = second->Entries();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].count, 1000u);
}

// CollectStrict is a plain function and captures nothing, so what it sees goes into a global. The
// test clears that first, which keeps repeated runs in one process independent.
std::vector<std::string> g_strictErrors;
void CollectStrict(const Diagnostic& entry) { g_strictErrors.push_back(FormatDiagnostic(entry)); }

TEST(Diagnostics, StrictHookSeesErrorsOnly) {
    g_strictErrors.clear();
    SetStrictDiagnosticsHook(CollectStrict);
    CDiagnostics record;
    record.Add(DiagnosticSeverity::kWarning, "p", "", "lived with");
    record.Add(DiagnosticSeverity::kError, "p", "", "lost");
    // Without this reset, errors recorded by later tests in the same process would also reach
    // CollectStrict. The next Add shows that the hook is no longer called.
    SetStrictDiagnosticsHook(nullptr);
    record.Add(DiagnosticSeverity::kError, "p", "", "after");
    // An entry without an object is formatted without the square brackets.
    EXPECT_EQ(g_strictErrors, (std::vector<std::string>{"error p: lost"}));
}

// ---- why a package does not open --------------------------------------------

std::string Page() { return test::PageXml(); }

// One page with ID 1. Its BaseLoc is relative to the document's folder, so the part has to be
// stored as Doc_0/Pages/Page_0/Content.xml in the package.
std::string GoodDocument() {
    return test::DocumentXml("<ofd:MaxUnitID>5</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                             "</ofd:PhysicalBox></ofd:PageArea>",
                             "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>");
}

TEST(ParserFailure, EachKindHasItsCode) {
    const std::string good = test::MakePackage({{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
                                                {"Doc_0/Document.xml", GoodDocument()},
                                                {"Doc_0/Pages/Page_0/Content.xml", Page()}});
    std::string damaged = good;
    // The central directory's first signature destroyed: the end record
    // still says it is a zip.
    damaged.replace(damaged.find(std::string("PK\x01\x02", 4)), 4, "XXXX");
    struct Case {
        const char* what;
        std::string bytes;
        ParserError want;
    };
    // Several cases fix which reason wins. An envelope has no OFD.xml either, yet it is reported
    // as protected, and an unreadable Encryptions.xml means protected although a good OFD.xml lies
    // beside it. The two version cases hold nothing but OFD.xml, so opening does not depend on the
    // document part being present.
    const Case cases[] = {
        {"a good package", good, ParserError::kNone},
        {"not a zip", "<ofd:OFD/> is text, not a zip archive", ParserError::kNotAZip},
        {"zip damaged", damaged, ParserError::kZipDamaged},
        {"no OFD.xml", test::MakePackage({{"Doc_0/Document.xml", GoodDocument()}}), ParserError::kNoEntryFile},
        {"OFD.xml not well-formed", test::MakePackage({{"OFD.xml", "<ofd:OFD xmlns:ofd=\"u\"><ofd:DocBody>"}}),
         ParserError::kEntryFileMalformed},
        {"OFD.xml without DocBody",
         test::MakePackage({{"OFD.xml", "<ofd:OFD xmlns:ofd=\"u\" Version=\"1.0\"/>"}}),
         ParserError::kEntryFileMalformed},
        {"an envelope", test::MakePackage({{"Envelope.xml", "<Envelope/>"}, {"_Content.dat", "x"}}),
         ParserError::kProtected},
        {"unreadable Encryptions.xml",
         test::MakePackage({{"Encryptions.xml", "not xml"}, {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})}}),
         ParserError::kProtected},
        {"version 2 opens", test::MakePackage({{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"}, "2")}}),
         ParserError::kNone},
        {"version 1.2 still opens",
         test::MakePackage({{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"}, "1.2")}}), ParserError::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with a wrong code and text, so a successful open has to reset both to pass the
        // checks below.
        ParserFailure failure{ParserError::kNotAFile, L"stale"};
        SharedDiagnostics diagnostics;
        CStreamRef stream = CreateMemoryStreamCopy(c.bytes.data(), c.bytes.size());
        // Detach gives up the local reference, so the CStreamRef no longer releases the stream
        // handed over here.
        std::unique_ptr<CParser> parser(
            CreateParserFromStream(stream.Detach(), nullptr, &failure, &diagnostics));
        EXPECT_EQ(parser != nullptr, c.want == ParserError::kNone);
        EXPECT_EQ(failure.code, c.want);
        EXPECT_EQ(failure.text.empty(), c.want == ParserError::kNone);
        if (c.want != ParserError::kNone) {
            // rfind with position 0 is a prefix test: the text begins with the standard wording
            // for the code and may go on with details.
            EXPECT_EQ(failure.text.rfind(ParserErrorText(c.want), 0), 0u) << WideToUtf8(failure.text);
        }
        // The record is handed out even when no parser comes back, so a caller can still show what
        // led to the failure.
        ASSERT_TRUE(diagnostics);
    }
}

// A later version opens: what it holds that this reader does not know marks
// the package, and the record says why.
TEST(ParserFailure, LaterVersionOpensWithUnknownContentMarked) {
    const std::string bytes = test::MakePackage({{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"}, "2")},
                                                 {"Doc_0/Document.xml", GoodDocument()},
                                                 {"Doc_0/Pages/Page_0/Content.xml", Page()}});
    ParserFailure failure;
    SharedDiagnostics diagnostics;
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    std::unique_ptr<CParser> parser(CreateParserFromStream(stream.Detach(), nullptr, &failure, &diagnostics));
    ASSERT_TRUE(parser);
    EXPECT_EQ(failure.code, ParserError::kNone);
    // The later version is worth an information entry only; the error count below stays 0.
    EXPECT_TRUE(HasEntry(diagnostics->Entries(), DiagnosticSeverity::kInfo, "OFD.xml", "newer than 1.1"))
        << Dump(diagnostics->Entries());
    EXPECT_EQ(diagnostics->ErrorCount(), 0u);
    // The mark is set by hand here. It has to stick, and it must not stop the document from being
    // loaded.
    parser->MarkUnknownContent(true);
    EXPECT_TRUE(parser->HasUnknownContent());
    EXPECT_NE(parser->GetDocument(DocRef{0, -1}), nullptr);
}

// Two entries of one name: the package opens, reading the first, and the
// record says it is ambiguous.
TEST(PackageDiagnostics, DuplicateEntryNamesAreRecordedAtOpen) {
    // The run without the duplicate shows that the warning comes from the shared name and from
    // nothing else in the package.
    for (bool duplicated : {false, true}) {
        SCOPED_TRACE(duplicated);
        // twinA.xml and twinB.xml have nine characters each, so renaming one inside the finished
        // archive leaves all offsets and sizes valid. The search can resume at the same position,
        // because the replaced name no longer matches.
        std::string bytes = test::MakePackage({{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
                                               {"Doc_0/Document.xml", GoodDocument()},
                                               {"Doc_0/Pages/Page_0/Content.xml", Page()},
                                               {"Doc_0/twinA.xml", "<a/>"},
                                               {"Doc_0/twinB.xml", "<b/>"}});
        // libzip writes no second entry of a name: the name is changed in the
        // local and the central headers alike.
        for (size_t at = 0; duplicated && (at = bytes.find("twinB.xml", at)) != std::string::npos;)
            bytes.replace(at, 9, "twinA.xml");
        ParserFailure failure;
        SharedDiagnostics diagnostics;
        CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
        std::unique_ptr<CParser> parser(CreateParserFromStream(stream.Detach(), nullptr, &failure, &diagnostics));
        ASSERT_TRUE(parser);
        // The part is empty because the warning concerns the package as a whole and not one of its
        // parts.
        EXPECT_EQ(HasEntry(diagnostics->Entries(), DiagnosticSeverity::kWarning, "", "ambiguous"), duplicated)
            << Dump(diagnostics->Entries());
        EXPECT_EQ(diagnostics->ErrorCount(), 0u);
    }
}

TEST(ParserFailure, MalformedEntryFileLeavesLibxmlsReasonInTheRecord) {
    const std::string bytes = test::MakePackage({{"OFD.xml", "<ofd:OFD xmlns:ofd=\"u\">\n<ofd:DocBody></ofd:Doc>"}});
    ParserFailure failure;
    SharedDiagnostics diagnostics;
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    EXPECT_EQ(CreateParserFromStream(stream.Detach(), nullptr, &failure, &diagnostics), nullptr);
    EXPECT_EQ(failure.code, ParserError::kEntryFileMalformed);
    ASSERT_TRUE(diagnostics);
    const std::vector<Diagnostic> entries = diagnostics->Entries();
    ASSERT_FALSE(entries.empty());
    // The first entry has to be libxml's own reason, with the line as its object; others may
    // follow it.
    EXPECT_EQ(entries[0].severity, DiagnosticSeverity::kError);
    EXPECT_EQ(entries[0].part, "OFD.xml");
    EXPECT_EQ(entries[0].object, "line 2");
    EXPECT_NE(entries[0].message.find("mismatch"), std::string::npos) << Dump(entries);
}

TEST(ParserFailure, FilesThatAreNoneOrFolders) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kr_parser_failure_dir";
    std::filesystem::create_directories(folder);
    ParserFailure failure;
    // A missing file, a folder and an empty path share one code, so for the first two it is the
    // text that tells the user what is wrong.
    EXPECT_EQ(CreateParser((folder / "missing.ofd").wstring(), nullptr, &failure), nullptr);
    EXPECT_EQ(failure.code, ParserError::kNotAFile);
    EXPECT_NE(failure.text.find(L"no such file"), std::wstring::npos);
    EXPECT_EQ(CreateParser(folder.wstring(), nullptr, &failure), nullptr);
    EXPECT_EQ(failure.code, ParserError::kNotAFile);
    EXPECT_NE(failure.text.find(L"folder"), std::wstring::npos);
    EXPECT_EQ(CreateParser(L"", nullptr, &failure), nullptr);
    EXPECT_EQ(failure.code, ParserError::kNotAFile);
    std::filesystem::remove_all(folder);
}

// A page that is not well-formed, and one whose part is missing, are
// recorded under their paths and IDs; the others still load.
TEST(PackageDiagnostics, UnreadablePagesAreRecordedAndTheOthersLoad) {
    // The IDs 1, 2 and 4 differ from the page indexes 0, 1 and 2 on purpose to the checks below:
    // the record names a page by its ID, so index 2 appears as "Page 4".
    const std::string document = test::DocumentXml(
        "<ofd:MaxUnitID>9</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
        "</ofd:PageArea>",
        "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>"
        "<ofd:Page ID=\"2\" BaseLoc=\"Pages/Page_1/Content.xml\"/>"
        "<ofd:Page ID=\"4\" BaseLoc=\"Pages/Page_2/Content.xml\"/>");  // no such part
    // The Layer is still open when Content is closed, which libxml reports as a tag mismatch.
    const std::string broken = "<?xml version=\"1.0\"?>\n<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">\n"
                               "<ofd:Content><ofd:Layer ID=\"3\"></ofd:Content></ofd:Page>";
    std::unique_ptr<CParser> parser = test::OpenPackage(
        test::MakePackage({{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
                           {"Doc_0/Document.xml", document},
                           {"Doc_0/Pages/Page_0/Content.xml", broken},
                           {"Doc_0/Pages/Page_1/Content.xml", Page()}}));
    ASSERT_TRUE(parser);
    CDocument* doc = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(doc);
    // The count follows the page list of the document, so the page without a part is included.
    ASSERT_EQ(doc->GetPageCount(), 3);
    EXPECT_FALSE(doc->GetPage(0)->LoadContent(false));
    EXPECT_TRUE(doc->GetPage(1)->LoadContent(false));
    EXPECT_FALSE(doc->GetPage(2)->LoadContent(false));
    // Taken after all three loads, so that whatever they report is in the list.
    const std::vector<Diagnostic> entries = parser->GetDiagnostics()->Entries();
    // The broken page leaves two errors: this one under the part's path with libxml's reason, and
    // one under the page's ID, checked below.
    EXPECT_TRUE(HasEntry(entries, DiagnosticSeverity::kError, "Doc_0/Pages/Page_0/Content.xml", "mismatch"))
        << Dump(entries);
    // The page's own problem, by its ID: what a renderer or an export names.
    auto pageProblem = [&](const char* object, const char* message) {
        for (const Diagnostic& e : entries)
            if (e.severity == DiagnosticSeverity::kError && e.object == object &&
                e.message.find(message) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(pageProblem("Page 1", "cannot be read")) << Dump(entries);
    EXPECT_TRUE(pageProblem("Page 4", "missing")) << Dump(entries);
    // The readable page must leave no trace, even though pages on both sides of it failed.
    for (const Diagnostic& e : entries) EXPECT_NE(e.part, "Doc_0/Pages/Page_1/Content.xml") << Dump(entries);
}

// A page whose text stands in entities it declares loses that text (the
// parser never expands entities), and says so; a page with only character
// references and predefined entities says nothing.
TEST(PackageDiagnostics, APageThatUsesEntitiesSaysItsTextIsNotRead) {
    const std::string document = test::DocumentXml(
        "<ofd:MaxUnitID>9</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
        "</ofd:PageArea>",
        "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>"
        "<ofd:Page ID=\"2\" BaseLoc=\"Pages/Page_1/Content.xml\"/>");
    // The doctype is a separate argument because it has to stand between the XML declaration and
    // the root element; an empty one leaves a page without declarations.
    auto page = [](const std::string& doctype, const std::string& text) {
        return "<?xml version=\"1.0\"?>\n" + doctype +
               "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Content><ofd:Layer ID=\"3\">"
               "<ofd:TextObject ID=\"4\" Boundary=\"0 0 50 10\" Font=\"5\" Size=\"5\"><ofd:TextCode X=\"0\" "
               "Y=\"5\">" +
               text + "</ofd:TextCode></ofd:TextObject></ofd:Layer></ofd:Content></ofd:Page>";
    };
    std::unique_ptr<CParser> parser = test::OpenPackage(test::MakePackage(
        {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml", document},
         {"Doc_0/Pages/Page_0/Content.xml",
          page("<!DOCTYPE ofd:Page [<!ENTITY hidden \"the text an entity holds\">]>\n", "seen &hidden;")},
         {"Doc_0/Pages/Page_1/Content.xml", page("", "a &amp; b &#x4E2D;")}}));
    ASSERT_TRUE(parser);
    CDocument* doc = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(doc);
    // Using entities does not make the page unreadable: it loads, and the loss is only a warning.
    EXPECT_TRUE(doc->GetPage(0)->LoadContent(false));
    EXPECT_TRUE(doc->GetPage(1)->LoadContent(false));
    const std::vector<Diagnostic> entries = parser->GetDiagnostics()->Entries();
    // Counts entries, not their repeat counts, so several reports folded into one still give 1. A
    // total of 1 for "Page 1" also proves that the second page, with its &amp; and character
    // reference, stayed silent.
    int said = 0;
    for (const Diagnostic& e : entries)
        if (e.message == "the part uses XML entities, which are not read") {
            ++said;
            EXPECT_EQ(e.object, "Page 1");
            EXPECT_EQ(e.severity, DiagnosticSeverity::kWarning);
        }
    EXPECT_EQ(said, 1) << Dump(entries);
}

TEST(PackageDiagnostics, UnparsableNumberIsRecordedUnderItsElement) {
    const std::string document = test::DocumentXml(
        "<ofd:MaxUnitID>twelve</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
        "</ofd:PageArea>",
        "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>");
    std::unique_ptr<CParser> parser = test::OpenPackage(
        test::MakePackage({{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
                           {"Doc_0/Document.xml", document},
                           {"Doc_0/Pages/Page_0/Content.xml", Page()}}));
    ASSERT_TRUE(parser);
    // The unreadable number does not stop the document from loading, since 0 stands in for it.
    ASSERT_TRUE(parser->GetDocument(DocRef{0, -1}));
    const std::vector<Diagnostic> entries = parser->GetDiagnostics()->Entries();
    // Exactly one entry: the rest of the package is in order, and the bad value is reported once,
    // under the file as part and the element as object.
    ASSERT_EQ(entries.size(), 1u) << Dump(entries);
    EXPECT_EQ(FormatDiagnostic(entries[0]),
              "warning Doc_0/Document.xml [MaxUnitID]: \"twelve\" is not an unsigned 32-bit number; 0 is used");
}

}  // namespace
}  // namespace XK
