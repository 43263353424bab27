/*
 * Lets a callout be reshaped by its leader and frame grips. OnMouseHover stores the grip under the
 * pointer in m_grip and the leader's presence in m_hasLeader; GetDragMode and DraggedLayout work
 * from these, so a hover has to come before the press. OnLButtonDown sets m_view and m_press, and
 * the drag methods do nothing while m_view is null. DraggedLayout turns a pointer position into a
 * whole layout in device pixels: OnResizeDrag shows it, OnResizeEnd computes it afresh and writes
 * it to the annotation in page units. Leader points come from the Vertices text, the frame from
 * the appearance.
 */
#include "annot/special/textbox/CQD_CallOutAnnotHandler.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "annot/AnnotBoxHandles.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/textbox/CQD_CallOutAnnot.h"
#include "annot/special/textbox/CalloutGeometry.h"
#include "annot/special/textbox/IQD_AnnotEditTool.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathObject.h"

namespace {

constexpr int kGripHalf = 3;
// The smallest frame a grip drag leaves is in device pixels, so its size in millimetres depends on
// the zoom.
constexpr int kMinFrameWidth = 35;
constexpr int kMinFrameHeight = 8;
// How far outside the frame the knee stays, in millimetres.
constexpr float kKneeGap = 1.0f;

// Only the first object is looked at: a callout whose first object is no path counts as having no
// frame, even if a path follows.
XK::CPathObject* FirstPath(IQD_Annot* annot) {
    XK::CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
    XK::CGraphicObject* object = appearance && appearance->GetObjectCount() > 0 ? appearance->GetObject(0) : nullptr;
    return object && object->GetObjectKind() == XK::kObjectPath ? static_cast<XK::CPathObject*>(object) : nullptr;
}

// When this is false, hit test and drawing go on with the frame alone, while DraggedLayout and
// OnResizeEnd give up.
bool ReadLeader(IQD_Annot* annot, QPointF& anchor, QPointF& knee, QPointF& attach) {
    XK::CAnnot* model = annot ? annot->GetXKAnnot() : nullptr;
    return model && ParseCalloutVertices(model->GetVertices(), anchor, knee, attach);
}

// Truncates to whole pixels. Hit test, drawing and dragging share this conversion, so a grip is
// hit where it is painted.
QPoint ToDevice(IQD_PageView* view, const QPointF& page) {
    const QPointF d = view->PagePointToDevice(static_cast<float>(page.x()), static_cast<float>(page.y()));
    return QPoint(static_cast<int>(d.x()), static_cast<int>(d.y()));
}

// Both corners are inclusive: a grip at x = 100 covers 97 to 103, 7 pixels.
QRect GripSquare(const QPoint& p) {
    return QRect(QPoint(p.x() - kGripHalf, p.y() - kGripHalf), QPoint(p.x() + kGripHalf, p.y() + kGripHalf));
}

// Half the line width, at least 1 mm.
float Tolerance(IQD_Annot* annot) { return std::max(annot->GetLineWidth() / 2.0f, 1.0f); }

// The text frame in page millimetres; false when the callout has no path
// object to take it from.
bool FrameBox(IQD_Annot* annot, XK::CFX_RectF& out) {
    if (!FirstPath(annot)) return false;
    out = {};
    GetCalloutTextRect(annot, out);
    return true;
}

bool IsIdentity(const XK::CFX_Matrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
}

// The scales that keep the arrow head's size and the knee's distance from
// the frame when the leader is laid out again. The knee's distance is read
// from the last leader segment's length: for a leader attached to the top
// or bottom edge that segment is vertical, and its x extent alone would
// read 0 and fold the knee into the frame.
void LeaderScales(IQD_Annot* annot, float& arrow, float& leader) {
    auto* graphic = dynamic_cast<CQD_Graphic_BaseAnnot*>(annot);
    const XK::CFX_Matrix ctm = graphic ? graphic->GetAppearancePathCTM() : XK::CFX_Matrix();
    if (!IsIdentity(ctm)) {
        arrow = leader = ctm.a;
        return;
    }
    // A scale of 1 stands for a last segment of 3 mm, so a knee 6 mm from its attach point gives
    // 2. Without readable leader points the scale is 1.
    arrow = GetCalloutArrowScale(annot);
    QPointF a, k, t;
    leader = ReadLeader(annot, a, k, t) ? static_cast<float>(std::hypot(t.x() - k.x(), t.y() - k.y()) / 3.0) : 1.0f;
}

// The knee moved with the pointer along the axis across the frame edge it
// leads to, kept 1 mm outside the frame. The side is where the knee lies;
// a knee over the frame takes the side the page's turn puts at the
// reading start (left on the screen).
QPointF DraggedKnee(const QPointF& knee, const XK::CFX_RectF& frame, const QPointF& pointer, int quarter) {
    // The values match the page's quarter turns 0 to 3, because quarter is used directly as the
    // side for a knee over the frame; keep them in this order.
    enum Side { kLeft, kBelow, kRight, kAbove };
    int side = quarter;
    // The x tests come first, so a knee beyond a corner, both left of and above the frame, counts
    // as left.
    if (knee.x() < frame.left)
        side = kLeft;
    else if (knee.x() > frame.right())
        side = kRight;
    else if (knee.y() < frame.top)
        side = kAbove;
    else if (knee.y() > frame.bottom())
        side = kBelow;
    // One coordinate changes and the other keeps the knee's value. With the frame's left edge at
    // 50 mm, a pointer at 30 puts the knee at 30, and a pointer at 60 is held at 49.
    QPointF out = knee;
    switch (side) {
        case kLeft: out.setX(std::min<double>(pointer.x(), frame.left - kKneeGap)); break;
        case kBelow: out.setY(std::max<double>(pointer.y(), frame.bottom() + kKneeGap)); break;
        case kRight: out.setX(std::max<double>(pointer.x(), frame.right() + kKneeGap)); break;
        default: out.setY(std::min<double>(pointer.y(), frame.top - kKneeGap)); break;
    }
    return out;
}

}  // namespace

