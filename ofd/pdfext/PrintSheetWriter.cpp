#include "ofd/pdfext/PrintSheetWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <mupdf/pdf.h>

#include "ofd/pdfext/CFzContext.h"
#include "ofd/pdfext/RenderDeviceFz.h"

namespace XK {

using PdfExt::FzCall;

namespace {

// The file the PDF goes into, written through MuPDF's output.
struct FileSink {
    int fd = -1;
    bool failed = false;
    int64_t written = 0;
};

int64_t TellSink(fz_context*, void* state) { return static_cast<FileSink*>(state)->written; }

void WriteSink(fz_context* ctx, void* state, const void* data, size_t size) {
    auto* sink = static_cast<FileSink*>(state);
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(sink->fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            sink->failed = true;
            fz_throw(ctx, FZ_ERROR_GENERIC, "the print file could not be written");
        }
        bytes += written;
        size -= static_cast<size_t>(written);
        sink->written += written;
    }
}

void CloseSink(fz_context* ctx, void* state) {
    auto* sink = static_cast<FileSink*>(state);
    if (::fsync(sink->fd) != 0) {
        sink->failed = true;
        fz_throw(ctx, FZ_ERROR_GENERIC, "the print file could not be flushed");
    }
}

}  // namespace

struct PrintSheetWriter::Impl {
    fz_context* ctx = nullptr;
    pdf_document* doc = nullptr;
    std::string path;
    FileSink sink;
    // The open sheet.
    fz_device* device = nullptr;
    pdf_obj* resources = nullptr;
    fz_buffer* contents = nullptr;
    fz_rect mediabox{};
    int width = 0;
    int height = 0;

    void DropSheet() {
        if (device) {
            fz_device* d = device;
            FzCall(ctx, [&] { fz_close_device(ctx, d); });
            fz_drop_device(ctx, device);
        }
        pdf_drop_obj(ctx, resources);
        fz_drop_buffer(ctx, contents);
        device = nullptr;
        resources = nullptr;
        contents = nullptr;
    }
};

PrintSheetWriter::PrintSheetWriter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

std::unique_ptr<PrintSheetWriter> PrintSheetWriter::Create(const std::string& path) {
    fz_context* ctx = PdfExt::CFzContext::ForThisThread();
    if (!ctx || path.empty()) return nullptr;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->ctx = ctx;
    impl->path = path;
    impl->sink.fd = fd;
    {
        auto lock = PdfExt::LockPdfInterpreter();
        impl->doc = FzCall(ctx, [&] { return pdf_create_document(ctx); });
    }
    if (!impl->doc) {
        ::close(fd);
        ::unlink(path.c_str());
        return nullptr;
    }
    return std::unique_ptr<PrintSheetWriter>(new PrintSheetWriter(std::move(impl)));
}

PrintSheetWriter::~PrintSheetWriter() {
    Impl& d = *m_impl;
    d.DropSheet();
    if (d.doc) {
        auto lock = PdfExt::LockPdfInterpreter();
        pdf_drop_document(d.ctx, d.doc);
    }
    if (d.sink.fd >= 0) {
        ::close(d.sink.fd);
        // Never finished: nothing of the job stays behind.
        ::unlink(d.path.c_str());
    }
}

bool PrintSheetWriter::Fail(const std::string& why) {
    if (m_error.empty()) m_error = why;
    return false;
}

bool PrintSheetWriter::BeginSheet(int paperWidth, int paperHeight, int originX, int originY) {
    Impl& d = *m_impl;
    if (!m_error.empty() || d.device) return false;
    if (paperWidth <= 0 || paperHeight <= 0) return Fail("a sheet of no size");
    fz_context* ctx = d.ctx;
    const float scale = 72.0f / kDpi;
    d.mediabox = fz_make_rect(0, 0, paperWidth * scale, paperHeight * scale);
    d.width = paperWidth;
    d.height = paperHeight;
    // Device pixels from the printable area's corner, to points from the
    // paper's top-left corner, to PDF space (y up from the bottom).
    const fz_matrix pageCtm = {1, 0, 0, -1, 0, d.mediabox.y1};
    const fz_matrix topCtm =
        fz_concat(fz_concat(fz_translate(static_cast<float>(originX), static_cast<float>(originY)),
                            fz_scale(scale, scale)),
                  pageCtm);
    pdf_document* doc = d.doc;
    std::string error;
    const bool ok = FzCall(
        ctx,
        [&] {
            d.resources = pdf_new_dict(ctx, doc, 2);
            d.contents = fz_new_buffer(ctx, 4096);
            d.device = pdf_new_pdf_device(ctx, doc, topCtm, d.resources, d.contents);
        },
        &error);
    if (!ok || !d.device) {
        d.DropSheet();
        return Fail("the sheet could not be started: " + error);
    }
    return true;
}

std::unique_ptr<RenderDevice> PrintSheetWriter::CreateSheetDevice(int deviceClass) {
    Impl& d = *m_impl;
    if (!d.device) return nullptr;
    std::unique_ptr<RenderDevice> device =
        PdfExt::RenderDeviceAccess::WrapVector(d.ctx, d.device, d.width, d.height, deviceClass);
    if (device) device->SetPictureScale(static_cast<float>(kPictureDpi) / kDpi);
    return device;
}

bool PrintSheetWriter::EndSheet() {
    Impl& d = *m_impl;
    if (!d.device) return false;
    fz_context* ctx = d.ctx;
    pdf_document* doc = d.doc;
    std::string error;
    fz_device* device = d.device;
    bool ok = FzCall(ctx, [&] { fz_close_device(ctx, device); }, &error);
    fz_drop_device(ctx, d.device);
    d.device = nullptr;
    if (ok) {
        auto lock = PdfExt::LockPdfInterpreter();
        ok = FzCall(
            ctx,
            [&] {
                pdf_obj* page = pdf_add_page(ctx, doc, d.mediabox, 0, d.resources, d.contents);
                fz_try(ctx) pdf_insert_page(ctx, doc, -1, page);
                fz_always(ctx) pdf_drop_obj(ctx, page);
                fz_catch(ctx) fz_rethrow(ctx);
            },
            &error);
    }
    d.DropSheet();
    if (!ok) return Fail("the sheet could not be written: " + error);
    ++m_sheets;
    return true;
}

bool PrintSheetWriter::Finish() {
    Impl& d = *m_impl;
    if (d.device) EndSheet();
    if (!m_error.empty() || d.sink.fd < 0) return false;
    fz_context* ctx = d.ctx;
    pdf_document* doc = d.doc;
    FileSink* sink = &d.sink;
    fz_output* out = nullptr;
    std::string error;
    bool ok;
    {
        auto lock = PdfExt::LockPdfInterpreter();
        ok = FzCall(
            ctx,
            [&] {
                out = fz_new_output(ctx, 64 * 1024, sink, WriteSink, CloseSink, nullptr);
                out->tell = TellSink;
                pdf_write_options options = pdf_default_write_options;
                options.do_compress = 1;
                options.do_compress_fonts = 1;
                options.do_garbage = 1;
                pdf_write_document(ctx, doc, out, &options);
                fz_close_output(ctx, out);
            },
            &error);
    }
    fz_drop_output(ctx, out);
    const int fd = d.sink.fd;
    d.sink.fd = -1;
    if (::close(fd) != 0) ok = false;
    if (!ok || d.sink.failed) {
        ::unlink(d.path.c_str());
        return Fail("the print file could not be written: " + error);
    }
    return true;
}

}  // namespace XK
