// Extensions: reading records, writing them back, removing them with their
// extend-data files, and the document's accessors and save.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/document/CExtension.h"
#include "ofd/document/CExtensions.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadCreator.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"
#include "support/Locale.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// The leading space lets this be glued straight after a tag name, as in "<ofd:Extensions" + kNs +
// ">". Without the declaration the ofd: prefix of the children would be unbound.
const char kNs[] = " xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// The children go in as raw markup without escaping, so callers pass well-formed XML. An empty
// string gives a valid part with a root and no records.
std::string ExtensionsXml(const std::string& children) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Extensions") + kNs + ">" +
           children + "</ofd:Extensions>";
}

// Keeps the package bytes beside the parser because SaveDocument builds its update context over
// them. The document is a plain pointer obtained from the parser, so the struct has to outlive any
// use of it.
struct Opened {
    std::string bytes;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

// A package that does not open leaves document null, so the tests need to check only that one
// pointer.
Opened OpenBytes(const std::string& bytes) {
    Opened opened;
    opened.bytes = bytes;
    opened.parser = test::OpenPackage(bytes);
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    return opened;
}

// The two arguments are independent: extensions decides whether the part is in the zip, named
// decides whether Document.xml refers to it. Empty text with named true gives a dangling
// reference, and empty text with named false gives a document that has no extensions at all. The
// two .bin files are packed in either case.
std::string PackageWith(const std::string& extensions, bool named = true) {
    std::vector<test::PartText> parts = {
        {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml",
         test::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID>", "",
                           named ? "<ofd:Extensions>Extends/Extensions.xml</ofd:Extensions>" : "")},
        {"Doc_0/Extends/a.bin", "A"},
        {"Doc_0/Extends/sub/b.bin", "B"},
    };
    if (!extensions.empty()) parts.push_back({"Doc_0/Extends/Extensions.xml", extensions});
    return test::MakePackage(parts);
}

// The document alone, written through an update context into a new zip.
std::string SaveDocument(Opened& opened) {
    CStreamRef package = CreateMemoryStreamCopy(opened.bytes.data(), opened.bytes.size());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(package.Get()));
    CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
    // Each failed step returns an empty string. The output has to be set before WritePart, and the
    // bytes are read only after Finish has succeeded.
    if (!context || !context->SetOutput(output.Get())) return {};
    if (!opened.document->WritePart(context.get()) || !context->Finish()) return {};
    return test::StreamBytes(output.Get());
}

// The whole package through the read creator.
std::string SavePackage(CParser* parser) {
    CStreamRef output = CreateNamedMemoryStreamShared(L"saved.ofd");
    std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser));
    // The three calls go in this order, and each has its own expected state. Continue is called
    // once, so a creator that reports anything but done after that single call counts as failed.
    if (creator->Start(output.Get(), SaveOptions{}) != kCreatorStarted) return {};
    if (creator->Continue() != kCreatorDone) return {};
    if (creator->Close() != kCreatorDone) return {};
    return test::StreamBytes(output.Get());
}

// The name is matched without its prefix: "Property" finds ofd:Property and "Block" finds x:Block.
// The index n counts from zero among children of that name, so 1 asks for the second.
XmlNodePtr FirstElement(XmlNodePtr parent, const char* name, int n = 0) {
    return XmlFindChild(parent, name, n);
}

// An absent attribute and an empty one both come back as an empty string. Pass present where the
// difference matters.
std::wstring Attr(XmlNodePtr element, const char* name, bool* present = nullptr) {
    std::wstring value;
    const bool found = XmlGetAttribute(element, name, value);
    if (present) *present = found;
    return value;
}

