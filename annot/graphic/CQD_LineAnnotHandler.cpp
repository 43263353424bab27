/*
 * Hit-tests, draws and edits an annotation whose working path is a start and an end point,
 * converting between page millimetres and device pixels as it goes. Hovering decides which end is
 * grabbed and thereby whether the next drag moves or re-points the line; the press then copies the
 * ends into m_start and m_end. Dragging changes at most these copies and shows feedback ink.
 * OnResizeEnd writes the copies back in a fixed order: working path, model Boundary, then
 * appearance, with a rebuilt head for an arrow.
 */
#include "annot/graphic/CQD_LineAnnotHandler.h"

#include <algorithm>

#include <QPainter>

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/DrawingGeometry.h"
#include "annot/graphic/GraphicRoutines.h"
#include "app/WidgetStyles.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

namespace {

// The casts cut towards zero instead of rounding: 12.9 becomes 12 and -0.5 becomes 0. Feedback and
// final head both start from ends cut this way, so they agree to the pixel.
QPoint Truncated(const QPointF& p) { return QPoint(static_cast<int>(p.x()), static_cast<int>(p.y())); }

QPointF Device(IQD_PageView* view, const XK::CPathPoint& p) { return view->PagePointToDevice(p.x, p.y); }

// The margins count from the truncated centre and both edges belong to the box. Margins 3, 4, 3, 3
// around (100, 50) accept x from 97 to 103 and y from 46 to 53.
bool InBox(const QPointF& center, const QPoint& point, int left, int up, int right, int down) {
    const int x = static_cast<int>(center.x()), y = static_cast<int>(center.y());
    return point.x() >= x - left && point.x() <= x + right && point.y() >= y - up && point.y() <= y + down;
}

bool IsArrow(IQD_Annot* annot) { return annot && annot->GetSubtype() == L"Arrow"; }

// The head's pen in device pixels: the annotation's width in points at
// the zoom and the screen's DPI.
float HeadPen(IQD_PageView* view, CQD_Graphic_BaseAnnot* annot) {
    // The two factors of 72 cancel out, leaving millimetres / 25.4 * zoom * DPI: a 1 mm line at
    // zoom 1 and 96 DPI gives about 3.78 pixels.
    return annot->GetFirstLineWidth() * 72.0f / 25.4f * view->GetZoom() * static_cast<float>(GetLogicalDpiX()) / 72.0f;
}

}  // namespace

CQD_LineAnnotHandler::CQD_LineAnnotHandler(IQD_App* app)
    : CQD_LineAnnotHandler(app, QStringLiteral("Line"), QStringLiteral("LineAnnotHandler")) {}

CQD_LineAnnotHandler::CQD_LineAnnotHandler(IQD_App* app, QString subtype, QString handlerName)
    : CQD_GraphicAnnotHandlerBase(app, std::move(subtype), std::move(handlerName)) {}

CQD_Graphic_BaseAnnot* CQD_LineAnnotHandler::MakeObject(XK::CAnnot* annot, IQD_PageView* view) {
    return new CQD_Line(annot, view);
}

// On false m_start and m_end keep their former values, so the result has to be tested before the
// ends are relied on.
bool CQD_LineAnnotHandler::ReadEnds(IQD_Annot* annot) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    XK::CPathData* working = graphic ? graphic->GetWorkingPath() : nullptr;
    if (!working || working->GetPointCount() < 2) return false;
    m_start = *working->GetPoint(0);
    m_end = *working->GetPoint(1);
    return true;
}

bool CQD_LineAnnotHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    XK::CPathData* working = graphic ? graphic->GetWorkingPath() : nullptr;
    if (!view || !working || working->GetPointCount() < 2) return false;
    const XK::CPathPoint a = *working->GetPoint(0), b = *working->GetPoint(1);
    const QPointF page = view->DevicePointToPage(point.x(), point.y());
    const float half = graphic->GetFirstLineWidth() / 2;
    if (BoxContains(GrowBox(AppearanceBox(annot), half), page) &&
        IsPointNearLine(a.x, a.y, b.x, b.y, static_cast<float>(page.x()), static_cast<float>(page.y()),
                        std::max(half, 1.0f)))
        return true;
    // The ends are tested in device pixels, so their reach stays the same on screen at any zoom,
    // whereas the reach of the line above scales with the page.
    return InBox(Device(view, a), point, 4, 4, 4, 4) || InBox(Device(view, b), point, 4, 4, 4, 4);
}

