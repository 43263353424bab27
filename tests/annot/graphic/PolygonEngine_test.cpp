// The vertex tools' gesture rules without a window: vertices clamped into
// the page and taken once, a press on another page view starting over, the
// double click's answer for the polygon and polyline tools and for the
// cloud tool, the rubber chain's pointer and the right button.
#include "annot/graphic/PolygonEngine.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/annot/support/FakePageView.h"

namespace annottest {
namespace {

using Action = PolygonEngine::Action;
using Kind = PolygonEngine::Kind;

// Duplicates are judged after the clamp, not on the raw clicks: (30, 12) and (30, 14) differ, yet
// both become (30, 20), so the second adds nothing. Only the vertex just before counts, which is
// why a pixel may come back after another one.
TEST(PolygonEngine, PressesCollectClampedVerticesOnce) {
    // The fake page: pixels x 10..209, y 20..319, 2 pixels per mm.
    struct Case {
        const char* what;
        std::vector<QPoint> presses;
        std::vector<QPoint> want;
    } cases[] = {
        {"three clicks", {{30, 40}, {70, 40}, {70, 100}}, {{30, 40}, {70, 40}, {70, 100}}},
        {"one pixel clicked twice is one vertex", {{30, 40}, {30, 40}}, {{30, 40}}},
        {"clicks past the top edge add its clamped point once", {{30, 12}, {30, 14}}, {{30, 20}}},
        {"past the right and bottom edges: the last pixels", {{250, 400}, {5, 400}}, {{209, 319}, {10, 319}}},
        {"a pixel again after another is a vertex again", {{30, 40}, {70, 40}, {30, 40}}, {{30, 40}, {70, 40}, {30, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PolygonEngine engine(Kind::kPolygon);
        FakePageView view;
        const ToolPage page = ToolPageOf(&view);
        // A press off the page is still taken, since it is clamped rather than refused; the
        // pencil, by contrast, ignores such a press.
        for (const QPoint& p : c.presses) ASSERT_TRUE(engine.Press(page, p));
        EXPECT_TRUE(engine.IsCollecting());
        EXPECT_EQ(engine.Pixels(), c.want);
        // Points() runs parallel to Pixels(): entry i is the page position of pixel i, so a press
        // merged as a duplicate must add to neither list. Pixel (30, 40) gives (10, 10) mm.
        ASSERT_EQ(engine.Points().size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(engine.Points()[i], view.DevicePointToPage(c.want[i].x(), c.want[i].y())) << i;
    }
}

// Three vertices are the least that make an annotation. Below that the polygon tool throws its
// vertices away and stops, while the cloud tool keeps them and waits for more clicks.
TEST(PolygonEngine, DoubleClickAnswers) {
    struct Case {
        const char* what;
        Kind kind;
        int vertices;
        Action want;
        bool collectingAfter;
        size_t kept;
    } cases[] = {
        {"polygon, nothing collected", Kind::kPolygon, 0, Action::kNone, false, 0},
        {"polygon, one vertex", Kind::kPolygon, 1, Action::kDrop, false, 0},
        {"polygon, two vertices", Kind::kPolygon, 2, Action::kDrop, false, 0},
        {"polygon, three vertices", Kind::kPolygon, 3, Action::kNewAnnot, false, 3},
        {"polygon, five vertices", Kind::kPolygon, 5, Action::kNewAnnot, false, 5},
        {"cloud, nothing collected", Kind::kCloud, 0, Action::kNone, false, 0},
        {"cloud, two vertices: it goes on collecting", Kind::kCloud, 2, Action::kNone, true, 2},
        {"cloud, three vertices", Kind::kCloud, 3, Action::kNewAnnot, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PolygonEngine engine(c.kind);
        FakePageView view;
        const ToolPage page = ToolPageOf(&view);
        // The zigzag gives (30, 40), (40, 47), (50, 40) and so on. Neighbours differ, so none is
        // merged and the engine holds exactly as many vertices as the case asks for.
        for (int i = 0; i < c.vertices; ++i) engine.Press(page, QPoint(30 + 10 * i, 40 + 7 * (i % 2)));
        // Gives the rubber chain a pointer once something is collected, so that the check after a
        // new annotation shows the double click taking it away.
        engine.Move(page, QPoint(100, 100));
        EXPECT_EQ(engine.DoubleClick(), c.want);
        EXPECT_EQ(engine.IsCollecting(), c.collectingAfter);
        EXPECT_EQ(engine.Pixels().size(), c.kept);
        EXPECT_EQ(engine.Points().size(), c.kept);
        // The vertices outlive the answer so that the caller can build the annotation from them;
        // Reset() is what empties them afterwards.
        if (c.want == Action::kNewAnnot) {
            EXPECT_FALSE(engine.HasPointer());
            engine.Reset();
            EXPECT_TRUE(engine.Pixels().empty());
        }
    }
}

TEST(PolygonEngine, AnotherPageViewStartsOverAndTheRightButtonAbandons) {
    PolygonEngine engine(Kind::kPolygon);
    // The third view shares page index 0 with the first but has its origin at (10, 20) and 3
    // pixels per mm, so pixel (40, 50) is (10, 10) mm there.
    FakePageView first(0), second(1), sameIndexElsewhere(0, 10, 20, 3);
    EXPECT_FALSE(engine.Press(ToolPage{}, QPoint(30, 40))) << "no page";
    EXPECT_FALSE(engine.IsCollecting());
    EXPECT_FALSE(engine.Move(ToolPageOf(&first), QPoint(30, 40))) << "a move before any press";
    EXPECT_FALSE(engine.HasPointer());

    ASSERT_TRUE(engine.Press(ToolPageOf(&first), QPoint(30, 40)));
    ASSERT_TRUE(engine.Press(ToolPageOf(&first), QPoint(60, 40)));
    // The rubber chain's end follows the pointer, clamped into the page.
    ASSERT_TRUE(engine.Move(ToolPageOf(&first), QPoint(500, 30)));
    EXPECT_EQ(engine.Pointer(), QPoint(209, 30));
    ASSERT_TRUE(engine.Press(ToolPageOf(&second), QPoint(50, 50)));
    EXPECT_EQ(engine.Pixels(), std::vector<QPoint>{QPoint(50, 50)});
    EXPECT_FALSE(engine.HasPointer());
    // The key is the address of the view, not the page index, which is how two views showing index
    // 0 stay apart.
    EXPECT_EQ(engine.PageKey(), &second);
    // The same page index of another view (another document) is another
    // page too; its own mapping gives the millimetres.
    ASSERT_TRUE(engine.Press(ToolPageOf(&sameIndexElsewhere), QPoint(40, 50)));
    ASSERT_EQ(engine.Pixels().size(), 1u);
    EXPECT_EQ(engine.Points().front(), QPointF(10, 10));

    // Puts a pointer back after the new start, so that Abandon() has both a vertex and a pointer
    // to drop.
    engine.Move(ToolPageOf(&sameIndexElsewhere), QPoint(60, 60));
    engine.Abandon();
    EXPECT_FALSE(engine.IsCollecting());
    EXPECT_TRUE(engine.Pixels().empty());
    EXPECT_FALSE(engine.HasPointer());
    EXPECT_EQ(engine.DoubleClick(), Action::kNone);

    // A new style drops the vertices but keeps collecting.
    ASSERT_TRUE(engine.Press(ToolPageOf(&first), QPoint(30, 40)));
    // Unlike Abandon(), this leaves the engine collecting.
    engine.ClearVertices();
    EXPECT_TRUE(engine.IsCollecting());
    EXPECT_TRUE(engine.Pixels().empty());
}

TEST(PolygonEngine, VerticesKeepTheirPagePointsWhenTheViewScrollsBetweenClicks) {
    PolygonEngine engine(Kind::kPolygon);
    FakePageView view;
    ASSERT_TRUE(engine.Press(ToolPageOf(&view), QPoint(30, 40)));
    // After the scroll the page's origin is at pixel (10, -80), so the click at (50, 40) is ((50 -
    // 10) / 2, (40 + 80) / 2) = (20, 60) mm.
    view.ScrollTo(10, -80);
    ASSERT_TRUE(engine.Press(ToolPageOf(&view), QPoint(50, 40)));
    ASSERT_TRUE(engine.Press(ToolPageOf(&view), QPoint(70, 40)));
    ASSERT_EQ(engine.DoubleClick(), Action::kNewAnnot);
    ASSERT_EQ(engine.Pixels().size(), 3u);
    // The first vertex keeps the (10, 10) it got at its press. Mapping its pixel again after the
    // scroll would give (10, 60) and bend the shape, so page points have to be stored at each
    // press.
    const std::vector<QPointF> want = {{10, 10}, {20, 60}, {30, 60}};
    EXPECT_EQ(engine.Points(), want);
}

}  // namespace
}  // namespace annottest
