#include "ofd/pdfext/PrintSheetWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <mupdf/pdf.h>

#include "ofd/pdfext/CFzContext.h"
#include "ofd/pdfext/FzForwardDevice_p.h"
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

// MuPDF 1.21's PDF device writes a group's box as it gets it, in device
// space, but places the group under the transform of the clip around it,
// so a group inside a clip of another transform (an image with a blend
// mode inside a turned page's clip) lands elsewhere and shows nothing.
// This device in front of it first clips to the group's box with no
// transform, which puts the transform back, and pops that clip after the
// group's end.
void BeginGroupUntransformed(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated,
                             int knockout, int blendmode, float alpha) {
    fz_device* out = PdfExt::ForwardOut(dev);
    fz_path* path = fz_new_path(ctx);
    fz_try(ctx) {
        fz_rectto(ctx, path, area.x0, area.y0, area.x1, area.y1);
        fz_clip_path(ctx, out, path, 0, fz_identity, fz_infinite_rect);
    }
    fz_always(ctx) fz_drop_path(ctx, path);
    fz_catch(ctx) fz_rethrow(ctx);
    fz_begin_group(ctx, out, area, cs, isolated, knockout, blendmode, alpha);
}

void EndGroupUntransformed(fz_context* ctx, fz_device* dev) {
    fz_device* out = PdfExt::ForwardOut(dev);
    fz_end_group(ctx, out);
    fz_pop_clip(ctx, out);
}

// Throws on a failed allocation: call under fz_try.
fz_device* NewGroupFixDevice(fz_context* ctx, fz_device* pdfDevice) {
    struct GroupFixDevice {
        PdfExt::ForwardDevice base;
    };
    GroupFixDevice* dev = PdfExt::NewForwardDevice<GroupFixDevice>(ctx, pdfDevice);
    dev->base.super.begin_group = BeginGroupUntransformed;
    dev->base.super.end_group = EndGroupUntransformed;
    return &dev->base.super;
}

}  // namespace

// The file is written as the job goes: each sheet's objects (its content,
// its page, and what its drawing added: fonts, images, graphics states) go
// out when the sheet ends and their stream data is let go, so that a job
// holds about one sheet whatever its length. The document keeps the small
// dictionaries that later sheets refer to (a font used again is written
// once). Finish writes the page tree, the catalogue and the cross-reference
// table.
struct PrintSheetWriter::Impl {
    fz_context* ctx = nullptr;
    pdf_document* doc = nullptr;
    std::string path;
    FileSink sink;
    fz_output* out = nullptr;
    // Where each object number starts in the file; -1 while not written.
    std::vector<int64_t> offsets;
    // Object numbers from here on are not written yet.
    int next = 1;
    int catalog = 0;
    int pages = 0;
    std::vector<int> pageNumbers;
    // The open sheet: MuPDF's PDF device and the group fix in front of it,
    // which the sheet's devices draw into.
    fz_device* pdfDevice = nullptr;
    fz_device* device = nullptr;
    pdf_obj* resources = nullptr;
    fz_buffer* contents = nullptr;
    fz_rect mediabox{};
    int width = 0;
    int height = 0;

    void DropSheet() {
        for (fz_device* d : {device, pdfDevice}) {
            if (!d) continue;
            FzCall(ctx, [&] { fz_close_device(ctx, d); });
            fz_drop_device(ctx, d);
        }
        pdfDevice = nullptr;
        pdf_drop_obj(ctx, resources);
        fz_drop_buffer(ctx, contents);
        device = nullptr;
        resources = nullptr;
        contents = nullptr;
    }

