/*
 * Routes mouse, keyboard and drawing calls for an annotation to the handler registered for its
 * subtype, and carries out selection, dragging, deletion and undo recording around them.
 * GetHandler is the gate for input, drawing and deletion; null means the annotation may not act
 * now. A left press stores view and point, moves give feedback and set the drag mode, and the
 * release commits, comparing the annotation's XML before and after to decide on an undo item. The
 * flags for held key, held button, right press and drag are shared by these calls, so press, move
 * and release must arrive in order.
 */
#include "annot/CQD_AnnotHandlerMgr.h"

#include <QApplication>
#include <QWidget>

#include "annot/CBA_Undo.h"
#include "annot/CQD_BaseAnnot.h"
#include "annot/CWM_Undo.h"
#include "annot/IQD_AnnotPropertyMgr.h"
#include "annot/IQD_PopupMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/IUndoMgr.h"
#include "app/helpers/DocumentPermissions.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_AnnotHandler.h"
#include "docview/IQD_AnnotsPanel.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CAnnot.h"

namespace {

constexpr int kCursorArrow = 1;
constexpr int kCursorDragMove = 10;
constexpr int kCursorForbidden = 11;

const QString kSignAdjust = QStringLiteral("SignAdjust");

bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

void Repaint(IQD_PageView* view) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->update();
}

void SetCursor(IQD_PageView* view, int code) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(CreateCursorByType(code));
}

QPoint Center(const QRect& r) { return QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2); }

}  // namespace

CQD_AnnotHandlerMgr::CQD_AnnotHandlerMgr(IQD_App* app) : m_app(app) {}

CQD_AnnotHandlerMgr::~CQD_AnnotHandlerMgr() = default;

IQD_OFD_Document* CQD_AnnotHandlerMgr::ActiveDocument() {
    return m_app ? dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument()) : nullptr;
}

// Prefers the document of the annotation's own page view, so an annotation of a background
// document is judged by that document's permissions. Objects that are not a CQD_BaseAnnot, or have
// no view of an OFD document, fall back to the active document.
IQD_OFD_Document* CQD_AnnotHandlerMgr::DocumentOf(IQD_Annot* annot) {
    auto* base = dynamic_cast<CQD_BaseAnnot*>(annot);
    IQD_PageView* view = base ? base->GetPageView() : nullptr;
    if (auto* document = view ? dynamic_cast<IQD_OFD_Document*>(view->GetDocument()) : nullptr) return document;
    return ActiveDocument();
}

IQD_PopupMgr* CQD_AnnotHandlerMgr::PopupMgr() {
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    return provider ? provider->GetPopupMgr() : nullptr;
}

void CQD_AnnotHandlerMgr::RegisterHandler(IQD_AnnotHandler* handler) {
    if (!handler) return;
    // The map owns its handlers; registering another one for the same subtype destroys the former.
    m_handlers[handler->GetSubtype()].reset(handler);
}

IQD_AnnotHandler* CQD_AnnotHandlerMgr::FindHandler(const QString& subtype) const {
    const auto it = m_handlers.find(subtype);
    return it != m_handlers.end() ? it->second.get() : nullptr;
}

// Gives the handler that may act on the annotation now, or null. A registered subtype and an open
// edit block are needed in every case, and the annotation permission too except for "SignAdjust";
// m_bypass lifts only the last test, IsEnabled(0).
IQD_AnnotHandler* CQD_AnnotHandlerMgr::GetHandler(IQD_Annot* annot) {
    if (!annot) return nullptr;
    const QString subtype = QString::fromStdWString(annot->GetSubtype());
    IQD_OFD_Document* document = DocumentOf(annot);
    if (document && !document->HasPermission(kPermissionAnnot) && subtype != kSignAdjust) return nullptr;
    if (m_app && m_app->IsAnnotEditBlocked()) return nullptr;
    IQD_AnnotHandler* handler = FindHandler(subtype);
    if (!handler) return nullptr;
    return m_bypass || handler->IsEnabled(0) ? handler : nullptr;
}

// Goes through FindHandler, not GetHandler, so neither a missing annotation permission nor
// IsEnabled(0) keeps a model annotation from getting its object; the edit block does.
IQD_Annot* CQD_AnnotHandlerMgr::WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) {
    if (!annot || (m_app && m_app->IsAnnotEditBlocked())) return nullptr;
    IQD_AnnotHandler* handler = FindHandler(QString::fromStdWString(annot->GetSubtype()));
    return handler ? handler->WrapAnnot(annot, view) : nullptr;
}

