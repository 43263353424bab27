// An affine matrix in the row-vector convention: a point (x, y) maps to
// (a*x + c*y + e, b*x + d*y + f), and Concat(first, second) is the matrix
// that applies first, then second (MuPDF's fz_concat and the OFD "CTM"
// attribute use the same layout). A plain value; the default is the identity.
#pragma once

#include "ofd/pdfext/CFX_FloatRect.h"
#include "ofd/pdfext/CFX_PointF.h"
#include "ofd/pdfext/CFX_RectF.h"

namespace XK {

struct CFX_Matrix {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float e = 0.0f;
    float f = 0.0f;

    constexpr CFX_Matrix() = default;
    constexpr CFX_Matrix(float a_, float b_, float c_, float d_, float e_, float f_)
        : a(a_), b(b_), c(c_), d(d_), e(e_), f(f_) {}

    static constexpr CFX_Matrix Translation(float dx, float dy) { return {1, 0, 0, 1, dx, dy}; }
    static constexpr CFX_Matrix Scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

    // first, then second.
    static CFX_Matrix Concat(const CFX_Matrix& first, const CFX_Matrix& second);
    // This matrix becomes "this, then second".
    void Concat(const CFX_Matrix& second) { *this = Concat(*this, second); }

    bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
    // The inverse into out; false, out untouched, when the matrix is singular
    // or not finite.
    bool GetInverse(CFX_Matrix& out) const;

    CFX_PointF Transform(const CFX_PointF& point) const;
    void TransformPoint(float& x, float& y) const;
    // Length of the image of (dx, 0) without translation: |(a*dx, b*dx)|.
    float TransformXDistance(float dx) const;
    // Length of the image of (0, dy) without translation: |(c*dy, d*dy)|.
    float TransformYDistance(float dy) const;
    // The bounding rectangle of the rectangle's four mapped corners.
    CFX_FloatRect TransformRect(const CFX_FloatRect& rect) const;
    CFX_RectF TransformRect(const CFX_RectF& rect) const;

    bool operator==(const CFX_Matrix&) const = default;
};

}  // namespace XK