// Reads the list, marks it modified, saves and parses the rewritten part.
XmlDocumentPtr Rewrite(const std::string& extensions) {
    Opened opened = OpenBytes(PackageWith(extensions));
    if (!opened.document) return nullptr;
    CExtensions* list = opened.document->GetExtensions();
    if (!list) return nullptr;
    // Nothing here edits a record, so the mark stands in for an edit and makes the save write the
    // list from its records.
    list->SetModified(true);
    const std::string saved = SaveDocument(opened);
    const std::string part = test::ReadEntry(saved, "Doc_0/Extends/Extensions.xml");
    // The result is parsed from the saved bytes and does not depend on the opened package, which
    // is gone once this returns.
    return XmlDocumentPtr(XmlParseMemory(part.data(), part.size()));
}

// A RefId is cut down to its integer part, so "7.9" reads as 7 and is written as "7". Zero,
// negative and missing values all read as 0, and 0 is written as an empty RefId attribute rather
// than left out.
TEST(CExtensions, RefIdReadsAsPositiveIntegerPartAndWritesEmptyForNone) {
    struct Case {
        const char* attribute;
        uint32_t read;
        const wchar_t* written;
    } const cases[] = {
        {" RefId=\"0\"", 0, L""},
        {" RefId=\"-4\"", 0, L""},
        {"", 0, L""},
        {" RefId=\"7.9\"", 7, L"7"},
        {" RefId=\"12\"", 12, L"12"},
    };
    CScopedLocale restore;
    // The cases run whether or not such a locale is installed. Without one the test still passes
    // and only logs that the check was narrower.
    const bool comma = UseDecimalCommaLocale(LC_ALL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        const std::string xml =
            ExtensionsXml(std::string("<ofd:Extension AppName=\"App\"") + c.attribute + "/>");
        Opened opened = OpenBytes(PackageWith(xml));
        ASSERT_NE(opened.document, nullptr);
        CExtensions* list = opened.document->GetExtensions();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), 1);
        EXPECT_EQ(list->GetExtension(0)->GetRefId(), c.read);

        // Rewrite opens the same XML afresh, so the written form is checked on a list that the
        // reads above have not touched.
        XmlDocumentPtr written = Rewrite(xml);
        XmlNodePtr extension = FirstElement(XmlGetRootElement(written.get()), "Extension");
        ASSERT_NE(extension, nullptr);
        bool present = false;
        EXPECT_EQ(Attr(extension, "RefId", &present), c.written);
        // The value comparison alone cannot tell an empty RefId from a missing one, as both give
        // an empty string. This line proves that the attribute is there.
        EXPECT_TRUE(present);
    }
    if (!comma) GTEST_LOG_(INFO) << "no decimal-comma locale: numbers checked in the C locale only";
}

