#include "ofd/pdfext/FzImageScale.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>

#include "ofd/pdfext/CFzContext.h"
#include "ofd/pdfext/IdleWorkers.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;

namespace {

// Below this many source pixels an image is scaled in one piece: handing
// strips out costs more than it saves.
constexpr int64_t kStripFromPixels = int64_t{1} << 20;
// The fewest destination rows of a strip.
constexpr int kLeastStripRows = 16;

std::atomic<int> g_stripsForTesting{0};

fz_colorspace* ColorspaceOf(fz_context* ctx, DibFormat format) {
    switch (format) {
        case DibFormat::kBgra:
        case DibFormat::kBgr: return fz_device_bgr(ctx);
        case DibFormat::kGray: return fz_device_gray(ctx);
        case DibFormat::kMask: return nullptr;
    }
    return nullptr;
}

// Paints the whole source, stretched over width x height pixels, onto the
// rows [top, top + rows) whose pixels start at pixels (kBgra or kBgr, width
// pixels a row without padding). The draw device's clip is those rows, so
// the scaler makes only them.
bool PaintRows(const CFX_DIBitmap& source, int width, int height, DibFormat format, uint8_t* pixels, int top,
               int rows) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return false;
    const DibFormat sourceFormat = source.GetFormat();
    const int sourceAlpha = sourceFormat == DibFormat::kBgra || sourceFormat == DibFormat::kMask ? 1 : 0;
    auto* samples = const_cast<unsigned char*>(source.GetBuffer());  // MuPDF only reads them
    const int sw = source.GetWidth(), sh = source.GetHeight(), stride = source.GetPitch();
    const int targetAlpha = format == DibFormat::kBgra ? 1 : 0;
    fz_pixmap* target = nullptr;
    fz_pixmap* image_pixmap = nullptr;
    fz_image* image = nullptr;
    fz_device* device = nullptr;
    const bool ok = FzCall(ctx, [&] {
        target = fz_new_pixmap_with_bbox_and_data(ctx, fz_device_bgr(ctx), fz_make_irect(0, top, width, top + rows),
                                                  nullptr, targetAlpha, pixels);
        image_pixmap = fz_new_pixmap_with_data(ctx, ColorspaceOf(ctx, sourceFormat), sw, sh, nullptr, sourceAlpha,
                                               stride, samples);
        image = fz_new_image_from_pixmap(ctx, image_pixmap, nullptr);
        device = fz_new_draw_device(ctx, fz_identity, target);
        fz_matrix fill = fz_make_matrix(static_cast<float>(width), 0, 0, static_cast<float>(height), 0, 0);
        if (sourceFormat == DibFormat::kMask) {
            const float black[3] = {0, 0, 0};
            fz_fill_image_mask(ctx, device, image, fill, fz_device_rgb(ctx), black, 1, fz_default_color_params);
        } else {
            fz_fill_image(ctx, device, image, fill, 1, fz_default_color_params);
        }
        fz_close_device(ctx, device);
    });
    FzCall(ctx, [&] {
        fz_drop_device(ctx, device);
        fz_drop_image(ctx, image);
        fz_drop_pixmap(ctx, image_pixmap);
        fz_drop_pixmap(ctx, target);
    });
    return ok;
}

// The rows [top, top + rows) of the scaled image in the target's format.
// Colour images are painted straight into the target; grey images and masks
// are painted in colour onto a strip of their own first and read from it as
// a whole-image paint would be read (grey by its weights, a mask by its
// alpha).
bool ScaleRows(const CFX_DIBitmap& source, CFX_DIBitmap& target, int top, int rows) {
    const int width = target.GetWidth(), height = target.GetHeight();
    const DibFormat format = target.GetFormat();
    if (format == DibFormat::kBgra || format == DibFormat::kBgr)
        return PaintRows(source, width, height, format, target.GetScanline(top), top, rows);
    auto strip = CFX_DIBitmap::Create(width, rows, DibFormat::kBgra);
    if (!strip || !PaintRows(source, width, height, DibFormat::kBgra, strip->GetBuffer(), top, rows)) return false;
    std::unique_ptr<CFX_DIBitmap> read;
    if (format == DibFormat::kGray) {
        read = strip->CloneConvert(DibFormat::kGray);
        if (!read) return false;
    }
    for (int y = 0; y < rows; ++y) {
        uint8_t* dst = target.GetScanline(top + y);
        if (read) {
            std::copy_n(read->GetScanline(y), width, dst);
            continue;
        }
        const uint8_t* src = strip->GetScanline(y);
        for (int x = 0; x < width; ++x) dst[x] = src[4 * x + 3];  // painted black: the alpha is the coverage
    }
    return true;
}

}  // namespace

std::unique_ptr<CFX_DIBitmap> ScaleBitmapInStrips(const CFX_DIBitmap& source, int width, int height, int strips) {
    if (!CFX_DIBitmap::IsSizeAllowed(width, height)) return nullptr;
    auto target = CFX_DIBitmap::Create(width, height, source.GetFormat());
    if (!target) return nullptr;
    // Only a shrink in both directions goes through the scaler; a draw that
    // enlarges paints with sample positions counted from the first row it
    // draws, so it is made in one piece.
    const bool shrinks = width < source.GetWidth() && height < source.GetHeight();
    strips = shrinks ? std::clamp(strips, 1, height) : 1;
    std::atomic<bool> failed{false};
    const std::function<void(int)> piece = [&](int i) {
        const int top = static_cast<int>(int64_t{height} * i / strips);
        const int bottom = static_cast<int>(int64_t{height} * (i + 1) / strips);
        if (bottom > top && !ScaleRows(source, *target, top, bottom - top)) failed = true;
    };
    if (strips == 1) piece(0);
    else RunOnIdleWorkers(strips, piece);
    if (failed) return nullptr;
    return target;
}

void SetScaleStripsForTesting(int strips) { g_stripsForTesting = std::max(strips, 0); }

std::unique_ptr<CFX_DIBitmap> ScaleBitmap(const CFX_DIBitmap& source, int width, int height) {
    if (const int forced = g_stripsForTesting.load()) return ScaleBitmapInStrips(source, width, height, forced);
    int strips = 1;
    const int64_t pixels = int64_t{source.GetWidth()} * source.GetHeight();
    if (pixels >= kStripFromPixels && height >= 2 * kLeastStripRows) {
        // Twice as many strips as threads, so a helper that starts late
        // still finds work and the last strip is short.
        strips = std::min(2 * (IdleWorkerCount() + 1), height / kLeastStripRows);
    }
    return ScaleBitmapInStrips(source, width, height, strips);
}

}  // namespace XK
