// What the handlers of the box-shaped annotations with a 3-mm margin (links,
// text boxes) share: the box is the appearance's path bounds
// (GetAppearancePathBounds); a point hits inside it (left and top edges in,
// right and bottom out) or in one of its device rectangle's eight handle
// squares; a selected one is drawn with the selection frame (handles filled
// while it is its document's current annotation); the hover takes the
// handle under the pointer and sets its cursor; a move drags the box's
// outline; a resize moves the grabbed handle's edges to the pointer
// clamped into the page. GUI thread only; owned by the manager.
#pragma once

#include <QRect>

#include "annot/graphic/CQD_GraphicAnnotHandlerBase.h"

namespace XK {
class CPathData;
}

class CQD_FrameAnnotHandler : public CQD_GraphicAnnotHandlerBase {
public:
    // resizeFromStart: each resize step starts from the box of the press
    // (text boxes); otherwise from the previous step's rectangle (links).
    CQD_FrameAnnotHandler(IQD_App* app, QString subtype, QString handlerName, bool resizeFromStart);

    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) override;
    int GetDragMode() override { return m_handle != 0 ? 2 : 1; }
    void OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    void OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;

    int Handle() const { return m_handle; }
    // The rectangle of the drag under way (device pixels).
    QRect DragRect() const { return m_dragRect; }
    // The annotation's box in page millimetres.
    static XK::CFX_RectF Box(IQD_Annot* annot);

protected:
    // True while an in-place editor has the annotation: no frame, no handle.
    virtual bool IsBeingEdited(IQD_Annot* /*annot*/) { return false; }
    // The drag rectangle in page millimetres when it is wider and higher
    // than 2 mm; false (nothing to do) otherwise or without a gesture.
    bool ResizedBox(IQD_PageView* view, XK::CFX_RectF& box);
    // path made the rectangle of box from its top-left corner clockwise,
    // ended by a close record, or by a line back to the start.
    static void SetRectanglePath(XK::CPathData* path, const XK::CFX_RectF& box, bool lineBack);

    int m_handle = 0;
    QRect m_startRect{QPoint(0, 0), QPoint(-1, -1)};
    QRect m_dragRect{QPoint(0, 0), QPoint(-1, -1)};

private:
    bool m_resizeFromStart;
};
