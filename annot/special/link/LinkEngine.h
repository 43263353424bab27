// The link tool's gesture rules, without widget, view or document: a press
// on the page of a document that may be drawn on starts a drag; each move
// puts its end, clamped into the press's page; the release answers "new
// annotation" (the handler asks which link in its dialog) for a drag
// longer than 10 pixels from start to end, else "drop" (the drag forgotten,
// its points back to (0, 0)). After "new annotation" the drag stays under
// way (the band still shown while the dialog is open) until the handler
// makes the link (Reset) or the dialog is refused (Cancel). The link's box
// is the band's page box, read through the page when the link is made.
//
// Points come as view pixels of a page (ToolPage). Not thread-safe; the
// tool's thread only.
#pragma once

#include <QPoint>
#include <QRect>

#include "annot/ToolPage.h"
#include "ofd/pdfext/CFX_RectF.h"

class LinkEngine {
public:
    enum class Action { kNewAnnot, kDrop };

    // The drag of at most this many pixels makes no link.
    static constexpr double kMinLength = 10;

    // A press: whether the drag started (on the page, canDraw said by the
    // handler from the document's permissions).
    bool Press(const ToolPage& page, const QPoint& pixel, bool canDraw);
    // A move while dragging: the end clamped into the press's page;
    // whether the drag is under way.
    bool Move(const ToolPage& page, const QPoint& pixel);
    // The release: "drop" without a drag, without the press's page or for
    // a short one; else "new annotation".
    Action Release(const ToolPage& page);
    // Not dragging (the points kept: the dialog refused).
    void Cancel() { m_dragging = false; }
    // Not dragging, the points back to (0, 0).
    void Reset();

    bool IsDragging() const { return m_dragging; }
    QPoint Start() const { return m_start; }
    QPoint End() const { return m_end; }
    // The band from start to end, normalised, in view pixels.
    QRect Band() const;
    // The band's page box (inclusive right and bottom pixels).
    XK::CFX_RectF PageBox(const ToolPage& page) const;
    // The distance from start to end in pixels.
    double Length() const;

private:
    bool m_dragging = false;
    QPoint m_start;
    QPoint m_end;
};
