// A page block ("PageBlock"): an ordered group of graphic objects. It is a
// grouping element inside layers and other blocks (nesting is allowed), and
// the content of composite units, tiling patterns and annotation
// appearances. It is not a graphic unit: its only attribute is ID.
//
// The objects are held through shared pointers: a holder of one (the text
// extractor) keeps the object alive after the block has released it.
// Objects inside a block have the block's owner, owner kind and layer; set
// the owner before reading, or with SetOwner, which passes the owner on to
// every object already held, at any depth.
//
// Used on its document's thread, without locking.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/page/CGraphicObject.h"

namespace XK {

class CPageBlockObject : public CGraphicObject {
public:
    CPageBlockObject();
    ~CPageBlockObject() override;

    // A new empty block: no owner, no layer, empty element name (so that
    // ReadNode accepts no element until ParseNode or SetElementName gave
    // it one). Owned by the caller.
    static CPageBlockObject* Create() { return new CPageBlockObject(); }

    // "ofd:" + name ("ofd:PageBlock" for an empty name): ID when present and
    // not 0 (a fresh ID under an ID map), then the objects in order.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // Only an element whose local name equals the kept element name: the
    // block is emptied and notified, then ParseNode.
    bool ReadNode(XmlNodePtr node) override;
    bool FromXmlString(const std::string& text) override;
    // Reads ID and the object children (TextObject, PathObject, ImageObject,
    // VideoObject, CompositeObject, PageBlock); a child that fails to read is
    // dropped, an unknown one reported. True at once while parsed; false for
    // a null node. The local name becomes the element name.
    bool ParseNode(XmlNodePtr node) override;

    // Stores owner and kind here and in every object of the block.
    void SetOwner(void* owner, int ownerKind);
    // Stores the layer here and in every object of the block.
    void SetBlockLayer(ILayerLink* layer);

    int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
    // Borrowed; null out of range.
    CGraphicObject* GetObject(int index) const;
    // Empty out of range.
    std::shared_ptr<CGraphicObject> GetObjectShared(int index) const;
    // A new object of the kind (0 text, 1 path, 2 image, 3 composite, 4
    // page block) with a fresh ID of the block's document, inserted before
    // index (appended for a negative index or one not below the count).
    // Null for other kinds and when no ID can be had (no owner, document
    // not open). The block keeps the object.
    CGraphicObject* AddObject(int objectKind, int index);
    // A new object of the kind that reads the element, inserted before index
    // as AddObject does; the element's ID is kept (an undo puts back the
    // object it took away), one without an ID gets a fresh ID. Null,
    // nothing changed, when the element does not read as that kind or no ID
    // can be had.
    CGraphicObject* AddObjectFromElement(int objectKind, XmlNodePtr element, int index);
    // Releases the object at index; false out of range.
    bool RemoveObject(int index);

    // The highest ID of the block and of its objects at any depth.
    uint32_t FindMaxUsedID() const;

private:
    std::vector<std::shared_ptr<CGraphicObject>> m_objects;
};

}  // namespace XK
