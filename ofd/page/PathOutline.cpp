/*
 * Converts an arc given by its end points into centre, start angle and sweep angle, cuts the sweep
 * into slices and lets AppendArcSegment add one cubic curve for each. The start point is not
 * appended, so the caller's path must already stand there. The line distance test is independent
 * of the arcs.
 */
#include "ofd/page/PathOutline.h"

#include <algorithm>
#include <cmath>

namespace XK {
namespace {

// The float constants of the arc conversion: pi, a full turn, and a quarter
// turn plus 0.001, so that a quarter circle takes one curve, a half circle
// two and a full turn four.
constexpr float kPi = 3.1415927f;
constexpr float kFullTurn = 6.2831855f;
constexpr double kSegmentSpan = 1.5717963705062865;

float Sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
float Cos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
float Sqrt(float a) { return static_cast<float>(std::sqrt(static_cast<double>(a))); }
// Rounding can push a cosine slightly past 1, where acos would give NaN; the clamp makes that
// angle 0 or pi.
float Acos(float a) { return static_cast<float>(std::acos(std::clamp(static_cast<double>(a), -1.0, 1.0))); }

}  // namespace

int AppendArcAsBeziers(std::vector<CFX_PointF>& points, float x1, float y1, float x2, float y2,
                       float rx, float ry, float rotation, bool large, bool sweep) {
    const int before = static_cast<int>(points.size());
    for (float v : {x1, y1, x2, y2, rx, ry, rotation}) {
        if (!std::isfinite(v)) return before;
    }
    if (std::fabs(rx) < 0.001f || std::fabs(ry) < 0.001f) {
        points.push_back({x2, y2});
        return before + 1;
    }
    const float phi = rotation * kPi / 180.0f;
    const float s = Sin(phi);
    const float c = Cos(phi);
    rx = std::fabs(rx);
    ry = std::fabs(ry);

    // The chord's half in the ellipse's axes.
    const float dx = (x1 - x2) / 2.0f;
    const float dy = (y1 - y2) / 2.0f;
    const float xp = c * dx + s * dy;
    const float yp = c * dy - s * dx;

    const float lambda = xp * xp / (rx * rx) + yp * yp / (ry * ry);
    // Above 1 the chord is too long for the radii. From (0, 0) to (4, 0) with radii 1, lambda is
    // 4, so both radii double to 2 and the centre falls on the chord's middle.
    if (lambda > 1.0f) {
        const float grow = Sqrt(lambda);
        rx *= grow;
        ry *= grow;
    }
    const float q = rx * rx * yp * yp + ry * ry * xp * xp;
    if (q == 0.0f) return before;
    // After scaling up, the difference is about 0 and may round below it; fabs keeps the root
    // real. The sign of k picks one of the two possible centres.
    float k = Sqrt(std::fabs(rx * rx * ry * ry / q - 1.0f));
    if (large == sweep) k = -k;
    const float cxp = k * rx * yp / ry;
    const float cyp = -k * ry * xp / rx;

    const float ux = (xp - cxp) / rx;
    const float uy = (yp - cyp) / ry;
    const float uLength = std::hypot(ux, uy);
    if (uLength == 0.0f) return before;
    const float cx = c * cxp - s * cyp + (x1 + x2) / 2.0f;
    const float cy = s * cxp + c * cyp + (y1 + y2) / 2.0f;
    const float vx = (-xp - cxp) / rx;
    const float vy = (-yp - cyp) / ry;

    // Acos only covers 0 to pi, so the sign of uy selects the lower half.
    float theta1 = Acos(ux / uLength);
    if (uy < 0.0f) theta1 = -theta1;
    const float vLength = std::hypot(vx, vy);
    if (uLength * vLength == 0.0f) return before;
    float delta = Acos((ux * vx + uy * vy) / (uLength * vLength));
    // The cross product gives the shorter turn its direction; the sweep flag may then replace it
    // by the longer one. From (1, 0) to (0, 1) with radii 1 and both flags set, -pi/2 becomes
    // 3pi/2, which takes three curves.
    if (ux * vy - uy * vx < 0.0f) delta = -delta;
    if (sweep && delta < 0.0f) delta += kFullTurn;
    else if (!sweep && delta > 0.0f) delta -= kFullTurn;
    if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) return before;

