// Conversion of the library's path geometry into MuPDF's: paths, stroke
// states, matrices and rectangles. Only code under ofd/pdfext/ includes this
// header.
//
// The New* functions return a new MuPDF object with one reference, owned by
// the caller (fz_drop_path / fz_drop_stroke_state), or null when MuPDF fails
// (no memory) or ctx is null. They never throw or raise.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include "ofd/pdfext/CFX_FloatRect.h"
#include "ofd/pdfext/CFX_GraphStateData.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PathData.h"

namespace XK::PdfExt {

// Move-to, line-to and curve points become fz_moveto, fz_lineto and
// fz_curveto; a point with the close flag is followed by fz_closepath. A
// figure that starts without a move-to starts with one at its first point,
// a curve cut short by the end of the path ends in lines.
fz_path* NewFzPath(fz_context* ctx, const XK::CFX_PathData& path);

// Width, miter limit, join, the cap for both ends and the dashes, and the
// dash phase. Negative or non-finite dash lengths become 0.
fz_stroke_state* NewFzStrokeState(fz_context* ctx, const XK::CFX_GraphStateData& state);

inline fz_matrix ToFzMatrix(const XK::CFX_Matrix& m) { return fz_make_matrix(m.a, m.b, m.c, m.d, m.e, m.f); }
inline XK::CFX_Matrix FromFzMatrix(const fz_matrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }
// The box with y from bottom (the smaller y) to top.
inline fz_rect ToFzRect(const XK::CFX_FloatRect& r) { return fz_make_rect(r.left, r.bottom, r.right, r.top); }

}  // namespace XK::PdfExt
