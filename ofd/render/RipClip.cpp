/*
 * Turns the areas of one clip into paths, strokes or boxes and hands them to a clipper together
 * with the matrix to the device. Each area's drawing is first brought into the clip's space, so
 * the clipper applies only the clip matrix. A null clip adds nothing and counts as applicable.
 */
#include "ofd/render/RipClip.h"

#include "ofd/page/CClips.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CFX_PathClipper.h"
#include "ofd/render/RipStyle.h"

namespace XK {

namespace {

CFX_RectF BoxRect(const OfdBox& box) { return {box.x, box.y, box.width, box.height}; }
CFX_Matrix Matrix(const OfdMatrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

}  // namespace

bool AddClipAreas(CClip* clip, const CFX_Matrix& clipMatrix, const ClipTextOutline& textOutline,
                  CFX_PathClipper& clipper) {
    if (!clip) return true;
    bool apply = true;
    bool evenOdd = false;
    // The first area's rule serves the whole clip: a later path with a different rule is still
    // filled with this one. Without a path in the first area the rule stays non-zero.
    if (CClipArea* first = clip->GetArea(0)) evenOdd = first->GetPath() && first->GetPath()->GetRule() == kRuleEvenOdd;
    for (int a = 0; a < clip->GetAreaCount(); ++a) {
        CClipArea* area = clip->GetArea(a);
        if (!area) continue;
        CPathObject* path = area->GetPath();
        CTextObject* text = area->GetText();
        CGraphicUnit* drawing = path ? static_cast<CGraphicUnit*>(path) : static_cast<CGraphicUnit*>(text);
        if (!drawing) continue;
        const OfdBox box = drawing->GetBoundary();
        // The negated comparisons also reject a NaN size. The loop goes on after a bad area, so
        // the clipper may hold other areas although the result is false; the caller has to look at
        // the result.
        if (!drawing->HasAttribute(kAttrBoundary) || !(box.width > 0) || !(box.height > 0)) {
            apply = false;
            continue;
        }
        const CFX_Matrix areaCtm = Matrix(area->GetCTM());
        const CFX_RectF areaBox = areaCtm.TransformRect(BoxRect(box));
        const bool fill = path ? path->IsFill() : text->IsFill();
        const bool stroke = path ? path->IsStroke() : text->IsStroke();
        // The order matters: the drawing's own CTM works inside its boundary, the translation then
        // moves it to the boundary's corner, and the area's CTM comes last, as it does for
        // areaBox.
        CFX_Matrix m = Matrix(drawing->GetCTM());
        m.Concat(CFX_Matrix::Translation(box.x, box.y));
        m.Concat(areaCtm);
        CFX_PathData areaPath;
        if (path && path->GetFXPathData()) {
            areaPath = *path->GetFXPathData();
            areaPath.Transform(m);
        } else if (text) {
            if (!textOutline || !textOutline(text, m, areaPath)) {
                clipper.AddRect(areaBox, &clipMatrix);
                continue;
            }
        }
        if (areaPath.IsEmpty()) continue;
        // Fill wins when both fill and stroke are set; the line style is read only for an area
        // that strokes without filling.
        if (fill) {
            clipper.AddFillPath(areaPath, &clipMatrix, text && !path ? false : evenOdd, areaBox);
        } else if (stroke) {
            CFX_GraphStateData state;
            GetGraphState(drawing, nullptr, state);
            clipper.AddStrokePath(areaPath, &clipMatrix, state, areaBox);
        } else {
            clipper.AddRect(areaBox, &clipMatrix);
        }
    }
    return apply;
}

}  // namespace XK
