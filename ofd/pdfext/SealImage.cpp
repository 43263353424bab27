/*
 * Turns the encoded bytes of a seal picture into straight ARGB pixels in three MuPDF steps:
 * recognise the format, load the image header, then decode and convert to RGB. Each object made on
 * the way sits in an owning handle, so an early return releases what exists so far. The size limit
 * is tested between header and decoding, and the caller's bitmap is replaced only after the last
 * row is written.
 */
#include "ofd/pdfext/SealImage.h"

#include <utility>

#include "ofd/pdfext/CFzContext.h"
#include "ofd/pdfext/IdleWorkers.h"

namespace XK {

namespace {

using PdfExt::CFzBuffer;
using PdfExt::CFzContext;
using PdfExt::CFzPixmap;
using PdfExt::FzCall;
using CFzImage = PdfExt::CFzHandle<fz_image, fz_drop_image>;

// The fewest rows of a piece handed to a helper.
constexpr int kSealRowsPerPiece = 64;

// Undoes the premultiplication with rounding to nearest: value 64 at alpha 128 gives (64 * 255 +
// 64) / 128 = 128. A value above its alpha would pass 255 and is capped, so the result fits its
// byte.
uint8_t Unmultiply(uint8_t value, uint8_t alpha) {
    if (alpha == 0) return 0;
    if (alpha == 255) return value;
    const unsigned straight = (static_cast<unsigned>(value) * 255u + alpha / 2u) / alpha;
    return static_cast<uint8_t>(straight > 255u ? 255u : straight);
}

}  // namespace

SealImageResult DecodeSealImage(const uint8_t* data, size_t size, SealBitmap& out) {
    if (!data || size < 8) return SealImageResult::kUnsupported;
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return SealImageResult::kFailed;

    unsigned char head[8];
    for (size_t i = 0; i < 8; ++i) head[i] = data[i];
    const int format = FzCall(ctx, [&] { return fz_recognize_image_format(ctx, head); });
    if (format == FZ_IMAGE_UNKNOWN) return SealImageResult::kUnsupported;

    CFzBuffer buffer = CFzBuffer::Adopt(
        FzCall(ctx, [&] { return fz_new_buffer_from_copied_data(ctx, data, size); }));
    if (!buffer) return SealImageResult::kFailed;
    fz_buffer* rawBuffer = buffer.Get();
    CFzImage image =
        CFzImage::Adopt(FzCall(ctx, [&] { return fz_new_image_from_buffer(ctx, rawBuffer); }));
    if (!image) return SealImageResult::kFailed;
    // The header is read at this point; the pixels are not decoded yet.
    const fz_image* header = image.Get();
    // Multiplied in 64 bits so that two large header values cannot wrap below the limit; 8192 x
    // 2048 is exactly the limit and still passes.
    if (header->w <= 0 || header->h <= 0 ||
        static_cast<uint64_t>(header->w) * static_cast<uint64_t>(header->h) > kMaxSealImagePixels)
        return SealImageResult::kFailed;

    fz_image* rawImage = image.Get();
    CFzPixmap decoded = CFzPixmap::Adopt(FzCall(ctx, [&] {
        return fz_get_pixmap_from_image(ctx, rawImage, nullptr, nullptr, nullptr, nullptr);
    }));
    if (!decoded) return SealImageResult::kFailed;
    fz_pixmap* rawDecoded = decoded.Get();
    // A pixmap without a colour space holds only alpha, so there is no colour to convert.
    if (!fz_pixmap_colorspace(ctx, rawDecoded)) return SealImageResult::kFailed;
    CFzPixmap rgb = CFzPixmap::Adopt(FzCall(ctx, [&] {
        return fz_convert_pixmap(ctx, rawDecoded, fz_device_rgb(ctx), nullptr, nullptr,
                                 fz_default_color_params, 1);
    }));
    if (!rgb) return SealImageResult::kFailed;

    fz_pixmap* pixmap = rgb.Get();
    const int width = fz_pixmap_width(ctx, pixmap);
    const int height = fz_pixmap_height(ctx, pixmap);
    const int components = fz_pixmap_components(ctx, pixmap);
    const bool alpha = fz_pixmap_alpha(ctx, pixmap) != 0;
    const ptrdiff_t stride = fz_pixmap_stride(ctx, pixmap);
    const unsigned char* samples = fz_pixmap_samples(ctx, pixmap);
    // MuPDF counts the alpha channel among the components, so RGB needs 3 and RGB with alpha 4.
    if (width <= 0 || height <= 0 || components < (alpha ? 4 : 3) || !samples)
        return SealImageResult::kFailed;

    SealBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Each row on its own, so a large picture's rows are shared with idle
    // helpers (the page waits for its seal).
    uint32_t* pixels = bitmap.pixels.data();
    // The rows are disjoint and the lambda makes no MuPDF call, since ctx belongs to this thread;
    // everything it needs was read beforehand. The call must return only when all rows are done,
    // because the bitmap is moved away right after.
    RunRowsOnIdleWorkers(height, kSealRowsPerPiece, [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            const unsigned char* row = samples + static_cast<ptrdiff_t>(y) * stride;
            uint32_t* target = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int x = 0; x < width; ++x) {
                const unsigned char* pixel = row + static_cast<ptrdiff_t>(x) * components;
                // MuPDF keeps colour premultiplied by alpha.
                const uint8_t a = alpha ? pixel[3] : 255;
                const uint32_t r = Unmultiply(pixel[0], a);
                const uint32_t g = Unmultiply(pixel[1], a);
                const uint32_t b = Unmultiply(pixel[2], a);
                target[x] = (uint32_t{a} << 24) | (r << 16) | (g << 8) | b;
            }
        }
    });
    out = std::move(bitmap);
    return SealImageResult::kDecoded;
}

}  // namespace XK
