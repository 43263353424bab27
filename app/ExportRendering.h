// The page rasterisers of the exports: a page at a resolution, or fitted
// into a maximum size.
//
// Page bitmaps are kBgra, opaque: created at the exact pixel size, cleared
// to white, then drawn through RenderPageToBitmap. The caller owns them.
// The pixel size comes from the page box and the caller's dpi, both outside
// input, so a page whose bitmap would exceed kMaxExportPixels is refused
// with a message instead of being allocated.
//
// The rasterisers run on the thread that uses the document.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "app/RenderPageToBitmap.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_RectF.h"

namespace XK {
class CDocument;
class PdfDocument;
}  // namespace XK

using PageBitmap = std::unique_ptr<XK::CFX_DIBitmap>;

// 2^28 pixels: 1 GiB of BGRA.
inline constexpr uint64_t kMaxExportPixels = uint64_t{1} << 28;

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

enum class PixelSizeResult { kOk, kEmpty, kTooLarge };

// The bitmap size of a page box (millimetres) at dpi: each side the integer
// part of dpi x side / 25.4 + 0.5 in single precision, exchanged when the
// rotation (degrees) is an odd number of quarter turns. kEmpty when a side
// comes out below one pixel (or the numbers are not finite), kTooLarge above
// kMaxExportPixels.
PixelSizeResult PagePixelSizeAtDpi(const XK::CFX_RectF& box, int rotation, float dpi, PixelSize& out);

// The bitmap size of a page box fitted into maxWidth x maxHeight: the box
// sides truncated to whole millimetres, turned by the rotation, scaled by the
// smaller of the two ratios; each side the integer part of side x scale +
// 0.5, at least 1. The result keeps the aspect ratio and never exceeds the
// maximum. kEmpty for a side below 1 mm or a maximum below 1 pixel.
PixelSizeResult PagePixelSizeToFit(const XK::CFX_RectF& box, int rotation, int maxWidth,
                                   int maxHeight, PixelSize& out);

// Whether page pageIndex has a box the exports can use; false, with the
// image export's reason in *error when given, for a box that is empty, not
// a number or infinite.
bool PageBoxIsUsable(XK::CDocument* document, int pageIndex, QString* error = nullptr);

// Page pageIndex at dpi (-1: the screen's logical horizontal dpi, 96 without
// a screen), its visible box fitted to the whole bitmap, the three show flags
// passed on. With unloadAfter the page's parsed parts are freed afterwards.
// Null, with the reason in *error when given, for a missing page, an empty
// or too large bitmap, and a page the drawer cannot draw. A page drawn but
// not whole (PageDrawJob::problem) gives its bitmap, and "page N: reason"
// in *problem when given. A bitmap in *spare of the page's pixel size is
// taken and drawn again instead of a new one (a worker drawing page after
// page keeps one bitmap).
PageBitmap RenderOfdPageAtDpi(XK::CDocument* document, int pageIndex, int dpi, bool unloadAfter,
                              bool showAnnotations, bool showTemplates, bool showSeals,
                              PageDrawer drawer = nullptr, QString* error = nullptr,
                              QString* problem = nullptr, PageBitmap* spare = nullptr);

// Page pageIndex fitted into maxWidth x maxHeight pixels with everything
// shown; its content is loaded first and released afterwards unless someone
// else uses it. Null as above.
PageBitmap RenderOfdPageToFit(XK::CDocument* document, int pageIndex, int maxWidth, int maxHeight,
                              PageDrawer drawer = nullptr, QString* error = nullptr);

// PDF page pageIndex fitted into maxWidth x maxHeight pixels: its shown
// size in points truncated to W x H, scaled by the smaller of maxWidth / W
// and maxHeight / H, drawn with its annotations over white. Null, with the
// reason in *error when given, for a missing or unloadable page and an
// empty or too large bitmap.
PageBitmap RenderPdfPageToFit(XK::PdfDocument* document, int pageIndex, int maxWidth, int maxHeight,
                              QString* error = nullptr);

// PDF page pageIndex at dpi (-1: the screen's, as above): each side the
// integer part of dpi x side in points / 72 + 0.5 of its shown size (its
// rotation included), drawn with its annotations over white. Null as for
// RenderPdfPageToFit.
PageBitmap RenderPdfPageAtDpi(XK::PdfDocument* document, int pageIndex, int dpi, QString* error = nullptr);

// The pages stacked top to bottom without a gap, each centred
// horizontally, on white: as wide as the widest, as high as all together.
// Null for an empty list, a null entry or a picture beyond
// kMaxExportPixels (the reason in *error).
PageBitmap AssembleLongPicture(const std::vector<PageBitmap>& pages, QString* error = nullptr);
