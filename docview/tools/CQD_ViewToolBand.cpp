/*
 * Tracks a rectangle dragged over one page view, from press through moves to release. Start and
 * end are stored as raw points and put in order only when the rectangle is read. Ending the drag
 * clears the points but not the view, so a tool can still repaint the area afterwards; Forget()
 * drops the view as well.
 */
#include "docview/tools/CQD_ViewToolBand.h"

#include <QPainter>
#include <QWidget>

#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_PageView.h"

bool PageRectContains(IQD_PageView* view, const QPoint& point) {
    if (!view) return false;
    const XK::CFX_RectF r = view->GetPageRect();
    return r.left <= point.x() && point.x() < r.left + r.width && r.top <= point.y() && point.y() < r.top + r.height;
}

QPoint ClampPointIntoPage(IQD_PageView* view, const QPoint& point) {
    if (!view) return point;
    const XK::CFX_RectF r = view->GetPageRect();
    QRect page;
    // The corners are inclusive, hence the - 1: left 10 and width 100 give pixels 10 to 109.
    page.setCoords(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.left + r.width) - 1,
                   static_cast<int>(r.top + r.height) - 1);
    return page.contains(point) ? point : ClampPointToRect(point, page);
}

bool CQD_ViewToolBand::Press(IQD_PageView* view, const QPoint& point) {
    if (!PageRectContains(view, point)) return false;
    if (QWidget* widget = view->GetDisplayView()) widget->setCursor(Qt::CrossCursor);
    m_start = m_end = point;
    m_dragging = true;
    m_view = view;
    return true;
}

void CQD_ViewToolBand::Move(const QPoint& point) {
    if (!m_dragging) return;
    m_end = ClampPointIntoPage(m_view, point);
    if (QWidget* widget = m_view ? m_view->GetDisplayView() : nullptr) widget->update();
}

QRect CQD_ViewToolBand::Rect() const {
    QRect rect;
    rect.setCoords(m_start.x(), m_start.y(), m_end.x(), m_end.y());
    // A drag up or to the left leaves the end point before the start, so the corners are put in
    // order here.
    return NormalizeRect(rect);
}

bool CQD_ViewToolBand::IsLarge() const {
    const QRect rect = Rect();
    // Both sides must exceed one pixel: a straight drag from x 10 to 90 on a single row is not
    // large.
    return rect.right() - rect.left() + 1 > 1 && rect.bottom() - rect.top() + 1 > 1;
}

void CQD_ViewToolBand::Draw(QPainter* painter) const {
    painter->save();
    QPen pen(QColor(0, 0, 255, 255));
    pen.setWidth(2);
    painter->setPen(pen);
    painter->setBrush(QColor(125, 125, 255, 128));
    painter->drawRect(Rect());
    painter->restore();
}

void CQD_ViewToolBand::End() {
    m_dragging = false;
    m_start = m_end = QPoint();
}

void CQD_ViewToolBand::RepaintAround(const QRect& rect) const {
    // The margin covers the 2-pixel outline, which reaches beyond the rectangle itself.
    if (QWidget* widget = m_view ? m_view->GetDisplayView() : nullptr) widget->update(rect.adjusted(-2, -2, 2, 2));
}
