// The drawing side of the trace pass over a PDF page (CPDF_TraceCollector):
// a MuPDF device between the interpreter and the draw device of a page
// that carries a collector (CPDF_Page::Render). MuPDF has no hook points
// inside its renderer, so the device filters what reaches the draw device:
//
// - text (fill, stroke, clip, stroke clip, ignore): each glyph that the
//   pass replaced (found by its origin in MuPDF's layout, mapped back to
//   the page's user space, and its character) is drawn with the trace
//   font's glyph for the sink's replacement character, at the same origin
//   and text matrix; every other glyph stays as it was, and a text that
//   holds no replaced glyph goes on untouched. A trace-font name for which
//   the sink gives no font, or a replacement the font lacks, leaves the
//   glyph as it was.
// - images, on a printer device of a page that is one image: the picture
//   is handed to the sink (Start, ImageBits, FreeData, End) and what the
//   sink returns is drawn in its place, read only at the size it was asked
//   for; a refused start or a failed answer leaves the image out. On other
//   devices images pass unchanged and the sink is not called.
//
// Private to ofd/pdfext/.
#pragma once

#include <mupdf/fitz.h>

namespace XK {
class CPDF_TraceCollector;
}

namespace XK::PdfExt {

// A device passing to out, over the collector (which must outlive it);
// userToDevice maps the page's user space, where the collector's glyph
// origins lie, onto the device. Throws on a failed allocation: call under
// fz_try.
fz_device* NewTraceDevice(fz_context* ctx, fz_device* out, CPDF_TraceCollector& collector, fz_matrix userToDevice,
                          int deviceClass);

}  // namespace XK::PdfExt
