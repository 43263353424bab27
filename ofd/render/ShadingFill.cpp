/*
 * Paints colour gradients into an ARGB pixel buffer: along an axis, between two circles or
 * ellipses, or across triangles with a colour at each vertex. For the first two, the shading's
 * segments become an ascending stop list and a period, each pixel is reduced to a parameter t, and
 * t is looked up in the list. The look-up must get the same period and map type that built the
 * list, because a repeating pattern is stored as a single cell. A cursor carries the last segment
 * found from one pixel to the next. The mesh routines map their vertices to buffer pixels and hand
 * each triangle to one scanline filler. Pixels are overwritten, not blended, so a background goes
 * in first and later triangles cover earlier ones.
 */
#include "ofd/render/ShadingFill.h"

#include <algorithm>
#include <cmath>

#include "ofd/page/CColor.h"
#include "ofd/page/CGouraudShading.h"
#include "ofd/page/CShading.h"

namespace XK {

namespace {

constexpr float kDegreesToRadians = 0.0174532924f;

// A missing colour still yields a stop or vertex: opaque black with blackDefault, otherwise fully
// transparent.
uint32_t ColorOf(CColor* color, bool blackDefault) {
    if (!color) return blackDefault ? 0xFF000000u : 0u;
    return color->GetARGB(blackDefault);
}

void MapPoint(const CFX_Matrix& m, float& x, float& y) { m.TransformPoint(x, y); }

int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Whether the matrix maps the plane onto itself (not singular, finite).
bool Invertible(const CFX_Matrix& m, CFX_Matrix& inverse) { return m.GetInverse(inverse); }

// The colour at t between two stops, channel by channel truncated. A
// zero-length segment (two stops at one position) takes the later colour: a
// hard edge, and no division by zero.
uint32_t Interpolate(const ShadingStop& s0, const ShadingStop& s1, float t) {
    float span = s1.position - s0.position;
    if (!(span > 0)) return s1.color;
    float f = (t - s0.position) / span;
    uint32_t result = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        float c0 = static_cast<float>(Channel(s0.color, shift));
        float c1 = static_cast<float>(Channel(s1.color, shift));
        // Halfway from 0 to 255 gives 127.5, stored as 127. Alpha is interpolated like the other
        // channels, without premultiplying. The clamp keeps a t slightly outside the segment from
        // spilling into the neighbouring channel.
        int v = static_cast<int>(c0 + (c1 - c0) * f);
        result |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
    }
    return result;
}

}  // namespace

