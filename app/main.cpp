// KelvaneReaderPer: for now the OFD library starts, reports its version and
// stops; the window and the command-line verbs build on this.
#include <cstdio>

#include "ofd/package/Library.h"

int main() {
    if (!XK::InitLibrary()) {
        std::fprintf(stderr, "KelvaneReaderPer: the OFD library did not start: %s\n",
                     XK::GetLibraryStartError().c_str());
        return 1;
    }
    std::printf("KelvaneReaderPer: OFD library %s\n", XK::GetLibraryVersion().c_str());
    XK::DestroyLibrary();
    return 0;
}
