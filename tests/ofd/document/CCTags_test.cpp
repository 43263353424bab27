// Custom tags: the tag list, tag sets, tag trees read on demand, new tag
// sets, writing back, namespaces, and the document's accessors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ofd/document/CCTag.h"
#include "ofd/document/CCTags.h"
#include "ofd/document/CCTagsDir.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CTagGroupNode.h"
#include "ofd/document/CTagSingleNode.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"
#include "support/Locale.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

// The tests compare this URI with the declarations read back from saved tag files.
const char kOfdUri[] = "http://www.ofdspec.org/2016";
// The leading space lets this be pasted straight after an element name, as in "<ofd:R" + kNs +
// ">".
const char kNs[] = " xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// Children are inserted as raw XML, so they must be well formed. They may use the ofd prefix
// freely because the root element declares it.
std::string TagListXml(const std::string& children) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:CustomTags") + kNs + ">" +
           children + "</ofd:CustomTags>";
}

// A package held open for one test. The document is a plain pointer obtained from the parser, so
// it may be used only while this struct, or the one it was moved into, keeps the parser alive. The
// original bytes stay here because Save needs them as the package to update.
struct Opened {
    std::string bytes;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

// If the package can't be opened, the document stays null instead of the helper failing, so a test
// that wants a clear message asserts on it first.
Opened OpenBytes(const std::string& bytes) {
    Opened opened;
    opened.bytes = bytes;
    opened.parser = test::OpenPackage(bytes);
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    return opened;
}

// Builds a one-document package. The documentRest text ends up inside Document.xml, while each
// extra part needs its full package path, such as "Doc_0/Tags/Tag_fp.xml".
Opened Open(const std::string& documentRest, std::vector<test::PartText> extra = {}) {
    std::vector<test::PartText> parts = {
        {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml", test::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID>", "", documentRest)},
    };
    for (auto& part : extra) parts.push_back(std::move(part));
    return OpenBytes(test::MakePackage(parts));
}

// A document whose tag list names one tag set with the given tag file.
Opened OpenWithTagFile(const std::string& tagFile, const std::string& extraEntry = {}) {
    // The list's location is relative to Doc_0, but the locations inside the list are relative to
    // the list's own folder: "Tag_1.xml" there means Doc_0/Tags/Tag_1.xml. The extra entry follows
    // the invoice entry, so the invoice set stays at index 0.
    return Open("<ofd:CustomTags>Tags/CustomTags.xml</ofd:CustomTags>",
                {{"Doc_0/Tags/CustomTags.xml",
                  TagListXml("<ofd:CustomTag TypeID=\"invoice\"><ofd:SchemaLoc>s.xsd</ofd:SchemaLoc>"
                             "<ofd:FileLoc>Tag_1.xml</ofd:FileLoc></ofd:CustomTag>" +
                             extraEntry)},
                 {"Doc_0/Tags/Tag_1.xml", tagFile},
                 {"Doc_0/Tags/s.xsd", "<xs:schema/>"}});
}

// Writes the document as an update of the bytes it was opened from and returns the new package, or
// an empty string when any step fails. The opened bytes are never replaced, so a second Save of
// the same object again starts from the original package and not from the first result.
std::string Save(Opened& opened, bool keepMarkedOnly = false) {
    CStreamRef package = CreateMemoryStreamCopy(opened.bytes.data(), opened.bytes.size());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(package.Get()));
    CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
    if (!context || !context->SetOutput(output.Get())) return {};
    // In this mode, old parts reach the output only if something marks them. A tag file that is
    // still there afterwards proves that writing the document marked it.
    if (keepMarkedOnly) {
        context->SetKeepUnchanged(true);
        context->SetKeepMarkedOnly(true);
        // Only the document is asked to write itself below, so the package's entry part has to be
        // marked by hand. Without it the result could not be opened again.
        context->KeepPart(L"OFD.xml", true);
    }
    // Finish runs only after WritePart has succeeded, and the output is read only after both.
    if (!opened.document->WritePart(context.get()) || !context->Finish()) return {};
    return test::StreamBytes(output.Get());
}

