/*
 * Implements the counted handle on a MuPDF object, with its factories, value getters and
 * conversions. Copies, moves and the destructor keep m_obj matched by one MuPDF reference per
 * handle. The getters let MuPDF follow references, while GetType and GetObjNum test for a
 * reference first. GetDirect supports identity comparison, and GetObjNum lets AsStream turn a
 * dictionary back into a reference.
 */
#include "ofd/pdfext/CPDF_Object.h"

#include <utility>

#include "ofd/pdfext/CPDF_Object_p.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;

namespace {

pdf_obj* Raw(const CPDF_Object& object) { return CPDF_ObjectAccess::Raw(object); }

// Every factory below makes an object that belongs to no document.
CPDF_Object Make(pdf_obj* (*make)(fz_context*, void*), void* data) {
    // make is a plain function pointer, so the factories' lambdas capture nothing and get their
    // argument through data, which has to live only for this call.
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return {};
    return CPDF_ObjectAccess::Adopt(FzCall(ctx, [&] { return make(ctx, data); }));
}

}  // namespace

// Null for an object not yet tied to a document, such as a fresh one from NewInteger.
pdf_document* BoundDocument(fz_context* ctx, pdf_obj* obj) {
    return obj ? FzCall(ctx, [&] { return pdf_get_bound_document(ctx, obj); }) : nullptr;
}

CPDF_Object::CPDF_Object(const CPDF_Object& other) {
    // The new handle takes a reference of its own; on a thread without a context it stays empty.
    if (other.m_obj) {
        if (fz_context* ctx = CFzContext::ForThisThread()) m_obj = pdf_keep_obj(ctx, Raw(other));
    }
}

CPDF_Object::CPDF_Object(CPDF_Object&& other) noexcept : m_obj(std::exchange(other.m_obj, nullptr)) {}

CPDF_Object& CPDF_Object::operator=(const CPDF_Object& other) {
    // Copying first and swapping keeps self-assignment correct; the old object is released when
    // copy goes out of scope.
    CPDF_Object copy(other);
    std::swap(m_obj, copy.m_obj);
    return *this;
}

CPDF_Object& CPDF_Object::operator=(CPDF_Object&& other) noexcept {
    // Going through a temporary means that moving a handle onto itself leaves it unchanged.
    CPDF_Object moved(std::move(other));
    std::swap(m_obj, moved.m_obj);
    return *this;
}

CPDF_Object::~CPDF_Object() {
    if (m_obj) {
        if (fz_context* ctx = CFzContext::ForThisThread()) pdf_drop_obj(ctx, Raw(*this));
    }
}

// MuPDF's null, true and false are fixed constants rather than allocations, so these two factories
// need no context. A handle on the null object is not an empty handle: its type is kNull, not
// kNone.
CPDF_Object CPDF_Object::NewNull() { return CPDF_ObjectAccess::Adopt(PDF_NULL); }
CPDF_Object CPDF_Object::NewBoolean(bool value) { return CPDF_ObjectAccess::Adopt(value ? PDF_TRUE : PDF_FALSE); }

CPDF_Object CPDF_Object::NewInteger(int64_t value) {
    return Make([](fz_context* ctx, void* v) { return pdf_new_int(ctx, *static_cast<int64_t*>(v)); }, &value);
}

CPDF_Object CPDF_Object::NewNumber(float value) {
    return Make([](fz_context* ctx, void* v) { return pdf_new_real(ctx, *static_cast<float*>(v)); }, &value);
}

CPDF_Object CPDF_Object::NewName(std::string_view name) {
    // MuPDF wants a terminated string, which a string_view does not promise.
    std::string text(name);
    return Make([](fz_context* ctx, void* v) { return pdf_new_name(ctx, static_cast<std::string*>(v)->c_str()); },
                &text);
}

CPDF_Object CPDF_Object::NewString(std::string_view bytes) {
    return Make(
        [](fz_context* ctx, void* v) {
            auto* b = static_cast<std::string_view*>(v);
            return pdf_new_string(ctx, b->data(), b->size());
        },
        &bytes);
}

CPDF_Object CPDF_Object::NewHexString(std::string_view bytes) { return NewString(bytes); }

// A reference is reported as kReference whatever it points to, so a stream held by reference does
// not show as kStream; AsStream is the test for that.
CPDF_Object::Type CPDF_Object::GetType() const {
    pdf_obj* obj = Raw(*this);
    if (!obj) return kNone;
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return kNone;
    // Only the reference test may be made without following the reference.
    if (pdf_is_indirect(ctx, obj)) return kReference;
    Type type = kNone;
    FzCall(ctx, [&] {
        if (pdf_is_null(ctx, obj)) type = kNull;
        else if (pdf_is_bool(ctx, obj)) type = kBoolean;
        else if (pdf_is_number(ctx, obj)) type = kNumber;
        else if (pdf_is_string(ctx, obj)) type = kString;
        else if (pdf_is_name(ctx, obj)) type = kName;
        else if (pdf_is_array(ctx, obj)) type = kArray;
        else if (pdf_is_dict(ctx, obj)) type = kDictionary;
    });
    return type;
}

CPDF_Object CPDF_Object::GetDirect() const {
    pdf_obj* obj = Raw(*this);
    fz_context* ctx = CFzContext::ForThisThread();
    if (!obj || !ctx) return {};
    pdf_obj* direct = FzCall(ctx, [&] { return pdf_resolve_indirect_chain(ctx, obj); });
    // A reference that leads to null counts as dangling and gives an empty handle, whereas a
    // handle directly on the null object gets that object back.
    if (!direct || (pdf_is_indirect(ctx, obj) && direct == PDF_NULL)) return {};
    return CPDF_ObjectAccess::Share(ctx, direct);
}

