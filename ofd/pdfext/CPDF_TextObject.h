// A run of text: character codes in the text state's font, from the start
// position (x, y) in the holder's space. A kerning between two codes is
// kept as a marker code with all 32 bits set after the first of them, and
// the kerning value (thousandths of text space, as TJ takes it) stored in the
// position of that first code.
#pragma once

#include <cstdint>
#include <vector>

#include "ofd/pdfext/CPDF_PageObject.h"

namespace XK {

class CPDF_TextObject final : public CPDF_PageObject {
public:
    static constexpr uint32_t kKerningMarker = 0xFFFFFFFFu;

    Type GetType() const override { return kText; }

    float GetPosX() const { return m_posX; }
    float GetPosY() const { return m_posY; }
    void SetPosition(float x, float y) {
        m_posX = x;
        m_posY = y;
    }

    // Codes in order, markers included; the positions run beside them.
    const std::vector<uint32_t>& GetCharCodes() const { return m_charCodes; }
    const std::vector<float>& GetCharPositions() const { return m_charPos; }
    // Segments of codes with the kerning after each (none after the last):
    // a non-zero kerning puts a marker after the segment's last code.
    void SetSegments(const std::vector<std::vector<uint32_t>>& segments, const std::vector<float>& kernings);
    // The codes and positions as they are to be kept, markers included; the
    // positions are padded or cut to the number of codes.
    void SetCharCodes(std::vector<uint32_t> codes, std::vector<float> positions);

private:
    float m_posX = 0.0f;
    float m_posY = 0.0f;
    std::vector<uint32_t> m_charCodes;
    std::vector<float> m_charPos;
};

}  // namespace XK
