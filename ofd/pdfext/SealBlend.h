// The seal blend: how the picture of a seal enters the pixels already on a
// page so that text under the seal stays readable. Near-white seal pixels
// are transparent, dark text under a coloured seal pixel is first lifted
// half-way towards the seal colour, and every other pixel is multiplied by
// the seal colour in proportion to the seal's alpha. Used by the OFD seal
// drawing and by the seal images of PDF signature widgets.
//
// The arithmetic works on straight (not premultiplied) colours; the bitmap
// form unpremultiplies its kBgra inputs at the border and writes opaque
// results. Plain functions on caller-owned pixels, safe on any thread.
#pragma once

#include <cstdint>

namespace XK {

class CFX_DIBitmap;

// One pixel: the straight ARGB seal pixel over the backdrop colour (its
// alpha is not looked at). Returns the blended colour with alpha 0xFF, or
// the backdrop unchanged (alpha included) when the seal pixel is
// transparent or near white (every channel above 250). grey first turns
// the seal pixel, and afterwards the result, into its grey
// (30 R + 59 G + 11 B) / 100.
uint32_t BlendSealPixel(uint32_t seal, uint32_t backdrop, bool grey);

// The seal bitmap blended into the backdrop, pixel for pixel. The seal is
// kBgra; the backdrop kBgra or kBgr; both of one size, else false and
// nothing changes. Backdrop pixels that are not opaque count as drawn over
// white paper. Pixels the seal leaves alone keep their bytes; every pixel
// it changes becomes opaque.
bool BlendSealBitmap(const CFX_DIBitmap& seal, CFX_DIBitmap& backdrop, bool grey);

}  // namespace XK
