#include "ofd/pdfext/PdfTraceRewrite.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Object_p.h"
#include "ofd/pdfext/CPDF_Page.h"
#include "ofd/pdfext/CPDF_TextObject.h"
#include "ofd/pdfext/Font.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;
using PdfExt::LockPdfInterpreter;

namespace {

// A glyph the pass replaced: where it lies on the page, what it shows, and
// what draws in its place.
struct Replaced {
    float x = 0, y = 0, size = 0;
    char32_t unicode = 0;  // 0 when reading found none
    uint16_t glyph = 0;
    int font = 0;  // index into the resource names
    bool used = false;
};

struct Drawn {
    fz_matrix trm;
    uint16_t glyph;
    int font;
};

struct RewriteState {
    std::vector<Replaced> replaced;
    std::vector<std::string> resourceNames;
    std::vector<Drawn> pending;
    size_t matched = 0;
};

int FilterText(fz_context*, void* opaque, int* ucs, int ucslen, fz_matrix trm, fz_matrix ctm, fz_rect) {
    auto* state = static_cast<RewriteState*>(opaque);
    const fz_point origin = fz_transform_point(fz_transform_point(fz_make_point(0, 0), trm), ctm);
    for (Replaced& r : state->replaced) {
        if (r.used) continue;
        const float tolerance = std::max(0.05f, 0.02f * r.size);
        if (std::fabs(origin.x - r.x) > tolerance || std::fabs(origin.y - r.y) > tolerance) continue;
        if (r.unicode != 0 && (ucslen < 1 || static_cast<char32_t>(ucs[0]) != r.unicode)) continue;
        r.used = true;
        ++state->matched;
        state->pending.push_back(Drawn{trm, r.glyph, r.font});
        return 1;
    }
    return 0;
}

// After a text object: its dropped glyphs drawn one by one in their trace
// fonts, in the text object's own state (colour, render mode, clip), with
// the glyph's own text rendering matrix at size 1.
void AfterTextObject(fz_context* ctx, void* opaque, pdf_document*, pdf_processor* chain, fz_matrix) {
    auto* state = static_cast<RewriteState*>(opaque);
    if (state->pending.empty()) return;
    if (chain->op_q) chain->op_q(ctx, chain);
    if (chain->op_BT) chain->op_BT(ctx, chain);
    if (chain->op_Tz) chain->op_Tz(ctx, chain, 100);
    if (chain->op_Ts) chain->op_Ts(ctx, chain, 0);
    int font = -1;
    for (const Drawn& d : state->pending) {
        if (d.font != font && chain->op_Tf) {
            chain->op_Tf(ctx, chain, state->resourceNames[static_cast<size_t>(d.font)].c_str(), nullptr, 1);
            font = d.font;
        }
        if (chain->op_Tm) chain->op_Tm(ctx, chain, d.trm.a, d.trm.b, d.trm.c, d.trm.d, d.trm.e, d.trm.f);
        char code[2] = {static_cast<char>(d.glyph >> 8), static_cast<char>(d.glyph & 0xFF)};
        if (chain->op_Tj) chain->op_Tj(ctx, chain, code, 2);
    }
    if (chain->op_ET) chain->op_ET(ctx, chain);
    if (chain->op_Q) chain->op_Q(ctx, chain);
    state->pending.clear();
}

}  // namespace

