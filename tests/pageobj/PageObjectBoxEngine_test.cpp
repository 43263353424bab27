// The box selection rules of the tool "PageObjects" on a fake page view (no
// window): what a press, the moves and the release answer.
#include "pageobj/tools/PageObjectBoxEngine.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/annot/support/FakePageView.h"

namespace {

using annottest::FakePageView;

// Page 100 x 150 mm at 2 px/mm from view pixel (10, 20): pixels x 10..209,
// y 20..319.
struct Rig {
    FakePageView view;
    int64_t now = 1000;
    // The lambda reads now through this at the time of the call, so a Rig must not be copied or
    // moved once built.
    PageObjectBoxEngine engine{[this] { return now; }};
    ToolPage page = ToolPageOf(&view);
};

TEST(PageObjectBoxEngine, GesturesAndTheirBoxes) {
    struct Case {
        const char* name;
        QPoint press;
        std::vector<QPoint> moves;
        bool started;
        // Both corner points belong to the QRect: (50, 60) to (209, 319) is 160 x 260 pixels.
        // nullopt stands for a release without a box.
        std::optional<QRect> box;
    };
    // There is no least distance here: one move is enough, even one that ends on the press point
    // and leaves a single pixel, but a release with no move at all gives nothing. Only the press
    // has to be on the page; later points are held to its first and last pixels.
    const std::vector<Case> cases = {
        {"press off the page", {5, 30}, {{50, 60}}, false, std::nullopt},
        {"press on the right edge's outside pixel", {210, 30}, {{50, 60}}, false, std::nullopt},
        {"press and release without a move", {50, 60}, {}, true, std::nullopt},
        {"a drag down and right", {50, 60}, {{70, 65}, {90, 100}}, true, QRect(QPoint(50, 60), QPoint(90, 100))},
        {"a drag up and left is normalised", {90, 100}, {{50, 60}}, true, QRect(QPoint(50, 60), QPoint(90, 100))},
        {"a move back to the press point", {50, 60}, {{70, 70}, {50, 60}}, true, QRect(QPoint(50, 60), QSize(1, 1))},
        {"beyond the bottom right the corner stops at the last pixel", {50, 60}, {{400, 500}}, true,
         QRect(QPoint(50, 60), QPoint(209, 319))},
        {"beyond the top left the corner stops at the first pixel", {50, 60}, {{-30, -40}}, true,
         QRect(QPoint(10, 20), QPoint(50, 60))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so no box or press point carries over from the one before.
        Rig rig;
        EXPECT_EQ(rig.engine.Press(rig.page, c.press), c.started);
        EXPECT_EQ(rig.engine.IsActive(), c.started);
        if (c.started) EXPECT_EQ(rig.engine.PressTime(), 1000);
        for (const QPoint& move : c.moves) rig.engine.Move(move);
        const std::optional<PageObjectBox> box = rig.engine.Release();
        EXPECT_FALSE(rig.engine.IsActive());
        // Stops the test on a mismatch, which makes the dereference of c.box below valid whenever
        // box is set.
        ASSERT_EQ(box.has_value(), c.box.has_value());
        if (!box) continue;
        EXPECT_EQ(box->pixels, *c.box);
        // The page box the pixels cover, in millimetres.
        EXPECT_FLOAT_EQ(box->page.left, (c.box->left() - 10) / 2.0f);
        // For the corner held at (10, 20) the page box starts at 0, 0; its 41 x 41 pixels up to
        // (50, 60) cover 20.5 x 20.5 mm.
        EXPECT_FLOAT_EQ(box->page.top, (c.box->top() - 20) / 2.0f);
        EXPECT_FLOAT_EQ(box->page.width, c.box->width() / 2.0f);
        EXPECT_FLOAT_EQ(box->page.height, c.box->height() / 2.0f);
    }
}

TEST(PageObjectBoxEngine, ACancelledBoxAnswersNothing) {
    Rig rig;
    ASSERT_TRUE(rig.engine.Press(rig.page, {50, 60}));
    // This drag alone would give a box at the release, so the empty answer below comes from
    // Cancel.
    rig.engine.Move({90, 100});
    rig.engine.Cancel();
    EXPECT_FALSE(rig.engine.Release().has_value());
    // Moves without a box change nothing.
    rig.engine.Move({120, 130});
    // A second release with no press in between is allowed and answers nothing as well.
    EXPECT_FALSE(rig.engine.Release().has_value());
}

TEST(PageObjectBoxEngine, EnclosesProperRectanglesWhollyInside) {
    const QRect box(QPoint(50, 60), QPoint(90, 100));
    struct Case {
        const char* name;
        QRect rect;
        bool taken;
    };
    // The box's own edges still count as inside, so right 90 passes and 91 does not. The empty
    // rectangle runs from x 60 to 59: its edges lie within the box, but it has no width and is not
    // taken.
    const std::vector<Case> cases = {
        {"inside", QRect(QPoint(55, 65), QPoint(85, 95)), true},
        {"exactly the box", box, true},
        {"one pixel out on the right", QRect(QPoint(55, 65), QPoint(91, 95)), false},
        {"one pixel out on the top", QRect(QPoint(55, 59), QPoint(85, 95)), false},
        {"a single pixel inside", QRect(QPoint(60, 70), QSize(1, 1)), true},
        {"an empty rectangle inside", QRect(QPoint(60, 70), QPoint(59, 80)), false},
        {"around the box", QRect(QPoint(40, 50), QPoint(100, 110)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PageObjectBoxEngine::Encloses(box, c.rect), c.taken);
    }
}

}  // namespace
