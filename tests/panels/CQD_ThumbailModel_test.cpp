// The thumbnail grid's layout model over a render engine of kind 1 with
// fake pages: columns by viewport width, content size, pictures of the
// pages' proportions centred in their cells, visibility and scrolling.
#include "panels/thumbnails/CQD_ThumbailModel.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/docview/RenderFakes.h"

namespace {

using docviewtest::FakeEngine;

// An engine over pages of the given areas (the fake pages' areas are their
// sizes) with the grid installed and a viewport.
struct Grid {
    FakeEngine fake;
    CQD_ThumbailModel* model;
    Grid(std::vector<std::pair<float, float>> areas, int width, int height) : fake(std::move(areas), 1) {
        auto made = std::make_unique<CQD_ThumbailModel>(fake.engine.get());
        model = made.get();
        fake.engine->SetModel(std::move(made));
        model->SetViewportSize(width, height);
    }
};

TEST(ThumbailModel, ColumnsFollowTheWidthAndANarrowPanelKeepsTheLayout) {
    struct Case {
        int width;
        int columns;
    };
    for (const Case c : {Case{312, 1}, Case{313, 2}, Case{169, 1}, Case{457, 3}}) {
        SCOPED_TRACE(c.width);
        Grid grid({{210, 297}}, c.width, 600);
        EXPECT_EQ(grid.model->GetPagesPerRow(), c.columns);
    }
    Grid grid(std::vector<std::pair<float, float>>(7, {210, 297}), 313, 600);
    ASSERT_EQ(grid.model->GetPagesPerRow(), 2);
    grid.model->SetViewportSize(168, 600);
    EXPECT_EQ(grid.model->GetPagesPerRow(), 2);
    EXPECT_EQ(grid.fake.page(6).m_row, 4);
}

TEST(ThumbailModel, SevenPagesInThreeColumnsAndThePicturesOfTheirPages) {
    Grid grid({{210, 297}, {100, 400}, {297, 210}, {210, 297}, {210, 297}, {210, 297}, {210, 297}}, 457, 300);
    ASSERT_EQ(grid.model->GetPagesPerRow(), 3);
    EXPECT_EQ(grid.model->GetContentSize().second, 654);
    EXPECT_EQ(grid.model->GetRowCount(), 3);
    EXPECT_EQ(grid.fake.page(4).m_row, 2);
    EXPECT_EQ(grid.fake.page(4).m_column, 2);

    // A4: the cell's width, centred vertically.
    const RenderRect cell = grid.model->GetPageLayoutRect(0);
    EXPECT_FLOAT_EQ(cell.left, 25.0f);
    EXPECT_FLOAT_EQ(cell.top, 15.0f);
    const RenderRect a4 = grid.model->GetPageViewRect(0);
    EXPECT_NEAR(a4.width, 118.95, 0.01);
    EXPECT_NEAR(a4.height, 168.2, 0.05);
    EXPECT_NEAR(a4.top - cell.top, (198.3 - a4.height) / 2, 0.01);
    EXPECT_NEAR(a4.left, cell.left, 0.01);
    // 100 x 400 mm: the full cell height, centred horizontally.
    const RenderRect tallCell = grid.model->GetPageLayoutRect(1);
    const RenderRect tall = grid.model->GetPageViewRect(1);
    EXPECT_NEAR(tall.height, 198.3, 0.01);
    EXPECT_NEAR(tall.top, tallCell.top, 0.01);
    EXPECT_NEAR(tall.left - tallCell.left, (118.95 - tall.width) / 2, 0.01);
    EXPECT_NEAR(tall.width / tall.height, 100.0 / 400.0, 1e-3);

    // Visibility through a 300-pixel viewport: the first row whole, the
    // third not at all.
    EXPECT_TRUE(grid.fake.page(0).m_visible);
    grid.model->GetPageViewRect(6);
    EXPECT_FALSE(grid.fake.page(6).m_visible);
    EXPECT_FLOAT_EQ(grid.fake.page(6).m_visibleShare, 0.0f);
}

TEST(ThumbailModel, ScrollingStaysInsideTheGrid) {
    Grid grid(std::vector<std::pair<float, float>>(7, {210, 297}), 313, 300);
    const int range = grid.model->GetContentSize().second - 300;
    ASSERT_GT(range, 0);
    // Up at the top: nothing.
    grid.model->ScrollBy(0, -40, true);
    EXPECT_EQ(grid.model->GetScrollPos().second, 0);
    grid.model->ScrollBy(0, 40, true);
    EXPECT_EQ(grid.model->GetScrollPos().second, 40);
    grid.model->SetScrollY(range + 500, true);
    EXPECT_EQ(grid.model->GetScrollPos().second, range);
    grid.model->ScrollBy(0, 40, true);
    EXPECT_EQ(grid.model->GetScrollPos().second, range);
    // The view rectangles move with the scroll.
    const RenderRect last = grid.model->GetPageViewRect(6);
    EXPECT_TRUE(grid.fake.page(6).m_visible);
    EXPECT_LT(last.top, 300.0f);
    // Narrower than the grid's content is never scrolled sideways here.
    grid.model->SetScrollX(100);
    EXPECT_EQ(grid.model->GetScrollPos().first, 0);
    // A viewport as tall as the content: no range.
    grid.model->SetViewportSize(313, grid.model->GetContentSize().second + 10);
    EXPECT_EQ(grid.model->GetScrollPos().second, 0);
    grid.model->ScrollBy(0, 40, true);
    EXPECT_EQ(grid.model->GetScrollPos().second, 0);
}

}  // namespace
