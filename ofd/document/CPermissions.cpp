/*
 * Converts a set of document permissions to and from its XML element, writing only what departs
 * from the defaults. Reading therefore relies on the object starting from those defaults, because
 * a child that is absent changes nothing. The split-form loader meets this by parsing into a
 * freshly built object.
 */
#include "ofd/document/CPermissions.h"

#include <utility>

#include "ofd/document/PartWriting.h"
#include "ofd/package/NumberText.h"

namespace XK {

namespace {

// Ties a child's element name to the bool it sets, so one loop in ParseNode can serve the six
// plain flags.
struct FlagChild {
    const char* name;
    bool CPermissions::*member;
};

// A permission flag reads as true only for "true" in any letter case; an
// empty or other text denies it.
bool FlagFromText(const std::wstring& text) { return ToLowerW(text) == L"true"; }

// Returns the new child already owned by parent, or null when it could not be created or attached;
// a child that fails to attach is freed here.
XmlNodePtr AppendChild(XmlNodePtr parent, const char* local) {
    XmlNodePtr child = XmlNewPrefixedElement(kOfdPrefix, local);
    if (!child) return nullptr;
    if (!XmlAppendChild(parent, child)) {
        XmlFreeNode(child);
        return nullptr;
    }
    return child;
}

}  // namespace

bool CPermissions::operator==(const CPermissions& other) const {
    return m_edit == other.m_edit && m_annot == other.m_annot && m_export == other.m_export &&
           m_signature == other.m_signature && m_watermark == other.m_watermark &&
           m_printScreen == other.m_printScreen && m_printable == other.m_printable &&
           m_copies == other.m_copies && m_startDate == other.m_startDate &&
           m_endDate == other.m_endDate;
}

XmlNodePtr CPermissions::WriteNode(CSaveContext*, const std::string&) {
    XmlNodePtr root = XmlNewPrefixedElement(kOfdPrefix, "Permissions");
    if (!root) return nullptr;
    const std::pair<const char*, bool> flags[] = {
        {"Edit", m_edit},           {"Annot", m_annot},         {"Export", m_export},
        {"Signature", m_signature}, {"Watermark", m_watermark}, {"PrintScreen", m_printScreen},
    };
    // Only denied flags are written. An allowed one is left out and reads back as true from the
    // member's default.
    for (const auto& [name, allowed] : flags)
        if (!allowed) XmlSetText(AppendChild(root, name), L"false");

    // Copies 0 is a real limit (no copy at all) even while printing is
    // allowed, so Print is written for it too; leaving it out would read
    // back as unlimited copies.
    if (!m_printable || m_copies >= 0) {
        XmlNodePtr print = AppendChild(root, "Print");
        // Printable is written even when true, because ParseNode takes a Print element without it
        // as a denial. Printing allowed with 3 copies gives Printable "true" and Copies "3".
        XmlSetAttribute(print, "Printable", m_printable ? L"true" : L"false");
        // A negative count means no limit and is expressed by leaving Copies out.
        if (m_copies >= 0) XmlSetAttributeInt(print, "Copies", m_copies);
    }
    if (!m_startDate.empty() || !m_endDate.empty()) {
        XmlNodePtr period = AppendChild(root, "ValidPeriod");
        if (!m_startDate.empty()) XmlSetAttribute(period, "StartDate", m_startDate);
        if (!m_endDate.empty()) XmlSetAttribute(period, "EndDate", m_endDate);
    }
    return root;
}

bool CPermissions::ParseNode(XmlNodePtr node) {
    if (!node) return false;
    static const FlagChild kFlags[] = {
        {"Edit", &CPermissions::m_edit},           {"Annot", &CPermissions::m_annot},
        {"Export", &CPermissions::m_export},       {"Signature", &CPermissions::m_signature},
        {"Watermark", &CPermissions::m_watermark}, {"PrintScreen", &CPermissions::m_printScreen},
    };
    XmlChildIteratorPtr children(XmlNewChildIterator(node));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string name = XmlGetNodeName(child);
        bool done = false;
        for (const FlagChild& flag : kFlags) {
            if (name != flag.name) continue;
            // Assigns through the member pointer. If a child is repeated, the last one wins, since
            // each match overwrites the flag.
            this->*flag.member = FlagFromText(XmlGetText(child));
            done = true;
            break;
        }
        if (done) continue;
        if (name == "Print") {
            std::wstring printable;
            XmlGetAttribute(child, "Printable", printable);
            // Case matters here, unlike the flags: "TRUE" does not allow it.
            m_printable = printable == L"true";
            int32_t copies = 0;
            // Any negative count is folded into -1, so "-5" reads as unlimited while "0" stays a
            // limit of no copies. When no integer can be read, the count already held is kept.
            if (XmlGetAttributeInt(child, "Copies", copies)) m_copies = copies < 0 ? -1 : copies;
        } else if (name == "ValidPeriod") {
            XmlGetAttribute(child, "StartDate", m_startDate);
            XmlGetAttribute(child, "EndDate", m_endDate);
        }
    }
    return true;
}

std::unique_ptr<CPermissions> PermissionsSplitTraits::Load(const std::string&, XmlNodePtr root) {
    auto element = std::make_unique<CPermissions>();
    // A null root is the only way to fail here; an element with no known children still yields a
    // permission set with everything allowed.
    if (!element->ParseNode(root)) return nullptr;
    return element;
}

}  // namespace XK