// The tree as text: prefix:name, attributes, references, data, children.
void Describe(CTagNode* node, std::string& out) {
    // One node becomes, for example, "(fp:No ref=1/5)": page 1, object 5. The node must not be
    // null here; the one-argument overload below takes care of that.
    out += "(" + WideToUtf8(node->GetPrefix()) + ":" + WideToUtf8(node->GetName());
    std::wstring value;
    // Of the attributes only version is printed, and nothing at all when it is absent. A lost
    // attribute with another name would not show up in these comparisons.
    if (node->GetAttribute(L"version", value)) out += " version=" + WideToUtf8(value);
    for (int i = 0; i < node->GetObjectRefCount(); ++i) {
        uint32_t page = 0, object = 0;
        node->GetObjectRef(i, page, object);
        out += " ref=" + std::to_string(page) + "/" + std::to_string(object);
    }
    // References and data are printed before the children whatever their order in the XML. A group
    // whose ObjectData follows a child element therefore still reads "(q:G data=t(q:H...))".
    for (int i = 0; i < node->GetObjectDataCount(); ++i) {
        std::wstring text;
        node->GetObjectData(i, text);
        out += " data=" + WideToUtf8(text);
    }
    // The kind is checked first because it is what makes the static_cast valid. The recursion
    // visits every level, so describing a tree also forces all of it to be read.
    if (node->GetKind() == CTagNode::kGroup) {
        auto* group = static_cast<CTagGroupNode*>(node);
        for (int i = 0; i < group->GetChildCount(); ++i) Describe(group->GetChild(i), out);
    }
    out += ")";
}

// A null root gives an empty string, so a tree that failed to load shows up as a failed comparison
// and not as a crash.
std::string Describe(CTagNode* node) {
    std::string out;
    if (node) Describe(node, out);
    return out;
}

using Declarations = std::vector<std::pair<std::string, std::string>>;

// Returns the prefix and URI pairs declared on the root element. The tests compare them as
// vectors, so the order counts as well as the content.
Declarations RootDeclarations(const std::string& xml) {
    XmlDocumentPtr document(XmlParseMemory(xml.data(), xml.size()));
    Declarations declarations;
    XmlGetNamespaceDeclarations(XmlGetRootElement(document.get()), declarations);
    return declarations;
}

// ---- the tag list ---------------------------------------------------------------------------

TEST(CCTags, EntryWithoutFileLocIsDroppedAndSchemaLocWrittenOnlyWhenSet) {
    // The second entry has a TypeID but no FileLoc. It must vanish from the list, which leaves a
    // count of one.
    Opened opened = OpenWithTagFile("<r/>", "<ofd:CustomTag TypeID=\"lost\"/>");
    ASSERT_NE(opened.document, nullptr);
    CCTags* tags = opened.document->GetCustomTags();
    ASSERT_NE(tags, nullptr);
    ASSERT_EQ(tags->GetItemCount(), 1);
    CCTag* tag = tags->GetItemAt(0);
    EXPECT_EQ(tag->GetTypeID(), L"invoice");
    EXPECT_EQ(tag->GetFilePath(), L"Doc_0/Tags/Tag_1.xml");
    EXPECT_EQ(tag->GetSchemaPath(), L"Doc_0/Tags/s.xsd");

    // An index of -1 appends. This set never receives a schema, so its list entry must have no
    // SchemaLoc, unlike the invoice entry checked further down.
    CCTag* fresh = tags->InsertTag(-1);
    fresh->CreateRootNode(L"fp", L"fp", L"urn:fp");
    XmlNodePtr element = fresh->CreateNode("");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(XmlFindFirstChild(element, "SchemaLoc"), nullptr);
    ASSERT_NE(XmlFindFirstChild(element, "FileLoc"), nullptr);
    // The file name is built from the prefix. This package holds only Tag_1.xml, so the plain name
    // is free and needs no number.
    EXPECT_EQ(XmlGetText(XmlFindFirstChild(element, "FileLoc")), L"Tag_fp.xml");
    // CreateNode hands the element over to the caller, so each one is freed here before the
    // variable is used again.
    XmlFreeNode(element);
    element = tag->CreateNode("");
    EXPECT_NE(XmlFindFirstChild(element, "SchemaLoc"), nullptr);
    XmlFreeNode(element);
}

