// The render page of a PDF page: its geometry read from the page tree
// (user-space matrix, cropped box, size as shown in points), its pixel size
// at the view rotation, and strips drawn from the page's display lists
// with the application's overlays.
#pragma once

#include "docview/CQD_RenderPage.h"
#include "ofd/pdfext/PdfDocument.h"

class CQD_PDF_RenderPage : public CQD_RenderPage {
public:
    CQD_PDF_RenderPage(CQD_RenderEngine* engine, int pageIndex) : CQD_RenderPage(engine, pageIndex) {}

    // Reads the page tree only (no page is loaded), so that the sizing
    // thread may call it; load is passed to the proxy's GetRenderDocument.
    void LoadArea(bool load) override;
    // Reads the geometry from the page tree for the next LoadArea.
    void PrepareArea(bool load) override;
    void SetRotation(int degrees) override;
    XK::CFX_DIBitmap* Render(int left, int top, int right, int bottom) override;
    bool GetPagePointMatrix(XK::CFX_Matrix& out, XK::CFX_RectF& box) override;
    bool GetDisplayMatrix(XK::CFX_Matrix& out, int left, int top, int width, int height) override;

private:
    bool EnsureGeometry(bool load);
    XK::PdfPageGeometry m_geometry;
    bool m_haveGeometry = false;
    // Read by PrepareArea; only the sizing thread touches them.
    XK::PdfPageGeometry m_prepared;
    bool m_havePrepared = false;
};