IQD_Annot* CQD_AnnotHandlerMgr::CreateAnnot(const QString& subtype, IQD_PageView* view) {
    if (m_app && m_app->IsAnnotEditBlocked()) return nullptr;
    // Tools stay current across documents: one that forbids annotations
    // gets none, except the seal's placeholder.
    IQD_Base_Document* document = view ? view->GetDocument() : nullptr;
    if (subtype != kSignAdjust && (!document || !document->HasPermission(kPermissionAnnot))) return nullptr;
    IQD_AnnotHandler* handler = FindHandler(subtype);
    return handler ? handler->CreateAnnot(subtype, view) : nullptr;
}

// Drops an object together with the document's references to it. Unless silent is set, a deletion
// item is pushed first, while the annotation's XML can still be read; CBA_Undo::Remove passes true
// because it is itself the record. A subtype without a handler returns before anything is touched.
void CQD_AnnotHandlerMgr::ReleaseAnnot(IQD_Annot* annot, bool silent) {
    if (!annot) return;
    // Found by subtype alone: an object whose handler may not act now is
    // released all the same.
    IQD_AnnotHandler* handler = FindHandler(QString::fromStdWString(annot->GetSubtype()));
    if (!handler) return;
    IQD_OFD_Document* document = DocumentOf(annot);
    if (!silent && document) {
        if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr)
            undo->Push(document, new CBA_Undo(m_app, annot, CBA_Undo::kDeleted));
    }
    if (m_releaseListener) m_releaseListener(annot);
    if (document) {
        // Seal, current and selected references go before the handler releases the object, so the
        // document is not left pointing at it.
        if (document->GetUnlockedSeal() == annot) document->SetUnlockedSeal(nullptr);
        if (document->GetCurrentAnnot() == annot) document->SetCurrentAnnot(nullptr);
        document->RemoveSelectedAnnot(annot);
    }
    handler->ReleaseAnnot(annot);
}

bool CQD_AnnotHandlerMgr::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    IQD_AnnotHandler* handler = GetHandler(annot);
    return handler && handler->HitTest(view, annot, point);
}

bool CQD_AnnotHandlerMgr::OnKeyDown(IQD_PageView* /*view*/, IQD_Annot* annot, int key) {
    // Keys are swallowed during a mouse press, so Delete cannot remove the annotation that is
    // being dragged.
    if (m_buttonDown || m_rightPressTaken) return true;
    // A modifier held alone is no key press: Ctrl+click must still select.
    if (!IsModifierKey(key)) m_keyHeld = true;
    IQD_OFD_Document* document = DocumentOf(annot);
    if (key == Qt::Key_Delete && annot && document && document->HasPermission(kPermissionEdit)) {
        // The handler's consent is asked here. The key counts as handled even when the edit block
        // or a refusal keeps the annotation.
        if (!(m_app && m_app->IsAnnotEditBlocked())) DoDeleteAnnot(annot, false);
        return true;
    }
    IQD_AnnotHandler* handler = GetHandler(annot);
    return handler && handler->OnKeyDown(key);
}

bool CQD_AnnotHandlerMgr::OnKeyUp(IQD_PageView* /*view*/, IQD_Annot* annot, int key) {
    // One flag serves the whole keyboard: a release clears it whichever key had set it.
    m_keyHeld = false;
    IQD_AnnotHandler* handler = GetHandler(annot);
    return handler && handler->OnKeyUp(key);
}

bool CQD_AnnotHandlerMgr::OnChar(IQD_PageView* /*view*/, IQD_Annot* annot, int character) {
    IQD_AnnotHandler* handler = GetHandler(annot);
    return handler && handler->OnChar(character);
}

void CQD_AnnotHandlerMgr::SelectOnPress(IQD_OFD_Document* document, IQD_Annot* annot) {
    if (!document) return;
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    // Ctrl alone adds to the selection; Ctrl+Shift or Ctrl+Alt selects afresh like a plain click.
    const bool add = (mods & Qt::ControlModifier) && !(mods & (Qt::ShiftModifier | Qt::AltModifier));
    if (!add) {
        document->ClearAnnotSelection();
        document->SetCurrentAnnot(nullptr);
    }
    // Without the edit permission the annotation becomes current but not selected, so
    // MoveSelectedAnnots, which walks the selection, does not find it.
    if (document->HasPermission(kPermissionEdit)) document->AddSelectedAnnot(annot);
    document->SetCurrentAnnot(annot);
}

