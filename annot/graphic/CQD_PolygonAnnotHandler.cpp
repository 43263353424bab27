/*
 * Hit-tests, frames, moves and edits annotations whose path is one chain of vertices. Hover sets
 * m_dragMode, which decides between moving the whole figure and dragging a vertex, and a press on
 * a vertex copies it into m_grabbed. A vertex drag compares the working points with that copy and
 * only shows ink, while OnResizeEnd writes the moved vertex back, rebuilds the appearance and
 * loads the path again. Vertices are matched by coordinates and not by index, so points at the
 * same place move together.
 */
#include "annot/graphic/CQD_PolygonAnnotHandler.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/DrawingGeometry.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_PageView.h"
#include "ofd/page/CPathData.h"

namespace {

// Cuts the fraction off instead of rounding: 10.9 becomes 10. Drawing and vertex hits both go
// through here, so the squares are hit where they are painted.
QPoint DevicePoint(IQD_PageView* view, const XK::CPathPoint& p) {
    const QPointF d = view->PagePointToDevice(p.x, p.y);
    return QPoint(static_cast<int>(d.x()), static_cast<int>(d.y()));
}

// The square reaches 4 pixels each way with its edges included: a vertex at x 100 takes 96 to 104.
// That is slightly more than the square Draw paints, which starts 3 pixels before the vertex.
bool InVertexSquare(const QPoint& vertex, const QPoint& point) {
    return point.x() >= vertex.x() - 4 && point.x() <= vertex.x() + 4 && point.y() >= vertex.y() - 4 &&
           point.y() <= vertex.y() + 4;
}

}  // namespace

CQD_PolygonAnnotHandler::CQD_PolygonAnnotHandler(IQD_App* app)
    : CQD_PolygonAnnotHandler(app, QStringLiteral("Polygon"), QStringLiteral("PolygonAnnotHandler")) {}

CQD_PolygonAnnotHandler::CQD_PolygonAnnotHandler(IQD_App* app, QString subtype, QString handlerName)
    : CQD_GraphicAnnotHandlerBase(app, std::move(subtype), std::move(handlerName)) {}

CQD_Graphic_BaseAnnot* CQD_PolygonAnnotHandler::MakeObject(XK::CAnnot* annot, IQD_PageView* view) {
    return new CQD_Polygon(annot, view);
}

bool CQD_PolygonAnnotHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!view || !graphic) return false;
    const std::vector<XK::CPathPoint>& points = graphic->GetWorkingPath()->GetPoints();
    if (points.empty()) return false;
    const QPointF at = view->DevicePointToPage(point.x(), point.y());
    const float half = graphic->GetFirstLineWidth() / 2;
    const XK::CFX_RectF box = GrowBox(AppearanceBox(annot), half);
    if (BoxContains(box, at)) {
        const float tolerance = std::max(half, 1.0f);
        // Neighbouring points are joined whatever their type. Written as i + 1 < size so that a
        // single point gives no side.
        for (size_t i = 0; i + 1 < points.size(); ++i)
            if (IsPointNearLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, static_cast<float>(at.x()),
                                static_cast<float>(at.y()), tolerance))
                return true;
    }
    // Tested outside the box check, since a vertex square is measured in pixels and can reach past
    // the box's edge.
    for (const XK::CPathPoint& p : points)
        if (InVertexSquare(DevicePoint(view, p), point)) return true;
    return false;
}

void CQD_PolygonAnnotHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!view || !painter || !graphic || !annot->IsSelected()) return;
    const std::vector<XK::CPathPoint>& points = graphic->GetWorkingPath()->GetPoints();
    if (points.empty()) return;
    const QColor frame = SelectionFrameColor();
    painter->save();
    painter->setPen(QPen(frame));
    painter->setBrush(IsCurrent(annot) ? frame : QColor(255, 255, 255));
    auto square = [&](const QPoint& p) { painter->drawRect(QRect(p.x() - 3, p.y() - 3, 6, 6)); };
    // Each pass paints a side and then the square at its start, so the square covers the line ends
    // that meet there. The last vertex starts no side and gets its square after the loop, which
    // also serves a chain of one point.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const QPoint a = DevicePoint(view, points[i]), b = DevicePoint(view, points[i + 1]);
        painter->drawLine(a, b);
        square(a);
    }
    square(DevicePoint(view, points.back()));
    painter->restore();
}

