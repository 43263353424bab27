// The display view of an OFD window: the shared display view over an OFD
// render proxy (made before the engine, deleted after it), with one page
// view per page (made on first request), the page-visibility slot of the
// proxy, and the layout kept up to date while the document's page-area scan
// reports pages of their own size.
//
// Input on a page goes, in this order, to the current tool while it has
// capture, the annotation handler manager, the page-object manager and the
// current tool; the first that takes it ends the event (a step runs only
// when its party exists). The annotation manager always gets the release
// of a press it was given. Painting: the viewport bitmap, the pages' ink,
// the current tool's marks, the pages' annotation and page-object marks,
// then their text selections.
//
// While an in-place text editor is open (the provider's text-editing flag)
// and the current tool is an IQD_InputMethodClient, composed input and the
// input method's queries go to that tool; otherwise each committed code
// point goes down the chain as a character. The undo and redo shortcuts
// (Ctrl+Z, Ctrl+Y) are then taken as keys of the editor, so that they never
// undo document steps under it.
//
// GUI thread only. Owned by its view area; the document belongs to the
// window and outlives the view.
#pragma once

#include <map>
#include <memory>

#include <QRect>
#include <QTimer>

#include "docview/CQD_DisplayViewBase.h"
#include "docview/IQD_OFD_DisplayView.h"
#include "docview/IQD_OFD_RenderHost.h"

class CQD_OFD_Document;
class CQD_OFD_RenderProxy;
class CQD_PageView;
class IQD_Annot;
class IQD_AnnotHandlerMgr;
class IQD_InputMethodClient;
class IQD_OFD_Provider;
class IQD_PageObjectHandlerMgr;
class IQD_PageView;
class IQD_ToolHandler;

namespace XK {
class CDest;
}

class CQD_OFD_DisplayView final : public CQD_DisplayViewBase, public IQD_OFD_DisplayView, public IQD_OFD_RenderHost {
    Q_OBJECT
public:
    CQD_OFD_DisplayView(IQD_App* app, CQD_OFD_Document* document, QWidget* parent);
    ~CQD_OFD_DisplayView() override;

    // Once, after the window is shown: reading settings, proxy and engine,
    // the recorded position, the scan's timer.
    void Initialize();

    IQD_Base_Document* GetBaseDocument() override;
    CQD_OFD_RenderProxy* GetRenderProxy() const { return m_proxy.get(); }

    // IQD_OFD_DisplayView
    QWidget* GetWidget() override { return this; }
    CQD_OFD_Document* GetDocument() override { return m_document; }
    IQD_RenderEngine* GetRenderEngine() override;
    void ScrollToPagePoint(int pageIndex, float x, float y) override;
    void DragScroll(const QPoint& newPoint, const QPoint& lastPoint) override;
    void GoToOfdDest(const XK::CDest& dest) override;

    // IQD_OFD_RenderHost
    IQD_OFD_Document* GetOFDDocument() override;
    void OnPageVisibilityChanged(int pageIndex, bool visible) override;

    // The page view of an index, made on first request; null out of range.
    CQD_PageView* GetPageView(int pageIndex);
    CQD_PageView* GetCurrentPageView();
    // The page view of an index only when it was made.
    CQD_PageView* FindPageView(int pageIndex) const;
    // Marks the view dirty and repaints; with refresh the pages are drawn
    // again from scratch.
    void UpdateView(bool refresh);
    // Draws the pages again inside the device rectangle only and repaints
    // it; the rest of the picture is kept.
    void UpdateViewRect(const QRect& rect);
    // Clears the text selection of every page view, then repaints.
    void ClearTextSelections();
    void OnPageReloaded(int pageIndex);
    void RepaintAfterDelete();
    void OnPagesChanged(int kind, int pageIndex, int count);

    // The current tool of the OFD provider; null without one.
    IQD_ToolHandler* CurrentTool();
    // Where the view last opened its context menu (device pixels); the
    // menu's "粘贴(&P)" pastes there.
    QPoint GetContextMenuPoint() const { return m_menuPoint; }
    // Ctrl+V: the clipboard pasted as page content at the top-left corner
    // of the current page's visible part, through the application's paste
    // service, for a document that allows editing; whether it was taken.
    bool PasteFromClipboard();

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
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void SelectHandTool() override;
    void OnViewResized() override;
    void OnZoomChanged() override;
    void OnLayoutChanged() override;

private:
    IQD_OFD_Provider* Provider() const;
    // The current tool while it edits text in place and takes composed
    // input; null otherwise.
    IQD_InputMethodClient* TextEditingClient() const;
    IQD_AnnotHandlerMgr* AnnotMgr();
    IQD_PageObjectHandlerMgr* ObjectMgr();
    void CheckScan();
    // The current page's open actions, after the paint that showed it.
    void RunCurrentPageActions();
    bool RouteKey(int key, Qt::KeyboardModifiers modifiers, bool down);
    bool RouteChar(char32_t character);
    void RouteKeyUp(int key, Qt::KeyboardModifiers modifiers);
    // Over each page on screen that could not be drawn whole, a band at its
    // top with the drawing's sentence; the window's status bar names the
    // first such page.
    void DrawPageProblems(QPainter& painter, const std::vector<CQD_PageView*>& visible);

    CQD_OFD_Document* m_document;
    std::unique_ptr<CQD_OFD_RenderProxy> m_proxy;
    std::map<int, std::unique_ptr<CQD_PageView>> m_pageViews;
    CQD_PageView* m_pressedPageView = nullptr;
    IQD_Annot* m_pressAnnot = nullptr;
    IQD_Annot* m_lastPressAnnot = nullptr;
    bool m_pressToManager = false;
    bool m_pageActionsQueued = false;
    QPoint m_menuPoint;
    QTimer m_scanTimer;
    int m_scanRecords = -1;
    // What the status bar was last told of pages not drawn whole.
    QString m_shownProblem;
};
