/*
 * Feeds presses, moves and releases to the drag engine, previews the segment while it is dragged,
 * and creates the annotation when the engine's answer to the release asks for one. The view of the
 * press is kept in m_view and serves the whole gesture, whichever view the later events name.
 */
#include "annot/graphic/CQD_LineToolHandler.h"

#include <QGuiApplication>
#include <QPainter>

#include "annot/ToolPage.h"
#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/page/CPathData.h"

CQD_LineToolHandler::CQD_LineToolHandler(IQD_App* app, QString subtype)
    : CQD_GraphicToolBase(app, subtype),
      m_engine(subtype == QLatin1String("Arrow") ? DragEngine::Shape::kArrow : DragEngine::Shape::kLine) {}

void CQD_LineToolHandler::Activate() {
    ClearSelectionsForTool(m_app, m_subtype == QLatin1String("Arrow"));
    LoadStyle();
    m_engine.Reset();
}

bool CQD_LineToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    // The annotation selection is cleared only after the engine has accepted the press, so a
    // refused press leaves it untouched.
    if (!CanDrawOn(view) || !m_engine.Press(ToolPageOf(view), point)) return false;
    ClearAnnotSelection(m_app);
    m_view = view;
    return true;
}

bool CQD_LineToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    SetViewCursor(view, 2);
    const bool snap = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    // The page is that of the pressed view, so the segment keeps to one coordinate system when the
    // mouse passes over another view.
    if (!m_view || !m_engine.Move(ToolPageOf(m_view), point, snap)) return false;
    RepaintView(m_view);
    return true;
}

bool CQD_LineToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    if (!m_engine.IsDragging() || m_engine.End() == m_engine.Start() || !painter) return false;
    if (view != m_view) return true;
    painter->save();
    painter->setPen(PreviewPen(m_app, view, m_style));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawLine(m_engine.Start(), m_engine.End());
    painter->restore();
    return true;
}

void CQD_LineToolHandler::Create(IQD_PageView* view, const DragEngine::Answer& drag) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!page) return;
    const QPointF start = drag.start, end = drag.end;
    IQD_Annot* annot = page->CreateAnnotObject(m_subtype);
    if (!annot) return;
    XK::CPathData path;
    path.MoveTo(static_cast<float>(start.x()), static_cast<float>(start.y()));
    path.LineTo(static_cast<float>(end.x()), static_cast<float>(end.y()));
    BuildPathAppearance(m_app, annot, &path, m_style, false);
    // The working path gets the same page points as the appearance, so the handler can edit the
    // ends without loading them first.
    if (auto* graphic = dynamic_cast<CQD_Graphic_BaseAnnot*>(annot)) graphic->SetWorkingPathPoints(path.GetPoints());
    FinishCreation(m_app, view, annot);
}

bool CQD_LineToolHandler::OnLButtonUp(IQD_PageView*, const QPoint&) {
    IQD_PageView* view = m_view;
    const DragEngine::Answer drag = m_engine.Release(ToolPageOf(view));
    if (drag.action == DragEngine::Action::kNewAnnot) Create(view, drag);
    // The repaint follows even when nothing was created, so that the preview of a drag that was
    // too short disappears.
    RepaintView(view);
    return true;
}
