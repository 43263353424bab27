// The exchange tools' drag, without widget, view or document: a press on
// the page starts it; every move puts the end, clamped into the page, and
// answers the meander to preview in view pixels while the dragged
// rectangle is large enough; the release answers the page rectangle of a
// new mark ("new mark"), or "drop" for a rectangle at or below the kind's
// limits. The rectangle runs from the press to the last move's point.
//
// Points come as view pixels of a page (ToolPage), rectangles are answered
// in page millimetres. Not thread-safe; the tool's thread only.
#pragma once

#include <vector>

#include <QPoint>
#include <QRect>

#include "annot/ToolPage.h"
#include "annot/proofread/ExchangeGeometry.h"
#include "ofd/pdfext/CFX_RectF.h"

class ExchangeEngine {
public:
    enum class Action { kNone, kNewMark, kDrop };

    struct Answer {
        Action action = Action::kNone;
        // The dragged rectangle (page millimetres) the mark spans.
        XK::CFX_RectF box;
    };

    explicit ExchangeEngine(ExchangeKind kind) : m_kind(kind) {}

    // A press: whether it lay on the page (and the drag started there).
    bool Press(const ToolPage& page, const QPoint& pixel);
    // A move while dragging, over the press's page; the preview's points
    // (empty while the rectangle is too small or no drag runs).
    std::vector<QPoint> Move(const ToolPage& page, const QPoint& pixel, float lineWidth);
    // The release: the drag ends.
    Answer Release(const ToolPage& page, float lineWidth);
    // Not dragging, the points kept.
    void Cancel() { m_dragging = false; }

    bool IsDragging() const { return m_dragging; }
    ExchangeKind Kind() const { return m_kind; }
    QPoint Start() const { return m_start; }
    QPoint End() const { return m_end; }
    // The normalised pixel rectangle from the press to the end.
    QRect PixelBox() const { return QRect(m_start, m_end).normalized(); }
    // Its page rectangle.
    XK::CFX_RectF PageBox(const ToolPage& page) const { return page.ToPage(PixelBox()); }

private:
    ExchangeKind m_kind;
    bool m_dragging = false;
    QPoint m_start;
    QPoint m_end;
};
