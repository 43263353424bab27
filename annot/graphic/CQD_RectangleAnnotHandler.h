// The handler of "Rectangle" annotations ("RectangleAnnotHandler"): hit
// anywhere inside the drawing's box grown by half the line width, drawn
// selected with the frame and its eight handles, moved whole, and resized
// by a handle (boxes of 2 mm or less refused). GUI thread only.
#pragma once

#include <QRect>

#include "annot/graphic/CQD_GraphicAnnotHandlerBase.h"

class CQD_RectangleAnnotHandler : public CQD_GraphicAnnotHandlerBase {
public:
    explicit CQD_RectangleAnnotHandler(IQD_App* app);

    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) override;
    int GetDragMode() override { return m_handle != 0 ? 2 : 1; }
    void OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    void OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;

    int Handle() const { return m_handle; }

protected:
    CQD_Graphic_BaseAnnot* MakeObject(XK::CAnnot* annot, IQD_PageView* view) override;

private:
    int m_handle = 0;
    QRect m_startRect{QPoint(0, 0), QPoint(-1, -1)};
    QRect m_currentRect{QPoint(0, 0), QPoint(-1, -1)};
};
