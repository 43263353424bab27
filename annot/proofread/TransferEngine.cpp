/*
 * Decides what a release means and remembers which document and mark are awaited; Release changes
 * nothing, so the caller must follow its answer with Wait or Forget.
 */
#include "annot/proofread/TransferEngine.h"

TransferEngine::Action TransferEngine::Release(const void* document, bool selectedText,
                                               const XK::CFX_RectF& insertBox) const {
    if (!document) return Action::kNothing;
    if (!IsWaiting()) return selectedText ? Action::kMakeToMark : Action::kNothing;
    // Only a click into the To mark's own document, on a character, is the
    // destination.
    if (document != m_document || !(insertBox.width > 0 && insertBox.height > 0)) return Action::kNothing;
    return Action::kAskForDestination;
}

void TransferEngine::Wait(const void* document, const void* toMark) {
    // Both keys are set or neither, so waiting implies a document.
    m_document = toMark ? document : nullptr;
    m_toMark = document ? toMark : nullptr;
}

void TransferEngine::Forget() {
    m_document = nullptr;
    m_toMark = nullptr;
}

void TransferEngine::ForgetDocument(const void* document) {
    // A null document ends any waiting; in ForgetMark a null is ignored.
    if (!document || document == m_document) Forget();
}

void TransferEngine::ForgetMark(const void* toMark) {
    if (toMark && toMark == m_toMark) Forget();
}
