// The display view of an OFD window: the shared display view over an OFD
// render proxy (made before the engine, deleted after it), with the OFD
// provider's current tool receiving the input of the pages and drawing over
// them, the page-visibility slot of the proxy, and the layout kept up to
// date while the document's page-area scan reports pages of their own size.
//
// GUI thread only. Owned by its view area; the document belongs to the
// window and outlives the view.
#pragma once

#include <memory>

#include <QTimer>

#include "docview/CQD_DisplayViewBase.h"
#include "docview/IQD_OFD_RenderHost.h"

class CQD_OFD_Document;
class CQD_OFD_RenderProxy;
class IQD_OFD_Provider;
class IQD_PageView;
class IQD_ToolHandler;

namespace XK {
class CDest;
}

class CQD_OFD_DisplayView final : public CQD_DisplayViewBase, public IQD_OFD_RenderHost {
    Q_OBJECT
public:
    CQD_OFD_DisplayView(IQD_App* app, CQD_OFD_Document* document, QWidget* parent);
    ~CQD_OFD_DisplayView() override;

    // Once, after the window is shown: reading settings, proxy and engine,
    // the recorded position, the scan's timer.
    void Initialize();

    IQD_Base_Document* GetBaseDocument() override;
    CQD_OFD_Document* GetDocument() const { return m_document; }
    CQD_OFD_RenderProxy* GetRenderProxy() const { return m_proxy.get(); }

    // IQD_OFD_RenderHost
    IQD_OFD_Document* GetOFDDocument() override;
    void OnPageVisibilityChanged(int pageIndex, bool visible) override;

    // The page view of an index (null before the page views exist).
    IQD_PageView* GetPageView(int pageIndex);
    IQD_PageView* GetCurrentPageView();

    void DragScroll(const QPoint& newPoint, const QPoint& lastPoint);
    void GoToOfdDest(const XK::CDest& dest);
    // The top-left corner of the page's visible box as the page and view
    // rotations show it.
    void GoToPageTop(int pageIndex);
    // Marks the view dirty and repaints; with refresh the pages are drawn
    // again from scratch.
    void UpdateView(bool refresh);
    void OnPageReloaded(int pageIndex);
    void RepaintAfterDelete();
    void OnPagesChanged(int kind, int pageIndex, int count);

    // The current tool of the OFD provider; null without one.
    IQD_ToolHandler* CurrentTool();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void OnViewResized() override;
    void OnZoomChanged() override;
    void OnLayoutChanged() override;

private:
    IQD_OFD_Provider* Provider();
    void CheckScan();

    CQD_OFD_Document* m_document;
    std::unique_ptr<CQD_OFD_RenderProxy> m_proxy;
    IQD_PageView* m_pressedPageView = nullptr;
    QTimer m_scanTimer;
    int m_scanRecords = -1;
};
