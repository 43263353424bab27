// The conversions every page view makes with its display matrix (page
// units to the display view's pixels) and the visible part of its page,
// shared by the OFD and PDF page views. Device rectangles are QRect with
// inclusive right and bottom.
#pragma once

#include <QPointF>
#include <QRect>

#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_RectF.h"

class QWidget;

namespace PageViewGeometry {

// The inverse matrix over (left, top, right - left + 1, bottom - top + 1),
// as the bounding box of the mapped corners; empty without an inverse.
XK::CFX_RectF DeviceRectToPage(const XK::CFX_Matrix& display, int left, int top, int right, int bottom);
QPointF DevicePointToPage(const XK::CFX_Matrix& display, int x, int y);
// The mapped rectangle rounded: left = (int)(x + 0.5), top likewise,
// right = left + (int)(width + 0.5) - 1, bottom likewise.
QRect PageRectToDevice(const XK::CFX_Matrix& display, const XK::CFX_RectF& rect);
QPointF PagePointToDevice(const XK::CFX_Matrix& display, float x, float y);
// The page's view rectangle (truncated to whole pixels) inside the widget;
// empty when none of it shows.
QRect VisibleDeviceRect(const XK::CFX_RectF& pageRect, const QWidget* widget);
// The input-method attribute on the display view and the main window.
void SetInputMethod(QWidget* view, QWidget* mainWindow, bool enabled);

}  // namespace PageViewGeometry
