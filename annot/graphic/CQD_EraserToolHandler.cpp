/*
 * Rubs out freehand annotations under a square that follows the mouse: "Pencil" and "Ink" lose
 * path points at once, "SoftPen" loses pixels in a decoded copy of its picture. A press that
 * starts a drag opens an undo group and empties the drag's records, erasing steps go through
 * EraseAtPoint, and FinishDrag stores the result and closes the group. Until then m_before holds
 * the first XML of changed stroke annotations, and m_pictures the edited copies, which
 * DrawErasedPage lays over the page. EraserEngine decides when a step starts, erases or finishes;
 * the erasing methods collect in Damage what must be redrawn.
 */
#include "annot/graphic/CQD_EraserToolHandler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "annot/CBA_Undo.h"
#include "annot/ToolPage.h"
#include "annot/graphic/GraphicRoutines.h"
#include "app/BitmapWriter.h"
#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "ofd/pdfext/ImageDecoder.h"
#include "ofd/render/CDecodedImage.h"
#include "ofd/render/CInkCanvas.h"
#include "ofd/render/CRipContext.h"

namespace {

// A picture's bytes decoded into kBgra (premultiplied); null when they are
// no picture, exceed the pixel cap or are a mask.
std::unique_ptr<XK::CFX_DIBitmap> DecodePicture(const std::string& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    XK::ImageInfo info;
    if (XK::ReadImageInfo(data, bytes.size(), info) != XK::kDecodeFinished) return nullptr;
    // Checked on the header's size, before DecodeImage has to make room for the pixels.
    if (!XK::CFX_DIBitmap::IsSizeAllowed(info.width, info.height)) return nullptr;
    std::unique_ptr<XK::CFX_DIBitmap> bitmap;
    if (XK::DecodeImage(data, bytes.size(), info, 0, bitmap) != XK::kDecodeFinished || !bitmap) return nullptr;
    if (bitmap->IsMask()) return nullptr;
    if (bitmap->GetFormat() != XK::DibFormat::kBgra) bitmap = bitmap->CloneConvert(XK::DibFormat::kBgra);
    return bitmap;
}

// The picture as the page's drawing decoded it, while the document's bitmap
// cache keeps it: the pixels DecodePicture would give, without decoding the
// file again. Null when it is not cached, or cached smaller (a JPEG 2000
// read at a reduction) or as a mask.
std::unique_ptr<XK::CFX_DIBitmap> CachedPicture(const std::string& documentKey, uint32_t id) {
    if (documentKey.empty() || id == 0) return nullptr;
    const auto image =
        std::dynamic_pointer_cast<XK::CDecodedImage>(XK::GetDocumentRegistry()->GetBitmap(documentKey, id));
    const XK::CFX_DIBitmap* bitmap = image && image->GetStatus() == XK::kDecodeFinished ? image->GetBitmap() : nullptr;
    if (!bitmap || bitmap->IsMask() || bitmap->GetWidth() != image->GetInfo().width ||
        bitmap->GetHeight() != image->GetInfo().height ||
        !XK::CFX_DIBitmap::IsSizeAllowed(bitmap->GetWidth(), bitmap->GetHeight()))
        return nullptr;
    // A copy in either case: the eraser writes into these pixels, and the cached image must stay
    // as it is for whoever else draws from it.
    return bitmap->GetFormat() == XK::DibFormat::kBgra ? bitmap->Clone() : bitmap->CloneConvert(XK::DibFormat::kBgra);
}

// The image object's unit square to page millimetres: its CTM, its
// Boundary origin, the annotation's Boundary origin.
XK::CFX_Matrix ImagePlacement(XK::CAnnot* annot, XK::CImageObject* image) {
    const XK::OfdMatrix ctm = image->GetCTM();
    const XK::OfdBox own = image->GetBoundary();
    float x = 0, y = 0, w = 0, h = 0;
    if (annot->HasAttribute(XK::kAnnotAttrBoundary)) annot->GetBoundary(x, y, w, h);
    // Both origins are added after the CTM, so they shift without being scaled. With a CTM of a =
    // 40, d = 30 and no offset, an object origin of (5, 5) and an annotation origin of (100, 50),
    // the unit corner (1, 1) lands at (145, 85).
    return XK::CFX_Matrix(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e + own.x + x, ctm.f + own.y + y);
}

// The device pixels a page rectangle touches under the display matrix, with
// a margin of two pixels for the edge smoothing.
QRect DeviceReach(const XK::CFX_Matrix& display, const XK::CFX_RectF& box) {
    const XK::CFX_RectF device = display.TransformRect(box);
    // Rounded outwards before the margin is added: a device range of 10.3 to 20.6 becomes pixels 8
    // to 23.
    const int left = static_cast<int>(std::floor(device.left)) - 2;
    const int top = static_cast<int>(std::floor(device.top)) - 2;
    const int right = static_cast<int>(std::ceil(device.left + device.width)) + 2;
    const int bottom = static_cast<int>(std::ceil(device.top + device.height)) + 2;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Whether taking records out of the path changes its drawing only near
// them: plain lines and moves, undashed, with no own CTM.
bool ChangesLocally(const XK::CPathObject* path) {
    const XK::OfdMatrix ctm = path->GetCTM();
    if (ctm.a != 1 || ctm.b != 0 || ctm.c != 0 || ctm.d != 1 || ctm.e != 0 || ctm.f != 0) return false;
    // Dashes are laid out along the path's length, so taking out a record can shift them far from
    // the cut.
    if (!path->GetDashPattern(true).empty()) return false;
    for (const XK::CPathPoint& p : path->GetPathData()->GetPoints())
        if (p.type != XK::kPathStart && p.type != XK::kPathMoveTo && p.type != XK::kPathLineTo) return false;
    return true;
}

// How far the stroke's drawing reaches beyond its points: half the line
// width, times the miter limit at miter joins (square caps reach √2).
float StrokeReach(const XK::CPathObject* path) {
    const float half = std::max(path->GetLineWidth(true), 0.0f) * 0.5f;
    const float factor = path->GetJoin(true) == XK::kJoinMiter ? std::max(path->GetMiterLimit(true), 1.5f) : 1.5f;
    return half * factor;
}

}  // namespace

CQD_EraserToolHandler::CQD_EraserToolHandler(IQD_App* app)
    : m_app(app), m_cursor(QPixmap(QStringLiteral(":/res/graphical/Eraser.png"))) {}

CQD_EraserToolHandler::~CQD_EraserToolHandler() = default;

// Leaving the tool in mid-drag ends the drag just as a release does, so edited pictures are stored
// and the undo group opened by the press is closed.
void CQD_EraserToolHandler::Deactivate() {
    if (m_engine.Release().finish) FinishDrag(m_view);
}

// Discards the drag instead of finishing it: the maps and fields hold plain pointers into the
// document, so nothing here may follow them. A document other than the drag's own changes nothing.
void CQD_EraserToolHandler::ForgetDocument(IQD_Base_Document* document) {
    if (document != m_document) return;
    // The drag's records go with their document.
    m_before.clear();
    m_pictures.clear();
    m_bounds.clear();
    m_engine.Reset();
    m_document = nullptr;
    m_view = nullptr;
    m_page = nullptr;
}

// Repaints the square's old and new places. Callers pass m_position as the old place, so they must
// call this before they move m_position on.
void CQD_EraserToolHandler::RepaintSquare(IQD_PageView* view, const QPoint& from, const QPoint& to) {
    QWidget* widget = view ? view->GetDisplayView() : nullptr;
    if (!widget) return;
    // The square's pen is 2 pixels wide.
    widget->update(EraserSquare(from).adjusted(-2, -2, 2, 2));
    widget->update(EraserSquare(to).adjusted(-2, -2, 2, 2));
}

bool CQD_EraserToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    RepaintSquare(view, m_position, point);
    m_position = point;
    if (!view || !CanDrawOn(view)) return true;
    const EraserEngine::Step step = m_engine.Press(ToolPageOf(view), point);
    // The press may find an earlier drag still open. It is finished with its own view before the
    // fields below are overwritten, because FinishDrag reads them and then clears them.
    if (step.finish) FinishDrag(m_view);
    if (!step.start) return true;
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    // These fields and the empty records must be in place before EraseAtPoint: GetDecodedBitmap
    // finds the picture's file through m_document and its cache key through m_page.
    m_document = view->GetDocument();
    m_view = view;
    m_page = page ? page->GetSdkPage() : nullptr;
    m_before.clear();
    m_pictures.clear();
    m_bounds.clear();
    // Opened before the first erasure, since a deletion pushes its undo item at once; FinishDrag
    // holds the matching EndGroup.
    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr) undo->BeginGroup(m_document);
    if (step.erase) EraseAtPoint(view, point, step.pictures);
    return true;
}

