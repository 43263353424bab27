/*
 * Keeps an annotation's shape twice: as path records in its appearance, relative to its Boundary,
 * and as a working path in page coordinates that edits change. GetWorkingPath creates the working
 * path on first use and fills it through the virtual LoadWorkingPath; UpdateAppearance or
 * ApplyOutlinePath carries an edit back. Both directions use the Boundary's origin, so the
 * Boundary has to be final before records are written, and after a Translate the working path is
 * stale until it is loaded again. The classes differ in what they load: path records, vertices
 * text or the corners of a box.
 */
#include "annot/graphic/CQD_Graphic_BaseAnnot.h"

#include "annot/graphic/DrawingGeometry.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

namespace {

// Distance of a cubic Bézier's control points from its ends, as a fraction of the radius, at which
// the curve approximates a quarter circle.
constexpr float kKappa = 0.5522848f;

XK::CPathObject* AsPath(XK::CGraphicObject* object) {
    return object && object->GetObjectKind() == XK::kObjectPath ? static_cast<XK::CPathObject*>(object) : nullptr;
}

bool IsIdentity(const XK::CFX_Matrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
}

// Maps a record and keeps its type. The matrix {2, 0, 0, 2, 5, 0} takes (1, 3) to (7, 6).
XK::CPathPoint Mapped(const XK::CPathPoint& p, const XK::CFX_Matrix& m) {
    if (IsIdentity(m)) return p;
    return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f, p.type};
}

XK::CFX_Matrix ToMatrix(const XK::OfdMatrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

// Replaces a path's records in one change.
void ReplacePoints(XK::CPathData* data, const std::vector<XK::CPathPoint>& points) {
    // The old records go before the new ones are read, so points must not be a reference to this
    // path's own list.
    data->Clear();
    data->AppendPoints(points);
}

}  // namespace

CQD_Graphic_BaseAnnot::CQD_Graphic_BaseAnnot(XK::CAnnot* annot, IQD_PageView* view) : CQD_BaseAnnot(annot, view) {}

CQD_Graphic_BaseAnnot::~CQD_Graphic_BaseAnnot() = default;

// Looks at object 0 alone: when that is not a path the result is null, even if a path follows. The
// colour and line width getters search further.
XK::CPathObject* CQD_Graphic_BaseAnnot::FirstPathObject() {
    XK::CPageBlockObject* appearance = GetAppearance();
    return appearance && appearance->GetObjectCount() > 0 ? AsPath(appearance->GetObject(0)) : nullptr;
}

// The offset from a path's records to page coordinates: the object's own origin plus the
// annotation's. An object at (2, 3) in a Boundary at (10, 20) gives (12, 23). A Boundary without
// positive width and height adds nothing.
QPointF CQD_Graphic_BaseAnnot::Origin(XK::CPathObject* object) {
    const XK::OfdBox own = object ? object->GetBoundary() : XK::OfdBox{};
    QPointF origin(own.x, own.y);
    const XK::CFX_RectF b = GetBoundary();
    if (b.width > 0 && b.height > 0) origin += QPointF(b.left, b.top);
    return origin;
}

void CQD_Graphic_BaseAnnot::ReloadGeometry() {
    // The record was read again: cached colours point at objects that are
    // gone, and the working path describes the shape before.
    ForgetStyle();
    // With no working path yet there is nothing to refresh; the first GetWorkingPath will load the
    // new geometry.
    if (m_working) LoadWorkingPath();
}

// A block box at (1, 2) inside a Boundary at (10, 20) comes out at (11, 22). When the block has no
// area the Boundary itself is returned, so callers still get a place for the annotation.
void CQD_Graphic_BaseAnnot::GetAppearanceBox(XK::CFX_RectF& out) {
    const XK::CFX_RectF b = GetBoundary();
    // The block's objects lie relative to the Boundary's origin.
    XK::CFX_RectF result;
    PageBlockBox(result, GetAppearance());
    result.left += b.left;
    result.top += b.top;
    out = result.width > 0 && result.height > 0 ? result : b;
}

