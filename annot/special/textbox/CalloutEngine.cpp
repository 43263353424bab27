/*
 * Decides from presses, moves and releases when a callout is placed, keeping only the anchor, the
 * last pointer position and two flags. Press opens a placement, and Move and Release both measure
 * through FarEnough.
 */
#include "annot/special/textbox/CalloutEngine.h"

#include <QRect>

#include "app/helpers/GeometryHelpers.h"

CalloutEngine::PressAction CalloutEngine::Press(const ToolPage& page, const QPoint& pixel, bool canDraw) {
    if (!OnPage(page, pixel)) return PressAction::kIgnore;
    if (m_placing) return PressAction::kSecond;
    // Tools stay current across documents: each placement asks again.
    if (!canDraw) return PressAction::kIgnore;
    m_placing = true;
    m_anchor = pixel;
    m_finish = false;
    return PressAction::kAnchor;
}

bool CalloutEngine::FarEnough(const ToolPage& page, const QPoint& pixel) {
    // End() is updated even when the answer is no. The rectangle is normalized because a pointer
    // left of the anchor would give a negative width, and both sides count alike.
    m_end = page.Clamp(pixel);
    QRect r(m_anchor, m_end);
    NormalizeRect(r);
    return page.ToPage(r).width >= kMinWidth;
}

CalloutEngine::Action CalloutEngine::Move(const ToolPage& page, const QPoint& pixel) {
    if (!m_placing || !page.key) return Action::kNone;
    return FarEnough(page, pixel) ? Action::kPreview : Action::kNear;
}

CalloutEngine::Action CalloutEngine::Release(const ToolPage& page, const QPoint& pixel) {
    if (!m_placing || !page.key) return Action::kNone;
    if (!FarEnough(page, pixel)) return Action::kNear;
    m_placing = false;
    m_finish = false;
    return Action::kNewAnnot;
}

bool CalloutEngine::DoubleClick() {
    if (!m_placing) return false;
    m_finish = true;
    return true;
}

void CalloutEngine::Reset() {
    m_placing = false;
    m_finish = false;
}
