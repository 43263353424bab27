/*
 * Holds an ordered list of actions, reads and writes it, and reports edits. The editing methods go
 * through NotifyChanged, which sets the changed flag, tells the owner in the way its kind calls
 * for and then tells the listener. Parsing appends directly to the list and so stays silent.
 */
#include "ofd/document/CActions.h"

#include <utility>

#include "ofd/document/CAnnots.h"
#include "ofd/document/PartWriting.h"
#include "ofd/page/ContentLookup.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

namespace {

// The kinds in the order an "Action" element is tried for them: the first
// child found decides.
const std::pair<const char*, int> kKindOrder[] = {
    {"Goto", kActionGoto}, {"URI", kActionURI},     {"Sound", kActionSound},
    {"Movie", kActionMovie}, {"GotoA", kActionGotoA},
};

int KindOfAction(XmlNodePtr action) {
    // An element that holds both Goto and URI counts as Goto, whatever their order in the XML,
    // because the table order decides.
    for (const auto& [name, type] : kKindOrder)
        if (XmlFindFirstChild(action, name)) return type;
    return 0;
}

}  // namespace

CActions::~CActions() = default;

CAction* CActions::GetAction(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_actions[static_cast<size_t>(index)].get();
}

CAction* CActions::InsertAction(int type, int index) {
    std::unique_ptr<CAction> action = CAction::Create(type, this);
    if (!action) return nullptr;
    // Taken before the move empties the pointer. It stays valid when the vector grows, since the
    // vector moves the owning pointers and not the actions.
    CAction* raw = action.get();
    // With three actions, index 1 inserts before the second, while -1 and 3 both append.
    if (index < 0 || index >= GetCount())
        m_actions.push_back(std::move(action));
    else
        m_actions.insert(m_actions.begin() + index, std::move(action));
    NotifyChanged();
    return raw;
}

bool CActions::RemoveAction(int index) {
    if (index < 0 || index >= GetCount()) return false;
    m_actions.erase(m_actions.begin() + index);
    // By now the action is destroyed, so a listener sees the shortened list and pointers to that
    // action are dead.
    NotifyChanged();
    return true;
}

bool CActions::RemoveAll() {
    if (m_actions.empty()) return true;
    // Reported before the actions go, so that a listener still sees them.
    NotifyChanged();
    m_actions.clear();
    return true;
}

bool CActions::ParseNode(XmlNodePtr element) {
    if (!element) return false;
    XmlChildIteratorPtr children(XmlNewChildIterator(element));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "Action") continue;
        std::unique_ptr<CAction> action = CAction::Create(KindOfAction(child), this);
        // An unknown kind or an action that fails to read is dropped here without stopping the
        // rest of the list.
        if (action && action->ParseNode(child)) m_actions.push_back(std::move(action));
    }
    return true;
}

XmlNodePtr CActions::WriteNode(CSaveContext* context, const std::string& /*name*/) {
    if (m_actions.empty()) return nullptr;
    XmlNodePtr element = XmlNewPrefixedElement(kOfdPrefix, "Actions");
    if (!element) return nullptr;
    for (const auto& action : m_actions) {
        XmlNodePtr child = action->WriteNode(context, {});
        if (child && !XmlAppendChild(element, child)) XmlFreeNode(child);
    }
    return element;
}

void CActions::NotifyChanged() {
    // Set before the calls below, so the owner and the listener already see IsChanged as true.
    m_changed = true;
    if (m_owner) {
        switch (m_ownerKind) {
            case kOwnerDocument:
            case kOwnerPage:
                NotifyOwnerModified(m_owner, m_ownerKind, true);
                break;
            case kOwnerAnnotationList:
            case kOwnerResourceFile:
                // The owner is stored as void*, and the cast back is valid only for the pointer
                // type that was stored. For these two kinds SetOwner must therefore be given a
                // pointer already converted to IContentOwner.
                static_cast<IContentOwner*>(m_owner)->SetModified(true);
                break;
            default:
                break;
        }
    }
    if (m_listener) m_listener->OnActionsChanged();
}

}  // namespace XK
