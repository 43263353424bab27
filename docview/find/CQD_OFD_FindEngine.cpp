#include "docview/find/CQD_OFD_FindEngine.h"

#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/render/CDataManager.h"
#include "ofd/render/CTextSearch.h"

IQD_PageView* CQD_OFD_FindEngine::PageViewAt(IQD_Base_Document* document, int index) {
    return document ? document->GetPageView(index) : nullptr;
}

void CQD_OFD_FindEngine::ResetPage(FindState& state) {
    state.searcher.reset();
    state.matchIndex = -1;
}

bool CQD_OFD_FindEngine::StepPage(IQD_PageView* view, FindState& state, int direction, PageMatch& match) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!page) return false;
    if (state.matchIndex == -1) {
        state.options = GetFindFlags();
        // A page whose text cannot hold the text searched for is passed
        // without laying its characters out.
        if (!XK::PageTextMayHold(page->GetSdkPage(), state.text)) return false;
        // A page not begun: a search of its own over the page's text. The
        // search keeps the text data alive when the view lets it go.
        state.searcher = XK::CreateTextSearch(page->GetTextData());
        if (state.searcher) state.searcher->SetPattern(GetFindFlags(), state.text);
    }
    if (!state.searcher) return false;
    state.matchIndex = direction == 1 ? state.searcher->FindPrev() : state.searcher->FindNext();
    if (state.matchIndex < 0) return false;
    std::vector<XK::CFX_RectF> rects;
    state.searcher->GetMatchRects(rects);
    // A match never spans a line break, whose rectangle would be empty.
    for (const XK::CFX_RectF& rect : rects)
        if (rect.width > 0 || rect.height > 0) match.rects.push_back(rect);
    if (!match.rects.empty()) match.scrollPoint = QPointF(match.rects.front().left, match.rects.front().top);
    return true;
}

void CQD_OFD_FindEngine::LeavePage(IQD_PageView* view) {
    // A page searched while hidden keeps nothing loaded for the search.
    if (!view->IsVisible()) view->ReleasePageData();
}
