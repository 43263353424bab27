// The model side of the semantic panel's edits: the custom tags of the
// document it works on (set when the panel loads its tree), and the node
// conversions that adding and removing nodes need. The tree items are kept
// in step by the panel (CQD_STPanelWidget) and the tree (CQD_STTreeWidget).
//
// New nodes are leaves named "新节点" without prefix; new custom tags made
// here take the decimal count of custom tags after the addition as their
// TypeID. Nodes are owned by their parent groups, roots by their custom
// tags. GUI thread only.
#pragma once

#include <QString>

class IQD_App;
class IQD_Base_Document;
class CQD_STTreeWidget;

namespace XK {
class CCTags;
class CDocument;
class CTagGroupNode;
class CTagNode;
class CTagSingleNode;
}  // namespace XK

// The name new nodes get.
inline constexpr wchar_t kNewNodeName[] = L"新节点";
// The element name of the root of a custom tag made here.
inline constexpr wchar_t kNewTreeRootName[] = L"SemanticIndex";

class CQD_STNodeMgr {
public:
    explicit CQD_STNodeMgr(IQD_App* app) : m_app(app) {}
    virtual ~CQD_STNodeMgr() = default;

    void SetDocument(IQD_Base_Document* document) { m_document = document; }
    IQD_Base_Document* GetDocument() const { return m_document; }
    XK::CDocument* SdkDocument() const;
    // The document's custom-tag list; null without one.
    XK::CCTags* Tags() const;

    int GetTagCount() const;
    bool HasTags() const { return GetTagCount() >= 1; }
    // The root of custom tag index and its TypeID; null without document or
    // list, or out of range.
    XK::CTagGroupNode* GetTag(int index, QString* typeId = nullptr) const;
    // Whether the node is the first child of the root of one of the
    // document's custom tags.
    bool IsFirstChildOfARoot(XK::CTagNode* node) const;

    // The leaf's place in its owner taken by a new group (same prefix-less
    // name); the leaf, its references and data go. Null without owner.
    static XK::CTagGroupNode* ConvertLeafToGroup(XK::CTagNode* leaf);
    // The group's place taken by a new leaf of the name, without prefix;
    // only when the group's owner exists. Null otherwise.
    static XK::CTagSingleNode* ConvertGroupToLeaf(XK::CTagNode* group, const std::wstring& name);
    // The position of the node among its owner's children; -1 when none.
    static int IndexInOwner(XK::CTagNode* node);
    // A new leaf "新节点" in group at index (appended when past the end).
    static XK::CTagSingleNode* InsertNewLeaf(XK::CTagGroupNode* group, int index);

    // The add operation of the panel: a child under the current node, or a
    // new custom tag when there is none (Algorithms of the panel's add).
    // False when nothing was added.
    bool AddChildNode(CQD_STTreeWidget* tree);
    // Removes the tree's current node (with its item). False when nothing
    // was removed.
    bool RemoveNode(CQD_STTreeWidget* tree);

private:
    IQD_App* m_app;
    IQD_Base_Document* m_document = nullptr;
};
