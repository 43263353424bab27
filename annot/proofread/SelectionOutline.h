// The outline around selected text lines, the shape the proof-reading
// marks built from a text selection draw: one closed contour per run of
// lines that overlap horizontally, running down the right side of the
// lines and up their left side, stepping at line boundaries. Edges that
// differ by less than 0.5 mm join without a step. Page millimetres, y
// down; widget-free.
#pragma once

#include <vector>

#include "ofd/pdfext/CFX_RectF.h"

namespace XK {
class CPathData;
}

// A new path (owned by the caller) around the line rectangles, in their
// order; empty for none.
XK::CPathData* BuildSelectionOutline(const std::vector<XK::CFX_RectF>& lines);