TEST(CCTags, BrowsingMarksNothing) {
    Opened opened = OpenWithTagFile(
        "<fp:Invoice xmlns:fp=\"urn:fp\"><fp:No><fp:ObjectRef PageRef=\"1\">5</fp:ObjectRef></fp:No>"
        "<fp:Buyer><fp:Name><fp:ObjectData>X</fp:ObjectData></fp:Name></fp:Buyer></fp:Invoice>");
    CCTags* tags = opened.document->GetCustomTags();
    CCTag* tag = tags->GetItemAt(0);
    CTagGroupNode* root = tag->GetRootNode();
    ASSERT_NE(root, nullptr);
    // Describing the whole tree reads every level, not just the root. The checks that follow
    // therefore cover the reading of nested nodes too.
    EXPECT_EQ(Describe(root), "(fp:Invoice(fp:No ref=1/5)(fp:Buyer(fp:Name data=X)))");
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(root->GetChild(1)->GetParent(), root);
    // Reading must leave no trace at any level: the tag set, the list, the document and its root
    // part. A flag set here would make a save rewrite files that nobody changed.
    EXPECT_FALSE(tag->IsModified());
    EXPECT_EQ(tag->GetChangeBits(), 0u);
    EXPECT_FALSE(tags->IsModified());
    EXPECT_FALSE(opened.document->IsModified());
    EXPECT_FALSE(opened.document->IsDocRootModified());
}

TEST(CCTags, OnlyReferenceChildrenMakeASingleNode) {
    Opened opened = OpenWithTagFile(
        std::string("<ofd:R") + kNs +
        "><ofd:A><ofd:ObjectRef PageRef=\"1\">2</ofd:ObjectRef><ofd:ObjectData>d</ofd:ObjectData></ofd:A>"
        "<ofd:B><ofd:ObjectRef PageRef=\"1\">3</ofd:ObjectRef><ofd:C/></ofd:B><ofd:D/></ofd:R>");
    CTagGroupNode* root = opened.document->GetCustomTags()->GetItemAt(0)->GetRootNode();
    ASSERT_NE(root, nullptr);
    // A holds only a reference and data, so it is single. B also holds the element C, which makes
    // it a group, yet it keeps its own reference. D is empty and counts as single.
    ASSERT_EQ(root->GetChildCount(), 3);
    EXPECT_EQ(root->GetChild(0)->GetKind(), CTagNode::kSingle);
    EXPECT_EQ(root->GetChild(1)->GetKind(), CTagNode::kGroup);
    EXPECT_EQ(root->GetChild(1)->GetObjectRefCount(), 1);
    EXPECT_EQ(root->GetChild(2)->GetKind(), CTagNode::kSingle);
}

TEST(CCTags, ObjectRefNumbersAndInsertion) {
    CScopedLocale restore;
    // Number parsing must not depend on the locale's decimal sign. The result is only remembered
    // here, so that the checks run even where no such locale is installed.
    const bool comma = UseDecimalCommaLocale(LC_ALL);  // the same under either locale
    Opened opened = OpenWithTagFile(std::string("<ofd:R") + kNs +
                                    "><ofd:A><ofd:ObjectRef PageRef=\"-5\">12.7</ofd:ObjectRef>"
                                    "<ofd:ObjectRef PageRef=\"7\">-3</ofd:ObjectRef>"
                                    "<ofd:ObjectRef>4000000000</ofd:ObjectRef></ofd:A></ofd:R>");
    CTagGroupNode* root = opened.document->GetCustomTags()->GetItemAt(0)->GetRootNode();
    ASSERT_NE(root, nullptr);
    auto* single = dynamic_cast<CTagSingleNode*>(root->GetChild(0));
    ASSERT_NE(single, nullptr);
    ASSERT_EQ(single->GetObjectRefCount(), 3);
    // Negative numbers and a missing PageRef become 0, and a fraction is cut off: "12.7" gives 12.
    // The last value is above 2147483647, the largest signed 32-bit number, so it would be damaged
    // by parsing into a signed int.
    const std::pair<uint32_t, uint32_t> kWant[] = {{0, 12}, {7, 0}, {0, 4000000000u}};
    for (int i = 0; i < 3; ++i) {
        // Starting from 99 shows that a 0 was really stored by the call and is not just the
        // initial value.
        uint32_t page = 99, object = 99;
        ASSERT_TRUE(single->GetObjectRef(i, page, object));
        EXPECT_EQ(std::make_pair(page, object), kWant[i]) << i;
    }
    uint32_t page = 0, object = 0;
    EXPECT_FALSE(single->GetObjectRef(3, page, object));

    CCTag* tag = opened.document->GetCustomTags()->GetItemAt(0);
    // Reading accepts a zero page or object, but inserting refuses both. A refused insertion
    // returns -1 and must leave the count and the modified flag alone.
    EXPECT_EQ(single->InsertObjectRef(0, 5, -1), -1);
    EXPECT_EQ(single->InsertObjectRef(5, 0, -1), -1);
    EXPECT_EQ(single->GetObjectRefCount(), 3);
    EXPECT_FALSE(tag->IsModified());
    // The return value is the index actually used. The first insertion makes four references, so
    // the second, asking for index 17, is placed at the end, which is 4.
    EXPECT_EQ(single->InsertObjectRef(8, 9, 1), 1);
    EXPECT_EQ(single->InsertObjectRef(8, 10, 17), 4);
    EXPECT_TRUE(tag->IsModified());
    // Equality, not a bit test: changing references may set the tree bit and no other.
    EXPECT_EQ(tag->GetChangeBits(), CCTag::kTreeChanged);
    EXPECT_TRUE(opened.document->IsModified());
    std::string xml = single->ToXmlString("");
    EXPECT_NE(xml.find("PageRef=\"8\">9<"), std::string::npos) << xml;
    // The skip comes last on purpose. Everything above has already been checked, and the skip only
    // reports that the decimal-comma case was not covered.
    if (!comma) GTEST_SKIP() << "checked without a decimal-comma locale";
}

