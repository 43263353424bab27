// The page view of one page of a PDF window: device pixels of the display
// view meet the page's user space (PDF points, y up) here, through the
// view core's matrix: user space, MuPDF's page transform, the view's
// quarter turns, then the page's rectangle in the view. It keeps the page
// of the MuPDF wrapper (loaded on the first request, recorded on the next),
// its annotation list, its text and the find over it, and the page's text
// selection (rectangles in user space) with its highlight.
//
// Made by the display view on the GUI thread the first time anyone needs
// the page, and owned by it. Dropping the page (ReleasePdfPage) drops what
// was made over it too: the annotation list, the text page and the find,
// so that nothing outlives the page it was built on. GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "docview/CQD_PageViewBase.h"
#include "docview/pdf/IQD_PDF_PageView.h"
#include "ofd/pdfext/PdfDocument.h"

class CQD_PDF_DisplayView;
class CQD_PDF_Document;
class QPainter;

class CQD_PDF_PageView final : public CQD_PageViewBase<IQD_PDF_PageView> {
public:
    CQD_PDF_PageView(CQD_PDF_DisplayView* view, int pageIndex);
    ~CQD_PDF_PageView() override;
    CQD_PDF_PageView(const CQD_PDF_PageView&) = delete;
    CQD_PDF_PageView& operator=(const CQD_PDF_PageView&) = delete;

    // IQD_PageView
    IQD_Base_Document* GetDocument() override;
    XK::CFX_Matrix GetDisplayMatrix() override;
    QWidget* GetDisplayView() override;
    int GetPageIndex() const override { return m_pageIndex; }
    // The boxes of the page's text spans (user space).
    void GetObjectRects(std::vector<XK::CFX_RectF>& out) override;
    QString GetSelectedText() override;
    void GetTextSelectionRects(std::vector<XK::CFX_RectF>& out) override;
    void SetTextSelection(const std::vector<XK::CFX_RectF>& rects) override { m_selection = rects; }
    void ClearTextSelection() override { m_selection.clear(); }
    void EnableInputMethod() override;
    void DisableInputMethod() override;
    void ScrollToPoint(float x, float y) override;

    // IQD_PDF_PageView
    XK::PdfPage* GetPdfPage() override;
    CQD_PDF_AnnotList* GetAnnotList() override;
    CQD_PDF_AnnotList* ReloadAnnotList() override;
    int GetCharCount() override;
    CQD_PDF_TextFind* GetTextPageFind() override;
    QString GetText(int start, int count) override;
    void ReleaseTextPage() override;
    unsigned GetTextPageGeneration() override { return m_textPageGeneration; }
    const XK::PdfTextPage* GetTextPage() override;
    void GoToDest(const PdfDest& dest) override;

    // ---- used by the display view and the hand tool ----
    // From the engine after each picture: a page that shows is loaded (then
    // recorded); one that went out of view drops its display lists unless
    // it is the first or last page or a neighbour still shows.
    void OnVisibilityChanged(bool visible);
    // Drops the page with its annotation list, text page and find.
    void ReleasePdfPage();
    // Fills the merged selection; the number of selection rectangles.
    int DrawTextSelection(QPainter* painter);
    // The hand tool's drag: the view scrolls by the points' difference.
    void DragScroll(const QPoint& newPoint, const QPoint& lastPoint);
    // The page when it was loaded, without loading it.
    XK::PdfPage* FindPdfPage() const { return m_page.get(); }

private:
    IQD_RenderEngine* PageEngine() override;
    // Loads the page, or records the loaded one; the page or null.
    XK::PdfPage* StepPage();
    std::vector<QRectF> MergedSelection();

    int m_pageIndex;
    CQD_PDF_DisplayView* m_view;
    std::vector<XK::CFX_RectF> m_selection;
    std::unique_ptr<XK::PdfPage> m_page;
    std::unique_ptr<CQD_PDF_AnnotList> m_annots;
    std::unique_ptr<CQD_PDF_TextFind> m_find;
    unsigned m_textPageGeneration = 0;
};
