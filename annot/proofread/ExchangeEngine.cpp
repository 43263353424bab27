/*
 * Follows one drag from press to release as two pixel points, and leaves the size limits and the
 * meander's shape to the geometry functions.
 */
#include "annot/proofread/ExchangeEngine.h"

bool ExchangeEngine::Press(const ToolPage& page, const QPoint& pixel) {
    if (!page.IsValid() || !page.Contains(pixel)) return false;
    m_dragging = true;
    m_start = m_end = pixel;
    return true;
}

std::vector<QPoint> ExchangeEngine::Move(const ToolPage& page, const QPoint& pixel, float lineWidth) {
    if (!m_dragging) return {};
    m_end = page.Clamp(pixel);
    // Release applies this same test, so a preview shows only for a rectangle that would become a
    // mark.
    if (!IsExchangeRectAccepted(m_kind, PageBox(page), lineWidth)) return {};
    return ExchangePreviewPoints(m_kind, PixelBox());
}

ExchangeEngine::Answer ExchangeEngine::Release(const ToolPage& page, float lineWidth) {
    Answer out;
    if (!m_dragging) return out;
    m_dragging = false;
    out.box = PageBox(page);
    out.action = IsExchangeRectAccepted(m_kind, out.box, lineWidth) ? Action::kNewMark : Action::kDrop;
    return out;
}
