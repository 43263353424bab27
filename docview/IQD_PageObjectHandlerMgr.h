// The page-object handler manager: the page-object module that the OFD
// provider hands to the page views (GetPageObjectModule). It keeps one
// handler per object kind; page views have it wrap objects of their page
// and draw the wrappers' marks, the display view offers it the input on
// the document's current page object. Every operation but the two wrapping
// ones declines or does nothing by default. GUI thread only.
#pragma once

#include <QPoint>
#include <Qt>

class IQD_PageObject;
class IQD_PageObjectHandler;
class IQD_PageView;
class QPaintDevice;
class QPainter;

namespace XK {
class CGraphicObject;
}

class IQD_PageObjectHandlerMgr {
public:
    // Deletes every registered handler.
    virtual ~IQD_PageObjectHandlerMgr() = default;
    virtual void RegisterHandler(IQD_PageObjectHandler* /*handler*/) {}
    virtual IQD_PageObjectHandler* GetHandler(IQD_PageObject* /*object*/) { return nullptr; }
    // The wrapper of an existing graphic object of the view's page; null for
    // a kind without handler.
    virtual IQD_PageObject* CreatePageObject(XK::CGraphicObject* object, IQD_PageView* view) = 0;
    // A wrapper for a new object of the kind (0 text, 1 path, 2 image).
    virtual IQD_PageObject* CreatePageObject(int objectType, IQD_PageView* view) = 0;
    virtual void ReleasePageObject(IQD_PageObject* /*object*/) {}
    virtual bool HitTest(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, const QPoint& /*point*/) { return false; }
    virtual bool OnKeyDown(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, int /*key*/) { return false; }
    virtual bool OnKeyUp(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, int /*key*/) { return false; }
    virtual bool OnChar(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, int /*character*/) { return false; }
    virtual bool OnLButtonDown(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, const QPoint& /*point*/) {
        return false;
    }
    virtual bool OnLButtonUp(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, const QPoint& /*point*/) {
        return false;
    }
    virtual bool OnLButtonDblClk(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, const QPoint& /*point*/) {
        return false;
    }
    virtual bool OnMouseMove(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, const QPoint& /*point*/) {
        return false;
    }
    virtual bool OnMouseWheel(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, int /*delta*/,
                              Qt::KeyboardModifiers /*modifiers*/) {
        return false;
    }
    virtual bool OnRButtonDown(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, const QPoint& /*point*/) {
        return false;
    }
    virtual bool OnRButtonUp(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, const QPoint& /*point*/) {
        return false;
    }
    virtual void Draw(IQD_PageView* /*view*/, IQD_PageObject* /*object*/, QPainter* /*painter*/,
                      QPaintDevice* /*device*/) {}
};
