/*
 * Runs one text edit at a time over a page's text object and turns the result into new text
 * objects. BeginEdit and BeginHiddenEdit check their arguments, end an open edit and then fill the
 * shared members; the other methods take a set m_edit as an open edit. A shown edit ends in
 * CommitEdit, which also settles undo, ribbon and modified flag; a hidden one is filled by
 * SetEditText and ends in FinishHiddenEdit. Pointer input is tested against the view and the box
 * first, keys go straight to the edit.
 */
#include "pageobj/textedit/CQD_EditTextObjectToolHandler.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTextDocument>
#include <QWidget>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/IUndoMgr.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageObject.h"
#include "docview/IQD_PageObjectHandlerMgr.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTextObject.h"
#include "pageobj/CPOO_Undo.h"
#include "pageobj/textedit/CQD_Edit.h"

namespace {

// The command set whose "格式" page the edits share with the text boxes.
const QString kFormatInstance = QStringLiteral("OFD_TextAnnot");

IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

}  // namespace

CQD_EditTextObjectToolHandler::CQD_EditTextObjectToolHandler(IQD_App* app) : m_app(app) {}

CQD_EditTextObjectToolHandler::~CQD_EditTextObjectToolHandler() = default;

bool CQD_EditTextObjectToolHandler::BeginEdit(IQD_PageView* view, IQD_PageObject* object) {
    XK::CGraphicObject* graphic = object ? object->GetXKObject() : nullptr;
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    auto* document = view ? dynamic_cast<IQD_OFD_Document*>(view->GetDocument()) : nullptr;
    // The checks come before the open edit is touched, so a refused call leaves that edit as it
    // was.
    if (!graphic || graphic->GetObjectKind() != XK::kObjectText || !page || !document) return false;
    // Must run before the members below are set: CommitEdit reads the old object, view and layer
    // from them.
    if (m_edit) CommitEdit();
    auto* text = static_cast<XK::CTextObject*>(graphic);
    m_object = object;
    m_view = view;
    m_document = document;
    XK::CPage* sdk = page->GetSdkPage();
    // A shown edit writes to the layer its object lies in, replacing whatever SetTargetLayer had
    // set.
    m_layer = sdk ? sdk->GetLayer(page->GetPageObjectLayerIndex(object)) : nullptr;
    if (IQD_OFD_Provider* provider = OfdProvider(m_app)) provider->SetTextEditing(true);
    m_edit = std::make_unique<CQD_Edit>(m_app, view, text, true);
    // Typed text is the user's work before the edit is written: Save is
    // offered and closing the document asks.
    m_modifiedBefore = document->IsModified();
    // Connected after the edit is built, so text loaded by its constructor marks nothing. The
    // edit's own QTextDocument is also the context object, so the connection and its captured
    // document pointer end with it.
    QObject::connect(m_edit->GetDocument(), &QTextDocument::contentsChanged, m_edit->GetDocument(),
                     [document] { document->SetModified(true); });
    ShowFormatPage();
    view->EnableInputMethod();
    if (QWidget* widget = view->GetDisplayView()) {
        widget->activateWindow();
        widget->setFocus(Qt::OtherFocusReason);
    }
    // Only the edit shows the text while it is open.
    text->SetVisible(false);
    document->UpdateView(true);
    Repaint();
    m_edit->SetFocus();
    return true;
}

bool CQD_EditTextObjectToolHandler::BeginHiddenEdit(IQD_PageView* view, IQD_PageObject* object) {
    XK::CGraphicObject* graphic = object ? object->GetXKObject() : nullptr;
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!graphic || graphic->GetObjectKind() != XK::kObjectText || !page) return false;
    if (m_edit) CommitEdit();
    m_object = object;
    m_view = view;
    m_document = view->GetDocument();
    // A layer set beforehand wins over the object's own. Ending an edit clears m_layer, so set it
    // while no edit is open, and again for each hidden edit.
    if (!m_layer) {
        XK::CPage* sdk = page->GetSdkPage();
        m_layer = sdk ? sdk->GetLayer(page->GetPageObjectLayerIndex(object)) : nullptr;
    }
    m_edit = std::make_unique<CQD_Edit>(m_app, view, static_cast<XK::CTextObject*>(graphic), false);
    m_hidden = true;
    return true;
}

void CQD_EditTextObjectToolHandler::SetEditText(const QString& text) {
    if (!m_edit) return;
    QString lines = text;
    // Pairs go first: with lone returns replaced first, "a\r\nb" would turn into "a\n\nb" and gain
    // an empty line.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QChar(u'\r'), QChar(u'\n'));
    m_edit->Clear();
    if (!lines.isEmpty()) m_edit->InsertText(lines);
}

