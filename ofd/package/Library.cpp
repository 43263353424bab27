#include "ofd/package/Library.h"

#include <libxml/parser.h>

#include <mutex>
#include <system_error>
#include <thread>

#include "ofd/document/CPageAreaScans.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/page/FontLists.h"
#include "ofd/pdfext/PdfExtLibrary.h"

namespace XK {

namespace {

std::mutex g_startMutex;
bool g_started = false;
std::string g_startError;

}  // namespace

bool InitLibrary() {
    std::lock_guard lock(g_startMutex);
    if (g_started) return true;
    std::string error;
    if (!PdfExt::StartMuPdf(&error)) {
        g_startError = error;
        return false;
    }
    xmlInitParser();
    g_startError.clear();
    g_started = true;
    return true;
}

void DestroyLibrary() {
    std::lock_guard lock(g_startMutex);
    if (!g_started) return;
    // Page-area scans parse on threads of their own: they are stopped and
    // joined before anything they use goes.
    StopAllPageAreaScans();
    // Documents still open own parsed Document.xml trees (and their pages
    // further parts), which must be freed while libxml2 is still up.
    GetDocumentRegistry()->Clear();
    // The font lists hold MuPDF faces: they go while MuPDF is still up.
    ReleaseInstalledFontList();
    ReleaseFontFileCatalog();
    PdfExt::StopMuPdf();
    // Only here: xmlCleanupParser frees global state that every parsing
    // thread shares, so it must not run while any of them is alive.
    xmlCleanupCharEncodingHandlers();
    xmlCleanupParser();
    g_started = false;
}

bool IsLibraryStarted() {
    std::lock_guard lock(g_startMutex);
    return g_started;
}

std::string GetLibraryStartError() {
    std::lock_guard lock(g_startMutex);
    return g_startError;
}

std::string GetLibraryVersion() { return "1.3.1"; }

struct ThreadHandle {
    std::thread thread;
};

ThreadHandle* StartThread(ThreadRoutine routine, void* param) {
    if (!routine) return nullptr;
    auto* handle = new ThreadHandle;
    try {
        handle->thread = std::thread(routine, param);
    } catch (const std::system_error&) {
        delete handle;
        return nullptr;
    }
    return handle;
}

void CloseHandleWrap(ThreadHandle* handle) {
    if (!handle) return;
    if (handle->thread.joinable()) handle->thread.detach();
    delete handle;
}

}  // namespace XK
