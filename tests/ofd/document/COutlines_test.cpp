// Outline trees: the tree operations, reading and writing, the document's
// accessors with their part masks, split outline files and the corpus.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CActions.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/COutline.h"
#include "ofd/document/COutlinesDir.h"
#include "ofd/document/CSplitPartDir.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

// Begins with a space so that it can follow a tag name directly.
const char kNs[] = " xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// The root points into document, so it is usable only while this struct is alive. Keep the struct
// in a named variable instead of taking the root from a temporary.
struct Parsed {
    XmlDocumentPtr document;
    XmlNodePtr root = nullptr;
};

Parsed Parse(const std::string& text) {
    Parsed parsed;
    parsed.document.reset(XmlParseMemory(text.data(), text.size()));
    parsed.root = XmlGetRootElement(parsed.document.get());
    return parsed;
}

// Takes over the node and frees it after turning it into text. Pass only detached nodes, such as
// WriteNode returns for a null parent; a node still inside a parsed document would be freed a
// second time with that document. A null node gives an empty string.
std::string Text(XmlNodePtr node) {
    if (!node) return {};
    std::string text = XmlNodeToString(node);
    XmlFreeNode(node);
    return text;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The bytes are kept because Save builds its update context over the original package and not from
// the parser.
struct Opened {
    std::string bytes;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

Opened OpenBytes(const std::string& bytes) {
    Opened opened;
    opened.bytes = bytes;
    opened.parser = test::OpenPackage(bytes);
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    return opened;
}

// The text in documentRest goes into Document.xml as raw markup, so an inline tree or an
// OutlinesLoc element can be supplied. Further parts, such as split outline files, come in through
// extra.
Opened Open(const std::string& documentRest, std::vector<test::PartText> extra = {}) {
    std::vector<test::PartText> parts = {
        {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml",
         test::DocumentXml("<ofd:MaxUnitID>1</ofd:MaxUnitID>", "", documentRest)},
    };
    for (auto& part : extra) parts.push_back(std::move(part));
    return OpenBytes(test::MakePackage(parts));
}

// The document written through an update context over its own package.
std::string Save(Opened& opened, bool keepMarkedOnly = false) {
    CStreamRef package = CreateMemoryStreamCopy(opened.bytes.data(), opened.bytes.size());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(package.Get()));
    CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
    if (!context || !context->SetOutput(output.Get())) return {};
    // In this mode an entry survives only if it is written or marked as kept. The document writes
    // its own parts but not OFD.xml, so that entry is marked by hand; without it the output could
    // not be opened again as a package.
    if (keepMarkedOnly) {
        context->SetKeepUnchanged(true);
        context->SetKeepMarkedOnly(true);
        context->KeepPart(L"OFD.xml", true);
    }
    if (!opened.document->WritePart(context.get()) || !context->Finish()) return {};
    return test::StreamBytes(output.Get());
}

// Reads the entry through a reopened package, so the saved file must also open and yield its
// document. A missing entry gives an empty string, just like a package that does not open.
std::string EntryText(const std::string& zip, const std::string& name) {
    std::unique_ptr<CParser> parser = test::OpenPackage(zip);
    if (!parser) return {};
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    if (!document) return {};
    CStreamRef stream = CStreamRef::Adopt(document->OpenPartEntry(Utf8ToWide(name)));
    return stream ? test::StreamBytes(stream.Get()) : std::string();
}

// A tree as text: title, expanded flag, action count, children.
std::string Describe(const COutline* node) {
    // The inline sample gives "+[Ch 1+a1[1.1-[],],]": the root has no title and is expanded, and
    // "Ch 1" has one action and one collapsed child. A comma follows each child, the last one
    // included. The "a" part appears only when an actions object exists, so an empty list would
    // show as "a0" and none as nothing.
    std::string text = WideToUtf8(node->GetTitle()) + (node->IsExpanded() ? "+" : "-");
    if (node->GetActions()) text += "a" + std::to_string(node->GetActions()->GetCount());
    text += "[";
    for (int i = 0; i < node->GetChildCount(); ++i) text += Describe(node->GetChild(i)) + ",";
    return text + "]";
}

// ---- tree operations ------------------------------------------------------------------------

TEST(COutline, InsertChildPlacesByIndex) {
    COutline root;
    COutline* a = root.InsertChild(-1);
    COutline* b = root.InsertChild(-1);
    COutline* first = root.InsertChild(0);
    // Three children exist by now (first, a, b), so index 3 is one past the end and appends, just
    // as -1 does. GetChild with an index past the end returns null instead.
    COutline* last = root.InsertChild(3);
    COutline* appended = root.InsertChild(-1);
    ASSERT_EQ(root.GetChildCount(), 5);
    EXPECT_EQ(root.GetChild(0), first);
    EXPECT_EQ(root.GetChild(1), a);
    EXPECT_EQ(root.GetChild(2), b);
    EXPECT_EQ(root.GetChild(3), last);
    EXPECT_EQ(root.GetChild(4), appended);
    EXPECT_EQ(root.GetChild(5), nullptr);
    EXPECT_EQ(first->GetParent(), &root);
    EXPECT_EQ(root.GetParent(), nullptr);
    // A new entry starts expanded and with an empty title.
    EXPECT_TRUE(first->IsExpanded());
    EXPECT_TRUE(first->GetTitle().empty());
}

TEST(COutline, InsertZeroOnTwoChildrenGoesFirstTwoAndMinusOneAppend) {
    // With two children, index 2 equals the count and -1 is the append value. Both have to put the
    // new entry at position 2.
    for (int index : {2, -1}) {
        COutline root;
        root.InsertChild(-1);
        root.InsertChild(-1);
        COutline* added = root.InsertChild(index);
        EXPECT_EQ(root.GetChild(2), added) << index;
    }
    COutline root;
    root.InsertChild(-1);
    root.InsertChild(-1);
    // Inserted first: the order in which arguments are evaluated is the
    // compiler's choice.
    COutline* first = root.InsertChild(0);
    EXPECT_EQ(root.GetChild(0), first);
}

TEST(COutline, RemovalsReportBadIndexesAndEmptyNodesWithoutMarking) {
    Opened opened = Open("");
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // The key ties a free-standing tree to the document, which is how the edits below mark the
    // document although it does not hold this root.
    COutline root(document.GetDocumentKey());
    // There is nothing to remove, so the call reports false and leaves both the document and the
    // tree unmarked.
    EXPECT_FALSE(root.RemoveAllChildren());
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(root.IsChanged());
    root.InsertChild(-1)->InsertChild(-1);
    root.InsertChild(-1);
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(document.IsDocRootModified());
    // The child count is a valid index for InsertChild but not for RemoveChild, which needs an
    // existing child.
    EXPECT_FALSE(root.RemoveChild(root.GetChildCount()));
    EXPECT_FALSE(root.RemoveChild(-1));
    EXPECT_EQ(root.GetChildCount(), 2);
    // This child has a child of its own, which goes with it. The count covers direct children only
    // and drops from 2 to 1.
    EXPECT_TRUE(root.RemoveChild(0));
    EXPECT_EQ(root.GetChildCount(), 1);
    EXPECT_TRUE(root.RemoveAllChildren());
    EXPECT_EQ(root.GetChildCount(), 0);
}

TEST(COutline, SetTitleWithSameTextMarksNothing) {
    Opened opened = Open("");
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    COutline root(document.GetDocumentKey());
    Parsed parsed = Parse(std::string("<ofd:Outlines") + kNs +
                          "><ofd:OutlineElem Title=\"one\"/></ofd:Outlines>");
    // ParseNode loads a tree without marking anything, so reading a document does not make it look
    // edited. ReadNode, by contrast, counts as an edit.
    ASSERT_TRUE(root.ParseNode(parsed.root));
    EXPECT_FALSE(document.IsModified());
    COutline* entry = root.GetChild(0);
    entry->SetTitle(L"one");
    // Setting the title it already has is no change. Otherwise a caller that writes back an
    // unedited title would force a save.
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(root.IsChanged());
    entry->SetTitle(L"two");
    EXPECT_TRUE(document.IsModified());
    // The edit was made on the child, but the root is what reports it, so a change anywhere in the
    // tree can be found from the top.
    EXPECT_TRUE(root.IsChanged());
    EXPECT_EQ(entry->GetTitle(), L"two");
}

// ---- reading and writing -----------------------------------------------------------------------

TEST(COutline, ExpandedIsCaseSensitiveCountIsDroppedFirstActionsKept) {
    // "TRUE" is not "true", so A loads as collapsed. The second Actions element is ignored as a
    // whole, which leaves one action and not three. Count is not kept, as the written text shows.
    Parsed parsed = Parse(std::string("<ofd:Outlines") + kNs + " Title=\"root\">" +
                          "<ofd:OutlineElem Title=\"A\" Expanded=\"TRUE\" Count=\"2\">"
                          "<ofd:Actions><ofd:Action><ofd:URI URI=\"first\"/></ofd:Action></ofd:Actions>"
                          "<ofd:Actions><ofd:Action><ofd:URI URI=\"second\"/></ofd:Action>"
                          "<ofd:Action><ofd:URI URI=\"third\"/></ofd:Action></ofd:Actions>"
                          "<ofd:OutlineElem Title=\"A1\" Expanded=\"true\"/>"
                          "</ofd:OutlineElem></ofd:Outlines>");
    COutline root;
    ASSERT_TRUE(root.ParseNode(parsed.root));
    ASSERT_EQ(root.GetChildCount(), 1);
    COutline* entry = root.GetChild(0);
    EXPECT_FALSE(entry->IsExpanded());
    ASSERT_NE(entry->GetActions(), nullptr);
    // Asserted before the cast below, which has no runtime check and relies on the first action
    // being the URI one.
    ASSERT_EQ(entry->GetActions()->GetCount(), 1);
    EXPECT_EQ(static_cast<CActionURI*>(entry->GetActions()->GetAction(0))->GetURI(), L"first");
    EXPECT_TRUE(entry->GetChild(0)->IsExpanded());

    const std::string text = Text(root.WriteNode(nullptr, "Outlines"));
    // The closing bracket is part of the match, so no further attribute can follow Expanded. For A
    // the attribute is written because the entry is collapsed.
    EXPECT_TRUE(Contains(text, "<ofd:OutlineElem Title=\"A\" Expanded=\"false\">")) << text;
    EXPECT_FALSE(Contains(text, "Count")) << text;
    EXPECT_FALSE(Contains(text, "second")) << text;
    EXPECT_FALSE(Contains(text, "root")) << text;  // the root writes no Title
    // A1 is expanded, which is also what a missing attribute means, so Expanded is left out.
    EXPECT_TRUE(Contains(text, "<ofd:OutlineElem Title=\"A1\"/>")) << text;
    // Actions before the child entries.
    EXPECT_LT(text.find("<ofd:Actions>"), text.find("A1")) << text;
}

TEST(COutline, ReadNodeReplacesTheContent) {
    COutline root;
    for (int i = 0; i < 3; ++i) root.InsertChild(-1);
    root.CreateActions();
    // Inserting children and creating actions have marked the tree. Clearing the mark here means
    // that the IsChanged check at the end can only be satisfied by ReadNode.
    root.SetChanged(false);
    Parsed parsed = Parse(std::string("<ofd:Anything") + kNs +
                          "><ofd:OutlineElem Title=\"only\"/></ofd:Anything>");
    // The element name plays no part, as "Anything" is accepted. The three old children and the
    // actions are dropped before the new content is taken in, and nothing is merged.
    ASSERT_TRUE(root.ReadNode(parsed.root));
    EXPECT_EQ(root.GetChildCount(), 1);
    EXPECT_EQ(root.GetChild(1), nullptr);
    EXPECT_EQ(root.GetActions(), nullptr);
    EXPECT_EQ(root.GetChild(0)->GetTitle(), L"only");
    EXPECT_TRUE(root.IsChanged());
    // A null node is reported as failure.
    EXPECT_FALSE(root.ReadNode(nullptr));
}

TEST(COutline, CreateActionsReportsToTheDocumentAndMarksTheTree) {
    Opened opened = Open("");
    ASSERT_NE(opened.document, nullptr);
    COutline root(opened.document->GetDocumentKey());
    COutline* entry = root.InsertChild(-1);
    // InsertChild has marked the tree and the document, so the marks are cleared before the part
    // under test.
    root.SetChanged(false);
    opened.document->SetModified(false);
    opened.document->SetDocRootModified(false);
    CActions* actions = entry->CreateActions();
    ASSERT_NE(actions, nullptr);
    // An entry has at most one actions object. Asking again returns null and does not replace the
    // first.
    EXPECT_EQ(entry->CreateActions(), nullptr);
    // The owner is the document, although the object was created through an outline entry.
    EXPECT_EQ(actions->GetOwner(), opened.document);
    EXPECT_EQ(actions->GetOwnerKind(), 1);
    root.SetChanged(false);
    opened.document->SetModified(false);
    // The action is added through the actions object alone, without touching the outline. The
    // change still has to reach both the root of the tree and the document, or it would be missed
    // on save.
    actions->InsertAction(kActionGoto, -1);
    EXPECT_TRUE(root.IsChanged());
    EXPECT_TRUE(opened.document->IsModified());
}

// ---- the document's accessors -------------------------------------------------------------------

const char kInlineOutlines[] =
    "<ofd:Outlines><ofd:OutlineElem Title=\"Ch 1\"><ofd:Actions><ofd:Action Event=\"CLICK\">"
    "<ofd:Goto><ofd:Dest Type=\"XYZ\" PageID=\"1\" Left=\"1.5\" Top=\"2\" Zoom=\"1\"/></ofd:Goto>"
    "</ofd:Action></ofd:Actions><ofd:OutlineElem Title=\"1.1\" Expanded=\"false\"/>"
    "</ofd:OutlineElem></ofd:Outlines>";

TEST(CDocumentOutlines, InlineTreeLoadsUnmarkedAndSurvivesARewrite) {
    Opened opened = Open(kInlineOutlines);
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // The stored tree blocks both ways of creating outlines, even before GetOutlines has been
    // called for the first time.
    EXPECT_EQ(document.CreateOutlines(), nullptr);
    EXPECT_EQ(document.CreateOutlinesDir(), nullptr);
    COutline* root = document.GetOutlines();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Describe(root), "+[Ch 1+a1[1.1-[],],]");
    EXPECT_FALSE(document.IsModified());
    // Loading on request is not an edit, so neither the modified flag nor the changed mask may
    // move.
    EXPECT_EQ(document.GetChangedMask(), 0u);

    // An unrelated rewrite of Document.xml carries the tree over.
    document.SetDocRootModified(true);
    Opened again = OpenBytes(Save(opened));
    ASSERT_NE(again.document, nullptr);
    ASSERT_NE(again.document->GetOutlines(), nullptr);
    EXPECT_EQ(Describe(again.document->GetOutlines()), Describe(root));

    // An edit is written from the tree.
    root->GetChild(0)->SetTitle(L"Chapter");
    // The save starts again from the original bytes, which still hold "Ch 1", so "Chapter" can
    // only come from the edited tree.
    const std::string saved = Save(opened);
    EXPECT_TRUE(Contains(EntryText(saved, "Doc_0/Document.xml"), "Title=\"Chapter\""));
    Opened edited = OpenBytes(saved);
    ASSERT_NE(edited.document, nullptr);
    // Only the title differs from the first description. The action and the collapsed child have
    // to come through the rewrite.
    EXPECT_EQ(Describe(edited.document->GetOutlines()), "+[Chapter+a1[1.1-[],],]");
}

