// A path with its painting: fill type (0 none, 2 non-zero, any other value
// even-odd), stroke flag and the object matrix.
#pragma once

#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/CPDF_PageObject.h"

namespace XK {

class CPDF_PathObject final : public CPDF_PageObject {
public:
    static constexpr int kFillNone = 0;
    static constexpr int kFillEvenOdd = 1;
    static constexpr int kFillWinding = 2;

    Type GetType() const override { return kPath; }

    CFX_PathData m_Path;
    int m_FillType = kFillNone;
    bool m_bStroke = false;
    CFX_Matrix m_Matrix;
};

}  // namespace XK
