/*
 * Supplies the document, page geometry, page objects and settings for drawing thumbnails, covering
 * both OFD and PDF. The document and its kind are taken from the panel proxy at construction, so a
 * later change in the proxy does not reach an existing object. Page objects and their loaded state
 * live in the grid's items, found by page index. Without a document, grid or app, the calls answer
 * with null, 0, false or the given default.
 */
#include "panels/thumbnails/CQD_ThumbnailPanelRenderProxy.h"

#include "app/IQD_App.h"
#include "app/IQD_PanelProxy.h"
#include "app/IQD_RegistryManager.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/PdfDocument.h"
#include "panels/PanelDocument.h"
#include "panels/thumbnails/CQD_ThumbnailWidget.h"

// The initialiser of m_ofd reads m_document, so m_document must stay declared ahead of it.
CQD_ThumbnailPanelRenderProxy::CQD_ThumbnailPanelRenderProxy(IQD_App* app, CQD_ThumbnailWidget* grid,
                                                             IQD_PanelProxy* panelProxy)
    : m_app(app),
      m_grid(grid),
      m_panelProxy(panelProxy),
      m_document(panelProxy ? panelProxy->GetDocument() : nullptr),
      m_ofd(m_document && m_document->GetDocType() == kPanelOfdDocument) {}

// The untyped result is an XK::CDocument for OFD and an XK::PdfDocument otherwise; whoever casts
// it must know which kind is open.
void* CQD_ThumbnailPanelRenderProxy::GetRenderDocument(bool /*load*/) {
    if (m_ofd) return PanelSdkDocument(m_document);
    auto* pdf = dynamic_cast<IQD_PDF_Document*>(m_document);
    return pdf ? pdf->GetPdfDocument() : nullptr;
}

int CQD_ThumbnailPanelRenderProxy::GetPageCount() { return m_document ? m_document->GetPageCount() : 0; }

bool CQD_ThumbnailPanelRenderProxy::GetPageArea(int pageIndex, int& rotation, XK::CFX_RectF& rect) {
    if (m_ofd) {
        // The scan's record holds the page's rotation and visible box, so
        // that opening the panel reads no page part it already read.
        if (auto* ofd = dynamic_cast<IQD_OFD_Document*>(m_document)) {
            if (const OFDPageArea* record = ofd->GetPageArea(pageIndex)) {
                rotation = record->rotation;
                rect = {record->x, record->y, record->width, record->height};
                return true;
            }
        }
        // Without a record the page itself is asked, and a page that cannot be had fails the call.
        XK::CDocument* document = PanelSdkDocument(m_document);
        XK::CPage* page = document ? document->GetPage(pageIndex) : nullptr;
        if (!page) return false;
        rotation = page->GetRotate();
        page->GetVisibleBox(rect);
        return true;
    }
    // The cast holds because m_ofd is false here, so the pointer came from the PDF branch.
    auto* pdf = static_cast<XK::PdfDocument*>(GetRenderDocument(false));
    XK::PdfPageGeometry geometry;
    if (!pdf || !pdf->GetPageGeometry(pageIndex, geometry)) return false;
    // Points become pixels at 96 per inch, cut to whole ones: 595 x 842 gives 793 x 1122. The
    // rotation argument keeps the caller's value on this path.
    rect = {0.0f, 0.0f, static_cast<float>(static_cast<int>(geometry.width * 96.0f / 72.0f)),
            static_cast<float>(static_cast<int>(geometry.height * 96.0f / 72.0f))};
    return true;
}

void* CQD_ThumbnailPanelRenderProxy::GetPage(int pageIndex) {
    ThumbnailItem* item = m_grid ? m_grid->GetItem(pageIndex) : nullptr;
    return item ? item->GetPage() : nullptr;
}

// Visibility drives the item's loaded state; an index without an item is ignored.
void CQD_ThumbnailPanelRenderProxy::SetPageVisible(int pageIndex, bool visible) {
    if (ThumbnailItem* item = m_grid ? m_grid->GetItem(pageIndex) : nullptr) item->SetLoaded(visible);
}

QVariant CQD_ThumbnailPanelRenderProxy::GetSetting(const QString& key, const QVariant& defaultValue,
                                                   const QString& group) {
    IQD_RegistryManager* settings = m_app ? m_app->GetRegistryManager() : nullptr;
    return settings ? settings->Value(key, defaultValue, group) : defaultValue;
}