bool CQD_AnnotHandlerMgr::OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    // Stored before the checks, so it names the view of the latest press even when no annotation
    // takes it.
    m_pressView = view;
    if (!annot || m_keyHeld) return false;
    IQD_AnnotHandler* handler = GetHandler(annot);
    // The handler decides first: a refused press leaves the selection and the drag state as they
    // were.
    if (!handler || !handler->OnLButtonDown(view, annot, point)) return false;
    SelectOnPress(DocumentOf(annot), annot);
    Repaint(view);
    m_pressPoint = point;
    m_buttonDown = true;
    m_dragged = false;
    return true;
}

void CQD_AnnotHandlerMgr::ClearFeedback(IQD_PageView* view) {
    // A drag may run from one page view onto another, so feedback is wiped on the view of the
    // press and on the one under the pointer; when both are the same it is done once.
    if (m_pressView && m_pressView != view) {
        m_pressView->ClearInk();
        Repaint(m_pressView);
    }
    if (view) {
        view->ClearInk();
        Repaint(view);
    }
}

bool CQD_AnnotHandlerMgr::OnMouseMove(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    if (!annot) return false;
    if (m_keyHeld) return true;
    IQD_OFD_Document* document = DocumentOf(annot);
    IQD_AnnotHandler* handler = GetHandler(annot);
    if (!handler) return false;
    if (annot->HasPopup()) {
        if (IQD_PopupMgr* popups = PopupMgr(); popups && popups->IsPopupVisible(document, annot)) {
            popups->ShowRope(document, annot, true);
            Repaint(m_pressView);
        }
    }
    // A pointer that never leaves the press point makes no drag, so a plain click reaches the
    // release with m_dragged false and records no change.
    if (m_buttonDown && point != m_pressPoint) {
        ClearFeedback(view);
        if (!document || !document->HasPermission(kPermissionEdit)) {
            SetCursor(view, kCursorForbidden);
            return true;
        }
        // 0 allows no drag, 1 moves the whole selection and other values resize this annotation
        // alone. The value stays in m_dragMode, where OnLButtonUp reads it.
        m_dragMode = handler->GetDragMode();
        if (m_dragMode == 0) {
            SetCursor(view, kCursorForbidden);
            return true;
        }
        SetCursor(view, kCursorDragMove);
        if (m_dragMode == 1)
            MoveSelectedAnnots(view, m_pressPoint, point, true);
        else if (handler->IsEnabled(1))
            handler->OnResizeDrag(view, annot, point);
        m_dragged = true;
        return true;
    }
    // The arrow goes in first, so a handler that sets its own cursor while hovering has the last
    // word.
    SetCursor(view, kCursorArrow);
    return handler->OnMouseHover(view, annot, point);
}

// The callers run this after pushing the undo item, so what UpdateLastModDate changes neither
// counts as a difference nor enters the recorded after text. The annotation must not be null.
void CQD_AnnotHandlerMgr::AfterChange(IQD_OFD_Document* document, IQD_Annot* annot) {
    annot->UpdateLastModDate();
    if (IQD_AnnotsPanel* panel = FindAnnotsPanel(m_app, document)) panel->UpdateAnnot(annot);
    if (document) document->SetModified(true);
}