// ---- new tag sets -------------------------------------------------------------------------------

TEST(CCTags, CreateRootNodeNamesFilesAndDeclaresNamespaces) {
    // No tag list names this file. It is there only to occupy the plain name Tag_fp.xml.
    Opened opened = Open("", {{"Doc_0/Tags/Tag_fp.xml", "<x/>"}});
    CCTags* tags = opened.document->CreateCustomTags();
    ASSERT_NE(tags, nullptr);
    // A document has one tag list, so creating a second one returns null.
    EXPECT_EQ(opened.document->CreateCustomTags(), nullptr);

    CCTag* od = tags->InsertTag(-1);
    // The prefix od is a special case: the other two arguments are ignored, and the namespace and
    // the file name are fixed, as the checks below show.
    CTagGroupNode* root = od->CreateRootNode(L"od", L"ignored", L"urn:ignored");
    ASSERT_NE(root, nullptr);
    // A tag set takes one root only; asking again gives null.
    EXPECT_EQ(od->CreateRootNode(L"od", L"", L""), nullptr);
    EXPECT_EQ(od->GetFileLoc(), L"Tag_OfficeDoc.xml");
    EXPECT_EQ(root->GetNamespaces(),
              (Declarations{{"od", "http://www.nits.org.cn/eGovDoc/2013"}, {"ofd", kOfdUri}}));
    root->SetName(L"od", L"OfficeDoc");
    std::string xml = root->ToXmlString("");
    EXPECT_LT(xml.find("xmlns:od="), xml.find("xmlns:ofd=")) << xml;

    // Inserting at index 0 puts this set in front of od, although it was created later.
    CCTag* fp = tags->InsertTag(0);
    ASSERT_NE(fp->CreateRootNode(L"fp", L"fp", L"urn:fp"), nullptr);
    EXPECT_EQ(fp->GetFileLoc(), L"Tag_fp_0.xml");  // Tag_fp.xml is in the package
    CCTag* fp2 = tags->InsertTag(-1);
    ASSERT_NE(fp2->CreateRootNode(L"fp", L"", L""), nullptr);
    // Numbering starts at 0. Tag_fp.xml is in the package and Tag_fp_0.xml was just given to a set
    // not yet saved, so the next free name is Tag_fp_1.xml. Looking only at stored files would
    // have handed out the same name twice.
    EXPECT_EQ(fp2->GetFileLoc(), L"Tag_fp_1.xml");
    EXPECT_EQ(tags->GetItemAt(0), fp);

    // A fresh document: the plain name is free, and taken once handed out.
    Opened empty = Open("");
    CCTags* list = empty.document->CreateCustomTags();
    CCTag* a = list->InsertTag(-1);
    CCTag* b = list->InsertTag(-1);
    a->CreateRootNode(L"fp", L"fp", L"urn:fp");
    b->CreateRootNode(L"fp", L"fp", L"urn:fp");
    EXPECT_EQ(a->GetFileLoc(), L"Tag_fp.xml");
    EXPECT_EQ(b->GetFileLoc(), L"Tag_fp_0.xml");
}

