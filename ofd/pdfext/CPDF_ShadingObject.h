// A shading painted over the clip ("sh"); its pattern dictionary and matrix.
#pragma once

#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CPDF_Dictionary.h"
#include "ofd/pdfext/CPDF_PageObject.h"

namespace XK {

class CPDF_ShadingObject final : public CPDF_PageObject {
public:
    Type GetType() const override { return kShading; }

    CPDF_Object m_Shading;
    CFX_Matrix m_Matrix;
    // Set by reading a content stream: the geometry and colours.
    std::shared_ptr<const CPDF_ShadingInfo> m_pInfo;
};

}  // namespace XK
