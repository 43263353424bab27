/*
 * Shared helpers that the drawing annotations and their tools build on. A tool's usual path is to
 * test the page and permissions, preview with a pen sized for the view, create the model
 * annotation, fill its appearance from a style and a path, and end in FinishCreation, or in
 * DiscardNewAnnot if it came to nothing. Boxes and paths are in page units until a function maps
 * them to the view, and objects inside an appearance are placed relative to the annotation's own
 * boundary. The functions keep no state of their own; most take null pointers and answer with
 * null, false or an empty box.
 */
#include "annot/graphic/GraphicRoutines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QByteArray>
#include <QWidget>

#include "annot/AnnotDefaults.h"
#include "annot/CBA_Undo.h"
#include "annot/CQD_BA_Instance.h"
#include "annot/CQD_BaseAnnot.h"
#include "annot/CreateSdkAnnotation.h"
#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/DrawingGeometry.h"
#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_RegistryManager.h"
#include "app/IUndoMgr.h"
#include "app/WidgetStyles.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/ColorHelpers.h"
#include "app/helpers/DocHelpers.h"
#include "app/helpers/DocumentPermissions.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "ofd/pdfext/CFX_PathData.h"

namespace {

// The kind tag is checked before the static cast. Null and objects of another kind give null, so a
// caller can pass the result of AddObject or GetObject straight in.
XK::CPathObject* AsPath(XK::CGraphicObject* object) {
    return object && object->GetObjectKind() == XK::kObjectPath ? static_cast<XK::CPathObject*>(object) : nullptr;
}

// One positive side is enough here, so a flat box still counts; HasFullArea asks for both.
bool HasArea(const XK::CFX_RectF& box) { return box.width > 0 || box.height > 0; }
bool HasFullArea(const XK::CFX_RectF& box) { return box.width > 0 && box.height > 0; }

// Has no notion of an empty box: an all-zero one would pull the result to the origin. Accumulate
// therefore tests for area first.
XK::CFX_RectF Unite(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    const float left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    const float right = std::max(a.right(), b.right()), bottom = std::max(a.bottom(), b.bottom());
    return {left, top, right - left, bottom - top};
}

// A contribution replaces a result without area, and is united otherwise.
void Accumulate(XK::CFX_RectF& result, const XK::CFX_RectF& part) {
    if (!HasArea(part)) return;
    result = HasFullArea(result) ? Unite(result, part) : part;
}

// The comparison is exact. That is enough for a shortcut, since a matrix that is merely close to
// identity goes through the full transform with nearly the same result.
bool IsIdentity(const XK::OfdMatrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
}

}  // namespace

// ---- style and creation ---------------------------------------------------------------------

void LoadAnnotToolStyle(IQD_App* app, const QString& subtype, AnnotToolStyle& style) {
    IQD_RegistryManager* store = app ? app->GetRegistryManager() : nullptr;
    // Saved because the whole record is replaced at the end. Join and cap are the caller's in
    // every case; whatever the reader returns for them is dropped.
    const int join = style.Join, cap = style.Cap;
    const QString creator = style.Creator, remark = style.Remark;
    // The reader's own defaults: those of the record, the caller's Creator
    // and Remark where the settings hold none.
    AnnotToolStyle read = ReadAnnotToolStyle(store, subtype);
    const QString group = QLatin1String(kAnnotSettingsGroup);
    // Asks whether the key exists rather than whether the text is empty, so the caller's value
    // steps in for a missing key or a missing store. For the subtype Line the key is Line/Creator.
    if (!store || !store->Contains(subtype + QStringLiteral("/Creator"), group)) read.Creator = creator;
    if (!store || !store->Contains(subtype + QStringLiteral("/Remark"), group)) read.Remark = remark;
    read.Join = join;
    read.Cap = cap;
    style = read;
}

// Null if the view shows no OFD document or that document has no model. The annotation goes on the
// page the view shows at this moment.
XK::CAnnot* CreatePathAnnot(IQD_App* app, IQD_PageView* view, const QString& subtype) {
    IQD_OFD_Document* document = OfdDocumentOf(view);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    return model ? CreateSdkAnnotation(app, model, view->GetPageIndex(), subtype, XK::kAnnotPath) : nullptr;
}

