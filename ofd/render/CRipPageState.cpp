#include "ofd/render/CRipPageState.h"

#include <algorithm>
#include <cmath>

#include "ofd/package/Diagnostics.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CCompositeObject.h"
#include "ofd/page/CCompositeUnit.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageArea.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CResource.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CTemplatePage.h"
#include "ofd/page/CTextObject.h"
#include "ofd/page/OwnerNotice.h"
#include "ofd/pdfext/CFX_PathClipper.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CImageRip.h"
#include "ofd/render/CPathRip.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/CRipPubFun.h"
#include "ofd/render/CTextRip.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RipClip.h"
#include "ofd/render/RipContent_p.h"
#include "ofd/render/RipStyle.h"

namespace XK {

namespace {

CFX_RectF Intersect(const CFX_RectF& a, const CFX_RectF& b) {
    float l = std::max(a.left, b.left), t = std::max(a.top, b.top);
    float r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
    if (!(r > l) || !(btm > t)) return {};
    return {l, t, r - l, btm - t};
}

bool Touches(const CFX_RectF& a, const CFX_RectF& b) {
    return a.left <= b.right() && a.right() >= b.left && a.top <= b.bottom() && a.bottom() >= b.top;
}

CFX_RectF ToRect(const OfdBox& box) { return {box.x, box.y, box.width, box.height}; }

CFX_Matrix ToMatrix(const OfdMatrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

CFX_RectF DeviceClipRect(RenderDevice* device) {
    FX_RECT box = device->GetClipBox();
    return {static_cast<float>(box.left), static_cast<float>(box.top), static_cast<float>(box.Width()),
            static_cast<float>(box.Height())};
}

// Template ZOrder and layer Type share their codes; anything else counts as
// the default group of each.
int GroupOf(int code, int fallback) { return code >= 0 && code <= 2 ? code : fallback; }

}  // namespace

// ---- page state ------------------------------------------------------------------

CRipPageState::CRipPageState(CRipContext* context, CPage* page, RenderDevice* device, const CFX_RectF& rect,
                             CRipContentCache* cache)
    : m_context(context), m_page(page), m_device(device), m_rect(rect), m_savedRect(rect), m_cache(cache) {}

CRipPageState::~CRipPageState() {
    m_workList.clear();
    if (m_usedPage) m_usedPage->ReleaseUse();
}

const RipOptions* CRipPageState::GetOptions() const { return m_context ? m_context->GetOptions() : nullptr; }

CFX_RectF CRipPageState::GetVisibleBox(CPage* page) { return ComputeEffectiveBox(page); }

void CRipPageState::BuildWorkList() {
    m_workList.clear();
    m_cursor = 0;
    if (!m_page) return;
    const RipOptions* options = GetOptions();
    uint32_t flags = options ? options->Flags : 0;
    bool isTemplate = m_page->IsTemplatePage();
    // Groups by ZOrder / Type: 0 Body, 1 Foreground, 2 Background.
    std::vector<RipWorkEntry> templates[3];
    std::vector<RipWorkEntry> layers[3];
    static constexpr uint32_t kTemplateFlags[3] = {RIP_NO_BODY_TEMPLATES, RIP_NO_FOREGROUND_TEMPLATES,
                                                   RIP_NO_BACKGROUND_TEMPLATES};
    static constexpr uint32_t kLayerFlags[3] = {RIP_NO_BODY_LAYERS, RIP_NO_FOREGROUND_LAYERS,
                                                RIP_NO_BACKGROUND_LAYERS};
    unsigned count = (flags & RIP_NO_TEMPLATES) ? 0 : m_page->GetTemplateCount();
    for (unsigned i = 0; i < count; ++i) {
        CTemplateRef reference;
        if (!m_page->GetTemplate(i, reference)) continue;
        CTemplatePage* page = m_page->GetTemplatePage(i);
        if (!page) continue;
        int zOrder = (reference.mask & CTemplateRef::kHasZOrder) ? reference.zOrder : page->GetZOrder();
        zOrder = GroupOf(zOrder, kZOrderBackground);
        if (!isTemplate && (flags & kTemplateFlags[zOrder])) continue;
        // A template page that names itself (directly or further down) is
        // drawn once, at its first place on the path.
        CRipPathGuard guard(page);
        if (!guard.Entered()) continue;
        // Every use of a template page costs its own work, so pages that
        // share sub-templates pay for each expansion.
        if (!ChargeRenderWork(kWorkObjects, 1)) break;
        page->LoadContent(true);
        // A template whose part cannot be read leaves the page incomplete,
        // not merely without that template.
        if (!page->GetContentProblem().empty())
            NoteRenderProblem("a template page cannot be drawn: " + page->GetContentProblem());
        RipWorkEntry entry;
        entry.kind = kWorkTemplate;
        entry.sub = std::make_unique<CRipPageState>(m_context, page, m_device, DeviceClipRect(m_device), m_cache);
        entry.sub->m_usedPage = page;
        entry.sub->BuildWorkList();
        templates[zOrder].push_back(std::move(entry));
    }
    int layerCount = m_page->GetLayerCount();
    for (int i = 0; i < layerCount; ++i) {
        CLayer* layer = m_page->GetLayer(i);
        if (!layer) continue;
        int type = GroupOf(layer->GetType(), kLayerBody);
        if (!isTemplate && (flags & kLayerFlags[type])) continue;
        RipWorkEntry entry;
        entry.kind = kWorkLayer;
        entry.layer = layer;
        entry.end = layer->GetObjectCount();
        layers[type].push_back(std::move(entry));
    }
    for (int group : {kLayerBackground, kLayerBody, kLayerForeground}) {
        for (auto& entry : templates[group]) m_workList.push_back(std::move(entry));
        for (auto& entry : layers[group]) m_workList.push_back(std::move(entry));
    }
    AppendAnnotationEntries();
}

void CRipPageState::BeginPage() {
    CFX_RectF box = m_context->GetMatrix().TransformRect(GetVisibleBox(m_page));
    CFX_RectF device{0, 0, static_cast<float>(m_device->GetWidth()), static_cast<float>(m_device->GetHeight())};
    m_savedRect = m_rect;
    m_rect = Intersect(box, device);
    m_device->SaveState();
    m_device->SetClip_PathFill(CFX_PathData::FromRect(m_rect), nullptr, kFillWinding);
    m_begun = true;
}

int CRipPageState::DrawWorkList(bool showAnnotations, bool showSeals, bool gray) {
    if (!m_page || !m_device || !m_context) return 0;
    for (; m_cursor < m_workList.size(); ++m_cursor) {
        if (!m_begun) BeginPage();
        RipWorkEntry& entry = m_workList[m_cursor];
        switch (entry.kind) {
            case kWorkTemplate:
                if (entry.sub) entry.sub->DrawWorkList(showAnnotations, showSeals, gray);
                break;
            case kWorkLayer: DrawLayerObjects(entry); break;
            case kWorkAnnotations:
                if (showAnnotations) DrawAnnotations(entry);
                break;
            case kWorkSeal:
                // A vector device cannot give the pixels a seal blends into.
                if (showSeals && m_device->IsVectorDriver()) DrawSealsAsPicture(gray);
                else if (showSeals) DrawNextSeal(entry, gray);
                break;
            default: break;
        }
    }
    if (m_begun) {
        m_device->RestoreState();
        m_rect = m_savedRect;
        m_begun = false;
    }
    return 0;
}

int CRipPageState::DrawLayerObjects(RipWorkEntry& entry) {
    int result = -1;
    if (!entry.layer) return result;
    const CFX_Matrix& matrix = m_context->GetMatrix();
    entry.end = std::min(entry.end, entry.layer->GetObjectCount());
    for (; entry.cursor < entry.end; ++entry.cursor) {
        CGraphicObject* object = entry.layer->GetObject(entry.cursor);
        if (!object) continue;
        // A unit drawn by its substitute image (1) is drawn; the walk goes on.
        result = DrawObject(object, matrix, 255, nullptr);
    }
    return result;
}

int CRipPageState::DrawObject(CGraphicObject* object, const CFX_Matrix& matrix, int alpha,
                              const CFX_GraphStateData* graphState) {
    if (!m_page || !m_device || !m_context || !object) return -1;
    if (!ChargeRenderWork(kWorkObjects, 1)) return -1;
    m_device->SaveState();
    int result = -1;
    if (object->GetObjectKind() == kObjectPageBlock) {
        result = DrawPageBlock(static_cast<CPageBlockObject*>(object), matrix, alpha, graphState);
    } else if (auto* unit = dynamic_cast<CGraphicUnit*>(object)) {
        CFX_RectF bounds = matrix.TransformRect(ToRect(unit->GetBoundary()));
        if (unit->IsVisible() && Touches(bounds, m_rect) && ChargeCoverage(object, matrix, bounds) &&
            ApplyClips(object, matrix) != 2) {
            if (object->GetObjectKind() == kObjectComposite)
                result = DrawComposite(static_cast<CCompositeObject*>(object), matrix, alpha, graphState);
            else
                result = DrawLeafObject(object, matrix, alpha, graphState);
        }
    }
    m_device->RestoreState();
    return result;
}

bool CRipPageState::ChargeCoverage(CGraphicObject* object, const CFX_Matrix& matrix, const CFX_RectF& bounds) {
    // What a path or an image costs grows with the device area it covers
    // (about 3 ns a pixel):
    // the path's own extent (or the image's placed square) inside its
    // Boundary and the drawing's clip rectangle. Text is paid for by its
    // glyphs.
    const int kind = object->GetObjectKind();
    CFX_RectF covered = bounds;
    if (kind == kObjectPath) {
        auto* path = static_cast<CPathObject*>(object);
        const CFX_PathData* data = path->GetFXPathData();
        if ((!path->IsFill() && !path->IsStroke()) || !data || data->IsEmpty()) return true;
        const OfdBox box = path->GetBoundary();
        CFX_Matrix m = ToMatrix(path->GetCTM());
        m.Concat(CFX_Matrix::Translation(box.x, box.y));
        m.Concat(matrix);
        CFX_FloatRect extent = m.TransformRect(data->GetBoundingBox());
        // A stroke's rows are rasterised however thin it is: a line costs
        // by its box, at least a pixel wide.
        extent.Inflate(0.5f, 0.5f);
        covered = Intersect(covered, CFX_RectF{extent.left, extent.bottom, extent.Width(), extent.Height()});
    } else if (kind == kObjectImage) {
        auto* unit = static_cast<CGraphicUnit*>(object);
        const OfdBox box = unit->GetBoundary();
        CFX_Matrix m = ToMatrix(unit->GetCTM());
        m.Concat(CFX_Matrix::Translation(box.x, box.y));
        m.Concat(matrix);
        covered = Intersect(covered, m.TransformRect(CFX_RectF{0, 0, 1, 1}));
    } else {
        return true;
    }
    covered = Intersect(covered, m_rect);
    if (!(covered.width > 0) || !(covered.height > 0)) return true;
    // In thousandths of the device, so that a page costs the same at every
    // resolution.
    const double deviceArea =
        static_cast<double>(std::max(m_device->GetWidth(), 1)) * static_cast<double>(std::max(m_device->GetHeight(), 1));
    const double share = std::min(static_cast<double>(covered.width) * covered.height / deviceArea, 1.0);
    return ChargeRenderWork(kWorkCoverage, static_cast<uint64_t>(share * 1000.0 + 0.5));
}

int CRipPageState::DrawPageBlock(CPageBlockObject* block, const CFX_Matrix& matrix, int alpha,
                                 const CFX_GraphStateData* graphState) {
    if (!block) return -1;
    if (alpha <= 0) return 0;
    int result = -1;
    int count = block->GetObjectCount();
    for (int i = 0; i < count; ++i) result = DrawObject(block->GetObject(i), matrix, alpha, graphState);
    return result;
}

int CRipPageState::DrawLeafObject(CGraphicObject* object, const CFX_Matrix& matrix, int alpha,
                                  const CFX_GraphStateData* graphState) {
    if (alpha <= 0) return 0;
    const RipOptions* options = GetOptions();
    switch (object->GetObjectKind()) {
        case kObjectText: return CTextRip(m_device, options, matrix, m_page, object).Draw(alpha, graphState);
        case kObjectPath: return CPathRip(m_device, options, matrix, m_page, object).Draw(alpha, graphState);
        case kObjectImage: return CImageRip(m_device, options, matrix, m_page, object).Draw(alpha, graphState);
        default: return -1;
    }
}

bool CRipPageState::ClipToRect(const CFX_RectF& rect, const CFX_Matrix* matrix) {
    return m_device->SetClip_PathFill(CFX_PathData::FromRect(rect), matrix, kFillWinding);
}

namespace {

// The pixels of all clip layers open at once (about 300 MB): some 280 clips
// on one object of an A4 page at 48 dpi, 30 at 150 dpi. The first 16 layers
// are always allowed, so that pages printed at high resolution draw their
// few clips as before.
constexpr uint64_t kClipLayerPixels = 64'000'000;
constexpr int kClipLayersAlways = 16;

}  // namespace

int CRipPageState::ApplyClips(CGraphicObject* object, const CFX_Matrix& matrix) {
    auto* unit = dynamic_cast<CGraphicUnit*>(object);
    if (!object || !m_device) return 1;
    if (object->GetObjectKind() == kObjectPageBlock || !unit) return 0;
    OfdBox boundary = unit->GetBoundary();
    ClipToRect(ToRect(boundary), &matrix);
    CClips* clips = unit->GetClips();
    if (!clips || clips->GetClipCount() == 0) return 0;
    CFX_Matrix q = clips->GetTransFlag() ? ToMatrix(unit->GetCTM()) : CFX_Matrix();
    q.Concat(CFX_Matrix::Translation(boundary.x, boundary.y));
    q.Concat(matrix);
    for (int c = 0; c < clips->GetClipCount(); ++c) {
        CClip* clip = clips->GetClip(c);
        if (!clip) continue;
        CFX_PathClipper clipper(3);
        const bool apply = AddClipAreas(
            clip, q,
            [&](CTextObject* text, const CFX_Matrix& m, CFX_PathData& out) {
                return CTextRip(m_device, GetOptions(), matrix, m_page, text).BuildTextOutline(nullptr, &m, out);
            },
            clipper);
        CFX_PathData result;
        clipper.GetResult(result);
        if (!apply) continue;
        if (result.IsEmpty()) return 2;
        // Each clip opens a layer of the device's size until the object is
        // drawn, and nested objects keep theirs open: thousands of clips on
        // one object took gigabytes (and a page drawn blank). Past the bound
        // the object is left out and the page is reported as not drawn whole.
        const uint64_t layerPixels = static_cast<uint64_t>(std::max(m_device->GetWidth(), 1)) *
                                     static_cast<uint64_t>(std::max(m_device->GetHeight(), 1));
        const int open = m_device->GetOpenLayerCount() + 1;
        if (open > kClipLayersAlways && static_cast<uint64_t>(open) * layerPixels > kClipLayerPixels) {
            const std::string stop = std::string("the page needs more than ") + std::to_string(kClipLayerPixels) +
                                     " pixels of clip layers; drawing stopped there";
            NoteRenderProblem(stop);
            ReportDiagnostic(DiagnosticSeverity::kError, "", stop);
            return 2;
        }
        m_device->SetClip_PathFill(result, nullptr, kFillWinding);
    }
    return 0;
}

int CRipPageState::DrawComposite(CCompositeObject* object, const CFX_Matrix& matrix, int alpha,
                                 const CFX_GraphStateData* graphState) {
    if (!object) return -1;
    int a = static_cast<int>(std::clamp(object->GetAlpha(), 0, 255) / 255.0 * alpha);
    if (a <= 0) return 0;
    OfdMatrix ctm = object->GetCTM();
    OfdBox box = object->GetBoundary();
    CFX_Matrix m(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e + box.x, ctm.f + box.y);
    m.Concat(matrix);
    // The Boundary clip is already set by ApplyClips.
    CFX_GraphStateData state = graphState ? *graphState : CFX_GraphStateData{};
    CResourceObject* resource = CRipPubFun::GetResourceByID(m_page, object->GetResourceID());
    if (!resource || resource->GetType() != kResourceCompositeUnit) return -1;
    return DrawCompositeUnit(static_cast<CCompositeUnit*>(resource), m, a, &state);
}

int CRipPageState::DrawCompositeUnit(CCompositeUnit* unit, const CFX_Matrix& matrix, int alpha,
                                     const CFX_GraphStateData* graphState) {
    if (!unit) return -1;
    if (alpha <= 0) return 0;
    // A unit reached again through its own content is skipped there.
    CRipPathGuard guard(unit);
    if (!guard.Entered()) return -1;
    unit->EnsureLoaded();
    m_device->SaveState();
    float width = unit->GetWidth(), height = unit->GetHeight();
    if (!(width > 0) || !(height > 0)) {
        m_device->RestoreState();
        return -1;
    }
    ClipToRect({0, 0, width, height}, &matrix);
    const RipOptions* options = GetOptions();
    // The unit's Substitution or Thumbnail image stands in for its content
    // when the options ask for it: 1 when the image was drawn.
    auto drawSubstitute = [&](uint32_t id, bool& found) -> int {
        found = false;
        CResourceObject* resource = id ? CRipPubFun::GetResourceByID(m_page, id) : nullptr;
        if (!resource) return 0;
        found = true;
        if (resource->GetType() == kResourceCompositeUnit)
            return DrawCompositeUnit(static_cast<CCompositeUnit*>(resource), matrix, alpha, graphState);
        if (resource->GetType() == kResourceMultimedia) {
            CImageRip rip(m_device, options, matrix, m_page, nullptr);
            return rip.DrawImageResource(id, static_cast<CMultimedia*>(resource), width, height, alpha) ? 1 : 0;
        }
        return 0;
    };
    int result = -1;
    bool handled = false;
    if (options && (options->Flags & RIP_SUBSTITUTION) && unit->GetSubstitution())
        result = drawSubstitute(unit->GetSubstitution(), handled);
    if (!handled && options && (options->Flags & RIP_THUMBNAIL) && unit->GetThumbnail())
        result = drawSubstitute(unit->GetThumbnail(), handled);
    if (!handled) {
        if (CPageBlockObject* content = m_cache ? m_cache->GetUnitContent(unit) : nullptr)
            result = DrawPageBlock(content, matrix, alpha, graphState);
    }
    // The state is restored also after a substitute image (result 1).
    m_device->RestoreState();
    return result;
}

void CRipPageState::DrawOverlays() {
    if (!m_context || !m_device) return;
    const RipOptions* options = GetOptions();
    const CFX_Matrix& matrix = m_context->GetMatrix();
    for (const auto& overlay : m_context->GetOverlays()) {
        switch (overlay->kind) {
            case kOverlayImage: CImageRip(m_device, options, matrix, m_page, nullptr).DrawOverlayImage(overlay.get()); break;
            case kOverlayPath: CPathRip(m_device, options, matrix, m_page, nullptr).DrawOverlayPath(overlay.get()); break;
            case kOverlayText: CTextRip(m_device, options, matrix, m_page, nullptr).DrawOverlay(overlay.get()); break;
            default: break;
        }
    }
}

}  // namespace XK
