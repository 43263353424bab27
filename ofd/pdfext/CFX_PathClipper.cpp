#include "ofd/pdfext/CFX_PathClipper.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace XK {
namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Clipper's fast 32-bit range; coordinates are clamped into it, which only
// moves geometry lying a hundred million device pixels off the page.
constexpr double kCoordLimit = 1073741823.0;

// Largest distance a curve may stray from its flattened polyline, in the
// units the path is mapped into (device pixels for clip regions).
constexpr double kFlatness = 0.25;
// A curve is split at most this deep: 1,024 segments.
constexpr int kMaxCurveDepth = 10;

// Dashing gives up, and strokes the line solid, when it would make more
// pieces than this (a 0.1 dash along a long path).
constexpr double kMaxDashPieces = 250000.0;

struct Polyline {
    std::vector<CFX_PointF> points;
    bool closed = false;
};

cInt ToCoord(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<cInt>(std::clamp(value, -kCoordLimit, kCoordLimit));
}

double Distance(const CFX_PointF& a, const CFX_PointF& b) {
    return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// Distance of p from the line through a and b (from a when they coincide).
double DistanceFromLine(const CFX_PointF& p, const CFX_PointF& a, const CFX_PointF& b) {
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double length = std::hypot(dx, dy);
    if (length < 1e-12) return Distance(p, a);
    return std::fabs((static_cast<double>(p.x) - a.x) * dy - (static_cast<double>(p.y) - a.y) * dx) /
           length;
}

CFX_PointF Midpoint(const CFX_PointF& a, const CFX_PointF& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}

// Appends the cubic curve from p0 (already in out) through p3, split in
// halves until both control points lie within kFlatness of the chord.
void FlattenCubic(std::vector<CFX_PointF>& out, const CFX_PointF& p0, const CFX_PointF& p1,
                  const CFX_PointF& p2, const CFX_PointF& p3, int depth) {
    const bool flat = std::max(DistanceFromLine(p1, p0, p3), DistanceFromLine(p2, p0, p3)) <= kFlatness;
    if (flat || depth >= kMaxCurveDepth) {
        out.push_back(p3);
        return;
    }
    const CFX_PointF p01 = Midpoint(p0, p1);
    const CFX_PointF p12 = Midpoint(p1, p2);
    const CFX_PointF p23 = Midpoint(p2, p3);
    const CFX_PointF p012 = Midpoint(p01, p12);
    const CFX_PointF p123 = Midpoint(p12, p23);
    const CFX_PointF mid = Midpoint(p012, p123);
    FlattenCubic(out, p0, p01, p012, mid, depth + 1);
    FlattenCubic(out, mid, p123, p23, p3, depth + 1);
}

// The path's figures as polylines, each point mapped by the matrix. A point
// that closes the figure ends its polyline as closed; a line or curve that
// follows without a move-to starts from the closed figure's first point.
std::vector<Polyline> Flatten(const CFX_PathData& path, const CFX_Matrix& matrix) {
    std::vector<Polyline> result;
    Polyline current;
    bool havePen = false;
    CFX_PointF pen;  // where a figure without its own move-to starts
    auto finish = [&] {
        if (!current.points.empty()) result.push_back(std::move(current));
        current = Polyline();
    };
    auto ensureStarted = [&](const CFX_PointF& fallback) {
        if (current.points.empty()) current.points.push_back(havePen ? pen : fallback);
    };
    const std::vector<CFX_PathData::Point>& points = path.GetPoints();
    for (size_t i = 0; i < points.size(); ++i) {
        const CFX_PathData::Point& point = points[i];
        const CFX_PointF mapped = matrix.Transform({point.x, point.y});
        bool closes = point.ClosesFigure();
        switch (point.Type()) {
            case CFX_PathData::kMoveTo:
                finish();
                current.points.push_back(mapped);
                pen = mapped;
                havePen = true;
                break;
            case CFX_PathData::kBezierTo:
                ensureStarted(mapped);
                if (i + 2 < points.size()) {
                    const CFX_PointF c2 = matrix.Transform({points[i + 1].x, points[i + 1].y});
                    const CFX_PointF end = matrix.Transform({points[i + 2].x, points[i + 2].y});
                    const CFX_PointF start = current.points.back();
                    FlattenCubic(current.points, start, mapped, c2, end, 0);
                    closes = points[i + 2].ClosesFigure();
                    i += 2;
                } else {
                    // A curve cut short by the end of the path: its points as lines.
                    current.points.push_back(mapped);
                }
                break;
            default:  // line-to, and a stray curve point read as one
                ensureStarted(mapped);
                current.points.push_back(mapped);
                break;
        }
        if (closes) {
            current.closed = true;
            pen = current.points.front();
            havePen = true;
            finish();
        }
    }
    finish();
    return result;
}

Path ToClipperPath(const std::vector<CFX_PointF>& points, double scale) {
    Path result;
    result.reserve(points.size());
    for (const CFX_PointF& p : points) result.push_back(IntPoint(ToCoord(p.x * scale), ToCoord(p.y * scale)));
    return result;
}

// Every polyline as a closed polygon.
Paths ToPolygons(const std::vector<Polyline>& lines, double scale) {
    Paths result;
    result.reserve(lines.size());
    for (const Polyline& line : lines) result.push_back(ToClipperPath(line.points, scale));
    return result;
}

Path BoxPolygon(const CFX_RectF& box, const CFX_Matrix* matrix, double scale) {
    CFX_Matrix m = matrix ? *matrix : CFX_Matrix();
    m.Concat(CFX_Matrix::Scaling(static_cast<float>(scale), static_cast<float>(scale)));
    const CFX_RectF r = m.TransformRect(box);
    return {IntPoint(ToCoord(r.left), ToCoord(r.top)), IntPoint(ToCoord(r.right()), ToCoord(r.top)),
            IntPoint(ToCoord(r.right()), ToCoord(r.bottom())), IntPoint(ToCoord(r.left), ToCoord(r.bottom()))};
}

// The dash pattern: pairs of on and off lengths, scaled. An on length of
// 0.000001 or less becomes 0.1 (a zero dash would never advance); a
// negative off length becomes 0; an odd count's last entry is its own gap.
std::vector<double> DashPattern(const std::vector<float>& dashes, double scale) {
    std::vector<double> pattern;
    const size_t pairs = (dashes.size() + 1) / 2;
    for (size_t i = 0; i < pairs; ++i) {
        double on = dashes[2 * i];
        if (!(on > 0.000001)) on = 0.1;
        double off = 2 * i + 1 < dashes.size() ? dashes[2 * i + 1] : on;
        if (!(off > 0.0)) off = 0.0;
        pattern.push_back(on * scale);
        pattern.push_back(off * scale);
    }
    return pattern;
}

// Cuts the polylines into the on pieces of the pattern; each figure starts
// the pattern again at the phase. The lines come back unchanged when the
// pattern is unusable or would make too many pieces.
std::vector<Polyline> Dash(const std::vector<Polyline>& lines, const std::vector<double>& pattern,
                           double phase) {
    double total = 0.0;
    for (double length : pattern) total += length;
    if (pattern.empty() || !(total > 1e-9) || !std::isfinite(total)) return lines;
    double pathLength = 0.0;
    for (const Polyline& line : lines) {
        for (size_t j = 1; j < line.points.size(); ++j) pathLength += Distance(line.points[j - 1], line.points[j]);
        if (line.closed && !line.points.empty()) pathLength += Distance(line.points.back(), line.points.front());
    }
    if (!std::isfinite(pathLength) || pathLength / total * static_cast<double>(pattern.size()) > kMaxDashPieces)
        return lines;
    const double start = std::isfinite(phase) ? std::fmod(std::fabs(phase), total) : 0.0;

    std::vector<Polyline> pieces;
    for (const Polyline& line : lines) {
        if (line.points.empty()) continue;
        std::vector<CFX_PointF> points = line.points;
        if (line.closed) points.push_back(points.front());
        size_t index = 0;
        double remain = pattern[0];
        for (double skip = start; skip > 0.0;) {
            if (skip >= remain) {
                skip -= remain;
                index = (index + 1) % pattern.size();
                remain = pattern[index];
            } else {
                remain -= skip;
                skip = 0.0;
            }
        }
        Polyline piece;
        if (index % 2 == 0) piece.points.push_back(points[0]);
        for (size_t j = 1; j < points.size(); ++j) {
            const CFX_PointF a = points[j - 1];
            const CFX_PointF b = points[j];
            const double length = Distance(a, b);
            double position = 0.0;
            while (length - position > remain) {
                position += remain;
                const double t = position / length;
                const CFX_PointF cut{static_cast<float>(a.x + (b.x - a.x) * t),
                                     static_cast<float>(a.y + (b.y - a.y) * t)};
                if (index % 2 == 0) {
                    piece.points.push_back(cut);
                    if (piece.points.size() >= 2) pieces.push_back(std::move(piece));
                    piece = Polyline();
                } else {
                    piece.points.assign(1, cut);
                }
                index = (index + 1) % pattern.size();
                remain = pattern[index];
            }
            remain -= length - position;
            if (index % 2 == 0) piece.points.push_back(b);
        }
        if (index % 2 == 0 && piece.points.size() >= 2) pieces.push_back(std::move(piece));
    }
    return pieces;
}

ClipperLib::JoinType ToJoinType(CFX_GraphStateData::LineJoin join) {
    switch (join) {
        case CFX_GraphStateData::kLineJoinRound: return ClipperLib::jtRound;
        case CFX_GraphStateData::kLineJoinBevel: return ClipperLib::jtSquare;
        default: return ClipperLib::jtMiter;
    }
}

ClipperLib::EndType ToEndType(CFX_GraphStateData::LineCap cap) {
    switch (cap) {
        case CFX_GraphStateData::kLineCapRound: return ClipperLib::etOpenRound;
        case CFX_GraphStateData::kLineCapSquare: return ClipperLib::etOpenSquare;
        default: return ClipperLib::etOpenButt;
    }
}

// Strokes are offset at this many times the target scale, so that dashes
// and joins shorter than one target unit keep their shape; the outline is
// rounded to the target scale afterwards.
constexpr double kStrokeOversample = 16.0;

bool IsSinglePoint(const Path& path) {
    for (const IntPoint& p : path) {
        if (p.X != path.front().X || p.Y != path.front().Y) return false;
    }
    return true;
}

// The polygons covered by the stroke of the path under the matrix, at the
// target scale. The stroke is built in the space where the matrix's linear
// part is divided out up to a uniform factor s (the larger of |a| and |b|),
// so that a line width of w becomes w * s everywhere; the outline is then
// mapped back. Empty for a degenerate matrix.
Paths StrokePolygons(const CFX_PathData& path, const CFX_Matrix* matrix, const CFX_GraphStateData& state,
                     double scale) {
    const CFX_Matrix m = matrix ? *matrix : CFX_Matrix();
    const float s = std::max(std::fabs(m.a), std::fabs(m.b));
    if (!(s > 0.0f) || !std::isfinite(s)) return {};
    const CFX_Matrix normal(m.a / s, m.b / s, m.c / s, m.d / s, 0.0f, 0.0f);
    CFX_Matrix normalInverse;
    if (!normal.GetInverse(normalInverse)) return {};

    double width = static_cast<double>(state.lineWidth) * s;
    const double unit = (normal.TransformXDistance(1.0f) + normal.TransformYDistance(1.0f)) / 2.0;
    if (unit > 0.0 && width < 1.0 / unit) width = 1.0 / unit;  // about one device pixel at least
    if (!std::isfinite(width)) return {};

    std::vector<Polyline> lines = Flatten(path, CFX_Matrix::Concat(m, normalInverse));
    if (!state.dashArray.empty())
        lines = Dash(lines, DashPattern(state.dashArray, s), static_cast<double>(state.dashPhase) * s);

    const double fine = scale * kStrokeOversample;
    // Round joins and caps keep within a quarter of a target unit.
    ClipperLib::ClipperOffset offset(static_cast<double>(state.miterLimit), 0.25 * kStrokeOversample);
    const ClipperLib::JoinType join = ToJoinType(state.lineJoin);
    const ClipperLib::EndType openEnd = ToEndType(state.lineCap);
    for (const Polyline& line : lines) {
        Path polyline = ToClipperPath(line.points, fine);
        // A butt-capped line of no length covers nothing (Clipper would
        // draw a square for it).
        if (!line.closed && openEnd == ClipperLib::etOpenButt && IsSinglePoint(polyline)) continue;
        offset.AddPath(polyline, join, line.closed ? ClipperLib::etClosedLine : openEnd);
    }
    Paths outline;
    offset.Execute(outline, std::min(width * 0.5 * fine, kCoordLimit / 4));

    for (Path& polygon : outline) {
        for (IntPoint& p : polygon) {
            const double x = static_cast<double>(p.X) / kStrokeOversample;
            const double y = static_cast<double>(p.Y) / kStrokeOversample;
            p = IntPoint(ToCoord(std::round(normal.a * x + normal.c * y)),
                         ToCoord(std::round(normal.b * x + normal.d * y)));
        }
    }
    return outline;
}

// a <= v <= b or b <= v <= a.
bool Between(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

}  // namespace

struct CFX_PathClipper::Impl {
    ClipperLib::Clipper clipper;
    double scale = 1.0;
    bool first = true;

    // Adds one piece: the first as Clipper's subject, the others as clip.
    void AddPiece(const Paths& piece) {
        try {
            if (!piece.empty()) clipper.AddPaths(piece, first ? ClipperLib::ptSubject : ClipperLib::ptClip, true);
        } catch (...) {
            // The piece is dropped; the others still count.
        }
        first = false;
    }

    // The piece's polygons limited to the box polygon (non-zero for the box).
    void AddLimited(const Path& box, const Paths& polygons, ClipperLib::PolyFillType fill) {
        Paths limited;
        try {
            ClipperLib::Clipper intersect;
            intersect.AddPath(box, ClipperLib::ptSubject, true);
            intersect.AddPaths(polygons, ClipperLib::ptClip, true);
            intersect.Execute(ClipperLib::ctIntersection, limited, ClipperLib::pftNonZero, fill);
        } catch (...) {
            limited.clear();
        }
        AddPiece(limited);
    }
};

CFX_PathClipper::CFX_PathClipper(int power) : m_impl(std::make_unique<Impl>()) {
    m_impl->scale = std::trunc(std::pow(2.0, std::clamp(power, 0, 16)));
}

CFX_PathClipper::~CFX_PathClipper() = default;

int CFX_PathClipper::GetScale() const { return static_cast<int>(m_impl->scale); }

void CFX_PathClipper::AddFillPath(const CFX_PathData& path, const CFX_Matrix* matrix, bool evenOdd,
                                  const CFX_RectF& box) {
    try {
        const CFX_Matrix m = matrix ? *matrix : CFX_Matrix();
        const Paths polygons = ToPolygons(Flatten(path, m), m_impl->scale);
        m_impl->AddLimited(BoxPolygon(box, matrix, m_impl->scale), polygons,
                           evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero);
    } catch (...) {
        m_impl->first = false;
    }
}

void CFX_PathClipper::AddStrokePath(const CFX_PathData& path, const CFX_Matrix* matrix,
                                    const CFX_GraphStateData& state, const CFX_RectF& box) {
    try {
        const Paths outline = StrokePolygons(path, matrix, state, m_impl->scale);
        m_impl->AddLimited(BoxPolygon(box, matrix, m_impl->scale), outline, ClipperLib::pftNonZero);
    } catch (...) {
        m_impl->first = false;
    }
}

void CFX_PathClipper::AddRect(const CFX_RectF& box, const CFX_Matrix* matrix) {
    m_impl->AddPiece(Paths{BoxPolygon(box, matrix, m_impl->scale)});
}

void CFX_PathClipper::GetResult(CFX_PathData& out) {
    Paths united;
    try {
        m_impl->clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    } catch (...) {
        return;
    }
    const double scale = m_impl->scale;
    for (const Path& polygon : united) {
        for (size_t i = 0; i < polygon.size(); ++i) {
            int flag = i == 0 ? CFX_PathData::kMoveTo : CFX_PathData::kLineTo;
            if (i + 1 == polygon.size()) flag |= CFX_PathData::kCloseFigure;
            out.AppendPoint(static_cast<float>(static_cast<double>(polygon[i].X) / scale),
                            static_cast<float>(static_cast<double>(polygon[i].Y) / scale), flag);
        }
    }
}

bool CFX_PathClipper::PtInPath(const CFX_PathData& path, float lineWidth, float miterLimit,
                               float /*tolerance*/, float x, float y) const {
    if (path.IsEmpty() || !path.GetBoundingBox(lineWidth, miterLimit).Contains(x, y)) return false;
    std::vector<Polyline> lines;
    try {
        lines = Flatten(path, CFX_Matrix());
    } catch (...) {
        return false;
    }
    const double scale = m_impl->scale;
    const double half = static_cast<double>(lineWidth) * 0.5;
    const double px = x;
    const double py = y;
    int crossings = 0;
    for (const Polyline& line : lines) {
        // The polygon as the clipper holds it: at its scale, truncated.
        std::vector<std::pair<double, double>> polygon;
        polygon.reserve(line.points.size());
        for (const CFX_PointF& p : line.points) {
            polygon.emplace_back(static_cast<double>(ToCoord(p.x * scale)) / scale,
                                 static_cast<double>(ToCoord(p.y * scale)) / scale);
        }
        for (size_t j = 0; j < polygon.size(); ++j) {
            const auto [x1, y1] = polygon[j];
            const auto [x2, y2] = polygon[(j + 1) % polygon.size()];  // the closing edge too
            if (x1 == x2) {
                if (px >= x1 - half && px <= x1 + half && Between(py, y1, y2)) return true;
            } else if (y1 == y2) {
                if (py >= y1 - half && py <= y1 + half && Between(px, x1, x2)) return true;
            } else {
                // A slanted edge is hit within half the width of its body.
                const double dx = x2 - x1;
                const double dy = y2 - y1;
                const double t = ((px - x1) * dx + (py - y1) * dy) / (dx * dx + dy * dy);
                if (t >= 0.0 && t <= 1.0 && std::fabs((px - x1) * dy - (py - y1) * dx) / std::hypot(dx, dy) <= half)
                    return true;
            }
            // Crossings of the ray to +x; each edge counts for y in
            // [min, max) so that a vertex shared by two edges counts once.
            if ((y1 > py) != (y2 > py)) {
                const double xc = x1 + (py - y1) * (x2 - x1) / (y2 - y1);
                if (xc >= px) ++crossings;
            }
        }
    }
    return crossings % 2 == 1;
}

bool CFX_PathClipper::StrokeToPath(const CFX_PathData& path, const CFX_Matrix* matrix,
                                   const CFX_GraphStateData& state, CFX_PathData& out) {
    constexpr double kScale = 3.0;
    Paths outline;
    try {
        outline = StrokePolygons(path, matrix, state, kScale);
    } catch (...) {
        return true;
    }
    for (const Path& polygon : outline) {
        for (size_t i = 0; i < polygon.size(); ++i) {
            out.AppendPoint(static_cast<float>(static_cast<double>(polygon[i].X) / kScale),
                            static_cast<float>(static_cast<double>(polygon[i].Y) / kScale),
                            i == 0 ? CFX_PathData::kMoveTo : CFX_PathData::kLineTo);
        }
    }
    return true;
}

}  // namespace XK