CQD_CallOutAnnotHandler::CQD_CallOutAnnotHandler(IQD_App* app)
    : CQD_GraphicAnnotHandlerBase(app, QStringLiteral("CallOut"), QStringLiteral("CalloutAnnotHandler")) {}

CQD_Graphic_BaseAnnot* CQD_CallOutAnnotHandler::MakeObject(XK::CAnnot* annot, IQD_PageView* view) {
    return new CQD_CallOutAnnot(annot, view);
}

bool CQD_CallOutAnnotHandler::IsBeingEdited(IQD_Annot* annot) { return IsToolEditingAnnot(m_app, "CalloutBox", annot); }

// The current tool matters for kind 0 only; kinds 1 and 2 are allowed under any tool, and also
// without a provider.
bool CQD_CallOutAnnotHandler::IsEnabled(int kind) {
    if (kind == 1 || kind == 2) return true;
    if (kind != 0) return false;
    IQD_OFD_Provider* provider = OfdProviderOf(m_app);
    IQD_ToolHandler* tool = provider ? provider->GetCurrentToolHandler() : nullptr;
    const QString name = tool ? tool->GetName() : QString();
    return name == QLatin1String("CalloutBox") || name == QLatin1String("Hand");
}

void CQD_CallOutAnnotHandler::GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) {
    if (!view || !annot) return;
    // The margin of 4 pixels leaves room for a grip centred on the Boundary's edge, which reaches
    // 3 pixels beyond it.
    out = view->PageRectToDevice(annot->GetBoundary()).adjusted(-4, -4, 4, 4);
}

