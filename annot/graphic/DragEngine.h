// The gesture rules of the drawing tools that drag from one point to
// another (rectangle, ellipse, line, arrow), without widget, view or
// document: a press on the page starts the drag; each move puts its end,
// clamped into the page, constrained while the handler says so (Shift):
//   - rectangle: the box squared (SquareBoxEnd);
//   - ellipse: the box made a circle of the smaller side, counted from the
//     start with the end pixel included;
//   - line and arrow: the direction snapped to 45 degrees (SnapTo45; the
//     line truncates the sum, the arrow each offset), an end that leaves
//     the page brought back to where the segment crosses its edge.
// The release answers "new annotation" for a rectangle, line or arrow
// dragged more than 2 pixels, an ellipse whose page box is more than 2 mm
// wide and at least 2 mm high, "drop" for a shorter drag and "none"
// without one. The answer's box or segment is in page millimetres.
//
// Points come as view pixels of a page (ToolPage). Not thread-safe; the
// tool's thread only.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>

#include "annot/ToolPage.h"
#include "ofd/pdfext/CFX_RectF.h"

class DragEngine {
public:
    enum class Shape { kRectangle, kEllipse, kLine, kArrow };
    enum class Action { kNone, kNewAnnot, kDrop };

    struct Answer {
        Action action = Action::kNone;
        // Rectangle and ellipse: the normalised box.
        XK::CFX_RectF box;
        // Line and arrow: from start to end.
        QPointF start;
        QPointF end;
    };

    explicit DragEngine(Shape shape) : m_shape(shape) {}

    // A press: whether it lay on the page (and the drag started there).
    bool Press(const ToolPage& page, const QPoint& pixel);
    // A move while dragging, on the press's page; whether the end moved.
    bool Move(const ToolPage& page, const QPoint& pixel, bool constrain);
    // The release on the press's page: the drag ends.
    Answer Release(const ToolPage& page);
    // Not dragging (the points kept).
    void Cancel() { m_dragging = false; }
    // Not dragging, the points back to (0, 0), no box.
    void Reset();

    bool IsDragging() const { return m_dragging; }
    QPoint Start() const { return m_start; }
    QPoint End() const { return m_end; }
    // The ellipse's box in pixels as dragged (not normalised); empty
    // before its first move.
    QRect Box() const { return m_box; }
    // The dragged shape's normalised page box (rectangle: start to end,
    // ellipse: its box).
    XK::CFX_RectF PageBox(const ToolPage& page) const;
    // The distance from start to end in pixels.
    double Length() const;

private:
    Shape m_shape;
    bool m_dragging = false;
    QPoint m_start;
    QPoint m_end;
    QRect m_box{QPoint(0, 0), QPoint(-1, -1)};
};
