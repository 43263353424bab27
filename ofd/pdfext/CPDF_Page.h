// A page of a CPDF_Document with the object list its content is written
// from.
#pragma once

#include <string_view>

#include "ofd/pdfext/CPDF_PageObjectHolder.h"

namespace XK {

class CPDF_Page final : public CPDF_PageObjectHolder {
public:
    CPDF_Page(CPDF_Document* document, CPDF_Dictionary pageDict)
        : CPDF_PageObjectHolder(document), m_dict(std::move(pageDict)) {}

    CPDF_Dictionary GetDict() const override { return m_dict; }
    // The page's content stream becomes these bytes as they are (made and
    // referenced as "Contents" when the page has none); false on failure.
    bool SetContentBytes(std::string_view bytes);

private:
    CPDF_Dictionary m_dict;
};

}  // namespace XK
