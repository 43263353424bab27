// The document outline and the pages' annotation records of a PDF
// document, read from the objects directly: both are document input, so
// every walk is bounded (each dictionary once, a depth cap) and every
// value is type-checked before use.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <deque>
#include <utility>

#include "ofd/pdfext/PdfDocument_p.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;

namespace {

uint32_t ObjectNumber(fz_context* ctx, pdf_obj* obj) {
    return pdf_is_indirect(ctx, obj) ? static_cast<uint32_t>(pdf_to_num(ctx, obj)) : 0u;
}

// The view values of an explicit destination array after its page.
void ReadDestView(fz_context* ctx, pdf_obj* array, PdfDest& dest) {
    pdf_obj* kind = pdf_array_get(ctx, array, 1);
    struct KindName {
        const char* name;
        int kind;
        uint8_t values[4];  // the Given bits of the numbers that follow
    };
    static const KindName kKinds[] = {
        {"XYZ", PdfDest::kXYZ, {PdfDest::kLeft, PdfDest::kTop, PdfDest::kZoom, 0}},
        {"Fit", PdfDest::kFit, {0, 0, 0, 0}},
        {"FitH", PdfDest::kFitH, {PdfDest::kTop, 0, 0, 0}},
        {"FitV", PdfDest::kFitV, {PdfDest::kLeft, 0, 0, 0}},
        {"FitR", PdfDest::kFitR, {PdfDest::kLeft, PdfDest::kBottom, PdfDest::kRight, PdfDest::kTop}},
        {"FitB", PdfDest::kFitB, {0, 0, 0, 0}},
        {"FitBH", PdfDest::kFitBH, {PdfDest::kTop, 0, 0, 0}},
        {"FitBV", PdfDest::kFitBV, {PdfDest::kLeft, 0, 0, 0}},
    };
    const char* name = pdf_is_name(ctx, kind) ? pdf_to_name(ctx, kind) : "Fit";
    const KindName* found = &kKinds[1];
    for (const KindName& candidate : kKinds)
        if (std::string_view(candidate.name) == name) found = &candidate;
    dest.kind = found->kind;
    for (int i = 0; i < 4 && found->values[i]; ++i) {
        pdf_obj* value = pdf_array_get(ctx, array, 2 + i);
        if (!pdf_is_number(ctx, value)) continue;  // null: the view keeps its own
        const float number = pdf_to_real(ctx, value);
        if (!std::isfinite(number)) continue;
        switch (found->values[i]) {
        case PdfDest::kLeft: dest.left = number; break;
        case PdfDest::kTop: dest.top = number; break;
        case PdfDest::kRight: dest.right = number; break;
        case PdfDest::kBottom: dest.bottom = number; break;
        case PdfDest::kZoom: dest.zoom = number; break;
        default: break;
        }
        dest.given |= found->values[i];
    }
}

// A destination (explicit array, named destination, or dictionary with D)
// of this document. Named destinations may name dictionaries whose D is a
// name again: a few steps are followed, never a loop.
PdfDest ResolveDest(fz_context* ctx, pdf_document* document, int pageCount, pdf_obj* obj) {
    PdfDest dest;
    for (int step = 0; step < 4 && obj; ++step) {
        obj = pdf_resolve_indirect(ctx, obj);
        if (pdf_is_name(ctx, obj) || pdf_is_string(ctx, obj)) {
            obj = pdf_lookup_dest(ctx, document, obj);
            continue;
        }
        if (pdf_is_dict(ctx, obj)) {
            obj = pdf_dict_get(ctx, obj, PDF_NAME(D));
            continue;
        }
        if (!pdf_is_array(ctx, obj)) return dest;
        pdf_obj* page = pdf_array_get(ctx, obj, 0);
        int index = -1;
        if (pdf_is_int(ctx, page))
            index = pdf_to_int(ctx, page);  // some producers write the page index
        else if (pdf_is_dict(ctx, page))
            index = pdf_lookup_page_number(ctx, document, page);
        if (index < 0 || index >= pageCount) return dest;
        dest.pageIndex = index;
        ReadDestView(ctx, obj, dest);
        return dest;
    }
    return dest;
}

// One entry found by the walk, with the index of its parent entry (-1 for
// the top level). Kept outside the MuPDF frame, like everything the walk
// builds, so that an error raised inside it drops nothing C++ owns.
struct FlatEntry {
    int parent;
    PdfOutlineEntry entry;
};

struct OutlineWalk {
    struct Chain {
        pdf_obj* first;
        int parent;
        int depth;
    };
    std::deque<Chain> pending;
    std::vector<pdf_obj*> marked;
    std::vector<FlatEntry> entries;
};

void WalkOutline(fz_context* ctx, pdf_document* document, int pageCount, pdf_obj* root, OutlineWalk& walk) {
    pdf_obj* count = pdf_dict_get(ctx, root, PDF_NAME(Count));
    if (count && pdf_is_number(ctx, count) && pdf_to_int(ctx, count) < 1) return;
    if (!pdf_mark_obj(ctx, root)) walk.marked.push_back(root);
    walk.pending.push_back({pdf_dict_get(ctx, root, PDF_NAME(First)), -1, 1});
    while (!walk.pending.empty()) {
        const OutlineWalk::Chain chain = walk.pending.front();
        walk.pending.pop_front();
        for (pdf_obj* item = chain.first; item; item = pdf_dict_get(ctx, item, PDF_NAME(Next))) {
            pdf_obj* dict = pdf_resolve_indirect(ctx, item);
            if (!pdf_is_dict(ctx, dict)) break;
            // An entry met before closes a cycle (or is listed twice).
            if (pdf_mark_obj(ctx, dict)) break;
            walk.marked.push_back(dict);
            // Filled in place: nothing with a destructor lives in this frame.
            walk.entries.emplace_back();
            FlatEntry& flat = walk.entries.back();
            flat.parent = chain.parent;
            flat.entry.object = ObjectNumber(ctx, item);
            flat.entry.title = pdf_to_text_string(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Title)));
            if (pdf_obj* target = pdf_dict_get(ctx, dict, PDF_NAME(Dest))) {
                flat.entry.dest = ResolveDest(ctx, document, pageCount, target);
            } else if (pdf_obj* action = pdf_dict_get(ctx, dict, PDF_NAME(A));
                       pdf_is_dict(ctx, action) && pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)),
                                                               PDF_NAME(GoTo))) {
                flat.entry.dest = ResolveDest(ctx, document, pageCount, pdf_dict_get(ctx, action, PDF_NAME(D)));
            }
            pdf_obj* first = pdf_dict_get(ctx, dict, PDF_NAME(First));
            if (first && chain.depth < PdfDocument::kMaxOutlineDepth)
                walk.pending.push_back({first, static_cast<int>(walk.entries.size()) - 1, chain.depth + 1});
        }
    }
}

