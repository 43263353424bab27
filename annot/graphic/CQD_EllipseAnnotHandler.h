// The handler of "Ellipse" annotations ("EllipseAnnotHandler"): hit on the
// ring of the outline (half the line width either side) or on its four
// handles, drawn selected as the ellipse frame with the edge-middle
// handles, moved whole, and refitted into a box resized by a handle. GUI
// thread only.
#pragma once

#include <QRect>

#include "annot/graphic/CQD_GraphicAnnotHandlerBase.h"

class CQD_EllipseAnnotHandler : public CQD_GraphicAnnotHandlerBase {
public:
    explicit CQD_EllipseAnnotHandler(IQD_App* app);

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
    // The ellipse inscribed in the device rectangle, into the feedback path.
    static void AddEllipseFeedback(IQD_PageView* view, const QRect& rect);

    int m_handle = 0;
    QRect m_startRect{QPoint(0, 0), QPoint(-1, -1)};
    QRect m_currentRect{QPoint(0, 0), QPoint(-1, -1)};
};
