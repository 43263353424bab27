/*
 * Keeps name/value pairs in document order and converts them to and from XML. Reading adds to
 * whatever the list already holds, so filling the same list twice keeps both sets, duplicates
 * included; writing gives a new unattached element that the caller has to attach or free.
 */
#include "ofd/document/CParameters.h"

#include "ofd/document/PartWriting.h"

namespace XK {

bool CParameters::GetAt(int i, CParameter& out) const {
    if (i < 0 || i >= GetCount()) return false;
    out = m_items[static_cast<size_t>(i)];
    return true;
}

bool CParameters::ReadParameters(XmlNodePtr element) {
    if (!element) return false;
    XmlChildIteratorPtr children(XmlNewChildIterator(element));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "Parameter")
            continue;
        std::wstring name;
        XmlGetAttribute(child, "Name", name);
        m_items.emplace_back(std::move(name), XmlGetText(child));
    }
    return true;
}

XmlNodePtr CParameters::WriteNode() const {
    if (m_items.empty()) return nullptr;
    XmlNodePtr list = XmlNewPrefixedElement(kOfdPrefix, "Parameters");
    if (!list) return nullptr;
    for (const CParameter& item : m_items) {
        XmlNodePtr element = XmlNewPrefixedElement(kOfdPrefix, "Parameter");
        if (!element) continue;
        XmlSetAttribute(element, "Name", item.GetName());
        XmlSetText(element, item.GetValue());
        // A failed append leaves the element without an owner, so it is freed here and that
        // parameter is missing from the output.
        if (!XmlAppendChild(list, element)) XmlFreeNode(element);
    }
    return list;
}

int CParameters::Insert(const CParameter& parameter, int n) {
    // With three items, n = 1 moves the old item 1 to position 2, while n = 3 or n = -1 appends
    // and returns 3.
    if (n < 0 || n >= GetCount()) {
        m_items.push_back(parameter);
        return GetCount() - 1;
    }
    m_items.insert(m_items.begin() + n, parameter);
    return n;
}

}  // namespace XK
