// The box of the page-object tools on a fake page view (no window): what a
// press, the moves and the release answer for each tool's least drag, which
// frames the selection box takes, and where a picture goes in a box on a
// turned page.
#include "pageobj/tools/PageBoxEngine.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "pageobj/tools/ImagePlacement.h"
#include "tests/annot/support/FakePageView.h"

namespace {

using annottest::FakePageView;

// Page 100 x 150 mm at 2 px/mm from view pixel (10, 20): pixels x 10..209,
// y 20..319.
struct Rig {
    // The clock lambda holds this, so a Rig must stay where it was built: in a copy, the engine
    // would still read the now of the old object.
    explicit Rig(double minDistance) : engine(minDistance, [this] { return now; }) {}
    FakePageView view;
    int64_t now = 1000;
    PageBoxEngine engine;
    // Built from the address of view, so view has to stay declared above it.
    ToolPage page = ToolPageOf(&view);
};

TEST(PageBoxEngine, GesturesAndTheirBoxes) {
    struct Case {
        const char* name;
        // The drag has to be longer than this, in pixels. With -1 even a distance of 0 passes, yet
        // a release without a move still gives no box.
        double minDistance;
        QPoint press;
        std::vector<QPoint> moves;
        bool started;
        // A QRect made from two points includes both corners, so (50, 60) to (90, 100) is 41 x 41
        // pixels. nullopt means the release gives no box.
        std::optional<QRect> box;
    };
    // A press outside the page starts nothing, while a move outside it is held at the edge: (400,
    // 500) becomes (209, 319). The move to (56, 68) is 6 across and 8 down, a straight line of
    // exactly 10 and so not over the limit; the sum of both, 14, would be.
    const std::vector<Case> cases = {
        {"press off the page", -1, {5, 30}, {{50, 60}}, false, std::nullopt},
        {"press on the right edge's outside pixel", -1, {210, 30}, {{50, 60}}, false, std::nullopt},
        {"press and release without a move", -1, {50, 60}, {}, true, std::nullopt},
        {"the add-image and selection box: any move", -1, {50, 60}, {{51, 60}}, true,
         QRect(QPoint(50, 60), QPoint(51, 60))},
        {"a drag down and right", -1, {50, 60}, {{70, 65}, {90, 100}}, true, QRect(QPoint(50, 60), QPoint(90, 100))},
        {"a move back to the press point still gives the add-image box", -1, {50, 60}, {{70, 70}, {50, 60}}, true,
         QRect(QPoint(50, 60), QSize(1, 1))},
        {"the add-content box: 10 pixels are not enough", 10, {50, 60}, {{56, 68}}, true, std::nullopt},
        {"the add-content box: 11 pixels are", 10, {50, 60}, {{61, 60}}, true, QRect(QPoint(50, 60), QPoint(61, 60))},
        {"a drag up and left is normalised", 10, {90, 100}, {{50, 60}}, true, QRect(QPoint(50, 60), QPoint(90, 100))},
        {"beyond the bottom right the corner stops at the last pixel", 10, {50, 60}, {{400, 500}}, true,
         QRect(QPoint(50, 60), QPoint(209, 319))},
        {"beyond the top left the corner stops at the first pixel", -1, {50, 60}, {{-30, -40}}, true,
         QRect(QPoint(10, 20), QPoint(50, 60))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.minDistance);
        EXPECT_EQ(rig.engine.Press(rig.page, c.press), c.started);
        EXPECT_EQ(rig.engine.IsActive(), c.started);
        if (c.started) {
            EXPECT_EQ(rig.engine.PressTime(), 1000);
        }
        // The moves are sent after a refused press too, which shows that they cannot start a box
        // by themselves.
        for (const QPoint& move : c.moves) rig.engine.Move(move);
        const std::optional<PageBox> box = rig.engine.Release();
        EXPECT_FALSE(rig.engine.IsActive());
        // A mismatch leaves the whole test here, so past the next line both optionals hold a value
        // and can be dereferenced.
        ASSERT_EQ(box.has_value(), c.box.has_value());
        if (!box) continue;
        EXPECT_EQ(box->pixels, *c.box);
        EXPECT_EQ(box->pageIndex, 0);
        // The page box the pixels cover, in millimetres.
        EXPECT_FLOAT_EQ(box->page.left, (c.box->left() - 10) / 2.0f);
        // The drag from (50, 60) to (90, 100) starts at (50 - 10) / 2 = 20 mm and (60 - 20) / 2 =
        // 20 mm; its 41 pixels make 20.5 mm each way, since the last pixel counts in full.
        EXPECT_FLOAT_EQ(box->page.top, (c.box->top() - 20) / 2.0f);
        EXPECT_FLOAT_EQ(box->page.width, c.box->width() / 2.0f);
        EXPECT_FLOAT_EQ(box->page.height, c.box->height() / 2.0f);
    }
}

// The first move would be enough for a box at the release, so the empty answer is due to Cancel,
// and the later move must not revive the box.
TEST(PageBoxEngine, CancelEndsTheBoxAndMovesAfterItAreIgnored) {
    Rig rig(-1);
    ASSERT_TRUE(rig.engine.Press(rig.page, {50, 60}));
    rig.engine.Move({90, 90});
    rig.engine.Cancel();
    EXPECT_FALSE(rig.engine.IsActive());
    rig.engine.Move({120, 120});
    EXPECT_FALSE(rig.engine.Release().has_value());
}

TEST(PageBoxEngine, EnclosesProperRectanglesWhollyInside) {
    const QRect box(QPoint(50, 60), QPoint(90, 100));
    struct Case {
        const char* name;
        QRect rect;
        bool taken;
    };
    // Shared edges count as inside. The empty rectangle has its left at 60 and its right at 59,
    // both within 50 to 90, so comparing edges alone would take it; it has to be turned down for
    // its zero width.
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
        EXPECT_EQ(PageBoxEngine::Encloses(box, c.rect), c.taken);
    }
}

