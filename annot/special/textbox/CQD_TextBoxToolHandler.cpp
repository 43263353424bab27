/*
 * Turns a drag on a page into a new text box and passes mouse input to the in-place editor while
 * an edit is open. Outside an edit, m_engine follows the rectangle from press to release, and
 * m_view remembers the view of the accepted press, so moving and releasing work with that view and
 * not with the one they are handed. When the engine answers a release with kNewAnnot,
 * CreateTextBox builds the annotation and the editor opens on it. During an edit the same handlers
 * forward press, move, release and double click to the base class instead.
 */
#include "annot/special/textbox/CQD_TextBoxToolHandler.h"

#include <cmath>

#include <QPainter>

#include "annot/CQD_BaseAnnot.h"
#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/ToolPage.h"
#include "app/helpers/DocHelpers.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CTextObject.h"

namespace {

// The frame of a box (x, y, w, h) as the appearance's first path object,
// 3 mm inside the Boundary, in the style's look.
void BuildTextBoxFrame(IQD_OFD_Document* document, CQD_BaseAnnot* annot, const XK::CFX_RectF& frame,
                       const AnnotToolStyle& style) {
    if (!BuildRectAppearance(annot, document, frame, style)) return;
    if (style.LineStyle > 0) {
        const std::vector<float> dash = GetPageDashPattern(style.LineStyle);
        // A dash pattern needs at least one dash and one gap; with fewer than two entries none is
        // set.
        if (dash.size() >= 2) annot->SetDashPattern(dash);
    }
    annot->ForgetStyle();
}

// The empty text object that carries the look of the text to come: "宋体",
// black, Size 5, over the whole Boundary but half a line inside it.
void AddDefaultTextObject(IQD_OFD_Document* document, CQD_BaseAnnot* annot) {
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    XK::CGraphicObject* added = appearance ? appearance->AddObject(XK::kObjectText, -1) : nullptr;
    if (!added || added->GetObjectKind() != XK::kObjectText) return;
    auto* text = static_cast<XK::CTextObject*>(added);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    text->SetFontID(GetFontResourceId(model ? model->GetResources() : nullptr, QObject::tr("宋体")));
    SetStyleColor(text->CreateFillColor(XK::kColorPlain), document, 255, 0);
    text->SetFill(true);
    text->SetSize(5.0f);
    const float lw = annot->GetLineWidth();
    const XK::CFX_RectF boundary = annot->GetBoundary();
    // With a line width of 1 and a Boundary of 46 × 21 this gives (0.5, 0.5, 46, 21).
    // CQD_TextBoxEdit::WriteBack places the placeholder of an emptied text box by the same rule,
    // so the two should stay in step.
    text->SetBoundary(XK::OfdBox{lw / 2, lw / 2, boundary.width, boundary.height});
}

}  // namespace

CQD_TextBoxToolHandler::CQD_TextBoxToolHandler(IQD_App* app)
    : CQD_TextEditToolBase(app, QStringLiteral("TextBox"), QStringLiteral("TextBox")) {}

void CQD_TextBoxToolHandler::Activate() {
    ClearSelectionsForTool(m_app);
    LoadStyle();
    PrepareEditorFaces();
    m_engine.Reset();
}

void CQD_TextBoxToolHandler::Deactivate() {
    // Another tool takes over: an open edit is written back, with or
    // without an active document.
    EndEditingAndRepaint();
}

bool CQD_TextBoxToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    const ToolPage page = ToolPageOf(view);
    // This check comes before the one for an open edit, so a press off the page leaves the edit
    // open.
    if (!TextBoxEngine::OnPage(page, point)) return false;
    if (IsEditing()) {
        if (IsInEditBox(view, point)) {
            // The press belongs to the editor alone: nothing after it may
            // select or drag the box under the text.
            EditPress(point);
            return true;
        }
        EndTextEditing();
    }
    // The selection and m_view change only after the engine has accepted the press; a refused one
    // leaves both as they are.
    if (!m_engine.Press(page, point, CanDrawOn(view))) return false;
    ClearAnnotSelection(m_app);
    m_view = view;
    return true;
}