void CQD_LineAnnotHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!view || !painter || !graphic || !annot->IsSelected()) return;
    XK::CPathData* working = graphic->GetWorkingPath();
    if (working->GetPointCount() < 2) return;
    const QPoint a = Truncated(Device(view, *working->GetPoint(0)));
    const QPoint b = Truncated(Device(view, *working->GetPoint(1)));
    const QColor frame = SelectionFrameColor();
    painter->save();
    painter->setPen(QPen(frame));
    painter->drawLine(a, b);
    // The squares of the current annotation are filled with the frame colour, those of one that is
    // merely selected with white.
    painter->setBrush(IsCurrent(annot) ? frame : QColor(255, 255, 255));
    for (const QPoint& p : {a, b}) painter->drawRect(QRect(p.x() - 3, p.y() - 3, 6, 6));
    painter->restore();
}

bool CQD_LineAnnotHandler::OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    ReadEnds(annot);
    // The drag methods and OnResizeEnd return at once while m_view is null, so the press has to
    // set it before any of them can work.
    m_view = view;
    return true;
}

void CQD_LineAnnotHandler::AddHeadFeedback(IQD_PageView* view, IQD_Annot* annot, const QPoint& start,
                                           const QPoint& end) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!IsArrow(annot) || !graphic) return;
    QPointF one, two;
    // Without a head, as when start and end fall together, the feedback stays a plain line.
    if (!ArrowHeadPoints(start, end, view->GetZoom(), HeadPen(view, graphic), one, two)) return;
    // The head is one stroke from the first barb over the end point to the second. As in the
    // callers, 6 goes with the first point of a stroke and 2 with the points that continue it.
    view->AddInkPoint(Truncated(one), 6, 2);
    view->AddInkPoint(end, 2, 2);
    view->AddInkPoint(Truncated(two), 2, 2);
}

void CQD_LineAnnotHandler::OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!m_view || !graphic || !view) return;
    QPoint start, end;
    // The working path is left alone here, so offset has to be the whole distance since the press
    // and not the step since the last call. The record kind tells the ends apart: a line-to is the
    // end, anything else the start.
    for (const XK::CPathPoint& p : graphic->GetWorkingPath()->GetPoints())
        (p.type == XK::kPathLineTo ? end : start) = Truncated(Device(view, p)) + offset;
    view->AddInkPoint(start, 6, 2);
    view->AddInkPoint(end, 2, 2);
    AddHeadFeedback(view, annot, start, end);
    RepaintView(view);
}

void CQD_LineAnnotHandler::OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    if (!m_view || view != m_view || !Graphic(annot)) return;
    // Clamping comes before the conversion, so the dragged end is taken from a point held to the
    // page even when the mouse has left it.
    const QPoint clamped = ClampIntoPage(view, point);
    const QPointF page = view->DevicePointToPage(clamped.x(), clamped.y());
    if (m_grabbed == 1) m_start.x = static_cast<float>(page.x()), m_start.y = static_cast<float>(page.y());
    if (m_grabbed == 2) m_end.x = static_cast<float>(page.x()), m_end.y = static_cast<float>(page.y());
    const QPoint start = Truncated(Device(view, m_start)), end = Truncated(Device(view, m_end));
    view->AddInkPoint(start, 6, 2);
    view->AddInkPoint(end, 2, 2);
    AddHeadFeedback(view, annot, start, end);
    RepaintView(view);
}

