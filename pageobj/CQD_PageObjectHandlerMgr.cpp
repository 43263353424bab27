/*
 * Passes page-object events to the handler of the object's kind and carries out the edits on the
 * selection: drag, delete, align and copying text. A left press settles the selection and arms
 * m_engine with the selected objects' frames, moves draw the preview, and the release writes the
 * new boxes, records undo items and reloads the page. GetHandler returns enabled handlers only, so
 * objects the current tool or its filter excludes take no part; creating and releasing objects
 * goes by kind alone. The selection and the current object live in the document, and this class
 * holds just the state of the gesture.
 */
#include "pageobj/CQD_PageObjectHandlerMgr.h"

#include <algorithm>
#include <unordered_set>

#include <QGuiApplication>
#include <QStringList>
#include <QWidget>

#include "annot/ToolPage.h"
#include "app/IQD_App.h"
#include "app/IQD_PageObjectPropertyMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/IUndoMgr.h"
#include "app/helpers/DocumentPermissions.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_PageObject.h"
#include "docview/IQD_PageObjectHandler.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "pageobj/CPOO_Undo.h"
#include "pageobj/CQD_BasePageObject.h"
#include "pageobj/CQD_PageObjectHandler.h"

namespace {

// Ctrl held alone (Shift and Alt up).
bool CtrlOnly() {
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    return (mods & Qt::ControlModifier) && !(mods & (Qt::ShiftModifier | Qt::AltModifier));
}

void SetCursorCode(IQD_PageView* view, int code) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(CreateCursorByType(code));
}

void ReloadProperties(IQD_PageObject* object) {
    // Properties that were never loaded hold nothing stale, so only loaded ones are read again.
    if (auto* base = dynamic_cast<CQD_BasePageObject*>(object); base && base->IsLoaded()) base->LoadProperties(true);
}

}  // namespace

CQD_PageObjectHandlerMgr::CQD_PageObjectHandlerMgr(IQD_App* app) : m_app(app) {}

CQD_PageObjectHandlerMgr::~CQD_PageObjectHandlerMgr() = default;

void CQD_PageObjectHandlerMgr::RegisterHandler(IQD_PageObjectHandler* handler) {
    if (!handler) return;
    // Takes ownership. A second handler of the same type replaces and destroys the first.
    m_handlers[handler->GetType()].reset(handler);
}

IQD_PageObjectHandler* CQD_PageObjectHandlerMgr::GetHandlerOfKind(int kind) const {
    auto it = m_handlers.find(kind);
    // Ignores whether the handler is enabled, which wrapping and releasing objects depend on.
    return it == m_handlers.end() ? nullptr : it->second.get();
}

IQD_PageObjectHandler* CQD_PageObjectHandlerMgr::GetHandler(IQD_PageObject* object) {
    IQD_PageObjectHandler* handler = object ? GetHandlerOfKind(object->GetObjectType()) : nullptr;
    // The gate for events and edits: a null object, an unknown kind and a disabled handler all
    // give null, so callers need a single test.
    return handler && handler->IsEnabled() ? handler : nullptr;
}

IQD_PageObject* CQD_PageObjectHandlerMgr::CreatePageObject(XK::CGraphicObject* object, IQD_PageView* view) {
    IQD_PageObjectHandler* handler = object ? GetHandlerOfKind(object->GetObjectKind()) : nullptr;
    return handler ? handler->WrapObject(object, view) : nullptr;
}

IQD_PageObject* CQD_PageObjectHandlerMgr::CreatePageObject(int objectType, IQD_PageView* view) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    IQD_PageObjectHandler* handler = GetHandlerOfKind(objectType);
    XK::CPage* sdk = page ? page->GetSdkPage() : nullptr;
    XK::CContent* content = sdk ? sdk->GetContent() : nullptr;
    // A new object goes into the first layer; a page without layers gets none made for it and the
    // call returns null.
    XK::CLayer* layer = content && content->GetLayerCount() > 0 ? content->GetLayer(0) : nullptr;
    if (!handler || !layer) return nullptr;
    XK::CGraphicObject* object = layer->AddObject(objectType, -1);
    if (!object) return nullptr;
    IQD_PageObject* wrapper = handler->WrapObject(object, view);
    // Without a wrapper the new object would stay in the page with nobody holding it, so it is
    // taken out again. It was just appended, hence the last index.
    if (!wrapper) layer->RemoveObject(layer->GetObjectCount() - 1);
    return wrapper;
}

