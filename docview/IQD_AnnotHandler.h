// The handler of one annotation subtype: it wraps the model annotations of
// its subtype into annotation objects, hit-tests and draws them, and takes
// the pointer, key and wheel events the handler manager (IQD_AnnotHandlerMgr)
// offers it. The manager owns the handlers registered with it.
//
// Device points are display-view pixels. Operations with a body are the
// defaults a handler inherits. GUI thread only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class IQD_Annot;
class IQD_PageView;
class QPaintDevice;
class QPainter;

namespace XK {
class CAnnot;
}

class IQD_AnnotHandler {
public:
    virtual ~IQD_AnnotHandler() = default;
    // The subtype served: the manager's key.
    virtual QString GetSubtype() = 0;
    virtual QString GetHandlerName() = 0;
    // A new annotation object for an existing model annotation.
    virtual IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) = 0;
    // A new model annotation of the subtype on the page view's page and its
    // object; null when none can be made.
    virtual IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView* view) = 0;
    // Destroys the object, never the model annotation.
    virtual void ReleaseAnnot(IQD_Annot* annot) = 0;
    // The annotation's rectangle in the page view's device pixels.
    virtual void GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) = 0;
    virtual bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) = 0;
    // What the handler draws over the page image (selection frame, handles).
    virtual void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) = 0;
    // 0: the handler takes pointer events now; 1: annotations may be moved;
    // 2: they may be deleted; 3: stamps only.
    virtual bool IsEnabled(int /*kind*/) { return false; }
    virtual bool OnKeyDown(int /*key*/) { return false; }
    virtual bool OnKeyUp(int /*key*/) { return false; }
    virtual bool OnChar(int /*character*/) { return false; }
    // 0 nothing to drag, 1 move, 2 resize (a handle was grabbed on the press).
    virtual int GetDragMode() = 0;
    // Feedback of a move by offset from the press point, and the move itself.
    virtual void OnMoveDrag(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*offset*/) {}
    virtual void OnMoveEnd(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*offset*/) {}
    // Feedback of a resize to the point, and the resize itself.
    virtual void OnResizeDrag(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) {}
    virtual void OnResizeEnd(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) {}
    // True: the press is taken (the manager then selects).
    virtual bool OnLButtonDown(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) {
        return false;
    }
    virtual bool OnLButtonUp(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) { return false; }
    // False lets the manager open the property dialog.
    virtual bool OnLButtonDblClk(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) {
        return false;
    }
    // Pointer moves without a drag; the arrow cursor is set already.
    virtual bool OnMouseHover(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) {
        return false;
    }
    virtual bool OnMouseWheel(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, int /*delta*/, const QPoint& /*point*/) {
        return false;
    }
    // True: the manager selects as for a left press.
    virtual bool OnRButtonDown(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) {
        return false;
    }
    virtual bool OnRButtonUp(IQD_PageView* /*view*/, IQD_Annot* /*annot*/, const QPoint& /*point*/) { return false; }
    // A request by name with four values; only stamps answer it.
    virtual bool HandleRequest(IQD_PageView* /*view*/, const QString& /*request*/, int /*a*/, int /*b*/, int /*c*/,
                               int /*d*/) {
        return false;
    }
};