bool CQD_EraserToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(m_cursor);
    RepaintSquare(view, m_position, point);
    m_position = point;
    if (!view) return true;
    const EraserEngine::Step step = m_engine.Move(ToolPageOf(view), point);
    // Strokes are cut at each step that erases, pictures only at those the engine also marks with
    // step.pictures.
    if (step.erase) EraseAtPoint(view, point, step.pictures);
    return true;
}

// The release erases nothing at its own point; it only ends the drag.
bool CQD_EraserToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    RepaintSquare(view, m_position, point);
    m_position = point;
    if (m_engine.Release().finish) FinishDrag(m_view);
    return true;
}

bool CQD_EraserToolHandler::OnRButtonDown(IQD_PageView*, const QPoint& point) {
    m_position = point;
    return false;
}

bool CQD_EraserToolHandler::OnRButtonUp(IQD_PageView*, const QPoint& point) {
    m_position = point;
    return false;
}

// Stores the picture edits first, because that may delete annotations, which pushes undo items
// into the group still open and takes their entries out of m_before. What is left in m_before are
// stroke annotations that still exist, and these get one "changed" item each, from the state
// before the drag to the state now.
void CQD_EraserToolHandler::FinishDrag(IQD_PageView* view) {
    ApplyErasure(view);
    IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr;
    auto* document = dynamic_cast<IQD_OFD_Document*>(m_document);
    if (undo && document) {
        for (const auto& [annot, before] : m_before) {
            std::string after = AnnotXml(annot);
            if (after == before) continue;
            IQD_Annot* object = nullptr;
            // m_before does not say which page an annotation is on, so the document's page views
            // are searched until one knows it.
            for (int i = 0; i < document->GetPageCount() && !object; ++i)
                if (auto* page = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(i)))
                    object = page->FindAnnotObject(annot);
            if (object) undo->Push(document, new CBA_Undo(m_app, object, before, std::move(after), CBA_Undo::kChanged));
        }
        undo->EndGroup(document);
    }
    m_before.clear();
    m_bounds.clear();
    m_document = nullptr;
    m_view = nullptr;
    m_page = nullptr;
}

