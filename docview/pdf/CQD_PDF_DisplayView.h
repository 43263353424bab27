// The display view of a PDF window: the shared display view over a PDF
// render proxy (made before the engine, deleted after it), one page view
// per page (made on the GUI thread on first request), the page-visibility
// slot of the proxy, and the page-information thread, which sizes the pages
// from index 100 on from the page tree while the view is used; once it is
// done the pages are laid out at their sizes, the top page kept.
//
// Input on a page goes to the PDF provider's current tool only (keys and
// the wheel only while it has capture); a right click no tool takes opens
// the default context menu. Painting: the viewport bitmap, the current
// tool's marks, then the text selections of the visible pages.
//
// GUI thread only, but for the sizing thread, which reads the document's
// page tree through the engine and touches nothing of Qt (the view looks
// at its flags on a timer). It is stopped and joined before the view goes
// and before the document under it is replaced.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include <QTimer>

#include "docview/CQD_DisplayViewBase.h"
#include "docview/IQD_PDF_RenderHost.h"
#include "docview/RenderTypes.h"
#include "docview/pdf/IQD_PDF_DocumentView.h"

class CQD_PDF_Document;
class CQD_PDF_PageView;
class CQD_PDF_RenderProxy;
class IQD_PDF_Provider;
class IQD_ToolHandler;

class CQD_PDF_DisplayView final : public CQD_DisplayViewBase, public IQD_PDF_RenderHost, public IQD_PDF_DocumentView {
    Q_OBJECT
public:
    CQD_PDF_DisplayView(IQD_App* app, CQD_PDF_Document* document, QWidget* parent);
    ~CQD_PDF_DisplayView() override;

    // Once, after the window is shown: reading settings, proxy and engine,
    // the recorded position, the sizing thread.
    void Initialize();

    IQD_Base_Document* GetBaseDocument() override;
    CQD_PDF_Document* GetDocument() const { return m_document; }
    CQD_PDF_RenderProxy* GetRenderProxy() const { return m_proxy.get(); }

    // The page view of an index, made on first request; null out of range.
    CQD_PDF_PageView* GetPageView(int pageIndex);
    // The page view of an index only when it was made.
    CQD_PDF_PageView* FindPageView(int pageIndex) const;

    // Scrolls so that the page point (user space) is at the view's top left
    // at the current zoom, then repaints.
    void ScrollToPagePointNow(int pageIndex, float x, float y);
    // Shows the destination, then repaints.
    void GoToDest(const PdfDest& dest);
    // Whether the sizing thread has sized every page.
    bool AreAllSizesKnown() const { return m_sizesKnown.load(); }
    // The current tool of the PDF provider; null without one.
    IQD_ToolHandler* CurrentTool();

    // IQD_PDF_RenderHost
    XK::PdfDocument* GetPdfDocument() override;
    XK::PdfPage* GetPdfPage(int pageIndex) override;
    void SetPageVisible(int pageIndex, bool visible) override;

    // IQD_PDF_DocumentView
    IQD_PageView* GetCurrentPageView() override;
    IQD_PageView* GetPageViewAt(int pageIndex) override;
    void ReleasePdfPages() override;
    void ClearSelectionsAndRepaint() override;
    void MarkDirty(bool dropSaved) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void SelectHandTool() override;

private:
    IQD_PDF_Provider* Provider();
    void StartSizing();
    void StopSizing();
    // The GUI thread's look at the sizing thread: once it has ended it is
    // joined, and the pages laid out at their sizes when it sized them all.
    void CheckSizing();

    CQD_PDF_Document* m_document;
    std::unique_ptr<CQD_PDF_RenderProxy> m_proxy;
    std::map<int, std::unique_ptr<CQD_PDF_PageView>> m_pageViews;
    CQD_PDF_PageView* m_pressedPageView = nullptr;
    std::thread m_sizing;
    QTimer m_sizingTimer;
    std::atomic<bool> m_sizingEnded{false};
    std::atomic<bool> m_sizesKnown{false};
    std::atomic<bool> m_stopSizing{false};
};
