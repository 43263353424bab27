/*
 * Turns pointer events on a stamp into a new Boundary. Hovering sets m_handle, which GetDragMode
 * reads to choose between resize and move, so a hover has to precede the press. OnLButtonDown
 * records the box in device pixels and sets m_view, which marks a gesture as running. The drag
 * methods change only m_currentRect and the preview; the end methods write the result to the
 * annotation. Both do nothing once m_view is null, so they must run before OnLButtonUp.
 */
#include "annot/special/stamp/CQD_StampAnnotHandler.h"

#include <QPainter>

#include "annot/AnnotBoxHandles.h"
#include "annot/AnnotDefaults.h"
#include "annot/CreateSdkAnnotation.h"
#include "annot/CQD_BaseAnnot.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/stamp/CQD_StampAnnot.h"
#include "annot/special/stamp/CQD_StampToolHandler.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CPageBlockObject.h"

// For a handle point at (100, 50) the square runs from (97, 47) to (103, 53), 7 by 7 pixels,
// because a QRect built from two corners contains both. On a small box the squares overlap and the
// lowest code wins.
int HitStampHandle(const QRect& rect, const QPoint& point) {
    for (int code = 1; code <= 8; ++code) {
        const QPoint p = HandlePoint(rect, code);
        if (QRect(QPoint(p.x() - 3, p.y() - 3), QPoint(p.x() + 3, p.y() + 3)).contains(point)) return code;
    }
    return 0;
}

CQD_StampAnnotHandler::CQD_StampAnnotHandler(IQD_App* app, QString subtype)
    : m_app(app), m_subtype(subtype.isEmpty() ? QStringLiteral("Stamp") : std::move(subtype)) {}

IQD_Annot* CQD_StampAnnotHandler::WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) {
    return annot ? new CQD_StampAnnot(annot, view, annot->GetSubtype()) : nullptr;
}

// The subtype argument is ignored: the stamp tool's current subtype decides, so it must be set
// before a stamp is created.
IQD_Annot* CQD_StampAnnotHandler::CreateAnnot(const QString&, IQD_PageView* view) {
    if (!view || view->GetPageIndex() < 0) return nullptr;
    IQD_OFD_Provider* provider = OfdProviderOf(m_app);
    auto* tool = provider ? dynamic_cast<CQD_StampToolHandler*>(provider->GetToolHandler(QStringLiteral("StampToolHandler")))
                          : nullptr;
    QString subtype = tool ? tool->GetStampSubtype() : QString();
    if (subtype.isEmpty()) subtype = QStringLiteral("Stamp");
    XK::CAnnot* annot = CreateSdkAnnotation(m_app, view->GetPageIndex(), subtype, XK::kAnnotStamp);
    return annot ? new CQD_StampAnnot(annot, view, subtype.toStdWString()) : nullptr;
}

void CQD_StampAnnotHandler::ReleaseAnnot(IQD_Annot* annot) { delete annot; }

void CQD_StampAnnotHandler::GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) {
    if (!view || !annot) {
        out = QRect();
        return;
    }
    // The margin of 4 pixels is one more than the 3 by which HitStampHandle reaches around a
    // handle's point.
    out = view->PageRectToDevice(annot->GetBoundary()).adjusted(-4, -4, 4, 4);
}

bool CQD_StampAnnotHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    if (!view || !annot) return false;
    const XK::CFX_RectF b = annot->GetBoundary();
    const QPointF p = view->DevicePointToPage(point.x(), point.y());
    // Left and top edges count, right and bottom do not: a box with left 10 and width 20 takes x
    // from 10 up to, but not including, 30.
    return b.left <= p.x() && p.x() < b.right() && b.top <= p.y() && p.y() < b.bottom();
}

void CQD_StampAnnotHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    if (!view || !annot || !painter || !annot->IsSelected()) return;
    const QRect r = view->PageRectToDevice(annot->GetBoundary());
    IQD_OFD_Document* document = OfdDocumentOf(view);
    painter->save();
    painter->setPen(QPen(SelectionFrameColor(), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    painter->restore();
    DrawSelectionFrame(painter, r, document && document->GetCurrentAnnot() == annot);
}

bool CQD_StampAnnotHandler::IsEnabled(int kind) {
    if (kind == 1 || kind == 2 || kind == 3) return true;
    if (kind != 0) return false;
    IQD_OFD_Provider* provider = OfdProviderOf(m_app);
    IQD_ToolHandler* tool = provider ? provider->GetCurrentToolHandler() : nullptr;
    if (!tool) return false;
    const QString name = tool->GetName();
    return name == QLatin1String("StampToolHandler") || name == QLatin1String("Hand");
}

bool CQD_StampAnnotHandler::OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    if (!view || !annot) return false;
    // Both rectangles start as the present box, so ending a move without any drag keeps the stamp
    // where it is.
    m_startRect = m_currentRect = view->PageRectToDevice(annot->GetBoundary());
    m_view = view;
    return true;
}

bool CQD_StampAnnotHandler::OnLButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) {
    m_view = nullptr;
    return true;
}

void CQD_StampAnnotHandler::OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    if (!m_view || !view || !annot) return;
    // The offset is added to the stored Boundary, which stays unchanged until OnMoveEnd, so it
    // must be the total since the press. With left at 100, offsets 5 and then 8 give 105 and then
    // 108, not 113.
    m_currentRect = view->PageRectToDevice(annot->GetBoundary()).translated(offset);
    view->AddInkRect(m_currentRect);
    RepaintView(view);
}

void CQD_StampAnnotHandler::OnMoveEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    if (!m_view || !view || !annot) return;
    const QRect r = m_currentRect;
    annot->SetBoundary(view->DeviceRectToPage(r.left(), r.top(), r.right(), r.bottom()));
    if (IQD_OFD_Document* document = OfdDocumentOf(view)) document->UpdateView(true);
    RepaintView(view);
    m_view = nullptr;
}

void CQD_StampAnnotHandler::OnResizeDrag(IQD_PageView* view, IQD_Annot*, const QPoint& point) {
    if (!m_view || !view) return;
    // Each step starts again from m_startRect with the pointer's absolute position, so rounding
    // does not build up over a long drag.
    m_currentRect = ResizeRectByHandle(m_startRect, m_handle, ClampIntoPage(view, point));
    view->AddInkRect(m_currentRect);
    RepaintView(view);
}

void CQD_StampAnnotHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    if (!m_view || !view || !annot) return;
    // A refused box returns with m_view still set; OnLButtonUp clears it.
    if (!ResizeImageAnnot(view, annot, m_currentRect)) return;
    RepaintView(view);
    m_view = nullptr;
}

bool CQD_StampAnnotHandler::OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    // Reset first, so an unselected stamp has no handle and GetDragMode answers 1.
    m_handle = 0;
    if (view && annot && annot->IsSelected()) m_handle = HitStampHandle(view->PageRectToDevice(annot->GetBoundary()), point);
    SetHandleCursor(m_handle, view);
    return true;
}
