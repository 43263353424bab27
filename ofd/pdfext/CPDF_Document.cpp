/*
 * Creates, opens and edits one MuPDF document and hands its parts out as CPDF_* handles. The
 * methods take the calling thread's context, run the MuPDF calls that can fail through FzCall, and
 * answer a failure with null, 0 or an empty handle. Ownership follows where a pointer comes from:
 * a reference MuPDF has just made for the caller goes to Adopt, while one borrowed from the
 * trailer or page tree goes to Share. Page creation builds on the same public calls that outside
 * callers use.
 */
#include "ofd/pdfext/CPDF_Document.h"

#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CPDF_Object_p.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;

namespace {

pdf_obj* Raw(const CPDF_Object& object) { return CPDF_ObjectAccess::Raw(object); }

}  // namespace

std::unique_ptr<CPDF_Document> CPDF_Document::CreateNew() {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return nullptr;
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* doc = FzCall(ctx, [&] { return pdf_create_document(ctx); });
    if (!doc) return nullptr;
    return std::unique_ptr<CPDF_Document>(new CPDF_Document(doc));
}

// Copies the whole source into memory first, so the finished document no longer depends on the
// stream. A missing context, a null source and a failed read all give the same message.
std::unique_ptr<CPDF_Document> CPDF_Document::OpenForRewrite(IFileStream* source, std::string* error) {
    fz_context* ctx = CFzContext::ForThisThread();
    std::string bytes;
    if (!ctx || !source || !ReadWholeStream(source, bytes)) {
        if (error) *error = "the source cannot be read";
        return nullptr;
    }
    // Taken only after the source has been read, so slow input does not hold up other threads that
    // need the interpreter.
    auto lock = PdfExt::LockPdfInterpreter();
    // These live outside the lambda because a MuPDF error leaves it by a jump; whatever was made
    // before the error can then still be dropped below.
    fz_buffer* buffer = nullptr;
    fz_stream* stream = nullptr;
    pdf_document* doc = nullptr;
    bool locked = false;
    const bool ok = FzCall(
        ctx,
        [&] {
            buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(bytes.data()),
                                                    bytes.size());
            stream = fz_open_buffer(ctx, buffer);
            doc = pdf_open_document_with_stream(ctx, stream);
            locked = pdf_needs_password(ctx, doc) != 0;
        },
        error);
    // The document holds its own reference to the stream, and the stream to the buffer, so both
    // are let go here on success as well. Dropping null does nothing, which covers an early
    // failure.
    fz_drop_stream(ctx, stream);
    fz_drop_buffer(ctx, buffer);
    // The document may exist even when ok is false, if the password test itself failed, so it is
    // dropped on both refusals. FzCall was given error for MuPDF's failures; only the locked case
    // needs a message here.
    if (!ok || locked) {
        if (ok && error) *error = "the document is encrypted";
        if (doc) fz_drop_document(ctx, &doc->super);
        return nullptr;
    }
    return std::unique_ptr<CPDF_Document>(new CPDF_Document(doc));
}

CPDF_Document::~CPDF_Document() {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_doc) return;
    auto lock = PdfExt::LockPdfInterpreter();
    fz_drop_document(ctx, &static_cast<pdf_document*>(m_doc)->super);
}

CPDF_Dictionary CPDF_Document::NewDictionary() {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return {};
    auto* doc = static_cast<pdf_document*>(m_doc);
    // The 8 is just a starting capacity; the dictionary grows as needed. It has no object number
    // until AddIndirectObject or NewStream enters it in the document.
    return CPDF_ObjectAccess::Adopt<CPDF_Dictionary>(FzCall(ctx, [&] { return pdf_new_dict(ctx, doc, 8); }));
}

CPDF_Array CPDF_Document::NewArray() {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return {};
    auto* doc = static_cast<pdf_document*>(m_doc);
    return CPDF_ObjectAccess::Adopt<CPDF_Array>(FzCall(ctx, [&] { return pdf_new_array(ctx, doc, 8); }));
}

CPDF_Stream CPDF_Document::NewStream(std::string_view data, const CPDF_Dictionary& dict, bool encoded) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return {};
    auto* doc = static_cast<pdf_document*>(m_doc);
    fz_buffer* buffer = nullptr;
    pdf_obj* ref = FzCall(ctx, [&] {
        // MuPDF gets its own copy of the bytes, so the caller's data need not outlive this call.
        buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(data.data()),
                                                data.size());
        return pdf_add_stream(ctx, doc, buffer, Raw(dict), encoded ? 1 : 0);
    });
    fz_drop_buffer(ctx, buffer);
    // The result is a reference to the new object, not its dictionary, which is the form a stream
    // handle needs.
    return CPDF_ObjectAccess::Adopt<CPDF_Stream>(ref);
}

