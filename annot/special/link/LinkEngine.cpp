/*
 * Keeps a drag as two view-pixel points and a flag: Press sets them, Move shifts the end, and
 * Release only judges the length, leaving a long drag in place for Band and PageBox to read.
 */
#include "annot/special/link/LinkEngine.h"

#include <cmath>

#include "app/helpers/GeometryHelpers.h"

bool LinkEngine::Press(const ToolPage& page, const QPoint& pixel, bool canDraw) {
    if (!page.key || !page.Contains(pixel) || !canDraw) return false;
    m_dragging = true;
    m_start = m_end = pixel;
    return true;
}

bool LinkEngine::Move(const ToolPage& page, const QPoint& pixel) {
    if (!m_dragging || !page.key) return false;
    m_end = page.Clamp(pixel);
    return true;
}

double LinkEngine::Length() const {
    const QPoint d = m_end - m_start;
    return std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y());
}

LinkEngine::Action LinkEngine::Release(const ToolPage& page) {
    // Exactly 10 pixels still drops: an offset of (6, 8) has length 10, while (6, 9) gives about
    // 10.8 and passes.
    if (!m_dragging || !page.key || Length() <= kMinLength) {
        Reset();
        return Action::kDrop;
    }
    return Action::kNewAnnot;
}

void LinkEngine::Reset() {
    m_start = m_end = QPoint();
    m_dragging = false;
}

QRect LinkEngine::Band() const {
    QRect band(m_start, m_end);
    return NormalizeRect(band);
}

XK::CFX_RectF LinkEngine::PageBox(const ToolPage& page) const { return page.ToPage(Band()); }
