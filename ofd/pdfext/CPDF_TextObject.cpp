#include "ofd/pdfext/CPDF_TextObject.h"

namespace XK {

void CPDF_TextObject::SetSegments(const std::vector<std::vector<uint32_t>>& segments,
                                  const std::vector<float>& kernings) {
    m_charCodes.clear();
    m_charPos.clear();
    for (size_t i = 0; i < segments.size(); ++i) {
        for (uint32_t code : segments[i]) {
            m_charCodes.push_back(code);
            m_charPos.push_back(0.0f);
        }
        if (i + 1 == segments.size()) break;
        const float kerning = i < kernings.size() ? kernings[i] : 0.0f;
        if (kerning != 0.0f && !m_charPos.empty()) {
            m_charPos.back() = kerning;
            m_charCodes.push_back(kKerningMarker);
            m_charPos.push_back(0.0f);
        }
    }
}

void CPDF_TextObject::SetCharCodes(std::vector<uint32_t> codes, std::vector<float> positions) {
    positions.resize(codes.size(), 0.0f);
    m_charCodes = std::move(codes);
    m_charPos = std::move(positions);
}

}  // namespace XK
