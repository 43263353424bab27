/*
 * Wraps MuPDF's array calls, each run through FzCall with the calling thread's context. The typed
 * getters go through GetObjectAt and resolve references before converting; the typed appenders
 * create a CPDF_Object and hand it to Append. Without a context or an array, reads come back empty
 * and appends return false.
 */
#include "ofd/pdfext/CPDF_Array.h"

#include "ofd/pdfext/CPDF_Object_p.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;

namespace {
pdf_obj* Raw(const CPDF_Object& object) { return CPDF_ObjectAccess::Raw(object); }
}  // namespace

size_t CPDF_Array::GetCount() const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return 0;
    const int count = FzCall(ctx, [&] { return pdf_array_len(ctx, Raw(*this)); });
    return count > 0 ? static_cast<size_t>(count) : 0;
}

CPDF_Object CPDF_Array::GetObjectAt(size_t index) const {
    fz_context* ctx = CFzContext::ForThisThread();
    // The bound also keeps the cast to int below in range, as the count itself came from an int.
    if (!ctx || !m_obj || index >= GetCount()) return {};
    // pdf_array_get returns a borrowed pointer, hence Share here, whereas AppendReference passes
    // the new object it owns to Adopt.
    return CPDF_ObjectAccess::Share(
        ctx, FzCall(ctx, [&] { return pdf_array_get(ctx, Raw(*this), static_cast<int>(index)); }));
}

CPDF_Object CPDF_Array::GetDirectObjectAt(size_t index) const { return GetObjectAt(index).GetDirect(); }
float CPDF_Array::GetNumberAt(size_t index) const { return GetDirectObjectAt(index).GetNumber(); }
int CPDF_Array::GetIntegerAt(size_t index) const { return GetDirectObjectAt(index).GetInteger(); }
std::string CPDF_Array::GetNameAt(size_t index) const { return GetDirectObjectAt(index).GetName(); }

bool CPDF_Array::Append(const CPDF_Object& value) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj || !value) return false;
    return FzCall(ctx, [&] { pdf_array_push(ctx, Raw(*this), Raw(value)); });
}

bool CPDF_Array::AppendName(std::string_view name) { return Append(CPDF_Object::NewName(name)); }
bool CPDF_Array::AppendInteger(int64_t value) { return Append(CPDF_Object::NewInteger(value)); }
bool CPDF_Array::AppendNumber(float value) { return Append(CPDF_Object::NewNumber(value)); }
bool CPDF_Array::AppendString(std::string_view bytes) { return Append(CPDF_Object::NewString(bytes)); }

bool CPDF_Array::AppendReference(const CPDF_Object& indirect) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return false;
    const uint32_t num = indirect.GetObjNum();
    // The reference is created in the document this array is bound to, so an array without one
    // can't take references.
    pdf_document* doc = BoundDocument(ctx, Raw(*this));
    // Object number 0 marks a direct object, which has nothing to refer to.
    if (num == 0 || !doc) return false;
    pdf_obj* ref = FzCall(ctx, [&] { return pdf_new_indirect(ctx, doc, static_cast<int>(num), 0); });
    return ref && Append(CPDF_ObjectAccess::Adopt(ref));
}

}  // namespace XK
