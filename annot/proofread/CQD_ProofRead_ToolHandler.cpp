/*
 * Turns a left-button drag over page text into line rectangles for each page view and keeps the
 * highlights in step with them. A press stores its view and starts the engine; each move asks the
 * engine for a step, which names pages to drop and spans to select, and ApplyStep carries it out
 * through DropPage and SelectTextOnPage. Those two change a view's map entry and its highlight
 * together, whereas EndDrag empties the maps and leaves the highlights to a later refresh.
 */
#include "annot/proofread/CQD_ProofRead_ToolHandler.h"

#include <vector>

#include <QWidget>

#include "annot/ToolPage.h"
#include "annot/graphic/GraphicRoutines.h"
#include "app/IQD_App.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_PageView.h"
#include "ofd/page/CPage.h"
#include "ofd/render/CTextSelection.h"

namespace {

void SetIBeam(IQD_PageView* view) {
    if (QWidget* display = view ? view->GetDisplayView() : nullptr) display->setCursor(Qt::IBeamCursor);
}

// The page's visible box: its corners end the spans that run to a page's
// start or end.
bool VisibleBox(IQD_PageView* view, XK::CFX_RectF& box) {
    // Any view but an OFD one, or one without a page, gives false and leaves box untouched, so the
    // caller must not read it then.
    auto* ofd = dynamic_cast<IQD_OFD_PageView*>(view);
    XK::CPage* page = ofd ? ofd->GetSdkPage() : nullptr;
    if (!page) return false;
    page->GetVisibleBox(box);
    return true;
}

}  // namespace

CQD_ProofRead_ToolHandler::CQD_ProofRead_ToolHandler(IQD_App* app) : m_app(app) {}

CQD_ProofRead_ToolHandler::~CQD_ProofRead_ToolHandler() = default;

void CQD_ProofRead_ToolHandler::Activate() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    IQD_PageView* view = document ? document->GetCurrentPageView() : nullptr;
    if (!view) return;
    if (auto* ofd = dynamic_cast<IQD_OFD_Document*>(document)) ofd->ClearAnnotSelection();
    document->RefreshPages();
    SetIBeam(view);
}

// Keeps m_startView, so StartPageView still gives the pressed view after the release; moves are
// held off by the engine no longer dragging.
void CQD_ProofRead_ToolHandler::EndDrag() {
    m_engine.Release();
    m_selection.clear();
    m_textSelections.clear();
}

void CQD_ProofRead_ToolHandler::ForgetDocument(IQD_Base_Document* document) {
    // A null document stands for all documents. The stored views are asked for their document
    // here, so this has to run while they still exist. Entries of other documents stay, and the
    // drag ends only if its press was in a document that goes.
    const bool pressedThere = m_startView && (!document || m_startView->GetDocument() == document);
    for (auto it = m_selection.begin(); it != m_selection.end();)
        it = !document || it->first->GetDocument() == document ? m_selection.erase(it) : std::next(it);
    for (auto it = m_textSelections.begin(); it != m_textSelections.end();)
        it = !document || it->first->GetDocument() == document ? m_textSelections.erase(it) : std::next(it);
    if (pressedThere) {
        m_startView = nullptr;
        EndDrag();
    }
}

bool CQD_ProofRead_ToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!view) return false;
    // Comes first, so that lines left by a press whose release never arrived cannot join the new
    // selection.
    EndDrag();
    // Once a press, not every move: the highlights an earlier drag left go.
    if (IQD_Base_Document* document = view->GetDocument()) document->RefreshPages();
    m_startView = view;
    m_engine.Press(ToolPageOf(view), point);
    return true;
}

bool CQD_ProofRead_ToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (!view) return false;
    SetIBeam(view);
    if (!m_engine.IsDragging() || !m_startView) return true;
    // In single-page mode a pointer over another page is ignored, and the selection stays as the
    // last move over the pressed page left it.
    if (m_engine.IsSinglePage() && view != m_startView) return true;
    UpdateSelection(m_startView, view, m_engine.PressPoint(), point);
    RepaintView(view);
    return true;
}

