// The handlers of page objects: CQD_PageObjectHandler does the work for
// every kind (wrapping, the selection frame in (120, 160, 185) with eight
// handles on the current object, the hit test, the move and resize of the
// Boundary and CTM); the text, path and image handlers differ only in kind,
// name and when they are enabled: while the OFD provider's current tool is
// "PageObjects" and its object filter lets their kind through (0 all, 1
// text, 2 images, 3 paths). GUI thread only.
#pragma once

#include <QString>

#include "docview/IQD_PageObjectHandler.h"

class IQD_App;

class CQD_PageObjectHandler : public IQD_PageObjectHandler {
public:
    explicit CQD_PageObjectHandler(IQD_App* app) : m_app(app) {}

    int GetType() override { return 6; }
    QString GetName() override { return QStringLiteral("PageObjectsAnnotHandler"); }
    IQD_PageObject* WrapObject(XK::CGraphicObject* object, IQD_PageView* view) override;
    void ReleaseObject(IQD_PageObject* object) override;
    QRect GetDeviceRect(IQD_PageView* view, IQD_PageObject* object) override;
    bool HitTest(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_PageObject* object, QPainter* painter, QPaintDevice* device) override;
    bool IsEnabled() override { return false; }
    int GetDragMode() override { return m_handle != 0 ? 2 : 1; }
    int GetActiveHandle() override { return m_handle; }
    void OnMoveDrag(IQD_PageView* view, IQD_PageObject* object, const QPoint& offset) override;
    void OnResizeDrag(IQD_PageView* view, IQD_PageObject* object, const QRect& track) override;
    void OnMoveEnd(IQD_PageObject* object, const XK::CFX_RectF& box) override;
    void OnResizeEnd(IQD_PageObject* object, const XK::CFX_RectF& box, float sx, float sy) override;
    bool OnLButtonDown(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) override;
    bool OnMouseHover(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) override;

    // The object's frame in device pixels, not grown.
    static QRect FrameOf(IQD_PageView* view, IQD_PageObject* object);

protected:
    // Whether "PageObjects" is the current tool and its filter lets filter
    // (1 text, 2 images, 3 paths) through.
    bool ToolServes(int filter) const;

    IQD_App* m_app;
    int m_handle = 0;
};

class CQD_TextObjectHandler final : public CQD_PageObjectHandler {
public:
    using CQD_PageObjectHandler::CQD_PageObjectHandler;
    int GetType() override { return 0; }
    QString GetName() override { return QStringLiteral("TextObjectsAnnotHandler"); }
    bool IsEnabled() override { return ToolServes(1); }
};

class CQD_PathObjectHandler final : public CQD_PageObjectHandler {
public:
    using CQD_PageObjectHandler::CQD_PageObjectHandler;
    int GetType() override { return 1; }
    QString GetName() override { return QStringLiteral("PathObjectsAnnotHandler"); }
    bool IsEnabled() override { return ToolServes(3); }
};

class CQD_ImageObjectHandler final : public CQD_PageObjectHandler {
public:
    using CQD_PageObjectHandler::CQD_PageObjectHandler;
    int GetType() override { return 2; }
    QString GetName() override { return QStringLiteral("ImageObjectsAnnotHandler"); }
    bool IsEnabled() override { return ToolServes(2); }
};