bool CQD_CallOutAnnotHandler::IsPointNearSegment(const QPointF& a, const QPointF& b, const QPointF& p, float tolerance) {
    double x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
    // With the ends ordered by x, the tests below can take x1 as the smaller one, and the slope's
    // sign shows in y alone.
    if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
    const double px = p.x(), py = p.y();
    // Vertical and horizontal segments are handled apart: the first would divide by zero in the
    // slope, and both have a box without area, which the range test for slanted segments would
    // always reject.
    if (std::fabs(x2 - x1) < 0.0001)
        return std::fabs(px - x1) < tolerance && py >= std::min(y1, y2) && py <= std::max(y1, y2);
    if (std::fabs(y2 - y1) < 0.0001) return std::fabs(py - y1) < tolerance && px >= x1 && px <= x2;
    if (px < x1 || px >= x2 || py < std::min(y1, y2) || py >= std::max(y1, y2)) return false;
    const double alpha = std::atan(std::fabs(y2 - y1) / (x2 - x1));
    const double ox = px - x1, oy = py - y1;
    // Turns the point into the segment's direction and takes the part across it. For the segment
    // (0, 0) to (4, 4) and the point (1, 2), alpha is 45° and the distance is |2 × 0.707 - 1 ×
    // 0.707| = 0.707.
    const double distance = y2 > y1 ? std::fabs(oy * std::cos(alpha) - ox * std::sin(alpha))
                                    : std::fabs(ox * std::sin(alpha) + oy * std::cos(alpha));
    return distance < tolerance;
}

bool CQD_CallOutAnnotHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    // Nothing outside the Boundary is hit, not even a grip, so the Boundary has to enclose the
    // leader as well as the frame.
    if (!view || !annot || !view->PageRectToDevice(annot->GetBoundary()).contains(point)) return false;
    // A selected callout's grips are hit over their whole squares, half of
    // which lie outside the frame and off the leader.
    if (annot->IsSelected() && !IsBeingEdited(annot) && HitCalloutHandle(view, annot, point) != kNone) return true;
    const QPointF p = view->DevicePointToPage(point.x(), point.y());
    QPointF a, k, t;
    if (ReadLeader(annot, a, k, t)) {
        const float tolerance = Tolerance(annot);
        if (IsPointNearSegment(a, k, p, tolerance) || IsPointNearSegment(k, t, p, tolerance)) return true;
    }
    XK::CFX_RectF frame;
    // Left and top edges belong to the frame, right and bottom edges do not.
    return FrameBox(annot, frame) && p.x() >= frame.left && p.x() < frame.right() && p.y() >= frame.top &&
           p.y() < frame.bottom();
}

int CQD_CallOutAnnotHandler::HitCalloutHandle(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    if (!view || !annot) return kNone;
    int grip = kNone;
    QPointF a, k, t;
    if (ReadLeader(annot, a, k, t)) {
        // The knee is tested after the anchor and wins where their squares overlap. The leader
        // line is tried only when neither is hit, and it returns at once: close to the attach
        // point it therefore wins over the frame's grips and body.
        if (GripSquare(ToDevice(view, a)).contains(point)) grip = kAnchor;
        if (GripSquare(ToDevice(view, k)).contains(point)) grip = kKnee;
        if (grip == kNone) {
            const QPointF p = view->DevicePointToPage(point.x(), point.y());
            const float tolerance = Tolerance(annot);
            if (IsPointNearSegment(a, k, p, tolerance) || IsPointNearSegment(k, t, p, tolerance)) return kLeader;
        }
    }
    XK::CFX_RectF box;
    if (!FrameBox(annot, box)) return grip;
    const QRect frame = view->PageRectToDevice(box);
    // Frame grips win over the anchor and the knee; the body only where
    // no grip is.
    for (int g = kFrameFirst; g <= kFrameLast; ++g)
        if (GripSquare(HandlePoint(frame, g - kFrameFirst + 1)).contains(point)) grip = g;
    if (grip == kNone && frame.contains(point)) grip = kBody;
    return grip;
}

// Opposite frame grips share a cursor. As DraggedLayout moves them, 5 is the top left corner and
// the numbers run down the left side: 6 left, 7 bottom left, 8 bottom, 9 bottom right, 10 right,
// 11 top right, 12 top.
int CQD_CallOutAnnotHandler::GripCursor(int grip) {
    switch (grip) {
        case kLeader:
        case kAnchor:
        case kBody: return 4;
        case kKnee:
        case 6:
        case 10: return 8;
        case 5:
        case 9: return 7;
        case 7:
        case 11: return 5;
        case 8:
        case 12: return 6;
        default: return 1;
    }
}

