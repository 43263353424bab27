/*
 * Hit-tests, draws, moves and resizes the exchange marks of one kind on a page view. Hovering over
 * a selected mark stores the handle under the pointer in m_hovered, and a later resize reads it to
 * know which segment to shift. Dragging adds an ink preview in device pixels and leaves the mark
 * alone. The end of the gesture changes the mark, reloads its working path and updates the view.
 */
#include "annot/proofread/CQD_ExchangeAnnotHandler.h"

#include <cmath>
#include <memory>

#include <QPainter>

#include "annot/graphic/GraphicRoutines.h"
#include "annot/proofread/CQD_ExchangeAnnot.h"
#include "annot/proofread/ProofReadMarks.h"
#include "app/IQD_App.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

namespace {

constexpr int kCursorArrow = 1;
constexpr int kCursorSizeAll = 4;
constexpr int kCursorSizeVertical = 6;
constexpr int kCursorSizeHorizontal = 8;
constexpr int kInkMoveTo = 6;
constexpr int kInkLineTo = 2;
constexpr int kInkOutline = 2;
// Room left on each side of the path's bounds when a resize sets the boundary.
constexpr float kMargin = 3.0f;

// Null for a null annotation and for one of another class; callers test the result.
CQD_ExchangeAnnot* Mark(IQD_Annot* annot) { return dynamic_cast<CQD_ExchangeAnnot*>(annot); }

QColor SelectionColor() { return QColor(kMarkSelectionRgb[0], kMarkSelectionRgb[1], kMarkSelectionRgb[2]); }

// The working path's points in device pixels, and which are line records.
void DevicePoints(IQD_PageView* view, const XK::CPathData* path, std::vector<QPointF>& points,
                  std::vector<bool>& lineTo) {
    // Cleared before the check, so a call without a view or path leaves both lists empty.
    // Otherwise they run in parallel, one entry per path point.
    points.clear();
    lineTo.clear();
    if (!view || !path) return;
    for (const XK::CPathPoint& p : path->GetPoints()) {
        points.push_back(view->PagePointToDevice(p.x, p.y));
        lineTo.push_back(p.type == XK::kPathLineTo);
    }
}

// The path's move and line points, truncated to device pixels and moved by
// offset, as the ink preview of the view.
void AddInkPath(IQD_PageView* view, const XK::CPathData* path, const QPoint& offset) {
    if (!view || !path) return;
    for (const XK::CPathPoint& p : path->GetPoints()) {
        if (p.type != XK::kPathMoveTo && p.type != XK::kPathLineTo) continue;
        const QPointF d = view->PagePointToDevice(p.x, p.y);
        const QPoint at(static_cast<int>(d.x()) + offset.x(), static_cast<int>(d.y()) + offset.y());
        view->AddInkPoint(at, p.type == XK::kPathMoveTo ? kInkMoveTo : kInkLineTo, kInkOutline);
    }
}

// The page's visible box; the page's whole rectangle without a model page.
XK::CFX_RectF VisibleBox(IQD_PageView* view) {
    if (auto* page = dynamic_cast<IQD_OFD_PageView*>(view))
        if (XK::CPage* sdk = page->GetSdkPage()) {
            XK::CFX_RectF box;
            sdk->GetVisibleBox(box);
            return box;
        }
    const QRect r = PageDeviceRect(view);
    return view ? view->DeviceRectToPage(r.left(), r.top(), r.right(), r.bottom()) : XK::CFX_RectF{};
}

bool IsIdentity(const XK::OfdMatrix& m) {
    // The comparison is exact: a matrix that is merely close to identity counts as a transform and
    // gets reset.
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
}

}  // namespace

int HitExchangeHandle(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_ExchangeAnnot* mark = Mark(annot);
    // Also 0 without a view or an exchange mark, the value OnMouseHover takes for the whole mark,
    // not a segment.
    if (!view || !mark) return 0;
    std::vector<QPointF> points;
    std::vector<bool> lineTo;
    DevicePoints(view, mark->GetWorkingPath(), points, lineTo);
    return ExchangeHandleAt(ExchangeHandleCentres(points, lineTo), point);
}

void DrawExchangeSelection(QPainter* painter, IQD_PageView* view, IQD_Annot* annot, bool current) {
    CQD_ExchangeAnnot* mark = Mark(annot);
    if (!painter || !view || !mark) return;
    const XK::CPathData* path = mark->GetWorkingPath();
    painter->save();
    QPen pen(SelectionColor());
    // A cosmetic pen stays one pixel wide whatever the painter's scale.
    pen.setCosmetic(true);
    pen.setWidth(0);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(MarkDevicePath(view, path));
    std::vector<QPointF> points;
    std::vector<bool> lineTo;
    DevicePoints(view, path, points, lineTo);
    // Filled handles single out the document's current annotation among several selected ones,
    // whose handles are white.
    painter->setBrush(current ? SelectionColor() : QColor(Qt::white));
    // Centres the square on the handle: a centre at (50, 20) gives a 6 x 6 square from (47, 17).
    for (const QPoint& c : ExchangeHandleCentres(points, lineTo)) painter->drawRect(c.x() - 3, c.y() - 3, 6, 6);
    painter->restore();
}

