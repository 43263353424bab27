/*
 * Lets the user hit, frame, move and resize an existing pencil annotation by its strokes. Hover
 * stores the handle under the pointer in m_handle, and GetDragMode turns it into a resize (2) or a
 * move (1). A press keeps the strokes' box in device pixels, a resize drag derives m_currentRect
 * from that start, and the release converts the last rectangle to page units and scales the
 * strokes into it. The drag methods only add ink points as a preview; of the methods here,
 * OnResizeEnd is the one that changes the annotation.
 */
#include "annot/graphic/CQD_Pencil_AnnotHandler.h"

#include <algorithm>

#include "annot/AnnotBoxHandles.h"
#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/DrawingGeometry.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPathData.h"

// The handle is written on every call, so moving off the frame's handles sets it back to 0.
void UpdateResizeHandleCursor(IQD_PageView* view, int& handle, const QRect& rect, const QPoint& point) {
    handle = HitResizeHandle(rect.left(), rect.top(), rect.right(), rect.bottom(), point);
    SetViewCursor(view, ResizeHandleCursor(handle));
}

CQD_Pencil_AnnotHandler::CQD_Pencil_AnnotHandler(IQD_App* app)
    : CQD_GraphicAnnotHandlerBase(app, QStringLiteral("Pencil"), QStringLiteral("PencilAnnotHandler")) {}

CQD_Graphic_BaseAnnot* CQD_Pencil_AnnotHandler::MakeObject(XK::CAnnot* annot, IQD_PageView* view) {
    return new CQD_Pencil(annot, view);
}

XK::CFX_RectF CQD_Pencil_AnnotHandler::GrownBox(IQD_Annot* annot) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    // Without a graphic object the margin is 0.5, half of a line width of 1.
    return GrowBox(AppearanceBox(annot), graphic ? graphic->GetFirstLineWidth() / 2 : 0.5f);
}

bool CQD_Pencil_AnnotHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!view || !graphic) return false;
    const float half = graphic->GetFirstLineWidth() / 2;
    const XK::CFX_RectF grown = GrowBox(AppearanceBox(annot), half);
    const QPointF at = view->DevicePointToPage(point.x(), point.y());
    const float px = static_cast<float>(at.x()), py = static_cast<float>(at.y());
    const std::vector<XK::CPathPoint>& points = graphic->GetWorkingPath()->GetPoints();
    if (points.empty()) return false;
    // Thin lines stay easy to hit: a width of 0.5 gives half = 0.25 but a tolerance of 1, while a
    // width of 4 gives 2.
    const float tolerance = std::max(half, 1.0f);
    XK::CPathPoint previous = points[0];
    for (size_t i = 1; i < points.size(); ++i) {
        const XK::CPathPoint& p = points[i];
        // A move-to starts another stroke, so the gap between two strokes is not tested as a
        // segment.
        if (p.type == XK::kPathMoveTo) {
            previous = p;
            continue;
        }
        // The segment's own box, grown by half the line width, bounds the hit to the segment's
        // extent, whatever the line test would accept beyond its ends.
        const float left = std::min(previous.x, p.x) - half, right = std::max(previous.x, p.x) + half;
        const float top = std::min(previous.y, p.y) - half, bottom = std::max(previous.y, p.y) + half;
        if (px >= left && px < right && py >= top && py < bottom &&
            IsPointNearLine(previous.x, previous.y, p.x, p.y, px, py, tolerance))
            return true;
        previous = p;
    }
    // The handles lie on the grown frame that Draw paints, so they are tested against the same
    // box, after all segments have missed.
    const QRect r = PageBoxToDevice(view, grown);
    return HitResizeHandle(r.left(), r.top(), r.right(), r.bottom(), point) != 0;
}

void CQD_Pencil_AnnotHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    if (!view || !painter || !annot || !annot->IsSelected()) return;
    DrawSelectionFrame(painter, PageBoxToDevice(view, GrownBox(annot)), IsCurrent(annot));
}

bool CQD_Pencil_AnnotHandler::OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!view || !graphic) return false;
    // Loaded before any edit changes the Boundary it is read against.
    graphic->GetWorkingPath();
    // The box is taken without the line width, because OnResizeEnd adds that again. m_currentRect
    // starts equal to it, so a release with no drag before it works with the starting size.
    m_startRect = m_currentRect = PageBoxToDevice(view, AppearanceBox(annot));
    m_view = view;
    return true;
}

void CQD_Pencil_AnnotHandler::OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!m_view || !view || !graphic) return;
    for (const XK::CPathPoint& p : graphic->GetWorkingPath()->GetPoints()) {
        const QPointF d = view->PagePointToDevice(p.x, p.y);
        // The offset is added in pixels after the conversion. Points other than line-to go in as
        // 6, like the first corner in OnResizeDrag.
        view->AddInkPoint(QPoint(static_cast<int>(d.x()), static_cast<int>(d.y())) + offset,
                          p.type == XK::kPathLineTo ? 2 : 6, 2);
    }
    RepaintView(view);
}

void CQD_Pencil_AnnotHandler::OnResizeDrag(IQD_PageView* view, IQD_Annot*, const QPoint& point) {
    if (!m_view || !view) return;
    // Computed from the rectangle of the press and not from the previous drag step, so rounding
    // does not add up over a long drag.
    m_currentRect = ResizeRectByHandle(m_startRect, m_handle, ClampIntoPage(view, point));
    const QRect& r = m_currentRect;
    view->AddInkPoint(r.topLeft(), 6, 2);
    view->AddInkPoint(r.topRight(), 2, 2);
    view->AddInkPoint(r.bottomRight(), 2, 2);
    view->AddInkPoint(r.bottomLeft(), 2, 2);
    // The first corner is repeated to close the outline.
    view->AddInkPoint(r.topLeft(), 2, 2);
    RepaintView(view);
}

void CQD_Pencil_AnnotHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!m_view || !view || !graphic) return;
    // The transform is baked, the strokes loaded and the old Boundary read before SetBoundary
    // below, since ScaleWorkingPath needs the state from before the resize.
    annot->BakeTransform();
    graphic->GetWorkingPath();
    const XK::CFX_RectF old = annot->GetBoundary();
    const QRect& r = m_currentRect;
    // The dragged rectangle encloses the strokes without their line width, so half of it is added
    // for the Boundary.
    const XK::CFX_RectF box =
        GrowBox(view->DeviceRectToPage(r.left(), r.top(), r.right(), r.bottom()), graphic->GetFirstLineWidth() / 2);
    if (XK::CAnnot* model = annot->GetXKAnnot()) model->SetBoundary(box.left, box.top, box.width, box.height);
    graphic->ScaleWorkingPath(m_handle, old, box);
    annot->UpdateAppearance();
    // Loaded again from the rebuilt appearance, so that later hit tests and drags work on the
    // scaled strokes.
    graphic->LoadWorkingPath();
    EndGesture(view);
}

bool CQD_Pencil_AnnotHandler::OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    if (view && annot && annot->IsSelected()) {
        UpdateResizeHandleCursor(view, m_handle, PageBoxToDevice(view, GrownBox(annot)), point);
    } else {
        // A handle left from an earlier hover would make GetDragMode answer resize for an
        // annotation that shows no handles.
        m_handle = 0;
        SetViewCursor(view, 1);
    }
    return true;
}
