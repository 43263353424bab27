// The text editor of the page-object tools (the add-text tool's and the
// page-object tool's): it opens the in-place edit (CQD_Edit) over a text
// object, keeps the ribbon's "格式" page in step with it, routes the
// pointer inside the edit and the keys to it, paints it, and ends it.
//
// Ending an edit writes it (CommitEdit): the text becomes new text objects
// of the target layer, the edited object goes, and both are one undo step
// (the removal of an object that had text is an item of that step, so an
// undo brings it back; an empty placeholder goes without one). The
// document is marked modified only when the step holds an item. Every way
// an edit ends while its document lives writes it, so no text is lost and
// no hidden object is saved. GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include <QPoint>
#include <QVariant>

class CQD_Edit;
class IQD_App;
class IQD_Base_Document;
class IQD_PageObject;
class IQD_PageView;
class QInputMethodEvent;
class QPainter;
class QColor;
class QString;

namespace XK {
class CLayer;
class CTextObject;
}  // namespace XK

class CQD_EditTextObjectToolHandler {
public:
    explicit CQD_EditTextObjectToolHandler(IQD_App* app);
    ~CQD_EditTextObjectToolHandler();
    CQD_EditTextObjectToolHandler(const CQD_EditTextObjectToolHandler&) = delete;
    CQD_EditTextObjectToolHandler& operator=(const CQD_EditTextObjectToolHandler&) = delete;

    bool IsEditing() const { return static_cast<bool>(m_edit); }
    CQD_Edit* GetEdit() const { return m_edit.get(); }
    IQD_PageObject* GetEditedObject() const { return m_object; }
    IQD_PageView* GetPageView() const { return m_view; }
    IQD_Base_Document* GetDocument() const { return m_document; }
    void SetTargetLayer(XK::CLayer* layer) { m_layer = layer; }
    XK::CLayer* GetTargetLayer() const { return m_layer; }

    // Opens a rich edit over the text object (an open edit is written
    // first): the OFD provider's text-editing flag, the "格式" page, the
    // input method and the focus; the object hidden while the edit shows
    // its text. False, nothing opened, without a text object or document.
    bool BeginEdit(IQD_PageView* view, IQD_PageObject* object);
    // Writes the open edit into the document (see above).
    void CommitEdit();
    // The edit of that document (any, for null) is written as CommitEdit
    // writes it; the view is going.
    void ForgetDocument(IQD_Base_Document* document);

    // The paste's hidden edit: a plain edit over the text object that is
    // never shown nor given input, and lays text out in the object's box
    // with its font, size and colour. The ribbon, the text-editing flag and
    // the object's visibility are left alone; an open edit is written
    // first. The target layer stays as set (the object's layer when none
    // is). False, nothing opened, without a text object.
    bool BeginHiddenEdit(IQD_PageView* view, IQD_PageObject* object);
    bool IsHiddenEdit() const { return m_edit && m_hidden; }
    // Replaces the open edit's whole text (line ends of every platform
    // start lines).
    void SetEditText(const QString& text);
    // Writes the hidden edit's text as new text objects of the target
    // layer, appended to written in creation order, and closes the edit.
    // Wrapping, undo and the edited object are the caller's.
    void FinishHiddenEdit(std::vector<XK::CTextObject*>& written);

    // Whether the device point lies in the edit's box (edges included).
    bool IsPointInEdit(IQD_PageView* view, const QPoint& point) const;
    // Each only while an edit is open and the point lies in it.
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point);
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point);
    bool OnLButtonDblClk(IQD_PageView* view, const QPoint& point);
    bool OnMouseMove(IQD_PageView* view, const QPoint& point);
    bool OnRButtonDown(IQD_PageView* view, const QPoint& point);
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point);
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool OnKeyUp(int key);
    bool OnChar(char32_t character);
    bool OnInputMethod(const QInputMethodEvent& event);
    QVariant InputMethodQuery(Qt::InputMethodQuery query) const;
    // Paints the edit over its page view; false without an edit.
    bool DrawEdit(IQD_PageView* view, QPainter* painter);

    // The ribbon's font controls, for the open edit.
    void SetTextColor(const QColor& color);
    void SetFontName(const QString& name);
    void SetFontSize(float size);
    // The value of a "格式" page command for the open edit.
    QVariant FormatValue(int id) const;

private:
    void ShowFormatPage();
    void RestoreRibbon();
    void Repaint();
    // Closes the edit without writing it and forgets what it was over.
    void CloseEdit();

    IQD_App* m_app;
    IQD_PageObject* m_object = nullptr;
    IQD_PageView* m_view = nullptr;
    IQD_Base_Document* m_document = nullptr;
    std::unique_ptr<CQD_Edit> m_edit;
    XK::CLayer* m_layer = nullptr;
    bool m_hidden = false;
    // Whether the document was modified when the shown edit opened; typing
    // marks it modified at once, writing the edit settles it.
    bool m_modifiedBefore = false;
};
