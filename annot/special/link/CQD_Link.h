// Links: OFD annotations of type Link and Subtype "Link" whose appearance is
// one path object, the link rectangle inset 3 mm into the Boundary, that
// carries the action run on a click (CLICK). CQD_Link keeps that rectangle
// as its working path in page millimetres: the last path object's points
// moved by its Boundary origin and, when the annotation Boundary has width
// and height, the Boundary's origin. The outline box is the appearance's
// path bounds; a link without appearance measures its Boundary. Links have
// no pop-up note. Made and released by the link handler; never owns the
// model annotation. GUI thread only.
#pragma once

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"

class CQD_Link : public CQD_Graphic_BaseAnnot {
public:
    CQD_Link(XK::CAnnot* annot, IQD_PageView* view);

    // The working path's moves and lines written into the first path object
    // relative to the Boundary (its Boundary (0, 0, width, height)); the
    // date stamped in any case.
    void UpdateAppearance() override;
    void LoadWorkingPath() override;
    // GetOutlineBox(true).
    void GetAppearanceBox(XK::CFX_RectF& out) override;

    // The box of the path objects, through their CTMs when applyCtm.
    XK::CFX_RectF GetOutlineBox(bool applyCtm);
};
