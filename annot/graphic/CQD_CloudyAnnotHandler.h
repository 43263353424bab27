// The handler of "Cloudy" annotations ("CloudAnnotHandler"): the polygon
// handler's drawing, moves and vertex grabs, hit inside the polygon or
// inside the scalloped outline, and a vertex commit that computes the
// outline again from the vertices. GUI thread only.
#pragma once

#include "annot/graphic/CQD_PolygonAnnotHandler.h"

class CQD_CloudyAnnotHandler : public CQD_PolygonAnnotHandler {
public:
    explicit CQD_CloudyAnnotHandler(IQD_App* app);

    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;

protected:
    CQD_Graphic_BaseAnnot* MakeObject(XK::CAnnot* annot, IQD_PageView* view) override;
};
