// Fuzz target of PDF embedded files: the bytes are opened as a PDF, the
// EmbeddedFiles name tree is listed, and every file's name and data are read
// the way the attachments panel lists and opens them.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzPdf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<XK::PdfDocument> document = fuzzpdf::OpenPdf(data, size);
    if (!document) return 0;
    for (const XK::PdfEmbeddedFile& file : document->ListEmbeddedFiles()) {
        document->GetFileSpecName(file.specObject);
        // A decompression bomb is cut off after 64 MiB, as a sink may.
        size_t total = 0;
        document->OpenEmbeddedFile(file.specObject, [&total](const char*, size_t block) {
            total += block;
            return total < (size_t{64} << 20);
        });
    }
    return 0;
}
