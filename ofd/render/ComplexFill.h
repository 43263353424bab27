// Fills with a pattern or a shading. The drawing classes clip the device to
// the object's fill area or stroke outline and hand over a device rectangle
// that covers it; the pattern cells are tiled, or the shading is
// rasterised, into an off-screen bitmap of that rectangle (cut to the
// device's clip box) and the bitmap is put on the device, where the clip
// keeps only the object's shape.
//
// Bitmaps here are premultiplied kBgra; the shading rasteriser works in
// straight ARGB (CArgbBuffer) and is premultiplied once at the end.
// Nothing is kept between calls. Runs on the caller's render thread; a
// pattern cell is drawn by a nested render engine on a private device.
#pragma once

#include <cstdint>
#include <memory>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/FX_RECT.h"

namespace XK {

class CColor;
class CPage;
class CPattern;
class RenderDevice;
class RipOptions;

// Paints the colour (kinds 1 to 5) into the device rectangle. (originX,
// originY) is the Boundary origin in the space the rip matrix maps from;
// the object matrix goes before it (callers pass the identity). alpha
// reaches only Gouraud shadings; strokeFlag is the colour's black default.
// In colour mode 5 the painted bitmap is turned grey.
void FillWithComplexColor(CPage* page, RenderDevice* device, const FX_RECT& rect, float originX, float originY,
                          const CFX_Matrix& objectMatrix, const CFX_Matrix& ripMatrix, CColor* color, int alpha,
                          bool strokeFlag, const RipOptions* options);

// Tiles the pattern onto bitmap, which covers the device pixels from
// (bitmapLeft, bitmapTop) on. matrix maps the Boundary's space onto the
// device; (gridLeft, gridTop) is the device position of the object's fill
// box, where the grid of a pattern relative to its object starts. A pattern
// relative to the page keeps its grid where its CTM puts it, so it runs on
// across objects and moves with the page. Cells are mirrored by
// ReflectMethod (odd rows, columns or both, negative indices too). Cells
// larger than the bitmap are drawn straight into the visible part of each
// tile instead of being rendered whole. False when nothing can be painted.
bool TilePattern(const CFX_Matrix& matrix, CFX_DIBitmap& bitmap, int bitmapLeft, int bitmapTop, CPage* page,
                 CPattern* pattern, const CFX_Matrix& ripMatrix, int gridLeft, int gridTop);

// The pattern's CellContent rendered into a new bitmap of ceil(width) x
// ceil(height): the cell (0, 0, Width, Height) under the pattern's CTM and
// the matrix is fitted onto the bitmap. Null without page, pattern or cell
// content, for a size the bitmap cap refuses, and for a pattern already
// being drawn on this thread (a cell that uses its own pattern).
std::unique_ptr<CFX_DIBitmap> RenderPatternCell(CPattern* pattern, CPage* page, const CFX_Matrix& matrix,
                                                float width, float height);

}  // namespace XK