// Builds the list in one pass. Stops without a position are appended as a pending run and get
// their positions when the next positioned stop, or the last one, is reached. The list is built
// locally, so stops stays empty on each false return.
bool PrepareShadingStops(CShading* shading, bool blackDefault, std::vector<ShadingStop>& stops, float& period) {
    stops.clear();
    period = 1.0f;
    if (!shading) return false;
    int n = shading->GetSegmentCount();
    if (n < 2) return false;
    std::vector<ShadingStop> list;
    list.reserve(static_cast<size_t>(n));
    size_t pendingFrom = 0;  // index of the first pending stop
    bool pending = false;
    for (int i = 0; i < n; ++i) {
        ShadingSegment segment;
        CColor* color = nullptr;
        shading->GetSegment(i, segment, color);
        float p = segment.position;
        // A position that is infinite or not a number counts as not given and is interpolated like
        // a missing one.
        bool given = segment.positionGiven && std::isfinite(p);
        if (i == 0) {
            // The first stop always sits at 0, as the last sits at 1.
            p = 0.0f;
            given = true;
        }
        bool last = i == n - 1;
        // The last stop always ends up with a position here, so a pending run cannot outlive the
        // loop.
        if (last && (!given || p > 1.0f)) {
            p = 1.0f;
            given = true;
        }
        // Spreads the k pending stops evenly between the stop before the run and this one. With
        // stops at 0, none, none and 0.9, k is 2 and they land at 0.3 and 0.6. The index
        // pendingFrom - 1 is valid because the first stop is always given, so a run starts at
        // index 1 or later.
        if (given && pending) {
            float b = list[pendingFrom - 1].position;
            size_t k = list.size() - pendingFrom;
            for (size_t j = 1; j <= k; ++j)
                list[pendingFrom + j - 1].position = b + static_cast<float>(j) * (p - b) / static_cast<float>(k + 1);
            pending = false;
        }
        if (last) {
            if (list.empty()) return false;
            // Compares with the last position as given, before it is raised to 1 below: two stops
            // both given at 0 count as collapsed, while a last stop without a position sits at 1
            // and never collapses onto the first at 0.
            bool collapsed = std::all_of(list.begin(), list.end(),
                                         [p](const ShadingStop& s) { return std::fabs(s.position - p) < 0.001f; });
            if (collapsed) return false;
            if (p < 1.0f) p = 1.0f;
        }
        if (!given && !pending) {
            pending = true;
            pendingFrom = list.size();
        }
        // A stop before its predecessor (out of order) is moved up to it.
        if (given && !list.empty() && !pending && p < list.back().position) p = list.back().position;
        // The 0 stored for a pending stop is a placeholder that the spreading step above
        // overwrites.
        list.push_back({given ? p : 0.0f, ColorOf(color, blackDefault)});
    }
    int mapType = shading->GetMapType();
    // Any map type other than Repeat and Reflect is treated as a single run over 0 to 1, with the
    // period left at 1.
    if (mapType != kMapRepeat && mapType != kMapReflect) {
        stops = std::move(list);
        return true;
    }
    float sx, sy, ex, ey;
    shading->GetStartPoint(sx, sy);
    shading->GetEndPoint(ex, ey);
    float dist = std::hypot(ex - sx, ey - sy);
    // An axis without a usable length gives no scale for the map unit, so the plain list is
    // returned with period 1.
    if (!(dist > 0) || !std::isfinite(dist)) {
        stops = std::move(list);
        return true;
    }
    float unit = shading->GetMapUnit();
    // An unusable map unit falls back to the whole distance, which makes the period 1.
    if (!(unit > 0) || !std::isfinite(unit)) unit = dist;
    // The period is the map unit as a fraction of the axis: a distance of 100 with a unit of 25
    // gives 0.25, so four copies fit between 0 and 1. A unit longer than the axis gives a period
    // above 1, and just the beginning of the pattern falls on the axis.
    period = unit / dist;
    // One cell of the pattern: a copy of the stops, and for Reflect its
    // mirror image after it. GetShadingColorAt folds a t past the cell back
    // into it, so the copies are never laid out (thousands of copies of a
    // long stop list took gigabytes). A single copy (MapUnit at least the
    // distance) needs no mirror.
    double copies = std::ceil(static_cast<double>(dist) / unit);
    int cells = mapType == kMapReflect && copies > 1 ? 2 : 1;
    size_t m = list.size();
    stops.reserve(static_cast<size_t>(cells) * m);
    for (int j = 0; j < cells; ++j) {
        bool mirrored = j == 1;
        for (size_t q = 0; q < m; ++q) {
            // Walking the list backwards while taking 1 - position keeps the mirrored half
            // ascending, which the segment search relies on. With period 0.25, a stop at 0.2 goes
            // to 0.05 in the first half and to (1 + 0.8) * 0.25 = 0.45 in the second, both 0.2
            // away from the seam at 0.25.
            const ShadingStop& s = mirrored ? list[m - 1 - q] : list[q];
            float pos = mirrored ? 1.0f - s.position : s.position;
            stops.push_back({static_cast<float>(j) * period + pos * period, s.color});
        }
    }
    return true;
}

