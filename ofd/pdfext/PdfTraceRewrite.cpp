#include "ofd/pdfext/PdfTraceRewrite.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Form.h"
#include "ofd/pdfext/CPDF_FormObject.h"
#include "ofd/pdfext/CPDF_Object_p.h"
#include "ofd/pdfext/CPDF_Page.h"
#include "ofd/pdfext/CPDF_TextObject.h"
#include "ofd/pdfext/Font.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;
using PdfExt::LockPdfInterpreter;

uint16_t TraceFontObject::CodeFor(uint32_t glyph, char32_t unicode) {
    if (auto it = codeOfGlyph.find(glyph); it != codeOfGlyph.end()) return it->second;
    if (codeOfGlyph.size() >= 0xFFFF) return 0;
    const auto code = static_cast<uint16_t>(codeOfGlyph.size() + 1);
    codeOfGlyph.emplace(glyph, code);
    glyphOfCode.emplace(code, glyph);
    if (unicode != 0) unicodes.emplace(code, std::u32string(1, unicode));
    return code;
}

namespace {

// A glyph the pass replaced: where it lies in the space of the stream that
// shows it, what it shows, and what draws in its place.
struct Replaced {
    float x = 0, y = 0, tolerance = 0;
    char32_t unicode = 0;  // 0 when reading found none
    uint16_t code = 0;     // in the trace font
    int font = 0;          // index into the resource names
    bool used = false;

    bool operator==(const Replaced& o) const {
        return x == o.x && y == o.y && unicode == o.unicode && code == o.code && font == o.font;
    }
};

struct Drawn {
    fz_matrix trm;
    uint16_t code;
    int font;
};

// One content stream going through the filter: the page's or a form's.
struct RewriteState {
    std::vector<Replaced> replaced;
    const std::vector<std::string>* resourceNames = nullptr;
    std::vector<Drawn> pending;
    size_t matched = 0;
    size_t hint = 0;  // where the next glyph is looked for first
};

// The trace fonts a page's rewrite uses, by resource name.
struct PageFonts {
    std::map<std::wstring, int> index;
    std::vector<std::string> names;
    std::vector<pdf_obj*> objects;  // borrowed from the font objects

    int Of(const std::wstring& name, const TraceFontObject& font) {
        if (auto it = index.find(name); it != index.end()) return it->second;
        const int i = static_cast<int>(names.size());
        index.emplace(name, i);
        names.push_back("KRTrace" + std::to_string(i));
        objects.push_back(CPDF_ObjectAccess::Raw(font.type0));
        return i;
    }
};

int FilterText(fz_context*, void* opaque, int* ucs, int ucslen, fz_matrix trm, fz_matrix ctm, fz_rect) {
    auto* state = static_cast<RewriteState*>(opaque);
    const fz_point origin = fz_transform_point(fz_transform_point(fz_make_point(0, 0), trm), ctm);
    const size_t n = state->replaced.size();
    // Content shows its glyphs mostly in the order reading met them: start
    // after the last one found.
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (state->hint + k) % n;
        Replaced& r = state->replaced[i];
        if (r.used) continue;
        if (std::fabs(origin.x - r.x) > r.tolerance || std::fabs(origin.y - r.y) > r.tolerance) continue;
        if (r.unicode != 0 && (ucslen < 1 || static_cast<char32_t>(ucs[0]) != r.unicode)) continue;
        r.used = true;
        ++state->matched;
        state->hint = i + 1;
        state->pending.push_back(Drawn{trm, r.code, r.font});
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
            chain->op_Tf(ctx, chain, (*state->resourceNames)[static_cast<size_t>(d.font)].c_str(), nullptr, 1);
            font = d.font;
        }
        if (chain->op_Tm) chain->op_Tm(ctx, chain, d.trm.a, d.trm.b, d.trm.c, d.trm.d, d.trm.e, d.trm.f);
        char code[2] = {static_cast<char>(d.code >> 8), static_cast<char>(d.code & 0xFF)};
        if (chain->op_Tj) chain->op_Tj(ctx, chain, code, 2);
    }
    if (chain->op_ET) chain->op_ET(ctx, chain);
    if (chain->op_Q) chain->op_Q(ctx, chain);
    state->pending.clear();
}

pdf_filter_options FilterOptions(RewriteState& state) {
    pdf_filter_options options{};
    options.opaque = &state;
    options.text_filter = &FilterText;
    options.after_text_object = &AfterTextObject;
    options.sanitize = 1;
    options.recurse = 0;
    return options;
}

