/*
 * Turns press, move and release into grab scrolling: OnLButtonDown arms the drag, DragTo scrolls
 * by the step since the last point, and EndDrag reports whether it ended where it began.
 */
#include "docview/CQD_HandToolBase.h"

#include <QWidget>

#include "docview/IQD_PageView.h"

void CQD_HandToolBase::SetCursor(IQD_PageView* view, Qt::CursorShape shape) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(shape);
}

bool CQD_HandToolBase::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    m_press = point;
    m_last = point;
    m_dragging = true;
    SetCursor(view, Qt::ClosedHandCursor);
    return true;
}

bool CQD_HandToolBase::DragTo(IQD_PageView* view, const QPoint& point) {
    if (!m_dragging) return false;
    SetCursor(view, Qt::ClosedHandCursor);
    if (point != m_last) DragScroll(view, point, m_last);
    m_last = point;
    return true;
}

bool CQD_HandToolBase::EndDrag(IQD_PageView* view, const QPoint& point) {
    // Compares end points only, so a drag that returns to the press point also counts.
    const bool still = m_dragging && point == m_press;
    m_dragging = false;
    SetCursor(view, Qt::OpenHandCursor);
    return still;
}
