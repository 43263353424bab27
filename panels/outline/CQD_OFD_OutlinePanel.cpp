#include "panels/outline/CQD_OFD_OutlinePanel.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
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
    : CQD_TreeWidget(panel), m_panel(panel) {
    setObjectName(QStringLiteral("outlineTree"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line with the same icon; the view then lays out a
    // long outline without asking each item for its size.
    setUniformRowHeights(true);
    EnableItemDrag();
    m_fillTimer = new QTimer(this);
    m_fillTimer->setSingleShot(true);
    m_fillTimer->setInterval(0);
    connect(m_fillTimer, &QTimer::timeout, this, [this] { FillSlice(kFillSliceMs); });
}

XK::COutline* CQD_OFD_OutLineTreeWidget::GetEntryOfItem(QStandardItem* item) {
    return item ? static_cast<XK::COutline*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

void CQD_OFD_OutLineTreeWidget::FillTree(XK::COutline* entry, QStandardItem* parent) {
    if (!entry) return;
    for (int i = 0; i < entry->GetChildCount(); ++i) {
        XK::COutline* child = entry->GetChild(i);
        if (!child) continue;
        // Titles keep their line breaks in the model; the tree shows one line.
        QStandardItem* item = AddItem(parent, CleanOutlineTitle(TitleOf(child)),
                                      QVariant::fromValue(static_cast<void*>(child)), EntryIcon());
        FillTree(child, item);
        setExpanded(item->index(), child->IsExpanded());
    }
    SetCurrentItem(parent);
}

void CQD_OFD_OutLineTreeWidget::ClearTree() {
    m_pending.clear();
    m_fillTimer->stop();
    RemoveItem(nullptr);
}

void CQD_OFD_OutLineTreeWidget::ReloadTree() {
    ClearTree();
    // A split outline shows its files' trees one after the other: the
    // first file's frame is on top of the stack.
    const std::vector<XK::COutline*> roots = OutlineRoots(m_panel->SdkDocument());
    for (auto root = roots.rbegin(); root != roots.rend(); ++root)
        if (*root) m_pending.push_back(FillFrame{*root, QPersistentModelIndex(), true, 0, false});
    SetCurrentItem(nullptr);
    // A first short slice at once: a short outline is whole when this
    // returns, and a long one does not hold the opening of the panel.
    FillSlice(kFillSliceMs / 2);
}

void CQD_OFD_OutLineTreeWidget::FinishFill() {
    if (!m_pending.empty()) FillSlice(-1);
}

void CQD_OFD_OutLineTreeWidget::FillSlice(int budgetMs) {
    QElapsedTimer clock;
    clock.start();
    int made = 0;
    // Depth first, so that every item gets its children in order before
    // its next sibling is made; a frame whose item has gone is dropped.
    while (!m_pending.empty()) {
        if (budgetMs >= 0 && (++made & 255) == 0 && clock.elapsed() >= budgetMs) break;
        FillFrame& frame = m_pending.back();
        QStandardItem* parent = frame.top ? nullptr : m_model->itemFromIndex(frame.item);
        if ((!frame.top && !parent) || frame.next >= frame.entry->GetChildCount()) {
            m_pending.pop_back();
            continue;
        }
        XK::COutline* child = frame.entry->GetChild(frame.next++);
        const bool first = frame.next == 1;
        const bool expandParent = frame.expanded;
        if (!child) continue;
        // Titles keep their line breaks in the model; the tree shows one line.
        QStandardItem* item = AddItem(parent, CleanOutlineTitle(TitleOf(child)),
                                      QVariant::fromValue(static_cast<void*>(child)), EntryIcon());
        if (parent && first && expandParent) setExpanded(parent->index(), true);
        // frame may have moved with the push below: it is not used after.
        if (child->GetChildCount() > 0)
            m_pending.push_back(FillFrame{child, QPersistentModelIndex(item->index()), false, 0, child->IsExpanded()});
    }
    if (!m_pending.empty()) m_fillTimer->start();
}

QStandardItem* CQD_OFD_OutLineTreeWidget::FindItemOfEntry(XK::COutline* entry) {
    FinishFill();
    if (!entry) return nullptr;
    std::vector<QStandardItem*> pending{m_model->invisibleRootItem()};
    while (!pending.empty()) {
        QStandardItem* item = pending.back();
        pending.pop_back();
        for (int row = 0; row < item->rowCount(); ++row) {
            QStandardItem* child = item->child(row);
            if (GetEntryOfItem(child) == entry) return child;
            pending.push_back(child);
        }
    }
    return nullptr;
}

bool CQD_OFD_OutLineTreeWidget::DeleteItem(QStandardItem* item) {
    FinishFill();
    XK::COutline* entry = GetEntryOfItem(item);
    const int index = IndexInParent(entry);
    if (index < 0) return false;
    // Undo items that name the entry or one under it do nothing from now on.
    const OutlineEntriesBefore gone = CaptureOutlineEntries(OutlineSubtree(entry));
    if (!entry->GetParent()->RemoveChild(index)) return false;
    m_panel->RemapEntries(gone, {});
    RemoveItem(item);
    return true;
}

bool CQD_OFD_OutLineTreeWidget::OnItemDropped(QStandardItem* source, QStandardItem* target) {
    FinishFill();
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
    FinishFill();
    QStandardItem* current = GetCurrentItem();
    XK::COutline* parent = GetEntryOfItem(current);
    if (!parent) {
        XK::CDocument* document = m_panel->SdkDocument();
        if (!document) return nullptr;
        // The top level of the outline; of a split one, its last file.
        const std::vector<XK::COutline*> roots = OutlineRoots(document);
        parent = roots.empty() ? document->CreateOutlines() : roots.back();
        if (!parent) return nullptr;
        current = nullptr;
    }
    XK::COutline* entry = parent->InsertChild(-1);
    if (!entry) return nullptr;
    SetUpNewEntry(entry, title);
    QStandardItem* item = AddItem(current, CleanOutlineTitle(TitleOf(entry)),
                                  QVariant::fromValue(static_cast<void*>(entry)), EntryIcon());
    if (current) expand(current->index());
    SetCurrentItem(nullptr);
    SetCurrentItem(item);
    return entry;
}

XK::COutline* CQD_OFD_OutLineTreeWidget::AddSiblingEntry(bool after, const QString& title) {
    FinishFill();
    QStandardItem* current = GetCurrentItem();
    XK::COutline* sibling = GetEntryOfItem(current);
    const int index = IndexInParent(sibling);
    if (index < 0) return nullptr;
    XK::COutline* entry = sibling->GetParent()->InsertChild(after ? index + 1 : index);
    if (!entry) return nullptr;
    SetUpNewEntry(entry, title);
    QStandardItem* item = InsertItem(current->parent(), after ? current->row() + 1 : current->row(),
                                     CleanOutlineTitle(TitleOf(entry)),
                                     QVariant::fromValue(static_cast<void*>(entry)), EntryIcon());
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
    m_tree->RemoveChildren(item);
    m_tree->FillTree(entry, item);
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
