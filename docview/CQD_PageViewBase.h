// What the OFD, PDF and OPG page views share: the page's geometry in its
// display view. Device pixels meet page units through the kind's display
// matrix (GetDisplayMatrix), the page's rectangles, visibility, rotation
// and zoom come from the engine of the display view, and global points go
// through the display view's widget.
//
// Interface is the page-view interface of the kind (IQD_OFD_PageView,
// IQD_PDF_PageView, or IQD_PageView itself); the kind answers the engine
// (PageEngine), the widget (GetDisplayView), the page index and the matrix.
// GUI thread only.
#pragma once

#include <QWidget>

#include "docview/IQD_RenderEngine.h"
#include "docview/PageViewGeometry.h"

template <class Interface>
class CQD_PageViewBase : public Interface {
public:
    QPoint MapToGlobal(const QPoint& point) override {
        QWidget* widget = this->GetDisplayView();
        return widget ? widget->mapToGlobal(point) : point;
    }
    QPoint MapFromGlobal(const QPoint& point) override {
        QWidget* widget = this->GetDisplayView();
        return widget ? widget->mapFromGlobal(point) : point;
    }
    XK::CFX_RectF DeviceRectToPage(int left, int top, int right, int bottom) override {
        return PageViewGeometry::DeviceRectToPage(this->GetDisplayMatrix(), left, top, right, bottom);
    }
    QPointF DevicePointToPage(int x, int y) override {
        return PageViewGeometry::DevicePointToPage(this->GetDisplayMatrix(), x, y);
    }
    QRect PageRectToDevice(const XK::CFX_RectF& rect) override {
        return PageViewGeometry::PageRectToDevice(this->GetDisplayMatrix(), rect);
    }
    QPointF PagePointToDevice(float x, float y) override {
        return PageViewGeometry::PagePointToDevice(this->GetDisplayMatrix(), x, y);
    }
    bool IsVisible() override {
        IQD_RenderEngine* engine = PageEngine();
        return engine && engine->IsPageVisible(this->GetPageIndex());
    }
    XK::CFX_RectF GetPageRect() override {
        IQD_RenderEngine* engine = PageEngine();
        return engine ? engine->GetPageViewRect(this->GetPageIndex()) : XK::CFX_RectF{};
    }
    XK::CFX_RectF GetLayoutRect() override {
        IQD_RenderEngine* engine = PageEngine();
        return engine ? engine->GetPageLayoutRect(this->GetPageIndex()) : XK::CFX_RectF{};
    }
    void GetVisibleArea(XK::CFX_RectF& out) override {
        const QRect shown = PageViewGeometry::VisibleDeviceRect(GetPageRect(), this->GetDisplayView());
        if (shown.isEmpty()) return;
        out = DeviceRectToPage(shown.left(), shown.top(), shown.right(), shown.bottom());
    }
    int GetViewRotation() override {
        IQD_RenderEngine* engine = PageEngine();
        return engine ? engine->GetRotation() : 0;
    }
    float GetZoom() override {
        IQD_RenderEngine* engine = PageEngine();
        return engine ? engine->GetZoom() : 1.0f;
    }

protected:
    // The render engine of the page's display view; null while it has none.
    virtual IQD_RenderEngine* PageEngine() = 0;
};
