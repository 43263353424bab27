// A composite object ("CompositeObject"): places a composite graphic unit
// resource (CCompositeUnit) like an image, under the object's Boundary and
// CTM. Its one own attribute is ResourceID, the composite unit's ID, mapped
// as a composite unit when content is copied under an ID map.
//
// Ownership and threads as CGraphicUnit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofd/page/CGraphicUnit.h"

namespace XK {

class CCompositeObject : public CGraphicUnit {
public:
    CCompositeObject() : CGraphicUnit(kObjectComposite) {}
    ~CCompositeObject() override;

    static std::unique_ptr<CCompositeObject> Create() { return std::make_unique<CCompositeObject>(); }

    // "ofd:CompositeObject" (the name argument is not used).
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // Only a "CompositeObject" element: reset, then ParseNode.
    bool ReadNode(XmlNodePtr node) override;
    bool FromXmlString(const std::string& text) override;
    bool ParseNode(XmlNodePtr node) override;

    uint32_t GetResourceID() const { return m_resourceID; }
    // Stores the ID and marks ResourceID present; notifies only a change.
    void SetResourceID(uint32_t id);

private:
    uint32_t m_resourceID = 0;
};

}  // namespace XK
