// A run of text: character codes in the text state's font, from the start
// position (x, y) in the holder's space. A kerning between two codes is
// kept as a marker code with all 32 bits set after the first of them, and
// the kerning value (thousandths of text space, as TJ takes it) stored in the
// position of that first code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ofd/pdfext/CFX_Matrix.h"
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

    // One character as reading a content stream finds it: its code, CID,
    // glyph in the font's program (-1 when none), its Unicode text (empty
    // when the font maps it to none) and the point of the holder where its
    // glyph's origin lies.
    struct CharInfo {
        uint32_t code = 0;
        uint32_t cid = 0;
        int32_t glyph = -1;
        std::u32string unicode;
        float x = 0.0f;
        float y = 0.0f;
    };
    std::vector<CharInfo> m_Chars;
    // The user space the text was shown in, to the holder (stroke widths
    // are in it).
    CFX_Matrix m_CTM;

private:
    float m_posX = 0.0f;
    float m_posY = 0.0f;
    std::vector<uint32_t> m_charCodes;
    std::vector<float> m_charPos;
};

}  // namespace XK
