// The handler of "Line" annotations ("LineAnnotHandler"): hit by the line
// within max(width / 2, 1) mm inside its box or within 4 pixels of an end,
// drawn selected as the line with a square on each end, moved whole, and
// re-pointed by dragging an end. The arrow handler derives from it and
// keeps the head at the end point. GUI thread only.
#pragma once

#include "annot/graphic/CQD_GraphicAnnotHandlerBase.h"
#include "ofd/page/CPathPoint.h"

class CQD_LineAnnotHandler : public CQD_GraphicAnnotHandlerBase {
public:
    explicit CQD_LineAnnotHandler(IQD_App* app);

    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) override;
    int GetDragMode() override { return m_grabbed != 0 ? 2 : 1; }
    void OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    void OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;

    // 0 none, 1 the start, 2 the end.
    int Grabbed() const { return m_grabbed; }

protected:
    CQD_LineAnnotHandler(IQD_App* app, QString subtype, QString handlerName);
    CQD_Graphic_BaseAnnot* MakeObject(XK::CAnnot* annot, IQD_PageView* view) override;
    // The two end points of the working path; false without them.
    bool ReadEnds(IQD_Annot* annot);
    // The head's feedback for the device ends (arrows only).
    void AddHeadFeedback(IQD_PageView* view, IQD_Annot* annot, const QPoint& start, const QPoint& end);

    int m_grabbed = 0;
    XK::CPathPoint m_start;
    XK::CPathPoint m_end;
};
