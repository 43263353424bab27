// What a tool engine knows of the page under a gesture: the page's index,
// its rectangle in the view's pixels and the mapping of a view pixel to page
// millimetres. The tools' engines (PencilEngine, PolygonEngine, ...) take
// their input as view pixels through it and keep and answer page
// millimetres, so that the rules which look at the view's pixel grid (a
// point on the page, a point clamped into it, one pixel clicked twice) hold
// exactly as the view sees them, and the rest of the gesture needs neither
// the view nor a widget. Tests make one from a fake page view or by hand.
//
// A plain value; the mapping of ToolPageOf calls its page view, so a page
// lives no longer than the gesture on that view.
#pragma once

#include <functional>

#include <QPoint>
#include <QPointF>
#include <QRect>

#include "ofd/pdfext/CFX_RectF.h"

class IQD_PageView;

struct ToolPage {
    // The page's index in its document; -1 for no page.
    int index = -1;
    // The page's rectangle in the view's pixels (floats x, y, width, height).
    XK::CFX_RectF pixels;
    // A view pixel to page millimetres, and a pixel rectangle (inclusive
    // right and bottom) to the page box it covers.
    std::function<QPointF(const QPoint&)> toPage;
    std::function<XK::CFX_RectF(const QRect&)> rectToPage;
    // The page view it came from, to tell one page view from another
    // (the same index in another document); compared, never dereferenced.
    const void* key = nullptr;

    bool IsValid() const { return index >= 0 && static_cast<bool>(toPage); }
    // x <= px < x + w and y <= py < y + h, in floats.
    bool Contains(const QPoint& pixel) const;
    // The page's integer rectangle: left = int(x), top = int(y),
    // right = left + int(w) - 1, bottom = top + int(h) - 1.
    QRect PixelRect() const;
    // The pixel itself on the page, else clamped into PixelRect.
    QPoint Clamp(const QPoint& pixel) const;
    // The pixel in page millimetres; (0, 0) without a mapping.
    QPointF ToPage(const QPoint& pixel) const;
    // The pixel rectangle's page box; empty without a mapping.
    XK::CFX_RectF ToPage(const QRect& pixels) const;
};

// The page of a page view: GetPageIndex, GetPageRect, DevicePointToPage,
// DeviceRectToPage and the view as key; no page without a view.
ToolPage ToolPageOf(IQD_PageView* view);
