// A page view: the view side of one page of a document window. Tools,
// annotation and page-object handlers, find and the side panels reach a
// page through it: device pixels of the display view meet page units
// (millimetres for OFD, points for PDF) here, and the page keeps the marks
// tools draw over it (text selection, highlights, ink). The display view
// of the window makes one per page on first request and owns them;
// documents hand them out (IQD_Base_Document::GetPageView). The OFD, PDF
// and OPG page views implement it.
//
// Rectangles are XK::CFX_RectF (x, y, width, height); device rectangles
// are QRect with inclusive right and bottom. Every operation but
// GetPageIndex has a neutral body, so that a page view of a kind overrides
// only what it has. GUI thread only.
#pragma once

#include <vector>

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_RectF.h"

class IQD_Base_Document;
class QPainter;
class QWidget;

class IQD_PageView {
public:
    virtual ~IQD_PageView() = default;
    virtual IQD_Base_Document* GetDocument() { return nullptr; }
    // Lets the page's content and text data go where nothing else holds
    // them.
    virtual void ReleasePageData() {}
    // Page units to device pixels at the current zoom and rotation.
    virtual XK::CFX_Matrix GetDisplayMatrix() { return {}; }
    virtual QPoint MapToGlobal(const QPoint& point) { return point; }
    virtual QPoint MapFromGlobal(const QPoint& point) { return point; }
    // The inverse matrix over (left, top, right - left + 1, bottom - top + 1),
    // as the bounding box of the mapped corners.
    virtual XK::CFX_RectF DeviceRectToPage(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) { return {}; }
    virtual QPointF DevicePointToPage(int x, int y) { return QPointF(x, y); }
    // The mapped rectangle rounded: left = (int)(x + 0.5), top likewise,
    // right = left + (int)(width + 0.5) - 1, bottom likewise.
    virtual QRect PageRectToDevice(const XK::CFX_RectF& /*rect*/) { return {}; }
    virtual QPointF PagePointToDevice(float x, float y) { return QPointF(x, y); }
    virtual bool IsVisible() { return false; }
    // The page's rectangle in the view's pixels, and its layout rectangle.
    virtual XK::CFX_RectF GetPageRect() { return {}; }
    virtual XK::CFX_RectF GetLayoutRect() { return {}; }
    // The part of the page inside the display view, in page units; out is
    // left alone when none of the page shows.
    virtual void GetVisibleArea(XK::CFX_RectF& /*out*/) {}
    virtual int GetViewRotation() { return 0; }
    virtual float GetZoom() { return 1.0f; }
    // The display view's widget.
    virtual QWidget* GetDisplayView() { return nullptr; }
    // The page's index in its document.
    virtual int GetPageIndex() const = 0;
    // The rectangles of the page's characters, in reading order.
    virtual void GetObjectRects(std::vector<XK::CFX_RectF>& /*out*/) {}
    virtual QString GetSelectedText() { return {}; }
    virtual void GetTextSelectionRects(std::vector<XK::CFX_RectF>& /*out*/) {}
    virtual void SetTextSelection(const std::vector<XK::CFX_RectF>& /*rects*/) {}
    virtual void ClearTextSelection() {}
    // The input-method attribute of the display view and the main window,
    // so that text tools get composed input.
    virtual void EnableInputMethod() {}
    virtual void DisableInputMethod() {}
    // The ink overlay: a fill path and an outline path in device pixels.
    virtual void ClearInk() {}
    // flag: 6 move to, 2 line to, 4 Bezier point, bit 1 closes the figure;
    // kind: 0 both paths, 1 the fill path, 2 the outline path.
    virtual void AddInkPoint(const QPoint& /*point*/, int /*flag*/, int /*kind*/) {}
    virtual void AddInkRect(const QRect& /*rect*/) {}
    virtual void DrawInk(QPainter* /*painter*/) {}
    // Scrolls the view so that the page point is at its top left.
    virtual void ScrollToPoint(float /*x*/, float /*y*/) {}
    virtual void AddHighlightRects(float /*x*/, float /*y*/, float /*width*/, float /*height*/) {}
    // Removes the first rectangle equal in all four values.
    virtual void RemoveHighlightRect(float /*x*/, float /*y*/, float /*width*/, float /*height*/) {}
    virtual void ClearHighlightRects() {}
    virtual std::vector<XK::CFX_RectF> GetHighlightRects() { return {}; }
};