void CQD_EditTextObjectToolHandler::FinishHiddenEdit(std::vector<XK::CTextObject*>& written) {
    if (!m_edit) return;
    if (m_layer && m_view) m_edit->WriteTextObjects(m_layer, written);
    CloseEdit();
}

// Leaves the text-editing flag, the ribbon and the object's visibility alone, which fits a hidden
// edit since opening it changed none of them.
void CQD_EditTextObjectToolHandler::CloseEdit() {
    if (m_edit) m_edit->KillFocus();
    m_edit.reset();
    m_hidden = false;
    m_object = nullptr;
    m_view = nullptr;
    m_document = nullptr;
    m_layer = nullptr;
}

void CQD_EditTextObjectToolHandler::CommitEdit() {
    if (!m_edit) return;
    if (m_hidden) {
        // A hidden edit is its caller's to finish; ending it otherwise
        // writes nothing.
        CloseEdit();
        return;
    }
    // The edit and its targets move to locals and the members are cleared first. From here
    // IsEditing is false, so a call that comes back into this class during the writing finds no
    // edit, and a nested CommitEdit returns at once.
    std::unique_ptr<CQD_Edit> edit = std::move(m_edit);
    IQD_PageObject* object = m_object;
    IQD_PageView* view = m_view;
    auto* document = dynamic_cast<IQD_OFD_Document*>(m_document);
    XK::CLayer* layer = m_layer;
    m_object = nullptr;
    m_view = nullptr;
    m_document = nullptr;
    m_layer = nullptr;
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    if (provider) provider->SetTextEditing(false);

    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    std::vector<XK::CTextObject*> written;
    const bool hadText = !edit->WasEmpty();
    // Writing needs the live edit, so it comes before the focus is dropped and the edit destroyed.
    // The edit in turn goes before the object it was opened over is deleted.
    if (page && layer) edit->WriteTextObjects(layer, written);
    edit->KillFocus();
    edit.reset();

    const bool wasModified = m_modifiedBefore;
    IUndoMgr* undo = m_app && document ? m_app->GetUndoMgr() : nullptr;
    if (undo) undo->BeginGroup(document);
    // Counts the undo items pushed. Replacing a filled object by two new ones gives 1 + 2 = 3
    // items in one group; closing an empty placeholder with nothing written gives 0.
    int items = 0;
    if (page && object) {
        if (hadText) {
            // An object that had text comes back, shown, with an undo.
            if (auto* unit = static_cast<XK::CGraphicUnit*>(object->GetXKObject())) unit->SetVisible(true);
            if (undo) {
                undo->Push(document, new CPOO_Undo(m_app, object, CPOO_Undo::kDeleted));
                ++items;
            }
        }
        // Taken off the page first, then released by the module that manages page objects, or
        // deleted here when there is none. The pointer must not be used after this.
        page->DeletePageObject(object);
        if (IQD_PageObjectHandlerMgr* manager = provider ? provider->GetPageObjectModule() : nullptr)
            manager->ReleasePageObject(object);
        else
            delete object;
    }
    for (XK::CTextObject* text : written) {
        IQD_PageObject* wrapper = page ? page->CreatePageObject(text) : nullptr;
        if (wrapper && undo) {
            undo->Push(document, new CPOO_Undo(m_app, wrapper, CPOO_Undo::kAdded));
            ++items;
        }
    }
    if (undo) undo->EndGroup(document);
    // Typing has already marked the document, so the flag is set again in full: a document that
    // was unmodified goes back to that when nothing was written or pushed.
    if (document) {
        // Modified only by a step that holds a change.
        document->SetModified(wasModified || items > 0 || !written.empty());
        document->UpdateView(true);
    }
    // The local view is used because Repaint works from m_view, which is null by now.
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->update();
    if (view) view->DisableInputMethod();
    RestoreRibbon();
}

void CQD_EditTextObjectToolHandler::ForgetDocument(IQD_Base_Document* document) {
    if (m_edit && (!document || document == m_document)) CommitEdit();
}

// ---- input -------------------------------------------------------------------------------------

bool CQD_EditTextObjectToolHandler::IsPointInEdit(IQD_PageView* view, const QPoint& point) const {
    if (!m_edit || m_hidden || !view || view != m_view) return false;
    // The area is in the edit's own coordinates, from (0, 0). mapRect returns the upright box
    // around the mapped area, so under a quarter turn at scale 1 a 100 by 20 area is tested as 20
    // by 100.
    const QRectF area(0, 0, m_edit->GetAreaWidth(), m_edit->GetAreaHeight());
    return m_edit->GetEditToDevice().mapRect(area).toRect().contains(point);
}

