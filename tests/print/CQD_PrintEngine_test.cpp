#include "print/CQD_PrintEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/print/PrintTestSupport.h"

namespace {

using printtest::kA4HeightPt;
using printtest::kA4WidthPt;
using printtest::kA5WidthPt;

// A job over pages of the given sizes on A4 at 600 dpi (4961 x 7016,
// offsets 100/100: edge 12 px, gap 19 px), laid out in the usual order.
class LayoutTest : public testing::Test {
protected:
    void Make(std::vector<QSizeF> pages) {
        m_doc = std::make_unique<printtest::SizedDocControl>(std::move(pages));
        m_settings = PrintJobSettings{};
        printtest::SetA4At600(m_settings);
        m_engine.Init(&m_settings, m_doc.get(), nullptr);
        m_engine.ClearSlots();
        for (int i = 0; i < m_doc->GetPageCount(); ++i) m_engine.AddPage(i);
    }
    void Layout() {
        m_engine.PrepareSheets();
        m_engine.LoadSlotGeometry();
        m_engine.ApplyAutoRotate();
        m_engine.CalcAllTiles();
        m_engine.UpdatePrintScales();
    }
    static std::vector<int> Rect(const QRect& r) { return {r.left(), r.top(), r.right(), r.bottom()}; }
    std::vector<int> SlotRect(int i) { return Rect(m_engine.SlotRect(m_engine.Slot(i))); }
    // 1-based page numbers of the slots in list order, 0 for a blank.
    std::string Pages() {
        std::string out;
        for (int i = 0; i < m_engine.SlotCount(); ++i) {
            if (!out.empty()) out += ' ';
            out += std::to_string(m_engine.Slot(i)->pageIndex + 1);
        }
        return out;
    }