CQD_ExchangeAnnotHandler::CQD_ExchangeAnnotHandler(IQD_App* app, ExchangeKind kind) : m_app(app), m_kind(kind) {}

QString CQD_ExchangeAnnotHandler::GetSubtype() { return QLatin1String(TraitsOf(m_kind).subtype); }

QString CQD_ExchangeAnnotHandler::GetHandlerName() {
    return QLatin1String(TraitsOf(m_kind).subtype) + QStringLiteral("AnnotHandler");
}

IQD_Annot* CQD_ExchangeAnnotHandler::WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) {
    if (!annot) return nullptr;
    // The wrapper's class follows the handler's kind, not the record's subtype. The caller
    // receives a new object, which ReleaseAnnot deletes.
    if (m_kind == ExchangeKind::kNear) return new CQD_NearExchangeAnnot(annot, view);
    return new CQD_FarExchangeAnnot(annot, view);
}

IQD_Annot* CQD_ExchangeAnnotHandler::CreateAnnot(const QString& subtype, IQD_PageView* view) {
    XK::CAnnot* annot = CreateProofReadAnnot(m_app, view, subtype);
    return annot ? WrapAnnot(annot, view) : nullptr;
}

void CQD_ExchangeAnnotHandler::ReleaseAnnot(IQD_Annot* annot) { delete annot; }

void CQD_ExchangeAnnotHandler::GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) {
    CQD_ExchangeAnnot* mark = Mark(annot);
    out = MarkDeviceRect(view, mark ? mark->GetWorkingPath() : nullptr);
}

bool CQD_ExchangeAnnotHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_ExchangeAnnot* mark = Mark(annot);
    return mark && StrokeHitTest(view, mark->GetLineWidth(), point, mark->GetWorkingPath());
}

void CQD_ExchangeAnnotHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    CQD_ExchangeAnnot* mark = Mark(annot);
    // Adds just the selection; an unselected mark gets nothing drawn here.
    if (!mark || !mark->IsSelected()) return;
    IQD_OFD_Document* document = OfdDocumentOf(mark->GetPageView());
    DrawExchangeSelection(painter, view, annot, document && document->GetCurrentAnnot() == annot);
}

bool CQD_ExchangeAnnotHandler::IsEnabled(int kind) {
    // Kinds 1 and 2 are accepted whatever the tool. Kind 0 needs this mark's own tool or "Hand" to
    // be current, and other values are refused.
    if (kind == 1 || kind == 2) return true;
    if (kind != 0) return false;
    IQD_OFD_Provider* provider = OfdProviderOf(m_app);
    IQD_ToolHandler* tool = provider ? provider->GetCurrentToolHandler() : nullptr;
    if (!tool) return false;
    const QString name = tool->GetName();
    return name == QLatin1String(TraitsOf(m_kind).toolName) || name == QLatin1String("Hand");
}

bool CQD_ExchangeAnnotHandler::OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    m_view = view;
    m_pressPoint = point;
    m_pressRect = view && annot ? view->PageRectToDevice(annot->GetBoundary()) : QRect();
    return true;
}

bool CQD_ExchangeAnnotHandler::OnLButtonDblClk(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    return ToggleMarkPopup(m_app, view, annot);
}

bool CQD_ExchangeAnnotHandler::OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    // An unselected mark stores -1, which keeps the arrow cursor and makes ResizedCopy leave the
    // path unshifted.
    m_hovered = annot && annot->IsSelected() ? HitExchangeHandle(view, annot, point) : -1;
    int cursor = kCursorArrow;
    if (m_hovered == 0)
        cursor = kCursorSizeAll;
    else if (m_hovered > 0 && m_hovered <= TraitsOf(m_kind).segments)
        cursor = m_hovered % 2 == 0 ? kCursorSizeVertical : kCursorSizeHorizontal;
    SetViewCursor(view, cursor);
    return true;
}

void CQD_ExchangeAnnotHandler::OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    CQD_ExchangeAnnot* mark = Mark(annot);
    IQD_PageView* target = view;
    if (!mark || !target) return;
    AddInkPath(target, mark->GetWorkingPath(), offset);
    RepaintView(target);
}