TEST(CCTags, NewTagSetIsWrittenAndReadBack) {
    Opened opened = Open("");
    CCTags* tags = opened.document->CreateCustomTags();
    CCTag* tag = tags->InsertTag(-1);
    CTagGroupNode* root = tag->CreateRootNode(L"fp", L"fp", L"urn:fp");
    root->SetName(L"fp", L"Invoice");
    // The cast relies on the kind passed in: kSingle yields a CTagSingleNode.
    auto* number = static_cast<CTagSingleNode*>(root->InsertChild(CTagNode::kSingle, -1));
    number->SetName(L"fp", L"No");
    EXPECT_EQ(number->InsertObjectRef(3, 44, -1), 0);
    // Inserted at index 0, so Buyer comes before No although it was created second. The text
    // expected after reading back depends on this order.
    CTagNode* buyer = root->InsertChild(CTagNode::kGroup, 0);
    buyer->SetName(L"fp", L"Buyer");
    // Kinds 0 and 3 are neither single nor group, so no node is made. The root still has two
    // children, at 0 and 1, which is why removing index 2 fails.
    EXPECT_EQ(root->InsertChild(0, 0), nullptr);
    EXPECT_EQ(root->InsertChild(3, 0), nullptr);
    EXPECT_FALSE(root->RemoveChild(2));

    const std::string saved = Save(opened);
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(test::ReadEntry(saved, "Doc_0/Document.xml").find("Tags/CustomTags.xml"), std::string::npos);
    Opened again = OpenBytes(saved);
    CCTags* read = again.document->GetCustomTags();
    ASSERT_TRUE(read && read->GetItemCount() == 1);
    EXPECT_EQ(read->GetItemAt(0)->GetTypeID(), L"fp");
    // Describe prints no node kind, so this does not tell whether the childless Buyer comes back
    // as a group.
    EXPECT_EQ(Describe(read->GetItemAt(0)->GetRootNode()), "(fp:Invoice(fp:Buyer)(fp:No ref=3/44))");
}

TEST(CCTags, EmptyListWritesNoFile) {
    // The list is created but gets no tag set. The save must then write neither the list file nor
    // a reference to it in Document.xml, since such a reference would point at nothing.
    Opened opened = Open("");
    ASSERT_NE(opened.document->CreateCustomTags(), nullptr);
    const std::string saved = Save(opened);
    ASSERT_FALSE(saved.empty());
    EXPECT_FALSE(test::HasEntry(saved, "Doc_0/Tags/CustomTags.xml"));
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Document.xml").find("CustomTags"), std::string::npos);
}

TEST(CCTags, LoadRootFromBufferDerivesOfficeDocType) {
    Opened opened = Open("");
    CCTag* tag = opened.document->CreateCustomTags()->InsertTag(-1);
    const std::string text =
        "<od:OfficeDoc xmlns:od=\"http://www.nits.org.cn/eGovDoc/2013\"><od:Title/></od:OfficeDoc>";
    // A null buffer is refused even with a non-zero size, and malformed XML is refused too.
    // Neither may leave a root behind, or the valid load that follows would be turned down like
    // the repeated one at the end.
    EXPECT_EQ(tag->LoadRootFromBuffer(nullptr, 3), nullptr);
    EXPECT_EQ(tag->LoadRootFromBuffer("<broken", 7), nullptr);
    CTagGroupNode* root = tag->LoadRootFromBuffer(text.data(), text.size());
    ASSERT_NE(root, nullptr);
    // The type and the file name both come from the loaded root; nothing else in the test sets
    // them.
    EXPECT_EQ(tag->GetTypeID(), L"od");
    EXPECT_EQ(tag->GetFileLoc(), L"Tag_OfficeDoc.xml");
    EXPECT_EQ(Describe(root), "(od:OfficeDoc(od:Title))");
    EXPECT_EQ(tag->LoadRootFromBuffer(text.data(), text.size()), nullptr);
}

// ---- writing back ---------------------------------------------------------------------------------

TEST(CCTags, UntouchedSetIsKeptAndChangedSetRegeneratedAtEverySave) {
    const std::string file = std::string("<ofd:R") + kNs + "><ofd:A><ofd:ObjectRef PageRef=\"1\">2</ofd:ObjectRef></ofd:A></ofd:R>";
    Opened opened = OpenWithTagFile(file);
    ASSERT_NE(opened.document->GetCustomTags(), nullptr);
    // This first save happens before any root node is read. The three files can appear in the
    // output only because they were marked to be kept, and they must match byte for byte.
    std::string saved = Save(opened, true);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Tags/Tag_1.xml"), file);
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Tags/s.xsd"), "<xs:schema/>");
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Tags/CustomTags.xml"),
              test::ReadEntry(opened.bytes, "Doc_0/Tags/CustomTags.xml"));

    CTagGroupNode* root = opened.document->GetCustomTags()->GetItemAt(0)->GetRootNode();
    // A name equal to the current one, or an empty one, is not a change. Only a real new name may
    // mark the document.
    root->GetChild(0)->SetName(L"ofd", L"A");  // the same: nothing changes
    EXPECT_FALSE(opened.document->IsModified());
    root->GetChild(0)->SetName(L"ofd", L"");
    EXPECT_FALSE(opened.document->IsModified());
    root->GetChild(0)->SetName(L"ofd", L"Renamed");
    EXPECT_TRUE(opened.document->IsModified());
    // Each round starts again from the original package, which still holds the old Tag_1.xml. If
    // the first save cleared the changed state, the second would bring back the old name, so the
    // change has to outlast a save.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        saved = Save(opened, true);
        const std::string tagFile = test::ReadEntry(saved, "Doc_0/Tags/Tag_1.xml");
        EXPECT_NE(tagFile.find("ofd:Renamed"), std::string::npos) << tagFile;
        // Regenerating the tag file must not cost the set its schema, which itself is unchanged.
        EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Tags/s.xsd"), "<xs:schema/>");
        Opened again = OpenBytes(saved);
        EXPECT_EQ(Describe(again.document->GetCustomTags()->GetItemAt(0)->GetRootNode()),
                  "(ofd:R(ofd:Renamed ref=1/2))");
    }
}

