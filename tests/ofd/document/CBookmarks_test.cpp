// Bookmarks: the bookmark and list operations, reading and writing, the
// document's accessors inline and split, change reports, and the corpus.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CBookmark.h"
#include "ofd/document/CBookmarks.h"
#include "ofd/document/CBookmarksDir.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CSplitPartDir.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"
#include "support/Locale.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

// The helpers here share names with those of the attachment tests. The unnamed namespace gives
// each source file its own set, so they do not clash when linked together.
const char kNs[] = " xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// The document owns the tree and root points into it, so root is valid only while this object
// lives.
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

// Takes over the node and frees it, so pass only a detached one, such as WriteNode returns for a
// null parent. A null node gives an empty string.
std::string Text(XmlNodePtr node) {
    if (!node) return {};
    std::string text = XmlNodeToString(node);
    XmlFreeNode(node);
    return text;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The parsed tree is gone when this returns, so the list has to hold its own copies of names and
// destinations. EXPECT is used because a fatal ASSERT works only in functions returning void.
std::unique_ptr<CBookmarks> ReadList(const std::string& inner) {
    Parsed parsed = Parse(std::string("<ofd:Bookmarks") + kNs + ">" + inner + "</ofd:Bookmarks>");
    auto list = CBookmarks::Create();
    EXPECT_TRUE(list->ParseNode(parsed.root));
    return list;
}

// The parser owns the document, so the pointer is valid only while the parser lives.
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

Opened Open(const std::string& documentRest, std::vector<test::PartText> extra = {}) {
    std::vector<test::PartText> parts = {
        {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml",
         test::DocumentXml("<ofd:MaxUnitID>1</ofd:MaxUnitID>", "", documentRest)},
    };
    for (auto& part : extra) parts.push_back(std::move(part));
    return OpenBytes(test::MakePackage(parts));
}

// Can be called repeatedly on one Opened: each call starts from the stored bytes and adds the
// document's current state, so a test can save, edit and save again.
std::string Save(Opened& opened, bool keepMarkedOnly = false) {
    CStreamRef package = CreateMemoryStreamCopy(opened.bytes.data(), opened.bytes.size());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(package.Get()));
    CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
    if (!context || !context->SetOutput(output.Get())) return {};
    if (keepMarkedOnly) {
        context->SetKeepUnchanged(true);
        context->SetKeepMarkedOnly(true);
        // Only the document writes itself here, so the package root has to be marked by hand to
        // stay in the result.
        context->KeepPart(L"OFD.xml", true);
    }
    if (!opened.document->WritePart(context.get()) || !context->Finish()) return {};
    return test::StreamBytes(output.Get());
}

// Reads the entry through a new parser, so a saved package must also open again before its text
// can be compared. Any failure gives an empty string.
std::string EntryText(const std::string& zip, const std::string& name) {
    std::unique_ptr<CParser> parser = test::OpenPackage(zip);
    if (!parser) return {};
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    if (!document) return {};
    CStreamRef stream = CStreamRef::Adopt(document->OpenPartEntry(Utf8ToWide(name)));
    return stream ? test::StreamBytes(stream.Get()) : std::string();
}

// ---- bookmarks and the list ----------------------------------------------------------------

TEST(CBookmarks, NameAttributeInAnyCaseGivesTheName) {
    // Three bookmarks come from four children, since ofd:Other is skipped. In the third, Name and
    // name both match when case is ignored, and the first in document order wins, so the result is
    // "mixed".
    auto list = ReadList(
        "<ofd:Bookmark NAME=\"upper\"/><ofd:Bookmark name=\"lower\"/>"
        "<ofd:Bookmark Other=\"x\" Name=\"mixed\" name=\"second\"/><ofd:Other Name=\"skip\"/>");
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetBookmark(0)->GetName(), L"upper");
    EXPECT_EQ(list->GetBookmark(1)->GetName(), L"lower");
    EXPECT_EQ(list->GetBookmark(2)->GetName(), L"mixed");
    // A bookmark without a Dest child still has a destination object, of type kDestNone, so
    // GetDest can be used without a null check here.
    EXPECT_EQ(list->GetBookmark(0)->GetDest()->GetType(), kDestNone);
    EXPECT_FALSE(list->IsChanged());
}

