/*
 * Fetches the text of one page by building a data manager for it, and keeps that manager's problem
 * note for LastPageProblem.
 */
#include "app/OfdPageTextSource.h"

#include <memory>

#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "ofd/render/CDataManager.h"

bool OfdPageTextSource::GetPageText(XK::CDocument* document, int pageIndex, std::wstring& text) {
    if (!document || pageIndex < 0 || pageIndex >= document->GetPageCount()) return false;
    // Cleared first, so no earlier page's problem outlives a failure below.
    m_lastProblem.clear();
    const std::shared_ptr<XK::CDataManager> data = XK::CreateDataManager(document->GetPage(pageIndex));
    if (!data) return false;
    text = data->GetPageText();
    m_lastProblem = data->GetProblem();
    return true;
}
