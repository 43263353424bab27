/*
 * Moves and resizes a selected rectangle with a device-pixel outline, then rewrites its path in
 * page units when the resize ends. Hovering stores the handle under the pointer in m_handle, from
 * which GetDragMode chooses resize or move. The press records the starting box and the view. The
 * drags change only m_currentRect, and OnResizeEnd converts that rectangle back to the page. Drags
 * and resize end return at once while m_view is null, so a press has to come first.
 */
#include "annot/graphic/CQD_RectangleAnnotHandler.h"

#include "annot/AnnotBoxHandles.h"
#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/DrawingGeometry.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPathData.h"

CQD_RectangleAnnotHandler::CQD_RectangleAnnotHandler(IQD_App* app)
    : CQD_GraphicAnnotHandlerBase(app, QStringLiteral("Rectangle"), QStringLiteral("RectangleAnnotHandler")) {}

CQD_Graphic_BaseAnnot* CQD_RectangleAnnotHandler::MakeObject(XK::CAnnot* annot, IQD_PageView* view) {
    return new CQD_Rectangle(annot, view);
}

bool CQD_RectangleAnnotHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    if (!view || !Graphic(annot)) return false;
    const XK::CFX_RectF box = GrowBox(AppearanceBox(annot), annot->GetLineWidth() / 2);
    return BoxContains(box, view->DevicePointToPage(point.x(), point.y()));
}

void CQD_RectangleAnnotHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    if (!view || !painter || !annot || !annot->IsSelected()) return;
    DrawSelectionFrame(painter, PageBoxToDevice(view, AppearanceBox(annot)), IsCurrent(annot));
}

bool CQD_RectangleAnnotHandler::OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    if (!view || !annot) return false;
    m_startRect = m_currentRect = PageBoxToDevice(view, AppearanceBox(annot));
    m_view = view;
    return true;
}

void CQD_RectangleAnnotHandler::OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    if (!m_view || !view || !annot) return;
    // The offset is added to the annotation's own box, not to the last outline, so it has to be
    // the whole distance since the press: 5 and then 8 put the outline at 8, not 13.
    m_currentRect = PageBoxToDevice(view, AppearanceBox(annot)).translated(offset);
    view->AddInkRect(m_currentRect);
    RepaintView(view);
}

void CQD_RectangleAnnotHandler::OnResizeDrag(IQD_PageView* view, IQD_Annot*, const QPoint& point) {
    if (!m_view || !view) return;
    // Each call starts again from m_startRect, so successive pointer positions do not add up.
    m_currentRect = ResizeRectByHandle(m_startRect, m_handle, ClampIntoPage(view, point));
    view->AddInkRect(m_currentRect);
    RepaintView(view);
}

void CQD_RectangleAnnotHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!m_view || !graphic || !view) return;
    annot->BakeTransform();
    const QRect r = m_currentRect;
    const XK::CFX_RectF box = view->DeviceRectToPage(r.left(), r.top(), r.right(), r.bottom());
    // Both sides must exceed 2: a box of 2 by 50 sets no new path. The negated form refuses a NaN
    // size as well.
    if (!(box.width > 2 && box.height > 2)) return;
    XK::CPathData path;
    path.MoveTo(box.left, box.top);
    path.LineTo(box.right(), box.top);
    path.LineTo(box.right(), box.bottom());
    path.LineTo(box.left, box.bottom());
    path.LineTo(box.left, box.top);
    path.ClosePath();
    graphic->SetWorkingPathPoints(path.GetPoints());
    // The bounds are taken from the working path, so the new points have to be in place before
    // this.
    XK::CFX_RectF bounds;
    InflatedPathBounds(bounds, graphic->GetWorkingPath());
    if (XK::CAnnot* model = annot->GetXKAnnot()) model->SetBoundary(bounds.left, bounds.top, bounds.width, bounds.height);
    annot->UpdateAppearance();
    EndGesture(view);
}

bool CQD_RectangleAnnotHandler::OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    // Cleared first, so over an unselected annotation the handle stays 0 and GetDragMode answers
    // 1, a move.
    m_handle = 0;
    if (view && annot && annot->IsSelected()) {
        const QRect r = PageBoxToDevice(view, AppearanceBox(annot));
        m_handle = HitResizeHandle(r.left(), r.top(), r.right(), r.bottom(), point);
    }
    SetHandleCursor(m_handle, view);
    return true;
}
