// Draws one image object (ImageObject, or VideoObject, whose resource is
// decoded as a picture): the decoded multimedia resource into the unit
// square of the object's space, with its ImageMask, its Border (a rounded
// border also clips the picture), its Alpha and its BlendMode (an isolated
// group with that blend mode). Also draws the image resources that stand in
// for composite units and the image overlays of a render context (on a rip
// made without an object).
//
// Decoded images are kept per document in the registry's bitmap cache under
// their resource ID (unless the options' ImageFlag is false); a record is
// decoded once, and a failed one is not tried again while it is cached.
#pragma once

#include <cstdint>
#include <memory>

#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/CFX_RectF.h"
#include "ofd/render/CDecodedImage.h"
#include "ofd/render/CObjectRip.h"

namespace XK {

class CBorder;
class CImageObject;
class CMultimedia;
class CRipPubFun;
struct RipOverlay;

class CImageRip : public CObjectRip {
public:
    CImageRip(RenderDevice* device, const RipOptions* options, const CFX_Matrix& matrix, CPage* page,
              CGraphicObject* object);

    // 0 drawn, -1 not drawn (no document, unknown resource, data that does
    // not decode, an ImageMask that does not decode).
    int Draw(int alpha, const CFX_GraphStateData* graphState) override;
    // The resource drawn into (0, 0, width, height) of the rip matrix's
    // source space. True whenever a decoded-image record exists, drawn or
    // not; false without device, page, resource or open document.
    bool DrawImageResource(uint32_t id, CMultimedia* resource, float width, float height, int alpha);
    // False without a record or bitmap.
    bool DrawOverlayImage(const RipOverlay* overlay);

    // The cached record of (document, id), else a new one for the resource
    // (found by ID when null: first as the entry with that ID, then as the
    // multimedia resource with that ID), decoded and, with useCache, cached
    // whatever the outcome. Empty when there is no such resource.
    std::shared_ptr<CDecodedImage> GetDecodedImage(const std::string& documentKey, uint32_t id, bool useCache,
                                                   CMultimedia* resource);

    // The border outline of rect: a rounded rectangle when both corner
    // radii are above 0 (rounded set), else a closed rectangle. False
    // without border, for an empty rect, and for a line width of 0.
    static bool BuildBorderPath(const CBorder* border, const CFX_RectF& rect, CFX_PathData& path, bool& rounded);
    // Seventeen points: four lines and four cubic quarter ellipses; the radii
    // are limited to half the sides. The figure is not marked closed.
    static void BuildRoundedRectPath(CFX_PathData& path, const CFX_RectF& rect, float rx, float ry);
    void DrawBorder(const CFX_PathData& path, const CFX_RectF& rect, const CBorder* border);

private:
    // The decoded image of the object (its Substitution with RIP_SUBSTITUTION)
    // with its ImageMask applied (then owned holds the masked copy).
    struct Source {
        std::shared_ptr<CDecodedImage> image;
        const CFX_DIBitmap* bitmap = nullptr;
        std::unique_ptr<CFX_DIBitmap> owned;
    };
    bool PrepareSource(Source& source);
    // The printer route of a page that is one image: the picture goes
    // through the page's trace sink.
    int DrawProcessedImage(CRipPubFun& helper);
    // The image matrix: CTM moved by the Boundary origin, then the rip matrix.
    CFX_Matrix Placement() const;
    // Object Alpha times the draw alpha, truncated.
    int DrawAlpha() const;
    // The bitmap as drawn in colour mode 5: a grey copy in owned.
    const CFX_DIBitmap* Grey(const CFX_DIBitmap* bitmap, std::unique_ptr<CFX_DIBitmap>& owned) const;

    CImageObject* m_image;
};

}  // namespace XK
