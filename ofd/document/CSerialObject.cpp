/*
 * Supplies the default text and element conversions on top of the virtual WriteNode and ReadNode.
 * A class that does not override ReadNode refuses all input, so FromXmlString fails for it even on
 * well-formed text.
 */
#include "ofd/document/CSerialObject.h"

#include <memory>

#include "ofd/package/CSaveContext.h"

namespace XK {

XmlNodePtr CSerialObject::CreateNode(const std::string& name) {
    std::unique_ptr<CSaveContext> context(CSaveContext::Create());
    if (!context) return nullptr;
    return WriteNode(context.get(), name.empty() ? m_elementName : name);
}

bool CSerialObject::ReadNode(XmlNodePtr) { return false; }

std::string CSerialObject::ToXmlString(const std::string& name) {
    XmlNodePtr node = CreateNode(name);
    if (!node) return {};
    std::string text = XmlNodeToString(node);
    // The node belongs to no document, so it must be released here once serialised.
    XmlFreeNode(node);
    return text;
}

bool CSerialObject::FromXmlString(const std::string& text) {
    XmlDocumentPtr document(XmlParseMemory(text.data(), text.size()));
    if (!document) return false;
    return ReadNode(XmlGetRootElement(document.get()));
}

}  // namespace XK
