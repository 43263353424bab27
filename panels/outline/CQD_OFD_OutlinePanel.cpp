#include "panels/outline/CQD_OFD_OutlinePanel.h"

#include <algorithm>

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/COutline.h"
#include "ofd/document/CSplitPartDir.h"
#include "ofd/page/CPage.h"
#include "panels/CQD_PanelActionsMgr.h"
#include "panels/PanelDocument.h"
#include "panels/outline/COutLine_Undo.h"

namespace {


QIcon EntryIcon() {
    static const QIcon icon(QStringLiteral(":/res/item.png"));
    return icon;
}

QString TitleOf(const XK::COutline* entry) { return QString::fromStdWString(entry->GetTitle()); }

// The entry's index among its parent's children; -1 when it has no parent
// or is not among them.
int IndexInParent(const XK::COutline* entry) {
    const XK::COutline* parent = entry ? entry->GetParent() : nullptr;
    if (!parent) return -1;
    for (int i = 0; i < parent->GetChildCount(); ++i)
        if (parent->GetChild(i) == entry) return i;
    return -1;
}

// Whether an item can be expanded is the entry's to say, made or not. The
// view is never asked to fetch rows itself (it would make the children of
// every expanded item it lays out, in sight or not): the tree makes the
// items in sight.
class OutlineItemModel : public QStandardItemModel {
public:
    void SetTree(CQD_OFD_OutLineTreeWidget* tree) { m_tree = tree; }

    bool hasChildren(const QModelIndex& parent) const override {
        if (QStandardItemModel::hasChildren(parent)) return true;
        return m_tree && (!parent.isValid() || parent.column() == 0) &&
               m_tree->EntryHasChildren(parent.isValid() ? itemFromIndex(parent) : nullptr);
    }

private:
    CQD_OFD_OutLineTreeWidget* m_tree = nullptr;
};

// The index of the next child of an item's entry that has no item yet.
constexpr int kNextToFetchRole = Qt::UserRole + 1;

}  // namespace

std::vector<XK::COutline*> OutlineRoots(XK::CDocument* document) {
    std::vector<XK::COutline*> roots;
    if (!document) return roots;
    if (XK::COutline* root = document->GetOutlines()) {
        roots.push_back(root);
    } else if (XK::COutlinesDir* dir = document->GetOutlinesDir()) {
        for (size_t i = 0; i < dir->GetEntryCount(); ++i)
            if (XK::COutlinesDir::Entry* file = dir->GetEntry(i); file && file->element)
                roots.push_back(file->element.get());
    }
    return roots;
}

QString CleanOutlineTitle(const QString& title) {
    QString clean = title;
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));
    return clean;
}

IQD_PanelWidget* CQD_OFD_OutlinePanelProxy::CreateWidget(QWidget* parent) {
    return new CQD_OFD_OutlinePanelWidget(App(), this, parent);
}

// The tree.

