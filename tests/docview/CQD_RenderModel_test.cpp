// The layout model against the tables of its layouts: rows and margins,
// paging, zoom around the anchor, page points and destinations, page
// updates.
#include "docview/CQD_RenderModel.h"

#include <gtest/gtest.h>

#include "RenderFakes.h"

using docviewtest::FakeEngine;

namespace {

TEST(RenderModel, LayoutTablesAt96Dpi) {
    {  // continuous: three 800-px pages in a 600-px viewport
        FakeEngine f(3, 600, 800);
        f.Setup(2, 800, 600);
        // Rows count from 1 and pages from 0. Neighbouring rows share one 10-px gap: 10 + 800 + 10
        // = 820, then 820 + 810 = 1630, and the content ends at 1630 + 800 + 10 = 2440.
        EXPECT_EQ(f.model().GetRowTop(1), 10);
        EXPECT_EQ(f.model().GetRowTop(2), 820);
        EXPECT_EQ(f.model().GetRowTop(3), 1630);
        EXPECT_EQ(f.engine->GetContentSize().second, 2440);
        EXPECT_FLOAT_EQ(f.engine->GetPageViewRect(1).top, 820.0f);
    }
    {  // single page: each row is its page and its margins
        FakeEngine f(3, 600, 800);
        f.Setup(0, 800, 600);
        // Here nothing is shared: each row carries a margin above and below its page, 10 + 800 +
        // 10 = 820, against 810 in the continuous layout.
        EXPECT_EQ(f.model().GetRowTop(2) - f.model().GetRowTop(1), 820);
        EXPECT_EQ(f.model().GetRowTop(3) - f.model().GetRowTop(2), 820);
    }
    struct Case {
        int pages;
        uint8_t cover;
        int rows;
        std::vector<std::pair<int, int>> rowColumn;
    };
    // With a cover, page 0 stands alone in the second column of row 1 and the pairs begin at page
    // 1, so four pages need as many rows as five without a cover. The pairs are indexed by page.
    const Case cases[] = {
        {4, 1, 3, {{1, 2}, {2, 1}, {2, 2}, {3, 1}}},
        {5, 0, 3, {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}}},
    };
    for (const Case& c : cases) {
        FakeEngine f(c.pages, 600, 800);
        f.Setup(1, 1400, 900, c.cover);
        f.engine->GetContentSize();
        EXPECT_EQ(f.model().GetRowCount(), c.rows) << c.pages;
        for (int i = 0; i < c.pages; ++i) {
            EXPECT_EQ(f.page(i).m_row, c.rowColumn[static_cast<size_t>(i)].first) << i;
            EXPECT_EQ(f.page(i).m_column, c.rowColumn[static_cast<size_t>(i)].second) << i;
        }
    }
    {  // one page: facing falls back to one page at a time
        FakeEngine f(1, 600, 800);
        f.Setup(2, 800, 600);
        f.engine->SetLayoutMode(1);
        EXPECT_EQ(f.engine->GetLayoutMode(), 0);
        EXPECT_FLOAT_EQ(f.engine->GetFitZoom(3), 1.0f);
    }
}

TEST(RenderModel, ContentNarrowerThanViewportNeverScrollsSideways) {
    FakeEngine f(3, 600, 800);
    f.Setup(2, 1000, 600);
    // The content is narrower than the 1000-px viewport, so the request is limited to 0 instead of
    // shifting the centred page.
    f.engine->SetScrollX(50);
    EXPECT_EQ(f.engine->GetScrollPos().first, 0);
    EXPECT_FLOAT_EQ(f.engine->GetPageViewRect(0).left, 200.0f);  // centred: (1000 - 600) / 2
}