// Takes the first path object that has a colour, trying its stroke before its fill. Objects that
// are not paths, or have neither colour, are passed over; with none left the answer is opaque red.
uint32_t CQD_Graphic_BaseAnnot::GetStrokeColorValue() {
    XK::CPageBlockObject* appearance = GetAppearance();
    for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i) {
        XK::CPathObject* path = AsPath(appearance->GetObject(i));
        if (!path) continue;
        if (XK::CColor* stroke = path->GetStrokeColor(true)) return stroke->GetARGB(true);
        if (XK::CColor* fill = path->GetFillColor(true)) return fill->GetARGB(true);
    }
    return 0xFFFF0000u;
}

float CQD_Graphic_BaseAnnot::GetFirstLineWidth() {
    XK::CPageBlockObject* appearance = GetAppearance();
    for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i)
        if (XK::CPathObject* path = AsPath(appearance->GetObject(i))) return path->GetLineWidth(true);
    return 1.0f;
}

// Default for two-point shapes: the first two records of the first path object, shifted to page
// coordinates. It never creates m_working, so it does nothing until GetWorkingPath has done so.
void CQD_Graphic_BaseAnnot::LoadWorkingPath() {
    XK::CPageBlockObject* appearance = GetAppearance();
    XK::CPathObject* path = nullptr;
    for (int i = 0; appearance && i < appearance->GetObjectCount() && !path; ++i) path = AsPath(appearance->GetObject(i));
    XK::CPathData* data = path ? path->GetPathData() : nullptr;
    if (!data || data->GetPointCount() < 2 || !m_working) return;
    const QPointF o = Origin(path);
    m_working->MoveTo(data->GetPoint(0)->x + o.x(), data->GetPoint(0)->y + o.y());
    m_working->LineTo(data->GetPoint(1)->x + o.x(), data->GetPoint(1)->y + o.y());
}

// Moves the Boundary and leaves the records alone, since they are stored relative to it. The
// working path is in page coordinates and does not follow; the caller reloads it, as the handler's
// OnMoveEnd does.
void CQD_Graphic_BaseAnnot::Translate(float dx, float dy) {
    XK::CAnnot* model = GetXKAnnot();
    if (model) {
        const XK::CFX_RectF b = GetBoundary();
        model->SetBoundary(b.left + dx, b.top + dy, b.width, b.height);
        if (XK::CPathObject* path = FirstPathObject()) path->SetBoundary(XK::OfdBox{0, 0, b.width, b.height});
    }
    UpdateLastModDate();
}

XK::CPathData* CQD_Graphic_BaseAnnot::GetWorkingPath() {
    if (!m_working) {
        // m_working is set before LoadWorkingPath runs because the overrides call GetWorkingPath
        // themselves; with the order reversed that call would recurse without end.
        m_working.reset(XK::CPathData::Create());
        LoadWorkingPath();
    }
    return m_working.get();
}

void CQD_Graphic_BaseAnnot::SetWorkingPathPoints(const std::vector<XK::CPathPoint>& points) {
    ReplacePoints(GetWorkingPath(), points);
}

// Scales the loaded working path for a drag of the given handle from the old box to the next one;
// the appearance is untouched until it is written back. False means that no working path was
// loaded.
bool CQD_Graphic_BaseAnnot::ScaleWorkingPath(int handle, const XK::CFX_RectF& old, const XK::CFX_RectF& next) {
    if (!m_working) return false;
    int degrees = 0;
    if (IQD_PageView* view = GetPageView()) {
        degrees += view->GetViewRotation();
        if (auto* page = dynamic_cast<IQD_OFD_PageView*>(view))
            if (XK::CPage* sdk = page->GetSdkPage()) degrees += sdk->GetRotate();
    }
    std::vector<XK::CPathPoint> points = m_working->GetPoints();
    // The view's and the page's rotation are added and passed as quarter turns: 90 and 90 degrees
    // give 2.
    ScalePathPoints(points, handle, degrees / 90, old, next);
    // Points go back by index, which relies on ScalePathPoints keeping their number and order.
    for (size_t i = 0; i < points.size(); ++i) m_working->SetPoint(points[i], i);
    return true;
}

