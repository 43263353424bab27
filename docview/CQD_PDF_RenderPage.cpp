#include "docview/CQD_PDF_RenderPage.h"

#include "docview/CQD_RenderEngine.h"

void CQD_PDF_RenderPage::PrepareArea(bool load) {
    if (m_havePrepared) {
        return;
    }
    auto* document = static_cast<XK::PdfDocument*>(m_engine->GetProxy()->GetRenderDocument(load));
    m_havePrepared = document && document->GetPageGeometry(m_pageIndex, m_prepared);
}

bool CQD_PDF_RenderPage::EnsureGeometry(bool load) {
    if (m_haveGeometry) {
        return true;
    }
    // The sizing thread read it before it took the engine's mutex (load is
    // set on that thread's path only).
    if (load && m_havePrepared) {
        m_geometry = m_prepared;
        m_haveGeometry = true;
        return true;
    }
    IQD_RenderProxy* proxy = m_engine->GetProxy();
    if (proxy->IsOpgDocument()) {
        // A page of a merged run: its own document holds it under another
        // index, so the geometry comes from the page the proxy loads.
        auto* page = proxy->LoadOpgPage(m_pageIndex) ? static_cast<XK::PdfPage*>(proxy->GetPage(m_pageIndex)) : nullptr;
        m_haveGeometry = page != nullptr;
        if (page) {
            m_geometry = page->GetGeometry();
        }
        return m_haveGeometry;
    }
    auto* document = static_cast<XK::PdfDocument*>(proxy->GetRenderDocument(load));
    m_haveGeometry = document && document->GetPageGeometry(m_pageIndex, m_geometry);
    return m_haveGeometry;
}

void CQD_PDF_RenderPage::LoadArea(bool load) {
    if (EnsureGeometry(load)) {
        m_area = {0.0f, 0.0f, m_geometry.width, m_geometry.height};
    }
    SetRotation(m_engine->GetSettings().rotation);
}

void CQD_PDF_RenderPage::SetRotation(int degrees) {
    // The page's pixels at the view's resolution are those MuPDF gives it,
    // so that the shown page has the size `mutool draw` gives it.
    const float dpi = m_engine->GetDpi();
    const bool sideways = degrees == 90 || degrees == 270;
    const float across = sideways ? m_area.height : m_area.width;
    const float down = sideways ? m_area.width : m_area.height;
    SetBoundedPixelSize(static_cast<float>(XK::PdfPixelExtent(across, dpi)),
                        static_cast<float>(XK::PdfPixelExtent(down, dpi)));
}

bool CQD_PDF_RenderPage::GetDisplayMatrix(XK::CFX_Matrix& out, int left, int top, int width, int height) {
    if (!EnsureGeometry(false)) {
        return false;
    }
    out = XK::PdfDisplayMatrix(m_geometry, left, top, width, height, m_engine->GetSettings().rotation / 90);
    return true;
}

bool CQD_PDF_RenderPage::GetPagePointMatrix(XK::CFX_Matrix& out, XK::CFX_RectF& box) {
    if (!GetDisplayMatrix(out, 0, 0, static_cast<int>(m_pxW), static_cast<int>(m_pxH))) {
        return false;
    }
    box = m_geometry.userBox;
    return true;
}

XK::CFX_DIBitmap* CQD_PDF_RenderPage::Render(int left, int top, int right, int bottom) {
    XK::CFX_DIBitmap* strip = NewStrip(right - left, bottom - top);
    if (!strip) {
        return nullptr;
    }
    IQD_RenderProxy* proxy = m_engine->GetProxy();
    auto* page = static_cast<XK::PdfPage*>(proxy->GetPage(m_pageIndex));
    proxy->OnRenderPage(this);
    if (!page) {
        return strip;
    }
    const RenderRect view = m_engine->GetModel()->GetPageViewRect(m_pageIndex);
    const auto [originX, originY] = StripOrigin(view, left, top);
    const XK::CFX_Matrix matrix =
        XK::PdfDisplayMatrix(page->GetGeometry(), originX, originY, static_cast<int>(view.width),
                             static_cast<int>(view.height), m_engine->GetSettings().rotation / 90);
    page->Render(matrix, strip);
    proxy->DrawOverlay(m_pageIndex, page, strip);
    return strip;
}
