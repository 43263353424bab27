/*
 * Passes a render engine's requests on to the PDF view or the application and keeps no page data
 * itself. The document, its pages and their visibility go through the view; settings, overlays and
 * the page notice go through the application. Where one of the two is null, the answer is null,
 * zero, the caller's default or no action.
 */
#include "docview/CQD_PDF_RenderProxy.h"

#include "app/IQD_App.h"
#include "app/IQD_RegistryManager.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/RenderDevice.h"

void* CQD_PDF_RenderProxy::GetRenderDocument(bool /*load*/) { return m_view ? m_view->GetPdfDocument() : nullptr; }

int CQD_PDF_RenderProxy::GetPageCount() {
    XK::PdfDocument* document = m_view ? m_view->GetPdfDocument() : nullptr;
    return document ? document->GetPageCount() : 0;
}

void* CQD_PDF_RenderProxy::GetPage(int pageIndex) { return m_view ? m_view->GetPdfPage(pageIndex) : nullptr; }

void CQD_PDF_RenderProxy::DrawOverlay(int pageIndex, void* /*pdfPage*/, void* bitmap) {
    if (!m_app || !bitmap) {
        return;
    }
    // The device lives for this call only; the strip stays the caller's.
    std::unique_ptr<XK::RenderDevice> device =
        XK::RenderDevice::Create(static_cast<XK::CFX_DIBitmap*>(bitmap), XK::kDeviceDisplay);
    if (device) {
        m_app->DrawWatermark(pageIndex, nullptr, device.get(), 0);
    }
}

void CQD_PDF_RenderProxy::SetPageVisible(int pageIndex, bool visible) {
    if (m_view) {
        m_view->SetPageVisible(pageIndex, visible);
    }
}

QVariant CQD_PDF_RenderProxy::GetSetting(const QString& key, const QVariant& defaultValue, const QString& group) {
    IQD_RegistryManager* settings = m_app ? m_app->GetRegistryManager() : nullptr;
    return settings ? settings->Value(key, defaultValue, group) : defaultValue;
}

void CQD_PDF_RenderProxy::OnRenderPage(CQD_RenderPage* page) {
    if (m_app) {
        m_app->DoNothing(page, 0);
    }
}
