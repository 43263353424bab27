// The tool "AddTextObject" (ribbon "添加文字"): a click on an OFD page places
// a new, empty text object in the page's first layer (a page without
// Content or layers gets them) and opens the in-place edit over it: the
// box runs from the click to the page's right and bottom edges, its top 2
// mm above the click, in "宋体" at 5 mm, black. Typing, the input method,
// the mouse inside the edit and the ribbon's "格式" page reach the edit; a
// click outside it, a tool switch, a save, print, export, deactivation or
// close writes it (CQD_EditTextObjectToolHandler) and a click outside opens
// the next edit there. Needs the document's Edit permission. Made by the
// page-object module, owned by the OFD provider. GUI thread only.
#pragma once

#include <memory>

#include "app/IQD_FontSettingNotify.h"
#include "app/IQD_TextFormatSource.h"
#include "docview/IQD_InputMethodClient.h"
#include "docview/IQD_ToolHandler.h"

class CQD_EditTextObjectToolHandler;
class IQD_App;

inline constexpr const char* kAddTextObjectToolName = "AddTextObject";

class CQD_AddTextObjectToolHandler final : public IQD_ToolHandler,
                                           public IQD_FontSettingNotify,
                                           public IQD_InputMethodClient,
                                           public IQD_TextFormatSource {
public:
    explicit CQD_AddTextObjectToolHandler(IQD_App* app);
    ~CQD_AddTextObjectToolHandler() override;

    QString GetName() override { return QString::fromLatin1(kAddTextObjectToolName); }
    void Activate() override;
    void RestoreFocus() override;
    // Clears the page-object selection and writes an open edit.
    void Deactivate() override;
    // An edit of that document is written while the document lives.
    void ForgetDocument(IQD_Base_Document* document) override;
    // Null (the tool's whole edit): the open edit is written.
    void CommitEdit(XK::CAnnot* annot) override;
    bool HasCapture() override;
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    bool OnKeyUp(int key, Qt::KeyboardModifiers modifiers) override;
    bool OnChar(char32_t character) override;
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    void OnFontColorChanged(const QColor& color) override;
    void OnFontNameChanged(const QString& name) override;
    void OnFontSizeChanged(float size) override;

    bool OnInputMethod(const QInputMethodEvent& event) override;
    QVariant InputMethodQuery(Qt::InputMethodQuery query) override;

    QVariant FormatValue(int id) const override;

    CQD_EditTextObjectToolHandler* GetEditor() const { return m_editor.get(); }

private:
    IQD_App* m_app;
    std::unique_ptr<CQD_EditTextObjectToolHandler> m_editor;
};
