// What every proof-reading mark shares: its style from the settings group
// "Annot" (LineWidth 0.3, Alpha 255, LineColor 255 red, Creator and Remark
// empty), its record (a Path annotation made by CreatePathAnnot), the
// loading of its outline from the appearance into page millimetres, the
// path objects of its appearance, the step after a mark was made (one undo
// item, the document modified), the stroke hit test, the device rectangle,
// the pop-up anchors and the double click that shows or hides its pop-up.
//
// Marks come from files: an appearance without path objects or a path with
// fewer than two points is never hit, and nothing reads past a point list.
// Page boxes are XK::CFX_RectF in millimetres; device rectangles QRect with
// inclusive right and bottom. GUI thread only.
#pragma once

#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include "annot/AnnotToolStyle.h"
#include "ofd/pdfext/CFX_RectF.h"

class IQD_Annot;
class IQD_App;
class IQD_OFD_Document;
class IQD_PageView;

namespace XK {
class CAnnot;
class CPathData;
class CPathObject;
}  // namespace XK

// The colour of every selection outline and handle of the marks.
inline constexpr int kMarkSelectionRgb[3] = {120, 160, 185};

// LineWidth (float), Alpha and LineColor (integers), Creator and Remark of
// subtype's keys in the group "Annot"; a missing key gives its default, a
// value that does not convert the conversion's zero. The other fields of
// style stay as they are.
void LoadProofReadStyle(IQD_App* app, const QString& subtype, AnnotToolStyle& style);

// A new Path annotation of the subtype on the page view's page.
XK::CAnnot* CreateProofReadAnnot(IQD_App* app, IQD_PageView* view, const QString& subtype);

// The points of the appearance's path objects in page millimetres, into
// out (emptied first): object objectIndex alone (it must be a path
// object), or every path object in order for -1. Each point goes through
// its object's CTM (when not the identity) and is moved by the object's
// Boundary origin, and by the annotation Boundary's origin when that
// Boundary has a width and a height; a close record keeps the coordinates
// of the point before it.
void LoadMarkPoints(IQD_Annot* annot, int objectIndex, XK::CPathData* out);

// Appends a path object to the annotation's appearance (made when missing):
// stroked, not filled, the style's line width and its colour (LineColor in
// the document's RGB space, Alpha clamped to 0-255), the path taken
// (page millimetres) and moved to the object box's origin; its Boundary is
// the object box relative to the annotation's Boundary. Null (the path
// freed) when the appearance takes no object.
XK::CPathObject* AppendMarkPath(IQD_Annot* annot, IQD_OFD_Document* document, XK::CPathData* path,
                                const XK::CFX_RectF& objectBox, const AnnotToolStyle& style);

// After a mark was made on the view's page: one undo item of kind 0 (none
// without recordUndo: the transfer pair keeps none), the mark selected and
// current when select, the document modified (every mark, so that the close
// prompt never drops one), the views updated.
void MarkMade(IQD_App* app, IQD_PageView* view, IQD_Annot* annot, bool select, bool recordUndo = true);

// The path in device pixels of the view for the selection outlines: move,
// line and close records; other records are skipped.
QPainterPath MarkDevicePath(IQD_PageView* view, const XK::CPathData* path);
// The path in device pixels as the hit test strokes it: moves, lines and
// Béziers, a close record closing its subpath (PathDataToDevicePath).
QPainterPath MarkStrokePath(IQD_PageView* view, const XK::CPathData* path);

// Whether a stroke of the width over the device path touches the 5 x 5
// pixel square centred on the point.
bool StrokeTouchesSquare(const QPainterPath& devicePath, qreal width, const QPointF& point);
// The marks' hit test: the paths (second may be null) stroked at zoom x 1.3
// x max(1, line width) pixels touch the 5 x 5 square around the point. A
// path of fewer than two points is left out.
bool StrokeHitTest(IQD_PageView* view, float lineWidth, const QPoint& point, const XK::CPathData* first,
                   const XK::CPathData* second = nullptr);

// The device rectangle of the path's point box (PathPointsBounds,
// PageRectToDevice); empty (0, 0, -1, -1) for an empty path or no view.
QRect MarkDeviceRect(IQD_PageView* view, const XK::CPathData* path);

// The pop-up anchors in device pixels, truncated: the first point (closes
// skipped) with the largest x - y (the upper right, CornerPopupAnchor) or
// x + y (the lower right, OutlinePopupAnchor), or the lower right corner of
// MarkDeviceRect (BoxPopupAnchor). A mark without points anchors at its
// Boundary's origin.
QPoint CornerPopupAnchor(IQD_PageView* view, IQD_Annot* annot, const XK::CPathData* path);
QPoint OutlinePopupAnchor(IQD_PageView* view, IQD_Annot* annot, const XK::CPathData* path);
QPoint BoxPopupAnchor(IQD_PageView* view, IQD_Annot* annot, const XK::CPathData* path);

// The double click of every mark: hides the annotation's pop-up when it is
// visible, else shows it; handled in every case (nothing without a pop-up
// manager or annotation).
bool ToggleMarkPopup(IQD_App* app, IQD_PageView* view, IQD_Annot* annot);
