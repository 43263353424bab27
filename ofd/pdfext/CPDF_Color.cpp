/*
 * Converts device colours to RGB, either as floats or packed into one integer.
 */
#include "ofd/pdfext/CPDF_Color.h"

#include <algorithm>
#include <cmath>

namespace XK {

std::optional<std::vector<float>> CPDF_Color::GetRGB() const {
    const std::vector<float>& c = m_components;
    // Infinities and NaN become 0, since std::clamp would let NaN through.
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    switch (m_family) {
        case kDeviceGray:
            if (c.empty()) return std::nullopt;
            return std::vector<float>{unit(c[0]), unit(c[0]), unit(c[0])};
        case kDeviceRGB:
            if (c.size() < 3) return std::nullopt;
            return std::vector<float>{unit(c[0]), unit(c[1]), unit(c[2])};
        case kDeviceCMYK: {
            if (c.size() < 4) return std::nullopt;
            const float k = unit(c[3]);
            // Black scales down what each ink leaves: components 0, 0.5, 1, 0.5 give 0.5, 0.25, 0.
            return std::vector<float>{(1 - unit(c[0])) * (1 - k), (1 - unit(c[1])) * (1 - k),
                                      (1 - unit(c[2])) * (1 - k)};
        }
        default:
            return std::nullopt;
    }
}

std::optional<uint32_t> CPDF_Color::GetRGBValue() const {
    const auto rgb = GetRGB();
    if (!rgb) return std::nullopt;
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v * 255.0f)); };
    // The values are already within 0 to 1, so no byte spills into its neighbour: 1, 0.5, 0 become
    // 255, 128, 0 and pack to 0x0080FF.
    return byte((*rgb)[0]) | (byte((*rgb)[1]) << 8) | (byte((*rgb)[2]) << 16);
}

}  // namespace XK
