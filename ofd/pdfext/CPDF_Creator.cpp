#include "ofd/pdfext/CPDF_Creator.h"

#include "ofd/package/IFileStream.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Object_p.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;

namespace {

struct Sink {
    IFileStream* stream;
    int64_t written = 0;
    bool failed = false;
};

// Called by MuPDF inside its own error frames: plain C work only, and a
// refused write raises MuPDF's error so that the writer stops there.
void Write(fz_context* ctx, void* state, const void* data, size_t size) {
    auto* sink = static_cast<Sink*>(state);
    if (size == 0) return;
    if (!sink->stream->WriteBlock(data, sink->written, size)) {
        sink->failed = true;
        fz_throw(ctx, FZ_ERROR_GENERIC, "the output stream refused a write");
    }
    sink->written += static_cast<int64_t>(size);
}

int64_t Tell(fz_context*, void* state) { return static_cast<Sink*>(state)->written; }

void Close(fz_context* ctx, void* state) {
    auto* sink = static_cast<Sink*>(state);
    if (!sink->stream->Flush()) {
        sink->failed = true;
        fz_throw(ctx, FZ_ERROR_GENERIC, "the output stream could not be flushed");
    }
}

}  // namespace

bool CPDF_Creator::Create() {
    m_error.clear();
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !m_document || !m_output) {
        m_error = "nothing to write";
        return false;
    }
    auto* doc = static_cast<pdf_document*>(m_document->GetRaw());
    Sink sink{m_output};
    fz_output* out = nullptr;
    auto lock = PdfExt::LockPdfInterpreter();
    const bool ok = FzCall(
        ctx,
        [&] {
            out = fz_new_output(ctx, 64 * 1024, &sink, Write, Close, nullptr);
            out->tell = Tell;
            pdf_write_options options = pdf_default_write_options;
            options.do_incremental = 0;
            // Content streams and the data the project composed go out as
            // given; image data arrives already encoded.
            options.do_compress = 0;
            options.do_compress_images = 0;
            options.do_compress_fonts = 0;
            pdf_write_document(ctx, doc, out, &options);
            fz_close_output(ctx, out);
        },
        &m_error);
    fz_drop_output(ctx, out);
    if (!ok && sink.failed && m_error.empty()) m_error = "the output stream failed";
    return ok && !sink.failed;
}

}  // namespace XK