bool CQD_PolygonAnnotHandler::OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (view && graphic) {
        for (const XK::CPathPoint& p : graphic->GetWorkingPath()->GetPoints()) {
            if (InVertexSquare(DevicePoint(view, p), point)) {
                // The first vertex in path order wins where squares overlap. Without a hit
                // m_grabbed keeps its former value, which OnMoveDrag does not read.
                m_grabbed = p;
                break;
            }
        }
    }
    m_view = view;
    return true;
}

void CQD_PolygonAnnotHandler::OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!m_view || !view || !graphic) return;
    // A close record counts as a continued line here, so the preview of a closed figure runs back
    // to its first vertex.
    for (const XK::CPathPoint& p : graphic->GetWorkingPath()->GetPoints())
        view->AddInkPoint(DevicePoint(view, p) + offset, p.type == XK::kPathLineTo || p.type == XK::kPathClose ? 2 : 6,
                          2);
    RepaintView(view);
}

void CQD_PolygonAnnotHandler::OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!m_view || !view || !graphic) return;
    const std::vector<XK::CPathPoint>& points = graphic->GetWorkingPath()->GetPoints();
    if (points.empty()) return;
    const QPoint clamped = ClampIntoPage(view, point);
    for (const XK::CPathPoint& p : points) {
        // Exact comparison works because m_grabbed was copied from this same working path at the
        // press. The path must therefore not change between press and release.
        const bool grabbed = p.x == m_grabbed.x && p.y == m_grabbed.y;
        view->AddInkPoint(grabbed ? clamped : DevicePoint(view, p), p.type == XK::kPathMoveTo ? 6 : 2, 2);
    }
    RepaintView(view);
}

// The view must not be null; OnResizeEnd checks it before the call. The answer is false without a
// graphic object or working points, and true once the points are written back, even if none of
// them matched.
bool CQD_PolygonAnnotHandler::MoveGrabbedVertex(IQD_PageView* view, IQD_Annot* annot, const QPoint& point,
                                                float tolerance) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!graphic) return false;
    // Baked before the working path is read and rewritten below.
    annot->BakeTransform();
    const QPoint clamped = ClampIntoPage(view, point);
    const QPointF at = view->DevicePointToPage(clamped.x(), clamped.y());
    XK::CPathData* working = graphic->GetWorkingPath();
    if (working->GetPointCount() == 0) return false;
    std::vector<XK::CPathPoint> points = working->GetPoints();
    for (XK::CPathPoint& p : points) {
        // The tolerance is exclusive and applies to x and y separately: with 0.5 and a grabbed
        // vertex at (10, 10), a point at (10.25, 9.75) moves and one at (10.5, 10) does not. A
        // tolerance of 0 asks for equal coordinates.
        const bool same = tolerance > 0 ? std::fabs(p.x - m_grabbed.x) < tolerance && std::fabs(p.y - m_grabbed.y) < tolerance
                                        : p.x == m_grabbed.x && p.y == m_grabbed.y;
        if (same) p.x = static_cast<float>(at.x()), p.y = static_cast<float>(at.y());
    }
    graphic->SetWorkingPathPoints(points);
    return true;
}

void CQD_PolygonAnnotHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!m_view || !view || !graphic) return;
    // Every point at the grabbed vertex moves: a closed figure's close
    // record repeats its first vertex.
    if (MoveGrabbedVertex(view, annot, point, 0)) annot->UpdateAppearance();
    // Loaded even when no vertex was moved, so the working points follow what the appearance
    // holds.
    graphic->LoadWorkingPath();
    EndGesture(view);
}

bool CQD_PolygonAnnotHandler::OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    // Cleared first, so that a vertex found by an earlier hover does not carry over to an
    // annotation that is not selected. GetDragMode answers 1 for both 0 and 1.
    m_dragMode = 0;
    if (view && graphic && annot->IsSelected()) {
        const std::vector<XK::CPathPoint>& points = graphic->GetWorkingPath()->GetPoints();
        if (!points.empty()) m_dragMode = 1;
        for (const XK::CPathPoint& p : points)
            if (InVertexSquare(DevicePoint(view, p), point)) m_dragMode = 2;
    }
    SetViewCursor(view, m_dragMode == 2 ? 4 : 1);
    return true;
}