TEST(CDocumentOutlines, CreateRemoveAndMasks) {
    Opened opened = Open("");
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    EXPECT_EQ(document.GetOutlines(), nullptr);
    // There has never been a tree here, so removal is refused. After the creation below it returns
    // true, even when repeated on a tree that is already gone.
    EXPECT_FALSE(document.RemoveOutlines());
    COutline* root = document.CreateOutlines();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(document.HasPart(kPartOutlines), 1);
    EXPECT_EQ(document.CreateOutlines(), nullptr);
    // An inline tree and a directory of split files exclude each other, so creating one blocks the
    // other.
    EXPECT_EQ(document.CreateOutlinesDir(), nullptr);
    root->InsertChild(-1)->SetTitle(L"new");
    std::string saved = Save(opened);
    EXPECT_TRUE(Contains(EntryText(saved, "Doc_0/Document.xml"), "Title=\"new\""));

    EXPECT_TRUE(document.RemoveOutlines());
    EXPECT_TRUE(document.RemoveOutlines());
    EXPECT_EQ(document.GetOutlines(), nullptr);
    EXPECT_EQ(document.HasPart(kPartOutlines), 0);
    // This save is also built over the original package, which never held outlines. It shows that
    // the removed tree is not written from memory.
    saved = Save(opened);
    EXPECT_FALSE(Contains(EntryText(saved, "Doc_0/Document.xml"), "Outlines"));
}

