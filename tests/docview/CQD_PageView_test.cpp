// The OFD page view: device and page mapping at every quarter turn, the
// page's text records and selection, the marks laid over the page, loading
// and letting go of page data as pages scroll, the annotation lists and
// hit tests, creating and deleting annotations and page objects, and the
// page's open actions.
#include "docview/CQD_PageView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "ofd/document/CAnnots.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CDest.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/document/CAction.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/render/CTextSearch.h"
#include "tests/docview/PageViewFixture.h"

namespace {

using namespace pageviewtest;
using XK::test::BodyLayer;
using XK::test::Code;
using XK::test::TextObj;

// Builds the page's Area element in millimetres. With rotate at 0 the Rotate element is left out
// altogether, so the default page declares no turn rather than a turn of 0.
std::string Area(int rotate = 0, const std::string& box = "0 0 100 100") {
    return "<ofd:Area><ofd:PhysicalBox>" + box + "</ofd:PhysicalBox>" +
           (rotate ? "<ofd:Rotate>" + std::to_string(rotate) + "</ofd:Rotate>" : "") + "</ofd:Area>";
}

std::string Content(const std::string& layers) { return "<ofd:Content>" + layers + "</ofd:Content>"; }

// A black square of side mm at (x, y).
std::string Square(int id, float x, float y, float side) {
    // Path coordinates count from the Boundary's corner, not from the page, so the figure runs
    // from 0 0 to side side whatever x and y are. Square(901, 50, 50, 1) thus covers 50..51 mm
    // both ways.
    return "<ofd:PathObject ID=\"" + std::to_string(id) + "\" Boundary=\"" + std::to_string(x) + " " +
           std::to_string(y) + " " + std::to_string(side) + " " + std::to_string(side) +
           "\" Fill=\"true\" Stroke=\"false\"><ofd:FillColor Value=\"0 0 0\"/><ofd:AbbreviatedData>M 0 0 L " +
           std::to_string(side) + " 0 L " + std::to_string(side) + " " + std::to_string(side) + " L 0 " +
           std::to_string(side) + " C</ofd:AbbreviatedData></ofd:PathObject>";
}

// Mean of the three colour channels, 0 for black and 255 for white. Alpha is ignored, so a fully
// transparent black pixel counts as black too.
uint32_t Gray(uint32_t argb) { return ((argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF)) / 3; }

// ---- mapping --------------------------------------------------------------------------------

TEST(PageViewMapping, QuarterTurnsAndARotatedPage) {
    // Each of the eight combinations gets its own rig, so no scroll position or loaded page
    // carries over from one turn to the next.
    for (int pageRotate : {0, 90}) {
        for (int viewRotation : {0, 90, 180, 270}) {
            SCOPED_TRACE("page " + std::to_string(pageRotate) + " view " + std::to_string(viewRotation));
            PageViewRig rig;
            ASSERT_TRUE(rig.Open({Area(pageRotate) + Content(BodyLayer(Square(901, 50, 50, 1)))}));
            rig.Start(viewRotation, 1.5f);
            CQD_PageView& view = rig.Page(0);

            // Device and page points round-trip.
            const XK::CFX_RectF rect = view.GetPageRect();
            // The y offset differs from the x offset (3 gives 8, 100 gives 57, 200 gives 107), so
            // swapped axes would not cancel out. At zoom 1.5 and 96 dpi the 100 mm page is about
            // 567 px wide, which keeps all three points on it.
            for (int dx : {3, 100, 200}) {
                const int x = static_cast<int>(rect.left) + dx;
                const int y = static_cast<int>(rect.top) + dx / 2 + 7;
                const QPointF page = view.DevicePointToPage(x, y);
                const QPointF back = view.PagePointToDevice(static_cast<float>(page.x()), static_cast<float>(page.y()));
                EXPECT_NEAR(back.x(), x, 0.5);
                EXPECT_NEAR(back.y(), y, 0.5);
            }

            // Rounding of device rectangles, and right - left + 1 back.
            XK::CFX_Matrix inverse;
            // The device rectangle is chosen first and taken back to page space through the
            // inverse matrix, so the same pixel fractions reach PageRectToDevice at every
            // rotation.
            ASSERT_TRUE(view.GetDisplayMatrix().GetInverse(inverse));
            const XK::CFX_RectF device{rect.left + 3.5f, rect.top + 7.5f, 10.4f, 5.2f};
            const QRect rounded = view.PageRectToDevice(inverse.TransformRect(device));
            // From the page's corner the rectangle runs from 3.5 to 13.9 across and from 7.5 to
            // 12.7 down. Left 3.5 rounds to 4 and top 7.5 to 8. QRect's right and bottom name the
            // last pixel inside, so the edges 14 and 13 come out as 13 and 12.
            EXPECT_EQ(rounded.left(), static_cast<int>(rect.left) + 4);
            EXPECT_EQ(rounded.right(), static_cast<int>(rect.left) + 13);
            EXPECT_EQ(rounded.top(), static_cast<int>(rect.top) + 8);
            EXPECT_EQ(rounded.bottom(), static_cast<int>(rect.top) + 12);
            // DeviceRectToPage takes inclusive right and bottom pixels, so it has to add one: 13 -
            // 4 + 1 = 10 px wide and 12 - 8 + 1 = 5 px high, the sizes checked below.
            const XK::CFX_RectF page = view.DeviceRectToPage(rounded.left(), rounded.top(), rounded.right(),
                                                             rounded.bottom());
            const XK::CFX_RectF again = view.GetDisplayMatrix().TransformRect(page);
            EXPECT_NEAR(again.width, 10, 0.01);
            EXPECT_NEAR(again.height, 5, 0.01);

            // The 1 mm square at (50, 50) is drawn where the mapping says.
            const XK::CFX_DIBitmap* bitmap = rig.engine->GetBitmap();
            ASSERT_NE(bitmap, nullptr);
            // The square lies just past the page's centre at (50, 50). A mapping that is off by a
            // half turn would look at 49.5 mm instead of 50.5 and find white paper, so the dark
            // pixel also proves the direction of the turn.
            const QPointF inside = view.PagePointToDevice(50.5f, 50.5f);
            const QPointF outside = view.PagePointToDevice(47.0f, 47.0f);
            // The limits 60 and 200 leave room for softened edges and still keep black and white
            // far apart.
            EXPECT_LT(Gray(bitmap->GetPixel(static_cast<int>(inside.x()), static_cast<int>(inside.y()))), 60u);
            EXPECT_GT(Gray(bitmap->GetPixel(static_cast<int>(outside.x()), static_cast<int>(outside.y()))), 200u);
        }
    }
}

TEST(PageViewMapping, VisibleAreaAndViewQueries) {
    PageViewRig rig;
    ASSERT_TRUE(rig.Open({Area(), Area()}));
    // At zoom 1 a page is about 378 px each way, more than the 300 by 200 view, so the first page
    // fills the height and the second starts out of sight.
    rig.Start(0, 1.0f, 300, 200);
    CQD_PageView& view = rig.Page(0);
    EXPECT_TRUE(view.IsVisible());
    EXPECT_FALSE(rig.Page(1).IsVisible());
    XK::CFX_RectF area;
    view.GetVisibleArea(area);
    const XK::CFX_RectF rect = view.GetPageRect();
    // The visible part begins at the page's own edge or at the view's edge, whichever comes later.
    // The larger of 0 and the page's left covers both cases.
    const QPointF topLeft = view.DevicePointToPage(std::max(0, static_cast<int>(rect.left)), 0);
    EXPECT_NEAR(area.left, topLeft.x(), 0.01);
    EXPECT_NEAR(area.top, 0, 0.01);
    // Counts the pixels from the page's top to the bottom of the 200 px view and turns them into
    // millimetres with 25.4 / 96. A page starting at the very top would show about 52.9 mm.
    EXPECT_NEAR(area.height, (200 - std::max(0, static_cast<int>(rect.top))) * 25.4 / 96, 0.5);
    // A page out of view leaves the output alone.
    XK::CFX_RectF untouched{1, 2, 3, 4};
    // The rectangle is filled with known values beforehand. A caller who needs to tell "nothing
    // visible" from a result has to ask IsVisible or preset the output the same way.
    rig.Page(1).GetVisibleArea(untouched);
    EXPECT_FLOAT_EQ(untouched.left, 1);
    EXPECT_FLOAT_EQ(untouched.height, 4);

    // Both calls are handed on to the display view. The page view adds its own page index, 0 here,
    // to the scroll, while the drag passes its points on unchanged.
    view.ScrollToPoint(10, 20);
    view.DragScroll({5, 6}, {7, 8});
    ASSERT_EQ(rig.view->scrolls.size(), 1u);
    EXPECT_EQ(std::get<0>(rig.view->scrolls[0]), 0);
    EXPECT_FLOAT_EQ(std::get<2>(rig.view->scrolls[0]), 20);
    ASSERT_EQ(rig.view->drags.size(), 1u);
    EXPECT_EQ(rig.view->drags[0].first, QPoint(5, 6));
    EXPECT_EQ(view.GetZoom(), 1.0f);
    EXPECT_EQ(view.GetDisplayView(), rig.view.get());
}

// ---- overlays -------------------------------------------------------------------------------

TEST(PageViewOverlays, HighlightAndCoverupRectangles) {
    PageViewRig rig;
    ASSERT_TRUE(rig.Open({Area()}));
    CQD_PageView& view = rig.Page(0);
    view.AddHighlightRects(1, 2, 3, 4);
    // Equal rectangles are not merged: adding the same one twice stores two entries, and each
    // needs its own removal.
    view.AddHighlightRects(1, 2, 3, 4);
    // The next float above 4. Removal compares the four values exactly, so even this smallest
    // possible difference matches nothing and both entries stay.
    const float off = std::nextafter(4.0f, 5.0f);
    view.RemoveHighlightRect(1, 2, 3, off);
    EXPECT_EQ(view.GetHighlightRects().size(), 2u);
    // Removes one of the two equal entries, not both.
    view.RemoveHighlightRect(1, 2, 3, 4);
    EXPECT_EQ(view.GetHighlightRects().size(), 1u);
    view.ClearHighlightRects();
    EXPECT_TRUE(view.GetHighlightRects().empty());

    view.AddCoverupRect({1, 1, 5, 5});
    view.AddCoverupRect({2, 2, 5, 5});
    view.AddCoverupRect({3, 3, 5, 5});
    std::vector<XK::CFX_RectF> copy = view.GetCoverupRects();
    copy.clear();
    ASSERT_EQ(view.GetCoverupRects().size(), 3u);
    // Removal goes by index and closes the gap. After index 1 is gone the list holds the
    // rectangles at 1 and 3, so index 2 is past the end and, like -1, changes nothing.
    view.RemoveCoverupRect(1);
    view.RemoveCoverupRect(2);
    view.RemoveCoverupRect(-1);
    ASSERT_EQ(view.GetCoverupRects().size(), 2u);
    EXPECT_FLOAT_EQ(view.GetCoverupRects()[0].left, 1);
    EXPECT_FLOAT_EQ(view.GetCoverupRects()[1].left, 3);
    // Coverup rectangles do not belong to the loaded page data. ReleaseAll leaves them in place,
    // and ClearCoverupRects is what empties the list.
    view.ReleaseAll();
    EXPECT_EQ(view.GetCoverupRects().size(), 2u);
    view.ClearCoverupRects();
    EXPECT_TRUE(view.GetCoverupRects().empty());
}

// ---- visibility -----------------------------------------------------------------------------

struct TwentyPages : PageViewRig {
    // Twenty pages with one text object each, "ABC", which gives three text records per page. The
    // 300 px view is lower than a page of about 378 px, so a page scrolled to its top fills it
    // alone.
    TwentyPages() {
        std::vector<std::string> pages;
        for (int i = 0; i < 20; ++i)
            pages.push_back(Area() + Content(BodyLayer(TextObj(500 + i, Code("ABC", "10", "20")))));
        EXPECT_TRUE(Open(pages));
        Start(0, 1.0f, 400, 300);
    }
    void ShowOnly(int index) {
        // The bitmap is requested and dropped: it makes sure the scroll has been drawn before a
        // test looks at what the pages hold.
        engine->ScrollToPagePoint(index, 1.0f, 0, 0, true);
        engine->GetBitmap();
    }
    bool HasContent(int index) {
        // Asks the document's page for its loaded mask instead of going through the page view,
        // whose GetSdkPage brings released content back and would change the answer.
        XK::CPage* page = document->GetSdkDocument()->GetPage(index);
        return (page->GetLoadedMask() & XK::kPageLoadedContent) != 0;
    }
};

// Follows page 10 through being shown, hidden next to the shown page, and hidden three pages away.
// Text records and page content are checked together, since both are let go at the same step.
TEST(PageViewVisibility, NeighboursKeepAPageAndThreeHiddenPagesLetItGo) {
    TwentyPages rig;
    rig.ShowOnly(10);
    ASSERT_TRUE(rig.Page(10).IsVisible());
    EXPECT_EQ(rig.Page(10).GetTextRecords().size(), 3u);
    EXPECT_TRUE(rig.Page(10).AreAnnotsLoaded());
    // A second reference to the page's text data. It keeps the data alive for the search below,
    // and while it exists a newly made object cannot get the same address, so comparing pointers
    // later is meaningful.
    std::shared_ptr<XK::CDataManager> held = rig.Page(10).GetTextData();
    XK::CTextSearch search(held);
    ASSERT_EQ(search.SetPattern(0, L"BC"), 0);

    // Page 10 is now hidden but next to the shown page, which is enough for it to keep its records
    // and its content.
    rig.ShowOnly(11);
    ASSERT_FALSE(rig.Page(10).IsVisible());
    EXPECT_EQ(rig.Page(10).GetTextRecords().size(), 3u);
    EXPECT_TRUE(rig.HasContent(10));

    // Three pages away from the shown one, page 10 gives up its records and its content.
    rig.ShowOnly(13);
    EXPECT_TRUE(rig.Page(10).GetTextRecords().empty());
    EXPECT_FALSE(rig.HasContent(10));
    EXPECT_NE(rig.Page(10).GetTextData(), held);  // the view's reference went; a new one is made
    // The search still works after the page has let go, because it runs on the data it was given
    // and not on the page view.
    EXPECT_EQ(search.FindNext(), 1);

    // Shown again, it builds everything anew.
    rig.ShowOnly(10);
    EXPECT_EQ(rig.Page(10).GetTextRecords().size(), 3u);
}

TEST(PageViewVisibility, PagesThatKeepTheirContent) {
    TwentyPages rig;
    CQD_OFD_Document& document = *rig.document;
    // Page 3 modified, 5 kept loaded, 7 holds the current page object, 9
    // has a selected page object that is not current.
    rig.document->GetSdkDocument()->GetPage(3)->SetModifiedFlag(true);
    // Four different grounds for keeping a page are set up here, and only the first three turn out
    // to hold: the modified flag, the keep flag and the current page object. Being merely selected
    // does not protect the object on page 9.
    rig.Page(5).SetKeepPageLoaded(true);
    XK::CGraphicObject* object7 = rig.Page(7).GetSdkPage()->GetLayer(0)->GetObject(0);
    IQD_PageObject* current = rig.Page(7).CreatePageObject(object7);
    ASSERT_NE(current, nullptr);
    document.SetCurrentPageObject(current);
    IQD_PageObject* selected = rig.Page(9).CreatePageObject(rig.Page(9).GetSdkPage()->GetLayer(0)->GetObject(0));
    document.AddSelectedPageObject(selected);
    EXPECT_TRUE(selected->IsSelected());
    EXPECT_EQ(rig.Page(9).GetPageObjectLayerIndex(selected), 0);
    // Visits each page of interest once, so that all of them have been loaded and shown before the
    // last scroll decides which ones let go.
    for (int index : {19, 3, 5, 7, 9, 12}) rig.ShowOnly(index);

    rig.ShowOnly(16);
    // Pages 0 and 19, the first and the last, keep their content and records although neither is
    // next to page 16. Pages 3, 5 and 7 stay for the grounds set up above.
    for (int index : {0, 19, 3, 5, 7}) EXPECT_TRUE(rig.HasContent(index)) << index;
    EXPECT_EQ(rig.Page(0).GetTextRecords().size(), 3u);
    EXPECT_EQ(rig.Page(19).GetTextRecords().size(), 3u);
    EXPECT_FALSE(rig.HasContent(9));
    EXPECT_FALSE(rig.HasContent(12));
    // When page 9 lets go, its page object leaves the selection and is deleted, so the document
    // holds no pointer to it. The pointer named selected must not be used from here on.
    EXPECT_EQ(document.GetSelectedPageObjectCount(), 0);
    EXPECT_EQ(rig.objects.deleted, 1);
    // The one deletion was page 9's. Page 7's object is still current and still in its page view's
    // list.
    EXPECT_EQ(document.GetCurrentPageObject(), current);
    std::vector<IQD_PageObject*> kept;
    rig.Page(7).GetPageObjects(kept);
    EXPECT_EQ(kept.size(), 1u);
}

TEST(PageViewVisibility, ReleasePageDataHonoursTheKeepFlag) {
    TwentyPages rig;
    rig.ShowOnly(5);
    CQD_PageView& view = rig.Page(5);
    // Holding the old data keeps its address taken, so a different pointer from GetTextData proves
    // that a new object was made.
    std::shared_ptr<XK::CDataManager> data = view.GetTextData();
    view.SetKeepPageLoaded(true);
    // With the keep flag set the page content stays, yet the view's reference to the text data is
    // dropped all the same.
    view.ReleasePageData();
    EXPECT_TRUE(rig.HasContent(5));
    EXPECT_NE(view.GetTextData(), data);  // the reference goes in every case
    view.SetKeepPageLoaded(false);
    // The same call with the flag cleared now releases the content as well.
    view.ReleasePageData();
    EXPECT_FALSE(rig.HasContent(5));
    // The page view's page comes back with its content when asked.
    EXPECT_NE(view.GetSdkPage(), nullptr);
    // The page view does not resolve the destination itself. It hands it to the display view,
    // which counts one call.
    XK::CDest dest;
    view.GoToOfdDest(dest);
    EXPECT_EQ(rig.view->dests, 1);
}

// ---- annotations ----------------------------------------------------------------------------

const std::string kNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// One annotation element with nothing drawn in its appearance, since the lists and hit tests need
// only type, subtype and Boundary. An empty subtype argument leaves the attribute out.
std::string Annot(int id, const std::string& type, const std::string& subtype, const std::string& boundary) {
    return "<ofd:Annot ID=\"" + std::to_string(id) + "\" Type=\"" + type + "\"" +
           (subtype.empty() ? "" : " Subtype=\"" + subtype + "\"") + "><ofd:Appearance Boundary=\"" + boundary +
           "\"/></ofd:Annot>";
}

// One page whose annotation file holds annots.
bool OpenAnnotated(PageViewRig& rig, const std::string& annots, const std::string& page = Area()) {
    // Three pieces have to agree: the document points at Annotations.xml, that file ties page ID 1
    // to Page_0/Annotation.xml, and the path there counts from the Annots folder. PageID must be
    // the ID that Open gives to its first page.
    return rig.Open({page},
                    {{"Doc_0/Annots/Annotations.xml",
                      "<ofd:Annotations " + kNs +
                          "><ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml</ofd:FileLoc></ofd:Page>"
                          "</ofd:Annotations>"},
                     {"Doc_0/Annots/Page_0/Annotation.xml", "<ofd:PageAnnot " + kNs + ">" + annots + "</ofd:PageAnnot>"}},
                    "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>");
}

// Reduces a list to IDs in list order, so one comparison checks both which annotations are present
// and how they are ordered. The overload below does the same for annotation objects, through the
// SDK annotation behind each.
std::vector<uint32_t> Ids(const std::vector<XK::CAnnot*>& annots) {
    std::vector<uint32_t> ids;
    for (XK::CAnnot* annot : annots) ids.push_back(annot->GetID());
    return ids;
}

std::vector<uint32_t> Ids(const std::vector<IQD_Annot*>& objects) {
    std::vector<uint32_t> ids;
    for (IQD_Annot* object : objects) ids.push_back(object->GetXKAnnot()->GetID());
    return ids;
}

// The annotations of the list tests, each with its own ID so that a list shows which kinds it
// took. Annotation 63 covers the whole page, and 66 (40..60 mm) and 67 (50..70 mm) overlap between
// 50 and 60 for the hit tests.
const std::string kMixedAnnots = Annot(60, "Link", "Link", "10 10 5 5") + Annot(61, "Path", "CoverBox", "20 10 5 5") +
                                 Annot(62, "Path", "FAAction", "30 10 5 5") +
                                 Annot(63, "Watermark", "", "0 0 100 100") +
                                 Annot(64, "Stamp", "SignatureInFile", "40 10 5 5") +
                                 Annot(65, "Highlight", "", "80 80 10 10") +
                                 Annot(66, "Path", "Square", "40 40 20 20") + Annot(67, "Path", "Square", "50 50 20 20");

// The page view sorts annotations into two lists: those with an annotation object and those kept
// as plain SDK annotations. Neither is filled until the page is first shown.
TEST(PageViewAnnots, ListsLoadOnFirstShowing) {
    PageViewRig rig;
    ASSERT_TRUE(OpenAnnotated(rig, kMixedAnnots));
    EXPECT_FALSE(rig.Page(0).AreAnnotsLoaded());
    rig.Start();
    CQD_PageView& view = rig.Page(0);
    ASSERT_TRUE(view.AreAnnotsLoaded());
    // Annotations 60, 61 and 62 get an object and also stand in the plain list. The squares 66 and
    // 67 have an object only, and 63, 64 and 65 are plain only.
    EXPECT_EQ(Ids(view.GetAnnotObjects()), (std::vector<uint32_t>{60, 61, 62, 66, 67}));
    EXPECT_EQ(Ids(view.GetPlainAnnots()), (std::vector<uint32_t>{60, 61, 62, 63, 64, 65}));
    std::vector<XK::CAnnot*> listed;
    view.LoadAnnots(listed);
    // LoadAnnots merges the two lists without repeating the ones in both: first the annotations
    // that have only an object, then the plain list. The stamp with subtype SignatureInFile, 64,
    // is in the plain list but is left out here.
    EXPECT_EQ(Ids(listed), (std::vector<uint32_t>{66, 67, 60, 61, 62, 63, 65}));
    // Entry 3 of the plain list is the watermark 63, which has no object, so the lookup gives
    // null. Callers have to expect that for plain annotations.
    EXPECT_EQ(view.FindAnnotObject(view.GetPlainAnnots()[3]), nullptr);
    EXPECT_EQ(view.FindAnnotObject(view.GetAnnotObjects()[3]->GetXKAnnot()), view.GetAnnotObjects()[3]);

    // Showing again loads nothing twice; a reload rebuilds, releasing the
    // objects it had made.
    view.OnVisibilityChanged(true);
    EXPECT_EQ(view.GetAnnotObjects().size(), 5u);
    // AddVisibleAnnot appends without looking for duplicates: 65 is listed already and the count
    // still goes from 6 to 7. The reload that follows builds the list from the page again and is
    // back at 6.
    view.AddVisibleAnnot(view.GetPlainAnnots()[5]);
    EXPECT_EQ(view.GetPlainAnnots().size(), 7u);
    view.ReloadAnnots();
    EXPECT_EQ(rig.annots.released, 5);
    EXPECT_EQ(view.GetAnnotObjects().size(), 5u);
    EXPECT_EQ(view.GetPlainAnnots().size(), 6u);

    rig.annots.log.clear();
    // Only annotations with an object are drawn here, in the order of their list. The plain ones
    // 63, 64 and 65 leave no entry.
    view.DrawAnnots(nullptr, nullptr);
    EXPECT_EQ(rig.annots.log, (Log{"draw 60", "draw 61", "draw 62", "draw 66", "draw 67"}));
}

TEST(PageViewAnnots, HitTests) {
    PageViewRig rig;
    ASSERT_TRUE(OpenAnnotated(rig, kMixedAnnots));
    rig.Start();
    CQD_PageView& view = rig.Page(0);
    // Turns a page point in millimetres into the whole device pixel that the hit tests take.
    auto at = [&](float x, float y) {
        const QPointF point = view.PagePointToDevice(x, y);
        return QPoint(static_cast<int>(point.x()), static_cast<int>(point.y()));
    };
    // Only the watermark lies under (5, 95): it is never hit.
    EXPECT_EQ(view.GetAnnotAtPoint(at(5, 95)), nullptr);
    // The watermark covers the full page and therefore lies under every point tested below as
    // well. Skipping it is what lets the annotations above it be found.
    EXPECT_EQ(view.HitTestAnnot(at(5, 95)), nullptr);
    // A plain highlight is hit through its boundary.
    ASSERT_NE(view.GetAnnotAtPoint(at(85, 85)), nullptr);
    EXPECT_EQ(view.GetAnnotAtPoint(at(85, 85))->GetID(), 65u);

    // Two objects overlap at (55, 55); the second is current.
    IQD_Annot* first = view.GetAnnotObjects()[3];
    // Entries 3 and 4 are the squares 66 and 67. The point (55, 55) lies in both, while (45, 45)
    // lies in 66 alone.
    IQD_Annot* second = view.GetAnnotObjects()[4];
    // With no current annotation the earlier one in the list wins.
    EXPECT_EQ(view.GetAnnotAtPoint(at(55, 55)), first->GetXKAnnot());
    rig.document->SetCurrentAnnot(second);
    // GetAnnotAtPoint prefers the current annotation when the point hits it, while HitTestAnnot
    // ignores which one is current and returns the first in the list.
    EXPECT_EQ(view.GetAnnotAtPoint(at(55, 55)), second->GetXKAnnot());
    EXPECT_EQ(view.HitTestAnnot(at(55, 55)), first);
    // The current annotation 67 is not under this point, so the search falls back to list order
    // and finds 66.
    EXPECT_EQ(view.GetAnnotAtPoint(at(45, 45)), first->GetXKAnnot());
}

// Returns a handle that the caller owns. The tests put it into an XmlDocumentPtr at once and keep
// that alive while they use its root element.
XK::XmlDocHandle* ParseXml(const std::string& text) { return XK::XmlParseMemory(text.data(), text.size()); }

TEST(PageViewAnnots, CreateSdkAnnotKeepsTheElementsIdAndTheGivenSubtype) {
    PageViewRig rig;
    ASSERT_TRUE(OpenAnnotated(rig, Annot(66, "Path", "Square", "40 40 20 20")));
    rig.Start();
    rig.ShowPanel();
    CQD_PageView& view = rig.Page(0);
    CQD_OFD_Document& document = *rig.document;
    // An existing annotation is selected first, so that the test can tell a replaced selection
    // from one that was merely added to.
    document.AddSelectedAnnot(view.GetAnnotObjects()[0]);

    // The element carries no Subtype: the one given stays.
    XK::XmlDocumentPtr xml(ParseXml("<ofd:Annot " + kNs + " ID=\"41\" Type=\"Path\"><ofd:Appearance Boundary=\"1 1 5 "
                                    "5\"/></ofd:Annot>"));
    XK::CAnnot* annot = view.CreateSdkAnnot(XK::XmlGetRootElement(xml.get()), XK::kAnnotPath, L"Square");
    ASSERT_NE(annot, nullptr);
    // The ID in the element wins over one assigned by the document.
    EXPECT_EQ(annot->GetID(), 41u);
    EXPECT_EQ(annot->GetSubtype(), L"Square");
    EXPECT_EQ(annot->GetType(), XK::kAnnotPath);
    IQD_Annot* object = view.FindAnnotObject(annot);
    // Creating the annotation also makes its object, selects it alone and makes it current. The
    // annotation selected before loses its selection, as the check on entry 0 shows.
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(document.GetSelectedAnnotCount(), 1);
    EXPECT_EQ(document.GetSelectedAnnot(0), object);
    EXPECT_EQ(document.GetCurrentAnnot(), object);
    EXPECT_FALSE(view.GetAnnotObjects()[0]->IsSelected());
    // The panel is told the page index and the ID, here page 0 and annotation 41.
    EXPECT_EQ(rig.panel.log.back(), "AddSdkAnnot 0 41");
    XK::CAnnots* list = document.GetSdkDocument()->GetAnnotations()->GetPageAnnots(0);
    // The annotation also joins the document's own list for the page, which now holds the square
    // 66 and the new one.
    EXPECT_EQ(list->GetAnnotCount(), 2);

    // Without an ID the element keeps the one the document gave; a
    // watermark stays plain and unselected.
    XK::XmlDocumentPtr bare(ParseXml("<ofd:Annot " + kNs + "><ofd:Appearance Boundary=\"1 1 5 5\"/></ofd:Annot>"));
    XK::CAnnot* watermark = view.CreateSdkAnnot(XK::XmlGetRootElement(bare.get()), XK::kAnnotWatermark, L"");
    ASSERT_NE(watermark, nullptr);
    // The exact number is the document's choice, so the test asks only that some ID was assigned.
    EXPECT_GT(watermark->GetID(), 0u);
    EXPECT_EQ(watermark->GetType(), XK::kAnnotWatermark);
    EXPECT_EQ(view.GetPlainAnnots().back(), watermark);
    EXPECT_EQ(view.FindAnnotObject(watermark), nullptr);
    // Creating the watermark leaves the current annotation alone, since it has no object that
    // could take its place.
    EXPECT_EQ(document.GetCurrentAnnot(), object);
}

TEST(PageViewAnnots, CreateSdkAnnotOnAPageWithoutAnnotations) {
    PageViewRig rig;
    ASSERT_TRUE(rig.Open({Area()}));
    XK::XmlDocumentPtr xml(ParseXml("<ofd:Annot " + kNs + " ID=\"41\" Type=\"Link\" Subtype=\"Link\">"
                                    "<ofd:Appearance Boundary=\"1 1 5 5\"/></ofd:Annot>"));
    // The page has no annotation list yet and has not been shown either. Creation copes with both,
    // and the link ends up in the object list and the plain list, yet LoadAnnots reports it once.
    XK::CAnnot* annot = rig.Page(0).CreateSdkAnnot(XK::XmlGetRootElement(xml.get()), XK::kAnnotLink, L"Link");
    ASSERT_NE(annot, nullptr);
    EXPECT_EQ(Ids(rig.Page(0).GetAnnotObjects()), std::vector<uint32_t>{41});
    EXPECT_EQ(Ids(rig.Page(0).GetPlainAnnots()), std::vector<uint32_t>{41});
    std::vector<XK::CAnnot*> listed;
    rig.Page(0).LoadAnnots(listed);
    EXPECT_EQ(Ids(listed), std::vector<uint32_t>{41});
}

TEST(PageViewAnnots, CreateAnnotObjectListsTheAttachmentKindsTwice) {
    PageViewRig rig;
    ASSERT_TRUE(OpenAnnotated(rig, Annot(66, "Path", "Square", "40 40 20 20")));
    rig.ShowPanel();
    // New annotations are made in the list set here, so it must be in place before
    // CreateAnnotObject is called. Further down it is set to null to make creation fail.
    rig.annots.list = rig.document->GetSdkDocument()->GetAnnotations()->GetPageAnnots(0);
    CQD_PageView& view = rig.Page(0);
    IQD_Annot* cover = view.CreateAnnotObject(QStringLiteral("CoverBox"));
    IQD_Annot* square = view.CreateAnnotObject(QStringLiteral("Square"));
    ASSERT_TRUE(cover && square);
    // The page's own annotation was loaded first, once.
    EXPECT_EQ(view.GetAnnotObjects().size(), 3u);
    // The page's own square 66 takes index 0 because creating an object loads the page's
    // annotations first. The new ones follow in the order in which they were made.
    EXPECT_EQ(view.GetAnnotObjects()[1], cover);
    EXPECT_EQ(view.GetAnnotObjects()[2], square);
    // Of the two new annotations only the CoverBox is also listed as plain. LoadAnnots below still
    // gives three entries and not four.
    EXPECT_EQ(view.GetPlainAnnots(), std::vector<XK::CAnnot*>{cover->GetXKAnnot()});
    EXPECT_EQ(rig.panel.log, (Log{"AddAnnot", "AddAnnot"}));
    std::vector<XK::CAnnot*> listed;
    view.LoadAnnots(listed);
    EXPECT_EQ(listed.size(), 3u);
    rig.annots.list = nullptr;
    // When no annotation can be made the result is null and the view's list keeps its three
    // entries, so a failure leaves nothing half added.
    EXPECT_EQ(view.CreateAnnotObject(QStringLiteral("Square")), nullptr);
    EXPECT_EQ(view.GetAnnotObjects().size(), 3u);
}

TEST(PageViewAnnots, DeleteAnnot) {
    PageViewRig rig;
    ASSERT_TRUE(OpenAnnotated(rig, kMixedAnnots));
    rig.Start();
    rig.ShowPanel();
    CQD_PageView& view = rig.Page(0);
    CQD_OFD_Document& document = *rig.document;
    // Entry 3 is the square 66, which has an object but no place in the plain list. The link
    // deleted further down is in both lists.
    IQD_Annot* square = view.GetAnnotObjects()[3];
    XK::CAnnot* annot = square->GetXKAnnot();
    document.AddSelectedAnnot(square);
    document.SetCurrentAnnot(square);
    // Selecting above may have left entries of its own. The logs are emptied so that what follows
    // comes from the deletion alone.
    rig.panel.log.clear();
    rig.engine->dirty.clear();
    XK::CAnnots* list = document.GetSdkDocument()->GetAnnotations()->GetPageAnnots(0);

    view.DeleteAnnot(annot, false);
    EXPECT_TRUE(rig.panel.log.empty() || rig.panel.log == Log{"DeselectAnnot"});
    // The deleted annotation is handed to the tool. From here on the test uses annot only as an
    // address to compare.
    EXPECT_EQ(rig.tool.committed, std::vector<XK::CAnnot*>{annot});
    // The annotation is taken out of the current slot and the selection as well as the lists, so
    // the document keeps no pointer to something deleted.
    EXPECT_EQ(document.GetCurrentAnnot(), nullptr);
    EXPECT_EQ(document.GetSelectedAnnotCount(), 0);
    EXPECT_EQ(list->GetAnnotCount(), 7);
    EXPECT_EQ(Ids(view.GetAnnotObjects()), (std::vector<uint32_t>{60, 61, 62, 67}));
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(rig.engine->dirty, std::vector<bool>{false});
    EXPECT_EQ(rig.annots.released, 0);  // the caller releases the object

    XK::CAnnot* link = view.GetPlainAnnots()[0];
    // With true as second argument the panel is told to remove the entry, by page index and ID.
    // The link vanishes from the plain list too, and the page's list goes from 7 to 6.
    view.DeleteAnnot(link, true);
    EXPECT_EQ(rig.panel.log, Log{"RemoveSdkAnnot 0 60"});
    EXPECT_EQ(Ids(view.GetPlainAnnots()), (std::vector<uint32_t>{61, 62, 63, 64, 65}));
    EXPECT_EQ(list->GetAnnotCount(), 6);
    EXPECT_EQ(rig.tool.committed.size(), 2u);
}

TEST(PageViewAnnots, ReleaseAllReleasesTheObjectsSilently) {
    PageViewRig rig;
    ASSERT_TRUE(OpenAnnotated(rig, kMixedAnnots));
    rig.Start();
    CQD_PageView& view = rig.Page(0);
    rig.document->AddSelectedAnnot(view.GetAnnotObjects()[0]);
    rig.document->SetCurrentAnnot(view.GetAnnotObjects()[1]);
    view.ReleaseAll();
    // The five annotations with an object are released. The plain ones have none and do not count.
    EXPECT_EQ(rig.annots.released, 5);
    EXPECT_EQ(rig.annots.log.front(), "release silent");
    // Selection and current annotation are cleared along with the objects, since both would
    // otherwise point at objects that are gone.
    EXPECT_EQ(rig.document->GetSelectedAnnotCount(), 0);
    EXPECT_EQ(rig.document->GetCurrentAnnot(), nullptr);
    EXPECT_TRUE(view.GetAnnotObjects().empty());
    EXPECT_TRUE(view.GetTextRecords().empty());
    // Shown again, the page's annotations come back.
    view.OnVisibilityChanged(true);
    EXPECT_EQ(view.GetAnnotObjects().size(), 5u);
}

// ---- page objects and actions ---------------------------------------------------------------

TEST(PageViewObjects, DeleteAnObjectOfANestedBlock) {
    PageViewRig rig;
    // Layer 0 holds the square 699 at index 0 and block 710 at index 1. Block 710 holds block 711,
    // which holds the squares 700 and 701. The casts below rely on this order.
    const std::string nested = "<ofd:PageBlock ID=\"710\"><ofd:PageBlock ID=\"711\">" + Square(700, 5, 5, 2) +
                               Square(701, 9, 9, 2) + "</ofd:PageBlock></ofd:PageBlock>";
    ASSERT_TRUE(rig.Open({Area() + Content(BodyLayer(Square(699, 1, 1, 2) + nested))}));
    rig.Start();
    CQD_PageView& view = rig.Page(0);
    XK::CLayer* layer = view.GetSdkPage()->GetLayer(0);
    auto* outer = static_cast<XK::CPageBlockObject*>(layer->GetObject(1));
    auto* inner = static_cast<XK::CPageBlockObject*>(outer->GetObject(0));
    ASSERT_EQ(inner->GetObjectCount(), 2);
    IQD_PageObject* object = view.CreatePageObject(inner->GetObject(0));
    ASSERT_NE(object, nullptr);
    // The layer index is found even though the object sits two blocks deep and not directly in the
    // layer.
    EXPECT_EQ(view.GetPageObjectLayerIndex(object), 0);
    rig.document->SetCurrentPageObject(object);
    rig.document->AddSelectedPageObject(object);
    rig.engine->dirty.clear();

    view.DeletePageObject(object);
    // The object is taken out of the innermost block that holds it. The layer still counts two
    // entries, 699 and the outer block.
    ASSERT_EQ(inner->GetObjectCount(), 1);
    EXPECT_EQ(inner->GetObject(0)->GetID(), 701u);
    EXPECT_EQ(layer->GetObjectCount(), 2);
    EXPECT_EQ(rig.changes.changed, 1);
    EXPECT_TRUE(rig.document->IsContentChanged());
    EXPECT_TRUE(rig.document->IsModified());
    EXPECT_EQ(rig.engine->dirty, std::vector<bool>{false});
    EXPECT_EQ(rig.document->GetCurrentPageObject(), nullptr);
    EXPECT_EQ(rig.document->GetSelectedPageObjectCount(), 0);
    std::vector<IQD_PageObject*> left;
    view.GetPageObjects(left);
    EXPECT_TRUE(left.empty());
    // The view's list is empty, yet the page objects still count as requested, so emptiness alone
    // does not mean that nobody asked for them.
    EXPECT_TRUE(view.ArePageObjectsRequested());
    // DeletePageObject detaches the object without freeing it, so the caller has to delete it
    // afterwards.
    delete object;

    // RemovePageObject takes the object away as well but leaves the reload
    // (the content-changed notice) to its caller.
    IQD_PageObject* second = view.CreatePageObject(inner->GetObject(0));
    // With 700 gone, index 0 of the inner block is now 701.
    ASSERT_NE(second, nullptr);
    rig.document->AddSelectedPageObject(second);
    view.RemovePageObject(second);
    EXPECT_EQ(inner->GetObjectCount(), 0);
    // The count is still 1, from DeletePageObject above: RemovePageObject sent no notice of its
    // own.
    EXPECT_EQ(rig.changes.changed, 1);
    EXPECT_EQ(rig.document->GetSelectedPageObjectCount(), 0);
    delete second;
}

TEST(PageViewObjects, AddPageObjectNeedsTheLayer) {
    PageViewRig rig;
    ASSERT_TRUE(rig.Open({Area() + Content(BodyLayer(Square(699, 1, 1, 2)))}));
    CQD_PageView& view = rig.Page(0);
    XK::XmlDocumentPtr xml(ParseXml("<ofd:PathObject " + kNs +
                                    " ID=\"42\" Boundary=\"3 4 5 6\"><ofd:AbbreviatedData>M 0 0 L 1 1"
                                    "</ofd:AbbreviatedData></ofd:PathObject>"));
    XK::CLayer* layer = view.GetSdkPage()->GetLayer(0);
    // The page has one layer, so index 1 is past the end and -1 before the start. Both give null,
    // and neither the layer nor the object factory is touched.
    EXPECT_EQ(view.AddPageObject(XK::XmlGetRootElement(xml.get()), 1, XK::kObjectPath), nullptr);
    EXPECT_EQ(view.AddPageObject(XK::XmlGetRootElement(xml.get()), -1, XK::kObjectPath), nullptr);
    EXPECT_EQ(layer->GetObjectCount(), 1);
    EXPECT_TRUE(rig.objects.log.empty());

    IQD_PageObject* object = view.AddPageObject(XK::XmlGetRootElement(xml.get()), 0, XK::kObjectPath);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(layer->GetObjectCount(), 2);
    // The new object goes to the end of the layer, behind 699, and the wrapper returned refers to
    // that very entry.
    EXPECT_EQ(object->GetXKObject(), layer->GetObject(1));
    const XK::OfdBox box = static_cast<XK::CGraphicUnit*>(layer->GetObject(1))->GetBoundary();
    EXPECT_FLOAT_EQ(box.width, 5);
    EXPECT_EQ(layer->GetObject(1)->GetID(), 42u);
    // This overload takes an object kind and makes a fresh object, whereas the one used in the
    // other tests wraps an object that already exists on the page.
    IQD_PageObject* fresh = view.CreatePageObject(XK::kObjectText);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(rig.objects.log.back(), "new 0");
    rig.objects.log.clear();
    view.DrawPageObjects(nullptr, nullptr);
    // One draw for the object added from XML and one for the fresh one: both have joined the
    // view's list.
    EXPECT_EQ(rig.objects.log, (Log{"draw", "draw"}));
}

TEST(PageViewActions, PageOpenActionsRunOnceThroughTheActionManager) {
    PageViewRig rig;
    // Four actions with three different events. The two with event PO are separated by the CLICK
    // one, so running exactly these two, in file order, shows that the event is what selects them.
    const std::string actions =
        "<ofd:Actions><ofd:Action Event=\"DO\"><ofd:URI URI=\"http://example.com/do\"/></ofd:Action>"
        "<ofd:Action Event=\"PO\"><ofd:GotoA AttachID=\"5\" NewWindow=\"true\"/></ofd:Action>"
        "<ofd:Action Event=\"CLICK\"><ofd:URI URI=\"http://example.com/click\"/></ofd:Action>"
        "<ofd:Action Event=\"PO\"><ofd:URI URI=\"http://example.com/po\"/></ofd:Action></ofd:Actions>";
    ASSERT_TRUE(rig.Open({Area() + Content("") + actions, Area()}));
    CQD_PageView& view = rig.Page(0);
    // The first call runs the actions and returns true. The second finds them done already, runs
    // nothing and returns false.
    EXPECT_TRUE(view.RunPageActions());
    EXPECT_FALSE(view.RunPageActions());
    ASSERT_EQ(rig.actions.done.size(), 2u);
    EXPECT_EQ(rig.actions.done[0].first, &view);
    EXPECT_EQ(rig.actions.done[0].second->GetEvent(), XK::kEventPO);
    EXPECT_EQ(rig.actions.done[0].second->GetType(), XK::kActionGotoA);
    EXPECT_EQ(rig.actions.done[1].second->GetEvent(), XK::kEventPO);
    // The page view hands its actions to the action manager and opens nothing itself, so the
    // application object sees no call.
    EXPECT_TRUE(rig.app.openedBuffers.isEmpty());
    EXPECT_TRUE(rig.app.calls.isEmpty());
    // A page without actions has none to run.
    EXPECT_FALSE(rig.Page(1).RunPageActions());
}

// ---- text records and selection -------------------------------------------------------------

// Two lines: object 10 ("AB" and U+20000 at (10, 20) from its Boundary's
// corner (10, 14), the Boundary cutting the glyph cells at y 34) and object
// 11 ("CD" at baseline 40).
struct TextPage : PageViewRig {
    TextPage() {
        // The four bytes are the UTF-8 form of U+20000, one code point outside the basic plane. It
        // must yield one record and not several.
        const std::string line1 = TextObj(10, Code("AB\xF0\xA0\x80\x80", "10", "20"), {}, "10 14 100 20");
        const std::string line2 = TextObj(11, Code("CD", "10", "40"));
        EXPECT_TRUE(Open({Area(0, "0 0 210 297") + Content(BodyLayer(line2 + line1))}));
        Start();
    }
};

TEST(PageViewText, OneRecordPerCodePointInReadingOrder) {
    TextPage rig;
    CQD_PageView& view = rig.Page(0);
    const std::vector<PageTextRecord>& records = view.GetTextRecords();
    ASSERT_EQ(records.size(), 5u);
    // The third text is a single wchar_t, which needs a 32-bit wchar_t as on Linux.
    const std::wstring texts[] = {L"A", L"B", std::wstring(1, static_cast<wchar_t>(0x20000)), L"C", L"D"};
    const uint32_t ids[] = {10, 10, 10, 11, 11};
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].text, texts[i]);
        EXPECT_EQ(records[i].objectID, ids[i]);
    }
    // Line 1 is placed from its Boundary's corner: the cell 26..36 of A
    // within the Boundary 14..34.
    EXPECT_FLOAT_EQ(records[0].rect.left, 20);
    EXPECT_FLOAT_EQ(records[0].rect.top, 26);
    EXPECT_FLOAT_EQ(records[0].rect.height, 8);
    EXPECT_FLOAT_EQ(records[3].rect.top, 32);
    EXPECT_FLOAT_EQ(records[3].rect.height, 10);
    std::vector<XK::CFX_RectF> rects;
    view.GetObjectRects(rects);
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_FLOAT_EQ(rects[1].left, 26);
}

