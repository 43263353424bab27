// The handler of "Polygon" annotations ("PolygonAnnotHandler"): hit on the
// lines through its sides inside its box or on a vertex's square (not
// inside the figure), drawn selected as the vertex chain with a square on
// each vertex, moved whole, and edited by dragging a vertex. The polyline
// and cloud handlers derive from it. GUI thread only.
#pragma once

#include "annot/graphic/CQD_GraphicAnnotHandlerBase.h"
#include "ofd/page/CPathPoint.h"

class CQD_PolygonAnnotHandler : public CQD_GraphicAnnotHandlerBase {
public:
    explicit CQD_PolygonAnnotHandler(IQD_App* app);

    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) override;
    int GetDragMode() override { return m_dragMode == 2 ? 2 : 1; }
    void OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    void OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;

protected:
    CQD_PolygonAnnotHandler(IQD_App* app, QString subtype, QString handlerName);
    CQD_Graphic_BaseAnnot* MakeObject(XK::CAnnot* annot, IQD_PageView* view) override;
    // The grabbed vertex moved to the pointer (clamped to the page): every
    // working point within tolerance of it in x and y, so that a first
    // vertex and its close record move together.
    bool MoveGrabbedVertex(IQD_PageView* view, IQD_Annot* annot, const QPoint& point, float tolerance);

    // 0 none, 1 move, 2 a vertex.
    int m_dragMode = 0;
    XK::CPathPoint m_grabbed{-1e30f, -1e30f, 0};
};
