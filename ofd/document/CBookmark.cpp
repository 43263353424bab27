#include "ofd/document/CBookmark.h"

#include "ofd/document/CBookmarks.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/NumberText.h"

namespace XK {

namespace {

// The first attribute whose name, lower-cased, is "name".
bool FindName(XmlNodePtr element, std::wstring& out) {
    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, name, value);) {
        if (ToLowerA(name) == "name") {
            out = value;
            return true;
        }
    }
    return false;
}

}  // namespace

CBookmark::CBookmark() { SetElementName("Bookmark"); }

CBookmark::~CBookmark() = default;

void CBookmark::ReportChange() {
    if (m_owner) m_owner->ReportChange();
}

void CBookmark::SetName(const std::wstring& name) {
    if (name != m_name) ReportChange();
    m_name = name;
}

void CBookmark::SetDest(const CDest& dest) {
    if (dest.Equals(m_dest)) return;
    ReportChange();
    m_dest = dest;
}

bool CBookmark::ParseNode(XmlNodePtr element) {
    if (!element) return false;
    FindName(element, m_name);
    if (XmlNodePtr dest = XmlFindFirstChild(element, "Dest")) m_dest = CDest::FromElement(dest);
    return true;
}

bool CBookmark::ReadNode(XmlNodePtr element) {
    if (!element) return false;
    const std::wstring oldName = m_name;
    const CDest oldDest = m_dest;
    m_name.clear();
    m_dest = CDest();
    ParseNode(element);
    if (m_name != oldName || !m_dest.Equals(oldDest)) ReportChange();
    return true;
}

XmlNodePtr CBookmark::WriteNode(CSaveContext* /*context*/, const std::string& /*name*/) {
    XmlNodePtr element = XmlNewPrefixedElement(kOfdPrefix, "Bookmark");
    if (!element) return nullptr;
    XmlSetAttribute(element, "Name", m_name);
    XmlNodePtr dest = m_dest.ToElement();
    if (dest && !XmlAppendChild(element, dest)) XmlFreeNode(dest);
    return element;
}

}  // namespace XK
