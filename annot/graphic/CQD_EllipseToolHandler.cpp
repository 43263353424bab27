/*
 * Turns a mouse drag into an ellipse annotation and shows the outline while the drag runs. The
 * view of the press is kept in m_view, and moves, preview and release are measured against it,
 * whichever view the mouse is over by then. The drag's state sits in m_engine, which gives the
 * preview its box and the release its final answer. On release the box becomes a path of four
 * curves, the appearance is built from it with m_style, and FinishCreation comes last.
 */
#include "annot/graphic/CQD_EllipseToolHandler.h"

#include <QGuiApplication>
#include <QPainter>

#include "annot/ToolPage.h"
#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/page/CPathData.h"

namespace {

// Distance of a control point from its curve's end, as a share of the half axis, at which a cubic
// Bézier follows a quarter ellipse: 4/3 · (√2 − 1).
constexpr float kKappa = 0.5522848f;

}  // namespace

CQD_EllipseToolHandler::CQD_EllipseToolHandler(IQD_App* app) : CQD_GraphicToolBase(app, QStringLiteral("Ellipse")) {}

void CQD_EllipseToolHandler::Activate() {
    ClearSelectionsForTool(m_app);
    LoadStyle();
    m_engine.Reset();
}

bool CQD_EllipseToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!CanDrawOn(view) || !m_engine.Press(ToolPageOf(view), point)) return false;
    ClearAnnotSelection(m_app);
    m_view = view;
    return true;
}

bool CQD_EllipseToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    SetViewCursor(view, 2);
    const bool circle = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    if (!m_view || !m_engine.Move(ToolPageOf(m_view), point, circle)) return false;
    RepaintView(m_view);
    return true;
}

bool CQD_EllipseToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    if (!m_engine.IsDragging() || m_engine.End() == m_engine.Start() || !painter) return false;
    if (view != m_view) return true;
    const XK::CFX_RectF box = m_engine.PageBox(ToolPageOf(m_view));
    // A width of exactly 2 draws nothing, while a height of exactly 2 still does.
    if (!(box.width > 2) || box.height < 2) return true;
    painter->save();
    painter->setPen(PreviewPen(m_app, view, m_style));
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRect dragged = m_engine.Box();
    painter->drawEllipse(QRect(QPoint(dragged.left(), dragged.top()), QPoint(dragged.right(), dragged.bottom())).normalized());
    painter->restore();
    return true;
}

bool CQD_EllipseToolHandler::OnLButtonUp(IQD_PageView*, const QPoint&) {
    IQD_PageView* view = m_view;
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    const DragEngine::Answer drag = m_engine.Release(ToolPageOf(view));
    if (drag.action == DragEngine::Action::kNewAnnot && page) {
        const XK::CFX_RectF& box = drag.box;
        if (IQD_Annot* annot = page->CreateAnnotObject(m_subtype)) {
            const float x = box.left, y = box.top, w = box.width, h = box.height;
            // A box at (0, 0) of 10 by 4 gives the centre (5, 2), kx 2.76 and ky 1.10; the path
            // runs from (0, 2) over (5, 0), (10, 2) and (5, 4) back to (0, 2).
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
    RepaintView(view);
    return true;
}
