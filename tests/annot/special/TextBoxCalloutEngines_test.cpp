// The text box's drag and the callout's placement without a window: which
// presses start them, where the pointer goes, and which releases make a
// box (at least 20 x 15 mm) or a callout (5 mm or more to the side).
#include <gtest/gtest.h>

#include <vector>

#include "annot/special/textbox/CalloutEngine.h"
#include "annot/special/textbox/TextBoxEngine.h"
#include "tests/annot/support/FakePageView.h"

namespace annottest {
namespace {

// The fake page: 100 x 150 mm at 2 pixels per mm, pixels x 10..209 and
// y 20..319 on it; a band of n pixels across covers n / 2 mm.

void ExpectBox(const XK::CFX_RectF& got, const XK::CFX_RectF& want) {
    EXPECT_FLOAT_EQ(got.left, want.left);
    EXPECT_FLOAT_EQ(got.top, want.top);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_FLOAT_EQ(got.height, want.height);
}

TEST(TextBoxEngine, PressesStartTheDragOnADrawablePage) {
    struct Case {
        const char* what;
        QPoint pixel;
        bool canDraw;
        bool onPage;
        bool want;
    } cases[] = {
        {"on the page", {30, 40}, true, true, true},
        {"its last pixel", {209, 319}, true, true, true},
        {"left of it", {9, 40}, true, false, false},
        {"below it", {30, 320}, true, false, false},
        {"a document that may not be drawn on", {30, 40}, false, true, false},
    };
    FakePageView view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextBoxEngine engine;
        EXPECT_EQ(TextBoxEngine::OnPage(ToolPageOf(&view), c.pixel), c.onPage);
        EXPECT_EQ(engine.Press(ToolPageOf(&view), c.pixel, c.canDraw), c.want);
        EXPECT_EQ(engine.IsDragging(), c.want);
    }
    TextBoxEngine engine;
    EXPECT_FALSE(TextBoxEngine::OnPage(ToolPage{}, QPoint(30, 40))) << "no page";
    EXPECT_FALSE(engine.Move(ToolPageOf(&view), QPoint(90, 90))) << "a move without a press";
    EXPECT_EQ(engine.Release(ToolPageOf(&view)).action, TextBoxEngine::Action::kDrop) << "a release without one";
}

TEST(TextBoxEngine, ADraggedBoxOfAtLeast20By15MillimetresMakesABox) {
    struct Case {
        const char* what;
        QPoint press;
        std::vector<QPoint> moves;
        TextBoxEngine::Action want;
        XK::CFX_RectF frame;
    } cases[] = {
        {"exactly 20 x 15 mm", {30, 40}, {{69, 69}}, TextBoxEngine::Action::kNewAnnot, {10, 10, 20, 15}},
        {"19.5 mm wide", {30, 40}, {{68, 69}}, TextBoxEngine::Action::kDrop, {10, 10, 19.5, 15}},
        {"14.5 mm high", {30, 40}, {{69, 68}}, TextBoxEngine::Action::kDrop, {10, 10, 20, 14.5}},
        {"a click", {30, 40}, {}, TextBoxEngine::Action::kDrop, {10, 10, 0.5, 0.5}},
        {"up and left, normalised", {100, 100}, {{61, 71}}, TextBoxEngine::Action::kNewAnnot, {25.5, 25.5, 20, 15}},
        {"dragged off the page: clamped into it",
         {30, 40},
         {{900, 900}},
         TextBoxEngine::Action::kNewAnnot,
         {10, 10, 90, 140}},
        {"large, then back under the size: the last end counts",
         {30, 40},
         {{150, 150}, {50, 50}},
         TextBoxEngine::Action::kDrop,
         {10, 10, 10.5, 5.5}},
    };
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextBoxEngine engine;
        ASSERT_TRUE(engine.Press(page, c.press, true));
        for (const QPoint& m : c.moves) EXPECT_TRUE(engine.Move(page, m));
        const bool large = c.want == TextBoxEngine::Action::kNewAnnot;
        // The band shows exactly when the release would make the box.
        XK::CFX_RectF band;
        EXPECT_EQ(engine.Band(page, band), large);
        ExpectBox(band, c.frame);
        const TextBoxEngine::Answer answer = engine.Release(page);
        EXPECT_EQ(answer.action, c.want);
        ExpectBox(answer.frame, c.frame);
        EXPECT_TRUE(engine.IsDragging()) << "until the handler resets it";
        engine.Reset();
        EXPECT_FALSE(engine.IsDragging());
        EXPECT_EQ(engine.Start(), QPoint());
        EXPECT_EQ(engine.End(), QPoint());
    }
}