TEST(CBookmarks, DestTypesReadExactly) {
    auto list = ReadList(
        "<ofd:Bookmark Name=\"v\"><ofd:Dest Type=\"FitV\" PageID=\"4\" Left=\"12\" Top=\"3\"/></ofd:Bookmark>"
        "<ofd:Bookmark Name=\"h\"><ofd:Dest Type=\"fith\" PageID=\"-4\" Top=\"3\"/></ofd:Bookmark>"
        "<ofd:Bookmark Name=\"e\"><ofd:Dest/></ofd:Bookmark>");
    ASSERT_EQ(list->GetCount(), 3);
    const CDest* fitV = list->GetBookmark(0)->GetDest();
    EXPECT_EQ(fitV->GetType(), kDestFitV);
    EXPECT_EQ(fitV->GetLeft(), 12.0f);
    // FitV uses only Left. The stored Top="3" is ignored and stays 0.
    EXPECT_EQ(fitV->GetTop(), 0.0f);
    const CDest* lower = list->GetBookmark(1)->GetDest();
    // Type names are compared exactly, so "fith" is not FitH and falls back to XYZ. That is why
    // Top is kept as 3 here. A negative PageID becomes 0.
    EXPECT_EQ(lower->GetType(), kDestXYZ);
    EXPECT_EQ(lower->GetPageID(), 0u);
    EXPECT_EQ(lower->GetTop(), 3.0f);
    EXPECT_EQ(list->GetBookmark(2)->GetDest()->GetType(), kDestXYZ);

    const std::string text = Text(list->GetBookmark(0)->WriteNode(nullptr, {}));
    EXPECT_TRUE(Contains(text, "<ofd:Dest Type=\"FitV\" PageID=\"4\" Left=\"12\"/>")) << text;
    // The written bookmark is wrapped in a list element again, which supplies both the root that
    // ParseNode expects and the ofd declaration.
    Parsed back = Parse(std::string("<ofd:Bookmarks") + kNs + ">" + text + "</ofd:Bookmarks>");
    CBookmarks again;
    ASSERT_TRUE(again.ParseNode(back.root));
    // fitV still points into the first list, so that list must stay alive for this comparison.
    EXPECT_TRUE(again.GetBookmark(0)->GetDest()->Equals(*fitV));
}

TEST(CBookmarks, WritingNameAlwaysDestOnlyWhenSet) {
    auto list = CBookmarks::Create();
    // An empty list is still written as an element; having no bookmarks is not the same as having
    // no list.
    EXPECT_TRUE(Contains(Text(list->WriteNode(nullptr, {})), "<ofd:Bookmarks/>"));
    auto a = CBookmark::Create();
    a->SetName(L"A");
    list->InsertBookmark(std::move(a), -1);
    list->InsertBookmark(CBookmark::Create(), -1);
    const std::string text = Text(list->WriteNode(nullptr, {}));
    EXPECT_TRUE(Contains(text, "<ofd:Bookmark Name=\"A\"/>")) << text;
    // The name is written even when empty, while a destination of type kDestNone leaves no Dest
    // element at all.
    EXPECT_TRUE(Contains(text, "<ofd:Bookmark Name=\"\"/>")) << text;
    EXPECT_FALSE(Contains(text, "Dest")) << text;
}

