// A leaf of a custom-tag tree: a node whose element has no child elements
// other than ObjectRef and ObjectData.
#pragma once

#include <cstdint>

#include "ofd/document/CTagNode.h"

namespace XK {

class CTagSingleNode : public CTagNode {
public:
    CTagSingleNode(CTagGroupNode* parent, CCTag* tag) : CTagNode(kSingle, parent, tag) {}
    ~CTagSingleNode() override = default;

    // Inserts the reference at index (appended for a negative index or one
    // not below the count) and marks the tag set changed; the position it
    // took, or -1 (nothing changed) when either ID is 0.
    int InsertObjectRef(uint32_t pageId, uint32_t objectId, int index);
    // False for a bad index.
    bool RemoveObjectRef(int index);
};

}  // namespace XK
