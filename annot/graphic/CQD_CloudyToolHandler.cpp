/*
 * Turns clicked vertices into a cloud annotation. The engine inherited from the polygon tool keeps
 * the vertices as pixels and as page points: Draw takes the pixels and the pointer for the rubber
 * cloud, CreateCloudAnnot takes the page points for the final one. The double click creates the
 * annotation, resets the engine and repaints, in that order. Painting is limited to m_view, the
 * view of the collection.
 */
#include "annot/graphic/CQD_CloudyToolHandler.h"

#include <QPainter>
#include <QPainterPath>

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/DrawingGeometry.h"
#include "annot/graphic/GraphicRoutines.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

CQD_CloudyToolHandler::CQD_CloudyToolHandler(IQD_App* app) : CQD_PolygonToolHandler(app, QStringLiteral("Cloudy"), PolygonEngine::Kind::kCloud) {}

// Puts m_view back after the base class's activation, so the view survives whatever that call does
// to it.
void CQD_CloudyToolHandler::Activate() {
    IQD_PageView* kept = m_view;
    CQD_PolygonToolHandler::Activate();
    m_view = kept;
}

// Repaints the view of the collection, not the view passed in, and claims the event only while
// vertices are being collected.
bool CQD_CloudyToolHandler::OnLButtonUp(IQD_PageView*, const QPoint&) {
    if (!m_engine.IsCollecting()) return false;
    RepaintView(m_view);
    return true;
}

bool CQD_CloudyToolHandler::OnLButtonDblClk(IQD_PageView*, const QPoint&) {
    // Any other answer of the engine leaves the collection as it is, and the event still counts as
    // handled.
    if (m_engine.DoubleClick() != PolygonEngine::Action::kNewAnnot) return true;
    CreateCloudAnnot(m_view);
    // Has to come after the creation, which reads the engine's points. It also runs when no
    // annotation could be made, so the collection ends either way.
    m_engine.Reset();
    RepaintView(m_view);
    return true;
}

bool CQD_CloudyToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    const std::vector<QPoint>& vertices = m_engine.Pixels();
    if (!m_engine.IsCollecting() || vertices.empty() || !m_engine.HasPointer() || !painter) return false;
    if (view != m_view) return true;
    std::vector<QPoint> input = vertices;
    // The pointer serves as a provisional last vertex. Right after a click it may equal the real
    // one, and adding it would give an edge of zero length.
    if (m_engine.Pointer() != vertices.back()) input.push_back(m_engine.Pointer());
    const std::vector<std::vector<QPointF>> arcs = ComputeCloudArcs(input, view, true);
    if (arcs.empty()) return true;
    QPainterPath path;
    path.moveTo(arcs.front().front());
    // An arc is a start point followed by groups of two control points and an end point, so seven
    // points make two cubics. The start is skipped because the path continues from the end of the
    // arc before.
    for (const std::vector<QPointF>& arc : arcs)
        for (size_t i = 1; i + 2 < arc.size(); i += 3) path.cubicTo(arc[i], arc[i + 1], arc[i + 2]);
    painter->save();
    painter->setPen(PreviewPen(m_app, view, m_style));
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawPath(path);
    painter->restore();
    return true;
}

bool CQD_CloudyToolHandler::CreateCloudAnnot(IQD_PageView* view) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    IQD_Annot* annot = page ? page->CreateAnnotObject(m_subtype) : nullptr;
    auto* cloud = dynamic_cast<CQD_Graphic_BaseAnnot*>(annot);
    if (!cloud) return false;
    if (!m_style.Creator.isEmpty()) annot->SetCreator(m_style.Creator.toStdWString());
    if (!m_style.Remark.isEmpty()) annot->SetRemark(m_style.Remark.toStdWString());
    XK::CPageBlockObject* appearance = cloud->GetAppearance();
    if (!appearance) appearance = cloud->GetOrCreateAppearance();
    XK::CGraphicObject* made = appearance ? appearance->AddObject(XK::kObjectPath, -1) : nullptr;
    auto* object = made && made->GetObjectKind() == XK::kObjectPath ? static_cast<XK::CPathObject*>(made) : nullptr;
    if (object) {
        IQD_OFD_Document* document = OfdDocumentOf(view);
        SetStyleColor(object->CreateStrokeColor(XK::kColorPlain), document, m_style.Alpha, m_style.LineColor);
        object->SetStroke(true);
        object->SetCap(m_style.Cap);
        object->SetJoin(m_style.Join);
        object->SetLineWidth(m_style.LineWidth);
        if (m_style.bFillColor)
            SetStyleColor(object->CreateFillColor(XK::kColorPlain), document, m_style.Alpha, m_style.FillColor);
        object->SetFill(m_style.bFillColor);
        if (m_style.LineStyle >= 1) {
            const std::vector<float> dash = GetPageDashPattern(m_style.LineStyle);
            // A pattern needs at least a dash and a gap; a shorter one is not applied.
            if (dash.size() >= 2) object->SetDashPattern(dash);
        }
    }
    std::vector<XK::CPathPoint> polygon;
    const std::vector<QPointF>& points = m_engine.Points();
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF& p = points[i];
        polygon.push_back({static_cast<float>(p.x()), static_cast<float>(p.y()), i == 0 ? XK::kPathMoveTo : XK::kPathLineTo});
    }
    // Needs at least one collected vertex for front(). The close repeats the first vertex, so a
    // triangle is stored as four points; the resize in CQD_CloudyAnnotHandler relies on this and
    // drops the last one.
    polygon.push_back({polygon.front().x, polygon.front().y, XK::kPathClose});
    cloud->SetWorkingPathPoints(polygon);
    // Reads the working path, so it has to follow the call that sets it.
    cloud->StoreVerticesFromWorkingPath();
    XK::CPathData outline;
    XK::CFX_RectF box;
    // The outline around the same page points as the Vertices.
    AppendCloudPath(points, &outline);
    outline.ClosePath();
    InflatedPathBounds(box, &outline);
    if (XK::CAnnot* model = annot->GetXKAnnot()) model->SetBoundary(box.left, box.top, box.width, box.height);
    if (object) {
        object->SetBoundary(XK::OfdBox{0, 0, box.width, box.height});
        std::vector<XK::CPathPoint> points = outline.GetPoints();
        // The Boundary is in page coordinates, but the path is relative to its corner. With the
        // box at (40, 60), the page point (45, 62) is stored as (5, 2); the hit test adds the
        // corner back.
        for (XK::CPathPoint& p : points) p.x -= box.left, p.y -= box.top;
        auto* data = XK::CPathData::Create();
        data->AppendPoints(points);
        object->SetPathData(data);
    }
    cloud->ForgetStyle();
    FinishCreation(m_app, view, annot);
    return true;
}
