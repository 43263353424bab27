// Decoding of seal pictures for the signature records. This header shows no
// MuPDF type; the decoder behind it is MuPDF's image loader.
//
// Safe to call from any thread (each thread decodes on its own MuPDF
// context clone). Pictures larger than kMaxSealImagePixels are refused
// before their pixels are decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace XK {

// A decoded seal picture: straight (not premultiplied) 0xAARRGGBB pixels,
// rows top to bottom, width pixels each.
struct SealBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

enum class SealImageResult {
    kDecoded,      // out holds the picture
    kUnsupported,  // not an image format the decoder knows: use the bytes raw
    kFailed,       // a known format that does not decode, or a refused size
};

constexpr uint64_t kMaxSealImagePixels = 4096u * 4096u;

// Decodes PNG, JPEG, BMP, GIF, TIFF, JPEG 2000 and the other formats MuPDF
// recognises by their first bytes. out is written only for kDecoded. Fewer
// than 8 bytes, or a null pointer, give kUnsupported.
SealImageResult DecodeSealImage(const uint8_t* data, size_t size, SealBitmap& out);

}  // namespace XK
