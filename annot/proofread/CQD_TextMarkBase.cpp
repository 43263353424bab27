/*
 * Holds what the text marks share: building an annotation from path parts, testing hits, drawing
 * the selection frame, and the release and enabling rules. A tool's release makes its marks with
 * BuildTextMark, reports each to MarkMade and ends in EndRelease, which refreshes the document and
 * lets the base class finish the drag. A handler wraps the model annotation, and the Hit and Frame
 * values given to its constructor choose how the mark is hit and framed. Outline marks are built
 * the same way, but the marks of one drag form a single undo group.
 */
#include "annot/proofread/CQD_TextMarkBase.h"

#include <QPainter>

#include "annot/graphic/GraphicRoutines.h"
#include "annot/proofread/ProofReadMarks.h"
#include "annot/proofread/SelectionOutline.h"
#include "annot/proofread/TextMarkGeometry.h"
#include "app/IUndoMgr.h"
#include "app/IQD_App.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

namespace {

constexpr int kCursorArrow = 1;

// Gives null both for a null annotation and for a wrapper of another class, so callers need one
// test for the two.
CQD_ProofReadMarkAnnot* Mark(IQD_Annot* annot) { return dynamic_cast<CQD_ProofReadMarkAnnot*>(annot); }

QPen SelectionPen() {
    QPen pen(QColor(kMarkSelectionRgb[0], kMarkSelectionRgb[1], kMarkSelectionRgb[2]));
    // A cosmetic pen of width 0 draws a line one device pixel wide, whatever the painter's scale.
    pen.setCosmetic(true);
    pen.setWidth(0);
    return pen;
}

// Measured from the working path and not from the Boundary, so the box follows the path as it is
// being edited.
QRect MarkBox(IQD_PageView* view, IQD_Annot* annot) {
    CQD_ProofReadMarkAnnot* mark = Mark(annot);
    return MarkDeviceRect(view, mark ? mark->GetWorkingPath() : nullptr);
}

}  // namespace

// Owns the part paths from the call on. Without an OFD page view, or when no annotation can be
// created, they are deleted here and null is returned; otherwise each goes to AppendMarkPath in
// the order given. Callers must not use or delete a path afterwards.
IQD_Annot* BuildTextMark(IQD_PageView* view, const QString& subtype, const AnnotToolStyle& style,
                         const XK::CFX_RectF& boundary, std::vector<TextMarkPart> parts, bool applyRemark) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    IQD_Annot* annot = page ? page->CreateAnnotObject(subtype) : nullptr;
    if (!annot) {
        for (TextMarkPart& part : parts) delete part.path;
        return nullptr;
    }
    if (!style.Creator.isEmpty()) annot->SetCreator(style.Creator.toStdWString());
    if (applyRemark && !style.Remark.isEmpty()) annot->SetRemark(style.Remark.toStdWString());
    annot->SetBoundary(boundary);
    IQD_OFD_Document* document = OfdDocumentOf(view);
    for (TextMarkPart& part : parts) AppendMarkPath(annot, document, part.path, part.box, style);
    return annot;
}

void MarkPartRects(IQD_Annot* annot, QVector<XK::CFX_RectF>& out) {
    out.clear();
    XK::CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
    if (!appearance) return;
    const XK::CFX_RectF b = annot->GetBoundary();
    // Object boxes count from the Boundary's corner when the Boundary has an area: with a corner
    // at (20, 30), an object box at (3, 4) becomes (23, 34). If its width or height is zero, the
    // boxes are taken as page coordinates already.
    const bool shift = b.width > 0 && b.height > 0;
    for (int i = 0; i < appearance->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = appearance->GetObject(i);
        // The kind test is what makes the static_cast below valid; objects of other kinds add no
        // box.
        if (!object || object->GetObjectKind() != XK::kObjectPath) continue;
        const XK::OfdBox box = static_cast<XK::CPathObject*>(object)->GetBoundary();
        out.push_back({box.x + (shift ? b.left : 0), box.y + (shift ? b.top : 0), box.width, box.height});
    }
}

bool ProofReadToolIsCurrent(IQD_App* app, const QString& toolName) {
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    IQD_ToolHandler* tool = provider ? provider->GetCurrentToolHandler() : nullptr;
    if (!tool) return false;
    const QString name = tool->GetName();
    // The "Hand" tool counts as current for every mark, so a mark can be handled with it as well
    // as with its own tool.
    return name == toolName || name == QLatin1String("Hand");
}

bool BoxHitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    return MarkBox(view, annot).contains(point);
}

