#include "panels/outline/CQD_OFD_OutlinePanel.h"

#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_Document.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/COutline.h"
#include "panels/CQD_PanelActionsMgr.h"

namespace {

constexpr int kOfdDocument = 2;
// Permission bit that allows editing the document.
constexpr uint32_t kEditPermission = 0x08;

QIcon EntryIcon() { return QIcon(QStringLiteral(":/res/item.png")); }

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

void CQD_OFD_OutLineTreeWidget::ClearTree() { RemoveItem(nullptr); }

void CQD_OFD_OutLineTreeWidget::ReloadTree() {
    ClearTree();
    if (XK::CDocument* document = m_panel->SdkDocument()) FillTree(document->GetOutlines(), nullptr);
    SetCurrentItem(nullptr);
}

QStandardItem* CQD_OFD_OutLineTreeWidget::FindItemOfEntry(XK::COutline* entry) const {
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
    XK::COutline* entry = GetEntryOfItem(item);
    const int index = IndexInParent(entry);
    if (index < 0 || !entry->GetParent()->RemoveChild(index)) return false;
    RemoveItem(item);
    return true;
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

CQD_OFD_OutlinePanelWidget::CQD_OFD_OutlinePanelWidget(CQD_App* app, IQD_PanelProxy* proxy, QWidget* parent)
    : CQD_PanelWidgetBase(app, proxy, parent) {}

XK::CDocument* CQD_OFD_OutlinePanelWidget::SdkDocument() const {
    auto* document = dynamic_cast<IQD_OFD_Document*>(m_document);
    return document ? document->GetSdkDocument() : nullptr;
}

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
    if (m_document && m_document->GetDocType() == kOfdDocument) m_tree->ReloadTree();
    UpdateActionStates();
    show();
}

void CQD_OFD_OutlinePanelWidget::UpdatePanel(IQD_Base_Document* document) {
    GetProxy()->SetDocument(document);
    if (!m_tree || !document || document->GetDocType() != kOfdDocument) return;
    m_document = document;
    m_tree->ReloadTree();
    UpdateActionStates();
    if (isVisible()) update();
}

void CQD_OFD_OutlinePanelWidget::CreatePanelActions(IQD_Base_Document* document) {
    m_actions = new CQD_PanelActionsMgr(this, this, true);
    m_canEdit = document && document->HasPermission(kEditPermission);
    if (m_canEdit) {
        m_tree->setEditTriggers(QAbstractItemView::DoubleClicked);
        m_tree->InstallItemDelegate();
        m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/Remove.png")), kOutlineDelete, tr("删除此大纲节点"));
        m_actions->AddMenuAction(tr("删除此大纲节点"), kOutlineDelete);
        m_actions->AddMenuAction(tr("重命名"), kOutlineRename);
        m_actions->AddMenuAction(QString(), -1);
        m_actions->AddMenuAction(tr("跳至大纲位置"), kOutlineGoTo);
    }
    m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/expand.png")), kOutlineExpand, tr("展开当前大纲"));
    m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/collapse.png")), kOutlineCollapseAll, tr("收起所有大纲"));
}

void CQD_OFD_OutlinePanelWidget::OnPanelAction(int actionId) {
    if (!m_tree) return;
    QStandardItem* current = m_tree->GetCurrentItem();
    switch (actionId) {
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
        case kOutlineRename:
            if (m_canEdit && current) m_tree->edit(current->index());
            break;
        default: break;
    }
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
