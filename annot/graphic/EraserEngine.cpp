/*
 * Turns presses, moves and releases into flags that say what to erase, and cuts a path's records
 * against a square. Press, Move and Release touch no document; the drag lives between calls in
 * m_erasing, m_key and m_sample. CutPath and DropSinglePoints are static and keep no state.
 */
#include "annot/graphic/EraserEngine.h"

#include <algorithm>
#include <cstdlib>

EraserEngine::Step EraserEngine::Press(const ToolPage& page, const QPoint& pixel) {
    Step step;
    if (page.index < 0) return step;
    // Read before m_erasing is set below; the other way round, a first press would report a drag
    // to end.
    step.finish = m_erasing;
    step.start = step.erase = step.pictures = true;
    m_erasing = true;
    m_key = page.key;
    m_sample = pixel;
    return step;
}

EraserEngine::Step EraserEngine::Move(const ToolPage& page, const QPoint& pixel) {
    Step step;
    if (!m_erasing || page.key != m_key) return step;
    step.erase = true;
    // Measured from the last sample, not the last move, so slow moves add up. From (10, 10), a
    // move to (14, 14) is no sample, one to (15, 10) is.
    step.pictures = std::abs(pixel.x() - m_sample.x()) > 4 || std::abs(pixel.y() - m_sample.y()) > 4;
    if (step.pictures) m_sample = pixel;
    return step;
}

EraserEngine::Step EraserEngine::Release() {
    Step step;
    step.finish = m_erasing;
    Reset();
    return step;
}

void EraserEngine::Reset() {
    m_erasing = false;
    m_key = nullptr;
}

std::vector<XK::CPathPoint> EraserEngine::DropSinglePoints(const std::vector<XK::CPathPoint>& points) {
    std::vector<XK::CPathPoint> out;
    for (size_t i = 0; i < points.size(); ++i) {
        const bool next = i + 1 < points.size();
        // The test looks at the input, so of a run of moves the last one stays if a drawing record
        // follows it.
        if (points[i].type == XK::kPathMoveTo && (!next || points[i + 1].type == XK::kPathMoveTo)) continue;
        out.push_back(points[i]);
    }
    return out;
}

EraserEngine::PathCut EraserEngine::CutPath(const std::vector<XK::CPathPoint>& points, float ox, float oy,
                                            const XK::CFX_Matrix& display, const QRect& square) {
    PathCut cut;
    cut.kept.reserve(points.size());
    bool split = false;
    auto touch = [&](size_t k) {
        const float x = points[k].x + ox, y = points[k].y + oy;
        // While hit is still false the first record seeds the box, so the loop below sets hit
        // after touch, not before.
        cut.left = cut.hit ? std::min(cut.left, x) : x;
        cut.right = cut.hit ? std::max(cut.right, x) : x;
        cut.top = cut.hit ? std::min(cut.top, y) : y;
        cut.bottom = cut.hit ? std::max(cut.bottom, y) : y;
    };
    for (size_t k = 0; k < points.size(); ++k) {
        const XK::CPathPoint& p = points[k];
        float dx = ox + p.x, dy = oy + p.y;
        display.TransformPoint(dx, dy);
        if (square.contains(QPoint(static_cast<int>(dx), static_cast<int>(dy)))) {
            // Clamped to the vector at both ends; k - 3 would wrap round for k below 3. With 5
            // records and k = 1, n runs from 0 to 4.
            for (size_t n = k >= 3 ? k - 3 : 0; n <= std::min(points.size() - 1, k + 3); ++n) {
                touch(n);
                cut.hit = true;
            }
            split = true;
            continue;
        }
        XK::CPathPoint q = p;
        if (split) q.type = XK::kPathMoveTo;
        split = false;
        cut.kept.push_back(q);
    }
    return cut;
}
