/*
 * Measures an annotation by the paths its appearance draws and falls back to the Boundary when
 * they enclose no area; the CQD_BaseAnnot overloads are the variant with transforms applied.
 */
#include "annot/special/textbox/AppearancePathBounds.h"

#include <algorithm>

#include "annot/CQD_BaseAnnot.h"
#include "app/helpers/DocHelpers.h"
#include "docview/IQD_Annot.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathObject.h"

XK::CFX_RectF AppearancePathBounds(IQD_Annot* annot, bool applyCtm) {
    if (!annot) return {};
    const XK::CFX_RectF b = annot->GetBoundary();
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    if (!appearance) return b;
    XK::CFX_RectF result;
    for (int i = 0; i < appearance->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = appearance->GetObject(i);
        if (!object || object->GetObjectKind() != XK::kObjectPath) continue;
        const XK::OfdBox box = GetPathObjectBounds(static_cast<XK::CPathObject*>(object), applyCtm);
        // A straight horizontal line has width but no height and still passes.
        if (!(box.width > 0) && !(box.height > 0)) continue;
        const XK::CFX_RectF moved{box.x + b.left, box.y + b.top, box.width, box.height};
        // The order of the objects matters: a flat 10 × 0 box followed by a 5 × 5 box leaves the
        // second alone, while a flat box that comes after one with area is merged into it.
        if (!(result.width > 0 && result.height > 0)) {
            result = moved;
            continue;
        }
        const float left = std::min(result.left, moved.left), top = std::min(result.top, moved.top);
        const float right = std::max(result.right(), moved.right()), bottom = std::max(result.bottom(), moved.bottom());
        result = {left, top, right - left, bottom - top};
    }
    return result.width > 0 && result.height > 0 ? result : b;
}

void CQD_BaseAnnot::GetAppearancePathBounds(IQD_Annot* annot, XK::CFX_RectF& out) {
    out = AppearancePathBounds(annot, true);
}

XK::CFX_RectF CQD_BaseAnnot::GetAppearancePathBounds(IQD_Annot* annot) { return AppearancePathBounds(annot, true); }
