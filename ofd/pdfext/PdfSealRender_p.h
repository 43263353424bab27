// The annotation pass of PDF page drawing with seal blending, for pdfext
// code that loads and draws PDF pages itself (see PdfSealRender.h). Shows
// MuPDF types: only ofd/pdfext/ includes it.
#pragma once

#include "ofd/pdfext/CFzContext.h"

extern "C" {
#include <mupdf/pdf.h>
}

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/PdfSealRender.h"

namespace XK::PdfExt {

// Whether the widget's own dictionary has FT Sig (no inheritance).
bool IsSealWidget(fz_context* ctx, pdf_annot* widget);

// A device that passes everything to target and switches off the fake
// bold of the fonts of the text it passes. Dropping it leaves target
// alone. Null when MuPDF is out of memory.
fz_device* NewPdfTextDevice(fz_context* ctx, fz_device* target);

// Runs the page's annotations, then its widgets, onto pageDevice, which
// draws into pixels (kBgra) with no clip or group open; ctm maps page space
// to those pixels. Signature widgets draw their images into a transparent
// bitmap that is seal-blended into pixels (with blendSeals false they are
// painted like the others). stats may be null. False when MuPDF failed.
bool RunAnnotationsWithSealBlend(fz_context* ctx, pdf_page* page, fz_device* pageDevice, CFX_DIBitmap& pixels,
                                 fz_matrix ctm, bool blendSeals, PdfSealStats* stats);

}  // namespace XK::PdfExt
