#include "ofd/document/COutline.h"

#include <utility>

#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

COutline::COutline(const std::string& documentKey) : m_documentKey(documentKey) {}

COutline::~COutline() = default;

COutline* COutline::GetRoot() {
    COutline* node = this;
    while (node->m_parent) node = node->m_parent;
    return node;
}

const COutline* COutline::GetRoot() const {
    const COutline* node = this;
    while (node->m_parent) node = node->m_parent;
    return node;
}

void COutline::MarkEdited() {
    GetRoot()->m_changed = true;
    if (!m_documentKey.empty()) GetDocumentRegistry()->SetModified(m_documentKey, true, 2);
}

void COutline::OnActionsChanged() {
    // The document hears of it as the actions' owner; the tree is marked
    // here, so that a split outline file is written again.
    GetRoot()->m_changed = true;
}

std::unique_ptr<CActions> COutline::NewActions() {
    auto actions = std::make_unique<CActions>();
    if (!m_documentKey.empty())
        if (CDocument* document = GetDocumentRegistry()->Find(m_documentKey))
            actions->SetOwner(document, kOwnerDocument);
    actions->SetListener(this);
    return actions;
}

std::unique_ptr<COutline> COutline::NewChild() {
    auto child = std::make_unique<COutline>(m_documentKey);
    child->m_parent = this;
    return child;
}

void COutline::SetTitle(const std::wstring& title) {
    if (title != m_title) MarkEdited();
    m_title = title;
}

CActions* COutline::CreateActions() {
    if (m_actions) return nullptr;
    m_actions = NewActions();
    MarkEdited();
    return m_actions.get();
}

COutline* COutline::GetChild(int index) const {
    if (index < 0 || index >= GetChildCount()) return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

COutline* COutline::InsertChild(int index) {
    std::unique_ptr<COutline> child = NewChild();
    COutline* raw = child.get();
    if (index < 0 || index >= GetChildCount())
        m_children.push_back(std::move(child));
    else
        m_children.insert(m_children.begin() + index, std::move(child));
    MarkEdited();
    return raw;
}

bool COutline::RemoveChild(int index) {
    if (index < 0 || index >= GetChildCount()) return false;
    m_children.erase(m_children.begin() + index);
    MarkEdited();
    return true;
}

bool COutline::RemoveAllChildren() {
    if (m_children.empty()) return false;
    m_children.clear();
    MarkEdited();
    return true;
}

bool COutline::ParseNode(XmlNodePtr element) {
    if (!element) return false;
    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, name, value);) {
        if (name == "Title")
            m_title = value;
        else if (name == "Expanded")
            m_expanded = value == L"true";
    }
    XmlChildIteratorPtr children(XmlNewChildIterator(element));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string local = XmlGetNodeName(child);
        if (local == "Actions") {
            if (m_actions) continue;
            std::unique_ptr<CActions> actions = NewActions();
            if (actions->ParseNode(child)) m_actions = std::move(actions);
        } else if (local == "OutlineElem") {
            std::unique_ptr<COutline> entry = NewChild();
            entry->ParseNode(child);
            m_children.push_back(std::move(entry));
        }
    }
    return true;
}

XmlNodePtr COutline::WriteNode(CSaveContext* context, const std::string& name) {
    XmlNodePtr element = XmlNewPrefixedElement(kOfdPrefix, name.empty() ? "Outlines" : name);
    if (!element) return nullptr;
    if (m_parent) {
        if (!m_title.empty()) XmlSetAttribute(element, "Title", m_title);
        if (!m_expanded) XmlSetAttributeA(element, "Expanded", "false");
        if (m_actions) {
            XmlNodePtr actions = m_actions->WriteNode(context, {});
            if (actions && !XmlAppendChild(element, actions)) XmlFreeNode(actions);
        }
    }
    for (const auto& child : m_children) {
        XmlNodePtr entry = child->WriteNode(context, "OutlineElem");
        if (entry && !XmlAppendChild(element, entry)) XmlFreeNode(entry);
    }
    return element;
}

XmlNodePtr COutline::CreateNode(const std::string& /*name*/) {
    return CSerialObject::CreateNode(m_parent ? "OutlineElem" : "Outlines");
}

bool COutline::ReadNode(XmlNodePtr element) {
    if (!element) return false;
    m_children.clear();
    m_actions.reset();
    MarkEdited();
    m_title.clear();
    m_expanded = true;
    return ParseNode(element);
}

}  // namespace XK
