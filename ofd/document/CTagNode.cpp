/*
 * Loads custom-tag nodes from their XML elements on first use, edits them in memory and writes
 * them back as elements. Accessors go through EnsureLoaded to Load, which copies the name,
 * attributes, references and data texts and hands other child elements to LoadChild, which groups
 * override. Edits reach the tag set through MarkChanged. Writing goes from WriteNode to
 * BuildElement to WriteChildren, and ReadNode swaps the whole content for that of another element.
 */
#include "ofd/document/CTagNode.h"

#include <charconv>
#include <memory>

#include "ofd/document/CCTag.h"
#include "ofd/document/CTagGroupNode.h"
#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

std::wstring U32Text(uint32_t value) {
    // The longest result, 4294967295, has ten digits, so the buffer cannot overflow and the error
    // code can be ignored. to_chars writes no terminator; end marks where the text stops.
    char buffer[16];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::wstring(buffer, end);
}

// The object ID of an ObjectRef, read as every ID is (ReadDecimalId).
uint32_t ObjectIdOf(const std::wstring& text) { return ReadDecimalId(text); }

}  // namespace

CTagNode::CTagNode(int kind, CTagGroupNode* parent, CCTag* tag)
    : m_kind(kind), m_parent(parent), m_tag(tag) {}

void CTagNode::MarkChanged() {
    if (m_tag) m_tag->MarkTreeChanged();
}

std::wstring CTagNode::GetName() {
    EnsureLoaded();
    return Utf8ToWide(m_name);
}

std::wstring CTagNode::GetPrefix() {
    EnsureLoaded();
    return Utf8ToWide(m_prefix);
}

void CTagNode::SetName(const std::wstring& prefix, const std::wstring& name) {
    // Load first: a later Load would overwrite the new prefix and name with those of the source
    // element.
    EnsureLoaded();
    if (name.empty()) return;
    std::string newPrefix = WideToUtf8(prefix);
    std::string newName = WideToUtf8(name);
    if (newPrefix == m_prefix && newName == m_name) return;
    MarkChanged();
    m_prefix = std::move(newPrefix);
    m_name = std::move(newName);
}

bool CTagNode::GetAttribute(const std::wstring& name, std::wstring& value) {
    EnsureLoaded();
    const std::string key = WideToUtf8(name);
    for (const auto& [attribute, text] : m_attributes) {
        if (attribute != key) continue;
        value = text;
        return true;
    }
    value.clear();
    return false;
}

bool CTagNode::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // Loading first lets the value be compared with the one in the file and keeps the file's
    // attributes ahead of a new one.
    EnsureLoaded();
    if (name.empty()) return false;
    const std::string key = WideToUtf8(name);
    for (auto& [attribute, text] : m_attributes) {
        if (attribute != key) continue;
        if (text != value) {
            MarkChanged();
            text = value;
        }
        return true;
    }
    MarkChanged();
    m_attributes.emplace_back(key, value);
    return true;
}

CTagGroupNode* CTagNode::GetParent() {
    EnsureLoaded();
    return m_parent;
}

int CTagNode::GetObjectRefCount() {
    EnsureLoaded();
    return static_cast<int>(m_objectRefs.size());
}

int CTagNode::GetObjectDataCount() {
    EnsureLoaded();
    return static_cast<int>(m_objectData.size());
}

bool CTagNode::GetObjectRef(int index, uint32_t& pageId, uint32_t& objectId) {
    EnsureLoaded();
    if (index < 0 || index >= static_cast<int>(m_objectRefs.size())) return false;
    pageId = m_objectRefs[static_cast<size_t>(index)].first;
    objectId = m_objectRefs[static_cast<size_t>(index)].second;
    return true;
}

void CTagNode::GetObjectData(int index, std::wstring& text) {
    EnsureLoaded();
    if (index < 0 || index >= static_cast<int>(m_objectData.size())) return;
    text = m_objectData[static_cast<size_t>(index)];
}

void CTagNode::SetSource(XmlNodePtr element, bool onDemand) {
    // The element is borrowed and must stay alive until the node has loaded. Content is not
    // cleared here; ReadNode does that for itself.
    m_source = element;
    m_onDemand = onDemand;
    m_loaded = false;
}

void CTagNode::InitName(const std::string& prefix, const std::string& name) {
    m_prefix = prefix;
    m_name = name;
}

CTagGroupNode* CTagNode::FindRoot() {
    // Follows m_parent directly, since Load calls this before m_loaded is set: GetParent would
    // start Load again and recurse without end.
    CTagNode* node = this;
    while (node->m_parent) node = node->m_parent;
    return node->m_kind == kGroup ? static_cast<CTagGroupNode*>(node) : nullptr;
}

