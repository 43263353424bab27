/*
 * Works out the line style, colours and resources that a drawing needs from the page's objects.
 * Lengths are scaled by one average factor, and colours take their alpha from colour, object and
 * drawing before the options map them. Resource lookups try the page before its document.
 */
#include "ofd/render/RipStyle.h"

#include <cmath>
#include <memory>

#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/page/CResources.h"
#include "ofd/render/RipOptions.h"

namespace XK {

// Averages the lengths of the two transformed unit axes, so rotation alone changes nothing. Scales
// of 2 and 4 turn a distance of 3 into 3 * (2 + 4) / 2 = 9.
float TransformDistance(const CFX_Matrix& m, float d) {
    return d * (std::hypot(m.a, m.b) + std::hypot(m.c, m.d)) / 2.0f;
}

void GetGraphState(const CGraphicObject* object, const CFX_Matrix* matrix, CFX_GraphStateData& out) {
    const auto* unit = dynamic_cast<const CGraphicUnit*>(object);
    // An object that is not a graphic unit leaves out as the caller set it. So do a cap or join
    // outside 0 to 2 and an empty dash pattern, each for its own field.
    if (!unit) return;
    auto scale = [matrix](float v) { return matrix ? TransformDistance(*matrix, v) : v; };
    out.lineWidth = scale(unit->GetLineWidth(true));
    int cap = unit->GetCap(true);
    if (cap >= 0 && cap <= 2) out.lineCap = static_cast<CFX_GraphStateData::LineCap>(cap);
    int join = unit->GetJoin(true);
    if (join >= 0 && join <= 2) out.lineJoin = static_cast<CFX_GraphStateData::LineJoin>(join);
    out.miterLimit = unit->GetMiterLimit(true);
    float phase = unit->GetDashOffset(true);
    std::vector<float> pattern = unit->GetDashPattern(true);
    if (!pattern.empty()) {
        out.dashArray.clear();
        for (float v : pattern) out.dashArray.push_back(scale(v));
    }
    // A negative offset with a pattern starts one period in (only the first
    // two entries count, as they are stored).
    if (phase < 0 && pattern.size() >= 2) phase += pattern[0] + pattern[1];
    // Scaled only now because the shift above adds unscaled pattern entries: offset -1 with
    // pattern 4, 2 becomes 5, then is scaled.
    out.dashPhase = scale(phase);
}

uint8_t CombineAlpha(uint8_t alpha, uint8_t fallback, uint8_t drawAlpha) {
    // An alpha of 255 counts as not set and takes the fallback; another value replaces the
    // fallback and is not multiplied by it. The drawing's alpha then multiplies and truncates:
    // 255, 128, 128 gives 128 / 255 * 128 = 64.
    uint8_t a = alpha == 255 ? fallback : alpha;
    if (drawAlpha != 255) a = static_cast<uint8_t>(a / 255.0 * drawAlpha);
    return a;
}

// Mapping comes after the alphas are combined, so colour mode 1 replaces the combined alpha too,
// and black made translucent by its object no longer matches the opaque black that modes 2 to 4
// look for.
uint32_t GetEffectiveARGB(CColor* color, uint8_t objectAlpha, uint8_t drawAlpha, bool blackDefault,
                          const RipOptions* options, int mapKind) {
    uint32_t result = 0;
    if (color) {
        uint32_t c = color->GetARGB(blackDefault);
        uint8_t a = CombineAlpha(static_cast<uint8_t>(c >> 24), objectAlpha, drawAlpha);
        result = (uint32_t{a} << 24) | (c & 0x00FFFFFFu);
    } else if (blackDefault) {
        uint8_t a = objectAlpha;
        if (drawAlpha != 255) a = static_cast<uint8_t>(a / 255.0 * drawAlpha);
        result = uint32_t{a} << 24;
    }
    // Nothing to draw (0) goes through the mapping too: colour mode 1 draws
    // it in ForeColor (a text's Stroke without StrokeColor).
    if (options) result = options->MapColor(result, mapKind);
    return result;
}

CResourceObject* FindResourceOfType(CResources* resources, const std::string& idText, int type) {
    if (!resources) return nullptr;
    // A list holds one entry per ID text, so the ID map finds the only
    // candidate.
    std::shared_ptr<CResourceObject> found = resources->FindResource(idText);
    return found && found->GetType() == type ? found.get() : nullptr;
}

CResourceObject* FindPageResourceOfType(CPage* page, const std::string& idText, int type) {
    if (!page) return nullptr;
    // A page entry with the same ID but another type does not end the search; the document's
    // resources are tried next. The result is a bare pointer, valid only while its resource list
    // keeps the object.
    if (CResourceObject* own = FindResourceOfType(page->GetPageRes(), idText, type)) return own;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(page->GetDocumentKey());
    return document ? FindResourceOfType(document->GetResources(), idText, type) : nullptr;
}

}  // namespace XK
