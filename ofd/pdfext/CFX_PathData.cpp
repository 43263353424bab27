/*
 * Builds, edits and measures a list of flagged points. Mapping by a matrix changes coordinates
 * only, so flags and order survive it. Both bounding boxes come from one scan of the stored
 * points, which the stroke version then widens.
 */
#include "ofd/pdfext/CFX_PathData.h"

#include <algorithm>
#include <cmath>

namespace XK {

CFX_PathData CFX_PathData::FromRect(const CFX_RectF& rect) {
    CFX_PathData path;
    // The fifth point repeats the first and carries flag 3: left 10, top 20, width 30, height 40
    // runs (10,20), (40,20), (40,60), (10,60), (10,20).
    path.m_points = {{rect.left, rect.top, kMoveTo},
                     {rect.right(), rect.top, kLineTo},
                     {rect.right(), rect.bottom(), kLineTo},
                     {rect.left, rect.bottom(), kLineTo},
                     {rect.left, rect.top, kLineTo | kCloseFigure}};
    return path;
}

void CFX_PathData::SetPoint(size_t index, float x, float y, int flag) {
    if (index >= m_points.size()) return;
    m_points[index] = {x, y, flag};
}

void CFX_PathData::Append(const CFX_PathData& other, const CFX_Matrix* matrix) {
    m_points.reserve(m_points.size() + other.m_points.size());
    for (const Point& point : other.m_points) {
        Point copy = point;
        if (matrix) matrix->TransformPoint(copy.x, copy.y);
        m_points.push_back(copy);
    }
}

void CFX_PathData::Transform(const CFX_Matrix& matrix) {
    for (Point& point : m_points) matrix.TransformPoint(point.x, point.y);
}

CFX_FloatRect CFX_PathData::GetBoundingBox() const {
    if (m_points.empty()) return {};
    // Seeded from a real point, since zeros would pull the origin into the box. Here top is the
    // largest y, unlike in CFX_RectF.
    CFX_FloatRect box{m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
    for (const Point& point : m_points) {
        box.left = std::min(box.left, point.x);
        box.right = std::max(box.right, point.x);
        box.bottom = std::min(box.bottom, point.y);
        box.top = std::max(box.top, point.y);
    }
    return box;
}

CFX_FloatRect CFX_PathData::GetBoundingBox(float lineWidth, float miterLimit) const {
    CFX_FloatRect box = GetBoundingBox();
    if (m_points.empty()) return box;
    // A miter reaches at most miterLimit half-widths from its vertex; a
    // square cap's corner sqrt(2) half-widths from the end point.
    const float reach = std::fabs(lineWidth) * 0.5f * std::max(miterLimit, 1.4142136f);
    // An infinite or NaN reach leaves the box of the bare points.
    if (std::isfinite(reach)) box.Inflate(reach, reach);
    return box;
}

}  // namespace XK