TEST(CDocumentOutlines, RemovedStoredTreeIsNotWritten) {
    Opened opened = Open(kInlineOutlines);
    ASSERT_NE(opened.document, nullptr);
    // Removed without a call to GetOutlines first. The stored element must be left out of
    // Document.xml even though no accessor has loaded the tree.
    EXPECT_TRUE(opened.document->RemoveOutlines());
    const std::string text = EntryText(Save(opened), "Doc_0/Document.xml");
    EXPECT_FALSE(Contains(text, "Outlines")) << text;
}

// ---- split outlines ---------------------------------------------------------------------------------

std::string OutlineFile(const std::string& title) {
    // Tests compare whole entries with this text to show that a file was left untouched, so it
    // doubles as the expected value. The title is inserted without escaping.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Outlines") + kNs +
           "><ofd:OutlineElem Title=\"" + title + "\"/></ofd:Outlines>";
}

// File 10 is packed before file 2 and also sorts before it as text. Only comparing the numbers
// puts "two" ahead of "ten".
Opened OpenSplit() {
    return Open("<ofd:OutlinesLoc>Outlines</ofd:OutlinesLoc>",
                {{"Doc_0/Outlines/outlines_10.xml", OutlineFile("ten")},
                 {"Doc_0/Outlines/outlines_2.xml", OutlineFile("two")}});
}

