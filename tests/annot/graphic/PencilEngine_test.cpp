// The pencil's gesture rules without a window: which strokes join one
// annotation by the clock and the page, the dot a click leaves, and the
// points a drag keeps.
#include "annot/graphic/PencilEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/annot/support/FakePageView.h"

namespace annottest {
namespace {

using Action = PencilEngine::Action;

TEST(PencilEngine, StrokesJoinWithinTwoSecondsOnOnePage) {
    int64_t now = 0;
    PencilEngine engine([&now] { return now; });
    FakePageView page0(0), page1(1);
    // Each step: a stroke pressed and released at these clock seconds on
    // the page; the answer, and the annotation the stroke ends in (the
    // test makes annotation n + 1 on each "new annotation").
    struct Step {
        const char* what;
        int64_t press;
        int64_t release;
        int page;
        bool forgetFirst;
        Action want;
        int annot;
    } steps[] = {
        {"the first stroke", 100, 100, 0, false, Action::kNewAnnot, 1},
        {"a second later on the same page", 101, 101, 0, false, Action::kAppend, 1},
        {"a long stroke: the next press counts from its release", 101, 104, 0, false, Action::kAppend, 1},
        {"one second after that release", 105, 105, 0, false, Action::kAppend, 1},
        {"two seconds after the last release", 107, 107, 0, false, Action::kNewAnnot, 2},
        {"within the second on another page", 107, 107, 1, false, Action::kNewAnnot, 3},
        {"back on the first page within the second", 107, 107, 0, false, Action::kNewAnnot, 4},
        {"the clock set back a second", 106, 106, 0, false, Action::kAppend, 4},
        {"the clock set back two seconds", 104, 104, 0, false, Action::kNewAnnot, 5},
        {"within the second after the annotation was forgotten", 104, 104, 0, true, Action::kNewAnnot, 6},
    };
    int made = 0;
    intptr_t target = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.forgetFirst) engine.Forget();
        FakePageView& view = s.page == 0 ? page0 : page1;
        const ToolPage page = ToolPageOf(&view);
        now = s.press;
        const Action pressed = engine.Press(page, view.At(20, 20));
        ASSERT_NE(pressed, Action::kIgnore);
        EXPECT_TRUE(engine.IsDrawing());
        engine.Move(page, view.At(25, 22));
        now = s.release;
        const Action released = engine.Release();
        EXPECT_EQ(released, s.want);
        EXPECT_FALSE(engine.IsDrawing());
        if (released == Action::kNewAnnot) {
            target = ++made;
            engine.SetTarget(reinterpret_cast<const void*>(target));
        } else {
            EXPECT_EQ(engine.Target(), reinterpret_cast<const void*>(target));
        }
        EXPECT_EQ(made, s.annot);
        EXPECT_EQ(engine.Stroke().GetPointCount(), 2u);
    }
}

TEST(PencilEngine, PressAnswersTheClockAndPageAlone) {
    // The press's verdict clears the selection in the tool: it follows the
    // clock and the page even while no annotation can be continued.
    int64_t now = 50;
    PencilEngine engine([&now] { return now; });
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    EXPECT_EQ(engine.Press(page, view.At(5, 5)), Action::kNewAnnot);
    EXPECT_EQ(engine.Release(), Action::kNewAnnot);
    now = 51;
    EXPECT_EQ(engine.Press(page, view.At(5, 5)), Action::kAppend);
    EXPECT_EQ(engine.Release(), Action::kNewAnnot) << "no target to append to";
}

bool Near(float a, double b) { return std::fabs(a - b) < 1e-4; }

