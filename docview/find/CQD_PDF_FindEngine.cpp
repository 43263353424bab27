#include "docview/find/CQD_PDF_FindEngine.h"

#include "docview/IQD_Base_Document.h"
#include "docview/pdf/CQD_PDF_TextFind.h"
#include "docview/pdf/IQD_PDF_PageView.h"

IQD_PageView* CQD_PDF_FindEngine::PageViewAt(IQD_Base_Document* document, int index) {
    return document ? document->GetPageView(index) : nullptr;
}

bool CQD_PDF_FindEngine::StepPage(IQD_PageView* view, FindState& state, int direction, PageMatch& match) {
    auto* page = dynamic_cast<IQD_PDF_PageView*>(view);
    if (!page) return false;
    CQD_PDF_TextFind* find = page->GetTextPageFind();
    if (!find) return false;
    // A page not begun, or one whose view dropped its text page (and the
    // finder with it) since: the finder starts afresh.
    if (!state.active || page->GetTextPageGeneration() != state.textPageGeneration) {
        const uint32_t flags = GetFindFlags();
        const uint32_t options = flags >= 1 && flags <= 3 ? flags : 0;
        const int start = direction == 1 ? page->GetCharCount() - 1 : 0;
        if (!find->FindFirst(QString::fromStdWString(state.text), options, start)) return false;
        state.options = flags;
        state.textPageGeneration = page->GetTextPageGeneration();
    }
    state.active = direction == 1 ? find->FindPrev() : find->FindNext();
    if (!state.active) return false;
    match.rects = find->GetMatchRects();
    if (!match.rects.empty()) {
        // User space has y upwards: the top-left corner is at the top.
        const XK::CFX_RectF& first = match.rects.front();
        match.scrollPoint = QPointF(first.left, first.top + first.height);
    }
    return true;
}

void CQD_PDF_FindEngine::LeavePage(IQD_PageView* view) {
    if (auto* page = dynamic_cast<IQD_PDF_PageView*>(view)) page->ReleaseTextPage();
}
