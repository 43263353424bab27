/*
 * Checks matrix arithmetic against MuPDF's fz_* functions and against values worked out by hand.
 * One shared table of matrices feeds the composition and inversion tests, where each entry is
 * converted with ToFzMatrix and both results are compared within a small tolerance. Failed
 * inversion, distances and rectangle bounds use fixed numbers.
 */
#include "ofd/pdfext/CFX_Matrix.h"

#include <gtest/gtest.h>

#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/FzPathConversion.h"

namespace XK {
namespace {

void ExpectMatrixNear(const CFX_Matrix& m, const fz_matrix& f) {
    EXPECT_NEAR(m.a, f.a, 1e-5);
    EXPECT_NEAR(m.b, f.b, 1e-5);
    EXPECT_NEAR(m.c, f.c, 1e-5);
    EXPECT_NEAR(m.d, f.d, 1e-5);
    EXPECT_NEAR(m.e, f.e, 1e-4);
    EXPECT_NEAR(m.f, f.f, 1e-4);
}

// Every entry must be invertible, because the inverse test asserts success for each; the
// determinants are 1, 6, 1 and 0.9375.
const CFX_Matrix kMatrices[] = {
    {1, 0, 0, 1, 0, 0}, {2, 0, 0, 3, 5, -7}, {0, 1, -1, 0, 10, 20}, {0.5f, 0.25f, -0.75f, 1.5f, 3, 4},
};

// The convention is MuPDF's: Concat(a, b) applies a, then b.
TEST(CFX_Matrix, ConcatAppliesFirstThenSecond) {
    for (const CFX_Matrix& a : kMatrices) {
        for (const CFX_Matrix& b : kMatrices) {
            ExpectMatrixNear(CFX_Matrix::Concat(a, b), fz_concat(PdfExt::ToFzMatrix(a), PdfExt::ToFzMatrix(b)));
            const CFX_PointF p = CFX_Matrix::Concat(a, b).Transform({3, -2});
            const CFX_PointF q = b.Transform(a.Transform({3, -2}));
            EXPECT_NEAR(p.x, q.x, 1e-4);
            EXPECT_NEAR(p.y, q.y, 1e-4);
        }
    }
    // The member Concat also applies its argument last, so the scaling multiplies the earlier
    // offset: (1, 2) becomes (10, 20).
    CFX_Matrix m = CFX_Matrix::Translation(1, 2);
    m.Concat(CFX_Matrix::Scaling(10, 10));
    EXPECT_EQ(m, CFX_Matrix(10, 0, 0, 10, 10, 20));
}

TEST(CFX_Matrix, TransformAndInverseAgreeWithMuPdf) {
    for (const CFX_Matrix& m : kMatrices) {
        const fz_point p = fz_transform_point_xy(3, -2, PdfExt::ToFzMatrix(m));
        const CFX_PointF q = m.Transform({3, -2});
        EXPECT_NEAR(q.x, p.x, 1e-5);
        EXPECT_NEAR(q.y, p.y, 1e-5);
        CFX_Matrix inverse;
        ASSERT_TRUE(m.GetInverse(inverse));
        ExpectMatrixNear(inverse, fz_invert_matrix(PdfExt::ToFzMatrix(m)));
    }
    CFX_Matrix untouched(7, 7, 7, 7, 7, 7);
    // The determinant is 1*4 - 2*2 = 0; a failed inversion must leave the output argument as it
    // was.
    EXPECT_FALSE(CFX_Matrix(1, 2, 2, 4, 0, 0).GetInverse(untouched));
    EXPECT_EQ(untouched, CFX_Matrix(7, 7, 7, 7, 7, 7));
}

TEST(CFX_Matrix, DistancesAndRects) {
    const CFX_Matrix m(3, 4, 0, 2, 100, 100);
    // A distance ignores the offset: the x axis maps to (3, 4), of length 5, so 2 becomes 10.
    EXPECT_FLOAT_EQ(m.TransformXDistance(2), 10.0f);
    EXPECT_FLOAT_EQ(m.TransformYDistance(2), 4.0f);
    const CFX_Matrix turn(0, 1, -1, 0, 0, 0);  // a quarter turn
    // x' = -y and y' = x, so y 2..22 becomes x -22..-2, and width and height swap.
    const CFX_RectF r = turn.TransformRect(CFX_RectF{1, 2, 10, 20});
    EXPECT_FLOAT_EQ(r.left, -22.0f);
    EXPECT_FLOAT_EQ(r.top, 1.0f);
    EXPECT_FLOAT_EQ(r.width, 20.0f);
    EXPECT_FLOAT_EQ(r.height, 10.0f);
    EXPECT_TRUE(CFX_Matrix().IsIdentity());
    EXPECT_FALSE(m.IsIdentity());
}

}  // namespace
}  // namespace XK
