/*
 * Gives a MuPDF dictionary typed getters and setters. Each operation fetches this thread's context
 * and makes its MuPDF calls through FzCall; without a context or an object it returns an empty or
 * false result. Getters build on GetObjectFor and most setters on SetFor, which works with entries
 * as stored, references included. Raw pointers from lookups are borrowed, while newly made ones
 * are handed to a handle by Adopt.
 */
#include "ofd/pdfext/CPDF_Dictionary.h"

#include "ofd/pdfext/CPDF_Object_p.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;

namespace {

pdf_obj* Raw(const CPDF_Object& object) { return CPDF_ObjectAccess::Raw(object); }

// The entry as stored, borrowed from the dictionary.
pdf_obj* Entry(fz_context* ctx, pdf_obj* dict, std::string_view key) {
    // A string_view need not end in a zero byte, which MuPDF's key functions require, hence the
    // copy. It is made outside the lambda because MuPDF raises errors by longjmp, which would skip
    // its destructor.
    const std::string name(key);
    return FzCall(ctx, [&] { return pdf_dict_gets(ctx, dict, name.c_str()); });
}

}  // namespace

size_t CPDF_Dictionary::GetCount() const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return 0;
    const int count = FzCall(ctx, [&] { return pdf_dict_len(ctx, Raw(*this)); });
    return count > 0 ? static_cast<size_t>(count) : 0;
}

// Returns copies, so a caller may change the dictionary while going through the list. A key that
// cannot be read becomes an empty string, which keeps the list as long as the count.
std::vector<std::string> CPDF_Dictionary::GetKeys() const {
    std::vector<std::string> keys;
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return keys;
    const int count = static_cast<int>(GetCount());
    for (int i = 0; i < count; ++i) {
        const char* key = FzCall(ctx, [&] { return pdf_to_name(ctx, pdf_dict_get_key(ctx, Raw(*this), i)); });
        keys.emplace_back(key ? key : "");
    }
    return keys;
}

bool CPDF_Dictionary::KeyExist(std::string_view key) const {
    fz_context* ctx = CFzContext::ForThisThread();
    // Looks at the stored entry without following it, so a key whose reference leads to nothing
    // still counts as taken.
    return ctx && m_obj && Entry(ctx, Raw(*this), key) != nullptr;
}

CPDF_Object CPDF_Dictionary::GetObjectFor(std::string_view key) const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return {};
    // A reference comes back as a reference, not as its target; code that compares object numbers
    // of entries depends on this.
    return CPDF_ObjectAccess::Share(ctx, Entry(ctx, Raw(*this), key));
}

// The name, string, number and boolean getters below resolve references through this one, while
// the dictionary, array and stream getters convert the stored entry directly.
CPDF_Object CPDF_Dictionary::GetDirectObjectFor(std::string_view key) const { return GetObjectFor(key).GetDirect(); }
CPDF_Dictionary CPDF_Dictionary::GetDictFor(std::string_view key) const { return GetObjectFor(key).AsDictionary(); }
CPDF_Array CPDF_Dictionary::GetArrayFor(std::string_view key) const { return GetObjectFor(key).AsArray(); }
CPDF_Stream CPDF_Dictionary::GetStreamFor(std::string_view key) const { return GetObjectFor(key).AsStream(); }
std::string CPDF_Dictionary::GetNameFor(std::string_view key) const { return GetDirectObjectFor(key).GetName(); }
std::string CPDF_Dictionary::GetStringFor(std::string_view key) const { return GetDirectObjectFor(key).GetString(); }
int CPDF_Dictionary::GetIntegerFor(std::string_view key) const { return GetDirectObjectFor(key).GetInteger(); }
float CPDF_Dictionary::GetNumberFor(std::string_view key) const { return GetDirectObjectFor(key).GetNumber(); }
bool CPDF_Dictionary::GetBooleanFor(std::string_view key) const { return GetDirectObjectFor(key).GetBoolean(); }

