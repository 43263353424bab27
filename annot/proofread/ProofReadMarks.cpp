/*
 * Turns the path objects of an annotation's appearance into page millimetres and back, and answers
 * hit tests, selection outlines and pop-up anchors from those points. LoadMarkPoints fills a path
 * that the caller keeps; the hit test, the device paths and the anchors take that path and convert
 * it through the page view at each call, so they hold no state. AppendMarkPath does the reverse,
 * storing a path relative to its object box, and MarkMade ends a creation. Functions with a view
 * parameter return an empty or neutral result for a null view or fall back to the annotation's
 * own.
 */
#include "annot/proofread/ProofReadMarks.h"

#include <algorithm>

#include <QPainterPathStroker>

#include "annot/AnnotDefaults.h"
#include "annot/CQD_BaseAnnot.h"
#include "annot/IQD_PopupMgr.h"
#include "annot/graphic/GraphicRoutines.h"
#include "app/IQD_App.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/pdfext/CFX_PathData.h"

namespace {

// Null for a null object as well as for another kind, so callers pass the result of GetObject or
// AddObject on unchecked; the kind test is what makes the static_cast valid.
XK::CPathObject* AsPath(XK::CGraphicObject* object) {
    return object && object->GetObjectKind() == XK::kObjectPath ? static_cast<XK::CPathObject*>(object) : nullptr;
}

bool IsIdentity(const XK::OfdMatrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
}

// The matrix comes before the offsets, because the Boundary origin is not scaled by the CTM. With
// a = 2, b = c = e = 0, box.x = 10 and ax = 5, a point at x = 2 becomes 2 x 2 = 4, then 4 + 15 =
// 19.
void AppendObjectPoints(XK::CPathObject* object, float ax, float ay, std::vector<XK::CPathPoint>& out) {
    XK::CPathData* data = object ? object->GetPathData() : nullptr;
    if (!data) return;
    const XK::OfdBox box = object->GetBoundary();
    const float ox = box.x + ax, oy = box.y + ay;
    const XK::OfdMatrix m = object->GetCTM();
    const bool transform = !IsIdentity(m);
    for (const XK::CPathPoint& p : data->GetPoints()) {
        XK::CPathPoint q = p;
        // The previous point in out is already in page millimetres, so a close copies it and skips
        // the matrix and the offsets, which would otherwise be applied twice.
        if (q.type == XK::kPathClose) {
            if (!out.empty()) {
                q.x = out.back().x;
                q.y = out.back().y;
            }
            out.push_back(q);
            continue;
        }
        if (transform) {
            q.x = m.a * p.x + m.c * p.y + m.e;
            q.y = m.b * p.x + m.d * p.y + m.f;
        }
        q.x += ox;
        q.y += oy;
        out.push_back(q);
    }
}

// Close records repeat a position and draw no point of their own, so they don't count; a null path
// counts 0, which lets callers skip a separate null test.
size_t DrawnPointCount(const XK::CPathData* path) {
    if (!path) return 0;
    size_t count = 0;
    for (const XK::CPathPoint& p : path->GetPoints()) count += p.type != XK::kPathClose;
    return count;
}

// The caller's view wins; otherwise the annotation must be a CQD_BaseAnnot to supply one, and the
// result can still be null.
IQD_PageView* ViewOf(IQD_PageView* view, IQD_Annot* annot) {
    if (view) return view;
    auto* base = dynamic_cast<CQD_BaseAnnot*>(annot);
    return base ? base->GetPageView() : nullptr;
}

// The Boundary's origin in device pixels: the anchor of a mark without
// points.
QPoint BoundaryOrigin(IQD_PageView* view, IQD_Annot* annot) {
    if (!view || !annot) return {};
    const XK::CFX_RectF b = annot->GetBoundary();
    const QPointF d = view->PagePointToDevice(b.left, b.top);
    return QPoint(static_cast<int>(d.x()), static_cast<int>(d.y()));
}

// The comparison is strict, so the first of several points with equal scores is kept. The score is
// taken in page millimetres, and only the winner is converted to device pixels.
template <typename Score>
QPoint BestPointAnchor(IQD_PageView* view, IQD_Annot* annot, const XK::CPathData* path, Score score) {
    view = ViewOf(view, annot);
    const XK::CPathPoint* best = nullptr;
    if (path) {
        for (const XK::CPathPoint& p : path->GetPoints()) {
            if (p.type == XK::kPathClose) continue;
            if (!best || score(p) > score(*best)) best = &p;
        }
    }
    if (!best || !view) return BoundaryOrigin(view, annot);
    const QPointF d = view->PagePointToDevice(best->x, best->y);
    return QPoint(static_cast<int>(d.x()), static_cast<int>(d.y()));
}

}  // namespace

void LoadProofReadStyle(IQD_App* app, const QString& subtype, AnnotToolStyle& style) {
    const AnnotToolStyle read = ReadAnnotToolStyle(app ? app->GetRegistryManager() : nullptr, subtype);
    style.LineWidth = read.LineWidth;
    style.Alpha = read.Alpha;
    style.LineColor = read.LineColor;
    style.Creator = read.Creator;
    style.Remark = read.Remark;
}

