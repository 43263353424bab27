#include "annot/graphic/CQD_RectangleToolHandler.h"

#include <cmath>

#include <QGuiApplication>
#include <QPainter>

#include "annot/graphic/DrawingGeometry.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/page/CPathData.h"

CQD_RectangleToolHandler::CQD_RectangleToolHandler(IQD_App* app)
    : CQD_GraphicToolBase(app, QStringLiteral("Rectangle")) {}

void CQD_RectangleToolHandler::Activate() {
    ClearSelectionsForTool(m_app);
    LoadStyle();
    m_dragging = false;
    m_start = m_current = QPoint();
}

bool CQD_RectangleToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!IsInPageRect(view, point) || !CanDrawOn(view)) return false;
    ClearAnnotSelection(m_app);
    m_dragging = true;
    m_start = m_current = point;
    m_view = view;
    return true;
}

bool CQD_RectangleToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    SetViewCursor(view, 2);
    if (!m_dragging || !m_view) return false;
    m_current = ClampIntoPage(m_view, point);
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) m_current = SquareBoxEnd(m_start, m_current);
    RepaintView(m_view);
    return true;
}

bool CQD_RectangleToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    if (!m_dragging || !painter) return false;
    if (view != m_view) return true;
    const QPoint d = m_current - m_start;
    if (std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y()) > 2) {
        painter->save();
        QPen pen = PreviewPen(m_app, view, m_style);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRect(m_start, m_current).normalized());
        painter->restore();
    }
    return true;
}

bool CQD_RectangleToolHandler::OnLButtonUp(IQD_PageView*, const QPoint&) {
    IQD_PageView* view = m_view;
    const QPoint d = m_current - m_start;
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (m_dragging && page && std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y()) > 2) {
        const QRect r = QRect(m_start, m_current).normalized();
        const XK::CFX_RectF box = view->DeviceRectToPage(r.left(), r.top(), r.right(), r.bottom());
        if (IQD_Annot* annot = page->CreateAnnotObject(m_subtype)) {
            XK::CPathData path;
            path.MoveTo(box.left, box.top);
            path.LineTo(box.right(), box.top);
            path.LineTo(box.right(), box.bottom());
            path.LineTo(box.left, box.bottom());
            path.ClosePath();
            BuildPathAppearance(m_app, annot, &path, m_style, false);
            m_start = m_current = QPoint();
            m_dragging = false;
            FinishCreation(m_app, view, annot);
        }
    }
    m_dragging = false;
    RepaintView(view);
    return true;
}

bool CQD_RectangleToolHandler::OnLButtonDblClk(IQD_PageView* view, const QPoint&) {
    m_view = view;
    return false;
}
