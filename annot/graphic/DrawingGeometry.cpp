/*
 * Stateless geometry for drawing annotations: hit tests, segment clipping, arrow heads, arcs,
 * cloud outlines, drag constraints, path scaling and vertex text. Both cloud routines sample the
 * polygon with SampleOutline, derive one radius from the largest sample gap, and cut each circle
 * where it meets its neighbours' circles. Their arcs, like those of AppendEllipticArc, are split
 * by ForEachQuarterPiece and turned into cubics by AppendArcPiece. The resize code depends on one
 * handle numbering, which runs around the frame in order, so HitResizeHandle, ResizeHandleCursor
 * and ScalePathPoints must change together.
 */
#include "annot/graphic/DrawingGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "ofd/page/CPathData.h"

namespace {

// Single-precision constants of the arc and cloud routines.
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
// 4/3 × (√2 - 1), the usual fraction for drawing a quarter circle as one cubic.
constexpr float kKappa = 0.5522848f;
// 20 degrees: the overlap of neighbouring scallops.
constexpr float kScallopOverlap = 0.34906587f;
// 72 degrees: the turn from the shaft's normal to a barb.
constexpr float kBarbTurn = 1.2566371f;

bool Finite(float v) { return std::isfinite(v); }

// The remainder in 0 to m - 1 for a negative a as well: Mod(-1, 16) is 15, which makes the last
// sample the predecessor of the first.
int Mod(int a, int m) { return ((a % m) + m) % m; }

// The cubic of one piece of an ellipse arc around c from a0 to a1 (at most
// a quarter turn): control points from the tangents' intersection.
void AppendArcPiece(XK::CPathData* path, EdgeBox& bounds, float cx, float cy, float rx, float ry, float a0,
                    float a1) {
    const float p0x = rx * std::cos(a0), p0y = ry * std::sin(a0);
    const float p3x = rx * std::cos(a1), p3y = ry * std::sin(a1);
    // The tangents at the two ends meet at the mid angle, pushed out by
    // 1 / cos of half the span (the ellipse is a scaled circle).
    const float mid = (a0 + a1) * 0.5f;
    // With a span of at most a quarter turn this cosine is at least about 0.707, so the divisions
    // below are sound. A half-turn piece would divide by nearly zero.
    const float half = std::cos((a1 - a0) * 0.5f);
    const float tx = rx * std::cos(mid) / half, ty = ry * std::sin(mid) / half;
    // Each control point lies kKappa of the way from its end point to the tangents' meeting point.
    // For a circle of radius 10 around the origin from 0 to a quarter turn, the tangents meet at
    // (10, 10) and the control points are (10, 5.52) and (5.52, 10).
    const float c1x = cx + p0x + (tx - p0x) * kKappa, c1y = cy + p0y + (ty - p0y) * kKappa;
    const float c2x = cx + p3x + (tx - p3x) * kKappa, c2y = cy + p3y + (ty - p3y) * kKappa;
    const float ex = cx + p3x, ey = cy + p3y;
    if (path) path->BezierTo(c1x, c1y, c2x, c2y, ex, ey);
    // A cubic stays within the hull of its end and control points, so including the control points
    // makes the box enclose the curve, though it may be larger than the curve needs.
    for (const auto& [x, y] : {std::pair{c1x, c1y}, std::pair{c2x, c2y}, std::pair{ex, ey}}) {
        bounds.left = std::min(bounds.left, x);
        bounds.right = std::max(bounds.right, x);
        bounds.top = std::min(bounds.top, y);
        bounds.bottom = std::max(bounds.bottom, y);
    }
}

// The pieces from start to end in direction d, each ending on the next
// quarter boundary (the last on end). A boundary that coincides with the
// start of a piece is passed over, so that no piece has zero length.
template <typename Piece>
void ForEachQuarterPiece(float start, float end, Piece&& piece) {
    const float d = end >= start ? 1.0f : -1.0f;
    // The first boundary strictly beyond start. Going up from 0.5 to 2.0 this is 1.5708, which
    // gives the pieces 0.5 to 1.5708 and 1.5708 to 2.0.
    float next = d > 0 ? (std::floor(start / kHalfPi) + 1.0f) * kHalfPi : std::floor(start / kHalfPi) * kHalfPi;
    // Going down from exactly a quarter boundary, floor yields start itself, so one more quarter
    // is taken off.
    if (d < 0 && next >= start) next -= kHalfPi;
    float a0 = start;
    // At most a few turns: the guard only stops a runaway loop on absurd
    // input.
    for (int guard = 0; guard < 64; ++guard) {
        const bool last = d > 0 ? next >= end : next <= end;
        const float a1 = last ? end : next;
        if (std::fabs(a1 - a0) > 1e-6f) piece(a0, a1);
        if (last) return;
        a0 = a1;
        next += d * kHalfPi;
    }
}

// The direction of the vector (dx, dy) from the x axis, -pi to pi.
float Direction(float dx, float dy, float length) {
    // Rounding can push the quotient just past 1, where acos gives NaN. The length has to be above
    // 0, since the clamp does not repair 0/0.
    const float c = std::clamp(dx / length, -1.0f, 1.0f);
    const float a = std::acos(c);
    // acos covers only 0 to pi; the sign of dy tells the two half planes apart.
    return dy < 0 ? -a : a;
}

// b raised by 0.01 in a coordinate it shares exactly with a.
QPointF Raised(const QPointF& a, QPointF b) {
    // For a = (5, 5) and b = (5, 9) the answer is (5.01, 9), so two equal points end up apart.
    if (b.x() == a.x()) b.setX(b.x() + 0.01);
    if (b.y() == a.y()) b.setY(b.y() + 0.01);
    return b;
}

float Distance(const QPointF& a, const QPointF& b) {
    return VectorLength(static_cast<float>(b.x() - a.x()), static_cast<float>(b.y() - a.y()));
}

// Points spread evenly along the closed polygon: m = 8 × n samples, the
// walk moving on at most one side per sample and never past the last side.
// stopAtLast: the walk ends early instead of staying on the last side.
std::vector<QPointF> SampleOutline(const std::vector<QPointF>& v, const std::vector<QPointF>& dir,
                                   const std::vector<float>& length, bool stopAtLast) {
    // The three vectors run in parallel: dir[i] and length[i] describe the side that starts at
    // v[i], and the last side leads back to v[0].
    const int n = static_cast<int>(v.size());
    float perimeter = 0.0f;
    for (float l : length) perimeter += l;
    const int m = 8 * n;
    const float step = perimeter / static_cast<float>(m);
    std::vector<QPointF> samples;
    samples.reserve(m);
    int side = 0;
    float sideStart = 0.0f;
    for (int k = 0; k < m; ++k) {
        // For a square of side 10 the step is 40 / 32 = 1.25. Sample 8 at 10 still lies on the
        // first side, at its far corner; sample 9 at 11.25 is 1.25 along the second.
        const float s = static_cast<float>(k) * step;
        if (s > sideStart + length[side]) {
            if (side + 1 >= n) {
                // Ending here returns fewer than m samples, so callers count by the returned size.
                // Without the stop, further samples continue in the last side's direction.
                if (stopAtLast) break;
            } else {
                sideStart += length[side];
                ++side;
            }
        }
        const float along = s - sideStart;
        samples.push_back(v[side] + dir[side] * along);
    }
    return samples;
}

}  // namespace

