/*
 * Gives box-shaped annotations their hit test, selection frame and drag handling. Hovering picks
 * the handle, which decides whether the next drag moves or resizes; the press then records the box
 * in device pixels, and the drag steps update that rectangle and show it as ink. The annotation
 * itself is not changed here: a derived class reads the result through ResizedBox when the drag
 * ends.
 */
#include "annot/special/CQD_FrameAnnotHandler.h"

#include "annot/AnnotBoxHandles.h"
#include "annot/CQD_BaseAnnot.h"
#include "annot/graphic/GraphicRoutines.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_PageView.h"
#include "ofd/page/CPathData.h"

CQD_FrameAnnotHandler::CQD_FrameAnnotHandler(IQD_App* app, QString subtype, QString handlerName,
                                             bool resizeFromStart)
    : CQD_GraphicAnnotHandlerBase(app, std::move(subtype), std::move(handlerName)),
      m_resizeFromStart(resizeFromStart) {}

XK::CFX_RectF CQD_FrameAnnotHandler::Box(IQD_Annot* annot) { return CQD_BaseAnnot::GetAppearancePathBounds(annot); }

bool CQD_FrameAnnotHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    return view && annot && HitTestBoxWithHandles(view, Box(annot), point);
}

void CQD_FrameAnnotHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    if (!view || !painter || !annot || !annot->IsSelected() || IsBeingEdited(annot)) return;
    DrawSelectionFrame(painter, view->PageRectToDevice(Box(annot)), IsCurrent(annot));
}

bool CQD_FrameAnnotHandler::OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    if (!view || !annot) return false;
    m_startRect = m_dragRect = view->PageRectToDevice(Box(annot));
    m_view = view;
    return true;
}

void CQD_FrameAnnotHandler::OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    if (!m_view || !view || !annot) return;
    // The offset is applied to the annotation's own box, not to the last drag rectangle, so it
    // must be the whole distance from the press.
    m_dragRect = view->PageRectToDevice(Box(annot)).translated(offset);
    view->AddInkRect(m_dragRect);
    RepaintView(view);
}

void CQD_FrameAnnotHandler::OnResizeDrag(IQD_PageView* view, IQD_Annot*, const QPoint& point) {
    if (!m_view || !view) return;
    m_dragRect = MoveHandleEdges(m_resizeFromStart ? m_startRect : m_dragRect, m_handle, ClampIntoPage(view, point));
    // An edge pulled past its opposite leaves the rectangle inside out; it is put in order before
    // being drawn or converted to page units.
    NormalizeRect(m_dragRect);
    view->AddInkRect(m_dragRect);
    RepaintView(view);
}

bool CQD_FrameAnnotHandler::ResizedBox(IQD_PageView* view, XK::CFX_RectF& box) {
    if (!m_view || !view) return false;
    box = view->DeviceRectToPage(m_dragRect.left(), m_dragRect.top(), m_dragRect.right(), m_dragRect.bottom());
    // Exactly 2 mm is refused too, and box is filled even when the answer is false.
    return box.width > 2 && box.height > 2;
}

void CQD_FrameAnnotHandler::SetRectanglePath(XK::CPathData* path, const XK::CFX_RectF& r, bool lineBack) {
    path->Clear();
    path->MoveTo(r.left, r.top);
    path->LineTo(r.right(), r.top);
    path->LineTo(r.right(), r.bottom());
    path->LineTo(r.left, r.bottom());
    if (lineBack)
        path->LineTo(r.left, r.top);
    else
        path->ClosePath();
}

bool CQD_FrameAnnotHandler::OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    // Cleared first, so that an unselected or edited annotation keeps no earlier handle and a drag
    // on it counts as a move.
    m_handle = 0;
    if (view && annot && annot->IsSelected() && !IsBeingEdited(annot))
        m_handle = GetResizeHandleAt(view->PageRectToDevice(Box(annot)), point);
    SetHandleCursor(m_handle, view);
    return true;
}
