#include "annot/textsel/CharBoxLookup.h"

#include "docview/IQD_PageView.h"

bool BoxHoldsPoint(const XK::CFX_RectF& box, const QPointF& point) {
    const double x = point.x();
    const double y = point.y();
    return box.left <= x && x < box.left + box.width && box.top <= y && y < box.top + box.height;
}

bool FindCharBoxAtPoint(const std::vector<XK::CFX_RectF>& boxes, const QPointF& point, XK::CFX_RectF& out) {
    for (const XK::CFX_RectF& box : boxes) {
        if (BoxHoldsPoint(box, point)) {
            out = box;
            return true;
        }
    }
    return false;
}

bool FindCharBoxAtPoint(IQD_PageView* view, const QPoint& device, XK::CFX_RectF& out) {
    if (!view) return false;
    std::vector<XK::CFX_RectF> boxes;
    view->GetObjectRects(boxes);
    return FindCharBoxAtPoint(boxes, view->DevicePointToPage(device.x(), device.y()), out);
}
