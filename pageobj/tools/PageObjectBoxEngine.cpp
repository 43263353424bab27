/*
 * Tracks one selection drag from press to release on a copy of the pressed page. Move does nothing
 * without an accepted Press, and Release needs both. There is no distance test, so one Move back
 * to the press pixel already gives a box.
 */
#include "pageobj/tools/PageObjectBoxEngine.h"

#include <algorithm>

bool PageObjectBoxEngine::Press(const ToolPage& page, const QPoint& pixel) {
    if (!page.IsValid() || !page.Contains(pixel)) return false;
    m_page = page;
    m_start = m_corner = pixel;
    m_active = true;
    m_moved = false;
    m_pressTime = m_clock ? m_clock() : 0;
    return true;
}

void PageObjectBoxEngine::Move(const QPoint& pixel) {
    if (!m_active) return;
    m_moved = true;
    m_corner = m_page.Clamp(pixel);
}

std::optional<PageObjectBox> PageObjectBoxEngine::Release() {
    const bool moved = m_active && m_moved;
    m_active = false;
    m_moved = false;
    if (!moved) return std::nullopt;
    PageObjectBox box;
    box.pixels = Box();
    box.page = m_page.ToPage(box.pixels);
    return box;
}

void PageObjectBoxEngine::Cancel() {
    m_active = false;
    m_moved = false;
}

QRect PageObjectBoxEngine::Box() const {
    // Both corners are inclusive: a press at (10, 20) dragged to (4, 25) spans x 4-10 and y 20-25,
    // so 7 x 6 pixels.
    return QRect(QPoint(std::min(m_start.x(), m_corner.x()), std::min(m_start.y(), m_corner.y())),
                 QPoint(std::max(m_start.x(), m_corner.x()), std::max(m_start.y(), m_corner.y())));
}

bool PageObjectBoxEngine::Encloses(const QRect& box, const QRect& rect) {
    return !rect.isEmpty() && box.contains(rect);
}
