// The outline panel of OFD windows ("OutlinePanel", "大纲面板"): the
// document's outline as a tree; clicking an entry runs its actions through
// the window, so the view goes to the entry's destination. With the edit
// permission, entries can be renamed in place (double click or "重命名")
// and deleted; renaming and deleting mark the document modified.
//
// Tree items hold the XK::COutline entry they show under Qt::UserRole
// (valid until the next reload). The outline, its entries and their
// actions belong to the document model. GUI thread only; the panel
// container owns the widget, the widget its tree and tool strip.
#pragma once

#include <QString>

#include "panels/CQD_PanelProxyBase.h"
#include "panels/CQD_PanelWidgetBase.h"
#include "panels/CQD_TreeWidget.h"

class CQD_PanelActionsMgr;
class IQD_Base_Document;
class QVBoxLayout;

namespace XK {
class COutline;
class CDocument;
}  // namespace XK

class CQD_OFD_OutlinePanelWidget;

// The outline panel's action ids (tool strip and menu).
enum OutlinePanelAction {
    kOutlineDelete = 1002,
    kOutlineExpand = 1003,
    kOutlineCollapseAll = 1004,
    kOutlineGoTo = 1005,
    kOutlineRename = 1007,
};

// An entry's title as the tree shows and edits it: without "\r" and "\n".
QString CleanOutlineTitle(const QString& title);

class CQD_OFD_OutlinePanelProxy : public CQD_PanelProxyBase {
public:
    explicit CQD_OFD_OutlinePanelProxy(CQD_App* app) : CQD_PanelProxyBase(app, kOutlinePanel) {}
    IQD_PanelWidget* CreateWidget(QWidget* parent) override;
};

class CQD_OFD_OutLineTreeWidget : public CQD_TreeWidget {
    Q_OBJECT
public:
    explicit CQD_OFD_OutLineTreeWidget(CQD_OFD_OutlinePanelWidget* panel);

    // The entry an item shows; null for null.
    static XK::COutline* GetEntryOfItem(QStandardItem* item);
    // Appends an item for every child of entry under parent (null: the top
    // level), expanded as the child's Expanded flag says, with the child's
    // children under it; then parent becomes current (nothing for the top
    // level).
    void FillTree(XK::COutline* entry, QStandardItem* parent);
    void ClearTree();
    // The tree again from the document's outline; nothing current.
    void ReloadTree();
    // Null when no item shows the entry.
    QStandardItem* FindItemOfEntry(XK::COutline* entry) const;
    // Removes the item's entry (with its subtree) from its parent entry,
    // then the item. False when the entry is not found there.
    bool DeleteItem(QStandardItem* item);

    // Runs the entry's actions, in list order, through the window.
    void OnItemClicked(QStandardItem* item) override;
    // A finished in-place edit: the text loses its line breaks and becomes
    // the entry's title unless it equals the title cleaned the same way.
    void OnItemDataChanged(QStandardItem* item) override;

protected:
    // Anything but a plain left press selects the item under the cursor and
    // opens the panel's menu there instead of reaching the view.
    void mousePressEvent(QMouseEvent* event) override;

private:
    CQD_OFD_OutlinePanelWidget* m_panel;
};

class CQD_OFD_OutlinePanelWidget : public CQD_PanelWidgetBase {
    Q_OBJECT
public:
    CQD_OFD_OutlinePanelWidget(CQD_App* app, IQD_PanelProxy* proxy, QWidget* parent);

    void InitPanel(IQD_ChildFrame* frame) override;
    void StopPanel() override {}
    void UpdatePanel(IQD_Base_Document* document) override;
    void OnPanelAction(int actionId) override;

    // The item of the entry takes the entry's title.
    void RefreshEntryTitle(XK::COutline* entry);
    // 1002, 1003 and 1004 are enabled with a current item in a tree that is
    // not empty.
    void UpdateActionStates();
    // The menu at the position of the tree's viewport, when there is a
    // current item and the menu has entries.
    void ShowContextMenu(const QPoint& position);
    // Marks the window's document modified.
    void SetModified();

    IQD_ChildFrame* Frame() const { return m_frame; }
    XK::CDocument* SdkDocument() const;
    CQD_OFD_OutLineTreeWidget* Tree() const { return m_tree; }
    CQD_PanelActionsMgr* Actions() const { return m_actions; }
    bool CanEdit() const { return m_canEdit; }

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
