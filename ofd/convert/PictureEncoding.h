// Pictures the PDF to OFD converters store: premultiplied BGRA bitmaps as
// PNG with straight alpha, or as JPEG when every pixel is opaque.
#pragma once

#include <string>

namespace XK {

class CFX_DIBitmap;

// 8-bit RGBA PNG (filter "none" rows, deflated with zlib) of a kBgra
// bitmap, its colours un-premultiplied; false for another format.
bool EncodePngRgba(const CFX_DIBitmap& bitmap, std::string& out);

// Whether every pixel of a kBgra bitmap is opaque.
bool IsOpaque(const CFX_DIBitmap& bitmap);

// JPEG of the colours of a kBgra bitmap (alpha left out) at the quality.
bool EncodeJpegBgra(const CFX_DIBitmap& bitmap, int quality, std::string& out);

// The SHA-1 of the bytes, 20 raw bytes; empty when OpenSSL fails.
std::string Sha1Of(const std::string& bytes);

}  // namespace XK