void CQD_Graphic_BaseAnnot::StoreVerticesFromWorkingPath() {
    std::vector<QPointF> points;
    for (const XK::CPathPoint& p : GetWorkingPath()->GetPoints()) points.emplace_back(p.x, p.y);
    SetVertices(FixedVerticesText(points));
}

// For shapes whose drawn outline differs from the points the user edits: the working path is kept
// as vertices text, and the outline becomes the path object's records. Both the box and the
// outline are in page coordinates. Vertices and Boundary are stored even when there is no path
// object or outline to write.
void CQD_Graphic_BaseAnnot::ApplyOutlinePath(const XK::CFX_RectF& box, const XK::CPathData* outline) {
    StoreVerticesFromWorkingPath();
    if (XK::CAnnot* model = GetXKAnnot()) model->SetBoundary(box.left, box.top, box.width, box.height);
    XK::CPathObject* object = FirstPathObject();
    if (!object || !outline) return;
    object->SetBoundary(XK::OfdBox{0, 0, box.width, box.height});
    XK::CPathData moved;
    std::vector<XK::CPathPoint> points = outline->GetPoints();
    // The records are relative to the new Boundary: with box.left at 10, an outline x of 12 is
    // stored as 2.
    for (XK::CPathPoint& p : points) {
        p.x -= box.left;
        p.y -= box.top;
    }
    moved.AppendPoints(points);
    moved.ClosePath();
    if (XK::CPathData* data = object->GetPathData()) {
        ReplacePoints(data, moved.GetPoints());
    } else {
        auto* fresh = XK::CPathData::Create();
        fresh->AppendPoints(moved.GetPoints());
        object->SetPathData(fresh);
    }
}

XK::CFX_Matrix CQD_Graphic_BaseAnnot::GetAppearancePathCTM() {
    XK::CPathObject* path = FirstPathObject();
    return path ? ToMatrix(path->GetCTM()) : XK::CFX_Matrix();
}

// The inverse of adding Origin on load: with b.left at 10, a working x of 15 is stored as 5, and
// loading gives 15 again. That holds only if b is the annotation's Boundary. The object's own
// origin is set to zero for the same reason. Without allKinds, curve records are dropped.
void CQD_Graphic_BaseAnnot::WriteWorkingPathRelative(const XK::CFX_RectF& b, bool allKinds) {
    XK::CPathObject* object = FirstPathObject();
    XK::CPathData* data = object ? object->GetPathData() : nullptr;
    if (!data) return;
    object->SetBoundary(XK::OfdBox{0, 0, b.width, b.height});
    std::vector<XK::CPathPoint> points;
    for (const XK::CPathPoint& p : GetWorkingPath()->GetPoints()) {
        if (!allKinds && p.type != XK::kPathMoveTo && p.type != XK::kPathLineTo && p.type != XK::kPathClose) continue;
        points.push_back({p.x - b.left, p.y - b.top, p.type});
    }
    ReplacePoints(data, points);
}

// ---- soft pen -------------------------------------------------------------------------------

CQD_SoftPen::CQD_SoftPen(XK::CAnnot* annot, IQD_PageView* view) : CQD_Graphic_BaseAnnot(annot, view) {
    SetSubtype(L"SoftPen");
}

// The drawing is made of pictures, not path records, so there is nothing to rebuild from a working
// path.
void CQD_SoftPen::UpdateAppearance() { UpdateLastModDate(); }

void CQD_SoftPen::GetAppearanceBox(XK::CFX_RectF& out) { out = GetBoundary(); }

// ---- polygon and polyline -------------------------------------------------------------------

CQD_Polygon::CQD_Polygon(XK::CAnnot* annot, IQD_PageView* view, const wchar_t* subtype)
    : CQD_Graphic_BaseAnnot(annot, view) {
    SetSubtype(subtype);
}