// Tries the cursor's segment first, then brings a t outside 0 to 1 back by the extend and map
// rules, folds it into the stored cell and searches outwards from the cursor. The cursor is
// written only when a segment is found this way, so a transparent result leaves it as it was.
uint32_t GetShadingColorAt(const std::vector<ShadingStop>& stops, float t, float period, bool extendStart,
                           bool extendEnd, int mapType, int& cursor) {
    int count = static_cast<int>(stops.size());
    if (count < 2) return 0;
    // Most pixels fall into the segment of the pixel before.
    if (t >= 0 && t <= 1 && cursor >= 0 && cursor <= count - 2 && t >= stops[cursor].position &&
        t <= stops[cursor + 1].position)
        return Interpolate(stops[cursor], stops[cursor + 1], t);
    if (std::isnan(t)) return 0;
    if (!(period > 0) || !std::isfinite(period)) period = 1.0f;
    // A Reflect pattern repeats after a forward and a mirrored copy, so its cell is twice the
    // period.
    float w = mapType == kMapReflect ? period * 2 : period;
    if (t < 0) {
        if (!extendStart) return 0;
        if (mapType == kMapRepeat) {
            // With period 0.25, t = -0.3 needs ceil(1.2) = 2 periods and becomes 0.2. The second
            // addition catches a result that rounding left just below 0.
            t += period * std::ceil(-t / period);
            if (t < 0) t += period;
        } else if (mapType == kMapReflect) {
            // Whole cells are dropped at once so that the short loop below suffices even for a t
            // far from the start. A Reflect pattern is symmetric about 0, so the loop either adds
            // a cell or takes the absolute value: with period 0.25, -0.1 becomes 0.1 and -0.3
            // becomes 0.2. The guard bounds the loop whatever rounding does.
            if (t < -w) t = -std::fmod(-t, w);
            for (int guard = 0; t < 0 && guard < 8; ++guard) t = t + period <= 0 ? t + w : std::fabs(t);
            if (t < 0) t = 0;
        } else {
            return stops.front().color;
        }
    }
    if (t > 1) {
        if (!extendEnd) return 0;
        if (mapType == kMapRepeat) {
            // Steps back by whole periods to at most 1: with period 0.25, t = 1.3 becomes 0.8.
            // That can still lie past the stored cell, and the fold further down then takes it to
            // 0.05.
            t -= period * std::ceil((t - 1) / period);
            if (t > 1) t -= period;
        } else if (mapType == kMapReflect) {
            // Removes whole cells first, as on the start side, so the loop has little left to do.
            // With period 1 the cell is 2, so t = 1.3 becomes -0.7 and the absolute value below
            // gives 0.7, its mirror image.
            if (t - 1 > w) t -= w * std::floor((t - 1) / w);
            for (int guard = 0; t > 1 && guard < 8; ++guard) t = t - period >= 0 ? t - w : std::fabs(t - period);
            if (t < 0) t = std::fabs(t);
            if (t > 1) t = 1;
        } else {
            return stops.back().color;
        }
    }
    if ((mapType == kMapRepeat || mapType == kMapReflect) && t > stops.back().position) {
        // The stops hold one cell of the pattern (see PrepareShadingStops).
        double cell = w;
        // For Reflect with period 0.25 the cell is 0.5, so t = 0.8 folds to 0.3, inside the
        // mirrored half. The work is done in double, and the clamp keeps a rounded result within
        // the first and last stops.
        double folded = t - cell * std::floor(t / cell);
        t = static_cast<float>(std::clamp(folded, 0.0, static_cast<double>(stops.back().position)));
    }
    auto inside = [&stops, t](int i) { return t >= stops[i].position && t <= stops[i + 1].position; };
    // The caller's cursor may be out of range, for instance for another list, so it is clamped
    // before it is used as an index.
    int c = std::clamp(cursor, 0, count - 2);
    // Walk a few segments from the last pixel's, then search: a fold can
    // jump across a long stop list from one pixel to the next.
    for (int step = 0; step < 16 && c >= 0 && c <= count - 2 && !inside(c); ++step)
        c += t > stops[c + 1].position ? 1 : -1;
    // The walk left the list, so t lies before the first stop or after the last one.
    if (c < 0 || c > count - 2) return 0;
    if (!inside(c)) {
        // The segment the walk would reach: going up, the first whose end
        // reaches t; going down, the last whose start is at most t.
        auto before = [](const ShadingStop& s, float v) { return s.position < v; };
        auto after = [](float v, const ShadingStop& s) { return v < s.position; };
        if (t > stops[c + 1].position)
            c = static_cast<int>(std::lower_bound(stops.begin() + c + 1, stops.end(), t, before) - stops.begin()) - 1;
        else
            c = static_cast<int>(std::upper_bound(stops.begin(), stops.begin() + c + 1, t, after) - stops.begin()) - 1;
        // Both searches can run past an end of the list, so the segment is checked again before it
        // is used.
        if (c < 0 || c > count - 2 || !inside(c)) return 0;
    }
    cursor = c;
    return Interpolate(stops[c], stops[c + 1], t);
}

