// What the text box tool ("TextBox") and the callout tool ("CalloutBox")
// share: editing an annotation's text in place. BeginTextEditing opens the
// in-place editor (the host CQD_TextBox) over a text box or callout: the OFD provider's
// text-editing flag is set, the annotation (or only its text, for the
// callout) is hidden so that only the editor shows the text, the ribbon's
// "Ribbon_Page_Format" page shows the text's font name, size and colour,
// and the display view takes composed input for it. EndTextEditing writes
// the text back as text objects with one undo step of kind 3, shows the
// annotation again and puts the ribbon back on "Ribbon_Page_Home".
//
// Every way an edit can be left ends it so: the tool deactivated, an
// annotation about to be deleted (CommitEdit), the edited document's view
// going (ForgetDocument, while the document still lives), and the document
// events of the module "OFD_TextAnnot", which name the document concerned;
// an event for another document leaves the edit open. Only annotations of
// the subtypes "TextBox" and "CallOut" open.
//
// While editing, keys, characters, composed input and the ribbon's font
// controls reach the editor; the pointer inside the edited box reaches it
// through the Edit* calls. GUI thread only; owned by the OFD provider.
#pragma once

#include <memory>

#include <QPoint>
#include <QString>
#include <QVariant>

#include "annot/graphic/CQD_GraphicToolBase.h"
#include "annot/special/textbox/IQD_AnnotEditTool.h"
#include "app/IQD_FontSettingNotify.h"
#include "docview/IQD_InputMethodClient.h"
#include "ofd/pdfext/CFX_RectF.h"

class IQD_OFD_Document;
class CQD_TextBox;
class IQD_Annot;
class IQD_Base_Document;
class IQD_PageView;

namespace XK {
class CTextObject;
}

class CQD_TextEditToolBase : public CQD_GraphicToolBase,
                             public IQD_FontSettingNotify,
                             public IQD_AnnotEditTool,
                             public IQD_InputMethodClient {
public:
    // toolName is what the provider files the tool under, styleSubtype the
    // subtype its style is read for ("CalloutBox" and "CallOut").
    CQD_TextEditToolBase(IQD_App* app, QString toolName, QString styleSubtype);
    ~CQD_TextEditToolBase() override;
    CQD_TextEditToolBase(const CQD_TextEditToolBase&) = delete;
    CQD_TextEditToolBase& operator=(const CQD_TextEditToolBase&) = delete;

    // IQD_ToolHandler
    QString GetName() override { return m_toolName; }
    void RestoreFocus() override;
    // Drops the gesture on the document's views; an edit of that document
    // (or any edit, for null) is ended as EndTextEditing ends it.
    void ForgetDocument(IQD_Base_Document* document) override;
    // The selection cleared and the edit ended (before the annotation, or
    // anything, is deleted).
    void CommitEdit(XK::CAnnot* annot) override;
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    bool OnKeyUp(int key, Qt::KeyboardModifiers modifiers) override;
    bool OnChar(char32_t character) override;

    // IQD_FontSettingNotify: only while this tool edits.
    void OnFontColorChanged(const QColor& color) override;
    void OnFontNameChanged(const QString& name) override;
    void OnFontSizeChanged(float size) override;

    // IQD_AnnotEditTool
    bool IsEditingAnnot(IQD_Annot* annot) override;

    // IQD_InputMethodClient: the editor's, while editing.
    bool OnInputMethod(const QInputMethodEvent& event) override;
    QVariant InputMethodQuery(Qt::InputMethodQuery query) override;

    // Draws the editor over its page view; false when not editing.
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    bool IsEditing() const;
    IQD_Annot* EditedAnnot() const;
    IQD_PageView* EditedPageView() const;
    IQD_Base_Document* EditedDocument() const { return m_document; }
    CQD_TextBox* Editor() const { return m_host.get(); }
    // The value of a Format page command (kCmdFormatFontName: the font
    // name, kCmdFormatFontSize: the size text) for the text edited now;
    // invalid when nothing is edited or for another command.
    QVariant FormatValue(int id) const;

    // Opens the editor over a "TextBox" or "CallOut" annotation whose
    // appearance holds a text object; false, nothing changed, otherwise.
    bool BeginTextEditing(IQD_Annot* annot);
    // Writes the text back, with its undo step; the flag is cleared and
    // the ribbon restored in any case.
    void EndTextEditing();

    // The module's document hooks. Close: an edit of that document ends and
    // the document is forgotten (only when it is that document).
    void FinishEditingOnClose(IQD_Base_Document* document);
    // An edit of that document ends while the main window is the active
    // window (not while a dialog has the focus).
    void FinishEditingOnDeactivate(IQD_Base_Document* document);
    // An edit of that document ends before it is printed or exported.
    void FinishEditingBeforeOutput(IQD_Base_Document* document);

    // The page box of the edited annotation in which the pointer goes to
    // the editor.
    virtual XK::CFX_RectF EditPageBox(IQD_Annot* annot);

protected:
    // Called as the tool becomes current: the face new text is typed in is
    // made ready in Qt now, while the user moves to the page, so that the
    // first editor of the process does not wait for it.
    void PrepareEditorFaces();
    // Hides the annotation while the editor shows its text (the text box
    // hides it whole), or shows it again.
    virtual void HideWhileEditing(IQD_Annot* annot, bool hide);
    // After the editor wrote the text objects, before the undo step's
    // second record (the callout re-places them in its frame).
    virtual void AfterWriteBack(IQD_Annot* /*annot*/) {}

    // The pointer while editing: whether the device point lies in the
    // edited annotation's box (EditPageBox) on its page view.
    bool IsInEditBox(IQD_PageView* view, const QPoint& point);
    // The pointer handed to the editor (device points; Shift extends a
    // press).
    void EditPress(const QPoint& point);
    void EditRelease(const QPoint& point);
    void EditDoubleClick(const QPoint& point);
    void EditMove(const QPoint& point);
    void EditRightPress(const QPoint& point);
    void EditRightRelease(const QPoint& point);
    // Opens the document's current annotation when the point lies in its
    // box and the document allows annotating and editing; the point is
    // passed to the editor as a press and a release (the caret goes
    // there). True when an edit opened.
    bool OpenCurrentAnnotAt(IQD_PageView* view, const QPoint& point);
    // The selection cleared, the edit ended, the current page repainted.
    void EndEditingAndRepaint();

    QString m_toolName;
    std::unique_ptr<CQD_TextBox> m_host;
    // The document of the edit, remembered while it lasts.
    IQD_Base_Document* m_document = nullptr;

private:
    void ShowFormatPage();
    void RestoreRibbon();
};
