// The shapes of the proof-reading marks made from text: free functions over
// page millimetres (y down), line rectangles or a character box in, new
// XK::CPathData out (owned by the caller), so that every formula runs
// without a window. Angles are measured from +x towards the top of the
// page: a direction at angle a is (cos a, -sin a).
//
// The marks and their parts:
//   change font  the outline of the lines and a symbol of two letter Ts
//                beside its upper right corner;
//   delete       the outline and a tail of three arcs, two with a loop;
//   note         the outline and a short curve ending in three circles;
//   replace      a strike line through every line and a caret after the
//                last;
//   insert       a caret with a stem at the insertion position;
//   space        a V (increase) or an inverted V (reduce) above it;
//   move         a bracket on a rectangle, open to the left (forward) or
//                to the right (back);
//   transfer     the outline of the selected lines (to) and a caret (from).
// Widget-free; any thread.
#pragma once

#include <vector>

#include <QPointF>

#include "ofd/pdfext/CFX_RectF.h"

namespace XK {
class CPathData;
}

// The first point (close records skipped) with the largest x - y: the
// outline's upper right corner. False for a path without points.
bool OutlineCorner(const XK::CPathData* outline, QPointF& corner);

// The path's point box grown by 5 mm on every side (InflatedPathBounds and
// one more millimetre): the box a mark's part is placed in.
XK::CFX_RectF MarkPartBox(const XK::CPathData* path);
// The smallest rectangle holding both.
XK::CFX_RectF UniteRects(const XK::CFX_RectF& a, const XK::CFX_RectF& b);
// The rectangle grown by margin on every side.
XK::CFX_RectF GrowRect(const XK::CFX_RectF& r, float margin);

// The double-T symbol from the outline's corner P: the large T's bar from
// (P.x + 1, P.y) to (P.x + 4, P.y) and its stem down 3.5 mm from
// P.x + 2.5, the small T's bar at P.y + 1.05 from P.x + 3.1 to P.x + 5.1
// with ticks down 0.6125 mm, its stem at P.x + 4.1 down to P.y + 3.5. Four
// open strokes; empty for an outline without points.
XK::CPathData* BuildChangeFontSymbol(const XK::CPathData* outline);

// A cubic from p0 to p1 whose control points lie l0 from p0 at angle a0
// and l1 from p1 at angle a1; a move to p0 first when moveFirst.
void AppendAngledBezier(XK::CPathData* path, const QPointF& p0, const QPointF& p1, double a0, double a1, double l0,
                        double l1, bool moveFirst);
// The delete tail from the outline's corner q: 18 mm at 0.2 rad upwards in
// three arcs of 6 mm, the first two followed by a loop.
XK::CPathData* BuildDeleteTail(const XK::CPathData* outline);
// The note tail from the corner q: a quadratic to E = q + 4 (cos 0.5,
// -sin 0.5) and three circles of 1.4 mm from E, 0.7 mm apart.
XK::CPathData* BuildNoteTail(const XK::CPathData* outline);

// The caret whose apex is at the right edge of the box (x, y, w, h), 5/3 mm
// above its bottom: box = (x + w - 1.25, y + h - 5/3, 2.5, 3.5), two open
// strokes at 0.1, 0.5 and 0.9 of its width and 0.7 of its height.
XK::CPathData* BuildCaret(const XK::CFX_RectF& charBox, XK::CFX_RectF& caretBox);
// The insert mark at the insertion box: the caret and a stem from its apex
// up by half the box's height; boundary = (X0, Y0 - h/2, 2.5, 3.5 + h/2).
XK::CPathData* BuildInsertMark(const XK::CFX_RectF& charBox, XK::CFX_RectF& boundary);
// The space mark at the insertion box: a V 3 x 3.5 mm above the line
// (X0 = x + w - 1.25, Y0 = y - 3), its point down (increase) or up.
XK::CPathData* BuildSpaceMark(bool increase, const XK::CFX_RectF& charBox, XK::CFX_RectF& boundary);
// The strike line through a line box, lineWidth above its middle's
// centre: (x, y + (h - lineWidth) / 2) to (x + w, the same y).
XK::CPathData* BuildStrikeLine(const XK::CFX_RectF& line, float lineWidth);
// The move bracket on the rectangle: top, far side and bottom, with strokes
// of half its height outwards from the open side's corners; boundary = the
// point box grown by 3 mm.
XK::CPathData* BuildMoveMark(bool forward, const XK::CFX_RectF& rect, XK::CFX_RectF& boundary);