TEST(CCTags, ChangedTreeKeepsItsNamespacesAndSkipsNonElements) {
    Opened opened = OpenWithTagFile(
        "<?xml version=\"1.0\"?>\n"
        "<x:Root xmlns:y=\"urn:y\" xmlns:x=\"urn:x\" version=\"2\"><!-- note --><?app data?>"
        "<x:A><y:B xmlns:z=\"urn:z\"><z:C/></y:B></x:A><x:D>loose text</x:D></x:Root>");
    CCTag* tag = opened.document->GetCustomTags()->GetItemAt(0);
    CTagGroupNode* root = tag->GetRootNode();
    ASSERT_NE(root, nullptr);
    // The comment, the processing instruction and the loose text in x:D make no nodes and leave no
    // mark in the description.
    EXPECT_EQ(Describe(root), "(x:Root version=2(x:A(y:B(z:C)))(x:D))");
    // One rename is enough to have the whole file regenerated, including the branch under x:A that
    // was not touched.
    root->GetChild(1)->SetName(L"x", L"E");
    const std::string saved = Save(opened);
    ASSERT_FALSE(saved.empty());
    const std::string tagFile = test::ReadEntry(saved, "Doc_0/Tags/Tag_1.xml");
    const Declarations declarations = RootDeclarations(tagFile);
    ASSERT_FALSE(declarations.empty()) << tagFile;
    // The root's own declarations keep their source order, y before x. The one for z stood on the
    // nested y:B and is now on the root, after them.
    EXPECT_EQ(declarations, (Declarations{{"y", "urn:y"}, {"x", "urn:x"}, {"z", "urn:z"}})) << tagFile;
    Opened again = OpenBytes(saved);
    EXPECT_EQ(Describe(again.document->GetCustomTags()->GetItemAt(0)->GetRootNode()),
              "(x:Root version=2(x:A(y:B(z:C)))(x:E))");
}

TEST(CCTags, ReferencesInAnotherVocabularyDeclareOfd) {
    // The source never declares ofd, and its ObjectRef belongs to the fp vocabulary. It is still
    // read as a reference, and the regenerated root must declare ofd after fp.
    Opened opened = OpenWithTagFile(
        "<fp:R xmlns:fp=\"urn:fp\"><fp:A><fp:ObjectRef PageRef=\"4\">5</fp:ObjectRef></fp:A></fp:R>");
    CTagGroupNode* root = opened.document->GetCustomTags()->GetItemAt(0)->GetRootNode();
    // Without a change the stored file would simply be carried over, and no new declaration would
    // appear.
    root->SetName(L"fp", L"S");
    const std::string saved = Save(opened);
    const std::string tagFile = test::ReadEntry(saved, "Doc_0/Tags/Tag_1.xml");
    EXPECT_EQ(RootDeclarations(tagFile), (Declarations{{"fp", "urn:fp"}, {"ofd", kOfdUri}})) << tagFile;
    Opened again = OpenBytes(saved);
    EXPECT_EQ(Describe(again.document->GetCustomTags()->GetItemAt(0)->GetRootNode()),
              "(fp:S(fp:A ref=4/5))");
}