TEST(CDocumentOutlines, SplitFilesLoadInNumberOrderUnmarked) {
    Opened opened = OpenSplit();
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // With split files the inline accessor returns null and creating an inline tree is refused, so
    // callers have to go through GetOutlinesDir.
    EXPECT_EQ(document.GetOutlines(), nullptr);
    EXPECT_EQ(document.CreateOutlines(), nullptr);
    COutlinesDir* dir = document.GetOutlinesDir();
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(dir->GetEntryCount(), 2u);
    // The element of a directory entry is the root of that file's tree, so the titled entry is its
    // first child.
    EXPECT_EQ(dir->GetEntry(0)->element->GetChild(0)->GetTitle(), L"two");
    EXPECT_EQ(dir->GetEntry(1)->element->GetChild(0)->GetTitle(), L"ten");
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(dir->GetEntry(0)->element->IsChanged());
}

TEST(CDocumentOutlines, EditToSplitTreeRewritesItsFile) {
    Opened opened = OpenSplit();
    ASSERT_NE(opened.document, nullptr);
    COutlinesDir* dir = opened.document->GetOutlinesDir();
    ASSERT_NE(dir, nullptr);
    // Deep in the tree: the mark reaches the root.
    dir->GetEntry(0)->element->GetChild(0)->InsertChild(-1)->SetTitle(L"deep");
    EXPECT_TRUE(opened.document->IsModified());

    // Keeping only marked entries makes this a strict check: the edited file has to be rewritten
    // and the other one marked as kept, or it would be missing from the output.
    const std::string saved = Save(opened, /*keepMarkedOnly=*/true);
    const std::string two = EntryText(saved, "Doc_0/Outlines/outlines_2.xml");
    EXPECT_TRUE(Contains(two, "Title=\"deep\"")) << two;
    // The untouched file is kept as it was.
    EXPECT_EQ(EntryText(saved, "Doc_0/Outlines/outlines_10.xml"), OutlineFile("ten"));
    // The reference has to remain, since without it the split files could not be found on the next
    // load.
    EXPECT_TRUE(Contains(EntryText(saved, "Doc_0/Document.xml"), "OutlinesLoc"));
}

