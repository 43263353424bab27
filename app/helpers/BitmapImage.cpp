/*
 * Gives Qt images of a bitmap either as a view on its own BGRA pixels or as a separate copy.
 * BitmapToImage returns pixels of its own, but BitmapImageView, and BitmapOverWhite for a fully
 * opaque BGRA bitmap, share the bitmap's buffer, so the bitmap must outlive those images.
 */
#include "app/helpers/BitmapImage.h"

#include <algorithm>
#include <cstdint>

#include "ofd/pdfext/CFX_DIBitmap.h"

namespace {

bool IsBgra(const XK::CFX_DIBitmap* bitmap) { return bitmap && bitmap->GetFormat() == XK::DibFormat::kBgra; }

bool IsOpaqueBgra(const XK::CFX_DIBitmap& bitmap) {
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const uint8_t* row = bitmap.GetScanline(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (row[static_cast<size_t>(x) * 4 + 3] != 0xFF) return false;
    }
    return true;
}

}  // namespace

QRgb BitmapPixelOverWhite(const XK::CFX_DIBitmap& bitmap, const uint8_t* row, int x) {
    switch (bitmap.GetFormat()) {
        case XK::DibFormat::kBgra: {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            // The colours are premultiplied, so white adds only what alpha leaves over: red 64 at
            // alpha 128 gives 64 + 127 = 191. The cap at 255 keeps a colour larger than its alpha
            // from overflowing its channel.
            const int lift = 255 - p[3];
            return qRgb(std::min(255, p[2] + lift), std::min(255, p[1] + lift), std::min(255, p[0] + lift));
        }
        case XK::DibFormat::kBgr: {
            const uint8_t* p = row + static_cast<size_t>(x) * 3;
            return qRgb(p[2], p[1], p[0]);
        }
        default:
            // Other formats are read as one grey byte a pixel.
            return qRgb(row[x], row[x], row[x]);
    }
}

QImage BitmapImageView(const XK::CFX_DIBitmap* bitmap, bool opaque) {
    if (!IsBgra(bitmap)) return {};
    return QImage(bitmap->GetBuffer(), bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetPitch(),
                  opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
}

QImage BitmapToImage(const XK::CFX_DIBitmap* bitmap, QImage::Format format) {
    if (!IsBgra(bitmap)) return {};
    const QImage view = BitmapImageView(bitmap);
    // A view already in the wanted format would share the bitmap's pixels.
    return format == view.format() ? view.copy() : view.convertToFormat(format);
}

QImage BitmapOverWhite(const XK::CFX_DIBitmap* bitmap) {
    if (!bitmap) return {};
    // RGB32 ignores the alpha byte, so opaque pixels need no blending and no copy.
    if (IsBgra(bitmap) && IsOpaqueBgra(*bitmap)) return BitmapImageView(bitmap, true);
    const int width = bitmap->GetWidth();
    const int height = bitmap->GetHeight();
    QImage image(width, height, QImage::Format_RGB32);
    // Qt gives a null image for a zero size or a failed allocation, and there would be no rows to
    // write to.
    if (image.isNull()) return image;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bitmap->GetScanline(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) out[x] = BitmapPixelOverWhite(*bitmap, row, x);
    }
    return image;
}
