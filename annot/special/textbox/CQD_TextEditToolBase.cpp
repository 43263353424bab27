/*
 * Runs one in-place text edit at a time for a text tool and passes input to the host that owns the
 * editor. BeginTextEditing checks the annotation, hides it and opens the editor; EndTextEditing
 * shows it again, writes the text back and records the undo step. The functions that react to
 * closing, deactivation, output or deletion all end in EndTextEditing. m_document names the edited
 * document from begin to end and is null otherwise, which is how an event for another document is
 * told apart.
 */
#include "annot/special/textbox/CQD_TextEditToolBase.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include "annot/CBA_Undo.h"
#include "annot/CQD_BaseAnnot.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/textbox/AppearancePathBounds.h"
#include "annot/special/textbox/CQD_TextBox.h"
#include "annot/special/textbox/CQD_TextBoxEdit.h"
#include "app/IQD_App.h"
#include "app/IQD_UIMgr.h"
#include "app/IUndoMgr.h"
#include "app/helpers/DocumentPermissions.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "docview/richedit/CQD_RichEdit.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/CPageBlockObject.h"

namespace {

// The command set of the text tools, whose Format page commands answer
// the edited text's format.
const QString kTextAnnotInstance = QStringLiteral("OFD_TextAnnot");

// Looks at the appearance's direct objects only; text nested inside a block object does not count.
// An annotation without an appearance has no text.
bool HasTextObject(IQD_Annot* annot) {
    XK::CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
    const int count = appearance ? appearance->GetObjectCount() : 0;
    for (int i = 0; i < count; ++i) {
        XK::CGraphicObject* object = appearance->GetObject(i);
        if (object && object->GetObjectKind() == XK::kObjectText) return true;
    }
    return false;
}


}  // namespace

// The host is made with the tool and serves one edit after another, so the forwarding functions
// use m_host without a null test.
CQD_TextEditToolBase::CQD_TextEditToolBase(IQD_App* app, QString toolName, QString styleSubtype)
    : CQD_GraphicToolBase(app, std::move(styleSubtype)),
      m_toolName(std::move(toolName)),
      m_host(std::make_unique<CQD_TextBox>(app)) {}

// Defined here because the header only declares CQD_TextBox, and destroying the unique_ptr needs
// the complete type.
CQD_TextEditToolBase::~CQD_TextEditToolBase() = default;

bool CQD_TextEditToolBase::IsEditing() const { return m_host->IsEditing(); }

IQD_Annot* CQD_TextEditToolBase::EditedAnnot() const { return m_host->IsEditing() ? m_host->GetAnnot() : nullptr; }

IQD_PageView* CQD_TextEditToolBase::EditedPageView() const {
    return m_host->IsEditing() ? m_host->GetPageView() : nullptr;
}

// ---- the edit ---------------------------------------------------------------------------------

