/*
 * Shares the pointer between a selection box and an in-place text editor. While an edit is open
 * the editor gets the mouse; a press or double click on the page but outside the edit commits it
 * and then goes on as ordinary input. Keys, characters, font changes and input-method events go
 * straight to the editor. m_boxView names the view of the running box and is reset wherever the
 * box is cancelled or released.
 */
#include "pageobj/tools/CQD_PageObjectToolHandler.h"

#include <cmath>
#include <vector>

#include <QPainter>
#include <QPen>
#include <QWidget>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/DocumentPermissions.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageObject.h"
#include "docview/IQD_PageObjectHandler.h"
#include "docview/IQD_PageObjectHandlerMgr.h"
#include "ofd/page/CGraphicObject.h"
#include "pageobj/CQD_PageObjectHandlerMgr.h"
#include "pageobj/textedit/CQD_EditTextObjectToolHandler.h"

namespace {

IQD_OFD_Document* ActiveOfd(IQD_App* app) {
    return app ? dynamic_cast<IQD_OFD_Document*>(app->GetActiveDocument()) : nullptr;
}

// Null as soon as one link of the chain is missing, so callers test only the result.
IQD_PageObjectHandlerMgr* ObjectMgr(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    return provider ? provider->GetPageObjectModule() : nullptr;
}

void Repaint(IQD_PageView* view) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->update();
}

}  // namespace

CQD_PageObjectToolHandler::CQD_PageObjectToolHandler(IQD_App* app)
    : m_app(app), m_editor(std::make_unique<CQD_EditTextObjectToolHandler>(app)) {}

CQD_PageObjectToolHandler::~CQD_PageObjectToolHandler() = default;

void CQD_PageObjectToolHandler::Activate() {
    if (IQD_OFD_Document* document = ActiveOfd(m_app)) {
        document->RefreshPages();
        document->ClearAnnotSelection();
    }
}

void CQD_PageObjectToolHandler::Deactivate() {
    m_box.Cancel();
    m_boxView = nullptr;
    IQD_OFD_Document* document = ActiveOfd(m_app);
    if (document) document->ClearPageObjectSelection();
    // Runs even with no active document, unlike the selection clearing and the repaint around it.
    // The repaint comes last so that the page is drawn after the write.
    m_editor->CommitEdit();
    if (document) Repaint(document->GetCurrentPageView());
}

void CQD_PageObjectToolHandler::ForgetDocument(IQD_Base_Document* document) {
    // A null document drops the box whichever page it is on; otherwise only a box on a view of
    // that document is dropped. The editor is told in either case and decides for itself.
    if (!m_boxView || !document || m_boxView->GetDocument() == document) {
        m_box.Cancel();
        m_boxView = nullptr;
    }
    m_editor->ForgetDocument(document);
}

void CQD_PageObjectToolHandler::CommitEdit(XK::CAnnot* annot) {
    // A call that names an annotation leaves the edit open.
    if (!annot) m_editor->CommitEdit();
}

bool CQD_PageObjectToolHandler::HasCapture() { return m_box.IsActive() || m_editor->IsEditing(); }

bool CQD_PageObjectToolHandler::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    return m_editor->OnKeyDown(key, modifiers);
}

bool CQD_PageObjectToolHandler::OnKeyUp(int key, Qt::KeyboardModifiers /*modifiers*/) {
    return m_editor->OnKeyUp(key);
}

bool CQD_PageObjectToolHandler::OnChar(char32_t character) { return m_editor->OnChar(character); }

bool CQD_PageObjectToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    // A press off the page is declined before the editor is asked, so it does not commit an open
    // edit.
    if (!view || !ToolPageOf(view).Contains(point)) return false;
    if (m_editor->IsEditing()) {
        if (m_editor->IsPointInEdit(view, point)) return m_editor->OnLButtonDown(view, point);
        m_editor->CommitEdit();
    }
    // Also reached right after the commit above: the press that closes an edit starts a box as
    // well.
    if (!m_box.Press(ToolPageOf(view), point)) return false;
    m_boxView = view;
    // The page's objects are wrapped on their first hit test; the box
    // selects among the wrappers.
    if (auto* page = dynamic_cast<IQD_OFD_PageView*>(view)) page->GetPageObjectAtPoint(point);
    if (auto* document = dynamic_cast<IQD_OFD_Document*>(view->GetDocument())) document->ClearPageObjectSelection();
    Repaint(view);
    return true;
}

bool CQD_PageObjectToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (m_editor->IsEditing()) return m_editor->OnMouseMove(view, point);
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(CreateCursorByType(1));
    if (m_box.IsActive()) {
        // The box stays on the page it started on.
        m_box.Move(point);
        Repaint(m_boxView);
    }
    return false;
}

bool CQD_PageObjectToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    // An active box takes the release even if an edit is open, since the box must end here or
    // HasCapture would go on answering true.
    if (m_editor->IsEditing() && !m_box.IsActive()) return m_editor->OnLButtonUp(view, point);
    IQD_PageView* boxView = m_boxView;
    // Cleared before the early returns below, so each of them leaves no box view behind; boxView
    // carries it through the rest.
    m_boxView = nullptr;
    const std::optional<PageBox> box = m_box.Release();
    if (!box || !boxView) {
        Repaint(boxView);
        return false;
    }
    auto* page = dynamic_cast<IQD_OFD_PageView*>(boxView);
    auto* document = dynamic_cast<IQD_OFD_Document*>(boxView->GetDocument());
    IQD_PageObjectHandlerMgr* manager = ObjectMgr(m_app);
    if (!page || !document || !manager) return true;
    std::vector<IQD_PageObject*> objects;
    // Lists the wrappers that the hit test in OnLButtonDown had made; without that test a fresh
    // page could offer nothing to select.
    page->GetPageObjects(objects);
    IQD_PageObject* first = nullptr;
    for (IQD_PageObject* object : objects) {
        IQD_PageObjectHandler* handler = manager->GetHandler(object);
        // Both rectangles are in pixels of boxView, the view the drag began on, not of the view
        // that got the release. An object without a handler is skipped.
        if (!handler || !PageBoxEngine::Encloses(box->pixels, handler->GetDeviceRect(boxView, object))) continue;
        document->AddSelectedPageObject(object);
        if (!first) first = object;
    }
    // The first enclosed object in the page's order becomes current. If nothing was enclosed the
    // selection stays empty, as the press had cleared it.
    if (first) document->SetCurrentPageObject(first);
    Repaint(boxView);
    return true;
}

