// The makers of paths, images, composite objects and page blocks, and the
// drawing state and clips every maker applies.
#include <algorithm>
#include <cmath>
#include <map>

#include "ofd/convert/CPDFMaker.h"
#include "ofd/convert/OFDToPDF_p.h"
#include "ofd/convert/PDFMaker_doc.h"
#include "ofd/convert/PDFMaker_p.h"
#include "ofd/page/CBorder.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CCompositeObject.h"
#include "ofd/page/CCompositeUnit.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_PathClipper.h"
#include "ofd/pdfext/CPDF_Color.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Form.h"
#include "ofd/pdfext/CPDF_FormObject.h"
#include "ofd/pdfext/CPDF_Image.h"
#include "ofd/pdfext/CPDF_ImageObject.h"
#include "ofd/pdfext/CPDF_PathObject.h"
#include "ofd/render/CTextRip.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RipClip.h"
#include "ofd/render/RipContent_p.h"
#include "ofd/render/RipStyle.h"

namespace XK {

using namespace ofdtopdf;

namespace {

// Clamping comes before the narrowing cast, since a bare cast to uint8_t would wrap: 300 would
// become 44 and -1 would become 255, but here they give 255 and 0.
uint8_t ObjectAlpha(const CGraphicUnit& unit) { return static_cast<uint8_t>(std::clamp(unit.GetAlpha(), 0, 255)); }

// The alpha byte is dropped, so callers must carry it apart, through SetFillAlpha or
// SetStrokeAlpha. For example 0x80FF0000 gives (1, 0, 0) and its 0x80 is lost here.
CPDF_Color RgbColor(uint32_t argb) {
    return CPDF_Color(CPDF_Color::kDeviceRGB,
                      {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                       static_cast<float>(argb & 0xFF) / 255.0f});
}

// Turns the corner-and-size form into four edges. Callers pass rectangles already mapped into the
// space of the holder, not OFD millimetres.
CFX_FloatRect BoundsOf(const CFX_RectF& r) { return {r.left, r.top, r.right(), r.bottom()}; }

// The object drawn by the reader into a picture that fills its Boundary.
void PlacePicture(CPDFMaker& maker, CPDF_PageObjectHolder& holder, CGraphicObject* object,
                  const CFX_Matrix& pageMatrix, uint8_t alpha) {
    // The static cast relies on MakeObject, which has already confirmed by dynamic_cast that the
    // object is a CGraphicUnit.
    auto* unit = static_cast<CGraphicUnit*>(object);
    std::unique_ptr<CFX_DIBitmap> bitmap = maker.RenderObjectBitmap(object);
    // Both failure exits stand before PushGraphicState, so leaving early cannot unbalance the
    // state stack. The object is then left out.
    if (!bitmap) return;
    std::shared_ptr<CPDF_Image> image = maker.ImageOfBitmap(*bitmap, false);
    if (!image) return;
    const OfdBox b = unit->GetBoundary();
    maker.PushGraphicState();
    auto placed = std::make_unique<CPDF_ImageObject>();
    placed->m_pImage = image;
    // The unit square onto the Boundary, its first row at the top.
    placed->m_Matrix = CFX_Matrix(b.width, 0, 0, -b.height, b.x, b.y + b.height);
    // Traced for a Boundary at (10, 20) of 30 by 40: the unit square's (0, 1), where the first row
    // lies, goes to (10, 20), and (0, 0) goes to (10, 60), which is lower on a page whose y runs
    // down. Only then does the page matrix map millimetres to points.
    placed->m_Matrix.Concat(pageMatrix);
    placed->SetRect(BoundsOf(pageMatrix.TransformRect(ToRect(b))));
    // Only the enclosing alpha is set here; the object's own alpha is not multiplied in as
    // CImageMaker::Make does.
    if (alpha != 255) maker.State().general.SetFillAlpha(static_cast<float>(alpha) / 255.0f);
    // The image object takes its state here, so this must follow every change to maker.State() and
    // come before PopGraphicState discards those changes.
    maker.ApplyGraphicState(*placed, true, false, true);
    holder.AppendPageObject(std::move(placed));
    maker.PopGraphicState();
    AttachObjectActions(maker, *unit, pageMatrix);
}

}  // namespace

// Attaches the object's actions as a Screen annotation over its Boundary,
// when the maker writes in the page's own space (an object inside a
// composite unit or an annotation's appearance has no place on the page
// that PDF could name).
void AttachObjectActions(CPDFMaker& maker, const CGraphicUnit& unit, const CFX_Matrix& pageMatrix) {
    CActions* actions = unit.GetActions();
    // One failing test is enough to drop the actions. The matrix comparison is exact, so a maker
    // has to hand down the page matrix unchanged for its objects to keep their actions;
    // MakeBlockForm hands down the form's box matrix instead.
    if (!actions || actions->GetCount() == 0 || !maker.ObjectActionsAllowed() || !(pageMatrix == maker.GetPageMatrix()))
        return;
    maker.DocumentParts().AttachActions(actions, pageMatrix.TransformRect(ToRect(unit.GetBoundary())));
}

// Maps object coordinates to the holder's space in the order CTM, Boundary offset, page matrix.
// Adding the offset to e and f equals a translation after the CTM: with a CTM that scales by 2 and
// a Boundary at (10, 20), the object point (3, 4) becomes (16, 28) before the page matrix applies.
CFX_Matrix ObjectMatrixOf(const CGraphicUnit& unit, const CFX_Matrix& pageMatrix) {
    const OfdMatrix ctm = unit.GetCTM();
    const OfdBox box = unit.GetBoundary();
    CFX_Matrix m(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e + box.x, ctm.f + box.y);
    m.Concat(pageMatrix);
    return m;
}

// Returns null for a null object and for a kind without a maker, so callers must test the result.
// The enclosing alpha is not passed here; it has to be set with SetAlpha before Make.
std::unique_ptr<CGObjectMaker> CreateObjectMaker(CPDFMaker& maker, CGraphicObject* object) {
    if (!object) return nullptr;
    switch (object->GetObjectKind()) {
        case kObjectText: return std::make_unique<CTextMaker>(maker, object);
        case kObjectPath: return std::make_unique<CPathMaker>(maker, object);
        case kObjectImage: return std::make_unique<CImageMaker>(maker, object);
        case kObjectComposite: return std::make_unique<CCompositeMaker>(maker, object);
        case kObjectPageBlock: return std::make_unique<CBlockMaker>(maker, object);
        default: return nullptr;
    }
}

// The entry point for every object of a block, and recursive: CBlockMaker calls it for each child,
// and a composite object comes back to it through MakeBlockForm. Anything that cannot or must not
// be drawn is left out without an error to the caller.
void MakeObject(CPDFMaker& maker, CPDF_PageObjectHolder& holder, CGraphicObject* object, const CFX_Matrix& pageMatrix,
                uint8_t alpha) {
    // The work charge stands last, so a null object or a page already turned into a picture costs
    // nothing from the budget.
    if (!object || maker.PageIsWholePicture() || !ChargeRenderWork(kWorkObjects, 1)) return;
    const int kind = object->GetObjectKind();
    // Page blocks skip this branch: they get no visibility, area or raster test of their own, and
    // their children are tested one by one when they come through here.
    if (kind == kObjectText || kind == kObjectPath || kind == kObjectImage || kind == kObjectComposite) {
        auto* unit = dynamic_cast<CGraphicUnit*>(object);
        if (!unit || !unit->IsVisible()) return;
        // Every object is clipped to its Boundary: one without area shows
        // nothing, and its text would read where nothing is seen.
        const bool shows = HasArea(pageMatrix.TransformRect(ToRect(unit->GetBoundary())));
        if (maker.NeedsRaster(object)) {
            // CountPicture stands first and is therefore called even for an object without area;
            // swapping the two tests would change what is counted.
            if (!maker.CountPicture() || !shows) return;
            PlacePicture(maker, holder, object, pageMatrix, alpha);
            if (kind == kObjectText) {
                // The picture's text, unseen over it, still reads.
                CTextMaker text(maker, object);
                text.SetInvisible(true);
                text.SetAlpha(alpha);
                text.Make(holder, pageMatrix);
            }
            // Without this return the object would be drawn a second time by its normal maker, on
            // top of its picture.
            return;
        }
        if (!shows) return;
    }
    std::unique_ptr<CGObjectMaker> made = CreateObjectMaker(maker, object);
    if (!made) return;
    made->SetAlpha(alpha);
    made->Make(holder, pageMatrix);
}

// ---- drawing state ----------------------------------------------------------------------

void ApplyDrawState(CPDFMaker& maker, CGraphicObject* object, uint8_t alpha, const CFX_Matrix& pageMatrix) {
    // Writes into the maker's current state, so callers push the state first and pop it after the
    // object is appended. An object that is no graphic unit leaves the state untouched.
    auto* unit = dynamic_cast<CGraphicUnit*>(object);
    if (!unit) return;
    PdfMakerState& state = maker.State();
    const uint8_t objectAlpha = ObjectAlpha(*unit);
    uint32_t fill = 0, stroke = 0;
    bool hasFill = false, hasStroke = false;
    // Used only by the text branch, which needs line widths in the holder's space.
    const CFX_Matrix objectMatrix = ObjectMatrixOf(*unit, pageMatrix);
    CFX_GraphStateData line;
    if (object->GetObjectKind() == kObjectPath) {
        auto* path = static_cast<CPathObject*>(object);
        // The colours as the reader draws them: the colour's own alpha,
        // else the object's, times the enclosing alpha; a stroke without a
        // colour is black, a fill without one paints nothing.
        if (path->IsFill()) fill = GetEffectiveARGB(path->GetFillColor(true), objectAlpha, alpha, false, nullptr, 0);
        if (path->IsStroke())
            stroke = GetEffectiveARGB(path->GetStrokeColor(true), objectAlpha, alpha, true, nullptr, 0);
        // The flag follows IsFill, not the colour. A fill without a colour thus still reaches the
        // state, with alpha 0, and CPathMaker::Make then drops it by its test for a fill alpha
        // above 0.
        hasFill = path->IsFill();
        hasStroke = path->IsStroke();
        // The path object carries the object matrix: its width stays in
        // object units.
        GetGraphState(unit, nullptr, line);
    } else if (object->GetObjectKind() == kObjectText) {
        auto* text = static_cast<CTextObject*>(object);
        CColor* fillColor = text->GetFillColor(true);
        // Computed even when the text is not filled, because the stroke below falls back on this
        // value. The true argument, false for a path's fill, makes a missing colour black instead
        // of nothing.
        fill = GetEffectiveARGB(fillColor, objectAlpha, alpha, true, nullptr, 0);
        hasFill = text->IsFill();
        // Only a weight of exactly 700 counts as bold. Text with neither fill nor stroke is
        // excluded, since a bold stroke would make it visible.
        const bool bold = text->GetWeight() == 700 && (text->IsFill() || text->IsStroke());
        CColor* strokeColor = text->GetStrokeColor(true);
        hasStroke = text->IsStroke() || bold;
        // Synthetic bold strokes in the fill colour where no stroke colour
        // is given.
        stroke = strokeColor ? GetEffectiveARGB(strokeColor, objectAlpha, alpha, true, nullptr, 0) : fill;
        GetGraphState(unit, &objectMatrix, line);
        // The synthetic width replaces the one from GetGraphState unless the text has both a
        // stroke and a stroke colour of its own. It is a fiftieth of the size: size 10 with an
        // identity CTM gives 0.2 mm, about 0.57 points after the page matrix.
        if (bold && (!text->IsStroke() || !strokeColor))
            line.lineWidth = objectMatrix.TransformXDistance(text->GetSize() / 50.0f);
    } else {
        // Other kinds take only their line state; the colours and alphas in the maker's state stay
        // as they were.
        GetGraphState(unit, nullptr, line);
        *state.graph.GetPrivateCopy() = line;
        return;
    }
    if (hasFill) {
        state.colour.SetFillColor(RgbColor(fill));
        // An alpha of 255 writes nothing, so it does not reset an alpha already in the state. An
        // alpha byte of 0x80 is stored as 128 / 255, about 0.502.
        if ((fill >> 24) != 255) state.general.SetFillAlpha(static_cast<float>(fill >> 24) / 255.0f);
    }
    if (hasStroke) {
        state.colour.SetStrokeColor(RgbColor(stroke));
        if ((stroke >> 24) != 255) state.general.SetStrokeAlpha(static_cast<float>(stroke >> 24) / 255.0f);
    }
    *state.graph.GetPrivateCopy() = line;
}

// ---- clips ------------------------------------------------------------------------------

void ApplyClips(CPDFMaker& maker, CGraphicObject* object, const CFX_Matrix& pageMatrix) {
    // Adds to the clip in the maker's current state, so it has to run between PushGraphicState and
    // ApplyGraphicState. The paths added intersect with each other and with what the state already
    // held.
    auto* unit = dynamic_cast<CGraphicUnit*>(object);
    if (!unit) return;
    PdfMakerState& state = maker.State();
    const OfdBox boundary = unit->GetBoundary();
    if (CClips* clips = unit->GetClips(); clips && clips->GetClipCount() > 0) {
        // With the flag set, clip coordinates pass through the object's CTM like its content;
        // otherwise they are only offset from the Boundary's corner. The offset and the page
        // matrix apply in both cases, in this order.
        CFX_Matrix clipMatrix = clips->GetTransFlag() ? ToMatrix(unit->GetCTM()) : CFX_Matrix();
        clipMatrix.Concat(CFX_Matrix::Translation(boundary.x, boundary.y));
        clipMatrix.Concat(pageMatrix);
        for (int c = 0; c < clips->GetClipCount(); ++c) {
            CClip* clip = clips->GetClip(c);
            if (!clip) continue;
            // One filled path area without a matrix of its own clips with
            // its path and its box; any other Clip with the union of its
            // areas (the areas of one Clip unite, the Clips intersect).
            bool simple = clip->GetAreaCount() == 1;
            // Stays null when the Clip has several areas; path is then null too, and simple ends
            // up false below.
            CClipArea* area = simple ? clip->GetArea(0) : nullptr;
            CPathObject* path = area ? area->GetPath() : nullptr;
            simple = path && !area->GetText() && ToMatrix(area->GetCTM()).IsIdentity() && path->IsFill();
            if (simple) {
                const OfdBox pathBox = path->GetBoundary();
                // A path box without area makes the loop pass over this Clip, so it narrows
                // nothing. The negated comparison also catches NaN, which a test for <= 0 would
                // let through.
                if (!(pathBox.width > 0) || !(pathBox.height > 0)) continue;
                // The path lies in the clip's space, so its own CTM and box offset must come
                // before clipMatrix.
                CFX_Matrix pathMatrix = ToMatrix(path->GetCTM());
                pathMatrix.Concat(CFX_Matrix::Translation(pathBox.x, pathBox.y));
                pathMatrix.Concat(clipMatrix);
                // A path without data adds no outline, and only its box clips. When there is data,
                // the two are appended separately, which leaves their intersection.
                if (const CFX_PathData* data = path->GetFXPathData(); data && !data->IsEmpty()) {
                    CFX_PathData mapped;
                    mapped.Append(*data, &pathMatrix);
                    state.clip.AppendPath(std::move(mapped), path->GetRule() == kRuleEvenOdd ? CPDF_ClipPath::kEvenOdd
                                                                                              : CPDF_ClipPath::kWinding);
                }
                state.clip.AppendPath(CFX_PathData::FromRect(clipMatrix.TransformRect(ToRect(pathBox))),
                                      CPDF_ClipPath::kWinding);
                continue;
            }
            CFX_PathClipper clipper(3);
            // Collects the areas in the clipper, whose result is their union. The callback
            // supplies the outlines of text areas, built by CTextRip with the matrix it is given;
            // a false result skips the Clip.
            const bool apply = AddClipAreas(
                clip, clipMatrix,
                [&](CTextObject* text, const CFX_Matrix& m, CFX_PathData& out) {
                    return CTextRip(nullptr, nullptr, pageMatrix, maker.GetCurrentPage(), text)
                        .BuildTextOutline(nullptr, &m, out);
                },
                clipper);
            if (!apply) continue;
            CFX_PathData result;
            clipper.GetResult(result);
            // An empty union must hide the object. Appending nothing would leave it unclipped
            // instead, so a rectangle of zero size is used.
            if (result.IsEmpty()) result = CFX_PathData::FromRect({0, 0, 0, 0});
            state.clip.AppendPath(std::move(result), CPDF_ClipPath::kWinding);
        }
    }
    // Applies to objects with and without Clips, which is what keeps each object within its
    // Boundary.
    state.clip.AppendPath(CFX_PathData::FromRect(pageMatrix.TransformRect(ToRect(boundary))), CPDF_ClipPath::kWinding);
}

// ---- paths ------------------------------------------------------------------------------

void CPathMaker::Make(CPDF_PageObjectHolder& holder, const CFX_Matrix& pageMatrix) {
    // The cast rests on CreateObjectMaker, which pairs this maker with objects of kind
    // kObjectPath.
    auto* path = static_cast<CPathObject*>(m_object);
    m_maker.PushGraphicState();
    ApplyClips(m_maker, path, pageMatrix);
    ApplyDrawState(m_maker, path, m_alpha, pageMatrix);
    const CFX_PathData* data = path->GetFXPathData();
    // Reads back what ApplyDrawState has just written, so the decision to paint uses the final
    // colours and alphas.
    const PdfMakerState& state = m_maker.State();
    const CPDF_ColorState::Data* colours = state.colour.GetObject();
    const CPDF_GeneralState::Data* general = state.general.GetObject();
    // A colour drawn fully transparent paints nothing, as on the screen.
    const bool fill = path->IsFill() && colours && colours->fillColor.HasComponents() && (!general || general->fillAlpha > 0);
    const bool stroke =
        path->IsStroke() && colours && colours->strokeColor.HasComponents() && (!general || general->strokeAlpha > 0);
    // The charge by point count comes last, so a path that would paint nothing is not charged.
    // When the budget refuses, the path is left out, but its actions are still attached below.
    if (data && !data->IsEmpty() && (fill || stroke) && ChargeRenderWork(kWorkPathPoints, data->GetPointCount())) {
        auto made = std::make_unique<CPDF_PathObject>();
        // The points stay in object coordinates and the matrix travels beside them, so the page
        // matrix also scales the line width. Mapping the points here as well would transform them
        // twice.
        made->m_Path = *data;
        made->m_Matrix = ObjectMatrixOf(*path, pageMatrix);
        made->m_bStroke = stroke;
        made->m_FillType = !fill ? CPDF_PathObject::kFillNone
                                 : path->GetRule() == kRuleEvenOdd ? CPDF_PathObject::kFillEvenOdd
                                                                   : CPDF_PathObject::kFillWinding;
        // The stored path is unmapped, so a mapped copy is needed to find its bounding box in the
        // holder's space.
        CFX_PathData bounds;
        bounds.Append(*data, &made->m_Matrix);
        made->SetRect(bounds.GetBoundingBox());
        m_maker.ApplyGraphicState(*made, true, false, true);
        holder.AppendPageObject(std::move(made));
    }
    AttachObjectActions(m_maker, *path, pageMatrix);
    m_maker.PopGraphicState();
}

// ---- images -----------------------------------------------------------------------------

void CImageMaker::Make(CPDF_PageObjectHolder& holder, const CFX_Matrix& pageMatrix) {
    auto* image = static_cast<CImageObject*>(m_object);
    const bool substitute = m_maker.GetOptions().UseSubstitution && image->GetSubstitution() != 0;
    // A null picture does not end the method: the actions and the border are still made for an
    // image that cannot be loaded.
    std::shared_ptr<CPDF_Image> picture =
        m_maker.ImageOfResource(substitute ? image->GetSubstitution() : image->GetResourceID(), image->GetImageMask());
    const OfdBox boundary = image->GetBoundary();
    const CFX_RectF box = ToRect(boundary);
    CFX_PathData border;
    bool rounded = false;
    // The border path is built from the Boundary in millimetres, so each later use still has to
    // apply pageMatrix.
    const bool hasBorder = CPDFMaker::BuildBorderPath(border, box, image->GetBorder(), rounded);
    // The product is divided in integers and rounds down: 128 and 128 give 16384 / 255 = 64.
    const int alpha = ObjectAlpha(*image) * m_alpha / 255;

    m_maker.PushGraphicState();
    if (picture) {
        ApplyClips(m_maker, image, pageMatrix);
        // Rounded corners have to cut the picture too; for a square border the Boundary clip from
        // ApplyClips already does the job.
        if (hasBorder && rounded && !border.IsEmpty()) {
            CFX_PathData clip;
            clip.Append(border, &pageMatrix);
            m_maker.State().clip.AppendPath(std::move(clip), CPDF_ClipPath::kWinding);
        }
        if (alpha != 255) m_maker.State().general.SetFillAlpha(static_cast<float>(alpha) / 255.0f);
        if (image->GetBlendMode() != kBlendNormal) m_maker.State().general.SetBlendMode(BlendModeName(image->GetBlendMode()));
        auto made = std::make_unique<CPDF_ImageObject>();
        made->m_pImage = picture;
        // OFD images run downwards from the top of their unit square.
        made->m_Matrix = CFX_Matrix(1, 0, 0, -1, 0, 1);
        // The flipped unit square takes its size from the object's CTM, not from the Boundary,
        // which only offsets and clips it. PlacePicture differs in filling the Boundary.
        made->m_Matrix.Concat(ObjectMatrixOf(*image, pageMatrix));
        made->SetRect(BoundsOf(pageMatrix.TransformRect(box)));
        m_maker.ApplyGraphicState(*made, true, false, true);
        // The substitution picture rides along as an alternate for viewers
        // that want it.
        if (!substitute && image->GetSubstitution() != 0 && picture->GetStream()) {
            CPDF_Dictionary dict = picture->GetStream().GetDict();
            // The dictionary belongs to the picture, not to this placement, so an existing entry
            // is kept and no second list is made for it.
            if (!dict.KeyExist("Alternates"))
                if (std::shared_ptr<CPDF_Image> alternate = m_maker.ImageOfResource(image->GetSubstitution(), 0);
                    alternate && alternate->GetStream() && alternate != picture) {
                    CPDF_Document* pdf = m_maker.GetPdf();
                    CPDF_Array list = pdf->NewArray();
                    CPDF_Dictionary entry = pdf->NewDictionary();
                    entry.SetReferenceFor("Image", alternate->GetStream());
                    entry.SetBooleanFor("DefaultForPrinting", false);
                    list.Append(entry);
                    // The reference is set only once the list has become an indirect object;
                    // otherwise the picture stays without alternates.
                    if (pdf->AddIndirectObject(list)) dict.SetReferenceFor("Alternates", list);
                }
        }
        holder.AppendPageObject(std::move(made));
    }
    AttachObjectActions(m_maker, *image, pageMatrix);
    m_maker.PopGraphicState();

    CBorder* frame = image->GetBorder();
    if (!hasBorder || border.IsEmpty() || !frame) return;
    // The border has its own colour but shares the object's alpha and the enclosing alpha. A
    // missing colour gives black, and a fully transparent one ends the method before any state is
    // pushed.
    const uint32_t colour = GetEffectiveARGB(frame->GetBorderColor(), ObjectAlpha(*image), m_alpha, true, nullptr, 0);
    if ((colour >> 24) == 0) return;
    // The border is stroked inside the Boundary only, as the reader draws it.
    m_maker.PushGraphicState();
    PdfMakerState& state = m_maker.State();
    // The pop above removed the image's clips, alpha and blend mode, so the border starts from the
    // enclosing state and adds its own clips.
    state.clip.AppendPath(CFX_PathData::FromRect(pageMatrix.TransformRect(box)), CPDF_ClipPath::kWinding);
    CFX_PathData inside;
    inside.Append(border, &pageMatrix);
    // A stroke is centred on its path, so clipping to that same path hides the outer half: a line
    // width of 1 shows 0.5 mm.
    state.clip.AppendPath(std::move(inside), CPDF_ClipPath::kWinding);
    state.colour.SetStrokeColor(RgbColor(colour));
    if ((colour >> 24) != 255) state.general.SetStrokeAlpha(static_cast<float>(colour >> 24) / 255.0f);
    // The whole line state is reset first, so joins, caps or dashes of the enclosing state cannot
    // reach the border.
    CFX_GraphStateData* line = state.graph.GetPrivateCopy();
    *line = CFX_GraphStateData{};
    line->lineWidth = frame->GetLineWidth();
    line->dashPhase = frame->GetDashOffset();
    // A pattern of fewer than two entries is ignored, and the dash array keeps its reset value.
    if (frame->GetDashPattern().size() >= 2) line->dashArray = frame->GetDashPattern();
    auto stroke = std::make_unique<CPDF_PathObject>();
    stroke->m_Path = border;
    // Path and line width both stay in millimetres, and this matrix brings them to the holder's
    // space together.
    stroke->m_Matrix = pageMatrix;
    stroke->m_bStroke = true;
    stroke->m_FillType = CPDF_PathObject::kFillNone;
    stroke->SetRect(BoundsOf(pageMatrix.TransformRect(box)));
    m_maker.ApplyGraphicState(*stroke, true, false, true);
    holder.AppendPageObject(std::move(stroke));
    m_maker.PopGraphicState();
}

// ---- composite objects and page blocks --------------------------------------------------

std::unique_ptr<CPDF_FormObject> MakeBlockForm(CPDFMaker& maker, CPageBlockObject* block, const CFX_RectF& box,
                                               uint8_t alpha, const CFX_Matrix& boxMatrix) {
    auto formObject = std::make_unique<CPDF_FormObject>();
    formObject->m_pForm = maker.NewFormForBox(box, boxMatrix);
    // Null tells the caller that there is no form to place; nothing has been pushed yet at this
    // point.
    if (!formObject->m_pForm || !block) return nullptr;
    // The form's content starts from a clean state: nothing of the
    // enclosing clip or alphas, which lie in another space.
    maker.PushGraphicState();
    maker.State() = PdfMakerState();
    CBlockMaker blockMaker(maker, block);
    blockMaker.SetContext(box, CFX_Matrix());
    blockMaker.SetAlpha(alpha);
    // The box matrix takes the place of the page matrix, so all the content is laid out in the
    // form's own space and not where the object stands on the page.
    blockMaker.Make(*formObject->m_pForm, boxMatrix);
    maker.PopGraphicState();
    // The content is written after the block's objects are all in the form; an object appended
    // later would be missing from it.
    maker.WriteFormContent(*formObject);
    return formObject;
}

void CCompositeMaker::Make(CPDF_PageObjectHolder& holder, const CFX_Matrix& pageMatrix) {
    auto* object = static_cast<CCompositeObject*>(m_object);
    // The composite object only places a unit held as a resource. The unit's content becomes a
    // form of its own, and this method puts that form on the holder by a matrix; without the unit
    // nothing is drawn.
    auto* unit = static_cast<CCompositeUnit*>(m_maker.FindResource(object->GetResourceID(), kResourceCompositeUnit));
    if (!unit) return;
    const OfdBox boundary = object->GetBoundary();
    if (!(boundary.width > 0) || !(boundary.height > 0)) return;
    // Both alphas are folded into one value, which goes into the form's objects and not onto the
    // placed form. At 0 the whole object is skipped, its actions included.
    const int alpha = ObjectAlpha(*object) * m_alpha / 255;
    if (alpha <= 0) return;
    if (m_maker.GetOptions().UseSubstitution && unit->GetSubstitution()) {
        // The substitution ID is tried as another composite unit first, which then takes the
        // normal route below, and as an image only if that lookup fails.
        if (auto* other =
                static_cast<CCompositeUnit*>(m_maker.FindResource(unit->GetSubstitution(), kResourceCompositeUnit))) {
            unit = other;
        } else {
            // An image stands in for the whole object, filling its Boundary.
            std::shared_ptr<CPDF_Image> picture = m_maker.ImageOfResource(unit->GetSubstitution(), 0);
            if (!picture) return;
            m_maker.PushGraphicState();
            ApplyClips(m_maker, object, pageMatrix);
            if (alpha != 255) m_maker.State().general.SetFillAlpha(static_cast<float>(alpha) / 255.0f);
            auto made = std::make_unique<CPDF_ImageObject>();
            made->m_pImage = picture;
            // Fills the Boundary exactly as PlacePicture does; the object's CTM plays no part.
            made->m_Matrix = CFX_Matrix(boundary.width, 0, 0, -boundary.height, boundary.x, boundary.y + boundary.height);
            made->m_Matrix.Concat(pageMatrix);
            made->SetRect(BoundsOf(pageMatrix.TransformRect(ToRect(boundary))));
            m_maker.ApplyGraphicState(*made, true, false, true);
            holder.AppendPageObject(std::move(made));
            m_maker.PopGraphicState();
            return;
        }
    }
    // A unit reached again through its own content is drawn once.
    CRipPathGuard guard(unit);
    // The guard is taken on the unit finally chosen and lives until the method returns, so it
    // still holds while MakeBlockForm draws the content. That is how a unit containing itself is
    // noticed.
    if (!guard.Entered() || !ChargeRenderWork(kWorkObjects, 1)) return;
    // Must come before the size is read, as the checks below depend on loaded values.
    unit->EnsureLoaded();
    const float width = unit->GetWidth(), height = unit->GetHeight();
    if (!(width > 0) || !(height > 0)) return;
    CPageBlockObject* content = m_maker.UnitContent(unit);
    if (!content) return;
    // Forms are shared by unit and alpha, because the alpha is built into the content. One unit
    // placed ten times at alpha 255 needs one form; a further placement at 128 needs a second.
    std::shared_ptr<CPDF_Form> form = m_maker.FindUnitForm(unit, static_cast<uint8_t>(alpha));
    if (!form) {
        std::unique_ptr<CPDF_FormObject> made = MakeBlockForm(m_maker, content, {0, 0, width, height},
                                                              static_cast<uint8_t>(alpha),
                                                              CPDFMaker::ComputePageMatrix(width, height));
        if (!made) return;
        form = made->m_pForm;
        m_maker.KeepUnitForm(unit, static_cast<uint8_t>(alpha), form);
    }
    m_maker.PushGraphicState();
    auto placed = std::make_unique<CPDF_FormObject>();
    placed->m_pForm = form;
    // The form's points back to the unit's millimetres (y down), then the
    // object's CTM and Boundary, then the page.
    placed->m_FormMatrix = CFX_Matrix(1.0f / CPDFMaker::kPointsPerMm, 0, 0, -1.0f / CPDFMaker::kPointsPerMm, 0, height);
    // Traced for a unit 100 mm high: the form's origin at the lower left goes to (0, 100), the
    // bottom edge with y running down, and a point 100 mm up goes to y 0, the top edge.
    placed->m_FormMatrix.Concat(ObjectMatrixOf(*object, pageMatrix));
    // The clip belongs to this placement, not to the shared form, so objects with different clips
    // can use the same form.
    ApplyClips(m_maker, object, pageMatrix);
    placed->SetRect(BoundsOf(pageMatrix.TransformRect(ToRect(boundary))));
    m_maker.ApplyGraphicState(*placed, true, false, true);
    holder.AppendPageObject(std::move(placed));
    AttachObjectActions(m_maker, *object, pageMatrix);
    m_maker.PopGraphicState();
}

void CBlockMaker::Make(CPDF_PageObjectHolder& holder, const CFX_Matrix& pageMatrix) {
    auto* block = static_cast<CPageBlockObject*>(m_object);
    // Blocks can nest without end in a file; the reader's path guard bounds
    // the depth.
    CRipPathGuard guard(block);
    // Not entered means this block is already being drawn further up the call chain or the guard's
    // limit is reached; its content is then left out.
    if (!guard.Entered()) return;
    const int count = block->GetObjectCount();
    // The test is repeated for each object because drawing one may turn the page into a whole
    // picture, which makes the rest needless. Objects are appended in block order, so later ones
    // paint over earlier ones.
    for (int i = 0; i < count && !m_maker.PageIsWholePicture(); ++i)
        MakeObject(m_maker, holder, block->GetObject(i), pageMatrix, m_alpha);
}

}  // namespace XK
