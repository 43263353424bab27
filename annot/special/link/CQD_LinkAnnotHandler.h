// The handler of links ("LinkAnnotHandler", subtype "Link"). It takes the
// pointer only while the link tool is current, so that under "Hand" a click
// reaches the hand tool, which runs the link's action; while editing, a
// click (or a double click: no property dialog) never runs it. Links are
// hit, framed, moved and resized as boxes with handles
// (CQD_FrameAnnotHandler); each resize step moves the grabbed edges of the
// previous step's rectangle, and the end writes a five-point rectangle
// path with the Boundary 3 mm around it (2 mm or less refused). New links
// are OFD annotations of type Link (CreateSdkAnnotation). GUI thread only;
// owned by the manager.
#pragma once

#include "annot/special/CQD_FrameAnnotHandler.h"

class CQD_LinkAnnotHandler : public CQD_FrameAnnotHandler {
public:
    explicit CQD_LinkAnnotHandler(IQD_App* app);

    IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView* view) override;
    bool IsEnabled(int kind) override;
    void OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }

protected:
    CQD_Graphic_BaseAnnot* MakeObject(XK::CAnnot* annot, IQD_PageView* view) override;
};