    PrintJobSettings m_settings;
    std::unique_ptr<printtest::SizedDocControl> m_doc;
    CQD_PrintEngine m_engine{nullptr};
};

TEST_F(LayoutTest, SlotRectangleOfEachLayoutMode) {
    const QSizeF a4(kA4WidthPt, kA4HeightPt);
    const QSizeF a5(kA5WidthPt, kA4WidthPt);
    struct Case {
        const char* name;
        int type;
        float scale;
        QSizeF page;
        bool centre;
        std::vector<int> rect;
    };
    const Case cases[] = {
        // Fitted: the printable width less the edges (4737 px) exactly, centred down.
        {"fit A4", FitPrintMargin, 1, a4, true, {12, 58, 4748, 6756}},
        {"fit A4 not centred", FitPrintMargin, 1, a4, false, {12, 12, 4748, 6710}},
        // Actual size: the page covers the whole sheet, from the sheet's corner.
        {"actual A4", ActualSize, 1, a4, true, {-100, -100, 4860, 6915}},
        // Shrink only: a smaller page keeps its size, centred.
        {"zoom A5", ZoomToPrintArea, 1, a5, true, {632, 927, 4127, 5887}},
        // Fit enlarges it until one side meets the margins.
        {"fit A5", FitPrintMargin, 1, a5, true, {12, 47, 4748, 6768}},
        {"custom 50 %", CustomScale, 0.5f, a4, true, {1140, 1654, 3619, 5161}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make({c.page});
        m_settings.SetPrintType(c.type);
        m_settings.scaleFactor = c.scale;
        m_settings.autoCenter = c.centre;
        Layout();
        EXPECT_EQ(m_engine.SheetCount(), 1);
        EXPECT_EQ(SlotRect(0), c.rect);
        if (c.type == ZoomToPrintArea) {
            EXPECT_FLOAT_EQ(m_engine.Slot(0)->printScale, 1.0f);
        }
        if (c.type == FitPrintMargin) {
            EXPECT_GT(m_engine.Slot(0)->printScale, 0.9f);
        }
    }
}

TEST_F(LayoutTest, FourUpGridCellsAndPageOrders) {
    Make(printtest::A4Pages(5));
    m_settings.SetPrintType(MultiPages);
    m_settings.horizPageCount = m_settings.vertPageCount = 2;
    Layout();
    EXPECT_EQ(m_engine.SheetCount(), 2);
    EXPECT_NEAR(m_engine.Slot(0)->printScale, 0.47551f, 1e-4);
    // Cells of 2359 x 3336 (half the printable width less a 19-pixel gap and
    // the edges), the block centred down.
    EXPECT_EQ(SlotRect(0), (std::vector<int>{12, 62, 2370, 3397}));
    EXPECT_EQ(SlotRect(1), (std::vector<int>{2390, 62, 4748, 3397}));
    EXPECT_EQ(SlotRect(2), (std::vector<int>{12, 3417, 2370, 6752}));
    EXPECT_EQ(SlotRect(3), (std::vector<int>{2390, 3417, 4748, 6752}));
    EXPECT_EQ(m_engine.Slot(4)->sheetIndex, 1);
    EXPECT_EQ(m_engine.SheetContentWidthPx(0, false), 2 * 2359);
    EXPECT_EQ(m_engine.GapSpanAcross(false), 19);

    struct Order {
        int pageOrder;
        std::vector<int> cells;  // (row, column) of slots 0..3
    };
    const Order orders[] = {{0, {0, 0, 0, 1, 1, 0, 1, 1}},
                            {1, {0, 1, 0, 0, 1, 1, 1, 0}},
                            {2, {0, 0, 1, 0, 0, 1, 1, 1}},
                            {3, {0, 1, 1, 1, 0, 0, 1, 0}}};
    for (const Order& o : orders) {
        m_settings.pageOrder = o.pageOrder;
        m_engine.LoadSlotGeometry();
        std::vector<int> cells;
        for (int i = 0; i < 4; ++i) {
            cells.push_back(m_engine.Slot(i)->row);
            cells.push_back(m_engine.Slot(i)->column);
        }
        EXPECT_EQ(cells, o.cells) << "page order " << o.pageOrder;
    }
}

TEST_F(LayoutTest, AutoRotateFollowsTheCellsShape) {
    const QSizeF landscape(kA4HeightPt, kA4WidthPt);
    const QSizeF portrait(kA4WidthPt, kA4HeightPt);
    // One page a sheet on portrait paper: the landscape page turns.
    Make({landscape, portrait});
    Layout();
    EXPECT_EQ(m_engine.Slot(0)->rotation, 270);
    EXPECT_FLOAT_EQ(m_engine.Slot(0)->widthPt, kA4WidthPt);
    EXPECT_EQ(m_engine.Slot(1)->rotation, 0);
    // Turned, it fills the sheet as the portrait page does.
    EXPECT_EQ(SlotRect(0), SlotRect(1));

    // 2-up on portrait paper (1 across, 2 down: cells wider than high):
    // the portrait page turns instead.
    Make({landscape, portrait});
    m_settings.SetPrintType(MultiPages);
    m_settings.horizPageCount = 1;
    m_settings.vertPageCount = 2;
    Layout();
    EXPECT_EQ(m_engine.Slot(0)->rotation, 0);
    EXPECT_EQ(m_engine.Slot(1)->rotation, 270);

    // Off, or for large pages: nothing turns.
    Make({landscape});
    m_settings.autoRotate = false;
    Layout();
    EXPECT_EQ(m_engine.Slot(0)->rotation, 0);
    Make({landscape});
    m_settings.SetPrintType(LargePage);
    Layout();
    EXPECT_EQ(m_engine.Slot(0)->rotation, 0);
}

TEST_F(LayoutTest, ReversedSheetsOfAFourUpJob) {
    Make(printtest::A4Pages(5));
    m_settings.SetPrintType(MultiPages);
    m_settings.horizPageCount = m_settings.vertPageCount = 2;
    m_settings.reversePages = true;
    Layout();
    // Page 5 and three blanks, then pages 1 to 4.
    EXPECT_EQ(Pages(), "5 0 0 0 1 2 3 4");
    EXPECT_FALSE(m_settings.reversePages);
    EXPECT_EQ(m_engine.Slot(0)->sheetIndex, 0);
    EXPECT_EQ(m_engine.Slot(3)->sheetIndex, 0);
    EXPECT_EQ(m_engine.Slot(4)->sheetIndex, 1);
    EXPECT_EQ(m_engine.SheetCount(), 2);
    EXPECT_EQ(Rect(m_engine.SlotRect(m_engine.Slot(1))), (std::vector<int>{0, 0, -1, -1}));
    // A second pass does not reverse again.
    m_engine.PrepareSheets();
    EXPECT_EQ(Pages(), "5 0 0 0 1 2 3 4");

    // One page a sheet: the reverse page order.
    Make(printtest::A4Pages(3));
    m_settings.reversePages = true;
    Layout();
    EXPECT_EQ(Pages(), "3 2 1");
}

TEST_F(LayoutTest, PosterTiles) {
    // 1903 screen pixels wide at 96 dpi: 2.5 printable widths (761 px each)
    // of the paper on screen; 1000 high, less than one printable height.
    Make({QSizeF(1903 * 72.0 / 96, 1000 * 72.0 / 96)});
    m_settings.SetPrintType(LargePage);
    Layout();
    const PrintPageSlot* slot = m_engine.Slot(0);
    EXPECT_EQ(slot->tilesAcross, 3);
    EXPECT_EQ(slot->tilesDown, 1);
    EXPECT_EQ(m_engine.SheetCount(), 3);
    EXPECT_EQ(slot->firstTile, 0);
    // The enlarged page spans the three printable widths (4761 px each),
    // centred; each tile shows the next printable width of it.
    const QRect first = m_engine.TileRect(0, 0), second = m_engine.TileRect(0, 1);
    EXPECT_EQ(first.width(), slot->WidthOnPrinterPx());
    EXPECT_EQ(first.left() - second.left(), 4761);
    EXPECT_EQ(first.top(), second.top());
    EXPECT_EQ(first.left(), (3 * 4961 - 2 * 200 - first.width()) / 2);

    // Twice the scale: twice the tiles across and down, numbered on.
    Make({QSizeF(1903 * 72.0 / 96, 1000 * 72.0 / 96), QSizeF(kA4WidthPt, kA4HeightPt)});
    m_settings.SetPrintType(LargePage);
    m_settings.scaleFactor = 2.0f;
    Layout();
    EXPECT_EQ(m_engine.Slot(0)->tilesAcross, 6);
    EXPECT_EQ(m_engine.Slot(0)->tilesDown, 2);
    EXPECT_EQ(m_engine.SheetCount(), 12 + 9);  // the A4 page: 3 x 3 at twice its size
    EXPECT_EQ(m_engine.Slot(1)->firstTile, 12);
    EXPECT_FLOAT_EQ(m_engine.SlotPrintScale(1), 2.0f);
}

// A page box far larger than any paper (a thousand kilometres a side)
// lays out as a page of 14400 points at most, its sides in proportion:
// fitted, it meets the margins; as a poster, its tiles are counted in
// dozens, not millions.
TEST_F(LayoutTest, AnEnormousPageLaysOutWithinRange) {
    const double side = 1e9 * 72.0 / 25.4;
    Make({QSizeF(side, side), QSizeF(side / 4, side)});
    m_settings.SetPrintType(FitPrintMargin);
    Layout();
    ASSERT_EQ(m_engine.SheetCount(), 2);
    EXPECT_EQ(SlotRect(0), (std::vector<int>{12, 1039, 4748, 5775}));
    const QRect tall = m_engine.SlotRect(m_engine.Slot(1));
    EXPECT_EQ(tall.height(), 6792);
    EXPECT_NEAR(tall.width(), 6792 / 4, 1);

    Make({QSizeF(side, side)});
    m_settings.SetPrintType(LargePage);
    Layout();
    const PrintPageSlot* slot = m_engine.Slot(0);
    // 14400 points are 19200 screen pixels: 26 printable widths across
    // and 18 printable heights down.
    EXPECT_EQ(slot->tilesAcross, 26);
    EXPECT_EQ(slot->tilesDown, 18);
    EXPECT_EQ(m_engine.SheetCount(), 26 * 18);
}

TEST_F(LayoutTest, BookletOrders) {
    struct Case {
        int pages, cover, subset, pageSubset;
        const char* order;
    };
    const Case cases[] = {
        {1, 0, 0, 0, "1 0"},
        {1, 1, 0, 0, "0 1"},
        {6, 0, 0, 0, "1 0 0 2 3 6 5 4"},
        {6, 0, 1, 0, "1 0 3 6"},
        {8, 0, 0, 0, "1 8 7 2 3 6 5 4"},
        {8, 1, 0, 0, "8 1 2 7 6 3 4 5"},
        {8, 0, 1, 0, "1 8 3 6"},
        {8, 0, 2, 0, "7 2 5 4"},
        {8, 1, 2, 0, "2 7 4 5"},
        // Odd page numbers of 1 to 7: four slots, none added.
        {7, 0, 0, 1, "1 7 5 3"},
        {7, 0, 0, 2, "2 0 6 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages) + " pages, cover " + std::to_string(c.cover) + ", subset " +
                     std::to_string(c.subset) + "/" + std::to_string(c.pageSubset));
        Make(printtest::A4Pages(c.pages));
        m_settings.SetPrintType(Booklet);
        m_settings.severalPagesPerSheet = 1;
        m_settings.horizPageCount = 2;
        m_settings.vertPageCount = 1;
        m_settings.bookletCover = c.cover;
        m_settings.bookletSubset = c.subset;
        m_settings.pageSubset = c.pageSubset;
        m_engine.ArrangeBooklet();
        EXPECT_EQ(Pages(), c.order);
    }
    // The one page of a cover-0 booklet: the left half of the side.
    Make(printtest::A4Pages(1));
    m_settings.SetPrintType(Booklet);
    m_settings.severalPagesPerSheet = 1;
    m_settings.horizPageCount = 2;
    m_settings.vertPageCount = 1;
    m_engine.ArrangeBooklet();
    Layout();
    EXPECT_EQ(m_engine.SheetCount(), 1);
    EXPECT_EQ(m_engine.Slot(0)->column, 0);
    EXPECT_EQ(m_engine.Slot(1)->column, 1);
}

TEST_F(LayoutTest, NoSlotsAndBlankSlots) {
    Make({});
    Layout();
    EXPECT_EQ(m_engine.SheetCount(), 0);
    EXPECT_FLOAT_EQ(m_engine.SlotPrintScale(0), 0.0f);
    EXPECT_EQ(Rect(m_engine.SlotRect(nullptr)), (std::vector<int>{0, 0, -1, -1}));
    EXPECT_EQ(m_engine.MaxSlotWidthPx(0, false), 0);
    // A stored grid of no cells lays out one page a sheet.
    Make(printtest::A4Pages(3));
    m_settings.severalPagesPerSheet = 1;
    m_settings.horizPageCount = 1;
    m_settings.vertPageCount = 0;
    Layout();
    EXPECT_EQ(m_engine.Slot(2)->sheetIndex, 2);
    // Pages of no size fit at 1 rather than at infinity.
    Make({QSizeF(0, 0)});
    Layout();
    EXPECT_FLOAT_EQ(m_engine.Slot(0)->printScale, 1.0f);
    EXPECT_TRUE(m_engine.SlotRect(m_engine.Slot(0)).isEmpty());
}

TEST_F(LayoutTest, PreviewSheetAndCancelFlags) {
    Make(printtest::A4Pages(9));
    m_settings.SetPrintType(MultiPages);
    m_settings.horizPageCount = m_settings.vertPageCount = 2;
    m_settings.previewFirstSlot = 4;
    Layout();
    std::string marks;
    for (int i = 0; i < m_engine.SlotCount(); ++i) marks += m_engine.Slot(i)->onPreviewSheet ? '1' : '0';
    EXPECT_EQ(marks, "000011110");
    // A cancel pressed once the job is built is kept; building the next
    // job clears it.
    m_engine.RequestCancel();
    EXPECT_TRUE(m_engine.IsCancelRequested());
    m_engine.Init(&m_settings, m_doc.get(), nullptr);
    EXPECT_FALSE(m_engine.IsCancelRequested());
}

}  // namespace
