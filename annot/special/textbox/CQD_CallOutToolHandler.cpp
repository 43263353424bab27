/*
 * Routes page input either to a callout placement or to the in-place editor; the press, move and
 * release handlers test for an open edit first. CalloutEngine judges each step of the placement,
 * while m_view remembers the page view that took the anchor and is cleared when the callout is
 * created or the placement cancelled. An accepted release goes through CreateCallout and
 * FinishCreation, and the new callout then opens for editing. During the edit its text objects are
 * hidden, and after the write-back they are aligned in the frame.
 */
#include "annot/special/textbox/CQD_CallOutToolHandler.h"

#include "annot/CQD_BaseAnnot.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/ToolPage.h"
#include "annot/special/textbox/CalloutGeometry.h"
#include "annot/special/textbox/CalloutRecord.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CTextObject.h"

namespace {

constexpr int kCursorArrow = 1;
constexpr int kCursorCross = 2;

bool IsCallout(IQD_Annot* annot) { return annot && annot->GetSubtype() == L"CallOut"; }

}  // namespace

CQD_CallOutToolHandler::CQD_CallOutToolHandler(IQD_App* app)
    : CQD_TextEditToolBase(app, QStringLiteral("CalloutBox"), QStringLiteral("CallOut")) {}

void CQD_CallOutToolHandler::Activate() {
    ClearSelectionsForTool(m_app);
    LoadStyle();
    PrepareEditorFaces();
    m_engine.Reset();
}

// Without an active OFD document nothing is touched, neither placement nor editor. A placement and
// an edit are left by different routes, so a cancelled placement returns before the editing code.
void CQD_CallOutToolHandler::Deactivate() {
    if (!ActiveOfdDocument(m_app)) return;
    if (m_engine.IsPlacing()) {
        CancelPlacement();
        return;
    }
    EndEditingAndRepaint();
}

void CQD_CallOutToolHandler::ResetGesture() {
    // The placement's page view is going: nothing of it is touched.
    m_engine.Reset();
}

// The ink is cleared before the repaint, so the repaint no longer shows the preview. With m_view
// null, later moves and releases take their no-placement branches.
void CQD_CallOutToolHandler::CancelPlacement() {
    IQD_PageView* view = m_view;
    if (view) view->ClearInk();
    m_engine.Cancel();
    RepaintView(view);
    m_view = nullptr;
}

bool CQD_CallOutToolHandler::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (m_engine.IsPlacing()) {
        CancelPlacement();
        return true;
    }
    return CQD_TextEditToolBase::OnKeyDown(key, modifiers);
}

// A press off the page is refused before the editing test, so it leaves an open edit open. On the
// page, a press outside the edit box closes the editor and is consumed: the same click does not
// also set an anchor.
bool CQD_CallOutToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    const ToolPage page = ToolPageOf(view);
    if (!CalloutEngine::OnPage(page, point)) return false;
    if (IsEditing()) {
        if (IsInEditBox(view, point)) {
            EditPress(point);
            return false;
        }
        EndTextEditing();
        return true;
    }
    // The permission is asked only when a placement starts.
    const bool canDraw = !m_engine.IsPlacing() && CanDrawOn(view);
    // Only kAnchor goes on to store the view. kSecond leaves m_view as the first press set it, and
    // the callout is made by the release that follows.
    switch (m_engine.Press(page, point, canDraw)) {
    case CalloutEngine::PressAction::kIgnore:
        return false;
    case CalloutEngine::PressAction::kSecond:
        return true;
    case CalloutEngine::PressAction::kAnchor:
        break;
    }
    ClearAnnotSelection(m_app);
    m_view = view;
    return true;
}

bool CQD_CallOutToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (IsEditing()) {
        EditMove(point);
        return true;
    }
    // The engine gets the page of m_view, not of the view under the pointer, so the placement
    // stays measured on the page where it began.
    const CalloutEngine::Action action =
        m_view ? m_engine.Move(ToolPageOf(m_view), point) : CalloutEngine::Action::kNone;
    if (action == CalloutEngine::Action::kNone) {
        SetViewCursor(view, kCursorCross);
        return false;
    }
    if (action == CalloutEngine::Action::kNear) {
        // Back within 5 mm of the anchor: no preview is left standing.
        m_view->ClearInk();
        SetViewCursor(m_view, kCursorCross);
        RepaintView(m_view);
        return false;
    }
    SetViewCursor(m_view, kCursorArrow);
    CalloutDeviceLayout layout;
    // LayoutCallout fills in the knee, which ComputeArrowHead then reads, so the two calls cannot
    // be swapped. CreateCallout repeats the same pair with the same 1.0 scale; change both
    // together, or the stored callout will differ from its preview.
    layout.anchor = m_engine.Anchor();
    LayoutCallout(m_view, layout.anchor, m_engine.End(), layout.knee, layout.attach, layout.frame);
    layout.head = ComputeArrowHead(m_view, 1.0f, layout.knee, layout.anchor, layout.p1, layout.p2);
    ShowCalloutFeedback(m_view, layout);
    RepaintView(m_view);
    return true;
}

