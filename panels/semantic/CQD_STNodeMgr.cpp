/*
 * Edits the custom-tag tree of a document and, when nodes are added or removed, keeps the tree
 * widget in step. A leaf and a group are different objects, so changing one into the other means
 * removing the node from its owner and inserting a new one at the same index, after which the old
 * pointer must not be used. AddChildNode and RemoveNode start from the widget's current node,
 * change the model first and the items next, and mark the document modified at the end.
 */
#include "panels/semantic/CQD_STNodeMgr.h"

#include <QIcon>
#include <QStandardItem>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "docview/IQD_Base_Document.h"
#include "ofd/document/CCTag.h"
#include "ofd/document/CCTags.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CTagGroupNode.h"
#include "ofd/document/CTagNode.h"
#include "ofd/document/CTagSingleNode.h"
#include "panels/PanelDocument.h"
#include "panels/semantic/CQD_STTreeWidget.h"

XK::CDocument* CQD_STNodeMgr::SdkDocument() const { return PanelSdkDocument(m_document); }

XK::CCTags* CQD_STNodeMgr::Tags() const {
    XK::CDocument* model = SdkDocument();
    return model ? model->GetCustomTags() : nullptr;
}

int CQD_STNodeMgr::GetTagCount() const {
    XK::CCTags* tags = Tags();
    return tags ? tags->GetItemCount() : 0;
}

XK::CTagGroupNode* CQD_STNodeMgr::GetTag(int index, QString* typeId) const {
    XK::CCTags* tags = Tags();
    XK::CCTag* tag = tags && index >= 0 && index < tags->GetItemCount() ? tags->GetItemAt(index) : nullptr;
    if (!tag) return nullptr;
    // Written only when the tag exists; otherwise the caller's string keeps what it held.
    if (typeId) *typeId = QString::fromStdWString(tag->GetTypeID());
    return tag->GetRootNode();
}

bool CQD_STNodeMgr::IsFirstChildOfARoot(XK::CTagNode* node) const {
    if (!node) return false;
    for (int i = 0; i < GetTagCount(); ++i) {
        XK::CTagGroupNode* root = GetTag(i);
        if (root && root->GetChildCount() > 0 && root->GetChild(0) == node) return true;
    }
    return false;
}

int CQD_STNodeMgr::IndexInOwner(XK::CTagNode* node) {
    // Stays -1 unless the lookup finds a place; the conversions below refuse a negative index.
    int index = -1;
    CQD_STTreeWidget::GetNodeParentAndIndex(node, index);
    return index;
}

XK::CTagSingleNode* CQD_STNodeMgr::InsertNewLeaf(XK::CTagGroupNode* group, int index) {
    if (!group) return nullptr;
    // -1 means append. In a group of three children, index 3 goes through as it is (AddSibling
    // passes it for "after the last"), while 4 becomes -1.
    if (index > group->GetChildCount()) index = -1;
    auto* leaf = static_cast<XK::CTagSingleNode*>(group->InsertChild(XK::CTagNode::kSingle, index));
    if (leaf) leaf->SetName(std::wstring(), kNewNodeName);
    return leaf;
}

XK::CTagGroupNode* CQD_STNodeMgr::ConvertLeafToGroup(XK::CTagNode* leaf) {
    XK::CTagGroupNode* owner = leaf ? leaf->GetParent() : nullptr;
    const int index = IndexInOwner(leaf);
    if (!owner || index < 0) return nullptr;
    // Copied now, because the leaf and its name go with RemoveChild. Owner and index are read
    // before the removal for the same reason.
    const std::wstring name = leaf->GetName();
    owner->RemoveChild(index);
    auto* group = static_cast<XK::CTagGroupNode*>(owner->InsertChild(XK::CTagNode::kGroup, index));
    if (group) group->SetName(std::wstring(), name);
    return group;
}

XK::CTagSingleNode* CQD_STNodeMgr::ConvertGroupToLeaf(XK::CTagNode* group, const std::wstring& name) {
    XK::CTagGroupNode* owner = group ? group->GetParent() : nullptr;
    const int index = IndexInOwner(group);
    if (!owner || index < 0 || owner->GetKind() != XK::CTagNode::kGroup) return nullptr;
    // The name is a reference and is used after the group is gone, so it must not refer into the
    // group itself; RemoveNode passes a copy.
    owner->RemoveChild(index);
    auto* leaf = static_cast<XK::CTagSingleNode*>(owner->InsertChild(XK::CTagNode::kSingle, index));
    if (leaf) leaf->SetName(std::wstring(), name);
    return leaf;
}

