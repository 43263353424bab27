// The state behind a PdfDocument, for the files of ofd/pdfext/ that read
// more of the document than PdfDocument.cpp does (outline, annotations).
#pragma once

#include <mutex>
#include <string>

#include <mupdf/pdf.h>

#include "ofd/package/IFileStream.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/pdfext/CFzContext.h"
#include "ofd/pdfext/PdfDocument.h"

namespace XK {

struct PdfDocument::Impl {
    // Every call on the document and its pages.
    mutable std::recursive_mutex mutex;
    IFileStream* file = nullptr;
    pdf_document* document = nullptr;
    bool encrypted = false;
    bool locked = false;
    std::string password;
    int pageCount = 0;

    ~Impl() {
        WipeString(password);
        if (document) {
            auto lock = PdfExt::LockPdfInterpreter();
            if (fz_context* ctx = PdfExt::CFzContext::ForThisThread()) pdf_drop_document(ctx, document);
        }
        if (file) file->Release();
    }

    // Under the mutex and the interpreter lock.
    void CountPages(fz_context* ctx) {
        pageCount = locked ? 0 : PdfExt::FzCall(ctx, [&] { return pdf_count_pages(ctx, document); });
        if (pageCount < 0) pageCount = 0;
    }
};

}  // namespace XK
