// The pencil tool ("Pencil"): freehand strokes. Strokes that follow each
// other within 2 clock seconds (whole seconds of the annotation clock) on
// the same page join one "Pencil" annotation, each a subpath of its
// appearance path; the first stroke is undone as a creation, each further
// one as content added. A pause, another page or leaving the tool starts a
// new annotation, which is neither selected nor made current.
//
// The tool continues only an annotation that still exists in the same
// document and page view: it drops it when the annotation is deleted
// (CommitEdit), before every undo and redo of any document, and when the
// document's view goes. Points dragged off the page are dropped. GUI
// thread only. The gesture's rules are PencilEngine's; the tool applies
// its answers to the document.
#pragma once

#include <cstdint>
#include <vector>

#include <QCursor>

#include "annot/graphic/CQD_GraphicToolBase.h"
#include "annot/graphic/PencilEngine.h"
#include "app/IUndoMgr.h"
#include "ofd/pdfext/CFX_RectF.h"

class IQD_Annot;
class IUndoMgr;

namespace XK {
class CAnnot;
class CPathData;
}  // namespace XK

// Adds a stroke (page millimetres) to a pencil annotation as a further
// subpath of its first appearance path (made with the style when there is
// none): the Boundary grows to the union of its strokes' boxes, each grown
// by half the line width, and the earlier strokes keep their page
// positions. Answers the path object's new Boundary (0, 0, w, h); an empty
// box, nothing changed, without view, annotation or path.
XK::CFX_RectF AppendPencilStroke(IQD_PageView* view, IQD_Annot* annot, const XK::CPathData* path,
                                 AnnotToolStyle style);

class CQD_Pencil_ToolHandler : public CQD_GraphicToolBase, public IUndoListener {
public:
    explicit CQD_Pencil_ToolHandler(IQD_App* app);
    ~CQD_Pencil_ToolHandler() override;

    void Activate() override;
    void Deactivate() override;
    void CommitEdit(XK::CAnnot* annot) override;
    bool HasCapture() override { return m_engine.IsDrawing(); }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView*, const QPoint&) override { return true; }
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    void OnBeforeUndoRedo(IQD_Base_Document* document, bool redo) override;
    void OnAfterUndoRedo(IQD_Base_Document*, bool) override {}

    // The annotation the next stroke may continue; null when it starts a
    // new one.
    IQD_Annot* CurrentAnnot() const { return m_current; }
    size_t PointCount() const { return m_engine.PointCount(); }

protected:
    void ResetGesture() override;

private:
    // The current annotation, when it may still be continued from view.
    IQD_Annot* ContinuableAnnot(IQD_PageView* view);
    void DropCurrent();
    void ListenToUndo();
    static int64_t NowSeconds();

    IQD_Annot* m_current = nullptr;
    XK::CAnnot* m_currentRecord = nullptr;
    IQD_PageView* m_currentView = nullptr;
    IQD_Base_Document* m_currentDocument = nullptr;
    PencilEngine m_engine;
    QCursor m_cursor;
    IUndoMgr* m_undo = nullptr;
};
