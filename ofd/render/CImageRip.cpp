/*
 * Draws image objects, bare image resources and overlay bitmaps through the render device. An
 * image object's ID is resolved to a decoded record shared through the document registry, then
 * optionally masked, shrunk to device size and turned grey, and finally placed by its CTM,
 * boundary and the page matrix. Cached pixels are only read: a step that changes pixels works on a
 * copy owned by the current draw. The alpha handed to Draw is kept in the object, because the
 * image and its border both combine it with the object's own alpha.
 */
#include "ofd/render/CImageRip.h"

#include <cmath>
#include <cstring>
#include <string>

#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/page/CBorder.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/CRipPubFun.h"
#include "ofd/render/ComplexFill.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RipStyle.h"

namespace XK {

namespace {

// Rounds outwards so that partly covered pixels are included: a box from 10.2 to 20.7 becomes 10
// to 21. In the incoming box, bottom is the smaller y, hence floor for it and ceil for top.
// Clamping to a billion keeps the casts to int defined for huge values; a NaN leaves fmin as the
// upper limit.
FX_RECT WholePixels(const CFX_FloatRect& box) {
    auto clamp = [](float v) { return std::fmax(-1e9f, std::fmin(1e9f, v)); };
    return {static_cast<int>(std::floor(clamp(box.left))), static_cast<int>(std::floor(clamp(box.bottom))),
            static_cast<int>(std::ceil(clamp(box.right))), static_cast<int>(std::ceil(clamp(box.top)))};
}

// The mask resampled to the image's size (nearest pixel) when the two
// differ; the mask itself otherwise.
const CFX_DIBitmap* MatchMask(const CFX_DIBitmap& mask, int width, int height, std::unique_ptr<CFX_DIBitmap>& owned) {
    // When this returns the mask itself, owned stays untouched; otherwise the result points into
    // owned, which must then outlive its use.
    if (mask.GetWidth() == width && mask.GetHeight() == height) return &mask;
    owned = CFX_DIBitmap::Create(width, height, DibFormat::kMask);
    if (!owned) return nullptr;
    for (int y = 0; y < height; ++y) {
        // Integer division keeps the source index below the mask's size: with a mask 100 wide and
        // an image 300 wide, x = 299 reads column 99. The 64-bit product cannot overflow for large
        // images.
        const uint8_t* src = mask.GetScanline(static_cast<int>(int64_t{y} * mask.GetHeight() / height));
        uint8_t* dst = owned->GetScanline(y);
        for (int x = 0; x < width; ++x) dst[x] = src[int64_t{x} * mask.GetWidth() / width];
    }
    return owned.get();
}

// A bitmap copied from trace-sink pixels of 1, 8, 24 or 32 bits per pixel
// (rows padded to 4 bytes); null for another depth.
std::unique_ptr<CFX_DIBitmap> WrapTracePixels(const uint8_t* data, int width, int height, int bitsPerPixel) {
    // One-bit pixels are widened to 8-bit grey. Unsupported depths also land on kGray here, but
    // the next line rejects them before anything is created.
    DibFormat format = bitsPerPixel == 32 ? DibFormat::kBgra : bitsPerPixel == 24 ? DibFormat::kBgr : DibFormat::kGray;
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
    auto bitmap = CFX_DIBitmap::Create(width, height, format);
    if (!bitmap) return nullptr;
    // Rounds the row's bits up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, giving 8
    // words or 32 bytes.
    size_t pitch = (static_cast<size_t>(width) * bitsPerPixel + 31) / 32 * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = data + pitch * y;
        uint8_t* dst = bitmap->GetScanline(y);
        if (bitsPerPixel == 1) {
            // The leftmost pixel is the highest bit of its byte; a set bit becomes white.
            for (int x = 0; x < width; ++x) dst[x] = (src[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
        } else {
            // The copy length is the bitmap's own row, while the source advances by its padded
            // pitch, so the two row lengths need not agree.
            std::memcpy(dst, src, static_cast<size_t>(bitmap->GetPitch()));
        }
    }
    return bitmap;
}

// Records whose decoding failed are cached too, so a non-null record alone does not mean there are
// pixels to draw.
bool UsableImage(const std::shared_ptr<CDecodedImage>& image) {
    return image && image->GetStatus() == kDecodeFinished && image->GetBitmap();
}

}  // namespace

// m_image is null when the object is not an image object. Draw then returns -1, while
// DrawImageResource and DrawOverlayImage still work, since they do not read it.
CImageRip::CImageRip(RenderDevice* device, const RipOptions* options, const CFX_Matrix& matrix, CPage* page,
                     CGraphicObject* object)
    : CObjectRip(device, options, matrix, page, object), m_image(dynamic_cast<CImageObject*>(object)) {}

// Returns the bitmap to draw, which is either the input or the one in owned, so owned must live
// until the drawing is done. Only colour formats under ColorMode 5 are converted.
const CFX_DIBitmap* CImageRip::Grey(const CFX_DIBitmap* bitmap, std::unique_ptr<CFX_DIBitmap>& owned) const {
    if (!m_options || m_options->ColorMode != 5) return bitmap;
    if (bitmap->GetFormat() != DibFormat::kBgra && bitmap->GetFormat() != DibFormat::kBgr) return bitmap;
    // A masked image already is the draw's own copy and is converted in place. Anything else may
    // belong to the shared cache and is cloned first; if the clone fails, the image is drawn in
    // its colours.
    if (owned.get() != bitmap) {
        owned = bitmap->Clone();
        if (!owned) return bitmap;
    }
    owned->ConvertToGray();
    return owned.get();
}

// Returns the cached record, or decodes a new one. Null means that no resource was found; a record
// that failed to decode is still returned, so callers check it with UsableImage. A null resource
// is looked up by ID in the page's resources, but only after the cache has missed.
std::shared_ptr<CDecodedImage> CImageRip::GetDecodedImage(const std::string& documentKey, uint32_t id,
                                                          bool useCache, CMultimedia* resource) {
    CDocumentRegistry* registry = GetDocumentRegistry();
    // The cache is consulted even when useCache is false; that flag only decides whether a new
    // record is stored. An entry of another bitmap class fails the cast and counts as a miss.
    if (auto cached = std::dynamic_pointer_cast<CDecodedImage>(registry->GetBitmap(documentKey, id))) return cached;
    if (!resource) {
        std::string idText = std::to_string(id);
        CResourceObject* found = CRipPubFun::GetResourceByIDText(m_page, idText);
        // The same ID may name another kind of resource in the page's list
        // (a font, say): then the multimedia resource of that ID is meant.
        if (!found || found->GetType() != kResourceMultimedia)
            found = FindPageResourceOfType(m_page, idText, kResourceMultimedia);
        if (!found) {
            ReportDiagnostic(DiagnosticSeverity::kError, "ResourceID " + idText,
                             "no image resource of this ID; the image is not drawn");
            return nullptr;
        }
        resource = static_cast<CMultimedia*>(found);
    }
    auto image = std::make_shared<CDecodedImage>();
    image->SetResource(resource);
    const int status = image->Decode();
    if (RenderBudgetSpent()) {
        // An image the budget refused is not kept: another drawing may afford it.
        return image;
    }
    if (status == kDecodeNoData)
        ReportDiagnostic(DiagnosticSeverity::kError, "ResourceID " + std::to_string(id),
                         "the image file is missing or empty; the image is not drawn");
    else if (status != kDecodeFinished)
        ReportDiagnostic(DiagnosticSeverity::kError, "ResourceID " + std::to_string(id),
                         "the image file cannot be decoded; the image is not drawn");
    // Failed records are stored as well: while the entry stays cached, later draws neither read
    // the file again nor repeat the diagnostic.
    if (useCache) registry->AddBitmap(documentKey, id, image);
    return image;
}

bool CImageRip::PrepareSource(Source& source) {
    uint32_t id = m_image->GetResourceID();
    // The substitute replaces only the image, and only when the option is set and its ID is not
    // zero; the mask is still the one named by the object.
    if (m_options && (m_options->Flags & RIP_SUBSTITUTION) && m_image->GetSubstitution())
        id = m_image->GetSubstitution();
    uint32_t maskId = m_image->GetImageMask();
    const std::string& key = m_page->GetDocumentKey();
    CDocumentRegistry* registry = GetDocumentRegistry();
    if (!registry->FindShared(key)) return false;
    // Trimming comes before the fetch, and the shared pointer in source keeps the record alive
    // whatever the cache drops later.
    registry->TrimBitmapCache(key);
    bool useCache = !m_options || m_options->ImageFlag;
    source.image = GetDecodedImage(key, id, useCache, nullptr);
    if (!UsableImage(source.image)) return false;
    source.bitmap = source.image->GetBitmap();
    if (maskId == 0) return true;
    std::shared_ptr<CDecodedImage> maskImage = GetDecodedImage(key, maskId, useCache, nullptr);
    if (!UsableImage(maskImage)) return false;
    // A colour image cannot serve as a mask: it is ignored. The mask form is
    // the record's private copy, so the cached image stays as it is.
    const CFX_DIBitmap* mask = maskImage->GetMaskBitmap();
    if (!mask) return true;
    std::unique_ptr<CFX_DIBitmap> resampled;
    const CFX_DIBitmap* matched =
        MatchMask(*mask, source.bitmap->GetWidth(), source.bitmap->GetHeight(), resampled);
    // The mask goes into the alpha channel of a private BGRA copy, so the same cached image can be
    // drawn elsewhere without a mask.
    auto masked = source.bitmap->CloneConvert(DibFormat::kBgra);
    if (!masked || !matched) return false;
    masked->MultiplyAlphaByMask(*matched);
    source.owned = std::move(masked);
    source.bitmap = source.owned.get();
    return true;
}

// Returns 0 when drawn or when alpha leaves nothing to draw, and -1 when the image cannot be
// drawn. The alpha is stored first because DrawAlpha and DrawBorder read it from the object.
int CImageRip::Draw(int alpha, const CFX_GraphStateData* graphState) {
    m_alpha = alpha;
    m_graphState = graphState;
    if (alpha <= 0) return 0;
    if (!m_image || !m_page || !m_device) return -1;
    // Printing a page that is one image through the trace sink.
    if (m_device->GetDeviceClass() == kDevicePrinter) {
        CRipPubFun* helper = (m_page ? m_page->GetRipPubFun() : nullptr);
        if (helper && helper->IsImageTraceActive()) return DrawProcessedImage(*helper);
    }
    Source source;
    if (!PrepareSource(source)) return -1;
    // Saved only after the source is ready, so the failing returns above need no restore. The
    // matching RestoreState removes the rounded clip, which would otherwise cut whatever is drawn
    // next.
    m_device->SaveState();
    OfdBox boundary = m_image->GetBoundary();
    CFX_RectF rect{boundary.x, boundary.y, boundary.width, boundary.height};
    CFX_PathData border;
    bool rounded = false;
    bool hasBorder = BuildBorderPath(m_image->GetBorder(), rect, border, rounded);
    if (hasBorder && rounded) m_device->SetClip_PathFill(border, &m_matrix, kFillWinding);
    CFX_Matrix placement = Placement();
    // A large image drawn small, axis-aligned: the record keeps it shrunk to
    // the device size, so repeated renders do not resample it each time.
    std::shared_ptr<const CFX_DIBitmap> scaled;
    int dw = 0, dh = 0;
    // A masked image is left out because its pixels are made anew for each draw and have no record
    // that could keep a shrunk form. The local shared pointer keeps the shrunk bitmap alive
    // through the drawing, even if the record replaces it with another size meanwhile.
    if (!source.owned && RenderDevice::GetImageDeviceSize(placement, dw, dh) && dw < source.bitmap->GetWidth() &&
        dh < source.bitmap->GetHeight()) {
        scaled = source.image->GetScaledBitmap(dw, dh);
        if (scaled) source.bitmap = scaled.get();
    }
    const CFX_DIBitmap* src = Grey(source.bitmap, source.owned);
    // The colour argument matters for masks, which carry coverage but no colour of their own: they
    // are painted in opaque black.
    m_device->DrawBitmap(*src, DrawAlpha(), src->IsMask() ? 0xFF000000u : 0u, placement, m_image->GetBlendMode());
    if (hasBorder) DrawBorder(border, rect, m_image->GetBorder());
    m_device->RestoreState();
    return 0;
}

CFX_Matrix CImageRip::Placement() const {
    // MuPDF draws an image into the unit square with its first row at the
    // top, so the image matrix needs no flip.
    OfdMatrix ctm = m_image->GetCTM();
    OfdBox boundary = m_image->GetBoundary();
    // The boundary's corner is added after the CTM, then the page matrix applies. With a CTM
    // scaling by 50 and 30 and a boundary at (10, 20), the unit square's corner (1, 1) lands at
    // (60, 50) before the page matrix.
    CFX_Matrix placement(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e + boundary.x, ctm.f + boundary.y);
    placement.Concat(m_matrix);
    return placement;
}

// Both factors are limited to 0..255 before they are multiplied: 128 and 128 give 16384 / 255 =
// 64.
int CImageRip::DrawAlpha() const { return std::clamp(m_image->GetAlpha(), 0, 255) * std::clamp(m_alpha, 0, 255) / 255; }

// The printer path of Draw: the pixels go through the helper's trace sink and what comes back is
// drawn. Once BeginImageTrace has succeeded, every way out must call EndImageTrace, including the
// one where the source fails.
int CImageRip::DrawProcessedImage(CRipPubFun& helper) {
    if (helper.BeginImageTrace() < 0) return -1;
    Source source;
    if (!PrepareSource(source)) {
        helper.EndImageTrace();
        return -1;
    }
    m_device->SaveState();
    OfdBox boundary = m_image->GetBoundary();
    CFX_RectF rect{boundary.x, boundary.y, boundary.width, boundary.height};
    CFX_PathData border;
    bool rounded = false;
    bool hasBorder = BuildBorderPath(m_image->GetBorder(), rect, border, rounded);
    if (hasBorder && rounded) m_device->SetClip_PathFill(border, &m_matrix, kFillWinding);
    const CFX_DIBitmap* src = Grey(source.bitmap, source.owned);
    // Taken before src may be switched to the narrowed copy below.
    uint32_t color = src->IsMask() ? 0xFF000000u : 0u;
    // The sink takes 1-, 8- and 24-bit pixels.
    std::unique_ptr<CFX_DIBitmap> narrow;
    if (src->GetFormat() == DibFormat::kBgra) {
        narrow = src->CloneConvert(DibFormat::kBgr);
        if (narrow) src = narrow.get();
    }
    TraceBitmap bits;
    bits.buffer = src->GetBuffer();
    bits.width = src->GetWidth();
    bits.height = src->GetHeight();
    bits.bitsPerPixel = src->GetBytesPerPixel() * 8;
    bits.pitch = src->GetPitch();
    int format = 0;
    if (void* data = helper.TraceImage(bits, &format, 0, 0)) {
        // The sink's pixels: the image's size, rows padded to 4 bytes.
        if (auto traced = WrapTracePixels(static_cast<const uint8_t*>(data), bits.width, bits.height, format & 0xFF))
            m_device->DrawBitmap(*traced, DrawAlpha(), color, Placement(), 0);
        helper.FreeTraceImage(data);
    }
    helper.EndImageTrace();
    if (hasBorder) DrawBorder(border, rect, m_image->GetBorder());
    m_device->RestoreState();
    return 0;
}

// Draws a resource the caller already holds into a width by height box at the origin of the
// object's matrix. The ID serves as the cache key, so it must belong to this resource within the
// document. An image that cannot be decoded draws nothing yet still gives true; false is for
// missing inputs or an unregistered document.
bool CImageRip::DrawImageResource(uint32_t id, CMultimedia* resource, float width, float height, int alpha) {
    if (!m_device || !m_page || !resource) return false;
    const std::string& key = m_page->GetDocumentKey();
    if (!GetDocumentRegistry()->FindShared(key)) return false;
    std::shared_ptr<CDecodedImage> image = GetDecodedImage(key, id, true, resource);
    if (!image) return false;
    if (UsableImage(image)) {
        // Images fill the unit square, so scaling by the wanted size comes first and the object's
        // matrix after it.
        CFX_Matrix m = CFX_Matrix::Scaling(width, height);
        m.Concat(m_matrix);
        std::unique_ptr<CFX_DIBitmap> owned;
        const CFX_DIBitmap* src = Grey(image->GetBitmap(), owned);
        m_device->DrawBitmap(*src, alpha, src->IsMask() ? 0xFF000000u : 0u, m, 0);
    }
    return true;
}

// The overlay's own matrix places the unit square, followed by the object's matrix. The bitmap
// stays the overlay's: a grey version is made in a local copy.
bool CImageRip::DrawOverlayImage(const RipOverlay* overlay) {
    if (!overlay || !overlay->bitmap || !m_device) return false;
    CFX_Matrix m = overlay->matrix;
    m.Concat(m_matrix);
    std::unique_ptr<CFX_DIBitmap> owned;
    const CFX_DIBitmap* src = Grey(overlay->bitmap.get(), owned);
    m_device->DrawBitmap(*src, overlay->alpha, src->IsMask() ? 0xFF000000u : 0u, m, 0);
    return true;
}

// Makes the border outline in the same untransformed space as rect; callers pass m_matrix when
// clipping or stroking. False means there is no border to draw, and path must then not be used.
bool CImageRip::BuildBorderPath(const CBorder* border, const CFX_RectF& rect, CFX_PathData& path, bool& rounded) {
    rounded = false;
    // The negated comparisons also turn away a NaN size, which a test for "less than or equal to
    // zero" would let through.
    if (!border || !(rect.width > 0) || !(rect.height > 0)) return false;
    if (std::fabs(border->GetLineWidth()) < 1e-6f) return false;
    path.Clear();
    float rx = border->GetHorizonalCornerRadius(), ry = border->GetVerticalCornerRadius();
    // Corners are rounded only when both radii are positive; if either is zero, the plain
    // rectangle is built.
    if (rx > 0 && ry > 0) {
        BuildRoundedRectPath(path, rect, rx, ry);
        rounded = true;
        return true;
    }
    path.AppendPoint(rect.left, rect.top, CFX_PathData::kMoveTo);
    path.AppendPoint(rect.right(), rect.top, CFX_PathData::kLineTo);
    path.AppendPoint(rect.right(), rect.bottom(), CFX_PathData::kLineTo);
    path.AppendPoint(rect.left, rect.bottom(), CFX_PathData::kLineTo);
    path.AppendPoint(rect.left, rect.top, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
    return true;
}

// Appends the outline to path, so the caller clears it first. Each corner is one cubic curve
// approximating a quarter ellipse.
void CImageRip::BuildRoundedRectPath(CFX_PathData& path, const CFX_RectF& rect, float rx, float ry) {
    // Limiting each radius to half the side keeps opposite corners from overlapping: a 10 x 4 box
    // with radii of 3 gets 3 across and 2 down.
    rx = std::min(rx, rect.width / 2);
    ry = std::min(ry, rect.height / 2);
    // The usual circle constant, about 0.5523. The control points lie (1 - k) of the radius from
    // the corner: with a radius of 10, about 4.48 from it.
    const float k = (std::sqrt(2.0f) - 1.0f) * 4.0f / 3.0f;
    const float x0 = rect.left, y0 = rect.top, x1 = rect.right(), y1 = rect.bottom();
    const float cx = (1 - k) * rx, cy = (1 - k) * ry;
    auto curve = [&path](float ax, float ay, float bx, float by, float ex, float ey) {
        // A curve takes three points in a row, two controls and the end; only the first carries
        // the Bezier flag.
        path.AppendPoint(ax, ay, CFX_PathData::kBezierTo);
        path.AppendPoint(bx, by, 0);
        path.AppendPoint(ex, ey, 0);
    };
    path.AppendPoint(x0 + rx, y0, CFX_PathData::kMoveTo);
    path.AppendPoint(x1 - rx, y0, CFX_PathData::kLineTo);
    curve(x1 - cx, y0, x1, y0 + cy, x1, y0 + ry);
    path.AppendPoint(x1, y1 - ry, CFX_PathData::kLineTo);
    curve(x1, y1 - cy, x1 - cx, y1, x1 - rx, y1);
    path.AppendPoint(x0 + rx, y1, CFX_PathData::kLineTo);
    curve(x0 + cx, y1, x0, y1 - cy, x0, y1 - ry);
    path.AppendPoint(x0, y0 + ry, CFX_PathData::kLineTo);
    curve(x0, y0 + cy, x0 + cx, y0, x0 + rx, y0);
}

// Strokes the outline from BuildBorderPath with the border's width and dashes. The object's alpha
// and the alpha stored by Draw both apply; without a border colour the stroke is black.
void CImageRip::DrawBorder(const CFX_PathData& path, const CFX_RectF& rect, const CBorder* border) {
    if (!border || !m_device) return;
    CFX_GraphStateData state;
    state.lineWidth = border->GetLineWidth();
    state.dashPhase = border->GetDashOffset();
    state.dashArray = border->GetDashPattern();
    auto objectAlpha = static_cast<uint8_t>(std::clamp(m_image ? m_image->GetAlpha() : 255, 0, 255));
    auto drawAlpha = static_cast<uint8_t>(std::clamp(m_alpha, 0, 255));
    CColor* color = border->GetBorderColor();
    if (!color) {
        m_device->DrawPath(path, &m_matrix, &state, 0, uint32_t{CombineAlpha(255, objectAlpha, drawAlpha)} << 24,
                           kFillWinding);
        return;
    }
    // A colour that is not plain cannot be given as one ARGB value, so the stroke becomes the clip
    // and the colour is filled through it. The fill box is computed with line width and miter
    // limit so that it reaches the outer edge of the stroke, and the saved state takes the clip
    // away again.
    if (!color->IsPlain()) {
        m_device->SaveState();
        m_device->SetClip_PathStroke(path, &m_matrix, state);
        CFX_FloatRect box = m_matrix.TransformRect(path.GetBoundingBox(state.lineWidth, state.miterLimit));
        FillWithComplexColor(m_page, m_device, WholePixels(box), rect.left, rect.top, CFX_Matrix(), m_matrix, color,
                             objectAlpha * drawAlpha / 255, true, m_options);
        m_device->RestoreState();
        return;
    }
    // The render options' colour mapping does not apply to borders.
    m_device->DrawPath(path, &m_matrix, &state, 0, GetEffectiveARGB(color, objectAlpha, drawAlpha, true, nullptr, -1),
                       kFillWinding);
}

}  // namespace XK
