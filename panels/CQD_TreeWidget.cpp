#include "panels/CQD_TreeWidget.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleFactory>

#include "panels/CQD_ItemDelegate.h"

CQD_TreeWidget::CQD_TreeWidget(QWidget* parent) : QTreeView(parent) {
    if (QStyle* style = QStyleFactory::create(QStringLiteral("windows"))) {
        // A widget does not own the style it is given.
        style->setParent(this);
        setStyle(style);
    }
    setStyleSheet(QStringLiteral("QTreeView{background-color:transparent;outline:none;}"
                                 "QTreeView{border-top:1px solid rgb(213,217,223)}"));
    QPalette colours = palette();
    colours.setColor(QPalette::All, QPalette::Highlight, QColor(175, 218, 202));
    colours.setColor(QPalette::All, QPalette::HighlightedText, Qt::black);
    setPalette(colours);

    m_model = new QStandardItemModel(this);
    setModel(m_model);
    header()->hide();
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);

    m_nonLeftPress = false;
    connect(this, &QTreeView::clicked, this, &CQD_TreeWidget::OnClicked);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &CQD_TreeWidget::OnCurrentItemChanged);
}

CQD_TreeWidget::~CQD_TreeWidget() {
    delete m_model;
    m_model = nullptr;
}

QStandardItem* CQD_TreeWidget::AddItem(QStandardItem* parent, const QString& text, const QVariant& data,
                                       const QIcon& icon, int row) {
    QStandardItem* under = parent ? parent : m_model->invisibleRootItem();
    auto* item = new QStandardItem(text);
    if (!data.isNull()) item->setData(data, Qt::UserRole);
    item->setIcon(icon);
    if (row < 0)
        under->appendRow(item);
    else
        under->insertRow(row, item);
    return item;
}

QStandardItem* CQD_TreeWidget::InsertItem(QStandardItem* parent, int row, const QString& text,
                                          const QVariant& data, const QIcon& icon) {
    QStandardItem* under = parent ? parent : m_model->invisibleRootItem();
    auto* item = new QStandardItem(text);
    item->setData(data, Qt::UserRole);
    item->setIcon(icon);
    under->insertRow(row, item);
    return item;
}

void CQD_TreeWidget::RemoveChildren(QStandardItem* item) {
    if (!item) return;
    for (int row = item->rowCount() - 1; row >= 0; --row) {
        RemoveChildren(item->child(row));
        item->removeRow(row);
    }
}

void CQD_TreeWidget::RemoveItem(QStandardItem* item, bool removeEmptyParent) {
    QStandardItem* root = m_model->invisibleRootItem();
    if (!item) {
        for (int row = root->rowCount() - 1; row >= 0; --row) {
            RemoveChildren(root->child(row));
            root->removeRow(row);
        }
        return;
    }
    // An item of another model (or of none) would name a row of this one.
    if (item->model() != m_model) return;
    RemoveChildren(item);
    QStandardItem* parent = item->parent();
    if (!parent) parent = root;
    parent->removeRow(item->row());
    if (removeEmptyParent && parent != root && parent->rowCount() == 0) {
        QStandardItem* grandParent = parent->parent();
        if (!grandParent) grandParent = root;
        grandParent->removeRow(parent->row());
    }
}

QStandardItem* CQD_TreeWidget::ItemFromIndex(const QModelIndex& index) const {
    if (!m_model || index.row() < 0 || index.column() < 0) return nullptr;
    return m_model->itemFromIndex(index);
}

QModelIndex CQD_TreeWidget::IndexFromItem(QStandardItem* item) const {
    return item ? item->index() : QModelIndex();
}

int CQD_TreeWidget::GetTopLevelCount() const { return m_model->rowCount(); }

QStandardItem* CQD_TreeWidget::GetTopLevelItem(int row) const { return m_model->item(row, 0); }

void CQD_TreeWidget::SetCurrentItem(QStandardItem* item) {
    if (!item) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(item->index(), QItemSelectionModel::SelectCurrent);
}

QStandardItem* CQD_TreeWidget::GetCurrentItem() const { return ItemFromIndex(currentIndex()); }

void CQD_TreeWidget::InstallItemDelegate() {
    auto* delegate = new CQD_ItemDelegate(this);
    setItemDelegate(delegate);
    connect(delegate, &CQD_ItemDelegate::DataChanged, this, &CQD_TreeWidget::OnDataChanged);
}

void CQD_TreeWidget::OnItemDataChanged(QStandardItem* /*item*/) {}

void CQD_TreeWidget::OnItemClicked(QStandardItem* /*item*/) {}

void CQD_TreeWidget::OnDataChanged(const QModelIndex& index) {
    if (!index.isValid()) return;
    if (QStandardItem* item = ItemFromIndex(index)) OnItemDataChanged(item);
}

void CQD_TreeWidget::OnClicked(const QModelIndex& index) {
    if (!index.isValid()) return;
    if (QStandardItem* item = ItemFromIndex(index)) OnItemClicked(item);
}

void CQD_TreeWidget::OnCurrentItemChanged(const QModelIndex& current, const QModelIndex& previous) {
    emit currentItemChanged(ItemFromIndex(current), ItemFromIndex(previous));
}

void CQD_TreeWidget::mousePressEvent(QMouseEvent* event) {
    window()->activateWindow();
    m_nonLeftPress = event->buttons() != Qt::LeftButton;
    QTreeView::mousePressEvent(event);
}