bool CQD_AnnotHandlerMgr::OnLButtonUp(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    if (!annot) {
        m_buttonDown = false;
        m_dragged = false;
        return false;
    }
    if (m_keyHeld) return true;
    m_buttonDown = false;
    IQD_AnnotHandler* handler = GetHandler(annot);
    if (!handler) {
        m_dragged = false;
        return false;
    }
    if (m_dragged) {
        ClearFeedback(view);
        IQD_OFD_Document* document = DocumentOf(annot);
        if (document && document->HasPermission(kPermissionEdit)) {
            if (m_dragMode == 1) {
                // The move is applied on the view where the press began, even when the button is
                // released over another one.
                MoveSelectedAnnots(m_pressView ? m_pressView : view, m_pressPoint, point, false);
            } else if (m_dragMode != 0 && point != m_pressPoint && handler->IsEnabled(1)) {
                // The texts from before and after frame the resize: if they are equal the handler
                // altered nothing, and neither an undo item nor the modified mark follows.
                const std::string before = AnnotXml(annot->GetXKAnnot());
                handler->OnResizeEnd(m_pressView ? m_pressView : view, annot, point);
                if (view) view->ClearInk();
                if (annot->HasPopup())
                    if (IQD_PopupMgr* popups = PopupMgr(); popups && popups->IsPopupVisible(document, annot))
                        popups->RepositionPopup(document, annot);
                const std::string after = AnnotXml(annot->GetXKAnnot());
                if (after != before) {
                    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr)
                        undo->Push(document, new CBA_Undo(m_app, annot, before, after, CBA_Undo::kChanged));
                    AfterChange(document, annot);
                }
            }
        }
        m_dragged = false;
    }
    // The handler hears of the release last, after a drag has been committed and m_dragged
    // cleared.
    return handler->OnLButtonUp(view, annot, point);
}

QRect CQD_AnnotHandlerMgr::GetSelectionDeviceRect(IQD_PageView* view) {
    // Starts with right and bottom at -1, an invalid rectangle, so the first handler's rectangle
    // replaces it instead of being joined with the origin. (10, 10) to (19, 19) and (30, 5) to
    // (39, 14) give (10, 5) to (39, 19). The result stays invalid when no selected annotation has
    // a handler that may act.
    QRect result(QPoint(0, 0), QPoint(-1, -1));
    IQD_OFD_Document* document = view ? dynamic_cast<IQD_OFD_Document*>(view->GetDocument()) : ActiveDocument();
    if (!document) return result;
    for (int i = 0; i < document->GetSelectedAnnotCount(); ++i) {
        IQD_Annot* selected = document->GetSelectedAnnot(i);
        IQD_AnnotHandler* handler = GetHandler(selected);
        if (!handler) continue;
        QRect r;
        handler->GetDeviceRect(r, view, selected);
        const bool invalid = result.right() < result.left() || result.bottom() < result.top();
        result = invalid ? r : result.united(r);
    }
    return result;
}

// Moves the selection as one block. The union of the selected rectangles is shifted by the
// pointer's way and passed through MoveRectInside with the page bounds; the distance between old
// and new centre is the offset given to the handlers, the same for each, so the annotations keep
// their places relative to one another. While dragging the handlers get only OnMoveDrag; the final
// call commits and records.
void CQD_AnnotHandlerMgr::MoveSelectedAnnots(IQD_PageView* view, const QPoint& from, const QPoint& to,
                                             bool dragging) {
    if (!view) return;
    auto* document = dynamic_cast<IQD_OFD_Document*>(view->GetDocument());
    if (!document) return;
    const QRect r = GetSelectionDeviceRect(view);
    const QRect moved = r.translated(to - from);
    const XK::CFX_RectF page = view->GetPageRect();
    const int left = static_cast<int>(page.left);
    const int top = static_cast<int>(page.top);
    // QRect's right and bottom are inclusive, hence the - 1: left 0 and width 595.3 give columns 0
    // to 594.
    const QRect bounds(QPoint(left, top),
                       QPoint(left + static_cast<int>(page.width) - 1, top + static_cast<int>(page.height) - 1));
    const QRect inside = MoveRectInside(bounds, moved);
    // In x, a selection from 100 to 149 dragged by 80 lands on 180 to 229. If MoveRectInside
    // answers 150 to 199 on a page from 0 to 199, the centres are 174 and 124 and the offset is
    // 50.
    const QPoint offset = Center(inside) - Center(r);
    // A selection already held at the page edge ends here too: no handler is called and no undo
    // item is made.
    if (offset.isNull()) return;
    // A copy: an undo item's push may not change the selection, but a
    // handler's move may.
    std::vector<IQD_Annot*> selection;
    for (int i = 0; i < document->GetSelectedAnnotCount(); ++i) selection.push_back(document->GetSelectedAnnot(i));
    for (IQD_Annot* selected : selection) {
        IQD_AnnotHandler* handler = GetHandler(selected);
        // A selected annotation whose handler refuses changes stays where it is, though its
        // rectangle may have counted in the union above.
        if (!handler || !handler->IsEnabled(1)) continue;
        if (dragging) {
            handler->OnMoveDrag(view, selected, offset);
            continue;
        }
        // Texts are compared per annotation, so each one that really changed gets its own undo
        // item and the others get none.
        const std::string before = AnnotXml(selected->GetXKAnnot());
        handler->OnMoveEnd(view, selected, offset);
        view->ClearInk();
        if (selected->HasPopup())
            if (IQD_PopupMgr* popups = PopupMgr(); popups && popups->IsPopupVisible(document, selected))
                popups->RepositionPopup(document, selected);
        const std::string after = AnnotXml(selected->GetXKAnnot());
        if (after == before) continue;
        if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr)
            undo->Push(document, new CBA_Undo(m_app, selected, before, after, CBA_Undo::kChanged));
        AfterChange(document, selected);
    }
}