// Rebuilds the outline from the first path object, applying its matrix before the origin: with a
// scale of 2 and an origin of (10, 10), the record (3, 4) becomes (16, 18). Without path data the
// working path is left empty.
void CQD_Polygon::LoadWorkingPath() {
    XK::CPathData* working = GetWorkingPath();
    working->Clear();
    XK::CPathObject* object = FirstPathObject();
    XK::CPathData* data = object ? object->GetPathData() : nullptr;
    if (!data) return;
    const XK::CFX_Matrix ctm = GetAppearancePathCTM();
    const QPointF o = Origin(object);
    const std::vector<XK::CPathPoint>& points = data->GetPoints();
    for (size_t i = 0; i < points.size(); ++i) {
        const XK::CPathPoint p = Mapped(points[i], ctm);
        const float x = p.x + static_cast<float>(o.x()), y = p.y + static_cast<float>(o.y());
        // The first record starts the path whatever its type. After it only line and close records
        // are taken over.
        if (i == 0)
            working->MoveTo(x, y);
        else if (p.type == XK::kPathLineTo)
            working->LineTo(x, y);
        else if (p.type == XK::kPathClose)
            working->ClosePath();
    }
}

void CQD_Polygon::UpdateAppearance() {
    XK::CFX_RectF box;
    InflatedPathBounds(box, GetWorkingPath());
    // Boundary and records change together or not at all: moving the Boundary without rewriting
    // the records relative to it would shift the drawing.
    if (XK::CPathObject* object = FirstPathObject(); object && object->GetPathData()) {
        if (XK::CAnnot* model = GetXKAnnot()) model->SetBoundary(box.left, box.top, box.width, box.height);
        WriteWorkingPathRelative(box, false);
    }
    UpdateLastModDate();
}

CQD_PolygonLine::CQD_PolygonLine(XK::CAnnot* annot, IQD_PageView* view) : CQD_Polygon(annot, view, L"PolyLine") {}

// ---- cloud ----------------------------------------------------------------------------------

CQD_Cloudy::CQD_Cloudy(XK::CAnnot* annot, IQD_PageView* view) : CQD_Graphic_BaseAnnot(annot, view) {
    SetSubtype(L"Cloudy");
}

// Reads the vertices text rather than the path records, which hold the drawn outline and not the
// corners being edited. Vertices are already in page coordinates, so no origin is added, and the
// path is left open.
void CQD_Cloudy::LoadWorkingPath() {
    XK::CPathData* working = GetWorkingPath();
    working->Clear();
    const std::vector<QPointF> vertices = ParseVerticesText(GetVertices());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const float x = static_cast<float>(vertices[i].x()), y = static_cast<float>(vertices[i].y());
        i == 0 ? working->MoveTo(x, y) : working->LineTo(x, y);
    }
}

void CQD_Cloudy::UpdateAppearance() {
    XK::CPathData* working = GetWorkingPath();
    XK::CFX_RectF box;
    InflatedPathBounds(box, working);
    std::vector<QPointF> points;
    for (const XK::CPathPoint& p : working->GetPoints()) points.emplace_back(p.x, p.y);
    SetVertices(GeneralVerticesText(points));
    if (XK::CAnnot* model = GetXKAnnot()) model->SetBoundary(box.left, box.top, box.width, box.height);
    if (XK::CPathObject* object = FirstPathObject()) {
        // The drawn records are emptied here, not recomputed; ApplyOutlinePath is what fills them
        // with an outline.
        if (XK::CPathData* data = object->GetPathData()) data->Clear();
        object->SetBoundary(XK::OfdBox{0, 0, box.width, box.height});
    }
    UpdateLastModDate();
}

// The base class moves only the Boundary. The vertices are in page coordinates and have to move
// too, or the next LoadWorkingPath would bring back the old place: with dx 5 and dy 0, (10, 20)
// becomes (15, 20).
void CQD_Cloudy::Translate(float dx, float dy) {
    CQD_Graphic_BaseAnnot::Translate(dx, dy);
    std::vector<QPointF> vertices = ParseVerticesText(GetVertices());
    for (QPointF& p : vertices) p += QPointF(dx, dy);
    SetVertices(FixedVerticesText(vertices));
    UpdateLastModDate();
}

