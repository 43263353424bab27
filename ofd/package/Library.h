// Start, stop and version of the OFD library, and its detached threads.
//
// InitLibrary is called once at program start, before any document is
// opened; DestroyLibrary once at exit, after every thread that used the
// library has ended. A stop followed by a new start brings the library up
// again. Both run on the main thread.
#pragma once

#include <string>

namespace XK {

// Brings up MuPDF (base context with locks, document handlers, the built-in
// CJK CMaps) and libxml2. A second call while started is harmless. False, with
// the reason in GetLibraryStartError(), when the start cannot complete; the
// library then stays stopped.
bool InitLibrary();

// Tears MuPDF and libxml2 down and releases the process-wide font lists, which
// are rebuilt on their next use. Harmless when the library is not started.
void DestroyLibrary();

bool IsLibraryStarted();
std::string GetLibraryStartError();

// The version text of the OFD library, shown by the application.
std::string GetLibraryVersion();

// A thread that runs at once and that nobody joins once its handle is closed.
struct ThreadHandle;
using ThreadRoutine = void (*)(void* param);

// Starts routine(param) on a new thread; null when the thread cannot start.
ThreadHandle* StartThread(ThreadRoutine routine, void* param);
// Detaches the thread and frees the handle; null is allowed.
void CloseHandleWrap(ThreadHandle* handle);

}  // namespace XK
