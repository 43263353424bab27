/*
 * Maps points and rectangles between page units and view pixels through the display matrix or its
 * inverse, and clips a page to its widget. The functions keep no state; the care lies in QRect's
 * inclusive edges against the width and height of CFX_RectF.
 */
#include "docview/PageViewGeometry.h"

#include <QWidget>

namespace PageViewGeometry {

// Both edges are inclusive, hence the + 1: left 10 and right 19 cover 10 pixels.
XK::CFX_RectF DeviceRectToPage(const XK::CFX_Matrix& display, int left, int top, int right, int bottom) {
    XK::CFX_Matrix inverse;
    if (!display.GetInverse(inverse)) return {};
    const XK::CFX_RectF device{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left + 1),
                               static_cast<float>(bottom - top + 1)};
    return inverse.TransformRect(device);
}

QPointF DevicePointToPage(const XK::CFX_Matrix& display, int x, int y) {
    XK::CFX_Matrix inverse;
    if (!display.GetInverse(inverse)) return {};
    float px = static_cast<float>(x);
    float py = static_cast<float>(y);
    inverse.TransformPoint(px, py);
    return {px, py};
}

// Width is rounded apart from left, so the size does not depend on the position. Left 10.4 and
// width 20.3 give left 10 and right 10 + 20 - 1 = 29. A width under 0.5 gives right = left - 1, an
// empty QRect.
QRect PageRectToDevice(const XK::CFX_Matrix& display, const XK::CFX_RectF& rect) {
    const XK::CFX_RectF device = display.TransformRect(rect);
    const int left = static_cast<int>(device.left + 0.5f);
    const int top = static_cast<int>(device.top + 0.5f);
    const int right = left + static_cast<int>(device.width + 0.5f) - 1;
    const int bottom = top + static_cast<int>(device.height + 0.5f) - 1;
    QRect out;
    out.setCoords(left, top, right, bottom);
    return out;
}

QPointF PagePointToDevice(const XK::CFX_Matrix& display, float x, float y) {
    display.TransformPoint(x, y);
    return {x, y};
}

// pageRect must be in the widget's own coordinates, since it is cut with widget->rect().
QRect VisibleDeviceRect(const XK::CFX_RectF& pageRect, const QWidget* widget) {
    if (!widget) return {};
    QRect page;
    page.setCoords(static_cast<int>(pageRect.left), static_cast<int>(pageRect.top),
                   static_cast<int>(pageRect.left) + static_cast<int>(pageRect.width) - 1,
                   static_cast<int>(pageRect.top) + static_cast<int>(pageRect.height) - 1);
    return page.intersected(widget->rect());
}

void SetInputMethod(QWidget* view, QWidget* mainWindow, bool enabled) {
    if (view) view->setAttribute(Qt::WA_InputMethodEnabled, enabled);
    if (mainWindow) mainWindow->setAttribute(Qt::WA_InputMethodEnabled, enabled);
}

}  // namespace PageViewGeometry