// Maps the unit square onto a w by h box at the origin, turned by quarter steps. The last two
// numbers push the turned square back into the box: in case 1, (0, 0) goes to (0, h), (1, 0) to
// (0, 0) and (0, 1) to (w, h).
XK::OfdMatrix UprightImageMatrix(float w, float h, int quarter) {
    // The remainder of a negative number is negative in C++, hence the added 4: -1 becomes 3, and
    // 5 becomes 1.
    switch (((quarter % 4) + 4) % 4) {
        case 1: return {0, -h, w, 0, 0, h};
        case 2: return {-w, 0, 0, -h, w, h};
        case 3: return {0, h, -w, 0, w, 0};
        default: return {w, 0, 0, h, 0, 0};
    }
}

// Takes the new place as a view rectangle and gives the annotation and its picture the matching
// page box. A false return means that nothing was changed.
bool ResizeImageAnnot(IQD_PageView* view, IQD_Annot* annot, const QRect& r) {
    if (!view || !annot) return false;
    const XK::CFX_RectF box = view->DeviceRectToPage(r.left(), r.top(), r.right(), r.bottom());
    // Both sides must be over 2 page units; exactly 2 is refused. Put as a negated test, it
    // refuses NaN sizes as well.
    if (!(box.width > 2 && box.height > 2)) return false;
    annot->SetBoundary(box);
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    XK::CGraphicObject* first = appearance && appearance->GetObjectCount() > 0 ? appearance->GetObject(0) : nullptr;
    // Just the first object of the appearance is fitted, and only if it is a graphic unit.
    if (auto* unit = dynamic_cast<XK::CGraphicUnit*>(first)) {
        unit->SetBoundary(XK::OfdBox{0, 0, box.width, box.height});
        // The matrix contains the box's width and height, so a new boundary alone would leave the
        // picture at its old size.
        unit->SetCTM(UprightImageMatrix(box.width, box.height, PageQuarterTurns(view)));
    }
    annot->UpdateAppearance();
    if (IQD_OFD_Document* document = OfdDocumentOf(view)) document->UpdateView(true);
    return true;
}

// Quarter turns of the page from 0 to 3: 270 degrees gives 3, and so does -90. Views that are not
// OFD page views, or have no page, count as upright.
int PageQuarterTurns(IQD_PageView* view) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    XK::CPage* sdk = page ? page->GetSdkPage() : nullptr;
    return sdk ? ((sdk->GetRotate() / 90) % 4 + 4) % 4 : 0;
}

// Without a document the resources passed on are null. AddPictureObject takes an id of 0 as
// failure.
uint32_t AddPictureResource(IQD_OFD_Document* document, const QByteArray& bytes, const std::wstring& extension) {
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    return AddImageResource(model ? model->GetResources() : nullptr, bytes, extension);
}

// Adds the picture to the document's resources, then an image object showing it to the appearance.
// The annotation needs its boundary before the call, as the image takes its size from there. Null
// means that no image was added.
XK::CImageObject* AddPictureObject(IQD_Annot* annot, const QByteArray& bytes, const std::wstring& extension,
                                   const XK::OfdMatrix& ctm, int alpha) {
    auto* base = dynamic_cast<CQD_BaseAnnot*>(annot);
    IQD_OFD_Document* document = base ? OfdDocumentOf(base->GetPageView()) : nullptr;
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    XK::CResources* resources = model ? model->GetResources() : nullptr;
    // These checks and the one on the appearance come before the resource is added, so giving up
    // there leaves no unused picture in the document.
    if (!resources || bytes.isEmpty()) return nullptr;
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    if (!appearance) appearance = base->GetOrCreateAppearance();
    if (!appearance) return nullptr;
    const uint32_t id = AddPictureResource(document, bytes, extension);
    if (!id) return nullptr;
    auto* image = dynamic_cast<XK::CImageObject*>(appearance->AddObject(XK::kObjectImage, -1));
    if (!image) {
        // The resource is in the document by now but no object refers to it, so it is taken out
        // again.
        resources->RemoveResource(std::to_string(id), true);
        return nullptr;
    }
    const XK::CFX_RectF box = annot->GetBoundary();
    image->SetResourceID(id);
    // Relative to the annotation, so it starts at (0, 0) wherever the annotation lies on the page.
    image->SetBoundary(XK::OfdBox{0, 0, box.width, box.height});
    image->SetCTM(ctm);
    image->SetAlpha(std::clamp(alpha, 0, 255));
    return image;
}

