/*
 * Computes the meander of the exchange marks: one open line that runs down, across, up and across
 * again, with three verticals for the near kind and four for the far. Its point order is the base
 * of everything else: segment k ends at point k, odd k are verticals and even k are pieces of a
 * row. Handles carry the same numbers, so a hit handle's number can go through the constraint into
 * ResizeExchangeSegment.
 */
#include "annot/proofread/ExchangeGeometry.h"

#include <algorithm>
#include <cmath>

#include "ofd/page/CPathData.h"

namespace {

constexpr float kMinHeight = 5.0f;
// Keeps a rectangle that is exactly at a limit, or above it by mere rounding, from being accepted.
constexpr float kLimitMargin = 0.0001f;
// The least distance between two vertical segments, and between the rows.
constexpr float kStep = 3.0f;

const ExchangeTraits kNear{ExchangeKind::kNear, "NearExchange", "ProofRead_NearExchange", 2, 6, 5, 3.0f, 6.0f};
const ExchangeTraits kFar{ExchangeKind::kFar, "FarExchange", "ProofRead_FarExchange", 3, 8, 7, 4.0f, 9.0f};

// The points go top, bottom, bottom, top and repeat, so 0, 3, 4 and 7 lie in the top row.
bool IsTopRow(size_t index) { return index % 4 == 0 || index % 4 == 3; }

float Truncated(float v) { return std::trunc(v); }

// x limited to at most high (when given) and then at least low (when given).
QPointF Limit(const QPointF& point, const float* high, const float* low) {
    float x = static_cast<float>(point.x());
    bool limited = false;
    if (high && x > *high) {
        x = *high;
        limited = true;
    }
    // Tested on the x already limited above, so the low limit wins when a narrow box makes the two
    // cross.
    if (low && x < *low) {
        x = *low;
        limited = true;
    }
    // Only a limited x loses its fraction (53.5 becomes 53); a point within the limits passes
    // unchanged.
    return QPointF(limited ? Truncated(x) : point.x(), point.y());
}

// Moves the vertical that ends at point k and pushes its neighbours ahead of it, in the direction
// of the move only. With verticals at 0, 10 and 20, moving k = 3 to 18 leaves less than 3 to the
// next one, so k = 5 goes to 21. The recursion stops at the first neighbour with enough room or at
// the end of the line.
void MoveVertical(std::vector<XK::CPathPoint>& points, int k, float x, float y) {
    const int count = static_cast<int>(points.size());
    if (k < 1 || k >= count) return;
    // Read before the overwrite, since the direction of the move is judged from it.
    const float old = points[static_cast<size_t>(k)].x;
    points[static_cast<size_t>(k - 1)].x = x;
    points[static_cast<size_t>(k)].x = x;
    if (x < old && k >= 3 && points[static_cast<size_t>(k - 2)].x > x - kStep)
        MoveVertical(points, k - 2, x - kStep, y);
    if (x > old && k + 2 < count && points[static_cast<size_t>(k + 2)].x < x + kStep)
        MoveVertical(points, k + 2, x + kStep, y);
}

}  // namespace

const ExchangeTraits& TraitsOf(ExchangeKind kind) { return kind == ExchangeKind::kNear ? kNear : kFar; }

bool IsExchangeRectAccepted(ExchangeKind kind, const XK::CFX_RectF& rect, float lineWidth) {
    const ExchangeTraits& traits = TraitsOf(kind);
    return rect.width > traits.widthPerLine * lineWidth + traits.widthExtra + kLimitMargin &&
           rect.height > kMinHeight + kLimitMargin;
}

// A rectangle 60 wide from x = 0 puts the near verticals at 0, 30 and 60, and the far ones at 0,
// 20, 40 and 60.
std::vector<QPointF> ExchangePoints(ExchangeKind kind, const XK::CFX_RectF& r) {
    const float x = r.left, y = r.top, w = r.width, h = r.height;
    if (kind == ExchangeKind::kNear) {
        const float t = w * 0.5f;
        return {{x, y}, {x, y + h}, {x + t, y + h}, {x + t, y}, {x + w, y}, {x + w, y + h}};
    }
    const float t = w / 3.0f;
    return {{x, y},         {x, y + h},          {x + t, y + h}, {x + t, y},
            {x + 2 * t, y}, {x + 2 * t, y + h}, {x + w, y + h}, {x + w, y}};
}

std::vector<QPoint> ExchangePreviewPoints(ExchangeKind kind, const QRect& d) {
    const int left = d.left(), top = d.top(), right = d.right(), bottom = d.bottom();
    // QRect's right() is left + width - 1, hence the + 1. The division drops the remainder, and
    // the last vertical uses right itself: 100 pixels in three panels give 0, 33, 66 and 99.
    const int t = (right - left + 1) / TraitsOf(kind).panels;
    if (kind == ExchangeKind::kNear)
        return {{left, top}, {left, bottom}, {left + t, bottom}, {left + t, top}, {right, top}, {right, bottom}};
    return {{left, top},         {left, bottom},          {left + t, bottom}, {left + t, top},
            {left + 2 * t, top}, {left + 2 * t, bottom}, {right, bottom},    {right, top}};
}

