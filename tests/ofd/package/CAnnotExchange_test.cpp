/*
 * Checks that annotations can travel from one document to another through an exchange package, and
 * that export and import answer each problem with its own result code. Most tests build small
 * packages in memory from XML text, export them or import them into a freshly opened document, and
 * compare annotation counts page by page. Exported bytes are reopened through CFFDParser, so the
 * checks see what was written and not what the exporter held in memory. The corpus tests do the
 * same with document files from a directory and are skipped when a file is not found.
 */
#include "ofd/package/CAnnotExchange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ofd/document/AnnotFixture.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFFDParser.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CPage.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

// A one-document package: entry file name and root attributes, pages with
// the given IDs and content text, page annotation files, further Document.xml
// root children.
struct PackageSpec {
    // The defaults describe an exchange package. A test that needs an ordinary document from the
    // same builder has to change both the entry name and the DocType attribute.
    std::string entryName = "FFD.xml";
    std::string rootAttributes = " DocType=\"FFD\" Version=\"1.0\"";
    std::vector<uint32_t> pageIds;
    // Used for every page alike. The default has an Area but no Content element, and import
    // refuses an exchange package whose page has Content.
    std::string pageBody = "<ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:Area>";
    std::vector<test::AnnotEntry> annots;
    std::string documentRest;
};

