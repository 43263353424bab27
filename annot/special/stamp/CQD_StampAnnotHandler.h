// The handler of stamp annotations ("StampAnnotHandler"), one instance per
// stamp subtype ("Stamp", "PreSign", "DocNumStamp", "DateStamp",
// "SignStamp", "SignAdjust"): it wraps and creates stamp annotations (a new
// one takes the stamp tool's subtype), hit-tests their Boundary, draws the
// selection frame with its eight handles, and moves and resizes them (a
// box of 2 mm or less in either direction is refused; the picture is
// stretched to the new box and turned for the page's rotation). The
// manager pushes the undo items of moves and resizes. GUI thread only;
// owned by the annotation handler manager.
#pragma once

#include <QRect>
#include <QString>

#include "docview/IQD_AnnotHandler.h"

class IQD_App;

class CQD_StampAnnotHandler : public IQD_AnnotHandler {
public:
    CQD_StampAnnotHandler(IQD_App* app, QString subtype);

    QString GetSubtype() override { return m_subtype; }
    QString GetHandlerName() override { return QStringLiteral("StampAnnotHandler"); }
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override;
    IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView* view) override;
    void ReleaseAnnot(IQD_Annot* annot) override;
    void GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) override;
    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) override;
    bool IsEnabled(int kind) override;
    int GetDragMode() override { return m_handle != 0 ? 2 : 1; }
    void OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    void OnMoveEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    void OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnRButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool HandleRequest(IQD_PageView*, const QString&, int, int, int, int) override { return true; }

    int Handle() const { return m_handle; }

private:
    IQD_App* m_app;
    QString m_subtype;
    int m_handle = 0;
    QRect m_startRect{QPoint(0, 0), QPoint(-1, -1)};
    QRect m_currentRect{QPoint(0, 0), QPoint(-1, -1)};
    IQD_PageView* m_view = nullptr;
};

// The stamp handle (1-8, numbered as the rectangle handles) whose grab
// square (its point ± 3 pixels, edges in) holds the point, the first in
// number order; 0 when none does.
int HitStampHandle(const QRect& rect, const QPoint& point);
