// The handler of callouts ("CalloutAnnotHandler", subtype "CallOut"; the
// stored layout is CalloutGeometry.h's). It takes the pointer while the
// callout tool ("CalloutBox") or "Hand" is current. A callout is hit on its
// leader (within half its line width, at least 1 mm) or inside its text
// frame, and while selected also on its grips' squares. Selected, it shows
// its leader and frame with twelve grips:
//
//   1 the leader line: moves the whole callout (through the manager)
//   2 the anchor    3 the knee    4 the frame's body (moves the frame alone)
//   5-12 the frame's corners and edge middles, from the top-left corner
//        down the left side, along the bottom, up the right side and back
//        along the top
//
// Dragging a grip previews the new layout in the page view's feedback path;
// the release writes it: leader laid out again (the knee keeps its distance
// from the frame, the arrow head its size), Boundary and Vertices, the path
// made anew and the text objects put back into the frame. The frame keeps
// at least 35 x 8 device pixels; the knee moves along one page axis and
// stays 1 mm outside the frame. A callout whose Vertices do not hold the
// three leader points is hit only inside its frame and has no leader
// grips: its body moves the whole callout, its frame grips do nothing.
// While the callout tool edits a callout in place it has neither frame nor
// grips. The manager pushes the undo items. GUI thread only; owned by the
// manager.
#pragma once

#include <QPoint>
#include <QRect>

#include "annot/graphic/CQD_GraphicAnnotHandlerBase.h"
#include "annot/special/textbox/CalloutRecord.h"

class CQD_CallOutAnnotHandler : public CQD_GraphicAnnotHandlerBase {
public:
    enum Grip {
        kNone = 0,
        kLeader = 1,
        kAnchor = 2,
        kKnee = 3,
        kBody = 4,
        kFrameFirst = 5,
        kFrameLast = 12,
    };

    explicit CQD_CallOutAnnotHandler(IQD_App* app);

    void GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) override;
    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) override;
    bool IsEnabled(int kind) override;
    int GetDragMode() override;
    void OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    void OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView*, IQD_Annot*, const QPoint&) override { return false; }
    bool OnRButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) override { return false; }

    // The grip under the device point (Grip), whether or not the callout
    // is selected.
    int HitCalloutHandle(IQD_PageView* view, IQD_Annot* annot, const QPoint& point);
    // Whether the page point lies within tolerance of the segment (page
    // millimetres), whichever of its ends is higher or further left.
    static bool IsPointNearSegment(const QPointF& a, const QPointF& b, const QPointF& point, float tolerance);
    // The cursor code (CreateCursorByType) of a grip.
    static int GripCursor(int grip);

    int CurrentGrip() const { return m_grip; }
    // The layout of the drag under way, as last previewed.
    const CalloutDeviceLayout& DragLayout() const { return m_drag; }

protected:
    CQD_Graphic_BaseAnnot* MakeObject(XK::CAnnot* annot, IQD_PageView* view) override;

private:
    bool IsBeingEdited(IQD_Annot* annot);
    // The layout the current grip makes of the callout with the pointer at
    // point, the leader laid out at the scales given; false when the grip
    // changes nothing.
    bool DraggedLayout(IQD_PageView* view, IQD_Annot* annot, const QPoint& point, float arrowScale,
                       float leaderScale, CalloutDeviceLayout& out);

    int m_grip = kNone;
    // Whether the hovered callout holds its three leader points.
    bool m_hasLeader = false;
    QRect m_startRect{QPoint(0, 0), QPoint(-1, -1)};
    QRect m_dragRect{QPoint(0, 0), QPoint(-1, -1)};
    QPoint m_press;
    CalloutDeviceLayout m_drag;
};