void DrawBoxSelection(IQD_PageView* view, IQD_Annot* annot, QPainter* painter) {
    if (!painter || !annot || !annot->IsSelected()) return;
    const QRect box = MarkBox(view, annot);
    if (box.isEmpty()) return;
    painter->save();
    painter->setPen(SelectionPen());
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(box);
    painter->restore();
}

void DrawPathSelection(IQD_PageView* view, IQD_Annot* annot, QPainter* painter) {
    CQD_ProofReadMarkAnnot* mark = Mark(annot);
    // The cast result also stands for a null annotation, so annot needs no test of its own.
    if (!painter || !mark || !mark->IsSelected()) return;
    painter->save();
    painter->setPen(SelectionPen());
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(MarkDevicePath(view, mark->GetWorkingPath()));
    painter->restore();
}

// ---- tools ------------------------------------------------------------------------------------

CQD_TextMarkToolHandler::CQD_TextMarkToolHandler(IQD_App* app, const QString& toolName, const QString& styleWord)
    : CQD_ProofRead_ToolHandler(app), m_toolName(toolName), m_styleWord(styleWord) {}

// Replaces the base's version without calling it. The style is loaded even without an active OFD
// document, and again on each activation, so new marks use the settings found at that moment.
void CQD_TextMarkToolHandler::Activate() {
    if (IQD_OFD_Document* document = ActiveOfdDocument(m_app)) {
        document->RefreshPages();
        document->ClearAnnotSelection();
    }
    ReloadStyle();
}

void CQD_TextMarkToolHandler::ReloadStyle() { LoadProofReadStyle(m_app, m_styleWord, m_style); }

bool CQD_TextMarkToolHandler::EndRelease(IQD_PageView* view, const QPoint& point, bool updateView) {
    // The pressed view comes first because a drag can end over another page or outside all of
    // them; view serves when no press was stored.
    IQD_PageView* start = StartPageView() ? StartPageView() : view;
    if (IQD_Base_Document* document = start ? start->GetDocument() : nullptr) {
        // The view is updated only when marks were made, while the pages are refreshed after every
        // release, which removes the drag's highlights.
        if (updateView) document->UpdateView(true);
        document->RefreshPages();
    }
    // Comes last because it empties the selection. The class name is needed: a virtual call would
    // enter the subclass's OnLButtonUp, which calls EndRelease again, without end.
    return CQD_ProofRead_ToolHandler::OnLButtonUp(view, point);
}

// ---- wrappers ---------------------------------------------------------------------------------

CQD_TextMarkAnnot::CQD_TextMarkAnnot(XK::CAnnot* annot, IQD_PageView* view, const QString& subtype, Anchor anchor)
    : CQD_ProofReadMarkAnnot(annot, view), m_anchor(anchor) {
    // An empty subtype writes back the one the annotation already has. A null annotation is
    // skipped, as there is nothing to write to.
    if (annot) SetSubtype(subtype.isEmpty() ? GetSubtype() : subtype.toStdWString());
}

QPoint CQD_TextMarkAnnot::GetPopupAnchor() {
    if (m_anchor == Anchor::kCorner) return CornerPopupAnchor(GetPageView(), this, GetWorkingPath());
    return BoxPopupAnchor(GetPageView(), this, GetWorkingPath());
}

// ---- handlers ---------------------------------------------------------------------------------

CQD_TextMarkAnnotHandler::CQD_TextMarkAnnotHandler(IQD_App* app, const QString& subtype, const QString& toolName,
                                                   Hit hit, Frame frame)
    : m_app(app), m_subtype(subtype), m_toolName(toolName), m_hit(hit), m_frame(frame) {}

IQD_Annot* CQD_TextMarkAnnotHandler::CreateAnnot(const QString& subtype, IQD_PageView* view) {
    XK::CAnnot* annot = CreateProofReadAnnot(m_app, view, subtype);
    // WrapAnnot is virtual: this method makes the model annotation and the subclass chooses the
    // wrapper's class, so a new kind of mark need not override CreateAnnot.
    return annot ? WrapAnnot(annot, view) : nullptr;
}

void CQD_TextMarkAnnotHandler::GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) {
    out = MarkBox(view, annot);
}

bool CQD_TextMarkAnnotHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_ProofReadMarkAnnot* mark = Mark(annot);
    if (!mark) return false;
    // With kBox a point anywhere inside the device box hits, also between the lines; otherwise the
    // mark's path and line width decide.
    if (m_hit == Hit::kBox) return BoxHitTest(view, annot, point);
    return StrokeHitTest(view, mark->GetLineWidth(), point, mark->GetWorkingPath());
}