bool CQD_TextEditToolBase::BeginTextEditing(IQD_Annot* annot) {
    if (!annot) return false;
    // Asking again for the annotation already being edited counts as success and leaves the open
    // edit as it is, without a write-back or an undo step.
    if (IsEditing() && annot == m_host->GetAnnot()) return true;
    // Only text boxes and callouts are edited in place: another kind that
    // holds text (a proof-reading mark) would be hidden and rewritten.
    const std::wstring subtype = annot->GetSubtype();
    if (subtype != L"TextBox" && subtype != L"CallOut") return false;
    if (!HasTextObject(annot)) return false;
    auto* base = dynamic_cast<CQD_BaseAnnot*>(annot);
    IQD_PageView* view = base ? base->GetPageView() : nullptr;
    IQD_OFD_Document* document = OfdDocumentOf(view);
    if (!view || !document) return false;
    // The earlier edit ends only after the new annotation has passed the checks, so a refused one
    // leaves it open. It must also end before the lines below, since EndTextEditing clears
    // m_document and the provider's flag.
    if (IsEditing()) EndTextEditing();

    if (IQD_OFD_Provider* provider = OfdProviderOf(m_app)) provider->SetTextEditing(true);
    m_document = document;
    // Hidden before the view is updated and repainted, so that the page is drawn without the old
    // text before the editor lies over it.
    HideWhileEditing(annot, true);
    document->UpdateView(true);
    RepaintView(view);
    // The flag, m_document and the hiding were set ahead of this call, so a failure has to take
    // back all three. Otherwise the annotation would stay invisible with no edit left to show it
    // again.
    if (!m_host->BeginEdit(annot, view)) {
        HideWhileEditing(annot, false);
        m_document = nullptr;
        if (IQD_OFD_Provider* provider = OfdProviderOf(m_app)) provider->SetTextEditing(false);
        RestoreRibbon();
        document->UpdateView(true);
        return false;
    }
    // Needs the host's editor, whose font and colour the ribbon takes over, so it can only follow
    // a successful BeginEdit.
    ShowFormatPage();
    view->EnableInputMethod();
    // The display widget takes the keyboard focus first, then the editor inside it; RestoreFocus
    // keeps the same order.
    if (QWidget* widget = view->GetDisplayView()) {
        widget->activateWindow();
        widget->setFocus(Qt::OtherFocusReason);
    }
    if (CQD_TextBoxEdit* edit = m_host->GetEdit()) edit->SetFocus();
    RepaintView(view);
    return true;
}

// Ends the edit in a fixed order: the state is cleared, the annotation shown, the text written
// between two records of the annotation, and the undo step pushed. Without an open edit it returns
// at once, so callers need not ask first.
void CQD_TextEditToolBase::EndTextEditing() {
    if (!IsEditing()) return;
    // Annotation and view are fetched while the host still edits, because both are needed after
    // EndEdit.
    IQD_Annot* annot = m_host->GetAnnot();
    IQD_PageView* view = m_host->GetPageView();
    auto* document = dynamic_cast<IQD_OFD_Document*>(m_document);
    // Cleared before the write-back: from here on, a FinishEditing call for this document no
    // longer matches and cannot start a second ending.
    m_document = nullptr;

    if (IQD_OFD_Provider* provider = OfdProviderOf(m_app)) provider->SetTextEditing(false);
    // Shown again before the first record is taken, so that the hiding does not become part of the
    // undo step.
    HideWhileEditing(annot, false);
    XK::CAnnot* record = annot->GetXKAnnot();
    const std::string before = AnnotXml(record);
    m_host->EndEdit();
    // Has to run between EndEdit and the second record. Whatever a derived tool moves here then
    // belongs to the same undo step as the text.
    AfterWriteBack(annot);
    const std::string after = AnnotXml(record);
    // Without an undo manager or an OFD document only the undo step is left out; the text has been
    // written back already.
    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr; undo && document)
        undo->Push(document, new CBA_Undo(m_app, annot, before, after, CBA_Undo::kTextChanged));
    if (document) document->UpdateView(true);
    RepaintView(view);
    RestoreRibbon();
}

void CQD_TextEditToolBase::PrepareEditorFaces() {
    // Once per process: a throwaway engine lays out a few characters in
    // the format new text takes. Qt reads the face files then (every face
    // of a CJK collection, some tens of milliseconds) and builds the faces'
    // shaping data, which every later editor shares.
    static bool prepared = false;
    // The flag is shared by the tools derived from this class, so the first one to call does the
    // work for the others.
    if (prepared) return;
    prepared = true;
    CQD_RichEdit sample(m_app);
    sample.SetArea(100, 20);
    sample.InsertText(QStringLiteral("文字Ab"));
    // The returned characters are not used; the call is made for the layout behind them.
    sample.GetLaidOutChars();
}

void CQD_TextEditToolBase::HideWhileEditing(IQD_Annot* annot, bool hide) {
    if (XK::CAnnot* record = annot ? annot->GetXKAnnot() : nullptr) record->SetVisible(!hide);
}

XK::CFX_RectF CQD_TextEditToolBase::EditPageBox(IQD_Annot* annot) { return AppearancePathBounds(annot, false); }