void ShowAnnotMessage(IQD_App* app, const QString& text) {
    CQD_BA_Instance* module = FindAnnotModule(app);
    // A message function set on the module takes the text in place of the box, so no dialog opens
    // then.
    if (module && module->Seams().message)
        module->Seams().message(text);
    else
        ShowMessageBox(nullptr, text, kIconInformation);
}

IQD_OFD_Provider* OfdProviderOf(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

void DiscardNewAnnot(IQD_App* app, IQD_PageView* view, IQD_Annot* annot) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!page || !annot) return;
    // The model annotation is reached through annot, so this has to happen before the manager
    // releases annot. Callers should drop their pointer after this function.
    page->DeleteAnnot(annot->GetXKAnnot(), true);
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    if (IQD_AnnotHandlerMgr* manager = provider ? provider->GetAnnotModule() : nullptr)
        manager->ReleaseAnnot(annot, true);
}

void SetStyleColor(XK::CColor* color, IQD_OFD_Document* document, int alpha, int bgr) {
    // Lets callers pass the result of CreateStrokeColor or CreateFillColor unchecked.
    if (!color) return;
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    color->SetColorSpace(GetRgbColorSpaceId(model ? model->GetResources() : nullptr));
    // Clamped before the narrowing cast; 300 would otherwise wrap to 44.
    color->SetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
    const QColor rgb = ColorFromBgr(static_cast<uint32_t>(bgr));
    color->SetRGB(rgb.red(), rgb.green(), rgb.blue());
}

// Gives annot the boundary and the closed rectangle for box, which is in page units. The annot
// must be valid and have its model annotation, as both are used without a test. On a null return
// the boundary has already been set.
XK::CPathObject* BuildRectAppearance(CQD_BaseAnnot* annot, IQD_OFD_Document* document, const XK::CFX_RectF& box,
                                     const AnnotToolStyle& style) {
    constexpr float kMargin = 3.0f;
    const float w = box.width, h = box.height;
    // The margin leaves room for the stroke, which runs half outside the rectangle. A box at (10,
    // 20) of 50 by 30 gives a boundary at (7, 17) of 56 by 36, with corners from (3, 3) to (53,
    // 33) inside it.
    annot->GetXKAnnot()->SetBoundary(box.left - kMargin, box.top - kMargin, w + 2 * kMargin, h + 2 * kMargin);
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    if (!appearance) appearance = annot->GetOrCreateAppearance();
    XK::CGraphicObject* added = appearance ? appearance->AddObject(XK::kObjectPath, -1) : nullptr;
    if (!added || added->GetObjectKind() != XK::kObjectPath) return nullptr;
    auto* object = static_cast<XK::CPathObject*>(added);
    SetStyleColor(object->CreateStrokeColor(XK::kColorPlain), document, style.Alpha, style.LineColor);
    object->SetStroke(true);
    if (style.bFillColor) SetStyleColor(object->CreateFillColor(XK::kColorPlain), document, style.Alpha, style.FillColor);
    object->SetFill(style.bFillColor);
    object->SetCap(style.Cap);
    object->SetLineWidth(style.LineWidth);
    object->SetJoin(style.Join);
    object->SetBoundary(XK::OfdBox{0, 0, w + 2 * kMargin, h + 2 * kMargin});
    auto* data = XK::CPathData::Create();
    data->MoveTo(kMargin, kMargin);
    data->LineTo(w + kMargin, kMargin);
    data->LineTo(w + kMargin, h + kMargin);
    data->LineTo(kMargin, h + kMargin);
    // Draws the fourth side and joins it to the first corner, where a plain line back would leave
    // two line ends.
    data->ClosePath();
    object->SetPathData(data);
    return object;
}

