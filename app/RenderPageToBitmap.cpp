/*
 * Fits one page into a target rectangle in whole pixels, paints the background there and passes a
 * filled job to a drawer, by default the render engine. The steps run in a fixed order: check,
 * measure, build the matrix, clip, fill, draw. Each check returns before a pixel is touched, so
 * its false leaves the bitmap as it was, while a false from the drawer comes after the fill.
 * Matrix and clip both start from the same rounded pixel rectangle.
 */
#include "app/RenderPageToBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "ofd/render/RenderPage.h"
#include "ofd/render/RipOptions.h"

namespace {

// The render engine draws the page through the job's matrix, clipped to the
// page's visible box, which the matrix maps onto the job's page area.
bool EngineDrawer(XK::CFX_DIBitmap& bitmap, const PageDrawJob& job) {
    XK::RipOptions options;
    options.BackColor = job.background;
    options.SetShowAnnotations(job.showAnnotations);
    options.SetShowSeals(job.showSeals, false);
    if (!job.showTemplates) options.Flags |= XK::RIP_NO_TEMPLATES;
    XK::RenderOutcome outcome;
    const bool drawn = XK::RenderPageToBitmap(job.page, job.matrix, &bitmap, &options, nullptr,
                                              XK::kDeviceBitmap, &outcome);
    // Copied whatever drawn says, so a caller's string is overwritten on success too.
    if (job.problem) *job.problem = outcome.problem;
    return drawn;
}

// Signed quarter turns of a rotation in degrees, as the page stores it.
int QuarterTurns(int degrees) { return (degrees / 90) % 4; }

// Checks no bounds itself: rect must already lie inside the bitmap, which the caller ensures by
// intersecting.
void FillRect(XK::CFX_DIBitmap& bitmap, const XK::FX_RECT& rect, uint32_t argb) {
    uint8_t pixel[4];
    XK::PremultiplyArgb(argb, pixel);
    // Four equal bytes, as for opaque white (255 each), let a whole row be set with one memset.
    if (pixel[0] == pixel[1] && pixel[1] == pixel[2] && pixel[2] == pixel[3]) {
        for (int y = rect.top; y < rect.bottom; ++y)
            std::memset(bitmap.GetScanline(y) + static_cast<size_t>(rect.left) * 4, pixel[0],
                        static_cast<size_t>(rect.right - rect.left) * 4);
        return;
    }
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint8_t* row = bitmap.GetScanline(y) + static_cast<size_t>(rect.left) * 4;
        for (int x = rect.left; x < rect.right; ++x, row += 4) std::memcpy(row, pixel, 4);
    }
}

}  // namespace

PageDrawer DefaultPageDrawer() { return &EngineDrawer; }

bool RenderPageToBitmap(XK::CFX_DIBitmap& bitmap, XK::CDocument* document, int pageIndex,
                        const XK::FX_RECT& target, const PageRenderOptions& options,
                        bool wholePageBox, bool showAnnotations, bool showSeals, bool showTemplates,
                        PageDrawer drawer, XK::CFX_Matrix* displayMatrix, std::string* problem) {
    if (!document || pageIndex < 0 || pageIndex >= document->GetPageCount()) return false;
    if (bitmap.GetFormat() != XK::DibFormat::kBgra || target.IsEmpty()) return false;
    XK::CPage* page = document->GetPage(pageIndex);
    if (!page) return false;

    XK::CFX_RectF box;
    if (wholePageBox)
        box = page->GetBox(0);
    else
        page->GetVisibleBox(box);
    // Written as a negated comparison so that a NaN size is refused as well as zero and negative
    // ones.
    if (!(box.width > 0) || !(box.height > 0) || !std::isfinite(box.width) ||
        !std::isfinite(box.height))
        return false;

    const int turns = QuarterTurns(page->GetRotate());
    // Compared with 0 and not 1, because -1 % 2 is -1 in C++.
    const bool sideways = turns % 2 != 0;
    const double pageWidth = sideways ? box.height : box.width;
    const double pageHeight = sideways ? box.width : box.height;
    const double targetWidth = target.Width();
    const double targetHeight = target.Height();
    // The smaller ratio wins, so both sides fit. A 210 x 297 page in a 1000 x 1000 target at 0,0
    // gets 3.367, a half width of 353.5, and the columns 146 to 854.
    const double scale = std::min(targetWidth / pageWidth, targetHeight / pageHeight);

    // The page's pixel rectangle, centred in the target and rounded to whole
    // pixels so that a page fitted to a bitmap of its own size covers it.
    const double halfWidth = pageWidth * scale / 2;
    const double halfHeight = pageHeight * scale / 2;
    const double centreX = target.left + targetWidth / 2;
    const double centreY = target.top + targetHeight / 2;
    XK::FX_RECT area;
    area.left = static_cast<int>(std::lround(centreX - halfWidth));
    area.right = static_cast<int>(std::lround(centreX + halfWidth));
    area.top = static_cast<int>(std::lround(centreY - halfHeight));
    area.bottom = static_cast<int>(std::lround(centreY + halfHeight));
    // A very thin page can round to no pixels at all: a half width of 0.2 around centre 50 gives
    // 50 to 50.
    if (area.IsEmpty()) return false;

    PageDrawJob job;
    job.document = document;
    job.page = page;
    job.pageIndex = pageIndex;
    job.pageBox = box;
    XK::CPage::GetDisplayMatrix(job.matrix, box, area.left, area.top, area.Width(), area.Height(),
                                turns);
    // The matrix above keeps the full page area; only the clip shrinks where the target overhangs
    // the bitmap, so the page is cut off there and not squeezed.
    job.clip = area;
    job.clip.Intersect(target);
    job.clip.Intersect(XK::FX_RECT{0, 0, bitmap.GetWidth(), bitmap.GetHeight()});
    if (job.clip.IsEmpty()) return false;
    job.background = options.background;
    job.showAnnotations = showAnnotations;
    job.showSeals = showSeals;
    job.showTemplates = showTemplates;
    job.problem = problem;

    if (displayMatrix) *displayMatrix = job.matrix;
    // With fillTarget the margins beside the page are painted too, in the example above the
    // columns 0 to 146 and 854 to 1000.
    XK::FX_RECT fill = job.clip;
    if (options.fillTarget) {
        fill = target;
        fill.Intersect(XK::FX_RECT{0, 0, bitmap.GetWidth(), bitmap.GetHeight()});
    }
    FillRect(bitmap, fill, options.background);
    return (drawer ? drawer : DefaultPageDrawer())(bitmap, job);
}