bool CQD_EraserToolHandler::EraseAtPoint(IQD_PageView* view, const QPoint& point, bool sampled) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!page) return false;
    std::vector<XK::CAnnot*> annots;
    page->LoadAnnots(annots);
    const QRect square = EraserSquare(point);
    // Page millimetres to view pixels, once for the move.
    const XK::CFX_Matrix display = view->GetDisplayMatrix();
    Damage damage;
    bool erased = false;
    // Goes from the last annotation to the first over a list of its own, so an annotation deleted
    // on the way does not disturb the loop.
    for (auto it = annots.rbegin(); it != annots.rend(); ++it) {
        XK::CAnnot* annot = *it;
        if (annot->GetType() != XK::kAnnotPath || !annot->GetAppearance()) continue;
        const std::wstring subtype = annot->GetSubtype();
        if (subtype == L"Pencil" || subtype == L"Ink")
            erased = ErasePathAnnot(view, display, square, annot, damage) || erased;
        else if (subtype == L"SoftPen" && sampled)
            erased = EraseImageAnnot(view, display, point, annot, damage) || erased;
    }
    if (erased)
        if (IQD_OFD_Document* document = OfdDocumentOf(view)) {
            document->SetModified(true);
            // Only what changed is drawn again. A selection frame follows
            // its annotation's new bounds, far from the square: with a
            // selection the whole view is drawn.
            const bool selection = document->GetSelectedAnnotCount() > 0 || document->GetCurrentAnnot();
            // An erasure that reported no rectangle also redraws the whole view.
            if (damage.all || damage.rect.isEmpty() || selection)
                document->UpdateView(true);
            else
                document->UpdateViewRect(damage.rect);
        }
    return erased;
}

