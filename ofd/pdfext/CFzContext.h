// MuPDF contexts, error trampolines and owning handles. Only code under
// ofd/pdfext/ includes this header.
//
// One base context is made at library start with MuPDF's locks over
// std::mutex; every thread works on a clone of it, made on the thread's first
// call of CFzContext::ForThisThread and dropped when the thread ends. A MuPDF
// document is used by one thread at a time.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

namespace XK::PdfExt {

class CFzContext {
public:
    // The calling thread's clone of the base context; null when MuPDF is not
    // started. The pointer stays valid until the thread ends or MuPDF stops.
    static fz_context* ForThisThread();
};

// MuPDF 1.21 finds cached resources in the store that every thread's context
// shares by comparing keys object by object. A key that is a direct PDF object
// (a font dictionary written inline in a page's resources) is compared with
// the objects of other documents, which their own threads may be changing or
// freeing at that moment. PDF documents are therefore opened, interpreted and
// dropped under this one process-wide lock; drawing into pixmaps and OFD
// rendering do not need it. Recursive, so that a PDF drawn while another is
// being interpreted does not deadlock its own thread.
std::unique_lock<std::recursive_mutex> LockPdfInterpreter();

// Runs fn(ctx, data) inside fz_try in its own frame. False, with MuPDF's
// message in *error when given, when MuPDF raised an error.
bool FzTryCall(fz_context* ctx, void (*fn)(fz_context*, void*), void* data,
               std::string* error);

// Runs a body of plain C calls under fz_try and returns its result, or a
// value-initialised result (null) when MuPDF raised an error. The body may
// only make C calls: a longjmp out of it skips C++ destructors.
template <typename F>
auto FzCall(fz_context* ctx, F&& body, std::string* error = nullptr) {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        auto trampoline = [](fz_context*, void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); };
        return FzTryCall(ctx, trampoline, &body, error);
    } else {
        struct Frame {
            std::remove_reference_t<F>* body;
            R result;
        } frame{&body, R{}};
        auto trampoline = [](fz_context*, void* p) {
            auto* f = static_cast<Frame*>(p);
            f->result = (*f->body)();
        };
        if (!FzTryCall(ctx, trampoline, &frame, error)) return R{};
        return frame.result;
    }
}

// Owner of one MuPDF object; drops it with the calling thread's context.
template <typename T, auto Drop>
class CFzHandle {
public:
    CFzHandle() = default;
    static CFzHandle Adopt(T* raw) { return CFzHandle(raw); }
    ~CFzHandle() { Reset(); }
    CFzHandle(CFzHandle&& other) noexcept : m_raw(std::exchange(other.m_raw, nullptr)) {}
    CFzHandle& operator=(CFzHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            m_raw = std::exchange(other.m_raw, nullptr);
        }
        return *this;
    }
    CFzHandle(const CFzHandle&) = delete;
    CFzHandle& operator=(const CFzHandle&) = delete;

    T* Get() const { return m_raw; }
    explicit operator bool() const { return m_raw != nullptr; }
    T* Release() { return std::exchange(m_raw, nullptr); }
    void Reset() {
        if (m_raw) {
            if (fz_context* ctx = CFzContext::ForThisThread()) Drop(ctx, m_raw);
        }
        m_raw = nullptr;
    }

private:
    explicit CFzHandle(T* raw) : m_raw(raw) {}
    T* m_raw = nullptr;
};

using CFzDocument = CFzHandle<fz_document, fz_drop_document>;
using CFzPage = CFzHandle<fz_page, fz_drop_page>;
using CFzPixmap = CFzHandle<fz_pixmap, fz_drop_pixmap>;
using CFzDevice = CFzHandle<fz_device, fz_drop_device>;
using CFzPath = CFzHandle<fz_path, fz_drop_path>;
using CFzFont = CFzHandle<fz_font, fz_drop_font>;
using CFzBuffer = CFzHandle<fz_buffer, fz_drop_buffer>;
using CFzStream = CFzHandle<fz_stream, fz_drop_stream>;

}  // namespace XK::PdfExt