TEST(CBookmarks, InsertBookmarkAppendsPastTheEnd) {
    auto list = CBookmarks::Create();
    // A null bookmark is refused with -1, and the count stays as it was.
    EXPECT_EQ(list->InsertBookmark(nullptr, 0), -1);
    for (int i = 0; i < 3; ++i) list->InsertBookmark(CBookmark::Create(), -1);
    CBookmark* formerSecond = list->GetBookmark(1);
    auto seven = CBookmark::Create();
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
    CBookmark* sevenRaw = seven.get();
    // The list has 3 entries, so index 7 is past the end and the bookmark is appended. The result
    // is the real position, 3, not the index asked for.
    EXPECT_EQ(list->InsertBookmark(std::move(seven), 7), 3);
    EXPECT_EQ(list->GetBookmark(3), sevenRaw);
    EXPECT_EQ(sevenRaw->GetOwner(), list.get());
    auto one = CBookmark::Create();
    CBookmark* oneRaw = one.get();
    EXPECT_EQ(list->InsertBookmark(std::move(one), 1), 1);
    EXPECT_EQ(list->GetBookmark(1), oneRaw);
    // Inserting at 1 moves the later entries up by one, so the former second is now at 2.
    EXPECT_EQ(list->GetBookmark(2), formerSecond);
    EXPECT_EQ(list->GetCount(), 5);
    EXPECT_FALSE(list->RemoveBookmark(5));
    EXPECT_TRUE(list->RemoveBookmark(0));
    EXPECT_TRUE(list->RemoveAll());
    // The result tells whether there was anything to remove, so a second call gives false.
    EXPECT_FALSE(list->RemoveAll());
}

TEST(CBookmarks, ChangesReachTheDocumentOnlyThroughAList) {
    Opened opened = Open("");
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // No list holds this bookmark yet, so setting its name has nobody to report to and the
    // document stays unmodified.
    auto loose = CBookmark::Create();
    loose->SetName(L"x");
    CBookmarks list;
    // This list is not the document's own, but the key is enough to route its reports to that
    // document.
    list.SetDocumentKey(document.GetDocumentKey());
    // Emptying an empty list changes nothing and must not mark the document.
    EXPECT_FALSE(list.RemoveAll());
    EXPECT_FALSE(document.IsModified());
    list.InsertBookmark(std::move(loose), -1);
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(document.IsDocRootModified());

    // Cleared before each step, so the next check sees only what that step reported.
    document.SetModified(false);
    CBookmark* held = list.GetBookmark(0);
    held->SetName(L"x");
    // A copy with equal content, so this shows that SetDest compares values and not addresses.
    CDest same = *held->GetDest();
    held->SetDest(same);
    EXPECT_FALSE(document.IsModified());
    CDest other;
    other.Set(kDestFit, {0, 0, 0, 0});
    held->SetDest(other);
    EXPECT_TRUE(document.IsModified());

    // ReadNode is an edit: a different content reports, the same does not.
    document.SetModified(false);
    Parsed same2 = Parse(std::string("<ofd:Bookmark") + kNs +
                         " Name=\"x\"><ofd:Dest Type=\"Fit\" PageID=\"0\"/></ofd:Bookmark>");
    // The result says that the element was read, not that something changed: both calls return
    // true, but only the second marks the document. The first matches what held already contains,
    // name x and a Fit destination with PageID 0.
    EXPECT_TRUE(held->ReadNode(same2.root));
    EXPECT_FALSE(document.IsModified());
    Parsed changed = Parse(std::string("<ofd:Bookmark") + kNs + " Name=\"y\"/>");
    EXPECT_TRUE(held->ReadNode(changed.root));
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(held->GetName(), L"y");
    // Reading replaces the whole content: the new element has no Dest, so the Fit destination set
    // before is gone.
    EXPECT_EQ(held->GetDest()->GetType(), kDestNone);
}

// ---- the document's accessors -----------------------------------------------------------------

