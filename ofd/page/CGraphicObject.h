// The base of every drawable element of an OFD page: text, path, image and
// composite objects (through CGraphicUnit), page blocks and layers.
//
// A graphic object keeps its owner (an untyped pointer with its owner kind,
// see OwnerKind) and the layer that holds it; every change ends in
// MarkModified, which notifies the owner (NotifyOwnerModified) and flags the
// layer. It also finds draw parameters by ID in the resources its owner
// reaches (the page's first, then the document's), following Relative links.
//
// Ownership: the container (layer, page block, clip area, resource, tool)
// owns the object; owner and layer are borrowed and must outlive it. The
// attribute-present mask says which attributes and children the element
// carries; only Reset clears it. Used on its document's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ofd/document/CSerialObject.h"
#include "ofd/page/ContentLookup.h"

namespace XK {

enum GraphicObjectKind : int {
    kObjectText = 0,
    kObjectPath = 1,
    kObjectImage = 2,
    kObjectComposite = 3,
    kObjectPageBlock = 4,
    kObjectLayer = 5,
    kObjectGraphicUnit = 6,
};

// Bits of the attribute-present mask.
enum GraphicAttribute : uint32_t {
    kAttrID = 0x1,
    kAttrBoundary = 0x2,
    kAttrName = 0x4,
    kAttrVisible = 0x8,
    kAttrCTM = 0x10,
    kAttrDrawParam = 0x20,
    kAttrLineWidth = 0x40,
    kAttrCap = 0x80,
    kAttrJoin = 0x100,
    kAttrMiterLimit = 0x200,
    kAttrDashOffset = 0x800,
    kAttrDashPattern = 0x1000,
    kAttrAlpha = 0x2000,
    kAttrFont = 0x4000,
    kAttrSize = 0x8000,
    kAttrStroke = 0x10000,
    kAttrFill = 0x20000,
    kAttrHScale = 0x40000,
    kAttrReadDirection = 0x80000,
    kAttrCharDirection = 0x100000,
    kAttrWeight = 0x200000,
    kAttrItalic = 0x400000,
    kAttrResourceID = 0x800000,
    kAttrType = 0x1000000,
    kAttrRule = 0x2000000,
    kAttrStrokeColor = 0x10000000,
    kAttrFillColor = 0x20000000,
    kAttrActions = 0x40000000,
    kAttrClips = 0x80000000,
};

class CGraphicObject : public CSerialObject {
public:
    ~CGraphicObject() override = default;
    CGraphicObject(const CGraphicObject&) = delete;
    CGraphicObject& operator=(const CGraphicObject&) = delete;

    // Reads the attributes and children of an element into the object; true
    // at once while the object is parsed. The base reads nothing (false).
    virtual bool ParseNode(XmlNodePtr node);

    // Stores both; sends nothing.
    void SetOwner(void* owner, int ownerKind) {
        m_owner = owner;
        m_ownerKind = ownerKind;
    }
    void* GetOwner() const { return m_owner; }
    int GetOwnerKind() const { return m_ownerKind; }
    void SetLayer(ILayerLink* layer) { m_layer = layer; }
    ILayerLink* GetLayer() const { return m_layer; }

    // 0 text, 1 path, 2 image, 3 composite, 4 page block, 5 layer, 6 plain
    // graphic unit.
    int GetObjectKind() const { return m_objectKind; }
    uint32_t GetID() const { return m_id; }
    // True when any bit of the mask is present.
    bool HasAttribute(uint32_t mask) const { return (m_mask & mask) != 0; }
    uint32_t GetAttributeMask() const { return m_mask; }

    // The owner's notice (NotifyOwnerModified), then the layer's flag; the
    // layer is flagged also without an owner.
    void MarkModified(bool flag);
    // The key of the document the owner belongs to; empty without owner.
    std::string GetDocumentKey() const;

    // The draw parameter that answers for the attribute bit (DrawParam
    // bits): the one with the ID when it carries the attribute, else the
    // first along its Relative links that does. A Relative cycle ends the
    // walk with the draw parameter the lookup started from. Searched in the
    // page's resources, then the document's: owner kinds 2 to 4 start with
    // the owner's page (an annotation list without page finds nothing at
    // all), the other kinds search the document only. Null when none.
    const IDrawParamValues* FindDrawParam(uint32_t id, uint32_t attribute) const;
    // The same within one resource list.
    static const IDrawParamValues* FindDrawParamIn(IResourceLookup* list, uint32_t id,
                                                   uint32_t attribute);

protected:
    explicit CGraphicObject(int objectKind) : m_objectKind(objectKind) {}

    void SetObjectKind(int kind) { m_objectKind = kind; }
    void SetPresent(uint32_t bits) { m_mask |= bits; }
    void ClearMask() { m_mask = 0; }
    void SetParsed(bool parsed) { m_parsed = parsed; }
    bool IsParsed() const { return m_parsed; }
    void SetIDValue(uint32_t id) { m_id = id; }

private:
    void* m_owner = nullptr;
    ILayerLink* m_layer = nullptr;
    int m_ownerKind = 0;
    int m_objectKind = kObjectGraphicUnit;
    uint32_t m_mask = 0;
    bool m_parsed = false;
    uint32_t m_id = 0;
};

}  // namespace XK
