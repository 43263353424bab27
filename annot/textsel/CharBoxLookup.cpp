/*
 * Finds the character box under a point by walking the boxes in order and stopping at the first
 * that holds it. The overloads that take a page view are thin: they collect its boxes, map the
 * device point to page space and hand both to the overload over a plain vector. No list is kept
 * between calls.
 */
#include "annot/textsel/CharBoxLookup.h"

#include <algorithm>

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

XK::CFX_RectF FindInsertBoxAtPoint(const std::vector<XK::CFX_RectF>& boxes, const QPointF& point) {
    const XK::CFX_RectF* candidate = nullptr;
    for (const XK::CFX_RectF& box : boxes) {
        if (!BoxHoldsPoint(box, point)) {
            // With boxes 0 to 10 and 5 to 15 and a point at 12, the first widens to 13 and becomes
            // the candidate. The two overlap by 5, so the answer is -5 to 5, although 12 lies in
            // the second box's right half.
            const XK::CFX_RectF widened{box.left, box.top, box.width * 1.3f, box.height};
            if (BoxHoldsPoint(widened, point)) candidate = &box;
            continue;
        }
        const XK::CFX_RectF left{box.left - box.width, box.top, box.width, box.height};
        if (candidate) {
            const float w = std::min(candidate->right(), box.right()) - std::max(candidate->left, box.left);
            const float h = std::min(candidate->bottom(), box.bottom()) - std::max(candidate->top, box.top);
            if (w > 0 && h > 0) return left;
        }
        return point.x() < box.left + 0.5 * box.width ? left : box;
    }
    return {};
}

XK::CFX_RectF FindInsertBoxAtPoint(IQD_PageView* view, const QPoint& device) {
    if (!view) return {};
    std::vector<XK::CFX_RectF> boxes;
    view->GetObjectRects(boxes);
    return FindInsertBoxAtPoint(boxes, view->DevicePointToPage(device.x(), device.y()));
}
