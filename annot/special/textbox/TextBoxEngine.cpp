/*
 * Keeps the drag as two view pixels and a flag, and works out the page frame afresh whenever Band
 * or Release asks. Both are const, so the drag lasts until Reset or Cancel.
 */
#include "annot/special/textbox/TextBoxEngine.h"

#include "app/helpers/GeometryHelpers.h"

bool TextBoxEngine::Press(const ToolPage& page, const QPoint& pixel, bool canDraw) {
    if (!OnPage(page, pixel) || !canDraw) return false;
    m_dragging = true;
    m_start = m_end = pixel;
    return true;
}

bool TextBoxEngine::Move(const ToolPage& page, const QPoint& pixel) {
    if (!m_dragging || !page.key) return false;
    m_end = page.Clamp(pixel);
    return true;
}

XK::CFX_RectF TextBoxEngine::Frame(const ToolPage& page) const {
    // A drag up or to the left gives a reversed rectangle, so it is put in order before mapping.
    QRect band(m_start, m_end);
    NormalizeRect(band);
    XK::CFX_RectF box = page.ToPage(band);
    // The mapping may still return negative extents: left 50, width -20 becomes left 30, width 20.
    // LargeEnough would otherwise refuse such a box.
    if (box.width < 0) {
        box.left += box.width;
        box.width = -box.width;
    }
    if (box.height < 0) {
        box.top += box.height;
        box.height = -box.height;
    }
    return box;
}

bool TextBoxEngine::Band(const ToolPage& page, XK::CFX_RectF& frame) const {
    if (!m_dragging || !page.key) return false;
    frame = Frame(page);
    return LargeEnough(frame);
}

TextBoxEngine::Answer TextBoxEngine::Release(const ToolPage& page) const {
    Answer answer;
    if (!m_dragging || !page.key) return answer;
    answer.frame = Frame(page);
    if (LargeEnough(answer.frame)) answer.action = Action::kNewAnnot;
    return answer;
}

void TextBoxEngine::Reset() {
    m_start = m_end = QPoint();
    m_dragging = false;
}
