// The text box tool's drag, without widget, view or document: a press on
// the page of a document that may be drawn on starts it (a press in the
// box being edited is the editor's, and the handler asks first); each move
// puts its end, clamped into the press's page; the band shows, and the
// release answers "new annotation" with its frame, once the dragged box is
// at least 20 x 15 mm, else "drop". The frame is the band's page box with
// its extents made positive. The handler resets the drag once it applied
// the answer (the new box opened in the editor).
//
// Points come as view pixels of a page (ToolPage); the frame is in page
// millimetres. Not thread-safe; the tool's thread only.
#pragma once

#include <QPoint>
#include <QRect>

#include "annot/ToolPage.h"
#include "ofd/pdfext/CFX_RectF.h"

class TextBoxEngine {
public:
    enum class Action { kNewAnnot, kDrop };
    struct Answer {
        Action action = Action::kDrop;
        XK::CFX_RectF frame;
    };

    // The smallest frame a drag makes, in millimetres.
    static constexpr float kMinWidth = 20.0f;
    static constexpr float kMinHeight = 15.0f;

    // A press on the page (where a drag may start, before the editor's
    // turn and the document's permission).
    static bool OnPage(const ToolPage& page, const QPoint& pixel) { return page.key && page.Contains(pixel); }
    // A press: whether the drag started.
    bool Press(const ToolPage& page, const QPoint& pixel, bool canDraw);
    // A move while dragging: the end clamped into the press's page;
    // whether the drag is under way.
    bool Move(const ToolPage& page, const QPoint& pixel);
    // The band to show on the press's page: its frame when dragging and
    // large enough.
    bool Band(const ToolPage& page, XK::CFX_RectF& frame) const;
    // The release on the press's page: "new annotation" with the frame for
    // a large enough drag, else "drop". The drag stays until Reset.
    Answer Release(const ToolPage& page) const;
    // Not dragging, the points back to (0, 0).
    void Reset();
    // Not dragging (the points kept).
    void Cancel() { m_dragging = false; }

    bool IsDragging() const { return m_dragging; }
    QPoint Start() const { return m_start; }
    QPoint End() const { return m_end; }
    // The dragged box in page millimetres, extents positive.
    XK::CFX_RectF Frame(const ToolPage& page) const;
    static bool LargeEnough(const XK::CFX_RectF& frame) {
        return frame.width >= kMinWidth && frame.height >= kMinHeight;
    }

private:
    bool m_dragging = false;
    QPoint m_start;
    QPoint m_end;
};
