// The signature widgets and signature value dictionaries of a PDF document,
// read from the objects directly under the document's locks. The walks
// build their records outside MuPDF's error frames (see FzCall), so an
// error raised by a broken object drops nothing C++ owns.
#include "ofd/pdfext/PdfSignatures.h"

#include <algorithm>
#include <cmath>

#include "ofd/pdfext/PdfDocument_p.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;

namespace {

PdfObjectId IdentityOf(fz_context* ctx, pdf_obj* obj) {
    PdfObjectId id;
    if (pdf_is_indirect(ctx, obj)) {
        const int number = pdf_to_num(ctx, obj);
        const int generation = pdf_to_gen(ctx, obj);
        if (number > 0 && generation >= 0 && generation <= 0xFFFF) {
            id.number = static_cast<uint32_t>(number);
            id.generation = static_cast<uint16_t>(generation);
        }
    }
    return id;
}

bool IsSignatureWidget(fz_context* ctx, pdf_obj* dict) {
    return pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Subtype)), PDF_NAME(Widget)) &&
           pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(FT)), PDF_NAME(Sig));
}

// A ByteRange entry: integers as they are, reals truncated towards zero
// when they fit, anything else 0.
int64_t RangeNumber(fz_context* ctx, pdf_obj* entry) {
    if (pdf_is_int(ctx, entry)) return pdf_to_int64(ctx, entry);
    if (pdf_is_real(ctx, entry)) {
        const double value = pdf_to_real(ctx, entry);
        constexpr double kLimit = 9.0e18;  // inside int64_t's range
        if (std::isfinite(value) && value > -kLimit && value < kLimit) return static_cast<int64_t>(value);
    }
    return 0;
}

void CopyString(fz_context* ctx, pdf_obj* string, std::string& out) {
    out.assign(pdf_to_str_buf(ctx, string), pdf_to_str_len(ctx, string));
}

struct WidgetWalk {
    std::vector<pdf_obj*> marked;
    std::vector<PdfSignatureWidget> widgets;
};

}  // namespace

std::vector<PdfSignatureWidget> ListPdfSignatureWidgets(const PdfDocument& document) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return {};
    PdfDocument::Impl& impl = *document.m_impl;
    std::lock_guard guard(impl.mutex);
    if (impl.locked) return {};
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* pdf = impl.document;
    WidgetWalk walk;
    // A page tree may claim far more pages than it holds (a Count of 2^31 on
    // a one-page file): the walk ends after a run of pages that cannot be
    // found, instead of asking for every page the count names.
    constexpr int kMaxMissingPagesInARow = 64;
    int missingInARow = 0;
    for (int pageIndex = 0; pageIndex < impl.pageCount && missingInARow < kMaxMissingPagesInARow; ++pageIndex) {
        // One frame per page: a broken page loses only its own widgets.
        bool found = false;
        FzCall(ctx, [&] {
            pdf_obj* page = pdf_lookup_page_obj(ctx, pdf, pageIndex);
            found = true;
            pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
            const int count = pdf_array_len(ctx, annots);
            for (int i = 0; i < count; ++i) {
                pdf_obj* item = pdf_array_get(ctx, annots, i);
                pdf_obj* dict = pdf_resolve_indirect(ctx, item);
                if (!pdf_is_dict(ctx, dict) || !IsSignatureWidget(ctx, dict) || pdf_mark_obj(ctx, dict)) continue;
                walk.marked.push_back(dict);
                walk.widgets.emplace_back();
                PdfSignatureWidget& widget = walk.widgets.back();
                widget.widget.object = IdentityOf(ctx, item);
                widget.widget.annotIndex = i;
                widget.pageIndex = pageIndex;
                const fz_rect r = pdf_to_rect(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Rect)));
                if (std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1))
                    widget.rect = CFX_RectF{std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::fabs(r.x1 - r.x0),
                                            std::fabs(r.y1 - r.y0)};
                pdf_obj* value = pdf_dict_get(ctx, dict, PDF_NAME(V));
                widget.value = IdentityOf(ctx, value);
                if (pdf_is_dict(ctx, value))
                    widget.name = pdf_to_text_string(ctx, pdf_dict_get(ctx, value, PDF_NAME(Name)));
            }
        });
        missingInARow = found ? 0 : missingInARow + 1;
    }
    for (pdf_obj* dict : walk.marked) pdf_unmark_obj(ctx, dict);
    return std::move(walk.widgets);
}

PdfSignatureValue ReadPdfSignatureValue(const PdfDocument& document, const PdfSignatureWidget& widget) {
    PdfSignatureValue out;
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return out;
    PdfDocument::Impl& impl = *document.m_impl;
    std::lock_guard guard(impl.mutex);
    if (impl.locked || widget.pageIndex < 0 || widget.pageIndex >= impl.pageCount) return out;
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* pdf = impl.document;
    const bool read = FzCall(ctx, [&] {
        pdf_obj* page = pdf_lookup_page_obj(ctx, pdf, widget.pageIndex);
        pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
        pdf_obj* item = pdf_array_get(ctx, annots, widget.widget.annotIndex);
        // The same widget as listed: same position, same object.
        if (!item || !(IdentityOf(ctx, item) == widget.widget.object)) return;
        pdf_obj* dict = pdf_resolve_indirect(ctx, item);
        if (!pdf_is_dict(ctx, dict)) return;
        pdf_obj* value = pdf_dict_get(ctx, dict, PDF_NAME(V));
        if (!pdf_is_dict(ctx, value)) return;
        out.hasValue = true;

        pdf_obj* subFilter = pdf_dict_get(ctx, value, PDF_NAME(SubFilter));
        if (pdf_is_name(ctx, subFilter))
            out.subFilter = pdf_to_name(ctx, subFilter);
        else if (pdf_is_string(ctx, subFilter))
            CopyString(ctx, subFilter, out.subFilter);

        pdf_obj* range = pdf_dict_get(ctx, value, PDF_NAME(ByteRange));
        if (range) {
            out.byteRangeForm = PdfByteRangeForm::kNotArray;
            if (pdf_is_array(ctx, range)) {
                out.byteRangeForm = PdfByteRangeForm::kArray;
                for (int i = 0; i < 4; ++i) out.byteRange[i] = RangeNumber(ctx, pdf_array_get(ctx, range, i));
            }
        }

        pdf_obj* contents = pdf_dict_get(ctx, value, PDF_NAME(Contents));
        if (pdf_is_string(ctx, contents)) {
            out.contentsDirect = !pdf_is_indirect(ctx, contents);
            CopyString(ctx, contents, out.contents);
        }

        pdf_obj* cert = pdf_dict_get(ctx, value, PDF_NAME(Cert));
        if (pdf_is_string(ctx, cert)) {
            CopyString(ctx, cert, out.cert);
        } else if (pdf_is_array(ctx, cert)) {
            pdf_obj* first = pdf_array_get(ctx, cert, 0);
            if (pdf_is_indirect(ctx, first) && pdf_is_string(ctx, first)) CopyString(ctx, first, out.cert);
        }

        out.name = pdf_to_text_string(ctx, pdf_dict_get(ctx, value, PDF_NAME(Name)));
    });
    if (!read) return PdfSignatureValue{};
    return out;
}

}  // namespace XK
