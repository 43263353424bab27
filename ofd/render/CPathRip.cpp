#include "ofd/render/CPathRip.h"

#include <cmath>

#include "ofd/page/CColor.h"
#include "ofd/page/CPathObject.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/ComplexFill.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RipStyle.h"

namespace XK {

namespace {

FX_RECT WholePixels(const CFX_FloatRect& box) {
    auto clamp = [](float v) { return std::fmax(-1e9f, std::fmin(1e9f, v)); };
    return {static_cast<int>(std::floor(clamp(box.left))), static_cast<int>(std::floor(clamp(box.bottom))),
            static_cast<int>(std::ceil(clamp(box.right))), static_cast<int>(std::ceil(clamp(box.top)))};
}

}  // namespace

CPathRip::CPathRip(RenderDevice* device, const RipOptions* options, const CFX_Matrix& matrix, CPage* page,
                   CGraphicObject* object)
    : CObjectRip(device, options, matrix, page, object), m_path(dynamic_cast<CPathObject*>(object)) {}

CFX_Matrix CPathRip::GetObjectMatrix() const {
    OfdMatrix ctm = m_path->GetCTM();
    OfdBox box = m_path->GetBoundary();
    CFX_Matrix o(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e + box.x, ctm.f + box.y);
    o.Concat(m_matrix);
    return o;
}

int CPathRip::Draw(int alpha, const CFX_GraphStateData* graphState) {
    m_alpha = alpha;
    m_graphState = graphState;
    if (alpha <= 0 || !m_path || !m_device) return 0;
    if (const CFX_PathData* data = m_path->GetFXPathData();
        data && !ChargeRenderWork(kWorkPathPoints, data->GetPointCount()))
        return -1;
    auto objectAlpha = static_cast<uint8_t>(std::clamp(m_path->GetAlpha(), 0, 255));
    auto drawAlpha = static_cast<uint8_t>(std::min(alpha, 255));
    uint32_t fill = 0;
    if (m_path->IsFill()) {
        if (CColor* color = m_path->GetFillColor(true)) {
            if (color->IsPlain())
                fill = GetEffectiveARGB(color, objectAlpha, drawAlpha, false, m_options, kRipColorPath);
            else
                DrawComplexColor(color, true);
        }
    }
    uint32_t stroke = 0;
    if (m_path->IsStroke()) {
        CColor* color = m_path->GetStrokeColor(true);
        if (color && !color->IsPlain()) {
            // The plain fill goes first, then the pattern or shading through
            // the stroke outline.
            DrawPlain(fill, 0);
            DrawComplexColor(color, false);
            return 0;
        }
        if (color)
            stroke = GetEffectiveARGB(color, objectAlpha, drawAlpha, true, m_options, kRipColorPath);
        else
            stroke = uint32_t{CombineAlpha(255, objectAlpha, drawAlpha)} << 24;
    }
    DrawPlain(fill, stroke);
    return 0;
}

bool CPathRip::DrawPlain(uint32_t fill, uint32_t stroke) {
    if (fill == 0 && stroke == 0) return true;
    const CFX_PathData* path = m_path ? m_path->GetFXPathData() : nullptr;
    if (!path) return false;
    CFX_GraphStateData state = m_graphState ? *m_graphState : CFX_GraphStateData{};
    GetGraphState(m_path, nullptr, state);
    CFX_Matrix o = GetObjectMatrix();
    int mode = m_path->GetRule() == kRuleEvenOdd ? kFillAlternate : kFillWinding;
    return m_device->DrawPath(*path, &o, &state, fill, stroke, mode);
}

bool CPathRip::DrawComplexColor(CColor* color, bool isFill) {
    if (!m_path || !color) return false;
    const CFX_PathData* source = m_path->GetFXPathData();
    if (!source) return false;
    OfdMatrix ctm = m_path->GetCTM();
    OfdBox box = m_path->GetBoundary();
    CFX_Matrix ctmMatrix(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f);
    // The path in the Boundary's space; B maps that space onto the device.
    CFX_PathData p = *source;
    p.Transform(ctmMatrix);
    CFX_Matrix b = CFX_Matrix::Translation(box.x, box.y);
    b.Concat(m_matrix);
    bool pattern = color->GetColorKind() == kColorPattern;
    m_device->SaveState();
    CFX_FloatRect area;
    bool haveArea = false;
    if (!p.IsEmpty()) {
        if (isFill) {
            m_device->SetClip_PathFill(p, &b, m_path->GetRule() == kRuleEvenOdd ? kFillAlternate : kFillWinding);
            area = p.GetBoundingBox();
        } else {
            CFX_GraphStateData state = m_graphState ? *m_graphState : CFX_GraphStateData{};
            GetGraphState(m_path, &ctmMatrix, state);
            m_device->SetClip_PathStroke(p, &b, state);
            area = p.GetBoundingBox(TransformDistance(ctmMatrix, m_path->GetLineWidth(true)),
                                    m_path->GetMiterLimit(true));
        }
        if (!pattern) {
            area = b.TransformRect(area);
            haveArea = true;
        }
    }
    if (!haveArea) {
        CFX_FloatRect boundary{box.x, box.y, box.x + box.width, box.y + box.height};
        area = m_matrix.TransformRect(boundary);
    }
    int objectAlpha = std::clamp(m_path->GetAlpha(), 0, 255);
    FillWithComplexColor(m_page, m_device, WholePixels(area), box.x, box.y, CFX_Matrix(), m_matrix, color,
                         objectAlpha, !isFill, m_options);
    m_device->RestoreState();
    return true;
}

bool CPathRip::DrawOverlayPath(const RipOverlay* overlay) {
    if (!overlay || overlay->path.IsEmpty() || !m_device) return false;
    CFX_GraphStateData state;
    state.lineWidth = overlay->lineWidth;
    if (overlay->lineCap >= 0 && overlay->lineCap <= 2)
        state.lineCap = static_cast<CFX_GraphStateData::LineCap>(overlay->lineCap);
    if (overlay->lineJoin >= 0 && overlay->lineJoin <= 2)
        state.lineJoin = static_cast<CFX_GraphStateData::LineJoin>(overlay->lineJoin);
    state.miterLimit = overlay->miterLimit;
    state.dashArray = overlay->dashArray;
    state.dashPhase = overlay->dashPhase;
    if (state.dashPhase < 0 && state.dashArray.size() >= 2) state.dashPhase += state.dashArray[0] + state.dashArray[1];
    CFX_Matrix m = overlay->matrix;
    m.Concat(m_matrix);
    int mode = overlay->fillRule == 1 ? kFillAlternate : kFillWinding;
    return m_device->DrawPath(overlay->path, &m, &state, overlay->fillColor, overlay->strokeColor, mode);
}

}  // namespace XK