TEST(PageViewText, SelectionTakesWholeRecordsAndListsObjectsOnce) {
    TextPage rig;
    CQD_PageView& view = rig.Page(0);
    const std::vector<PageTextRecord>& records = view.GetTextRecords();
    ASSERT_EQ(records.size(), 5u);
    const XK::CFX_RectF a = records[0].rect;
    const XK::CFX_RectF b = records[1].rect;
    // Exactly A (edges touching), and a rectangle that cuts B.
    view.SetTextSelection({a, {b.left, b.top, b.width / 2, b.height}});
    // A record counts only if a selection rectangle contains it whole. Shared edges are enough, so
    // A is taken by its own rectangle, while the half of B adds nothing.
    EXPECT_EQ(view.GetSelectedText(), QStringLiteral("A"));
    // Pieces join without separators.
    view.SetTextSelection({{0, 20, 150, 15}, {0, 31, 100, 12}});
    EXPECT_EQ(view.GetSelectedText(), QString::fromStdWString(L"AB" + records[2].text + L"CD"));
    std::vector<XK::CFX_RectF> selection;
    view.GetTextSelectionRects(selection);
    EXPECT_EQ(selection.size(), 2u);

    // Object 10 through two rectangles, 11 through one: each ID once.
    view.SetTextSelection({a, b, records[3].rect});
    std::vector<uint32_t> ids;
    view.GetSelectedObjectIds(ids);
    EXPECT_EQ(ids, (std::vector<uint32_t>{10, 11}));
    // A rectangle that only touches a record does not select its object.
    view.SetTextSelection({{a.left, a.top - 3, a.width, 3}});
    // The rectangle ends exactly at A's top edge, 23..26 against 26..34, so the two share a line
    // but no area. The list is emptied first so that the IDs found before cannot blur the result.
    ids.clear();
    view.GetSelectedObjectIds(ids);
    EXPECT_TRUE(ids.empty());

    view.ClearTextSelection();
    EXPECT_TRUE(view.GetSelectedText().isEmpty());
    selection.clear();
    view.GetTextSelectionRects(selection);
    EXPECT_TRUE(selection.empty());
}