bool CQD_EditTextObjectToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!IsPointInEdit(view, point)) return false;
    return m_edit->OnLButtonDown(QPointF(point), QGuiApplication::keyboardModifiers());
}

bool CQD_EditTextObjectToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    // The view is tested here as well, because a drag skips IsPointInEdit and the view test in it.
    if (!m_edit || view != m_view) return false;
    // The release of a selection drag counts wherever it ends.
    if (!m_edit->IsDragging() && !IsPointInEdit(view, point)) return false;
    return m_edit->OnLButtonUp(QPointF(point));
}

bool CQD_EditTextObjectToolHandler::OnLButtonDblClk(IQD_PageView* view, const QPoint& point) {
    return IsPointInEdit(view, point) && m_edit->OnLButtonDblClk(QPointF(point));
}

bool CQD_EditTextObjectToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (!m_edit || view != m_view) return false;
    if (!m_edit->IsDragging() && !IsPointInEdit(view, point)) return false;
    return m_edit->OnMouseMove(QPointF(point));
}

bool CQD_EditTextObjectToolHandler::OnRButtonDown(IQD_PageView* view, const QPoint& point) {
    return IsPointInEdit(view, point) && m_edit->OnRButtonDown(QPointF(point));
}

bool CQD_EditTextObjectToolHandler::OnRButtonUp(IQD_PageView* view, const QPoint& point) {
    return IsPointInEdit(view, point) && m_edit->OnRButtonUp(QPointF(point));
}

bool CQD_EditTextObjectToolHandler::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    return m_edit && m_edit->OnQtKeyDown(key, modifiers);
}

bool CQD_EditTextObjectToolHandler::OnKeyUp(int key) { return m_edit && m_edit->OnQtKeyUp(key); }

bool CQD_EditTextObjectToolHandler::OnChar(char32_t character) { return m_edit && m_edit->OnQtChar(character); }

bool CQD_EditTextObjectToolHandler::OnInputMethod(const QInputMethodEvent& event) {
    return m_edit && m_edit->OnInputMethod(event);
}

QVariant CQD_EditTextObjectToolHandler::InputMethodQuery(Qt::InputMethodQuery query) const {
    return m_edit ? m_edit->InputMethodQuery(query) : QVariant();
}

// The result tells that an edit is shown, not that this call painted: for another view or a null
// painter it is still true.
bool CQD_EditTextObjectToolHandler::DrawEdit(IQD_PageView* view, QPainter* painter) {
    if (!m_edit || m_hidden) return false;
    // The edit is drawn once, with the page it lies on.
    if (view == m_view && painter) m_edit->Paint(painter, m_edit->GetDisplayMatrix());
    return true;
}

// ---- ribbon ------------------------------------------------------------------------------------

void CQD_EditTextObjectToolHandler::SetTextColor(const QColor& color) {
    if (m_edit) m_edit->SetTextColorQ(color);
}

void CQD_EditTextObjectToolHandler::SetFontName(const QString& name) {
    if (m_edit) m_edit->SetFontName(name);
}

void CQD_EditTextObjectToolHandler::SetFontSize(float size) {
    if (m_edit) m_edit->SetFontSizeQ(size);
}

QVariant CQD_EditTextObjectToolHandler::FormatValue(int id) const {
    if (!m_edit) return {};
    switch (id) {
    case kCmdFormatFontName: return m_edit->GetCurrentFontName();
    // The size goes out as text; an id without a case gives an invalid QVariant.
    case kCmdFormatFontSize: return CQD_RichEdit::FontSizeText(m_edit->GetFontSize());
    default: return {};
    }
}

void CQD_EditTextObjectToolHandler::ShowFormatPage() {
    if (!m_edit) return;
    if (IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr) ui->ShowCommandPage(kFormatInstance, kCmdFormatFontName);
    if (m_app) m_app->SetTextColor(m_edit->GetCurrentTextColor());
}

void CQD_EditTextObjectToolHandler::RestoreRibbon() {
    // Must name the same instance and command as ShowFormatPage, so that the page shown there is
    // the one hidden. It needs no edit, as CommitEdit calls it after the edit is gone.
    if (IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr) ui->HideCommandPage(kFormatInstance, kCmdFormatFontName);
}

void CQD_EditTextObjectToolHandler::Repaint() {
    if (QWidget* widget = m_view ? m_view->GetDisplayView() : nullptr) widget->update();
}