    // The calls below throw on failure: call under fz_try.
    void Write(const std::string& text) { fz_write_data(ctx, out, text.data(), text.size()); }
    void Begin(int num) {
        if (num >= static_cast<int>(offsets.size())) offsets.resize(static_cast<size_t>(num) + 1, -1);
        offsets[static_cast<size_t>(num)] = fz_tell_output(ctx, out);
        Write(std::to_string(num) + " 0 obj\n");
    }
    // A stream object: the dictionary (Length set here) and the data,
    // deflated unless compressed.
    void WriteStream(int num, pdf_obj* dict, const unsigned char* data, size_t size, bool compressed) {
        unsigned char* deflated = nullptr;
        fz_var(deflated);
        fz_try(ctx) {
            if (!compressed) {
                size_t length = 0;
                deflated = fz_new_deflated_data(ctx, &length, data, size, FZ_DEFLATE_DEFAULT);
                data = deflated;
                size = length;
                pdf_dict_put(ctx, dict, PDF_NAME(Filter), PDF_NAME(FlateDecode));
            }
            pdf_dict_put_int(ctx, dict, PDF_NAME(Length), static_cast<int64_t>(size));
            Begin(num);
            pdf_print_obj(ctx, out, dict, 1, 0);
            Write("\nstream\n");
            fz_write_data(ctx, out, data, size);
            Write("\nendstream\nendobj\n");
        }
        fz_always(ctx) fz_free(ctx, deflated);
        fz_catch(ctx) fz_rethrow(ctx);
    }
    // An object of the document, written as it stands; a stream's data is
    // let go afterwards.
    void WriteObject(int num) {
        pdf_obj* object = pdf_load_object(ctx, doc, num);
        pdf_obj* dict = nullptr;
        fz_buffer* data = nullptr;
        fz_buffer* empty = nullptr;
        fz_var(dict);
        fz_var(data);
        fz_var(empty);
        fz_try(ctx) {
            if (object && pdf_obj_num_is_stream(ctx, doc, num)) {
                data = pdf_load_raw_stream_number(ctx, doc, num);
                dict = pdf_copy_dict(ctx, object);
                unsigned char* bytes = nullptr;
                const size_t size = fz_buffer_storage(ctx, data, &bytes);
                WriteStream(num, dict, bytes, size, pdf_dict_get(ctx, object, PDF_NAME(Filter)) != nullptr);
                empty = fz_new_buffer(ctx, 1);
                pdf_update_stream(ctx, doc, object, empty, 1);
            } else {
                Begin(num);
                if (object) pdf_print_obj(ctx, out, object, 1, 0);
                else Write("null");
                Write("\nendobj\n");
            }
        }
        fz_always(ctx) {
            fz_drop_buffer(ctx, empty);
            fz_drop_buffer(ctx, data);
            pdf_drop_obj(ctx, dict);
            pdf_drop_obj(ctx, object);
        }
        fz_catch(ctx) fz_rethrow(ctx);
    }
    bool Written(int num) const {
        return num < static_cast<int>(offsets.size()) && offsets[static_cast<size_t>(num)] >= 0;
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
    Impl& d = *impl;
    bool ok;
    {
        auto lock = PdfExt::LockPdfInterpreter();
        ok = FzCall(ctx, [&] {
            d.doc = pdf_create_document(ctx);
            pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, d.doc), PDF_NAME(Root));
            d.catalog = pdf_to_num(ctx, root);
            d.pages = pdf_to_num(ctx, pdf_dict_get(ctx, root, PDF_NAME(Pages)));
            d.next = pdf_xref_len(ctx, d.doc);
            d.out = fz_new_output(ctx, 64 * 1024, &d.sink, WriteSink, CloseSink, nullptr);
            d.out->tell = TellSink;
            // The header, with bytes above 127 that mark the file binary.
            d.Write("%PDF-1.7\n%\xC2\xB5\xC2\xB6\n\n");
        });
    }
    std::unique_ptr<PrintSheetWriter> writer(new PrintSheetWriter(std::move(impl)));
    // A writer that did not start removes its file as it goes.
    if (!ok || writer->m_impl->catalog <= 0 || writer->m_impl->pages <= 0) return nullptr;
    return writer;
}

