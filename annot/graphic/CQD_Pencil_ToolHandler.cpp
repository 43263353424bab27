/*
 * Turns freehand drags into pencil annotations and remembers the one that the next stroke may
 * still join. Presses, moves and releases go to m_engine, whose answer decides whether a stroke is
 * ignored, dropped, appended or made into a new annotation. AppendPencilStroke writes the finished
 * stroke into the annotation's path object, and OnLButtonUp then finishes the creation or records
 * the change for undo. The four m_current fields are set together on creation and cleared together
 * by DropCurrent, which also makes the engine forget its target.
 */
#include "annot/graphic/CQD_Pencil_ToolHandler.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include "annot/CBA_Undo.h"
#include "annot/CQD_BaseAnnot.h"
#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/ToolPage.h"
#include "app/IQD_App.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

// The stroke comes in page coordinates, while the stored points are relative to the Boundary's
// corner. The new Boundary is therefore settled first, and then both the earlier and the added
// points are shifted to it. An empty box is also the answer when no appearance can be made or its
// first object is not a path.
XK::CFX_RectF AppendPencilStroke(IQD_PageView* view, IQD_Annot* annot, const XK::CPathData* path,
                                 AnnotToolStyle style) {
    auto* graphic = dynamic_cast<CQD_Graphic_BaseAnnot*>(annot);
    if (!view || !graphic || !path || !annot->GetXKAnnot()) return {};
    XK::CPageBlockObject* appearance = graphic->GetAppearance();
    if (!appearance) appearance = graphic->GetOrCreateAppearance();
    if (!appearance) return {};
    XK::CPathObject* object = nullptr;
    if (appearance->GetObjectCount() > 0) {
        XK::CGraphicObject* first = appearance->GetObject(0);
        if (!first || first->GetObjectKind() != XK::kObjectPath) return {};
        object = static_cast<XK::CPathObject*>(first);
    } else {
        XK::CGraphicObject* made = appearance->AddObject(XK::kObjectPath, -1);
        if (!made || made->GetObjectKind() != XK::kObjectPath) return {};
        object = static_cast<XK::CPathObject*>(made);
        // The style is written only when the path object is made, so a stroke that joins later
        // keeps the colour and width of the first one.
        SetStyleColor(object->CreateStrokeColor(XK::kColorPlain), OfdDocumentOf(view), style.Alpha, style.LineColor);
        object->SetCap(style.Cap);
        object->SetLineWidth(style.LineWidth);
        object->SetJoin(style.Join);
        object->SetFill(false);
        object->SetStroke(true);
    }
    // A stroke of just two points sets cap and join to 1 whatever the style says. Both belong to
    // the path object, so they apply to its other strokes too.
    if (path->GetPointCount() == 2) {
        object->SetCap(1);
        object->SetJoin(1);
    }
    // Read before SetBoundary replaces it, because the earlier points are relative to this corner.
    const XK::CFX_RectF old = annot->GetBoundary();
    XK::CFX_RectF box;
    InflatedPathBounds(box, path);
    // Shrinking by 4 takes off the margin of InflatedPathBounds, which leaves the stroke's bounds
    // plus half the line width.
    box = GrowBox(GrowBox(box, -4), graphic->GetFirstLineWidth() / 2);
    // An empty old box is left out, as a union with it would stretch the Boundary to its corner.
    // Otherwise an old box at (10, 10) of 20 by 20 and a stroke box at (25, 5) of 15 by 10 give
    // (10, 5) with 30 by 25.
    if (old.width > 0 && old.height > 0) {
        const float left = std::min(box.left, old.left), top = std::min(box.top, old.top);
        const float right = std::max(box.right(), old.right()), bottom = std::max(box.bottom(), old.bottom());
        box = {left, top, right - left, bottom - top};
    }
    annot->GetXKAnnot()->SetBoundary(box.left, box.top, box.width, box.height);
    // The object's Boundary is relative to the annotation's, so it starts at 0, 0 and has the same
    // size.
    object->SetBoundary(XK::OfdBox{0, 0, box.width, box.height});
    std::vector<XK::CPathPoint> added = path->GetPoints();
    for (XK::CPathPoint& p : added) p.x -= box.left, p.y -= box.top;
    if (XK::CPathData* data = object->GetPathData()) {
        // One change for all the earlier points, then one for the stroke:
        // the object rebuilds its outline after each.
        std::vector<XK::CPathPoint> points = data->GetPoints();
        // Keeps earlier strokes in place on the page: with old.left 10 and box.left 6, dx is 4, so
        // a point at x 3 becomes 7, and both 10 + 3 and 6 + 7 are 13.
        const float dx = old.left - box.left, dy = old.top - box.top;
        for (XK::CPathPoint& p : points) p.x += dx, p.y += dy;
        points.insert(points.end(), added.begin(), added.end());
        data->Clear();
        data->AppendPoints(points);
    } else {
        auto* fresh = XK::CPathData::Create();
        fresh->AppendPoints(added);
        object->SetPathData(fresh);
    }
    // Unlike colour and width, the dash is set for joining strokes as well. A pattern with fewer
    // than two entries is not applied.
    if (style.LineStyle >= 1) {
        const std::vector<float> dash = GetPageDashPattern(style.LineStyle);
        if (dash.size() >= 2) object->SetDashPattern(dash);
    }
    // Cap, join and dash may have changed above, so a style read earlier must not be used again.
    graphic->ForgetStyle();
    return {0, 0, box.width, box.height};
}