namespace {

// The colours of t in [0, 1] sampled finely, for the per-pixel routes: a
// table look-up instead of the segment search and four interpolations. The
// table's steps (1 / 8191) are far below a pixel of any page; parameters
// outside [0, 1] (extends, repeats) take the exact rule.
class CShadingTable {
public:
    // At rounds to the nearest entry: t = 0.5 gives 4095.5 + 0.5, entry 4096, and t = 1 gives
    // 8191, the last valid index.
    static constexpr int kSize = 8192;

    CShadingTable(const std::vector<ShadingStop>& stops, float period, bool extendStart, bool extendEnd, int mapType)
        : m_stops(stops), m_period(period), m_extendStart(extendStart), m_extendEnd(extendEnd), m_mapType(mapType) {
        // The samples ascend, so this local cursor moves steadily through the segments. It is
        // separate from the cursor that At receives for pixels.
        int cursor = 0;
        for (int i = 0; i < kSize; ++i)
            m_colors[static_cast<size_t>(i)] = GetShadingColorAt(stops, static_cast<float>(i) / (kSize - 1), period,
                                                                 extendStart, extendEnd, mapType, cursor);
    }

    // A t that is not a number fails both comparisons and so never becomes an index;
    // GetShadingColorAt returns 0 for it.
    uint32_t At(double t, int& cursor) const {
        if (t >= 0 && t <= 1) return m_colors[static_cast<size_t>(t * (kSize - 1) + 0.5)];
        return GetShadingColorAt(m_stops, static_cast<float>(t), m_period, m_extendStart, m_extendEnd, m_mapType,
                                 cursor);
    }

private:
    // Held by reference, so the stop list must outlive the table and stay unchanged while it is in
    // use.
    const std::vector<ShadingStop>& m_stops;
    float m_period;
    bool m_extendStart, m_extendEnd;
    int m_mapType;
    std::vector<uint32_t> m_colors = std::vector<uint32_t>(kSize);
};

}  // namespace

