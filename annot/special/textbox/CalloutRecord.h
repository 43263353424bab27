// Writing a callout's leader and frame into its annotation: what the callout
// tool does for a new callout and the callout handler after a resize. The
// layout is computed in device pixels (CalloutGeometry.h); here it is mapped
// to the page and stored as Boundary, Vertices and the first path object's
// data, in the layout CalloutGeometry.h describes. GUI thread only.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>

#include "ofd/pdfext/CFX_RectF.h"

class IQD_OFD_Document;
class IQD_Annot;
class IQD_PageView;
struct AnnotToolStyle;

namespace XK {
class CPathObject;
}

// A callout laid out in device pixels: anchor, knee, attach point, text
// frame and, when the leader has a direction, the arrow head's barb ends.
struct CalloutDeviceLayout {
    QPoint anchor;
    QPoint knee;
    QPoint attach;
    QRect frame;
    bool head = false;
    QPointF p1;
    QPointF p2;
};

// The same on the page, in millimetres. boundary is the annotation's
// Boundary: the box spanning anchor, knee and frame grown by 3 mm.
struct CalloutPageLayout {
    QPointF anchor;
    QPointF knee;
    QPointF attach;
    QPointF p1;
    QPointF p2;
    bool head = false;
    XK::CFX_RectF frame;
    XK::CFX_RectF boundary;
};

// The page view's mapping of the device layout. The spanned box is the
// anchor's union with the frame (UnionPointRect), widened to a knee that
// lies outside it: the renderer clips an annotation to its Boundary, so a
// knee dragged away from the frame must stay inside.
CalloutPageLayout CalloutLayoutToPage(IQD_PageView* view, const CalloutDeviceLayout& layout);

// The Boundary and the Vertices of the layout written into the annotation,
// and, with path, that object's Boundary (0, 0, width, height) and its
// path data made anew relative to the Boundary's origin.
void WriteCalloutLayout(IQD_Annot* annot, XK::CPathObject* path, const CalloutPageLayout& layout);

// The appearance of a new callout (made when missing): the layout as above,
// its path object in the style (stroke, fill with bFillColor, cap, width,
// join, dash of LineStyle), then one empty text object inside the frame
// inset by half the line width: font "宋体", size 5, black fill.
void BuildNewCallout(IQD_Annot* annot, IQD_OFD_Document* document, const CalloutPageLayout& layout,
                     const AnnotToolStyle& style);

// Feeds the layout into the page view's feedback path: the frame as a
// rectangle, then leader and arrow head as outline points (anchor, knee,
// attach; p1, anchor, p2, anchor).
void ShowCalloutFeedback(IQD_PageView* view, const CalloutDeviceLayout& layout);
