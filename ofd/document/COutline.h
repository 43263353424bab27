// One node of a document's outline (table of contents). The root stands
// for the "Outlines" element and carries no title, state or actions of its
// own; every other node is an "OutlineElem" with a Title, an Expanded state,
// optional actions (what choosing the entry does) and child entries.
//
// Every edit (title, children, actions, ReadNode) marks the document
// modified and its Document.xml dirty through the registry, and marks the
// tree changed (the flag is kept on the root), so that a tree held in a
// split outline file is written again too. Reading marks nothing.
//
// A node owns its children and its actions; the tree's root is owned by the
// document or by a split outline entry. Used on the document's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CActions.h"
#include "ofd/document/CSerialObject.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CSaveContext;

class COutline : public CSerialObject, private IActionsListener {
public:
    explicit COutline(const std::string& documentKey = {});
    ~COutline() override;
    COutline(const COutline&) = delete;
    COutline& operator=(const COutline&) = delete;

    const std::string& GetDocumentKey() const { return m_documentKey; }
    // Null for the root.
    COutline* GetParent() const { return m_parent; }

    std::wstring GetTitle() const { return m_title; }
    // Marks the document and the tree only when the text differs.
    void SetTitle(const std::wstring& title);
    bool IsExpanded() const { return m_expanded; }

    // Borrowed; null when the entry has none.
    CActions* GetActions() const { return m_actions.get(); }
    // A new empty list reporting to the document (owner kind 1); null when
    // the entry has one.
    CActions* CreateActions();

    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    // Null when index is negative or not below the count.
    COutline* GetChild(int index) const;
    // A new entry (empty Title, expanded) inserted before index, or appended
    // when index is negative or not below the count. Owned by this node.
    COutline* InsertChild(int index);
    // Destroys the child and its subtree; false for a bad index.
    bool RemoveChild(int index);
    // False (nothing marked) when there are no children.
    bool RemoveAllChildren();

    // Reads the element over the node: Title and Expanded (true exactly for
    // "true"), the first "Actions" child, and every "OutlineElem" child
    // appended as a new entry. Count and other items are ignored. Marks
    // nothing; false only for a null element.
    bool ParseNode(XmlNodePtr element);
    // "ofd:" + name (the document and split files pass "Outlines", a node
    // its children "OutlineElem"); an entry writes Title when not empty,
    // Expanded "false" when collapsed, then its actions, then its children.
    // Count is never written. A null context is a plain write.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // "Outlines" for the root and "OutlineElem" for an entry, whatever name.
    XmlNodePtr CreateNode(const std::string& name) override;
    // Replaces the node's content (children, actions, Title, Expanded) from
    // the element, as an edit. False for a null element.
    bool ReadNode(XmlNodePtr element) override;

    // The tree's changed flag (kept on the root).
    bool IsChanged() const { return GetRoot()->m_changed; }
    void SetChanged(bool changed) { GetRoot()->m_changed = changed; }

private:
    COutline* GetRoot();
    const COutline* GetRoot() const;
    // The document and the tree, after an edit.
    void MarkEdited();
    void OnActionsChanged() override;
    std::unique_ptr<CActions> NewActions();
    std::unique_ptr<COutline> NewChild();

    std::string m_documentKey;
    COutline* m_parent = nullptr;
    std::vector<std::unique_ptr<COutline>> m_children;
    std::unique_ptr<CActions> m_actions;
    std::wstring m_title;
    bool m_expanded = true;
    bool m_changed = false;
};

}  // namespace XK
