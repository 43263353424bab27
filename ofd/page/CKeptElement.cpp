/*
 * Keeps one XML element as a private copy; the old copy is freed only after the new one succeeds,
 * so a failed parse changes nothing.
 */
#include "ofd/page/CKeptElement.h"

namespace XK {

CKeptElement::~CKeptElement() { XmlFreeNode(m_element); }

bool CKeptElement::ParseNode(XmlNodePtr element) {
    if (XmlGetNodeType(element) != kXmlElementNode) return false;
    XmlNodePtr copy = XmlCopyNode(element);
    if (!copy) return false;
    XmlFreeNode(m_element);
    m_element = copy;
    return true;
}

XmlNodePtr CKeptElement::WriteNode(CSaveContext*, const std::string&) const {
    return m_element ? XmlCopyNode(m_element) : nullptr;
}

}  // namespace XK
