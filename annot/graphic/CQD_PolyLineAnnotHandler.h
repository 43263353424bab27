// The handler of "PolyLine" annotations ("PolyLineAnnotHandler"): the
// polygon handler for open chains. GUI thread only.
#pragma once

#include "annot/graphic/CQD_PolygonAnnotHandler.h"

class CQD_PolyLineAnnotHandler : public CQD_PolygonAnnotHandler {
public:
    explicit CQD_PolyLineAnnotHandler(IQD_App* app);

protected:
    CQD_Graphic_BaseAnnot* MakeObject(XK::CAnnot* annot, IQD_PageView* view) override;
};
