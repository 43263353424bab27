/*
 * Replaces a page's content bytes and draws a page into a bitmap. SetContentBytes writes into the
 * content stream the page already has, or makes one in the document and references it from the
 * page dictionary. Render takes the interpreter lock, finds the page by its number in the page
 * tree and wraps the target's own buffer in a pixmap, so MuPDF draws straight into the caller's
 * pixels. The page runs through a draw device, behind a trace device when a collector is attached.
 */
#include "ofd/pdfext/CPDF_Page.h"

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Object_p.h"
#include "ofd/pdfext/FzPathConversion.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/pdfext/TraceDevice.h"

namespace XK {

bool CPDF_Page::SetContentBytes(std::string_view bytes) {
    if (!m_dict || !GetDocument()) return false;
    if (CPDF_Stream contents = m_dict.GetStreamFor("Contents")) return contents.SetData(bytes);
    CPDF_Stream contents = GetDocument()->NewStream(bytes);
    return contents && m_dict.SetReferenceFor("Contents", contents);
}

bool CPDF_Page::Render(const CFX_Matrix& userToDevice, CFX_DIBitmap* target, int deviceClass) const {
    fz_context* ctx = PdfExt::CFzContext::ForThisThread();
    auto* doc = GetDocument() ? static_cast<pdf_document*>(GetDocument()->GetRaw()) : nullptr;
    if (!ctx || !doc || !m_dict || !target || target->GetFormat() != DibFormat::kBgra) return false;
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_obj* pageObj = CPDF_ObjectAccess::Raw(m_dict);
    const int index = PdfExt::FzCall(ctx, [&] { return pdf_lookup_page_number(ctx, doc, pageObj); });
    if (index < 0) return false;
    const fz_matrix toDevice = PdfExt::ToFzMatrix(userToDevice);
    fz_pixmap* pixmap = PdfExt::FzCall(ctx, [&] {
        return fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), target->GetWidth(), target->GetHeight(), nullptr, 1,
                                       target->GetPitch(), target->GetBuffer());
    });
    if (!pixmap) return false;
    pdf_page* page = nullptr;
    fz_device* draw = nullptr;
    fz_device* trace = nullptr;
    const bool ok = PdfExt::FzCall(ctx, [&] {
        page = pdf_load_page(ctx, doc, index);
        // MuPDF runs a page in its own space (the page box turned upright);
        // the caller's matrix starts from user space.
        fz_rect box;
        fz_matrix pageCtm;
        pdf_page_transform(ctx, page, &box, &pageCtm);
        // MuPDF applies pageCtm itself when it runs the page; the inverse cancels it, so user
        // space is mapped by toDevice alone.
        const fz_matrix ctm = fz_concat(fz_invert_matrix(pageCtm), toDevice);
        draw = fz_new_draw_device(ctx, fz_identity, pixmap);
        fz_device* into = draw;
        if (m_traceCollector) into = trace = PdfExt::NewTraceDevice(ctx, draw, *m_traceCollector, toDevice, deviceClass);
        pdf_run_page_with_usage(ctx, page, into, ctm, deviceClass == kDevicePrinter ? "Print" : "View", nullptr);
        if (trace) fz_close_device(ctx, trace);
        fz_close_device(ctx, draw);
    });
    // Runs after success and failure alike. The pointers start out null and live outside the first
    // call, so whatever was made before an error is dropped here.
    PdfExt::FzCall(ctx, [&] {
        fz_drop_device(ctx, trace);
        fz_drop_device(ctx, draw);
        if (page) fz_drop_page(ctx, &page->super);
        fz_drop_pixmap(ctx, pixmap);
    });
    return ok;
}

}  // namespace XK
