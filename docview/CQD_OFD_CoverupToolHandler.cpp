/*
 * Lets the user drag a dashed band on a page and turns it into a cover-up rectangle of that page's
 * view, or removes one by a right click. A left press stores the page view in m_view, which is
 * both the sign of a running drag and the page the later steps work on. Moves update m_end and
 * Draw() paints the band from it; the release converts the band to page units. Band() dereferences
 * m_view, so it may be called only during a drag.
 */
#include "docview/CQD_OFD_CoverupToolHandler.h"

#include <algorithm>

#include <QPainter>
#include <QPen>
#include <QWidget>

#include "docview/CQD_PageView.h"
#include "docview/IQD_Base_Document.h"

namespace {

// A band being dragged is painted over the finished picture, so update() is enough for it; a
// rectangle added or removed changes the pages themselves, which the document is then asked to
// redraw.
void Refresh(CQD_PageView* view, bool redrawPages) {
    if (!view) return;
    if (redrawPages) {
        if (IQD_Base_Document* document = view->GetDocument()) document->UpdateView(true);
    } else if (QWidget* widget = view->GetDisplayView()) {
        widget->update();
    }
}

}  // namespace

QRect CQD_OFD_CoverupToolHandler::Band(const QPoint& point) const {
    const XK::CFX_RectF page = m_view->GetPageRect();
    const QRect bounds(static_cast<int>(page.left), static_cast<int>(page.top), static_cast<int>(page.width),
                       static_cast<int>(page.height));
    // QRect::right() is the last pixel inside, so on a page at left 10 with width 100 the end
    // stays within 10 to 109. Only the end is clamped, as the press was on the page already.
    const QPoint end(std::clamp(point.x(), bounds.left(), bounds.right()),
                     std::clamp(point.y(), bounds.top(), bounds.bottom()));
    return QRect(m_start, end).normalized();
}

bool CQD_OFD_CoverupToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    m_view = dynamic_cast<CQD_PageView*>(view);
    if (!m_view) return false;
    m_start = point;
    m_end = point;
    return true;
}

bool CQD_OFD_CoverupToolHandler::OnMouseMove(IQD_PageView* /*view*/, const QPoint& point) {
    if (!m_view) return false;
    m_end = point;
    Refresh(m_view, false);
    return true;
}

bool CQD_OFD_CoverupToolHandler::OnLButtonUp(IQD_PageView* /*view*/, const QPoint& point) {
    CQD_PageView* page = m_view;
    if (!page) return false;
    // Worked out before m_view is cleared, since Band() reads it.
    const QRect band = Band(point);
    m_view = nullptr;
    // QRect counts both corner pixels, so a click without a drag gives a band of 1 by 1 and adds
    // nothing.
    if (band.width() > 1 && band.height() > 1) {
        page->AddCoverupRect(page->DeviceRectToPage(band.left(), band.top(), band.right(), band.bottom()));
        Refresh(page, true);
    } else {
        Refresh(page, false);
    }
    return true;
}

bool CQD_OFD_CoverupToolHandler::OnRButtonDown(IQD_PageView* view, const QPoint& /*point*/) {
    return dynamic_cast<CQD_PageView*>(view) != nullptr;
}

bool CQD_OFD_CoverupToolHandler::OnRButtonUp(IQD_PageView* view, const QPoint& point) {
    auto* page = dynamic_cast<CQD_PageView*>(view);
    if (!page) return false;
    const QPointF at = page->DevicePointToPage(point.x(), point.y());
    const std::vector<XK::CFX_RectF> rects = page->GetCoverupRects();
    // Runs from the end of the list, so of overlapping rectangles the later one goes, and one
    // click removes one. With three rectangles i is 2, 1, 0; an empty list skips the loop.
    for (size_t i = rects.size(); i-- > 0;) {
        const XK::CFX_RectF& r = rects[i];
        if (at.x() >= r.left && at.x() <= r.left + r.width && at.y() >= r.top && at.y() <= r.top + r.height) {
            page->RemoveCoverupRect(static_cast<int>(i));
            Refresh(page, true);
            return true;
        }
    }
    // A miss answers false, which lets the display view go on to its context menu.
    return false;
}

bool CQD_OFD_CoverupToolHandler::Draw(IQD_PageView* /*view*/, QPainter* painter, QPaintDevice* /*device*/) {
    if (!m_view || !painter) return false;
    painter->save();
    painter->setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(Band(m_end));
    painter->restore();
    return true;
}