bool IsPointNearLine(float x1, float y1, float x2, float y2, float px, float py, float tolerance) {
    float sx = x1, sy = y1, ex = x2, ey = y2;
    // Ordering the ends by x leaves only the sign of the slope to be told apart below.
    if (x2 < x1) std::swap(sx, ex), std::swap(sy, ey);
    float distance = 0.0f;
    // Two coinciding points also take this branch and measure the horizontal distance alone.
    if (std::fabs(ex - sx) < 0.0001f) {
        distance = std::fabs(px - sx);
    } else if (std::fabs(ey - sy) < 0.0001f) {
        distance = std::fabs(py - sy);
    } else {
        // theta is the steepness without its sign, and the two formulas below cover rising and
        // falling lines. For the line (0, 0) to (10, 10) and the point (10, 0), theta is 45
        // degrees and the distance 7.07.
        const float theta = std::atan(std::fabs(ey - sy) / std::fabs(ex - sx));
        const float u = px - sx, v = py - sy;
        distance = ey > sy ? std::fabs(v * std::cos(theta) - u * std::sin(theta))
                           : std::fabs(u * std::sin(theta) + v * std::cos(theta));
    }
    return distance < tolerance;
}

float LineYAtX(int x1, int y1, int x2, int y2, float x) {
    // A vertical line has no single y at x; answering the first point's y avoids dividing by zero.
    if (x1 == x2) return static_cast<float>(y1);
    return ((x - x2) * y1 - (x - x1) * y2) / static_cast<float>(x1 - x2);
}

