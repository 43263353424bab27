// The shapes of the proof-reading marks made from text, without a window:
// each case checks one formula (the symbol beside an outline, the tails,
// the carets, the space Vs, the strike line, the move brackets and the
// rectangle of a forward move).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "annot/proofread/CQD_MoveSpaceMarks.h"
#include "annot/proofread/SelectionOutline.h"
#include "annot/proofread/TextMarkGeometry.h"
#include "ofd/page/CPathData.h"

namespace annottest {
namespace {

using Path = std::unique_ptr<XK::CPathData>;

constexpr int M = XK::kPathMoveTo, L = XK::kPathLineTo;

void ExpectBox(const XK::CFX_RectF& got, const XK::CFX_RectF& want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.left, want.left, tolerance);
    EXPECT_NEAR(got.top, want.top, tolerance);
    EXPECT_NEAR(got.width, want.width, tolerance);
    EXPECT_NEAR(got.height, want.height, tolerance);
}

void ExpectPoint(const XK::CPathPoint& p, float x, float y, int type, float tolerance = 1e-3f) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_EQ(p.type, type);
}

Path Outline(const XK::CFX_RectF& line) { return Path(BuildSelectionOutline({line})); }

TEST(TextMarkGeometry, ChangeFontSymbolBesideTheOutlineCorner) {
    const Path outline = Outline({10, 20, 30, 5});
    QPointF corner;
    ASSERT_TRUE(OutlineCorner(outline.get(), corner));
    EXPECT_EQ(corner, QPointF(40, 20));
    const Path symbol(BuildChangeFontSymbol(outline.get()));
    const std::vector<XK::CPathPoint>& p = symbol->GetPoints();
    ASSERT_EQ(p.size(), 10u);
    // The large T's bar and stem.
    ExpectPoint(p[0], 41, 20, M);
    ExpectPoint(p[1], 44, 20, L);
    ExpectPoint(p[2], 42.5f, 20, M);
    ExpectPoint(p[3], 42.5f, 23.5f, L);
    // The small T's bar with its ticks, and its stem.
    ExpectPoint(p[4], 43.1f, 21.6625f, M);
    ExpectPoint(p[5], 43.1f, 21.05f, L);
    ExpectPoint(p[6], 45.1f, 21.05f, L);
    ExpectPoint(p[7], 45.1f, 21.6625f, L);
    ExpectPoint(p[8], 44.1f, 21.05f, M);
    ExpectPoint(p[9], 44.1f, 23.5f, L);
    const XK::CFX_RectF r1 = MarkPartBox(outline.get()), r2 = MarkPartBox(symbol.get());
    ExpectBox(r1, {5, 15, 40, 15});
    ExpectBox(r2, {36, 15, 14.1f, 13.5f});
    ExpectBox(UniteRects(r1, r2), {5, 15, 45.1f, 15});
    // No outline, no symbol.
    const Path empty(XK::CPathData::Create());
    EXPECT_EQ(Path(BuildChangeFontSymbol(empty.get()))->GetPointCount(), 0u);
}

TEST(TextMarkGeometry, DeleteTailEnds18MillimetresUpwardsAtPointTwoRadians) {
    // The outline's upper right corner at (100, 50).
    const Path outline = Outline({60, 50, 40, 6});
    const Path tail(BuildDeleteTail(outline.get()));
    const std::vector<XK::CPathPoint>& p = tail->GetPoints();
    // Move, arc, move, loop, arc, loop, arc: two moves and five cubics.
    ASSERT_EQ(p.size(), 2u + 5 * 3);
    ExpectPoint(p[0], 100, 50, M);
    ExpectPoint(p.back(), 117.64f, 46.42f, XK::kPathContinuation, 0.01f);
    // The first loop starts where the first arc ends, 6 mm along.
    ExpectPoint(p[4], static_cast<float>(100 + 6 * std::cos(0.2)), static_cast<float>(50 - 6 * std::sin(0.2)), M);
    // The first arc's control point 2.25 mm at 0.2 + pi/6.
    EXPECT_NEAR(p[1].x, 100 + 2.25 * std::cos(0.2 + M_PI / 6), 1e-3);
    EXPECT_NEAR(p[1].y, 50 - 2.25 * std::sin(0.2 + M_PI / 6), 1e-3);
    // The last arc's second control point only 1 mm from its end.
    EXPECT_NEAR(std::hypot(p[p.size() - 2].x - p.back().x, p[p.size() - 2].y - p.back().y), 1, 1e-3);
}

TEST(TextMarkGeometry, NoteTailCurveAndThreeCircles) {
    const Path outline = Outline({60, 50, 40, 6});
    const Path tail(BuildNoteTail(outline.get()));
    const std::vector<XK::CPathPoint>& p = tail->GetPoints();
    // Move and quadratic, then three closed circles of a move and four
    // cubics.
    ASSERT_EQ(p.size(), 3u + 3 * 14);
    ExpectPoint(p[0], 100, 50, M);
    EXPECT_EQ(p[1].type, XK::kPathQuadTo);
    ExpectPoint(p[2], 103.51f, 48.08f, XK::kPathContinuation, 0.01f);
    const float centres[] = {104.21f, 106.31f, 108.41f};
    for (int k = 0; k < 3; ++k) {
        const size_t at = 3 + 14 * static_cast<size_t>(k);
        SCOPED_TRACE(k);
        // The circle starts on its left, 0.7 mm before its centre.
        ExpectPoint(p[at], centres[k] - 0.7f, 48.08f, M, 0.01f);
        // Its top, a quarter round.
        ExpectPoint(p[at + 3], centres[k], 48.08f - 0.7f, XK::kPathContinuation, 0.01f);
    }
}

