// The plain geometry of the drawing annotations and their tools: distance of
// a point to a line, interpolation on a line, where a segment leaves a
// rectangle, vector length and angle, the barbs of an arrow head, elliptical
// arcs as cubic Béziers, the scalloped outline of a cloud around a polygon,
// point-in-polygon and point-in-ellipse tests, the frame handles of a box,
// the 45-degree snap and the squaring of a dragged box, the scaling of path
// points by a frame handle, and the Vertices text of a polygon.
//
// No state, no document, no widget: page points are OFD millimetres, device
// points integer display-view pixels (rectangles with inclusive right and
// bottom edges). Nothing here ever produces a non-finite number from finite
// input: zero-length arrows, arc pieces and cloud samples are skipped.
#pragma once

#include <string>
#include <vector>

#include <QPoint>
#include <QPointF>
#include <QRect>

#include "ofd/page/CPathPoint.h"
#include "ofd/pdfext/CFX_RectF.h"

namespace XK {
class CPathData;
}

// The distance of (px, py) to the infinite line through the two points is
// below tolerance (strictly). Axis-parallel lines (within 0.0001) measure
// the plain horizontal or vertical distance.
bool IsPointNearLine(float x1, float y1, float x2, float y2, float px, float py, float tolerance);

// y on the line through (x1, y1), (x2, y2) at x, and x at y.
float LineYAtX(int x1, int y1, int x2, int y2, float x);
float LineXAtY(int x1, int y1, int x2, int y2, float y);

// Where the segment from a (inside rect) to b (outside) leaves rect, by the
// first of five edge cases that applies (top and bottom only where the crossing
// lies on that edge), truncated to integers; out is left
// as the caller set it when none applies.
void ClipSegmentEndToRect(const QRect& rect, const QPoint& a, const QPoint& b, QPoint& out);

float VectorLength(float x, float y);
// acos(x / length) in radians, 0 to pi; 0 for the zero vector.
float VectorAngle(float x, float y);

// The two barb ends of an open arrow head with its tip at (x2, y2), the
// tail at (x1, y1): barbs at 18 degrees to the shaft, (w + penWidth) × 2
// long, w = trunc(scale × 10) (scale below 0.8 counts as 1), or
// trunc(length / 2) for an arrow no longer than w. False, the barbs left
// alone, for an arrow of zero length (no direction to point the head in).
bool ArrowHeadPoints(float x1, float y1, float x2, float y2, float scale, float penWidth, QPointF& barb1,
                     QPointF& barb2);
bool ArrowHeadPoints(const QPoint& start, const QPoint& end, float scale, float penWidth, QPointF& barb1,
                     QPointF& barb2);

// A box by its edges.
struct EdgeBox {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// Appends the arc of the ellipse inscribed in box from angle start to end
// (radians, y downwards) as cubic Béziers of at most a quarter turn, ending
// on the quarter boundaries, with a move to the start point first when
// moveFirst. Nothing (and a zero box) for a degenerate box or a span of
// 0.0001 or less. Answers the box of the start point and every control and
// end point appended.
EdgeBox AppendEllipticArc(XK::CPathData* path, const EdgeBox& box, float& start, float& end, bool moveFirst);

// Appends the cloud outline around the closed polygon of the vertices: 8
// samples per vertex spread evenly along the perimeter, on each a forward
// arc of radius 0.625 × the largest sample spacing and a short backward arc
// on its neighbour. Nothing for fewer than two vertices; samples that fall
// on their neighbours are skipped. The caller closes the path.
void AppendCloudPath(std::vector<QPointF> vertices, XK::CPathData* path);

// The rubber cloud of page points: one arc per sample, each its start point
// followed by groups of three cubic points. Empty for one point or none.
// When maxAcosArgument is given it receives the largest argument given to
// arccos for the arc ends (at most 0.8 by the choice of radius).
std::vector<std::vector<QPointF>> ComputeCloudArcPoints(const std::vector<QPointF>& points,
                                                        float* maxAcosArgument = nullptr);

// Crossing-number test over the points of a path as a closed polygon (the
// close record counts as a point); false for 2 points or fewer.
bool IsPointInPolygon(float x, float y, const std::vector<XK::CPathPoint>& points);

// Inside the ellipse inscribed in the box (x, y, width, height): false
// outside the box, edges included in the box test, strict inside the curve.
bool IsPointInEllipse(float px, float py, const XK::CFX_RectF& box);

// The frame handle 1-8 whose 7 × 7 square (its point ± 3, edges included)
// holds the point, tested in order 1 (left, top), 2 (left, middle),
// 3 (left, bottom), 4 (middle, bottom), 5 (right, bottom), 6 (right,
// middle), 7 (right, top), 8 (middle, top); the first wins; 0 for none.
int HitResizeHandle(int left, int top, int right, int bottom, const QPoint& point);
// The ellipse's four handles: 1 (left, middle), 2 (middle, bottom),
// 3 (right, middle), 4 (middle, top); the first wins; 0 for none.
int HitEllipseHandle(int left, int top, int right, int bottom, const QPoint& point);
// The cursor code of a frame handle: 1 and 5 → 7, 3 and 7 → 5, 2 and 6 → 8,
// 4 and 8 → 6, none → 1 (arrow).
int ResizeHandleCursor(int handle);

// The octant index k of a direction angle (radians): the nearest multiple
// of 45 degrees, an exact half going to the smaller one.
int SnapOctant(double angle);
// end moved onto the nearest 45-degree direction from start at the same
// length, once |dx| or |dy| exceeds 2 pixels; the line tool truncates the
// sum (truncateSum), the arrow tool each offset.
QPoint SnapTo45(const QPoint& start, const QPoint& end, bool truncateSum);
// The rectangle tool's square: current moved so that the box from start is
// square with the smaller inclusive side; unchanged when that side is 0.
QPoint SquareBoxEnd(const QPoint& start, const QPoint& current);

// The points of a path scaled from box old to box new by frame handle
// (1-8), the handle first turned by quarterTurns (view rotation plus page
// Rotate, in quarter turns): the edges the handle moves follow the new box,
// the opposite ones stay. A width or height below 0.0001 scales by 1.
void ScalePathPoints(std::vector<XK::CPathPoint>& points, int handle, int quarterTurns, const XK::CFX_RectF& old,
                     const XK::CFX_RectF& next);

// Numbers in the Vertices text, without the locale: "%f %f " per point
// (fixed, six decimals), or six significant digits ("%g") per number.
std::wstring FixedVerticesText(const std::vector<QPointF>& points);
std::wstring GeneralVerticesText(const std::vector<QPointF>& points);
// The numbers of a Vertices text split at blanks, in pairs; an unpaired
// last number and what does not read as a number are dropped.
std::vector<QPointF> ParseVerticesText(const std::wstring& text);
