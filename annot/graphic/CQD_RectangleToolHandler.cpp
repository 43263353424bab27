/*
 * Feeds mouse events to m_engine and carries out its answers: a rubber band while dragging and a
 * closed four-corner path on release. An accepted press stores its view in m_view, and the later
 * moves and the release are judged against that view, whichever view delivers them. This ties a
 * drag to the page where it began.
 */
#include "annot/graphic/CQD_RectangleToolHandler.h"

#include <QGuiApplication>
#include <QPainter>

#include "annot/ToolPage.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/page/CPathData.h"

CQD_RectangleToolHandler::CQD_RectangleToolHandler(IQD_App* app)
    : CQD_GraphicToolBase(app, QStringLiteral("Rectangle")) {}

void CQD_RectangleToolHandler::Activate() {
    ClearSelectionsForTool(m_app);
    LoadStyle();
    m_engine.Reset();
}

bool CQD_RectangleToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!CanDrawOn(view) || !m_engine.Press(ToolPageOf(view), point)) return false;
    ClearAnnotSelection(m_app);
    m_view = view;
    return true;
}

bool CQD_RectangleToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    SetViewCursor(view, 2);
    const bool square = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    if (!m_view || !m_engine.Move(ToolPageOf(m_view), point, square)) return false;
    RepaintView(m_view);
    return true;
}

bool CQD_RectangleToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    if (!m_engine.IsDragging() || !painter) return false;
    // During a drag the other views get true as well, but nothing is painted on them.
    if (view != m_view) return true;
    if (m_engine.Length() > 2) {
        painter->save();
        QPen pen = PreviewPen(m_app, view, m_style);
        // Mitred joins keep the corners of a thick preview sharp.
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // A drag up or to the left puts the end before the start; normalizing gives the rectangle
        // a positive size.
        painter->drawRect(QRect(m_engine.Start(), m_engine.End()).normalized());
        painter->restore();
    }
    return true;
}

bool CQD_RectangleToolHandler::OnLButtonUp(IQD_PageView*, const QPoint&) {
    IQD_PageView* view = m_view;
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    const DragEngine::Answer drag = m_engine.Release(ToolPageOf(view));
    // The cast yields null for a null view or one that is not an OFD page, and then only the
    // repaint below remains.
    if (drag.action == DragEngine::Action::kNewAnnot && page) {
        const XK::CFX_RectF& box = drag.box;
        if (IQD_Annot* annot = page->CreateAnnotObject(m_subtype)) {
            XK::CPathData path;
            path.MoveTo(box.left, box.top);
            path.LineTo(box.right(), box.top);
            path.LineTo(box.right(), box.bottom());
            path.LineTo(box.left, box.bottom());
            path.ClosePath();
            BuildPathAppearance(m_app, annot, &path, m_style, false);
            m_engine.Reset();
            FinishCreation(m_app, view, annot);
        }
    }
    RepaintView(view);
    return true;
}

bool CQD_RectangleToolHandler::OnLButtonDblClk(IQD_PageView* view, const QPoint&) {
    m_view = view;
    return false;
}