float LineXAtY(int x1, int y1, int x2, int y2, float y) {
    // Likewise, a horizontal line answers the first point's x.
    if (y1 == y2) return static_cast<float>(x1);
    return ((y - y1) * x2 - (y - y2) * x1) / static_cast<float>(y2 - y1);
}

void ClipSegmentEndToRect(const QRect& rect, const QPoint& a, const QPoint& b, QPoint& out) {
    const int x1 = rect.left(), y1 = rect.top(), x2 = rect.right(), y2 = rect.bottom();
    auto yAt = [&](int x) { return static_cast<int>(LineYAtX(a.x(), a.y(), b.x(), b.y(), static_cast<float>(x))); };
    auto xAt = [&](int y) { return static_cast<int>(LineXAtY(a.x(), a.y(), b.x(), b.y(), static_cast<float>(y))); };
    // Through the top or bottom edge only where the crossing lies on that
    // edge: a segment that leaves through a side first goes on to the
    // corner case, so that the answer never lies outside the rectangle.
    auto onEdge = [&](int y) {
        const int x = xAt(y);
        return x >= x1 && x <= x2;
    };
    // The order of the cases matters, as the first match wins. With a rectangle from 0 to 100, a
    // segment from (50, 50) to (150, 80) reaches the right-edge case and ends at (100, 65).
    if (b.x() < x1 && y1 < b.y() && b.y() < y2) {
        out = QPoint(x1, yAt(x1));
    } else if (b.y() < y1 && x1 < a.x() && a.x() < x2 && onEdge(y1)) {
        out = QPoint(xAt(y1), y1);
    } else if (b.x() > x2 && y1 < b.y() && b.y() < y2) {
        out = QPoint(x2, yAt(x2));
    } else if (b.y() > y2 && x1 < a.x() && a.x() < x2 && onEdge(y2)) {
        out = QPoint(xAt(y2), y2);
    } else if (b.x() > x2 && b.y() > y2) {
        // Beyond both right and bottom, the crossing with the right edge decides. From (50, 50) to
        // (200, 150) in a 0 to 100 rectangle, y there is 83.3, so the end becomes (100, 83).
        const float y = LineYAtX(a.x(), a.y(), b.x(), b.y(), static_cast<float>(x2));
        out = y < y2 ? QPoint(x2, static_cast<int>(y)) : QPoint(xAt(y2), y2);
    }
}

float VectorLength(float x, float y) { return std::sqrt(x * x + y * y); }

// The sign of y is lost: (0, 1) and (0, -1) both give half of pi. Direction is the signed
// counterpart.
float VectorAngle(float x, float y) {
    const float length = VectorLength(x, y);
    return length > 0 ? std::acos(std::clamp(x / length, -1.0f, 1.0f)) : 0.0f;
}