TEST(CDocumentBookmarks, ReadingInlineListLeavesDocumentUnmodified) {
    Opened opened = Open(
        "<ofd:Bookmarks><ofd:Bookmark Name=\"b\"><ofd:Dest Type=\"XYZ\" PageID=\"1\" Right=\"3\"/>"
        "</ofd:Bookmark></ofd:Bookmarks>");
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    CBookmarks* list = document.GetBookmarks();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(document.IsDocRootModified());
    // A document has one form of bookmarks at a time, so an inline list blocks both a second list
    // and a split folder.
    EXPECT_EQ(document.CreateBookmarks(), nullptr);
    EXPECT_EQ(document.CreateBookmarksDir(), nullptr);

    // Unchanged, the stored element is carried over as it was.
    document.SetDocRootModified(true);
    // Document.xml was marked as modified just above so that it is written again although the list
    // is unchanged. Right="3" is the mark to look for in the carried-over element.
    std::string text = EntryText(Save(opened), "Doc_0/Document.xml");
    EXPECT_TRUE(Contains(text, "Right=\"3\"")) << text;
    // Changed, it is written from the list.
    list->GetBookmark(0)->SetName(L"renamed");
    text = EntryText(Save(opened), "Doc_0/Document.xml");
    // The tag ends in ">" and not "/>" because the bookmark still has its Dest child after the
    // rename.
    EXPECT_TRUE(Contains(text, "<ofd:Bookmark Name=\"renamed\">")) << text;
    EXPECT_TRUE(Contains(text, "Type=\"XYZ\" PageID=\"1\"")) << text;
}

TEST(CDocumentBookmarks, CreateRemoveAndAnEmptyList) {
    Opened opened = Open("");
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    EXPECT_EQ(document.GetBookmarks(), nullptr);
    // Removing fails when there never was a list. After one was created and removed, further calls
    // succeed, as the two lines below show.
    EXPECT_FALSE(document.RemoveBookmarks());
    CBookmarks* list = document.CreateBookmarks();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(document.HasPart(kPartBookmarks), 1);
    EXPECT_EQ(document.CreateBookmarks(), nullptr);
    EXPECT_EQ(document.CreateBookmarksDir(), nullptr);
    std::string text = EntryText(Save(opened), "Doc_0/Document.xml");
    // A list just created is saved even though it is empty.
    EXPECT_TRUE(Contains(text, "<ofd:Bookmarks/>")) << text;

    EXPECT_TRUE(document.RemoveBookmarks());
    EXPECT_TRUE(document.RemoveBookmarks());
    EXPECT_EQ(document.GetBookmarks(), nullptr);
    text = EntryText(Save(opened), "Doc_0/Document.xml");
    // The bare word also matches BookmarksLoc, so this rules out a reference of either form.
    EXPECT_FALSE(Contains(text, "Bookmarks")) << text;
    EXPECT_NE(document.CreateBookmarks(), nullptr);
}

// The same name gives the same bytes, which lets a test compare a kept file with a second call of
// this function.
std::string BookmarkFile(const std::string& name) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Bookmarks") + kNs +
           "><ofd:Bookmark Name=\"" + name + "\"><ofd:Dest Type=\"Fit\" PageID=\"1\"/>"
           "</ofd:Bookmark></ofd:Bookmarks>";
}

// File 10 is stored before file 2, and plain text order would put it first as well, so only
// sorting by number gives 2 before 10.
Opened OpenSplit() {
    return Open("<ofd:BookmarksLoc>Marks</ofd:BookmarksLoc>",
                {{"Doc_0/Marks/bookmarks_10.xml", BookmarkFile("ten")},
                 {"Doc_0/Marks/bookmarks_2.xml", BookmarkFile("two")}});
}

TEST(CDocumentBookmarks, SplitFolderLoadsInNumberOrderUnmodified) {
    Opened opened = OpenSplit();
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // With a split folder the inline list reads as absent, yet it cannot be created either.
    EXPECT_EQ(document.GetBookmarks(), nullptr);
    EXPECT_EQ(document.CreateBookmarks(), nullptr);
    CBookmarksDir* dir = document.GetBookmarksDir();
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(dir->GetEntryCount(), 2u);
    EXPECT_EQ(dir->GetEntry(0)->fileName, L"bookmarks_2.xml");
    EXPECT_EQ(dir->GetEntry(1)->fileName, L"bookmarks_10.xml");  // the highest number, last
    EXPECT_EQ(dir->GetEntry(0)->element->GetBookmark(0)->GetName(), L"two");
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(document.IsDocRootModified());
}