// Gives the bounds of the path's points in its own coordinates, without the Boundary origins,
// which the caller adds. They are computed once and reused while the data pointer and the point
// count stay the same; a cut removes points, which changes the count and so forces a new
// computation. The path must have data. For a path without points only the count of 0 has a
// meaning, and the caller tests it first.
const CQD_EraserToolHandler::RecordBounds& CQD_EraserToolHandler::BoundsOf(XK::CPathObject* path) {
    const XK::CPathData* data = path->GetPathData();
    RecordBounds& known = m_bounds[path];
    if (known.data == data && known.count == data->GetPointCount()) return known;
    known = RecordBounds{data, data->GetPointCount()};
    bool first = true;
    for (const XK::CPathPoint& p : data->GetPoints()) {
        known.left = first ? p.x : std::min(known.left, p.x);
        known.right = first ? p.x : std::max(known.right, p.x);
        known.top = first ? p.y : std::min(known.top, p.y);
        known.bottom = first ? p.y : std::max(known.bottom, p.y);
        first = false;
    }
    return known;
}

// Cuts the records under the square out of the annotation's paths and returns whether anything was
// removed. The view must be an OFD page view and the annotation must have an appearance;
// EraseAtPoint checks both. When this returns after DeleteErasedAnnot, annot must not be used
// again.
bool CQD_EraserToolHandler::ErasePathAnnot(IQD_PageView* view, const XK::CFX_Matrix& display, const QRect& square,
                                           XK::CAnnot* annot, Damage& damage) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    float bx, by, bw, bh;
    annot->GetBoundary(bx, by, bw, bh);
    // The page box whose points can land in the square: a device point
    // counts by its truncated position, and a pixel more on each side
    // covers the rounding.
    XK::CFX_Matrix inverse;
    const bool invertible = display.GetInverse(inverse);
    // A square over pixels 20 to 29 has width 10 and is taken as 19 to 32. Without an inverse the
    // quick test below is skipped and each path goes to CutPath.
    const XK::CFX_RectF reach =
        invertible ? inverse.TransformRect(XK::CFX_RectF{static_cast<float>(square.left() - 1),
                                                         static_cast<float>(square.top() - 1),
                                                         static_cast<float>(square.width() + 3),
                                                         static_cast<float>(square.height() + 3)})
                   : XK::CFX_RectF{};
    bool removed = false;
    for (int i = 0; i < appearance->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = appearance->GetObject(i);
        if (!object || object->GetObjectKind() != XK::kObjectPath) continue;
        auto* path = static_cast<XK::CPathObject*>(object);
        XK::CPathData* data = path->GetPathData();
        if (!data) continue;
        const XK::OfdBox own = path->GetBoundary();
        const float ox = bx + own.x, oy = by + own.y;
        // The quick test holds only until the first hit. After that the later paths are gone
        // through as well, even those away from the square, so that their lone points are dropped
        // too.
        if (!removed && invertible) {
            // A path whose records all lie away from the square keeps them.
            const RecordBounds& b = BoundsOf(path);
            if (b.count == 0 || b.right + ox < reach.left || b.left + ox > reach.left + reach.width ||
                b.bottom + oy < reach.top || b.top + oy > reach.top + reach.height)
                continue;
        }
        EraserEngine::PathCut cut = EraserEngine::CutPath(data->GetPoints(), ox, oy, display, square);
        const bool here = cut.hit;
        if (!here && !removed) continue;
        // Taken once per annotation and drag, and before data->Clear() below; a later snapshot
        // would already lack the removed points, and undoing would not bring them back.
        if (here && !removed && !m_before.count(annot)) m_before[annot] = AnnotXml(annot);
        if (here) {
            if (ChangesLocally(path)) {
                // The cut's box covers points only, so it is widened on each side by the stroke's
                // reach: with a reach of 0.75, a box 2 wide becomes 3.5 wide.
                const float grow = StrokeReach(path);
                damage.Add(DeviceReach(display, {cut.left - grow, cut.top - grow, cut.right - cut.left + 2 * grow,
                                                 cut.bottom - cut.top + 2 * grow}));
            } else {
                damage.all = true;
            }
        }
        removed = removed || here;
        const std::vector<XK::CPathPoint> kept = EraserEngine::DropSinglePoints(cut.kept);
        // Lone points an earlier path of the annotation left here.
        if (!here && kept.size() != cut.kept.size()) damage.all = true;
        // A single point makes no line. The return has to follow at once, because the appearance
        // this loop walks over goes with the annotation.
        if (kept.size() < 2) {
            DeleteErasedAnnot(view, annot);
            damage.all = true;
            return true;
        }
        // The new points must be in the path before UpdateFXPathData and ReloadGeometry, which
        // bring the drawing data and the wrapper in line with them.
        data->Clear();
        data->AppendPoints(kept);
        path->UpdateFXPathData();
        if (IQD_Annot* wrapper = page->FindAnnotObject(annot)) wrapper->ReloadGeometry();
    }
    return removed;
}

