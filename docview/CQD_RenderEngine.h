// The render engine: one render page per document page, the layout model,
// the view settings, the render options of the OFD renderer and the
// viewport bitmap with its composer, which keeps a copy of the last picture
// so that after a scroll only the newly exposed strips are drawn.
//
// Threads: everything runs on the GUI thread except CalcAllPageSizes (the
// PDF view's page-information thread). One engine mutex, taken once per
// public call, guards the page sizes the two threads share; the sizing
// thread takes it page by page and lets a waiting call in first.
#pragma once
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "docview/CQD_RenderPage.h"
#include "docview/IQD_RenderEngine.h"
#include "docview/IQD_RenderModel.h"
#include "docview/IQD_RenderProxy.h"
#include "ofd/render/RipOptions.h"

class CQD_RenderEngine;

// Makes the render page of an index (its kind chosen from the proxy).
using RenderPageFactory = std::function<std::unique_ptr<CQD_RenderPage>(CQD_RenderEngine*, int pageIndex)>;

// Moves the last viewport picture by the scroll deltas since it was made and
// draws only what comes into view. The picture is the engine's bitmap
// itself, which the engine keeps while the viewport keeps its size. A
// positive delta means that what was at device x + dx (y + dy) is now at
// x (y).
class ViewportComposer {
public:
    explicit ViewportComposer(CQD_RenderEngine* engine) : m_engine(engine) {}
    void FreeStripBitmaps(const std::vector<CQD_RenderPage*>& pages);
    // Adds the deltas (two scrolls on one axis may come before one
    // rebuild); a non-zero one marks the engine dirty keeping the picture.
    void SetScrollDelta(int dx, int dy);
    void Drop(bool keep);
    // Composes into target, which holds the last picture while HasSaved.
    void Compose(XK::CFX_DIBitmap& target, const std::vector<CQD_RenderPage*>& visible);
    // Draws the visible pages again inside the device rectangle (right and
    // bottom exclusive) of the kept picture; the rest stays as it is.
    void Redraw(XK::CFX_DIBitmap& target, const std::vector<CQD_RenderPage*>& visible, int left, int top, int right,
                int bottom);
    bool HasSaved() const { return m_saved; }
    std::pair<int, int> GetDelta() const { return {m_dx, m_dy}; }

private:
    void DrawRect(CQD_RenderPage& page, XK::CFX_DIBitmap& target, int l, int t, int r, int b);
    // The page's part of the viewport, in whole device pixels.
    std::array<int, 4> PageRect(CQD_RenderPage* page) const;
    int m_dx = 0;
    int m_dy = 0;
    CQD_RenderEngine* m_engine;
    bool m_saved = false;  // the engine's bitmap holds the last picture
};

class CQD_RenderEngine : public IQD_RenderEngine {
public:
    // kind 0 document view, 1 thumbnails; dpi the desktop's logical
    // horizontal DPI; factory null for the OFD and PDF render pages.
    CQD_RenderEngine(IQD_RenderProxy* proxy, int kind, float dpi, RenderPageFactory factory = {});
    ~CQD_RenderEngine() override;