// The replaced glyphs of a text object, in the space of the stream that
// shows it: page space for the page's own text, the form's space (scale
// being the form's size on the page) for a form's text.
void CollectReplaced(const CPDF_TextObject& text, const TraceTextRecord& record, bool formSpace, float scale,
                     std::map<std::wstring, TraceFontObject>& fonts, PageFonts& pageFonts,
                     std::vector<Replaced>& out) {
    auto font = fonts.find(record.replacementName);
    if (font == fonts.end() || !font->second.face || !font->second.type0) return;
    const float size = formSpace ? record.size / scale : record.size;
    const float tolerance = ReplacedGlyphTolerance(size);
    int index = -1;
    for (size_t g = 0; g < record.glyphCount; ++g) {
        const uint32_t glyph = ReplacementGlyph(record, g, *font->second.face);
        if (glyph == 0) continue;
        const auto value = static_cast<char32_t>(record.replacements[g]);
        const uint16_t code = font->second.CodeFor(glyph, value);
        if (code == 0) continue;
        if (index < 0) index = pageFonts.Of(font->first, font->second);
        Replaced r;
        r.x = formSpace && g < text.m_Chars.size() ? text.m_Chars[g].x : record.x[g];
        r.y = formSpace && g < text.m_Chars.size() ? text.m_Chars[g].y : record.y[g];
        r.tolerance = tolerance;
        r.unicode = record.unicodes[g].empty() ? 0 : record.unicodes[g][0];
        r.code = code;
        r.font = index;
        out.push_back(r);
    }
}

// The glyphs of the holder's text objects that the pass replaced.
void CollectHolder(const CPDF_PageObjectHolder& holder, const CPDF_TraceCollector& collector, bool formSpace,
                   float scale, std::map<std::wstring, TraceFontObject>& fonts, PageFonts& pageFonts,
                   std::vector<Replaced>& out) {
    for (size_t i = 0; i < holder.GetPageObjectCount(); ++i) {
        const CPDF_PageObject* object = holder.GetPageObjectByIndex(i);
        if (!object || object->GetType() != CPDF_PageObject::kText) continue;
        const auto* text = static_cast<const CPDF_TextObject*>(object);
        if (const TraceTextRecord* record = collector.GetTextRecord(text))
            CollectReplaced(*text, *record, formSpace, scale, fonts, pageFonts, out);
    }
}

// A form the page draws, with the glyphs replaced in it.
struct FormWork {
    pdf_obj* stream = nullptr;  // borrowed from the page's form objects
    std::vector<Replaced> replaced;
    bool conflict = false;  // drawn with different replacements
    pdf_obj* copy = nullptr;  // the rewritten copy (owned)
};

// Puts the fonts into the Font dictionary of resources.
void AddFonts(fz_context* ctx, pdf_obj* resources, const PageFonts& fonts) {
    pdf_obj* fontDict = pdf_dict_get(ctx, resources, PDF_NAME(Font));
    if (!fontDict) {
        fontDict = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 2);
    } else if (pdf_is_indirect(ctx, fontDict)) {
        // A Font dictionary others may share is not added to.
        pdf_obj* own = pdf_copy_dict(ctx, fontDict);
        pdf_dict_put_drop(ctx, resources, PDF_NAME(Font), own);
        fontDict = own;
    }
    for (size_t i = 0; i < fonts.objects.size(); ++i) pdf_dict_puts(ctx, fontDict, fonts.names[i].c_str(), fonts.objects[i]);
}

