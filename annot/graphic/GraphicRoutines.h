// What the drawing tools and handlers share: the tool style from the
// settings, the new Path annotation and its appearance, the selection frame
// (AnnotBoxHandles' DrawSelectionFrame, with its ellipse form), the boxes
// of paths, path objects and page blocks, the conversion of a path to a
// device path, and the pieces of the creation sequence every tool runs:
// the page test and clamp, the permission test, the preview pen, the undo
// item with the selection, and the rubber cloud.
//
// Page boxes are XK::CFX_RectF (x, y, width, height) in millimetres; device
// rectangles QRect with inclusive right and bottom. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include "annot/AnnotBoxHandles.h"
#include "annot/AnnotToolStyle.h"
#include "ofd/package/NumberText.h"
#include "ofd/pdfext/CFX_RectF.h"

class CQD_BaseAnnot;
class IQD_Annot;
class IQD_App;
class IQD_OFD_Provider;
class IQD_PageView;
class QByteArray;
class IQD_OFD_Document;

namespace XK {
class CAnnot;
class CColor;
class CFX_PathData;
class CImageObject;
class CPageBlockObject;
class CPathData;
class CPathObject;
}  // namespace XK

// ---- style and creation ---------------------------------------------------------------------

// Reads subtype's keys of the settings group "Annot" into style: LineWidth
// (0.3), Alpha, LineColor and FillColor (255), fill on while "bFillColor"
// exists, LineStyle (0); Creator and Remark only where their keys exist;
// Join and Cap stay as the caller's record holds them.
void LoadAnnotToolStyle(IQD_App* app, const QString& subtype, AnnotToolStyle& style);

// A new Path annotation at the end of the page view's page list (the lists
// made when missing) with Creator the user's name, LastModDate now, the
// subtype and ReadOnly off; null when the page has no list to hold it.
XK::CAnnot* CreatePathAnnot(IQD_App* app, IQD_PageView* view, const QString& subtype);

// A new annotation's Creator, Remark, Boundary (the path's point box grown
// by 4) and appearance path object: stroke (and with bFillColor fill)
// colour in the document's RGB colour space, cap and join (not for
// "Ellipse"), line width, dash; the path (page millimetres) moved to the
// Boundary's origin, closed when close. An empty box, nothing changed,
// without annotation or path.
XK::CFX_RectF BuildPathAppearance(IQD_App* app, IQD_Annot* annot, const XK::CPathData* path, AnnotToolStyle style,
                                  bool close);

// The rectangle of box (page millimetres) as the annotation's appearance:
// the Boundary 3 mm around it, one closed path object 3 mm inside the
// Boundary in the style's colours, fill, cap, join and line width. The path
// object, or null when the appearance takes none; the dash is the caller's.
XK::CPathObject* BuildRectAppearance(CQD_BaseAnnot* annot, IQD_OFD_Document* document, const XK::CFX_RectF& box,
                                     const AnnotToolStyle& style);

// A plain colour of the document's RGB colour space, alpha and the red,
// green and blue bytes of an 0x00BBGGRR colour.
void SetStyleColor(XK::CColor* color, IQD_OFD_Document* document, int alpha, int bgr);

// ---- pictures -------------------------------------------------------------------------------

// The CTM of an image object over a box of w × h millimetres on a page
// turned quarter times 90 degrees (reduced to 0-3): the picture scaled to
// the box and turned back against the page's rotation, so that it stands
// upright on screen, with exact zeros:
//   0 (w, 0, 0, h, 0, 0)      1 (0, -h, w, 0, 0, h)
//   2 (-w, 0, 0, -h, w, h)    3 (0, h, -w, 0, w, 0)
XK::OfdMatrix UprightImageMatrix(float w, float h, int quarter);
// The Rotate of the page view's OFD page in quarter turns, 0-3 (a negative
// remainder taken up by 4); 0 without a page.
int PageQuarterTurns(IQD_PageView* view);
// The one resize of an image annotation (a stamp, a soft-pen picture) to a
// device rectangle of the view: its Boundary, the box and upright matrix
// of its first object (a stamp written elsewhere may carry no picture: only
// its box changes), its appearance, then the view's own document updated.
// False, nothing changed, for a box of 2 mm or less either way.
bool ResizeImageAnnot(IQD_PageView* view, IQD_Annot* annot, const QRect& deviceRect);
// A new multimedia resource of the document (Type "Image", its file
// "Image_<n>.<extension>" from a copy of the bytes in memory); its ID, or 0
// (nothing left) when a step fails.
uint32_t AddPictureResource(IQD_OFD_Document* document, const QByteArray& bytes, const std::wstring& extension);
// Appends to the annotation's appearance (made when missing) an image
// object showing the picture bytes: a new multimedia resource of the
// document (Type "Image", its file "Image_<n>.<extension>" from a copy of
// the bytes in memory), Boundary (0, 0) and the annotation Boundary's
// size, the matrix and the alpha. Null, and no resource left, when a step
// fails.
XK::CImageObject* AddPictureObject(IQD_Annot* annot, const QByteArray& bytes, const std::wstring& extension,
                                   const XK::OfdMatrix& ctm, int alpha);
