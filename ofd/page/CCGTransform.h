// One "CGTransform" element of a text object: CodeCount characters of the
// following TextCode, from CodePosition on, are drawn with the given glyph
// indices of the font. Changes notify the owning text object.
#pragma once

#include <cstdint>
#include <vector>

#include "ofd/document/CSerialObject.h"

namespace XK {

class CGraphicObject;

class CCGTransform : public CSerialObject {
public:
    explicit CCGTransform(CGraphicObject* owner) : m_owner(owner) {}

    // "ofd:CGTransform"; both arguments are not used.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // Reads CodePosition, CodeCount (below 1 reads 1) and the first Glyphs
    // child; true (false for null).
    bool ParseNode(XmlNodePtr element);

    uint32_t GetCodePosition() const { return m_codePosition; }
    int GetCodeCount() const { return m_codeCount; }
    void SetCodePosition(uint32_t position);
    void SetCodeCount(int count);
    const std::vector<int>& GetGlyphs() const { return m_glyphs; }
    int GetGlyphCount() const { return static_cast<int>(m_glyphs.size()); }
    // False, nothing changed, for an empty list.
    bool SetGlyphs(const std::vector<int>& glyphs);

private:
    CGraphicObject* m_owner;
    uint32_t m_codePosition = 0;
    int m_codeCount = 1;
    std::vector<int> m_glyphs;
};

}  // namespace XK