bool CQD_CallOutToolHandler::OnLButtonUp(IQD_PageView*, const QPoint& point) {
    if (IsEditing()) {
        EditRelease(point);
        return false;
    }
    if (!m_view) return false;
    // Any other answer leaves m_view set, which is what lets the placement go on to a second
    // click.
    if (m_engine.Release(ToolPageOf(m_view), point) != CalloutEngine::Action::kNewAnnot) return false;
    IQD_PageView* view = m_view;
    view->ClearInk();
    // CreateCallout reads m_view, so the member is cleared only afterwards, and the local copy
    // serves the final repaint. If no callout could be made, the placement still ends and no
    // editor opens.
    if (IQD_Annot* callout = CreateCallout(m_engine.Anchor(), m_engine.End())) {
        FinishCreation(m_app, view, callout);
        BeginTextEditing(callout);
    }
    m_view = nullptr;
    RepaintView(view);
    return true;
}

bool CQD_CallOutToolHandler::OnLButtonDblClk(IQD_PageView* view, const QPoint& point) {
    // During a placement a double click only marks its end: it never opens
    // a callout under the pointer while the preview stands.
    if (m_engine.DoubleClick()) return true;
    if (IsEditing()) {
        if (IsInEditBox(view, point)) {
            EditDoubleClick(point);
            return false;
        }
        // There is no return here: after closing the old edit, the same double click goes on and
        // may open the current callout.
        EndTextEditing();
    }
    IQD_OFD_Document* document = OfdDocumentOf(view);
    IQD_Annot* current = document ? document->GetCurrentAnnot() : nullptr;
    if (!current) return false;
    if (IsCallout(current)) OpenCurrentAnnotAt(view, point);
    return false;
}

// True means the press is consumed. That also holds when the tool is idle; only during an edit is
// it false, after the editor has had the press.
bool CQD_CallOutToolHandler::OnRButtonDown(IQD_PageView*, const QPoint& point) {
    if (m_engine.IsPlacing()) {
        CancelPlacement();
        return true;
    }
    if (IsEditing()) {
        EditRightPress(point);
        return false;
    }
    return true;
}

bool CQD_CallOutToolHandler::OnRButtonUp(IQD_PageView*, const QPoint& point) {
    if (IsEditing()) EditRightRelease(point);
    return true;
}

bool CQD_CallOutToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) {
    // The preview lives in the page view's feedback path.
    if (IsEditing()) return CQD_TextEditToolBase::Draw(view, painter, device);
    return true;
}

// The box starts zeroed, so an empty rectangle comes back if GetCalloutTextRect writes nothing.
XK::CFX_RectF CQD_CallOutToolHandler::EditPageBox(IQD_Annot* annot) {
    XK::CFX_RectF box{};
    GetCalloutTextRect(annot, box);
    return box;
}

IQD_Annot* CQD_CallOutToolHandler::CreateCallout(const QPoint& anchor, const QPoint& end) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(m_view);
    IQD_OFD_Document* document = OfdDocumentOf(m_view);
    // Each step passes a null on to the next, so the single record test below covers a missing
    // page, document, annotation or model record.
    IQD_Annot* annot = page && document ? page->CreateAnnotObject(QStringLiteral("CallOut")) : nullptr;
    XK::CAnnot* record = annot ? annot->GetXKAnnot() : nullptr;
    if (!record) return nullptr;
    // Empty style texts are skipped, so they do not overwrite what the new record already holds.
    if (!m_style.Creator.isEmpty()) record->SetCreator(m_style.Creator.toStdWString());
    if (!m_style.Remark.isEmpty()) record->SetRemark(m_style.Remark.toStdWString());
    CalloutDeviceLayout layout;
    layout.anchor = anchor;
    LayoutCallout(m_view, layout.anchor, end, layout.knee, layout.attach, layout.frame);
    layout.head = ComputeArrowHead(m_view, 1.0f, layout.knee, layout.anchor, layout.p1, layout.p2);
    // The layout is in device points up to here; CalloutLayoutToPage converts it for the stored
    // annotation.
    BuildNewCallout(annot, document, CalloutLayoutToPage(m_view, layout), m_style);
    return annot;
}

// The flag means hide: true makes the text objects invisible, false shows them again. Path objects
// are passed over. A missing appearance skips the loop, but the view is still refreshed.
void CQD_CallOutToolHandler::SetTextObjectsVisible(IQD_Annot* annot, bool hide) {
    XK::CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
    for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = appearance->GetObject(i);
        if (object && object->GetObjectKind() == XK::kObjectText)
            static_cast<XK::CTextObject*>(object)->SetVisible(!hide);
    }
    auto* base = dynamic_cast<CQD_BaseAnnot*>(annot);
    IQD_PageView* view = base ? base->GetPageView() : nullptr;
    if (IQD_OFD_Document* document = OfdDocumentOf(view)) document->UpdateView(true);
    RepaintView(view);
}

void CQD_CallOutToolHandler::HideWhileEditing(IQD_Annot* annot, bool hide) { SetTextObjectsVisible(annot, hide); }

void CQD_CallOutToolHandler::AfterWriteBack(IQD_Annot* annot) {
    // The editor is closed by now: the page is the annotation's own.
    auto* base = dynamic_cast<CQD_BaseAnnot*>(annot);
    AlignCalloutTextObjects(annot, PageQuarterTurns(base ? base->GetPageView() : nullptr));
}