// A scroll stops at a row's edge before it leaves the row. From 120, another 120 would give 240
// but halts at 220, where the page's bottom shows; only the following step leaves the row, and it
// goes to 820, not 340.
TEST(RenderModel, PagingInSinglePageLayout) {
    FakeEngine f(3, 600, 800);
    f.Setup(0, 800, 600);
    // Down: the row's bottom shows, then the next step lands on the next row.
    f.engine->ScrollBy(0, 120, false);
    EXPECT_EQ(f.engine->GetScrollPos().second, 120);
    f.engine->ScrollBy(0, 120, false);
    EXPECT_EQ(f.engine->GetScrollPos().second, 220);  // row bottom 820 - 600
    f.engine->ScrollBy(0, 120, false);
    EXPECT_EQ(f.engine->GetScrollPos().second, 820);
    EXPECT_EQ(f.engine->GetCurrentPage(), 1);

    // Up from 50 px below the row top: 100 px stops at the top ...
    f.engine->SetScrollY(870);
    EXPECT_EQ(f.engine->GetScrollPos().second, 870);
    f.engine->ScrollBy(0, -100, false);
    EXPECT_EQ(f.engine->GetScrollPos().second, 820);
    EXPECT_EQ(f.engine->GetCurrentPage(), 1);
    // ... 150 px goes to the previous row, showing its bottom.
    f.engine->SetScrollY(870);
    f.engine->ScrollBy(0, -150, false);
    EXPECT_EQ(f.engine->GetCurrentPage(), 0);
    EXPECT_EQ(f.engine->GetScrollPos().second, 220);
}

TEST(RenderModel, ZoomKeepsTheFirstVisibleRowAnchored) {
    FakeEngine f(5, 600, 980);
    f.Setup(2, 800, 600);
    ASSERT_EQ(f.model().GetRowTop(2), 1000);
    f.engine->SetScrollY(1100);
    // No bitmap was taken, so the first visible page has not been found by drawing and is set by
    // hand. Page 1 is row 2, the row the zoom holds on to.
    f.model().SetFirstVisiblePage(1);
    f.engine->SetZoom(0, 2.0f);
    EXPECT_FLOAT_EQ(f.engine->GetZoom(), 2.0f);
    // The view was 1100 - 1000 = 100 px into the row, and doubling the zoom doubles that to 200.
    // The row top is read again because it moves with the zoom.
    EXPECT_EQ(f.engine->GetScrollPos().second, f.model().GetRowTop(2) + 200);
}

TEST(RenderModel, PagePointsKeepZoomOutsideItsRange) {
    // One value lies above the zoom range and one below. Either is ignored rather than limited,
    // yet the jump to the page still takes place.
    for (float zoom : {100.0f, 0.08f}) {
        FakeEngine f(3, 600, 800);
        f.Setup(2, 800, 600);
        f.engine->SetZoom(0, 1.5f);
        f.engine->ScrollToPagePoint(1, zoom, 0, 0, false);
        EXPECT_FLOAT_EQ(f.engine->GetZoom(), 1.5f) << zoom;
        EXPECT_EQ(f.engine->GetCurrentPage(), 1);
    }
    FakeEngine f(3, 600, 800);
    f.Setup(2, 800, 600);
    f.engine->ScrollToPagePoint(2, 1.0f, 40, 100, true);
    EXPECT_EQ(f.engine->GetScrollPos().second, f.model().GetRowTop(3) + 100);
    EXPECT_EQ(f.engine->GetZoomMode(), 4);
}

TEST(RenderModel, PdfDestinations) {
    struct Case {
        int zoomMode;
        std::array<float, 4> values;
        int expectMode;
        float expectZoom;
    };
    // Too large a zoom is limited to 64 here, unlike in ScrollToPagePoint, which ignores it. The
    // third case spans only 0.5 by 0.2, too little to fit a view to. An expected zoom of -1 stands
    // for the fit zoom of mode 5.
    const Case cases[] = {
        {1, {10, 20, 0.085f, 0}, 0, 1.5f},   // XYZ: a zoom under the minimum keeps the zoom
        {1, {10, 20, 80.0f, 0}, 0, 64.0f},   // above 64 becomes 64
        {5, {10, 20, 10.5f, 20.2f}, 5, -1},  // degenerate FitR acts as Fit
        {2, {0, 0, 0, 0}, 5, -1},            // Fit
    };
    for (const Case& c : cases) {
        FakeEngine f(3, 600, 800);
        f.proxy.ofd = false;
        f.Setup(2, 800, 600);
        // Starting from 1.5 lets a kept zoom be told from one reset to 1.
        f.engine->SetZoom(0, 1.5f);
        PdfDest dest;
        dest.pageIndex = 1;
        dest.zoomMode = c.zoomMode;
        dest.values = c.values;
        f.engine->GoToPdfDest(dest);
        EXPECT_EQ(f.engine->GetZoomMode(), c.expectMode) << c.zoomMode;
        if (c.expectZoom > 0) {
            EXPECT_FLOAT_EQ(f.engine->GetZoom(), c.expectZoom);
        } else {
            EXPECT_FLOAT_EQ(f.engine->GetZoom(), f.engine->GetFitZoom(5));
        }
        EXPECT_EQ(f.engine->GetCurrentPage(), 1);
    }
}