// Off-axis terms must be under a thousandth of the main ones. (2, 0, 0, 3) passes as a scale and
// (0, 1, -1, 0) as a quarter turn. A mirror (1, 0, 0, -1) fails on d > 0, a half turn (-1, 0, 0,
// -1) on a > 0, and a mirrored quarter (0, 1, 1, 0) on b * c < 0. An all-zero matrix fails too,
// the comparisons being strict.
bool CQD_PageObjectToolHandler::IsEditableCtm(float a, float b, float c, float d) {
    const float tiny = 1e-3f;
    const bool scale = std::fabs(b) < tiny * std::fabs(a) && std::fabs(c) < tiny * std::fabs(d) && a > 0 && d > 0;
    const bool quarter = std::fabs(a) < tiny * std::fabs(b) && std::fabs(d) < tiny * std::fabs(c) && b * c < 0;
    // NaN already fails the comparisons, but an infinite a with b = 0 would pass them, so
    // finiteness is tested separately.
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && (scale || quarter);
}

bool CQD_PageObjectToolHandler::OnLButtonDblClk(IQD_PageView* view, const QPoint& point) {
    if (m_editor->IsEditing()) {
        if (m_editor->IsPointInEdit(view, point)) return m_editor->OnLButtonDblClk(view, point);
        m_editor->CommitEdit();
    }
    // Dropped before any of the returns below, so that the button release that follows a double
    // click finds no box to finish.
    m_box.Cancel();
    m_boxView = nullptr;
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    auto* document = view ? dynamic_cast<IQD_OFD_Document*>(view->GetDocument()) : nullptr;
    if (!page || !document) return false;
    document->ClearPageObjectSelection();
    IQD_PageObject* object = page->GetPageObjectAtPoint(point);
    XK::CGraphicObject* graphic = object ? object->GetXKObject() : nullptr;
    // Only text opens an edit. By this point an earlier edit is already written and the selection
    // cleared, and a refusal here undoes neither.
    if (!graphic || graphic->GetObjectKind() != XK::kObjectText) return false;
    // The edit replaces the object: only where the document allows edits,
    // and only over text that stands upright or turned by quarters.
    const XK::CFX_Matrix ctm = object->GetCTM();
    if (!document->HasPermission(kPermissionEdit) || !IsEditableCtm(ctm.a, ctm.b, ctm.c, ctm.d)) return false;
    // The double click's second press armed a drag of the object: the
    // edit takes the pointer from here.
    if (auto* manager = dynamic_cast<CQD_PageObjectHandlerMgr*>(ObjectMgr(m_app))) manager->CancelGesture();
    // The selection was cleared above, so the object is made current again before the editor opens
    // over it.
    document->SetCurrentPageObject(object);
    return m_editor->BeginEdit(view, object);
}

bool CQD_PageObjectToolHandler::OnRButtonDown(IQD_PageView* view, const QPoint& point) {
    if (m_editor->IsEditing()) return m_editor->OnRButtonDown(view, point);
    Repaint(view);
    return false;
}

bool CQD_PageObjectToolHandler::OnRButtonUp(IQD_PageView* view, const QPoint& point) {
    if (!m_editor->IsEditing()) return false;
    // The editor's answer is dropped: while an edit is open the right release counts as handled.
    m_editor->OnRButtonUp(view, point);
    return true;
}

bool CQD_PageObjectToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* /*device*/) {
    // An open edit takes over the drawing, so the box is not painted with it.
    if (m_editor->IsEditing()) return m_editor->DrawEdit(view, painter);
    if (!painter || !m_box.IsActive() || view != m_boxView) return false;
    painter->save();
    painter->setPen(QPen(QColor(255, 0, 0), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_box.Box());
    painter->restore();
    return true;
}

// Passed on without an IsEditing check, as are the other font, key and input-method calls; the
// editor must cope with being called when no edit is open.
void CQD_PageObjectToolHandler::OnFontColorChanged(const QColor& color) { m_editor->SetTextColor(color); }

void CQD_PageObjectToolHandler::OnFontNameChanged(const QString& name) { m_editor->SetFontName(name); }

void CQD_PageObjectToolHandler::OnFontSizeChanged(float size) { m_editor->SetFontSize(size); }

bool CQD_PageObjectToolHandler::OnInputMethod(const QInputMethodEvent& event) {
    return m_editor->OnInputMethod(event);
}

QVariant CQD_PageObjectToolHandler::InputMethodQuery(Qt::InputMethodQuery query) {
    return m_editor->InputMethodQuery(query);
}

QVariant CQD_PageObjectToolHandler::FormatValue(int id) const { return m_editor->FormatValue(id); }

void CQD_PageObjectToolHandler::SetObjectFilter(int filter) {
    if (filter >= 0 && filter <= 3) m_filter = filter;
}
