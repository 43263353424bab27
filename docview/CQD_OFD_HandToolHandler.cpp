/*
 * Turns mouse moves and releases on an OFD page view into scrolling, signature checks, annotation
 * actions and cursor shapes. The drag calls inherited from the base class come first, and a left
 * click is acted on only when EndDrag returns true. OnMouseMove and OnLButtonUp use the same two
 * hit tests in the same order, signature before annotation, so the pointing hand shows where a
 * click finds a target. The application pointer is the only state added here, and it may be null.
 */
#include "docview/CQD_OFD_HandToolHandler.h"

#include <QWidget>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_SealTransition.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_ActionMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"

namespace {

CQD_PageView* OfdView(IQD_PageView* view) { return dynamic_cast<CQD_PageView*>(view); }

// All four edges count as inside: x 10 with width 20 holds both 10 and 30. Where two stamps touch,
// the first one tested wins.
bool BoxHolds(float x, float y, float width, float height, const QPointF& point) {
    return point.x() >= x && point.x() <= x + width && point.y() >= y && point.y() <= y + height;
}

// The actions of the annotation's first appearance object that has any.
XK::CActions* ClickActionsOf(XK::CAnnot* annot) {
    XK::CAnnotAppearance* appearance = annot ? annot->GetAppearance() : nullptr;
    if (!appearance) return nullptr;
    for (int i = 0; i < appearance->GetObjectCount(); ++i) {
        auto* unit = dynamic_cast<XK::CGraphicUnit*>(appearance->GetObject(i));
        XK::CActions* actions = unit ? unit->GetActions() : nullptr;
        if (!actions || actions->GetCount() == 0) continue;
        for (int k = 0; k < actions->GetCount(); ++k) {
            if (XK::CAction* action = actions->GetAction(k); action && action->GetEvent() == XK::kEventClick) {
                // The whole list is returned, other events included, so a caller that runs it must
                // test each event again.
                return actions;
            }
        }
        // The first object with a non-empty list decides: without a click action there, later
        // objects are not asked.
        return nullptr;
    }
    return nullptr;
}

}  // namespace

XK::CSign* CQD_OFD_HandToolHandler::SignatureAt(CQD_PageView* view, const QPoint& point) {
    XK::CPage* page = view ? view->GetSdkPage() : nullptr;
    if (!page) return nullptr;
    // Stamp boundaries are in page coordinates, so the device point is converted here; the
    // annotation test below goes the other way and converts the rectangle.
    const QPointF at = view->DevicePointToPage(point.x(), point.y());
    for (auto it = page->StampsBegin(); it != page->StampsEnd(); ++it) {
        XK::CStamp* stamp = *it;
        if (!stamp || stamp->GetPageRef() != page->GetID()) continue;
        const XK::OfdBox& box = stamp->GetBoundary();
        // A stamp without an owner does not end the search, since another stamp or an annotation
        // may still hold the point.
        if (BoxHolds(box.x, box.y, box.width, box.height, at) && stamp->GetOwner()) return stamp->GetOwner();
    }
    auto* document = dynamic_cast<CQD_OFD_Document*>(view->GetDocument());
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    XK::CAnnotations* annotations = model ? model->GetAnnotations() : nullptr;
    XK::CAnnots* list = annotations ? annotations->GetPageAnnotsByPage(page) : nullptr;
    XK::CSigns* signs = model ? model->GetSignatures() : nullptr;
    if (!list || !signs || signs->GetSignCount() == 0) return nullptr;
    for (int i = 0; i < list->GetAnnotCount(); ++i) {
        XK::CAnnot* annot = list->GetAnnot(i);
        if (!annot || annot->GetType() != 3 || annot->GetSubtype() != L"SignatureInFile") continue;
        XK::CFX_RectF rect;
        annot->GetBoundary(rect.left, rect.top, rect.width, rect.height);
        if (view->PageRectToDevice(rect).contains(point)) return signs->GetSign(0);
    }
    return nullptr;
}

// Only the one annotation the view reports is tested; if it has no click action, no other is
// tried.
XK::CAnnot* CQD_OFD_HandToolHandler::ClickAnnotAt(CQD_PageView* view, const QPoint& point) {
    XK::CAnnot* annot = view ? view->GetAnnotAtPoint(point) : nullptr;
    return ClickActionsOf(annot) ? annot : nullptr;
}

void CQD_OFD_HandToolHandler::DragScroll(IQD_PageView* view, const QPoint& newPoint, const QPoint& lastPoint) {
    if (CQD_PageView* page = OfdView(view)) page->DragScroll(newPoint, lastPoint);
}

bool CQD_OFD_HandToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    CQD_PageView* page = OfdView(view);
    if (!page) return false;
    // While a drag handles the move, the hit tests are skipped and the cursor is left alone here.
    if (DragTo(view, point)) return true;
    const bool live = SignatureAt(page, point) || ClickAnnotAt(page, point);
    SetCursor(view, live ? Qt::PointingHandCursor : Qt::OpenHandCursor);
    return false;
}

bool CQD_OFD_HandToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    CQD_PageView* page = OfdView(view);
    if (!page) return false;
    if (EndDrag(view, point)) {
        if (XK::CSign* signature = SignatureAt(page, point)) {
            // A signature claims the click even without a seal service: the annotation and refresh
            // branches are then not tried.
            if (IQD_SealTransition* seal = m_app ? m_app->GetSealTransition() : nullptr) {
                seal->VerifyOnClick(view, point, signature);
            }
        } else if (XK::CAnnot* annot = ClickAnnotAt(page, point)) {
            IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
            IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
            IQD_OFD_ActionMgr* actions = provider ? provider->GetActionMgr() : nullptr;
            XK::CActions* list = ClickActionsOf(annot);
            // A missing provider or action manager ends the loop before it starts, and the click
            // does nothing.
            for (int i = 0; actions && list && i < list->GetCount(); ++i) {
                XK::CAction* action = list->GetAction(i);
                if (action && action->GetEvent() == XK::kEventClick) actions->DoAction(view, action);
            }
        } else if (IQD_Base_Document* document = page->GetDocument()) {
            document->RefreshPages();
        }
    }
    return true;
}

// SignatureAt accepts the null that OfdView gives for other views, so no separate test is needed.
bool CQD_OFD_HandToolHandler::OnRButtonUp(IQD_PageView* view, const QPoint& point) {
    XK::CSign* signature = SignatureAt(OfdView(view), point);
    IQD_SealTransition* seal = m_app ? m_app->GetSealTransition() : nullptr;
    if (!signature || !seal) return false;
    seal->ShowSignatureContextMenu(view, point, signature);
    return true;
}
