// The handlers of the exchange marks. A mark takes the pointer only while
// its own tool or "Hand" is current; it may always be moved and deleted.
// It is hit on its stroke (StrokeHitTest over the working path). A selected
// mark shows a handle in the middle of every segment: hovering a handle
// chooses the segment a drag resizes (a vertical segment within the page's
// limits, a row 3 mm from the other row, on whole page millimetres),
// hovering elsewhere on the mark chooses a move of the whole mark. The
// cursor tells which: size-all for a move, vertical resize for a row,
// horizontal resize for a vertical segment. A double click shows or hides
// the mark's pop-up note. The handler manager records each drag as one
// undo step.
//
// The hovered handle is -1 while the mark was not selected at the last
// hover (a drag then writes the mark back as it is), 0 off the handles, k
// on handle k. GUI thread only; owned by the handler manager.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include "annot/proofread/ExchangeGeometry.h"
#include "docview/IQD_AnnotHandler.h"

class CQD_ExchangeAnnot;
class IQD_App;

// The handle of the mark's working path under the device point (1-based);
// 0 when none is, or for an annotation that is no exchange mark.
int HitExchangeHandle(IQD_PageView* view, IQD_Annot* annot, const QPoint& point);
// The selection outline over the working path and a 7 x 7 square at every
// handle, filled with the selection colour for the document's current
// annotation and white otherwise; the painter is saved and restored.
void DrawExchangeSelection(QPainter* painter, IQD_PageView* view, IQD_Annot* annot, bool current);

class CQD_ExchangeAnnotHandler : public IQD_AnnotHandler {
public:
    CQD_ExchangeAnnotHandler(IQD_App* app, ExchangeKind kind);

    QString GetSubtype() override;
    QString GetHandlerName() override;
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override;
    IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView* view) override;
    void ReleaseAnnot(IQD_Annot* annot) override;
    void GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) override;
    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) override;
    bool IsEnabled(int kind) override;
    int GetDragMode() override { return m_hovered == 0 ? 1 : 2; }
    void OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    void OnMoveEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    void OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnLButtonDblClk(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;

    int HoveredHandle() const { return m_hovered; }
    // The page view of the last press on a mark of the kind; null after a
    // move or resize ended. Never dereferenced: the manager hands every
    // drag step the view of its press.
    IQD_PageView* PressView() const { return m_view; }
    ExchangeKind Kind() const { return m_kind; }

private:
    // The working path with the hovered segment moved to the point (null,
    // nothing to do, for a path without the kind's point count); owned by
    // the caller.
    XK::CPathData* ResizedCopy(IQD_PageView* view, CQD_ExchangeAnnot* mark, const QPoint& point);

    IQD_App* m_app;
    ExchangeKind m_kind;
    int m_hovered = -1;
    QRect m_pressRect;
    IQD_PageView* m_view = nullptr;
    QPoint m_pressPoint;
};

class CQD_NearExchangeAnnotHandler : public CQD_ExchangeAnnotHandler {
public:
    explicit CQD_NearExchangeAnnotHandler(IQD_App* app) : CQD_ExchangeAnnotHandler(app, ExchangeKind::kNear) {}
};

class CQD_FarExchangeAnnotHandler : public CQD_ExchangeAnnotHandler {
public:
    explicit CQD_FarExchangeAnnotHandler(IQD_App* app) : CQD_ExchangeAnnotHandler(app, ExchangeKind::kFar) {}
};
