// The two-point drawing tools' gesture rules without a window (rectangle,
// ellipse, line, arrow): the press on the page, the end clamped into it,
// the Shift constraints, and the release's answer with its box or segment
// in page millimetres.
#include "annot/graphic/DragEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "annot/graphic/DrawingGeometry.h"
#include "tests/annot/support/FakePageView.h"

namespace annottest {
namespace {

using Action = DragEngine::Action;
using Shape = DragEngine::Shape;

// Exact float comparison is enough here: the expected boxes are all multiples of half a
// millimetre, which binary floats hold without rounding.
bool SameBox(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

TEST(DragEngine, PressesOnThePageAndEndsClampedIntoIt) {
    // The fake page: pixels x 10..209, y 20..319.
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    for (Shape shape : {Shape::kRectangle, Shape::kEllipse, Shape::kLine, Shape::kArrow}) {
        SCOPED_TRACE(static_cast<int>(shape));
        DragEngine engine(shape);
        EXPECT_FALSE(engine.Move(page, QPoint(50, 50), false)) << "no drag";
        // One pixel left of the first column, 10; the next press is one pixel past the last
        // column, 209. Both must be refused without starting a drag, as must a press on a
        // default-constructed page.
        EXPECT_FALSE(engine.Press(page, QPoint(9, 40)));
        EXPECT_FALSE(engine.Press(page, QPoint(210, 40)));
        EXPECT_FALSE(engine.Press(ToolPage{}, QPoint(30, 40)));
        EXPECT_FALSE(engine.IsDragging());
        ASSERT_TRUE(engine.Press(page, QPoint(30, 40)));
        EXPECT_EQ(engine.End(), QPoint(30, 40));
        // Each axis is clamped on its own: x 250 comes back to 209 and y 5 to 20.
        ASSERT_TRUE(engine.Move(page, QPoint(250, 5), false));
        EXPECT_EQ(engine.End(), QPoint(209, 20));
        ASSERT_TRUE(engine.Move(page, QPoint(-3, 400), false));
        EXPECT_EQ(engine.End(), QPoint(10, 319));
        engine.Cancel();
        EXPECT_FALSE(engine.IsDragging());
        // After a cancel the release answers kNone, not kDrop, which is the answer for a drag that
        // was made but is too small.
        EXPECT_EQ(engine.Release(page).action, Action::kNone);
    }
}

TEST(DragEngine, ShiftConstrainsEachShape) {
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    const QPoint start(30, 40), to(60, 50);
    {
        DragEngine rectangle(Shape::kRectangle);
        rectangle.Press(page, start);
        rectangle.Move(page, to, true);
        // For a rectangle, Shift moves the end point itself; the next move without Shift must give
        // the raw point back, so the constraint does not stick to the drag.
        EXPECT_EQ(rectangle.End(), SquareBoxEnd(start, to));
        rectangle.Move(page, to, false);
        EXPECT_EQ(rectangle.End(), to);
    }
    {
        // 31 × 11 pixels with the end: a circle of side 11 from the start.
        DragEngine ellipse(Shape::kEllipse);
        ellipse.Press(page, start);
        ellipse.Move(page, to, true);
        EXPECT_EQ(ellipse.Box(), QRect(QPoint(30, 40), QPoint(41, 51)));
        // Unlike the rectangle's, the ellipse's end stays at the pointer under Shift; only Box()
        // shows the constraint.
        EXPECT_EQ(ellipse.End(), to);
        ellipse.Move(page, to, false);
        EXPECT_EQ(ellipse.Box(), QRect(start, to));
        // Dragged up and left (-9 and -4 with the end pixel): a side of 4
        // towards the drag.
        ellipse.Move(page, QPoint(20, 35), true);
        // The box is not normalized: its right and bottom are the dragged corner, 30 - 4 = 26 and
        // 40 - 4 = 36, and so lie before the start.
        EXPECT_EQ(ellipse.Box().right(), 26);
        EXPECT_EQ(ellipse.Box().bottom(), 36);
    }
    for (Shape shape : {Shape::kLine, Shape::kArrow}) {
        SCOPED_TRACE(shape == Shape::kLine ? "line" : "arrow");
        DragEngine line(shape);
        line.Press(page, start);
        line.Move(page, to, true);
        EXPECT_EQ(line.End(), SnapTo45(start, to, shape == Shape::kLine));
        // Snapped past the top edge: brought back onto it.
        line.Press(page, QPoint(30, 25));
        // The press above starts a new drag although the previous one was never released. The
        // diagonal from (30, 25) meets the top row, y 20, after 5 pixels up and 5 to the right,
        // hence x 35; from the old start (30, 40) it would be x 50.
        line.Move(page, QPoint(36, 0), true);
        EXPECT_TRUE(page.Contains(line.End())) << line.End().x() << ", " << line.End().y();
        EXPECT_EQ(line.End().y(), 20);
        EXPECT_NEAR(line.End().x(), 35, 1);
    }
}

TEST(DragEngine, ReleaseAnswers) {
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    // Every case presses at pixel (30, 40). The page starts at (10, 20) with two pixels to a
    // millimetre, so that is (10, 10) mm. Boxes count both edge pixels: a drag to (70, 100) covers
    // 41 × 61 pixels, 20.5 × 30.5 mm. Segments run from point to point: x 33 gives 11.5 mm.
    struct Case {
        const char* what;
        Shape shape;
        QPoint to;
        // The ellipse's limits differ by axis: a width of exactly 2 mm is dropped, while a height
        // of exactly 2 mm is kept.
        Action want;
        // Used by rectangles and ellipses; left empty for lines and arrows, which fill the end
        // below instead.
        XK::CFX_RectF box;
        QPointF end;
    } cases[] = {
        {"rectangle: 2.2 pixels", Shape::kRectangle, {32, 41}, Action::kNewAnnot, {10, 10, 1.5f, 1}, {}},
        {"rectangle: 1.4 pixels", Shape::kRectangle, {31, 41}, Action::kDrop, {}, {}},
        {"rectangle: a box", Shape::kRectangle, {70, 100}, Action::kNewAnnot, {10, 10, 20.5f, 30.5f}, {}},
        // QRect::normalized() of a reversed rectangle steps in by a pixel
        // on each side: (11, 21) to (29, 39).
        {"rectangle: dragged up and left", Shape::kRectangle, {10, 20}, Action::kNewAnnot, {0.5f, 0.5f, 9.5f, 9.5f}, {}},
        {"ellipse: 2.5 × 2.5 mm", Shape::kEllipse, {34, 44}, Action::kNewAnnot, {10, 10, 2.5f, 2.5f}, {}},
        {"ellipse: 2 mm wide", Shape::kEllipse, {33, 50}, Action::kDrop, {10, 10, 2, 5.5f}, {}},
        {"ellipse: 1.5 mm high", Shape::kEllipse, {35, 42}, Action::kDrop, {10, 10, 3, 1.5f}, {}},
        {"ellipse: 2 mm high", Shape::kEllipse, {35, 43}, Action::kNewAnnot, {10, 10, 3, 2}, {}},
        {"line: 2 pixels", Shape::kLine, {32, 40}, Action::kDrop, {}, {}},
        {"line: 3 pixels", Shape::kLine, {33, 40}, Action::kNewAnnot, {}, {11.5, 10}},
        {"arrow: down the page", Shape::kArrow, {30, 100}, Action::kNewAnnot, {}, {10, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragEngine engine(c.shape);
        ASSERT_TRUE(engine.Press(page, QPoint(30, 40)));
        engine.Move(page, c.to, false);
        // Release takes no point, so the answer rests on the end left by the last Move.
        const DragEngine::Answer answer = engine.Release(page);
        EXPECT_EQ(answer.action, c.want);
        EXPECT_FALSE(engine.IsDragging());
        if (c.shape == Shape::kLine || c.shape == Shape::kArrow) {
            if (c.want == Action::kNewAnnot) {
                EXPECT_EQ(answer.start, QPointF(10, 10));
                EXPECT_EQ(answer.end, c.end);
            }
        } else if (c.want == Action::kNewAnnot || c.shape == Shape::kEllipse) {
            // A dropped ellipse still has its box compared, which pins the measured size that led
            // to the drop; for a dropped rectangle or line only the action is checked.
            EXPECT_TRUE(SameBox(answer.box, c.box))
                << answer.box.left << " " << answer.box.top << " " << answer.box.width << " " << answer.box.height;
        }
    }
}

}  // namespace
}  // namespace annottest
