// The outline panel of OFD windows ("OutlinePanel", "大纲面板"): the
// document's outline as a tree; clicking an entry runs its actions through
// the window, so the view goes to the entry's destination. With the edit
// permission, entries can be renamed in place (double click or "重命名")
// deleted, and added before, after or under the current entry ("添加大纲节点",
// going to the current view); these edits mark the document modified.
//
// Tree items hold the XK::COutline entry they show under Qt::UserRole
// (valid until the next reload). The outline, its entries and their
// actions belong to the document model. GUI thread only; the panel
// container owns the widget, the widget its tree and tool strip.
#pragma once

#include <QPersistentModelIndex>

#include <vector>

#include <QString>

#include "panels/CQD_PanelProxyBase.h"
#include "panels/CQD_PanelWidgetBase.h"
#include "panels/CQD_TreeWidget.h"

class CQD_PanelActionsMgr;
class IQD_Base_Document;
class QTimer;
class QVBoxLayout;

namespace XK {
class COutline;
class CDocument;
}  // namespace XK

class CQD_OFD_OutlinePanelWidget;
struct OutlineEntriesBefore;

// The outline panel's action ids (tool strip and menu).
enum OutlinePanelAction {
    kOutlineAdd = 1001,
    kOutlineDelete = 1002,
    kOutlineExpand = 1003,
    kOutlineCollapseAll = 1004,
    kOutlineGoTo = 1005,
    kOutlineSetDestination = 1006,
    kOutlineRename = 1007,
    kOutlineAddBefore = 1008,
    kOutlineAddAfter = 1009,
    kOutlineAddChild = 1010,
};

// The trees the panel shows, in order: the document's outline, or the
// trees of the files of its split outline, in file order (edits go to the
// file that holds the entry; new top-level entries to the last file).
std::vector<XK::COutline*> OutlineRoots(XK::CDocument* document);

// An entry's title as the tree shows and edits it: without "\r" and "\n".
QString CleanOutlineTitle(const QString& title);

class CQD_OFD_OutlinePanelProxy : public CQD_PanelProxyBase {
public:
    explicit CQD_OFD_OutlinePanelProxy(IQD_App* app) : CQD_PanelProxyBase(app, kOutlinePanel) {}
    IQD_PanelWidget* CreateWidget(QWidget* parent) override;
};

class CQD_OFD_OutLineTreeWidget : public CQD_TreeWidget {
    Q_OBJECT
public:
    explicit CQD_OFD_OutLineTreeWidget(CQD_OFD_OutlinePanelWidget* panel);

    // The entry an item shows; null for null.
    static XK::COutline* GetEntryOfItem(QStandardItem* item);
    void ClearTree();
    // The tree again from the document's outline; nothing current. Items
    // are made as they come into sight: a short outline is whole when this
    // returns (up to kEagerItems items), a longer one gets the rest of an
    // entry's children when its item is expanded or scrolled to the end,
    // kFetchChunk at a time, so that a million entries never hold the
    // window nor take its memory. Items of an entry marked Expanded are
    // expanded as they are made.
    void ReloadTree();
    // Whether some children of the item (null: the top level) have no item
    // yet.
    bool CanFetchChildren(QStandardItem* parent) const;
    // Items for the next count children of the item (null: the top level)
    // that have none; the number made.
    int FetchChildren(QStandardItem* parent, int count);
    // Whether the entry behind the item (null: the top level) has children,
    // made or not.
    bool EntryHasChildren(QStandardItem* parent) const;
    // Items for every child of the item (null: the top level).
    void FetchAllChildren(QStandardItem* parent);
    // The item that shows the entry, made (with the items before it among
    // its siblings and those of its ancestors) if it was not; null when the
    // entry is not in the document's outline.
    QStandardItem* FindItemOfEntry(XK::COutline* entry);
    // Its children made again from the entry (after the entry was read
    // again, its children are new objects).
    void ReloadChildren(QStandardItem* item);
    // Removes the item's entry (with its subtree) from its parent entry,
    // then the item. False when the entry is not found there.
    bool DeleteItem(QStandardItem* item);
    // A new entry ("未命名" for an empty title) going to the current view:
    // appended under the current entry, or at the top level (the document's
    // outline made when it has none) without one; its item becomes current.
    XK::COutline* AddChildEntry(const QString& title);
    // The same, inserted before or after the current entry among its
    // siblings; null (nothing changed) without a current entry.
    XK::COutline* AddSiblingEntry(bool after, const QString& title);

