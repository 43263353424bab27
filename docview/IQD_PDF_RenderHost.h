// What the PDF render proxy needs from the display view that owns it: the
// view's document, the page of an index (kept by the view's page view of
// that page) and the view's page-visibility slot.
#pragma once

namespace XK {
class PdfDocument;
class PdfPage;
}  // namespace XK

class IQD_PDF_RenderHost {
public:
    virtual ~IQD_PDF_RenderHost() = default;
    // The view's document; null when it has none. The sizing thread asks
    // too, so the answer must not change while an engine uses it.
    virtual XK::PdfDocument* GetPdfDocument() = 0;
    // The page of an index, loaded on first request; null when it cannot be
    // loaded. GUI thread only.
    virtual XK::PdfPage* GetPdfPage(int pageIndex) = 0;
    virtual void SetPageVisible(int pageIndex, bool visible) = 0;
};