// EndTextEditing repaints the view that was edited. The repaint here is for the active document's
// current page, which may be another one, and it happens even when no edit was open.
void CQD_TextEditToolBase::EndEditingAndRepaint() {
    ClearAnnotSelection(m_app);
    EndTextEditing();
    if (IQD_OFD_Document* document = ActiveOfdDocument(m_app)) RepaintView(document->GetCurrentPageView());
}

// ---- ribbon -----------------------------------------------------------------------------------

QVariant CQD_TextEditToolBase::FormatValue(int id) const {
    // With no edit open the answer is an invalid QVariant, the same as for an unknown command.
    CQD_TextBoxEdit* edit = IsEditing() ? m_host->GetEdit() : nullptr;
    if (!edit) return {};
    switch (id) {
        case kCmdFormatFontName: return edit->GetCurrentFontName();
        case kCmdFormatFontSize: return CQD_TextBoxEdit::FontSizeText(edit->GetFontSize());
        default: return {};
    }
}

void CQD_TextEditToolBase::ShowFormatPage() {
    CQD_TextBoxEdit* edit = m_host->GetEdit();
    if (!edit) return;
    if (IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr) ui->ShowCommandPage(kTextAnnotInstance, kCmdFormatFontName);
    // The colour is pushed to the application here, whereas font name and size are fetched through
    // FormatValue.
    if (m_app) m_app->SetTextColor(edit->GetCurrentTextColor());
}

void CQD_TextEditToolBase::RestoreRibbon() {
    // Names the same command set and command as ShowFormatPage, so that the page shown there is
    // the one hidden.
    if (IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr) ui->HideCommandPage(kTextAnnotInstance, kCmdFormatFontName);
}

// ---- the ways an edit ends --------------------------------------------------------------------

void CQD_TextEditToolBase::ForgetDocument(IQD_Base_Document* document) {
    CQD_GraphicToolBase::ForgetDocument(document);
    // The view of the edited document goes while the document still lives:
    // the text is written back and the annotation shown again, so that
    // nothing is saved hidden or lost.
    if (IsEditing() && (!document || document == m_document)) EndTextEditing();
}

// The annotation passed in is ignored: an open edit ends whichever annotation the caller is about
// to change.
void CQD_TextEditToolBase::CommitEdit(XK::CAnnot* /*annot*/) {
    if (IsEditing()) EndEditingAndRepaint();
}

void CQD_TextEditToolBase::FinishEditingOnClose(IQD_Base_Document* document) {
    // The null test keeps an event without a document from matching the null m_document of an idle
    // tool.
    if (document && document == m_document) EndTextEditing();
}

void CQD_TextEditToolBase::FinishEditingOnDeactivate(IQD_Base_Document* document) {
    if (!document || document != m_document) return;
    // While a dialog has the focus the edit stays open: the main window
    // must be the window with the focus.
    QWidget* main = m_app ? m_app->GetMainWindow() : nullptr;
    // With a dialog in front, the focus window is the dialog's and differs from the main window's
    // handle, so the edit stays. When Qt reports no focus window, the active widget window decides
    // instead. Without a main window the edit stays open too.
    QWindow* focus = QGuiApplication::focusWindow();
    const bool mainActive = main && (focus ? focus == main->windowHandle() : QApplication::activeWindow() == main);
    if (mainActive) EndTextEditing();
}

void CQD_TextEditToolBase::FinishEditingBeforeOutput(IQD_Base_Document* document) {
    if (document && document == m_document) EndTextEditing();
}

// ---- input ------------------------------------------------------------------------------------

void CQD_TextEditToolBase::RestoreFocus() {
    // The focus goes to the page the user is on now, which need not be the page being edited.
    IQD_OFD_Document* document = ActiveOfdDocument(m_app);
    IQD_PageView* view = document ? document->GetCurrentPageView() : nullptr;
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setFocus(Qt::OtherFocusReason);
    if (CQD_TextBoxEdit* edit = m_host->GetEdit()) edit->SetFocus();
}

