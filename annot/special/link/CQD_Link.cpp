/*
 * Keeps a link's rectangle in two forms: the working path in page millimetres, and the
 * appearance's path relative to the Boundary. Loading adds the origin and updating subtracts it,
 * so the Boundary must be current before UpdateAppearance runs.
 */
#include "annot/special/link/CQD_Link.h"

#include "annot/special/textbox/AppearancePathBounds.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

CQD_Link::CQD_Link(XK::CAnnot* annot, IQD_PageView* view) : CQD_Graphic_BaseAnnot(annot, view) { SetSubtype(L"Link"); }

XK::CFX_RectF CQD_Link::GetOutlineBox(bool applyCtm) { return AppearancePathBounds(this, applyCtm); }

void CQD_Link::GetAppearanceBox(XK::CFX_RectF& out) { out = GetOutlineBox(true); }

void CQD_Link::LoadWorkingPath() {
    XK::CPathData* working = GetWorkingPath();
    working->Clear();
    XK::CPageBlockObject* appearance = GetAppearance();
    // A link without appearance ends up with an empty working path.
    if (!appearance) return;
    for (int i = 0; i < appearance->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = appearance->GetObject(i);
        if (!object || object->GetObjectKind() != XK::kObjectPath) continue;
        auto* path = static_cast<XK::CPathObject*>(object);
        // With several path objects the last one's points remain.
        if (const XK::CPathData* data = path->GetPathData())
            working->CopyFrom(data);
        else
            working->Clear();
        const QPointF o = Origin(path);
        working->Translate(static_cast<float>(o.x()), static_cast<float>(o.y()));
    }
}

void CQD_Link::UpdateAppearance() {
    const XK::CFX_RectF b = GetBoundary();
    XK::CPathObject* object = FirstPathObject();
    if (XK::CPathData* data = object ? object->GetPathData() : nullptr) {
        object->SetBoundary(XK::OfdBox{0, 0, b.width, b.height});
        data->Clear();
        // Only moves and lines are carried over, so a rectangle has to be closed by a line back to
        // its start; a close record would be dropped. With the Boundary's left at 7, a point at x
        // 10 is stored as 3.
        for (const XK::CPathPoint& p : GetWorkingPath()->GetPoints()) {
            if (p.type == XK::kPathMoveTo)
                data->MoveTo(p.x - b.left, p.y - b.top);
            else if (p.type == XK::kPathLineTo)
                data->LineTo(p.x - b.left, p.y - b.top);
        }
    }
    UpdateLastModDate();
}