bool ArrowHeadPoints(float x1, float y1, float x2, float y2, float scale, float penWidth, QPointF& barb1,
                     QPointF& barb2) {
    // Both extents are cut to whole units before the length is taken, so an arrow spanning 3.9 by
    // 4.9 counts as 5 long. This length only sizes the head; the direction uses the full values.
    const float a = static_cast<float>(static_cast<int>(std::fabs(y1 - y2)));
    const float b = static_cast<float>(static_cast<int>(std::fabs(x1 - x2)));
    const float length = std::sqrt(a * a + b * b);
    // Without a direction the head would be made of 0/0.
    if (!(x1 != x2 || y1 != y2) || !Finite(length)) return false;
    // atan(1 / (-(y1 - y2) / (x1 - x2))), with the IEEE infinities of the
    // axis-parallel shafts spelled out.
    const float dx = x1 - x2, dy = y1 - y2;
    // phi is the angle of the shaft's normal. It stays 0 for a vertical shaft, whose normal is
    // horizontal.
    float phi = 0.0f;
    if (dy == 0)
        phi = dx > 0 ? -kHalfPi : kHalfPi;
    else if (dx != 0)
        phi = std::atan(1.0f / (-dy / dx));
    const float turnA = phi + kBarbTurn, turnE = phi - kBarbTurn;
    const float s = scale < 0.8f ? 1.0f : scale;
    float w = static_cast<float>(static_cast<int>(s * 10.0f));
    // Shortens the head on a short arrow: at a length of 7 and w 10, w becomes 3.
    if (length <= w) w = static_cast<float>(static_cast<int>(length * 0.5f));
    const float c = (w + penWidth) * 2.0f;
    QPointF one, two;
    // phi covers only a half turn and cannot tell an arrow from its reverse, so the signs here
    // turn both barbs back towards the tail. From (0, 0) down to (0, 100) with scale 1 and pen
    // width 1, c is 22 and the barbs end near (-6.8, 79.1) and (6.8, 79.1).
    if (y1 < y2) {
        one = QPointF(x2 - c * std::cos(turnA), y2 - c * std::sin(turnA));
        two = QPointF(x2 + c * std::cos(turnE), y2 + c * std::sin(turnE));
    } else {
        one = QPointF(x2 + c * std::cos(turnA), y2 + c * std::sin(turnA));
        two = QPointF(x2 - c * std::cos(turnE), y2 - c * std::sin(turnE));
    }
    if (!std::isfinite(one.x()) || !std::isfinite(one.y()) || !std::isfinite(two.x()) || !std::isfinite(two.y()))
        return false;
    // Written only after every check has passed, so a false answer leaves the caller's points as
    // they were.
    barb1 = one;
    barb2 = two;
    return true;
}

bool ArrowHeadPoints(const QPoint& start, const QPoint& end, float scale, float penWidth, QPointF& barb1,
                     QPointF& barb2) {
    return ArrowHeadPoints(static_cast<float>(start.x()), static_cast<float>(start.y()), static_cast<float>(end.x()),
                           static_cast<float>(end.y()), scale, penWidth, barb1, barb2);
}

EdgeBox AppendEllipticArc(XK::CPathData* path, const EdgeBox& box, float& start, float& end, bool moveFirst) {
    // The comparisons are negated so that a NaN edge or angle fails them and is turned away as
    // well. start and end are taken by reference but never changed here.
    if (!(box.right > box.left) || !(box.bottom > box.top) || !(std::fabs(end - start) > 0.0001f) ||
        !Finite(start) || !Finite(end))
        return {};
    const float cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const float rx = std::fabs(box.right - box.left) / 2, ry = std::fabs(box.bottom - box.top) / 2;
    const float sx = cx + rx * std::cos(start), sy = cy + ry * std::sin(start);
    // Seeded with the start point; a zero box would pull the origin into the answer.
    EdgeBox bounds{sx, sx, sy, sy};
    if (moveFirst && path) path->MoveTo(sx, sy);
    ForEachQuarterPiece(start, end,
                        [&](float a0, float a1) { AppendArcPiece(path, bounds, cx, cy, rx, ry, a0, a1); });
    return bounds;
}