// Works backwards from each pixel: the inverse matrix takes it into the shading's space, where it
// is projected onto the axis. A matrix without an inverse or an axis of zero length paints nothing
// and returns false.
bool DrawAxialShading(CArgbBuffer& buffer, bool blackDefault, CAxialShading* shading, const CFX_Matrix& m) {
    std::vector<ShadingStop> stops;
    float period = 1;
    if (!shading || !PrepareShadingStops(shading, blackDefault, stops, period) || stops.empty()) return false;
    float sx, sy, ex, ey;
    shading->GetStartPoint(sx, sy);
    shading->GetEndPoint(ex, ey);
    float len2 = (ex - sx) * (ex - sx) + (ey - sy) * (ey - sy);
    CFX_Matrix inv;
    if (!(len2 > 0) || !Invertible(m, inv)) return false;
    // Extend 1 continues the colours before the start, 2 beyond the end, and 3 on both sides.
    int extend = shading->GetExtend();
    bool extendStart = extend == 1 || extend == 3;
    bool extendEnd = extend == 2 || extend == 3;
    int mapType = shading->GetMapType();
    float dsx = sx, dsy = sy, dex = ex, dey = ey;
    MapPoint(m, dsx, dsy);
    MapPoint(m, dex, dey);
    // An axis that maps to a vertical or horizontal line in the buffer takes a short route: one
    // colour per row or per column, computed directly without building the 8192-entry table.
    bool rowOnly = std::fabs(dsx - dex) < 0.0001f && std::fabs(dsy - dey) > 0.0001f;
    bool columnOnly = std::fabs(dsx - dex) > 0.0001f && std::fabs(dsy - dey) < 0.0001f;
    int cursor = 0;
    auto colorAt = [&](int x, int y) {
        float X = static_cast<float>(x), Y = static_cast<float>(y);
        inv.TransformPoint(X, Y);
        // The projection divided by the squared axis length gives 0 at the start and 1 at the end.
        // For an axis from (0, 0) to (100, 0), the point (25, 40) gives 2500 / 10000 = 0.25.
        float t = ((Y - sy) * (ey - sy) + (X - sx) * (ex - sx)) / len2;
        return GetShadingColorAt(stops, t, period, extendStart, extendEnd, mapType, cursor);
    };
    int w = buffer.GetWidth(), h = buffer.GetHeight();
    if (rowOnly) {
        for (int y = 0; y < h; ++y) std::fill_n(buffer.GetRow(y), w, colorAt(0, y));
    } else if (columnOnly) {
        std::vector<uint32_t> row(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) row[static_cast<size_t>(x)] = colorAt(x, 0);
        for (int y = 0; y < h; ++y) std::copy(row.begin(), row.end(), buffer.GetRow(y));
    } else {
        const CShadingTable table(stops, period, extendStart, extendEnd, mapType);
        for (int y = 0; y < h; ++y) {
            uint32_t* row = buffer.GetRow(y);
            for (int x = 0; x < w; ++x) {
                float X = static_cast<float>(x), Y = static_cast<float>(y);
                inv.TransformPoint(X, Y);
                row[x] = table.At(((Y - sy) * (ey - sy) + (X - sx) * (ex - sx)) / len2, cursor);
            }
        }
    }
    return true;
}

