// The handler of "SoftPen" annotations ("SoftPenAnnotHandler"): a picture
// hit and framed by its Boundary grown by half the first line width,
// moved whole, and resized by a handle (boxes of 2 mm or less refused; the
// picture stretched and kept upright on a rotated page). GUI thread only.
#pragma once

#include <QRect>

#include "annot/graphic/CQD_GraphicAnnotHandlerBase.h"

class CQD_SoftPen_AnnotHandler : public CQD_GraphicAnnotHandlerBase {
public:
    explicit CQD_SoftPen_AnnotHandler(IQD_App* app);

    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) override;
    int GetDragMode() override { return m_handle != 0 ? 2 : 1; }
    void OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    void OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;

protected:
    CQD_Graphic_BaseAnnot* MakeObject(XK::CAnnot* annot, IQD_PageView* view) override;

private:
    static XK::CFX_RectF GrownBox(IQD_Annot* annot);

    int m_handle = 0;
    QRect m_startRect{QPoint(0, 0), QPoint(-1, -1)};
    QRect m_currentRect{QPoint(0, 0), QPoint(-1, -1)};
};