bool CQD_TextEditToolBase::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    return m_host->OnKeyDown(key, modifiers);
}

bool CQD_TextEditToolBase::OnKeyUp(int key, Qt::KeyboardModifiers /*modifiers*/) { return m_host->OnKeyUp(key); }

bool CQD_TextEditToolBase::OnChar(char32_t character) { return m_host->OnChar(character); }

bool CQD_TextEditToolBase::OnInputMethod(const QInputMethodEvent& event) { return m_host->OnInputMethod(event); }

QVariant CQD_TextEditToolBase::InputMethodQuery(Qt::InputMethodQuery query) { return m_host->InputMethodQuery(query); }

// The application may report a font change while this tool has no edit open; it is handed to the
// host without a test here, as are name and size.
void CQD_TextEditToolBase::OnFontColorChanged(const QColor& color) { m_host->SetTextColor(color); }

void CQD_TextEditToolBase::OnFontNameChanged(const QString& name) { m_host->SetFontName(name); }

void CQD_TextEditToolBase::OnFontSizeChanged(float size) { m_host->SetFontSize(size); }

bool CQD_TextEditToolBase::IsEditingAnnot(IQD_Annot* annot) {
    return annot && IsEditing() && annot == m_host->GetAnnot();
}

// True means that an edit is open, not that something was drawn: for a page view other than the
// edited one the answer is true without drawing.
bool CQD_TextEditToolBase::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) {
    if (!IsEditing()) return false;
    // The editor is drawn once, with the page it lies on.
    return view == m_host->GetPageView() ? m_host->Draw(view, painter, device) : true;
}

bool CQD_TextEditToolBase::IsInEditBox(IQD_PageView* view, const QPoint& point) {
    if (!IsEditing() || !view || view != m_host->GetPageView()) return false;
    // The box is in page units and the point in device pixels, so the box is converted first.
    // EditPageBox is virtual, so a derived tool can choose another area.
    return view->PageRectToDevice(EditPageBox(m_host->GetAnnot())).contains(point);
}

// The Edit functions pass the host's own page view, so they need an open edit. The modifier keys
// are read at the moment of the call, as the point alone does not carry them.
void CQD_TextEditToolBase::EditPress(const QPoint& point) {
    m_host->OnLButtonDown(m_host->GetPageView(), point, QGuiApplication::keyboardModifiers());
}

void CQD_TextEditToolBase::EditRelease(const QPoint& point) { m_host->OnLButtonUp(m_host->GetPageView(), point); }

void CQD_TextEditToolBase::EditDoubleClick(const QPoint& point) {
    m_host->OnLButtonDblClk(m_host->GetPageView(), point);
}

void CQD_TextEditToolBase::EditMove(const QPoint& point) { m_host->OnMouseMove(m_host->GetPageView(), point); }

void CQD_TextEditToolBase::EditRightPress(const QPoint& point) {
    m_host->OnRButtonDown(m_host->GetPageView(), point);
}

void CQD_TextEditToolBase::EditRightRelease(const QPoint& point) {
    m_host->OnRButtonUp(m_host->GetPageView(), point);
}

bool CQD_TextEditToolBase::OpenCurrentAnnotAt(IQD_PageView* view, const QPoint& point) {
    IQD_OFD_Document* document = OfdDocumentOf(view);
    if (!document || !document->HasPermission(kPermissionAnnot) || !document->HasPermission(kPermissionEdit))
        return false;
    IQD_Annot* current = document->GetCurrentAnnot();
    auto* base = dynamic_cast<CQD_BaseAnnot*>(current);
    // The current annotation may lie on another page, where the same pixel means nothing, so its
    // view is compared before its box is tested.
    if (!base || base->GetPageView() != view || !view->PageRectToDevice(EditPageBox(current)).contains(point))
        return false;
    if (!BeginTextEditing(current)) return false;
    // Press and release go in as a pair, so that the editor is not left with the button held down.
    EditPress(point);
    EditRelease(point);
    return true;
}