// For each pixel, solves for the s at which the circle with centre S + s * (E - S) and radius r0 +
// s * (r1 - r0) passes through it, and uses s as the colour parameter. Unlike the axial route this
// one maps the centres and radii into the buffer, so no inverse matrix is needed. Pixels that no
// circle reaches keep what the buffer held.
bool DrawRadialShading(const CFX_Matrix& m, bool blackDefault, CArgbBuffer& buffer, CRadiaShading* shading) {
    std::vector<ShadingStop> stops;
    float period = 1;
    if (!shading || !PrepareShadingStops(shading, blackDefault, stops, period) || stops.empty()) return false;
    int extend = shading->GetExtend();
    bool extendStart = extend == 1 || extend == 3;
    bool extendEnd = extend == 2 || extend == 3;
    int mapType = shading->GetMapType();
    float sx, sy, ex, ey;
    shading->GetStartPoint(sx, sy);
    shading->GetEndPoint(ex, ey);
    MapPoint(m, sx, sy);
    MapPoint(m, ex, ey);
    // A radius has no direction, so it is scaled by the mean length of the matrix's two column
    // vectors.
    auto distance = [&m](float d) { return d * (std::hypot(m.a, m.b) + std::hypot(m.c, m.d)) / 2.0f; };
    double r0 = distance(shading->GetStartRadius());
    double r1 = distance(shading->GetEndRadius());
    // The frame turned by -Angle, in which the ellipses are axis-aligned.
    double angle = -static_cast<double>(shading->GetAngle()) * kDegreesToRadians;
    double ca = std::cos(angle), sa = std::sin(angle);
    auto rotate = [ca, sa](double& x, double& y) {
        double rx = x * ca - y * sa;
        double ry = x * sa + y * ca;
        x = rx;
        y = ry;
    };
    double Sx = sx, Sy = sy, Ex = ex, Ey = ey;
    rotate(Sx, Sy);
    rotate(Ex, Ey);
    double e = shading->GetEccentricity();
    // An eccentricity outside 0 to 1, exactly 1, or not a number falls back to a circle. This also
    // keeps k above 0 for the divisions by it.
    if (!(e >= 0 && e < 1)) e = 0;
    // k is the squared ratio of the ellipse's axes: an eccentricity of 0.6 gives 0.64, a ratio of
    // 0.8. Dividing squared y distances by k turns the ellipse problem into one about circles.
    double k = 1 - e * e;
    double dx = Sx - Ex, dy = Sy - Ey;
    // The leading coefficient of A * s * s + B * s + C = 0. It does not depend on the pixel, so it
    // is computed once, while B and C follow in the loop. It is negative when the centres are
    // closer together than the radii differ, which reverses the order of the two roots.
    double A = dx * dx + dy * dy / k - (r0 - r1) * (r0 - r1);
    // Set when the end circle is the smaller one and lies inside the start circle. The smaller
    // root is then the right one: with a shared centre, r0 = 50 and r1 = 0, a pixel 25 away has
    // the roots 0.5 and 1.5, and 1.5 would mean a radius of -25.
    bool inner = r1 < r0 && std::trunc(std::sqrt(dx * dx + dy * dy / k)) < r0 - r1;
    int cursor = 0;
    const CShadingTable table(stops, period, extendStart, extendEnd, mapType);
    int w = buffer.GetWidth(), h = buffer.GetHeight();
    const double invK = 1 / k;
    const double ex2 = Ex - Sx, ey2 = (Ey - Sy) * invK;
    const double twoA = 2 * A, invTwoA = A != 0 ? 1 / twoA : 0;
    const double r0r0 = r0 * r0, r0dr = r0 * (r1 - r0);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = buffer.GetRow(y);
        // The turned pixel position moves by (ca, sa) from one pixel to the
        // next: B and the position are stepped instead of recomputed.
        double px = -static_cast<double>(y) * sa - Sx;
        double py = static_cast<double>(y) * ca - Sy;
        for (int x = 0; x < w; ++x, px += ca, py += sa) {
            double B = -2 * (ex2 * px + ey2 * py + r0dr);
            double C = py * py * invK + px * px - r0r0;
            double s;
            // Without the squared term the equation is linear and has a single root.
            if (A == 0) {
                s = -C / B;
            } else {
                double D = B * B - 4 * A * C;
                // A negative discriminant means that no circle passes through this pixel. The loop
                // header still steps px and py on continue.
                if (!(D >= 0)) continue;
                // Single precision is plenty for a colour parameter and its
                // square root is much quicker.
                double root = std::sqrt(static_cast<float>(D));
                double q1 = (-B - root) * invTwoA, q2 = (root - B) * invTwoA;
                // Dividing by a negative A swaps the roots, so hi and lo are picked by its sign.
                // With a shared centre, r0 = 0 and r1 = 50, a pixel 25 away has A = -2500, B = 0
                // and C = 625, which gives hi = 0.5 and lo = -0.5.
                double hi = A > 0 ? q2 : q1, lo = A > 0 ? q1 : q2;
                // The larger root belongs to the circle nearer the end, which lies on top. When it
                // is past an end that does not extend, the smaller root can still show.
                if (!inner) s = hi > 1 && !extendEnd ? lo : hi;
                else s = lo < 0 && !extendStart ? hi : lo;
            }
            // A root with a negative radius describes no real circle, so the pixel is left alone.
            if (r0 + s * (r1 - r0) < 0) continue;
            row[x] = table.At(s, cursor);
        }
    }
    return true;
}

namespace {

// Maps the position once, so the filler works purely in buffer pixels. The alpha stored here does
// not reach the pixels, since FillGouraudTriangle writes the alpha it is given.
GouraudVertex MakeVertex(float x, float y, const CFX_Matrix& m, uint32_t argb) {
    GouraudVertex v;
    v.x = x;
    v.y = y;
    MapPoint(m, v.x, v.y);
    v.a = static_cast<float>(Channel(argb, 24));
    v.r = static_cast<float>(Channel(argb, 16));
    v.g = static_cast<float>(Channel(argb, 8));
    v.b = static_cast<float>(Channel(argb, 0));
    return v;
}

// Runs before the triangles so that they cover it. It fills the whole buffer with the background's
// own ARGB, alpha included, not with the alpha argument of the drawing functions.
void FillBackColor(CGouraudShading* shading, CArgbBuffer& buffer, bool blackDefault) {
    if (shading->GetBackColor() && shading->GetExtend() == 1)
        buffer.Fill(shading->GetBackColor()->GetARGB(blackDefault));
}

}  // namespace

