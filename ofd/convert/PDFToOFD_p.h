// What the parts of the PDF to OFD converter share.
#pragma once

#include <cmath>

#include "ofd/package/NumberText.h"
#include "ofd/pdfext/CFX_FloatRect.h"
#include "ofd/pdfext/CFX_Matrix.h"

namespace XK {

struct CPDF_FontInfo;

// Whether the font's resource carries the program its glyphs come from
// (and its text glyph numbers): embedded programs, MuPDF's stand-ins and
// the standard fonts OFD has no name for; the other standard fonts and
// fonts named without a program go by name.
bool StoresFontProgram(const CPDF_FontInfo& font);

// Millimetres per point (25.4 / 72 as a single-precision number).
inline constexpr float kMmPerPoint = 0.35277778f;

inline OfdMatrix ToOfdMatrix(const CFX_Matrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

// The mean length of the matrix's unit vectors.
inline float MatrixUnit(const CFX_Matrix& m) {
    return (std::hypot(m.a, m.b) + std::hypot(m.c, m.d)) / 2.0f;
}

// The box mapped through m, as an OFD Boundary (left, top, width, height).
inline OfdBox MappedBoundary(const CFX_FloatRect& box, const CFX_Matrix& m) {
    const CFX_FloatRect r = m.TransformRect(box);
    return {r.left, r.bottom, r.right - r.left, r.top - r.bottom};
}

inline bool IsUsableBox(const OfdBox& box) {
    return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) && std::isfinite(box.height) &&
           box.width > 0 && box.height > 0 && box.width < 1e6f && box.height < 1e6f;
}

}  // namespace XK
