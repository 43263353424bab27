// A form XObject with its object list; its stream's dictionary holds the
// form's "Resources".
#pragma once

#include <memory>
#include <string_view>

#include "ofd/pdfext/CFX_FloatRect.h"
#include "ofd/pdfext/CPDF_PageObjectHolder.h"
#include "ofd/pdfext/CPDF_Stream.h"

namespace XK {

class CPDF_Form final : public CPDF_PageObjectHolder {
public:
    CPDF_Form(CPDF_Document* document, CPDF_Stream stream)
        : CPDF_PageObjectHolder(document), m_stream(std::move(stream)) {}
    // A new form XObject stream (Type, Subtype, BBox) of the document; null
    // on failure.
    static std::shared_ptr<CPDF_Form> Create(CPDF_Document* document, const CFX_FloatRect& bbox);

    const CPDF_Stream& GetStream() const { return m_stream; }
    CPDF_Dictionary GetDict() const override { return m_stream ? m_stream.GetDict() : CPDF_Dictionary(); }
    bool SetContentBytes(std::string_view bytes) { return m_stream && m_stream.SetData(bytes); }

private:
    CPDF_Stream m_stream;
};

}  // namespace XK