bool CQD_AnnotHandlerMgr::OnLButtonDblClk(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    IQD_AnnotHandler* handler = GetHandler(annot);
    if (!handler) return false;
    const bool taken = handler->OnLButtonDblClk(view, annot, point);
    if (taken) return true;
    const std::wstring subtype = annot->GetSubtype();
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    const bool hand = provider && provider->GetCurrentToolName() == QLatin1String("Hand");
    // An untaken double click shows the properties, but for text boxes and callouts only while the
    // "Hand" tool is current. The result is false even when the properties are shown.
    if ((subtype != L"TextBox" && subtype != L"CallOut") || hand) {
        if (IQD_AnnotPropertyMgr* properties = m_app ? m_app->GetAnnotPropertyMgr() : nullptr)
            properties->ShowAnnotProperties(annot);
    }
    return false;
}

bool CQD_AnnotHandlerMgr::OnMouseWheel(IQD_PageView* view, IQD_Annot* annot, int delta, const QPoint& point) {
    // The wheel is held back in the same states as the keys in OnKeyDown.
    if (m_buttonDown || m_rightPressTaken) return true;
    IQD_AnnotHandler* handler = GetHandler(annot);
    return handler && handler->OnMouseWheel(view, annot, delta, point);
}

bool CQD_AnnotHandlerMgr::OnRButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    m_pressView = view;
    if (!annot) return false;
    if (m_keyHeld || m_dragged) return true;
    IQD_AnnotHandler* handler = GetHandler(annot);
    if (!handler) return false;
    // Selection follows the handler's consent, but the press counts as handled either way.
    // m_rightPressTaken then holds back keys and wheel until OnRButtonUp.
    if (handler->OnRButtonDown(view, annot, point)) {
        SelectOnPress(DocumentOf(annot), annot);
        m_rightPressTaken = true;
    }
    return true;
}

bool CQD_AnnotHandlerMgr::OnRButtonUp(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    if (!annot) {
        // Cleared even with no annotation under the pointer; otherwise OnKeyDown and OnMouseWheel
        // would go on swallowing input.
        m_rightPressTaken = false;
        return false;
    }
    if (m_keyHeld || m_dragged) return true;
    m_rightPressTaken = false;
    IQD_AnnotHandler* handler = GetHandler(annot);
    if (!handler) return false;
    IQD_OFD_Document* document = DocumentOf(annot);
    // With a current annotation the release belongs to the context menu; the handler sees it only
    // when the document has none.
    if (document && document->GetCurrentAnnot()) {
        if (!(m_app && m_app->IsAnnotEditBlocked()))
            if (IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr)
                ui->ShowContextMenu(QStringLiteral("Annot"), view ? view->GetDisplayView() : nullptr, point.x(),
                                    point.y());
        return true;
    }
    return handler->OnRButtonUp(view, annot, point);
}

void CQD_AnnotHandlerMgr::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) {
    // Drawing must not depend on whether the handler takes input now. The flag covers this one
    // lookup and is lowered before Draw, so a GetHandler call made while drawing is checked in
    // full.
    m_bypass = true;
    IQD_AnnotHandler* handler = GetHandler(annot);
    m_bypass = false;
    if (handler) handler->Draw(view, annot, painter, device);
}

// Skips the handler's consent, IsEnabled(0) and IsEnabled(2); the permission and edit block tests
// in GetHandler still apply.
void CQD_AnnotHandlerMgr::DeleteAnnot(IQD_Annot* annot) { DoDeleteAnnot(annot, true); }

