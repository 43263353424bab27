// The one way from the renderer's bitmaps (XK::CFX_DIBitmap) to QImage.
//
// A kBgra bitmap holds B, G, R, A bytes with premultiplied alpha, which is
// QImage's ARGB32_Premultiplied on a little-endian machine (and RGB32 when
// every pixel is opaque), so its pixels are shown without a copy or copied
// through Qt's own conversion. Other formats (kBgr, kGray, kMask) only
// BitmapOverWhite takes. Null images for a null bitmap or another format.
#pragma once

#include <cstdint>

#include <QImage>

namespace XK {
class CFX_DIBitmap;
}

// The bitmap's pixels as an image, no copy: premultiplied ARGB32, or RGB32
// when opaque (the caller knows every pixel is: a page drawn on its
// paper). The image is valid while the bitmap lives and keeps its pixels.
QImage BitmapImageView(const XK::CFX_DIBitmap* bitmap, bool opaque = false);

// A copy of the bitmap's pixels in format (premultiplied pixels converted
// by Qt: to RGB32 the colour channels are kept as they are, to ARGB32 they
// are divided by alpha).
QImage BitmapToImage(const XK::CFX_DIBitmap* bitmap, QImage::Format format = QImage::Format_RGB32);

// Pixel x of a scanline of the bitmap (any format) as opaque RGB: a
// premultiplied kBgra pixel over white (c + 255 - a), kBgr as it is, a grey
// or coverage byte as grey.
QRgb BitmapPixelOverWhite(const XK::CFX_DIBitmap& bitmap, const uint8_t* row, int x);

// Every format as RGB32, a kBgra bitmap's transparency laid over white;
// an opaque kBgra bitmap is shown without a copy (valid while it lives).
QImage BitmapOverWhite(const XK::CFX_DIBitmap* bitmap);
