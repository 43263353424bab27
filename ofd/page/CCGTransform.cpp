/*
 * Keeps one character-to-glyph mapping and moves it to and from XML. The setters report a change
 * to the owner, when there is one, while ParseNode stores straight into the members, so that
 * loading sends no notice.
 */
#include "ofd/page/CCGTransform.h"

#include "ofd/package/NumberText.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/ContentText_p.h"

namespace XK {

void CCGTransform::SetCodePosition(uint32_t position) {
    // Compared before the store, so that setting the same position again sends no notice.
    if (position != m_codePosition && m_owner) m_owner->MarkModified(true);
    m_codePosition = position;
}

void CCGTransform::SetCodeCount(int count) {
    if (count != m_codeCount && m_owner) m_owner->MarkModified(true);
    m_codeCount = count;
}

bool CCGTransform::SetGlyphs(const std::vector<int>& glyphs) {
    if (glyphs.empty()) return false;
    m_glyphs = glyphs;
    if (m_owner) m_owner->MarkModified(true);
    return true;
}

bool CCGTransform::ParseNode(XmlNodePtr element) {
    if (XmlGetNodeType(element) != kXmlElementNode) return false;
    std::wstring value;
    if (XmlGetAttribute(element, "CodePosition", value)) {
        const int position = ReadContentInt(value);
        // A negative position would wrap to a huge unsigned number: "-3" is stored as 0.
        m_codePosition = position > 0 ? static_cast<uint32_t>(position) : 0;
    }
    if (XmlGetAttribute(element, "CodeCount", value)) {
        const float count = ReadContentNumber(value);
        // The test is on the number with its fraction, so "0.5" and "-2" both give 1.
        m_codeCount = count < 1.0f ? 1 : ReadContentInt(value);
    }
    if (XmlNodePtr glyphs = XmlFindFirstChild(element, "Glyphs")) ParseIntArray(XmlGetText(glyphs), m_glyphs);
    return true;
}

XmlNodePtr CCGTransform::WriteNode(CSaveContext*, const std::string&) {
    XmlNodePtr element = XmlNewPrefixedElement("ofd", "CGTransform");
    if (!element) return nullptr;
    SetContentUInt(element, "CodePosition", m_codePosition);
    XmlSetAttributeInt(element, "CodeCount", m_codeCount);
    if (!m_glyphs.empty()) {
        // Derived from the list at each write; ParseNode does not read GlyphCount back.
        XmlSetAttributeInt(element, "GlyphCount", GetGlyphCount());
        XmlNodePtr glyphs = XmlNewPrefixedElement("ofd", "Glyphs");
        XmlSetText(glyphs, IntArrayToWString(m_glyphs));
        XmlAppendChild(element, glyphs);
    }
    return element;
}

}  // namespace XK
