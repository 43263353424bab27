/*
 * Turns a press, drag and release into one exchange mark. The press gives the page to m_engine and
 * keeps the view in m_view only once the engine accepts it; from then on moves and the release
 * work on m_view, whatever view the event names. Moves redraw the engine's points as ink, and the
 * release asks the engine for the final box before EndDrag resets both.
 */
#include "annot/proofread/CQD_ExchangeToolHandler.h"

#include <memory>

#include "annot/ToolPage.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/proofread/ProofReadMarks.h"
#include "app/IQD_App.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPathData.h"

namespace {

constexpr int kCursorCross = 2;
constexpr int kInkMoveTo = 6;
constexpr int kInkLineTo = 2;
constexpr int kInkOutline = 2;
constexpr float kMargin = 3.0f;

}  // namespace

CQD_ExchangeToolHandler::CQD_ExchangeToolHandler(IQD_App* app, ExchangeKind kind)
    : m_app(app), m_kind(kind), m_engine(kind) {}

QString CQD_ExchangeToolHandler::GetName() { return QLatin1String(TraitsOf(m_kind).toolName); }

void CQD_ExchangeToolHandler::Activate() {
    if (IQD_OFD_Document* document = ActiveOfdDocument(m_app)) {
        document->RefreshPages();
        document->ClearAnnotSelection();
    }
    LoadProofReadStyle(m_app, QLatin1String(TraitsOf(m_kind).subtype), m_style);
}

// Works without a drag too: a null m_view skips the ink and repaint, so OnLButtonUp can call it on
// every path.
void CQD_ExchangeToolHandler::EndDrag() {
    m_engine.Cancel();
    if (m_view) {
        m_view->ClearInk();
        RepaintView(m_view);
    }
    m_view = nullptr;
}

void CQD_ExchangeToolHandler::Deactivate() {
    if (m_app && m_app->GetActiveDocument() && m_engine.IsDragging()) EndDrag();
}

// A null document matches any view. Unlike EndDrag, this drops m_view without clearing ink or
// repainting.
void CQD_ExchangeToolHandler::ForgetDocument(IQD_Base_Document* document) {
    if (!m_view || (document && m_view->GetDocument() != document)) return;
    m_engine.Cancel();
    m_view = nullptr;
}

bool CQD_ExchangeToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    // CanDrawOn comes first, so the engine starts no drag on a view it refuses.
    if (!CanDrawOn(view) || !m_engine.Press(ToolPageOf(view), point)) return false;
    if (IQD_OFD_Document* document = OfdDocumentOf(view)) document->ClearAnnotSelection();
    m_view = view;
    return true;
}

bool CQD_ExchangeToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    SetViewCursor(view, kCursorCross);
    if (!m_engine.IsDragging() || !m_view) return true;
    // Each move brings the whole preview again, so the old ink goes first; an empty preview leaves
    // none on the view.
    m_view->ClearInk();
    const std::vector<QPoint> preview = m_engine.Move(ToolPageOf(m_view), point, m_style.LineWidth);
    for (size_t i = 0; i < preview.size(); ++i)
        m_view->AddInkPoint(preview[i], i == 0 ? kInkMoveTo : kInkLineTo, kInkOutline);
    RepaintView(m_view);
    return true;
}

bool CQD_ExchangeToolHandler::OnLButtonUp(IQD_PageView*, const QPoint&) {
    IQD_PageView* view = m_view;
    // Has to precede EndDrag, whose Cancel ends the engine's drag.
    const ExchangeEngine::Answer answer = m_engine.Release(ToolPageOf(view), m_style.LineWidth);
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (answer.action == ExchangeEngine::Action::kNewMark && page) {
        page->ClearInk();
        if (IQD_Annot* annot = page->CreateAnnotObject(QLatin1String(TraitsOf(m_kind).subtype))) {
            const XK::CFX_RectF& r = answer.box;
            // A box at (20, 30) of 40 x 10 gets the boundary (17, 27) of 46 x 16; the path itself
            // is still built from the unwidened box.
            const XK::CFX_RectF boundary{r.left - kMargin, r.top - kMargin, r.width + 2 * kMargin,
                                         r.height + 2 * kMargin};
            if (XK::CAnnot* model = annot->GetXKAnnot())
                model->SetBoundary(boundary.left, boundary.top, boundary.width, boundary.height);
            AppendMarkPath(annot, OfdDocumentOf(view), NewExchangePath(m_kind, r), boundary, m_style);
            MarkMade(m_app, view, annot, true);
        }
    }
    EndDrag();
    return true;
}
