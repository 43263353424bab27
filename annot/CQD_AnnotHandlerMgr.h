// The annotation handler manager: the table subtype → handler (owned), and
// the rules that are the same for every annotation kind between the view
// and the handlers: which handler may act (annotate permission, the edit
// block, the handler's own IsEnabled), selection on a press (Ctrl alone
// adds), move and resize drags with their cursors, a move clamped to the
// page, undo items for moves, resizes and deletions, the Delete key, the
// double click that opens the property dialog and the context menu "Annot".
//
// Moves and resizes go to every handler that answers IsEnabled(1), whatever
// its subtype; each annotation a drag changes gets an undo item of its own.
// Modifier keys held alone do not count as a held key, so Ctrl+click
// selects more. Device points are display-view pixels. GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QPoint>
#include <QRect>
#include <QString>

#include "docview/IQD_AnnotHandlerMgr.h"

class IQD_OFD_Document;
class IQD_App;
class IQD_Base_Document;
class IQD_OFD_PageView;
class IQD_PopupMgr;

class CQD_AnnotHandlerMgr final : public IQD_AnnotHandlerMgr {
public:
    explicit CQD_AnnotHandlerMgr(IQD_App* app);
    ~CQD_AnnotHandlerMgr() override;
    CQD_AnnotHandlerMgr(const CQD_AnnotHandlerMgr&) = delete;
    CQD_AnnotHandlerMgr& operator=(const CQD_AnnotHandlerMgr&) = delete;

    // Owns the handler; one registered for a subtype already replaces the
    // earlier, which is deleted.
    void RegisterHandler(IQD_AnnotHandler* handler) override;
    // The handler of the annotation's subtype that may act now: none without
    // annotate permission (except for "SignAdjust"), under the edit block,
    // or when the handler answers IsEnabled(0) false (that test is skipped
    // while the manager draws or deletes).
    IQD_AnnotHandler* GetHandler(IQD_Annot* annot) override;
    // The handler of the subtype, whatever the permissions and tools.
    IQD_AnnotHandler* FindHandler(const QString& subtype) const;
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override;
    // Null without annotate permission on the page view's document, except
    // for "SignAdjust".
    IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView* view) override;
    // The handler of the object's subtype releases it (a kind-1 undo item
    // first unless silent).
    void ReleaseAnnot(IQD_Annot* annot, bool silent) override;
    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnKeyDown(IQD_PageView* view, IQD_Annot* annot, int key) override;
    bool OnKeyUp(IQD_PageView* view, IQD_Annot* annot, int key) override;
    bool OnChar(IQD_PageView* view, IQD_Annot* annot, int character) override;
    bool OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnMouseWheel(IQD_PageView* view, IQD_Annot* annot, int delta, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) override;
    // Deletes without the handler's IsEnabled tests.
    void DeleteAnnot(IQD_Annot* annot) override;
    // An annotation with an object needs its handler's IsEnabled(2) (not
    // IsEnabled(0), which follows the current tool); the rest of the
    // canvas's deletion as in DoDeleteAnnot. The annotation list deletes
    // through it.
    int DeleteAnnots(IQD_Base_Document* document, const std::vector<AnnotOnPage>& annots) override;

    // The union of the selected annotations' device rectangles on the view;
    // (0, 0, -1, -1) when there is none.
    QRect GetSelectionDeviceRect(IQD_PageView* view);
    // Moves (dragging: feedback only) every selected annotation by the
    // offset from to, the selection kept inside the page.
    void MoveSelectedAnnots(IQD_PageView* view, const QPoint& from, const QPoint& to, bool dragging);
    // Deletes the annotation with an undo item; without bypass the handler
    // must answer IsEnabled(2). A deleted "SignAdjust" clears the
    // document's unlocked seal. False when nothing was deleted.
    bool DoDeleteAnnot(IQD_Annot* annot, bool bypassChecks);

    // The key-held state is dropped (a document is about to be saved).
    void ClearKeyHeld() { m_keyHeld = false; }
    bool IsKeyHeld() const { return m_keyHeld; }
    // Told before an annotation object is released.
    void SetReleaseListener(std::function<void(IQD_Annot*)> listener) { m_releaseListener = std::move(listener); }

private:
    // Which of the handler's answers a deletion needs: none, IsEnabled(2),
    // or IsEnabled(0) and IsEnabled(2) (a deletion on the canvas).
    enum class Consent { kNone, kDelete, kPointerAndDelete };
    // The one deletion of an annotation object, its undo item pushed (into
    // the open group, if any); the view is not updated.
    bool DeleteObject(IQD_OFD_Document* document, IQD_OFD_PageView* view, IQD_Annot* annot, Consent consent);
    IQD_OFD_Document* ActiveDocument();
    IQD_PopupMgr* PopupMgr();
    // The document an annotation object belongs to (its page view's).
    IQD_OFD_Document* DocumentOf(IQD_Annot* annot);
    // The selection rule of a taken press: Ctrl alone adds to the selection.
    void SelectOnPress(IQD_OFD_Document* document, IQD_Annot* annot);
    void ClearFeedback(IQD_PageView* view);
    void AfterChange(IQD_OFD_Document* document, IQD_Annot* annot);

    IQD_App* m_app;
    std::map<QString, std::unique_ptr<IQD_AnnotHandler>> m_handlers;
    bool m_buttonDown = false;
    bool m_keyHeld = false;
    bool m_dragged = false;
    bool m_rightPressTaken = false;
    bool m_bypass = false;
    QPoint m_pressPoint;
    IQD_PageView* m_pressView = nullptr;
    int m_dragMode = 0;
    std::function<void(IQD_Annot*)> m_releaseListener;
};
