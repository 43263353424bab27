// One OFD Clip as a device-space path: the renderer clips its device to it,
// the PDF converter writes it as a clipping path.
#pragma once

#include <functional>

#include "ofd/pdfext/CFX_Matrix.h"

namespace XK {

class CClip;
class CFX_PathClipper;
class CFX_PathData;
class CTextObject;

// Builds the outline of a text area, mapped by the given matrix, into the
// path; false when its font cannot be had.
using ClipTextOutline = std::function<bool(CTextObject* text, const CFX_Matrix& matrix, CFX_PathData& out)>;

// Adds every area of the clip to the clipper. clipMatrix maps the clip's
// space (the object's, or its CTM's when the clips say so) to the device.
// A path area adds its path, filled with the first area's rule, or stroked
// with its line style, or, when it neither fills nor strokes, its box; a
// text area adds its glyph outlines (non-zero, as glyphs fill), or its box
// when the outline cannot be built. Returns false when an area's drawing has
// no usable Boundary: that switches the whole clip off.
bool AddClipAreas(CClip* clip, const CFX_Matrix& clipMatrix, const ClipTextOutline& textOutline,
                  CFX_PathClipper& clipper);

}  // namespace XK