XK::CAnnot* CreateProofReadAnnot(IQD_App* app, IQD_PageView* view, const QString& subtype) {
    return CreatePathAnnot(app, view, subtype);
}

void LoadMarkPoints(IQD_Annot* annot, int objectIndex, XK::CPathData* out) {
    if (!out) return;
    // Emptied before the appearance is looked up, so a mark without one leaves no points from an
    // earlier load.
    out->Clear();
    XK::CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
    if (!appearance) return;
    const XK::CFX_RectF b = annot->GetBoundary();
    const bool shift = b.width > 0 && b.height > 0;
    const float ax = shift ? b.left : 0, ay = shift ? b.top : 0;
    std::vector<XK::CPathPoint> points;
    // Any negative index loads all path objects; an index past the end loads none and leaves out
    // empty.
    if (objectIndex >= 0) {
        if (objectIndex < appearance->GetObjectCount())
            AppendObjectPoints(AsPath(appearance->GetObject(objectIndex)), ax, ay, points);
    } else {
        for (int i = 0; i < appearance->GetObjectCount(); ++i)
            AppendObjectPoints(AsPath(appearance->GetObject(i)), ax, ay, points);
    }
    out->AppendPoints(points);
}

// The annotation's Boundary must be set before the call, since the object's Boundary is computed
// from it. The path belongs to this function from the start: it goes to the new object or is
// deleted on failure, so the caller must not free it.
XK::CPathObject* AppendMarkPath(IQD_Annot* annot, IQD_OFD_Document* document, XK::CPathData* path,
                                const XK::CFX_RectF& objectBox, const AnnotToolStyle& style) {
    auto* base = dynamic_cast<CQD_BaseAnnot*>(annot);
    XK::CPageBlockObject* appearance = base ? base->GetAppearance() : nullptr;
    if (base && !appearance) appearance = base->GetOrCreateAppearance();
    XK::CPathObject* object = appearance ? AsPath(appearance->AddObject(XK::kObjectPath, -1)) : nullptr;
    if (!object) {
        delete path;
        return nullptr;
    }
    SetStyleColor(object->CreateStrokeColor(XK::kColorPlain), document, style.Alpha, style.LineColor);
    object->SetLineWidth(style.LineWidth);
    object->SetFill(false);
    object->SetStroke(true);
    const XK::CFX_RectF a = annot->GetBoundary();
    // With objectBox.left = 30 and a sized annotation Boundary at left = 20, a point at x = 35 is
    // stored as 5 and the object's Boundary as 10; LoadMarkPoints adds 5 + 10 + 20 and gets 35
    // again.
    if (path) {
        path->Translate(-objectBox.left, -objectBox.top);
        object->SetPathData(path);
    }
    object->SetBoundary(XK::OfdBox{objectBox.left - a.left, objectBox.top - a.top, objectBox.width, objectBox.height});
    // An object exists only if base gave an appearance, so base is not null here.
    base->ForgetStyle();
    return object;
}

void MarkMade(IQD_App* app, IQD_PageView* view, IQD_Annot* annot, bool select, bool recordUndo) {
    // FinishCreation takes over the whole closing step here; the lines below serve only marks made
    // without an undo item.
    if (recordUndo) {
        FinishCreation(app, view, annot, select);
        return;
    }
    IQD_OFD_Document* document = OfdDocumentOf(view);
    if (!document || !annot) return;
    if (select) {
        document->AddSelectedAnnot(annot);
        document->SetCurrentAnnot(annot);
    }
    document->SetModified(true);
    document->UpdateView(true);
}

QPainterPath MarkDevicePath(IQD_PageView* view, const XK::CPathData* path) {
    QPainterPath out;
    if (!view || !path) return out;
    bool open = false;
    for (const XK::CPathPoint& p : path->GetPoints()) {
        if (p.type == XK::kPathClose) {
            // A close without an open figure is ignored, and clearing the flag makes a line record
            // that follows start a new figure at its own point.
            if (open) out.closeSubpath();
            open = false;
            continue;
        }
        if (p.type != XK::kPathMoveTo && p.type != XK::kPathLineTo) continue;
        const QPointF d = view->PagePointToDevice(p.x, p.y);
        if (p.type == XK::kPathMoveTo || !open)
            out.moveTo(d);
        else
            out.lineTo(d);
        open = true;
    }
    return out;
}

