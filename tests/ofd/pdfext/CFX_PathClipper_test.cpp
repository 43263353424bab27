/*
 * Exercises polygon clipping, point hit testing and stroke outlining on small shapes whose results
 * can be computed by hand. The area tests add fills, strokes or rectangles to a clipper and then
 * read their union once with GetResult. The hit tests call PtInPath on a clipper that holds no
 * areas, and the outline tests use the static StrokeToPath through a helper. Results are compared
 * by figure count, signed area and bounding box, so they don't depend on where a polygon starts or
 * in which order figures come.
 */
#include "ofd/pdfext/CFX_PathClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ofd/pdfext/CFX_GraphStateData.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/CFX_RectF.h"

namespace XK {
namespace {

// Builds one closed figure. The closing flag goes on the last real point, so no copy of the start
// point is appended; an empty list gives an empty path.
CFX_PathData Polygon(const std::vector<CFX_PointF>& points) {
    CFX_PathData path;
    for (size_t i = 0; i < points.size(); ++i) {
        int flag = i == 0 ? CFX_PathData::kMoveTo : CFX_PathData::kLineTo;
        if (i + 1 == points.size()) flag |= CFX_PathData::kCloseFigure;
        path.AppendPoint(points[i], flag);
    }
    return path;
}

CFX_PathData Rect(float x, float y, float w, float h) {
    return Polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// The figure stays open, so a stroke of it has two ends and the cap style matters.
CFX_PathData Line(float x1, float y1, float x2, float y2) {
    CFX_PathData path;
    path.AppendPoint(x1, y1, CFX_PathData::kMoveTo);
    path.AppendPoint(x2, y2, CFX_PathData::kLineTo);
    return path;
}

int FigureCount(const CFX_PathData& path) {
    int count = 0;
    for (const CFX_PathData::Point& p : path.GetPoints()) count += p.Type() == CFX_PathData::kMoveTo ? 1 : 0;
    return count;
}

// Area of all figures, signed by orientation and summed, as a non-overlapping
// result with holes counts it.
double Area(const CFX_PathData& path) {
    double total = 0.0;
    const auto& points = path.GetPoints();
    size_t begin = 0;
    // Runs one step past the last point so that the final figure is added too. The check i > begin
    // keeps a figure's own move-to from ending it before it has any points.
    for (size_t i = 0; i <= points.size(); ++i) {
        if (i == points.size() || (i > begin && points[i].Type() == CFX_PathData::kMoveTo)) {
            double figure = 0.0;
            for (size_t j = begin; j < i; ++j) {
                const auto& a = points[j];
                // The last point of a figure pairs with its first, which closes the figure whether
                // or not a closing flag is set.
                const auto& b = points[j + 1 < i ? j + 1 : begin];
                figure += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
            }
            total += figure / 2.0;
            begin = i;
        }
    }
    // The absolute value is taken of the sum, not of each figure, so a hole that runs the opposite
    // way is subtracted whichever way the outer figure runs.
    return std::fabs(total);
}

const CFX_RectF kPage{0, 0, 200, 200};

TEST(CFX_PathClipper, ScaleIsTwoToThePower) {
    EXPECT_EQ(CFX_PathClipper(3).GetScale(), 8);
    EXPECT_EQ(CFX_PathClipper(0).GetScale(), 1);
    // A negative exponent counts as 0, so the scale never drops below 1 here.
    EXPECT_EQ(CFX_PathClipper(-4).GetScale(), 1);
}

TEST(CFX_PathClipper, AreaOutsideItsBoxGivesNothing) {
    CFX_PathClipper clipper(3);
    clipper.AddFillPath(Rect(100, 100, 10, 10), nullptr, false, CFX_RectF{0, 0, 50, 50});
    CFX_PathData result;
    clipper.GetResult(result);
    EXPECT_TRUE(result.IsEmpty());
}

// The first piece is empty; the later ones, which Clipper holds as clip
// polygons, still make the union.
TEST(CFX_PathClipper, EmptyFirstPieceKeepsTheOthers) {
    CFX_PathClipper clipper(3);
    clipper.AddFillPath(Rect(100, 100, 10, 10), nullptr, false, CFX_RectF{0, 0, 50, 50});
    clipper.AddFillPath(Rect(0, 0, 10, 10), nullptr, false, CFX_RectF{0, 0, 50, 50});
    CFX_PathData result;
    clipper.GetResult(result);
    EXPECT_NEAR(Area(result), 100.0, 1e-6);
}

TEST(CFX_PathClipper, NothingAddedGivesNothing) {
    CFX_PathClipper clipper(3);
    CFX_PathData result;
    clipper.GetResult(result);
    EXPECT_TRUE(result.IsEmpty());
}

TEST(CFX_PathClipper, DisjointAreasUniteIntoTwoPolygons) {
    CFX_PathClipper clipper(3);
    clipper.AddFillPath(Rect(0, 0, 10, 10), nullptr, false, kPage);
    // 20.5 is 164 eighths, so the edge survives rounding to the integer grid and the bounding box
    // can be compared exactly.
    clipper.AddFillPath(Rect(20.5f, 0, 10, 10), nullptr, false, kPage);
    CFX_PathData result;
    clipper.GetResult(result);
    EXPECT_EQ(FigureCount(result), 2);
    EXPECT_NEAR(Area(result), 200.0, 1e-6);
    // Each figure ends with a point that closes it.
    ASSERT_EQ(result.GetPointCount(), 8u);
    // Four points per rectangle put the closing points at indices 3 and 7; the start point isn't
    // repeated.
    EXPECT_TRUE(result.GetPoint(3).ClosesFigure());
    EXPECT_TRUE(result.GetPoint(7).ClosesFigure());
    const CFX_FloatRect box = result.GetBoundingBox();
    EXPECT_EQ(box.left, 0.0f);
    EXPECT_EQ(box.right, 30.5f);  // an eighth of a unit is exact at scale 8
}

TEST(CFX_PathClipper, OverlappingAreasUniteIntoOne) {
    CFX_PathClipper clipper(3);
    clipper.AddFillPath(Rect(0, 0, 10, 10), nullptr, false, kPage);
    clipper.AddFillPath(Rect(5, 5, 10, 10), nullptr, false, kPage);
    clipper.AddRect(CFX_RectF{100, 100, 1, 1}, nullptr);
    CFX_PathData result;
    clipper.GetResult(result);
    EXPECT_EQ(FigureCount(result), 2);
    // The two squares share a 5 x 5 corner: 100 + 100 - 25 = 175. The separate rectangle adds 1
    // and forms the second figure.
    EXPECT_NEAR(Area(result), 175.0 + 1.0, 1e-6);
}

TEST(CFX_PathClipper, AreaIsLimitedToItsBoxUnderTheMatrix) {
    CFX_PathClipper clipper(3);
    const CFX_Matrix matrix(2, 0, 0, 2, 10, 10);
    // The box is given in the path's own space and goes through the matrix with it: x 0..5 becomes
    // 10..20 and y 0..10 becomes 10..30. Applied after the matrix instead, it would not overlap
    // the moved square at all.
    clipper.AddFillPath(Rect(0, 0, 10, 10), &matrix, false, CFX_RectF{0, 0, 5, 10});
    CFX_PathData result;
    clipper.GetResult(result);
    const CFX_FloatRect box = result.GetBoundingBox();
    EXPECT_EQ(box.left, 10.0f);
    EXPECT_EQ(box.right, 20.0f);
    EXPECT_EQ(box.bottom, 10.0f);
    EXPECT_EQ(box.top, 30.0f);
}

TEST(CFX_PathClipper, FillRuleOfTheArea) {
    // Two nested squares drawn the same way round: non-zero fills the inner
    // one, even-odd leaves a hole.
    CFX_PathData nested = Rect(0, 0, 30, 30);
    // Both squares come from the same helper and so have the same orientation; the inner one has
    // winding number 2. With even-odd filling its 100 units are taken from the 900.
    nested.Append(Rect(10, 10, 10, 10), nullptr);
    CFX_PathClipper nonZero(3);
    nonZero.AddFillPath(nested, nullptr, false, kPage);
    CFX_PathData filled;
    nonZero.GetResult(filled);
    EXPECT_NEAR(Area(filled), 900.0, 1e-6);
    CFX_PathClipper evenOdd(3);
    evenOdd.AddFillPath(nested, nullptr, true, kPage);
    CFX_PathData holed;
    evenOdd.GetResult(holed);
    EXPECT_EQ(FigureCount(holed), 2);
    EXPECT_NEAR(Area(holed), 800.0, 1e-6);
}

TEST(CFX_PathClipper, CurvesAreFlattenedClosely) {
    // A circle of radius 50 from four cubic curves.
    const float k = 50.0f * 0.5522848f;
    CFX_PathData circle;
    circle.AppendPoint(150, 100, CFX_PathData::kMoveTo);
    const float curves[4][6] = {{150, 100 + k, 100 + k, 150, 100, 150}, {100 - k, 150, 50, 100 + k, 50, 100},
                                {50, 100 - k, 100 - k, 50, 100, 50}, {100 + k, 50, 150, 100 - k, 150, 100}};
    for (const auto& c : curves) {
        // Only the first control point of a curve carries the curve flag; the second control point
        // and the end point follow with flag 0. The three must stay together and in this order.
        circle.AppendPoint(c[0], c[1], CFX_PathData::kBezierTo);
        circle.AppendPoint(c[2], c[3], 0);
        circle.AppendPoint(c[4], c[5], 0);
    }
    CFX_PathClipper clipper(3);
    clipper.AddFillPath(circle, nullptr, false, kPage);
    CFX_PathData result;
    clipper.GetResult(result);
    EXPECT_NEAR(Area(result), 3.14159265 * 2500.0, 0.005 * 3.14159265 * 2500.0);
    // The input has just 13 points, so more than 16 shows that the curves were divided into line
    // segments rather than joined through their control points.
    EXPECT_GT(result.GetPointCount(), 16u);
}

TEST(CFX_PathClipper, StrokePathIsLimitedToItsBox) {
    CFX_GraphStateData state;
    state.lineWidth = 2;
    CFX_PathClipper clipper(3);
    // Half the width on each side of y = 10 gives 9..11, and the box cuts the line's length from
    // 100 to 50.
    clipper.AddStrokePath(Line(0, 10, 100, 10), nullptr, state, CFX_RectF{0, 0, 50, 50});
    CFX_PathData result;
    clipper.GetResult(result);
    const CFX_FloatRect box = result.GetBoundingBox();
    EXPECT_EQ(box.left, 0.0f);
    EXPECT_EQ(box.right, 50.0f);
    EXPECT_EQ(box.bottom, 9.0f);
    EXPECT_EQ(box.top, 11.0f);
}

TEST(CFX_PathClipper, PtInPath) {
    const CFX_PathData square = Rect(0, 0, 10, 10);
    // Scale 1 is enough here, since the square's corners are whole numbers and lose nothing on the
    // grid.
    const CFX_PathClipper clipper(0);
    struct Case {
        float lineWidth, x, y;
        bool hit;
    };
    const Case kCases[] = {
        {2, 10.9f, 5, true},   // 0.9 beside the right edge
        {2, 11.1f, 5, false},  // 1.1 outside it
        {2, -0.9f, 5, true},
        {2, 5, 10.9f, true},   // beside the bottom edge
        {2, 5, 5, true},       // inside, by the crossing count
        {0, 5, 5, true},
        {0, 0, 5, true},        // on the edge
        {0, 10.5f, 5, false},
        {2, 50, 50, false},     // outside the box
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.lineWidth << " @ " << c.x << "," << c.y);
        EXPECT_EQ(clipper.PtInPath(square, c.lineWidth, 10, 0.706f, c.x, c.y), c.hit);
    }
    // An empty path is never hit, not even at the origin with a line width that would reach it.
    EXPECT_FALSE(clipper.PtInPath(CFX_PathData(), 2, 10, 0, 0, 0));
}

// The ray of the crossing count passes through a vertex shared by two
// slanted edges: it counts once, so the point is inside.
TEST(CFX_PathClipper, PtInPathCountsSharedVertexOnce) {
    const CFX_PathData diamond = Polygon({{0, 5}, {5, 0}, {10, 5}, {5, 10}});
    const CFX_PathClipper clipper(0);
    // The point lies level with the corners (0,5) and (10,5), so the ray meets a corner on either
    // side. Counting both edges there would make the crossing count even and report the point as
    // outside.
    EXPECT_TRUE(clipper.PtInPath(diamond, 0, 10, 0, 2, 5));
    EXPECT_TRUE(clipper.PtInPath(diamond, 0, 10, 0, 5, 1));
    EXPECT_FALSE(clipper.PtInPath(diamond, 0, 10, 0, 1, 1));
}

// A slanted edge is hit within half the line width, as upright ones are.
TEST(CFX_PathClipper, PtInPathSlantedEdgeUsesTheWidth) {
    const CFX_PathData diamond = Polygon({{0, 5}, {5, 0}, {10, 5}, {5, 10}});
    const CFX_PathClipper clipper(0);
    const float out = 0.70710678f;  // the outward normal of the edge (5,0)-(10,5)
    // The start is the edge's midpoint (7.5, 2.5), moved along the normal by 0.9 and then 1.1.
    // With line width 2 the limit is 1, so only the first is a hit.
    EXPECT_TRUE(clipper.PtInPath(diamond, 2, 10, 0, 7.5f + 0.9f * out, 2.5f - 0.9f * out));
    EXPECT_FALSE(clipper.PtInPath(diamond, 2, 10, 0, 7.5f + 1.1f * out, 2.5f - 1.1f * out));
}

TEST(CFX_PathClipper, PtInPathTruncatesAtItsScale) {
    // At scale 1 the square (0.6 .. 10.6) is held as (0 .. 10).
    const CFX_PathData square = Rect(0.6f, 0.6f, 10, 10);
    EXPECT_FALSE(CFX_PathClipper(0).PtInPath(square, 0, 10, 0, 10.3f, 5));
    // At scale 8 the right edge 10.6 becomes 84.8 and is cut to 84, which is 10.5, so x = 10.3 is
    // still inside. At scale 1 the edge is at 10 and the same point is outside.
    EXPECT_TRUE(CFX_PathClipper(3).PtInPath(square, 0, 10, 0, 10.3f, 5));
}

// ---- stroke outlines ---------------------------------------------------------

CFX_PathData Stroke(const CFX_PathData& path, const CFX_GraphStateData& state, const CFX_Matrix* matrix = nullptr) {
    CFX_PathData outline;
    // EXPECT is used because gtest's ASSERT macros can't return from a function with a value.
    // Success is required in every case that comes through here, including those where the outline
    // is empty.
    EXPECT_TRUE(CFX_PathClipper::StrokeToPath(path, matrix, state, outline));
    return outline;
}

void ExpectBox(const CFX_FloatRect& box, float left, float bottom, float right, float top) {
    const float kThird = 0.34f;  // the outline is built at a third of a unit
    EXPECT_NEAR(box.left, left, kThird);
    EXPECT_NEAR(box.bottom, bottom, kThird);
    EXPECT_NEAR(box.right, right, kThird);
    EXPECT_NEAR(box.top, top, kThird);
}

TEST(CFX_PathClipper, StrokeCaps) {
    CFX_GraphStateData state;
    state.lineWidth = 2;
    const CFX_PathData line = Line(0, 0, 10, 0);
    state.lineCap = CFX_GraphStateData::kLineCapButt;
    CFX_PathData butt = Stroke(line, state);
    EXPECT_EQ(FigureCount(butt), 1);
    ExpectBox(butt.GetBoundingBox(), 0, -1, 10, 1);
    // Unlike the polygons from GetResult, stroke outlines carry no closing flag, so code that
    // reads them can't use it to find the end of a figure.
    for (const CFX_PathData::Point& p : butt.GetPoints()) EXPECT_FALSE(p.ClosesFigure());
    state.lineCap = CFX_GraphStateData::kLineCapSquare;
    // A square cap extends the line by half its width, 1 unit at each end, while the butt cap
    // above stops at 0 and 10.
    ExpectBox(Stroke(line, state).GetBoundingBox(), -1, -1, 11, 1);
    state.lineCap = CFX_GraphStateData::kLineCapRound;
    const CFX_PathData round = Stroke(line, state);
    ExpectBox(round.GetBoundingBox(), -1, -1, 11, 1);
    // Two half discs of radius 5 on a 100 x 10 band.
    state.lineWidth = 10;
    EXPECT_NEAR(Area(Stroke(Line(0, 0, 100, 0), state)), 1000.0 + 3.14159265 * 25.0, 1.0);
}

TEST(CFX_PathClipper, StrokeOfClosedFigureHasAHole) {
    CFX_GraphStateData state;
    state.lineWidth = 2;
    const CFX_PathData outline = Stroke(Rect(0, 0, 10, 10), state);
    EXPECT_EQ(FigureCount(outline), 2);
    ExpectBox(outline.GetBoundingBox(), -1, -1, 11, 11);
    // The band lies half inside and half outside the edge: a 12 x 12 outer square minus an 8 x 8
    // hole.
    EXPECT_NEAR(Area(outline), 144.0 - 64.0, 1.0);
}

TEST(CFX_PathClipper, StrokeUnderMatrix) {
    CFX_GraphStateData state;
    state.lineWidth = 2;
    const CFX_Matrix scale(2, 0, 0, 2, 5, 0);
    // The line width is scaled with the path: x 0..10 becomes 5..25, and the half width of 1
    // becomes 2.
    ExpectBox(Stroke(Line(0, 0, 10, 0), state, &scale).GetBoundingBox(), 5, -2, 25, 2);
    // A singular matrix strokes nothing.
    const CFX_Matrix flat(0, 0, 1, 1, 0, 0);
    // The call still reports success, which the helper expects; only the outline is empty.
    EXPECT_TRUE(Stroke(Line(0, 0, 10, 0), state, &flat).IsEmpty());
    // A width 0 stroke is about one unit wide.
    state.lineWidth = 0;
    ExpectBox(Stroke(Line(0, 0, 10, 0), state).GetBoundingBox(), 0, -0.5f, 10, 0.5f);
}

TEST(CFX_PathClipper, MiterLimitSquaresSharpJoinsOff) {
    CFX_GraphStateData state;
    state.lineWidth = 2;
    CFX_PathData spike;
    spike.AppendPoint(0, 0, CFX_PathData::kMoveTo);
    spike.AppendPoint(20, 2, CFX_PathData::kLineTo);
    spike.AppendPoint(0, 4, CFX_PathData::kLineTo);
    state.miterLimit = 30;
    // The edges meet at half angle atan(2/20), so the miter is about 1/sin = 10 half widths long
    // and the tip reaches x of about 30. Limit 30 allows that; limit 2 cuts the join near x = 20.
    const float longMiter = Stroke(spike, state).GetBoundingBox().right;
    state.miterLimit = 2;
    const float shortMiter = Stroke(spike, state).GetBoundingBox().right;
    EXPECT_GT(longMiter, 28.0f);  // the tip lies ~10 half-widths out
    EXPECT_LT(shortMiter, 23.0f);
}

TEST(CFX_PathClipper, Dashes) {
    struct Case {
        std::vector<float> dashes;
        float phase;
        int pieces;
        float firstRight;  // where the first dash ends
    };
    // The line is 10 long. With phase 1 the first dash has 1 unit left, so the dashes are 0-1, 3-5
    // and 7-9. A zero dash gives a period of 2.1, with starts at 0, 2.1, 4.2, 6.3 and 8.4.
    const Case kCases[] = {
        {{2, 2}, 0, 3, 2},
        {{2, 2}, 1, 3, 1},
        {{3}, 0, 2, 3},          // an odd count repeats: 3 on, 3 off
        {{0, 2}, 0, 5, 0.1f},    // a zero dash becomes 0.1
        {{2, -1}, 0, 1, 10},     // a negative gap becomes 0: one solid line
        {{1, 1, 2, 4}, 0, 3, 1},  // 0-1, 2-4, 8-9
    };
    CFX_GraphStateData state;
    state.lineWidth = 1;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "dashes of " << c.dashes.size() << ", first " << c.dashes[0]);
        state.dashArray = c.dashes;
        state.dashPhase = c.phase;
        const CFX_PathData outline = Stroke(Line(0, 0, 10, 0), state);
        EXPECT_EQ(FigureCount(outline), c.pieces);
        ASSERT_FALSE(outline.IsEmpty());
        // The first figure is the first dash.
        CFX_PathData first;
        // Copies points up to the second move-to, so the bounding box measures one dash and not
        // the whole line.
        for (size_t i = 0; i < outline.GetPointCount(); ++i) {
            if (i > 0 && outline.GetPoint(i).Type() == CFX_PathData::kMoveTo) break;
            first.AppendPoint(outline.GetPoint(i).x, outline.GetPoint(i).y, outline.GetPoint(i).flag);
        }
        EXPECT_NEAR(first.GetBoundingBox().left, 0.0f, 0.34f);
        EXPECT_NEAR(first.GetBoundingBox().right, c.firstRight, 0.34f);
    }
}

