// A font of written text: its dictionary (an indirect object of the
// document) and how a character code becomes bytes: one byte for a simple
// font, two (high byte first) for a CID font with a two-byte CMap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofd/pdfext/CPDF_Dictionary.h"
#include "ofd/pdfext/CPDF_ReadParts.h"

namespace XK {

class CPDF_Font {
public:
    CPDF_Font(CPDF_Dictionary dict, int bytesPerCode) : m_dict(std::move(dict)), m_bytesPerCode(bytesPerCode == 2 ? 2 : 1) {}

    const CPDF_Dictionary& GetFontDict() const { return m_dict; }
    bool IsCIDFont() const { return m_bytesPerCode == 2; }
    void AppendCodeBytes(std::string& out, uint32_t code) const {
        if (m_bytesPerCode == 2) out.push_back(static_cast<char>((code >> 8) & 0xFF));
        out.push_back(static_cast<char>(code & 0xFF));
    }

    // Set by reading a content stream: the font's facts and program.
    std::shared_ptr<const CPDF_FontInfo> m_pInfo;

private:
    CPDF_Dictionary m_dict;
    int m_bytesPerCode;
};

}  // namespace XK
