// The drawing of an annotation appearance, held as a deep copy of the
// element it was read from until the page-block model of page content is in
// the library. It offers the calls an annotation makes of a page block
// (ParseNode, WriteNode, SetOwner), so that the page block can take its
// place without changes to the annotation code.
//
// The kept children are written back as they were read. When the save
// context carries an ID map (content copied into another document), every
// object ID in them is drawn anew and every resource, draw-parameter,
// composite-unit and attachment reference is mapped.
//
// Owned by its annotation; used on the document's thread.
#pragma once

#include <cstdint>
#include <string>

#include "ofd/package/XmlLayer.h"

namespace XK {

class CSaveContext;

class CKeptPageBlock {
public:
    CKeptPageBlock() = default;
    ~CKeptPageBlock();
    CKeptPageBlock(const CKeptPageBlock&) = delete;
    CKeptPageBlock& operator=(const CKeptPageBlock&) = delete;

    // A new empty block (no objects, no ID), owned by the caller.
    static CKeptPageBlock* Create() { return new CKeptPageBlock(); }

    // Keeps the block's ID and a copy of each child element (replacing what
    // was kept); false for a null node or one that is not an element.
    bool ParseNode(XmlNodePtr element);
    // A new unattached element "ofd:<name>" ("ofd:PageBlock" for an empty
    // name) with the ID (when there is one) and the kept objects; null when
    // an ID cannot be given through the context's map.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) const;

    // Where content changes would be reported (owner kind as for graphic
    // objects). A kept block never changes, so nothing is sent.
    void SetOwner(void* owner, int ownerKind) {
        m_owner = owner;
        m_ownerKind = ownerKind;
    }
    void* GetOwner() const { return m_owner; }
    int GetOwnerKind() const { return m_ownerKind; }

    uint32_t GetID() const { return m_id; }
    // The number of kept objects (child elements).
    int GetObjectCount() const;
    // The highest ID of the block and of its objects at any depth; 0 when
    // none.
    uint32_t FindMaxUsedID() const;

private:
    void Clear();

    uint32_t m_id = 0;
    // An unattached holder element whose children are the kept objects.
    XmlNodePtr m_objects = nullptr;
    void* m_owner = nullptr;
    int m_ownerKind = 0;
};

}  // namespace XK