// Deletes an annotation that has nothing left to show. The undo items are made while the
// annotation and its wrapper still exist, then the annotation is deleted, and the wrapper is
// released last.
void CQD_EraserToolHandler::DeleteErasedAnnot(IQD_PageView* view, XK::CAnnot* annot) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!page) return;
    // The deletion is its own undo item: older items keep the annotation's
    // ID, never its object.
    IQD_Annot* wrapper = page->FindAnnotObject(annot);
    IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr;
    auto* document = OfdDocumentOf(view);
    if (const auto before = m_before.find(annot); before != m_before.end()) {
        // Changed earlier in this drag: its first state comes back after
        // the deletion is undone.
        std::string now = AnnotXml(annot);
        // Pushed before the deletion item, as undoing runs backwards: first the annotation returns
        // in its cut state, then this item gives it the state it had before the drag.
        if (undo && wrapper && now != before->second)
            undo->Push(document, new CBA_Undo(m_app, wrapper, before->second, std::move(now), CBA_Undo::kChanged));
        // Without this FinishDrag would ask for the XML of an annotation that is gone.
        m_before.erase(before);
    }
    if (undo && wrapper) undo->Push(document, new CBA_Undo(m_app, wrapper, CBA_Undo::kDeleted));
    page->DeleteAnnot(annot, true);
    IQD_OFD_Provider* provider = OfdProviderOf(m_app);
    if (IQD_AnnotHandlerMgr* manager = provider ? provider->GetAnnotModule() : nullptr; manager && wrapper)
        manager->ReleaseAnnot(wrapper, true);
}

// The pointer stays good while m_pictures grows, since the list holds the records by unique_ptr;
// it ends when the list is cleared.
CQD_EraserToolHandler::Picture* CQD_EraserToolHandler::FindPicture(XK::CImageObject* image) {
    for (const auto& picture : m_pictures)
        if (picture->image == image) return picture.get();
    return nullptr;
}

// Returns the drag's editable copy of the picture, made at the first call for an image and found
// again at later ones. The record keeps ownership, so the caller must not delete the bitmap. Null
// means the picture could not be had.
XK::CFX_DIBitmap* CQD_EraserToolHandler::GetDecodedBitmap(XK::CAnnot* annot, XK::CImageObject* image) {
    if (!annot || !image) return nullptr;
    if (Picture* known = FindPicture(image)) return known->bitmap.get();
    auto picture = std::make_unique<Picture>();
    picture->annot = annot;
    picture->image = image;
    // Read now, because the first clearing sets the object's resource ID to 0; ApplyErasure needs
    // the old one to put back.
    picture->priorId = image->GetResourceID();
    picture->alpha = std::clamp(image->GetAlpha(), 0, 255);
    picture->placement = ImagePlacement(annot, image);
    // A picture that cannot be had is remembered as such, so that the drag
    // does not read it again at every sample.
    auto* document = dynamic_cast<IQD_OFD_Document*>(m_document);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    XK::CResources* resources = model ? model->GetResources() : nullptr;
    auto media = resources ? std::dynamic_pointer_cast<XK::CMultimedia>(resources->GetResourceByID(picture->priorId))
                           : nullptr;
    if (media && m_page) picture->bitmap = CachedPicture(m_page->GetDocumentKey(), picture->priorId);
    std::string bytes;
    // The file is opened only when the cache gave nothing.
    if (XK::CStreamRef stream = media && !picture->bitmap ? media->GetMediaFileStream() : XK::CStreamRef();
        stream && XK::ReadWholeStream(stream.Get(), bytes))
        picture->bitmap = DecodePicture(bytes);
    m_pictures.push_back(std::move(picture));
    return m_pictures.back()->bitmap.get();
}

