// Geometry helpers of path outlines: elliptical arcs in endpoint form turned
// into cubic Bezier curves, and the distance of a point from a line.
// Free of shared state; safe on any thread.
#pragma once

#include <vector>

#include "ofd/pdfext/CFX_PointF.h"

namespace XK {

// Appends the arc from (x1, y1) to (x2, y2) of the ellipse with radii rx, ry
// whose x axis is turned by rotation degrees, chosen by the large-arc and
// sweep flags (the endpoint form of SVG and of the OFD "A" command), as
// cubic curves of at most a quarter turn each: three points per curve
// (first control point, second control point, end). Radii too small for the
// chord are scaled up until the chord fits. Returns the list's size.
//  - |rx| or |ry| below 0.001: only (x2, y2) is appended (a straight line);
//  - end point equal to the start point, or non-finite input: nothing.
int AppendArcAsBeziers(std::vector<CFX_PointF>& points, float x1, float y1, float x2, float y2,
                       float rx, float ry, float rotation, bool large, bool sweep);

// Appends the three points of the cubic curve that follows the ellipse
// centred at (cx, cy) from angle thetaA to thetaB (radians, in the ellipse's
// own axes).
void AppendArcSegment(std::vector<CFX_PointF>& points, float cx, float cy, float thetaA, float thetaB,
                      float rx, float ry, float rotation);

// Whether (px, py) lies closer than tolerance to the infinite line through
// (x1, y1) and (x2, y2). A line that is vertical or horizontal within 0.0001
// is measured along x or y only.
bool PointNearLine(float x1, float y1, float x2, float y2, float px, float py, float tolerance);

}  // namespace XK
