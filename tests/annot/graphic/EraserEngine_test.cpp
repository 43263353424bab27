// The eraser's gesture rules and its cut of a path without a window: one
// drag from press to release on one page view, pictures rubbed only at
// samples more than 4 pixels apart, and the records a square takes out of
// a path, the subpaths that start after them and the single points that go.
#include "annot/graphic/EraserEngine.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/annot/support/FakePageView.h"

namespace annottest {
namespace {

// The steps run in order on one engine, so each row starts from the state the rows before it left.
// The distance that makes a picture sample is taken across and down separately, and from the last
// sample, not the last move: (53, 52) is skipped, and (55, 50) counts because it is 5 from (50,
// 50), though only 2 from the move before.
TEST(EraserEngine, OneDragFromPressToReleaseWithPictureSamples) {
    FakePageView view, other(1);
    const ToolPage page = ToolPageOf(&view), elsewhere = ToolPageOf(&other);
    enum Event { kPress, kMove, kRelease };
    struct Step {
        const char* what;
        Event event;
        const ToolPage* page;
        QPoint pixel;
        bool finish, start, erase, pictures;
    } steps[] = {
        {"a move before any press", kMove, &page, {50, 50}, false, false, false, false},
        {"the press erases, pictures too", kPress, &page, {50, 50}, false, true, true, true},
        {"3 across, 2 down: paths only", kMove, &page, {53, 52}, false, false, true, false},
        {"5 across from the last sample", kMove, &page, {55, 50}, false, false, true, true},
        {"3 across from that sample", kMove, &page, {58, 50}, false, false, true, false},
        {"5 up from it", kMove, &page, {55, 45}, false, false, true, true},
        {"4 either way is no sample", kMove, &page, {59, 49}, false, false, true, false},
        {"another page view", kMove, &elsewhere, {70, 70}, false, false, false, false},
        {"a press while dragging ends the drag first", kPress, &elsewhere, {70, 70}, true, true, true, true},
        {"now the press's page view takes the moves", kMove, &elsewhere, {80, 70}, false, false, true, true},
        {"the first page view no more", kMove, &page, {90, 70}, false, false, false, false},
        {"the release ends the drag", kRelease, nullptr, {}, true, false, false, false},
        {"a second release has nothing to end", kRelease, nullptr, {}, false, false, false, false},
        {"a move after the release", kMove, &elsewhere, {80, 70}, false, false, false, false},
        {"a press on no page", kPress, nullptr, {80, 70}, false, false, false, false},
    };
    EraserEngine engine;
    // An empty page stands for a press outside the pages; the release rows get it too, but Release
    // takes no page.
    const ToolPage none;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const ToolPage& at = s.page ? *s.page : none;
        const EraserEngine::Step got = s.event == kPress  ? engine.Press(at, s.pixel)
                                       : s.event == kMove ? engine.Move(at, s.pixel)
                                                          : engine.Release();
        EXPECT_EQ(got.finish, s.finish);
        EXPECT_EQ(got.start, s.start);
        EXPECT_EQ(got.erase, s.erase);
        EXPECT_EQ(got.pictures, s.pictures);
    }
    ASSERT_TRUE(engine.Press(page, QPoint(1, 1)).start);
    // Reset drops the running drag without reporting its end, so the Release after it has nothing
    // to finish.
    engine.Reset();
    EXPECT_FALSE(engine.IsErasing());
    EXPECT_FALSE(engine.Release().finish) << "a forgotten drag is not ended";
}

using Points = std::vector<XK::CPathPoint>;
constexpr XK::PathPointType M = XK::kPathMoveTo, L = XK::kPathLineTo;

// A record's x lands at pixel 2 * (x + 5) + 10, so x 0 is at 20 and x 20 at 60. Records 10 mm
// apart are 20 pixels apart, further than the square reaches from its centre, so it can hit one
// alone. The record after a gap changes from line-to to move-to; otherwise a line would be drawn
// across the gap.
TEST(EraserEngine, TheSquareCutsPaths) {
    // A page shown at 2 pixels per mm from pixel (10, 20); the path's
    // records sit 5 mm right of and 5 mm below the page origin.
    const XK::CFX_Matrix display(2, 0, 0, 2, 10, 20);
    // In the last case 11.95 lands at 2 * 16.95 + 10 = 43.9, pixel 43, and a QRect made from two
    // corners includes both, so the record is hit. Rounded to 44 it would be missed.
    struct Case {
        const char* what;
        Points in;
        QRect square;
        bool hit;
        Points kept;       // before the single points go
        Points tidied;     // after
    } cases[] = {
        {"away from the square", {{0, 0, M}, {10, 0, L}}, EraserEngine::Square({100, 100}), false,
         {{0, 0, M}, {10, 0, L}}, {{0, 0, M}, {10, 0, L}}},
        {"the middle of a line splits it",
         {{0, 0, M}, {10, 0, L}, {20, 0, L}, {30, 0, L}, {40, 0, L}},
         EraserEngine::Square({10 + 2 * 25, 20 + 2 * 5}),  // over (20, 0)
         true,
         {{0, 0, M}, {10, 0, L}, {30, 0, M}, {40, 0, L}},
         {{0, 0, M}, {10, 0, L}, {30, 0, M}, {40, 0, L}}},
        {"the first record: the next starts the path",
         {{0, 0, M}, {10, 0, L}, {20, 0, L}},
         EraserEngine::Square({10 + 2 * 5, 20 + 2 * 5}),
         true,
         {{10, 0, M}, {20, 0, L}},
         {{10, 0, M}, {20, 0, L}}},
        {"a point left alone goes",
         {{0, 0, M}, {10, 0, L}, {20, 0, L}},
         EraserEngine::Square({10 + 2 * 15, 20 + 2 * 5}),  // over (10, 0)
         true,
         {{0, 0, M}, {20, 0, M}},
         {}},
        {"a point counts by its truncated pixel: 43.9 falls in a square ending at 43",
         {{0, 0, M}, {11.95f, 0, L}, {30, 0, L}},
         QRect(QPoint(30, 20), QPoint(43, 43)),
         true,
         {{0, 0, M}, {30, 0, M}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EraserEngine::PathCut cut = EraserEngine::CutPath(c.in, 5, 5, display, c.square);
        EXPECT_EQ(cut.hit, c.hit);
        // Fatal, because the loop below indexes cut.kept by the expected size.
        ASSERT_EQ(cut.kept.size(), c.kept.size());
        for (size_t i = 0; i < c.kept.size(); ++i) {
            // Compared exactly: the kept values must be the input's own, not results of going
            // through the matrix and back. y is 0 in each case, so x and the type tell the records
            // apart.
            EXPECT_EQ(cut.kept[i].x, c.kept[i].x) << i;
            EXPECT_EQ(cut.kept[i].type, c.kept[i].type) << i;
        }
        const Points tidied = EraserEngine::DropSinglePoints(cut.kept);
        ASSERT_EQ(tidied.size(), c.tidied.size());
        for (size_t i = 0; i < c.tidied.size(); ++i) {
            EXPECT_EQ(tidied[i].x, c.tidied[i].x) << i;
            EXPECT_EQ(tidied[i].type, c.tidied[i].type) << i;
        }
    }
}

// Records step by 30 in x and 1 in y, so each side of the box points to one record. With the
// offset (1, 2), record 3 is at (91, 5) and record 9 at (271, 11). Twelve records less the one
// taken leave 11, and kept[6] is the old record 7, now starting a subpath.
TEST(EraserEngine, TheCutsBoxHoldsTheTakenRecordsAndThreeNeighbours) {
    Points line;
    for (int i = 0; i < 12; ++i) line.push_back({static_cast<float>(30 * i), static_cast<float>(i), i == 0 ? M : L});
    const XK::CFX_Matrix identity;
    // Over record 6 alone, (181, 8) on the page: records 3 to 9.
    const EraserEngine::PathCut cut = EraserEngine::CutPath(line, 1, 2, identity, EraserEngine::Square({181, 8}));
    ASSERT_TRUE(cut.hit);
    EXPECT_EQ(cut.kept.size(), 11u);
    EXPECT_EQ(cut.kept[6].type, M);
    EXPECT_FLOAT_EQ(cut.left, 91);
    EXPECT_FLOAT_EQ(cut.right, 271);
    EXPECT_FLOAT_EQ(cut.top, 5);
    EXPECT_FLOAT_EQ(cut.bottom, 11);
    // At the start the neighbours stop at the first record.
    const EraserEngine::PathCut first = EraserEngine::CutPath(line, 0, 0, identity, EraserEngine::Square({0, 0}));
    ASSERT_TRUE(first.hit);
    // Record 0 is the one taken, so the box runs from it at x 0 to its third neighbour at x 90.
    EXPECT_FLOAT_EQ(first.left, 0);
    EXPECT_FLOAT_EQ(first.right, 90);
    // Two lone records and a line: the single points go, the line stays.
    const Points tidied = EraserEngine::DropSinglePoints({{0, 0, M}, {5, 0, M}, {6, 0, L}, {9, 9, M}});
    // The move-to at the end of the list, (9, 9), counts as a single point just like (0, 0), which
    // another move-to follows.
    ASSERT_EQ(tidied.size(), 2u);
    EXPECT_EQ(tidied[0].x, 5);
    EXPECT_EQ(tidied[1].x, 6);
}

}  // namespace
}  // namespace annottest
