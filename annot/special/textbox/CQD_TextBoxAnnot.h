// Text boxes: OFD annotations of type Path and Subtype "TextBox" whose
// appearance holds the frame (a path object: the closed rectangle inset
// 3 mm into the Boundary) followed by text objects, one per line run.
//
// CQD_TextBoxAnnot keeps the frame as its working path in page millimetres
// (annotation Boundary origin + object Boundary origin + point), loaded
// from every path object of the appearance, and writes it back into the
// first one. Its box is the appearance's path bounds
// (CQD_BaseAnnot::GetAppearancePathBounds). Made and released by its
// handler; never owns the model annotation. GUI thread only.
#pragma once

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"

namespace XK {
class CPathData;
}

// The points of every path object of the annotation's appearance appended
// to path in page millimetres: each plus its object's Boundary origin and,
// when the annotation Boundary has width and height, the Boundary's origin;
// a close record takes the coordinates of the point before it. Text boxes
// and callouts load their working path so.
void AppendAppearancePaths(IQD_Annot* annot, XK::CPathData* path);

class CQD_TextBoxAnnot : public CQD_Graphic_BaseAnnot {
public:
    CQD_TextBoxAnnot(XK::CAnnot* annot, IQD_PageView* view);

    // The working path written into the first path object relative to the
    // Boundary (moves, lines and closes; the object's Boundary (0, 0,
    // width, height)); the date stamped.
    void UpdateAppearance() override;
    void LoadWorkingPath() override;
    // GetAppearancePathBounds.
    void GetAppearanceBox(XK::CFX_RectF& out) override;
};
