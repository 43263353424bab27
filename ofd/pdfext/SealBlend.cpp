#include "ofd/pdfext/SealBlend.h"

#include <algorithm>

#include "ofd/pdfext/CFX_DIBitmap.h"

namespace XK {

namespace {

struct Rgb {
    int r, g, b;
};

int GreyOf(const Rgb& c) { return (30 * c.r + 59 * c.g + 11 * c.b) / 100; }

// Lightness with blue weighted most and red least, as seal producers
// weigh it, in single precision.
float Lightness(const Rgb& c) { return 0.3f * c.b + 0.6f * c.g + 0.1f * c.r; }

float Saturation(const Rgb& c) {
    int high = std::max({c.r, c.g, c.b});
    int low = std::min({c.r, c.g, c.b});
    return high == 0 ? 0.0f : static_cast<float>(high - low) / static_cast<float>(high);
}

Rgb Channels(uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
            static_cast<int>(argb & 0xFF)};
}

uint32_t Opaque(const Rgb& c) {
    return 0xFF000000u | (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) |
           static_cast<uint32_t>(c.b);
}

// The seal colour the blend works with, and whether the pixel takes part.
bool PrepareSeal(uint32_t seal, bool grey, Rgb& s, int& alpha) {
    s = Channels(seal);
    alpha = static_cast<int>(seal >> 24);
    if (grey) s.r = s.g = s.b = GreyOf(s);
    // Near-white seal pixels are the picture's background.
    if (s.r > 250 && s.g > 250 && s.b > 250) alpha = 0;
    return alpha != 0;
}

Rgb Blend(const Rgb& s, int alpha, Rgb b, bool grey) {
    // Dark text under a coloured part of the seal is lifted half-way towards
    // the seal colour, so that the multiplication below leaves it visible.
    float rise = Lightness(s) - Lightness(b);
    bool coloured = grey ? Lightness(b) < 200.0f : Saturation(s) > 0.02f;
    if (rise > 10.0f && rise < 248.0f && coloured && b.r < 20 && b.g < 20 && b.b < 20) {
        b.r = (b.r + s.r) / 2;
        b.g = (b.g + s.g) / 2;
        b.b = (b.b + s.b) / 2;
    }
    // (s b alpha / 255 + (255 - alpha) b) / 255, truncated; in integers the
    // quotient is exact.
    auto multiply = [alpha](int sc, int bc) { return bc * (sc * alpha + 255 * (255 - alpha)) / 65025; };
    b = {multiply(s.r, b.r), multiply(s.g, b.g), multiply(s.b, b.b)};
    if (grey) b.r = b.g = b.b = GreyOf(b);
    return b;
}

}  // namespace

uint32_t BlendSealPixel(uint32_t seal, uint32_t backdrop, bool grey) {
    Rgb s;
    int alpha;
    if (!PrepareSeal(seal, grey, s, alpha)) return backdrop;
    return Opaque(Blend(s, alpha, Channels(backdrop), grey));
}

bool BlendSealBitmap(const CFX_DIBitmap& seal, CFX_DIBitmap& backdrop, bool grey) {
    if (seal.GetFormat() != DibFormat::kBgra) return false;
    DibFormat format = backdrop.GetFormat();
    if (format != DibFormat::kBgra && format != DibFormat::kBgr) return false;
    if (seal.GetWidth() != backdrop.GetWidth() || seal.GetHeight() != backdrop.GetHeight()) return false;
    const int bpp = backdrop.GetBytesPerPixel();
    const int width = seal.GetWidth();
    for (int y = 0; y < seal.GetHeight(); ++y) {
        const uint8_t* sp = seal.GetScanline(y);
        uint8_t* bp = backdrop.GetScanline(y);
        for (int x = 0; x < width; ++x, sp += 4, bp += bpp) {
            if (sp[3] == 0) continue;
            Rgb s;
            int alpha;
            uint32_t straight = sp[3] == 0xFF ? 0xFF000000u | (uint32_t{sp[2]} << 16) | (uint32_t{sp[1]} << 8) | sp[0]
                                              : UnpremultiplyBgra(sp);
            if (!PrepareSeal(straight, grey, s, alpha)) continue;
            // A backdrop pixel that is not opaque is seen over white paper:
            // premultiplied c over white is c + 255 - a.
            int white = bpp == 4 ? 255 - bp[3] : 0;
            Rgb b{bp[2] + white, bp[1] + white, bp[0] + white};
            Rgb out = Blend(s, alpha, b, grey);
            bp[0] = static_cast<uint8_t>(out.b);
            bp[1] = static_cast<uint8_t>(out.g);
            bp[2] = static_cast<uint8_t>(out.r);
            if (bpp == 4) bp[3] = 0xFF;
        }
    }
    return true;
}

}  // namespace XK