// The source lists ExtendData, Data and then the properties, the reverse of the expected output,
// so the order found below must come from the writer and not from the input.
TEST(CExtensions, AttributesAndPropertiesAreWrittenOnlyWhenSet) {
    XmlDocumentPtr written = Rewrite(ExtensionsXml(
        "<ofd:Extension AppName=\"Writer\" AppVersion=\"2.0\" Unknown=\"x\">"
        "<ofd:ExtendData>a.bin</ofd:ExtendData>"
        "<ofd:Data><x:Block xmlns:x=\"urn:x\" k=\"v\"><x:Inner>t</x:Inner></x:Block></ofd:Data>"
        "<ofd:Property Name=\"DestroyAfterReading\">1</ofd:Property>"
        "<ofd:Property Type=\"int\">5</ofd:Property>"
        "<ofd:Other/>"
        "</ofd:Extension>"));
    XmlNodePtr root = XmlGetRootElement(written.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(XmlGetNodeName(root), "Extensions");
    EXPECT_EQ(XmlGetRootNamespaceURI(written.get(), "ofd"), "http://www.ofdspec.org/2016");
    XmlNodePtr extension = FirstElement(root, "Extension");
    ASSERT_NE(extension, nullptr);
    bool present = false;
    EXPECT_EQ(Attr(extension, "AppName"), L"Writer");
    EXPECT_EQ(Attr(extension, "AppVersion"), L"2.0");
    // Only presence matters here, so the returned value is dropped. Attr overwrites present on
    // each call, which makes it fit for reuse.
    Attr(extension, "Company", &present);
    EXPECT_FALSE(present);
    Attr(extension, "Date", &present);
    EXPECT_FALSE(present);
    Attr(extension, "Unknown", &present);
    EXPECT_FALSE(present);

    // Properties first, then data, then extend data; unknown children gone.
    std::vector<std::string> order;
    XmlChildIteratorPtr children(XmlNewChildIterator(extension));
    // Only elements are collected, so any text nodes between them cannot disturb the comparison.
    while (XmlNodePtr child = XmlChildIteratorNext(children.get()))
        if (XmlGetNodeType(child) == kXmlElementNode) order.push_back(XmlGetNodeName(child));
    EXPECT_EQ(order, (std::vector<std::string>{"Property", "Property", "Data", "ExtendData"}));

    XmlNodePtr first = FirstElement(extension, "Property", 0);
    EXPECT_EQ(Attr(first, "Name"), L"DestroyAfterReading");
    Attr(first, "Type", &present);
    EXPECT_FALSE(present);
    EXPECT_EQ(XmlGetText(first), L"1");
    // This property had no Name in the source, yet one is written, empty. A missing Type is
    // treated the other way and stays out, as the first property shows.
    XmlNodePtr second = FirstElement(extension, "Property", 1);
    EXPECT_EQ(Attr(second, "Name", &present), L"");
    EXPECT_TRUE(present);
    EXPECT_EQ(Attr(second, "Type"), L"int");

    // Content under Data belongs to a foreign namespace and has to come through whole: nested
    // element, attribute and text.
    XmlNodePtr block = FirstElement(FirstElement(extension, "Data"), "Block");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Attr(block, "k"), L"v");
    EXPECT_EQ(XmlGetText(FirstElement(block, "Inner")), L"t");
    EXPECT_EQ(XmlGetText(FirstElement(extension, "ExtendData")), L"a.bin");
}

// The unknown element sits between the two records to show that it is skipped without taking an
// index: "B" is record 1, and the count is 2.
TEST(CExtensions, PropertiesAreReadInOrder) {
    Opened opened = OpenBytes(PackageWith(ExtensionsXml(
        "<ofd:Extension AppName=\"A\" Company=\"C\" Date=\"2024-01-02\">"
        "<ofd:Property Name=\"p\" Type=\"t\">v</ofd:Property>"
        "<ofd:Property Name=\"DestroyAfterReading\">1</ofd:Property></ofd:Extension>"
        "<ofd:Ignored/><ofd:Extension AppName=\"B\"/>")));
    ASSERT_NE(opened.document, nullptr);
    CExtensions* list = opened.document->GetExtensions();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetExtension(2), nullptr);
    EXPECT_EQ(list->GetExtension(-1), nullptr);
    const CExtension* first = list->GetExtension(0);
    EXPECT_EQ(first->GetCompany(), L"C");
    EXPECT_EQ(first->GetDate(), L"2024-01-02");
    std::vector<std::wstring> seen;
    // DestroyAfterReading is listed like any other property, in its place in the source. Reading
    // the list does not consume it.
    for (auto it = first->PropertiesBegin(); it != first->PropertiesEnd(); ++it)
        seen.push_back(it->GetName() + L"=" + it->GetValue());
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"p=v", L"DestroyAfterReading=1"}));
    EXPECT_EQ(list->GetExtension(1)->GetAppName(), L"B");
}