CQD_Pencil_ToolHandler::CQD_Pencil_ToolHandler(IQD_App* app)
    : CQD_GraphicToolBase(app, QStringLiteral("Pencil")), m_engine(&CQD_Pencil_ToolHandler::NowSeconds) {
    const QPixmap picture(QStringLiteral(":/res/graphical/PencilDraw.png"));
    // If the picture cannot be loaded, a cross stands in; otherwise the hot spot is its centre,
    // (16, 16) for a picture of 32 by 32.
    m_cursor = picture.isNull() ? QCursor(Qt::CrossCursor) : QCursor(picture, picture.width() / 2, picture.height() / 2);
}

CQD_Pencil_ToolHandler::~CQD_Pencil_ToolHandler() {
    // The undo service goes before the tools at exit; only a live one is
    // told.
    if (m_undo && m_app && m_app->GetUndoMgr() == m_undo) m_undo->RemoveListener(this);
}

int64_t CQD_Pencil_ToolHandler::NowSeconds() { return AnnotNow().toSecsSinceEpoch(); }

void CQD_Pencil_ToolHandler::ListenToUndo() {
    IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr;
    // Activate calls this each time, so a manager that already has this listener must not get it
    // twice.
    if (!undo || undo == m_undo) return;
    if (m_undo && m_app->GetUndoMgr() == m_undo) m_undo->RemoveListener(this);
    undo->AddListener(this);
    m_undo = undo;
}

// After this ContinuableAnnot answers null and the next stroke makes a new annotation. The
// annotation itself stays in the document; only the references to it go.
void CQD_Pencil_ToolHandler::DropCurrent() {
    m_engine.Forget();
    m_current = nullptr;
    m_currentRecord = nullptr;
    m_currentView = nullptr;
    m_currentDocument = nullptr;
}

void CQD_Pencil_ToolHandler::Activate() {
    ClearSelectionsForTool(m_app);
    LoadStyle();
    // Set after LoadStyle, which would otherwise overwrite it.
    m_style.Join = 1;
    m_engine.Cancel();
    DropCurrent();
    ListenToUndo();
}

void CQD_Pencil_ToolHandler::Deactivate() {
    m_engine.ClearStroke();
    DropCurrent();
}

void CQD_Pencil_ToolHandler::ResetGesture() {
    m_engine.Cancel();
    DropCurrent();
}

void CQD_Pencil_ToolHandler::CommitEdit(XK::CAnnot* annot) {
    // A null annotation drops the current one too. The record is only compared by address, never
    // read.
    if (!annot || annot == m_currentRecord) DropCurrent();
}

// Dropped beforehand, because the undo or redo may remove the object that m_current points to.
void CQD_Pencil_ToolHandler::OnBeforeUndoRedo(IQD_Base_Document*, bool) { DropCurrent(); }

