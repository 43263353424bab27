#include "annot/graphic/CQD_EllipseToolHandler.h"

#include <algorithm>
#include <cstdlib>

#include <QGuiApplication>
#include <QPainter>

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/page/CPathData.h"

namespace {

constexpr float kKappa = 0.5522848f;

}  // namespace

CQD_EllipseToolHandler::CQD_EllipseToolHandler(IQD_App* app) : CQD_GraphicToolBase(app, QStringLiteral("Ellipse")) {}

void CQD_EllipseToolHandler::Activate() {
    ClearSelectionsForTool(m_app);
    LoadStyle();
    m_dragging = false;
    m_start = m_current = QPoint();
    m_box = QRect(QPoint(0, 0), QPoint(-1, -1));
}

bool CQD_EllipseToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!IsInPageRect(view, point) || !CanDrawOn(view)) return false;
    ClearAnnotSelection(m_app);
    m_dragging = true;
    m_start = m_current = point;
    m_box = QRect(QPoint(0, 0), QPoint(-1, -1));
    m_view = view;
    return true;
}

bool CQD_EllipseToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    SetViewCursor(view, 2);
    if (!m_dragging || !m_view) return false;
    m_current = ClampIntoPage(m_view, point);
    m_box = QRect(m_start, m_current);
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
        const int dx = m_current.x() - m_start.x() + 1, dy = m_current.y() - m_start.y() + 1;
        const int side = std::min(std::abs(dx), std::abs(dy));
        if (dx != 0) m_box.setRight(m_start.x() + (dx > 0 ? side : -side));
        if (dy != 0) m_box.setBottom(m_start.y() + (dy > 0 ? side : -side));
    }
    RepaintView(m_view);
    return true;
}

XK::CFX_RectF CQD_EllipseToolHandler::PageBox() const {
    const QRect r = QRect(QPoint(m_box.left(), m_box.top()), QPoint(m_box.right(), m_box.bottom())).normalized();
    return m_view ? m_view->DeviceRectToPage(r.left(), r.top(), r.right(), r.bottom()) : XK::CFX_RectF{};
}

bool CQD_EllipseToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    if (!m_dragging || m_current == m_start || !painter) return false;
    if (view != m_view) return true;
    const XK::CFX_RectF box = PageBox();
    if (!(box.width > 2) || box.height < 2) return true;
    painter->save();
    painter->setPen(PreviewPen(m_app, view, m_style));
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawEllipse(QRect(QPoint(m_box.left(), m_box.top()), QPoint(m_box.right(), m_box.bottom())).normalized());
    painter->restore();
    return true;
}

bool CQD_EllipseToolHandler::OnLButtonUp(IQD_PageView*, const QPoint&) {
    IQD_PageView* view = m_view;
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (m_dragging && page) {
        m_dragging = false;
        const XK::CFX_RectF box = PageBox();
        if (box.width > 2 && box.height >= 2) {
            if (IQD_Annot* annot = page->CreateAnnotObject(m_subtype)) {
                const float x = box.left, y = box.top, w = box.width, h = box.height;
                const float cx = x + w / 2, cy = y + h / 2, kx = w / 2 * kKappa, ky = h / 2 * kKappa;
                XK::CPathData path;
                path.MoveTo(x, cy);
                path.BezierTo(x, cy - ky, cx - kx, y, cx, y);
                path.BezierTo(cx + kx, y, x + w, cy - ky, x + w, cy);
                path.BezierTo(x + w, cy + ky, cx + kx, y + h, cx, y + h);
                path.BezierTo(cx - kx, y + h, x, cy + ky, x, cy);
                if (auto* graphic = dynamic_cast<CQD_Graphic_BaseAnnot*>(annot))
                    graphic->SetWorkingPathPoints(path.GetPoints());
                BuildPathAppearance(m_app, annot, &path, m_style, false);
                FinishCreation(m_app, view, annot);
            }
        }
    }
    m_dragging = false;
    RepaintView(view);
    return true;
}