TEST(TextMarkGeometry, CaretsAndSpaceMarksAtTheInsertionBox) {
    // The insert mark's stem rises 3 mm (half the box) from the apex.
    XK::CFX_RectF boundary;
    const Path insert(BuildInsertMark({30, 50, 4, 6}, boundary));
    ExpectBox(boundary, {32.75f, 51.3333f, 2.5f, 6.5f});
    ASSERT_EQ(insert->GetPointCount(), 5u);
    ExpectPoint(insert->GetPoints()[1], 34, 54.3333f, L);
    ExpectPoint(insert->GetPoints()[3], 34, 54.3333f, M);
    ExpectPoint(insert->GetPoints()[4], 34, 51.3333f, L);
    // The V of an increase points down to the line, that of a reduce up.
    const Path increase(BuildSpaceMark(true, {10, 20, 3, 4}, boundary));
    ExpectBox(boundary, {11.75f, 17, 3, 3.5f});
    ExpectPoint(increase->GetPoints()[1], 13.25f, 20.5f, L);
    ExpectPoint(increase->GetPoints()[0], 12.05f, 17, M);
    const Path reduce(BuildSpaceMark(false, {10, 20, 3, 4}, boundary));
    ExpectBox(boundary, {11.75f, 17, 3, 3.5f});
    ExpectPoint(reduce->GetPoints()[1], 13.25f, 17, L);
    ExpectPoint(reduce->GetPoints()[2], 14.45f, 20.5f, L);
    // The caret of a replace or transfer mark: apex on the box's right edge.
    XK::CFX_RectF caret;
    const Path from(BuildCaret({30, 50, 4, 6}, caret));
    ExpectBox(caret, {32.75f, 54.3333f, 2.5f, 3.5f});
    ExpectPoint(from->GetPoints()[0], 33, 56.7833f, M);
    ExpectPoint(from->GetPoints()[2], 35, 56.7833f, L);
}

TEST(TextMarkGeometry, StrikeLineSitsHalfTheLineWidthAboveTheMiddle) {
    const Path strike(BuildStrikeLine({20, 100, 40, 5}, 1));
    ASSERT_EQ(strike->GetPointCount(), 2u);
    ExpectPoint(strike->GetPoints()[0], 20, 102, M);
    ExpectPoint(strike->GetPoints()[1], 60, 102, L);
}

TEST(TextMarkGeometry, MoveBracketsOpenTowardsTheMove) {
    XK::CFX_RectF boundary;
    const Path forward(BuildMoveMark(true, {10, 20, 8, 4}, boundary));
    const float want[][2] = {{10, 18}, {10, 20}, {18, 20}, {18, 24}, {10, 24}, {10, 26}};
    ASSERT_EQ(forward->GetPointCount(), 6u);
    for (size_t i = 0; i < 6; ++i) ExpectPoint(forward->GetPoints()[i], want[i][0], want[i][1], i == 0 ? M : L);
    ExpectBox(boundary, {7, 15, 14, 14});
    const Path back(BuildMoveMark(false, {10, 20, 8, 4}, boundary));
    for (size_t i = 0; i < 6; ++i)
        ExpectPoint(back->GetPoints()[i], 28 - want[i][0], want[i][1], i == 0 ? M : L);
    ExpectBox(boundary, {7, 15, 14, 14});
}

TEST(TextMarkGeometry, ForwardMoveRectangle) {
    // The clicked character (30, 50, 4, 6); the page's visible box from x 0.
    const XK::CFX_RectF clicked{30, 50, 4, 6};
    struct Case {
        const char* name;
        std::vector<XK::CFX_RectF> before;
        XK::CFX_RectF want;
    } cases[] = {
        {"edge 0.4 mm before", {{21.6f, 50, 4, 6}, {25.6f, 50, 4, 6}}, {26, 50, 8, 6}},
        {"edge 0.6 mm before", {{21.4f, 50, 4, 6}, {25.4f, 50, 4, 6}}, {29.4f, 50, 4.6f, 6}},
        {"first of its line", {{80, 44, 4, 6}}, {22, 50, 8, 6}},
        {"a character 0.6 mm higher", {{25.4f, 49.4f, 4, 6}}, {22, 50, 8, 6}},
        {"a character 0.5 mm higher counts", {{25.4f, 49.5f, 4, 6}}, {29.4f, 50, 4.6f, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<XK::CFX_RectF> boxes = c.before;
        boxes.push_back(clicked);
        boxes.push_back({34, 50, 4, 6});
        ExpectBox(CQD_MoveToolHandler::CalcMoveForwardRect(boxes, 0, clicked), c.want);
    }
}

}  // namespace
}  // namespace annottest