void AppendCloudPath(std::vector<QPointF> vertices, XK::CPathData* path) {
    const int n = static_cast<int>(vertices.size());
    if (n < 2 || !path) return;
    std::vector<QPointF> dir(n);
    std::vector<float> length(n);
    for (int j = 0; j < n; ++j) {
        const QPointF d = vertices[(j + 1) % n] - vertices[j];
        length[j] = VectorLength(static_cast<float>(d.x()), static_cast<float>(d.y()));
        // A side of length 0 keeps its (zero) difference vector.
        dir[j] = length[j] > 0 ? d / length[j] : d;
    }
    const std::vector<QPointF> s = SampleOutline(vertices, dir, length, false);
    const int m = static_cast<int>(s.size());
    float spacing = 0.0f;
    for (int i = 0; i < m; ++i) spacing = std::max(spacing, Distance(s[i], s[(i + 1) % m]));
    // Neighbouring circles have to intersect. At the largest gap, gap / (2r) is 1 / 1.25 = 0.8,
    // and smaller gaps give less, so acos below has a valid argument.
    const float r = 0.625f * spacing;
    // The radius is 0 when all vertices coincide, and there is nothing to draw.
    if (!(r > 0)) return;
    bool first = true;
    // i is one ahead of the sample being drawn: c is s[i - 1], its predecessor s[i - 2] and its
    // successor s[i], each wrapped around the closed outline.
    for (int i = 1; i <= m; ++i) {
        const QPointF c = s[i - 1];
        const QPointF p = s[Mod(i - 2, m)];
        const QPointF nx = s[i % m];
        const float toP = Distance(c, p), toN = Distance(c, nx);
        // A sample on top of a neighbour has no direction to it.
        if (toP < 1e-6f || toN < 1e-6f) continue;
        const float thetaP = Direction(static_cast<float>(p.x() - c.x()), static_cast<float>(p.y() - c.y()), toP);
        const float thetaN = Direction(static_cast<float>(nx.x() - c.x()), static_cast<float>(nx.y() - c.y()), toN);
        // Seen from c, two circles of radius r at distance d cross at acos(d / 2r) to either side
        // of the line between their centres.
        const float alphaP = std::acos(std::min(1.0f, toP / (2 * r)));
        const float alphaN = std::acos(std::min(1.0f, toN / (2 * r)));
        // The arc starts where the circle meets the previous one, set back by the overlap, and
        // ends where it meets the next one.
        float as = thetaP + alphaP - kScallopOverlap;
        float ae = thetaN - alphaN;
        // Keeps the arc running forward: a start of 3.0 with an end of -1.0 becomes 3.0 to 5.28.
        if (ae < as) ae += kTwoPi;
        const EdgeBox around{static_cast<float>(c.x()) - r, static_cast<float>(c.x()) + r, static_cast<float>(c.y()) - r,
                             static_cast<float>(c.y()) + r};
        // Only the first arc drawn moves the pen; later ones continue from the current point.
        AppendEllipticArc(path, around, as, ae, first);
        first = false;
        const float thetaNC =
            Direction(static_cast<float>(c.x() - nx.x()), static_cast<float>(c.y() - nx.y()), toN);
        // The short backward arc starts at the same crossing, now seen from the next centre. It
        // ends at thetaNC + alphaN less the overlap, which is the start angle the next sample
        // computes for itself, so the outline stays connected.
        float bs = thetaNC + alphaN;
        float be = bs - kScallopOverlap;
        const EdgeBox aroundN{static_cast<float>(nx.x()) - r, static_cast<float>(nx.x()) + r,
                              static_cast<float>(nx.y()) - r, static_cast<float>(nx.y()) + r};
        AppendEllipticArc(path, aroundN, bs, be, false);
    }
}