// The current node decides between three cases: a leaf is first turned into a group, since only
// groups hold children; a group gets the new leaf at its end; with no current node a new custom
// tag is started.
bool CQD_STNodeMgr::AddChildNode(CQD_STTreeWidget* tree) {
    if (!tree || !m_document) return false;
    XK::CTagNode* current = tree->GetCurrentNode();
    if (current && current->GetKind() == XK::CTagNode::kSingle) {
        if (current->GetObjectRefCount() > 0) {
            const int answer = ShowMessageBox(nullptr, QObject::tr("此节点已经关联文档内容，是否删除关联内容后创建子节点？"),
                                              kIconInformation, {QObject::tr("确定"), QObject::tr("取消")},
                                              {kMessageBoxYes, kMessageBoxCancel});
            if (answer != kMessageBoxYes) return false;
            auto* leaf = static_cast<XK::CTagSingleNode*>(current);
            // Removed from the last to the first, so that the indices still to be visited do not
            // shift.
            for (int i = leaf->GetObjectRefCount() - 1; i >= 0; --i) leaf->RemoveObjectRef(i);
        }
        XK::CTagGroupNode* group = ConvertLeafToGroup(current);
        if (!group) return false;
        // The leaf behind the current item no longer exists, so the item is given the group that
        // replaced it before a child is added under it.
        tree->SetCurrentItemNode(group);
        XK::CTagSingleNode* child = InsertNewLeaf(group, -1);
        if (!child) return false;
        tree->AddChildItemForNode(child);
    } else if (current) {
        XK::CTagSingleNode* child = InsertNewLeaf(static_cast<XK::CTagGroupNode*>(current), -1);
        if (!child) return false;
        tree->AddChildItemForNode(child);
    } else {
        XK::CDocument* model = SdkDocument();
        if (!model) return false;
        XK::CCTags* tags = model->GetCustomTags();
        if (!tags) tags = model->CreateCustomTags();
        XK::CCTag* tag = tags ? tags->InsertTag(-1) : nullptr;
        if (!tag) return false;
        // Read after the insertion, so the first tag of a document gets "1" and not "0".
        const std::wstring typeId = std::to_wstring(tags->GetItemCount());
        XK::CTagGroupNode* root = tag->CreateRootNode(typeId, std::wstring(), std::wstring());
        // The tag writer leaves out an element without a name, and with it
        // the whole tree: the new root gets one.
        if (root) root->SetName(std::wstring(), kNewTreeRootName);
        XK::CTagSingleNode* child = InsertNewLeaf(root, -1);
        if (!child) return false;
        tree->AddChildItemForNode(child);
    }
    m_document->SetModified(true);
    return true;
}

bool CQD_STNodeMgr::RemoveNode(CQD_STTreeWidget* tree) {
    QStandardItem* item = tree ? tree->GetCurrentItem() : nullptr;
    XK::CTagNode* node = CQD_STTreeWidget::NodeOfItem(item);
    XK::CTagGroupNode* owner = node ? node->GetParent() : nullptr;
    if (!node || !owner || !m_document) return false;
    // Taken before RemoveItem, as the item cannot be asked for its parent afterwards.
    QStandardItem* parentItem = item->parent();
    const int index = IndexInOwner(node);
    if (index < 0) return false;

    if (IsFirstChildOfARoot(node)) {
        owner->RemoveChild(0);
        tree->RemoveItem(item, true);
    } else if (owner->GetChildCount() == 1 && !owner->IsRoot()) {
        // A nested group is losing its only child. Its name is saved here because the conversion
        // below destroys the group; parentItem, which showed the group, then has to point at the
        // new leaf. A root is kept out of this case and stays a group even without children.
        const std::wstring name = owner->GetName();
        owner->RemoveChild(index);
        tree->RemoveItem(item, false);
        m_document->RefreshPages();
        // The group without children is a leaf of its name again.
        if (XK::CTagSingleNode* leaf = ConvertGroupToLeaf(owner, name); leaf && parentItem)
            parentItem->setData(QVariant::fromValue(static_cast<void*>(leaf)), Qt::UserRole);
    } else {
        owner->RemoveChild(index);
        tree->RemoveItem(item, false);
        tree->SetCurrentItem(nullptr);
        m_document->RefreshPages();
    }
    m_document->SetModified(true);
    return true;
}