CQD_OFD_OutLineTreeWidget::CQD_OFD_OutLineTreeWidget(CQD_OFD_OutlinePanelWidget* panel)
    : CQD_TreeWidget(panel, new OutlineItemModel), m_panel(panel) {
    static_cast<OutlineItemModel*>(m_model)->SetTree(this);
    setObjectName(QStringLiteral("outlineTree"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line with the same icon; the view then lays out a
    // long outline without asking each item for its size.
    setUniformRowHeights(true);
    EnableItemDrag();
    m_sightTimer = new QTimer(this);
    m_sightTimer->setSingleShot(true);
    m_sightTimer->setInterval(0);
    connect(m_sightTimer, &QTimer::timeout, this, &CQD_OFD_OutLineTreeWidget::FetchInSight);
    connect(this, &QTreeView::expanded, this, &CQD_OFD_OutLineTreeWidget::OnExpanded);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_sightTimer, qOverload<>(&QTimer::start));
}

XK::COutline* CQD_OFD_OutLineTreeWidget::GetEntryOfItem(QStandardItem* item) {
    return item ? static_cast<XK::COutline*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

int CQD_OFD_OutLineTreeWidget::NextToFetch(QStandardItem* parent) const {
    return parent ? parent->data(kNextToFetchRole).toInt() : m_topNext;
}

void CQD_OFD_OutLineTreeWidget::SetNextToFetch(QStandardItem* parent, int next) {
    if (parent)
        parent->setData(next, kNextToFetchRole);
    else
        m_topNext = next;
}

int CQD_OFD_OutLineTreeWidget::ChildCountOf(QStandardItem* parent) const {
    if (parent) {
        const XK::COutline* entry = GetEntryOfItem(parent);
        return entry ? entry->GetChildCount() : 0;
    }
    int count = 0;
    for (const XK::COutline* root : m_roots) count += root->GetChildCount();
    return count;
}

XK::COutline* CQD_OFD_OutLineTreeWidget::ChildOf(QStandardItem* parent, int index) const {
    if (parent) {
        XK::COutline* entry = GetEntryOfItem(parent);
        return entry ? entry->GetChild(index) : nullptr;
    }
    for (XK::COutline* root : m_roots) {
        if (index < root->GetChildCount()) return root->GetChild(index);
        index -= root->GetChildCount();
    }
    return nullptr;
}

bool CQD_OFD_OutLineTreeWidget::EntryHasChildren(QStandardItem* parent) const { return ChildCountOf(parent) > 0; }

bool CQD_OFD_OutLineTreeWidget::CanFetchChildren(QStandardItem* parent) const {
    return NextToFetch(parent) < ChildCountOf(parent);
}

int CQD_OFD_OutLineTreeWidget::FetchChildren(QStandardItem* parent, int count) {
    const int total = ChildCountOf(parent);
    int next = NextToFetch(parent);
    int made = 0;
    QList<QStandardItem*> row;
    std::vector<QStandardItem*> toExpand;
    QList<QStandardItem*> items;
    for (; next < total && made < count; ++next) {
        XK::COutline* child = ChildOf(parent, next);
        if (!child) continue;
        // Titles keep their line breaks in the model; the tree shows one line.
        auto* item = new QStandardItem(EntryIcon(), CleanOutlineTitle(TitleOf(child)));
        item->setData(QVariant::fromValue(static_cast<void*>(child)), Qt::UserRole);
        item->setData(0, kNextToFetchRole);
        items.append(item);
        if (child->IsExpanded() && child->GetChildCount() > 0) toExpand.push_back(item);
        ++made;
    }
    // The children's index is stored before the rows go in: the view may
    // ask for more of them as they arrive.
    SetNextToFetch(parent, next);
    if (!items.isEmpty()) {
        QStandardItem* under = parent ? parent : m_model->invisibleRootItem();
        // One insertion for the whole chunk: the view lays it out once.
        under->insertRows(under->rowCount(), items);
    }
    // Expanding asks for no items here: those in sight are asked for by
    // the view, the rest when they come into sight.
    m_expandingFetched = true;
    for (QStandardItem* item : toExpand) setExpanded(item->index(), true);
    m_expandingFetched = false;
    return made;
}

void CQD_OFD_OutLineTreeWidget::FetchAllChildren(QStandardItem* parent) {
    while (CanFetchChildren(parent)) FetchChildren(parent, kFetchChunk);
}

void CQD_OFD_OutLineTreeWidget::FetchEagerly(QStandardItem* parent, int& budget) {
    if (budget <= 0) return;
    const int first = parent ? parent->rowCount() : m_model->rowCount();
    budget -= FetchChildren(parent, std::min(budget, kFetchChunk));
    const int last = parent ? parent->rowCount() : m_model->rowCount();
    for (int row = first; row < last && budget > 0; ++row)
        FetchEagerly(parent ? parent->child(row) : m_model->item(row), budget);
    // The rest of this level once every item of it made has its children.
    if (budget > 0 && CanFetchChildren(parent)) FetchEagerly(parent, budget);
}

void CQD_OFD_OutLineTreeWidget::OnExpanded(const QModelIndex& index) {
    if (m_expandingFetched) return;
    QStandardItem* item = ItemFromIndex(index);
    if (item && item->rowCount() == 0 && CanFetchChildren(item)) FetchChildren(item, kFetchChunk);
    m_sightTimer->start();
}

void CQD_OFD_OutLineTreeWidget::resizeEvent(QResizeEvent* event) {
    CQD_TreeWidget::resizeEvent(event);
    m_sightTimer->start();
}

void CQD_OFD_OutLineTreeWidget::FetchInSight() {
    if (!isVisible()) return;
    int fetches = 0;
    const int bottom = viewport()->height();
    // Rows from the top of the viewport down: an expanded item without
    // children made gets its first ones; a row that is the last made one
    // of its parent (or of an ancestor that is the last of its own) while
    // more are to come gets the next ones, so that what follows it in the
    // outline follows it on screen.
    for (QModelIndex index = indexAt(QPoint(1, 1)); index.isValid() && fetches < kSightFetches;
         index = indexBelow(index)) {
        if (visualRect(index).top() > bottom) break;
        QStandardItem* item = ItemFromIndex(index);
        if (!item) break;
        if (isExpanded(index) && item->rowCount() == 0 && CanFetchChildren(item)) {
            FetchChildren(item, kFetchChunk);
            ++fetches;
        }
        for (QStandardItem* node = item; node; node = node->parent()) {
            QStandardItem* parent = node->parent();
            const int rows = parent ? parent->rowCount() : m_model->rowCount();
            if (node->row() != rows - 1) break;
            if (CanFetchChildren(parent)) {
                FetchChildren(parent, kFetchChunk);
                ++fetches;
                break;
            }
        }
    }
    // A pass that made many items leaves the rest to the next turn of the
    // event loop.
    if (fetches >= kSightFetches) m_sightTimer->start();
}

void CQD_OFD_OutLineTreeWidget::ClearTree() {
    RemoveItem(nullptr);
    m_topNext = 0;
}

void CQD_OFD_OutLineTreeWidget::ReloadTree() {
    ClearTree();
    // A split outline shows its files' trees one after the other.
    m_roots.clear();
    for (XK::COutline* root : OutlineRoots(m_panel->SdkDocument()))
        if (root) m_roots.push_back(root);
    SetCurrentItem(nullptr);
    int budget = kEagerItems;
    FetchEagerly(nullptr, budget);
    m_sightTimer->start();
}

void CQD_OFD_OutLineTreeWidget::ReloadChildren(QStandardItem* item) {
    if (!item) return;
    RemoveChildren(item);
    SetNextToFetch(item, 0);
    if (isExpanded(item->index())) FetchChildren(item, kFetchChunk);
    m_sightTimer->start();
}

QStandardItem* CQD_OFD_OutLineTreeWidget::FindItemOfEntry(XK::COutline* entry) {
    if (!entry) return nullptr;
    // The entry's ancestors up to one of the roots, then down again, each
    // item's children made as far as the next one on the way.
    std::vector<XK::COutline*> path;
    for (XK::COutline* up = entry; up; up = up->GetParent()) {
        if (std::find(m_roots.begin(), m_roots.end(), up) != m_roots.end()) break;
        path.push_back(up);
        if (!up->GetParent()) return nullptr;
    }
    QStandardItem* parent = nullptr;
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        QStandardItem* found = nullptr;
        for (int row = 0;; ++row) {
            const int rows = parent ? parent->rowCount() : m_model->rowCount();
            if (row == rows && (!CanFetchChildren(parent) || FetchChildren(parent, kFetchChunk) == 0)) break;
            QStandardItem* child = parent ? parent->child(row) : m_model->item(row);
            if (child && GetEntryOfItem(child) == *step) {
                found = child;
                break;
            }
        }
        if (!found) return nullptr;
        parent = found;
    }
    return parent;
}

bool CQD_OFD_OutLineTreeWidget::DeleteItem(QStandardItem* item) {
    XK::COutline* entry = GetEntryOfItem(item);
    const int index = IndexInParent(entry);
    if (index < 0) return false;
    QStandardItem* parentItem = item->parent();
    // Undo items that name the entry or one under it do nothing from now on.
    const OutlineEntriesBefore gone = CaptureOutlineEntries(OutlineSubtree(entry));
    if (!entry->GetParent()->RemoveChild(index)) return false;
    // The children still without items move up by one.
    SetNextToFetch(parentItem, NextToFetch(parentItem) - 1);
    m_panel->RemapEntries(gone, {});
    RemoveItem(item);
    return true;
}

bool CQD_OFD_OutLineTreeWidget::OnItemDropped(QStandardItem* source, QStandardItem* target) {
    XK::COutline* entry = GetEntryOfItem(source);
    XK::COutline* parent = GetEntryOfItem(target);
    // Onto empty space, the entry itself or anything under it: refused.
    if (!m_panel->CanEdit() || !entry || !parent || source == target) return false;
    for (QStandardItem* above = target->parent(); above; above = above->parent())
        if (above == source) return false;
    const int index = IndexInParent(entry);
    if (index < 0) return false;
    // The entry moves as a copy of its subtree, the last child of the
    // target; undo items follow the copies.
    const std::string snapshot = entry->ToXmlString({});
    XK::COutline* copy = parent->InsertChild(-1);
    if (!copy) return false;
    if (!copy->FromXmlString(snapshot)) {
        parent->RemoveChild(parent->GetChildCount() - 1);
        return false;
    }
    const OutlineEntriesBefore moved = CaptureOutlineEntries(OutlineSubtree(entry));
    entry->GetParent()->RemoveChild(index);
    m_panel->RemapEntries(moved, OutlineSubtree(copy));
    ReloadTree();
    m_panel->SetModified();
    m_panel->UpdateActionStates();
    viewport()->update();
    return true;
}

void CQD_OFD_OutLineTreeWidget::SetUpNewEntry(XK::COutline* entry, const QString& title) {
    entry->SetTitle((title.isEmpty() ? tr("未命名") : title).toStdWString());
    m_panel->AppendGoToCurrentView(entry);
}

XK::COutline* CQD_OFD_OutLineTreeWidget::AddChildEntry(const QString& title) {
    QStandardItem* current = GetCurrentItem();
    XK::COutline* parent = GetEntryOfItem(current);
    if (!parent) {
        XK::CDocument* document = m_panel->SdkDocument();
        if (!document) return nullptr;
        // The top level of the outline; of a split one, its last file.
        if (m_roots.empty())
            if (XK::COutline* made = document->CreateOutlines()) m_roots.push_back(made);
        if (m_roots.empty()) return nullptr;
        parent = m_roots.back();
        current = nullptr;
    }
    // The new entry is the last child: every child before it gets its item
    // first, then the new one is made as the others are.
    FetchAllChildren(current);
    XK::COutline* entry = parent->InsertChild(-1);
    if (!entry) return nullptr;
    SetUpNewEntry(entry, title);
    FetchAllChildren(current);
    const int rows = current ? current->rowCount() : m_model->rowCount();
    QStandardItem* item = current ? current->child(rows - 1) : m_model->item(rows - 1);
    if (current) expand(current->index());
    SetCurrentItem(nullptr);
    SetCurrentItem(item);
    return entry;
}

XK::COutline* CQD_OFD_OutLineTreeWidget::AddSiblingEntry(bool after, const QString& title) {
    QStandardItem* current = GetCurrentItem();
    XK::COutline* sibling = GetEntryOfItem(current);
    const int index = IndexInParent(sibling);
    if (index < 0) return nullptr;
    XK::COutline* entry = sibling->GetParent()->InsertChild(after ? index + 1 : index);
    if (!entry) return nullptr;
    SetUpNewEntry(entry, title);
    // The new entry sits among children that have items; those without
    // move down by one.
    QStandardItem* parentItem = current->parent();
    SetNextToFetch(parentItem, NextToFetch(parentItem) + 1);
    QStandardItem* item = InsertItem(parentItem, after ? current->row() + 1 : current->row(),
                                     CleanOutlineTitle(TitleOf(entry)),
                                     QVariant::fromValue(static_cast<void*>(entry)), EntryIcon());
    item->setData(0, kNextToFetchRole);
    SetCurrentItem(nullptr);
    SetCurrentItem(item);
    return entry;
}

void CQD_OFD_OutLineTreeWidget::OnItemClicked(QStandardItem* item) {
    m_panel->UpdateActionStates();
    XK::COutline* entry = GetEntryOfItem(item);
    XK::CActions* actions = entry ? entry->GetActions() : nullptr;
    IQD_ChildFrame* frame = m_panel->Frame();
    if (!actions || !frame) return;
    // Every action of the entry, whatever its event: choosing the entry is
    // what triggers them. Links, attachments and media are the window's to
    // ask about.
    for (int i = 0; i < actions->GetCount(); ++i) {
        if (XK::CAction* action = actions->GetAction(i)) frame->GoToAction(action);
    }
}

void CQD_OFD_OutLineTreeWidget::OnItemDataChanged(QStandardItem* item) {
    if (!item) item = GetCurrentItem();
    XK::COutline* entry = GetEntryOfItem(item);
    if (!entry) return;
    const QString clean = CleanOutlineTitle(item->text());
    if (item->text() != clean) item->setText(clean);
    // A stored title with a trailing line break is unchanged by an edit
    // that leaves the visible text alone.
    if (clean == CleanOutlineTitle(TitleOf(entry))) return;
    entry->SetTitle(clean.toStdWString());
    m_panel->SetModified();
}

void CQD_OFD_OutLineTreeWidget::mousePressEvent(QMouseEvent* event) {
    window()->activateWindow();
    if (event->buttons() == Qt::LeftButton) {
        CQD_TreeWidget::mousePressEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    SetCurrentItem(ItemFromIndex(index));
    m_panel->ShowContextMenu(event->position().toPoint());
}

// The page widget.

CQD_OFD_OutlinePanelWidget::CQD_OFD_OutlinePanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent)
    : CQD_PanelWidgetBase(app, proxy, parent) {}

XK::CDocument* CQD_OFD_OutlinePanelWidget::SdkDocument() const { return PanelSdkDocument(m_document); }

void CQD_OFD_OutlinePanelWidget::InitPanel(IQD_ChildFrame* frame) {
    if (m_initialised) return;
    m_frame = frame;
    m_document = frame ? frame->GetDocument() : nullptr;
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("vBoxLayout"));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new CQD_OFD_OutLineTreeWidget(this);
    CreatePanelActions(m_document);
    m_layout->addWidget(m_actions);
    m_layout->addWidget(m_tree);
    GetProxy()->SetDocument(m_document);
    m_initialised = true;
    if (m_document && m_document->GetDocType() == kPanelOfdDocument) m_tree->ReloadTree();
    UpdateActionStates();
    show();
}