// A 400 x 200 pixel picture in a box of the page, for each Rotate.
TEST(ImagePlacement, UprightInTheBoxForEveryRotation) {
    struct Case {
        int rotate;
        XK::CFX_RectF box;
        XK::OfdMatrix ctm;
    };
    // The matrix is relative to the box's corner, so 10 and 20 don't show up in it. At Rotate 0
    // the 2:1 picture becomes 100 x 50 with (100 - 50) / 2 = 25 above it. At 90 its width runs up
    // the page, from y 100 to 0, and its height across, from x 25 to 75. Turns outside 0 to 270
    // wrap: -90 is 270 and 450 is 90.
    const std::vector<Case> cases = {
        {0, {10, 20, 100, 100}, {100, 0, 0, 50, 0, 25}},
        {90, {10, 20, 100, 100}, {0, -100, 50, 0, 25, 100}},
        {180, {10, 20, 100, 100}, {-100, 0, 0, -50, 100, 75}},
        {270, {10, 20, 100, 100}, {0, 100, -50, 0, 75, 0}},
        {-90, {10, 20, 100, 100}, {0, 100, -50, 0, 75, 0}},
        {450, {10, 20, 100, 100}, {0, -100, 50, 0, 25, 100}},
        // Turned a quarter, a box tall on the page is wide on screen.
        {90, {0, 0, 60, 120}, {0, -120, 60, 0, 0, 120}},
        {0, {0, 0, 60, 120}, {60, 0, 0, 30, 0, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Rotate " << c.rotate << " box " << c.box.width << " x " << c.box.height);
        const ImagePlacement place = PlaceUprightImage(c.box, 400, 200, c.rotate);
        // The boundary is the whole box, also where the picture fills only a part of it.
        EXPECT_FLOAT_EQ(place.boundary.x, c.box.left);
        EXPECT_FLOAT_EQ(place.boundary.y, c.box.top);
        EXPECT_FLOAT_EQ(place.boundary.width, c.box.width);
        EXPECT_FLOAT_EQ(place.boundary.height, c.box.height);
        // An absolute tolerance, because many expected entries are 0, where EXPECT_FLOAT_EQ would
        // allow next to no rounding.
        EXPECT_NEAR(place.ctm.a, c.ctm.a, 1e-4);
        EXPECT_NEAR(place.ctm.b, c.ctm.b, 1e-4);
        EXPECT_NEAR(place.ctm.c, c.ctm.c, 1e-4);
        EXPECT_NEAR(place.ctm.d, c.ctm.d, 1e-4);
        EXPECT_NEAR(place.ctm.e, c.ctm.e, 1e-4);
        EXPECT_NEAR(place.ctm.f, c.ctm.f, 1e-4);
    }
    // The C++ remainder keeps the sign (-1 % 4 is -1), so negative turns need wrapping into 0 to
    // 3.
    EXPECT_EQ(QuarterTurnsOf(-90), 3);
    EXPECT_EQ(QuarterTurnsOf(-180), 2);
    EXPECT_EQ(QuarterTurnsOf(360), 0);
}

}  // namespace