bool CQD_CallOutAnnotHandler::OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    m_grip = kNone;
    QPointF a, k, t;
    m_hasLeader = ReadLeader(annot, a, k, t);
    // For a callout that is not selected or is being edited the grip stays kNone, which
    // DraggedLayout refuses.
    if (view && annot && annot->IsSelected() && !IsBeingEdited(annot)) m_grip = HitCalloutHandle(view, annot, point);
    SetViewCursor(view, GripCursor(m_grip));
    return true;
}

// The leader line drags the whole callout (1). The other grips reshape it (2), and that includes
// the body, which shifts the frame while the anchor stays where it points.
int CQD_CallOutAnnotHandler::GetDragMode() {
    // Without its leader points a callout has no leader grip: its body
    // moves it whole.
    return m_grip == kLeader || (m_grip == kBody && !m_hasLeader) ? 1 : 2;
}

bool CQD_CallOutAnnotHandler::OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    if (!view || !annot) return false;
    m_startRect = m_dragRect = view->PageRectToDevice(annot->GetBoundary());
    // m_view marks a running gesture, and m_press is the point from which a body drag measures its
    // distance.
    m_view = view;
    m_press = point;
    return true;
}

void CQD_CallOutAnnotHandler::OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    if (!m_view || !view || !annot) return;
    // The annotation itself is not moved during the drag, so offset has to be the whole distance
    // from the press, not the step since the last call.
    m_dragRect = view->PageRectToDevice(annot->GetBoundary()).translated(offset);
    view->AddInkRect(m_dragRect);
    RepaintView(view);
}

// Starts from the stored layout on each call, not from the previous drag step, so rounding to
// pixels does not add up along a drag. False leaves out untouched.
bool CQD_CallOutAnnotHandler::DraggedLayout(IQD_PageView* view, IQD_Annot* annot, const QPoint& point,
                                            float arrowScale, float leaderScale, CalloutDeviceLayout& out) {
    if (m_grip < kAnchor || m_grip > kFrameLast) return false;
    QPointF a, k, t;
    XK::CFX_RectF box;
    if (!ReadLeader(annot, a, k, t) || !FrameBox(annot, box)) return false;
    const int quarter = PageQuarterTurns(view);
    const QPoint p = ClampIntoPage(view, point);
    QRect f = view->PageRectToDevice(box);
    QPoint anchor = ToDevice(view, a), knee = ToDevice(view, k), attach = ToDevice(view, t);
    int x1 = f.left(), y1 = f.top(), x2 = f.right(), y2 = f.bottom();
    switch (m_grip) {
        case kAnchor: anchor = p; break;
        case kKnee: {
            // DraggedKnee works in page millimetres, where its 1 mm gap has a meaning, so the
            // pointer goes to page units and the result comes back to pixels.
            const QPointF pointer = view->DevicePointToPage(p.x(), p.y());
            knee = ToDevice(view, DraggedKnee(k, box, pointer, quarter));
            break;
        }
        case kBody: {
            f.translate(p - m_press);
            // Pushed back inside the page after the shift, so a drag past the border stops the
            // frame there instead of cutting it.
            f = MoveRectInside(PageDeviceRect(view), f);
            x1 = f.left(), y1 = f.top(), x2 = f.right(), y2 = f.bottom();
            break;
        }
        default: break;
    }
    const int grip = m_grip;
    // Each moved edge is held against the opposite one, so the frame can neither flip nor shrink
    // below the minimum: with x2 = 200, a pointer at 190 leaves x1 at 165. A corner grip passes
    // one x test and one y test.
    if (grip == 5 || grip == 6 || grip == 7) x1 = std::min(p.x(), x2 - kMinFrameWidth);
    if (grip == 9 || grip == 10 || grip == 11) x2 = std::max(p.x(), x1 + kMinFrameWidth);
    if (grip == 5 || grip == 11 || grip == 12) y1 = std::min(p.y(), y2 - kMinFrameHeight);
    if (grip == 7 || grip == 8 || grip == 9) y2 = std::max(p.y(), y1 + kMinFrameHeight);
    f = QRect(QPoint(x1, y1), QPoint(x2, y2));
    // The knee keeps the attach point it leads to; every other change lays
    // the leader out again.
    if (grip != kKnee) PlaceCalloutLeader(view, leaderScale, anchor, f, knee, attach);
    out.anchor = anchor;
    out.knee = knee;
    out.attach = attach;
    out.frame = f;
    // The head lies along the line from knee to anchor, so it is computed last, once the knee is
    // settled.
    out.head = ComputeArrowHead(view, arrowScale, knee, anchor, out.p1, out.p2);
    return true;
}