void CQD_OFD_OutlinePanelWidget::UpdatePanel(IQD_Base_Document* document) {
    GetProxy()->SetDocument(document);
    if (!m_tree || !document || document->GetDocType() != kPanelOfdDocument) return;
    m_document = document;
    m_tree->ReloadTree();
    UpdateActionStates();
    if (isVisible()) update();
}

void CQD_OFD_OutlinePanelWidget::CreatePanelActions(IQD_Base_Document* document) {
    m_actions = new CQD_PanelActionsMgr(this, this, true);
    m_canEdit = document && document->HasPermission(kPanelEditPermission);
    if (m_canEdit) {
        m_tree->setEditTriggers(QAbstractItemView::DoubleClicked);
        m_tree->InstallItemDelegate();
        m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/Add.png")), kOutlineAdd, tr("添加大纲节点"));
        m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/Remove.png")), kOutlineDelete, tr("删除此大纲节点"));
        const std::pair<int, QString> adds[] = {{kOutlineAddBefore, tr("前方新增同级节点")},
                                                {kOutlineAddAfter, tr("后方新增同级节点")},
                                                {kOutlineAddChild, tr("新增子节点")}};
        for (const auto& [id, text] : adds) m_actions->AddMenuAction(text, id);
        m_actions->AddMenuAction(tr("删除此大纲节点"), kOutlineDelete);
        m_actions->AddMenuAction(tr("重命名"), kOutlineRename);
        m_actions->AddMenuAction(QString(), -1);
        m_actions->AddMenuAction(tr("设置目标位置"), kOutlineSetDestination);
        m_actions->AddMenuAction(tr("跳至大纲位置"), kOutlineGoTo);
    }
    if (auto* add = qobject_cast<QToolButton*>(m_actions->GetButton(kOutlineAdd))) {
        add->setStyleSheet(QStringLiteral("QToolButton{border:none;width:16px;height:16px}"
                                          "QToolButton::menu-indicator { image: None; }"));
        auto* menu = new QMenu(add);
        for (QAction* entry : m_actions->GetMenu()->actions()) {
            const int id = entry->data().toInt();
            if (id != kOutlineAddBefore && id != kOutlineAddAfter && id != kOutlineAddChild) continue;
            menu->addAction(entry->text())->setData(id);
        }
        add->setMenu(menu);
        connect(menu, &QMenu::triggered, this, &CQD_OFD_OutlinePanelWidget::OnAddButtonMenuActionTriggered);
    }
    m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/expand.png")), kOutlineExpand, tr("展开当前大纲"));
    m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/collapse.png")), kOutlineCollapseAll, tr("收起所有大纲"));
}