// Puts a path given in page coordinates into the annotation as one styled path object and returns
// the boundary chosen for it. The result is empty if annot is not a CQD_BaseAnnot, has no model or
// comes without a path.
XK::CFX_RectF BuildPathAppearance(IQD_App* /*app*/, IQD_Annot* annot, const XK::CPathData* path, AnnotToolStyle style,
                                  bool close) {
    auto* base = dynamic_cast<CQD_BaseAnnot*>(annot);
    if (!base || !path || !annot->GetXKAnnot()) return {};
    XK::CAnnot* model = annot->GetXKAnnot();
    // An empty creator or remark leaves what the model already holds.
    if (!style.Creator.isEmpty()) model->SetCreator(style.Creator.toStdWString());
    if (!style.Remark.isEmpty()) model->SetRemark(style.Remark.toStdWString());
    XK::CFX_RectF box;
    InflatedPathBounds(box, path);
    model->SetBoundary(box.left, box.top, box.width, box.height);
    XK::CPageBlockObject* appearance = base->GetAppearance();
    if (!appearance) appearance = base->GetOrCreateAppearance();
    XK::CPathObject* object = appearance ? AsPath(appearance->AddObject(XK::kObjectPath, -1)) : nullptr;
    // The boundary is set by now, so the box is returned although no path was drawn.
    if (!object) return box;
    IQD_OFD_Document* document = OfdDocumentOf(base->GetPageView());
    SetStyleColor(object->CreateStrokeColor(XK::kColorPlain), document, style.Alpha, style.LineColor);
    object->SetStroke(true);
    if (style.bFillColor) SetStyleColor(object->CreateFillColor(XK::kColorPlain), document, style.Alpha, style.FillColor);
    object->SetFill(style.bFillColor);
    // An ellipse keeps the cap and join its new path object came with; the style's values are not
    // applied to it.
    if (annot->GetSubtype() != L"Ellipse") {
        object->SetCap(style.Cap);
        object->SetJoin(style.Join);
    }
    object->SetLineWidth(style.LineWidth);
    object->SetBoundary(XK::OfdBox{0, 0, box.width, box.height});
    auto* data = XK::CPathData::Create();
    // A copy, since the points are shifted below and the caller's path has to stay in page
    // coordinates.
    std::vector<XK::CPathPoint> points = path->GetPoints();
    for (XK::CPathPoint& p : points) {
        // From page to annotation coordinates: with the leftmost point at x = 10, box.left is 6
        // and the point lands at 4, the margin.
        p.x -= box.left;
        p.y -= box.top;
    }
    data->AppendPoints(points);
    // Has to follow the points, as it closes the figure they form.
    if (close) data->ClosePath();
    object->SetPathData(data);
    // Style 0 is a solid line. A pattern needs at least a dash and a gap, so shorter ones are left
    // out.
    if (style.LineStyle >= 1) {
        const std::vector<float> dash = GetPageDashPattern(style.LineStyle);
        if (dash.size() >= 2) object->SetDashPattern(dash);
    }
    base->ForgetStyle();
    return box;
}

// ---- boxes ------------------------------------------------------------------------------------

