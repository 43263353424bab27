// The selection look of box-shaped annotations, shared by their handlers:
// the frame with its eight 7 x 7-pixel handle squares, the handle under a
// point, the hit test of a box with its handles and the cursor of a handle.
//
// Handles are numbered from the top-left corner down the left side, along
// the bottom, up the right side and back along the top: 1 (left, top),
// 2 (left, middle), 3 (left, bottom), 4 (middle, bottom), 5 (right,
// bottom), 6 (right, middle), 7 (right, top), 8 (middle, top); a middle is
// the integer mean of two edges. Device rectangles have inclusive right and
// bottom edges. GUI thread only.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>

#include "ofd/pdfext/CFX_RectF.h"

class IQD_PageView;
class QPainter;

// The frame colour, RGB (120, 160, 185).
QColor SelectionFrameColor();

// The point of handle code (1-8) on the rectangle; (0, 0) for other codes.
QPoint HandlePoint(const QRect& rect, int code);

// The rectangle's outline and its eight handle squares, filled with the
// frame colour when current, white otherwise; the painter's state is kept.
// With ellipse, the inscribed ellipse and only the four edge-middle
// handles.
void DrawSelectionFrame(QPainter* painter, const QRect& rect, bool current, bool ellipse = false);

// The handle whose square (its point ± 3 pixels) holds the point; the
// highest code where squares overlap; 0 when none does.
int GetResizeHandleAt(const QRect& rect, const QPoint& point);

// The rectangle with the edges of handle code moved to the point (a corner
// moves both of its edges, an edge middle its edge), not normalised.
QRect MoveHandleEdges(QRect rect, int handle, const QPoint& point);
// MoveHandleEdges, normalised (QRect::normalized).
QRect ResizeRectByHandle(QRect rect, int handle, const QPoint& point);

// Whether the device point, mapped to the page, lies inside box (left and
// top edges in, right and bottom out), or in a handle square of box's
// device rectangle.
bool HitTestBoxWithHandles(IQD_PageView* view, const XK::CFX_RectF& box, const QPoint& point);

// The page widget's cursor for a handle: 1 and 5 falling diagonal, 2 and 6
// horizontal, 3 and 7 rising diagonal, 4 and 8 vertical, else the arrow.
void SetHandleCursor(int handle, IQD_PageView* view);