uint32_t CPDF_Document::AddIndirectObject(const CPDF_Object& object) {
    if (!object) return 0;
    // Makes repeated calls harmless for dictionaries and arrays: if the first call gives number
    // 12, a second call on the same handle finds 12 again instead of adding another entry.
    if (const uint32_t num = object.GetObjNum()) return num;
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return 0;
    auto* doc = static_cast<pdf_document*>(m_doc);
    pdf_obj* ref = FzCall(ctx, [&] { return pdf_add_object(ctx, doc, Raw(object)); });
    const uint32_t num = ref ? static_cast<uint32_t>(pdf_to_num(ctx, ref)) : 0;
    // Only the temporary reference goes; the document's object table keeps the object itself.
    pdf_drop_obj(ctx, ref);
    return num;
}

CPDF_Object CPDF_Document::NewReference(uint32_t objNum) {
    fz_context* ctx = CFzContext::ForThisThread();
    // Number 0 heads the free list in a PDF and never names a usable object. Whether any other
    // number exists is not checked here, so the reference may dangle; GetIndirectObject then gives
    // an empty handle.
    if (!ctx || objNum == 0) return {};
    auto* doc = static_cast<pdf_document*>(m_doc);
    return CPDF_ObjectAccess::Adopt(
        FzCall(ctx, [&] { return pdf_new_indirect(ctx, doc, static_cast<int>(objNum), 0); }));
}

CPDF_Object CPDF_Document::GetIndirectObject(uint32_t objNum) { return NewReference(objNum).GetDirect(); }

CPDF_Dictionary CPDF_Document::GetRoot() {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return {};
    auto* doc = static_cast<pdf_document*>(m_doc);
    return CPDF_ObjectAccess::Share<CPDF_Dictionary>(
        ctx, FzCall(ctx, [&] { return pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)); }));
}

CPDF_Dictionary CPDF_Document::GetInfo(bool create) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return {};
    auto* doc = static_cast<pdf_document*>(m_doc);
    pdf_obj* info = FzCall(ctx, [&]() -> pdf_obj* {
        pdf_obj* trailer = pdf_trailer(ctx, doc);
        pdf_obj* found = pdf_dict_get(ctx, trailer, PDF_NAME(Info));
        // An entry that is not a dictionary counts as absent: it gives null without create, and is
        // replaced with it.
        if (pdf_is_dict(ctx, found) || !create) return pdf_is_dict(ctx, found) ? found : nullptr;
        pdf_obj* made = pdf_add_new_dict(ctx, doc, 8);
        // This call consumes made even when it fails, so the entry is read back from the trailer.
        // Both paths thus return a borrowed pointer, as Share expects.
        pdf_dict_put_drop(ctx, trailer, PDF_NAME(Info), made);
        return pdf_dict_get(ctx, trailer, PDF_NAME(Info));
    });
    return CPDF_ObjectAccess::Share<CPDF_Dictionary>(ctx, info);
}

int CPDF_Document::GetPageCount() {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return 0;
    auto* doc = static_cast<pdf_document*>(m_doc);
    return FzCall(ctx, [&] { return pdf_count_pages(ctx, doc); });
}

CPDF_Dictionary CPDF_Document::GetPageDictionary(int index) {
    fz_context* ctx = CFzContext::ForThisThread();
    // A page count that fails reads as 0, so every index is then refused.
    if (!ctx || index < 0 || index >= GetPageCount()) return {};
    auto* doc = static_cast<pdf_document*>(m_doc);
    return CPDF_ObjectAccess::Share<CPDF_Dictionary>(
        ctx, FzCall(ctx, [&] { return pdf_lookup_page_obj(ctx, doc, index); }));
}

CPDF_Dictionary CPDF_Document::CreateNewPage(int index, const CFX_FloatRect& mediaBox) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return {};
    const int count = GetPageCount();
    // With 3 pages, both -1 and 7 become 3, which appends the page; 0 to 2 insert before that
    // page.
    if (index < 0 || index > count) index = count;
    CPDF_Dictionary page = NewDictionary();
    if (!page || !page.SetNameFor("Type", "Page")) return {};
    CPDF_Array box = page.SetNewArrayFor("MediaBox");
    if (!box.AppendNumber(mediaBox.left) || !box.AppendNumber(mediaBox.bottom) || !box.AppendNumber(mediaBox.right) ||
        !box.AppendNumber(mediaBox.top))
        return {};
    auto* doc = static_cast<pdf_document*>(m_doc);
    const bool ok = FzCall(ctx, [&] {
        // The page tree refers to its pages by reference, so the dictionary must become an
        // indirect object before it is inserted.
        pdf_obj* ref = pdf_add_object(ctx, doc, Raw(page));
        fz_try(ctx) pdf_insert_page(ctx, doc, index, ref);
        // The insertion keeps its own reference, so this one is dropped whether or not it
        // succeeds; the error is then passed on to FzCall.
        fz_always(ctx) pdf_drop_obj(ctx, ref);
        fz_catch(ctx) fz_rethrow(ctx);
    });
    // This handle names the same dictionary that the object table now holds, so entries the caller
    // sets later, such as Contents, reach the document.
    return ok ? page : CPDF_Dictionary();
}

}  // namespace XK