IQD_Annot* CQD_Pencil_ToolHandler::ContinuableAnnot(IQD_PageView* view) {
    if (!m_current || !view || view != m_currentView || view->GetDocument() != m_currentDocument) return nullptr;
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    // The page is asked which object it holds for the record, so m_current is compared without
    // being dereferenced. If the record is gone or has another object by now, the stroke cannot be
    // continued.
    return page && page->FindAnnotObject(m_currentRecord) == m_current ? m_current : nullptr;
}

bool CQD_Pencil_ToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!CanDrawOn(view)) return false;
    const PencilEngine::Action action = m_engine.Press(ToolPageOf(view), point);
    if (action == PencilEngine::Action::kIgnore) return false;
    // A stroke that may join the current annotation leaves the selection alone.
    if (action == PencilEngine::Action::kNewAnnot) ClearAnnotSelection(m_app);
    RepaintView(view);
    m_view = view;
    return true;
}

bool CQD_Pencil_ToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(m_cursor);
    if (!m_engine.IsDrawing() || !m_view) return false;
    // The view of the press is used, not the one passed in, so a stroke stays on the page where it
    // began.
    if (m_engine.Move(ToolPageOf(m_view), point)) RepaintView(m_view);
    return false;
}

bool CQD_Pencil_ToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    if (!m_engine.IsDrawing() || !painter) return false;
    const std::vector<QPoint>& pixels = m_engine.Pixels();
    // While a stroke is being drawn, other views also get true, but nothing is painted there: the
    // pixels belong to m_view.
    if (view != m_view || pixels.empty()) return true;
    painter->save();
    painter->setPen(PreviewPen(m_app, view, m_style));
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.moveTo(pixels.front());
    for (size_t i = 1; i < pixels.size(); ++i) path.lineTo(pixels[i]);
    painter->drawPath(path);
    painter->restore();
    return true;
}

bool CQD_Pencil_ToolHandler::OnLButtonUp(IQD_PageView*, const QPoint&) {
    const PencilEngine::Action action = m_engine.Release();
    IQD_PageView* view = m_view;
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (action == PencilEngine::Action::kDrop || !page) return true;
    // Points into the engine, so its stroke must stay untouched until AppendPencilStroke has
    // copied the points.
    const XK::CPathData* path = &m_engine.Stroke();
    // The engine's answer alone is not enough: the annotation may no longer be on the page. A null
    // here turns the append into a new annotation.
    IQD_Annot* continued = action == PencilEngine::Action::kAppend ? ContinuableAnnot(view) : nullptr;
    if (!continued) {
        IQD_Annot* annot = page->CreateAnnotObject(m_subtype);
        if (!annot) {
            DropCurrent();
            RepaintView(view);
            return true;
        }
        m_current = annot;
        m_currentRecord = annot->GetXKAnnot();
        m_currentView = view;
        m_currentDocument = view->GetDocument();
        m_engine.SetTarget(annot);
        if (!m_style.Creator.isEmpty()) annot->SetCreator(m_style.Creator.toStdWString());
        if (!m_style.Remark.isEmpty()) annot->SetRemark(m_style.Remark.toStdWString());
        AppendPencilStroke(view, annot, path, m_style);
        // Called once the stroke is in place, so the creation is finished with an annotation that
        // has its content.
        FinishCreation(m_app, view, annot, false);
    } else {
        // The path object is changed in place, so the XML has to be taken on both sides of the
        // change for the undo entry to hold the two states.
        const std::string before = AnnotXml(continued->GetXKAnnot());
        AppendPencilStroke(view, continued, path, m_style);
        const std::string after = AnnotXml(continued->GetXKAnnot());
        IQD_OFD_Document* document = OfdDocumentOf(view);
        if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr; undo && document)
            undo->Push(document, new CBA_Undo(m_app, continued, before, after, CBA_Undo::kContentAdded));
        if (document) {
            document->SetModified(true);
            document->UpdateView(true);
        }
        // The next hit test or move reads the strokes again.
        continued->ReloadGeometry();
    }
    RepaintView(view);
    return true;
}