    // Runs the entry's actions, in list order, through the window.
    void OnItemClicked(QStandardItem* item) override;
    // A finished in-place edit: the text loses its line breaks and becomes
    // the entry's title unless it equals the title cleaned the same way.
    void OnItemDataChanged(QStandardItem* item) override;

protected:
    // The entry of source becomes the last child of target's entry (a copy
    // of its subtree, the original removed) and the tree is built again;
    // refused onto empty space, the entry itself or an entry under it.
    bool OnItemDropped(QStandardItem* source, QStandardItem* target) override;
    // Anything but a plain left press selects the item under the cursor and
    // opens the panel's menu there instead of reaching the view.
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Title and one CLICK Goto to the current view for a new entry.
    void SetUpNewEntry(XK::COutline* entry, const QString& title);
    // The index among the entry's children (of the top level: among the
    // roots' children one after the other) of the next child without an
    // item, and the number of children there are.
    int NextToFetch(QStandardItem* parent) const;
    void SetNextToFetch(QStandardItem* parent, int next);
    int ChildCountOf(QStandardItem* parent) const;
    XK::COutline* ChildOf(QStandardItem* parent, int index) const;
    // Items made at the first showing of the tree, depth first.
    void FetchEagerly(QStandardItem* parent, int& budget);
    // The first items of an item the user expanded.
    void OnExpanded(const QModelIndex& index);
    // Items for what has come into sight (see ReloadTree); run on the event
    // loop after every scroll, expansion, resize and reload.
    void FetchInSight();

    static constexpr int kEagerItems = 500;
    static constexpr int kFetchChunk = 100;
    static constexpr int kSightFetches = 2;

    CQD_OFD_OutlinePanelWidget* m_panel;
    // The outline's roots (a split outline has one per file), and the next
    // top-level child without an item.
    std::vector<XK::COutline*> m_roots;
    int m_topNext = 0;
    bool m_expandingFetched = false;
    QTimer* m_sightTimer = nullptr;
};

class CQD_OFD_OutlinePanelWidget : public CQD_PanelWidgetBase {
    Q_OBJECT
public:
    CQD_OFD_OutlinePanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent);

    void InitPanel(IQD_ChildFrame* frame) override;
    void StopPanel() override {}
    void UpdatePanel(IQD_Base_Document* document) override;
    void OnPanelAction(int actionId) override;

    // The item of the entry takes the entry's title.
    void RefreshEntryTitle(XK::COutline* entry);
    // The same, and the item's children are built again from the entry's.
    void RefreshEntry(XK::COutline* entry);
    // "设置目标位置": after the user agreed, the current entry's actions
    // become one Goto to the current view, recorded for undo.
    void SetDestinationToCurrentView();
    // RemapOutlineEntries for the window's document.
    void RemapEntries(const OutlineEntriesBefore& before, const std::vector<XK::COutline*>& after);
    // 1002, 1003 and 1004 are enabled with a current item in a tree that is
    // not empty.
    void UpdateActionStates();
    // The menu at the position of the tree's viewport, when there is a
    // current item and the menu has entries.
    void ShowContextMenu(const QPoint& position);
    // Marks the window's document modified.
    void SetModified();
    // Gives the entry one more action, a Goto of type XYZ to the current
    // page view's page, the left and top of its visible part (page units)
    // and the view's zoom, run on CLICK. False without a page view.
    bool AppendGoToCurrentView(XK::COutline* entry);

    IQD_ChildFrame* Frame() const { return m_frame; }
    XK::CDocument* SdkDocument() const;
    CQD_OFD_OutLineTreeWidget* Tree() const { return m_tree; }
    CQD_PanelActionsMgr* Actions() const { return m_actions; }
    bool CanEdit() const { return m_canEdit; }

private slots:
    // An entry of "添加大纲节点"'s drop-down (its data is the action id).
    void OnAddButtonMenuActionTriggered(QAction* action);

private:
    void CreatePanelActions(IQD_Base_Document* document);

    IQD_ChildFrame* m_frame = nullptr;
    IQD_Base_Document* m_document = nullptr;
    CQD_PanelActionsMgr* m_actions = nullptr;
    CQD_OFD_OutLineTreeWidget* m_tree = nullptr;
    QVBoxLayout* m_layout = nullptr;
    bool m_initialised = false;
    bool m_canEdit = false;
};
