// A child element kept as read and written back unchanged: the Actions
// children of graphic units and the cell content of patterns, until
// the model classes of those elements are part of the library. The element
// is copied out of its document, so it outlives the parsed part.
//
// IDs inside a kept element are written as they were read, also when the
// save context renumbers IDs for a copy into another document.
#pragma once

#include <string>

#include "ofd/package/XmlLayer.h"

namespace XK {

class CSaveContext;

class CKeptElement {
public:
    CKeptElement() = default;
    ~CKeptElement();
    CKeptElement(const CKeptElement&) = delete;
    CKeptElement& operator=(const CKeptElement&) = delete;

    // Keeps a copy of the element (replacing one kept before); false for a
    // null node or one that is not an element.
    bool ParseNode(XmlNodePtr element);
    // A new unattached copy of the kept element under the name it was read
    // with (the name argument is not used); null when nothing is kept.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) const;
    // The kept element as XML text (for comparisons); empty when none.
    std::string ToXmlString() const { return XmlNodeToString(m_element); }

private:
    XmlNodePtr m_element = nullptr;
};

}  // namespace XK
