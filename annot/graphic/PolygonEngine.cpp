/*
 * Collects clamped vertices as parallel pixel and millimetre lists, with one page key for the
 * whole collection, and lets a double click decide their fate.
 */
#include "annot/graphic/PolygonEngine.h"

bool PolygonEngine::Press(const ToolPage& page, const QPoint& pixel) {
    if (page.index < 0) return false;
    if (m_pixels.empty() || page.key != m_key) {
        ClearVertices();
        m_key = page.key;
    }
    const QPoint at = page.Clamp(pixel);
    m_collecting = true;
    // Compared after clamping, so two presses beyond the same page corner give one vertex.
    if (m_pixels.empty() || m_pixels.back() != at) {
        m_pixels.push_back(at);
        m_points.push_back(page.ToPage(at));
    }
    return true;
}

bool PolygonEngine::Move(const ToolPage& page, const QPoint& pixel) {
    if (!m_collecting) return false;
    m_pointer = page.Clamp(pixel);
    return true;
}

PolygonEngine::Action PolygonEngine::DoubleClick() {
    if (!m_collecting) return Action::kNone;
    if (m_pixels.size() < 3) {
        if (m_kind == Kind::kCloud) return Action::kNone;
        Reset();
        return Action::kDrop;
    }
    // The vertices stay for the handler; until Reset, a press on the same page view would add to
    // them.
    m_collecting = false;
    m_pointer = QPoint(-1, -1);
    return Action::kNewAnnot;
}

void PolygonEngine::Reset() {
    m_collecting = false;
    ClearVertices();
}

void PolygonEngine::ClearVertices() {
    m_pixels.clear();
    m_points.clear();
    m_pointer = QPoint(-1, -1);
}
