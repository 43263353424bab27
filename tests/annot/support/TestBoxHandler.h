// A box-shaped annotation kind for the framework's tests: the subtype
// "TestBox" (or any other given), a Path annotation whose Boundary is its
// box, drawn with the selection frame, moved by its Boundary and resized by
// its handles. Switches say what IsEnabled answers and count what the
// framework asked of it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include "annot/CQD_BaseAnnot.h"
#include "docview/IQD_AnnotHandler.h"

namespace annottest {

class TestBoxAnnot : public CQD_BaseAnnot {
public:
    TestBoxAnnot(XK::CAnnot* annot, IQD_PageView* view, bool popup) : CQD_BaseAnnot(annot, view), popup(popup) {}
    bool HasPopup() override { return popup; }
    void ReloadGeometry() override { ++reloads; }
    bool popup;
    int reloads = 0;
};

class TestBoxHandler : public IQD_AnnotHandler {
public:
    explicit TestBoxHandler(QString subtype = QStringLiteral("TestBox")) : subtype(std::move(subtype)) {}

    QString GetSubtype() override { return subtype; }
    QString GetHandlerName() override { return subtype + QStringLiteral("AnnotHandler"); }
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override;
    IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView* view) override;
    void ReleaseAnnot(IQD_Annot* annot) override;
    void GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) override;
    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) override;
    bool IsEnabled(int kind) override;
    bool OnKeyDown(int key) override;
    int GetDragMode() override { return dragMode; }
    void OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    void OnMoveEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    void OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnRButtonDown(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnRButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) override {
        ++rightUps;
        return true;
    }
    bool OnLButtonDblClk(IQD_PageView*, IQD_Annot*, const QPoint&) override { return takeDoubleClick; }

    QString subtype;
    bool enabledPointer = true;  // IsEnabled(0)
    bool movable = true;         // IsEnabled(1)
    bool deletable = true;       // IsEnabled(2)
    bool popup = false;          // objects own a pop-up
    bool takeDoubleClick = false;
    int dragMode = 1;
    int handle = 0;
    int keyDowns = 0;
    int rightUps = 0;
    int released = 0;
    int draws = 0;
};

// The device rectangle of the annotation's Boundary on the view.
QRect BoxRect(IQD_PageView* view, IQD_Annot* annot);

}  // namespace annottest
