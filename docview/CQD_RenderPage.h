// A render page: one page of the document inside the render engine. It knows
// the page's area in page units and its size in pixels at zoom 1.0, carries
// the row, column, layout rectangle and visibility the layout model gives
// it, and renders any device rectangle of the page into a new bitmap, which
// it keeps until the engine frees the strips of the last build.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "docview/RenderTypes.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_Matrix.h"

class CQD_RenderEngine;
class IQD_RenderModel;

class CQD_RenderPage {
public:
    CQD_RenderPage(CQD_RenderEngine* engine, int pageIndex);
    virtual ~CQD_RenderPage();
    CQD_RenderPage(const CQD_RenderPage&) = delete;
    CQD_RenderPage& operator=(const CQD_RenderPage&) = delete;

    virtual void LoadArea(bool /*load*/) {}
    // The sizing thread's first step for a page, without the engine's
    // mutex: reads what LoadArea (under the mutex, on the same thread) then
    // applies, so that the mutex is held only for the short second step.
    virtual void PrepareArea(bool /*load*/) {}
    // Pixel size for the view rotation in degrees.
    virtual void SetRotation(int /*degrees*/) {}
    virtual void SetArea(int /*rotation*/, float /*x*/, float /*y*/, float /*width*/, float /*height*/) {}
    // The device rectangle (left, top, right, bottom) of the page drawn into a
    // new bitmap of (right - left) x (bottom - top) pixels, kept in the strip
    // list; null when nothing could be drawn.
    virtual XK::CFX_DIBitmap* Render(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {
        return nullptr;
    }
    // The matrix from page units (OFD millimetres, PDF user space) to pixels
    // at zoom 1.0 over (0, 0, (int)pxW, (int)pxH) at the view's rotation, and
    // the page box in page units whose corners the destinations clamp to
    // (left, top = smallest x and y). False when the page has none.
    virtual bool GetPagePointMatrix(XK::CFX_Matrix& /*out*/, XK::CFX_RectF& /*box*/) { return false; }
    // Page units to device pixels for a picture of the page over the device
    // rectangle (left, top, width, height) at the view's rotation; false
    // while the page's geometry is unknown, and for kinds whose matrix comes
    // from elsewhere (an OFD page's from its page area).
    virtual bool GetDisplayMatrix(XK::CFX_Matrix& /*out*/, int /*left*/, int /*top*/, int /*width*/, int /*height*/) {
        return false;
    }

    // The page's view and layout rectangles from the model.
    RenderRect GetPageViewRect();
    RenderRect GetPageLayoutRect();
    void FreeStripBitmaps() { m_strips.clear(); }
    const std::vector<std::unique_ptr<XK::CFX_DIBitmap>>& GetStripBitmaps() const { return m_strips; }

    int GetPageIndex() const { return m_pageIndex; }
    void SetPageIndex(int index) { m_pageIndex = index; }
    float GetPixelWidth() const { return m_pxW; }
    float GetPixelHeight() const { return m_pxH; }
    void SetPixelSize(float width, float height) { m_pxW = width; m_pxH = height; }
    const RenderRect& GetArea() const { return m_area; }
    // Copies another page's area and pixel size (pages not yet sized).
    void CopySizeFrom(const CQD_RenderPage& other);

    // Written by the layout model.
    int m_row = 0;
    int m_column = 0;
    RenderRect m_layoutRect;
    bool m_visible = false;
    float m_visibleShare = 0.0f;

protected:
    // pxW and pxH from the area at the engine's DPI, the area in units of
    // which unitsPerInch make an inch; the sides swap at exactly 90 and 270
    // degrees (any other angle counts as unrotated).
    void SetPixelSizeForRotation(int degrees, float unitsPerInch);
    // pxW and pxH from sides in pixels at zoom 1.0: whole pixels, the
    // longer side at most 2^20 (a larger page in proportion), 0 for a side
    // below one pixel or not a number.
    void SetBoundedPixelSize(float width, float height);
    // Where a strip at device (left, top) puts the page's origin, given the
    // page's view rectangle: the place the page's whole strip in the
    // viewport puts it, so that the strips of one picture line up with it
    // to the pixel also when the rectangle lies between pixels.
    std::pair<int, int> StripOrigin(const RenderRect& view, int left, int top) const;
    // A new opaque white kBgra bitmap of the rectangle's size, kept in the
    // strip list; null for an empty or too large size.
    XK::CFX_DIBitmap* NewStrip(int width, int height);

    CQD_RenderEngine* m_engine;
    int m_pageIndex;
    RenderRect m_area;
    float m_pxW = 0.0f;
    float m_pxH = 0.0f;
    std::vector<std::unique_ptr<XK::CFX_DIBitmap>> m_strips;
};
