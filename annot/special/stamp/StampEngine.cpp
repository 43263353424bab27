/*
 * Turns pointer positions into the stamp's pixel rectangle and carries that rectangle from preview
 * to placement in m_preview, while m_key tells whether it still belongs to the page view that is
 * pressed.
 */
#include "annot/special/stamp/StampEngine.h"

#include "app/helpers/GeometryHelpers.h"

QRect StampEngine::PreviewRect(const XK::CFX_RectF& page, const QSize& size, const QPoint& pointer) {
    const int dw = size.width(), dh = size.height();
    const int left = static_cast<int>(pointer.x() - dw * 0.5);
    const int top = static_cast<int>(pointer.y() - dh * 0.5);
    // QRect's corners are inclusive, hence the - 1: 40 pixels centred on x = 100 run from 80 to
    // 119.
    const QRect rect(QPoint(left, top), QPoint(left + dw - 1, top + dh - 1));
    const int x = static_cast<int>(page.left), y = static_cast<int>(page.top);
    const QRect bounds(QPoint(x, y), QPoint(static_cast<int>(page.left + page.width - 1),
                                            static_cast<int>(page.top + page.height - 1)));
    return MoveRectInside(bounds, rect);
}

QRect StampEngine::Show(const ToolPage& page, const QSize& size) {
    m_preview = PreviewRect(page.pixels, size, m_pointer);
    return m_preview;
}

bool StampEngine::Press(const ToolPage& page, const QPoint& pixel) {
    m_pointer = pixel;
    return page.index >= 0 && page.Contains(pixel);
}

StampEngine::Placement StampEngine::Place(const ToolPage& page, const QPoint& pixel, const QSize& size) {
    Placement out;
    if (page.index < 0 || !page.Contains(pixel)) return out;
    // Show does not touch m_key, so its preview is reused here only if Hover recorded this page's
    // key.
    if (m_key != page.key || m_preview.isEmpty()) {
        m_key = page.key;
        m_preview = PreviewRect(page.pixels, size, pixel);
    }
    out.place = true;
    out.pixels = m_preview;
    out.box = page.ToPage(m_preview);
    return out;
}
