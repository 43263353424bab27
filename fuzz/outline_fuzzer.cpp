// Fuzz target of the PDF outline, annotation and signature field readers:
// the bytes are opened as a PDF, its outline is read with every
// destination, the annotation records of its first pages are listed, as
// the bookmark and annotation panels read them, and its signature widgets
// are listed with their value dictionaries, as the verify command reads
// them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzPdf.h"
#include "ofd/pdfext/PdfSignatures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<XK::PdfDocument> document = fuzzpdf::OpenPdf(data, size);
    if (!document) return 0;
    document->ReadOutline();
    for (int i = 0, pages = std::min(document->GetPageCount(), 8); i < pages; ++i) document->ListPageAnnots(i);
    for (const XK::PdfSignatureWidget& widget : XK::ListPdfSignatureWidgets(*document))
        XK::ReadPdfSignatureValue(*document, widget);
    return 0;
}