// The flat entries as a tree: children after their parent, in walk order.
std::vector<PdfOutlineEntry> BuildTree(std::vector<FlatEntry>& flat) {
    std::vector<std::vector<int>> children(flat.size());
    std::vector<int> top;
    for (size_t i = 0; i < flat.size(); ++i)
        (flat[i].parent < 0 ? top : children[static_cast<size_t>(flat[i].parent)]).push_back(static_cast<int>(i));
    // Depth is capped, so the recursion is too.
    auto take = [&](auto& self, int index) -> PdfOutlineEntry {
        PdfOutlineEntry entry = std::move(flat[static_cast<size_t>(index)].entry);
        for (int child : children[static_cast<size_t>(index)]) entry.children.push_back(self(self, child));
        return entry;
    };
    std::vector<PdfOutlineEntry> tree;
    tree.reserve(top.size());
    for (int index : top) tree.push_back(take(take, index));
    return tree;
}

}  // namespace

std::vector<PdfOutlineEntry> PdfDocument::ReadOutline() const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return {};
    std::lock_guard guard(m_impl->mutex);
    if (m_impl->locked) return {};
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* document = m_impl->document;
    const int pageCount = m_impl->pageCount;
    OutlineWalk walk;
    FzCall(ctx, [&] {
        pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, document), "Root/Outlines");
        if (pdf_is_dict(ctx, root)) WalkOutline(ctx, document, pageCount, pdf_resolve_indirect(ctx, root), walk);
    });
    for (pdf_obj* dict : walk.marked) pdf_unmark_obj(ctx, dict);
    return BuildTree(walk.entries);
}

namespace {

struct AnnotWalk {
    std::vector<pdf_obj*> marked;
    std::vector<PdfAnnotInfo> annots;
};

}  // namespace

std::vector<PdfAnnotInfo> PdfDocument::ListPageAnnots(int pageIndex) const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return {};
    std::lock_guard guard(m_impl->mutex);
    if (m_impl->locked || pageIndex < 0 || pageIndex >= m_impl->pageCount) return {};
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* document = m_impl->document;
    AnnotWalk walk;
    FzCall(ctx, [&] {
        pdf_obj* page = pdf_lookup_page_obj(ctx, document, pageIndex);
        pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
        const int count = pdf_array_len(ctx, annots);
        for (int i = 0; i < count; ++i) {
            pdf_obj* item = pdf_array_get(ctx, annots, i);
            pdf_obj* dict = pdf_resolve_indirect(ctx, item);
            if (!pdf_is_dict(ctx, dict) || pdf_mark_obj(ctx, dict)) continue;
            walk.marked.push_back(dict);
            // Filled in place: nothing with a destructor lives in this frame.
            walk.annots.emplace_back();
            PdfAnnotInfo& info = walk.annots.back();
            info.index = i;
            info.object = ObjectNumber(ctx, item);
            pdf_obj* subtype = pdf_dict_get(ctx, dict, PDF_NAME(Subtype));
            if (pdf_is_name(ctx, subtype)) info.subtype = pdf_to_name(ctx, subtype);
            info.author = pdf_to_text_string(ctx, pdf_dict_get(ctx, dict, PDF_NAME(T)));
            info.modified = pdf_to_text_string(ctx, pdf_dict_get(ctx, dict, PDF_NAME(M)));
            info.created = pdf_to_text_string(ctx, pdf_dict_get(ctx, dict, PDF_NAME(CreationDate)));
            const fz_rect rect = pdf_to_rect(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Rect)));
            if (std::isfinite(rect.x0) && std::isfinite(rect.y0) && std::isfinite(rect.x1) && std::isfinite(rect.y1))
                info.rect = CFX_RectF{std::min(rect.x0, rect.x1), std::min(rect.y0, rect.y1),
                                      std::fabs(rect.x1 - rect.x0), std::fabs(rect.y1 - rect.y0)};
        }
    });
    for (pdf_obj* dict : walk.marked) pdf_unmark_obj(ctx, dict);
    return std::move(walk.annots);
}

}  // namespace XK
