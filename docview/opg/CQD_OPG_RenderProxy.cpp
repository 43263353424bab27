/*
 * Answers the render engine's questions about an OPG run by passing them to the display view: page
 * count and existence come from its document, page objects from its page views. Without a view or
 * document the answers are 0, false or null.
 */
#include "docview/opg/CQD_OPG_RenderProxy.h"

#include "docview/opg/CQD_OPG_DisplayView.h"
#include "docview/opg/CQD_OPG_Document.h"
#include "docview/opg/CQD_OPG_PageView.h"
#include "ofd/page/CPage.h"

int CQD_OPG_RenderProxy::LoadOpgPage(int pageIndex) {
    CQD_OPG_Document* document = m_view ? m_view->GetDocument() : nullptr;
    return document && document->GetDocumentForPage(pageIndex) ? 1 : 0;
}

int CQD_OPG_RenderProxy::GetPageCount() {
    CQD_OPG_Document* document = m_view ? m_view->GetDocument() : nullptr;
    return document ? document->GetPageCount() : 0;
}

bool CQD_OPG_RenderProxy::GetPageArea(int pageIndex, int& rotation, XK::CFX_RectF& rect) {
    CQD_OPG_PageView* view = m_view ? m_view->GetPageView(pageIndex) : nullptr;
    // GetOfdPage rather than GetPage, so that asking for a page's size does not load its content.
    XK::CPage* page = view && view->IsOfdPage() ? view->GetOfdPage() : nullptr;
    if (!page) return false;
    rotation = page->GetRotate();
    page->GetVisibleBox(rect);
    return true;
}

bool CQD_OPG_RenderProxy::IsOfdPage(int pageIndex) {
    CQD_OPG_PageView* view = m_view ? m_view->GetPageView(pageIndex) : nullptr;
    return view && view->IsOfdPage();
}

void* CQD_OPG_RenderProxy::GetPage(int pageIndex) {
    CQD_OPG_PageView* view = m_view ? m_view->GetPageView(pageIndex) : nullptr;
    // The pointer's real type follows IsOfdPage for the same index, so ask that before casting.
    return view ? view->GetPage() : nullptr;
}

void CQD_OPG_RenderProxy::SetPageVisible(int pageIndex, bool visible) {
    if (m_view) m_view->OnPageVisibilityChanged(pageIndex, visible);
}
