// A form XObject painted through its matrix; the form has its own object
// list and resources (CPDF_Form).
#pragma once

#include <memory>

#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CPDF_PageObject.h"

namespace XK {

class CPDF_Form;

class CPDF_FormObject final : public CPDF_PageObject {
public:
    Type GetType() const override { return kForm; }

    std::shared_ptr<CPDF_Form> m_pForm;
    CFX_Matrix m_FormMatrix;
};

}  // namespace XK
