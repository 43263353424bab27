// Sets an image XObject from a bitmap: the stream's dictionary (size, colour
// space, bits, mask, soft mask) and its data.
//
// The landed bitmap has no palette and no 1-bit form, so PdfImageSource
// carries them beside it:
//   - oneBit with a kMask or kGray bitmap: 1 bit per pixel, a value of 128 or
//     more is bit 1. A kMask bitmap is a 1-bit mask; a kGray one uses the
//     palette's two entries (ARGB) when both are opaque, else it is a mask.
//   - a kGray bitmap with a palette of 1 ... 256 entries: 8-bit indices.
//   - kGray without palette, or kMask without oneBit: 8-bit grey.
//   - kBgr and kBgra: RGB; kBgra's alpha becomes the soft mask, the colour
//     recovered from the premultiplied pixels once, before any sample is
//     written.
// Compression 0 keeps every sample (stored deflated); 1 is lossy: JPEG at
// quality 75 for colour and grey, JBIG2 for 1-bit data. A soft mask is kept
// whole (deflated), or JBIG2-coded when it is a 1-bit mask.
//
// Sizes come from documents: every bitmap must pass
// CFX_DIBitmap::IsSizeAllowed and its sample bytes are counted in 64 bits
// before any buffer is made; a refused or failed image returns false and the
// image is left as it was. One thread at a time, the document's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace XK {

class CFX_DIBitmap;
class CPDF_Image;

struct PdfImageSource {
    const CFX_DIBitmap* bitmap = nullptr;
    std::vector<uint32_t> palette;  // ARGB
    bool oneBit = false;
};

inline constexpr int kImageLossless = 0;
inline constexpr int kImageLossy = 1;

// The optional mask is used as the soft mask when the bitmap has no alpha of
// its own and the mask is a kMask bitmap.
bool SetImageBitmap(CPDF_Image& image, const PdfImageSource& source, int compression,
                    const PdfImageSource* mask = nullptr);

// JPEG of 8-bit grey (components 1) or RGB (3) rows, width x components
// bytes each, at the quality given; false on failure.
bool EncodeJpeg(const uint8_t* samples, int width, int height, int components, int quality, std::string& out);

}  // namespace XK