// Finds the bitmap pixels under the square by taking its corners back through the placement into
// the unit square and scaling by the bitmap's size. For a picture of 400 × 300 pixels placed 40 ×
// 30 mm at (100, 50), the corners (110, 60) and (112, 62) give pixels 100 to 120 both ways, so
// QRect(100, 100, 20, 20). On a turned picture the result is the upright box around the turned
// square. A placement without an inverse, or a corner that is not finite, gives an empty
// rectangle.
QRect CQD_EraserToolHandler::PicturePixels(const XK::CFX_Matrix& placement, int w, int h, const QPointF corners[4]) {
    XK::CFX_Matrix inverse;
    if (w <= 0 || h <= 0 || !placement.GetInverse(inverse)) return {};
    double left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < 4; ++i) {
        const XK::CFX_PointF unit =
            inverse.Transform({static_cast<float>(corners[i].x()), static_cast<float>(corners[i].y())});
        const double px = static_cast<double>(unit.x) * w, py = static_cast<double>(unit.y) * h;
        if (!std::isfinite(px) || !std::isfinite(py)) return {};
        left = i ? std::min(left, px) : px;
        right = i ? std::max(right, px) : px;
        top = i ? std::min(top, py) : py;
        bottom = i ? std::max(bottom, py) : py;
    }
    // Clamped while still a double, so a corner far outside cannot overflow the int. A range that
    // rounds to nothing, such as 100.1 to 100.4, ends as empty below.
    const int l = static_cast<int>(std::clamp(std::round(left), 0.0, static_cast<double>(w)));
    const int t = static_cast<int>(std::clamp(std::round(top), 0.0, static_cast<double>(h)));
    const int r = static_cast<int>(std::clamp(std::round(right), 0.0, static_cast<double>(w)));
    const int b = static_cast<int>(std::clamp(std::round(bottom), 0.0, static_cast<double>(h)));
    if (r <= l || b <= t) return {};
    return QRect(l, t, r - l, b - t);
}

bool CQD_EraserToolHandler::EraseImageAnnot(IQD_PageView* view, const XK::CFX_Matrix& display, const QPoint& point,
                                            XK::CAnnot* annot, Damage& damage) {
    XK::CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
    if (!view || !appearance) return false;
    const QRect square = EraserSquare(point);
    float bx, by, bw, bh;
    annot->GetBoundary(bx, by, bw, bh);
    // Tested before any decoding, so pictures the square never touches are not read.
    if (!square.intersects(PageBoxToDevice(view, XK::CFX_RectF{bx, by, bw, bh}))) return false;
    // The square's corners (pixel edges) on the page.
    const QPointF corners[4] = {view->DevicePointToPage(square.left(), square.top()),
                                view->DevicePointToPage(square.right() + 1, square.top()),
                                view->DevicePointToPage(square.right() + 1, square.bottom() + 1),
                                view->DevicePointToPage(square.left(), square.bottom() + 1)};
    // Clears through the ink canvas at scale 1: pixel for pixel.
    static const XK::CInkCanvas kPixelCanvas;
    bool cleared = false;
    for (int i = 0; i < appearance->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = appearance->GetObject(i);
        if (!object || object->GetObjectKind() != XK::kObjectImage) continue;
        auto* image = static_cast<XK::CImageObject*>(object);
        XK::CFX_DIBitmap* bitmap = GetDecodedBitmap(annot, image);
        if (!bitmap) continue;
        // Cannot be null here: GetDecodedBitmap has just found or added the record.
        Picture* picture = FindPicture(image);
        const QRect pixels = PicturePixels(picture->placement, bitmap->GetWidth(), bitmap->GetHeight(), corners);
        if (pixels.isEmpty()) continue;
        if (!picture->erased) {
            // First clearing: the stored picture stops drawing (the edited
            // pixels are drawn over the page instead). A picture's edit
            // records no undo item.
            image->SetResourceID(0);
            picture->erased = true;
            // The whole picture is drawn from the overlay from now on.
            damage.Add(DeviceReach(display, picture->placement.TransformRect(XK::CFX_RectF{0, 0, 1, 1})));
        }
        if (kPixelCanvas.EraseRect(bitmap, pixels.x(), pixels.y(), pixels.width(), pixels.height())) {
            cleared = true;
            // The cleared pixels and one more around them (the picture's
            // smoothing reaches a pixel further) on the page.
            const QRect around = pixels.adjusted(-1, -1, 1, 1);
            const float w = static_cast<float>(bitmap->GetWidth()), h = static_cast<float>(bitmap->GetHeight());
            // Pixels back to the unit square: cleared columns 100 to 119 of 400 widen to 99 to
            // 120, thus 0.2475 to 0.3025, which on a picture 40 mm wide is 9.9 to 12.1 mm from its
            // left edge.
            const XK::CFX_RectF unit{static_cast<float>(around.x()) / w, static_cast<float>(around.y()) / h,
                                     static_cast<float>(around.width()) / w, static_cast<float>(around.height()) / h};
            damage.Add(DeviceReach(display, picture->placement.TransformRect(unit)));
        }
    }
    return cleared;
}