// A new annotation that could not be finished: out of its page, its object
// released, no undo step.
void DiscardNewAnnot(IQD_App* app, IQD_PageView* view, IQD_Annot* annot);
// A message through the annotation module's message seam (an information
// box), or the message box without the module.
void ShowAnnotMessage(IQD_App* app, const QString& text);
// The application's OFD provider; null without one.
IQD_OFD_Provider* OfdProviderOf(IQD_App* app);

// ---- boxes ------------------------------------------------------------------------------------

// The box of the path's points (closes left out) grown by 4 on every side;
// (-4, -4, 8, 8) for an empty or missing path.
void InflatedPathBounds(XK::CFX_RectF& out, const XK::CPathData* path);
// The box of the path's points (closes left out), zero extents raised to 1;
// zeros for a missing path, the path's own bounds for an empty one.
void PathPointsBounds(XK::CFX_RectF& out, const XK::CPathData* path);
// A path object's box in its container: its points' box moved by its
// Boundary origin, through its CTM; its Boundary without points.
void PathObjectBox(XK::CFX_RectF& out, XK::CPathObject* object);
// The union of the boxes of a block's path objects and nested blocks.
void PageBlockBox(XK::CFX_RectF& out, XK::CPageBlockObject* block);
// The device rectangle of the annotation's appearance box grown by 4.
void AppearanceDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot);
// The device rectangle of a page box (PageRectToDevice).
QRect PageBoxToDevice(IQD_PageView* view, const XK::CFX_RectF& box);
// The box grown by d on every side.
XK::CFX_RectF GrowBox(const XK::CFX_RectF& box, float d);
bool BoxContains(const XK::CFX_RectF& box, const QPointF& point);

// The path's points mapped to device pixels: moves, lines and Bézier
// points; a close record sets the close flag on the point before it.
void PathDataToDevicePath(const XK::CPathData* path, XK::CFX_PathData* device, IQD_PageView* view);

// ---- the tools' shared steps ------------------------------------------------------------------

// The page's device rectangle holds the point (x <= px < x + w, floats).
bool IsInPageRect(IQD_PageView* view, const QPoint& point);
// The page's integer device rectangle: left = int(x), top = int(y),
// right = left + int(w) - 1, bottom = top + int(h) - 1.
QRect PageDeviceRect(IQD_PageView* view);
// The point clamped into PageDeviceRect.
QPoint ClampIntoPage(IQD_PageView* view, const QPoint& point);
// The page view's document allows annotating (32) and editing (8): tools
// stay current across documents, so each press asks again.
bool CanDrawOn(IQD_PageView* view);
// The OFD document of the page view, and the application's active document
// when it is an OFD one; null otherwise. Any page view or application that
// hands out an IQD_OFD_Document serves, a test's fake as well.
IQD_OFD_Document* OfdDocumentOf(IQD_PageView* view);
IQD_OFD_Document* ActiveOfdDocument(IQD_App* app);
// The active document's text selection and annotation selection cleared,
// the text first unless annotFirst.
void ClearSelectionsForTool(IQD_App* app, bool annotFirst = false);
void ClearAnnotSelection(IQD_App* app);

// The width of the preview pen in device pixels before truncation:
// LineWidth in points × zoom × logical DPI / 72.
float PreviewPenWidth(IQD_App* app, IQD_PageView* view, const AnnotToolStyle& style);
// The pen of every rubber band: that width truncated (0 is Qt's cosmetic
// pixel), LineColor with Alpha, the dash of LineStyle in pen widths.
QPen PreviewPen(IQD_App* app, IQD_PageView* view, const AnnotToolStyle& style);

// After a creation: an undo item of kind 0, the annotation selected and
// current (unless select is off), the document modified, the views
// updated.
void FinishCreation(IQD_App* app, IQD_PageView* view, IQD_Annot* annot, bool select = true);
// The cursor code (CreateCursorByType) on the page view's widget.
void SetViewCursor(IQD_PageView* view, int code);
void RepaintView(IQD_PageView* view);

// ---- clouds -----------------------------------------------------------------------------------

// The device points in page millimetres, their cloud outline appended.
void AppendCloudPathFromDevicePoints(XK::CFX_RectF& out, IQD_PageView* view, std::vector<QPoint> points,
                                     XK::CPathData* path);
// The rubber cloud of device vertices: one arc per sample, in device
// pixels when toDevice, else page millimetres. Logs its input under
// "OFD_General".
std::vector<std::vector<QPointF>> ComputeCloudArcs(const std::vector<QPoint>& vertices, IQD_PageView* view,
                                                   bool toDevice);