// Collects the points until GetPoint reports the end, then walks them as triangles that either
// stand alone or share an edge with the one before.
bool DrawGouraudShading(CGouraudShading* shading, CArgbBuffer& buffer, const CFX_Matrix& m, bool blackDefault,
                        uint8_t alpha) {
    if (!shading) return false;
    FillBackColor(shading, buffer, blackDefault);
    std::vector<GouraudVertex> points;
    std::vector<int> flags;
    for (int i = 0;; ++i) {
        GouraudPoint point;
        CColor* color = nullptr;
        if (!shading->GetPoint(i, point, color)) break;
        points.push_back(MakeVertex(point.x, point.y, m, ColorOf(color, blackDefault)));
        // The first point has no triangle to continue, so its own flag is ignored.
        flags.push_back(i == 0 ? 0 : point.edgeFlag);
    }
    // The last triangle drawn, kept across iterations because a point flagged 1 or 2 adds just one
    // new corner to it.
    GouraudVertex A, B, C;
    size_t i = 0;
    while (i < points.size()) {
        int flag = flags[i];
        if (flag == 1 || flag == 2) {
            // Continues the last triangle: with B and C (1) or A and C (2).
            if (i < 3) {
                ++i;
                continue;
            }
            const GouraudVertex& D = points[i];
            // After triangle A, B, C, flag 1 draws B, C, D and drops A, so a run of them forms a
            // strip. Flag 2 draws A, C, D and drops B, so a run of them fans around A. In both
            // cases C and D become the new B and C.
            if (flag == 1) {
                FillGouraudTriangle(B, C, D, buffer, alpha);
                A = B;
                B = C;
            } else {
                FillGouraudTriangle(A, C, D, buffer, alpha);
                B = C;
            }
            C = D;
            ++i;
            continue;
        }
        // Any other flag starts a new triangle from three points, and the flags of its second and
        // third points are not looked at. Fewer than three remaining points end the drawing.
        if (i + 2 >= points.size()) break;
        A = points[i];
        B = points[i + 1];
        C = points[i + 2];
        FillGouraudTriangle(A, B, C, buffer, alpha);
        i += 3;
    }
    return true;
}

// Reads the points row by row, n to a row, and needs just two rows in memory at a time. The loop
// ends when GetPoint finds no more points, so an incomplete last row is dropped.
bool DrawLatticeGouraudShading(CArgbBuffer& buffer, CLaGouraudShading* shading, const CFX_Matrix& m,
                               bool blackDefault, uint8_t alpha) {
    if (!shading) return false;
    int n = shading->GetVerticesPerRow();
    if (n < 2) return false;
    FillBackColor(shading, buffer, blackDefault);
    std::vector<GouraudVertex> previous, current;
    for (int index = 0;; ) {
        current.clear();
        for (int k = 0; k < n; ++k, ++index) {
            GouraudPoint point;
            CColor* color = nullptr;
            if (!shading->GetPoint(index, point, color)) return true;
            current.push_back(MakeVertex(point.x, point.y, m, ColorOf(color, blackDefault)));
        }
        if (!previous.empty()) {
            for (int k = 0; k + 1 < n; ++k) {
                // Each cell between two rows is split along the diagonal from previous[k + 1] to
                // current[k], and both triangles share that edge. Two rows of three points give
                // two cells and four triangles.
                FillGouraudTriangle(previous[k], previous[k + 1], current[k], buffer, alpha);
                FillGouraudTriangle(current[k], current[k + 1], previous[k + 1], buffer, alpha);
            }
        }
        // The finished row becomes the previous one. The old storage is reused, as current is
        // cleared at the start of the next pass.
        std::swap(previous, current);
    }
}

