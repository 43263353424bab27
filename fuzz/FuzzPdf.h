// What the PDF fuzz targets share: the library started once, and the
// input bytes opened as an unlocked PDF document (null when they do not
// open or need a password).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ofd/package/CFileStream.h"
#include "ofd/package/Library.h"
#include "ofd/pdfext/PdfDocument.h"

namespace fuzzpdf {

inline std::unique_ptr<XK::PdfDocument> OpenPdf(const uint8_t* data, size_t size) {
    if (!XK::IsLibraryStarted()) XK::InitLibrary();
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(data, size);
    std::unique_ptr<XK::PdfDocument> document = stream ? XK::PdfDocument::Open(stream.Get()) : nullptr;
    if (!document || document->IsLocked()) return nullptr;
    return document;
}

}  // namespace fuzzpdf

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    XK::InitLibrary();
    return 0;
}