TEST(CCTags, ReadNodeAndFromXmlStringReplaceTheSubtree) {
    Opened opened = OpenWithTagFile(std::string("<ofd:R") + kNs + "><ofd:A/></ofd:R>");
    CTagGroupNode* root = opened.document->GetCustomTags()->GetItemAt(0)->GetRootNode();
    CTagNode* child = root->InsertChild(CTagNode::kGroup, -1);
    // Empty and unclosed text are both refused, and the node must still accept valid XML
    // afterwards.
    EXPECT_FALSE(child->FromXmlString(""));
    EXPECT_FALSE(child->FromXmlString("<unclosed"));
    ASSERT_TRUE(child->FromXmlString(
        "<q:G xmlns:q=\"urn:q\"><q:H><q:I/></q:H><q:ObjectData>t</q:ObjectData></q:G>"));
    // The parsed text is gone; the subtree was read at once.
    EXPECT_EQ(Describe(child), "(q:G data=t(q:H(q:I)))");
    // Removing ofd:A moves the new group from index 1 to 0, and its subtree must survive the move
    // intact.
    EXPECT_TRUE(root->RemoveChild(0));
    EXPECT_EQ(Describe(root), "(ofd:R(q:G data=t(q:H(q:I))))");
}

// ---- removal and the document's accessors ---------------------------------------------------------

TEST(CCTags, RemovingDeletesStoredFiles) {
    Opened opened = OpenWithTagFile("<r/>");
    CDocument& document = *opened.document;
    ASSERT_TRUE(document.RemoveCustomTags());
    EXPECT_EQ(document.GetCustomTags(), nullptr);
    // Taken as a copy, so the checks below describe the state before a new list is created.
    const std::set<std::string> deleted = document.GetPartsToDelete();
    // Removing the list must also schedule the files it refers to, the schema included. Otherwise
    // they would stay in the package with nothing pointing at them.
    for (const char* path : {"Doc_0/Tags/CustomTags.xml", "Doc_0/Tags/Tag_1.xml", "Doc_0/Tags/s.xsd"})
        EXPECT_EQ(deleted.count(path), 1u) << path;
    ASSERT_NE(document.CreateCustomTags(), nullptr);
    // The new list uses the same path as the removed one, so that path has to leave the deletion
    // set. If it stayed, the save would be told to delete the file it is about to write.
    EXPECT_EQ(document.GetPartsToDelete().count("Doc_0/Tags/CustomTags.xml"), 0u);
}

TEST(CCTags, SplitFolderWithoutInlineTags) {
    Opened opened = Open("<ofd:CustomTagsDir>TagsDir</ofd:CustomTagsDir>", {{"Doc_0/TagsDir/a.xml", "<a/>"}});
    CDocument& document = *opened.document;
    // A folder entry alone does not count as a tag list, so the two accessors must not be
    // confused.
    EXPECT_EQ(document.GetCustomTags(), nullptr);
    // As with the list, creation returns null while the entry already exists.
    EXPECT_EQ(document.CreateCustomTagsDir(), nullptr);
    ASSERT_TRUE(document.RemoveCustomTagsDir());
    // Removing what is no longer there still counts as success, so callers need not check first.
    EXPECT_TRUE(document.RemoveCustomTagsDir());
    EXPECT_EQ(document.GetCustomTagsDir(), nullptr);
    // The folder has no list naming its content, so the files inside it must be scheduled one by
    // one.
    EXPECT_EQ(document.GetPartsToDelete().count("Doc_0/TagsDir/a.xml"), 1u);
    CCTagsDir* made = document.CreateCustomTagsDir();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLoc(), L"TagsDir");
}

// ---- corpus ------------------------------------------------------------------------------------------

