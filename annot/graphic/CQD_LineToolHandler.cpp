#include "annot/graphic/CQD_LineToolHandler.h"

#include <cmath>

#include <QGuiApplication>
#include <QPainter>

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/DrawingGeometry.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/page/CPathData.h"

CQD_LineToolHandler::CQD_LineToolHandler(IQD_App* app, QString subtype)
    : CQD_GraphicToolBase(app, std::move(subtype)) {}

void CQD_LineToolHandler::Activate() {
    ClearSelectionsForTool(m_app, m_subtype == QLatin1String("Arrow"));
    LoadStyle();
    m_dragging = false;
    m_start = m_end = QPoint();
}

bool CQD_LineToolHandler::AcceptsPress(IQD_PageView* view, const QPoint& point) {
    return view && view->GetPageIndex() >= 0 && IsInPageRect(view, point);
}

bool CQD_LineToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!AcceptsPress(view, point) || !CanDrawOn(view)) return false;
    ClearAnnotSelection(m_app);
    m_dragging = true;
    m_start = m_end = point;
    m_view = view;
    return true;
}

bool CQD_LineToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    SetViewCursor(view, 2);
    if (!m_dragging || !m_view) return false;
    m_end = ClampIntoPage(m_view, point);
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
        m_end = SnapTo45(m_start, m_end, TruncateSnappedSum());
        if (!IsInPageRect(m_view, m_end)) {
            const QRect page = PageDeviceRect(m_view);
            QPoint out = m_end;
            ClipSegmentEndToRect(page, m_start, m_end, out);
            // Where no edge case applies the end is kept on the page all
            // the same.
            m_end = ClampIntoPage(m_view, out);
        }
    }
    RepaintView(m_view);
    return true;
}

double CQD_LineToolHandler::DragLength() const {
    const QPoint d = m_end - m_start;
    return std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y());
}

bool CQD_LineToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    if (!m_dragging || m_end == m_start || !painter) return false;
    if (view != m_view) return true;
    painter->save();
    painter->setPen(PreviewPen(m_app, view, m_style));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawLine(m_start, m_end);
    painter->restore();
    return true;
}

void CQD_LineToolHandler::Create(IQD_PageView* view) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!page) return;
    const QPointF start = view->DevicePointToPage(m_start.x(), m_start.y());
    const QPointF end = view->DevicePointToPage(m_end.x(), m_end.y());
    IQD_Annot* annot = page->CreateAnnotObject(m_subtype);
    if (!annot) return;
    XK::CPathData path;
    path.MoveTo(static_cast<float>(start.x()), static_cast<float>(start.y()));
    path.LineTo(static_cast<float>(end.x()), static_cast<float>(end.y()));
    BuildPathAppearance(m_app, annot, &path, m_style, false);
    if (auto* graphic = dynamic_cast<CQD_Graphic_BaseAnnot*>(annot)) graphic->SetWorkingPathPoints(path.GetPoints());
    FinishCreation(m_app, view, annot);
}

bool CQD_LineToolHandler::OnLButtonUp(IQD_PageView*, const QPoint&) {
    IQD_PageView* view = m_view;
    const bool create = m_dragging && DragLength() > 2;
    m_dragging = false;
    if (create) Create(view);
    RepaintView(view);
    return true;
}
