// The highlight of a PDF page's text selection: the selection's rectangles,
// already in view pixels and in selection order, merged along the reading
// direction of the view's rotation, so that the words of one line (one
// column when the view is turned) become one rectangle.
#pragma once

#include <vector>

#include <QRectF>

// quarterTurns: the view rotation / 90, in 0-3. A rectangle joins the one
// before it when the two overlap or the gap along the reading direction is
// at most 5 px, and their leading edges across it (tops when the lines run
// sideways, lefts when they run down) differ by at most 5 px.
std::vector<QRectF> MergeSelectionRects(const std::vector<QRectF>& viewRects, int quarterTurns);
