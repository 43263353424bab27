// PDF paths, shadings, colours, clips and line styles to OFD.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ofd/convert/CConvert_PDFToOFD.h"
#include "ofd/convert/PDFToOFD_p.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathPoint.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CShading.h"
#include "ofd/pdfext/CPDF_PathObject.h"
#include "ofd/pdfext/CPDF_ShadingObject.h"

namespace XK {
namespace {

// The library's path into OFD path data, each point mapped by the matrix;
// a close leads back to the start of its own subpath.
void FillPathData(CPathData* data, const CFX_PathData& path, const CFX_Matrix& m) {
    const auto& points = path.GetPoints();
    std::vector<CPathPoint> out;
    // The spare room is for closing points, which come on top of the input: a move and two lines,
    // the last one closing, give four points.
    out.reserve(points.size() + 8);
    CFX_PointF start{0, 0};
    bool open = false;
    // Closing adds a point at the subpath's start, and only while it is open, so two closes in a
    // row give one point. A line after a close opens the figure again from the same start.
    auto close = [&] {
        if (open) out.push_back({start.x, start.y, kPathClose});
        open = false;
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const CFX_PathData::Point& p = points[i];
        const CFX_PointF q = m.Transform(CFX_PointF{p.x, p.y});
        // Whatever its type, the first point becomes the path's start, so the data cannot begin
        // with a line or curve.
        if (p.Type() == CFX_PathData::kMoveTo || out.empty()) {
            start = q;
            out.push_back({q.x, q.y, out.empty() ? kPathStart : kPathMoveTo});
            open = true;
        } else if (p.Type() == CFX_PathData::kBezierTo && i + 2 < points.size()) {
            // A curve takes three input points at once. One with fewer than three points left
            // falls through to the line case, which keeps these reads inside the array.
            const CFX_PointF c2 = m.Transform(CFX_PointF{points[i + 1].x, points[i + 1].y});
            const CFX_PointF end = m.Transform(CFX_PointF{points[i + 2].x, points[i + 2].y});
            out.push_back({q.x, q.y, kPathBezierTo});
            out.push_back({c2.x, c2.y, kPathContinuation});
            out.push_back({end.x, end.y, kPathContinuation});
            open = true;
            i += 2;
            // After the skip, i stands on the curve's end point, the one whose close flag counts
            // here.
            if (points[i].ClosesFigure()) close();
            continue;
        } else {
            out.push_back({q.x, q.y, kPathLineTo});
            open = true;
        }
        if (p.ClosesFigure()) close();
    }
    data->AppendPoints(out);
}

// Cut, not rounded, then held in range: 0.5 gives 127 and 1.2 gives 255.
int AlphaOf(float alpha) { return std::clamp(static_cast<int>(alpha * 255.0f), 0, 255); }

}  // namespace

// The colour space is made at first use and shared by all plain colours and gradient stops. An id
// of 0 means not made yet, so a failed attempt is repeated at the next call.
uint32_t CConvert_PDFToOFD::RgbColorSpace() {
    if (m_rgbSpace) return m_rgbSpace;
    CResources* resources = m_document->GetResources();
    auto* space = resources ? dynamic_cast<CColorSpace*>(resources->NewResource(kResourceColorSpace)) : nullptr;
    if (!space) return 0;
    space->SetType(2);
    space->SetBitsPerComponent(8);
    m_rgbSpace = space->GetID();
    return m_rgbSpace;
}

// Null is accepted, so callers can pass the result of a Create call unchecked. Without a colour
// space the RGB values are still written.
void CConvert_PDFToOFD::SetPlainColor(CColor* color, uint32_t rgb, int alpha) {
    if (!color) return;
    if (const uint32_t space = RgbColorSpace()) color->SetColorSpace(space);
    // The stored value has red in the low byte.
    color->SetRGB(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
    // Negative values are raised to 0 before the cast, since -1 as a byte would turn into 255,
    // fully opaque. The text converter passes alphas that have not been clamped.
    if (alpha < 255) color->SetAlpha(static_cast<uint8_t>(std::max(0, alpha)));
}

// A null colour fails the cast and is refused along with shadings that are not simple or have no
// stops. All these checks come before the first write to the colour.
bool CConvert_PDFToOFD::SetShadingColor(CColor* color, const CPDF_ShadingInfo& shading, const CFX_Matrix& toObject) {
    auto* gradient = dynamic_cast<CShading*>(color);
    if (!gradient || !shading.simple || shading.stops.empty()) return false;
    // The geometry comes from the coordinates through the shading's matrix;
    // the Domain only placed the colour samples along the axis.
    const CFX_Matrix place = CFX_Matrix::Concat(shading.matrix, toObject);
    const CFX_PointF start = place.Transform(CFX_PointF{shading.x0, shading.y0});
    const CFX_PointF end = place.Transform(CFX_PointF{shading.x1, shading.y1});
    gradient->SetStartPoint(start.x, start.y);
    gradient->SetEndPoint(end.x, end.y);
    // Bit 0 extends the gradient before its start and bit 1 past its end, so 3 means both.
    gradient->SetExtend((shading.extendStart ? 1 : 0) | (shading.extendEnd ? 2 : 0));
    if (auto* radial = dynamic_cast<CRadiaShading*>(gradient)) {
        // A radius is a single number, so it is scaled by the mean of the two axes: a matrix
        // scaling by 2 and 4 gives 3, and a radius of 10 becomes 30.
        const float unit = MatrixUnit(place);
        radial->SetStartRadius(shading.r0 * unit);
        radial->SetEndRadius(shading.r1 * unit);
    }
    for (const auto& [position, rgb] : shading.stops) {
        CColor* stop = gradient->InsertSegment(kColorPlain, position, -1);
        if (!stop) continue;
        if (const uint32_t space = RgbColorSpace()) stop->SetColorSpace(space);
        // Stops hold red in the high byte, the reverse of the colours SetPlainColor takes: here
        // 0xFF0000 is red, there it is blue.
        stop->SetRGB(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                     static_cast<int>(rgb & 0xFF));
    }
    return true;
}

// A pattern can be written only as a simple shading with stops; any other needs a picture. Only
// the sides really painted count, so a stroke pattern on a path that is only filled is ignored.
// Callers ask this before they write to the output object.
bool CConvert_PDFToOFD::NeedsPicture(const CPDF_PageObject& object, bool fill, bool stroke) const {
    auto cannot = [](bool pattern, const std::shared_ptr<const CPDF_ShadingInfo>& shading) {
        return pattern && !(shading && shading->simple && !shading->stops.empty());
    };
    return (fill && cannot(object.m_bFillPattern, object.m_pFillShading)) ||
           (stroke && cannot(object.m_bStrokePattern, object.m_pStrokeShading));
}

// The unit turns lengths of the graphics state into the object's own. ConvertPath passes 1 because
// its CTM already carries the scale, while text passes a computed factor. An object without a
// graphics state gets the defaults.
void CConvert_PDFToOFD::ApplyLineStyle(const CPDF_PageObject& object, CGraphicUnit* out, float unit) {
    const CFX_GraphStateData* graph = object.m_GraphState.GetObject();
    const CFX_GraphStateData defaults;
    if (!graph) graph = &defaults;
    // Width 0, the thinnest line, keeps OFD's default; any other width is
    // written in the object's units.
    if (graph->lineWidth > 0) out->SetLineWidth(graph->lineWidth * unit);
    if (graph->lineCap != CFX_GraphStateData::kLineCapButt) out->SetCap(graph->lineCap);
    if (graph->lineJoin != CFX_GraphStateData::kLineJoinMiter) out->SetJoin(graph->lineJoin);
    if (graph->miterLimit != 10.0f) out->SetMiterLimit(graph->miterLimit);
    if (!graph->dashArray.empty()) {
        out->SetDashOffset(graph->dashPhase * unit);
        std::vector<float> pattern;
        const size_t count = graph->dashArray.size();
        // Rounding up gives an unpaired last dash a pair of its own, so the written pattern always
        // has an even number of entries.
        const size_t pairs = (count + 1) / 2;
        for (size_t k = 0; k < pairs; ++k) {
            float dash = graph->dashArray[2 * k];
            // A dash of no length is drawn as 0.1, before scaling, so that dots stay visible: [0
            // 4] with unit 1 becomes 0.1 and 4.
            if (dash <= 0.000001f) dash = 0.1f;
            float gap = 2 * k + 1 < count ? graph->dashArray[2 * k + 1] : graph->dashArray[count == 1 ? 0 : 2 * k];
            // The unpaired dash gets a gap of its own length: [3] becomes 3 on, 3 off.
            if (count % 2 == 1 && 2 * k + 1 >= count) gap = dash;
            if (gap < 0) gap = 0;
            pattern.push_back(dash * unit);
            pattern.push_back(gap * unit);
        }
        out->SetDashPattern(pattern);
    }
}

// Reads the boundary back from the output object, so SetBoundary must have been called first. With
// no clip paths, no clip list is created.
void CConvert_PDFToOFD::ApplyClip(const CPDF_PageObject& object, CGraphicUnit* out, const CFX_Matrix& m) {
    const CPDF_ClipPath& clip = object.m_ClipPath;
    if (!out || clip.GetPathCount() == 0) return;
    const OfdBox boundary = out->GetBoundary();
    CClips* clips = out->GetClips() ? out->GetClips() : out->CreateClips();
    if (!clips) return;
    // The areas are already in boundary space, so the object's CTM must not be applied to them a
    // second time.
    clips->SetTransFlag(false);
    // Clip areas lie in the object's boundary space (millimetres from the
    // Boundary's origin).
    const CFX_Matrix toBoundary = CFX_Matrix::Concat(m, CFX_Matrix::Translation(-boundary.x, -boundary.y));
    for (size_t i = 0; i < clip.GetPathCount(); ++i) {
        // Works on a copy, since the mapping changes the points and the page object must keep its
        // own.
        CFX_PathData mapped = clip.GetPath(i);
        mapped.Transform(toBoundary);
        CFX_FloatRect box = mapped.GetBoundingBox();
        if (mapped.IsEmpty()) continue;
        // A degenerate clip still clips everything away.
        if (!(box.Width() > 0)) box.right = box.left + 0.001f;
        if (!(box.Height() > 0)) box.top = box.bottom + 0.001f;
        // Every path gets a CClip of its own, because separate clips intersect, as successive PDF
        // clips do, while areas within one clip add up.
        CClip* item = clips->InsertClip(-1);
        CClipArea* area = item ? item->InsertArea(-1) : nullptr;
        CPathObject* path = area ? area->NewPath() : nullptr;
        if (!path) continue;
        path->SetBoundary(OfdBox{box.left, box.bottom, box.Width(), box.Height()});
        CPathData* data = CPathData::Create();
        // Points are stored relative to the path's own Boundary: with a box corner at (10, 25),
        // the point (12, 30) is written as (2, 5).
        FillPathData(data, mapped, CFX_Matrix::Translation(-box.left, -box.bottom));
        path->SetPathData(data);
        path->SetFill(true);
        path->SetStroke(false);
        path->SetRule(clip.GetClipType(i) == CPDF_ClipPath::kEvenOdd ? kRuleEvenOdd : kRuleNonZero);
    }
}

// False comes only from NeedsPicture and leaves out untouched for a picture instead. True includes
// a path whose boundary is unusable, which is then left without data.
bool CConvert_PDFToOFD::ConvertPath(const CPDF_PathObject& path, CPathObject* out, const CFX_Matrix& m) {
    const bool fill = path.m_FillType != CPDF_PathObject::kFillNone;
    if (NeedsPicture(path, fill, path.m_bStroke)) return false;
    const OfdBox boundary = MappedBoundary(path.GetRect(), m);
    if (!IsUsableBox(boundary)) return true;  // nothing of it shows
    out->SetBoundary(boundary);
    const CFX_Matrix ctm =
        CFX_Matrix::Concat(CFX_Matrix::Concat(path.m_Matrix, m), CFX_Matrix::Translation(-boundary.x, -boundary.y));
    // The path's matrix, then m, then the shift to the Boundary's origin: with the origin at (20,
    // 30), a point that m brings to (25, 32) ends at (5, 2).
    out->SetCTM(ToOfdMatrix(ctm));
    CPathData* data = CPathData::Create();
    // The points stay in the path's own coordinates because the CTM does all the mapping; mapping
    // them here as well would apply it twice.
    FillPathData(data, path.m_Path, CFX_Matrix());
    out->SetPathData(data);
    out->SetFill(fill);
    out->SetStroke(path.m_bStroke);
    out->SetRule(path.m_FillType == CPDF_PathObject::kFillEvenOdd ? kRuleEvenOdd : kRuleNonZero);

    const CPDF_ColorState::Data* colors = path.m_ColorState.GetObject();
    const CPDF_GeneralState::Data* general = path.m_GeneralState.GetObject();
    const int fillAlpha = general ? AlphaOf(general->fillAlpha) : 255;
    const int strokeAlpha = general ? AlphaOf(general->strokeAlpha) : 255;
    // Gradient points lie in the Boundary's space (the reader draws them
    // there, beside the object's CTM).
    const CFX_Matrix holderToBoundary = CFX_Matrix::Concat(m, CFX_Matrix::Translation(-boundary.x, -boundary.y));
    // A plain fill is written even when it is opaque black, because a path with no fill colour in
    // OFD is not painted black by default.
    if (fill && colors) {
        if (path.m_bFillPattern && path.m_pFillShading)
            SetShadingColor(out->CreateFillColor(path.m_pFillShading->type == 3 ? kColorRadial : kColorAxial),
                            *path.m_pFillShading, holderToBoundary);
        else
            SetPlainColor(out->CreateFillColor(kColorPlain), colors->fillRGB, fillAlpha);
    }
    // Opaque black is the default for strokes and is left out. Black with an alpha of 128 is
    // written, as the alpha would otherwise be lost.
    if (path.m_bStroke && colors) {
        if (path.m_bStrokePattern && path.m_pStrokeShading)
            SetShadingColor(out->CreateStrokeColor(path.m_pStrokeShading->type == 3 ? kColorRadial : kColorAxial),
                            *path.m_pStrokeShading, holderToBoundary);
        else if (!(colors->strokeRGB == 0 && strokeAlpha >= 255))
            SetPlainColor(out->CreateStrokeColor(kColorPlain), colors->strokeRGB, strokeAlpha);
    }
    ApplyLineStyle(path, out, 1.0f);
    ApplyClip(path, out, m);
    return true;
}

// A shading has no outline of its own here, so it becomes a filled rectangle covering its
// boundary, with the gradient as fill colour.
bool CConvert_PDFToOFD::ConvertShading(const CPDF_ShadingObject& shading, CPathObject* out, const CFX_Matrix& m) {
    if (!shading.m_pInfo || !shading.m_pInfo->simple || shading.m_pInfo->stops.empty()) return false;
    const OfdBox boundary = MappedBoundary(shading.GetRect(), m);
    if (!IsUsableBox(boundary)) return true;
    out->SetBoundary(boundary);
    CPathData* data = CPathData::Create();
    // No CTM is set, so the corners are given directly in boundary space, from (0, 0) to the
    // boundary's width and height.
    data->StartAt(0, 0);
    data->LineTo(0, boundary.height);
    data->LineTo(boundary.width, boundary.height);
    data->LineTo(boundary.width, 0);
    data->ClosePath();
    out->SetPathData(data);
    out->SetFill(true);
    out->SetStroke(false);
    const CFX_Matrix toBoundary = CFX_Matrix::Concat(m, CFX_Matrix::Translation(-boundary.x, -boundary.y));
    if (!SetShadingColor(out->CreateFillColor(shading.m_pInfo->type == 3 ? kColorRadial : kColorAxial),
                         *shading.m_pInfo, toBoundary))
        return false;
    const CPDF_GeneralState::Data* general = shading.m_GeneralState.GetObject();
    // SetShadingColor takes no alpha, so it goes on the whole object: 0.5 is written as 127, and
    // full opacity is not written.
    if (general && general->fillAlpha < 1.0f) out->SetAlpha(AlphaOf(general->fillAlpha));
    ApplyClip(shading, out, m);
    return true;
}

}  // namespace XK