void CQD_LineAnnotHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    CQD_Graphic_BaseAnnot* graphic = Graphic(annot);
    if (!m_view || !graphic || !view) return;
    annot->BakeTransform();
    // The head of an arrow whose end comes onto its start keeps its barbs:
    // a head needs a direction.
    std::vector<XK::CPathPoint> oldHead;
    if (IsArrow(annot)) {
        XK::CPageBlockObject* appearance = graphic->GetAppearance();
        XK::CGraphicObject* first = appearance && appearance->GetObjectCount() > 0 ? appearance->GetObject(0) : nullptr;
        auto* object = first && first->GetObjectKind() == XK::kObjectPath ? static_cast<XK::CPathObject*>(first) : nullptr;
        XK::CPathData* data = object ? object->GetPathData() : nullptr;
        const XK::CFX_RectF b = annot->GetBoundary();
        const XK::OfdBox own = object ? object->GetBoundary() : XK::OfdBox{};
        // Records 2 to 4 are the head in the order written below: barb, end point, barb. Adding
        // both origins turns them into page coordinates, for example 5 + 0 + 40 = 45. They must be
        // read before SetBoundary, which replaces the origin they are relative to.
        for (size_t i = 2; data && i < data->GetPointCount() && i < 5; ++i) {
            XK::CPathPoint p = *data->GetPoint(i);
            oldHead.push_back({p.x + own.x + b.left, p.y + own.y + b.top, p.type});
        }
    }
    // The working path is set first because the branch for "Line" measures its new Boundary from
    // it. UpdateAppearance comes after that Boundary, since the path is stored relative to it.
    graphic->SetWorkingPathPoints(
        {{m_start.x, m_start.y, XK::kPathMoveTo}, {m_end.x, m_end.y, XK::kPathLineTo}});
    XK::CAnnot* model = annot->GetXKAnnot();
    if (annot->GetSubtype() == L"Line") {
        XK::CFX_RectF box;
        InflatedPathBounds(box, graphic->GetWorkingPath());
        if (model) model->SetBoundary(box.left, box.top, box.width, box.height);
        annot->UpdateAppearance();
    } else if (IsArrow(annot)) {
        // The working path holds just the two ends, so the full arrow of five records is built in
        // a separate path and written straight into the path object.
        XK::CPathData path;
        path.MoveTo(m_start.x, m_start.y);
        path.LineTo(m_end.x, m_end.y);
        QPointF one, two;
        // The head is worked out in device pixels from the same truncated ends as the feedback and
        // then taken back to the page, so the stored barbs match what the user saw while dragging.
        const QPoint start = Truncated(Device(view, m_start)), end = Truncated(Device(view, m_end));
        if (ArrowHeadPoints(start, end, view->GetZoom(), HeadPen(view, graphic), one, two)) {
            const QPointF a = view->DevicePointToPage(static_cast<int>(one.x()), static_cast<int>(one.y()));
            const QPointF c = view->DevicePointToPage(static_cast<int>(two.x()), static_cast<int>(two.y()));
            path.MoveTo(static_cast<float>(a.x()), static_cast<float>(a.y()));
            path.LineTo(m_end.x, m_end.y);
            path.LineTo(static_cast<float>(c.x()), static_cast<float>(c.y()));
        } else {
            // Here the former head is put behind the new line, still at its old place on the page.
            // With no former head the path stays at two records.
            std::vector<XK::CPathPoint> points = path.GetPoints();
            points.insert(points.end(), oldHead.begin(), oldHead.end());
            path.Clear();
            path.AppendPoints(points);
        }
        XK::CFX_RectF box;
        InflatedPathBounds(box, &path);
        if (model) model->SetBoundary(box.left, box.top, box.width, box.height);
        XK::CPageBlockObject* appearance = graphic->GetAppearance();
        XK::CGraphicObject* first = appearance && appearance->GetObjectCount() > 0 ? appearance->GetObject(0) : nullptr;
        if (first && first->GetObjectKind() == XK::kObjectPath) {
            auto* object = static_cast<XK::CPathObject*>(first);
            // The object's box starts at the Boundary's own corner, so taking off the Boundary
            // origin is enough for the points: with left at 40, a page x of 45 is stored as 5, the
            // reverse of the sum made for the old head.
            object->SetBoundary(XK::OfdBox{0, 0, box.width, box.height});
            if (XK::CPathData* data = object->GetPathData()) {
                std::vector<XK::CPathPoint> points = path.GetPoints();
                for (XK::CPathPoint& p : points) p.x -= box.left, p.y -= box.top;
                data->Clear();
                data->AppendPoints(points);
            }
        }
        // This branch does not go through UpdateAppearance, so it sets the modification date
        // itself.
        graphic->UpdateLastModDate();
    }
    EndGesture(view);
}

bool CQD_LineAnnotHandler::OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    // Clearing the grab first sends GetDragMode back to moving as soon as the mouse leaves the
    // ends or the annotation is not selected. The press does not set m_grabbed, so this method has
    // to run before it.
    m_grabbed = 0;
    if (view && annot && annot->IsSelected() && ReadEnds(annot)) {
        // The start wins where both boxes overlap. The boxes are a little smaller than those of
        // HitTest: a point 4 pixels to the right of an end hits the annotation but grabs no end,
        // so it moves the whole line.
        if (InBox(Device(view, m_start), point, 3, 4, 3, 3))
            m_grabbed = 1;
        else if (InBox(Device(view, m_end), point, 3, 4, 3, 3))
            m_grabbed = 2;
    }
    SetViewCursor(view, m_grabbed ? 4 : 1);
    return true;
}