TEST(PageViewText, ReloadPageBuildsTheRecordsAgain) {
    TextPage rig;
    CQD_PageView& view = rig.Page(0);
    // Keeping the old data alive ensures that the new data gets a different address, which the
    // comparison at the end depends on.
    std::shared_ptr<XK::CDataManager> before = view.GetTextData();
    XK::CLayer* layer = view.GetSdkPage()->GetLayer(0);
    layer->RemoveObject(0);  // line 2
    view.ReloadPage();
    EXPECT_EQ(rig.changes.changed, 1);
    EXPECT_EQ(view.GetTextRecords().size(), 3u);
    EXPECT_NE(view.GetTextData(), before);
}

// ---- painting -------------------------------------------------------------------------------

QImage Grab(FakeDisplayView& view) { return view.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// Compares channel by channel within a tolerance, because faint colours lose precision when stored
// premultiplied: red 155 at alpha 50 is kept as 30 and comes back as 153. Opaque colours can be
// checked with tolerance 0.
void ExpectColor(const QImage& image, QPoint at, QColor expected, int tolerance) {
    const QColor got = image.pixelColor(at);
    EXPECT_NEAR(got.alpha(), expected.alpha(), tolerance) << at.x() << "," << at.y();
    EXPECT_NEAR(got.red(), expected.red(), tolerance) << at.x() << "," << at.y();
    EXPECT_NEAR(got.green(), expected.green(), tolerance) << at.x() << "," << at.y();
    EXPECT_NEAR(got.blue(), expected.blue(), tolerance) << at.x() << "," << at.y();
}

TEST(PageViewPainting, SelectionRectanglesOnOneLineJoinAcrossSmallGaps) {
    for (int rotation : {0, 90, 180, 270}) {
        for (int gap : {4, 6}) {
            SCOPED_TRACE("rotation " + std::to_string(rotation) + " gap " + std::to_string(gap));
            PageViewRig rig;
            ASSERT_TRUE(rig.Open({Area()}));
            // With a translucent background an unpainted pixel has alpha 0, which is how the test
            // recognises a gap that was left open.
            rig.view->setAttribute(Qt::WA_TranslucentBackground);
            rig.Start(rotation);
            CQD_PageView& view = rig.Page(0);
            const XK::CFX_RectF first{30, 30, 6, 4};
            const QRect one = view.PageRectToDevice(first);
            // The second 20 px on from the first along the reading direction.
            XK::CFX_RectF device;
            // QRect's right and bottom are inclusive, so a gap of 4 leaves 3 empty pixels and a
            // gap of 6 leaves 5. For 180 and 270 the rectangle lies on the other side: starting at
            // left - gap - 19 with a width of 20, its last pixel is left - gap.
            switch (rotation) {
            case 0: device = {float(one.right() + gap), float(one.top()), 20, float(one.height())}; break;
            case 90: device = {float(one.left()), float(one.bottom() + gap), float(one.width()), 20}; break;
            case 180: device = {float(one.left() - gap - 19), float(one.top()), 20, float(one.height())}; break;
            default: device = {float(one.left()), float(one.top() - gap - 19), float(one.width()), 20}; break;
            }
            XK::CFX_Matrix inverse;
            ASSERT_TRUE(view.GetDisplayMatrix().GetInverse(inverse));
            const XK::CFX_RectF second = inverse.TransformRect(device);
            // Read back through the view, so the centre checked below is that of the rectangle the
            // view really paints after rounding.
            const QRect two = view.PageRectToDevice(second);
            view.SetTextSelection({first, second});
            rig.view->paint = [&](QPainter& painter) { view.DrawTextSelection(&painter); };
            const QImage image = Grab(*rig.view);
            // A pixel in the gap between the two.
            const QPoint between = rotation == 0    ? QPoint(one.right() + 2, one.center().y())
                                   : rotation == 90 ? QPoint(one.center().x(), one.bottom() + 2)
                                   : rotation == 180 ? QPoint(one.left() - 2, one.center().y())
                                                    : QPoint(one.center().x(), one.top() - 2);
            const QColor fill(0, 100, 160, 70);
            // Alpha 70 at both centres and in the joined gap also means that nothing is painted
            // twice. A second layer of the same colour would raise alpha to about 121.
            ExpectColor(image, one.center(), fill, 2);
            ExpectColor(image, two.center(), fill, 2);
            // Two pixels past the edge is empty space at either gap. The smaller gap is bridged
            // with the same fill, the larger one stays fully transparent.
            if (gap == 4)
                ExpectColor(image, between, fill, 2);
            else
                EXPECT_EQ(image.pixelColor(between).alpha(), 0);
        }
    }
}

TEST(PageViewPainting, InkFillsAndStrokesItsTwoPaths) {
    PageViewRig rig;
    ASSERT_TRUE(rig.Open({Area()}));
    rig.view->setAttribute(Qt::WA_TranslucentBackground);
    rig.Start();
    CQD_PageView& view = rig.Page(0);
    // A closed square of 60 px: the first point carries 6, the following line points 2 and the
    // last one 3. The squares start 100 px apart, so none of them touches its neighbour.
    auto square = [&](int left, int kind) {
        view.AddInkPoint({left, 20}, 6, kind);
        view.AddInkPoint({left + 60, 20}, 2, kind);
        view.AddInkPoint({left + 60, 80}, 2, kind);
        view.AddInkPoint({left, 80}, 3, kind);  // a line that closes the figure
    };
    square(20, 0);
    square(120, 1);
    square(220, 2);
    square(320, 7);
    // A Bezier figure on the fill path: three points per segment.
    view.AddInkPoint({420, 20}, 6, 1);
    // The curve runs from (420, 20) to (420, 80) with both control points at x 480. Halfway it
    // reaches x = (420 + 3 * 480 + 3 * 480 + 420) / 8 = 465 at y 50, so the pixel (440, 50)
    // checked below lies inside.
    view.AddInkPoint({480, 20}, 4, 1);
    view.AddInkPoint({480, 80}, 4, 1);
    view.AddInkPoint({420, 80}, 5, 1);
    view.AddInkRect(QRect(QPoint(20, 120), QPoint(80, 180)));
    rig.view->paint = [&](QPainter& painter) { view.DrawInk(&painter); };
    const QImage image = Grab(*rig.view);

    const QColor fill(155, 197, 206, 50);
    const QColor stroke(117, 157, 184, 255);
    ExpectColor(image, {50, 50}, fill, 3);    // kind 0: filled
    ExpectColor(image, {50, 20}, stroke, 0);  // and stroked 2 px wide
    ExpectColor(image, {50, 19}, stroke, 0);
    ExpectColor(image, {150, 50}, fill, 3);   // kind 1: filled only
    // Row 19 lies just outside the filled figure. An opaque pixel there would mean that the
    // fill-only kind had been stroked as well.
    EXPECT_NE(image.pixelColor(150, 19).alpha(), 255);
    EXPECT_EQ(image.pixelColor(250, 50).alpha(), 0);  // kind 2: stroked only
    ExpectColor(image, {250, 20}, stroke, 0);
    EXPECT_EQ(image.pixelColor(350, 50).alpha(), 0);  // other kinds: nothing
    EXPECT_EQ(image.pixelColor(350, 20).alpha(), 0);
    ExpectColor(image, {440, 50}, fill, 3);  // the curve's figure
    ExpectColor(image, {50, 120}, stroke, 0);  // the ink rectangle
    EXPECT_EQ(image.pixelColor(50, 150).alpha(), 0);
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);  // outside every path

    // Clearing takes away the recorded paths, so the same paint callback leaves the filled
    // square's centre transparent.
    view.ClearInk();
    EXPECT_EQ(Grab(*rig.view).pixelColor(50, 50).alpha(), 0);
}

