/*
 * Collects the vertices of a polygon or polyline click by click and creates the annotation on a
 * double click. m_engine judges the mouse events and holds the vertices, both as pixels for the
 * preview and as page points for the final path. m_view is the view of the last accepted press,
 * where the preview is painted and the annotation is made. Right click, a style reload or a reset
 * gives up the chain without creating anything.
 */
#include "annot/graphic/CQD_PolygonToolHandler.h"

#include <QPainter>
#include <QPainterPath>

#include "annot/ToolPage.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/page/CPathData.h"

CQD_PolygonToolHandler::CQD_PolygonToolHandler(IQD_App* app, bool polyline)
    : CQD_GraphicToolBase(app, polyline ? QStringLiteral("PolyLine") : QStringLiteral("Polygon")),
      m_engine(PolygonEngine::Kind::kPolygon),
      m_polyline(polyline) {}

CQD_PolygonToolHandler::CQD_PolygonToolHandler(IQD_App* app, QString subtype, PolygonEngine::Kind kind)
    : CQD_GraphicToolBase(app, std::move(subtype)), m_engine(kind) {}

QString CQD_PolygonToolHandler::GetName() { return m_subtype; }

void CQD_PolygonToolHandler::SetPolyLine(bool polyline) {
    m_polyline = polyline;
    m_subtype = polyline ? QStringLiteral("PolyLine") : QStringLiteral("Polygon");
}

void CQD_PolygonToolHandler::Activate() {
    ClearSelectionsForTool(m_app);
    LoadStyle();
    m_engine.Reset();
    m_view = nullptr;
}

void CQD_PolygonToolHandler::ReloadStyle() {
    LoadStyle();
    // Vertices collected under the former style are discarded, so a chain in progress has to be
    // started again.
    m_engine.ClearVertices();
}

void CQD_PolygonToolHandler::ResetGesture() { m_engine.Reset(); }

bool CQD_PolygonToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    // The engine is asked last, so a press on a view that cannot be drawn on adds no vertex.
    if (!view || !CanDrawOn(view) || !m_engine.Press(ToolPageOf(view), point)) return false;
    m_view = view;
    ClearAnnotSelection(m_app);
    RepaintView(view);
    return true;
}

bool CQD_PolygonToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    SetViewCursor(view, 2);
    // The pointer is mapped through the view of the chain, not the one passed in.
    if (!m_view || !m_engine.Move(ToolPageOf(m_view), point)) return false;
    RepaintView(m_view);
    return true;
}

bool CQD_PolygonToolHandler::OnLButtonUp(IQD_PageView*, const QPoint&) {
    if (!m_engine.IsCollecting() || !m_view) return false;
    RepaintView(m_view);
    return true;
}

bool CQD_PolygonToolHandler::OnLButtonDblClk(IQD_PageView*, const QPoint&) {
    // A double click with no chain in progress still counts as handled.
    if (!m_engine.IsCollecting()) return true;
    if (!m_view) return false;
    IQD_PageView* view = m_view;
    // Create reads the engine's points, so it has to run before Reset. The view is held in a local
    // because m_view is cleared before the repaint.
    if (m_engine.DoubleClick() == PolygonEngine::Action::kNewAnnot) Create(view);
    m_engine.Reset();
    m_view = nullptr;
    RepaintView(view);
    return true;
}

bool CQD_PolygonToolHandler::OnRButtonUp(IQD_PageView*, const QPoint&) {
    m_engine.Abandon();
    RepaintView(m_view);
    return true;
}

bool CQD_PolygonToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    const std::vector<QPoint>& vertices = m_engine.Pixels();
    // One vertex without a pointer position gives no line to show yet.
    if (!m_engine.IsCollecting() || vertices.empty() || !painter || (vertices.size() == 1 && !m_engine.HasPointer()))
        return false;
    if (view != m_view) return true;
    painter->save();
    painter->setPen(PreviewPen(m_app, view, m_style));
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.moveTo(vertices.front());
    for (size_t i = 1; i < vertices.size(); ++i) path.lineTo(vertices[i]);
    // The last vertex is tied to the pointer by a provisional side; the preview is not closed back
    // to the first vertex.
    if (m_engine.HasPointer()) path.lineTo(m_engine.Pointer());
    painter->drawPath(path);
    painter->restore();
    return true;
}

void CQD_PolygonToolHandler::Create(IQD_PageView* view) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    IQD_Annot* annot = page ? page->CreateAnnotObject(m_subtype) : nullptr;
    // When no annotation can be made, the caller still resets the engine, so the collected
    // vertices are gone.
    if (!annot) return;
    XK::CPathData path;
    // The page points are used and not the preview's pixels, so the figure does not take on the
    // rounding of the screen.
    const std::vector<QPointF>& points = m_engine.Points();
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF& p = points[i];
        i == 0 ? path.MoveTo(static_cast<float>(p.x()), static_cast<float>(p.y()))
               : path.LineTo(static_cast<float>(p.x()), static_cast<float>(p.y()));
    }
    // No close is added to the path above; the last argument is what tells the two kinds apart
    // here.
    BuildPathAppearance(m_app, annot, &path, m_style, !m_polyline);
    FinishCreation(m_app, view, annot);
}
