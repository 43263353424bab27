// A composite graphic unit resource: size, thumbnail and substitution image
// IDs and its content.
//
// The content is held as a kept copy of its "Content" element until page
// blocks are part of the library: it is written back as read, with the
// object IDs and resource references inside it renumbered when the context
// carries an ID map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofd/page/CKeptElement.h"
#include "ofd/page/CResourceObject.h"

namespace XK {

class CCompositeUnit : public CResourceObject {
public:
    CCompositeUnit() : CResourceObject(kResourceCompositeUnit) {}
    ~CCompositeUnit() override = default;

    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ParseNode(XmlNodePtr element) override;

    float GetWidth() const { return m_width; }
    void SetWidth(float width);
    float GetHeight() const { return m_height; }
    void SetHeight(float height);
    uint32_t GetThumbnail() const { return m_thumbnail; }
    uint32_t GetSubstitution() const { return m_substitution; }
    // The kept Content element; null when the unit has none.
    const CKeptElement* GetContent() const { return m_content.get(); }
    // An empty "Content" when the unit has none (reported); null otherwise.
    CKeptElement* CreateContent();

protected:
    void Reset() override;

private:
    std::unique_ptr<CKeptElement> m_content;
    float m_width = 0;
    float m_height = 0;
    uint32_t m_thumbnail = 0;
    uint32_t m_substitution = 0;
};

}  // namespace XK