std::vector<std::vector<QPointF>> ComputeCloudArcPoints(const std::vector<QPointF>& points, float* maxAcosArgument) {
    std::vector<std::vector<QPointF>> arcs;
    const int n = static_cast<int>(points.size());
    // Set before the early returns, so the caller reads 0 whenever no arcs come back.
    if (maxAcosArgument) *maxAcosArgument = 0.0f;
    if (n <= 1) return arcs;
    // Sides: a second point sharing a coordinate exactly with the first is
    // raised by 0.01 there, so that no difference is 0 in x or y.
    std::vector<QPointF> dir(n);
    std::vector<float> length(n);
    QPointF previous = points[0];
    for (int i = 1; i <= n; ++i) {
        // Raised compares with the already raised predecessor, so an earlier shift counts in the
        // next comparison. The last round closes the polygon back to points[0].
        const QPointF current = Raised(previous, points[i % n]);
        length[i - 1] = Distance(previous, current);
        const QPointF d = current - previous;
        dir[i - 1] = length[i - 1] > 0 ? d / length[i - 1] : d;
        previous = current;
    }
    std::vector<QPointF> starts(n);
    // Sampling starts from the points as given; the raised ones only supply directions and
    // lengths.
    for (int j = 0; j < n; ++j) starts[j] = points[j];
    const std::vector<QPointF> s = SampleOutline(starts, dir, length, true);
    const int m = static_cast<int>(s.size());
    if (m == 0) return arcs;
    float spacing = 0.0f;
    previous = s[0];
    for (int i = 1; i <= m; ++i) {
        const QPointF current = Raised(previous, s[i % m]);
        spacing = std::max(spacing, Distance(previous, current));
        previous = current;
    }
    const float r = 0.625f * spacing;
    if (!(r > 0)) return arcs;
    float largest = 0.0f;
    for (int j = 0; j < m; ++j) {
        const QPointF c = s[j];
        // Raising the neighbours keeps their distance from c above zero, so no sample is skipped
        // here, unlike in AppendCloudPath.
        const QPointF p = Raised(c, s[Mod(j - 1, m)]);
        const QPointF nx = Raised(c, s[(j + 1) % m]);
        const float toP = Distance(c, p), toN = Distance(c, nx);
        const float argP = toP / (2 * r), argN = toN / (2 * r);
        // Recorded before the limit to 1 is applied, so the caller sees the true argument.
        largest = std::max({largest, argP, argN});
        const float a = Direction(static_cast<float>(p.x() - c.x()), static_cast<float>(p.y() - c.y()), toP) +
                        std::acos(std::min(1.0f, argP)) - kScallopOverlap;
        float b = Direction(static_cast<float>(nx.x() - c.x()), static_cast<float>(nx.y() - c.y()), toN) -
                  std::acos(std::min(1.0f, argN));
        if (a > b) b += kTwoPi;
        std::vector<QPointF> arc;
        const float cx = static_cast<float>(c.x()), cy = static_cast<float>(c.y());
        arc.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        ForEachQuarterPiece(a, b, [&](float a0, float a1) {
            // A fresh path per piece holds just that piece's points, which are then copied behind
            // the arc's start point.
            XK::CPathData piece;
            EdgeBox unused;
            AppendArcPiece(&piece, unused, cx, cy, r, r, a0, a1);
            for (const XK::CPathPoint& point : piece.GetPoints()) arc.emplace_back(point.x, point.y);
        });
        arcs.push_back(std::move(arc));
    }
    if (maxAcosArgument) *maxAcosArgument = largest;
    return arcs;
}

bool IsPointInPolygon(float x, float y, const std::vector<XK::CPathPoint>& points) {
    const size_t count = points.size();
    if (count <= 2) return false;
    int crossings = 0;
    for (size_t j = 0; j < count; ++j) {
        const XK::CPathPoint& a = points[j];
        const XK::CPathPoint& b = points[(j + 1) % count];
        // Repeated points, such as a closing point equal to the first, form no edge.
        if (std::fabs(a.x - b.x) < 0.0001f && std::fabs(a.y - b.y) < 0.0001f) continue;
        const float ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
        // The lower end counts and the upper does not, so a ray through a vertex shared by two
        // rising edges crosses once. Horizontal edges never pass this test.
        if (!(ymin <= y && y < ymax)) continue;
        // The ray runs towards larger x, so edges wholly to the left are passed over. In a square
        // from 0 to 10, the point (5, 5) crosses only the right edge and is inside; (-1, 5)
        // crosses two and is outside.
        if (x > a.x && x > b.x) continue;
        if (std::fabs(a.x - b.x) < 0.0001f) {
            ++crossings;
            continue;
        }
        const float crossing = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (crossing >= x) ++crossings;
    }
    return crossings % 2 == 1;
}

