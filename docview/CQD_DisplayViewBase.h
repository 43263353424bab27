// What the display views of the OFD and PDF windows share: the widget that
// paints its render engine's viewport bitmap, with the zoom table, the
// background and cursors, the scroll bars of its view area, the status bar,
// zoom steps, drag scrolling, layout changes, rotation, the reading position
// (loaded on initialisation, saved on close), the default wheel and the
// navigation keys, and the thumbnail page's notification.
//
// The kinds derive from it: they make the render proxy and hand it to
// MakeEngine, route the input of their pages to tools and handlers, and
// answer the page-view side (page rectangles, visibility). Device points
// are pixels of this widget; page points are in the page's own units,
// mapped through the engine's render pages.
//
// GUI thread only. The view owns its engine; the derived view owns the
// proxy, which must outlive the engine (ReleaseEngine first).
#pragma once

#include <memory>
#include <vector>

#include <QCursor>
#include <QPoint>
#include <QPointF>
#include <QWidget>

#include "app/ReadingHistoryRecord.h"

class CQD_RenderEngine;
class CQD_ViewArea;
class IQD_App;
class IQD_Base_Document;
class IQD_ChildFrame;
class IQD_RenderProxy;
class IQD_StatusBarMgr;
class QKeyEvent;
class QPainter;
class QWheelEvent;

class CQD_DisplayViewBase : public QWidget {
    Q_OBJECT
public:
    // The 14 zoom steps of ZoomStep.
    static const std::vector<float>& ZoomTable();
    // The status bar's slider value for a zoom factor.
    static int SliderValueForZoom(float zoom);

    CQD_DisplayViewBase(IQD_App* app, QWidget* parent);
    ~CQD_DisplayViewBase() override;

    // Background, tracking, focus and cursor; the frame and the view area
    // whose bars the view drives.
    void SetAppearance(IQD_ChildFrame* frame, CQD_ViewArea* area);
    IQD_ChildFrame* GetChildFrame() const { return m_frame; }
    CQD_ViewArea* GetViewArea() const { return m_area; }
    IQD_App* GetApp() const { return m_app; }
    CQD_RenderEngine* GetEngine() const { return m_engine.get(); }
    // The document the window shows (for the thumbnail page and history).
    virtual IQD_Base_Document* GetBaseDocument() = 0;

    int GetCurrentPage() const { return m_currentPage; }
    int GetPageCount() const { return m_pageCount; }
    bool IsFullScreenView() const { return m_fullScreen; }
    void SetFullScreenView(bool fullScreen) { m_fullScreen = fullScreen; }
    const ReadingHistoryRecord& GetReadingSettings() const { return m_reading; }

    // Ranges, steps and values of the bars from the engine, then a repaint
    // of the view unless viewPainted (the caller has just repainted it).
    void UpdateScrollBars(bool viewPainted = false);
    // Current page from the engine, the thumbnail page told, the status bar
    // (zoom text, slider, page; the page count when asked).
    void UpdateStatusBar(bool withPageCount);
    // One step of the zoom table; false at its end.
    bool ZoomStep(bool zoomIn);
    // Scrolls by anchor - newPoint unless the content fits.
    void ScrollByDrag(const QPoint& newPoint, const QPoint& anchor, bool bounded);
    void ScrollToPagePoint(int pageIndex, float x, float y);
    // The top-left corner of the page as the page's and the view's
    // rotations show it, at the view's top left; then repaints.
    void GoToPageTop(int pageIndex);
    void SetLayoutMode(int mode);
    void Rotate(bool clockwise);
    // The page point shown at the top left of the page's visible part.
    QPoint TopLeftPagePoint(int pageIndex);
    void SaveReadingHistory();
    // A scroll bar's new value; held while its left button is down.
    void OnScrollBarValue(Qt::Orientation orientation, int value, bool buttonHeld);
    // The first visible page whose view rectangle holds the point; -1.
    int PageAt(const QPoint& point);
    // Mapping between device pixels and page units of a page; false when the
    // page has no mapping.
    bool DevicePointToPage(int pageIndex, const QPointF& device, QPointF& page);
    bool PagePointToDevice(int pageIndex, const QPointF& page, QPointF& device);
    // The 20 x 20 square at the bottom-right corner, one pixel inside.
    bool InCornerSquare(const QPoint& point) const;
    void SetCurrentPage(int pageIndex) { m_currentPage = pageIndex; }

signals:
    // The view painted with its engine (for tests and benchmarks).
    void Painted();

protected:
    // Steps 1-3 of initialisation: page count, the preferences' layout and
    // zoom, the reading history of the source path when "RecordHistory".
    void LoadReadingSettings(int pageCount, const QString& sourcePath);
    // The settings MakeEngine starts from, given whole (views that keep no
    // reading position).
    void SetReadingSettings(int pageCount, const ReadingHistoryRecord& settings) {
        m_pageCount = pageCount;
        m_reading = settings;
    }
    // Makes the engine over the proxy with the reading settings, goes to the
    // recorded position and applies the zoom.
    void MakeEngine(IQD_RenderProxy* proxy);
    void ReleaseEngine();
    // Paints the viewport bitmap; false when nothing can be painted.
    bool PaintBitmap(QPainter& painter);
    // Home, End, arrows, Page Up and Page Down; false for other keys.
    bool HandleNavigationKey(QKeyEvent* event);
    // Escape and F11 in full screen leave it (and nothing else); Escape
    // otherwise makes the hand the current tool; Ctrl+Shift+A clears the
    // document's text selections. False for other keys.
    bool HandleViewKey(QKeyEvent* event);
    // The current tool of the window's provider becomes the hand.
    virtual void SelectHandTool() = 0;
    // Ctrl zooms keeping the page point under the pointer, else scrolls.
    void WheelDefault(QWheelEvent* event);
    void NotifyThumbnailPage();
    IQD_StatusBarMgr* StatusBarMgr();
    QVariant Preference(const QString& key, const QVariant& defaultValue);
    void RepaintNow();

    void resizeEvent(QResizeEvent* event) override;
    // After the engine took a new size, zoom or layout.
    virtual void OnViewResized() {}
    virtual void OnZoomChanged() {}
    virtual void OnLayoutChanged() {}

    QCursor m_openHand{Qt::OpenHandCursor};
    QCursor m_closedHand{Qt::ClosedHandCursor};
    QCursor m_fullScreenHand{Qt::OpenHandCursor};
    QCursor m_pointingHand{Qt::PointingHandCursor};
    bool m_leftButton = false;
    QPoint m_lastMouse;

private:
    IQD_App* m_app;
    IQD_ChildFrame* m_frame = nullptr;
    CQD_ViewArea* m_area = nullptr;
    std::unique_ptr<CQD_RenderEngine> m_engine;
    ReadingHistoryRecord m_reading;
    int m_pageCount = 0;
    int m_currentPage = 0;
    bool m_fullScreen = false;
    bool m_updatingBars = false;
};
