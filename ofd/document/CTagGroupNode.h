// An inner node of a custom-tag tree (the root is always one): its own
// object references and data texts, and its child nodes. The root also holds
// the parsed tag file it was read from and the namespace declarations that
// are written on its element.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ofd/document/CTagNode.h"

namespace XK {

class CTagGroupNode : public CTagNode {
public:
    CTagGroupNode(CTagGroupNode* parent, CCTag* tag) : CTagNode(kGroup, parent, tag) {}
    ~CTagGroupNode() override;

    int GetChildCount();
    CTagNode* GetChild(int index);
    // A new group (kind 1) or single node (kind 2) at index (appended for a
    // negative index or one not below the count); marks the tag set
    // changed. Null for any other kind.
    CTagNode* InsertChild(int kind, int index);
    // Removes and destroys child index with its subtree; false for a bad
    // index.
    bool RemoveChild(int index);

    // The root's namespace declarations, (prefix, URI) in order; an empty
    // prefix is the default namespace.
    const std::vector<std::pair<std::string, std::string>>& GetNamespaces() const {
        return m_namespaces;
    }
    // Adds a declaration unless the prefix is declared already.
    void AddNamespace(const std::string& prefix, const std::string& uri);
    bool IsRoot() const { return m_root; }
    void SetRoot(bool root) { m_root = root; }
    // The root takes the parsed tag file its nodes point into.
    void TakeDocument(XmlDocHandle* document) { m_document.reset(document); }

    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;

protected:
    void ClearContent() override;
    void WriteChildren(CSaveContext* context, XmlNodePtr element, bool& usesOfd) override;
    void LoadChild(XmlNodePtr child) override;
    void LoadDeep() override;

private:
    // Declared first, so that it outlives the nodes pointing into it.
    XmlDocumentPtr m_document;
    std::vector<std::unique_ptr<CTagNode>> m_children;
    std::vector<std::pair<std::string, std::string>> m_namespaces;
    bool m_root = false;
};

}  // namespace XK