bool IsPointInEllipse(float px, float py, const XK::CFX_RectF& box) {
    if (px < box.left || px > box.left + box.width || py < box.top || py > box.top + box.height) return false;
    // A flat box has no interior, and its half width or height would be a zero divisor below.
    if (!(box.width > 0) || !(box.height > 0)) return false;
    const float cx = box.left + box.width / 2, cy = box.top + box.height / 2;
    // Scales the ellipse to a unit circle. In a 20 by 10 box at the origin, (15, 5) gives 0.25 and
    // is inside; (19, 9) gives 0.81 + 0.64 = 1.45 and is outside.
    const float u = (px - cx) / (box.width / 2), v = (py - cy) / (box.height / 2);
    return u * u + v * v < 1.0f;
}

namespace {

bool InSquare(int x, int y, const QPoint& point) {
    return point.x() >= x - 3 && point.x() <= x + 3 && point.y() >= y - 3 && point.y() <= y + 3;
}

}  // namespace

int HitResizeHandle(int left, int top, int right, int bottom, const QPoint& point) {
    const int mx = (left + right) / 2, my = (top + bottom) / 2;
    // The order runs around the frame, two entries per quarter turn, and ScalePathPoints turns
    // handles by counting on it. On a small box the squares overlap and the lower number wins.
    const QPoint handles[8] = {{left, top},     {left, my},    {left, bottom}, {mx, bottom},
                               {right, bottom}, {right, my},   {right, top},   {mx, top}};
    for (int i = 0; i < 8; ++i)
        if (InSquare(handles[i].x(), handles[i].y(), point)) return i + 1;
    return 0;
}

int HitEllipseHandle(int left, int top, int right, int bottom, const QPoint& point) {
    const int mx = (left + right) / 2, my = (top + bottom) / 2;
    // These numbers are separate from the frame's: 2 is the bottom middle here but the left middle
    // in HitResizeHandle.
    const QPoint handles[4] = {{left, my}, {mx, bottom}, {right, my}, {mx, top}};
    for (int i = 0; i < 4; ++i)
        if (InSquare(handles[i].x(), handles[i].y(), point)) return i + 1;
    return 0;
}

int ResizeHandleCursor(int handle) {
    // Opposite handles share a code because they resize along the same axis.
    switch (handle) {
        case 1:
        case 5:
            return 7;
        case 3:
        case 7:
            return 5;
        case 2:
        case 6:
            return 8;
        case 4:
        case 8:
            return 6;
        default:
            return 1;
    }
}

// Rounds to the nearest integer with halves going down: 22.5 degrees gives ceil(0) = 0, 30 degrees
// gives ceil(0.17) = 1.
int SnapOctant(double angle) { return static_cast<int>(std::ceil(angle * 4.0 / std::numbers::pi - 0.5)); }

QPoint SnapTo45(const QPoint& start, const QPoint& end, bool truncateSum) {
    const int dx = end.x() - start.x(), dy = end.y() - start.y();
    // A tiny drag is left as it is, which also keeps the length above zero for the division below.
    if (!(std::abs(dx) > 2 || std::abs(dy) > 2)) return end;
    const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    double angle = std::acos(std::clamp(dx / length, -1.0, 1.0));
    if (dy < 0) angle = -angle;
    angle = SnapOctant(angle) * std::numbers::pi / 4.0;
    // From (0, 0) to (10, 6) the length is 11.66 and the angle 31 degrees, which snaps to 45; both
    // offsets are 8.25 and the end becomes (8, 8).
    const double ox = std::cos(angle) * length, oy = std::sin(angle) * length;
    // The two ways of truncating differ for negative offsets: 100 with -7.5 gives 92 from the sum,
    // but 93 from the offset alone.
    if (truncateSum) return QPoint(static_cast<int>(start.x() + ox), static_cast<int>(start.y() + oy));
    return QPoint(start.x() + static_cast<int>(ox), start.y() + static_cast<int>(oy));
}

QPoint SquareBoxEnd(const QPoint& start, const QPoint& current) {
    const QRect box = QRect(start, current).normalized();
    // Width and height count both end pixels: from (10, 10) to (20, 14) the box is 11 by 5, side
    // is 5 and the answer (15, 15).
    const int side = std::min(box.width(), box.height());
    if (side <= 0) return current;
    return QPoint(start.x() < current.x() ? start.x() + side : start.x() - side,
                  start.y() < current.y() ? start.y() + side : start.y() - side);
}

