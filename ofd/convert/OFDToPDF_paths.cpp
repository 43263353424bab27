// Paths and the graphic prologue every drawn object shares: clips, colours
// with their alphas, the object's matrix, the line style and the extra
// graphics state.
#include <algorithm>

#include "ofd/convert/CConvert_OFDToPDF.h"
#include "ofd/convert/OFDToPDF_p.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CFX_PathClipper.h"
#include "ofd/pdfext/CPDF_ContentWriter.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/render/CTextRip.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RipClip.h"
#include "ofd/render/RipStyle.h"

namespace XK {

using namespace ofdtopdf;

namespace ofdtopdf {

void WritePath(std::string& out, const CFX_PathData& path, const CFX_Matrix* matrix) {
    const std::vector<CFX_PathData::Point>& points = path.GetPoints();
    // Without a matrix the points go out as they are, which suits callers that have already
    // written the matrix as "cm".
    auto mapped = [&](size_t i) {
        CFX_PointF p{points[i].x, points[i].y};
        return matrix ? matrix->Transform(p) : p;
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const CFX_PathData::Point& point = points[i];
        const CFX_PointF p = mapped(i);
        switch (point.Type()) {
            case CFX_PathData::kMoveTo:
                Numbers(out, {p.x, p.y});
                out += " m\n";
                break;
            case CFX_PathData::kLineTo:
                Numbers(out, {p.x, p.y});
                out += point.ClosesFigure() ? " l h\n" : " l\n";
                break;
            case CFX_PathData::kBezierTo: {
                // A curve takes three points in a row, two control points and the end point.
                // Without this test a list that breaks off inside a curve would be read past its
                // end; segments written before it are kept.
                if (i + 2 >= points.size()) return;  // a curve cut short ends the path
                const CFX_PointF p1 = mapped(i + 1), p2 = mapped(i + 2);
                Numbers(out, {p.x, p.y, p1.x, p1.y, p2.x, p2.y});
                // The closing mark is read from the end point of the curve, the last of the three.
                out += points[i + 2].ClosesFigure() ? " c h\n" : " c\n";
                // Together with the loop's own step this passes the whole curve: one starting at
                // point 1 uses 1, 2 and 3, and the loop goes on at 4.
                i += 2;
                break;
            }
            default: break;
        }
    }
}

void WriteLineStyle(std::string& out, const CFX_GraphStateData& style) {
    // The width goes out even when it equals PDF's default of 1; the other parameters rely on the
    // defaults still being in force in the stream.
    Number(out, style.lineWidth);
    out += " w ";
    if (style.lineCap != 0) {
        AppendPdfInteger(out, style.lineCap);
        out += " J ";
    }
    if (style.lineJoin != 0) {
        AppendPdfInteger(out, style.lineJoin);
        out += " j ";
    }
    if (style.miterLimit != 10.0f) {
        Number(out, style.miterLimit);
        out += " M ";
    }
    // The phase goes out with the pattern, so without a dash array it has no effect.
    if (!style.dashArray.empty()) {
        out += "[ ";
        for (float v : style.dashArray) {
            Number(out, v);
            out += ' ';
        }
        out += "] ";
        Number(out, style.dashPhase);
        out += " d ";
    }
}

}  // namespace ofdtopdf

namespace {

// The ARGB of a plain colour of the object (the colour's own alpha, else the
// object's, scaled by the inherited alpha); without a colour black at that
// alpha when blackDefault, else 0.
uint32_t PlainArgb(CColor* color, const CGraphicUnit& unit, uint8_t inherited, bool blackDefault) {
    const auto objectAlpha = static_cast<uint8_t>(std::clamp(unit.GetAlpha(), 0, 255));
    return GetEffectiveARGB(color, objectAlpha, inherited, blackDefault, nullptr, 0);
}

void WriteRgb(std::string& out, uint32_t argb, const char* op) {
    // Each byte becomes a value from 0 to 1: 0xFF8000 gives 1, about 0.502 and 0. The alpha byte
    // is ignored here; WriteColours turns it into a graphics state.
    Numbers(out, {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(argb & 0xFF) / 255.0f});
    out += op;
}

}  // namespace

void CConvert_OFDToPDF::DrawPath(const DrawContext& context, std::string& buffer) {
    auto* path = static_cast<CPathObject*>(context.object);
    uint32_t fill = 0, stroke = 0;
    if (path->IsFill()) {
        // A fill without a colour paints nothing, whereas a stroke without one is black, as the
        // last arguments of the two PlainArgb calls say.
        if (CColor* color = path->GetFillColor(true)) {
            if (!color->IsPlain()) {
                DrawAsPicture(context, buffer);
                return;
            }
            fill = PlainArgb(color, *path, context.alpha, false);
        }
    }
    if (path->IsStroke()) {
        CColor* color = path->GetStrokeColor(true);
        // The picture shows the whole object, so a fill colour found above is dropped here; no
        // operator has been written yet.
        if (color && !color->IsPlain()) {
            DrawAsPicture(context, buffer);
            return;
        }
        stroke = PlainArgb(color, *path, context.alpha, true);
    }
    // A colour drawn fully transparent paints nothing, as on the screen.
    if ((fill >> 24) == 0) fill = 0;
    // From here on 0 means "not painted" and nonzero means visible, so plain truth tests suffice:
    // opaque black is 0xFF000000, while transparent red, 0x00FF0000, has become 0.
    if ((stroke >> 24) == 0) stroke = 0;
    if (fill == 0 && stroke == 0) return;
    const CFX_PathData* data = path->GetFXPathData();
    // The work budget is charged before "q" is written, so a refusal leaves the buffer balanced.
    if (data && !ChargeRenderWork(kWorkPathPoints, data->GetPointCount())) return;
    buffer += "q ";
    BeginGraphic(context, fill, stroke, true, buffer);
    if (data) WritePath(buffer, *data, nullptr);
    const bool evenOdd = path->GetRule() == kRuleEvenOdd;
    // The rule matters to the fill alone, so a path that is just stroked needs one operator.
    if (fill && stroke)
        buffer += evenOdd ? "B* " : "B ";
    else if (fill)
        buffer += evenOdd ? "f* " : "f ";
    else
        buffer += "S ";
    buffer += "Q\n";
}

// Writes what precedes the path or text of an object; the caller must open "q" before and close it
// with "Q" after, as clips, colours and matrix would otherwise leak into the next object.
void CConvert_OFDToPDF::BeginGraphic(const DrawContext& context, uint32_t fill, uint32_t stroke, bool pathFlag,
                                     std::string& buffer) {
    auto* unit = static_cast<CGraphicUnit*>(context.object);
    // Clips come before the object's "cm" because they are already expressed in the target's
    // space.
    WriteClips(context, buffer);
    const CFX_Matrix objectMatrix = ObjectMatrix(*unit, context.parent);
    WriteColours(context.target, fill, stroke, pathFlag, buffer);
    if (pathFlag) WriteMatrix(buffer, objectMatrix);
    // The inherited style is the starting point that GetGraphState receives with the object. With
    // pathFlag the matrix is already in the stream; without it none was written, so GetGraphState
    // gets it instead.
    CFX_GraphStateData style = context.lineStyle ? *context.lineStyle : CFX_GraphStateData{};
    GetGraphState(unit, pathFlag ? nullptr : &objectMatrix, style);
    WriteLineStyle(buffer, style);
    WriteGraphicsState(context.target, context.extraState, buffer);
}

void CConvert_OFDToPDF::WriteColours(CPDF_Dictionary target, uint32_t fill, uint32_t stroke, bool pathFlag,
                                     std::string& buffer) {
    // One state carries both alphas, and none is written when both colours are opaque. An alpha
    // byte of 128 becomes 128 / 255, about 0.502.
    std::optional<CPDF_GeneralState> alphas;
    if (fill) {
        WriteRgb(buffer, fill, " rg\n");
        if ((fill >> 24) < 255) {
            alphas.emplace();
            alphas->SetFillAlpha(static_cast<float>(fill >> 24) / 255.0f);
        }
    }
    if (stroke) {
        WriteRgb(buffer, stroke, " RG\n");
        if ((stroke >> 24) < 255) {
            if (!alphas) alphas.emplace();
            alphas->SetStrokeAlpha(static_cast<float>(stroke >> 24) / 255.0f);
        }
    }
    if (alphas) WriteGraphicsState(target, alphas, buffer);
    if (!pathFlag) {
        // These are PDF's text rendering modes: 0 fill, 1 stroke, 2 both, 3 invisible. Mode 0 is
        // the default and is not written, so this relies on no other mode being in force.
        int mode = fill ? 0 : 3;
        if (stroke) mode = fill ? 2 : 1;
        if (mode > 0) {
            AppendPdfInteger(buffer, mode);
            buffer += " Tr ";
        }
    }
}

void CConvert_OFDToPDF::WriteGraphicsState(CPDF_Dictionary target, const std::optional<CPDF_GeneralState>& state,
                                           std::string& buffer) {
    if (!state || !state->HasRef()) return;
    const CPDF_GeneralState::Data* data = state->GetObject();
    // Equal states share one dictionary in the document and one name in
    // each resource dictionary.
    std::string key = data->blendMode;
    // The key holds blend mode and both alphas, joined by slashes. A further property in the state
    // would have to be added here, or unequal states would share a dictionary.
    key += '/';
    key += PdfNumberText(data->fillAlpha);
    key += '/';
    key += PdfNumberText(data->strokeAlpha);
    uint32_t number = 0;
    if (auto it = m_extGStates.find(key); it != m_extGStates.end()) {
        number = it->second;
    } else {
        CPDF_ContentWriter writer;
        CPDF_Dictionary dict = writer.BuildExtGState(m_pdf.get(), *state);
        if (dict) number = m_pdf->AddIndirectObject(dict);
        // A failed build is stored as 0 too, so it is not tried again and the state is skipped
        // from then on.
        m_extGStates[key] = number;
    }
    if (number == 0) return;
    std::string name;
    // The document-wide number may already have a name in this target; reusing it avoids a second
    // entry for the same object.
    if (CPDF_Dictionary resources = target.GetDictFor("Resources"))
        if (CPDF_Dictionary states = resources.GetDictFor("ExtGState"))
            for (const std::string& existing : states.GetKeys())
                if (states.GetObjectFor(existing).GetObjNum() == number) {
                    name = existing;
                    break;
                }
    if (name.empty()) name = AddNamedResource(target, number, "ExtGState");
    if (name.empty()) return;
    buffer += "/" + name + " gs ";
}

void CConvert_OFDToPDF::WriteClips(const DrawContext& context, std::string& buffer) {
    auto* unit = dynamic_cast<CGraphicUnit*>(context.object);
    if (!unit) return;
    const OfdBox boundary = unit->GetBoundary();
    // When the Boundary lies outside the visible part, the intersection has no area and the clip
    // hides the object.
    const CFX_RectF box = Intersect(context.parent.TransformRect(ToRect(boundary)), context.visible);
    WriteRect(buffer, box);
    buffer += "W n\n";
    CClips* clips = unit->GetClips();
    if (!clips || clips->GetClipCount() == 0) return;
    // The clip's space reaches the target through the object's CTM, if the flag asks for it, then
    // the Boundary origin, then the parent. The order matters, as each step works in the space the
    // one before leads to.
    CFX_Matrix clipMatrix = clips->GetTransFlag() ? ToMatrix(unit->GetCTM()) : CFX_Matrix();
    clipMatrix.Concat(CFX_Matrix::Translation(boundary.x, boundary.y));
    clipMatrix.Concat(context.parent);

    // Successive "W" operators intersect, so an object shows where all of its applied clips
    // overlap, while the areas inside one clip are united.
    for (int c = 0; c < clips->GetClipCount(); ++c) {
        CClip* clip = clips->GetClip(c);
        if (!clip) continue;
        // One filled path area without a matrix of its own is written as it
        // stands; everything else goes through the
        // polygon clipper, whose union of the areas is the clip.
        bool simple = clip->GetAreaCount() == 1;
        if (simple) {
            CClipArea* area = clip->GetArea(0);
            CPathObject* path = area ? area->GetPath() : nullptr;
            simple = path && !area->GetText() && ToMatrix(area->GetCTM()).IsIdentity() && path->IsFill();
        }
        if (simple) {
            CClipArea* area = clip->GetArea(0);
            CPathObject* path = area->GetPath();
            const OfdBox pathBox = path->GetBoundary();
            // A clip path without a usable Boundary is passed over and sets no limit.
            if (!path->HasAttribute(kAttrBoundary) || !(pathBox.width > 0) || !(pathBox.height > 0)) continue;
            CFX_Matrix pathMatrix = ToMatrix(path->GetCTM());
            pathMatrix.Concat(CFX_Matrix::Translation(pathBox.x, pathBox.y));
            pathMatrix.Concat(clipMatrix);
            // The path's Boundary limits the clip as well as its outline, so two clips are
            // written; with an empty outline the Boundary alone remains.
            WriteRect(buffer, clipMatrix.TransformRect(ToRect(pathBox)));
            buffer += "W n\n";
            if (const CFX_PathData* data = path->GetFXPathData(); data && !data->IsEmpty()) {
                WritePath(buffer, *data, &pathMatrix);
                buffer += path->GetRule() == kRuleEvenOdd ? "W* n\n" : "W n\n";
            }
            continue;
        }
        CFX_PathClipper clipper(3);
        const bool apply = AddClipAreas(
            clip, clipMatrix,
            [&](CTextObject* text, const CFX_Matrix& m, CFX_PathData& out) {
                return CTextRip(nullptr, nullptr, context.parent, m_currentPage, text).BuildTextOutline(nullptr, &m, out);
            },
            clipper);
        // No applicable area means that the clip is ignored, which differs from the empty result
        // below, where nothing may show.
        if (!apply) continue;
        CFX_PathData result;
        clipper.GetResult(result);
        if (result.IsEmpty()) {
            // An empty path would leave the clip as it was; a rectangle without area makes it hide
            // everything.
            buffer += "0 0 0 0 re\nW n\n";
            continue;
        }
        // No matrix is passed, because clipMatrix was already given to AddClipAreas.
        WritePath(buffer, result, nullptr);
        buffer += "W n\n";
    }
}

}  // namespace XK
