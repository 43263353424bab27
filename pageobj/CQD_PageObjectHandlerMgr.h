// The page-object module the OFD provider hands to the page views and the
// display view: one handler per object kind (text, path, image), filed by
// kind and owned here, and the behaviour over several objects: selection
// by click, Ctrl+click and right click, dragging the selection with a live
// frame and moving or resizing it on release (the gesture rules in
// PageObjectDragEngine), deleting the selection with the Delete key,
// aligning it and copying its text, and the context menu
// "PageObjectOperate". Every edit is one undo step of CPOO_Undo items and
// needs the document's Edit permission; the document is marked modified
// only when an item was pushed. GUI thread only.
#pragma once

#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include <QString>

#include "docview/IQD_PageObjectHandlerMgr.h"
#include "pageobj/PageObjectDragEngine.h"

class IQD_App;
class IQD_OFD_Document;

class CQD_PageObjectHandlerMgr final : public IQD_PageObjectHandlerMgr {
public:
    explicit CQD_PageObjectHandlerMgr(IQD_App* app);
    ~CQD_PageObjectHandlerMgr() override;
    CQD_PageObjectHandlerMgr(const CQD_PageObjectHandlerMgr&) = delete;
    CQD_PageObjectHandlerMgr& operator=(const CQD_PageObjectHandlerMgr&) = delete;

    // Takes the handler over; one of the same kind replaces the first.
    void RegisterHandler(IQD_PageObjectHandler* handler) override;
    // The handler of the object's kind while it is enabled; else null.
    IQD_PageObjectHandler* GetHandler(IQD_PageObject* object) override;
    // The kind's handler whether enabled or not.
    IQD_PageObjectHandler* GetHandlerOfKind(int kind) const;
    IQD_PageObject* CreatePageObject(XK::CGraphicObject* object, IQD_PageView* view) override;
    // A new object of the kind at the end of the view's first layer, wrapped.
    IQD_PageObject* CreatePageObject(int objectType, IQD_PageView* view) override;
    // Released through the kind's handler, enabled or not, so that a wrapper
    // released under another tool is freed too.
    void ReleasePageObject(IQD_PageObject* object) override;
    bool HitTest(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) override;
    bool OnKeyDown(IQD_PageView* view, IQD_PageObject* object, int key) override;
    bool OnKeyUp(IQD_PageView* view, IQD_PageObject* object, int key) override;
    bool OnChar(IQD_PageView* view, IQD_PageObject* object, int character) override;
    bool OnLButtonDown(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) override;
    bool OnMouseWheel(IQD_PageView* view, IQD_PageObject* object, int delta, Qt::KeyboardModifiers modifiers) override;
    bool OnRButtonDown(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_PageObject* object, QPainter* painter, QPaintDevice* device) override;

    // The selection's objects that have an enabled handler go, in one undo
    // step; false (nothing done) without the Edit permission or such objects.
    bool DeleteSelection(IQD_OFD_Document* document);
    // Aligns the selected Boundaries to the current object's edge (0 left, 1
    // right, 2 top, 3 bottom) in one undo step; false when nothing moved.
    bool AlignSelection(IQD_OFD_Document* document, int edge);
    // The text of the selected text objects, in selection order, one line
    // each; empty when none is selected.
    QString SelectedText(IQD_OFD_Document* document);
    bool HasSelectedText(IQD_OFD_Document* document);
    // A visible property dialog shows the document's selection.
    void RefreshProperties(IQD_OFD_Document* document);

    // Drops a press or drag in progress without committing it (an edit
    // opened by a double click takes the pointer).
    void CancelGesture();

    // The clock of the drag engine (tests).
    void SetClock(PageObjectDragEngine::Clock clock) { m_engine = PageObjectDragEngine(std::move(clock)); }
    const PageObjectDragEngine& Engine() const { return m_engine; }

private:
    IQD_OFD_Document* DocumentOf(IQD_PageView* view) const;
    // The selection's objects on the view's page with an enabled handler.
    std::vector<IQD_PageObject*> SelectedOn(IQD_OFD_Document* document, int pageIndex);
    // The document's selection as a set (pointers compared, never read).
    std::unordered_set<IQD_PageObject*> SelectionSet(IQD_OFD_Document* document) const;
    void Repaint(IQD_PageView* view);

    IQD_App* m_app;
    std::map<int, std::unique_ptr<IQD_PageObjectHandler>> m_handlers;
    PageObjectDragEngine m_engine;
    // The objects the engine was armed with, in its order.
    std::vector<IQD_PageObject*> m_pressed;
    IQD_PageView* m_pressView = nullptr;
    bool m_buttonDown = false;
    bool m_rightPressed = false;
};
