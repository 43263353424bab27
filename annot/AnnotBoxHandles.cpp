/*
 * Draws the frame and handles of a selected box, finds the handle under the pointer and turns a
 * handle drag into a new rectangle. HandlePoint is the common source of handle positions, so what
 * DrawSelectionFrame paints and what GetResizeHandleAt finds stay in step. The code found there is
 * what ResizeRectByHandle and SetHandleCursor take. Nothing is kept between calls.
 */
#include "annot/AnnotBoxHandles.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_PageView.h"

QColor SelectionFrameColor() { return QColor(120, 160, 185); }

QPoint HandlePoint(const QRect& rect, int code) {
    const int midX = (rect.left() + rect.right()) / 2;
    const int midY = (rect.top() + rect.bottom()) / 2;
    switch (code) {
        case 1: return {rect.left(), rect.top()};
        case 2: return {rect.left(), midY};
        case 3: return {rect.left(), rect.bottom()};
        case 4: return {midX, rect.bottom()};
        case 5: return {rect.right(), rect.bottom()};
        case 6: return {rect.right(), midY};
        case 7: return {rect.right(), rect.top()};
        case 8: return {midX, rect.top()};
        default: return {};
    }
}

void DrawSelectionFrame(QPainter* painter, const QRect& rect, bool current, bool ellipse) {
    if (!painter) return;
    painter->save();
    const QColor frame = SelectionFrameColor();
    painter->setPen(QPen(frame));
    painter->setBrush(Qt::NoBrush);
    if (ellipse)
        painter->drawEllipse(rect);
    else
        painter->drawRect(rect);
    painter->setBrush(current ? frame : QColor(255, 255, 255));
    // Drawn clockwise from the top-left corner; an ellipse has only the
    // edge middles.
    for (const int code : {1, 8, 7, 6, 5, 4, 3, 2}) {
        // Odd codes are the corners, which lie off the inscribed ellipse.
        if (ellipse && code % 2 == 1) continue;
        const QPoint p = HandlePoint(rect, code);
        // With a one-pixel pen and no antialiasing the outline reaches one pixel past a 6 × 6
        // rectangle, so the square covers p - 3 to p + 3, the span GetResizeHandleAt tests.
        painter->drawRect(QRect(p.x() - 3, p.y() - 3, 6, 6));
    }
    painter->restore();
}

int GetResizeHandleAt(const QRect& rect, const QPoint& point) {
    int found = 0;
    for (int code = 1; code <= 8; ++code) {
        const QPoint p = HandlePoint(rect, code);
        // Going on after a match lets a later code win: on a box with x and y from 0 to 4, the
        // point (2, 2) lies in all eight squares and gives 8.
        if (QRect(QPoint(p.x() - 3, p.y() - 3), QPoint(p.x() + 3, p.y() + 3)).contains(point)) found = code;
    }
    return found;
}

QRect ResizeRectByHandle(QRect rect, int handle, const QPoint& point) {
    // Dragging handle 2 of a box spanning x 10 to 50 to x 70 leaves left at 70 and right at 50;
    // normalizing puts the edges back in order.
    return MoveHandleEdges(rect, handle, point).normalized();
}

QRect MoveHandleEdges(QRect rect, int handle, const QPoint& point) {
    switch (handle) {
        case 1: rect.setTopLeft(point); break;
        case 2: rect.setLeft(point.x()); break;
        case 3: rect.setBottomLeft(point); break;
        case 4: rect.setBottom(point.y()); break;
        case 5: rect.setBottomRight(point); break;
        case 6: rect.setRight(point.x()); break;
        case 7: rect.setTopRight(point); break;
        case 8: rect.setTop(point.y()); break;
        default: break;
    }
    return rect;
}

bool HitTestBoxWithHandles(IQD_PageView* view, const XK::CFX_RectF& box, const QPoint& point) {
    if (!view) return false;
    const QPointF page = view->DevicePointToPage(point.x(), point.y());
    if (page.x() >= box.left && page.x() < box.right() && page.y() >= box.top && page.y() < box.bottom()) return true;
    // The handle squares reach 3 pixels outside the box, so a point that fails the page test can
    // still hit.
    return GetResizeHandleAt(view->PageRectToDevice(box), point) != 0;
}

void SetHandleCursor(int handle, IQD_PageView* view) {
    QWidget* widget = view ? view->GetDisplayView() : nullptr;
    if (!widget) return;
    int code = 1;
    switch (handle) {
        case 1: case 5: code = 7; break;
        case 2: case 6: code = 8; break;
        case 3: case 7: code = 5; break;
        case 4: case 8: code = 6; break;
        default: break;
    }
    widget->setCursor(CreateCursorByType(code));
}
