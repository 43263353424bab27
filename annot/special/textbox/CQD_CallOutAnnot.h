// Callouts (Subtype "CallOut", see CalloutGeometry.h for the stored layout):
// a text box whose first path object also draws the arrow head and the
// leader. The working path holds every appearance path's points in page
// millimetres, as a text box's does; a move also moves the leader points
// of the Vertices text. Made and released by its handler; never owns the
// model annotation. GUI thread only.
#pragma once

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"

class CQD_CallOutAnnot : public CQD_Graphic_BaseAnnot {
public:
    CQD_CallOutAnnot(XK::CAnnot* annot, IQD_PageView* view);

    void LoadWorkingPath() override;
    // The Boundary, the first path object's Boundary size and every whole
    // pair of the Vertices moved by (dx, dy) millimetres; the date stamped.
    void Translate(float dx, float dy) override;
    // GetAppearancePathBounds.
    void GetAppearanceBox(XK::CFX_RectF& out) override;
};
