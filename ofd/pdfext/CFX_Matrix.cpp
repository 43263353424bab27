/*
 * Multiplies and inverts affine matrices and maps points, lengths and rectangles through them.
 * Rectangle mapping goes through Transform for its corners, and the CFX_RectF form is a wrapper
 * around the CFX_FloatRect one. Results are computed in full before an output is written.
 */
#include "ofd/pdfext/CFX_Matrix.h"

#include <algorithm>
#include <cmath>

namespace XK {

// The first translation passes through the second matrix's linear part, so order matters: moving
// by 10 and then scaling by 2 gives e = 20, the reverse gives 10.
CFX_Matrix CFX_Matrix::Concat(const CFX_Matrix& first, const CFX_Matrix& second) {
    return {first.a * second.a + first.b * second.c,
            first.a * second.b + first.b * second.d,
            first.c * second.a + first.d * second.c,
            first.c * second.b + first.d * second.d,
            first.e * second.a + first.f * second.c + second.e,
            first.e * second.b + first.f * second.d + second.f};
}

bool CFX_Matrix::GetInverse(CFX_Matrix& out) const {
    // Doubles keep the products from overflowing or cancelling as they could in float. For scaling
    // by 2 and 4 with translation (10, 8), det is 8 and the inverse has a = 0.5, d = 0.25, e = -5,
    // f = -2.
    const double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    if (det == 0.0 || !std::isfinite(det)) return false;
    const CFX_Matrix inverse(static_cast<float>(d / det), static_cast<float>(-b / det),
                             static_cast<float>(-c / det), static_cast<float>(a / det),
                             static_cast<float>((static_cast<double>(c) * f - static_cast<double>(d) * e) / det),
                             static_cast<float>((static_cast<double>(b) * e - static_cast<double>(a) * f) / det));
    // A tiny determinant can pass the first test and still give entries too large for a float.
    for (float v : {inverse.a, inverse.b, inverse.c, inverse.d, inverse.e, inverse.f}) {
        if (!std::isfinite(v)) return false;
    }
    out = inverse;
    return true;
}

CFX_PointF CFX_Matrix::Transform(const CFX_PointF& point) const {
    return {a * point.x + c * point.y + e, b * point.x + d * point.y + f};
}

void CFX_Matrix::TransformPoint(float& x, float& y) const {
    // Both coordinates are mapped first, since the new y also depends on the old x.
    const CFX_PointF mapped = Transform({x, y});
    x = mapped.x;
    y = mapped.y;
}

float CFX_Matrix::TransformXDistance(float dx) const {
    // The result is never negative, whatever the sign of dx: a = 3, b = 4 and dx = -2 give 10.
    return static_cast<float>(std::hypot(static_cast<double>(a) * dx, static_cast<double>(b) * dx));
}

float CFX_Matrix::TransformYDistance(float dy) const {
    return static_cast<float>(std::hypot(static_cast<double>(c) * dy, static_cast<double>(d) * dy));
}

CFX_FloatRect CFX_Matrix::TransformRect(const CFX_FloatRect& rect) const {
    const CFX_PointF corners[4] = {Transform({rect.left, rect.bottom}), Transform({rect.right, rect.bottom}),
                                   Transform({rect.right, rect.top}), Transform({rect.left, rect.top})};
    // Starting from a mapped corner and widening keeps the edges ordered even when the matrix
    // mirrors: y from 0 to 10 under a y scale of -1 becomes bottom -10, top 0.
    CFX_FloatRect result{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const CFX_PointF& p : corners) {
        result.left = std::min(result.left, p.x);
        result.right = std::max(result.right, p.x);
        result.bottom = std::min(result.bottom, p.y);
        result.top = std::max(result.top, p.y);
    }
    return result;
}

CFX_RectF CFX_Matrix::TransformRect(const CFX_RectF& rect) const {
    // The top of a CFX_RectF goes into the bottom slot, the smaller y of a CFX_FloatRect, and the
    // mapped bottom comes back as the top.
    const CFX_FloatRect mapped = TransformRect(CFX_FloatRect{rect.left, rect.top, rect.right(), rect.bottom()});
    return {mapped.left, mapped.bottom, mapped.Width(), mapped.Height()};
}

}  // namespace XK
