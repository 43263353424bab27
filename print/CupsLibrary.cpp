/*
 * Fills one table of function pointers from libcups at run time, all or nothing. Cups() runs
 * Open() once and keeps its answer, null included, so a failed load is not tried again and callers
 * must test the pointer before using it. Each entry takes its type from the CUPS header, while
 * dlsym matches the name alone.
 */
#include "print/CupsLibrary.h"

#include <dlfcn.h>

#include <QString>

#include "app/helpers/AppLog.h"

namespace {

template <typename Function>
bool Find(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

const CupsLibrary* Open() {
    // RTLD_NOW binds the library's own undefined symbols here, so a missing one shows as a null
    // handle and not in the middle of a print job. The handle is not closed on success, since the
    // table points into the library.
    void* handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        WriteLog(QStringLiteral("libcups did not load: %1").arg(QString::fromLocal8Bit(dlerror())),
                 QStringLiteral("OFD_Print"));
        return nullptr;
    }
    // Static, because the caller keeps its address. It is written only while Cups() initialises
    // its own static.
    static CupsLibrary library;
    // The chain stops at the first name not found and leaves the later members null, which is why
    // a partial table is not handed out. A member added to the struct needs a line here too:
    // without one it stays null while this still comes out true.
    const bool all =
        Find(handle, "cupsAddOption", library.cupsAddOption) &&
        Find(handle, "cupsCancelDestJob", library.cupsCancelDestJob) &&
        Find(handle, "cupsCheckDestSupported", library.cupsCheckDestSupported) &&
        Find(handle, "cupsConnectDest", library.cupsConnectDest) &&
        Find(handle, "cupsCopyDest", library.cupsCopyDest) &&
        Find(handle, "cupsCopyDestInfo", library.cupsCopyDestInfo) &&
        Find(handle, "cupsCreateDestJob", library.cupsCreateDestJob) &&
        Find(handle, "cupsDoRequest", library.cupsDoRequest) && Find(handle, "cupsEnumDests", library.cupsEnumDests) &&
        Find(handle, "cupsFindDestSupported", library.cupsFindDestSupported) &&
        Find(handle, "cupsFinishDestDocument", library.cupsFinishDestDocument) &&
        Find(handle, "cupsFreeDestInfo", library.cupsFreeDestInfo) &&
        Find(handle, "cupsFreeDests", library.cupsFreeDests) &&
        Find(handle, "cupsFreeOptions", library.cupsFreeOptions) &&
        Find(handle, "cupsGetDestMediaByIndex", library.cupsGetDestMediaByIndex) &&
        Find(handle, "cupsGetDestMediaByName", library.cupsGetDestMediaByName) &&
        Find(handle, "cupsGetDestMediaCount", library.cupsGetDestMediaCount) &&
        Find(handle, "cupsGetDestMediaDefault", library.cupsGetDestMediaDefault) &&
        Find(handle, "cupsGetNamedDest", library.cupsGetNamedDest) &&
        Find(handle, "cupsGetOption", library.cupsGetOption) &&
        Find(handle, "cupsLastErrorString", library.cupsLastErrorString) &&
        Find(handle, "cupsRemoveDest", library.cupsRemoveDest) &&
        Find(handle, "cupsStartDestDocument", library.cupsStartDestDocument) &&
        Find(handle, "cupsWriteRequestData", library.cupsWriteRequestData) &&
        Find(handle, "httpAssembleURI", library.httpAssembleURI) && Find(handle, "httpClose", library.httpClose) &&
        Find(handle, "httpSeparateURI", library.httpSeparateURI) &&
        Find(handle, "ippAddString", library.ippAddString) && Find(handle, "ippAddStrings", library.ippAddStrings) &&
        Find(handle, "ippDelete", library.ippDelete) && Find(handle, "ippFindAttribute", library.ippFindAttribute) &&
        Find(handle, "ippGetCount", library.ippGetCount) && Find(handle, "ippGetInteger", library.ippGetInteger) &&
        Find(handle, "ippGetRange", library.ippGetRange) && Find(handle, "ippGetString", library.ippGetString) &&
        Find(handle, "ippGetValueTag", library.ippGetValueTag) && Find(handle, "ippNewRequest", library.ippNewRequest);
    if (!all) {
        WriteLog(QStringLiteral("libcups lacks a function the printing uses"), QStringLiteral("OFD_Print"));
        return nullptr;
    }
    return &library;
}

}  // namespace

const CupsLibrary* Cups() {
    // C++ runs this initialiser once even when threads arrive together; the others wait until the
    // table is filled.
    static const CupsLibrary* const library = Open();
    return library;
}
