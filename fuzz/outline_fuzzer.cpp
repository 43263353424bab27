// Fuzz target of the PDF outline and annotation readers: the bytes are
// opened as a PDF, its outline is read with every destination, and the
// annotation records of its first pages are listed, as the bookmark and
// annotation panels read them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ofd/package/CFileStream.h"
#include "ofd/package/Library.h"
#include "ofd/pdfext/PdfDocument.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    XK::InitLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!XK::IsLibraryStarted()) XK::InitLibrary();
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(data, size);
    std::unique_ptr<XK::PdfDocument> document = stream ? XK::PdfDocument::Open(stream.Get()) : nullptr;
    if (!document || document->IsLocked()) return 0;
    document->ReadOutline();
    for (int i = 0, pages = std::min(document->GetPageCount(), 8); i < pages; ++i) document->ListPageAnnots(i);
    return 0;
}