void CQD_PageObjectHandlerMgr::ReleasePageObject(IQD_PageObject* object) {
    if (!object) return;
    // The engine's items match m_pressed by index, so one object cannot be taken out alone and the
    // whole drag is dropped. Otherwise a later move or release could use a freed pointer.
    // m_buttonDown stays set until the button comes up.
    if (std::find(m_pressed.begin(), m_pressed.end(), object) != m_pressed.end()) {
        m_engine.Cancel();
        m_pressed.clear();
    }
    // Looked up by kind and not through GetHandler, because objects must also be freed while their
    // tool is not the current one.
    if (IQD_PageObjectHandler* handler = GetHandlerOfKind(object->GetObjectType()))
        handler->ReleaseObject(object);
    else
        delete object;
}

// Forgets the whole left-button gesture. The button release that follows finds m_buttonDown false
// and changes nothing.
void CQD_PageObjectHandlerMgr::CancelGesture() {
    m_engine.Cancel();
    m_pressed.clear();
    m_pressView = nullptr;
    m_buttonDown = false;
}

bool CQD_PageObjectHandlerMgr::HitTest(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) {
    IQD_PageObjectHandler* handler = GetHandler(object);
    return handler && handler->HitTest(view, object, point);
}

IQD_OFD_Document* CQD_PageObjectHandlerMgr::DocumentOf(IQD_PageView* view) const {
    return view ? dynamic_cast<IQD_OFD_Document*>(view->GetDocument()) : nullptr;
}

// Lets the drag code check a pointer kept since the press by its value, without dereferencing an
// object that may be gone. A null document gives an empty set.
std::unordered_set<IQD_PageObject*> CQD_PageObjectHandlerMgr::SelectionSet(IQD_OFD_Document* document) const {
    std::unordered_set<IQD_PageObject*> out;
    for (int i = 0; document && i < document->GetSelectedPageObjectCount(); ++i)
        out.insert(document->GetSelectedPageObject(i));
    return out;
}

std::vector<IQD_PageObject*> CQD_PageObjectHandlerMgr::SelectedOn(IQD_OFD_Document* document, int pageIndex) {
    std::vector<IQD_PageObject*> out;
    for (int i = 0; document && i < document->GetSelectedPageObjectCount(); ++i) {
        IQD_PageObject* object = document->GetSelectedPageObject(i);
        // Keeps the objects of one page that have an enabled handler, in selection order; callers
        // may therefore use GetHandler on the results without a test.
        if (object && object->GetPageIndex() == pageIndex && GetHandler(object)) out.push_back(object);
    }
    return out;
}

void CQD_PageObjectHandlerMgr::Repaint(IQD_PageView* view) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->update();
}

bool CQD_PageObjectHandlerMgr::OnKeyDown(IQD_PageView* view, IQD_PageObject* object, int key) {
    // Keys are swallowed while a button is held, so that Delete cannot remove objects in the
    // middle of a drag.
    if (m_buttonDown || m_rightPressed) return true;
    IQD_PageObjectHandler* handler = GetHandler(object);
    if (!handler) return false;
    // The handler has the first say; only a key it leaves alone can become a deletion.
    if (handler->OnKeyDown(view, object, key)) return true;
    if (key != Qt::Key_Delete) return false;
    IQD_OFD_Document* document = DocumentOf(view);
    // Falls back to the active document when the view is null or does not belong to an OFD
    // document.
    if (!document) document = m_app ? dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument()) : nullptr;
    if (!document || !document->HasPermission(kPermissionEdit)) return false;
    DeleteSelection(document);
    return true;
}

bool CQD_PageObjectHandlerMgr::OnKeyUp(IQD_PageView* view, IQD_PageObject* object, int key) {
    IQD_PageObjectHandler* handler = GetHandler(object);
    return handler && handler->OnKeyUp(view, object, key);
}

bool CQD_PageObjectHandlerMgr::OnChar(IQD_PageView* view, IQD_PageObject* object, int character) {
    IQD_PageObjectHandler* handler = GetHandler(object);
    return handler && handler->OnChar(view, object, character);
}