// Turns the edited copies into stored pictures, one annotation at a time, because whether an
// annotation goes depends on all its pictures together. A null view stands for the view of the
// drag.
void CQD_EraserToolHandler::ApplyErasure(IQD_PageView* view) {
    if (!view) view = m_view;
    auto* document = OfdDocumentOf(view);
    // The touched annotations, in the order first touched.
    std::vector<XK::CAnnot*> annots;
    for (const auto& picture : m_pictures)
        if (picture->erased && std::find(annots.begin(), annots.end(), picture->annot) == annots.end())
            annots.push_back(picture->annot);
    for (XK::CAnnot* annot : annots) {
        std::vector<Picture*> pictures;
        bool empty = true;
        for (const auto& picture : m_pictures)
            if (picture->annot == annot && picture->erased) {
                pictures.push_back(picture.get());
                empty = empty && XK::CInkCanvas::IsBitmapEmpty(picture->bitmap.get());
            }
        XK::CPageBlockObject* appearance = annot->GetAppearance();
        // Rubbed clean, with nothing else to show: the annotation goes, its
        // record keeping the picture it had, so that undoing shows it.
        if (empty && appearance && appearance->GetObjectCount() == static_cast<int>(pictures.size())) {
            // Must precede the deletion, whose undo item is made from the annotation as it stands;
            // with the ID still 0 it would have no picture to show.
            for (Picture* picture : pictures) picture->image->SetResourceID(picture->priorId);
            DeleteErasedAnnot(view, annot);
            continue;
        }
        for (Picture* picture : pictures) {
            // An edit that cannot be encoded or stored keeps the picture it
            // had.
            QByteArray png;
            const uint32_t id = EncodeAlphaPng(*picture->bitmap, png) ? AddPictureResource(document, png, L"png") : 0;
            // Set in either case, since the ID has been 0 since the first clearing and the picture
            // would otherwise stay invisible.
            picture->image->SetResourceID(id ? id : picture->priorId);
        }
    }
    // Dropped before the redraw below, so that the page shows the stored pictures and no overlay
    // on top of them.
    m_pictures.clear();
    if (!annots.empty() && document) {
        document->SetModified(true);
        document->UpdateView(true);
    }
}

// Adds the edited copies to a rendering of the drag's page. This bridges the time from the first
// clearing, when the stored picture stops drawing, to ApplyErasure, when the new one is stored.
// Renderings without that page are left alone.
void CQD_EraserToolHandler::DrawErasedPage(int, XK::CRipContext* context) {
    if (!context || !m_page || m_pictures.empty()) return;
    const auto& items = context->GetItems();
    if (std::none_of(items.begin(), items.end(), [this](const XK::RipItem& item) { return item.page == m_page; }))
        return;
    for (const auto& picture : m_pictures)
        if (picture->erased && picture->bitmap)
            context->AddImageOverlay(picture->placement, picture->bitmap, picture->alpha);
}

// Draws the square at the last mouse position. A wider pen would leave traces when the mouse
// moves, unless the margin in RepaintSquare grows with it.
bool CQD_EraserToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    if (!painter || !view) return false;
    painter->save();
    QPen pen(QColor(0, 255, 0), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(EraserSquare(m_position));
    painter->restore();
    return true;
}
