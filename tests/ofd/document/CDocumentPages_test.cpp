/*
 * Builds small OFD packages in memory, opens them through CParser and checks how CDocument keeps
 * its lists of pages and template pages. Open and OpenDocument return an Opened that holds the
 * package bytes, the parser and a plain document pointer, so the Opened has to outlive any use of
 * the document. Edits are judged by the order of IDs, the two modified marks and the set of parts
 * queued for deletion. The import tests mostly share one source package and read the copied
 * content XML back to see which IDs were kept and which were drawn anew. Save writes the edited
 * document over a copy of the original bytes, and its result can be opened again like any other
 * package.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/document/CIDMap.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTemplatePage.h"
#include "support/Locale.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// The whole attribute with its quotes, ready to be pasted into a start tag after a space.
const char kNs[] = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// The location goes in unescaped, so it must not contain quotes or other XML special characters.
std::string PageRecord(int id, const std::string& baseLoc) {
    return "<ofd:Page ID=\"" + std::to_string(id) + "\" BaseLoc=\"" + baseLoc + "\"/>";
}

// Keeps the parser alive beside the document pointer, which the struct itself does not free.
// Members are destroyed in reverse order, so the parser goes before bytes. Save needs bytes later
// as the package to update.
struct Opened {
    std::string bytes;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

Opened Open(const std::string& bytes) {
    Opened opened;
    opened.bytes = bytes;
    opened.parser = test::OpenPackage(bytes);
    // A package that does not open leaves document null, so a test can check that one pointer and
    // need not look at the parser.
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    return opened;
}

// One document of the given Document.xml with extra parts.
Opened OpenDocument(const std::string& documentXml, std::vector<test::PartText> parts = {}) {
    // The two basic parts go in front of the caller's, which follow in the order given.
    parts.insert(parts.begin(), {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
                                 {"Doc_0/Document.xml", documentXml}});
    return Open(test::MakePackage(parts));
}

// Document.xml with MaxUnitID and n pages Page_0..Page_{n-1} (IDs 1..n).
std::string PagesDocumentXml(int n, uint32_t maxUnitId = 100) {
    // Only the page records are written; a test that needs page content has to pass the content
    // parts to OpenDocument itself. With the default maximum of 100, the first ID the document
    // draws is 101.
    std::string pages;
    for (int i = 0; i < n; ++i)
        pages += PageRecord(i + 1, "Pages/Page_" + std::to_string(i) + "/Content.xml");
    return test::DocumentXml("<ofd:MaxUnitID>" + std::to_string(maxUnitId) + "</ofd:MaxUnitID>",
                             pages);
}

// Lists the IDs in page order, so one comparison checks both which pages are left and where they
// stand.
std::vector<uint32_t> PageIDs(const CDocument& document) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < document.GetPageCount(); ++i) ids.push_back(document.GetPage(i)->GetID());
    return ids;
}

// Resets both marks between steps; without this, a mark left by an earlier edit would hide that a
// later one did or did not set it.
void ClearMarks(CDocument& document) {
    document.SetModified(false);
    document.SetDocRootModified(false);
}

// True only when both marks are set, since an edit of the page list has to touch the document and
// its root alike. Tests of refused edits look at IsModified alone.
bool Marked(const CDocument& document) {
    return document.IsModified() && document.IsDocRootModified();
}

// Saves the document into a rewrite of its own package; "" on failure.
std::string Save(Opened& opened) {
    // The update context reads from this copy. The stream is declared before the context, so the
    // local reference to it is released after the context is gone.
    CStreamRef package = CreateMemoryStreamCopy(opened.bytes.data(), opened.bytes.size());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(package.Get()));
    CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
    // The output has to be set before anything is written.
    if (!context || !context->SetOutput(output.Get())) return {};
    // WritePart comes first and Finish completes the package; only after both succeed are the
    // output bytes read.
    if (!opened.document->WritePart(context.get()) || !context->Finish()) return {};
    return test::StreamBytes(output.Get());
}

// ---- counters and names -------------------------------------------------------

TEST(CDocumentPages, NewPageNumbersFollowTheHighestRead) {
    // The records use Page_0 to Page_7, so the next free number is 8.
    Opened eight = OpenDocument(PagesDocumentXml(8));
    ASSERT_NE(eight.document, nullptr);
    CPage* page = eight.document->InsertPage(-1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetBaseLoc(), L"Pages/Page_8/Content.xml");

    // With no records both counters start at 0. Pages and template pages count separately: the
    // page has already taken number 0 and the template page still gets 0.
    Opened none = OpenDocument(PagesDocumentXml(0));
    ASSERT_NE(none.document, nullptr);
    page = none.document->InsertPage(-1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetBaseLoc(), L"Pages/Page_0/Content.xml");
    EXPECT_EQ(none.document->InsertTemplatePage(-1)->GetBaseLoc(), L"Temps/Temp_0/Content.xml");

    // The number comes from the highest one read, not from the count of records: 3 and 12 give 13,
    // while two records would give 2. The record with 12 uses an absolute path and the one with 3
    // a lower-case name in another folder.
    Opened templates = OpenDocument(test::DocumentXml(
        "<ofd:MaxUnitID>9</ofd:MaxUnitID>"
        "<ofd:TemplatePage ID=\"2\" BaseLoc=\"Tpls/temp_3/Content.xml\"/>"
        "<ofd:TemplatePage ID=\"3\" BaseLoc=\"/Doc_0/Temps/Temp_12/Content.xml\"/>",
        ""));
    ASSERT_NE(templates.document, nullptr);
    CTemplatePage* added = templates.document->InsertTemplatePage(-1);
    ASSERT_NE(added, nullptr);
    // The new part goes into Temps although one of the records read lies in Tpls.
    EXPECT_EQ(added->GetBaseLoc(), L"Temps/Temp_13/Content.xml");
}

TEST(CDocumentPages, NumbersAreNeverReused) {
    Opened opened = OpenDocument(PagesDocumentXml(0));
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    ASSERT_NE(document.InsertPage(-1), nullptr);
    ASSERT_NE(document.InsertPage(-1), nullptr);
    // Deletes from the back, so index 0 still names the remaining page in the next call.
    ASSERT_TRUE(document.DeletePage(1, true, false));
    ASSERT_TRUE(document.DeletePage(0, true, false));
    // Pages 0 and 1 are gone and the list is empty, yet the new page gets 2: the counter is not
    // worked out again from the pages left.
    EXPECT_EQ(document.InsertPage(-1)->GetBaseLoc(), L"Pages/Page_2/Content.xml");
    ASSERT_NE(document.InsertTemplatePage(-1), nullptr);
    ASSERT_TRUE(document.DeleteAllTemplatePages());
    // The same holds for template pages after the whole list was cleared: number 0 was used once,
    // so 1 follows.
    EXPECT_EQ(document.InsertTemplatePage(-1)->GetBaseLoc(), L"Temps/Temp_1/Content.xml");
}

// ---- insert, delete, move, swap ---------------------------------------------

TEST(CDocumentPages, InsertPlacesAndMarks) {
    Opened opened = OpenDocument(PagesDocumentXml(2));
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    ASSERT_FALSE(document.IsModified());

    // Index -1 means append.
    CPage* appended = document.InsertPage(-1);
    ASSERT_NE(appended, nullptr);
    // The stored maximum is 100, so the page takes 101 and the maximum moves up with it.
    EXPECT_EQ(appended->GetID(), 101u);
    EXPECT_EQ(document.GetMaxUnitID(), 101u);
    EXPECT_TRUE(appended->IsModified());
    // A page made in memory has no stored content waiting to be read.
    EXPECT_FALSE(appended->IsLoadPending());
    EXPECT_EQ(appended->GetDocumentKey(), document.GetDocumentKey());
    EXPECT_TRUE(Marked(document));
    // An index equal to the page count is accepted too and appends, like -1.
    EXPECT_EQ(document.InsertPage(document.GetPageCount())->GetID(), 102u);
    EXPECT_EQ(document.InsertPage(0)->GetID(), 103u);
    EXPECT_EQ(document.InsertPage(1)->GetID(), 104u);
    // Traced: 1, 2, 101 after the append, then 102 at the end, 103 in front, and 104 at index 1,
    // which pushes page 1 to index 2.
    EXPECT_EQ(PageIDs(document), (std::vector<uint32_t>{103, 104, 1, 2, 101, 102}));
    EXPECT_EQ(document.GetPageByID(104), document.GetPage(1));
}

TEST(CDocumentPages, MoveAndSwap) {
    Opened opened = OpenDocument(PagesDocumentXml(4));
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;

    // The first argument is a page ID and the second a target index. Page 3 stands at index 2, so
    // the call succeeds but leaves the marks clear.
    EXPECT_TRUE(document.MovePage(3, 2));  // already there
    EXPECT_FALSE(document.IsModified());
    // The target must be an index that exists, here 0 to 3. The page count itself and -1 are
    // refused, unlike in InsertPage, and so is the unknown ID 99.
    EXPECT_FALSE(document.MovePage(3, 4));
    EXPECT_FALSE(document.MovePage(3, -1));
    EXPECT_FALSE(document.MovePage(99, 0));
    EXPECT_FALSE(document.IsModified());

    // The target counts in the finished list: taking page 1 out leaves 2, 3, 4, and putting it at
    // index 3 makes it the last.
    EXPECT_TRUE(document.MovePage(1, 3));
    EXPECT_EQ(PageIDs(document), (std::vector<uint32_t>{2, 3, 4, 1}));
    EXPECT_TRUE(Marked(document));
    // A move towards the front: page 4 goes from index 2 to 0, and pages 2 and 3 each shift back
    // by one.
    EXPECT_TRUE(document.MovePage(4, 0));
    EXPECT_EQ(PageIDs(document), (std::vector<uint32_t>{4, 2, 3, 1}));

    ClearMarks(document);
    // Swapping a page with itself succeeds and, unlike a move to the same place, sets the marks
    // although the order is unchanged.
    EXPECT_TRUE(document.SwapPages(1, 1));
    EXPECT_TRUE(Marked(document));
    EXPECT_EQ(PageIDs(document), (std::vector<uint32_t>{4, 2, 3, 1}));
    // These are indexes: the outer pages 4 and 1 change places.
    EXPECT_TRUE(document.SwapPages(0, 3));
    EXPECT_EQ(PageIDs(document), (std::vector<uint32_t>{1, 2, 3, 4}));
    // These are IDs: page 2 at index 1 and page 4 at index 3 change places.
    EXPECT_TRUE(document.SwapPagesByID(2, 4));
    EXPECT_EQ(PageIDs(document), (std::vector<uint32_t>{1, 4, 3, 2}));

    // The swaps above set the marks, so they are cleared before checking that refused swaps leave
    // them alone.
    ClearMarks(document);
    EXPECT_FALSE(document.SwapPages(0, 4));
    EXPECT_FALSE(document.SwapPages(-1, 0));
    EXPECT_FALSE(document.SwapPagesByID(2, 99));
    EXPECT_FALSE(document.IsModified());
}

TEST(CDocumentPages, DeletePage) {
    Opened opened = OpenDocument(PagesDocumentXml(3));
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // The first argument is an index, so 3 is one past the last of three pages. Unlike in
    // InsertPage, -1 does not stand for the end.
    EXPECT_FALSE(document.DeletePage(3, true, false));
    EXPECT_FALSE(document.DeletePage(-1, true, false));
    EXPECT_FALSE(document.IsModified());

    // The second argument decides whether the page's part is queued for deletion. With false the
    // page leaves the list and the queue stays empty.
    EXPECT_TRUE(document.DeletePage(0, false, false));  // files kept
    EXPECT_TRUE(Marked(document));
    EXPECT_EQ(document.GetPageByID(1), nullptr);
    EXPECT_TRUE(document.GetPartsToDelete().empty());
    // Index 0 is now page 2, whose record names Page_1, so that is the part queued.
    EXPECT_TRUE(document.DeletePage(0, true, false));
    // Queued paths are full package paths with the document folder and no leading slash, although
    // the record's location was relative. The path comes from the record: this test's package
    // holds no content part for the page.
    EXPECT_EQ(document.GetPartsToDelete(),
              (std::set<std::string>{"Doc_0/Pages/Page_1/Content.xml"}));
    // A page made in memory has no stored part to delete.
    ASSERT_NE(document.InsertPage(-1), nullptr);
    // Index 1 is the new page, standing behind page 3.
    EXPECT_TRUE(document.DeletePage(1, true, false));
    EXPECT_EQ(document.GetPartsToDelete().size(), 1u);
    EXPECT_EQ(PageIDs(document), (std::vector<uint32_t>{3}));
}

// A large page list is read in one walk: 10,000 pages (with other nodes
// between the records) open with their IDs in order, and the last page's
// content loads from its own part.
TEST(CDocumentPages, TenThousandPagesOpen) {
    // Page IDs run from 1000 in steps of 3, up to 30997, so an index cannot pass for an ID. Layer
    // IDs run from 90000 to 99999, and the stored maximum of 200000 lies above both ranges.
    constexpr int kPages = 10000;
    std::string records;
    std::vector<test::PartText> parts;
    for (int i = 0; i < kPages; ++i) {
        records += PageRecord(1000 + i * 3, "Pages/Page_" + std::to_string(i) + "/Content.xml");
        // Puts a comment node and a space after ten of the records, so a reader that counted child
        // nodes instead of page records would go out of step.
        if (i % 1000 == 0) records += "<!-- every thousand pages --> ";
        parts.push_back({"Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml",
                         std::string("<ofd:Page ") + kNs + "><ofd:Content><ofd:Layer ID=\"" +
                             std::to_string(90000 + i) + "\"/></ofd:Content></ofd:Page>"});
    }
    Opened opened = OpenDocument(test::DocumentXml("<ofd:MaxUnitID>200000</ofd:MaxUnitID>", records), parts);
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    ASSERT_EQ(document.GetPageCount(), kPages);
    // ASSERT stops at the first wrong ID, where EXPECT could print thousands of failures.
    for (int i = 0; i < kPages; ++i) ASSERT_EQ(document.GetPage(i)->GetID(), static_cast<uint32_t>(1000 + i * 3));
    CPage* last = document.GetPage(kPages - 1);
    // Looks the last page up by ID and by pointer; both have to agree with its index.
    EXPECT_EQ(document.GetPageByID(1000 + (kPages - 1) * 3), last);
    EXPECT_EQ(document.GetPageIndex(last), kPages - 1);
    ASSERT_EQ(last->GetLayerCount(), 1);
    // The expected layer ID is 99999, which only the last content part holds, so content taken
    // from another page would show.
    EXPECT_EQ(last->GetLayer(0)->GetID(), static_cast<uint32_t>(90000 + kPages - 1));
}

// Page indexes stay right through inserts, moves and deletes; a page read
// with a duplicate ID gives the ID to the next page of that ID when the
// first one goes.
TEST(CDocumentPages, IndexesAndDuplicateIDsAfterEdits) {
    // The first two records share ID 5 and differ only in their location; ID 7 belongs to one
    // page.
    const std::string records = PageRecord(5, "Pages/Page_0/Content.xml") + PageRecord(5, "Pages/Page_1/Content.xml") +
                                PageRecord(7, "Pages/Page_2/Content.xml");
    Opened opened = OpenDocument(test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID>", records));
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    CPage* first = document.GetPage(0);
    CPage* second = document.GetPage(1);
    CPage* third = document.GetPage(2);
    // With a duplicate ID the lookup returns the page that comes first in the list.
    EXPECT_EQ(document.GetPageByID(5), first);
    EXPECT_EQ(document.GetPageIndex(third), 2);
    CPage* inserted = document.InsertPage(0);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(document.GetPageIndex(inserted), 0);
    EXPECT_EQ(document.GetPageIndex(third), 3);
    // The order becomes third, inserted, first, second, so the pages that were in front of the
    // moved one each shift back by one.
    ASSERT_TRUE(document.MovePage(7, 0));
    EXPECT_EQ(document.GetPageIndex(third), 0);
    EXPECT_EQ(document.GetPageIndex(inserted), 1);
    // The index of first is 2 here. Afterwards the list is third, inserted, second, and the
    // pointer first is not used again.
    ASSERT_TRUE(document.DeletePage(document.GetPageIndex(first), false, false));
    // The ID must not vanish from the lookup along with the deleted page, because second still
    // carries it.
    EXPECT_EQ(document.GetPageByID(5), second);
    EXPECT_EQ(document.GetPageIndex(second), 2);
    // A null page gives -1 and not a valid index.
    EXPECT_EQ(document.GetPageIndex(nullptr), -1);
}

TEST(CDocumentPages, TemplatePages) {
    Opened opened = OpenDocument(test::DocumentXml(
        "<ofd:MaxUnitID>10</ofd:MaxUnitID>"
        "<ofd:TemplatePage ID=\"2\" Name=\"a\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>",
        PageRecord(1, "Pages/Page_0/Content.xml") + PageRecord(5, "Pages/Page_1/Content.xml")));
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // Index 1 would be valid among the two pages, but only one template page exists, so the call
    // is refused without setting a mark.
    EXPECT_FALSE(document.DeleteTemplatePage(1));  // the template count, though two pages
    EXPECT_FALSE(document.IsModified());

    // Template pages draw from the same counter as pages: the stored maximum of 10 gives 11.
    CTemplatePage* front = document.InsertTemplatePage(0);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->GetID(), 11u);
    EXPECT_TRUE(front->IsTemplatePage());
    EXPECT_TRUE(front->IsModified());
    EXPECT_EQ(document.GetTemplatePageIndex(front), 0);
    EXPECT_EQ(document.GetTemplatePageIndex(nullptr), -1);
    // The template page that was read has moved from index 0 to 1, and the lookup by ID still
    // finds it.
    EXPECT_EQ(document.GetTemplatePageByID(2), document.GetTemplatePage(1));

    ClearMarks(document);
    // Removes the template page made in memory. It has no stored part, so the queue stays empty.
    EXPECT_TRUE(document.DeleteTemplatePage(0));
    EXPECT_TRUE(Marked(document));
    EXPECT_TRUE(document.GetPartsToDelete().empty());
    // The one left was read from the package, so clearing the list queues its part, named by its
    // full package path.
    EXPECT_TRUE(document.DeleteAllTemplatePages());
    EXPECT_EQ(document.GetTemplatePageCount(), 0);
    EXPECT_EQ(document.GetPartsToDelete(), (std::set<std::string>{"Doc_0/Tpls/Tpl_0/Content.xml"}));

    ClearMarks(document);
    // Clearing an empty list changes nothing: it returns false and sets no mark.
    EXPECT_FALSE(document.DeleteAllTemplatePages());
    EXPECT_FALSE(document.IsModified());
}

TEST(CDocumentPages, ExhaustedIDsInsertNothing) {
    // The stored maximum is one below the largest 32-bit value, so the next number would be
    // 0xFFFFFFFF. That value is not given to a page: both inserts return null.
    Opened opened = OpenDocument(PagesDocumentXml(1, 0xFFFFFFFEu));
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    EXPECT_EQ(document.InsertPage(-1), nullptr);
    EXPECT_EQ(document.InsertTemplatePage(-1), nullptr);
    EXPECT_EQ(document.GetPageCount(), 1);
    EXPECT_EQ(document.GetMaxUnitID(), 0xFFFFFFFFu);  // stays; never wraps to 0
    // The document counts as modified although no page was added; the maximum differs from the one
    // that was read.
    EXPECT_TRUE(document.IsModified());
}

TEST(CDocumentPages, PageArea) {
    Opened opened = OpenDocument(PagesDocumentXml(0));
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // The fields are x, y, width and height in that order, so the width checked below is 3.
    OfdBox box{1, 2, 3, 4};
    document.SetPageArea(kCropBox, box);
    EXPECT_TRUE(Marked(document));
    EXPECT_TRUE(document.HasPageAreaBox(kCropBox));
    // Filled with other values first, so a call that wrote nothing would show as width 9.
    OfdBox out{9, 9, 9, 9};
    EXPECT_EQ(document.GetPageArea(out, kCropBox).width, 3);
    OfdBox untouched{9, 9, 9, 9};
    // For this kind the box is left as it was, so a caller must set the values it wants as a
    // fallback beforehand.
    document.GetPageArea(untouched, 5);
    EXPECT_EQ(untouched.x, 9);
}

// ---- import ----------------------------------------------------------------------

// A source document: template 2 (Name "T", Foreground) referenced by page 1,
// whose content uses font 5, draw parameter 6, a composite unit 7, an
// attachment 8 and its own resource font 30 (in PageRes.xml).
std::string SourcePackage() {
    // A std::string is needed because two plain character arrays cannot be joined with the plus
    // operator.
    const std::string ns = kNs;
    // The stored maximum is 50, so a copy made inside this document draws its IDs from 51 on. Font
    // 5, draw parameter 6, composite unit 7 and attachment 8 are only referred to by the page;
    // font 30 is defined in the page's own resource part. The template's ZOrder in the document
    // differs from the one in the page's reference, which lets a test tell the two apart.
    return test::MakePackage({
        {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml",
         test::DocumentXml("<ofd:MaxUnitID>50</ofd:MaxUnitID>"
                           "<ofd:TemplatePage ID=\"2\" Name=\"T\" ZOrder=\"Foreground\" "
                           "BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>",
                           PageRecord(1, "Pages/Page_0/Content.xml"))},
        {"Doc_0/Tpls/Tpl_0/Content.xml",
         "<ofd:Page " + ns + "><ofd:Content><ofd:Layer ID=\"3\"/></ofd:Content></ofd:Page>"},
        {"Doc_0/Pages/Page_0/Content.xml",
         "<ofd:Page " + ns + "><ofd:Template TemplateID=\"2\" ZOrder=\"Background\"/>"
         "<ofd:PageRes>PageRes.xml</ofd:PageRes>"
         "<ofd:Area><ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox></ofd:Area>"
         "<ofd:Content><ofd:Layer ID=\"10\" DrawParam=\"6\">"
         "<ofd:TextObject ID=\"11\" Font=\"5\" Boundary=\"0 0 1 1\"/>"
         "<ofd:TextObject ID=\"12\" Font=\"30\" Boundary=\"0 0 1 1\"/>"
         "<ofd:PageBlock ID=\"13\"><ofd:CompositeObject ID=\"14\" ResourceID=\"7\" "
         "Boundary=\"0 0 1 1\"/></ofd:PageBlock>"
         "</ofd:Layer></ofd:Content>"
         "<ofd:Actions><ofd:Action Event=\"CLICK\"><ofd:GotoA AttachID=\"8\"/></ofd:Action>"
         "</ofd:Actions></ofd:Page>"},
        {"Doc_0/Pages/Page_0/PageRes.xml",
         "<ofd:Res " + ns + " BaseLoc=\"Res\"><ofd:Fonts><ofd:Font ID=\"30\" FontName=\"A\"/>"
         "</ofd:Fonts></ofd:Res>"},
    });
}

// The attribute of the first element with that local name in the XML text.
std::string AttributeOf(const std::string& xml, const std::string& element,
                        const std::string& attribute) {
    XmlDocumentPtr document(XmlParseMemory(xml.data(), xml.size()));
    // Walks the tree with an explicit stack instead of recursion.
    std::vector<XmlNodePtr> pending{XmlGetRootElement(document.get())};
    while (!pending.empty()) {
        XmlNodePtr node = pending.back();
        pending.erase(pending.end() - 1);
        // Null nodes are skipped, so a null root ends the loop and gives the fallback text at the
        // end.
        if (!node) continue;
        if (XmlGetNodeName(node) == element) {
            std::string value;
            // The first element of that name decides. If it lacks the attribute, the search still
            // ends here and does not go on to a later element.
            XmlGetAttributeA(node, attribute, value);
            return value;
        }
        // Children are pushed last to first, so the first child is popped first and elements are
        // met in document order. Pushed the other way round, the first match could be a later
        // element.
        for (int i = XmlGetChildCount(node) - 1; i >= 0; --i)
            pending.push_back(XmlGetChildAt(node, i));
    }
    return "<none>";
}

TEST(CDocumentImport, ProtocolAnswers) {
    Opened target = OpenDocument(PagesDocumentXml(1));
    Opened source = Open(SourcePackage());
    // Built from the same text as source, so its pages look alike and differ only in the document
    // they belong to.
    Opened third = Open(SourcePackage());
    ASSERT_NE(target.document, nullptr);
    ASSERT_NE(source.document, nullptr);
    ASSERT_NE(third.document, nullptr);
    CDocument& document = *target.document;

    // A null source opens no import.
    EXPECT_EQ(document.BeginImportPages(nullptr), nullptr);
    EXPECT_EQ(document.ImportPage(nullptr, source.document->GetPage(0), -1), -1);  // none open
    EXPECT_EQ(document.EndImportPages(nullptr), -1);

    // Opens a template page import, reported as state 2. Until it ends, a second import cannot
    // begin.
    CSaveContext* templates = document.BeginImportTemplatePages(source.document);
    ASSERT_NE(templates, nullptr);
    EXPECT_EQ(document.GetImportState(), 2);
    EXPECT_EQ(document.BeginImportPages(source.document), nullptr);  // one open already
    // The context is the open one, but it belongs to a template page import. The page calls refuse
    // it with -1, and the refused end leaves the import open for the matching call below.
    EXPECT_EQ(document.ImportPage(templates, source.document->GetPage(0), -1), -1);
    EXPECT_EQ(document.EndImportPages(templates), -1);
    EXPECT_EQ(document.EndImportTemplatePages(templates), 0);

    CSaveContext* pages = document.BeginImportPages(source.document);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(document.ImportPage(pages, nullptr, -1), -1);
    // The page comes from a document other than the import's source, which has its own answer, -2.
    // Equal content does not help.
    EXPECT_EQ(document.ImportPage(pages, third.document->GetPage(0), -1), -2);
    // The mirror case: a template page offered to a page import is refused.
    EXPECT_EQ(document.ImportTemplatePage(pages, source.document->GetTemplatePage(0), L"n",
                                          kZOrderBody, -1),
              -1);
    EXPECT_EQ(document.GetPageCount(), 1);  // nothing inserted by a refusal
    // The refusals above have not spoiled the import, which still takes a proper page.
    EXPECT_EQ(document.ImportPage(pages, source.document->GetPage(0), -1), 0);
    EXPECT_EQ(document.GetPageCount(), 2);
    EXPECT_EQ(document.EndImportPages(pages), 0);
    // State 0 means that no import is open, so the next one may begin.
    EXPECT_EQ(document.GetImportState(), 0);

    // One-shot imports refuse a page of this document.
    EXPECT_FALSE(document.ImportPageFrom(document.GetPage(0), -1));
    EXPECT_FALSE(document.ImportPageFrom(nullptr, -1));
}

TEST(CDocumentImport, SameDocumentKeepsDocumentIDsAndRenumbersPageResources) {
    Opened opened = Open(SourcePackage());
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // The source is the document itself, which BeginImportPages allows and the one-shot
    // ImportPageFrom does not.
    CSaveContext* context = document.BeginImportPages(&document);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(document.ImportPage(context, document.GetPage(0), -1), 0);
    CPage* copy = document.GetPage(1);
    ASSERT_NE(copy, nullptr);
    // The stored maximum is 50, and the page takes its ID before anything in its content does.
    EXPECT_EQ(copy->GetID(), 51u);
    ASSERT_TRUE(copy->HasContentXml());
    const std::string xml = copy->GetContentXml();

    // The template, draw parameter, composite unit and attachment belong to the whole document.
    // The copy lives in the same document, so these references stay valid and keep their numbers.
    EXPECT_EQ(AttributeOf(xml, "Template", "TemplateID"), "2");
    EXPECT_EQ(AttributeOf(xml, "Layer", "DrawParam"), "6");
    EXPECT_EQ(AttributeOf(xml, "CompositeObject", "ResourceID"), "7");
    EXPECT_EQ(AttributeOf(xml, "GotoA", "AttachID"), "8");
    EXPECT_NE(xml.find("0 0 100 100"), std::string::npos);  // Area copied as it is
    // Object IDs drawn anew in document order; the page's own font renumbered.
    EXPECT_EQ(AttributeOf(xml, "Layer", "ID"), "52");
    EXPECT_EQ(AttributeOf(xml, "TextObject", "ID"), "53");
    EXPECT_EQ(AttributeOf(xml, "TextObject", "Font"), "5");
    // The second text object: its ID drawn anew, the page's own font renumbered.
    const size_t second = xml.find("ID=\"54\"");
    ASSERT_NE(second, std::string::npos) << xml;
    // AttributeOf sees only the first text object, so the tag of the second is cut out of the text
    // around its new ID: back to the opening bracket and on to the closing one.
    const size_t tagStart = xml.rfind('<', second);
    const std::string tag = xml.substr(tagStart, xml.find('>', second) - tagStart);
    // The object takes 54 first and its font 55, as the IDs are drawn in the order met.
    EXPECT_NE(tag.find("Font=\"55\""), std::string::npos) << tag;
    EXPECT_EQ(AttributeOf(xml, "PageBlock", "ID"), "56");
    EXPECT_EQ(AttributeOf(xml, "CompositeObject", "ID"), "57");

    CIDMap* map = context->GetIDMap();
    // Font 30 belongs to the page and not to the document, so the copy gets a font ID of its own
    // even here.
    EXPECT_EQ(map->FindPageResourceID(30), 55);
    // No document-wide ID had to change, so the maps of those kinds stay empty.
    for (int kind : {CIDMap::kResource, CIDMap::kDrawParam, CIDMap::kCompositeUnit,
                     CIDMap::kTemplatePage, CIDMap::kAttachment})
        EXPECT_EQ(map->GetSourceIDCount(kind), 0) << kind;
    EXPECT_EQ(map->GetSourcePage(), nullptr);  // only set while a page is copied
    EXPECT_EQ(document.EndImportPages(context), 0);
    EXPECT_EQ(document.GetTemplatePageCount(), 1);  // the template was not copied
}

TEST(CDocumentImport, CrossDocumentCopiesTemplatePagesAndRecordsResources) {
    Opened target = OpenDocument(PagesDocumentXml(1, 200));
    Opened source = Open(SourcePackage());
    ASSERT_NE(target.document, nullptr);
    ASSERT_NE(source.document, nullptr);
    CDocument& document = *target.document;
    CSaveContext* context = document.BeginImportPages(source.document);
    ASSERT_NE(context, nullptr);
    // Index 0 puts the copy in front of the target's own page, which is why the content is read
    // from page 0 below.
    ASSERT_EQ(document.ImportPage(context, source.document->GetPage(0), 0), 0);
    // All numbers come from one counter that starts after 200: page 201, template 202, layer 203,
    // draw parameter 204, first text object 205, font 206, second text object 207, its font 208,
    // page block 209, composite object 210, composite unit 211, attachment 212. The map is read
    // before EndImportPages closes the import.
    CIDMap* map = context->GetIDMap();
    // Recorded in the order met: template, draw parameter, fonts, composite
    // unit, attachment; the page's own font is a page resource.
    EXPECT_EQ(map->FindTemplatePageID(2), 202);  // 201 is the page
    EXPECT_EQ(map->FindDrawParamID(6), 204);     // after the layer's own ID
    EXPECT_EQ(map->FindResourceID(5), 206);
    EXPECT_EQ(map->FindPageResourceID(30), 208);
    EXPECT_EQ(map->FindCompositeUnitID(7), 211);
    EXPECT_EQ(map->FindAttachmentID(8), 212);
    // Only font 5 counts as a document resource; font 30 is kept under the page resources.
    EXPECT_EQ(map->GetSourceIDCount(CIDMap::kResource), 1);

    const std::string xml = document.GetPage(0)->GetContentXml();
    EXPECT_EQ(AttributeOf(xml, "Template", "TemplateID"), "202");
    EXPECT_EQ(AttributeOf(xml, "GotoA", "AttachID"), "212");

    // ImportPage has reserved ID 202 and already written it into the page, but the template page
    // itself is added by EndImportPages. An import that is not ended leaves the page pointing to a
    // template that is not in the list.
    ASSERT_EQ(document.GetTemplatePageCount(), 0);
    EXPECT_EQ(document.EndImportPages(context), 0);
    ASSERT_EQ(document.GetTemplatePageCount(), 1);
    CTemplatePage* copied = document.GetTemplatePage(0);
    EXPECT_EQ(copied->GetID(), 202u);
    EXPECT_EQ(copied->GetName(), L"T");
    // Taken from the source's template record, not from the page's reference to it, which says
    // Background.
    EXPECT_EQ(copied->GetZOrder(), kZOrderForeground);
    // The copy gets a name from the target's own counter, not the source's path under Tpls.
    EXPECT_EQ(copied->GetBaseLoc(), L"Temps/Temp_0/Content.xml");
    // The template's content is copied last, so its layer takes the number after the attachment's
    // 212, and that is the final maximum.
    EXPECT_EQ(AttributeOf(copied->GetContentXml(), "Layer", "ID"), "213");
    EXPECT_EQ(document.GetMaxUnitID(), 213u);
}

// Goto destinations copied with a later page must still find the pages
// imported before it, so the page map spans the whole import.
TEST(CDocumentImport, PageMapSpansTheWholeImport) {
    Opened target = OpenDocument(PagesDocumentXml(1, 200));
    Opened source = Open(SourcePackage());
    ASSERT_NE(target.document, nullptr);
    ASSERT_NE(source.document, nullptr);
    CDocument& document = *target.document;
    CSaveContext* context = document.BeginImportPages(source.document);
    ASSERT_NE(context, nullptr);
    CPage* first = source.document->GetPage(0);
    ASSERT_EQ(document.ImportPage(context, first, 0), 0);
    // Imports the same source page a second time, right behind its first copy.
    ASSERT_EQ(document.ImportPage(context, first, 1), 0);
    const CIDMap* map = context->GetIDMap();
    // The source ID now leads to the second copy, at index 1: a later import of the same page
    // replaces the earlier entry.
    EXPECT_EQ(map->FindPageMapping(first->GetID()), document.GetPage(1)->GetID());
    EXPECT_EQ(document.EndImportPages(context), 0);
}

TEST(CDocumentImport, ImportTemplatePageSetsNameAndZOrder) {
    Opened target = OpenDocument(PagesDocumentXml(0));
    Opened source = Open(SourcePackage());
    ASSERT_NE(target.document, nullptr);
    ASSERT_NE(source.document, nullptr);
    CDocument& document = *target.document;
    CSaveContext* context = document.BeginImportTemplatePages(source.document);
    // The name and order passed in win over the source's T and Foreground.
    ASSERT_EQ(document.ImportTemplatePage(context, source.document->GetTemplatePage(0), L"Mine",
                                          kZOrderBody, -1),
              0);
    EXPECT_EQ(document.EndImportTemplatePages(context), 0);
    ASSERT_EQ(document.GetTemplatePageCount(), 1);
    EXPECT_EQ(document.GetTemplatePage(0)->GetName(), L"Mine");
    EXPECT_EQ(document.GetTemplatePage(0)->GetZOrder(), kZOrderBody);

    // The one-shot call works once the import above has ended. Index 0 puts the new template page
    // in front, so Other is found there.
    EXPECT_TRUE(document.ImportTemplatePageFrom(source.document->GetTemplatePage(0), L"Other",
                                                kZOrderForeground, 0));
    ASSERT_EQ(document.GetTemplatePageCount(), 2);
    EXPECT_EQ(document.GetTemplatePage(0)->GetName(), L"Other");
    // The page's template is copied once more although two copies of it are already here; template
    // pages imported earlier are not matched up with it.
    EXPECT_TRUE(document.ImportPageFrom(source.document->GetPage(0), -1));
    EXPECT_EQ(document.GetPageCount(), 1);
    EXPECT_EQ(document.GetTemplatePageCount(), 3);  // the page's template came along
}

// ---- save and reopen ---------------------------------------------------------------

TEST(CDocumentPages, NewAndImportedPagesSurviveSaveAndReopen) {
    const std::string page0 = "<ofd:Page " + std::string(kNs) +
                              "><ofd:Content><ofd:Layer ID=\"7\"/></ofd:Content></ofd:Page>";
    // Page 1 gets a real content part here, since the whole document is written and opened again.
    Opened opened = OpenDocument(PagesDocumentXml(1), {{"Doc_0/Pages/Page_0/Content.xml", page0}});
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // The new page stands first but takes part number 1, the next after the stored Page_0; the
    // imported page then takes 2. Part numbers follow creation, not position.
    ASSERT_NE(document.InsertPage(0), nullptr);
    Opened source = Open(SourcePackage());
    ASSERT_TRUE(document.ImportPageFrom(source.document->GetPage(0), -1));

    const std::string saved = Save(opened);
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(test::HasEntry(saved, "Doc_0/Pages/Page_1/Content.xml"));
    EXPECT_TRUE(test::HasEntry(saved, "Doc_0/Pages/Page_2/Content.xml"));
    EXPECT_TRUE(test::HasEntry(saved, "Doc_0/Temps/Temp_0/Content.xml"));

    Opened reopened = Open(saved);
    ASSERT_NE(reopened.document, nullptr);
    // The order in the list survives, including the new page in front of the stored one.
    EXPECT_EQ(PageIDs(*reopened.document), (std::vector<uint32_t>{101, 1, 102}));
    EXPECT_EQ(reopened.document->GetTemplatePageCount(), 1);
    EXPECT_EQ(reopened.document->GetMaxUnitID(), document.GetMaxUnitID());
    // Every ID in the package is unique and within MaxUnitID.
    EXPECT_EQ(reopened.document->CalcMaxUsedID(), document.GetMaxUnitID());
    const std::string imported = test::ReadEntry(saved, "Doc_0/Pages/Page_2/Content.xml");
    // The page's reference must name the template page as it is numbered in the saved package, not
    // the source's 2.
    EXPECT_EQ(AttributeOf(imported, "Template", "TemplateID"),
              std::to_string(reopened.document->GetTemplatePage(0)->GetID()));
}

TEST(CDocumentPages, WrittenPartsAreTheSameUnderDecimalCommaLocale) {
    // Opens, edits and saves from scratch on each call, so parsing as well as writing runs under
    // the locale in force at that moment.
    auto build = [] {
        Opened opened = OpenDocument(PagesDocumentXml(1));
        Opened source = Open(SourcePackage());
        opened.document->InsertPage(-1);
        // The fractions have exact binary values, so rounding cannot blur the expected text.
        opened.document->SetPageArea(kCropBox, OfdBox{0.5f, 1.25f, 200.75f, 290});
        opened.document->ImportPageFrom(source.document->GetPage(0), -1);
        const std::string saved = Save(opened);
        std::string parts;
        for (const char* name :
             {"Doc_0/Document.xml", "Doc_0/Pages/Page_1/Content.xml",
              "Doc_0/Pages/Page_2/Content.xml", "Doc_0/Temps/Temp_0/Content.xml"})
            parts += test::ReadEntry(saved, name) + "\n";
        return parts;
    };
    // Built before the locale changes, to serve as the reference.
    const std::string plain = build();
    // Makes sure the output really contains fractions; without them the comparison below could
    // pass and prove nothing.
    EXPECT_NE(plain.find("0.5 1.25 200.75 290"), std::string::npos) << plain;
    // Created before the switch and in scope until the test returns, which covers the skip as
    // well, so later tests do not inherit the changed locale.
    CScopedLocale restore;
    if (!UseDecimalCommaLocale(LC_ALL)) GTEST_SKIP() << "no decimal-comma locale";
    EXPECT_EQ(build(), plain);
}

}  // namespace
}  // namespace XK