bool CQD_AnnotHandlerMgr::DoDeleteAnnot(IQD_Annot* annot, bool bypassChecks) {
    if (!annot) return false;
    IQD_OFD_Document* document = DocumentOf(annot);
    auto* view = document ? dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(annot->GetPageIndex())) : nullptr;
    // The deletion goes through the page view, so an annotation whose page has no OFD view is
    // refused.
    if (!document || !view) return false;
    if (!DeleteObject(document, view, annot, bypassChecks ? Consent::kNone : Consent::kPointerAndDelete)) return false;
    document->UpdateView(true);
    return true;
}

// Deletes a batch as one undo group and returns how many went. Annotations with an object take the
// DeleteObject path; the others exist only in the model and are recorded and deleted here. No
// return lies between BeginGroup and EndGroup, so the group is closed even when nothing was
// deleted.
int CQD_AnnotHandlerMgr::DeleteAnnots(IQD_Base_Document* base, const std::vector<AnnotOnPage>& annots) {
    auto* document = dynamic_cast<IQD_OFD_Document*>(base);
    if (!document || annots.empty()) return 0;
    IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr;
    if (undo) undo->BeginGroup(document);
    int deleted = 0;
    for (const AnnotOnPage& entry : annots) {
        auto* view = entry.annot ? dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(entry.pageIndex)) : nullptr;
        if (!view) continue;
        if (IQD_Annot* object = view->FindAnnotObject(entry.annot)) {
            // The current tool has no say here: the handler's consent to a
            // deletion is asked, not whether it takes the pointer now.
            if (DeleteObject(document, view, object, Consent::kDelete)) ++deleted;
            continue;
        }
        // Recorded before the annotation goes, from its text.
        IUndoDataItem* item = entry.annot->GetType() == XK::kAnnotWatermark
                                  ? static_cast<IUndoDataItem*>(new CWM_Undo(m_app, entry.annot, entry.pageIndex, 1, document))
                                  : new CBA_Undo(m_app, entry.annot, entry.pageIndex, CBA_Undo::kDeleted, document);
        // Push takes the item over; without an undo service it has to be released here.
        if (undo) undo->Push(document, item);
        else item->Release();
        view->DeleteAnnot(entry.annot, true);
        ++deleted;
    }
    if (undo) undo->EndGroup(document);
    // One view update serves the whole batch, where DoDeleteAnnot makes one per annotation.
    if (deleted) document->UpdateView(true);
    return deleted;
}

// The order matters: an open edit and the popup are closed, the undo item copies the living
// annotation, the listener is told, then the page view deletes the model annotation and the
// handler releases the object. A refusal returns before any of this.
bool CQD_AnnotHandlerMgr::DeleteObject(IQD_OFD_Document* document, IQD_OFD_PageView* view, IQD_Annot* annot,
                                       Consent consent) {
    IQD_AnnotHandler* handler = nullptr;
    // kPointerAndDelete asks IsEnabled(0) and IsEnabled(2), kDelete only IsEnabled(2), kNone
    // neither.
    if (consent == Consent::kPointerAndDelete) {
        handler = GetHandler(annot);
    } else {
        m_bypass = true;
        handler = GetHandler(annot);
        m_bypass = false;
    }
    if (handler && consent != Consent::kNone && !handler->IsEnabled(2)) handler = nullptr;
    if (!handler) return false;
    // An in-place edit of the annotation ends first: its text is written
    // back before the deletion records the annotation, and no editor stays
    // open over it.
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    if (IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr)
        provider->OnAnnotDeleting(document, annot->GetXKAnnot());
    if (annot->HasPopup())
        if (IQD_PopupMgr* popups = PopupMgr()) popups->ClosePopup(document, annot);
    // Read now, since the object has been released by the time the seal state is reset below.
    const bool seal = annot->GetSubtype() == L"SignAdjust";
    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr)
        undo->Push(document, new CBA_Undo(m_app, annot, CBA_Undo::kDeleted));
    if (m_releaseListener) m_releaseListener(annot);
    if (document->GetUnlockedSeal() == annot) document->SetUnlockedSeal(nullptr);
    view->DeleteAnnot(annot->GetXKAnnot(), true);
    handler->ReleaseAnnot(annot);
    if (seal) {
        document->SetHasUnlockedSeal(false);
        document->SetUnlockedSeal(nullptr);
    }
    document->SetModified(true);
    return true;
}
