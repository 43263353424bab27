// The handler of text boxes ("TextBoxAnnotHandler", subtype "TextBox"):
// hit, framed, moved and resized as a box with handles (CQD_FrameAnnotHandler)
// while the text box tool or "Hand" is current. While the text box tool
// edits a text box in place (IQD_AnnotEditTool, asked through the tool
// registered as "TextBox") it is drawn without frame and offers no handle.
// A resize writes only the frame: the text objects keep their boxes, except
// that under a turned frame each turned text object is put back at the
// frame's corner by its own transform. GUI thread only; owned by the
// manager.
#pragma once

#include "annot/special/CQD_FrameAnnotHandler.h"

class CQD_TextBoxAnnotHandler : public CQD_FrameAnnotHandler {
public:
    explicit CQD_TextBoxAnnotHandler(IQD_App* app);

    void OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView*, IQD_Annot*, const QPoint&) override { return false; }
    bool OnRButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) override { return false; }

protected:
    CQD_Graphic_BaseAnnot* MakeObject(XK::CAnnot* annot, IQD_PageView* view) override;
    bool IsBeingEdited(IQD_Annot* annot) override;
};