void CQD_OFD_OutlinePanelWidget::OnPanelAction(int actionId) {
    if (!m_tree) return;
    QStandardItem* current = m_tree->GetCurrentItem();
    switch (actionId) {
        case kOutlineAdd:
            if (!m_canEdit) break;
            if (current) {
                if (auto* add = qobject_cast<QToolButton*>(m_actions->GetButton(kOutlineAdd))) add->showMenu();
            } else if (m_tree->GetTopLevelCount() == 0) {
                if (m_tree->AddChildEntry(QString())) SetModified();
            } else {
                ShowMessageBox(this, tr("请选择插入节点位置"), kIconInformation);
            }
            UpdateActionStates();
            break;
        case kOutlineAddBefore:
        case kOutlineAddAfter:
            if (m_canEdit && m_tree->AddSiblingEntry(actionId == kOutlineAddAfter, QString())) SetModified();
            UpdateActionStates();
            break;
        case kOutlineAddChild:
            if (m_canEdit && m_tree->AddChildEntry(QString())) SetModified();
            UpdateActionStates();
            break;
        case kOutlineDelete:
            if (m_canEdit && current && m_tree->DeleteItem(current)) SetModified();
            UpdateActionStates();
            break;
        case kOutlineExpand:
            if (current) m_tree->expand(current->index());
            break;
        case kOutlineCollapseAll: m_tree->collapseAll(); break;
        case kOutlineGoTo:
            if (current) m_tree->OnItemClicked(current);
            break;
        case kOutlineSetDestination:
            if (m_canEdit && current) SetDestinationToCurrentView();
            break;
        case kOutlineRename:
            if (m_canEdit && current) m_tree->edit(current->index());
            break;
        default: break;
    }
}

