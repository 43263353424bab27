/*
 * Lets a selected soft-pen picture be moved and resized through an outline in device pixels. Hit
 * test, frame, press and hover share GrownBox, so the area that reacts matches the frame on
 * screen. The press records the start box and the view, the drags change m_currentRect only, and
 * the resize end hands that rectangle to ResizeImageAnnot.
 */
#include "annot/graphic/CQD_SoftPen_AnnotHandler.h"

#include <QPainter>

#include "annot/AnnotBoxHandles.h"
#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/CQD_Pencil_AnnotHandler.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CPageBlockObject.h"

CQD_SoftPen_AnnotHandler::CQD_SoftPen_AnnotHandler(IQD_App* app)
    : CQD_GraphicAnnotHandlerBase(app, QStringLiteral("SoftPen"), QStringLiteral("SoftPenAnnotHandler")) {}

CQD_Graphic_BaseAnnot* CQD_SoftPen_AnnotHandler::MakeObject(XK::CAnnot* annot, IQD_PageView* view) {
    return new CQD_SoftPen(annot, view);
}

XK::CFX_RectF CQD_SoftPen_AnnotHandler::GrownBox(IQD_Annot* annot) {
    auto* graphic = dynamic_cast<CQD_Graphic_BaseAnnot*>(annot);
    // A first line width of 3 grows the box by 1.5. An annotation that is not a graphic one gives
    // an empty box instead of failing.
    return graphic ? GrowBox(AppearanceBox(annot), graphic->GetFirstLineWidth() / 2) : XK::CFX_RectF{};
}

bool CQD_SoftPen_AnnotHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    if (!view || !Graphic(annot)) return false;
    return BoxContains(GrownBox(annot), view->DevicePointToPage(point.x(), point.y()));
}

void CQD_SoftPen_AnnotHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    if (!view || !painter || !annot || !annot->IsSelected()) return;
    const QRect r = PageBoxToDevice(view, GrownBox(annot));
    // Saved and restored so that the frame's pen and brush do not reach DrawSelectionFrame or
    // later painting.
    painter->save();
    painter->setPen(QPen(SelectionFrameColor(), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    painter->restore();
    DrawSelectionFrame(painter, r, IsCurrent(annot));
}

bool CQD_SoftPen_AnnotHandler::OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    if (!view || !annot) return false;
    m_startRect = m_currentRect = PageBoxToDevice(view, GrownBox(annot));
    m_view = view;
    return true;
}

void CQD_SoftPen_AnnotHandler::OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    if (!m_view || !view || !annot) return;
    // Measured from the annotation's own box on each call, so the offset must be the total since
    // the press.
    m_currentRect = PageBoxToDevice(view, GrownBox(annot)).translated(offset);
    view->AddInkRect(m_currentRect);
    RepaintView(view);
}

void CQD_SoftPen_AnnotHandler::OnResizeDrag(IQD_PageView* view, IQD_Annot*, const QPoint& point) {
    if (!m_view || !view) return;
    // The start box stays fixed during the drag; resizing m_currentRect itself would add each step
    // to the one before.
    m_currentRect = ResizeRectByHandle(m_startRect, m_handle, ClampIntoPage(view, point));
    view->AddInkRect(m_currentRect);
    RepaintView(view);
}

void CQD_SoftPen_AnnotHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    if (!m_view || !view || !annot) return;
    if (!ResizeImageAnnot(view, annot, m_currentRect)) return;
    RepaintView(view);
    // With the view cleared, further drag calls return early until the next press sets it again.
    m_view = nullptr;
}

bool CQD_SoftPen_AnnotHandler::OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    // Reset before the test, so an unselected annotation leaves 0 and a drag means a move.
    m_handle = 0;
    if (view && annot && annot->IsSelected())
        UpdateResizeHandleCursor(view, m_handle, PageBoxToDevice(view, GrownBox(annot)), point);
    else
        SetHandleCursor(0, view);
    return true;
}
