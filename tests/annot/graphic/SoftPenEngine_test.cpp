// The soft pen's gesture rules without a window: which presses draw, the
// strokes a drawing keeps on its page, and how a drawing is finished (a
// press on another page view, Finish) or dropped.
#include "annot/graphic/SoftPenEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/annot/support/FakePageView.h"

namespace annottest {
namespace {

using PressAction = SoftPenEngine::PressAction;
using MoveAction = SoftPenEngine::MoveAction;
using ReleaseAction = SoftPenEngine::ReleaseAction;
using Where = SoftPenEngine::Where;

// Canvases over the fake page (100 x 150 mm) at 2 pixels per mm, on a
// clock that moves 10 ms at each reading; counts the canvases made.
struct Canvases {
    // Counted before Begin() runs, and not at all when fail is set.
    int made = 0;
    // Read when a canvas is asked for, not when Maker() is called, because the callable holds a
    // pointer to this struct.
    bool fail = false;
    int64_t ms = 0;
    SoftPenEngine::MakeCanvas Maker() {
        return [this](const ToolPage&) -> std::unique_ptr<XK::CInkCanvas> {
            if (fail) return nullptr;
            ++made;
            auto canvas = std::make_unique<XK::CInkCanvas>();
            // The canvas gets a made-up time, 10 ms further at each reading, so the strokes don't
            // depend on how fast the test runs. The clock writes to ms through this struct, which
            // therefore has to be alive whenever the canvas reads it.
            canvas->SetClock([this] { return ms += 10; });
            // The box is the whole page in millimetres and the matrix scales it by 2, so the
            // canvas covers 200 x 300 pixels with its origin at the page's corner, not at the
            // view's (10, 20).
            if (!canvas->Begin(XK::FX_RECT{0, 0, 100, 150}, XK::CFX_Matrix(2, 0, 0, 2, 0, 0))) return nullptr;
            return canvas;
        };
    }
};

// The defaults describe a place where a press on the page draws; a case overrides only the
// condition it is about.
Where Shown(float zoom = 1.0f, bool visible = true, bool canDraw = true) {
    Where where;
    where.zoom = zoom;
    where.visible = visible;
    where.canDraw = canDraw;
    return where;
}

// The cases fix the order of the checks as well as their answers. The page comes first, so a press
// off it says nothing even at 800 %; the zoom comes next, ahead of visibility and the right to
// draw. The limit itself is allowed: 4.0 draws and 4.01 does not.
TEST(SoftPenEngine, WhichPressesDraw) {
    // The fake page: pixels x 10..209 and y 20..319 lie on it.
    struct Case {
        const char* what;
        QPoint pixel;
        Where where;
        bool canvasFails;
        PressAction want;
    } cases[] = {
        {"a press on the page", {30, 40}, Shown(), false, PressAction::kStroke},
        {"the page's last pixel", {209, 319}, Shown(), false, PressAction::kStroke},
        {"left of the page", {9, 40}, Shown(), false, PressAction::kIgnore},
        {"below the page", {30, 320}, Shown(), false, PressAction::kIgnore},
        {"at 400 % zoom", {30, 40}, Shown(4.0f), false, PressAction::kStroke},
        {"above 400 % zoom", {30, 40}, Shown(4.01f), false, PressAction::kZoomTooHigh},
        {"above 400 % zoom, hidden and not drawable: the zoom is said first",
         {30, 40},
         Shown(8.0f, false, false),
         false,
         PressAction::kZoomTooHigh},
        {"above 400 % zoom off the page: nothing said", {9, 40}, Shown(8.0f), false, PressAction::kIgnore},
        {"outside the visible area", {30, 40}, Shown(1.0f, false), false, PressAction::kIgnore},
        {"a document that may not be drawn on", {30, 40}, Shown(1.0f, true, false), false, PressAction::kIgnore},
        {"no canvas can be made", {30, 40}, Shown(), true, PressAction::kIgnore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoftPenEngine engine;
        Canvases canvases;
        // Set before the press, since the canvas is made during it.
        canvases.fail = c.canvasFails;
        FakePageView view;
        const SoftPenEngine::PressAnswer answer = engine.Press(ToolPageOf(&view), c.pixel, c.where, canvases.Maker());
        EXPECT_EQ(answer.action, c.want);
        EXPECT_FALSE(answer.finishedOther);
        const bool drawing = c.want == PressAction::kStroke;
        // A press either starts everything together (button, canvas, capture and page key) or
        // leaves the engine as it was, so a refusal needs no cleaning up.
        EXPECT_EQ(engine.IsButtonDown(), drawing);
        EXPECT_EQ(engine.IsStarted(), drawing);
        EXPECT_EQ(engine.HasCapture(), drawing);
        EXPECT_EQ(engine.PageKey(), drawing ? &view : nullptr);
        EXPECT_EQ(engine.Canvas() != nullptr, drawing);
        // Zero for the refused presses shows that the conditions are checked before a canvas is
        // asked for; in the failing case the maker returns before it counts.
        EXPECT_EQ(canvases.made, drawing ? 1 : 0);
        EXPECT_FALSE(engine.HasPending()) << "a press alone keeps no run";
    }
    SoftPenEngine engine;
    Canvases canvases;
    EXPECT_EQ(engine.Press(ToolPage{}, QPoint(30, 40), Shown(), canvases.Maker()).action, PressAction::kIgnore)
        << "no page";
}

// A run is the engine's list of points, an open stroke is the canvas's own state, and the two can
// end apart. A release off the page or outside the visible area closes the run but leaves the
// canvas's stroke open.
TEST(SoftPenEngine, MovesAndReleasesOnTheDrawingsPage) {
    // Each case: the moves after a press at (30, 40) on the first view and
    // a drag along to (46, 40) (the pen shapes its points from a few
    // moves), where the release lands, and what the drawing keeps.
    struct Move {
        QPoint pixel;
        // Goes into the Where of the move; a pixel that lies on the page still counts as off it
        // when this is false.
        bool visible;
        // Sends the move to the second view instead of the one the drawing began on.
        bool otherView;
        MoveAction want;
    };
    struct Case {
        const char* what;
        std::vector<Move> moves;
        QPoint release;
        bool releaseVisible;
        bool releaseOtherView;
        ReleaseAction want;
        size_t runs;  // closed runs after the release
        bool open;    // the canvas's stroke still open
    } cases[] = {
        {"a drag on the page ends its stroke",
         {{{60, 40}, true, false, MoveAction::kOnPage}, {{90, 60}, true, false, MoveAction::kOnPage}},
         {120, 80},
         true,
         false,
         ReleaseAction::kStroke,
         1,
         false},
        {"a release where the drag stopped", {}, {46, 40}, true, false, ReleaseAction::kStroke, 1, false},
        {"moves off the page and outside the visible area add nothing",
         {{{5, 40}, true, false, MoveAction::kOffPage}, {{60, 40}, false, false, MoveAction::kOffPage}},
         {90, 60},
         true,
         false,
         ReleaseAction::kStroke,
         1,
         false},
        {"a release off the page keeps the drawing, the stroke open",
         {{{60, 40}, true, false, MoveAction::kOnPage}, {{90, 60}, true, false, MoveAction::kOnPage}},
         {300, 60},
         true,
         false,
         ReleaseAction::kKeep,
         1,
         true},
        {"a release outside the visible area keeps it too",
         {{{60, 40}, true, false, MoveAction::kOnPage}},
         {90, 60},
         false,
         false,
         ReleaseAction::kKeep,
         1,
         true},
        {"a move over another view closes the run; its release is not the drawing's",
         {{{60, 40}, true, false, MoveAction::kOnPage},
          {{90, 60}, true, false, MoveAction::kOnPage},
          {{60, 40}, true, true, MoveAction::kOtherPage}},
         {60, 40},
         true,
         true,
         ReleaseAction::kNone,
         1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoftPenEngine engine;
        Canvases canvases;
        // Both views have page index 0, so only the view itself tells them apart. The second
        // starts at pixel x 400, which puts (60, 40) off its page; the answer is still kOtherPage,
        // so the view is compared before the position.
        FakePageView view, other(0, 400, 20);
        const ToolPage page = ToolPageOf(&view), otherPage = ToolPageOf(&other);
        ASSERT_EQ(engine.Press(page, QPoint(30, 40), Shown(), canvases.Maker()).action, PressAction::kStroke);
        // Eight moves, 2 pixels apart, give the pen enough to shape points from. Without them the
        // case that has no moves of its own might have no run to keep.
        for (int x = 32; x <= 46; x += 2)
            EXPECT_EQ(engine.Move(page, QPoint(x, 40), Shown()).action, MoveAction::kOnPage);
        for (const Move& m : c.moves) {
            const SoftPenEngine::MoveAnswer answer =
                engine.Move(m.otherView ? otherPage : page, m.pixel, Shown(1.0f, m.visible));
            EXPECT_EQ(answer.action, m.want) << m.pixel.x() << ", " << m.pixel.y();
            // Moves that are refused must hand back no points, or the caller would draw a line to
            // a place the stroke did not reach.
            if (m.want != MoveAction::kOnPage) EXPECT_TRUE(answer.added.empty());
            // Each new run starts at the last point drawn, in page mm.
            for (const XK::InkPoint& p : answer.added) {
                // The bounds are the drag in millimetres with half a millimetre to spare: x from
                // pixel 30 to 90 is 10 to 40 mm, and y from pixel 40 to 60 is 10 to 20 mm.
                EXPECT_GE(p.x, 10.0f - 0.5f);
                EXPECT_LE(p.x, 40.0f + 0.5f);
                EXPECT_GE(p.y, 10.0f - 0.5f);
                EXPECT_LE(p.y, 20.0f + 0.5f);
            }
        }
        EXPECT_EQ(engine.Release(c.releaseOtherView ? otherPage : page, c.release, Shown(1.0f, c.releaseVisible)),
                  c.want);
        // The button goes up whatever the answer, even for a release on the other view that is not
        // the drawing's.
        EXPECT_FALSE(engine.IsButtonDown());
        EXPECT_EQ(engine.Runs().size(), c.runs);
        // The points under way have been moved to Runs() in every case. For the drag onto the
        // other view the move did that already, and the release must not add a second run.
        EXPECT_TRUE(engine.CurrentRun().empty());
        EXPECT_TRUE(engine.HasPending());
        ASSERT_NE(engine.Canvas(), nullptr);
        EXPECT_EQ(engine.Canvas()->HasOpenStroke(), c.open);
        // The drawing stays bound to its view after the release, so that a further press there can
        // add to it.
        EXPECT_EQ(engine.PageKey(), &view);
        EXPECT_EQ(engine.Move(page, QPoint(60, 40), Shown()).action, MoveAction::kIdle) << "the button is up";
    }
}

// Lifting the pen does not end a drawing. Strokes pile up on one canvas and in Runs() until
// Finish() turns them into a single picture.
TEST(SoftPenEngine, StrokesOfOneViewMakeOneDrawing) {
    SoftPenEngine engine;
    Canvases canvases;
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(engine.Press(page, QPoint(30, 40 + 20 * i), Shown(), canvases.Maker()).action, PressAction::kStroke);
        engine.Move(page, QPoint(80, 50 + 20 * i), Shown());
        ASSERT_EQ(engine.Release(page, QPoint(120, 60 + 20 * i), Shown()), ReleaseAction::kStroke);
    }
    EXPECT_EQ(canvases.made, 1) << "one canvas for the drawing";
    EXPECT_EQ(engine.Runs().size(), 3u);
    // The picture: the painted region in whole page millimetres, around
    // the strokes from (10, 10) to (55, 30) mm.
    const SoftPenEngine::Picture picture = engine.Finish();
    ASSERT_NE(picture.bitmap, nullptr);
    EXPECT_EQ(picture.key, &view);
    EXPECT_LE(picture.box.left, 10);
    EXPECT_LE(picture.box.top, 10);
    EXPECT_GE(picture.box.right, 55);
    EXPECT_GE(picture.box.bottom, 30);
    // The strokes span 45 mm, from x 10 to 55. A width under 60 shows that the box is cut to the
    // painted region and is not the 100 mm page.
    EXPECT_LT(picture.box.Width(), 60);
    // The box is in millimetres and the bitmap in the canvas's pixels, 2 per mm, so a box 50 mm
    // wide comes with a bitmap of 100 pixels.
    EXPECT_EQ(picture.bitmap->GetWidth(), picture.box.Width() * 2);
    EXPECT_FALSE(engine.HasPending());
    EXPECT_EQ(engine.Canvas(), nullptr);
    EXPECT_EQ(engine.PageKey(), nullptr);
    EXPECT_FALSE(engine.IsStarted());
    EXPECT_FALSE(engine.HasCapture());
    EXPECT_EQ(engine.Finish().bitmap, nullptr) << "nothing pending";
}

// One press can do two jobs: finish the drawing on the old view and start one on the new. The
// answer carries the finished picture because the engine keeps nothing of it afterwards.
TEST(SoftPenEngine, APressOnAnotherViewFinishesTheDrawing) {
    SoftPenEngine engine;
    Canvases canvases;
    FakePageView view, other(0, 400, 20);
    const ToolPage page = ToolPageOf(&view), otherPage = ToolPageOf(&other);
    ASSERT_EQ(engine.Press(page, QPoint(30, 40), Shown(), canvases.Maker()).action, PressAction::kStroke);
    engine.Move(page, QPoint(80, 60), Shown());
    ASSERT_EQ(engine.Release(page, QPoint(90, 70), Shown()), ReleaseAction::kStroke);
    // Refused presses on the other view leave the drawing.
    EXPECT_EQ(engine.Press(otherPage, QPoint(420, 40), Shown(5.0f), canvases.Maker()).action,
              PressAction::kZoomTooHigh);
    EXPECT_EQ(engine.Press(otherPage, QPoint(420, 40), Shown(1.0f, false), canvases.Maker()).action,
              PressAction::kIgnore);
    // A press has to be accepted before it may finish anything; otherwise a click refused for its
    // zoom would end the drawing on the other page.
    EXPECT_TRUE(engine.HasPending());
    EXPECT_EQ(engine.PageKey(), &view);

    SoftPenEngine::PressAnswer answer = engine.Press(otherPage, QPoint(420, 40), Shown(), canvases.Maker());
    EXPECT_EQ(answer.action, PressAction::kStroke);
    EXPECT_TRUE(answer.finishedOther);
    ASSERT_NE(answer.finished.bitmap, nullptr);
    // The picture names the view it was drawn on, since by now PageKey() already gives the new
    // one.
    EXPECT_EQ(answer.finished.key, &view);
    EXPECT_LE(answer.finished.box.left, 10);
    EXPECT_EQ(canvases.made, 2) << "a new canvas for the new drawing";
    EXPECT_EQ(engine.PageKey(), &other);
    EXPECT_FALSE(engine.HasPending()) << "the old runs went with the picture";

    // The new drawing's canvas cannot be made: the old one is finished all
    // the same, and no drawing is left.
    ASSERT_EQ(engine.Release(otherPage, QPoint(430, 50), Shown()), ReleaseAction::kStroke);
    // Only the canvases asked for from here on fail; the one in use is untouched.
    canvases.fail = true;
    answer = engine.Press(page, QPoint(30, 40), Shown(), canvases.Maker());
    EXPECT_EQ(answer.action, PressAction::kIgnore);
    // The action alone is not enough for a caller: this press is ignored and still brings a
    // finished picture, which is lost unless finishedOther is looked at too.
    EXPECT_TRUE(answer.finishedOther);
    EXPECT_NE(answer.finished.bitmap, nullptr);
    EXPECT_EQ(engine.PageKey(), nullptr);
    EXPECT_FALSE(engine.HasCapture());
    EXPECT_EQ(engine.Canvas(), nullptr);
}

// kEnd is the answer when neither the canvas nor the engine has anything left of the drawing. It
// differs from kKeep, where a canvas with strokes on it must survive the release.
TEST(SoftPenEngine, AReleaseWithNothingDrawnDropsTheCanvas) {
    SoftPenEngine engine;
    Canvases canvases;
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    ASSERT_EQ(engine.Press(page, QPoint(30, 40), Shown(), canvases.Maker()).action, PressAction::kStroke);
    // The stroke closed on the canvas and its runs forgotten: the release
    // finds nothing open and nothing kept.
    std::vector<XK::InkPoint> ended;
    // Ends the stroke on the canvas directly, behind the engine's back, at the pressed pixel in
    // page millimetres: (30, 40) is (10, 10).
    engine.Canvas()->EndStroke(XK::CFX_PointF{10, 10}, ended);
    engine.ClearStrokes();
    EXPECT_EQ(engine.Release(page, QPoint(30, 40), Shown()), ReleaseAction::kEnd);
    EXPECT_EQ(engine.Canvas(), nullptr);
    EXPECT_FALSE(engine.IsStarted());
    EXPECT_FALSE(engine.HasCapture());
    EXPECT_EQ(engine.PageKey(), &view) << "the view stays until the drawing is finished or dropped";
    // The next press starts a canvas again.
    ASSERT_EQ(engine.Press(page, QPoint(30, 40), Shown(), canvases.Maker()).action, PressAction::kStroke);
    // The view is the same as before, yet a second canvas is made, because the first went with the
    // kEnd release.
    EXPECT_EQ(canvases.made, 2);
    // A release before any press, and one without a page, are nobody's.
    SoftPenEngine idle;
    EXPECT_EQ(idle.Release(page, QPoint(30, 40), Shown()), ReleaseAction::kNone);
    // Without a page the release belongs to no drawing, but it still lifts the button that the
    // press above put down.
    EXPECT_EQ(engine.Release(ToolPage{}, QPoint(30, 40), Shown()), ReleaseAction::kNone);
    EXPECT_FALSE(engine.IsButtonDown());
}

// Lifting the button and cancelling are separate steps: the first only stops the moves from
// drawing and keeps what is there, the second throws it away so that nothing can be finished.
TEST(SoftPenEngine, CancelDropsTheDrawing) {
    SoftPenEngine engine;
    Canvases canvases;
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    ASSERT_EQ(engine.Press(page, QPoint(30, 40), Shown(), canvases.Maker()).action, PressAction::kStroke);
    for (int x = 32; x <= 80; x += 4) engine.Move(page, QPoint(x, 40), Shown());
    engine.LiftButton();
    EXPECT_EQ(engine.Move(page, QPoint(90, 60), Shown()).action, MoveAction::kIdle) << "a right press lifts the pen";
    // No release came, yet the points from the moves count as pending, so a drawing broken off
    // like this could still be finished.
    EXPECT_TRUE(engine.HasPending());
    engine.Cancel();
    EXPECT_FALSE(engine.HasPending());
    EXPECT_EQ(engine.Canvas(), nullptr);
    EXPECT_EQ(engine.PageKey(), nullptr);
    // After Cancel() there is no picture to take, just as after a Finish().
    EXPECT_EQ(engine.Finish().bitmap, nullptr);
}

}  // namespace
}  // namespace annottest