TraceRewrite RewriteTracedPage(CPDF_Document& document, int pageIndex, const CPDF_Page& page,
                               const std::map<std::wstring, TraceFontObject>& fonts) {
    const CPDF_TraceCollector* collector = page.GetTraceCollector();
    if (!collector || !collector->GetSink()) return TraceRewrite::kUnchanged;
    RewriteState state;
    std::map<std::wstring, int> fontIndex;
    std::vector<pdf_obj*> fontObjects;
    // The page's own text objects: text inside forms keeps its glyphs (the
    // forms are shared objects, written as they were).
    for (size_t i = 0; i < page.GetPageObjectCount(); ++i) {
        const CPDF_PageObject* object = page.GetPageObjectByIndex(i);
        if (!object || object->GetType() != CPDF_PageObject::kText) continue;
        const auto* text = static_cast<const CPDF_TextObject*>(object);
        const TraceTextRecord* record = collector->GetTextRecord(text);
        if (!record) continue;
        auto font = fonts.find(record->replacementName);
        if (font == fonts.end() || !font->second.face || !font->second.type0) continue;
        int index = 0;
        if (auto it = fontIndex.find(font->first); it != fontIndex.end()) {
            index = it->second;
        } else {
            index = static_cast<int>(state.resourceNames.size());
            fontIndex.emplace(font->first, index);
            state.resourceNames.push_back("KRTrace" + std::to_string(index));
            fontObjects.push_back(CPDF_ObjectAccess::Raw(font->second.type0));
        }
        for (size_t g = 0; g < record->glyphCount && g < record->replacements.size(); ++g) {
            const int32_t value = record->replacements[g];
            if (value <= 0 || value > 0x10FFFF || record->codes[g] == 0xFFFFFFFFu) continue;
            const uint32_t glyph = font->second.face->GlyphFromCharCode(static_cast<uint32_t>(value));
            if (glyph == 0 || glyph > 0xFFFF) continue;
            Replaced r;
            r.x = record->x[g];
            r.y = record->y[g];
            r.size = record->size;
            r.unicode = record->unicodes[g].empty() ? 0 : record->unicodes[g][0];
            r.glyph = static_cast<uint16_t>(glyph);
            r.font = index;
            state.replaced.push_back(r);
        }
    }
    if (state.replaced.empty()) return TraceRewrite::kUnchanged;

    auto lock = LockPdfInterpreter();
    fz_context* ctx = CFzContext::ForThisThread();
    auto* doc = static_cast<pdf_document*>(document.GetRaw());
    if (!ctx || !doc) return TraceRewrite::kKept;
    pdf_obj* pageObj = CPDF_ObjectAccess::Raw(page.GetDict());
    // What to put back when the filter's glyphs do not match the records.
    pdf_obj* oldContents = FzCall(ctx, [&] { return pdf_keep_obj(ctx, pdf_dict_get(ctx, pageObj, PDF_NAME(Contents))); });
    pdf_obj* oldResources =
        FzCall(ctx, [&] { return pdf_keep_obj(ctx, pdf_dict_get(ctx, pageObj, PDF_NAME(Resources))); });
    pdf_filter_options options{};
    options.opaque = &state;
    options.text_filter = &FilterText;
    options.after_text_object = &AfterTextObject;
    options.sanitize = 1;
    options.recurse = 0;
    const bool filtered = FzCall(ctx, [&] {
        pdf_page* p = pdf_load_page(ctx, doc, pageIndex);
        fz_try(ctx) { pdf_filter_page_contents(ctx, doc, p, &options); }
        fz_always(ctx) { fz_drop_page(ctx, &p->super); }
        fz_catch(ctx) { fz_rethrow(ctx); }
    });
    bool whole = filtered && state.matched == state.replaced.size() && state.pending.empty();
    if (whole) {
        whole = FzCall(ctx, [&] {
            pdf_obj* resources = pdf_dict_get(ctx, pageObj, PDF_NAME(Resources));
            if (!resources) {
                resources = pdf_dict_put_dict(ctx, pageObj, PDF_NAME(Resources), 1);
            }
            pdf_obj* fontDict = pdf_dict_get(ctx, resources, PDF_NAME(Font));
            if (!fontDict) fontDict = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 2);
            for (size_t i = 0; i < fontObjects.size(); ++i)
                pdf_dict_puts(ctx, fontDict, state.resourceNames[i].c_str(), fontObjects[i]);
            return true;
        });
    }
    if (!whole) {
        FzCall(ctx, [&] {
            if (oldContents) pdf_dict_put(ctx, pageObj, PDF_NAME(Contents), oldContents);
            else pdf_dict_del(ctx, pageObj, PDF_NAME(Contents));
            // Resources the page inherited stay inherited.
            if (oldResources) pdf_dict_put(ctx, pageObj, PDF_NAME(Resources), oldResources);
            else pdf_dict_del(ctx, pageObj, PDF_NAME(Resources));
        });
    }
    FzCall(ctx, [&] {
        pdf_drop_obj(ctx, oldContents);
        pdf_drop_obj(ctx, oldResources);
    });
    return whole ? TraceRewrite::kRewritten : TraceRewrite::kKept;
}

}  // namespace XK
