/*
 * Keeps the pages selected by the last move in m_pages and answers each new move with the
 * difference. Press and Release both empty that map, so the first move of a drag selects its whole
 * range. The caller must carry out each returned Step, because later ones assume it was applied.
 */
#include "annot/proofread/ProofReadSelectEngine.h"

#include <algorithm>

void ProofReadSelectEngine::Press(const ToolPage& /*page*/, const QPoint& pixel) {
    m_dragging = true;
    m_press = m_current = pixel;
    m_pages.clear();
}

void ProofReadSelectEngine::Release() {
    m_dragging = false;
    m_pages.clear();
}

std::vector<int> ProofReadSelectEngine::SelectedPages() const {
    std::vector<int> out;
    // The map is ordered by key, so the indices come out ascending.
    for (const auto& [index, whole] : m_pages) out.push_back(index);
    return out;
}

ProofReadSelectEngine::Step ProofReadSelectEngine::Move(const ToolPage& pressPage, const ToolPage& page,
                                                        const QPoint& pixel) {
    Step out;
    // The returned Step is empty and the current point and page map stay as they were.
    if (!m_dragging || !pressPage.IsValid() || !page.IsValid()) return out;
    if (m_singlePage && page.key != pressPage.key) return out;
    m_current = pixel;
    std::vector<Span> spans;
    if (page.key == pressPage.key) {
        spans.push_back({page.index, pressPage.ToPage(m_press), page.ToPage(m_current)});
    } else {
        const int pressIndex = pressPage.index, currentIndex = page.index;
        // Dragging back from page 5 to page 3 gives page 3 from the pointer to its end, page 4
        // whole, and page 5 from its start to the press.
        const bool forwards = currentIndex > pressIndex;
        const int first = std::min(pressIndex, currentIndex), last = std::max(pressIndex, currentIndex);
        auto pageAt = [&](int index) -> const ToolPage& { return index == pressIndex ? pressPage : page; };
        for (int index = first; index <= last; ++index) {
            if (index == first)
                spans.push_back({index, pageAt(index).ToPage(forwards ? m_press : m_current), std::nullopt});
            else if (index == last)
                spans.push_back({index, std::nullopt, pageAt(index).ToPage(forwards ? m_current : m_press)});
            else
                spans.push_back({index, std::nullopt, std::nullopt});
        }
    }
    std::map<int, bool> next;
    for (const Span& span : spans) {
        const bool whole = !span.from && !span.to;
        next[span.page] = whole;
        const auto was = m_pages.find(span.page);
        // A page selected whole before and still whole keeps its selection.
        if (whole && was != m_pages.end() && was->second) continue;
        out.select.push_back(span);
    }
    // Runs before m_pages is replaced, as it needs both maps: if pages 2 to 4 shrink to 2 to 3,
    // page 4 is dropped and page 3, now an end, is selected again.
    for (const auto& [index, whole] : m_pages)
        if (!next.count(index)) out.drop.push_back(index);
    m_pages = std::move(next);
    return out;
}