// Replaces an existing entry. MuPDF takes its own reference to the value, so the caller's handle
// stays valid. An empty value is refused and does not delete the key.
bool CPDF_Dictionary::SetFor(std::string_view key, const CPDF_Object& value) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj || !value) return false;
    const std::string name(key);
    return FzCall(ctx, [&] { pdf_dict_puts(ctx, Raw(*this), name.c_str(), Raw(value)); });
}

bool CPDF_Dictionary::SetNameFor(std::string_view key, std::string_view name) {
    return SetFor(key, CPDF_Object::NewName(name));
}
bool CPDF_Dictionary::SetIntegerFor(std::string_view key, int64_t value) {
    return SetFor(key, CPDF_Object::NewInteger(value));
}
bool CPDF_Dictionary::SetNumberFor(std::string_view key, float value) {
    return SetFor(key, CPDF_Object::NewNumber(value));
}
bool CPDF_Dictionary::SetBooleanFor(std::string_view key, bool value) {
    return SetFor(key, CPDF_Object::NewBoolean(value));
}
bool CPDF_Dictionary::SetStringFor(std::string_view key, std::string_view bytes) {
    return SetFor(key, CPDF_Object::NewString(bytes));
}
bool CPDF_Dictionary::SetHexStringFor(std::string_view key, std::string_view bytes) {
    return SetFor(key, CPDF_Object::NewHexString(bytes));
}

// Stores "12 0 R" for an object numbered 12, with generation 0. The reference is made in this
// dictionary's document, so the number must belong to that same document. An object without a
// number is refused.
bool CPDF_Dictionary::SetReferenceFor(std::string_view key, const CPDF_Object& indirect) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return false;
    const uint32_t num = indirect.GetObjNum();
    pdf_document* doc = BoundDocument(ctx, Raw(*this));
    if (num == 0 || !doc) return false;
    pdf_obj* ref = FzCall(ctx, [&] { return pdf_new_indirect(ctx, doc, static_cast<int>(num), 0); });
    if (!ref) return false;
    return SetFor(key, CPDF_ObjectAccess::Adopt(ref));
}

// Creates the child, stores it and returns a handle to that same child, so later changes through
// the handle show in this dictionary. An existing entry under the key is replaced.
CPDF_Dictionary CPDF_Dictionary::SetNewDictFor(std::string_view key) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return {};
    const std::string name(key);
    pdf_obj* child = FzCall(ctx, [&] {
        pdf_obj* made = pdf_new_dict(ctx, pdf_get_bound_document(ctx, Raw(*this)), 4);
        // If storing fails, the child has no owner yet and must be dropped before the error
        // travels on to FzCall. On success the dictionary holds its own reference and the creating
        // one passes to the returned handle.
        fz_try(ctx) pdf_dict_puts(ctx, Raw(*this), name.c_str(), made);
        fz_catch(ctx) {
            pdf_drop_obj(ctx, made);
            fz_rethrow(ctx);
        }
        return made;
    });
    return CPDF_ObjectAccess::Adopt<CPDF_Dictionary>(child);
}

CPDF_Array CPDF_Dictionary::SetNewArrayFor(std::string_view key) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return {};
    const std::string name(key);
    pdf_obj* child = FzCall(ctx, [&] {
        pdf_obj* made = pdf_new_array(ctx, pdf_get_bound_document(ctx, Raw(*this)), 4);
        // The same ownership steps as for a new dictionary: drop on failure, otherwise hand the
        // creating reference to the handle.
        fz_try(ctx) pdf_dict_puts(ctx, Raw(*this), name.c_str(), made);
        fz_catch(ctx) {
            pdf_drop_obj(ctx, made);
            fz_rethrow(ctx);
        }
        return made;
    });
    return CPDF_ObjectAccess::Adopt<CPDF_Array>(child);
}

// True means that MuPDF raised no error, not that something was removed: deleting an absent key
// also succeeds.
bool CPDF_Dictionary::RemoveFor(std::string_view key) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return false;
    const std::string name(key);
    return FzCall(ctx, [&] { pdf_dict_dels(ctx, Raw(*this), name.c_str()); });
}

}  // namespace XK