bool CQD_TextBoxToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (IsEditing()) {
        EditMove(point);
        return true;
    }
    SetViewCursor(view, 2);
    // The rectangle is followed on the page where the drag began, whichever view the pointer is
    // over.
    if (!m_view || !m_engine.Move(ToolPageOf(m_view), point)) return false;
    RepaintView(m_view);
    return true;
}

bool CQD_TextBoxToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) {
    if (IsEditing()) return CQD_TextEditToolBase::Draw(view, painter, device);
    if (!m_engine.IsDragging() || !painter || !m_view) return false;
    // During a drag the other views get no band, but the answer is still true.
    if (view != m_view) return true;
    XK::CFX_RectF box;
    if (!m_engine.Band(ToolPageOf(view), box)) return true;
    painter->save();
    QPen pen = PreviewPen(m_app, view, m_style);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(view->PageRectToDevice(box));
    painter->restore();
    return true;
}

bool CQD_TextBoxToolHandler::OnLButtonUp(IQD_PageView* /*view*/, const QPoint& point) {
    if (IsEditing()) {
        EditRelease(point);
        return true;
    }
    IQD_PageView* view = m_view;
    const TextBoxEngine::Answer answer = m_engine.Release(ToolPageOf(view));
    if (answer.action == TextBoxEngine::Action::kNewAnnot) {
        // CreateTextBox gives null when the view has no OFD page or document, or when the created
        // object is not a graphic annotation. No editor opens then, and the gesture still ends
        // normally below.
        if (IQD_Annot* annot = CreateTextBox(view, answer.frame)) BeginTextEditing(annot);
    }
    m_engine.Reset();
    RepaintView(view);
    return true;
}

IQD_Annot* CQD_TextBoxToolHandler::CreateTextBox(IQD_PageView* view, const XK::CFX_RectF& frame) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    IQD_OFD_Document* document = OfdDocumentOf(view);
    if (!page || !document) return nullptr;
    IQD_Annot* annot = page->CreateAnnotObject(QStringLiteral("TextBox"));
    auto* box = dynamic_cast<CQD_Graphic_BaseAnnot*>(annot);
    if (!box) return nullptr;
    XK::CAnnot* record = annot->GetXKAnnot();
    // An empty creator or remark in the style leaves the record's own value untouched.
    if (!m_style.Creator.isEmpty()) record->SetCreator(m_style.Creator.toStdWString());
    if (!m_style.Remark.isEmpty()) record->SetRemark(m_style.Remark.toStdWString());
    XK::CPathData* working = box->GetWorkingPath();
    working->Clear();
    working->MoveTo(frame.left, frame.top);
    working->LineTo(frame.right(), frame.top);
    working->LineTo(frame.right(), frame.bottom());
    working->LineTo(frame.left, frame.bottom());
    BuildTextBoxFrame(document, box, frame, m_style);
    // The frame is built first because the text object takes its place and size from the
    // annotation's line width and Boundary.
    AddDefaultTextObject(document, box);
    FinishCreation(m_app, view, annot);
    return annot;
}

bool CQD_TextBoxToolHandler::OnLButtonDblClk(IQD_PageView* view, const QPoint& point) {
    if (IsEditing()) {
        if (IsInEditBox(view, point)) {
            EditDoubleClick(point);
            return true;
        }
        // Control goes on after the edit has ended, so the same double click can open the current
        // annotation at the point.
        EndTextEditing();
    }
    return OpenCurrentAnnotAt(view, point);
}

bool CQD_TextBoxToolHandler::OnRButtonDown(IQD_PageView* /*view*/, const QPoint& point) {
    if (IsEditing()) EditRightPress(point);
    // The answer is true with or without an open edit, but only an open edit makes use of the
    // press.
    return true;
}

bool CQD_TextBoxToolHandler::OnRButtonUp(IQD_PageView* /*view*/, const QPoint& point) {
    if (IsEditing()) EditRightRelease(point);
    return true;
}