TEST(CExtensions, MissingOrDamagedPartGivesNoListAndIsCarriedOver) {
    // Two ways to have a reference without a usable list: the empty string leaves the named part
    // out of the zip, and the other text is stored but cannot be parsed.
    for (const std::string& part : {std::string(), std::string("not xml <")}) {
        Opened opened = OpenBytes(PackageWith(part));
        ASSERT_NE(opened.document, nullptr);
        EXPECT_EQ(opened.document->GetExtensions(), nullptr);
        // The reference in Document.xml is still there, so creating a list is refused as well.
        // Otherwise a new list would take the place of a part that could not be read.
        EXPECT_EQ(opened.document->CreateExtensions(), nullptr);
        // Forces Document.xml to be rewritten, so the reference found below was written again and
        // not merely left in an untouched file.
        opened.document->SetDocRootModified(true);
        const std::string saved = SaveDocument(opened);
        const std::string document = test::ReadEntry(saved, "Doc_0/Document.xml");
        EXPECT_NE(document.find("Extends/Extensions.xml"), std::string::npos);
        // In the first case the entry never existed, so there are no bytes to compare. In the
        // second the damaged text must come back byte for byte.
        if (!part.empty()) {
            EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Extends/Extensions.xml"), part);
        }
    }
}

// The second path holds one backslash after C++ escaping. The tests expect it as
// Doc_0/Extends/sub/b.bin, so separators are normalised and paths are resolved against the folder
// of Extensions.xml.
const char kTwoFiles[] =
    "<ofd:Extension AppName=\"A\"><ofd:ExtendData>a.bin</ofd:ExtendData>"
    "<ofd:ExtendData>sub\\b.bin</ofd:ExtendData></ofd:Extension>";

TEST(CExtensions, RemoveMarksExtendDataFilesAndPartDeleted) {
    Opened opened = OpenBytes(PackageWith(ExtensionsXml(kTwoFiles)));
    ASSERT_NE(opened.document, nullptr);
    CExtensions* list = opened.document->GetExtensions();
    ASSERT_NE(list, nullptr);

    // While present, the part walk names the files, so a purge keeps them.
    std::vector<std::wstring> paths;
    opened.document->ListPartPaths(paths);
    for (const wchar_t* expected :
         {L"Doc_0/Extends/Extensions.xml", L"Doc_0/Extends/a.bin", L"Doc_0/Extends/sub/b.bin"})
        EXPECT_NE(std::find(paths.begin(), paths.end(), expected), paths.end()) << WideToUtf8(expected);

    EXPECT_TRUE(opened.document->RemoveExtensions());
    EXPECT_EQ(opened.document->GetExtensions(), nullptr);
    // Removing again succeeds although the list is already gone. A document that never had one
    // gets false instead, as RemoveWithoutAnyPartIsRefused checks.
    EXPECT_TRUE(opened.document->RemoveExtensions());
    EXPECT_TRUE(opened.document->IsModified());
    const std::set<std::string> deleted = opened.document->GetPartsToDelete();
    EXPECT_EQ(deleted, (std::set<std::string>{"Doc_0/Extends/Extensions.xml", "Doc_0/Extends/a.bin",
                                              "Doc_0/Extends/sub/b.bin"}));

    const std::string saved = SaveDocument(opened);
    // The searched word occurs in both the element name and the part path, so one search covers
    // the whole reference.
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Document.xml").find("Extensions"), std::string::npos);

    // A new list brings the part back under the default path.
    CExtensions* created = opened.document->CreateExtensions();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetCount(), 0);
    // The path was marked for deletion by the removal above. If it stayed in the set, the new part
    // would be marked for deletion too.
    EXPECT_EQ(opened.document->GetPartsToDelete().count("Doc_0/Extends/Extensions.xml"), 0u);
}

// Unlike RemoveExtensions on the document, this keeps the list object and its part. Only the two
// extend-data files are marked for deletion, and Extensions.xml stays out of the set because the
// emptied list still needs it.
TEST(CExtensions, RemoveAllOnTheListMarksFilesAndEmptiesIt) {
    Opened opened = OpenBytes(PackageWith(ExtensionsXml(kTwoFiles)));
    ASSERT_NE(opened.document, nullptr);
    CExtensions* list = opened.document->GetExtensions();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->RemoveAll());
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_TRUE(list->IsModified());
    EXPECT_EQ(opened.document->GetPartsToDelete(),
              (std::set<std::string>{"Doc_0/Extends/a.bin", "Doc_0/Extends/sub/b.bin"}));
}