TEST(CalloutEngine, PressesSetTheAnchorOrAreTheSecondClick) {
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    using P = CalloutEngine::PressAction;
    CalloutEngine engine;
    EXPECT_EQ(engine.Press(page, QPoint(9, 40), true), P::kIgnore) << "off the page";
    EXPECT_EQ(engine.Press(page, QPoint(30, 40), false), P::kIgnore) << "not drawable";
    EXPECT_EQ(engine.Press(ToolPage{}, QPoint(30, 40), true), P::kIgnore) << "no page";
    EXPECT_FALSE(engine.IsPlacing());
    EXPECT_FALSE(engine.DoubleClick()) << "no placement to mark";
    EXPECT_EQ(engine.Press(page, QPoint(30, 40), true), P::kAnchor);
    EXPECT_TRUE(engine.IsPlacing());
    EXPECT_EQ(engine.Anchor(), QPoint(30, 40));
    EXPECT_TRUE(engine.DoubleClick());
    EXPECT_TRUE(engine.IsFinishMarked());
    // While placing, a press on the page is the second click, whatever the
    // permission; off the page it is not taken.
    EXPECT_EQ(engine.Press(page, QPoint(120, 90), false), P::kSecond);
    EXPECT_EQ(engine.Press(page, QPoint(500, 90), true), P::kIgnore);
    EXPECT_EQ(engine.Anchor(), QPoint(30, 40));
    EXPECT_TRUE(engine.IsFinishMarked());
    // A key or a right press cancels (the mark stays until a new anchor).
    engine.Cancel();
    EXPECT_FALSE(engine.IsPlacing());
    EXPECT_TRUE(engine.IsFinishMarked());
    EXPECT_EQ(engine.Press(page, QPoint(50, 60), true), P::kAnchor);
    EXPECT_FALSE(engine.IsFinishMarked()) << "each placement starts unmarked";
    engine.DoubleClick();
    engine.Reset();
    EXPECT_FALSE(engine.IsPlacing());
    EXPECT_FALSE(engine.IsFinishMarked());
}

TEST(CalloutEngine, TheTextGoesFiveMillimetresOrMoreToTheSide) {
    using A = CalloutEngine::Action;
    // The anchor at (30, 40) = (10, 10) mm; nine pixels across make a band
    // of ten, 5 mm.
    struct Case {
        const char* what;
        QPoint pointer;
        A move;
        QPoint end;
    } cases[] = {
        {"5 mm to the right", {39, 40}, A::kPreview, {39, 40}},
        {"4.5 mm to the right", {38, 40}, A::kNear, {38, 40}},
        {"5 mm to the left", {21, 40}, A::kPreview, {21, 40}},
        {"4.5 mm to the left", {22, 40}, A::kNear, {22, 40}},
        {"straight down: the height does not count", {30, 300}, A::kNear, {30, 300}},
        {"far off the page to the left: clamped to its edge", {-100, 60}, A::kPreview, {10, 60}},
        {"off the page just beside the anchor: clamped, still near", {30, 500}, A::kNear, {30, 319}},
    };
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalloutEngine engine;
        ASSERT_EQ(engine.Press(page, QPoint(30, 40), true), CalloutEngine::PressAction::kAnchor);
        EXPECT_EQ(engine.Move(page, c.pointer), c.move);
        EXPECT_EQ(engine.End(), c.end);
        // The release at the same pointer: a callout where a preview
        // stood, else the placement stays open for a second click.
        const A released = engine.Release(page, c.pointer);
        EXPECT_EQ(released, c.move == A::kPreview ? A::kNewAnnot : A::kNear);
        EXPECT_EQ(engine.End(), c.end);
        EXPECT_EQ(engine.IsPlacing(), released == A::kNear);
        EXPECT_EQ(engine.Anchor(), QPoint(30, 40));
    }
}

TEST(CalloutEngine, AClickStartsATwoClickPlacement) {
    using A = CalloutEngine::Action;
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    CalloutEngine engine;
    EXPECT_EQ(engine.Move(page, QPoint(80, 80)), A::kNone) << "not placing";
    EXPECT_EQ(engine.Release(page, QPoint(80, 80)), A::kNone);
    ASSERT_EQ(engine.Press(page, QPoint(30, 40), true), CalloutEngine::PressAction::kAnchor);
    EXPECT_EQ(engine.Release(page, QPoint(30, 40)), A::kNear) << "the click's release";
    EXPECT_TRUE(engine.IsPlacing());
    EXPECT_EQ(engine.Move(page, QPoint(90, 70)), A::kPreview);
    EXPECT_EQ(engine.Press(page, QPoint(90, 70), true), CalloutEngine::PressAction::kSecond);
    EXPECT_TRUE(engine.DoubleClick());
    EXPECT_EQ(engine.Release(page, QPoint(90, 70)), A::kNewAnnot);
    EXPECT_FALSE(engine.IsPlacing());
    EXPECT_FALSE(engine.IsFinishMarked()) << "a creation clears the mark";
    EXPECT_EQ(engine.End(), QPoint(90, 70));
    EXPECT_EQ(engine.Release(page, QPoint(90, 70)), A::kNone) << "placed once";
    // The anchor's page gone: neither moves nor releases place anything.
    ASSERT_EQ(engine.Press(page, QPoint(30, 40), true), CalloutEngine::PressAction::kAnchor);
    EXPECT_EQ(engine.Move(ToolPage{}, QPoint(90, 70)), A::kNone);
    EXPECT_EQ(engine.Release(ToolPage{}, QPoint(90, 70)), A::kNone);
    EXPECT_TRUE(engine.IsPlacing());
}

}  // namespace
}  // namespace annottest