void CQD_OFD_OutlinePanelWidget::OnAddButtonMenuActionTriggered(QAction* action) {
    const int id = action ? action->data().toInt() : 0;
    if (id == kOutlineAddBefore || id == kOutlineAddAfter || id == kOutlineAddChild) OnPanelAction(id);
}

bool CQD_OFD_OutlinePanelWidget::AppendGoToCurrentView(XK::COutline* entry) {
    XK::CDest dest;
    if (!entry || !CurrentViewDest(m_document, dest)) return false;
    XK::CActions* actions = entry->GetActions();
    if (!actions) actions = entry->CreateActions();
    auto* go = actions ? static_cast<XK::CActionGoto*>(actions->InsertAction(XK::kActionGoto, -1)) : nullptr;
    if (!go) return false;
    *go->GetDest() = dest;
    go->SetEvent(XK::kEventClick);
    return true;
}

void CQD_OFD_OutlinePanelWidget::SetDestinationToCurrentView() {
    XK::COutline* entry = m_tree ? CQD_OFD_OutLineTreeWidget::GetEntryOfItem(m_tree->GetCurrentItem()) : nullptr;
    if (!entry) return;
    const int answer = ShowMessageBox(this, tr("确定要将所选大纲的目标位置设置到当前位置吗？"), kIconInformation,
                                      {tr("是"), tr("否")}, {kMessageBoxYes, kMessageBoxCancel});
    if (answer != kMessageBoxYes) return;
    std::string before = entry->ToXmlString({});
    XK::CActions* actions = entry->GetActions();
    if (!actions) actions = entry->CreateActions();
    if (!actions) return;
    while (actions->GetCount() > 0) actions->RemoveAction(0);
    if (!AppendGoToCurrentView(entry)) return;
    auto* item = new COutLine_Undo(App(), m_document, entry, std::move(before), entry->ToXmlString({}));
    if (IUndoMgr* undo = App() ? App()->GetUndoMgr() : nullptr)
        undo->Push(m_document, item);
    else
        item->Release();
    SetModified();
}

