// Callouts: text boxes with a leader, stored as OFD annotations of type Path
// and Subtype "CallOut". Their first appearance object is one path object
// holding, relative to the Boundary's origin, the arrow head M(p1) L(anchor)
// L(p2), the leader M(anchor) L(knee) L(attach) and the text frame
// M L L L C, so the frame starts at point index 6; text objects follow. The
// Vertices text keeps anchor, knee and attach point as "%f %f " each.
//
// The layout of a new callout and of its leader runs in integer device
// pixels; sizes in millimetres reach it through the page's mapping
// (CalloutMetrics: the page's device rectangle, its rotation in quarter
// turns and PageRectToDevice), so that every function here works without a
// widget. The readers take the stored annotation. GUI thread only where an
// annotation is involved; the rest is plain arithmetic.
#pragma once

#include <functional>
#include <string>

#include <QPoint>
#include <QPointF>
#include <QRect>

#include "ofd/pdfext/CFX_RectF.h"

class IQD_Annot;
class IQD_PageView;

namespace XK {
class CPathData;
}

// What the layout needs of a page view.
struct CalloutMetrics {
    // The page's rectangle in device pixels (floats x, y, width, height).
    XK::CFX_RectF pageRect;
    // The page's Rotate / 90, in 0..3.
    int quarter = 0;
    // A page box (millimetres) to its integer device rectangle.
    std::function<QRect(const XK::CFX_RectF&)> pageRectToDevice;
};

// The metrics of an OFD page view.
CalloutMetrics CalloutMetricsOf(IQD_PageView* view);

// The rectangle spanning the point and the rectangle (x1, y1, x2, y2):
// (min(x1, P.x), min(y1, P.y), max(x2, P.x) - 1, max(y2, P.y) - 1).
QRect UnionPointRect(const QPoint& point, const QRect& rect);

// A new callout from anchor to end point: the anchor clamped into the page
// shrunk by one pixel, a frame of 35 x 8 mm (8 x 35 on a page turned a
// quarter) centred vertically on the end point with its left edge there,
// moved inside the page, and the leader placed at scale 1. The anchor is
// clamped in place.
void LayoutCallout(const CalloutMetrics& metrics, QPoint& anchor, const QPoint& end, QPoint& knee, QPoint& attach,
                   QRect& frame);
void LayoutCallout(IQD_PageView* view, QPoint& anchor, const QPoint& end, QPoint& knee, QPoint& attach, QRect& frame);

// Knee and attach point of a leader from anchor to the frame, d = 3·s mm in
// pixels: left of the frame (knee d left of the left edge's middle), right,
// above (d over the top edge's middle), below; an anchor inside or nearer
// than d goes left or right by the frame's middle.
void PlaceCalloutLeader(const CalloutMetrics& metrics, float scale, const QPoint& anchor, const QRect& frame,
                        QPoint& knee, QPoint& attach);
void PlaceCalloutLeader(IQD_PageView* view, float scale, const QPoint& anchor, const QRect& frame, QPoint& knee,
                        QPoint& attach);

// The barb ends of the arrow head at the anchor, 2 × (3·s mm in pixels + s)
// long, 18 degrees either side of the leader towards the knee. False, the
// barbs left alone, when the knee lies on the anchor: such a leader has no
// direction, so its head is left out until it has length.
bool ComputeArrowHead(const CalloutMetrics& metrics, float scale, const QPoint& knee, const QPoint& anchor,
                      QPointF& p1, QPointF& p2);
bool ComputeArrowHead(IQD_PageView* view, float scale, const QPoint& knee, const QPoint& anchor, QPointF& p1,
                      QPointF& p2);

// The three leader points of a Vertices text: split at every blank (empty
// parts kept), taken only at exactly seven parts, six of them numbers and
// the last empty; false, the points left as given, otherwise.
bool ParseCalloutVertices(const std::wstring& text, QPointF& anchor, QPointF& knee, QPointF& attach);
// "%f %f " for each of the three points, without the locale.
std::wstring CalloutVerticesText(const QPointF& anchor, const QPointF& knee, const QPointF& attach);

// The leader points of a callout in page millimetres; out as given when its
// Vertices do not hold three points.
void GetCalloutAnchor(IQD_Annot* annot, QPointF& out);
void GetCalloutKnee(IQD_Annot* annot, QPointF& out);
void GetCalloutAttachPoint(IQD_Annot* annot, QPointF& out);
// |attach.x - knee.x| / 3: about 1 for a leader laid out at scale 1.
float GetCalloutLeaderScale(IQD_Annot* annot);
// The length of the first barb (the first two path points) / 6.4764504; 1
// without a path of two points.
float GetCalloutArrowScale(IQD_Annot* annot);
// The text frame in page millimetres: the box of the first path object's
// points from index 6 (closes skipped; the last point for a shorter path),
// through the object's CTM, moved by the Boundary origin. out as given
// when the first object is no path.
void GetCalloutTextRect(IQD_Annot* annot, XK::CFX_RectF& out);
// After a text edit on a page turned q quarters: the text objects lined up
// in the text frame from the corner where reading starts, each keeping its
// size and its offset across the lines from the first. With inset, the
// frame is first shrunk by it on every side (half the line width, so that
// the text stays clear of the frame's stroke).
void AlignCalloutTextObjects(IQD_Annot* annot, int quarter, float inset = 0.0f);

// Appends the callout's path in page millimetres: head p1-anchor-p2,
// leader anchor-knee-attach, closed frame. Without barbs (null) the head's
// three points all lie on the anchor, so the frame still starts at index 6
// and nothing shows of the head.
void AppendCalloutPath(XK::CPathData* path, const QPointF* p1, const QPointF* p2, const QPointF& anchor,
                       const QPointF& knee, const QPointF& attach, const XK::CFX_RectF& frame);