// The .bin files are in this package too, but nothing refers to them. The refusal must leave the
// document unmodified, or a call without effect would ask for a save.
TEST(CExtensions, RemoveWithoutAnyPartIsRefused) {
    Opened opened = OpenBytes(PackageWith({}, false));
    ASSERT_NE(opened.document, nullptr);
    EXPECT_EQ(opened.document->GetExtensions(), nullptr);
    EXPECT_FALSE(opened.document->RemoveExtensions());
    EXPECT_FALSE(opened.document->IsModified());
}

TEST(CExtensions, NewListIsNamedInDocumentXmlAndWritten) {
    Opened opened = OpenBytes(PackageWith({}, false));
    ASSERT_NE(opened.document, nullptr);
    CExtensions* list = opened.document->CreateExtensions();
    ASSERT_NE(list, nullptr);
    // A second creation returns null instead of the existing list or a replacement. Callers get
    // the list already made through GetExtensions.
    EXPECT_EQ(opened.document->CreateExtensions(), nullptr);
    EXPECT_EQ(opened.document->GetExtensions(), list);
    const std::string saved = SaveDocument(opened);
    EXPECT_NE(test::ReadEntry(saved, "Doc_0/Document.xml")
                  .find("<ofd:Extensions>Extends/Extensions.xml</ofd:Extensions>"),
              std::string::npos);
    // The part is written even though the list holds no records, so the new reference in
    // Document.xml has a target.
    EXPECT_TRUE(test::HasEntry(saved, "Doc_0/Extends/Extensions.xml"));
}

TEST(CExtensions, SaveAndReopenKeepsRecordsAndFiles) {
    const std::string original = PackageWith(ExtensionsXml(
        std::string("<ofd:Extension AppName=\"A\" Company=\"C\" AppVersion=\"1\" Date=\"d\" "
                    "RefId=\"3\"><ofd:Property Name=\"n\" Type=\"t\">v</ofd:Property>"
                    "<ofd:Data><q r=\"1\"/></ofd:Data><ofd:ExtendData>a.bin</ofd:ExtendData>"
                    "</ofd:Extension>")));
    std::unique_ptr<CParser> parser = test::OpenPackage(original);
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document && document->GetExtensions());
    // Both marks are set so that the list and Document.xml are each written anew. The fields
    // compared below then come from the writer and not from copied bytes.
    document->GetExtensions()->SetModified(true);
    document->SetDocRootModified(true);
    const std::string saved = SavePackage(parser.get());
    ASSERT_FALSE(saved.empty());

    std::unique_ptr<CParser> reopened = test::OpenPackage(saved);
    ASSERT_TRUE(reopened);
    CDocument* again = reopened->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(again && again->GetExtensions());
    const CExtension* extension = again->GetExtensions()->GetExtension(0);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->GetAppName(), L"A");
    EXPECT_EQ(extension->GetCompany(), L"C");
    EXPECT_EQ(extension->GetAppVersion(), L"1");
    EXPECT_EQ(extension->GetDate(), L"d");
    EXPECT_EQ(extension->GetRefId(), 3u);
    ASSERT_EQ(extension->GetProperties().size(), 1u);
    EXPECT_EQ(extension->GetProperties()[0].GetType(), L"t");
    EXPECT_EQ(extension->GetDataCount(), 1);
    EXPECT_EQ(extension->GetExtendData(), (std::vector<std::wstring>{L"a.bin"}));
    // The extend-data file is not part of the list's XML, so its bytes are checked separately.
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Extends/a.bin"), "A");
}

}  // namespace
}  // namespace XK
