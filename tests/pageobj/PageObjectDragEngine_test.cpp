// The page-object drag rules on a fake page view (no window): what a press,
// the moves and the release answer, in page millimetres.
#include "pageobj/PageObjectDragEngine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/annot/support/FakePageView.h"

namespace {

using annottest::FakePageView;

// Page 100 x 150 mm at 2 px/mm from view pixel (10, 20): pixels x 10..209,
// y 20..319.
struct Rig {
    FakePageView view;
    int64_t now = 1000;
    PageObjectDragEngine engine{[this] { return now; }};
    ToolPage page = ToolPageOf(&view);

    PageObjectDragItem Item(const XK::CFX_RectF& box, bool current = false) {
        PageObjectDragItem item;
        item.boundary = box;
        // The frame as the view rounds it (PageRectToDevice).
        const int left = static_cast<int>(10 + box.left * 2 + 0.5f);
        const int top = static_cast<int>(20 + box.top * 2 + 0.5f);
        item.frame = QRect(QPoint(left, top), QPoint(left + static_cast<int>(box.width * 2 + 0.5f) - 1,
                                                     top + static_cast<int>(box.height * 2 + 0.5f) - 1));
        item.current = current;
        return item;
    }
};

TEST(PageObjectDragEngine, MovesKeepTheUnionInsideThePage) {
    struct Case {
        const char* name;
        QPoint delta;     // pointer offset in pixels
        float dx, dy;     // expected page offset of every Boundary
    };
    // Items 10..30 and 40..60 mm across (frames 30..69 and 90..129 px, grown
    // by 4: union 26..133), 10..20 mm down (frames 40..59, grown 36..63).
    const Case cases[] = {
        {"plain move", {20, 10}, 10.0f, 5.0f},
        // Union right 133 + 200 passes 209: the union stops there.
        {"right edge", {200, 0}, 38.0f, 0.0f},
        // Union left 26 - 50 passes 10.
        {"left edge", {-50, 0}, -8.0f, 0.0f},
        // Union top 36 - 100 passes 20.
        {"top edge", {0, -100}, 0.0f, -8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const QPoint press(40, 50);
        rig.engine.Press(rig.page, press, {rig.Item({10, 10, 20, 10}), rig.Item({40, 10, 20, 10}, true)}, 0, true);
        EXPECT_EQ(rig.engine.PressTime(), 1000);
        const PageObjectDragPreview preview = rig.engine.Move(press + c.delta);
        EXPECT_EQ(preview.mode, 1);
        EXPECT_TRUE(preview.dragging);
        const PageObjectDragAnswer answer = rig.engine.Release(press + c.delta);
        ASSERT_EQ(answer.kind, PageObjectDragAnswer::kMove);
        ASSERT_EQ(answer.boxes.size(), 2u);
        EXPECT_NEAR(answer.boxes[0].left, 10 + c.dx, 0.51f);
        EXPECT_NEAR(answer.boxes[0].top, 10 + c.dy, 0.51f);
        EXPECT_NEAR(answer.boxes[1].left - answer.boxes[0].left, 30.0f, 1e-4f);
        // Sizes stay.
        EXPECT_FLOAT_EQ(answer.boxes[1].width, 20.0f);
        EXPECT_FLOAT_EQ(answer.boxes[1].height, 10.0f);
    }
}

TEST(PageObjectDragEngine, ReleasesThatCommitNothing) {
    struct Case {
        const char* name;
        bool editable;
        int handle;
        bool move;  // a move before the release
        QPoint release;
    };
    const QPoint press(40, 50);
    const Case cases[] = {
        {"no move at all", true, 0, false, press},
        {"back to the press point (move)", true, 0, true, press},
        {"back to the press point (resize)", true, 5, true, press},
        {"edits refused", false, 0, true, press + QPoint(20, 0)},
        {"edits refused on a handle", false, 5, true, press + QPoint(20, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.engine.Press(rig.page, press, {rig.Item({10, 10, 20, 10}, true)}, c.handle, c.editable);
        if (c.move) {
            const PageObjectDragPreview preview = rig.engine.Move(press + QPoint(20, 0));
            EXPECT_EQ(preview.mode, c.editable ? (c.handle ? 2 : 1) : 0);
            EXPECT_EQ(preview.dragging, c.editable);
        }
        EXPECT_EQ(rig.engine.Release(c.release).kind, PageObjectDragAnswer::kNone);
        EXPECT_FALSE(rig.engine.IsPressed());
    }
}

TEST(PageObjectDragEngine, ResizeMovesTheHandleEdgesAndScalesTheContent) {
    struct Case {
        const char* name;
        XK::CFX_RectF box;
        int handle;
        QPoint to;
        XK::CFX_RectF want;
        float sx, sy;
    };
    // Box 10..30 x 10..20 mm: frame 30..69 x 40..59 px.
    const Case cases[] = {
        // Bottom right to (89, 79): 30..89 x 40..79 = 30 x 20 mm.
        {"handle 5", {10, 10, 20, 10}, 5, {89, 79}, {10, 10, 30, 20}, 1.5f, 2.0f},
        // Left edge to 50: 50..69 = 10 mm.
        {"handle 2", {10, 10, 20, 10}, 2, {50, 45}, {20, 10, 10, 10}, 0.5f, 1.0f},
        // Past the page's right pixel (209): clamped.
        {"clamped", {10, 10, 20, 10}, 6, {400, 45}, {10, 10, 90, 10}, 4.5f, 1.0f},
        // A horizontal line keeps its zero height and a y scale of 1.
        {"line", {10, 10, 20, 0}, 6, {89, 41}, {10, 10, 30, 0}, 1.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        PageObjectDragItem item = rig.Item(c.box, true);
        const QPoint press = item.frame.center();
        rig.engine.Press(rig.page, press, {rig.Item({60, 60, 5, 5}), item}, c.handle, true);
        const PageObjectDragPreview preview = rig.engine.Move(c.to);
        EXPECT_EQ(preview.mode, 2);
        const PageObjectDragAnswer answer = rig.engine.Release(c.to);
        ASSERT_EQ(answer.kind, PageObjectDragAnswer::kResize);
        EXPECT_EQ(answer.index, 1);
        EXPECT_NEAR(answer.box.left, c.want.left, 1e-3f);
        EXPECT_NEAR(answer.box.top, c.want.top, 1e-3f);
        EXPECT_NEAR(answer.box.width, c.want.width, 1e-3f);
        EXPECT_NEAR(answer.box.height, c.want.height, 1e-3f);
        EXPECT_NEAR(answer.sx, c.sx, 1e-4f);
        EXPECT_NEAR(answer.sy, c.sy, 1e-4f);
        EXPECT_TRUE(std::isfinite(answer.sx) && std::isfinite(answer.sy));
    }
}

TEST(PageObjectDragEngine, OnlyFiniteInvertibleObjectsResize) {
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    const float flat[6] = {0, 0, 0, 0, 0, 0};
    const float broken[6] = {1, 0, 0, NAN, 0, 0};
    EXPECT_TRUE(PageObjectDragEngine::CanResize({0, 0, 10, 10}, identity));
    EXPECT_TRUE(PageObjectDragEngine::CanResize({0, 0, 10, 0}, identity));
    EXPECT_FALSE(PageObjectDragEngine::CanResize({0, 0, 0, 0}, identity));
    EXPECT_FALSE(PageObjectDragEngine::CanResize({0, 0, INFINITY, 10}, identity));
    EXPECT_FALSE(PageObjectDragEngine::CanResize({0, 0, 10, 10}, flat));
    EXPECT_FALSE(PageObjectDragEngine::CanResize({0, 0, 10, 10}, broken));
}

}  // namespace
