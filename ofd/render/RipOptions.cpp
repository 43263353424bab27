/*
 * Switches the hide flags of a render job and maps single colours by its colour mode.
 */
#include "ofd/render/RipOptions.h"

namespace XK {

void RipOptions::SetShowAnnotations(bool show) {
    if (show) Flags &= ~uint32_t{RIP_NO_ANNOTATIONS};
    else Flags |= RIP_NO_ANNOTATIONS;
}

void RipOptions::SetShowSeals(bool show, bool gray) {
    if (show) Flags &= ~uint32_t{RIP_NO_SEALS};
    else Flags |= RIP_NO_SEALS;
    // Stored even when the seals are hidden.
    SealGray = gray;
}

uint32_t RipOptions::MapColor(uint32_t argb, int kind) const {
    // Compares all 32 bits, so only opaque black and white match; 0x80000000 stays as it is.
    auto blackOrWhite = [&] { return argb == 0xFF000000u || argb == 0xFFFFFFFFu ? ForeColor : argb; };
    switch (ColorMode) {
        case 1: return ForeColor;
        case 2: return blackOrWhite();
        case 3: return kind == kRipColorPath ? blackOrWhite() : argb;
        case 4: return kind == kRipColorText ? blackOrWhite() : argb;
        case 5: {
            uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
            // The weights add up to 100, so y stays within 255. Pure red gives 30 * 255 / 100 =
            // 76, and 0xFFFF0000 becomes 0xFF4C4C4C.
            uint32_t y = (30 * r + 59 * g + 11 * b) / 100;
            return (argb & 0xFF000000u) | (y << 16) | (y << 8) | y;
        }
        default: return argb;
    }
}

}  // namespace XK