void CQD_OFD_OutlinePanelWidget::RemapEntries(const OutlineEntriesBefore& before,
                                              const std::vector<XK::COutline*>& after) {
    RemapOutlineEntries(App(), m_document, before, after);
}

void CQD_OFD_OutlinePanelWidget::RefreshEntry(XK::COutline* entry) {
    QStandardItem* item = m_tree ? m_tree->FindItemOfEntry(entry) : nullptr;
    if (!item) return;
    item->setText(CleanOutlineTitle(TitleOf(entry)));
    // The entry's children are new objects after it was read again.
    m_tree->ReloadChildren(item);
}

void CQD_OFD_OutlinePanelWidget::RefreshEntryTitle(XK::COutline* entry) {
    if (QStandardItem* item = m_tree ? m_tree->FindItemOfEntry(entry) : nullptr)
        item->setText(CleanOutlineTitle(TitleOf(entry)));
}

void CQD_OFD_OutlinePanelWidget::UpdateActionStates() {
    if (!m_tree || !m_actions) return;
    const bool enabled = m_tree->GetTopLevelCount() > 0 && m_tree->GetCurrentItem();
    for (int id : {static_cast<int>(kOutlineDelete), static_cast<int>(kOutlineExpand),
                   static_cast<int>(kOutlineCollapseAll)})
        m_actions->SetActionEnabled(id, enabled);
}

void CQD_OFD_OutlinePanelWidget::ShowContextMenu(const QPoint& position) {
    QMenu* menu = m_actions ? m_actions->GetMenu() : nullptr;
    if (!menu || !m_tree || !m_tree->currentIndex().isValid()) return;
    UpdateActionStates();
    menu->popup(m_tree->viewport()->mapToGlobal(position));
}

void CQD_OFD_OutlinePanelWidget::SetModified() {
    if (m_document) m_document->SetModified(true);
}
