// The render engine of a document view or of the thumbnail panel: turns the
// pages of one document into the viewport bitmap the view paints. Made by
// CreateRenderEngine (CQD_RenderEngine.h); the caller owns it, and its
// render proxy must outlive it. Coordinates are device pixels of the view.
#pragma once
#include <utility>

#include "docview/RenderTypes.h"
#include "ofd/pdfext/CFX_DIBitmap.h"

namespace XK {
class CDest;
struct CFX_Matrix;
}

class IQD_RenderEngine {
public:
    virtual ~IQD_RenderEngine() = default;
    virtual void SetViewportSize(int width, int height) = 0;
    virtual void SetViewSettings(int rotation, int zoomMode, int layoutMode, int unused, float zoom,
                                 uint8_t coverPageAlone) = 0;
    // The viewport bitmap (kBgra, opaque, exactly the viewport's size),
    // rebuilt first when dirty. Owned by the engine; valid until the next
    // rebuild. Null before the viewport has a size.
    virtual XK::CFX_DIBitmap* GetBitmap() = 0;
    virtual RenderRect GetPageViewRect(int pageIndex) = 0;
    virtual RenderRect GetPageLayoutRect(int pageIndex) = 0;
    // The matrix that draws the page into the device rectangle (left, top,
    // width, height), as the page's own drawing places it; false when the
    // page has none yet (not loaded, or a kind that keeps no matrix).
    virtual bool GetPageDisplayMatrix(int /*pageIndex*/, XK::CFX_Matrix& /*out*/, int /*left*/, int /*top*/,
                                      int /*width*/, int /*height*/) {
        return false;
    }
    virtual std::pair<int, int> GetContentSize() = 0;
    virtual std::pair<int, int> GetScrollPos() = 0;
    virtual int GetPagesPerRow() = 0;
    virtual bool IsPageVisible(int pageIndex) = 0;
    virtual void SetScrollX(int x) = 0;
    virtual void SetScrollY(int y) = 0;
    virtual void ScrollBy(int dx, int dy, bool bounded) = 0;
    virtual void GoToPdfDest(const PdfDest& dest) = 0;
    virtual void GoToOfdDest(const XK::CDest& dest) = 0;
    virtual void ScrollToPagePoint(int pageIndex, float zoom, float x, float y, bool convert) = 0;
    virtual void SetZoom(int zoomMode, float factor) = 0;
    virtual int GetZoomMode() = 0;
    virtual float GetZoom() = 0;
    virtual float GetFitZoom(int zoomMode) = 0;
    virtual void SetRotation(int degrees) = 0;
    virtual int GetRotation() = 0;
    virtual void SetLayoutMode(int mode) = 0;
    virtual int GetLayoutMode() = 0;
    virtual int GetCurrentPage() = 0;
    virtual bool IsAtLastPage() = 0;
    // Loads the sizes of the pages from index 100 on (PDF); may run on
    // another thread than the GUI's. Returns the page count.
    virtual int CalcAllPageSizes() = 0;
    // 1 stops CalcAllPageSizes before its next page.
    virtual void SetOwnValue(int value) = 0;
    virtual void SetPageArea(int pageIndex, int rotation, float x, float y, float width, float height) = 0;
    virtual void Reset() = 0;
    virtual void SetCoverPageAlone(uint8_t alone) = 0;
    virtual uint8_t GetCoverPageAlone() = 0;
    // kind 0 inserted, 1 removed, 2 changed: count pages at first.
    virtual void UpdatePages(int kind, int first, int count) = 0;
    virtual void MarkDirty(bool dropSaved) = 0;
    // Draws the device rectangle (right and bottom exclusive) again at the
    // next GetBitmap and keeps the rest of the picture; a rebuild already
    // due draws it anyway. An engine that keeps no picture rebuilds.
    virtual void MarkDirtyRect(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) { MarkDirty(false); }
    // Re-reads the areas of pages whose record arrived since the last call,
    // lays out again and keeps the page point at the view's top left.
    virtual void RefreshPageSizes() = 0;
};
