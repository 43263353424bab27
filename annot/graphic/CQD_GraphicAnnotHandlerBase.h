// What the handlers of the drawing annotations share: their subtype and
// name, wrapping and creating their annotation class (a Path annotation
// made by CreatePathAnnot), release, the device rectangle of the drawing,
// the pointer rule (the handler acts while its own tool or "Hand" is
// current; moves and deletions always), the end of a move (the page delta
// of the offset, Translate, the working path reloaded), and the page view
// of the gesture under way. GUI thread only; owned by the manager.
#pragma once

#include <QString>

#include "docview/IQD_AnnotHandler.h"
#include "ofd/pdfext/CFX_RectF.h"

class CQD_Graphic_BaseAnnot;
class IQD_App;

class CQD_GraphicAnnotHandlerBase : public IQD_AnnotHandler {
public:
    CQD_GraphicAnnotHandlerBase(IQD_App* app, QString subtype, QString handlerName);

    QString GetSubtype() override { return m_subtype; }
    QString GetHandlerName() override { return m_handlerName; }
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override;
    IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView* view) override;
    void ReleaseAnnot(IQD_Annot* annot) override;
    void GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) override;
    bool IsEnabled(int kind) override;
    void OnMoveEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    bool OnLButtonUp(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnRButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }

    // The page view of the gesture under way, null when none.
    IQD_PageView* GestureView() const { return m_view; }

protected:
    // A new object of the handler's class over the model annotation.
    virtual CQD_Graphic_BaseAnnot* MakeObject(XK::CAnnot* annot, IQD_PageView* view) = 0;
    // The annotation object as a drawing annotation; null for others.
    static CQD_Graphic_BaseAnnot* Graphic(IQD_Annot* annot);
    // Whether the annotation is its document's current one.
    static bool IsCurrent(IQD_Annot* annot);
    // The appearance box (page millimetres), and its device rectangle.
    static XK::CFX_RectF AppearanceBox(IQD_Annot* annot);
    // After an edit: the views updated, the widget repainted, the gesture
    // over.
    void EndGesture(IQD_PageView* view);

    IQD_App* m_app;
    IQD_PageView* m_view = nullptr;

private:
    QString m_subtype;
    QString m_handlerName;
};
