/*
 * Turns one path object into device calls. Draw charges the path's points to the render budget,
 * resolves both colours and sends plain ones to DrawPlain, which drops a path outside the clip and
 * trims long strokes before one DrawPath. A pattern or shading goes to DrawComplexColor, which
 * makes the path a clip and fills an area through it. When fill and stroke need separate calls,
 * the fill goes first so that the stroke lies on top. Overlays go through DrawOverlayPath, which
 * uses just the device and matrix of the base class.
 */
#include "ofd/render/CPathRip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ofd/page/CColor.h"
#include "ofd/page/CPathObject.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/ComplexFill.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RipStyle.h"

namespace XK {

namespace {

// Rounds outward so that partly covered pixels stay in: 10.2 to 20.1 becomes 10 to 21. The clamp
// comes before the casts because converting a float beyond the int range is undefined; fmin also
// turns a NaN into 1e9. The box's bottom is its smaller y, so it becomes the rectangle's top.
FX_RECT WholePixels(const CFX_FloatRect& box) {
    auto clamp = [](float v) { return std::fmax(-1e9f, std::fmin(1e9f, v)); };
    return {static_cast<int>(std::floor(clamp(box.left))), static_cast<int>(std::floor(clamp(box.bottom))),
            static_cast<int>(std::ceil(clamp(box.right))), static_cast<int>(std::ceil(clamp(box.top)))};
}

}  // namespace

bool CPathRip::IsOutsideClip(const CFX_PathData& path, const CFX_Matrix& matrix,
                             const CFX_GraphStateData* stroke) const {
    // The box grows by the stroke (joins and caps included) and by two
    // pixels for the edge smoothing; a hairline is a pixel wide.
    const CFX_FloatRect box = stroke ? path.GetBoundingBox(stroke->lineWidth, stroke->miterLimit)
                                     : path.GetBoundingBox();
    const CFX_FloatRect device = matrix.TransformRect(box);
    // An overflowed or NaN box proves nothing about where the path lies, so the path counts as
    // visible and is drawn.
    if (!std::isfinite(device.left) || !std::isfinite(device.right) || !std::isfinite(device.bottom) ||
        !std::isfinite(device.top))
        return false;
    const FX_RECT clip = m_device->GetClipBox();
    constexpr float kMargin = 2.0f;
    // The comparisons are strict, so a doubtful path is kept: with clip.left at 100, a right edge
    // at 97.5 is outside (99.5 < 100), one at 98 is not.
    return device.right + kMargin < static_cast<float>(clip.left) ||
           device.left - kMargin > static_cast<float>(clip.right) ||
           device.top + kMargin < static_cast<float>(clip.top) ||
           device.bottom - kMargin > static_cast<float>(clip.bottom);
}

bool CPathRip::CutToClip(const CFX_PathData& path, const CFX_Matrix& matrix, const CFX_GraphStateData& stroke,
                         CFX_PathData& out) const {
    const std::vector<CFX_PathData::Point>& points = path.GetPoints();
    // A curve's control points cannot be tested as segments, and a closing line has no point of
    // its own that the loop below would see.
    for (const CFX_PathData::Point& p : points)
        if (p.ClosesFigure() || (p.Type() != CFX_PathData::kMoveTo && p.Type() != CFX_PathData::kLineTo)) return false;
    // How far a segment's stroke reaches from it on the device: half the
    // width at the matrix's largest stretch, times the miter limit (a square
    // cap reaches √2), a pixel for a hairline, two for the smoothing.
    const float stretch = std::max(std::hypot(matrix.a, matrix.b), std::hypot(matrix.c, matrix.d));
    const float half = std::max(stroke.lineWidth * stretch * 0.5f, 1.0f);
    // A width of 1 at stretch 4 gives half = 2, and with a miter limit of 10 the reach is 22
    // pixels. The floor of 1.5 covers the square cap when the miter limit is smaller.
    const float reach = half * std::max(stroke.miterLimit, 1.5f) + 2.0f;
    const FX_RECT clip = m_device->GetClipBox();
    const float left = static_cast<float>(clip.left) - reach, right = static_cast<float>(clip.right) + reach;
    const float top = static_cast<float>(clip.top) - reach, bottom = static_cast<float>(clip.bottom) + reach;
    // One sum tests all four edges: an infinite edge makes it infinite, or NaN when opposite
    // infinities meet.
    if (!std::isfinite(left + right + top + bottom)) return false;
    out.Clear();
    out.Reserve(points.size());
    bool cut = false, open = false;
    size_t from = 0;
    CFX_PointF a;
    for (size_t i = 0; i < points.size(); ++i) {
        const CFX_PointF b = matrix.Transform({points[i].x, points[i].y});
        // The first point starts a figure whatever its type, since no earlier point exists to draw
        // a segment from.
        if (points[i].Type() == CFX_PathData::kMoveTo || i == 0) {
            from = i;
            a = b;
            open = false;
            continue;
        }
        // This tests the segment's bounding box, not the line itself. A diagonal passing near a
        // corner may be kept needlessly, but a segment crossing the widened clip is not lost.
        const bool reaches = std::max(a.x, b.x) >= left && std::min(a.x, b.x) <= right &&
                             std::max(a.y, b.y) >= top && std::min(a.y, b.y) <= bottom;
        if (reaches) {
            // A run of segments starts at a point outside the reach or at
            // its own start, so its new cap cannot show.
            if (!open) out.AppendPoint(points[from].x, points[from].y, CFX_PathData::kMoveTo);
            // The points go out in path space, not as the transformed b, because DrawPath applies
            // the matrix again.
            out.AppendPoint(points[i].x, points[i].y, CFX_PathData::kLineTo);
            open = true;
        } else {
            // Closing the run makes the next kept segment begin with its own move, so no line
            // bridges the gap left by the dropped ones.
            open = false;
            cut = true;
        }
        from = i;
        a = b;
    }
    return cut;
}

// The cast gives null for a null object or one of another class. Draw then does nothing, while
// DrawOverlayPath still works because it does not touch m_path.
CPathRip::CPathRip(RenderDevice* device, const RipOptions* options, const CFX_Matrix& matrix, CPage* page,
                   CGraphicObject* object)
    : CObjectRip(device, options, matrix, page, object), m_path(dynamic_cast<CPathObject*>(object)) {}

CFX_Matrix CPathRip::GetObjectMatrix() const {
    OfdMatrix ctm = m_path->GetCTM();
    OfdBox box = m_path->GetBoundary();
    // The Boundary origin can simply be added to e and f because it applies after the CTM: e = 5
    // with box.x = 20 gives 25. m_path must not be null here; DrawPlain checks it first.
    CFX_Matrix o(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e + box.x, ctm.f + box.y);
    o.Concat(m_matrix);
    return o;
}

int CPathRip::Draw(int alpha, const CFX_GraphStateData* graphState) {
    m_alpha = alpha;
    m_graphState = graphState;
    if (alpha <= 0 || !m_path || !m_device) return 0;
    // The charge comes before any drawing, so a refused path leaves no half-drawn result. This is
    // the one case that returns -1.
    if (const CFX_PathData* data = m_path->GetFXPathData();
        data && !ChargeRenderWork(kWorkPathPoints, data->GetPointCount()))
        return -1;
    auto objectAlpha = static_cast<uint8_t>(std::clamp(m_path->GetAlpha(), 0, 255));
    auto drawAlpha = static_cast<uint8_t>(std::min(alpha, 255));
    uint32_t fill = 0;
    if (m_path->IsFill()) {
        // A complex fill is painted at once and leaves fill at 0, so the later DrawPlain adds just
        // the stroke. A missing fill colour also leaves 0 and paints nothing, unlike a missing
        // stroke colour below.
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
        // Without a colour the stroke is black: the combined alpha is shifted into the top byte
        // and the colour bytes stay 0.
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
    // The inherited state is copied before GetGraphState puts the object's own values over it, so
    // the enclosing object's state stays unchanged for its other children.
    CFX_GraphStateData state = m_graphState ? *m_graphState : CFX_GraphStateData{};
    GetGraphState(m_path, nullptr, state);
    CFX_Matrix o = GetObjectMatrix();
    if (IsOutsideClip(*path, o, stroke != 0 ? &state : nullptr)) return true;
    // A long stroked line drawn into a small clip (a pencil stroke drawn
    // again where the eraser took points out): only its segments that can
    // reach into the clip are handed on.
    CFX_PathData cut;
    // A fill needs the whole outline, and a dash pattern would start afresh at each new subpath,
    // so both rule out cutting. Paths of up to 32 points are handed on whole. The cut path must
    // live until DrawPath returns, as path then points to it.
    if (fill == 0 && stroke != 0 && state.dashArray.empty() && path->GetPointCount() > 32 &&
        CutToClip(*path, o, state, cut))
        path = &cut;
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
    // Only the CTM is applied to the points; the Boundary origin goes into b instead, because the
    // stroke clip and its area are worked out in the Boundary's space.
    p.Transform(ctmMatrix);
    CFX_Matrix b = CFX_Matrix::Translation(box.x, box.y);
    b.Concat(m_matrix);
    bool pattern = color->GetColorKind() == kColorPattern;
    // The clip set below must end with this object, so each way out from here has to pass
    // RestoreState.
    m_device->SaveState();
    CFX_FloatRect area;
    bool haveArea = false;
    if (!p.IsEmpty()) {
        if (isFill) {
            m_device->SetClip_PathFill(p, &b, m_path->GetRule() == kRuleEvenOdd ? kFillAlternate : kFillWinding);
            area = p.GetBoundingBox();
        } else {
            CFX_GraphStateData state = m_graphState ? *m_graphState : CFX_GraphStateData{};
            // The points already carry the CTM, so the line width has to be brought into the same
            // space. The matrix is handed over for that, and the area uses TransformDistance
            // likewise.
            GetGraphState(m_path, &ctmMatrix, state);
            m_device->SetClip_PathStroke(p, &b, state);
            area = p.GetBoundingBox(TransformDistance(ctmMatrix, m_path->GetLineWidth(true)),
                                    m_path->GetMiterLimit(true));
        }
        // A shading is limited to the path's own device box. A pattern, or a path without points,
        // takes the whole Boundary further down.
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
    // Caps and joins outside 0 to 2 are not cast to the enums; the state's defaults stay.
    if (overlay->lineCap >= 0 && overlay->lineCap <= 2)
        state.lineCap = static_cast<CFX_GraphStateData::LineCap>(overlay->lineCap);
    if (overlay->lineJoin >= 0 && overlay->lineJoin <= 2)
        state.lineJoin = static_cast<CFX_GraphStateData::LineJoin>(overlay->lineJoin);
    state.miterLimit = overlay->miterLimit;
    state.dashArray = overlay->dashArray;
    state.dashPhase = overlay->dashPhase;
    // A negative phase is moved forward once by the first dash and gap: dashes 3 and 2 with phase
    // -1 give 4, the same place in that pattern.
    if (state.dashPhase < 0 && state.dashArray.size() >= 2) state.dashPhase += state.dashArray[0] + state.dashArray[1];
    CFX_Matrix m = overlay->matrix;
    // Concat appends, so a point goes from overlay space to page millimetres first and then to
    // pixels.
    m.Concat(m_matrix);
    int mode = overlay->fillRule == 1 ? kFillAlternate : kFillWinding;
    return m_device->DrawPath(overlay->path, &m, &state, overlay->fillColor, overlay->strokeColor, mode);
}

}  // namespace XK