// A reference answers with the number it carries, without checking that the target exists. Another
// object is looked up by its parent number and counts as indirect only if the table holds that
// very object.
uint32_t CPDF_Object::GetObjNum() const {
    pdf_obj* obj = Raw(*this);
    fz_context* ctx = CFzContext::ForThisThread();
    if (!obj || !ctx) return 0;
    if (pdf_is_indirect(ctx, obj)) return static_cast<uint32_t>(pdf_to_num(ctx, obj));
    // A direct dictionary or array knows the number of the indirect object
    // it lies in; it is that object only when the table holds it there.
    pdf_document* doc = BoundDocument(ctx, obj);
    const int parent = FzCall(ctx, [&] { return pdf_obj_parent_num(ctx, obj); });
    if (!doc || parent <= 0) return 0;
    pdf_obj* stored = nullptr;
    FzCall(ctx, [&] {
        // Loading a number beyond the table raises an error, hence the bound.
        if (parent < pdf_xref_len(ctx, doc)) stored = pdf_load_object(ctx, doc, parent);
    });
    // Pointer identity decides. If page dictionary 12 holds a direct Resources dictionary, both
    // report parent 12, but the table's entry 12 is the page, so Resources gets 0.
    const bool same = stored == obj;
    // Loading returned a reference of its own, which has to be given back after the comparison.
    pdf_drop_obj(ctx, stored);
    return same ? static_cast<uint32_t>(parent) : 0;
}

bool CPDF_Object::IsSameObject(const CPDF_Object& other) const {
    const CPDF_Object a = GetDirect();
    const CPDF_Object b = other.GetDirect();
    // Compares identity, not value: two separately made integers 5 differ. Empty or dangling
    // handles are never the same as anything, not even each other.
    return a && Raw(a) == Raw(b);
}

bool CPDF_Object::GetBoolean() const {
    fz_context* ctx = CFzContext::ForThisThread();
    return ctx && m_obj && FzCall(ctx, [&] { return pdf_to_bool(ctx, Raw(*this)); }) != 0;
}

int CPDF_Object::GetInteger() const {
    fz_context* ctx = CFzContext::ForThisThread();
    return ctx && m_obj ? FzCall(ctx, [&] { return pdf_to_int(ctx, Raw(*this)); }) : 0;
}

float CPDF_Object::GetNumber() const {
    fz_context* ctx = CFzContext::ForThisThread();
    return ctx && m_obj ? FzCall(ctx, [&] { return pdf_to_real(ctx, Raw(*this)); }) : 0.0f;
}

std::string CPDF_Object::GetName() const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return {};
    // The kind is tested first so that another kind gives an empty result. The text belongs to the
    // object, so it is copied before returning, outside the call that MuPDF may leave by a jump.
    const char* name = FzCall(ctx, [&] { return pdf_is_name(ctx, Raw(*this)) ? pdf_to_name(ctx, Raw(*this)) : nullptr; });
    return name ? std::string(name) : std::string();
}

std::string CPDF_Object::GetString() const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return {};
    // The length is passed along because a PDF string may contain zero bytes.
    size_t size = 0;
    const char* bytes = FzCall(ctx, [&] {
        return pdf_is_string(ctx, Raw(*this)) ? pdf_to_string(ctx, Raw(*this), &size) : nullptr;
    });
    return bytes ? std::string(bytes, size) : std::string();
}

CPDF_Dictionary CPDF_Object::AsDictionary() const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return {};
    // A stream's handle stays the reference, so its dictionary is reached
    // through it; a direct dictionary is shared as it is.
    const bool dict = FzCall(ctx, [&] { return pdf_is_dict(ctx, Raw(*this)); });
    return dict ? CPDF_ObjectAccess::Share<CPDF_Dictionary>(ctx, Raw(*this)) : CPDF_Dictionary();
}

CPDF_Array CPDF_Object::AsArray() const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return {};
    const bool array = FzCall(ctx, [&] { return pdf_is_array(ctx, Raw(*this)); });
    // The array handle shares the pointer as stored, so a reference stays a reference and still
    // knows its object number.
    return array ? CPDF_ObjectAccess::Share<CPDF_Array>(ctx, Raw(*this)) : CPDF_Array();
}

// From here on ref is owned by this method on every path: it is either kept from this handle or
// newly made, then dropped if it is no stream, or handed to the result.
CPDF_Stream CPDF_Object::AsStream() const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return {};
    // A stream is reached through a reference to its number: a handle on
    // the stream's dictionary itself is turned into one.
    pdf_obj* ref = pdf_is_indirect(ctx, Raw(*this)) ? pdf_keep_obj(ctx, Raw(*this)) : nullptr;
    if (!ref) {
        const uint32_t num = GetObjNum();
        pdf_document* doc = BoundDocument(ctx, Raw(*this));
        // A direct dictionary has no number and so cannot be a stream, since PDF streams are
        // always indirect objects.
        if (num == 0 || !doc) return {};
        ref = FzCall(ctx, [&] { return pdf_new_indirect(ctx, doc, static_cast<int>(num), 0); });
        if (!ref) return {};
    }
    // Having a number is not enough: an ordinary indirect dictionary passes the steps above and is
    // turned away here.
    const bool stream = FzCall(ctx, [&] { return pdf_is_stream(ctx, ref); });
    if (!stream) {
        pdf_drop_obj(ctx, ref);
        return {};
    }
    return CPDF_ObjectAccess::Adopt<CPDF_Stream>(ref);
}

}  // namespace XK
