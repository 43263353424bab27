/*
 * Reads and writes a composite object, adding the ResourceID reference to what the CGraphicUnit
 * base handles. ParseNode offers each attribute and element child to the base first and reports
 * what neither recognises, without failing. WriteNode lets the base create the element, then adds
 * the reference, then the common children.
 */
#include "ofd/page/CCompositeObject.h"

#include "ofd/package/CSaveContext.h"
#include "ofd/page/ContentText_p.h"

namespace XK {

CCompositeObject::~CCompositeObject() = default;

void CCompositeObject::SetResourceID(uint32_t id) {
    const bool changed = id != m_resourceID;
    m_resourceID = id;
    // Set even when the ID is unchanged, while the change notice depends on the comparison made
    // before the assignment.
    SetPresent(kAttrResourceID);
    if (changed) MarkModified(true);
}

bool CCompositeObject::ReadNode(XmlNodePtr node) {
    if (XmlGetNodeName(node) != "CompositeObject") return false;
    Reset();
    // Cleared here because an element without ResourceID would otherwise keep the previous
    // object's ID.
    m_resourceID = 0;
    MarkModified(true);
    return ParseNode(node);
}

bool CCompositeObject::FromXmlString(const std::string& text) {
    return FromXmlStringAs(text, "CompositeObject", [this] { m_resourceID = 0; });
}

bool CCompositeObject::ParseNode(XmlNodePtr node) {
    // A parsed object is not read again: the call succeeds and ignores the node.
    if (IsParsed()) return true;
    if (XmlGetNodeType(node) != kXmlElementNode) return false;
    SetElementName(XmlGetNodeName(node));
    SetObjectKind(kObjectComposite);
    const std::string key = GetDocumentKey();

    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(node); XmlNextAttribute(a, name, value);) {
        if (ParseCommonAttribute(name, value)) continue;
        if (name == "ResourceID") {
            SetPresent(kAttrResourceID);
            m_resourceID = ReadContentID(value);
        } else {
            ReportUnknownContent(key);
        }
    }
    XmlChildIteratorPtr it(XmlNewChildIterator(node));
    while (XmlNodePtr child = XmlChildIteratorNext(it.get())) {
        if (XmlGetNodeType(child) == kXmlElementNode && ParseCommonChild(child, XmlGetNodeName(child)))
            continue;
        ReportUnknownNode(key, child);
    }
    SetParsed(true);
    return true;
}

XmlNodePtr CCompositeObject::WriteNode(CSaveContext* context, const std::string&) {
    XmlNodePtr element = WriteCommonAttributes(context, {}, "CompositeObject");
    if (!element) return nullptr;
    if (m_resourceID != 0) {
        uint32_t id = m_resourceID;
        bool write = true;
        if (context && context->HasIDMap()) {
            const int64_t mapped = context->MapCompositeUnitID(m_resourceID);
            // The 64-bit result is checked before narrowing: 0x100000000 would otherwise become 0.
            // An ID that does not map to 1..UINT32_MAX leaves the attribute out, so the copy
            // carries no reference to an ID of the source document.
            write = mapped > 0 && mapped <= UINT32_MAX;
            id = write ? static_cast<uint32_t>(mapped) : 0;
        }
        if (write) SetContentUInt(element, "ResourceID", id);
    }
    WriteCommonChildren(context, element);
    return element;
}

}  // namespace XK