TEST(PageViewPainting, InputMethodOnTheViewAndTheMainWindow) {
    PageViewRig rig;
    ASSERT_TRUE(rig.Open({Area()}));
    QWidget main;
    rig.app.mainWindow = &main;
    CQD_PageView& view = rig.Page(0);
    // The attribute is switched on both the display view and the application's main window, and
    // disabling has to take it back from both.
    view.EnableInputMethod();
    EXPECT_TRUE(view.IsInputMethodEnabled());
    EXPECT_TRUE(rig.view->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(main.testAttribute(Qt::WA_InputMethodEnabled));
    view.DisableInputMethod();
    EXPECT_FALSE(rig.view->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(main.testAttribute(Qt::WA_InputMethodEnabled));
    // The local widget is destroyed before the rig, which was declared first. Resetting the
    // pointer keeps the rig from holding a dead widget while it is torn down.
    rig.app.mainWindow = nullptr;
}

// ---- corpus ---------------------------------------------------------------------------------

// Every page of two corpus documents builds one record per unit of its page
// text, in that order, each with its text object's ID; a line that starts
// again at the left lies lower on the page.
TEST(PageViewCorpus, RecordsInReadingOrder) {
    const char* const files[] = {"ofd/ofdrw/ofdrw-sign/src/test/resources/doc1File.ofd",
                                 "ofd/ofd.js-npm-0.2.6/dist/2.ofd"};
    int checked = 0;
    for (const char* file : files) {
        const std::filesystem::path path = std::filesystem::path(KR_CORPUS_DIR) / file;
        // A file that is not there is passed over, so the test can run with either document alone.
        if (!std::filesystem::exists(path)) continue;
        SCOPED_TRACE(file);
        PageViewRig rig;
        ASSERT_TRUE(rig.OpenFile(path.string()));
        for (int i = 0; i < rig.document->GetPageCount(); ++i) {
            SCOPED_TRACE(i);
            CQD_PageView& view = rig.Page(i);
            // The view was never started, so no page has been shown and the records have to be
            // built by a direct call.
            view.BuildTextRecords();
            std::wstring expected;
            std::vector<XK::CFX_RectF> rects;
            // A separate data manager over the same page supplies the expected text, so the
            // comparison does not lean on the data the view itself holds.
            XK::CreateDataManager(view.GetSdkPage())->BuildPageText(0, expected, rects, XK::CFX_Matrix());
            std::wstring text;
            const std::vector<PageTextRecord>& records = view.GetTextRecords();
            for (size_t r = 0; r < records.size(); ++r) {
                text += records[r].text;
                EXPECT_NE(records[r].objectID, 0u);
                // A record that starts more than 1 mm left of the one before is taken as the start
                // of a new line. Its bottom may then lie at most 0.5 mm above the previous top:
                // with a previous top of 26 it must be 25.5 or more.
                if (r > 0 && records[r].rect.left + 1 < records[r - 1].rect.left) {
                    EXPECT_GE(records[r].rect.bottom() + 0.5f, records[r - 1].rect.top) << r;
                }
            }
            EXPECT_EQ(text, expected);
            // Counts the pages that gave any records. If none did, the test reports itself as
            // skipped instead of passing without having compared any text.
            checked += records.empty() ? 0 : 1;
        }
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
}

}  // namespace
