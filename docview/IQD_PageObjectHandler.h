// The handler of one kind of page object (0 text, 1 path, 2 image): it
// wraps graphic objects of that kind into page objects, draws the
// selection frame, hit-tests an object and its eight handles, and applies a
// move or a resize to the object's Boundary and CTM. The page-object
// handler manager files one per kind and owns it. Device points are the
// display view's pixels; rectangles have inclusive right and bottom edges.
// GUI thread only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include "ofd/pdfext/CFX_RectF.h"

class IQD_PageObject;
class IQD_PageView;
class QPaintDevice;
class QPainter;

namespace XK {
class CGraphicObject;
}

class IQD_PageObjectHandler {
public:
    virtual ~IQD_PageObjectHandler() = default;
    // The kind code the handler serves; 6 for none.
    virtual int GetType() = 0;
    virtual QString GetName() = 0;
    virtual bool OnKeyDown(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, int /*key*/) { return false; }
    virtual bool OnKeyUp(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, int /*key*/) { return false; }
    virtual bool OnChar(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, int /*character*/) { return false; }
    // A new wrapper of the graphic object for the view; the caller keeps it
    // and gives it back to ReleaseObject.
    virtual IQD_PageObject* WrapObject(XK::CGraphicObject* object, IQD_PageView* view) = 0;
    virtual void ReleaseObject(IQD_PageObject* object) = 0;
    // The object's frame in device pixels grown by 4 pixels on every side
    // (an improper rectangle as it is).
    virtual QRect GetDeviceRect(IQD_PageView* view, IQD_PageObject* object) = 0;
    // Inside the Boundary (left and top edges in), or within 3 pixels of one
    // of its eight handle points.
    virtual bool HitTest(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) = 0;
    virtual void Draw(IQD_PageView* view, IQD_PageObject* object, QPainter* painter, QPaintDevice* device) = 0;
    // Whether the handler serves input and drawing now.
    virtual bool IsEnabled() = 0;
    // 2 (resize) while a handle is active, else 1 (move).
    virtual int GetDragMode() = 0;
    // The handle (1-8) found by the last hover; 0 for none.
    virtual int GetActiveHandle() = 0;
    // The live frame of a move by offset pixels, or of a resize to track,
    // laid over the page.
    virtual void OnMoveDrag(IQD_PageView* view, IQD_PageObject* object, const QPoint& offset) = 0;
    virtual void OnResizeDrag(IQD_PageView* view, IQD_PageObject* object, const QRect& track) = 0;
    // The end of a move: the Boundary becomes box (page millimetres), the
    // CTM stays, so the content moves with its box.
    virtual void OnMoveEnd(IQD_PageObject* object, const XK::CFX_RectF& box) = 0;
    // The end of a resize: the CTM followed by the scale (sx, sy), then the
    // Boundary box, so the content stretches with its box.
    virtual void OnResizeEnd(IQD_PageObject* object, const XK::CFX_RectF& box, float sx, float sy) = 0;
    virtual bool OnLButtonDown(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) = 0;
    virtual bool OnLButtonUp(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, const QPoint& /*point*/) {
        return true;
    }
    virtual bool OnLButtonDblClk(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, const QPoint& /*point*/) {
        return false;
    }
    virtual bool OnMouseHover(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) = 0;
    virtual bool OnMouseWheel(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, int /*delta*/) { return false; }
    virtual bool OnRButtonDown(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, const QPoint& /*point*/) {
        return true;
    }
    virtual bool OnRButtonUp(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, const QPoint& /*point*/) {
        return true;
    }
};