TEST(RenderModel, RemovingPagesGivesTheFullRecomputation) {
    std::vector<std::pair<float, float>> sizes = {{600, 800}, {500, 700}, {600, 900}, {400, 600}, {600, 850}, {620, 810}};
    FakeEngine f(sizes);
    f.Setup(2, 800, 600);
    // The arguments are kind, first index and count, where 1 removes and 0 inserts; the erase
    // below takes out the same pages 2 and 3. Widths and heights vary, so a stale row top or
    // centring would show against the engine built from the shortened list.
    f.engine->UpdatePages(1, 2, 2);
    sizes.erase(sizes.begin() + 2, sizes.begin() + 4);
    FakeEngine fresh(sizes);
    fresh.Setup(2, 800, 600);
    ASSERT_EQ(f.engine->GetContentSize(), fresh.engine->GetContentSize());
    for (int i = 0; i < 4; ++i) {
        const RenderRect a = f.engine->GetPageViewRect(i);
        const RenderRect b = fresh.engine->GetPageViewRect(i);
        EXPECT_FLOAT_EQ(a.left, b.left) << i;
        EXPECT_FLOAT_EQ(a.top, b.top) << i;
        EXPECT_FLOAT_EQ(a.width, b.width) << i;
    }
}

TEST(RenderModel, PageUpdatesRenumberAndTrim) {
    FakeEngine f(10, 600, 800);
    f.Setup(2, 800, 600);
    f.engine->UpdatePages(1, 7, 3);
    EXPECT_EQ(f.engine->GetPageCount(), 7);
    EXPECT_EQ(f.engine->GetRenderPage(7), nullptr);

    // Inserting two pages at index 3 moves this one to 5. The page object itself is kept, so the
    // pointer stays valid and only its index changes.
    CQD_RenderPage* fourth = f.engine->GetRenderPage(3);
    f.engine->UpdatePages(0, 3, 2);
    EXPECT_EQ(f.engine->GetPageCount(), 9);
    EXPECT_EQ(f.engine->GetRenderPage(5), fourth);
    EXPECT_EQ(fourth->GetPageIndex(), 5);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(f.engine->GetRenderPage(i)->GetPageIndex(), i);
    }
}

TEST(RenderModel, RemovingPagesBeforeTheCurrentPageKeepsTheView) {
    for (int layout : {0, 2}) {
        FakeEngine f(10, 600, 800);
        f.Setup(layout, 800, 600);
        f.engine->ScrollToPagePoint(6, 1.0f, 0, 100, true);
        // The bitmap is taken first so that the current page is settled before pages are removed.
        f.engine->GetBitmap();
        ASSERT_EQ(f.engine->GetCurrentPage(), 6) << layout;
        const float before = f.engine->GetPageViewRect(6).top;
        // Pages 1 and 2 go, so page 6 becomes page 4. To keep it at the same place on screen, the
        // scroll position must drop by the removed rows: 2 * 820 = 1640 px in layout 0, 2 * 810 =
        // 1620 px in layout 2.
        f.engine->UpdatePages(1, 1, 2);
        EXPECT_EQ(f.engine->GetCurrentPage(), 4) << layout;
        EXPECT_FLOAT_EQ(f.engine->GetPageViewRect(4).top, before) << layout;
    }
}

}  // namespace
