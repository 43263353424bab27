// What a PDF page printed onto a vector sheet needs between the PDF
// interpreter and MuPDF's PDF writer device: the writer drops shadings
// ("sh" and shading patterns), tiling patterns and soft masks, so each of
// those becomes an island, a picture of the area it covers drawn at 300
// dpi (at most 16 M pixels; a larger area is drawn coarser) and placed as
// an image, transparent where the content left the sheet bare. Everything
// else (paths, clips, text, images, image masks, groups) goes through
// unchanged, so it stays vector. With gray, colours are turned into gray
// on the way (paths, text, image masks, images, islands).
//
// Private to ofd/pdfext/.
#pragma once

#include <mupdf/fitz.h>

namespace XK::PdfExt {

// A device over target (device pixels at deviceDpi); area bounds what an
// island may cover (the page on the sheet, in device pixels). Throws on a
// failed allocation: call under fz_try. The caller closes and drops it.
fz_device* NewPrintIslandDevice(fz_context* ctx, fz_device* target, fz_rect area, float deviceDpi, bool gray);
// The islands the device made so far.
int PrintIslandCount(fz_device* device);

}  // namespace XK::PdfExt
