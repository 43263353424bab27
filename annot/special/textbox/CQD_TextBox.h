// The host of one in-place editor (CQD_TextBoxEdit): the text box tool and
// the callout tool each own one. BeginEdit opens the editor over an
// annotation and sets the OFD provider's text-editing flag; EndEdit writes
// the text back into the annotation's text objects (the placeholder when it
// is empty), clears the flag, turns the page view's input method off, marks
// the document modified and refreshes it. Hiding the annotation, the ribbon
// and the undo record are the tool's.
//
// The pointer and key operations pass to the editor; they do nothing and
// answer false when no editor is open. GUI thread only.
#pragma once

#include <memory>

#include <QPoint>
#include <QVariant>
#include <Qt>

#include "ofd/pdfext/CFX_RectF.h"

class CQD_TextBoxEdit;
class IQD_Annot;
class IQD_App;
class IQD_PageView;
class QColor;
class QInputMethodEvent;
class QPaintDevice;
class QPainter;
class QString;

class CQD_TextBox {
public:
    explicit CQD_TextBox(IQD_App* app);
    ~CQD_TextBox();
    CQD_TextBox(const CQD_TextBox&) = delete;
    CQD_TextBox& operator=(const CQD_TextBox&) = delete;

    // The editor exists.
    bool IsEditing() const { return m_edit != nullptr; }
    CQD_TextBoxEdit* GetEdit() const { return m_edit.get(); }
    IQD_Annot* GetAnnot() const { return m_annot; }
    IQD_PageView* GetPageView() const { return m_view; }
    bool IsCallout() const { return m_callout; }
    // The callout's text frame taken when editing started (page box).
    XK::CFX_RectF GetCalloutTextBox() const { return m_calloutTextBox; }

    // Opens the editor over the annotation (an edit already open is ended
    // first) and gives it the focus. False, nothing open, for a null
    // annotation or page view.
    bool BeginEdit(IQD_Annot* annot, IQD_PageView* view);
    // Writes the text back and closes the editor; nothing when not editing.
    void EndEdit();
    // Closes the editor without touching the annotation or its document (for
    // an annotation already gone); clears the text-editing flag.
    void Discard();

    // Draws the editor over the page; false when not editing.
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device);

    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool OnKeyUp(int key);
    bool OnChar(char32_t character);
    // Always false: the press still reaches the tool.
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point, Qt::KeyboardModifiers modifiers = {});
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point);
    bool OnLButtonDblClk(IQD_PageView* view, const QPoint& point);
    bool OnMouseMove(IQD_PageView* view, const QPoint& point);
    bool OnRButtonDown(IQD_PageView* view, const QPoint& point);
    // True when editing (the editor's menu ran).
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point);

    // The input method (IQD_InputMethodClient of the tools).
    bool OnInputMethod(const QInputMethodEvent& event);
    QVariant InputMethodQuery(Qt::InputMethodQuery query) const;

    // The ribbon's changes; nothing when not editing.
    void SetFontSize(float size);
    void SetFontName(const QString& name);
    void SetTextColor(const QColor& color);

private:
    IQD_App* m_app;
    IQD_Annot* m_annot = nullptr;
    IQD_PageView* m_view = nullptr;
    bool m_callout = false;
    XK::CFX_RectF m_calloutTextBox;
    std::unique_ptr<CQD_TextBoxEdit> m_edit;
};
