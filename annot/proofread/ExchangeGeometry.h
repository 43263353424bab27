// The geometry of the exchange marks, without widget, view or document:
// the meander of a near exchange (two panels, 6 points, 5 segments) and of
// a far exchange (three panels, 8 points, 7 segments) made from a page
// rectangle, the size a dragged rectangle needs, the handles in the middle
// of the segments, the limits of a dragged vertical segment and the move
// of one segment.
//
// Page units are millimetres with y growing downwards. Segment k (1-based)
// runs from point k-1 to point k; odd segments are vertical, even ones lie
// on the top row (points 0, 3, 4, 7) or the bottom row (1, 2, 5, 6). Every
// function reads only the points a path has.
#pragma once

#include <vector>

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include "ofd/pdfext/CFX_RectF.h"

namespace XK {
class CPathData;
}

enum class ExchangeKind { kNear, kFar };

struct ExchangeTraits {
    ExchangeKind kind;
    const char* subtype;
    const char* toolName;
    int panels;
    int points;
    int segments;
    // A rectangle is accepted when its width exceeds widthPerLine x the line
    // width + widthExtra, and its height 5 mm.
    float widthPerLine;
    float widthExtra;
};

const ExchangeTraits& TraitsOf(ExchangeKind kind);

// Strictly wider and higher than the kind's limits (a margin of 0.0001 mm
// keeps a rectangle exactly at a limit refused whatever the float noise).
bool IsExchangeRectAccepted(ExchangeKind kind, const XK::CFX_RectF& rect, float lineWidth);

// The meander over the rectangle, in path order: near (x, y), (x, y + h),
// (x + t, y + h), (x + t, y), (x + w, y), (x + w, y + h) with t = w / 2; far
// (x, y), (x, y + h), (x + t, y + h), (x + t, y), (x + 2t, y), (x + 2t,
// y + h), (x + w, y + h), (x + w, y) with t = w / 3.
std::vector<QPointF> ExchangePoints(ExchangeKind kind, const XK::CFX_RectF& rect);
// The same over a device rectangle (inclusive right and bottom), the inner
// verticals at left + t, left + 2t with t = (right - left + 1) / panels in
// integer division: the tool's preview.
std::vector<QPoint> ExchangePreviewPoints(ExchangeKind kind, const QRect& device);
// The meander as a new open path (a move, then lines), owned by the caller.
XK::CPathData* NewExchangePath(ExchangeKind kind, const XK::CFX_RectF& rect);

// The handle of every line record: the midpoint of it and the point before,
// each coordinate truncated; in path order (handle k at index k - 1).
std::vector<QPoint> ExchangeHandleCentres(const std::vector<QPointF>& devicePoints, const std::vector<bool>& lineTo);
// The first handle whose square (centre ± 3, edges included) holds the
// point, numbered from 1; 0 when none does.
int ExchangeHandleAt(const std::vector<QPoint>& centres, const QPoint& point);

// The point with its x limited for the vertical segment k inside the page's
// visible box, half the line width (m) and the 3 mm steps of the kind kept
// to the page edges (near 1: x <= R - (m + 6); 3: R - (m + 3) >= x >= L +
// (m + 3); 5: x >= L + (m + 6); far 1: x <= R - (m + 9); 3: R - (m + 6)
// >= x >= L + (m + 3); 5: R - (m + 3) >= x >= L + (m + 6); 7: x >= L +
// (m + 9)). A limited x is truncated to an integer; other handles pass.
QPointF ConstrainNearHandle(int k, const QPointF& point, const XK::CFX_RectF& pageBox, float lineWidth);
QPointF ConstrainFarHandle(int k, const QPointF& point, const XK::CFX_RectF& pageBox, float lineWidth);
QPointF ConstrainExchangeHandle(ExchangeKind kind, int k, const QPointF& point, const XK::CFX_RectF& pageBox,
                                float lineWidth);

// Moves segment k of an exchange path (at least 6 points, 1 <= k < point
// count) in place: a vertical one to x, pushing its vertical neighbours so
// that 3 mm stay between them; a horizontal one with its whole row to y,
// kept 3 mm from the other row. Any other call changes nothing.
void ResizeExchangeSegment(XK::CPathData* path, int k, float x, float y);