TEST(CDocumentOutlines, UntouchedSplitFilesSurviveKeepMarkedOnlySave) {
    Opened opened = OpenSplit();
    ASSERT_NE(opened.document, nullptr);
    // Only Document.xml is marked, and GetOutlinesDir is never called. The split files still have
    // to be marked as kept during the save, or this mode would drop them.
    opened.document->SetDocRootModified(true);
    const std::string saved = Save(opened, /*keepMarkedOnly=*/true);
    EXPECT_EQ(EntryText(saved, "Doc_0/Outlines/outlines_2.xml"), OutlineFile("two"));
    EXPECT_EQ(EntryText(saved, "Doc_0/Outlines/outlines_10.xml"), OutlineFile("ten"));
}

// ---- corpus -------------------------------------------------------------------------------------------

fs::path FindCorpusFile(const std::string& name) {
    // The corpus path comes from a macro. If the directory is missing or the file is not found,
    // the result is an empty path, and the corpus tests skip instead of failing.
    const fs::path corpus = KR_CORPUS_DIR;
    std::error_code ec;
    if (!fs::is_directory(corpus, ec)) return {};
    // The search goes through subfolders and returns the first match. Directory order is
    // unspecified, so corpus file names should be unique.
    for (fs::recursive_directory_iterator it(corpus, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().filename() == name) return it->path();
    return {};
}

// The package copied to a temporary file, opened, given a Document.xml
// rewrite and saved over itself with SavePackageToFile; the description of
// the tree before and after reopening.
void CheckOutlinesSurviveSave(const std::string& name, bool expectEntries) {
    const fs::path source = FindCorpusFile(name);
    // GTEST_SKIP and the fatal assertions return from this helper only, so it has to be void, and
    // the tests that use it do nothing after calling it.
    if (source.empty()) GTEST_SKIP() << name << " not in the corpus";
    // The process ID keeps test processes that run at the same time from sharing one copy.
    const fs::path copy =
        fs::temp_directory_path() / ("kr_outl_" + std::to_string(::getpid()) + "_" + name);
    test::CopyForSaving(source, copy);
    std::string before;
    {
        // The parser lives in its own block so that it is destroyed before the saved file is
        // opened again. The earlier state is carried out of the block as text because the tree
        // goes with the parser.
        std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(copy.string())));
        ASSERT_NE(parser, nullptr);
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_NE(document, nullptr);
        COutline* root = document->GetOutlines();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetChildCount() > 0, expectEntries);
        before = Describe(root);
        EXPECT_FALSE(document->IsModified());
        // Requests a rewrite of Document.xml without editing the outlines, so the tree has to be
        // carried over into the new file.
        document->SetDocRootModified(true);
        ASSERT_TRUE(SavePackageToFile(parser.get(), Utf8ToWide(copy.string()), SaveOptions()));
    }
    std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(copy.string())));
    ASSERT_NE(parser, nullptr);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->GetOutlines(), nullptr);
    EXPECT_EQ(Describe(document->GetOutlines()), before);
    std::error_code ec;
    // The error code overload is used so that a failed cleanup does not throw and fail the test.
    fs::remove(copy, ec);
}

