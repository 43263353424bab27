// The layout half of a render engine: page layout, viewport, scroll position,
// zoom and current page. The bodies here are what a model keeps when it does
// not override an operation.
#pragma once
#include <utility>

#include "docview/RenderTypes.h"

namespace XK {
class CDest;
}

class IQD_RenderModel {
public:
    virtual ~IQD_RenderModel() = default;
    virtual bool IsThumbnailLayout() { return false; }
    virtual void SetViewportSize(int /*width*/, int /*height*/) {}
    virtual RenderRect GetViewportRect() { return {}; }
    virtual std::pair<int, int> GetContentSize() { return {0, 0}; }
    virtual std::pair<int, int> GetScrollPos() { return {0, 0}; }
    virtual RenderRect GetPageViewRect(int /*pageIndex*/) { return {}; }
    virtual RenderRect GetPageLayoutRect(int /*pageIndex*/) { return {}; }
    virtual void SetZoom(int /*zoomMode*/, float /*factor*/) {}
    virtual float GetFitZoom(int /*zoomMode*/) { return 0.0f; }
    virtual void SetLayoutMode(int /*mode*/) {}
    virtual void GoToPdfDest(const PdfDest& /*dest*/) {}
    virtual void GoToOfdDest(const XK::CDest& /*dest*/) {}
    virtual void ScrollToPagePoint(int /*pageIndex*/, float /*zoom*/, float /*x*/, float /*y*/,
                                   bool /*convert*/) {}
    virtual void SetRotation(int /*degrees*/) {}
    virtual void SetScrollX(int /*x*/) {}
    virtual void SetScrollY(int /*y*/, bool /*bounded*/) {}
    virtual void ScrollBy(int /*dx*/, int /*dy*/, bool /*bounded*/) {}
    virtual void Relayout(int /*unused*/) {}
    virtual void Reset() {}
    virtual int GetPagesPerRow() { return -1; }
    virtual void UpdatePages(int /*kind*/, int /*first*/, int /*count*/) {}

    // What the engine reads and sets besides.
    virtual int GetCurrentPage() { return 0; }
    virtual void SetCurrentPage(int /*pageIndex*/) {}
    virtual void SetFirstVisiblePage(int /*pageIndex*/) {}
    virtual int GetRowCount() { return 0; }
    // The content y of row r's top at the current zoom (r = 1 ... rows + 1).
    virtual int GetRowTop(int /*row*/) { return 0; }
    // Sets the scroll position (content pixels), clamped, without a delta.
    virtual void SetScrollPos(int /*x*/, int /*y*/) {}
};