bool CQD_PageObjectHandlerMgr::OnLButtonDown(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) {
    m_pressView = view;
    IQD_PageObjectHandler* handler = GetHandler(object);
    IQD_OFD_Document* document = DocumentOf(view);
    // GetHandler is null for a null object, so past this line object can be used without a test.
    if (!handler || !document || !handler->OnLButtonDown(view, object, point)) return false;
    const bool ctrl = CtrlOnly();
    // A press on a selected object has three outcomes: with Ctrl it leaves the selection; on the
    // current object the handle is looked up; on any other selected object nothing changes, so
    // that the whole group can be dragged from there.
    if (object->IsSelected()) {
        if (ctrl) {
            const bool wasCurrent = document->GetCurrentPageObject() == object;
            document->RemoveSelectedPageObject(object);
            if (wasCurrent) {
                // The last object still selected takes over as current. Taking A, the current one,
                // out of A, B, C makes C current; an emptied selection leaves none.
                const int count = document->GetSelectedPageObjectCount();
                document->SetCurrentPageObject(count > 0 ? document->GetSelectedPageObject(count - 1) : nullptr);
            }
        } else if (document->GetCurrentPageObject() == object) {
            // The handle under the press decides between moving and
            // resizing; a handle press drops the rest of the selection.
            handler->OnMouseHover(view, object, point);
            // The hover call above has just worked out the handle for this very point; the value
            // of an earlier hover could belong to another object or place.
            if (handler->GetActiveHandle() != 0) {
                document->ClearPageObjectSelection();
                document->AddSelectedPageObject(object);
                document->SetCurrentPageObject(object);
            }
        }
    } else {
        if (!ctrl) {
            document->RefreshPages();
            document->ClearPageObjectSelection();
        }
        // A press never extends the selection over two pages: with Ctrl held, an object on another
        // page than the selected ones is not added. Without Ctrl the selection has just been
        // cleared and the loop finds nothing.
        bool samePage = true;
        for (int i = 0; i < document->GetSelectedPageObjectCount(); ++i) {
            IQD_PageObject* selected = document->GetSelectedPageObject(i);
            if (selected && selected->GetPageIndex() != object->GetPageIndex()) samePage = false;
        }
        if (samePage) {
            document->AddSelectedPageObject(object);
            document->SetCurrentPageObject(object);
        }
    }
    // Arm the drag over the selection on this page.
    IQD_PageObject* current = document->GetCurrentPageObject();
    // The items built below must keep the order and length of m_pressed, because the engine's
    // answer refers to objects by index.
    m_pressed = SelectedOn(document, view->GetPageIndex());
    std::vector<PageObjectDragItem> items;
    items.reserve(m_pressed.size());
    for (IQD_PageObject* selected : m_pressed) {
        PageObjectDragItem item;
        item.frame = CQD_PageObjectHandler::FrameOf(view, selected);
        item.boundary = selected->GetBoundary();
        item.current = selected == current;
        items.push_back(item);
    }
    int handle = 0;
    // A resize needs a plain press on the current object; 0 makes the gesture a move. When
    // CanResize refuses the object's Boundary and CTM, a press on a handle moves the object too.
    if (current == object && object->IsSelected() && !ctrl) {
        handle = handler->GetActiveHandle();
        const XK::CFX_Matrix ctm = object->GetCTM();
        const float values[6] = {ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f};
        if (!PageObjectDragEngine::CanResize(object->GetBoundary(), values)) handle = 0;
    }
    // The edit permission is read here and handed to the engine; OnLButtonUp goes by the engine's
    // answer and does not read it again.
    m_engine.Press(ToolPageOf(view), point, std::move(items), handle, document->HasPermission(kPermissionEdit));
    Repaint(view);
    m_buttonDown = true;
    return true;
}

bool CQD_PageObjectHandlerMgr::OnMouseMove(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) {
    IQD_PageObjectHandler* handler = GetHandler(object);
    if (!handler || !view) return false;
    SetCursorCode(view, 1);
    // The mouse may have wandered to another page's view, but the preview belongs to the view
    // where the press took place.
    IQD_PageView* pressView = m_pressView ? m_pressView : view;
    if (m_buttonDown && m_engine.IsPressed()) {
        // The old preview is wiped before the new one is added, or each move would leave its frame
        // behind. The view under the mouse is cleared as well when it is a different one.
        pressView->ClearInk();
        if (pressView != view) view->ClearInk();
        const PageObjectDragPreview preview = m_engine.Move(point);
        if (preview.mode == 0) {
            SetCursorCode(view, 11);
        } else if (preview.dragging) {
            SetCursorCode(view, 10);
            // In mode 1 every pressed object draws its shifted frame; the remaining mode is a
            // resize, which concerns the current object alone.
            if (preview.mode == 1) {
                // Only objects still selected: a page view may have let its
                // wrappers go since the press.
                const std::unordered_set<IQD_PageObject*> selected = SelectionSet(DocumentOf(pressView));
                for (IQD_PageObject* pressed : m_pressed) {
                    IQD_PageObjectHandler* own = selected.count(pressed) ? GetHandler(pressed) : nullptr;
                    if (own) own->OnMoveDrag(pressView, pressed, preview.offset);
                }
            } else {
                IQD_OFD_Document* document = DocumentOf(pressView);
                IQD_PageObject* current = document ? document->GetCurrentPageObject() : nullptr;
                if (IQD_PageObjectHandler* own = GetHandler(current)) own->OnResizeDrag(pressView, current, preview.track);
            }
        }
        Repaint(pressView);
        return true;
    }
    // The point is in this view's coordinates, so a hover on an object of another page would find
    // the wrong handle.
    if (object->GetPageIndex() == view->GetPageIndex()) handler->OnMouseHover(view, object, point);
    return true;
}