QPainterPath MarkStrokePath(IQD_PageView* view, const XK::CPathData* path) {
    QPainterPath out;
    if (!view || !path) return out;
    XK::CFX_PathData device;
    PathDataToDevicePath(path, &device, view);
    const std::vector<XK::CFX_PathData::Point>& points = device.GetPoints();
    for (size_t i = 0; i < points.size(); ++i) {
        const XK::CFX_PathData::Point& p = points[i];
        switch (p.Type()) {
            case XK::CFX_PathData::kMoveTo:
                out.moveTo(p.x, p.y);
                break;
            case XK::CFX_PathData::kBezierTo:
                // Three Bézier points make one curve; a short run at the end
                // is drawn as lines.
                if (i + 2 < points.size() && points[i + 1].Type() == XK::CFX_PathData::kBezierTo &&
                    points[i + 2].Type() == XK::CFX_PathData::kBezierTo) {
                    out.cubicTo(p.x, p.y, points[i + 1].x, points[i + 1].y, points[i + 2].x, points[i + 2].y);
                    // Together with the loop's ++i this passes all three points. The continue
                    // skips the close test after the switch, so the closing flag is read here,
                    // from the curve's last point.
                    i += 2;
                    if (points[i].ClosesFigure()) out.closeSubpath();
                    continue;
                }
                out.lineTo(p.x, p.y);
                break;
            default:
                // A path that begins with a line record starts at that point; QPainterPath would
                // otherwise draw a line from (0, 0).
                if (out.elementCount() == 0)
                    out.moveTo(p.x, p.y);
                else
                    out.lineTo(p.x, p.y);
                break;
        }
        if (p.ClosesFigure()) out.closeSubpath();
    }
    return out;
}

bool StrokeTouchesSquare(const QPainterPath& devicePath, qreal width, const QPointF& point) {
    if (devicePath.isEmpty() || width <= 0) return false;
    // Most marks of a page lie far from the pointer: their box, grown by
    // the stroke and the square, tells without stroking.
    const qreal reach = width / 2 + 3;
    // The control point box encloses curves too, and the 3 in reach exceeds the 2.5 pixel half
    // side of the square.
    if (!devicePath.controlPointRect().adjusted(-reach, -reach, reach, reach).contains(point)) return false;
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    // Flat caps end the stroke at the path's end points, so an open end gains no length.
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    const QPainterPath stroke = stroker.createStroke(devicePath);
    return stroke.intersects(QRectF(point.x() - 2.5, point.y() - 2.5, 5, 5));
}

bool StrokeHitTest(IQD_PageView* view, float lineWidth, const QPoint& point, const XK::CPathData* first,
                   const XK::CPathData* second) {
    if (!view) return false;
    // At zoom 2 with a line width of 0.3, the width is 2 x 1.3 x 1 = 2.6 pixels and reach is 1 + 4
    // = 5. The added 4 covers the fraction lost to truncation and the 2.5 pixel half square.
    const qreal width = view->GetZoom() * 1.3 * std::max(1.0f, lineWidth);
    const int reach = static_cast<int>(width / 2) + 4;
    for (const XK::CPathData* path : {first, second}) {
        // A null second path leaves here too, as its count is 0.
        if (DrawnPointCount(path) < 2) continue;
        // The point box of the path, grown by the stroke and the square,
        // rejects the marks far from the point before any stroking.
        if (!MarkDeviceRect(view, path).adjusted(-reach, -reach, reach, reach).contains(point)) continue;
        if (StrokeTouchesSquare(MarkStrokePath(view, path), width, QPointF(point))) return true;
    }
    return false;
}

QRect MarkDeviceRect(IQD_PageView* view, const XK::CPathData* path) {
    if (!view || DrawnPointCount(path) == 0) return QRect(QPoint(0, 0), QPoint(-1, -1));
    XK::CFX_RectF box;
    PathPointsBounds(box, path);
    return view->PageRectToDevice(box);
}

QPoint CornerPopupAnchor(IQD_PageView* view, IQD_Annot* annot, const XK::CPathData* path) {
    // As y grows downwards, a smaller y scores higher: (10, 2) gives 8 and beats (10, 5) with 5.
    return BestPointAnchor(view, annot, path, [](const XK::CPathPoint& p) { return p.x - p.y; });
}

QPoint OutlinePopupAnchor(IQD_PageView* view, IQD_Annot* annot, const XK::CPathData* path) {
    // Points (10, 2) and (4, 8) both score 12, so whichever comes first in the path is the anchor.
    return BestPointAnchor(view, annot, path, [](const XK::CPathPoint& p) { return p.x + p.y; });
}

QPoint BoxPopupAnchor(IQD_PageView* view, IQD_Annot* annot, const XK::CPathData* path) {
    view = ViewOf(view, annot);
    if (DrawnPointCount(path) == 0) return BoundaryOrigin(view, annot);
    const QRect r = MarkDeviceRect(view, path);
    // QRect's right and bottom are the last pixels inside the rectangle. With points but no view,
    // the empty rectangle gives (-1, -1).
    return QPoint(r.right(), r.bottom());
}

bool ToggleMarkPopup(IQD_App* app, IQD_PageView* view, IQD_Annot* annot) {
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    IQD_PopupMgr* popups = provider ? provider->GetPopupMgr() : nullptr;
    if (!annot || !popups) return true;
    view = ViewOf(view, annot);
    // The pop-up manager is asked by document and annotation together, so the view serves only to
    // find the document.
    IQD_Base_Document* document = view ? view->GetDocument() : nullptr;
    if (popups->IsPopupVisible(document, annot))
        popups->HidePopup(document, annot);
    else
        popups->ShowPopup(document, annot);
    return true;
}
