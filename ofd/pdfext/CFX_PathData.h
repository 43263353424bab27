// A flattened-command path: a list of points, each with a flag that says
// what the point does. The flag values are those PDF renderers use:
//   6 move-to, 2 line-to, 4 the first control point of a cubic Bezier curve
//   (the second control point and the end point follow with flag 0), and
//   1 added to any of them when the point closes the figure (3 = line-to and
//   close, 1 = the end point of a curve that closes).
// The path is a plain value owned by whoever holds it; it has no MuPDF
// type in it (ofd/pdfext/FzPathConversion.h converts it for MuPDF).
#pragma once

#include <cstddef>
#include <vector>

#include "ofd/pdfext/CFX_FloatRect.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PointF.h"
#include "ofd/pdfext/CFX_RectF.h"

namespace XK {

class CFX_PathData {
public:
    static constexpr int kCloseFigure = 1;
    static constexpr int kLineTo = 2;
    static constexpr int kBezierTo = 4;
    static constexpr int kMoveTo = 6;
    static constexpr int kTypeMask = 6;

    // The rectangle as a closed figure: a move to its top left corner
    // (left, top), lines to the other three corners in turn and a line back
    // that closes it.
    static CFX_PathData FromRect(const CFX_RectF& rect);

    struct Point {
        float x = 0.0f;
        float y = 0.0f;
        int flag = 0;

        int Type() const { return flag & kTypeMask; }
        bool ClosesFigure() const { return (flag & kCloseFigure) != 0; }
    };

    size_t GetPointCount() const { return m_points.size(); }
    bool IsEmpty() const { return m_points.empty(); }
    const std::vector<Point>& GetPoints() const { return m_points; }
    // The point at index; index must be below GetPointCount().
    const Point& GetPoint(size_t index) const { return m_points[index]; }

    // Grows the list by count points (0, 0, flag 0), to be filled with SetPoint.
    void AddPointCount(size_t count) { m_points.resize(m_points.size() + count); }
    // Nothing for an index at or past the end.
    void SetPoint(size_t index, float x, float y, int flag);
    void AppendPoint(float x, float y, int flag) { m_points.push_back({x, y, flag}); }
    void AppendPoint(const CFX_PointF& point, int flag) { AppendPoint(point.x, point.y, flag); }
    // Appends the other path's points, mapped by the matrix when one is given.
    void Append(const CFX_PathData& other, const CFX_Matrix* matrix);
    void Transform(const CFX_Matrix& matrix);
    void Clear() { m_points.clear(); }
    void Reserve(size_t count) { m_points.reserve(count); }

    // The box of all points, control points included; all zeros when empty.
    CFX_FloatRect GetBoundingBox() const;
    // The box of the points grown so that the stroke of the given width fits
    // in it whatever its joins and caps: by half the width times the larger
    // of the miter limit and sqrt(2) (a square cap's corner). It may be
    // larger than the stroke, never smaller.
    CFX_FloatRect GetBoundingBox(float lineWidth, float miterLimit) const;

private:
    std::vector<Point> m_points;
};

}  // namespace XK