PrintSheetWriter::~PrintSheetWriter() {
    Impl& d = *m_impl;
    d.DropSheet();
    fz_drop_output(d.ctx, d.out);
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
            d.pdfDevice = pdf_new_pdf_device(ctx, doc, topCtm, d.resources, d.contents);
            d.device = NewGroupFixDevice(ctx, d.pdfDevice);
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
    std::string error;
    fz_device* device = d.device;
    fz_device* pdfDevice = d.pdfDevice;
    bool ok = FzCall(
        ctx,
        [&] {
            fz_close_device(ctx, device);
            fz_close_device(ctx, pdfDevice);
        },
        &error);
    fz_drop_device(ctx, d.device);
    fz_drop_device(ctx, d.pdfDevice);
    d.device = nullptr;
    d.pdfDevice = nullptr;
    if (ok) {
        auto lock = PdfExt::LockPdfInterpreter();
        pdf_document* doc = d.doc;
        ok = FzCall(
            ctx,
            [&] {
                const int contentNumber = pdf_create_object(ctx, doc);
                const int pageNumber = pdf_create_object(ctx, doc);
                pdf_obj* dict = nullptr;
                fz_var(dict);
                fz_try(ctx) {
                    unsigned char* bytes = nullptr;
                    const size_t size = fz_buffer_storage(ctx, d.contents, &bytes);
                    dict = pdf_new_dict(ctx, doc, 2);
                    d.WriteStream(contentNumber, dict, bytes, size, false);
                    pdf_drop_obj(ctx, dict);
                    dict = nullptr;
                    dict = pdf_new_dict(ctx, doc, 6);
                    pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(Page));
                    pdf_dict_put_drop(ctx, dict, PDF_NAME(Parent), pdf_new_indirect(ctx, doc, d.pages, 0));
                    pdf_dict_put_rect(ctx, dict, PDF_NAME(MediaBox), d.mediabox);
                    pdf_dict_put(ctx, dict, PDF_NAME(Resources), d.resources);
                    pdf_dict_put_drop(ctx, dict, PDF_NAME(Contents), pdf_new_indirect(ctx, doc, contentNumber, 0));
                    d.Begin(pageNumber);
                    pdf_print_obj(ctx, d.out, dict, 1, 0);
                    d.Write("\nendobj\n");
                    // What the sheet's drawing added to the document.
                    const int end = pdf_xref_len(ctx, doc);
                    for (int num = d.next; num < end; ++num)
                        if (!d.Written(num) && num != d.catalog && num != d.pages) d.WriteObject(num);
                    d.next = end;
                    d.pageNumbers.push_back(pageNumber);
                    fz_flush_output(ctx, d.out);
                }
                fz_always(ctx) pdf_drop_obj(ctx, dict);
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
    std::string error;
    bool ok;
    {
        auto lock = PdfExt::LockPdfInterpreter();
        ok = FzCall(
            ctx,
            [&] {
                // The page tree of the sheets, the catalogue and whatever
                // else the document holds.
                pdf_obj* pages = pdf_load_object(ctx, doc, d.pages);
                fz_try(ctx) {
                    pdf_obj* kids =
                        pdf_dict_put_array(ctx, pages, PDF_NAME(Kids), static_cast<int>(d.pageNumbers.size()));
                    for (int page : d.pageNumbers) pdf_array_push_drop(ctx, kids, pdf_new_indirect(ctx, doc, page, 0));
                    pdf_dict_put_int(ctx, pages, PDF_NAME(Count), static_cast<int64_t>(d.pageNumbers.size()));
                }
                fz_always(ctx) pdf_drop_obj(ctx, pages);
                fz_catch(ctx) fz_rethrow(ctx);
                const int size = pdf_xref_len(ctx, doc);
                for (int num = 1; num < size; ++num)
                    if (!d.Written(num)) d.WriteObject(num);
                const int64_t table = fz_tell_output(ctx, d.out);
                d.Write("xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n");
                char entry[32];
                for (int num = 1; num < size; ++num) {
                    std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                                  static_cast<long long>(d.offsets[static_cast<size_t>(num)]));
                    d.Write(entry);
                }
                d.Write("trailer\n<</Size " + std::to_string(size) + "/Root " + std::to_string(d.catalog) +
                        " 0 R>>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n");
                fz_close_output(ctx, d.out);
            },
            &error);
    }
    fz_drop_output(ctx, d.out);
    d.out = nullptr;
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
