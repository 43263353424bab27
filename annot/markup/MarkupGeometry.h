// The geometry of text markup: the selection rectangles of a page merged
// into line rectangles, and the path that marks one line (a filled box for
// a highlight, a line under the text, a zigzag under it, a line through
// its middle). Page millimetres, y down; no widgets, no documents.
#pragma once

#include <vector>

#include "ofd/pdfext/CFX_RectF.h"

namespace XK {
class CPathData;
}

enum class MarkupKind { kHighlight, kUnderline, kSquiggly, kStrikeout };

// Walks the rectangles from the last to the second, joining each to the one
// before it when both lie on one line (tops and bottoms less than 0.5
// apart) and they touch (the gap less than 1.0, on either side); a run of
// touching rectangles thus collapses into its first. The rectangles of
// positive width and height are kept, in order.
std::vector<XK::CFX_RectF> MergeSelectionRects(std::vector<XK::CFX_RectF> rects);

// The union of the rectangles grown by 3.0 on every side.
XK::CFX_RectF MarkupBoundary(const std::vector<XK::CFX_RectF>& lines);

// The path of one marked line of size width x height, origin at the line
// box's top-left corner. A squiggly's height is taken as given (the
// caller grows it by 1.5).
XK::CPathData* BuildMarkupPath(MarkupKind kind, float width, float height);