// The form's content filtered into a new form XObject (its dictionary
// copied, its resources those the filter kept plus the trace fonts): a new
// reference, or null when the glyphs did not all match or MuPDF failed.
pdf_obj* RewriteForm(fz_context* ctx, pdf_document* doc, pdf_obj* pageResources, FormWork& work,
                     const PageFonts& fonts) {
    RewriteState state;
    state.replaced = work.replaced;
    state.resourceNames = &fonts.names;
    pdf_filter_options options = FilterOptions(state);
    fz_buffer* buffer = nullptr;
    pdf_obj* resources = nullptr;
    pdf_obj* dict = nullptr;
    pdf_processor* out = nullptr;
    pdf_processor* filter = nullptr;
    pdf_obj* copy = nullptr;
    const bool ok = FzCall(ctx, [&] {
        fz_try(ctx) {
            pdf_obj* own = pdf_dict_get(ctx, work.stream, PDF_NAME(Resources));
            // A form without resources of its own takes the page's.
            pdf_obj* oldResources = own ? own : pageResources;
            buffer = fz_new_buffer(ctx, 1024);
            out = pdf_new_buffer_processor(ctx, buffer, 0);
            resources = pdf_new_dict(ctx, doc, 2);
            filter = pdf_new_filter_processor(ctx, doc, out, oldResources, resources, -1, fz_identity, &options);
            pdf_process_contents(ctx, filter, doc, oldResources, work.stream, nullptr);
            pdf_close_processor(ctx, filter);
            pdf_close_processor(ctx, out);
            if (state.matched == state.replaced.size() && state.pending.empty()) {
                AddFonts(ctx, resources, fonts);
                dict = pdf_copy_dict(ctx, work.stream);
                pdf_dict_del(ctx, dict, PDF_NAME(Filter));
                pdf_dict_del(ctx, dict, PDF_NAME(DecodeParms));
                pdf_dict_del(ctx, dict, PDF_NAME(Length));
                pdf_dict_put(ctx, dict, PDF_NAME(Resources), resources);
                copy = pdf_add_stream(ctx, doc, buffer, dict, 0);
            }
        }
        fz_always(ctx) {
            pdf_drop_processor(ctx, filter);
            pdf_drop_processor(ctx, out);
            fz_drop_buffer(ctx, buffer);
            pdf_drop_obj(ctx, resources);
            pdf_drop_obj(ctx, dict);
        }
        fz_catch(ctx) {
            pdf_drop_obj(ctx, copy);
            copy = nullptr;
            fz_rethrow(ctx);
        }
    });
    return ok ? copy : nullptr;
}

// Points the page's own XObject resources (copied from what it had or
// inherited, so that nobody else's change) at the forms' copies.
void PointAtCopies(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, bool ownResources,
                   const std::map<int, FormWork>& forms) {
    pdf_obj* resources = pdf_dict_get(ctx, pageObj, PDF_NAME(Resources));
    if (!ownResources || !resources) {
        pdf_obj* had = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
        pdf_obj* own = had ? pdf_copy_dict(ctx, had) : pdf_new_dict(ctx, doc, 2);
        pdf_dict_put_drop(ctx, pageObj, PDF_NAME(Resources), own);
        resources = own;
    }
    pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
    if (!xobjects) return;
    pdf_obj* own = pdf_copy_dict(ctx, xobjects);
    pdf_dict_put_drop(ctx, resources, PDF_NAME(XObject), own);
    for (int i = 0; i < pdf_dict_len(ctx, own); ++i) {
        pdf_obj* value = pdf_dict_get_val(ctx, own, i);
        if (!pdf_is_indirect(ctx, value)) continue;
        auto it = forms.find(pdf_to_num(ctx, value));
        if (it != forms.end() && it->second.copy) pdf_dict_put(ctx, own, pdf_dict_get_key(ctx, own, i), it->second.copy);
    }
}

float MatrixScale(const CFX_Matrix& m) {
    return (std::hypot(m.a, m.b) + std::hypot(m.c, m.d)) / 2.0f;
}

}  // namespace