// ---- pencil ---------------------------------------------------------------------------------

CQD_Pencil::CQD_Pencil(XK::CAnnot* annot, IQD_PageView* view) : CQD_Graphic_BaseAnnot(annot, view) {
    SetSubtype(L"Pencil");
}

void CQD_Pencil::LoadWorkingPath() {
    XK::CPageBlockObject* appearance = GetAppearance();
    std::vector<XK::CPathPoint> list;
    for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i) {
        XK::CPathObject* object = AsPath(appearance->GetObject(i));
        if (!object) continue;
        XK::CPathData* data = object->GetPathData();
        if (!data) break;
        const XK::CFX_Matrix ctm = ToMatrix(object->GetCTM());
        const QPointF o = Origin(object);
        list.clear();
        for (const XK::CPathPoint& record : data->GetPoints()) {
            XK::CPathPoint p = Mapped(record, ctm);
            // A close record leads back to the start of its subpath, so its own coordinates are
            // not shifted by the origin.
            if (p.type != XK::kPathClose) {
                p.x += static_cast<float>(o.x());
                p.y += static_cast<float>(o.y());
            }
            list.push_back(p);
        }
    }
    SetWorkingPathPoints(list);
}

// Curve records are kept, as LoadWorkingPath keeps them. The Boundary is used as it stands and not
// measured from the path, so a caller that changes it must do so before this call.
void CQD_Pencil::UpdateAppearance() {
    WriteWorkingPathRelative(GetBoundary(), true);
    UpdateLastModDate();
}

// ---- rectangle ------------------------------------------------------------------------------

CQD_Rectangle::CQD_Rectangle(XK::CAnnot* annot, IQD_PageView* view) : CQD_Graphic_BaseAnnot(annot, view) {
    SetSubtype(L"Rectangle");
}

QPoint CQD_Rectangle::GetPopupAnchor() {
    XK::CFX_RectF box;
    GetAppearanceBox(box);
    const QRect r = PageBoxToDevice(GetPageView(), box);
    // QRect's bottom() is top plus height minus 1, hence the + 1. With top 100 and height 50,
    // bottom is 149 and the anchor lies at y 125, halfway down the right edge.
    return QPoint(r.right(), static_cast<int>(r.top() + (r.bottom() - r.top() + 1) * 0.5));
}

void CQD_Rectangle::LoadWorkingPath() {
    XK::CPathObject* object = FirstPathObject();
    XK::CPathData* data = object ? object->GetPathData() : nullptr;
    if (!data) {
        GetWorkingPath()->Clear();
        return;
    }
    const QPointF o = Origin(object);
    std::vector<XK::CPathPoint> list;
    for (const XK::CPathPoint& record : data->GetPoints()) {
        XK::CPathPoint p = record;
        if (p.type == XK::kPathClose) {
            // A close record takes the position of the record before it, so it adds no stray point
            // to the path's extent. As the very first record it keeps its own coordinates.
            if (!list.empty()) p.x = list.back().x, p.y = list.back().y;
        } else {
            p.x += static_cast<float>(o.x());
            p.y += static_cast<float>(o.y());
        }
        list.push_back(p);
    }
    SetWorkingPathPoints(list);
}

void CQD_Rectangle::UpdateAppearance() {
    WriteWorkingPathRelative(GetBoundary(), false);
    UpdateLastModDate();
}

// ---- ellipse --------------------------------------------------------------------------------

CQD_Ellipse::CQD_Ellipse(XK::CAnnot* annot, IQD_PageView* view) : CQD_Graphic_BaseAnnot(annot, view) {
    SetSubtype(L"Ellipse");
}

