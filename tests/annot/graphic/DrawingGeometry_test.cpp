#include "annot/graphic/DrawingGeometry.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <numbers>

#include "ofd/page/CPathData.h"

namespace {

constexpr double kPi = std::numbers::pi;

bool AllFinite(const XK::CPathData& path) {
    for (const XK::CPathPoint& p : path.GetPoints())
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

double Degrees(double radians) { return radians * 180.0 / kPi; }

// The angle between the shaft (tip → tail) and the barb (tip → barb).
double BarbAngle(QPointF tail, QPointF tip, QPointF barb) {
    const QPointF shaft = tail - tip, arm = barb - tip;
    const double dot = shaft.x() * arm.x() + shaft.y() * arm.y();
    return Degrees(std::acos(dot / (std::hypot(shaft.x(), shaft.y()) * std::hypot(arm.x(), arm.y()))));
}

}  // namespace

TEST(DrawingGeometry, PointNearLineMeasuresPlainAndObliqueDistances) {
    struct Case {
        float x1, y1, x2, y2, px, py, tolerance;
        bool near;
    } cases[] = {
        // Vertical and horizontal lines: the plain distance, whatever y or x.
        {5, 0, 5, 10, 6.9f, 100, 2, true},
        {5, 0, 5, 10, 7.1f, -50, 2, false},
        {0, 3, 10, 3, 500, 4.5f, 2, true},
        {0, 3, 10, 3, -9, 5.5f, 2, false},
        // Exactly at the tolerance is not near.
        {5, 0, 5, 10, 7, 3, 2, false},
        {0, 3, 10, 3, 1, 5, 2, false},
        // Falling and rising 45-degree lines: distance |v cos - u sin|.
        {0, 0, 10, 10, 5, 6, 1, true},     // 0.707 from y = x
        {0, 0, 10, 10, 5, 7.5f, 1, false}, // 1.77
        {10, 10, 0, 0, 6, 5, 1, true},     // the ends in either order
        {0, 10, 10, 0, 5, 5.5f, 1, true},  // y = 10 - x, 0.354
        {0, 10, 10, 0, 7, 6, 1, false},    // 2.12
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointNearLine(c.x1, c.y1, c.x2, c.y2, c.px, c.py, c.tolerance), c.near)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " point " << c.px << "," << c.py;
}

TEST(DrawingGeometry, LineInterpolationAndSegmentClipping) {
    EXPECT_FLOAT_EQ(LineYAtX(0, 0, 10, 20, 5), 10);
    EXPECT_FLOAT_EQ(LineYAtX(2, 4, 6, 0, 3), 3);
    EXPECT_FLOAT_EQ(LineXAtY(0, 0, 10, 20, 10), 5);
    EXPECT_FLOAT_EQ(LineXAtY(2, 4, 6, 0, 1), 5);

    const QRect rect(QPoint(10, 10), QPoint(110, 60));
    struct Case {
        QPoint a, b;
        QPoint expected;
    } cases[] = {
        {{60, 35}, {0, 45}, {10, 43}},     // 1: out on the left
        {{60, 35}, {70, 0}, {67, 10}},     // 2: out above, x on the segment
        {{60, 35}, {0, 0}, {17, 10}},      // 2: past the top-left corner, through the top
        {{60, 35}, {160, 25}, {110, 30}},  // 3: out on the right
        {{60, 35}, {40, 75}, {47, 60}},    // 4: out below
        {{60, 35}, {160, 70}, {110, 52}},  // 5: past the bottom-right corner, through the right edge
        {{10, 35}, {130, 155}, {35, 60}},  // 5: from the left edge, through the bottom
    };
    for (const Case& c : cases) {
        QPoint out(-1, -1);
        ClipSegmentEndToRect(rect, c.a, c.b, out);
        EXPECT_EQ(out, c.expected) << c.b.x() << "," << c.b.y();
    }
    // Above-left of the rectangle: no case applies, out stays.
    QPoint untouched(-7, -7);
    ClipSegmentEndToRect(rect, QPoint(5, 35), QPoint(0, 0), untouched);
    EXPECT_EQ(untouched, QPoint(-7, -7));
}

TEST(DrawingGeometry, ArrowHeadBarbsAndTheirLength) {
    struct Case {
        QPointF tail, tip;
        float scale, pen;
        double length;
    } cases[] = {
        {{0, 0}, {100, 0}, 1.0f, 1.0f, 22},   // w = 10
        {{0, 0}, {0, 100}, 1.0f, 0.0f, 20},   // vertical, downwards
        {{50, 80}, {10, 20}, 2.0f, 1.0f, 42}, // w = 20
        {{0, 0}, {100, 0}, 0.5f, 2.0f, 24},   // scale below 0.8 counts as 1
        {{0, 0}, {8, 6}, 1.0f, 1.0f, 12},     // length 10 <= w: w = trunc(10 / 2)
        {{0, 0}, {5, 0}, 1.0f, 0.0f, 4},      // w = trunc(5 / 2)
    };
    for (const Case& c : cases) {
        QPointF one, two;
        ASSERT_TRUE(ArrowHeadPoints(c.tail.x(), c.tail.y(), c.tip.x(), c.tip.y(), c.scale, c.pen, one, two));
        EXPECT_NEAR(BarbAngle(c.tail, c.tip, one), 18.0, 0.01);
        EXPECT_NEAR(BarbAngle(c.tail, c.tip, two), 18.0, 0.01);
        EXPECT_NEAR(std::hypot(one.x() - c.tip.x(), one.y() - c.tip.y()), c.length, 1e-3);
        EXPECT_NEAR(std::hypot(two.x() - c.tip.x(), two.y() - c.tip.y()), c.length, 1e-3);
        // The two barbs lie on either side of the shaft.
        const QPointF shaft = c.tip - c.tail;
        const double side1 = shaft.x() * (one.y() - c.tail.y()) - shaft.y() * (one.x() - c.tail.x());
        const double side2 = shaft.x() * (two.y() - c.tail.y()) - shaft.y() * (two.x() - c.tail.x());
        EXPECT_LT(side1 * side2, 0);
    }
    // A zero-length arrow has no head, and its barbs are not touched.
    QPointF one(7, 7), two(8, 8);
    EXPECT_FALSE(ArrowHeadPoints(QPoint(30, 40), QPoint(30, 40), 1.0f, 1.0f, one, two));
    EXPECT_EQ(one, QPointF(7, 7));
    EXPECT_EQ(two, QPointF(8, 8));
}

TEST(DrawingGeometry, EllipticArcPieces) {
    const EdgeBox box{0, 20, 0, 10};
    {
        // Degenerate boxes and spans append nothing.
        XK::CPathData path;
        float s = 0, e = 1;
        EXPECT_EQ(AppendEllipticArc(&path, EdgeBox{5, 5, 0, 10}, s, e, true).right, 0);
        EXPECT_EQ(AppendEllipticArc(&path, EdgeBox{0, 10, 3, 3}, s, e, true).right, 0);
        float s2 = 1, e2 = 1.00005f;
        AppendEllipticArc(&path, box, s2, e2, true);
        EXPECT_EQ(path.GetPointCount(), 0u);
    }
    struct Case {
        float start, end;
        size_t pieces;
    } cases[] = {
        {0.0f, 1.5707964f * 4, 4},           // a whole turn from a boundary: four quarters
        {0.3f, 1.5707964f * 2, 2},           // to the boundary at pi: two pieces
        {0.3f, 2.0f, 2},                     // across the boundary at pi/2
        {2.0f, 0.3f, 2},                     // backwards across pi/2
        {1.5707964f * 2, 0.0f, 2},           // backwards from a boundary: no zero piece
        {1.5707964f, -1.5707964f * 2, 3},    // backwards from pi/2 to -pi
    };
    for (const Case& c : cases) {
        XK::CPathData path;
        float s = c.start, e = c.end;
        const EdgeBox bounds = AppendEllipticArc(&path, box, s, e, true);
        ASSERT_EQ(path.GetPointCount(), 1 + 3 * c.pieces) << c.start << " → " << c.end;
        EXPECT_TRUE(AllFinite(path));
        EXPECT_EQ(path.GetPoint(0)->type, XK::kPathMoveTo);
        EXPECT_NEAR(path.GetPoint(0)->x, 10 + 10 * std::cos(c.start), 1e-4);
        EXPECT_NEAR(path.GetPoint(0)->y, 5 + 5 * std::sin(c.start), 1e-4);
        const XK::CPathPoint* last = path.GetPoint(path.GetPointCount() - 1);
        EXPECT_NEAR(last->x, 10 + 10 * std::cos(c.end), 1e-4);
        EXPECT_NEAR(last->y, 5 + 5 * std::sin(c.end), 1e-4);
        EXPECT_GE(bounds.right, bounds.left);
        // Each piece ends on a quarter boundary, except the last on end.
        for (size_t k = 1; k < c.pieces; ++k) {
            const XK::CPathPoint* end = path.GetPoint(3 * k);
            const double angle = std::atan2((end->y - 5) / 5, (end->x - 10) / 10);
            const double quarters = angle / (kPi / 2);
            EXPECT_NEAR(quarters, std::round(quarters), 1e-4) << c.start << " piece " << k;
        }
    }
    // The quarter arc's control points lie on the tangents, k = 0.5522848
    // of the way to their intersection.
    XK::CPathData quarter;
    float s = 0, e = 1.5707964f;
    AppendEllipticArc(&quarter, EdgeBox{-10, 10, -10, 10}, s, e, false);
    ASSERT_EQ(quarter.GetPointCount(), 3u);
    EXPECT_NEAR(quarter.GetPoint(0)->x, 10, 1e-4);
    EXPECT_NEAR(quarter.GetPoint(0)->y, 5.522848, 1e-4);
    EXPECT_NEAR(quarter.GetPoint(1)->x, 5.522848, 1e-4);
    EXPECT_NEAR(quarter.GetPoint(1)->y, 10, 1e-4);
}

TEST(DrawingGeometry, CloudPathAroundAPolygon) {
    {
        XK::CPathData path;
        AppendCloudPath({}, &path);
        AppendCloudPath({QPointF(3, 4)}, &path);
        EXPECT_EQ(path.GetPointCount(), 0u);
    }
    // Coincident vertices never give a non-finite number.
    for (const std::vector<QPointF>& v : {std::vector<QPointF>{{5, 5}, {5, 5}}, {{5, 5}, {5, 5}, {9, 9}},
                                          {{0, 0}, {10, 0}, {10, 0}, {0, 10}}}) {
        XK::CPathData path;
        AppendCloudPath(v, &path);
        EXPECT_TRUE(AllFinite(path)) << v.size();
    }
    // A square: 32 samples 1.25 apart, r = 0.78125. The first sample's
    // previous neighbour is the last sample (0, 1.25), straight below it.
    XK::CPathData path;
    AppendCloudPath({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, &path);
    ASSERT_GT(path.GetPointCount(), 32u * 2);
    EXPECT_TRUE(AllFinite(path));
    const double r = 0.78125;
    const double start = kPi / 2 + std::acos(0.8) - 0.34906587;
    EXPECT_EQ(path.GetPoint(0)->type, XK::kPathMoveTo);
    EXPECT_NEAR(path.GetPoint(0)->x, r * std::cos(start), 1e-4);
    EXPECT_NEAR(path.GetPoint(0)->y, r * std::sin(start), 1e-4);
    // Only one move: every arc continues the path.
    int moves = 0;
    for (const XK::CPathPoint& p : path.GetPoints()) moves += p.type == XK::kPathMoveTo;
    EXPECT_EQ(moves, 1);
    // The outline stays within r of the square.
    const XK::OfdBox bounds = path.GetBounds();
    EXPECT_GT(bounds.x, -2 * r);
    EXPECT_LT(bounds.x + bounds.width, 10 + 2 * r);
}

TEST(DrawingGeometry, RubberCloudArcsStayFiniteAndOverlap) {
    std::vector<QPointF> hundred;
    for (int i = 0; i < 100; ++i)
        hundred.emplace_back(100 + 50 * std::cos(i * 2 * kPi / 100), 100 + 30 * std::sin(i * 2 * kPi / 100));
    for (const std::vector<QPointF>& points :
         {std::vector<QPointF>{{10, 10}, {40, 10}}, {{10, 10}, {40, 10}, {25, 40}}, hundred,
          {{10, 10}, {10, 10}, {10, 30}}}) {
        float largest = 1;
        const auto arcs = ComputeCloudArcPoints(points, &largest);
        ASSERT_FALSE(arcs.empty()) << points.size();
        EXPECT_LE(largest, 0.8f + 1e-5f);
        for (const auto& arc : arcs) {
            EXPECT_EQ((arc.size() - 1) % 3, 0u);
            for (const QPointF& p : arc) ASSERT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
        }
    }
    EXPECT_TRUE(ComputeCloudArcPoints({QPointF(1, 1)}).empty());
}

TEST(DrawingGeometry, PolygonAndEllipseInsideTests) {
    const std::vector<XK::CPathPoint> triangle = {
        {0, 0, XK::kPathMoveTo}, {10, 0, XK::kPathLineTo}, {0, 10, XK::kPathLineTo}, {0, 0, XK::kPathClose}};
    EXPECT_TRUE(IsPointInPolygon(2, 2, triangle));
    EXPECT_FALSE(IsPointInPolygon(8, 8, triangle));
    EXPECT_FALSE(IsPointInPolygon(-1, 5, triangle));
    EXPECT_FALSE(IsPointInPolygon(2, 2, {triangle[0], triangle[1]}));
    const XK::CFX_RectF box{0, 0, 20, 10};
    EXPECT_TRUE(IsPointInEllipse(10, 5, box));
    EXPECT_FALSE(IsPointInEllipse(1, 1, box));
    EXPECT_FALSE(IsPointInEllipse(20, 5, box));  // on the curve
    EXPECT_FALSE(IsPointInEllipse(25, 5, box));
}

TEST(DrawingGeometry, FrameHandlesFirstWins) {
    // Rectangle handles in order; on a 4-pixel-wide box the squares overlap
    // and the first in order wins.
    EXPECT_EQ(HitResizeHandle(10, 10, 110, 60, QPoint(13, 10)), 1);
    EXPECT_EQ(HitResizeHandle(10, 10, 110, 60, QPoint(14, 10)), 0);
    EXPECT_EQ(HitResizeHandle(10, 10, 110, 60, QPoint(10, 35)), 2);
    EXPECT_EQ(HitResizeHandle(10, 10, 110, 60, QPoint(60, 63)), 4);
    EXPECT_EQ(HitResizeHandle(10, 10, 110, 60, QPoint(107, 57)), 5);
    EXPECT_EQ(HitResizeHandle(10, 10, 110, 60, QPoint(60, 7)), 8);
    EXPECT_EQ(HitResizeHandle(10, 10, 14, 60, QPoint(13, 10)), 1);
    EXPECT_EQ(HitEllipseHandle(10, 10, 110, 60, QPoint(10, 35)), 1);
    EXPECT_EQ(HitEllipseHandle(10, 10, 110, 60, QPoint(60, 60)), 2);
    EXPECT_EQ(HitEllipseHandle(10, 10, 110, 60, QPoint(110, 35)), 3);
    EXPECT_EQ(HitEllipseHandle(10, 10, 110, 60, QPoint(60, 10)), 4);
    EXPECT_EQ(HitEllipseHandle(10, 10, 110, 60, QPoint(10, 10)), 0);
    const int cursors[] = {1, 7, 8, 5, 6, 7, 8, 5, 6};
    for (int h = 0; h <= 8; ++h) EXPECT_EQ(ResizeHandleCursor(h), cursors[h]) << h;
}

TEST(DrawingGeometry, SnapAndSquare) {
    const QPoint start(100, 100);
    // 21.8 degrees snaps to 0, 26.6 to 45.
    EXPECT_EQ(SnapTo45(start, QPoint(110, 104), true), QPoint(110, 100));
    const QPoint diagonal = SnapTo45(start, QPoint(110, 105), true);
    EXPECT_EQ(diagonal, QPoint(107, 107));
    EXPECT_EQ(SnapTo45(start, QPoint(110, 105), false), QPoint(107, 107));
    // Upwards: the negative angle.
    EXPECT_EQ(SnapTo45(start, QPoint(100, 80), true).x(), 100);
    // An exact half goes to the smaller multiple.
    EXPECT_EQ(SnapOctant(kPi / 8), 0);
    EXPECT_EQ(SnapOctant(kPi / 8 + 1e-6), 1);
    EXPECT_EQ(SnapOctant(-kPi / 8), -1);
    EXPECT_EQ(SnapOctant(3 * kPi / 8), 1);
    // Within 2 pixels nothing snaps.
    EXPECT_EQ(SnapTo45(start, QPoint(102, 101), true), QPoint(102, 101));
    // The line truncates the sum, the arrow each offset: they differ on the
    // negative side.
    EXPECT_EQ(SnapTo45(start, QPoint(90, 95), true), QPoint(92, 92));
    EXPECT_EQ(SnapTo45(start, QPoint(90, 95), false), QPoint(93, 93));
    // The rectangle's square: dx = 10, dy = -30 gives 11 × 11 inclusive.
    EXPECT_EQ(SquareBoxEnd(QPoint(50, 50), QPoint(60, 20)), QPoint(61, 39));
    EXPECT_EQ(SquareBoxEnd(QPoint(50, 50), QPoint(50, 20)), QPoint(49, 49));
}

TEST(DrawingGeometry, ScalePathPointsByHandle) {
    // Old box (10, 20)-(50, 40), new box (0, 10)-(80, 50): both scales 2.
    // A handle's edge formula maps the fixed opposite edge onto itself, so
    // x' = 2x - 20 and y' = 2y - 30 where the handle moves that coordinate.
    const XK::CFX_RectF old{10, 20, 40, 20};
    const XK::CFX_RectF next{0, 10, 80, 40};
    struct Case {
        int handle, turns;
        float x, y;
    } cases[] = {
        {1, 0, 40, 20},  // left and top
        {2, 0, 40, 25},  // left edge
        {3, 0, 40, 20},  // left and bottom
        {4, 0, 30, 20},  // bottom edge
        {5, 0, 40, 20},  // right and bottom
        {6, 0, 40, 25},  // right edge
        {7, 0, 40, 20},  // right and top
        {8, 0, 30, 20},  // top edge
        {2, 1, 30, 20},  // a quarter turn: the left edge handle acts on the bottom
        {8, 1, 40, 25},  // top → left
        {2, 5, 30, 20},  // turns counted modulo four
        {4, 2, 30, 20},  // a half turn: bottom → top
        {6, 3, 30, 20},  // three quarters: right → 6 + 6 = 12 → 4, bottom
    };
    for (const Case& c : cases) {
        std::vector<XK::CPathPoint> points{{30, 25, XK::kPathLineTo}};
        ScalePathPoints(points, c.handle, c.turns, old, next);
        EXPECT_FLOAT_EQ(points[0].x, c.x) << c.handle << " at " << c.turns;
        EXPECT_FLOAT_EQ(points[0].y, c.y) << c.handle << " at " << c.turns;
        EXPECT_EQ(points[0].type, XK::kPathLineTo);
    }
    // Handle 1 at a quarter turn moves the same coordinates as handle 3.
    std::vector<XK::CPathPoint> turned{{30, 25, XK::kPathMoveTo}}, plain{{30, 25, XK::kPathMoveTo}};
    const XK::CFX_RectF wide{10, 20, 60, 30};
    ScalePathPoints(turned, 1, 1, old, wide);
    ScalePathPoints(plain, 3, 0, old, wide);
    EXPECT_EQ(turned[0], plain[0]);
    // A flat old box scales by 1 across it.
    std::vector<XK::CPathPoint> flat{{30, 20, XK::kPathMoveTo}};
    ScalePathPoints(flat, 5, 0, XK::CFX_RectF{10, 20, 40, 0.00005f}, XK::CFX_RectF{10, 25, 40, 10});
    EXPECT_FLOAT_EQ(flat[0].y, 25);
}

TEST(DrawingGeometry, VerticesTextIgnoresTheLocale) {
    const std::vector<QPointF> points = {{12.5, 30.25}, {100.123456, 0.5}};
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string restore = saved ? saved : "C";
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(FixedVerticesText(points), L"12.500000 30.250000 100.123459 0.500000 ");
    EXPECT_EQ(GeneralVerticesText(points), L"12.5 30.25 100.123 0.5 ");
    const std::vector<QPointF> back = ParseVerticesText(L"  12.5 30.25  100.123 0.5 7");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_FLOAT_EQ(static_cast<float>(back[0].x()), 12.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(back[1].x()), 100.123f);
    std::setlocale(LC_NUMERIC, restore.c_str());
    if (!german) GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed; checked under the C locale only";
}
