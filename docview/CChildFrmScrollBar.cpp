/*
 * Records the left button's state around QScrollBar's own mouse handling and repeats valueChanged
 * after a release.
 */
#include "docview/CChildFrmScrollBar.h"

#include <QMouseEvent>

CChildFrmScrollBar::CChildFrmScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

void CChildFrmScrollBar::enterEvent(QEnterEvent* event) {
    setCursor(Qt::ArrowCursor);
    QScrollBar::enterEvent(event);
}

void CChildFrmScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_pressed = 1;
    QScrollBar::mousePressEvent(event);
}

void CChildFrmScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared before the signal below, so that a slot asking IsPressed then does its full work.
    m_pressed = 0;
    QScrollBar::mouseReleaseEvent(event);
    emit valueChanged(value());
}