TEST(PencilEngine, StrokePointsInPageMillimetres) {
    // The fake page: 100 × 150 mm at 2 pixels per mm from pixel (10, 20),
    // so pixels x 10..209 and y 20..319 lie on it.
    struct Case {
        const char* what;
        QPoint press;
        std::vector<QPoint> moves;
        size_t taken;               // points the stroke holds before the release
        std::vector<QPointF> want;  // page millimetres: a move, then lines
    } cases[] = {
        {"a click leaves a 0.02 mm dot", {70, 100}, {}, 1, {{30, 40}, {30.02, 40.02}}},
        {"moves mapped through the page", {10, 20}, {{12, 20}, {14, 24}}, 3, {{0, 0}, {1, 0}, {2, 2}}},
        {"points dragged off the page are dropped",
         {30, 40},
         {{30, 19}, {9, 40}, {210, 40}, {30, 320}, {40, 40}},
         2,
         {{10, 10}, {15, 10}}},
        {"the page's last pixels are on it", {30, 40}, {{209, 319}}, 2, {{10, 10}, {99.5, 149.5}}},
        {"one pixel twice in a row is one point",
         {30, 40},
         {{40, 40}, {40, 40}, {30, 40}},
         3,
         {{10, 10}, {15, 10}, {10, 10}}},
        {"a move onto the pressed pixel draws a line to it", {30, 40}, {{30, 40}}, 2, {{10, 10}, {10, 10}}},
        {"a drag wholly off the page after the press is a dot",
         {30, 40},
         {{0, 0}, {500, 500}},
         1,
         {{10, 10}, {10.02, 10.02}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PencilEngine engine([] { return int64_t{0}; });
        FakePageView view;
        const ToolPage page = ToolPageOf(&view);
        ASSERT_NE(engine.Press(page, c.press), Action::kIgnore);
        for (const QPoint& p : c.moves) engine.Move(page, p);
        EXPECT_EQ(engine.PointCount(), c.taken);
        ASSERT_NE(engine.Release(), Action::kDrop);
        const std::vector<XK::CPathPoint>& points = engine.Stroke().GetPoints();
        ASSERT_EQ(points.size(), c.want.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_TRUE(Near(points[i].x, c.want[i].x()) && Near(points[i].y, c.want[i].y()))
                << i << ": " << points[i].x << ", " << points[i].y;
            EXPECT_EQ(points[i].type, i == 0 ? XK::kPathMoveTo : XK::kPathLineTo) << i;
        }
        EXPECT_EQ(engine.PointCount(), 0u);
    }
}

TEST(PencilEngine, PressesOffThePageAndReleasesWithoutAStroke) {
    int64_t now = 10;
    PencilEngine engine([&now] { return now; });
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    for (const QPoint& off : {QPoint(9, 40), QPoint(30, 19), QPoint(210, 40), QPoint(30, 320)}) {
        EXPECT_EQ(engine.Press(page, off), Action::kIgnore) << off.x() << ", " << off.y();
        EXPECT_FALSE(engine.IsDrawing());
    }
    EXPECT_EQ(engine.Press(ToolPage{}, QPoint(30, 40)), Action::kIgnore) << "no page";
    EXPECT_FALSE(engine.Move(page, QPoint(30, 40))) << "a move without a press";
    EXPECT_EQ(engine.Release(), Action::kDrop);
    // A stroke dropped while drawing (the tool left): the release drops it.
    ASSERT_NE(engine.Press(page, QPoint(30, 40)), Action::kIgnore);
    engine.ClearStroke();
    EXPECT_TRUE(engine.IsDrawing());
    EXPECT_EQ(engine.Release(), Action::kDrop);
    // Every release counts for the clock, a stroke or none: the stroke
    // pressed a second after the empty release at 12 joins, though the
    // last stroke was released at 10.
    ASSERT_EQ(engine.Press(page, QPoint(30, 40)), Action::kNewAnnot) << "released at 10 on no page";
    ASSERT_EQ(engine.Release(), Action::kNewAnnot);
    engine.SetTarget(&engine);
    now = 12;
    EXPECT_EQ(engine.Release(), Action::kDrop);
    now = 13;
    EXPECT_EQ(engine.Press(page, QPoint(30, 40)), Action::kAppend);
    EXPECT_EQ(engine.Release(), Action::kAppend);
    EXPECT_EQ(engine.Target(), &engine);
    engine.Cancel();
    EXPECT_EQ(engine.Target(), nullptr);
}

}  // namespace
}  // namespace annottest