bool CQD_PageObjectHandlerMgr::OnLButtonUp(IQD_PageView* view, IQD_PageObject* /*object*/, const QPoint& point) {
    const bool wasDown = m_buttonDown;
    // Cleared before any test, so that every way out of this method leaves the button up.
    m_buttonDown = false;
    if (!wasDown || !m_engine.IsPressed()) return false;
    const bool dragging = m_engine.IsDragging();
    IQD_PageView* pressView = m_pressView ? m_pressView : view;
    const PageObjectDragAnswer answer = m_engine.Release(point);
    std::vector<IQD_PageObject*> pressed;
    // The members are emptied before the model changes, so a ReleasePageObject that follows finds
    // no gesture to cancel.
    pressed.swap(m_pressed);
    m_pressView = nullptr;
    // A plain click ends here; the press has already settled the selection. Once a drag took place
    // the event counts as handled, even if nothing changes.
    if (!dragging) return false;
    if (pressView) {
        pressView->ClearInk();
        Repaint(pressView);
    }
    if (view && view != pressView) {
        view->ClearInk();
        Repaint(view);
    }
    IQD_OFD_Document* document = DocumentOf(pressView);
    if (!document || answer.kind == PageObjectDragAnswer::kNone) return true;
    IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr;
    int pushed = 0;
    // Runs one edit and compares the object's XML before and after. Equal texts mean that nothing
    // changed, for instance because the handler refused the box, and then no undo item is made.
    // The two texts are also what the item is built from.
    auto change = [&](IQD_PageObject* target, auto&& apply) {
        const std::string before = PageObjectXml(target);
        apply();
        const std::string after = PageObjectXml(target);
        if (before == after) return;
        if (undo) undo->Push(document, new CPOO_Undo(m_app, target, before, after, CPOO_Undo::kChanged));
        ReloadProperties(target);
        ++pushed;
    };
    // The selection is read anew, and pressed objects no longer in it are skipped before they are
    // dereferenced.
    const std::unordered_set<IQD_PageObject*> selected = SelectionSet(document);
    // Groups the items, so that moving three objects is undone in one step. No path between here
    // and EndGroup may leave the method.
    if (undo) undo->BeginGroup(document);
    if (answer.kind == PageObjectDragAnswer::kMove) {
        // The second bound covers an answer with fewer boxes than pressed objects.
        for (size_t i = 0; i < pressed.size() && i < answer.boxes.size(); ++i) {
            IQD_PageObject* target = pressed[i];
            IQD_PageObjectHandler* handler = selected.count(target) ? GetHandler(target) : nullptr;
            if (!handler) continue;
            change(target, [&] { handler->OnMoveEnd(target, answer.boxes[i]); });
        }
    } else if (answer.index >= 0 && static_cast<size_t>(answer.index) < pressed.size()) {
        // A resize answer names its object by the index it had in the items at the press.
        IQD_PageObject* target = pressed[static_cast<size_t>(answer.index)];
        IQD_PageObjectHandler* handler = selected.count(target) ? GetHandler(target) : nullptr;
        if (handler) change(target, [&] { handler->OnResizeEnd(target, answer.box, answer.sx, answer.sy); });
    }
    if (undo) undo->EndGroup(document);
    // Counts changed objects and not undo items, so the page is also reloaded when there is no
    // undo manager. One reload after the loop serves all objects.
    if (pushed > 0) {
        if (auto* page = dynamic_cast<IQD_OFD_PageView*>(pressView)) page->ReloadPage();
        document->SetModified(true);
        document->UpdateView(true);
    }
    RefreshProperties(document);
    return true;
}