XK::CPathData* NewExchangePath(ExchangeKind kind, const XK::CFX_RectF& rect) {
    XK::CPathData* path = XK::CPathData::Create();
    const std::vector<QPointF> points = ExchangePoints(kind, rect);
    for (size_t i = 0; i < points.size(); ++i) {
        const float px = static_cast<float>(points[i].x()), py = static_cast<float>(points[i].y());
        if (i == 0)
            path->MoveTo(px, py);
        else
            path->LineTo(px, py);
    }
    return path;
}

// Each flag belongs to the point that ends a segment, so point 0 gets no handle. Handle numbers
// match segment numbers only while no later point is skipped.
std::vector<QPoint> ExchangeHandleCentres(const std::vector<QPointF>& points, const std::vector<bool>& lineTo) {
    std::vector<QPoint> out;
    for (size_t i = 1; i < points.size() && i < lineTo.size(); ++i) {
        if (!lineTo[i]) continue;
        const QPointF m = (points[i] + points[i - 1]) / 2.0;
        out.emplace_back(static_cast<int>(m.x()), static_cast<int>(m.y()));
    }
    return out;
}

// The target is a square of 7 by 7 pixels. Numbers start at 1 so that 0 can mean no handle; where
// squares overlap, the first wins.
int ExchangeHandleAt(const std::vector<QPoint>& centres, const QPoint& p) {
    for (size_t i = 0; i < centres.size(); ++i) {
        const QPoint& c = centres[i];
        if (p.x() >= c.x() - 3 && p.x() <= c.x() + 3 && p.y() >= c.y() - 3 && p.y() <= c.y() + 3)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// Leaves 3 for each vertical still to fit on a side, plus half the line width. In a box from 0 to
// 60 with line width 1, k = 1 stops at 53.5, cut to 53. Row handles (even k) pass freely.
QPointF ConstrainNearHandle(int k, const QPointF& point, const XK::CFX_RectF& box, float lineWidth) {
    const float m = lineWidth / 2, left = box.left, right = box.right();
    float high = 0, low = 0;
    switch (k) {
        case 1: high = right - (m + 6); return Limit(point, &high, nullptr);
        case 3: high = right - (m + 3); low = left + (m + 3); return Limit(point, &high, &low);
        case 5: low = left + (m + 6); return Limit(point, nullptr, &low);
        default: return point;
    }
}

// The same scheme with one more vertical: k = 1 must leave room for three to its right, k = 3 for
// two to the right and one to the left.
QPointF ConstrainFarHandle(int k, const QPointF& point, const XK::CFX_RectF& box, float lineWidth) {
    const float m = lineWidth / 2, left = box.left, right = box.right();
    float high = 0, low = 0;
    switch (k) {
        case 1: high = right - (m + 9); return Limit(point, &high, nullptr);
        case 3: high = right - (m + 6); low = left + (m + 3); return Limit(point, &high, &low);
        case 5: high = right - (m + 3); low = left + (m + 6); return Limit(point, &high, &low);
        case 7: low = left + (m + 9); return Limit(point, nullptr, &low);
        default: return point;
    }
}

QPointF ConstrainExchangeHandle(ExchangeKind kind, int k, const QPointF& point, const XK::CFX_RectF& box,
                                float lineWidth) {
    return kind == ExchangeKind::kNear ? ConstrainNearHandle(k, point, box, lineWidth)
                                       : ConstrainFarHandle(k, point, box, lineWidth);
}

void ResizeExchangeSegment(XK::CPathData* path, int k, float x, float y) {
    if (!path || path->GetPointCount() < 6) return;
    // Works on a copy; the path changes only in the last loop, after every point has its new
    // place.
    std::vector<XK::CPathPoint> points = path->GetPoints();
    const int count = static_cast<int>(points.size());
    if (k < 1 || k >= count || k > 7) return;
    if (k % 2 == 1) {
        MoveVertical(points, k, x, y);
    } else {
        const bool top = k % 4 == 0;
        // Points 0 and 1 stand for the top and bottom rows, which may not come closer than 3. With
        // rows at 10 and 30, dragging the top to 29 stops at 27.
        const float row = top ? std::min(y, points[1].y - kStep) : std::max(y, points[0].y + kStep);
        // The whole row moves, not just the dragged piece, so the verticals stay equally tall.
        for (size_t i = 0; i < points.size(); ++i)
            if (IsTopRow(i) == top) points[i].y = row;
    }
    for (size_t i = 0; i < points.size(); ++i) path->SetPoint(points[i], i);
}
