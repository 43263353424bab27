// The shared part of the tools that drag a box over an OFD page and then
// put something into it ("AddImageObject", "AddContent"): a left press on
// the page of a document the user may edit starts the box (PageBoxEngine,
// clamped into the page), the pointer shows the cross while it moves, the
// box is drawn with the tool's pen, and a release after a long enough drag
// hands the box (page millimetres, GetBox) to the tool, which runs its
// picker or dialog. While that runs the event loop the page view may go
// with its document (ForgetDocument): IsDragView says whether it is still
// there. Made by the page-object module, owned by the OFD provider. GUI
// thread only.
#pragma once

#include <QPen>

#include "docview/IQD_ToolHandler.h"
#include "ofd/pdfext/CFX_RectF.h"
#include "pageobj/tools/PageBoxEngine.h"

class IQD_App;
class IQD_OFD_Document;

class CQD_PageBoxToolBase : public IQD_ToolHandler {
public:
    struct Rules {
        // A box after a drag of more than this many pixels (-1: any move).
        double minDistance = -1;
        // The press clears the document's page-object selection.
        bool pressClearsSelection = false;
        // A pointer move with no box is taken (reported as handled).
        bool takesIdleMoves = true;
        // The box is drawn from the press on, not only after a move.
        bool drawsBeforeMove = false;
    };
    ~CQD_PageBoxToolBase() override;

    void Activate() override;
    void Deactivate() override;
    void ForgetDocument(IQD_Base_Document* document) override;
    bool HasCapture() override;
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // The box of the last drag, page millimetres.
    const XK::CFX_RectF& GetBox() const { return m_box; }

protected:
    CQD_PageBoxToolBase(IQD_App* app, const Rules& rules);

    // The box dragged on the view's page (GetBox holds it); the view is
    // the drag's.
    virtual void OnBoxDragged(IQD_PageView* view) = 0;
    // The pen of the box on the view.
    virtual QPen BoxPen(IQD_PageView* view) const = 0;
    // After the text and annotation selections were cleared on activation.
    virtual void OnActivated(IQD_OFD_Document* /*document*/) {}

    // Whether the view is still the drag's (not forgotten meanwhile).
    bool IsDragView(IQD_PageView* view) const { return view && m_view == view; }
    IQD_PageView* DragView() const { return m_view; }

    static IQD_OFD_Document* OfdOf(IQD_PageView* view);
    static void Repaint(IQD_PageView* view);

    IQD_App* m_app;

private:
    IQD_OFD_Document* ActiveOfd() const;

    Rules m_rules;
    PageBoxEngine m_engine;
    IQD_PageView* m_view = nullptr;
    XK::CFX_RectF m_box;
};