TEST(CFX_PathClipper, DashesScaleWithTheMatrix) {
    CFX_GraphStateData state;
    state.lineWidth = 1;
    state.dashArray = {2, 2};
    const CFX_Matrix scale(3, 0, 0, 3, 0, 0);
    // The 30 unit result has dashes of 6 with gaps of 6: 0-6, 12-18 and 24-30. Unscaled dashes of
    // 2 would give 8 pieces.
    EXPECT_EQ(FigureCount(Stroke(Line(0, 0, 10, 0), state, &scale)), 3);
}

TEST(CFX_PathClipper, TooManyDashesStrokeSolid) {
    CFX_GraphStateData state;
    state.lineWidth = 1;
    // This pattern would need about 10^12 dashes over the line, so it must fall back to a solid
    // stroke instead of building them all.
    state.dashArray = {0.000001f, 0};
    const CFX_PathData outline = Stroke(Line(0, 0, 1000000, 0), state);
    EXPECT_EQ(FigureCount(outline), 1);
}

TEST(CFX_PathClipper, HugeCoordinatesDoNotBreakIt) {
    CFX_PathClipper clipper(3);
    // 1e30 exceeds the range of 64-bit integers even before scaling. The exact shape isn't
    // checked, just that the fill and stroke complete and leave some area.
    clipper.AddFillPath(Rect(-1e30f, -1e30f, 2e30f, 2e30f), nullptr, false, CFX_RectF{-1e30f, -1e30f, 2e30f, 2e30f});
    CFX_GraphStateData state;
    state.lineWidth = 1e30f;
    clipper.AddStrokePath(Line(0, 0, 1e30f, 0), nullptr, state, CFX_RectF{0, 0, 10, 10});
    CFX_PathData result;
    clipper.GetResult(result);
    EXPECT_FALSE(result.IsEmpty());
    CFX_PathData stroke;
    EXPECT_TRUE(CFX_PathClipper::StrokeToPath(Line(0, 0, 1e30f, 1e30f), nullptr, state, stroke));
}

}  // namespace
}  // namespace XK