bool CQD_ProofRead_ToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint&) {
    // The engine must be asked before EndDrag, which releases it.
    if (m_engine.IsDragging()) RepaintView(view);
    EndDrag();
    return true;
}

bool CQD_ProofRead_ToolHandler::OnLButtonDblClk(IQD_PageView*, const QPoint&) {
    m_selection.clear();
    return true;
}

void CQD_ProofRead_ToolHandler::UpdateSelection(IQD_PageView* start, IQD_PageView* current, const QPoint&,
                                                const QPoint& currentPoint) {
    if (!start || !current) return;
    // The engine already holds the press point from OnLButtonDown, so only the current point is
    // passed on.
    ApplyStep(start, current, m_engine.Move(ToolPageOf(start), ToolPageOf(current), currentPoint));
}

void CQD_ProofRead_ToolHandler::ApplyStep(IQD_PageView* start, IQD_PageView* current,
                                          const ProofReadSelectEngine::Step& step) {
    IQD_Base_Document* document = start->GetDocument();
    // The views are the keys of the selection map, so the two end pages are answered with the very
    // pointers the caller passed; the document is asked for the pages between.
    auto viewOf = [&](int index) -> IQD_PageView* {
        if (index == start->GetPageIndex()) return start;
        if (index == current->GetPageIndex()) return current;
        return document ? document->GetPageView(index) : nullptr;
    };
    for (int index : step.drop) DropPage(viewOf(index));
    for (const ProofReadSelectEngine::Span& span : step.select) {
        IQD_PageView* view = viewOf(span.page);
        if (!view) continue;
        QPointF from, to;
        // A missing end is replaced by a corner of the visible box. With a box at (0, 0) of 210 by
        // 297, a span from (50, 100) without an end runs to (210, 297), and a span with neither
        // runs from (0, 0) to (210, 297). The box is fetched only in these cases.
        if (span.from && span.to) {
            from = *span.from;
            to = *span.to;
        } else {
            XK::CFX_RectF box;
            if (!VisibleBox(view, box)) {
                DropPage(view);
                continue;
            }
            from = span.from.value_or(QPointF(box.left, box.top));
            to = span.to.value_or(QPointF(box.right(), box.bottom()));
        }
        SelectTextOnPage(view, static_cast<float>(from.x()), static_cast<float>(from.y()),
                         static_cast<float>(to.x()), static_cast<float>(to.y()));
    }
}

void CQD_ProofRead_ToolHandler::DropPage(IQD_PageView* view) {
    if (!view) return;
    // The erase count tells whether the view had an entry, so a page that was not selected is
    // neither cleared nor repainted.
    if (m_selection.erase(view)) {
        view->ClearTextSelection();
        RepaintView(view);
    }
}

void CQD_ProofRead_ToolHandler::SelectTextOnPage(IQD_PageView* view, float x1, float y1, float x2, float y2) {
    auto* ofd = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!ofd) return;
    // The reference is to the map's own slot, so a selection made on the first visit is found
    // again on the next move. If none can be made, the slot stays null and the page counts as
    // having no lines.
    std::unique_ptr<XK::CTextSelection>& selection = m_textSelections[view];
    if (!selection) selection = XK::CreateTextSelection(ofd->GetTextData());
    std::vector<XK::CFX_RectF> lines;
    // Two equal points select nothing (the selection would keep the end
    // point of the move before).
    if (selection && !(x1 == x2 && y1 == y2)) {
        selection->SetDragPoints(x1, y1, x2, y2);
        XK::CTextSelectionResult result;
        // A failed query and an empty result both become an empty list, which leaves the test
        // below as the one place where the page is dropped.
        if (!selection->GetSelection(result, lines) || result.GetCount() == 0) lines.clear();
    }
    if (lines.empty()) {
        DropPage(view);
        return;
    }
    m_selection[view] = QVector<XK::CFX_RectF>(lines.begin(), lines.end());
    view->SetTextSelection(lines);
}
