// An image painted through its matrix (the unit square to the holder).
#pragma once

#include <memory>

#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CPDF_Image.h"
#include "ofd/pdfext/CPDF_PageObject.h"

namespace XK {

class CPDF_ImageObject final : public CPDF_PageObject {
public:
    Type GetType() const override { return kImage; }

    std::shared_ptr<CPDF_Image> m_pImage;
    CFX_Matrix m_Matrix;
    // Set by reading a content stream: the picture.
    std::shared_ptr<const CPDF_ImageSource> m_pSource;
};

}  // namespace XK
