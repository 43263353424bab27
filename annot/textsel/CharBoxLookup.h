// The character under a point: the text tools start a selection in reading
// flow from it, a double click takes it alone, and the proof-reading tools
// anchor their marks on it or on the insertion position beside it.
//
// Boxes are page rectangles (x, y, width, height) in the page view's page
// space; a box holds a point when x <= px < x + width and y <= py <
// y + height, so two touching boxes never both hold it. GUI thread only.
#pragma once

#include <vector>

#include <QPoint>
#include <QPointF>

#include "ofd/pdfext/CFX_RectF.h"

class IQD_PageView;

// The first of boxes, in their order, that holds the point.
bool FindCharBoxAtPoint(const std::vector<XK::CFX_RectF>& boxes, const QPointF& point, XK::CFX_RectF& out);
// The first character box of the page view (GetObjectRects) holding the
// device point mapped to the page; false for none or no page view.
bool FindCharBoxAtPoint(IQD_PageView* view, const QPoint& device, XK::CFX_RectF& out);
// The box whose right edge is the insertion position at the point: the
// character under the point, or that character moved one width to the left
// when the point lies in its left half or when an earlier box, widened to
// 1.3 times its width, also holds the point and overlaps the character.
// All zero when no box holds the point.
XK::CFX_RectF FindInsertBoxAtPoint(const std::vector<XK::CFX_RectF>& boxes, const QPointF& point);
// The same over the page view's character boxes at the device point.
XK::CFX_RectF FindInsertBoxAtPoint(IQD_PageView* view, const QPoint& device);
// Whether the half-open rectangle holds the point.
bool BoxHoldsPoint(const XK::CFX_RectF& box, const QPointF& point);
