// The tool "PageObjects": while it is the current tool of the OFD views the
// page-object handlers are enabled, so the objects of a page can be
// pointed at, selected, dragged, resized and deleted. It carries the
// object filter the handlers read (0 all kinds, 1 text, 2 images, 3
// paths), and selects by box: a press on a page away from the objects
// starts a box (PageBoxEngine), drawn in red while the pointer
// moves, and the release selects every object whose frame with its 4-pixel
// margin lies wholly inside it, as the filter allows; the first becomes
// current. A double click on a text object whose CTM is a plain scale or a
// quarter turn opens the in-place edit over it (its own text editor,
// CQD_EditTextObjectToolHandler); while the edit is open the tool hands it
// every input first, and a press outside it, a tool switch or a document
// event writes it. While the box or the edit lasts the tool holds the
// capture. Made by the page-object module, owned by the OFD provider's
// tool-handler manager. GUI thread only.
#pragma once

#include <memory>

#include "app/IQD_FontSettingNotify.h"
#include "app/IQD_TextFormatSource.h"
#include "docview/IQD_InputMethodClient.h"
#include "docview/IQD_ToolHandler.h"
#include "pageobj/tools/PageBoxEngine.h"

class CQD_EditTextObjectToolHandler;
class IQD_App;

inline constexpr const char* kPageObjectToolName = "PageObjects";

class CQD_PageObjectToolHandler final : public IQD_ToolHandler,
                                        public IQD_FontSettingNotify,
                                        public IQD_InputMethodClient,
                                        public IQD_TextFormatSource {
public:
    explicit CQD_PageObjectToolHandler(IQD_App* app);
    ~CQD_PageObjectToolHandler() override;

    QString GetName() override { return QString::fromLatin1(kPageObjectToolName); }
    // Clears the active document's text selection and annotation selection.
    void Activate() override;
    // Ends a box, writes an open edit, clears the active document's
    // page-object selection and repaints.
    void Deactivate() override;
    void ForgetDocument(IQD_Base_Document* document) override;
    // Null (the tool's whole edit): the open edit is written.
    void CommitEdit(XK::CAnnot* annot) override;
    bool HasCapture() override;
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    bool OnKeyUp(int key, Qt::KeyboardModifiers modifiers) override;
    bool OnChar(char32_t character) override;
    // Starts the box on the page (the selection cleared); declined off it.
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    // The arrow; the box's corner follows. Declined, so the view goes on
    // with its own pointer work.
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    // Ends the box and selects what it encloses; declined when the pointer
    // did not move.
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    void OnFontColorChanged(const QColor& color) override;
    void OnFontNameChanged(const QString& name) override;
    void OnFontSizeChanged(float size) override;
    bool OnInputMethod(const QInputMethodEvent& event) override;
    QVariant InputMethodQuery(Qt::InputMethodQuery query) override;
    QVariant FormatValue(int id) const override;

    int GetObjectFilter() const { return m_filter; }
    // Values outside 0-3 are ignored.
    void SetObjectFilter(int filter);
    CQD_EditTextObjectToolHandler* GetEditor() const { return m_editor.get(); }

    // The clock of the box engine (tests).
    void SetClock(PageBoxEngine::Clock clock) { m_box = PageBoxEngine(kAnyMove, std::move(clock)); }
    const PageBoxEngine& BoxEngine() const { return m_box; }

    // Whether a CTM is a plain scale or a quarter turn (an edit opens over
    // such objects only).
    static bool IsEditableCtm(float a, float b, float c, float d);

private:
    IQD_App* m_app;
    int m_filter = 0;
    // A box after any move.
    static constexpr double kAnyMove = -1;
    PageBoxEngine m_box{kAnyMove};
    // The page view of the box; compared with the view that ends it.
    IQD_PageView* m_boxView = nullptr;
    std::unique_ptr<CQD_EditTextObjectToolHandler> m_editor;
};