TEST(CDocumentOutlines, CorpusZOutlinesWithActionsSurviveSave) {
    CheckOutlinesSurviveSave("z.ofd", true);
}

// Here the outlines element has no entries. The root has to be non-null both before and after the
// save, so an empty tree must not be dropped as if it were absent.
TEST(CDocumentOutlines, CorpusNEmptyOutlinesSurviveSave) {
    CheckOutlinesSurviveSave("n.ofd", false);
}

TEST(CDocumentOutlines, CorpusZTreeWrittenFromObjectsReadsBackEqual) {
    const fs::path source = FindCorpusFile("z.ofd");
    if (source.empty()) GTEST_SKIP() << "z.ofd not in the corpus";
    std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(source.string())));
    ASSERT_NE(parser, nullptr);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    COutline* root = document->GetOutlines();
    ASSERT_NE(root, nullptr);
    // These figures belong to z.ofd itself and have to be updated if that corpus file is replaced.
    // The count also guards the access to child 0 that follows.
    ASSERT_EQ(root->GetChildCount(), 5);
    auto* go = static_cast<CActionGoto*>(root->GetChild(0)->GetActions()->GetAction(0));
    EXPECT_EQ(go->GetDest()->GetPageID(), 10090u);
    EXPECT_EQ(go->GetDest()->GetLeft(), 80.43f);
    // The object's own writing reads back to the same tree and records.
    const std::string written = Text(root->WriteNode(nullptr, "Outlines"));
    Parsed parsed = Parse(written);
    // This tree has no document key and stands apart from the loaded document, so the comparison
    // is between two independent trees.
    COutline back;
    ASSERT_TRUE(back.ParseNode(parsed.root));
    EXPECT_EQ(Describe(&back), Describe(root));
    auto* backGo = static_cast<CActionGoto*>(back.GetChild(0)->GetActions()->GetAction(0));
    // Describe shows only the number of actions, so the destination and the event are compared
    // separately.
    EXPECT_TRUE(backGo->GetDest()->Equals(*go->GetDest()));
    EXPECT_EQ(backGo->GetEvent(), kEventClick);
}

}  // namespace
}  // namespace XK