bool CQD_PageObjectHandlerMgr::OnLButtonDblClk(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) {
    IQD_PageObjectHandler* handler = GetHandler(object);
    return handler && handler->OnLButtonDblClk(view, object, point);
}

bool CQD_PageObjectHandlerMgr::OnMouseWheel(IQD_PageView* view, IQD_PageObject* object, int delta,
                                            Qt::KeyboardModifiers /*modifiers*/) {
    // As with keys, the wheel is reported as handled while a button is held, and no handler sees
    // it.
    if (m_buttonDown || m_rightPressed) return true;
    IQD_PageObjectHandler* handler = GetHandler(object);
    return handler && handler->OnMouseWheel(view, object, delta);
}

bool CQD_PageObjectHandlerMgr::OnRButtonDown(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) {
    // A right click during a left drag is swallowed, and so is its release, so no menu opens over
    // the drag.
    if (m_engine.IsDragging()) return true;
    IQD_PageObjectHandler* handler = GetHandler(object);
    IQD_OFD_Document* document = DocumentOf(view);
    if (!handler || !document) return false;
    // A handler that answers false has dealt with the press itself: the selection stays as it is
    // and m_rightPressed is not set.
    if (!handler->OnRButtonDown(view, object, point)) return true;
    // A press on a selected object keeps the whole selection, so the menu's commands act on all of
    // it. An unselected object replaces the selection, or joins it when Ctrl is held.
    if (!object->IsSelected()) {
        if (!CtrlOnly()) document->ClearPageObjectSelection();
        document->AddSelectedPageObject(object);
        document->SetCurrentPageObject(object);
        Repaint(view);
    }
    m_rightPressed = true;
    return true;
}

bool CQD_PageObjectHandlerMgr::OnRButtonUp(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) {
    if (m_engine.IsDragging()) return true;
    // Reset before the tests below, because keys and the wheel are blocked for as long as it is
    // set.
    m_rightPressed = false;
    IQD_PageObjectHandler* handler = GetHandler(object);
    IQD_OFD_Document* document = DocumentOf(view);
    if (!handler || !document) return false;
    // The context menu acts on the selection, so without a current object the event goes to the
    // handler instead.
    if (!document->GetCurrentPageObject()) return handler->OnRButtonUp(view, object, point);
    if (IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr)
        ui->ShowContextMenu(QStringLiteral("PageObjectOperate"), view->GetDisplayView(), point.x(), point.y());
    return true;
}

void CQD_PageObjectHandlerMgr::Draw(IQD_PageView* view, IQD_PageObject* object, QPainter* painter,
                                    QPaintDevice* device) {
    // Only selected objects show a frame: the others need no handler.
    if (!object || !object->IsSelected()) return;
    // While another tool is current, or the filter blocks the kind, there is no enabled handler
    // and a selected object shows no frame.
    if (IQD_PageObjectHandler* handler = GetHandler(object)) handler->Draw(view, object, painter, device);
}

bool CQD_PageObjectHandlerMgr::DeleteSelection(IQD_OFD_Document* document) {
    if (!document || !document->HasPermission(kPermissionEdit)) return false;
    // The targets are gathered first, because removing objects can change the selection that is
    // being walked.
    std::vector<IQD_PageObject*> targets;
    for (int i = 0; i < document->GetSelectedPageObjectCount(); ++i) {
        IQD_PageObject* object = document->GetSelectedPageObject(i);
        if (GetHandler(object)) targets.push_back(object);
    }
    if (targets.empty()) return false;
    IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr;
    if (undo) undo->BeginGroup(document);
    // Each object goes before the next item is made, so that every item
    // keeps the place its object had then; the pages are reloaded once
    // after all of them.
    std::vector<IQD_OFD_PageView*> views;
    for (IQD_PageObject* object : targets) {
        auto* view = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(object->GetPageIndex()));
        IQD_PageObjectHandler* handler = GetHandler(object);
        if (!view || !handler) continue;
        // The undo item is made while the object is still in the page. After ReleasePageObject the
        // pointer is dead and must not be used again.
        if (undo) undo->Push(document, new CPOO_Undo(m_app, object, CPOO_Undo::kDeleted));
        view->RemovePageObject(object);
        ReleasePageObject(object);
        // Each view is listed once, however many of its objects go, so that each page is reloaded
        // a single time.
        if (std::find(views.begin(), views.end(), view) == views.end()) views.push_back(view);
    }
    if (undo) undo->EndGroup(document);
    for (IQD_OFD_PageView* view : views) view->ReloadPage();
    if (!views.empty()) {
        document->SetModified(true);
        document->UpdateView(true);
    }
    RefreshProperties(document);
    // True when at least one object was removed; targets whose page has no view are passed over.
    return !views.empty();
}

