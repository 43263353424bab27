/*
 * Tests, clamps and converts view pixels for the page under a gesture; ToolPageOf fills the value
 * from a page view, whose pointer both mappings capture.
 */
#include "annot/ToolPage.h"

#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_PageView.h"

bool ToolPage::Contains(const QPoint& pixel) const {
    const XK::CFX_RectF& r = pixels;
    return pixel.x() >= r.left && pixel.x() < r.left + r.width && pixel.y() >= r.top && pixel.y() < r.top + r.height;
}

QRect ToolPage::PixelRect() const {
    const int left = static_cast<int>(pixels.left), top = static_cast<int>(pixels.top);
    // QRect's second corner is inclusive, hence the - 1: left 10.6 and width 100.9 give the pixels
    // 10 to 109.
    return QRect(QPoint(left, top),
                 QPoint(left + static_cast<int>(pixels.width) - 1, top + static_cast<int>(pixels.height) - 1));
}

// A pixel that passes the float test is kept even beyond PixelRect: on that page 110 stays 110, as
// 110 < 111.5.
QPoint ToolPage::Clamp(const QPoint& pixel) const { return Contains(pixel) ? pixel : ClampPointToRect(pixel, PixelRect()); }

QPointF ToolPage::ToPage(const QPoint& pixel) const { return toPage ? toPage(pixel) : QPointF(); }

XK::CFX_RectF ToolPage::ToPage(const QRect& rect) const { return rectToPage ? rectToPage(rect) : XK::CFX_RectF{}; }

ToolPage ToolPageOf(IQD_PageView* view) {
    if (!view) return {};
    ToolPage page;
    page.index = view->GetPageIndex();
    page.pixels = view->GetPageRect();
    page.key = view;
    page.toPage = [view](const QPoint& pixel) { return view->DevicePointToPage(pixel.x(), pixel.y()); };
    page.rectToPage = [view](const QRect& r) { return view->DeviceRectToPage(r.left(), r.top(), r.right(), r.bottom()); };
    return page;
}