// Page folders are numbered by position and not by ID, so the page with ID 5 lies in Page_0 when
// it comes first. Annotation entries are not matched against pageIds, which lets a test describe
// annotations for a page that does not exist.
std::string BuildPackage(const PackageSpec& spec) {
    std::string pages;
    for (size_t i = 0; i < spec.pageIds.size(); ++i)
        pages += "<ofd:Page ID=\"" + std::to_string(spec.pageIds[i]) + "\" BaseLoc=\"Pages/Page_" +
                 std::to_string(i) + "/Content.xml\"/>";
    std::string rest = spec.documentRest;
    // The reference in Document.xml and the index part further down are written under the same
    // condition, so without entries the package has neither.
    if (!spec.annots.empty()) rest += "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>";
    std::vector<test::PartText> parts = {
        {spec.entryName,
         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD ") + test::kOfdNs +
             spec.rootAttributes +
             "><ofd:DocBody><ofd:DocInfo><ofd:DocID>0123456789abcdef0123456789abcdef</ofd:DocID>"
             "</ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>"},
        {"Doc_0/Document.xml", test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID>", pages, rest)}};
    for (size_t i = 0; i < spec.pageIds.size(); ++i)
        parts.push_back({"Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml",
                         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page ") +
                             test::kOfdNs + ">" + spec.pageBody + "</ofd:Page>"});
    if (!spec.annots.empty()) {
        std::string index = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Annotations ") +
                            test::kOfdNs + ">";
        for (const test::AnnotEntry& entry : spec.annots) {
            // The location is written relative to the index file, so the part itself goes under
            // the same Doc_0/Annots folder.
            index += "<ofd:Page PageID=\"" + std::to_string(entry.pageId) + "\"><ofd:FileLoc>" +
                     entry.location + "</ofd:FileLoc></ofd:Page>";
            parts.push_back({"Doc_0/Annots/" + entry.location, test::PageAnnotXml(entry.annots)});
        }
        parts.push_back({"Doc_0/Annots/Annotations.xml", index + "</ofd:Annotations>"});
    }
    return test::MakePackage(parts);
}

// Detach gives up the reference, so the caller gets a raw pointer that nothing in these tests
// releases; it is handed straight to the call under test. The stream needs bytes of its own,
// because some parsers are still used after the temporary string passed here is gone.
IFileStream* StreamOf(const std::string& bytes) {
    return CreateMemoryStreamCopy(bytes.data(), bytes.size()).Detach();
}

struct ExportResult {
    int32_t code = -1;
    std::string bytes;
};

// Opens a new stream on the source for each call, so exports do not share a read position or an
// opened document. The output is read back whatever the code is; look at code before relying on
// bytes.
ExportResult Export(const std::string& source, const uint32_t* options, DocRef ref = {}) {
    ExportResult result;
    CStreamRef output = CreateNamedMemoryStreamShared(L"out.ffd");
    result.code = CAnnotExchange().ExportAnnotations(StreamOf(source), ref, output.Get(), options);
    result.bytes = test::StreamBytes(output.Get());
    return result;
}

// The annotation count of every page; -1 for a page without a list.
std::vector<int> AnnotCounts(CDocument& document) {
    // Separates a page without a list (-1) from a page whose list is empty (0). If the document
    // has no annotation index at all, every page yields -1.
    std::vector<int> counts;
    CAnnotations* index = document.GetAnnotations();
    for (int i = 0; i < document.GetPageCount(); ++i) {
        // The argument is the zero-based page position, not the page ID: a page with ID 5 that
        // comes first is asked for as 0.
        CAnnots* list = index ? index->GetPageAnnots(i) : nullptr;
        counts.push_back(list ? list->GetAnnotCount() : -1);
    }
    return counts;
}

// The document pointer comes from the parser and is not deleted here, so keep the whole struct
// alive for as long as the document is used.
struct OpenedExchange {
    std::unique_ptr<CFFDParser> parser;
    CDocument* document = nullptr;
};

// Leaves document null both when no parser is created and when the parser yields no document, so a
// test needs to assert only document before it uses either member.
OpenedExchange OpenExchange(const std::string& bytes) {
    OpenedExchange opened;
    opened.parser.reset(CreateFFDParserFromStream(StreamOf(bytes)));
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    return opened;
}

// Link is not among the kinds that export leaves out, which makes it the plain annotation for
// tests that only count.
std::string Link(int id) {
    return "<ofd:Annot ID=\"" + std::to_string(id) + "\" Type=\"Link\"/>";
}

// Four pages; pages 2 and 4 carry annotations.
std::string FourPageSource() {
    // Page IDs start at 1 and folders at 0, hence ID 2 with Page_1. The counts by position are -1,
    // 1, -1, 2, and several tests below expect exactly these.
    return test::AnnotPackage({1, 2, 3, 4}, {{2, "Page_1/Annotation.xml", Link(20)},
                                             {4, "Page_3/Annotation.xml", Link(40) + Link(41)}});
}

// ---- export ------------------------------------------------------------------

TEST(AnnotExchangeExport, WritesAnExchangePackageWithoutPageContent) {
    // Null options keep all four pages, including the two without annotations. That matters
    // because import pairs pages by position, so a dropped page would shift the ones after it.
    const ExportResult exported = Export(FourPageSource(), nullptr);
    ASSERT_EQ(exported.code, kExchangeOk);
    EXPECT_TRUE(test::HasEntry(exported.bytes, "FFD.xml"));
    EXPECT_FALSE(test::HasEntry(exported.bytes, "OFD.xml"));
    EXPECT_NE(test::ReadEntry(exported.bytes, "FFD.xml").find("DocType=\"FFD\""), std::string::npos);

    OpenedExchange opened = OpenExchange(exported.bytes);
    ASSERT_TRUE(opened.document);
    EXPECT_EQ(opened.parser->GetDocType(), L"FFD");
    EXPECT_EQ(AnnotCounts(*opened.document), (std::vector<int>{-1, 1, -1, 2}));
    for (int i = 0; i < opened.document->GetPageCount(); ++i) {
        // Every page part must still exist and parse; only its Content element is gone. The smart
        // pointer takes over the returned XML document.
        XmlDocumentPtr page(opened.document->GetPage(i)->ReadContentXml());
        ASSERT_TRUE(page);
        EXPECT_EQ(XmlFindFirstChild(XmlGetRootElement(page.get()), "Content"), nullptr);
    }
}

TEST(AnnotExchangeExport, OptionBitOneKeepsOnlyAnnotatedPages) {
    const uint32_t options = kExportSkipPagesWithoutAnnots;
    const ExportResult exported = Export(FourPageSource(), &options);
    ASSERT_EQ(exported.code, kExchangeOk);
    OpenedExchange opened = OpenExchange(exported.bytes);
    ASSERT_TRUE(opened.document);
    ASSERT_EQ(opened.document->GetPageCount(), 2);
    // The kept pages retain their IDs 2 and 4 although they now stand at positions 0 and 1.
    EXPECT_EQ(opened.document->GetPage(0)->GetID(), 2u);
    EXPECT_EQ(opened.document->GetPage(1)->GetID(), 4u);
    EXPECT_EQ(AnnotCounts(*opened.document), (std::vector<int>{1, 2}));
}

TEST(AnnotExchangeExport, NeverExchangedKindsAreLeftOut) {
    // Covers the three type and subtype pairs that are filtered out, spread over two pages so that
    // both lists end up empty.
    const std::string source = test::AnnotPackage(
        {1, 2}, {{1, "Page_0/Annotation.xml",
                  "<ofd:Annot ID=\"10\" Type=\"Stamp\" Subtype=\"SignAdjust\"/>"
                  "<ofd:Annot ID=\"11\" Type=\"Stamp\" Subtype=\"SignatureInFile\"/>"},
                 {2, "Page_1/Annotation.xml", "<ofd:Annot ID=\"12\" Type=\"Path\" Subtype=\"xkj\"/>"}});
    const ExportResult exported = Export(source, nullptr);
    // Filtering everything away still counts as success. This differs from a source whose lists
    // were empty from the start, which gives kExchangeNoAnnotations in the next test.
    ASSERT_EQ(exported.code, kExchangeOk);
    OpenedExchange opened = OpenExchange(exported.bytes);
    ASSERT_TRUE(opened.document);
    EXPECT_EQ(AnnotCounts(*opened.document), (std::vector<int>{-1, -1}));
    // Neither the index nor a page annotation file may remain, as both carry "Annot" in their
    // path.
    for (const std::string& name : test::EntryNames(exported.bytes))
        EXPECT_EQ(name.find("Annot"), std::string::npos) << name;
}

TEST(AnnotExchangeExport, ResultCodes) {
    const std::string noAnnots = test::AnnotPackage({1, 2}, {});
    const std::string emptyLists = test::AnnotPackage({1}, {{1, "Page_0/Annotation.xml", ""}});
    // Holds an annotation entry for page 7 but no pages, so the expected code can only come from
    // the missing pages and not from a missing annotation list.
    const std::string noPages = test::AnnotPackage({}, {{7, "Page_0/Annotation.xml", Link(10)}});
    struct Case {
        const char* name;
        std::string source;
        DocRef ref;
        int32_t code;
    } cases[] = {
        {"not a zip", "plain text", {}, kExchangeNoInput},
        {"document out of range", FourPageSource(), {3, -1}, kExchangeNoDocument},
        {"no annotation list", noAnnots, {}, kExchangeNoAnnotations},
        {"only empty lists", emptyLists, {}, kExchangeNoAnnotations},
        {"no pages", noPages, {}, kExchangeNoTargetPages},
    };
    // The case name is printed on failure, since all cases share this one line.
    for (const Case& c : cases) EXPECT_EQ(Export(c.source, nullptr, c.ref).code, c.code) << c.name;

    CStreamRef output = CreateNamedMemoryStreamShared(L"out.ffd");
    CAnnotExchange exchange;
    // A null source and a null output are reported with the same code, and the output given to the
    // first call must stay empty.
    EXPECT_EQ(exchange.ExportAnnotations(nullptr, DocRef{}, output.Get(), nullptr), kExchangeNoInput);
    EXPECT_EQ(exchange.ExportAnnotations(StreamOf(FourPageSource()), DocRef{}, nullptr, nullptr),
              kExchangeNoInput);
    EXPECT_EQ(test::StreamBytes(output.Get()), "");
}

TEST(AnnotExchangeExport, AnOutputThatCannotBeWrittenIsReported) {
    // A fixed 16-byte buffer: writes past it fail.
    uint8_t buffer[16] = {};
    CStreamRef output = CStreamRef::Adopt(CreateMemoryStream(buffer, sizeof buffer, false));
    ASSERT_TRUE(output);
    // The source is the one that exports successfully elsewhere, so the failure can only come from
    // the output.
    EXPECT_EQ(CAnnotExchange().ExportAnnotations(StreamOf(FourPageSource()), DocRef{}, output.Get(),
                                                 nullptr),
              kExchangeNotWritten);

    // The process ID in the folder name keeps test runs that overlap from using the same file.
    const fs::path folder = fs::temp_directory_path() / ("kr_ffd_ro_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "out.ffd";
    { std::ofstream(file) << ""; }
    // The file was created empty just before, because a read-only open needs it to exist.
    CStreamRef readOnly = CStreamRef::Adopt(OpenFileStream(file.wstring(), kFileReadOnly));
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(CAnnotExchange().ExportAnnotations(StreamOf(FourPageSource()), DocRef{},
                                                 readOnly.Get(), nullptr),
              kExchangeNotWritten);
    // Let go of the stream before deleting the folder that holds its file.
    readOnly.Reset();
    fs::remove_all(folder);
}

TEST(AnnotExchangeExport, TheApplicationsDocumentIsLeftAsItWas) {
    const std::string source = FourPageSource();
    // Opens the same bytes a second time, the way an application would hold them, while the export
    // works on its own stream.
    test::OpenedPackage app = test::OpenFirstDocument(source);
    ASSERT_TRUE(app.document);
    const std::vector<int> before = AnnotCounts(*app.document);
    // Uses the option that drops pages, so a change leaking into the application's document would
    // show in its page count.
    const uint32_t options = kExportSkipPagesWithoutAnnots;
    ASSERT_EQ(Export(source, &options).code, kExchangeOk);
    EXPECT_EQ(app.document->GetPageCount(), 4);
    EXPECT_EQ(AnnotCounts(*app.document), before);
    EXPECT_FALSE(app.document->IsModified());
    // Saving shows more than the counts do: the entry must still be OFD.xml and the first page
    // must still have its Content, both of which the export replaces or removes in its own result.
    const std::string saved = test::SaveThroughCreator(app.parser.get());
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(test::HasEntry(saved, "OFD.xml"));
    EXPECT_NE(test::ReadEntry(saved, "Doc_0/Pages/Page_0/Content.xml").find("Content"),
              std::string::npos);
}

// One page drawing text in font 2, its annotation drawing in font 3, an
// unused font 4, and one signature.
std::string SourceWithFontsAndSignature() {
    // Wraps a body in a complete XML part whose root is in the ofd namespace. The attributes
    // string has to bring its own leading space.
    auto part = [](const std::string& root, const std::string& body, const std::string& attributes = {}) {
        return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:") + root + " " +
               test::kOfdNs + attributes + ">" + body + "</ofd:" + root + ">";
    };
    // Derives the object ID from the font, 52 for font 2 and 53 for font 3, so the IDs stay clear
    // of layer 40 and annotation 60.
    auto text = [](int font) {
        return "<ofd:TextObject ID=\"" + std::to_string(50 + font) + "\" Boundary=\"0 0 50 10\" Font=\"" +
               std::to_string(font) + "\" Size=\"5\"><ofd:TextCode X=\"0\" Y=\"5\">x</ofd:TextCode></ofd:TextObject>";
    };
    auto font = [](int id, const std::string& file) {
        return "<ofd:Font ID=\"" + std::to_string(id) + "\" FontName=\"F\"><ofd:FontFile>" + file +
               "</ofd:FontFile></ofd:Font>";
    };
    const std::string ofd =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD ") + test::kOfdNs +
        " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>x</ofd:DocID></ofd:DocInfo>"
        "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot><ofd:Signatures>Doc_0/Signs/Signatures.xml"
        "</ofd:Signatures></ofd:DocBody></ofd:OFD>";
    // The resource file sets BaseLoc to Res, which is why the font named a.ttf is stored as
    // Doc_0/Res/a.ttf. The short texts stand in for font programs and let a test compare them
    // exactly.
    return test::MakePackage(
        {{"OFD.xml", ofd},
         {"Doc_0/Document.xml",
          test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID><ofd:PublicRes>PublicRes.xml</ofd:PublicRes>",
                            "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>",
                            "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>")},
         {"Doc_0/PublicRes.xml",
          part("Res", "<ofd:Fonts>" + font(2, "a.ttf") + font(3, "b.ttf") + font(4, "c.ttf") + "</ofd:Fonts>",
               " BaseLoc=\"Res\"")},
         {"Doc_0/Res/a.ttf", "font-a"},
         {"Doc_0/Res/b.ttf", "font-b"},
         {"Doc_0/Res/c.ttf", "font-c"},
         {"Doc_0/Pages/Page_0/Content.xml",
          part("Page", "<ofd:Content><ofd:Layer ID=\"40\">" + text(2) + "</ofd:Layer></ofd:Content>")},
         {"Doc_0/Annots/Annotations.xml",
          part("Annotations", "<ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml</ofd:FileLoc></ofd:Page>")},
         {"Doc_0/Annots/Page_0/Annotation.xml",
          test::PageAnnotXml("<ofd:Annot ID=\"60\" Type=\"Link\"><ofd:Appearance Boundary=\"0 0 50 10\">" +
                             text(3) + "</ofd:Appearance></ofd:Annot>")},
         {"Doc_0/Signs/Signatures.xml",
          part("Signatures", "<ofd:Signature ID=\"1\" Type=\"Seal\" BaseLoc=\"/Doc_0/Signs/Sign_0/Signature.xml\"/>")},
         {"Doc_0/Signs/Sign_0/Signature.xml",
          part("Signature", "<ofd:SignedInfo><ofd:Provider ProviderName=\"P\"/></ofd:SignedInfo>"
                            "<ofd:SignedValue>/Doc_0/Signs/Sign_0/SignedValue.dat</ofd:SignedValue>")},
         {"Doc_0/Signs/Sign_0/SignedValue.dat", "value"}});
}

TEST(AnnotExchangeExport, CarriesOnlyTheResourcesAnnotationsUseAndNoSignatures) {
    const std::string source = SourceWithFontsAndSignature();
    {
        // Makes sure the source's signature is really found; otherwise its absence after the
        // export would prove nothing.
        test::OpenedPackage check = test::OpenFirstDocument(source);
        ASSERT_TRUE(check.document && check.document->GetSignatures());
    }
    const ExportResult exported = Export(source, nullptr);
    ASSERT_EQ(exported.code, kExchangeOk);
    // Font 3 is used by the annotation's appearance and must arrive unchanged. Font 2 is used by
    // page content alone and font 4 by nothing, so both stay behind.
    EXPECT_EQ(test::ReadEntry(exported.bytes, "Doc_0/Res/b.ttf"), "font-b");
    EXPECT_FALSE(test::HasEntry(exported.bytes, "Doc_0/Res/a.ttf"));
    EXPECT_FALSE(test::HasEntry(exported.bytes, "Doc_0/Res/c.ttf"));
    for (const std::string& name : test::EntryNames(exported.bytes))
        EXPECT_EQ(name.find("Signs"), std::string::npos) << name;
    EXPECT_EQ(test::ReadEntry(exported.bytes, "FFD.xml").find("Signatures"), std::string::npos);

    OpenedExchange opened = OpenExchange(exported.bytes);
    ASSERT_TRUE(opened.document);
    EXPECT_EQ(opened.document->GetSignatures(), nullptr);
    EXPECT_EQ(AnnotCounts(*opened.document), (std::vector<int>{1}));
}

// ---- exchange parser ---------------------------------------------------------

TEST(FFDParser, DocTypeDefaultsToFFDAndOrdinaryPackagesDoNotOpen) {
    PackageSpec spec;
    spec.pageIds = {1};
    // Leaves out DocType altogether, so the type read below has to be the parser's default.
    spec.rootAttributes = " Version=\"1.0\"";
    std::unique_ptr<CFFDParser> parser(CreateFFDParserFromStream(StreamOf(BuildPackage(spec))));
    ASSERT_TRUE(parser);
    EXPECT_EQ(parser->GetDocType(), L"FFD");
    EXPECT_EQ(parser->GetDocumentCount(), 1);

    // A package that is not an exchange package and a null stream both give a null parser, so
    // callers have to test the result.
    EXPECT_EQ(CreateFFDParserFromStream(StreamOf(FourPageSource())), nullptr);
    EXPECT_EQ(CreateFFDParserFromStream(nullptr), nullptr);
}

// ---- import --------------------------------------------------------------------

std::string ExchangeOf(std::vector<uint32_t> pageIds, std::vector<test::AnnotEntry> annots) {
    // The remaining fields keep their defaults, so the result has the FFD.xml entry and pages
    // without Content.
    PackageSpec spec;
    spec.pageIds = std::move(pageIds);
    spec.annots = std::move(annots);
    return BuildPackage(spec);
}

// Builds a new stream for each call, so one exchange text can be imported into several targets.
int32_t Import(CDocument* target, const std::string& exchange) {
    return CAnnotExchange().ImportAnnotations(target, StreamOf(exchange));
}

TEST(AnnotExchangeImport, ResultCodes) {
    const std::string watermarks =
        ExchangeOf({1}, {{1, "Page_0/Annotation.xml", "<ofd:Annot ID=\"10\" Type=\"Watermark\"/>"}});
    // Apart from the empty Content element this matches the package of the "imported" case, so
    // that element alone must cause the refusal.
    PackageSpec withContent;
    withContent.pageIds = {1};
    withContent.pageBody = "<ofd:Content/>";
    withContent.annots = {{1, "Page_0/Annotation.xml", Link(10)}};
    struct Case {
        const char* name;
        std::vector<uint32_t> targetPages;
        std::string exchange;
        int32_t code;
    } cases[] = {
        {"imported", {5, 6}, ExchangeOf({1}, {{1, "Page_0/Annotation.xml", Link(10)}}), kExchangeOk},
        {"target without pages", {}, ExchangeOf({1}, {{1, "Page_0/Annotation.xml", Link(10)}}),
         kExchangeNoTargetPages},
        {"exchange without pages", {5}, ExchangeOf({}, {{1, "Page_0/Annotation.xml", Link(10)}}),
         kExchangeNoExchangePages},
        {"exchange without annotation list", {5}, ExchangeOf({1}, {}), kExchangeNoAnnotations},
        {"ordinary OFD package", {5}, FourPageSource(), kExchangeNotExchangePackage},
        {"exchange page with Content", {5}, BuildPackage(withContent), kExchangeNotExchangePackage},
        {"not a zip", {5}, "plain text", kExchangeNotExchangePackage},
        {"only never-exchanged kinds", {5},
         ExchangeOf({1}, {{1, "Page_0/Annotation.xml",
                           "<ofd:Annot ID=\"10\" Type=\"Stamp\" Subtype=\"SignAdjust\"/>"}}),
         kExchangeNothingToImport},
        {"annotations only past the target's pages", {5},
         ExchangeOf({1, 2}, {{2, "Page_1/Annotation.xml", Link(10)}}), kExchangeNothingToImport},
    };
    for (const Case& c : cases) {
        // Each case gets a new target, because a successful import changes the document and would
        // affect the cases after it.
        test::OpenedPackage target = test::OpenFirstDocument(test::AnnotPackage(c.targetPages, {}));
        ASSERT_TRUE(target.document) << c.name;
        EXPECT_EQ(Import(target.document, c.exchange), c.code) << c.name;
    }

    test::OpenedPackage target = test::OpenFirstDocument(test::AnnotPackage({5}, {}));
    ASSERT_TRUE(target.document);
    // A null stream and a null target are both answered with kExchangeNoInput.
    EXPECT_EQ(CAnnotExchange().ImportAnnotations(target.document, nullptr), kExchangeNoInput);
    EXPECT_EQ(CAnnotExchange().ImportAnnotations(nullptr, StreamOf(watermarks)), kExchangeNoInput);
}

TEST(AnnotExchangeImport, ThreeExchangePagesFillTheTwoTargetPages) {
    // The target's page IDs 5 and 6 match none of the exchange's 1, 2 and 3, so the annotations
    // can only be placed by position.
    test::OpenedPackage target = test::OpenFirstDocument(test::AnnotPackage({5, 6}, {}));
    ASSERT_TRUE(target.document);
    const std::string exchange = ExchangeOf({1, 2, 3}, {{1, "Page_0/Annotation.xml", Link(10)},
                                                        {2, "Page_1/Annotation.xml", Link(20) + Link(21)},
                                                        {3, "Page_2/Annotation.xml", Link(30)}});
    ASSERT_EQ(Import(target.document, exchange), kExchangeOk);
    // The third exchange page has no counterpart: its annotation is dropped, no page is added, and
    // the import still reports success.
    EXPECT_EQ(target.document->GetPageCount(), 2);
    EXPECT_EQ(AnnotCounts(*target.document), (std::vector<int>{1, 2}));
}

TEST(AnnotExchangeImport, WatermarksFollowTheTargetsInlinePermissions) {
    const std::string exchange = ExchangeOf(
        {1}, {{1, "Page_0/Annotation.xml", "<ofd:Annot ID=\"10\" Type=\"Watermark\"/>"}});

    PackageSpec forbidding;
    // Turns the spec into an ordinary document, so that it can serve as the target instead of the
    // exchange package.
    forbidding.entryName = "OFD.xml";
    forbidding.rootAttributes = " DocType=\"OFD\" Version=\"1.0\"";
    forbidding.pageIds = {5};
    forbidding.pageBody = "<ofd:Content/>";
    forbidding.documentRest = "<ofd:Permissions><ofd:Watermark>false</ofd:Watermark></ofd:Permissions>";
    test::OpenedPackage strict = test::OpenFirstDocument(BuildPackage(forbidding));
    ASSERT_TRUE(strict.document);
    // Without this check a target whose permissions were never read could go unnoticed, and the
    // refusal below would have no clear cause.
    ASSERT_TRUE(strict.document->HasPart(kPartPermissions));
    EXPECT_EQ(Import(strict.document, exchange), kExchangeNothingToImport);
    // A refused import must not leave an empty annotation index behind.
    EXPECT_EQ(strict.document->GetAnnotations(), nullptr);

    test::OpenedPackage open = test::OpenFirstDocument(test::AnnotPackage({5}, {}));
    ASSERT_TRUE(open.document);
    // The same exchange text goes into a target that states no permissions. Its annotation has ID
    // 10 there, so the ID above 100 found afterwards shows that import assigns a new one.
    ASSERT_EQ(Import(open.document, exchange), kExchangeOk);
    CAnnots* list = open.document->GetAnnotations()->GetPageAnnots(0);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetAnnotCount(), 1);
    EXPECT_EQ(list->GetAnnot(0)->GetType(), kAnnotWatermark);
    EXPECT_GT(list->GetAnnot(0)->GetID(), 100u);  // drawn after the target's MaxUnitID
}

// Exported from one copy and imported into a copy without annotations, every
// page ends with the annotations it had; the result saves and reopens.
TEST(AnnotExchangeImport, RoundTripRestoresTheAnnotationsPerPage) {
    const ExportResult exported = Export(FourPageSource(), nullptr);
    ASSERT_EQ(exported.code, kExchangeOk);
    // The target has the same four pages as the source but no annotations, so whatever is counted
    // later came through the exchange package.
    test::OpenedPackage target = test::OpenFirstDocument(test::AnnotPackage({1, 2, 3, 4}, {}));
    ASSERT_TRUE(target.document);
    ASSERT_EQ(Import(target.document, exported.bytes), kExchangeOk);
    // Counting only after saving and reopening shows that the imported annotations reached the
    // package and not just the document in memory.
    const std::string saved = test::SaveThroughCreator(target.parser.get());
    ASSERT_FALSE(saved.empty());
    test::OpenedPackage again = test::OpenFirstDocument(saved);
    ASSERT_TRUE(again.document);
    EXPECT_EQ(AnnotCounts(*again.document), (std::vector<int>{-1, 1, -1, 2}));
}

// ---- corpus --------------------------------------------------------------------

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps the package bytes unchanged. A file that cannot be opened gives an empty
    // string and no error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns an empty path when the directory is missing, cannot be walked or lacks the file, and
// callers then skip. Directory order is unspecified, so a name that occurs twice may resolve to
// either file.
fs::path FindInCorpus(const std::string& name) {
    const fs::path root = KR_CORPUS_DIR;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return {};
    // The error_code overloads report failures through ec instead of throwing, and the loop tests
    // ec before it touches the iterator.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().filename() == name) return it->path();
    return {};
}

// The exchanged annotations of every page (those never exchanged not counted).
std::vector<int> ExchangedCounts(CDocument& document) {
    // Unlike AnnotCounts this gives 0 for a page without a list. A page holding only a SignAdjust
    // stamp also counts 0, so it compares equal to the imported page that never received a list.
    std::vector<int> counts;
    CAnnotations* index = document.GetAnnotations();
    for (int i = 0; i < document.GetPageCount(); ++i) {
        CAnnots* list = index ? index->GetPageAnnots(i) : nullptr;
        int count = 0;
        for (int j = 0; list && j < list->GetAnnotCount(); ++j) {
            const CAnnot* annot = list->GetAnnot(j);
            const std::wstring subtype = annot->GetSubtype();
            // Must name the same pairs that the exchange leaves out, or the expected counts drift
            // apart from the imported ones. The subtype decides only together with its type: a
            // Link with subtype xkj would be counted.
            const bool never = (annot->GetType() == kAnnotStamp &&
                                (subtype == L"SignAdjust" || subtype == L"SignatureInFile")) ||
                               (annot->GetType() == kAnnotPath && subtype == L"xkj");
            if (!never) ++count;
        }
        counts.push_back(count);
    }
    return counts;
}

TEST(AnnotExchangeCorpus, ExportAndImportIntoAStrippedCopy) {
    for (const char* name : {"ano.ofd", "gen_08_annotations.ofd"}) {
        const fs::path path = FindInCorpus(name);
        // GTEST_SKIP returns from the whole test, so the files after a missing one are not tried
        // either.
        if (path.empty()) GTEST_SKIP() << name << " not in the corpus";
        const std::string bytes = ReadFile(path);
        test::OpenedPackage original = test::OpenFirstDocument(bytes);
        ASSERT_TRUE(original.document) << name;
        const std::vector<int> expected = ExchangedCounts(*original.document);
        // Requires at least one exchangeable annotation, since comparing all-zero counts would
        // pass without showing anything.
        int total = 0;
        for (int count : expected) total += count;
        ASSERT_GT(total, 0) << name;

        const ExportResult exported = Export(bytes, nullptr);
        ASSERT_EQ(exported.code, kExchangeOk) << name;
        EXPECT_FALSE(test::HasEntry(exported.bytes, "OFD.xml")) << name;

        // The stripped copy is saved and opened again, so the import starts from a package that
        // really lacks annotations and not from a document that has just had them removed.
        test::OpenedPackage stripping = test::OpenFirstDocument(bytes);
        ASSERT_TRUE(stripping.document && stripping.document->RemoveAnnotations()) << name;
        const std::string stripped = test::SaveThroughCreator(stripping.parser.get());
        ASSERT_FALSE(stripped.empty()) << name;
        test::OpenedPackage target = test::OpenFirstDocument(stripped);
        ASSERT_TRUE(target.document) << name;
        ASSERT_EQ(target.document->GetAnnotations(), nullptr) << name;

        ASSERT_EQ(Import(target.document, exported.bytes), kExchangeOk) << name;
        // Compared twice, once in the live document and once after saving and reopening, which
        // tells an import error from a saving error.
        EXPECT_EQ(ExchangedCounts(*target.document), expected) << name;
        const std::string saved = test::SaveThroughCreator(target.parser.get());
        ASSERT_FALSE(saved.empty()) << name;
        test::OpenedPackage again = test::OpenFirstDocument(saved);
        ASSERT_TRUE(again.document) << name;
        EXPECT_EQ(ExchangedCounts(*again.document), expected) << name;
    }
}

TEST(AnnotExchangeCorpus, SignatureStampOnlyExportsWithoutAnnotations) {
    const fs::path path = FindInCorpus("999.ofd");
    if (path.empty()) GTEST_SKIP() << "999.ofd not in the corpus";
    const ExportResult exported = Export(ReadFile(path), nullptr);
    ASSERT_EQ(exported.code, kExchangeOk);
    OpenedExchange opened = OpenExchange(exported.bytes);
    ASSERT_TRUE(opened.document);
    // Accepts -1 for no list as well as 0 for an empty one; only an annotation that was carried
    // over fails.
    for (int count : AnnotCounts(*opened.document)) EXPECT_LE(count, 0);
}

TEST(AnnotExchangeCorpus, AnOrdinaryPackageDoesNotImport) {
    const fs::path path = FindInCorpus("helloworld.ofd");
    if (path.empty()) GTEST_SKIP() << "helloworld.ofd not in the corpus";
    // The target has a page and would accept an import, so the refusal must come from the package
    // being offered.
    test::OpenedPackage target = test::OpenFirstDocument(test::AnnotPackage({5}, {}));
    ASSERT_TRUE(target.document);
    EXPECT_EQ(Import(target.document, ReadFile(path)), kExchangeNotExchangePackage);
}

}  // namespace
}  // namespace XK
