// The annotation pass of PDF page drawing with seal blending, for pdfext
// code that loads and draws PDF pages itself (see PdfSealRender.h). Shows
// MuPDF types: only ofd/pdfext/ includes it.
#pragma once

#include <vector>

#include "ofd/pdfext/CFzContext.h"

extern "C" {
#include <mupdf/pdf.h>
}

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/PdfSealRender.h"

namespace XK {
class IFileStream;
}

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

// One piece of a recorded page (page space): a display list drawn straight
// onto the page, or the images of a signature widget, drawn alone and
// seal-blended into the page over bounds.
struct PdfRecordedPiece {
    fz_display_list* list = nullptr;
    bool sealImages = false;
    fz_rect bounds{};
};

// Records the page as RunAnnotationsWithSealBlend draws it after the
// contents: contents, annotations, then widgets, each signature widget's
// images a piece of their own. Replaces what out held; false, with out
// empty, when MuPDF failed. Interprets PDF: call under LockPdfInterpreter.
bool RecordPageWithSeals(fz_context* ctx, pdf_page* page, bool blendSeals, std::vector<PdfRecordedPiece>& out);

// Draws the pieces onto pageDevice, which draws into pixels (kBgra) with
// no clip or group open; ctm maps page space to those pixels.
bool DrawRecordedPage(fz_context* ctx, const std::vector<PdfRecordedPiece>& pieces, fz_device* pageDevice,
                      CFX_DIBitmap& pixels, fz_matrix ctm);

void DropRecordedPage(fz_context* ctx, std::vector<PdfRecordedPiece>& pieces);

// The PDF in the file, read through an fz_stream that keeps a reference of
// the file until the document is dropped; null when it is not a PDF.
// Interprets PDF: call under LockPdfInterpreter.
pdf_document* OpenPdfFromFile(fz_context* ctx, IFileStream* file);

}  // namespace XK::PdfExt
