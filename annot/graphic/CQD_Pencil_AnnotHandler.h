// The handler of "Pencil" annotations ("PencilAnnotHandler"): hit near any
// stroke segment or on the frame's handles, drawn selected with the frame
// of the strokes' box, moved whole and scaled by its eight handles. GUI
// thread only.
#pragma once

#include <QRect>

#include "annot/graphic/CQD_GraphicAnnotHandlerBase.h"

// The handler's grabbed handle := HitResizeHandle of the rectangle, and the
// view's cursor by it (1, 5 falling diagonal; 3, 7 rising; 2, 6
// horizontal; 4, 8 vertical; none the arrow). Shared with the soft pen.
void UpdateResizeHandleCursor(IQD_PageView* view, int& handle, const QRect& rect, const QPoint& point);

class CQD_Pencil_AnnotHandler : public CQD_GraphicAnnotHandlerBase {
public:
    explicit CQD_Pencil_AnnotHandler(IQD_App* app);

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
    // The strokes' box grown by half the line width.
    static XK::CFX_RectF GrownBox(IQD_Annot* annot);

    int m_handle = 0;
    QRect m_startRect{QPoint(0, 0), QPoint(-1, -1)};
    QRect m_currentRect{QPoint(0, 0), QPoint(-1, -1)};
};