// Fills row by row between the long edge, from top to bottom, and whichever of the two short edges
// spans the row. Both edges carry x and the colour channels, which are then interpolated across
// the row.
void FillGouraudTriangle(const GouraudVertex& v0, const GouraudVertex& v1, const GouraudVertex& v2,
                         CArgbBuffer& buffer, uint8_t alpha) {
    const GouraudVertex* v[3] = {&v0, &v1, &v2};
    std::sort(v, v + 3, [](const GouraudVertex* a, const GouraudVertex* b) { return a->y < b->y; });
    const GouraudVertex& top = *v[0];
    const GouraudVertex& mid = *v[1];
    const GouraudVertex& bottom = *v[2];
    // Skips a triangle without height as well as one whose top or bottom is not finite, before
    // these values are turned into row numbers.
    if (!(bottom.y > top.y) || !std::isfinite(top.y) || !std::isfinite(bottom.y)) return;
    int h = buffer.GetHeight();
    int w = buffer.GetWidth();
    // Interpolates along the edge from a to b at row y.
    auto along = [](const GouraudVertex& a, const GouraudVertex& b, double y, double out[4]) {
        // A flat edge takes its first point, which avoids dividing by zero.
        double f = b.y == a.y ? 0 : (y - a.y) / (b.y - a.y);
        out[0] = a.x + (b.x - a.x) * f;
        out[1] = a.b + (b.b - a.b) * f;
        out[2] = a.g + (b.g - a.g) * f;
        out[3] = a.r + (b.r - a.r) * f;
    };
    // Rows are sampled at integer y from the top inclusive to the bottom exclusive, so triangles
    // that meet at a horizontal edge do not both paint its row. With top 1.2, middle 3 and bottom
    // 5, row 2 uses the upper short edge and rows 3 and 4 the lower one.
    auto rowsFrom = [](double y) { return static_cast<int64_t>(std::ceil(y)); };
    int64_t yStart = rowsFrom(std::max<double>(top.y, 0));
    int64_t yMid = rowsFrom(std::min<double>(mid.y, h));
    int64_t yEnd = rowsFrom(std::min<double>(bottom.y, h));
    for (int64_t y = yStart; y < yEnd; ++y) {
        double longEdge[4], shortEdge[4];
        along(top, bottom, static_cast<double>(y), longEdge);
        if (y < yMid) along(top, mid, static_cast<double>(y), shortEdge);
        else along(mid, bottom, static_cast<double>(y), shortEdge);
        const double* left = longEdge;
        const double* right = shortEdge;
        // The middle vertex may lie on either side of the long edge, so left and right are settled
        // by x. Swapping the pointers swaps the colours along with the positions.
        if (right[0] < left[0]) std::swap(left, right);
        int64_t x0 = static_cast<int64_t>(left[0]);
        int64_t x1 = static_cast<int64_t>(right[0]);
        double span = right[0] - left[0];
        uint32_t* row = buffer.GetRow(static_cast<int>(y));
        for (int64_t x = std::max<int64_t>(x0, 0); x <= x1 && x < w; ++x) {
            // Truncated ends can put the first pixel left of the edge. Between 2.7 and 5.4, pixels
            // 2 to 5 are painted, and pixel 2 gives about -0.26, which the clamp turns into the
            // left edge's colour. A span of zero width also takes the left colour.
            double f = span > 0 ? (static_cast<double>(x) - left[0]) / span : 0;
            f = std::clamp(f, 0.0, 1.0);
            auto ch = [&](int i) {
                return static_cast<uint32_t>(std::clamp(static_cast<int>(left[i] + (right[i] - left[i]) * f), 0, 255));
            };
            // The channel indices follow the order in along: 1 is blue, 2 green and 3 red.
            row[x] = (uint32_t{alpha} << 24) | (ch(3) << 16) | (ch(2) << 8) | ch(1);
        }
    }
}

}  // namespace XK