    // |delta| is at most a full turn, so n is at most 4.
    const int n = std::min(4, static_cast<int>(std::ceil(std::fabs(delta) / kSegmentSpan)));
    for (int i = 0; i < n; ++i) {
        // Both angles come from the index instead of a running sum, so one slice ends exactly
        // where the next begins.
        const float a = theta1 + delta * static_cast<float>(i) / static_cast<float>(n);
        const float b = theta1 + delta * static_cast<float>(i + 1) / static_cast<float>(n);
        AppendArcSegment(points, cx, cy, a, b, rx, ry, rotation);
    }
    return static_cast<int>(points.size());
}

void AppendArcSegment(std::vector<CFX_PointF>& points, float cx, float cy, float thetaA, float thetaB,
                      float rx, float ry, float rotation) {
    const float phi = rotation * kPi / 180.0f;
    const float s = Sin(phi);
    const float c = Cos(phi);
    // t = 4/3 tan(span / 4), written so that it stays exact for small spans.
    const double span = static_cast<double>(thetaB) - thetaA;
    // A zero span would divide 0 by 0, hence the test below. A negative span makes t negative,
    // which turns the control points the other way.
    const double halfSine = std::sin(span / 2.0);
    const double quarterSine = std::sin(span / 4.0);
    const float t = halfSine == 0.0
                        ? 0.0f
                        : static_cast<float>(2.6666666666666665 * quarterSine * quarterSine / halfSine);
    const float cosA = Cos(thetaA);
    const float sinA = Sin(thetaA);
    const float cosB = Cos(thetaB);
    const float sinB = Sin(thetaB);
    // The control points lie on the end tangents, t along from the start and t back from the end.
    // A unit quarter from angle 0 has t of about 0.552: (1, 0.552), (0.552, 1), (0, 1).
    const CFX_PointF local[3] = {{rx * (cosA - t * sinA), ry * (sinA + t * cosA)},
                                 {rx * (cosB + t * sinB), ry * (sinB - t * cosB)},
                                 {rx * cosB, ry * sinB}};
    for (const CFX_PointF& p : local) points.push_back({cx + c * p.x - s * p.y, cy + s * p.x + c * p.y});
}

bool PointNearLine(float x1, float y1, float x2, float y2, float px, float py, float tolerance) {
    // L is the endpoint with the smaller x, R the other one.
    float lx = x1, ly = y1, rx = x2, ry = y2;
    // With the ends ordered by x, the slope's sign depends on y alone, which the choice of formula
    // below relies on.
    if (x2 < x1) {
        std::swap(lx, rx);
        std::swap(ly, ry);
    }
    float distance = 0.0f;
    if (std::fabs(rx - lx) < 0.0001f) {
        distance = std::fabs(px - lx);
    } else if (std::fabs(ry - ly) < 0.0001f) {
        distance = std::fabs(py - ly);
    } else {
        const double alpha = std::atan(std::fabs(static_cast<double>(ry) - ly) / std::fabs(static_cast<double>(rx) - lx));
        const double hx = static_cast<double>(px) - lx;
        const double hy = static_cast<double>(py) - ly;
        // Rotates the offset from L by the slope angle and keeps the part across the line. For (0,
        // 0) to (4, 3) and the point (0, 5) that is 5 * 0.8 = 4.
        const double d = ry > ly ? hy * std::cos(alpha) - hx * std::sin(alpha)
                                 : hx * std::sin(alpha) + hy * std::cos(alpha);
        distance = static_cast<float>(std::fabs(d));
    }
    return distance < tolerance;
}

}  // namespace XK
