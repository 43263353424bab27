/*
 * Reads and writes the actions of an OFD document as XML, one class for each kind. The base
 * handles what the kinds share, the Event attribute and the Region child, and calls ParseKind and
 * WriteKind for the element inside. Parsing works over the present state: what the XML does not
 * mention keeps its value, and the fields are set directly so that no change is reported. Writing
 * goes through the save context, whose ID map, if it has one, replaces page, attachment and
 * resource IDs with those of the target document.
 */
#include "ofd/document/CAction.h"

#include <string>

#include "ofd/document/CActionRegion.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CIDMap.h"
#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"

namespace XK {

namespace {

// Indexed by ActionEvent. Entry 0 is null because no event means no attribute, so the loops and
// guards below start at 1.
const char* const kEventNames[] = {nullptr, "DO", "PO", "CLICK"};
// Indexed by MovieOperator. Play has no name here: it is what remains when no other operator
// matches.
const char* const kOperatorNames[] = {nullptr, "Stop", "Pause", "Resume"};

XmlNodePtr NewElement(const char* local) { return XmlNewPrefixedElement(kOfdPrefix, local); }

void SetDecimal(XmlNodePtr element, const char* name, uint64_t value) {
    XmlSetAttributeA(element, name, std::to_string(value));
}

// The ID written for a referenced object: the mapped one under an ID map
// (when the map can give one), else the stored one. ID 0 names nothing and
// is not mapped.
template <typename Map>
uint64_t MappedID(uint32_t id, Map map) {
    // With a map that turns 12 into 40 the result is 40; when the map answers with a negative
    // number, 12 is kept.
    if (id == 0) return 0;
    const int64_t mapped = map(id);
    return mapped >= 0 ? static_cast<uint64_t>(mapped) : id;
}

}  // namespace

CAction::CAction(int type, CActions* owner) : m_owner(owner), m_type(type) {}

// Defined here, where CActionRegion is a complete type, as the unique_ptr member needs to delete
// it; the header only declares that class.
CAction::~CAction() = default;

// The owner is kept as a plain pointer and may be null. It must outlive the action's last setter
// call, since changes are reported through it.
std::unique_ptr<CAction> CAction::Create(int type, CActions* owner) {
    switch (type) {
        case kActionGoto:
            return std::make_unique<CActionGoto>(owner);
        case kActionURI:
            return std::make_unique<CActionURI>(owner);
        case kActionGotoA:
            return std::make_unique<CActionGotoA>(owner);
        case kActionSound:
            return std::make_unique<CActionSound>(owner);
        case kActionMovie:
            return std::make_unique<CActionMovie>(owner);
        default:
            return nullptr;
    }
}

// Store calls this before it assigns the field, so an owner that reads the action inside
// NotifyChanged still sees the old value.
void CAction::ReportChange() {
    if (m_owner) m_owner->NotifyChanged();
}

void CAction::SetEvent(int event) { Store(m_event, event); }

// Event and Region are taken over before the kind's child is looked for, so a false result can
// leave both already changed.
bool CAction::ParseNode(XmlNodePtr element) {
    if (!element) return false;
    std::wstring event;
    if (XmlGetAttribute(element, "Event", event)) {
        // An unknown event name matches nothing and leaves the held event as it was. The names are
        // plain ASCII, so widening them char by char is exact.
        for (int i = 1; i <= 3; ++i) {
            const std::string name = kEventNames[i];
            if (event == std::wstring(name.begin(), name.end())) m_event = i;
        }
    }
    if (XmlNodePtr region = XmlFindFirstChild(element, "Region")) {
        auto read = std::make_unique<CActionRegion>(m_owner);
        // The result is not looked at: a Region element always gives the action a region,
        // replacing any earlier one.
        read->ParseNode(region);
        m_region = std::move(read);
    }
    XmlNodePtr kind = XmlFindFirstChild(element, KindName());
    if (!kind) return false;
    ParseKind(kind);
    return true;
}

XmlNodePtr CAction::WriteNode(CSaveContext* context, const std::string& /*name*/) {
    // The kind is built first because a null one drops the whole action, and at this point there
    // is nothing else to release.
    XmlNodePtr kind = WriteKind(context);
    if (!kind) return nullptr;
    XmlNodePtr element = NewElement("Action");
    if (!element) {
        // The kind's node has no parent yet, so nothing else would free it.
        XmlFreeNode(kind);
        return nullptr;
    }
    // SetEvent stores any number; the range test keeps one outside the table from being used as an
    // index, and no Event is written for it.
    if (m_event >= 1 && m_event <= 3) XmlSetAttributeA(element, "Event", kEventNames[m_event]);
    if (m_region) AppendOwned(element, m_region->WriteNode(context, {}));
    AppendOwned(element, kind);
    return element;
}

// ---- Goto -------------------------------------------------------------------------

void CActionGoto::SetDest(const CDest& dest) { Store(m_dest, dest); }

void CActionGoto::ParseKind(XmlNodePtr element) {
    if (XmlNodePtr dest = XmlFindFirstChild(element, "Dest")) m_dest = CDest::FromElement(dest);
    if (XmlNodePtr bookmark = XmlFindFirstChild(element, "Bookmark")) {
        std::string name;
        std::wstring value;
        // The attribute name is compared without regard to case, so "name" and "NAME" are read
        // too, and the first match wins. WriteKind always writes "Name".
        for (XmlAttrPtr a = XmlGetFirstAttribute(bookmark); XmlNextAttribute(a, name, value);) {
            if (ToLowerA(name) == "name") {
                m_bookmark = value;
                break;
            }
        }
    }
}

XmlNodePtr CActionGoto::WriteKind(CSaveContext* context) const {
    XmlNodePtr element = NewElement("Goto");
    if (!element) return nullptr;
    if (m_dest.GetType() != kDestNone) {
        // Copied into another document, a destination keeps pointing at its
        // page only through the import's page map: a page not (yet) imported
        // has no counterpart, and its old ID would name a wrong page, so the
        // destination is left out. Within one document the ID stays.
        uint32_t pageId = m_dest.GetPageID();
        // pageId is a local copy, so saving leaves the held destination alone. If the map takes
        // page 5 to 31, the element names 31; if it gives a negative number, Dest is omitted. This
        // is stricter than MappedID, which falls back to the stored ID.
        bool write = true;
        const CIDMap* map = context ? context->GetIDMap() : nullptr;
        if (map && !map->IsSameDocument()) {
            const int64_t mapped = map->FindPageMapping(pageId);
            write = mapped >= 0;
            if (write) pageId = static_cast<uint32_t>(mapped);
        }
        if (write) AppendOwned(element, m_dest.ToElement(pageId));
    }
    if (!m_bookmark.empty()) {
        XmlNodePtr bookmark = NewElement("Bookmark");
        if (bookmark) XmlSetAttribute(bookmark, "Name", m_bookmark);
        AppendOwned(element, bookmark);
    }
    // The element is returned even with neither child in it, so the action itself is kept when its
    // destination is left out.
    return element;
}

// ---- URI --------------------------------------------------------------------------

void CActionURI::ParseKind(XmlNodePtr element) {
    std::wstring value;
    if (XmlGetAttribute(element, "URI", value)) m_uri = value;
    if (XmlGetAttribute(element, "Base", value)) m_base = value;
}

XmlNodePtr CActionURI::WriteKind(CSaveContext* /*context*/) const {
    XmlNodePtr element = NewElement("URI");
    if (!element) return nullptr;
    // URI is written even when empty, whereas Base appears only when it has text.
    XmlSetAttribute(element, "URI", m_uri);
    if (!m_base.empty()) XmlSetAttribute(element, "Base", m_base);
    return element;
}

// ---- GotoA ------------------------------------------------------------------------

void CActionGotoA::ParseKind(XmlNodePtr element) {
    std::wstring value;
    if (XmlGetAttribute(element, "AttachID", value)) m_attachId = ParseU32Text(value);
    // Only the exact text "true" counts; "1" or "True" reads as false.
    if (XmlGetAttribute(element, "NewWindow", value)) m_newWindow = value == L"true";
}

XmlNodePtr CActionGotoA::WriteKind(CSaveContext* context) const {
    XmlNodePtr element = NewElement("GotoA");
    if (!element) return nullptr;
    uint64_t id = m_attachId;
    // Without an ID map the stored ID is written as it stands.
    if (context && context->HasIDMap())
        id = MappedID(m_attachId, [context](uint32_t v) { return context->MapAttachmentID(v); });
    SetDecimal(element, "AttachID", id);
    // Written for both values, unlike the Sound flags, which appear only when true.
    XmlSetAttributeA(element, "NewWindow", m_newWindow ? "true" : "false");
    return element;
}

// ---- Sound ------------------------------------------------------------------------

void CActionSound::ParseKind(XmlNodePtr element) {
    std::wstring value;
    if (XmlGetAttribute(element, "ResourceID", value)) m_resourceId = ParseU32Text(value);
    if (XmlGetAttribute(element, "Volume", value)) {
        const float volume = WStringToFloat(value);
        // The fraction is cut off, so 62.9 becomes 62, while 150 or -5 gives 100. The range is
        // tested before the cast because converting a float that does not fit an int is undefined.
        m_volume = (volume >= 0.0f && volume <= 100.0f) ? static_cast<int>(volume) : 100;
    }
    if (XmlGetAttribute(element, "Repeat", value)) m_repeat = value == L"true";
    if (XmlGetAttribute(element, "Synchronous", value)) m_synchronous = value == L"true";
}

XmlNodePtr CActionSound::WriteKind(CSaveContext* context) const {
    XmlNodePtr element = NewElement("Sound");
    if (!element) return nullptr;
    uint64_t id = m_resourceId;
    if (context && context->HasIDMap())
        id = MappedID(m_resourceId, [context](uint32_t v) { return context->MapResourceID(v); });
    SetDecimal(element, "ResourceID", id);
    // Full volume and false flags are left out, since a newly created action already holds these
    // values and reads back the same.
    if (m_volume < 100) XmlSetAttributeA(element, "Volume", std::to_string(m_volume));
    if (m_repeat) XmlSetAttributeA(element, "Repeat", "true");
    if (m_synchronous) XmlSetAttributeA(element, "Synchronous", "true");
    return element;
}

// ---- Movie ------------------------------------------------------------------------

void CActionMovie::ParseKind(XmlNodePtr element) {
    std::wstring value;
    if (XmlGetAttribute(element, "ResourceID", value)) m_resourceId = ParseU32Text(value);
    if (XmlGetAttribute(element, "Operator", value)) {
        // An Operator that is present but unknown resets the action to play; a missing attribute
        // leaves the held operator alone.
        m_operator = kMoviePlay;
        for (int i = 1; i <= 3; ++i) {
            const std::string name = kOperatorNames[i];
            if (value == std::wstring(name.begin(), name.end())) m_operator = i;
        }
    }
}

XmlNodePtr CActionMovie::WriteKind(CSaveContext* context) const {
    XmlNodePtr element = NewElement("Movie");
    if (!element) return nullptr;
    uint64_t id = m_resourceId;
    if (context && context->HasIDMap())
        id = MappedID(m_resourceId, [context](uint32_t v) { return context->MapResourceID(v); });
    SetDecimal(element, "ResourceID", id);
    // Play is written as no attribute at all, which a newly created action reads back as play. The
    // test also keeps numbers outside the table from indexing it.
    if (m_operator >= 1 && m_operator <= 3)
        XmlSetAttributeA(element, "Operator", kOperatorNames[m_operator]);
    return element;
}

}  // namespace XK
