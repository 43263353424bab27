// Between the CPDF_* handles and MuPDF: the pdf_obj under a handle, and
// handles made from one. Only ofd/pdfext/ includes this header.
#pragma once

extern "C" {
#include <mupdf/pdf.h>
}

#include "ofd/pdfext/CFzContext.h"
#include "ofd/pdfext/CPDF_Array.h"
#include "ofd/pdfext/CPDF_Dictionary.h"
#include "ofd/pdfext/CPDF_Object.h"
#include "ofd/pdfext/CPDF_Stream.h"

namespace XK {

struct CPDF_ObjectAccess {
    static pdf_obj* Raw(const CPDF_Object& object) { return static_cast<pdf_obj*>(object.m_obj); }
    // Takes over a reference the caller holds; null gives an empty handle.
    template <typename T = CPDF_Object>
    static T Adopt(pdf_obj* raw) {
        T handle;
        handle.m_obj = raw;
        return handle;
    }
    // Adds a reference of the handle's own.
    template <typename T = CPDF_Object>
    static T Share(fz_context* ctx, pdf_obj* raw) {
        return Adopt<T>(raw ? pdf_keep_obj(ctx, raw) : nullptr);
    }
};

// The document an object is bound to; null for names, numbers and the like.
pdf_document* BoundDocument(fz_context* ctx, pdf_obj* obj);

}  // namespace XK
