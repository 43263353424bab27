// The ID walk over stored XML parts: the highest unit ID that any element of
// a tree carries in its "ID" attribute, at any depth (objects inside page
// blocks, clips, pattern cells and annotation appearances included).
// Internal to the document and page layers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ofd/document/NumberParse_p.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

// Iterative, so that a deep tree cannot exhaust the stack.
inline uint32_t MaxIDInTree(XmlNodePtr root) {
    uint32_t highest = 0;
    std::vector<XmlNodePtr> pending;
    if (root) pending.push_back(root);
    std::wstring value;
    while (!pending.empty()) {
        XmlNodePtr node = pending.back();
        pending.pop_back();
        if (XmlGetAttribute(node, "ID", value)) {
            const uint32_t id = ParseU32Text(value);
            if (id > highest) highest = id;
        }
        XmlChildIteratorPtr children(XmlNewChildIterator(node));
        while (XmlNodePtr child = XmlChildIteratorNext(children.get()))
            if (XmlGetNodeType(child) == kXmlElementNode) pending.push_back(child);
    }
    return highest;
}

inline uint32_t MaxIDInDocument(XmlDocHandle* document) {
    return MaxIDInTree(XmlGetRootElement(document));
}

}  // namespace XK
