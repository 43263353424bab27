/*
 * Turns press, move and release into one stroke, kept both as view pixels and as page millimetres,
 * and says whether it extends the last annotation. Press settles the timing and page question;
 * Release builds the path and checks that a target still exists.
 */
#include "annot/graphic/PencilEngine.h"

#include <cstdlib>
#include <utility>

PencilEngine::PencilEngine(Clock clock) : m_clock(std::move(clock)) {}

PencilEngine::Action PencilEngine::Press(const ToolPage& page, const QPoint& pixel) {
    if (!page.IsValid() || !page.Contains(pixel)) return Action::kIgnore;
    const int64_t now = m_clock ? m_clock() : 0;
    m_drawing = true;
    // The difference counts either way: after a release at 10, a press at 11 on the same page
    // joins, one at 12 does not.
    m_join = std::llabs(now - m_releaseTime) < 2 && page.index == m_lastPage;
    m_page = page.index;
    m_pixels.assign(1, pixel);
    m_points.assign(1, page.ToPage(pixel));
    return m_join ? Action::kAppend : Action::kNewAnnot;
}

bool PencilEngine::Move(const ToolPage& page, const QPoint& pixel) {
    if (!m_drawing || m_pixels.empty() || !page.Contains(pixel)) return false;
    // The same pixel twice in a row is one point; a move back onto the
    // press's pixel draws a line to it.
    if (m_pixels.size() > 1 && m_pixels.back() == pixel) return false;
    m_pixels.push_back(pixel);
    m_points.push_back(page.ToPage(pixel));
    return true;
}

PencilEngine::Action PencilEngine::Release() {
    m_drawing = false;
    m_releaseTime = m_clock ? m_clock() : 0;
    if (m_points.empty()) return Action::kDrop;
    // Set only when the release had a stroke, so an empty release moves the time stamp but not the
    // page.
    m_lastPage = m_page;
    m_stroke.Clear();
    for (size_t i = 0; i < m_points.size(); ++i) {
        const float x = static_cast<float>(m_points[i].x()), y = static_cast<float>(m_points[i].y());
        i == 0 ? m_stroke.MoveTo(x, y) : m_stroke.LineTo(x, y);
    }
    if (m_points.size() == 1) {
        const XK::CPathPoint* only = m_stroke.GetPoint(0);
        m_stroke.LineTo(only->x + 0.02f, only->y + 0.02f);
    }
    m_pixels.clear();
    m_points.clear();
    return m_join && m_target ? Action::kAppend : Action::kNewAnnot;
}

void PencilEngine::ClearStroke() {
    m_pixels.clear();
    m_points.clear();
}

void PencilEngine::Cancel() {
    m_drawing = false;
    ClearStroke();
    m_target = nullptr;
}
