// What an OFD page view needs of the display view that owns it: the view's
// widget, document and render engine, and the scrolling the page view
// asks for. The OFD display view implements it. GUI thread only.
#pragma once

#include <QPoint>

class CQD_OFD_Document;
class IQD_RenderEngine;
class QWidget;

namespace XK {
class CDest;
}

class IQD_OFD_DisplayView {
public:
    virtual ~IQD_OFD_DisplayView() = default;
    virtual QWidget* GetWidget() = 0;
    virtual CQD_OFD_Document* GetDocument() = 0;
    virtual IQD_RenderEngine* GetRenderEngine() = 0;
    // Scrolls so that the page point (page units) is at the view's top left
    // at the current zoom, then repaints.
    virtual void ScrollToPagePoint(int pageIndex, float x, float y) = 0;
    // Scrolls by lastPoint - newPoint, unbounded, then repaints.
    virtual void DragScroll(const QPoint& newPoint, const QPoint& lastPoint) = 0;
    // Shows the destination, then repaints.
    virtual void GoToOfdDest(const XK::CDest& dest) = 0;
};
