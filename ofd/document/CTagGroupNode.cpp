/*
 * Implements the inner nodes of a tag tree, which own their children and read them from XML on
 * demand. Access by index and edits first make sure the children are loaded, and edits then mark
 * the node as changed. Writing builds the children recursively and passes one flag up through the
 * whole tree, from which the root decides whether the ofd namespace must be declared.
 */
#include "ofd/document/CTagGroupNode.h"

#include "ofd/document/CTagSingleNode.h"
#include "ofd/document/PartWriting.h"

namespace XK {

namespace {

// A child element becomes a group when it has a child element other than
// ObjectRef and ObjectData.
bool HasNodeChildren(XmlNodePtr element) {
    XmlChildIteratorPtr children(XmlNewChildIterator(element));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string local = XmlGetNodeName(child);
        if (local != "ObjectRef" && local != "ObjectData") return true;
    }
    return false;
}

}  // namespace

CTagGroupNode::~CTagGroupNode() = default;

int CTagGroupNode::GetChildCount() {
    EnsureLoaded();
    return static_cast<int>(m_children.size());
}

CTagNode* CTagGroupNode::GetChild(int index) {
    EnsureLoaded();
    if (index < 0 || index >= static_cast<int>(m_children.size())) return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

// Returns a pointer that this group still owns; it stays valid until the child is removed or the
// content is cleared. With two children, index 0 inserts in front, while 2 or -1 appends. An
// unknown kind returns null before anything is marked as changed.
CTagNode* CTagGroupNode::InsertChild(int kind, int index) {
    EnsureLoaded();
    std::unique_ptr<CTagNode> node;
    if (kind == kGroup)
        node = std::make_unique<CTagGroupNode>(this, m_tag);
    else if (kind == kSingle)
        node = std::make_unique<CTagSingleNode>(this, m_tag);
    else
        return nullptr;
    node->SetMadeInMemory();
    // Taken before the move below, which leaves node empty.
    CTagNode* result = node.get();
    const int count = static_cast<int>(m_children.size());
    if (index < 0 || index >= count)
        m_children.push_back(std::move(node));
    else
        m_children.insert(m_children.begin() + index, std::move(node));
    MarkChanged();
    return result;
}

bool CTagGroupNode::RemoveChild(int index) {
    EnsureLoaded();
    if (index < 0 || index >= static_cast<int>(m_children.size())) return false;
    // Destroys the child together with its subtree, so pointers obtained from GetChild or
    // InsertChild for it must no longer be used.
    m_children.erase(m_children.begin() + index);
    MarkChanged();
    return true;
}

void CTagGroupNode::AddNamespace(const std::string& prefix, const std::string& uri) {
    if (uri.empty()) return;
    // The first declaration of a prefix wins; a later one with another URI is ignored. An empty
    // prefix is accepted and stands for the default namespace.
    for (const auto& declared : m_namespaces)
        if (declared.first == prefix) return;
    m_namespaces.emplace_back(prefix, uri);
}

void CTagGroupNode::LoadChild(XmlNodePtr child) {
    std::unique_ptr<CTagNode> node;
    // An element that is empty or holds only ObjectRef and ObjectData becomes a single node; one
    // other child element, at any position, makes it a group.
    if (HasNodeChildren(child))
        node = std::make_unique<CTagGroupNode>(this, m_tag);
    else
        node = std::make_unique<CTagSingleNode>(this, m_tag);
    node->SetSource(child, m_onDemand);
    node->InitName(XmlGetNamespacePrefix(child), XmlGetNodeName(child));
    m_children.push_back(std::move(node));
}

void CTagGroupNode::LoadDeep() {
    Load();
    // The children load themselves from their own source elements, so the whole subtree is read
    // before this node lets go of its source.
    for (auto& child : m_children) child->LoadDeep();
    m_source = nullptr;
}

void CTagGroupNode::ClearContent() {
    CTagNode::ClearContent();
    m_children.clear();
}

void CTagGroupNode::WriteChildren(CSaveContext* context, XmlNodePtr element, bool& usesOfd) {
    for (auto& child : m_children) {
        // A child may give no element and is then skipped. The flag is shared by reference, so a
        // use of the ofd prefix at any depth reaches the root.
        XmlNodePtr node = child->BuildElement(context, usesOfd);
        if (node && !XmlAppendChild(element, node)) XmlFreeNode(node);
    }
}

XmlNodePtr CTagGroupNode::WriteNode(CSaveContext* context, const std::string& name) {
    (void)name;
    bool usesOfd = false;
    XmlNodePtr element = BuildElement(context, usesOfd);
    // Only the root carries the declarations; for any other group the bare element is returned.
    if (!element || !m_root) return element;
    bool ofdDeclared = false;
    for (const auto& [prefix, uri] : m_namespaces) {
        if (prefix.empty()) {
            XmlDeclareDefaultNamespace(element, uri);
        } else {
            XmlDeclareNamespace(element, prefix, uri);
            // Remembers whether the file declared the ofd prefix itself, so that it is not
            // declared a second time below.
            ofdDeclared = ofdDeclared || prefix == kOfdPrefix;
        }
    }
    // ObjectRef and ObjectData are written in the "ofd" prefix, which a file
    // of another vocabulary may never have declared.
    if (usesOfd && !ofdDeclared) XmlDeclareNamespace(element, kOfdPrefix, kOfdNamespaceUri);
    return element;
}

}  // namespace XK