    void SetViewportSize(int width, int height) override;
    void SetViewSettings(int rotation, int zoomMode, int layoutMode, int unused, float zoom,
                         uint8_t coverPageAlone) override;
    XK::CFX_DIBitmap* GetBitmap() override;
    RenderRect GetPageViewRect(int pageIndex) override;
    RenderRect GetPageLayoutRect(int pageIndex) override;
    std::pair<int, int> GetContentSize() override;
    std::pair<int, int> GetScrollPos() override;
    int GetPagesPerRow() override;
    bool IsPageVisible(int pageIndex) override;
    void SetScrollX(int x) override;
    void SetScrollY(int y) override;
    void ScrollBy(int dx, int dy, bool bounded) override;
    void GoToPdfDest(const PdfDest& dest) override;
    void GoToOfdDest(const XK::CDest& dest) override;
    void ScrollToPagePoint(int pageIndex, float zoom, float x, float y, bool convert) override;
    void SetZoom(int zoomMode, float factor) override;
    int GetZoomMode() override;
    float GetZoom() override;
    float GetFitZoom(int zoomMode) override;
    void SetRotation(int degrees) override;
    int GetRotation() override;
    void SetLayoutMode(int mode) override;
    int GetLayoutMode() override;
    int GetCurrentPage() override;
    bool IsAtLastPage() override;
    int CalcAllPageSizes() override;
    void SetOwnValue(int value) override { m_stop.store(value != 0); }
    void SetPageArea(int pageIndex, int rotation, float x, float y, float width, float height) override;
    void Reset() override;
    void SetCoverPageAlone(uint8_t alone) override;
    uint8_t GetCoverPageAlone() override;
    void UpdatePages(int kind, int first, int count) override;
    void MarkDirty(bool dropSaved) override;
    // Kept as one rectangle around all that were marked since the last
    // picture.
    void MarkDirtyRect(int left, int top, int right, int bottom) override;
    // Lays the pages out again at the sizes that arrived since the last
    // layout (area records, the sizing thread's pages), keeping the page
    // point at the view's top left.
    void RefreshPageSizes() override;
    // The page's page-point matrix under the engine mutex (the sizing
    // thread may be sizing the page); false while it has none.
    bool GetPagePointMatrix(int pageIndex, XK::CFX_Matrix& out, XK::CFX_RectF& box);

    // For the model and the render pages (the engine mutex is held by the
    // public call that reaches them).
    CQD_RenderPage* GetRenderPage(int index);
    bool GetPageDisplayMatrix(int pageIndex, XK::CFX_Matrix& out, int left, int top, int width,
                              int height) override;
    int GetPageCount() const { return m_pageCount; }
    IQD_RenderProxy* GetProxy() const { return m_proxy; }
    IQD_RenderModel* GetModel() const { return m_model.get(); }
    // Replaces the layout model (the thumbnail panel installs its grid).
    void SetModel(std::unique_ptr<IQD_RenderModel> model);
    RenderViewSettings& GetSettings() { return m_settings; }
    XK::RipOptions& GetRipOptions() { return m_ripOptions; }
    ViewportComposer& GetComposer() { return m_composer; }
    float GetDpi() const { return m_dpi; }
    bool IsDirty() const { return m_dirty; }
    // Whether a rectangle waits to be drawn again in the kept picture.
    bool HasDirtyRect() const { return m_dirtyRect[0] < m_dirtyRect[2] && m_dirtyRect[1] < m_dirtyRect[3]; }
    bool IsThumbnail() const { return m_kind == 1; }
    // The pages whose own area record has not arrived yet.
    void NoteAreaPending(int index, bool pending);

private:
    // A public call's hold of the engine mutex, counted while it waits for
    // it, so that the sizing thread lets it in before its next page.
    class CallLock {
    public:
        explicit CallLock(CQD_RenderEngine& engine);
        ~CallLock();
        CallLock(const CallLock&) = delete;
        CallLock& operator=(const CallLock&) = delete;

    private:
        CQD_RenderEngine& m_engine;
    };

    std::unique_ptr<CQD_RenderPage> MakePage(int index);
    int TopPage();
    bool Dominates(CQD_RenderPage* page, const std::vector<CQD_RenderPage*>& visible);

    std::unique_ptr<XK::CFX_DIBitmap> m_bitmap;
    XK::RipOptions m_ripOptions;
    std::vector<std::unique_ptr<CQD_RenderPage>> m_pages;
    int m_pageCount = 0;
    std::atomic<bool> m_stop{false};
    bool m_dirty = false;
    // left, top, right, bottom; empty when none waits.
    std::array<int, 4> m_dirtyRect{0, 0, 0, 0};
    RenderViewSettings m_settings;
    std::unique_ptr<IQD_RenderModel> m_model;
    IQD_RenderProxy* m_proxy;
    ViewportComposer m_composer;
    int m_kind;
    float m_dpi;
    RenderPageFactory m_factory;
    std::vector<uint8_t> m_areaPending;
    bool m_sizesChanged = false;  // the sizing thread sized pages since the last layout
    std::recursive_mutex m_mutex;
    std::atomic<int> m_waiting{0};  // public calls waiting for the mutex
};

// A render engine for a proxy: kind 0 a document view, 1 the thumbnails.
std::unique_ptr<IQD_RenderEngine> CreateRenderEngine(IQD_RenderProxy* proxy, int kind, float dpi);
