/*
 * Tracks one drag from press to release and turns it into a page box. Press copies the page, so
 * Move and Release work on that copy until the next Press. Release ends the drag whatever it
 * answers, and a second Release gives nothing.
 */
#include "pageobj/tools/PageBoxEngine.h"

#include <algorithm>
#include <cmath>

bool PageBoxEngine::Press(const ToolPage& page, const QPoint& pixel) {
    if (!page.IsValid() || !page.Contains(pixel)) return false;
    m_page = page;
    m_start = m_corner = pixel;
    m_active = true;
    m_moved = false;
    m_pressTime = m_clock ? m_clock() : 0;
    return true;
}

void PageBoxEngine::Move(const QPoint& pixel) {
    if (!m_active) return;
    m_moved = true;
    m_corner = m_page.Clamp(pixel);
}

std::optional<PageBox> PageBoxEngine::Release() {
    const bool moved = m_active && m_moved;
    m_active = false;
    m_moved = false;
    if (!moved) return std::nullopt;
    const double dx = m_corner.x() - m_start.x();
    const double dy = m_corner.y() - m_start.y();
    // Strictly greater: with a minimum of 10, a drag of (6, 8) is exactly 10 and gives no box,
    // while -1 lets even distance 0 through.
    if (!(std::sqrt(dx * dx + dy * dy) > m_minDistance)) return std::nullopt;
    PageBox box;
    box.pixels = Box();
    box.page = m_page.ToPage(box.pixels);
    box.pageIndex = m_page.index;
    return box;
}

void PageBoxEngine::Cancel() {
    m_active = false;
    m_moved = false;
}

QRect PageBoxEngine::Box() const {
    return QRect(QPoint(std::min(m_start.x(), m_corner.x()), std::min(m_start.y(), m_corner.y())),
                 QPoint(std::max(m_start.x(), m_corner.x()), std::max(m_start.y(), m_corner.y())));
}

bool PageBoxEngine::Encloses(const QRect& box, const QRect& rect) { return !rect.isEmpty() && box.contains(rect); }
