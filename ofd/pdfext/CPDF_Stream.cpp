#include "ofd/pdfext/CPDF_Stream.h"

#include "ofd/pdfext/CPDF_Object_p.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;

namespace {

pdf_obj* Raw(const CPDF_Object& object) { return CPDF_ObjectAccess::Raw(object); }

bool LoadInto(const CPDF_Stream& stream, std::string& out, bool raw) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !stream) return false;
    fz_buffer* buffer = FzCall(ctx, [&] {
        return raw ? pdf_load_raw_stream(ctx, Raw(stream)) : pdf_load_stream(ctx, Raw(stream));
    });
    if (!buffer) return false;
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(ctx, buffer, &data);
    bool ok = true;
    try {
        out.assign(reinterpret_cast<const char*>(data), size);
    } catch (...) {
        ok = false;
    }
    fz_drop_buffer(ctx, buffer);
    return ok;
}

}  // namespace

CPDF_Dictionary CPDF_Stream::GetDict() const { return AsDictionary(); }

bool CPDF_Stream::SetData(std::string_view bytes, bool encoded) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_obj) return false;
    pdf_document* doc = BoundDocument(ctx, Raw(*this));
    if (!doc) return false;
    fz_buffer* buffer = nullptr;
    const bool ok = FzCall(ctx, [&] {
        buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(bytes.data()),
                                                bytes.size());
        pdf_update_stream(ctx, doc, Raw(*this), buffer, encoded ? 1 : 0);
    });
    fz_drop_buffer(ctx, buffer);
    return ok;
}

bool CPDF_Stream::GetData(std::string& out) const { return LoadInto(*this, out, false); }
bool CPDF_Stream::GetRawData(std::string& out) const { return LoadInto(*this, out, true); }

}  // namespace XK
