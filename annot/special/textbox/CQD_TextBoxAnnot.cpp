/*
 * Gathers the path objects of an annotation's appearance into one working path in page
 * coordinates, and writes that path back relative to the Boundary.
 */
#include "annot/special/textbox/CQD_TextBoxAnnot.h"

#include <vector>

#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

void AppendAppearancePaths(IQD_Annot* annot, XK::CPathData* path) {
    XK::CPageBlockObject* appearance = annot && path ? annot->GetAppearance() : nullptr;
    if (!appearance) return;
    const XK::CFX_RectF b = annot->GetBoundary();
    // With a Boundary of (10, 20, 50, 30) and an object origin of (3, 3), the point (1, 2) becomes
    // (14, 25). If the Boundary lacks width or height, only the object's origin is added, giving
    // (4, 5).
    const bool withOrigin = b.width > 0 && b.height > 0;
    for (int i = 0; i < appearance->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = appearance->GetObject(i);
        if (!object || object->GetObjectKind() != XK::kObjectPath) continue;
        auto* pathObject = static_cast<XK::CPathObject*>(object);
        const XK::CPathData* data = pathObject->GetPathData();
        if (!data) continue;
        const XK::OfdBox own = pathObject->GetBoundary();
        const float ox = own.x + (withOrigin ? b.left : 0.0f);
        const float oy = own.y + (withOrigin ? b.top : 0.0f);
        std::vector<XK::CPathPoint> points;
        points.reserve(data->GetPoints().size());
        for (const XK::CPathPoint& p : data->GetPoints()) {
            // The previous point is already shifted, so no offset is added again. A close that
            // comes first in its object has no predecessor and is shifted like any other point.
            if (p.type == XK::kPathClose && !points.empty())
                points.push_back({points.back().x, points.back().y, p.type});
            else
                points.push_back({p.x + ox, p.y + oy, p.type});
        }
        path->AppendPoints(points);
    }
}

CQD_TextBoxAnnot::CQD_TextBoxAnnot(XK::CAnnot* annot, IQD_PageView* view) : CQD_Graphic_BaseAnnot(annot, view) {
    SetSubtype(L"TextBox");
}

void CQD_TextBoxAnnot::LoadWorkingPath() {
    XK::CPathData* path = GetWorkingPath();
    // AppendAppearancePaths only adds points, so without this a second load would double the path.
    path->Clear();
    AppendAppearancePaths(this, path);
}

void CQD_TextBoxAnnot::UpdateAppearance() {
    // The Boundary is read at this moment, so a changed one must be set before the call.
    WriteWorkingPathRelative(GetBoundary(), false);
    UpdateLastModDate();
}

void CQD_TextBoxAnnot::GetAppearanceBox(XK::CFX_RectF& out) { out = GetAppearancePathBounds(this); }
