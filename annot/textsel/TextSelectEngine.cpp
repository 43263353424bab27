/*
 * Turns a press and the moves after it into a selection value, keeping just the mode and two
 * pixels between calls. Press fixes the mode, Move updates the pointer and builds the complete
 * selection again, and Release resets the mode so that later moves give an empty one.
 */
#include "annot/textsel/TextSelectEngine.h"

#include <algorithm>

void TextSelectEngine::Press(const QPoint& pixel, bool onCharacter) {
    m_mode = onCharacter ? Mode::kFlow : Mode::kArea;
    m_press = m_current = pixel;
}

void TextSelectEngine::Release() { m_mode = Mode::kNone; }

QRect TextSelectEngine::Band() const {
    return QRect(QPoint(std::min(m_press.x(), m_current.x()), std::min(m_press.y(), m_current.y())),
                 QPoint(std::max(m_press.x(), m_current.x()), std::max(m_press.y(), m_current.y())));
}

TextSelectEngine::Selection TextSelectEngine::Move(const ToolPage& pressPage, const ToolPage& page,
                                                   const QPoint& pixel) {
    Selection out;
    if (m_mode == Mode::kNone) return out;
    m_current = pixel;
    if (m_mode == Mode::kArea) {
        out.mode = Mode::kArea;
        // The band is mapped by the page under the pointer alone; the press's page plays no part
        // in it.
        out.area = page.ToPage(Band());
        return out;
    }
    if (!pressPage.key || !page.key) return out;
    out.mode = Mode::kFlow;
    if (pressPage.key == page.key) {
        // The points stay in press-to-pointer order, so from can lie after to when the drag runs
        // backwards.
        out.spans.push_back({page.index, pressPage.ToPage(m_press), page.ToPage(m_current)});
        return out;
    }
    // Each end is mapped by its own page: the press's page for its index,
    // else the pointer's.
    const int pressIndex = pressPage.index, currentIndex = page.index;
    // Pressed on page 5 with the pointer on page 3: page 3 runs from m_current to its end, page 4
    // is whole, and page 5 runs from its start to m_press.
    const bool forwards = currentIndex > pressIndex;
    const int first = std::min(pressIndex, currentIndex), last = std::max(pressIndex, currentIndex);
    auto pageAt = [&](int index) -> const ToolPage& { return index == pressIndex ? pressPage : page; };
    for (int index = first; index <= last; ++index) {
        if (index == first)
            out.spans.push_back({index, pageAt(index).ToPage(forwards ? m_press : m_current), std::nullopt});
        else if (index == last)
            out.spans.push_back({index, std::nullopt, pageAt(index).ToPage(forwards ? m_current : m_press)});
        else
            out.spans.push_back({index, std::nullopt, std::nullopt});
    }
    return out;
}

std::vector<XK::CFX_RectF> TextSelectEngine::BoxesCutBy(const std::vector<XK::CFX_RectF>& boxes,
                                                        const XK::CFX_RectF& area) {
    std::vector<XK::CFX_RectF> out;
    for (const XK::CFX_RectF& box : boxes) {
        const float width = std::min(box.right(), area.right()) - std::max(box.left, area.left);
        const float height = std::min(box.bottom(), area.bottom()) - std::max(box.top, area.top);
        if (width > 0.0f && height > 0.0f) out.push_back(box);
    }
    return out;
}
