/*
 * Hit-tests and reshapes clouds, which keep two shapes: the plain polygon as the working path and
 * the scalloped outline as the first appearance object. HitTest tries both in page coordinates.
 * OnResizeEnd lets MoveGrabbedVertex change the polygon and then derives the outline from it, so
 * the polygon is the shape to edit.
 */
#include "annot/graphic/CQD_CloudyAnnotHandler.h"

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/DrawingGeometry.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_PageView.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

CQD_CloudyAnnotHandler::CQD_CloudyAnnotHandler(IQD_App* app)
    : CQD_PolygonAnnotHandler(app, QStringLiteral("Cloudy"), QStringLiteral("CloudAnnotHandler")) {}

CQD_Graphic_BaseAnnot* CQD_CloudyAnnotHandler::MakeObject(XK::CAnnot* annot, IQD_PageView* view) {
    return new CQD_Cloudy(annot, view);
}

bool CQD_CloudyAnnotHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!view || !graphic) return false;
    const QPointF at = view->DevicePointToPage(point.x(), point.y());
    const float x = static_cast<float>(at.x()), y = static_cast<float>(at.y());
    // A point in a scallop but outside the polygon fails here and is left to the outline test
    // below.
    if (IsPointInPolygon(x, y, graphic->GetWorkingPath()->GetPoints())) return true;
    XK::CPageBlockObject* appearance = graphic->GetAppearance();
    XK::CGraphicObject* first = appearance && appearance->GetObjectCount() ? appearance->GetObject(0) : nullptr;
    if (!first || first->GetObjectKind() != XK::kObjectPath) return false;
    XK::CPathData* data = static_cast<XK::CPathObject*>(first)->GetPathData();
    if (!data) return false;
    const XK::CFX_Matrix m = graphic->GetAppearancePathCTM();
    const bool identity = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
    const XK::CFX_RectF b = annot->GetBoundary();
    std::vector<XK::CPathPoint> outline = data->GetPoints();
    // Brings a copy of the outline to page coordinates, matrix first, then the Boundary's origin.
    // With a matrix that only shifts by (2, 3) and a Boundary at (100, 50), the point (10, 5)
    // becomes (12, 8) and then (112, 58).
    for (XK::CPathPoint& p : outline) {
        if (!identity) {
            // Both old coordinates are saved, since p.x is overwritten before p.y is computed from
            // it.
            const float px = p.x, py = p.y;
            p.x = m.a * px + m.c * py + m.e;
            p.y = m.b * px + m.d * py + m.f;
        }
        p.x += b.left;
        p.y += b.top;
    }
    return IsPointInPolygon(x, y, outline);
}

void CQD_CloudyAnnotHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!m_view || !view || !graphic) return;
    if (MoveGrabbedVertex(view, annot, point, 0.0001f)) {
        const std::vector<XK::CPathPoint>& points = graphic->GetWorkingPath()->GetPoints();
        // The polygon without its last point, the close back to the first.
        std::vector<QPointF> vertices;
        // The form i + 1 < size() also copes with an empty path, where size() - 1 would wrap
        // around. A triangle stored as four points gives three vertices.
        for (size_t i = 0; i + 1 < points.size(); ++i) vertices.emplace_back(points[i].x, points[i].y);
        XK::CPathData outline;
        AppendCloudPath(vertices, &outline);
        outline.ClosePath();
        XK::CFX_RectF box;
        InflatedPathBounds(box, &outline);
        graphic->ApplyOutlinePath(box, &outline);
    }
    // Ends the gesture even when no vertex was moved.
    EndGesture(view);
}