bool CTagNode::Load() {
    if (m_loaded) return true;
    // Without a source the content stays as it is and m_loaded stays false.
    if (!m_source) return false;
    // The prefix of the element's own namespace: a declaration of another
    // prefix on the element does not rename it.
    m_prefix = XmlGetNamespacePrefix(m_source);
    m_name = XmlGetNodeName(m_source);

    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(m_source); XmlNextAttribute(a, name, value);) {
        bool seen = false;
        for (const auto& attribute : m_attributes) seen = seen || attribute.first == name;
        if (!seen) m_attributes.emplace_back(name, value);  // a repeated name keeps the first
    }

    // Declarations anywhere in the file are written again on the root, so
    // that a regenerated file binds every prefix it uses.
    std::vector<std::pair<std::string, std::string>> declarations;
    XmlGetNamespaceDeclarations(m_source, declarations);
    if (CTagGroupNode* root = FindRoot())
        for (const auto& [prefix, uri] : declarations) root->AddNamespace(prefix, uri);

    XmlChildIteratorPtr children(XmlNewChildIterator(m_source));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        // Comments, processing instructions and stray text are no nodes.
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string local = XmlGetNodeName(child);
        if (local == "ObjectRef") {
            std::wstring pageRef;
            XmlGetAttribute(child, "PageRef", pageRef);
            // A missing PageRef is parsed as empty text and the entry is still added, so indexes
            // follow the ObjectRef elements of the file.
            m_objectRefs.emplace_back(ParseU32Text(pageRef), ObjectIdOf(XmlGetText(child)));
        } else if (local == "ObjectData") {
            m_objectData.push_back(XmlGetText(child));
        } else {
            LoadChild(child);
        }
    }
    // Set last, so during LoadChild this node still counts as unloaded; calling one of its loading
    // accessors from there would enter Load again.
    m_loaded = true;
    return true;
}

void CTagNode::LoadChild(XmlNodePtr child) { (void)child; }

void CTagNode::LoadDeep() {
    Load();
    // Once m_loaded is set nothing reads the source, so the pointer is dropped before the element
    // can be freed.
    m_source = nullptr;
}

// Needed before a reload: Load appends to these lists and skips attribute names already present,
// so leftovers would mix with the new content.
void CTagNode::ClearContent() {
    m_prefix.clear();
    m_name.clear();
    m_attributes.clear();
    m_objectRefs.clear();
    m_objectData.clear();
}

void CTagNode::WriteChildren(CSaveContext* context, XmlNodePtr element, bool& usesOfd) {
    (void)context;
    (void)element;
    (void)usesOfd;
}

// Returns a detached element that the caller must link or free. usesOfd is only ever raised here,
// so the caller starts it at false and can pass one flag through a whole subtree.
XmlNodePtr CTagNode::BuildElement(CSaveContext* context, bool& usesOfd) {
    EnsureLoaded();
    XmlNodePtr element = XmlNewPrefixedElement(m_prefix, m_name);
    if (!element) return nullptr;  // a node never named
    if (m_prefix == kOfdPrefix) usesOfd = true;
    for (const auto& [name, value] : m_attributes) XmlSetAttribute(element, name, value);
    for (const auto& [pageId, objectId] : m_objectRefs) {
        // The pair (3, 15) becomes an ofd:ObjectRef with the text 15 and a PageRef of 3.
        if (XmlNodePtr ref = XmlAppendTextElement(element, kOfdPrefix, "ObjectRef", U32Text(objectId)))
            XmlSetAttribute(ref, "PageRef", U32Text(pageId));
        usesOfd = true;
    }
    for (const std::wstring& data : m_objectData) {
        XmlAppendTextElement(element, kOfdPrefix, "ObjectData", data);
        usesOfd = true;
    }
    WriteChildren(context, element, usesOfd);
    return element;
}

XmlNodePtr CTagNode::WriteNode(CSaveContext* context, const std::string& name) {
    (void)name;
    bool usesOfd = false;
    return BuildElement(context, usesOfd);
}

XmlNodePtr CTagNode::CreateNode(const std::string& name) {
    std::unique_ptr<CSaveContext> context(CSaveContext::Create());
    return WriteNode(context.get(), name);
}

std::string CTagNode::ToXmlString(const std::string& name) {
    XmlNodePtr element = CreateNode(name);
    if (!element) return {};
    std::string text = XmlNodeToString(element);
    XmlFreeNode(element);
    return text;
}

bool CTagNode::ReadNode(XmlNodePtr node) {
    if (!node) return false;
    ClearContent();
    // Without this reset a loaded node would return from Load at once and stay empty.
    m_loaded = false;
    m_source = node;
    MarkChanged();
    // The element may go right after this call (FromXmlString frees it),
    // so the whole subtree is read now.
    const bool loaded = Load();
    // The node itself is loaded by now, so this adds the nodes below a group and drops the source.
    // It returns nothing, which is why the result of Load is kept.
    LoadDeep();
    return loaded;
}

bool CTagNode::FromXmlString(const std::string& text) {
    if (text.empty()) return false;
    XmlDocumentPtr document(XmlParseMemory(text.data(), text.size()));
    XmlNodePtr root = XmlGetRootElement(document.get());
    // Text that does not parse ends here, before ReadNode clears anything, so the node keeps its
    // old content.
    if (!root) return false;
    return ReadNode(root);
}

}  // namespace XK