void CQD_TextMarkAnnotHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    switch (m_frame) {
        case Frame::kPath:
            DrawPathSelection(view, annot, painter);
            return;
        case Frame::kBox:
            DrawBoxSelection(view, annot, painter);
            return;
        case Frame::kParts:
            // Leaves the switch for the code below, since this frame is drawn as one rectangle for
            // each path object.
            break;
    }
    if (!painter || !view || !annot || !annot->IsSelected()) return;
    painter->save();
    painter->setPen(SelectionPen());
    painter->setBrush(Qt::NoBrush);
    QVector<XK::CFX_RectF> boxes;
    // The boxes come from the stored appearance, not from the working path, and are in page
    // millimetres, so each is converted before it is drawn.
    MarkPartRects(annot, boxes);
    for (const XK::CFX_RectF& box : boxes) painter->drawRect(view->PageRectToDevice(box));
    painter->restore();
}

bool CQD_TextMarkAnnotHandler::IsEnabled(int kind) {
    // Kind 2 is allowed under any tool, kind 0 only under the mark's own tool or "Hand", and all
    // other values are refused.
    if (kind == 2) return true;
    return kind == 0 && ProofReadToolIsCurrent(m_app, m_toolName);
}

bool CQD_TextMarkAnnotHandler::OnLButtonDblClk(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    return ToggleMarkPopup(m_app, view, annot);
}

bool CQD_TextMarkAnnotHandler::OnMouseHover(IQD_PageView* view, IQD_Annot*, const QPoint&) {
    SetViewCursor(view, kCursorArrow);
    return true;
}

// ---- outline marks ------------------------------------------------------------------------------

bool CQD_OutlineMarkToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    const bool made = HasSelection();
    if (made) CreateOutlineMarks();
    return EndRelease(view, point, made);
}

// Puts the marks of all pages into one undo group, so one undo takes back the whole drag; the
// replace tool opens no such group. The group belongs to the document of the pressed view.
void CQD_OutlineMarkToolHandler::CreateOutlineMarks() {
    IQD_PageView* start = StartPageView();
    IQD_Base_Document* document = start ? start->GetDocument() : nullptr;
    IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr;
    if (undo && document) undo->BeginGroup(document);
    for (const auto& [view, lines] : Selection()) {
        if (lines.isEmpty()) continue;
        if (IQD_Annot* annot = CreateOutlineMark(view, lines)) MarkMade(m_app, view, annot, false);
    }
    // Guarded by the same test as BeginGroup so that the two calls pair up. A return added inside
    // the loop would leave the group open.
    if (undo && document) undo->EndGroup(document);
}

IQD_Annot* CQD_OutlineMarkToolHandler::CreateOutlineMark(IQD_PageView* view, const QVector<XK::CFX_RectF>& lines) {
    // The selection map holds a QVector and the outline builder is given a std::vector, hence the
    // copy.
    XK::CPathData* outline = BuildSelectionOutline(std::vector<XK::CFX_RectF>(lines.begin(), lines.end()));
    // Derived from the outline, so the order of these two lines is fixed.
    XK::CPathData* second = BuildSecondPart(outline);
    // The boxes are measured while both paths still belong to this method; BuildTextMark takes
    // them over in the next line. The Boundary is the union of the two boxes, so it encloses both
    // parts.
    const XK::CFX_RectF r1 = MarkPartBox(outline), r2 = MarkPartBox(second);
    return BuildTextMark(view, m_styleWord, m_style, UniteRects(r1, r2), {{outline, r1}, {second, r2}});
}

CQD_OutlineMarkAnnot::CQD_OutlineMarkAnnot(XK::CAnnot* annot, IQD_PageView* view, const QString& subtype)
    : CQD_ProofReadBaseAnnot(annot, view) {
    if (annot) SetSubtype(subtype.toStdWString());
}

IQD_Annot* CQD_OutlineMarkAnnotHandler::CreateAnnot(const QString& subtype, IQD_PageView* view) {
    XK::CAnnot* annot = CreateProofReadAnnot(m_app, view, subtype);
    return annot ? WrapAnnot(annot, view) : nullptr;
}

// The same rule as CQD_TextMarkAnnotHandler::IsEnabled, written out a second time; a change to the
// rule has to be made in both.
bool CQD_OutlineMarkAnnotHandler::IsEnabled(int kind) {
    if (kind == 2) return true;
    return kind == 0 && ProofReadToolIsCurrent(m_app, m_toolName);
}
