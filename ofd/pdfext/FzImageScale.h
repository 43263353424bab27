// Image resampling with MuPDF's scaler (the filter its draw device uses when
// it shrinks an image). The header shows no MuPDF type.
#pragma once

#include <memory>

#include "ofd/pdfext/CFX_DIBitmap.h"

namespace XK {

// A copy of the bitmap resampled to width x height pixels, in its format:
// the pixels a draw device paints when it draws the bitmap onto exactly
// width x height pixels. Null for a size that is not positive, when MuPDF is
// not started or out of memory.
//
// A large image shrunk in both directions is scaled in strips of rows, on
// the calling thread and on idle helpers (IdleWorkers.h). Each strip is
// drawn through the same matrix onto its own rows only, and the scaler
// computes every row from the same source rows and weights whatever rows it
// is asked for, so the result does not depend on the strips. An enlarging
// draw is not split: its sample positions count from the first row drawn.
std::unique_ptr<CFX_DIBitmap> ScaleBitmap(const CFX_DIBitmap& source, int width, int height);

// The same in the given number of strips (clamped to 1 ... height; 1 unless
// the image shrinks both ways), for tests and benchmarks.
std::unique_ptr<CFX_DIBitmap> ScaleBitmapInStrips(const CFX_DIBitmap& source, int width, int height, int strips);

// Tests: the strips ScaleBitmap uses for a large image (0: as many as suit
// the helpers; 1: one piece on the calling thread).
void SetScaleStripsForTesting(int strips);

}  // namespace XK
