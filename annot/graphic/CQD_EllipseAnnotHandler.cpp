/*
 * Edits ellipses through their bounding box. Hovering sets m_handle, the press stores the box in
 * device pixels, and the drags derive m_currentRect and feed a rubber ellipse to the view as ink
 * points. OnResizeEnd converts m_currentRect to page coordinates and writes the new path and
 * Boundary. The press has to come before a drag, as it sets m_view and the start rectangle.
 */
#include "annot/graphic/CQD_EllipseAnnotHandler.h"

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/DrawingGeometry.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPathData.h"

namespace {

// Length of a control arm, as a share of the radius, with which one cubic approximates a quarter
// circle: 4/3 * (sqrt(2) - 1). A radius of 100 gives arms of about 55.
constexpr float kKappa = 0.5522848f;

}  // namespace

CQD_EllipseAnnotHandler::CQD_EllipseAnnotHandler(IQD_App* app)
    : CQD_GraphicAnnotHandlerBase(app, QStringLiteral("Ellipse"), QStringLiteral("EllipseAnnotHandler")) {}

CQD_Graphic_BaseAnnot* CQD_EllipseAnnotHandler::MakeObject(XK::CAnnot* annot, IQD_PageView* view) {
    return new CQD_Ellipse(annot, view);
}

bool CQD_EllipseAnnotHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!view || !graphic) return false;
    const QPointF p = view->DevicePointToPage(point.x(), point.y());
    const float half = graphic->GetFirstLineWidth() / 2;
    const XK::CFX_RectF box = AppearanceBox(annot);
    const float x = static_cast<float>(p.x()), y = static_cast<float>(p.y());
    // Only the ring of the stroke counts, half the line width to either side of the outline; a
    // click in the middle misses even if the ellipse is filled.
    if (IsPointInEllipse(x, y, GrowBox(box, half)) && !IsPointInEllipse(x, y, GrowBox(box, -half))) return true;
    // The handles are tested separately because they reach beyond the stroke.
    const QRect r = PageBoxToDevice(view, box);
    return HitEllipseHandle(r.left(), r.top(), r.right(), r.bottom(), point) != 0;
}

void CQD_EllipseAnnotHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    if (!view || !painter || !annot || !annot->IsSelected()) return;
    DrawSelectionFrame(painter, PageBoxToDevice(view, AppearanceBox(annot)), IsCurrent(annot), true);
}

bool CQD_EllipseAnnotHandler::OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    if (!view || !annot) return false;
    // Both rectangles start out equal, so a release without a drag works with the unchanged box.
    m_startRect = m_currentRect = PageBoxToDevice(view, AppearanceBox(annot));
    m_view = view;
    return true;
}

void CQD_EllipseAnnotHandler::AddEllipseFeedback(IQD_PageView* view, const QRect& rect) {
    const int left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
    const int cx = left + (right - left) / 2, cy = bottom + (top - bottom) / 2;
    const float kx = (right - left) / 2.0f * kKappa, ky = (bottom - top) / 2.0f * kKappa;
    auto at = [](float x, float y) { return QPoint(static_cast<int>(x), static_cast<int>(y)); };
    view->AddInkPoint(at(left, cy), 6, 2);
    // Four quarters of two control points and an end point, from the left middle over the top and
    // back. For a rectangle from (0, 0) to (100, 60) the centre is (50, 30), kx is 27.6 and ky
    // 16.6, so the first quarter is (0, 13), (22, 0), (50, 0) after truncation.
    const QPoint cubic[12] = {at(left, cy - ky),  at(cx - kx, top),    at(cx, top),    at(cx + kx, top),
                              at(right, cy - ky), at(right, cy),       at(right, cy + ky), at(cx + kx, bottom),
                              at(cx, bottom),     at(cx - kx, bottom), at(left, cy + ky),  at(left, cy)};
    for (const QPoint& p : cubic) view->AddInkPoint(p, 4, 2);
}

void CQD_EllipseAnnotHandler::OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    if (!m_view || !view || !annot) return;
    // The offset is added to the annotation's own box, not to the last drag rectangle, so it has
    // to be the whole distance since the press; the annotation itself does not change here.
    m_currentRect = PageBoxToDevice(view, AppearanceBox(annot)).normalized().translated(offset);
    AddEllipseFeedback(view, m_currentRect);
    RepaintView(view);
}

void CQD_EllipseAnnotHandler::OnResizeDrag(IQD_PageView* view, IQD_Annot*, const QPoint& point) {
    if (!m_view || !view) return;
    const QPoint p = ClampIntoPage(view, point);
    QRect r = m_startRect;
    // Each handle moves one edge of the rectangle stored at the press: 1 left, 2 bottom, 3 right,
    // 4 top. Without a handle the rectangle stays as it was.
    switch (m_handle) {
        case 1: r.setLeft(p.x()); break;
        case 2: r.setBottom(p.y()); break;
        case 3: r.setRight(p.x()); break;
        case 4: r.setTop(p.y()); break;
        default: break;
    }
    // Dragging an edge past the opposite one swaps the two instead of giving a negative size.
    m_currentRect = r.normalized();
    AddEllipseFeedback(view, m_currentRect);
    RepaintView(view);
}

void CQD_EllipseAnnotHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!m_view || !graphic || !view) return;
    annot->BakeTransform();
    const QRect r = m_currentRect;
    const XK::CFX_RectF box = view->DeviceRectToPage(r.left(), r.top(), r.right(), r.bottom());
    // Both sides must be larger than 2 in page units, so a box of 2 by 30 is refused before the
    // path and the Boundary are touched.
    if (!(box.width > 2 && box.height > 2)) return;
    // The working path holds the four corners of the box, not points of the curve.
    graphic->SetWorkingPathPoints({{box.left, box.top, XK::kPathMoveTo},
                                   {box.right(), box.top, XK::kPathLineTo},
                                   {box.right(), box.bottom(), XK::kPathLineTo},
                                   {box.left, box.bottom(), XK::kPathLineTo}});
    // The Boundary reaches 4 beyond the box on each side, which leaves room for the stroke: a box
    // at (20, 30) of 40 by 10 gets a Boundary at (16, 26) of 48 by 18.
    if (XK::CAnnot* model = annot->GetXKAnnot())
        model->SetBoundary(box.left - 4, box.top - 4, box.width + 8, box.height + 8);
    annot->UpdateAppearance();
    EndGesture(view);
}

bool CQD_EllipseAnnotHandler::OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    if (!view || !annot) return false;
    // Cleared first, so an ellipse that is not selected cannot keep a handle from an earlier
    // hover; OnResizeDrag picks its edge by this value.
    m_handle = 0;
    if (annot->IsSelected()) {
        const QRect r = PageBoxToDevice(view, AppearanceBox(annot));
        m_handle = HitEllipseHandle(r.left(), r.top(), r.right(), r.bottom(), point);
    }
    SetViewCursor(view, m_handle == 1 || m_handle == 3 ? 8 : m_handle == 2 || m_handle == 4 ? 6 : 1);
    return true;
}