void ScalePathPoints(std::vector<XK::CPathPoint>& points, int handle, int quarterTurns, const XK::CFX_RectF& old,
                     const XK::CFX_RectF& next) {
    // A flat old box cannot be scaled by division; with a factor of 1 its points are only shifted.
    const float sx = std::fabs(old.width) < 0.0001f ? 1.0f : std::fabs(next.width / old.width);
    const float sy = std::fabs(old.height) < 0.0001f ? 1.0f : std::fabs(next.height / old.height);
    const int r = Mod(quarterTurns, 4);
    // A quarter turn is two handles on: handle 1 becomes 3, and 7 wraps round to 1. The handle has
    // to be 1 to 8, as a 0 would wrap round to 8.
    const int h = Mod(handle - 1 + 2 * r, 8) + 1;
    const bool left = h == 1 || h == 2 || h == 3, right = h == 5 || h == 6 || h == 7;
    const bool top = h == 1 || h == 7 || h == 8, bottom = h == 3 || h == 4 || h == 5;
    for (XK::CPathPoint& p : points) {
        // Scales about the right edge, which is carried from the old box to the new one. With old
        // 0 to 10 and next -10 to 20 wide, x = 5 becomes 10 + 2 × (5 - 10) = 0. Middle handles set
        // only one of the four flags and leave the other axis alone.
        if (left) p.x = (next.left + next.width) + sx * (p.x - (old.left + old.width));
        if (right) p.x = next.left + sx * (p.x - old.left);
        if (top) p.y = (next.top + next.height) + sy * (p.y - (old.top + old.height));
        if (bottom) p.y = next.top + sy * (p.y - old.top);
    }
}

namespace {

void AppendNumber(std::wstring& out, double value, bool fixed) {
    // Written as 0 instead of being left out, so that the numbers stay in pairs.
    if (!std::isfinite(value)) value = 0.0;
    char buffer[64];
    // The values come from floats, so even the largest takes fewer than 50 characters in fixed
    // form and fits the buffer.
    const auto result = fixed ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6)
                              : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, result.ptr);
    // Every number is followed by a blank, the last one too: (1.5, 2) reads "1.500000 2.000000 "
    // fixed and "1.5 2 " general.
    out.push_back(L' ');
}

std::wstring VerticesText(const std::vector<QPointF>& points, bool fixed) {
    std::wstring out;
    for (const QPointF& p : points) {
        AppendNumber(out, static_cast<float>(p.x()), fixed);
        AppendNumber(out, static_cast<float>(p.y()), fixed);
    }
    return out;
}

}  // namespace

std::wstring FixedVerticesText(const std::vector<QPointF>& points) { return VerticesText(points, true); }

std::wstring GeneralVerticesText(const std::vector<QPointF>& points) { return VerticesText(points, false); }

std::vector<QPointF> ParseVerticesText(const std::wstring& text) {
    std::vector<float> numbers;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == L' ') ++i;
        // Only the space character separates; a tab or line break stays part of its token.
        size_t j = i;
        while (j < text.size() && text[j] != L' ') ++j;
        if (j > i) {
            std::string part;
            // Characters outside ASCII become '?', where number parsing stops.
            for (size_t k = i; k < j; ++k) part.push_back(text[k] < 128 ? static_cast<char>(text[k]) : '?');
            float value = 0.0f;
            const char* begin = part.data();
            // from_chars does not accept a leading plus sign, so it is stepped over.
            if (!part.empty() && part[0] == '+') ++begin;
            const auto result = std::from_chars(begin, part.data() + part.size(), value);
            // A token counts by its leading number, so "12abc" gives 12. One that starts with no
            // number, or is out of float range, adds nothing.
            if (result.ec == std::errc() && std::isfinite(value)) numbers.push_back(value);
        }
        i = j;
    }
    std::vector<QPointF> points;
    // Comparing k + 1 with the size handles an empty list and an odd count without underflow.
    for (size_t k = 0; k + 1 < numbers.size(); k += 2) points.emplace_back(numbers[k], numbers[k + 1]);
    return points;
}
