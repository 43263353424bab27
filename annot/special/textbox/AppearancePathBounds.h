// The box of an annotation's appearance paths, with or without their
// transforms: the measure of the box-shaped annotations (links, text boxes,
// callouts) for their hit test, frame and handles. GUI thread only.
#pragma once

#include "ofd/pdfext/CFX_RectF.h"

class IQD_Annot;

// The union of the appearance's path-object boxes (GetPathObjectBounds,
// through each CTM when applyCtm) moved by the Boundary origin; a box
// counts when it has width or height, and replaces a result that lacks
// either. The Boundary without an appearance or without a result that has
// both.
XK::CFX_RectF AppearancePathBounds(IQD_Annot* annot, bool applyCtm);