TEST(CDocumentBookmarks, SplitFilesKeptUnlessEdited) {
    Opened opened = OpenSplit();
    ASSERT_NE(opened.document, nullptr);
    CBookmarksDir* dir = opened.document->GetBookmarksDir();
    ASSERT_NE(dir, nullptr);
    // Only entry 1, the file with number 10, is edited, so the save has one changed and one
    // unchanged file in the same folder.
    dir->GetEntry(1)->element->GetBookmark(0)->SetName(L"TEN");
    const std::string saved = Save(opened, /*keepMarkedOnly=*/true);
    // The whole text is compared, so the unedited file must be carried over byte for byte and not
    // merely with equal content.
    EXPECT_EQ(EntryText(saved, "Doc_0/Marks/bookmarks_2.xml"), BookmarkFile("two"));
    EXPECT_TRUE(Contains(EntryText(saved, "Doc_0/Marks/bookmarks_10.xml"), "Name=\"TEN\""));
    EXPECT_TRUE(Contains(EntryText(saved, "Doc_0/Document.xml"), "<ofd:BookmarksLoc>Marks</ofd:BookmarksLoc>"));
}

TEST(CDocumentBookmarks, NumbersIgnoreTheLocale) {
    // Created before the locale is switched, so that the earlier setting comes back even when the
    // test is skipped.
    CScopedLocale restore;
    if (!UseDecimalCommaLocale(LC_ALL)) GTEST_SKIP() << "no decimal-comma locale";
    // The coordinates are exact in binary, as 100.125 is 100 + 1/8, so the floats can be compared
    // with plain equality. PageID 2.9 is cut to 2, not rounded.
    auto list = ReadList(
        "<ofd:Bookmark Name=\"r\"><ofd:Dest Type=\"FitR\" PageID=\"2.9\" Left=\"1.5\" Top=\"2.25\" "
        "Right=\"100.125\" Bottom=\"0.5\"/></ofd:Bookmark>");
    const CDest* dest = list->GetBookmark(0)->GetDest();
    EXPECT_EQ(dest->GetPageID(), 2u);
    EXPECT_EQ(dest->GetLeft(), 1.5f);
    EXPECT_EQ(dest->GetRight(), 100.125f);
    const std::string text = Text(list->WriteNode(nullptr, {}));
    // The dots must come back on writing as well, since a comma would make the numbers unreadable
    // elsewhere.
    EXPECT_TRUE(Contains(text, "Left=\"1.5\" Top=\"2.25\" Right=\"100.125\" Bottom=\"0.5\"")) << text;
}

// ---- corpus ---------------------------------------------------------------------------------------

fs::path FindCorpusFile(const std::string& name) {
    const fs::path corpus = KR_CORPUS_DIR;
    std::error_code ec;
    // Without a corpus folder the result is an empty path, and the test is skipped.
    if (!fs::is_directory(corpus, ec)) return {};
    // Here the whole file name must match, and the first hit in directory order is used. Errors
    // end the loop through ec.
    for (fs::recursive_directory_iterator it(corpus, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().filename() == name) return it->path();
    return {};
}

TEST(CDocumentBookmarks, CorpusPage5OpensUnmodified) {
    const fs::path path = FindCorpusFile("Page5.ofd");
    if (path.empty()) GTEST_SKIP() << "Page5.ofd not in the corpus";
    std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(path.string())));
    ASSERT_NE(parser, nullptr);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    CBookmarks* list = document->GetBookmarks();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    // A Dest without Left or Top reads as XYZ at 0, 0.
    const CDest* dest = list->GetBookmark(0)->GetDest();
    EXPECT_EQ(dest->GetType(), kDestXYZ);
    EXPECT_EQ(dest->GetPageID(), 1u);
    EXPECT_EQ(dest->GetLeft(), 0.0f);
    EXPECT_EQ(dest->GetTop(), 0.0f);
    // A real file must read as cleanly as the built ones: using defaults for the missing Left and
    // Top is not an edit and sets no flag.
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(document->IsDocRootModified());
    EXPECT_FALSE(list->IsChanged());
}

}  // namespace
}  // namespace XK
