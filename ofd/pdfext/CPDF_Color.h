// A colour of a page object: the family of its colour space and its
// component values (0 ... 1 each for the device families). A plain value.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace XK {

class CPDF_Color {
public:
    // PDF colour-space families, numbered as the content writer tests them.
    enum Family : int {
        kUnknown = 0,
        kDeviceGray = 1,
        kDeviceRGB = 2,
        kDeviceCMYK = 3,
        kCalGray = 4,
        kCalRGB = 5,
        kLab = 6,
        kICCBased = 7,
        kSeparation = 8,
        kDeviceN = 9,
        kIndexed = 10,
        kPattern = 11,
    };

    CPDF_Color() = default;
    CPDF_Color(Family family, std::vector<float> components)
        : m_family(family), m_components(std::move(components)) {}

    Family GetFamily() const { return m_family; }
    // Whether the colour has component values at all.
    bool HasComponents() const { return !m_components.empty(); }
    const std::vector<float>& GetComponents() const { return m_components; }

    // Red, green and blue (0 ... 1) of a device colour; none for the other
    // families or when too few components are there.
    std::optional<std::vector<float>> GetRGB() const;
    // The same as bytes, red in the low byte, green in the second, blue in
    // the third; none where GetRGB has none.
    std::optional<uint32_t> GetRGBValue() const;

private:
    Family m_family = kUnknown;
    std::vector<float> m_components;
};

}  // namespace XK