// The working path is the four corners of the path object's box, clockwise from the top left, and
// not the curve: an ellipse is edited through its box, and UpdateAppearance draws the curve from
// the Boundary.
void CQD_Ellipse::LoadWorkingPath() {
    XK::CPathData* working = GetWorkingPath();
    working->Clear();
    XK::CPathObject* object = FirstPathObject();
    if (!object || !object->GetPathData()) return;
    const XK::OfdBox own = object->GetBoundary();
    const QPointF o = Origin(object);
    const float x = static_cast<float>(o.x()), y = static_cast<float>(o.y());
    working->MoveTo(x, y);
    working->LineTo(x + own.width, y);
    working->LineTo(x + own.width, y + own.height);
    working->LineTo(x, y + own.height);
}

// Redraws the ellipse from the Boundary alone, inset by 4 on each side; the working path is not
// read, so a resize must set the Boundary first. A 48 × 28 Boundary gives w 40 and h 20, so the
// curve spans 4 to 44 across and 4 to 24 down, with its centre at (24, 14).
void CQD_Ellipse::UpdateAppearance() {
    const XK::CFX_RectF b = GetBoundary();
    const float w = b.width - 8, h = b.height - 8;
    XK::CPathObject* object = FirstPathObject();
    XK::CPathData* data = object ? object->GetPathData() : nullptr;
    // A Boundary of 10 or less in either direction leaves too little inside the inset, and the old
    // records stay.
    if (w > 2 && h > 2 && data) {
        object->SetBoundary(XK::OfdBox{0, 0, b.width, b.height});
        const float l = 4, t = 4, r = 4 + w, btm = 4 + h, cx = 4 + w / 2, cy = 4 + h / 2;
        const float kx = w / 2 * kKappa, ky = h / 2 * kKappa;
        XK::CPathData fresh;
        // Four quarter curves run from the leftmost point over the top and back to it, so the path
        // ends where it began. In the 48 × 28 case the first goes from (4, 14) to (24, 4) with
        // control points near (4, 8.48) and (12.95, 4).
        fresh.MoveTo(l, cy);
        fresh.BezierTo(l, cy - ky, cx - kx, t, cx, t);
        fresh.BezierTo(cx + kx, t, r, cy - ky, r, cy);
        fresh.BezierTo(r, cy + ky, cx + kx, btm, cx, btm);
        fresh.BezierTo(cx - kx, btm, l, cy + ky, l, cy);
        ReplacePoints(data, fresh.GetPoints());
    }
    UpdateLastModDate();
}

// ---- line and arrow -------------------------------------------------------------------------

CQD_Line::CQD_Line(XK::CAnnot* annot, IQD_PageView* view, const wchar_t* subtype) : CQD_Graphic_BaseAnnot(annot, view) {
    SetSubtype(subtype);
}

// The first two records are the line's ends; later ones are ignored. With fewer than two the
// working path stays empty, having been cleared first.
void CQD_Line::LoadWorkingPath() {
    XK::CPathData* working = GetWorkingPath();
    working->Clear();
    XK::CPathObject* object = FirstPathObject();
    XK::CPathData* data = object ? object->GetPathData() : nullptr;
    if (!data || data->GetPointCount() < 2) return;
    const XK::CFX_Matrix ctm = GetAppearancePathCTM();
    const QPointF o = Origin(object);
    const XK::CPathPoint a = Mapped(*data->GetPoint(0), ctm), b = Mapped(*data->GetPoint(1), ctm);
    working->MoveTo(a.x + static_cast<float>(o.x()), a.y + static_cast<float>(o.y()));
    working->LineTo(b.x + static_cast<float>(o.x()), b.y + static_cast<float>(o.y()));
}

// Writes the ends relative to the current Boundary, which has to enclose the line before this call
// because it is not recomputed here.
void CQD_Line::UpdateAppearance() {
    WriteWorkingPathRelative(GetBoundary(), false);
    UpdateLastModDate();
}

// Loading and writing are the line's own; only the subtype differs.
CQD_Arrow::CQD_Arrow(XK::CAnnot* annot, IQD_PageView* view) : CQD_Line(annot, view, L"Arrow") {}
