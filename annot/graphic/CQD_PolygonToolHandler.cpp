#include "annot/graphic/CQD_PolygonToolHandler.h"

#include <QPainter>
#include <QPainterPath>

#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/page/CPathData.h"

CQD_PolygonToolHandler::CQD_PolygonToolHandler(IQD_App* app, bool polyline)
    : CQD_GraphicToolBase(app, polyline ? QStringLiteral("PolyLine") : QStringLiteral("Polygon")), m_polyline(polyline) {}

CQD_PolygonToolHandler::CQD_PolygonToolHandler(IQD_App* app, QString subtype)
    : CQD_GraphicToolBase(app, std::move(subtype)) {}

QString CQD_PolygonToolHandler::GetName() { return m_subtype; }

void CQD_PolygonToolHandler::SetPolyLine(bool polyline) {
    m_polyline = polyline;
    m_subtype = polyline ? QStringLiteral("PolyLine") : QStringLiteral("Polygon");
}

void CQD_PolygonToolHandler::Activate() {
    ClearSelectionsForTool(m_app);
    LoadStyle();
    m_collecting = false;
    m_vertices.clear();
    ResetPointer();
    m_view = nullptr;
}

void CQD_PolygonToolHandler::ReloadStyle() {
    LoadStyle();
    m_vertices.clear();
    ResetPointer();
}

void CQD_PolygonToolHandler::ResetGesture() {
    m_collecting = false;
    m_vertices.clear();
    ResetPointer();
}

bool CQD_PolygonToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!view || view->GetPageIndex() < 0 || !CanDrawOn(view)) return false;
    if (m_vertices.empty()) {
        m_view = view;
        ResetPointer();
    }
    if (view != m_view) {
        m_view = view;
        m_vertices.clear();
        ResetPointer();
    }
    const QPoint at = ClampIntoPage(view, point);
    ClearAnnotSelection(m_app);
    m_collecting = true;
    if (m_vertices.empty() || m_vertices.back() != at) m_vertices.push_back(at);
    RepaintView(view);
    return true;
}

bool CQD_PolygonToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    SetViewCursor(view, 2);
    if (!m_collecting || !m_view) return false;
    m_pointer = ClampIntoPage(m_view, point);
    RepaintView(m_view);
    return true;
}

bool CQD_PolygonToolHandler::OnLButtonUp(IQD_PageView*, const QPoint&) {
    if (!m_collecting || !m_view) return false;
    RepaintView(m_view);
    return true;
}

bool CQD_PolygonToolHandler::OnLButtonDblClk(IQD_PageView*, const QPoint&) {
    if (!m_collecting) return true;
    if (!m_view) return false;
    IQD_PageView* view = m_view;
    if (m_vertices.size() >= 3) Create(view);
    m_vertices.clear();
    m_collecting = false;
    ResetPointer();
    m_view = nullptr;
    RepaintView(view);
    return true;
}

bool CQD_PolygonToolHandler::OnRButtonUp(IQD_PageView*, const QPoint&) {
    m_vertices.clear();
    m_collecting = false;
    ResetPointer();
    RepaintView(m_view);
    return true;
}

bool CQD_PolygonToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    if (!m_collecting || m_vertices.empty() || !painter || (m_vertices.size() == 1 && !PointerSet())) return false;
    if (view != m_view) return true;
    painter->save();
    painter->setPen(PreviewPen(m_app, view, m_style));
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.moveTo(m_vertices.front());
    for (size_t i = 1; i < m_vertices.size(); ++i) path.lineTo(m_vertices[i]);
    if (PointerSet()) path.lineTo(m_pointer);
    painter->drawPath(path);
    painter->restore();
    return true;
}

void CQD_PolygonToolHandler::Create(IQD_PageView* view) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    IQD_Annot* annot = page ? page->CreateAnnotObject(m_subtype) : nullptr;
    if (!annot) return;
    XK::CPathData path;
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        const QPointF p = view->DevicePointToPage(m_vertices[i].x(), m_vertices[i].y());
        i == 0 ? path.MoveTo(static_cast<float>(p.x()), static_cast<float>(p.y()))
               : path.LineTo(static_cast<float>(p.x()), static_cast<float>(p.y()));
    }
    BuildPathAppearance(m_app, annot, &path, m_style, !m_polyline);
    FinishCreation(m_app, view, annot);
}
