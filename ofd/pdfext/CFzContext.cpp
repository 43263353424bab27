#include "ofd/pdfext/CFzContext.h"

extern "C" {
#include <mupdf/pdf.h>
}

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "ofd/package/Diagnostics.h"
#include "ofd/pdfext/IdleWorkers.h"
#include "ofd/pdfext/PdfExtLibrary.h"

namespace XK::PdfExt {

namespace {

// MuPDF's shared locks. They are never destroyed, so a thread's context
// that is dropped late (at the thread's end, after a stop) still finds them.
// Adaptive: what they guard is short (a reference count, one allocation, a
// glyph looked up), so a thread that finds one taken spins a little before
// it sleeps, instead of a futex wait and a context switch for each.
struct SharedLock {
    pthread_mutex_t mutex;
    SharedLock() {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(&mutex, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
};
SharedLock g_fzLocks[FZ_LOCK_MAX];

void LockFz(void*, int lock) { pthread_mutex_lock(&g_fzLocks[lock].mutex); }
void UnlockFz(void*, int lock) { pthread_mutex_unlock(&g_fzLocks[lock].mutex); }

fz_locks_context g_locks = {nullptr, LockFz, UnlockFz};

// Guards the base context and its generation; taken only when a thread makes
// or renews its clone and at start and stop.
std::mutex g_baseMutex;
fz_context* g_base = nullptr;
// Bumped at every start and stop, so that a clone of an older base context is
// renewed (or refused) on the thread's next call.
std::atomic<uint64_t> g_generation{0};

// MuPDF reports warnings and errors on stderr by default; the library
// records them in the diagnostics scope of the calling thread instead (a
// clone keeps its base context's callbacks), and reports failures by return
// value.
void RecordWarning(void*, const char* message) {
    ReportDiagnostic(DiagnosticSeverity::kWarning, "MuPDF", message ? message : "");
}
void RecordError(void*, const char* message) {
    ReportDiagnostic(DiagnosticSeverity::kError, "MuPDF", message ? message : "");
}

void Silence(fz_context* ctx) {
    fz_set_warning_callback(ctx, RecordWarning, nullptr);
    fz_set_error_callback(ctx, RecordError, nullptr);
}

struct ThreadContext {
    fz_context* ctx = nullptr;
    uint64_t generation = 0;
    ~ThreadContext() { Drop(); }
    void Drop() {
        if (ctx) fz_drop_context(ctx);
        ctx = nullptr;
    }
};

thread_local ThreadContext t_context;

// The CJK CMaps that text in Chinese, Japanese and Korean PDF fonts needs,
// one per character collection (GB1, CNS1, Japan1, Korea1).
const char* const kRequiredCMaps[] = {"UniGB-UCS2-H", "UniCNS-UCS2-H", "UniJIS-UCS2-H",
                                      "UniKS-UCS2-H"};

}  // namespace

bool FzTryCall(fz_context* ctx, void (*fn)(fz_context*, void*), void* data,
               std::string* error) {
    if (!ctx) {
        if (error) *error = "MuPDF is not started";
        return false;
    }
    fz_try(ctx) { fn(ctx, data); }
    fz_catch(ctx) {
        if (error) *error = fz_caught_message(ctx);
        return false;
    }
    return true;
}

std::unique_lock<std::recursive_mutex> LockPdfInterpreter() {
    static std::recursive_mutex interpreter;
    return std::unique_lock(interpreter);
}

fz_context* CFzContext::ForThisThread() {
    // Fast path without the mutex: this thread's clone of the current base.
    if (t_context.ctx && t_context.generation == g_generation.load(std::memory_order_acquire))
        return t_context.ctx;
    std::lock_guard lock(g_baseMutex);
    t_context.Drop();
    if (!g_base) return nullptr;
    t_context.ctx = fz_clone_context(g_base);
    if (t_context.ctx) Silence(t_context.ctx);
    t_context.generation = g_generation.load(std::memory_order_relaxed);
    return t_context.ctx;
}

bool StartMuPdf(std::string* error) {
    std::lock_guard lock(g_baseMutex);
    if (g_base) return true;
    fz_context* base = fz_new_context(nullptr, &g_locks, FZ_STORE_DEFAULT);
    if (!base) {
        if (error) *error = "MuPDF: cannot create the base context";
        return false;
    }
    Silence(base);
    std::string message;
    if (!FzTryCall(base, [](fz_context* c, void*) { fz_register_document_handlers(c); },
                   nullptr, &message)) {
        fz_drop_context(base);
        if (error) *error = "MuPDF: cannot register the document handlers: " + message;
        return false;
    }
    for (const char* name : kRequiredCMaps) {
        struct Probe {
            const char* name;
            pdf_cmap* cmap;
        } probe{name, nullptr};
        bool ran = FzTryCall(
            base,
            [](fz_context* c, void* p) {
                auto* pr = static_cast<Probe*>(p);
                pr->cmap = pdf_load_builtin_cmap(c, pr->name);
            },
            &probe, nullptr);
        if (!ran || !probe.cmap) {
            fz_drop_context(base);
            if (error)
                *error = std::string("MuPDF was built without the CJK CMap \"") + name + "\"";
            return false;
        }
        pdf_drop_cmap(base, probe.cmap);
    }
    g_base = base;
    g_generation.fetch_add(1, std::memory_order_release);
    return true;
}

void StopMuPdf() {
    // The helpers draw on contexts of their own threads: they end first
    // (outside the base lock, which a helper's first call takes).
    StopIdleWorkers();
    std::lock_guard lock(g_baseMutex);
    if (!g_base) return;
    t_context.Drop();
    fz_drop_context(g_base);
    g_base = nullptr;
    g_generation.fetch_add(1, std::memory_order_release);
}

bool IsMuPdfStarted() {
    std::lock_guard lock(g_baseMutex);
    return g_base != nullptr;
}

}  // namespace XK::PdfExt