void CQD_ExchangeAnnotHandler::OnMoveEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    // The manager hands over the view of the press. Every selected mark of
    // the kind moves, also those this handler did not see pressed.
    CQD_ExchangeAnnot* mark = Mark(annot);
    IQD_PageView* target = view;
    if (!mark || !target) return;
    // Both points are converted and then subtracted, so the page's position in the view cancels
    // out and the scale remains. On an unrotated page at two pixels per unit, an offset of (30,
    // 10) moves the mark by (15, 5).
    const QPointF from = target->DevicePointToPage(0, 0);
    const QPointF to = target->DevicePointToPage(offset.x(), offset.y());
    mark->TranslateMark(static_cast<float>(to.x() - from.x()), static_cast<float>(to.y() - from.y()));
    // Drawing and hit testing read the working path, so it must be reloaded after the mark has
    // moved.
    mark->LoadWorkingPath();
    if (IQD_OFD_Document* document = OfdDocumentOf(target)) document->UpdateView(true);
    RepaintView(target);
    m_view = nullptr;
}

// Makes the reshaped path for both the preview and the final resize, so the two follow the same
// rules. The caller owns the result; the mark's own path is not touched.
XK::CPathData* CQD_ExchangeAnnotHandler::ResizedCopy(IQD_PageView* view, CQD_ExchangeAnnot* mark,
                                                     const QPoint& point) {
    const float lineWidth = mark->GetLineWidth();
    const XK::CPathData* working = mark->GetWorkingPath();
    // Handle numbers refer to the kind's fixed point layout; a path with another number of points
    // is not resized.
    if (static_cast<int>(working->GetPointCount()) != TraitsOf(m_kind).points) return nullptr;
    // Removes the previous preview, or successive drag steps would pile up on the view.
    view->ClearInk();
    auto copy = std::unique_ptr<XK::CPathData>(XK::CPathData::Create());
    copy->CopyFrom(working);
    const QPoint clamped = ClampIntoPage(view, point);
    const QPointF page = view->DevicePointToPage(clamped.x(), clamped.y());
    // Drops the fraction towards zero, so the handle moves in whole page units: 12.9 becomes 12.
    QPointF at(std::trunc(page.x()), std::trunc(page.y()));
    if (m_hovered >= 1) {
        // The position is limited before the segment is shifted, as the resize itself is given
        // neither the page box nor the line width.
        at = ConstrainExchangeHandle(m_kind, m_hovered, at, VisibleBox(view), lineWidth);
        ResizeExchangeSegment(copy.get(), m_hovered, static_cast<float>(at.x()), static_cast<float>(at.y()));
    }
    return copy.release();
}

void CQD_ExchangeAnnotHandler::OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_ExchangeAnnot* mark = Mark(annot);
    IQD_PageView* target = view;
    if (!mark || !target) return;
    // A fresh copy is made for each drag step and freed on return; the ink points are what remains
    // on the view.
    std::unique_ptr<XK::CPathData> copy(ResizedCopy(target, mark, point));
    if (!copy) return;
    AddInkPath(target, copy.get(), QPoint());
    RepaintView(target);
}

void CQD_ExchangeAnnotHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_ExchangeAnnot* mark = Mark(annot);
    IQD_PageView* target = view;
    if (!mark || !target) return;
    std::unique_ptr<XK::CPathData> copy(ResizedCopy(target, mark, point));
    if (!copy) return;
    XK::CFX_RectF b;
    PathPointsBounds(b, copy.get());
    // Grows the bounds on all four sides: left 10, top 20, width 40, height 30 become 7, 17, 46,
    // 36.
    const XK::CFX_RectF boundary{b.left - kMargin, b.top - kMargin, b.width + 2 * kMargin, b.height + 2 * kMargin};
    mark->SetBoundary(boundary);
    XK::CPageBlockObject* appearance = mark->GetAppearance();
    XK::CGraphicObject* first = appearance && appearance->GetObjectCount() > 0 ? appearance->GetObject(0) : nullptr;
    // Just the appearance's first object is rewritten, and only if it is a path.
    if (first && first->GetObjectKind() == XK::kObjectPath) {
        auto* object = static_cast<XK::CPathObject*>(first);
        // Page coordinates become relative to the boundary's corner: with a boundary left of 7, a
        // point at x 10 is stored as 3.
        copy->Translate(-boundary.left, -boundary.top);
        // The points are the page's now: a transform read from a file would
        // move them a second time.
        if (!IsIdentity(object->GetCTM())) object->SetCTM(XK::OfdMatrix{1, 0, 0, 1, 0, 0});
        if (XK::CPathData* data = object->GetPathData())
            data->TakePoints(copy.release());
        else
            object->SetPathData(copy.release());
        // Starts at the origin because the points are now relative to the annotation's boundary;
        // the size is the same.
        object->SetBoundary(XK::OfdBox{0, 0, boundary.width, boundary.height});
    }
    // Must follow the new points and boundary, from which the working path is refreshed for the
    // next draw or hit test.
    mark->LoadWorkingPath();
    if (IQD_OFD_Document* document = OfdDocumentOf(target)) document->UpdateView(true);
    RepaintView(target);
    m_view = nullptr;
}
