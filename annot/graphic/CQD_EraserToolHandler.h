// The eraser ("Eraser"): while the left button is held, the 24 × 24-pixel
// square around the pointer removes the points of pencil and ink
// annotations under it, splitting their paths there; a single point left
// alone goes, and a path left with fewer than two records takes its
// annotation with it. On soft-pen pictures it clears the pixels under the
// square, at pointer samples more than 4 pixels apart: each picture is
// decoded once per drag, its image object shows nothing from the first
// clearing on, and the edited pixels are drawn over the page while it
// renders (DrawErasedPage); at the release the edited picture becomes a new
// PNG resource, or, with no pixel left, the annotation goes. A picture that
// cannot be decoded is left linked and untouched. Other annotations are not
// touched.
//
// The square maps into a picture's pixels through the inverse of the image
// object's placement (its CTM and Boundary origin, the annotation's
// Boundary origin) and the page view's device mapping, so page rotation and
// the zoom the picture was drawn at both count.
//
// One drag is one undo step: a change item for each annotation it split
// (its XML before the first touch and after the release) and a deletion item
// for each it deleted. A picture's edit itself is not undone. The pictures a
// drag replaces stay among the document's resources, so that undoing the
// deletion of a picture rubbed clean, or an older step of the same
// annotation, never names a resource that is gone. A press on a
// document without annotate and edit permission erases nothing. The square
// is drawn in green wherever the pointer is. The gesture's rules and the
// cut of a path are EraserEngine's; the tool applies them to the document.
// GUI thread only; owned by the OFD provider.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QCursor>
#include <QPoint>
#include <QRect>

#include "annot/graphic/EraserEngine.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_Matrix.h"

class IQD_App;
class IQD_Base_Document;

namespace XK {
class CAnnot;
class CImageObject;
class CPage;
class CPathData;
class CPathObject;
class CRipContext;
}  // namespace XK

class CQD_EraserToolHandler : public IQD_ToolHandler {
public:
    explicit CQD_EraserToolHandler(IQD_App* app);
    ~CQD_EraserToolHandler() override;

    QString GetName() override { return QStringLiteral("Eraser"); }
    // A drag still under way is finished as a release would.
    void Deactivate() override;
    void ForgetDocument(IQD_Base_Document* document) override;
    bool HasCapture() override { return true; }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView*, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView*, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // Erases under the square at the device point; whether anything went.
    // Pictures are erased only when sampled (the point is a new sample).
    bool EraseAtPoint(IQD_PageView* view, const QPoint& point, bool sampled = true);
    // The picture of the annotation's image object as decoded for this
    // drag (kBgra, premultiplied), had on the first call: copied from the
    // page drawing's decode while the bitmap cache keeps it, else decoded;
    // null when its resource cannot be read or decoded.
    XK::CFX_DIBitmap* GetDecodedBitmap(XK::CAnnot* annot, XK::CImageObject* image);
    // Writes the drag's edited pictures back (new resources, or the
    // annotations deleted when no pixel is left) and empties the cache.
    void ApplyErasure(IQD_PageView* view);
    // Adds the drag's edited pictures of the page being rendered to the
    // render context as image overlays sharing the drag's bitmaps, in their
    // placement and alpha.
    void DrawErasedPage(int pageIndex, XK::CRipContext* context);

    // The eraser square around a device point.
    static QRect EraserSquare(const QPoint& point) { return EraserEngine::Square(point); }
    // The pixels of a w × h picture placed by placement (its unit square to
    // page millimetres) that the page rectangle covers: each side rounded to
    // the nearest pixel edge, cut to the picture; empty when outside.
    static QRect PicturePixels(const XK::CFX_Matrix& placement, int w, int h, const QPointF corners[4]);

private:
    // One picture of the drag: an image object of a soft-pen annotation.
    struct Picture {
        XK::CAnnot* annot = nullptr;
        XK::CImageObject* image = nullptr;
        uint32_t priorId = 0;
        int alpha = 255;
        // The unit square to page millimetres.
        XK::CFX_Matrix placement;
        // Null when the picture could not be decoded: it is left alone.
        // Shared with the renders of the drag, which draw it as it is.
        std::shared_ptr<XK::CFX_DIBitmap> bitmap;
        // Unlinked from its resource, the edited pixels shown instead.
        bool erased = false;
    };

    // What a move changed on screen: a device rectangle, or everything
    // (a deletion, or a stroke whose change does not stay near the points
    // taken out).
    struct Damage {
        QRect rect;
        bool all = false;
        void Add(const QRect& more) { rect = rect.united(more); }
    };
    // The records' bounds of a path object's data (its own coordinates),
    // kept for the drag: taking points out never makes them larger.
    struct RecordBounds {
        const XK::CPathData* data = nullptr;
        size_t count = 0;
        float left = 0, top = 0, right = 0, bottom = 0;
    };

    // Takes the records under the square out of the pencil or ink
    // annotation's paths; whether any went.
    bool ErasePathAnnot(IQD_PageView* view, const XK::CFX_Matrix& display, const QRect& square, XK::CAnnot* annot,
                        Damage& damage);
    // Clears the pixels of the soft-pen annotation's pictures under the
    // square at the device point; whether any were cleared.
    bool EraseImageAnnot(IQD_PageView* view, const XK::CFX_Matrix& display, const QPoint& point,
                         XK::CAnnot* annot, Damage& damage);
    const RecordBounds& BoundsOf(XK::CPathObject* path);
    // The square drawn where the pointer was and where it is now.
    void RepaintSquare(IQD_PageView* view, const QPoint& from, const QPoint& to);
    Picture* FindPicture(XK::CImageObject* image);
    // The undo item of an annotation the drag deletes, then the deletion.
    void DeleteErasedAnnot(IQD_PageView* view, XK::CAnnot* annot);
    // The drag's pictures written back, its undo items, then its group
    // closed.
    void FinishDrag(IQD_PageView* view);

    IQD_App* m_app;
    QCursor m_cursor;
    EraserEngine m_engine;
    QPoint m_position;
    IQD_Base_Document* m_document = nullptr;
    IQD_PageView* m_view = nullptr;
    XK::CPage* m_page = nullptr;
    // The XML of each annotation the drag changed, before its first change.
    std::map<XK::CAnnot*, std::string> m_before;
    std::vector<std::unique_ptr<Picture>> m_pictures;
    std::map<XK::CPathObject*, RecordBounds> m_bounds;
};
