/*
 * Keeps one CQD_TextBoxEdit alive from BeginEdit until EndEdit or Discard; its existence is the
 * whole editing state, and each forwarding method tests it first. m_annot and m_view are plain
 * pointers set and cleared together with the editor. EndEdit is the way out that keeps the typed
 * text, while Discard drops it.
 */
#include "annot/special/textbox/CQD_TextBox.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QWidget>

#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/textbox/CQD_TextBoxEdit.h"
#include "annot/special/textbox/CalloutGeometry.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"

CQD_TextBox::CQD_TextBox(IQD_App* app) : m_app(app) {}

// An edit still open is dropped here, not written back; call EndEdit first if the text must be
// kept.
CQD_TextBox::~CQD_TextBox() { Discard(); }

bool CQD_TextBox::BeginEdit(IQD_Annot* annot, IQD_PageView* view) {
    // Null arguments are refused before the open edit is ended, so a failed call leaves that edit
    // running.
    if (!annot || !view) return false;
    if (IsEditing()) EndEdit();
    m_annot = annot;
    m_view = view;
    m_callout = annot->GetSubtype() == L"CallOut";
    // Emptied for each edit, so a text box opened after a callout does not report the callout's
    // old frame.
    m_calloutTextBox = {};
    if (m_callout) {
        // The whole Boundary stands in first and remains the result if GetCalloutTextRect writes
        // nothing.
        m_calloutTextBox = annot->GetBoundary();
        GetCalloutTextRect(annot, m_calloutTextBox);
    }
    // This has to come after the EndEdit above, which clears the same flag.
    if (IQD_OFD_Provider* provider = OfdProviderOf(m_app)) provider->SetTextEditing(true);
    m_edit = std::make_unique<CQD_TextBoxEdit>(m_app, view, annot);
    m_edit->SetFocus();
    if (QWidget* widget = view->GetDisplayView()) widget->update();
    return true;
}

void CQD_TextBox::EndEdit() {
    if (!IsEditing()) return;
    if (IQD_OFD_Provider* provider = OfdProviderOf(m_app)) provider->SetTextEditing(false);
    // The text must be written while the editor still exists; the reset below destroys it.
    m_edit->WriteBack();
    m_edit->KillFocus();
    m_edit.reset();
    // The members are cleared before the document is told, so code called back from UpdateView
    // finds IsEditing() false. The local copy keeps the view reachable for the refresh.
    IQD_PageView* view = m_view;
    m_annot = nullptr;
    m_view = nullptr;
    if (!view) return;
    view->DisableInputMethod();
    if (IQD_Base_Document* document = view->GetDocument()) {
        // Set after every edit, whether or not the text changed.
        document->SetModified(true);
        document->UpdateView(true);
    }
    if (QWidget* widget = view->GetDisplayView()) widget->update();
}

// Unlike EndEdit, this does not dereference m_annot or m_view itself; it only nulls them.
void CQD_TextBox::Discard() {
    if (!IsEditing()) return;
    if (IQD_OFD_Provider* provider = OfdProviderOf(m_app)) provider->SetTextEditing(false);
    m_edit->KillFocus();
    m_edit.reset();
    m_annot = nullptr;
    m_view = nullptr;
}

bool CQD_TextBox::Draw(IQD_PageView* /*view*/, QPainter* painter, QPaintDevice* device) {
    if (!IsEditing() || !painter || !m_view) return false;
    // Only the window that shows the edited page draws the editor.
    QWidget* widget = m_view->GetDisplayView();
    // A null device, or a view without a widget, skips this test and the editor is drawn.
    if (device && widget && device != static_cast<QPaintDevice*>(widget)) return false;
    m_edit->Paint(painter, m_edit->GetDisplayMatrix());
    return true;
}

bool CQD_TextBox::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    return IsEditing() && m_edit->OnQtKeyDown(key, modifiers);
}

bool CQD_TextBox::OnKeyUp(int key) { return IsEditing() && m_edit->OnQtKeyUp(key); }

bool CQD_TextBox::OnChar(char32_t character) { return IsEditing() && m_edit->OnQtChar(character); }

bool CQD_TextBox::OnLButtonDown(IQD_PageView* /*view*/, const QPoint& point, Qt::KeyboardModifiers modifiers) {
    if (IsEditing()) m_edit->OnLButtonDown(QPointF(point), modifiers);
    return false;
}

bool CQD_TextBox::OnLButtonUp(IQD_PageView* /*view*/, const QPoint& point) {
    if (IsEditing()) m_edit->OnLButtonUp(QPointF(point));
    return false;
}

bool CQD_TextBox::OnLButtonDblClk(IQD_PageView* /*view*/, const QPoint& point) {
    if (IsEditing()) m_edit->OnLButtonDblClk(QPointF(point));
    return false;
}

bool CQD_TextBox::OnMouseMove(IQD_PageView* /*view*/, const QPoint& point) {
    if (IsEditing()) m_edit->OnMouseMove(QPointF(point));
    return false;
}

bool CQD_TextBox::OnRButtonDown(IQD_PageView* /*view*/, const QPoint& point) {
    if (IsEditing()) m_edit->OnRButtonDown(QPointF(point));
    return false;
}

bool CQD_TextBox::OnRButtonUp(IQD_PageView* /*view*/, const QPoint& point) {
    // The answer depends only on an editor being open, not on what the editor did with the
    // release.
    if (!IsEditing()) return false;
    m_edit->OnRButtonUp(QPointF(point));
    return true;
}

bool CQD_TextBox::OnInputMethod(const QInputMethodEvent& event) {
    return IsEditing() && m_edit->OnInputMethod(event);
}

QVariant CQD_TextBox::InputMethodQuery(Qt::InputMethodQuery query) const {
    return IsEditing() ? m_edit->InputMethodQuery(query) : QVariant();
}

// This setter and the two below drop the value when no editor is open; it is not kept for the next
// edit.
void CQD_TextBox::SetFontSize(float size) {
    if (IsEditing()) m_edit->SetFontSizeQ(size);
}

void CQD_TextBox::SetFontName(const QString& name) {
    if (IsEditing()) m_edit->SetFontName(name);
}

void CQD_TextBox::SetTextColor(const QColor& color) {
    if (IsEditing()) m_edit->SetTextColorQ(color);
}
