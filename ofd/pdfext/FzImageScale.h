// Image resampling with MuPDF's scaler (the filter its draw device uses when
// it shrinks an image). The header shows no MuPDF type.
#pragma once

#include <memory>

#include "ofd/pdfext/CFX_DIBitmap.h"

namespace XK {

// A copy of the bitmap resampled to width x height pixels, in its format.
// Null for a size that is not positive, when MuPDF is not started or out of
// memory. Runs on a draw device of the calling thread.
std::unique_ptr<CFX_DIBitmap> ScaleBitmap(const CFX_DIBitmap& source, int width, int height);

}  // namespace XK