void CQD_CallOutAnnotHandler::OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    if (!m_view || !view || !annot) return;
    float arrowScale = 1, leaderScale = 1;
    LeaderScales(annot, arrowScale, leaderScale);
    CalloutDeviceLayout layout;
    // A refused layout leaves the previous feedback as it is. An accepted one goes to m_drag and
    // the view only; the annotation is written in OnResizeEnd.
    if (!DraggedLayout(view, annot, point, arrowScale, leaderScale, layout)) return;
    m_drag = layout;
    m_dragRect = layout.frame;
    ShowCalloutFeedback(view, layout);
    RepaintView(view);
}

void CQD_CallOutAnnotHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    auto* callout = Graphic(annot);
    if (!m_view || !view || !callout) return;
    QPointF a, k, t;
    // Tested before BakeTransform, so a gesture that cannot be finished here leaves the annotation
    // unchanged. Clearing m_view ends the gesture.
    if (m_grip < kAnchor || m_grip > kFrameLast || !ReadLeader(annot, a, k, t) || !FirstPath(annot)) {
        m_view = nullptr;
        return;
    }
    // The scales are those of the callout as it is drawn; the transform is
    // then baked into the points, so the layout below is in plain page
    // units.
    float arrowScale = 1, leaderScale = 1;
    LeaderScales(annot, arrowScale, leaderScale);
    annot->BakeTransform();
    CalloutDeviceLayout layout;
    if (!DraggedLayout(view, annot, point, arrowScale, leaderScale, layout)) {
        m_view = nullptr;
        return;
    }
    // The order counts: the text is aligned to the frame just written, the appearance is updated
    // after both, and the working path is read back from the appearance's paths last.
    WriteCalloutLayout(annot, FirstPath(annot), CalloutLayoutToPage(view, layout));
    // The text objects go back into the new frame, clear of its stroke.
    AlignCalloutTextObjects(annot, PageQuarterTurns(view), annot->GetLineWidth() / 2.0f);
    annot->UpdateAppearance();
    callout->LoadWorkingPath();
    EndGesture(view);
}

void CQD_CallOutAnnotHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    if (!view || !annot || !painter || !annot->IsSelected() || IsBeingEdited(annot)) return;
    painter->save();
    const QColor color = SelectionFrameColor();
    painter->setPen(QPen(color));
    // Without a brush the frame's rectangle does not cover the text; the brush for the grips is
    // set further down.
    painter->setBrush(Qt::NoBrush);
    std::vector<QPoint> grips;
    QPointF a, k, t;
    if (ReadLeader(annot, a, k, t)) {
        const QPoint anchor = ToDevice(view, a), knee = ToDevice(view, k), attach = ToDevice(view, t);
        painter->drawLine(anchor, knee);
        painter->drawLine(knee, attach);
        grips.push_back(anchor);
        grips.push_back(knee);
    }
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    XK::CFX_RectF box;
    if (appearance && appearance->GetObjectCount() > 0 && FrameBox(annot, box)) {
        const QRect frame = view->PageRectToDevice(box);
        painter->drawRect(frame);
        for (const int code : {1, 8, 7, 6, 5, 4, 3, 2}) grips.push_back(HandlePoint(frame, code));
    }
    // The frame's grips are pushed after the anchor and the knee and so are painted over them,
    // just as they win in HitCalloutHandle.
    painter->setBrush(IsCurrent(annot) ? color : QColor(255, 255, 255));
    // drawRect with this pen paints one pixel more than the given size, so a size of 6 covers the
    // same 7 pixels as GripSquare.
    for (const QPoint& p : grips) painter->drawRect(QRect(p.x() - kGripHalf, p.y() - kGripHalf, 6, 6));
    painter->restore();
}
