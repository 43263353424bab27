/*
 * Maps one page of the merged OPG run to a page of the OFD or PDF component that holds it. The
 * constructor settles the component and the local index once; the page object is loaded on first
 * use and then kept. Loading and the display matrix branch on m_isOfd, and at most one of the two
 * document pointers is set.
 */
#include "docview/opg/CQD_OPG_PageView.h"

#include "docview/CQD_RenderEngine.h"
#include "docview/PageViewGeometry.h"
#include "docview/opg/CQD_OPG_DisplayView.h"
#include "docview/opg/CQD_OPG_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"

// When no entry holds pageIndex, the local index stays -1 and both document pointers stay null, so
// the loaders below return null.
CQD_OPG_PageView::CQD_OPG_PageView(bool isOfd, int pageIndex, CQD_OPG_DisplayView* view)
    : m_isOfd(isOfd), m_pageIndex(pageIndex), m_view(view) {
    CQD_OPG_Document* document = m_view ? m_view->GetDocument() : nullptr;
    const OpgDocumentEntry* entry = document ? document->EntryForPage(pageIndex) : nullptr;
    if (!entry) return;
    // With an entry whose firstPage is 10, run index 12 becomes local index 2.
    m_localIndex = pageIndex - entry->firstPage;
    if (m_isOfd) {
        m_ofdDocument = entry->ofdDocument;
    } else {
        m_pdfDocument = entry->pdfDocument;
    }
}

CQD_OPG_PageView::~CQD_OPG_PageView() = default;

IQD_Base_Document* CQD_OPG_PageView::GetDocument() { return m_view ? m_view->GetDocument() : nullptr; }

void* CQD_OPG_PageView::GetSdkDocument() const {
    return m_isOfd ? static_cast<void*>(m_ofdDocument) : static_cast<void*>(m_pdfDocument);
}

XK::CPage* CQD_OPG_PageView::GetOfdPage() {
    if (!m_isOfd || !m_ofdDocument || m_localIndex < 0) return nullptr;
    // Kept as a plain pointer and not deleted here, unlike m_pdfPage.
    if (!m_ofdPage) m_ofdPage = m_ofdDocument->GetPage(m_localIndex);
    return m_ofdPage;
}

XK::PdfPage* CQD_OPG_PageView::LoadPdfPage() {
    if (m_isOfd || !m_pdfDocument || m_localIndex < 0) return nullptr;
    if (!m_pdfPage) {
        m_pdfPage = m_pdfDocument->LoadPage(m_localIndex);
        // A failed load leaves m_pdfPage empty, so the next call tries again.
        if (!m_pdfPage) return nullptr;
        m_annots = std::make_unique<std::vector<XK::PdfAnnotInfo>>(m_pdfPage->ReadAnnots());
    }
    return m_pdfPage.get();
}

void* CQD_OPG_PageView::GetPage() {
    if (!m_isOfd) return LoadPdfPage();
    XK::CPage* page = GetOfdPage();
    // The page is returned even when its content fails to load; the flag then stays false and the
    // next call tries again.
    if (page && !m_contentLoaded) m_contentLoaded = page->LoadContent();
    return page;
}

const std::vector<XK::PdfAnnotInfo>* CQD_OPG_PageView::GetPdfAnnots() const { return m_annots.get(); }

XK::CFX_Matrix CQD_OPG_PageView::GetDisplayMatrix() {
    XK::CFX_Matrix matrix;
    CQD_RenderEngine* engine = m_view ? m_view->GetEngine() : nullptr;
    if (!engine) return matrix;
    const RenderRect rect = engine->GetPageViewRect(m_pageIndex);
    const int left = static_cast<int>(rect.left);
    const int top = static_cast<int>(rect.top);
    const int width = static_cast<int>(rect.width);
    const int height = static_cast<int>(rect.height);
    const int view = engine->GetRotation();
    if (m_isOfd) {
        XK::CPage* page = GetOfdPage();
        if (!page) return matrix;
        XK::CFX_RectF box;
        page->GetVisibleBox(box);
        // Both angles are in degrees: a view at 270 over a page turned by 180 gives 450 / 90 = 5,
        // and 5 % 4 = 1 quarter turn.
        const int turns = ((view + page->GetRotate()) / 90) % 4;
        XK::CPage::GetDisplayMatrix(matrix, box, left, top, width, height, turns);
        return matrix;
    }
    XK::PdfPage* page = LoadPdfPage();
    if (!page) return matrix;
    return XK::PdfDisplayMatrix(page->GetGeometry(), left, top, width, height, (view / 90) % 4);
}

QWidget* CQD_OPG_PageView::GetDisplayView() { return m_view; }

IQD_RenderEngine* CQD_OPG_PageView::PageEngine() { return m_view ? m_view->GetEngine() : nullptr; }

void CQD_OPG_PageView::ScrollToPoint(float x, float y) {
    if (m_view) m_view->ShowPagePoint(m_pageIndex, x, y);
}