bool CQD_PageObjectHandlerMgr::AlignSelection(IQD_OFD_Document* document, int edge) {
    IQD_PageObject* current = document ? document->GetCurrentPageObject() : nullptr;
    if (!current || !document->HasPermission(kPermissionEdit) || !GetHandler(current)) return false;
    const XK::CFX_RectF anchor = current->GetBoundary();
    IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr;
    if (undo) undo->BeginGroup(document);
    int pushed = 0;
    // Only selected objects on the current object's page move, and the current one stays put as
    // the anchor.
    for (IQD_PageObject* object : SelectedOn(document, current->GetPageIndex())) {
        if (object == current) continue;
        XK::CFX_RectF box = object->GetBoundary();
        // With an anchor from 10 to 50 and a box 15 wide, edge 0 puts the box's left at 10 and
        // edge 1 at 50 - 15 = 35. Edges 2 and 3 do the same with top and height. Sizes never
        // change, and any other edge writes the box back as it was.
        switch (edge) {
            case 0: box.left = anchor.left; break;
            case 1: box.left = anchor.right() - box.width; break;
            case 2: box.top = anchor.top; break;
            case 3: box.top = anchor.bottom() - box.height; break;
            default: break;
        }
        const std::string before = PageObjectXml(object);
        GetHandler(object)->OnMoveEnd(object, box);
        const std::string after = PageObjectXml(object);
        // An object that was already in line gets no undo item and does not count.
        if (before == after) continue;
        if (undo) undo->Push(document, new CPOO_Undo(m_app, object, before, after, CPOO_Undo::kChanged));
        ReloadProperties(object);
        ++pushed;
    }
    if (undo) undo->EndGroup(document);
    // Nothing moved, so the page is not reloaded and the document is not marked as modified.
    if (pushed == 0) return false;
    if (auto* view = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(current->GetPageIndex())))
        view->ReloadPage();
    document->SetModified(true);
    document->UpdateView(true);
    RefreshProperties(document);
    return true;
}

void CQD_PageObjectHandlerMgr::RefreshProperties(IQD_OFD_Document* document) {
    if (!document || !m_app) return;
    IQD_PageObjectPropertyMgr* properties = m_app->GetPageObjectPropertyMgr();
    // The call below opens the dialog's widget, so the test keeps an edit or a document switch
    // from bringing up a dialog that is not showing. An empty selection is passed on and leaves
    // the dialog with no objects.
    if (!properties || !properties->IsPropertyWidgetVisible()) return;
    std::vector<IQD_PageObject*> selection;
    for (int i = 0; i < document->GetSelectedPageObjectCount(); ++i)
        selection.push_back(document->GetSelectedPageObject(i));
    properties->OpenPageObjectPropertyWidget(std::move(selection));
}

QString CQD_PageObjectHandlerMgr::SelectedText(IQD_OFD_Document* document) {
    QStringList lines;
    for (int i = 0; document && i < document->GetSelectedPageObjectCount(); ++i) {
        IQD_PageObject* object = document->GetSelectedPageObject(i);
        if (!object || object->GetObjectType() != XK::kObjectText || !GetHandler(object)) continue;
        // The cast relies on the type test just above.
        auto* text = static_cast<XK::CTextObject*>(object->GetXKObject());
        std::wstring line;
        // The groups of one object are joined without a separator, and the objects are set on
        // lines of their own. An object with the groups AB and CD followed by one with E gives
        // ABCD on the first line and E on the second.
        for (int g = 0; text && g < text->GetTextCodeGroupCount(); ++g) {
            XK::CTextCodeGroup* group = text->GetTextCodeGroup(g);
            if (XK::CTextCode* code = group ? group->GetTextCode() : nullptr) line += code->GetText();
        }
        lines.append(QString::fromStdWString(line));
    }
    return lines.join(QLatin1Char('\n'));
}

bool CQD_PageObjectHandlerMgr::HasSelectedText(IQD_OFD_Document* document) {
    for (int i = 0; document && i < document->GetSelectedPageObjectCount(); ++i) {
        IQD_PageObject* object = document->GetSelectedPageObject(i);
        // The same conditions as in SelectedText; the two must change together, or the copy
        // command would be enabled with nothing to copy.
        if (object && object->GetObjectType() == XK::kObjectText && GetHandler(object)) return true;
    }
    return false;
}