TraceRewrite RewriteTracedPage(CPDF_Document& document, int pageIndex, const CPDF_Page& page,
                               std::map<std::wstring, TraceFontObject>& fonts) {
    const CPDF_TraceCollector* collector = page.GetTraceCollector();
    if (!collector || !collector->GetSink()) return TraceRewrite::kUnchanged;
    PageFonts pageFonts;
    RewriteState state;
    state.resourceNames = &pageFonts.names;
    CollectHolder(page, *collector, false, 1, fonts, pageFonts, state.replaced);
    // The forms the page draws itself, by object number; a form drawn
    // twice must be replaced alike both times.
    std::map<int, FormWork> forms;
    for (size_t i = 0; i < page.GetPageObjectCount(); ++i) {
        const CPDF_PageObject* object = page.GetPageObjectByIndex(i);
        if (!object || object->GetType() != CPDF_PageObject::kForm) continue;
        const auto* form = static_cast<const CPDF_FormObject*>(object);
        const float scale = MatrixScale(form->m_FormMatrix);
        if (!form->m_pForm || !form->m_pForm->GetStream() || !(scale > 1e-6f)) continue;
        const uint32_t number = form->m_pForm->GetStream().GetObjNum();
        if (number == 0) continue;
        std::vector<Replaced> replaced;
        CollectHolder(*form->m_pForm, *collector, true, scale, fonts, pageFonts, replaced);
        auto [it, added] = forms.try_emplace(static_cast<int>(number));
        FormWork& work = it->second;
        if (added) {
            work.stream = CPDF_ObjectAccess::Raw(form->m_pForm->GetStream());
            work.replaced = std::move(replaced);
        } else if (!(work.replaced == replaced)) {
            work.conflict = true;
        }
    }
    for (auto it = forms.begin(); it != forms.end();)
        it = it->second.replaced.empty() || it->second.conflict ? forms.erase(it) : std::next(it);
    if (state.replaced.empty() && forms.empty()) return TraceRewrite::kUnchanged;

    auto lock = LockPdfInterpreter();
    fz_context* ctx = CFzContext::ForThisThread();
    auto* doc = static_cast<pdf_document*>(document.GetRaw());
    if (!ctx || !doc) return TraceRewrite::kKept;
    pdf_obj* pageObj = CPDF_ObjectAccess::Raw(page.GetDict());

    auto dropCopies = [&] {
        FzCall(ctx, [&] {
            for (auto& [number, work] : forms) {
                (void)number;
                if (work.copy) pdf_delete_object(ctx, doc, pdf_to_num(ctx, work.copy));
                pdf_drop_obj(ctx, work.copy);
                work.copy = nullptr;
            }
        });
    };
    // The forms first: a form that does not match leaves the page as it was.
    pdf_obj* pageResources =
        FzCall(ctx, [&] { return pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources)); });
    for (auto& [number, work] : forms) {
        (void)number;
        work.copy = RewriteForm(ctx, doc, pageResources, work, pageFonts);
        if (!work.copy) {
            dropCopies();
            return TraceRewrite::kKept;
        }
    }

    // What to put back when the filter's glyphs do not match the records.
    pdf_obj* oldContents = FzCall(ctx, [&] { return pdf_keep_obj(ctx, pdf_dict_get(ctx, pageObj, PDF_NAME(Contents))); });
    pdf_obj* oldResources =
        FzCall(ctx, [&] { return pdf_keep_obj(ctx, pdf_dict_get(ctx, pageObj, PDF_NAME(Resources))); });
    bool whole = true;
    const bool filterPage = !state.replaced.empty();
    if (filterPage) {
        pdf_filter_options options = FilterOptions(state);
        const bool filtered = FzCall(ctx, [&] {
            pdf_page* p = pdf_load_page(ctx, doc, pageIndex);
            fz_try(ctx) { pdf_filter_page_contents(ctx, doc, p, &options); }
            fz_always(ctx) { fz_drop_page(ctx, &p->super); }
            fz_catch(ctx) { fz_rethrow(ctx); }
        });
        whole = filtered && state.matched == state.replaced.size() && state.pending.empty();
        if (whole) {
            whole = FzCall(ctx, [&] {
                pdf_obj* resources = pdf_dict_get(ctx, pageObj, PDF_NAME(Resources));
                if (!resources) resources = pdf_dict_put_dict(ctx, pageObj, PDF_NAME(Resources), 1);
                AddFonts(ctx, resources, pageFonts);
            });
        }
    }
    if (whole && !forms.empty()) whole = FzCall(ctx, [&] { PointAtCopies(ctx, doc, pageObj, filterPage, forms); });
    if (!whole) {
        FzCall(ctx, [&] {
            if (oldContents) pdf_dict_put(ctx, pageObj, PDF_NAME(Contents), oldContents);
            else pdf_dict_del(ctx, pageObj, PDF_NAME(Contents));
            // Resources the page inherited stay inherited.
            if (oldResources) pdf_dict_put(ctx, pageObj, PDF_NAME(Resources), oldResources);
            else pdf_dict_del(ctx, pageObj, PDF_NAME(Resources));
        });
        dropCopies();
    } else {
        FzCall(ctx, [&] {
            for (auto& [number, work] : forms) {
                (void)number;
                pdf_drop_obj(ctx, work.copy);
                work.copy = nullptr;
            }
        });
    }
    FzCall(ctx, [&] {
        pdf_drop_obj(ctx, oldContents);
        pdf_drop_obj(ctx, oldResources);
    });
    return whole ? TraceRewrite::kRewritten : TraceRewrite::kKept;
}

}  // namespace XK