void InflatedPathBounds(XK::CFX_RectF& out, const XK::CPathData* path) {
    // An empty path is treated as one point at the origin, so even then the box has its margin and
    // is never flat.
    if (!path || path->GetPointCount() == 0) {
        out = {-4, -4, 8, 8};
        return;
    }
    const std::vector<XK::CPathPoint>& points = path->GetPoints();
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (size_t i = 1; i < points.size(); ++i) {
        // Close entries add no point to the figure, so their coordinates must not stretch the box.
        if (points[i].type == XK::kPathClose) continue;
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    // The side grows by 8 because the left edge has already moved out by 4: points from x = 10 to
    // 30 give left 6 and width 28, so right is 34.
    out = {minX - 4, minY - 4, maxX - minX + 8, maxY - minY + 8};
}

// The tight box of the points, without the margin that InflatedPathBounds adds. A path without
// entries answers with its own stored bounds, a null path with an empty box.
void PathPointsBounds(XK::CFX_RectF& out, const XK::CPathData* path) {
    if (!path) {
        out = {};
        return;
    }
    if (path->GetPointCount() == 0) {
        const XK::OfdBox b = path->GetBounds();
        out = {b.x, b.y, b.width, b.height};
        return;
    }
    // The first real point seeds the box. Starting from the zeros below instead would draw the
    // origin into the box of every path.
    bool any = false;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const XK::CPathPoint& p : path->GetPoints()) {
        if (p.type == XK::kPathClose) continue;
        if (!any) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            any = true;
            continue;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const float w = maxX - minX, h = maxY - minY;
    // A flat side becomes 1, so that the box can be hit and counts as having area in Accumulate. A
    // level line from (5, 7) to (25, 7) gives 20 by 1.
    out = {minX, minY, w == 0 ? 1.0f : w, h == 0 ? 1.0f : h};
}

void PathObjectBox(XK::CFX_RectF& out, XK::CPathObject* object) {
    if (!object) {
        out = {};
        return;
    }
    const XK::OfdBox b = object->GetBoundary();
    XK::CPathData* data = object->GetPathData();
    // An object without path data is measured by its boundary alone, and its matrix is not
    // applied.
    if (!data || data->GetPointCount() == 0) {
        out = {b.x, b.y, b.width, b.height};
        return;
    }
    XK::CFX_RectF r;
    PathPointsBounds(r, data);
    r.left += b.x;
    r.top += b.y;
    const XK::OfdMatrix m = object->GetCTM();
    if (!IsIdentity(m)) {
        // All four corners are mapped, because a turn or a mirror changes which of them is
        // outermost. A quarter turn with b = 1 and c = -1 takes a 10 by 5 box at the origin to
        // left -5, top 0, width 5, height 10.
        const float xs[4] = {r.left, r.right(), r.right(), r.left};
        const float ys[4] = {r.top, r.top, r.bottom(), r.bottom()};
        float minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (int i = 0; i < 4; ++i) {
            const float x = m.a * xs[i] + m.c * ys[i] + m.e, y = m.b * xs[i] + m.d * ys[i] + m.f;
            if (i == 0) {
                minX = maxX = x;
                minY = maxY = y;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        r = {minX, minY, maxX - minX, maxY - minY};
    }
    out = r;
}

// Unites the boxes of the paths in a block, going into nested blocks by recursion. Objects of
// other kinds, such as pictures, add nothing; a null block, or one without paths, gives an empty
// box.
void PageBlockBox(XK::CFX_RectF& out, XK::CPageBlockObject* block) {
    XK::CFX_RectF result;
    for (int i = 0; block && i < block->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = block->GetObject(i);
        XK::CFX_RectF part;
        if (XK::CPathObject* path = AsPath(object))
            PathObjectBox(part, path);
        else if (object && object->GetObjectKind() == XK::kObjectPageBlock)
            PageBlockBox(part, static_cast<XK::CPageBlockObject*>(object));
        else
            continue;
        Accumulate(result, part);
    }
    out = result;
}

QRect PageBoxToDevice(IQD_PageView* view, const XK::CFX_RectF& box) {
    // These corners form Qt's null rectangle, with width and height 0, so isNull and isEmpty are
    // true for it.
    return view ? view->PageRectToDevice(box) : QRect(QPoint(0, 0), QPoint(-1, -1));
}

void AppearanceDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) {
    out = QRect(QPoint(0, 0), QPoint(-1, -1));
    auto* graphic = dynamic_cast<CQD_Graphic_BaseAnnot*>(annot);
    if (!view || !annot) return;
    // The boundary is the starting value; a graphic annotation may put its appearance box in its
    // place, while other kinds keep the boundary.
    XK::CFX_RectF box = annot->GetBoundary();
    if (graphic) graphic->GetAppearanceBox(box);
    // The margin is added after the mapping, so it stays 4 pixels at every zoom.
    out = view->PageRectToDevice(box).adjusted(-4, -4, 4, 4);
}

// Moves each edge out by d, so the sides grow by twice that. A negative d shrinks the box, with no
// stop at zero: width 3 with d = -2 gives -1.
XK::CFX_RectF GrowBox(const XK::CFX_RectF& box, float d) {
    return {box.left - d, box.top - d, box.width + 2 * d, box.height + 2 * d};
}

// Left and top belong to the box, right and bottom do not, so two boxes that share an edge never
// both claim a point on it. A 10 by 10 box at the origin holds (0, 0) but not (10, 5).
bool BoxContains(const XK::CFX_RectF& box, const QPointF& p) {
    return p.x() >= box.left && p.x() < box.right() && p.y() >= box.top && p.y() < box.bottom();
}

void PathDataToDevicePath(const XK::CPathData* path, XK::CFX_PathData* device, IQD_PageView* view) {
    // A missing argument leaves device as it was, whereas an empty path clears it below.
    if (!path || !device || !view) return;
    const std::vector<XK::CPathPoint>& points = path->GetPoints();
    size_t count = 0;
    // Close entries get no point of their own but become a flag on the point before them. The
    // count may exceed the points appended, since some types are skipped; it serves as a
    // reservation and to spot a path without points.
    for (const XK::CPathPoint& p : points) count += p.type != XK::kPathClose;
    device->Clear();
    if (count == 0) return;
    device->Reserve(count);
    for (const XK::CPathPoint& p : points) {
        if (p.type == XK::kPathClose) {
            // A close ahead of any point has no figure to end and is dropped.
            if (!device->IsEmpty()) {
                const XK::CFX_PathData::Point& last = device->GetPoint(device->GetPointCount() - 1);
                // The flag is added with an or, so the point stays the line or curve point it was.
                device->SetPoint(device->GetPointCount() - 1, last.x, last.y,
                                 last.flag | XK::CFX_PathData::kCloseFigure);
            }
            continue;
        }
        int flag = 0;
        switch (p.type) {
            case XK::kPathMoveTo:
                flag = XK::CFX_PathData::kMoveTo;
                break;
            case XK::kPathLineTo:
                flag = XK::CFX_PathData::kLineTo;
                break;
            case XK::kPathBezierTo:
                flag = XK::CFX_PathData::kBezierTo;
                break;
            case XK::kPathContinuation:
                flag = 0;
                break;
            default:
                // Starts, quadratics and arcs are not drawn by the drawing
                // annotations; their entries would be misread as points.
                continue;
        }
        // The view's zoom and position go into the result here, so the device path has to be built
        // again once the view changes.
        const QPointF d = view->PagePointToDevice(p.x, p.y);
        device->AppendPoint(static_cast<float>(d.x()), static_cast<float>(d.y()), flag);
    }
}

// ---- the tools' shared steps ------------------------------------------------------------------

bool IsInPageRect(IQD_PageView* view, const QPoint& point) {
    if (!view) return false;
    const XK::CFX_RectF r = view->GetPageRect();
    // The right and bottom edges are outside: with left 0 and width 600, x = 599 is on the page
    // and 600 is not.
    return point.x() >= r.left && point.x() < r.left + r.width && point.y() >= r.top && point.y() < r.top + r.height;
}

QRect PageDeviceRect(IQD_PageView* view) {
    if (!view) return {};
    const XK::CFX_RectF r = view->GetPageRect();
    const int left = static_cast<int>(r.left), top = static_cast<int>(r.top);
    // QRect's corner form includes the last pixel, hence the - 1: left 10 and width 600 end at
    // 609. A point clamped to this rectangle then passes the half-open test of IsInPageRect when
    // the page rectangle has whole numbers.
    return QRect(QPoint(left, top), QPoint(left + static_cast<int>(r.width) - 1, top + static_cast<int>(r.height) - 1));
}

QPoint ClampIntoPage(IQD_PageView* view, const QPoint& point) {
    // A point already on the page comes back untouched, and so does any point when there is no
    // view to clamp to.
    if (!view || IsInPageRect(view, point)) return point;
    return ClampPointToRect(point, PageDeviceRect(view));
}

// Null for a missing view and for a document of another kind. Most functions here use that null as
// their signal to do nothing.
IQD_OFD_Document* OfdDocumentOf(IQD_PageView* view) {
    return view ? dynamic_cast<IQD_OFD_Document*>(view->GetDocument()) : nullptr;
}

// Goes by the application's active document, which need not be the one a given view shows.
IQD_OFD_Document* ActiveOfdDocument(IQD_App* app) {
    return app ? dynamic_cast<IQD_OFD_Document*>(app->GetActiveDocument()) : nullptr;
}

// Needs both permissions, to annotate and to edit. The view can be used unchecked after the
// document test, since a null view yields no document.
bool CanDrawOn(IQD_PageView* view) {
    IQD_OFD_Document* document = OfdDocumentOf(view);
    return document && view->GetPageIndex() >= 0 && document->HasPermission(kPermissionAnnot) &&
           document->HasPermission(kPermissionEdit);
}

void ClearAnnotSelection(IQD_App* app) {
    if (IQD_OFD_Document* document = ActiveOfdDocument(app)) document->ClearAnnotSelection();
}

void ClearSelectionsForTool(IQD_App* app, bool annotFirst) {
    IQD_OFD_Document* document = ActiveOfdDocument(app);
    if (!document) return;
    // With annotFirst the annotations are deselected before the pages refresh; without it they are
    // still selected during the refresh and are cleared after it.
    if (annotFirst) document->ClearAnnotSelection();
    // Clears the text selection of every page view and repaints.
    document->RefreshPages();
    if (!annotFirst) document->ClearAnnotSelection();
}

float PreviewPenWidth(IQD_App* app, IQD_PageView* view, const AnnotToolStyle& style) {
    const float points = app ? app->ConvertUnit(style.LineWidth, kUnitMillimetre, kUnitPoint)
                             : style.LineWidth * 72.0f / 25.4f;
    const float zoom = view ? view->GetZoom() : 1.0f;
    return points * zoom * static_cast<float>(GetLogicalDpiX()) / 72.0f;
}

QPen PreviewPen(IQD_App* app, IQD_PageView* view, const AnnotToolStyle& style) {
    QPen pen;
    pen.setStyle(Qt::SolidLine);
    // Truncated to whole pixels, 3.78 to 3. A thin line may come out as 0, which Qt draws as a
    // one-pixel line, so the preview stays visible.
    pen.setWidth(static_cast<int>(PreviewPenWidth(app, view, style)));
    QColor color = ColorFromBgr(static_cast<uint32_t>(style.LineColor));
    color.setAlpha(std::clamp(style.Alpha, 0, 255));
    pen.setColor(color);
    // After the width: Qt counts the pattern in pen widths.
    if (style.LineStyle >= 1) {
        const QList<qreal> dash = GetScreenDashPattern(style.LineStyle);
        if (!dash.isEmpty()) pen.setDashPattern(dash);
    }
    return pen;
}

// Last step of a successful creation, once the annotation has its appearance. Without a document
// or annotation nothing happens: no undo entry is made and the document is not marked as changed.
void FinishCreation(IQD_App* app, IQD_PageView* view, IQD_Annot* annot, bool select) {
    IQD_OFD_Document* document = OfdDocumentOf(view);
    if (!document || !annot) return;
    // A missing undo manager costs just the undo entry; the steps below still run.
    if (IUndoMgr* undo = app ? app->GetUndoMgr() : nullptr)
        undo->Push(document, new CBA_Undo(app, annot, CBA_Undo::kCreated));
    if (select) {
        document->AddSelectedAnnot(annot);
        document->SetCurrentAnnot(annot);
    }
    document->SetModified(true);
    document->UpdateView(true);
}

void SetViewCursor(IQD_PageView* view, int code) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(CreateCursorByType(code));
}

void RepaintView(IQD_PageView* view) {
    // Qt's update queues the painting rather than doing it at once, so repeated calls during a
    // drag can merge into one repaint.
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->update();
}

// ---- clouds -----------------------------------------------------------------------------------

void AppendCloudPathFromDevicePoints(XK::CFX_RectF& out, IQD_PageView* view, std::vector<QPoint> points,
                                     XK::CPathData* path) {
    std::vector<QPointF> page;
    page.reserve(points.size());
    // Without a view the points are taken as page coordinates already.
    for (const QPoint& p : points) page.push_back(view ? view->DevicePointToPage(p.x(), p.y()) : QPointF(p));
    AppendCloudPath(std::move(page), path);
    // Measured after the arcs are in the path, because they may reach past the vertices. Anything
    // the path held before the call is inside the box too.
    InflatedPathBounds(out, path);
}

// Works out the arcs of a cloud around vertices given in view pixels, one list of points for each
// arc. The arithmetic is done in page coordinates, as in AppendCloudPathFromDevicePoints, and the
// result is mapped back to pixels on request.
std::vector<std::vector<QPointF>> ComputeCloudArcs(const std::vector<QPoint>& vertices, IQD_PageView* view,
                                                   bool toDevice) {
    const QString category = QStringLiteral("OFD_General");
    WriteLogText(QStringLiteral("计算贝塞尔数据开始 win point count=%1").arg(vertices.size()), category);
    QString list;
    for (const QPoint& p : vertices) list += QStringLiteral("%1, %2  ").arg(p.x()).arg(p.y());
    WriteLogText(list, category);
    std::vector<QPointF> page;
    page.reserve(vertices.size());
    for (const QPoint& p : vertices) page.push_back(view ? view->DevicePointToPage(p.x(), p.y()) : QPointF(p));
    std::vector<std::vector<QPointF>> arcs = ComputeCloudArcPoints(page);
    // With toDevice false, or without a view, the arcs stay in the coordinates they were computed
    // in.
    if (toDevice && view)
        for (auto& arc : arcs)
            for (QPointF& p : arc) p = view->PagePointToDevice(static_cast<float>(p.x()), static_cast<float>(p.y()));
    return arcs;
}
