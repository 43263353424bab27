// The page view of one page of an OPG merged view: the page's kind, its
// document and its index inside that document (the run index minus the
// first page of the entry that holds it; -1 beyond the last page), and the
// page object loaded on demand: the OFD page (with its content) or the PDF
// page with the annotation records of its dictionary. Device pixels meet
// page units through the page's display matrix over the engine's page
// rectangle, as in the OFD and PDF page views.
//
// Made by the display view the first time its index is needed, owned by
// it. GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "docview/CQD_PageViewBase.h"
#include "docview/IQD_PageView.h"
#include "docview/opg/IQD_OPG_PageView.h"
#include "ofd/pdfext/PdfDocument.h"

class CQD_OPG_DisplayView;
namespace XK {
class CDocument;
class CPage;
}  // namespace XK

class CQD_OPG_PageView final : public CQD_PageViewBase<IQD_PageView>, public IQD_OPG_PageView {
public:
    CQD_OPG_PageView(bool isOfd, int pageIndex, CQD_OPG_DisplayView* view);
    ~CQD_OPG_PageView() override;
    CQD_OPG_PageView(const CQD_OPG_PageView&) = delete;
    CQD_OPG_PageView& operator=(const CQD_OPG_PageView&) = delete;

    // IQD_PageView
    IQD_Base_Document* GetDocument() override;
    XK::CFX_Matrix GetDisplayMatrix() override;
    QWidget* GetDisplayView() override;
    int GetPageIndex() const override { return m_pageIndex; }
    void ScrollToPoint(float x, float y) override;

    // IQD_OPG_PageView
    bool IsOfdPage() const override { return m_isOfd; }
    int GetLocalIndex() const override { return m_localIndex; }
    void* GetSdkDocument() const override;
    // The page object (XK::CPage* or XK::PdfPage*), loaded on first call;
    // an OFD page with its content.
    void* GetPage();
    // The OFD page object without its content; null for a PDF page.
    XK::CPage* GetOfdPage();
    // The PDF page's annotation records, read when the page was loaded;
    // null for an OFD page or one not loaded yet.
    const std::vector<XK::PdfAnnotInfo>* GetPdfAnnots() const;

private:
    IQD_RenderEngine* PageEngine() override;
    XK::PdfPage* LoadPdfPage();

    bool m_isOfd;
    int m_pageIndex;
    int m_localIndex = -1;
    CQD_OPG_DisplayView* m_view;
    XK::CDocument* m_ofdDocument = nullptr;
    XK::PdfDocument* m_pdfDocument = nullptr;
    XK::CPage* m_ofdPage = nullptr;
    bool m_contentLoaded = false;
    std::unique_ptr<XK::PdfPage> m_pdfPage;
    std::unique_ptr<std::vector<XK::PdfAnnotInfo>> m_annots;
};
