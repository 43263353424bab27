// Fuzz target of the PDF outline and annotation readers: the bytes are
// opened as a PDF, its outline is read with every destination, and the
// annotation records of its first pages are listed, as the bookmark and
// annotation panels read them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzPdf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<XK::PdfDocument> document = fuzzpdf::OpenPdf(data, size);
    if (!document) return 0;
    document->ReadOutline();
    for (int i = 0, pages = std::min(document->GetPageCount(), 8); i < pages; ++i) document->ListPageAnnots(i);
    return 0;
}
