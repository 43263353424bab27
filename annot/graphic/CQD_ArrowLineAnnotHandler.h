// The handler of "Arrow" annotations ("ArrowAnnotHandler"): the line
// handler for arrows, whose head follows the end point at the zoom of the
// edit. GUI thread only.
#pragma once

#include "annot/graphic/CQD_LineAnnotHandler.h"

class CQD_ArrowLineAnnotHandler : public CQD_LineAnnotHandler {
public:
    explicit CQD_ArrowLineAnnotHandler(IQD_App* app);

protected:
    CQD_Graphic_BaseAnnot* MakeObject(XK::CAnnot* annot, IQD_PageView* view) override;
};