fs::path FindCorpusFile(const std::string& relativeEnd) {
    // The corpus folder is set at build time. When it or the wanted file is missing, an empty path
    // is returned and the test skips itself.
    const fs::path corpus = KR_CORPUS_DIR;
    std::error_code ec;
    if (!fs::exists(corpus, ec)) return {};
    // The error_code forms are used so that an unreadable folder ends the search instead of
    // throwing.
    for (fs::recursive_directory_iterator it(corpus, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string path = it->path().generic_string();
        // The length is compared first because the subtraction is unsigned: a path shorter than
        // the wanted ending would wrap round to a huge offset, and compare would throw. The
        // generic form uses forward slashes, matching the parameters.
        if (path.size() >= relativeEnd.size() &&
            path.compare(path.size() - relativeEnd.size(), relativeEnd.size(), relativeEnd) == 0)
            return it->path();
    }
    return {};
}

std::string FileBytes(const fs::path& path) {
    // Binary mode keeps the bytes as they are, with no line-end conversion.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A private copy of a corpus file that the saves can overwrite, leaving the corpus itself
// untouched. It is deleted when the object goes out of scope, also after a failed ASSERT, which
// returns early.
struct ScratchCopy {
    // The process id in the name keeps test processes running at the same time from sharing one
    // file.
    explicit ScratchCopy(const fs::path& source, const std::string& tag)
        : file(fs::temp_directory_path() /
               ("kr_tags_" + tag + "_" + std::to_string(::getpid()) + ".ofd")) {
        test::CopyForSaving(source, file);
    }
    ~ScratchCopy() {
        std::error_code ec;
        // The error_code form doesn't throw when the file can't be removed, which matters in a
        // destructor.
        fs::remove(file, ec);
    }
    fs::path file;
};

// Two lists of equal length: entry i of each belongs to tag set i, first as described text, then
// as the stored bytes.
struct TreeRecord {
    std::vector<std::string> trees;
    std::vector<std::string> fileBytes;
};

// Opens the file anew, so it shows what is really on disk. It copies everything into strings
// because the parser and its nodes are gone on return. A file that won't open or has no tags gives
// an empty record.
TreeRecord ReadTrees(const fs::path& file) {
    TreeRecord record;
    std::unique_ptr<CParser> parser(CreateParser(file.wstring()));
    CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
    CCTags* tags = document ? document->GetCustomTags() : nullptr;
    if (!tags) return record;
    const std::string bytes = FileBytes(file);
    for (int i = 0; i < tags->GetItemCount(); ++i) {
        record.trees.push_back(Describe(tags->GetItemAt(i)->GetRootNode()));
        record.fileBytes.push_back(test::ReadEntry(bytes, WideToUtf8(tags->GetItemAt(i)->GetFilePath())));
    }
    return record;
}

class TagCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(TagCorpus, TreesLoadAndSurviveSaves) {
    const fs::path source = FindCorpusFile(GetParam());
    if (source.empty()) GTEST_SKIP() << GetParam() << " is not in the corpus";
    ScratchCopy copy(source, "corpus");
    const TreeRecord before = ReadTrees(copy.file);
    ASSERT_FALSE(before.trees.empty());
    // A null root is described as an empty string and a nameless one as "(:)", 3 characters.
    // One-letter prefix and name already give "(a:b)", 5 characters, so this limit demands a real
    // name.
    for (const std::string& tree : before.trees) EXPECT_GT(tree.size(), 4u);

    {   // an untouched save keeps the tag files byte for byte
        std::unique_ptr<CParser> parser(CreateParser(copy.file.wstring()));
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_TRUE(document && document->GetCustomTags());
        // The root is read but not changed, so the save below is tested on a set that has been
        // loaded.
        document->GetCustomTags()->GetItemAt(0)->GetRootNode();
        EXPECT_FALSE(document->IsModified());
        // Nothing was edited, so the document's root part is flagged by hand. That has the
        // document written while the tag sets still count as unchanged.
        document->SetDocRootModified(true);
        ASSERT_TRUE(SavePackageToFile(parser.get(), copy.file.wstring(), SaveOptions{}));
    }
    const TreeRecord kept = ReadTrees(copy.file);
    EXPECT_EQ(kept.trees, before.trees);
    EXPECT_EQ(kept.fileBytes, before.fileBytes);

    {   // a changed tree (renamed and named back) is regenerated as it was
        std::unique_ptr<CParser> parser(CreateParser(copy.file.wstring()));
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        CTagGroupNode* root = document->GetCustomTags()->GetItemAt(0)->GetRootNode();
        ASSERT_NE(root, nullptr);
        const std::wstring prefix = root->GetPrefix();
        const std::wstring name = root->GetName();
        // Two real changes in a row: the set stays marked as changed although it ends with its old
        // name. A single SetName with the current name would be ignored, and the file would not be
        // regenerated.
        root->SetName(prefix, name + L"X");
        root->SetName(prefix, name);
        ASSERT_TRUE(SavePackageToFile(parser.get(), copy.file.wstring(), SaveOptions{}));
    }
    const TreeRecord regenerated = ReadTrees(copy.file);
    // Only the trees are compared this time. Regeneration drops comments and moves namespace
    // declarations, so equal bytes can't be expected.
    EXPECT_EQ(regenerated.trees, before.trees);
}

INSTANTIATE_TEST_SUITE_P(Files, TagCorpus, ::testing::Values("999.ofd", "fapiao-print/sample.ofd"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // the file paths can't serve as test names. The choice goes by index:
                             // a third file would also be called fapiao_sample, and duplicate
                             // names are rejected, so it needs a name of its own.
                             return std::string(info.index == 0 ? "ofdrw_999" : "fapiao_sample");
                         });

}  // namespace
}  // namespace XK
