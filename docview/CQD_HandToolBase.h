// What the "Hand" tools of the OFD and PDF windows share: a left press
// starts a drag (closed hand), moves while dragging scroll the view by the
// pointer's offset, and the release ends it (open hand), telling whether it
// was a still click at the press point. A right press is always taken, so
// that the release decides. The kinds add what a click or a right click
// does on their pages and scroll through their page views.
//
// Owned by a provider. GUI thread only.
#pragma once

#include <QPoint>

#include "docview/IQD_ToolHandler.h"

class CQD_HandToolBase : public IQD_ToolHandler {
public:
    QString GetName() override { return QStringLiteral("Hand"); }
    void ForgetDocument(IQD_Base_Document* /*document*/) override { m_dragging = false; }
    bool HasCapture() override { return m_dragging; }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView* /*view*/, const QPoint& /*point*/) override { return true; }

protected:
    // The view scrolls by lastPoint - newPoint, unbounded.
    virtual void DragScroll(IQD_PageView* view, const QPoint& newPoint, const QPoint& lastPoint) = 0;
    // While dragging: the closed hand, the drag scrolled; true. False when
    // not dragging.
    bool DragTo(IQD_PageView* view, const QPoint& point);
    // Ends the drag with the open hand; true for a still click (released at
    // the press point).
    bool EndDrag(IQD_PageView* view, const QPoint& point);
    static void SetCursor(IQD_PageView* view, Qt::CursorShape shape);

private:
    QPoint m_press;
    QPoint m_last;
    bool m_dragging = false;
};
