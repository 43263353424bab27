/*
 * Loads and moves a callout, whose Boundary, first path and leader points are stored apart and
 * have to stay in step.
 */
#include "annot/special/textbox/CQD_CallOutAnnot.h"

#include "annot/graphic/DrawingGeometry.h"
#include "annot/special/textbox/CQD_TextBoxAnnot.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

CQD_CallOutAnnot::CQD_CallOutAnnot(XK::CAnnot* annot, IQD_PageView* view) : CQD_Graphic_BaseAnnot(annot, view) {
    SetSubtype(L"CallOut");
}

void CQD_CallOutAnnot::LoadWorkingPath() {
    XK::CPathData* path = GetWorkingPath();
    path->Clear();
    AppendAppearancePaths(this, path);
}

void CQD_CallOutAnnot::Translate(float dx, float dy) {
    if (XK::CAnnot* model = GetXKAnnot()) {
        const XK::CFX_RectF b = GetBoundary();
        model->SetBoundary(b.left + dx, b.top + dy, b.width, b.height);
        // The path's Boundary is relative to the annotation's, so its origin stays 0 and its
        // points follow the move by themselves.
        if (XK::CPathObject* path = FirstPathObject()) path->SetBoundary(XK::OfdBox{0, 0, b.width, b.height});
        // The Vertices are page coordinates and do not follow the Boundary; left as they are, the
        // leader's grips would part from the drawn leader.
        std::vector<QPointF> points = ParseVerticesText(model->GetVertices());
        for (QPointF& p : points) p += QPointF(dx, dy);
        model->SetVertices(FixedVerticesText(points));
    }
    UpdateLastModDate();
}

void CQD_CallOutAnnot::GetAppearanceBox(XK::CFX_RectF& out) { out = GetAppearancePathBounds(this); }
