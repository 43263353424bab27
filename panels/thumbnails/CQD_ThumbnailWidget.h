// The thumbnail grid of the thumbnail panel: every page of the panel's
// document as a picture in a grid of fixed cells (the render engine of kind
// 1 with the grid layout model), its number under it, the selected pages
// framed in light blue, the part of the current page that the document view
// shows framed in red. Click, Ctrl+click, Shift+click and a rubber band
// select; a left click moves the document view to the page; a right release
// over a page of an OFD document opens the page menu (copy, delete, insert
// a blank page or pages from a file, run by the OFD provider's page
// operations). Only the pictures on screen keep their pages loaded.
//
// The grid owns its items, engine and render proxy (between InitThumbnails
// and ReleaseThumbnails); the scroll bars are its panel widget's children.
// GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "docview/RenderTypes.h"
#include "ofd/pdfext/CFX_RectF.h"

class CQD_RenderEngine;
class CQD_ThumbnailPanelRenderProxy;
class CQD_ThumbnailWidget;
class IQD_App;
class IQD_Base_Document;
class IQD_PanelProxy;
class QAction;
class QMenu;
class QScrollBar;

// The page menu's action data.
enum ThumbnailPageAction {
    kThumbnailCopyPages = 10010,
    kThumbnailDeletePages = 10011,
    kThumbnailInsertBlankPage = 10012,
    kThumbnailInsertFromFile = 10013,
};

// One page of the grid.
class ThumbnailItem {
public:
    ThumbnailItem(CQD_ThumbnailWidget* grid, int pageIndex, IQD_Base_Document* document, bool ofd)
        : m_grid(grid), m_pageIndex(pageIndex), m_document(document), m_ofd(ofd) {}

    // The page object: the XK::CPage of the document's page view of the
    // index (OFD), or its XK::PdfPage (PDF); null without one.
    void* GetPage();
    // The engine's report after a rebuild: on loads the page's content;
    // off lets an OFD page's content go unless the first or last page, a
    // loaded neighbour or the document view still needs it.
    void SetLoaded(bool on);
    bool IsLoaded() const { return m_loaded; }
    int GetPageIndex() const { return m_pageIndex; }
    void SetPageIndex(int index) { m_pageIndex = index; }
    // The picture and the cell in the grid's pixels.
    RenderRect GetPictureRect();
    RenderRect GetCellRect();
    bool HitTest(const QPoint& point);
    // A rectangle of the page (page units) through the picture's display
    // matrix, rounded to whole device pixels (inclusive right and bottom).
    QRect MapPageRectToDevice(const XK::CFX_RectF& rect);

private:
    CQD_ThumbnailWidget* m_grid;
    int m_pageIndex;
    IQD_Base_Document* m_document;
    bool m_ofd;
    bool m_loaded = false;
    // Went off screen but kept its content for a neighbour or the view;
    // looked at again on the next report.
    bool m_keptContent = false;
    void* m_page = nullptr;
};

class CQD_ThumbnailWidget : public QWidget {
    Q_OBJECT
public:
    CQD_ThumbnailWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent);
    ~CQD_ThumbnailWidget() override;

    // The bars the grid shows and follows (not owned).
    void SetScrollBars(QScrollBar* horizontal, QScrollBar* vertical);
    // Items, render proxy and engine for the proxy's document; nothing when
    // they exist.
    void InitThumbnails(int currentPage);
    void ReleaseThumbnails();
    // Pages inserted (kind 0) or removed (kind 1) at index: the items
    // follow, later ones renumbered.
    void OnPagesChanged(int kind, int index, int count);
    // The current page and its frame; the grid scrolls to show it.
    void ScrollToCurrentPage(int index);
    void UpdateScrollBars();
    // The page menu's entry states for the current document.
    void UpdatePageMenuStates();

    ThumbnailItem* GetItem(int index);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    CQD_RenderEngine* GetEngine() const { return m_engine.get(); }
    IQD_Base_Document* GetDocument() const;
    const std::vector<int>& GetSelection() const { return m_selection; }
    int GetCurrentPage() const { return m_currentPage; }
    // The current page's frame as last drawn (device pixels of the grid).
    QRect GetCurrentFrame() const { return m_currentFrame; }
    bool IsRubberBandActive() const { return m_bandActive; }
    QMenu* GetPageMenu() const { return m_pageMenu; }
    QMenu* GetInsertMenu() const { return m_insertMenu; }
    // The page menu's action of that data; null for another.
    QAction* GetPageAction(int data) const;
    // The first page whose picture holds the point; -1 for none.
    int PageAt(const QPoint& point);

signals:
    // After each paint that drew the engine's picture.
    void Painted();

public slots:
    void HScrollBarValueChanged(int value);
    void HScrollBarRangeChanged(int minimum, int maximum);
    void VScrollBarValueChanged(int value);
    void VScrollBarRangeChanged(int minimum, int maximum);
    // A page menu entry: the page operation of its data.
    void onTrigger(QAction* action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildPageMenu();
    // The engine's viewport follows the widget's size.
    void SyncViewport();
    // The current page view's visible area mapped onto its picture.
    QRect ComputeCurrentFrame();
    int CurrentViewPage() const;
    void GoToCurrentPage();
    bool IsSelected(int page) const;
    void Select(int page);
    void Unselect(int page);
    QRect BandRect() const;

    IQD_App* m_app;
    IQD_PanelProxy* m_proxy;
    std::unique_ptr<CQD_ThumbnailPanelRenderProxy> m_renderProxy;
    std::unique_ptr<CQD_RenderEngine> m_engine;
    std::vector<std::unique_ptr<ThumbnailItem>> m_items;
    int m_pageCount = 0;
    std::vector<int> m_selection;
    int m_currentPage = -1;
    QRect m_currentFrame;
    int m_pressedPage = -1;
    QPoint m_pressPoint;
    bool m_mouseDownOnPage = false;
    bool m_bandActive = false;
    QPoint m_bandStart;
    QPoint m_bandEnd;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    bool m_ignoreBarChange = false;
    QMenu* m_pageMenu = nullptr;
    QMenu* m_insertMenu = nullptr;
};
