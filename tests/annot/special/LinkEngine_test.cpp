// The link tool's drag without a window: which presses start it, where its
// end goes, and which releases ask for a link over which page box.
#include "annot/special/link/LinkEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/annot/support/FakePageView.h"

namespace annottest {
namespace {

using Action = LinkEngine::Action;

// Both borders of the page are tested from either side: x 10 and 209 start a drag, 9 and 210 do
// not. The last case uses a good pixel, so only canDraw can refuse it.
TEST(LinkEngine, PressesStartTheDragOnADrawablePage) {
    // The fake page: pixels x 10..209 and y 20..319 lie on it.
    struct Case {
        const char* what;
        QPoint pixel;
        bool canDraw;
        bool want;
    } cases[] = {
        {"on the page", {30, 40}, true, true},
        {"its first pixel", {10, 20}, true, true},
        {"its last pixel", {209, 319}, true, true},
        {"left of it", {9, 40}, true, false},
        {"above it", {30, 19}, true, false},
        {"right of it", {210, 40}, true, false},
        {"below it", {30, 320}, true, false},
        {"a document that may not be drawn on", {30, 40}, false, false},
    };
    FakePageView view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case, so a drag started by one cannot hide a refusal in the next.
        LinkEngine engine;
        EXPECT_EQ(engine.Press(ToolPageOf(&view), c.pixel, c.canDraw), c.want);
        EXPECT_EQ(engine.IsDragging(), c.want);
        // A refused press leaves both points at (0, 0); an accepted one puts both on the pressed
        // pixel.
        EXPECT_EQ(engine.Start(), c.want ? c.pixel : QPoint());
        EXPECT_EQ(engine.End(), engine.Start());
    }
    // A default ToolPage stands for no page. Since that press started nothing, the move after it
    // is refused too, although its page is good.
    LinkEngine engine;
    EXPECT_FALSE(engine.Press(ToolPage{}, QPoint(30, 40), true)) << "no page";
    EXPECT_FALSE(engine.Move(ToolPageOf(&view), QPoint(60, 60))) << "a move without a press";
}

TEST(LinkEngine, EndsClampedIntoThePage) {
    // Each axis is clamped on its own, to the last pixel on the page and not one past it: (-50,
    // 900) ends at (10, 319).
    struct Case {
        QPoint move;
        QPoint end;
    } cases[] = {
        {{100, 100}, {100, 100}}, {{0, 100}, {10, 100}},   {{500, 100}, {209, 100}},
        {{100, 0}, {100, 20}},    {{100, 900}, {100, 319}}, {{-50, 900}, {10, 319}},
    };
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move.x() << ", " << c.move.y());
        LinkEngine engine;
        ASSERT_TRUE(engine.Press(page, QPoint(30, 40), true));
        EXPECT_TRUE(engine.Move(page, c.move));
        EXPECT_EQ(engine.End(), c.end);
        // Moves change the end only; the start stays on the pressed pixel.
        EXPECT_EQ(engine.Start(), QPoint(30, 40));
    }
}

TEST(LinkEngine, ReleasesAskForALinkLongerThanTenPixels) {
    // The length is the straight distance from the press at (30, 40) to the last end, and it must
    // exceed ten: (36, 48) gives 6 and 8, exactly 10, and is dropped. The way travelled does not
    // count, so going out to (200, 200) and back to (35, 45) leaves about 7 pixels.
    struct Case {
        const char* what;
        std::vector<QPoint> moves;
        Action want;
        // A pixel is 0.5 mm here and both end pixels count. From (30, 40) to (41, 40) is 12 pixels
        // by 1, hence 6 by 0.5 mm, starting at ((30 - 10) / 2, (40 - 20) / 2) = (10, 10).
        XK::CFX_RectF box;  // page mm, when a link is asked for
    } cases[] = {
        {"a click", {}, Action::kDrop, {}},
        {"ten pixels across", {{40, 40}}, Action::kDrop, {}},
        {"six by eight is ten", {{36, 48}}, Action::kDrop, {}},
        {"eleven pixels across: a thin band", {{41, 40}}, Action::kNewAnnot, {10, 10, 6, 0.5}},
        {"down and right", {{50, 60}, {70, 80}}, Action::kNewAnnot, {10, 10, 20.5, 20.5}},
        {"up and left, normalised", {{10, 20}}, Action::kNewAnnot, {0, 0, 10.5, 10.5}},
        {"dragged off the page: clamped", {{900, 900}}, Action::kNewAnnot, {10, 10, 90, 140}},
        {"out and back: the last end counts", {{200, 200}, {35, 45}}, Action::kDrop, {}},
    };
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkEngine engine;
        ASSERT_TRUE(engine.Press(page, QPoint(30, 40), true));
        for (const QPoint& m : c.moves) engine.Move(page, m);
        // Release gets no point of its own; it judges the end left by the last move, or the press
        // itself when there was none.
        EXPECT_EQ(engine.Release(page), c.want);
        if (c.want == Action::kDrop) {
            EXPECT_FALSE(engine.IsDragging());
            EXPECT_EQ(engine.Start(), QPoint());
            EXPECT_EQ(engine.End(), QPoint());
            continue;
        }
        // The band is still shown while the dialog asks.
        EXPECT_TRUE(engine.IsDragging());
        const XK::CFX_RectF box = engine.PageBox(page);
        EXPECT_FLOAT_EQ(box.left, c.box.left);
        EXPECT_FLOAT_EQ(box.top, c.box.top);
        EXPECT_FLOAT_EQ(box.width, c.box.width);
        EXPECT_FLOAT_EQ(box.height, c.box.height);
    }
}

TEST(LinkEngine, TheDialogsAnswerEndsTheDrag) {
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    LinkEngine engine;
    ASSERT_TRUE(engine.Press(page, QPoint(30, 40), true));
    engine.Move(page, QPoint(70, 80));
    // A release that asks for a link keeps the drag alive, so the caller must end it, with Cancel
    // or with Reset.
    ASSERT_EQ(engine.Release(page), Action::kNewAnnot);
    // Refused: no drag, the points kept.
    engine.Cancel();
    EXPECT_FALSE(engine.IsDragging());
    EXPECT_EQ(engine.Band(), QRect(QPoint(30, 40), QPoint(70, 80)));
    // Cancel kept the points; this release, finding no drag, clears them.
    EXPECT_EQ(engine.Release(page), Action::kDrop) << "a release without a drag";
    EXPECT_EQ(engine.End(), QPoint());
    // Made: no drag, the points back to (0, 0).
    ASSERT_TRUE(engine.Press(page, QPoint(30, 40), true));
    engine.Move(page, QPoint(70, 80));
    ASSERT_EQ(engine.Release(page), Action::kNewAnnot);
    engine.Reset();
    EXPECT_FALSE(engine.IsDragging());
    EXPECT_EQ(engine.Start(), QPoint());
    // The press's page gone: the release drops the drag.
    ASSERT_TRUE(engine.Press(page, QPoint(30, 40), true));
    engine.Move(page, QPoint(70, 80));
    // The drag is long enough for a link, so it is the empty page alone that drops it.
    EXPECT_EQ(engine.Release(ToolPage{}), Action::kDrop);
    EXPECT_FALSE(engine.IsDragging());
}

}  // namespace
}  // namespace annottest
