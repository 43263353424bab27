/*
 * Shows a QStandardItemModel as a headerless tree and turns the view's index-based signals into
 * item-based hooks. Clicks and committed edits arrive as indexes, are resolved by ItemFromIndex
 * and end in virtual methods that a subclass overrides. Dragging works the same way: startDrag
 * writes the current item's row path into the mime data, DropItemData resolves it again, and
 * OnItemDropped decides what the drop does. Edits reach their hook only after InstallItemDelegate,
 * and drags need EnableItemDrag.
 */
#include "panels/CQD_TreeWidget.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPixmap>
#include <QMouseEvent>
#include <QPalette>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleFactory>

#include "panels/CQD_ItemDelegate.h"

CQD_TreeWidget::CQD_TreeWidget(QWidget* parent) : CQD_TreeWidget(parent, nullptr) {}

CQD_TreeWidget::CQD_TreeWidget(QWidget* parent, QStandardItemModel* model) : QTreeView(parent) {
    // The factory returns null for a style it does not have; the tree then keeps the application's
    // style.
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

    m_model = model ? model : new QStandardItemModel(this);
    // Takes over a model passed in as well: the destructor deletes it, so a caller must not share
    // it with another tree or delete it itself.
    m_model->setParent(this);
    setModel(m_model);
    header()->hide();
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);

    m_nonLeftPress = false;
    connect(this, &QTreeView::clicked, this, &CQD_TreeWidget::OnClicked);
    // Has to follow setModel, which installs a new selection model; replacing the model later
    // would leave this connection on the old one.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &CQD_TreeWidget::OnCurrentItemChanged);
}

CQD_TreeWidget::~CQD_TreeWidget() {
    // Deleting a child takes it off its parent's list, so QObject's destructor does not delete the
    // model again.
    delete m_model;
    m_model = nullptr;
}

QStandardItem* CQD_TreeWidget::AddItem(QStandardItem* parent, const QString& text, const QVariant& data,
                                       const QIcon& icon, int row) {
    QStandardItem* under = parent ? parent : m_model->invisibleRootItem();
    auto* item = new QStandardItem(text);
    // Null data leaves the role unset, whereas InsertItem stores whatever it is given. A negative
    // row means append here, and only here.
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
    // In one removal: row by row, every row would walk the view's
    // persistent indexes (one per expanded item), which made clearing a
    // long outline quadratic.
    if (item && item->rowCount() > 0) item->removeRows(0, item->rowCount());
}

void CQD_TreeWidget::RemoveItem(QStandardItem* item, bool removeEmptyParent) {
    QStandardItem* root = m_model->invisibleRootItem();
    // A null item stands for the whole tree: every row goes, but the model stays.
    if (!item) {
        RemoveChildren(root);
        return;
    }
    // An item of another model (or of none) would name a row of this one.
    if (item->model() != m_model) return;
    RemoveChildren(item);
    QStandardItem* parent = item->parent();
    // parent() is null for a top-level item, whose rows belong to the invisible root.
    if (!parent) parent = root;
    parent->removeRow(item->row());
    // Goes up one level only: removing C from A/B/C also removes an emptied B, but A stays even if
    // that leaves it empty. The item itself is already deleted at this point, so only parent may
    // be used.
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
        // clear() drops the current index along with the selection, so GetCurrentItem then gives
        // null.
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(item->index(), QItemSelectionModel::SelectCurrent);
}

QStandardItem* CQD_TreeWidget::GetCurrentItem() const { return ItemFromIndex(currentIndex()); }

void CQD_TreeWidget::InstallItemDelegate() {
    // The view does not take ownership of a delegate; making the tree its parent does.
    auto* delegate = new CQD_ItemDelegate(this);
    setItemDelegate(delegate);
    connect(delegate, &CQD_ItemDelegate::DataChanged, this, &CQD_TreeWidget::OnDataChanged);
}

void CQD_TreeWidget::OnItemDataChanged(QStandardItem* /*item*/) {}

void CQD_TreeWidget::OnItemClicked(QStandardItem* /*item*/) {}

void CQD_TreeWidget::OnDataChanged(const QModelIndex& index) {
    if (!index.isValid()) return;
    // Reached through the delegate's signal, so changes that code makes directly in the model do
    // not call the hook.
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
    // buttons() holds all buttons that are down, so a left press while the right one is held
    // counts as non-left too. Set before the base class runs, so that anything it triggers sees
    // the value for this press.
    m_nonLeftPress = event->buttons() != Qt::LeftButton;
    QTreeView::mousePressEvent(event);
}

QString CQD_TreeWidget::RowPathOf(const QStandardItem* item) {
    QStringList rows;
    // Walks from the item up to the top level, prepending each row: the second child of the third
    // top-level item gives "2/1". A null item gives an empty path.
    for (; item; item = item->parent()) rows.prepend(QString::number(item->row()));
    return rows.join(QLatin1Char('/'));
}

QStandardItem* CQD_TreeWidget::ItemAtRowPath(const QString& path) const {
    if (path.isEmpty()) return nullptr;
    QStandardItem* item = m_model->invisibleRootItem();
    for (const QString& part : path.split(QLatin1Char('/'))) {
        bool ok = false;
        const int row = part.toInt(&ok);
        // A path holds positions, not identities, so it is valid only while the rows stay as they
        // were. The range check turns a row that no longer exists into null, but a shifted row
        // would name a different item.
        if (!ok || row < 0 || row >= item->rowCount()) return nullptr;
        item = item->child(row);
        if (!item) return nullptr;
    }
    return item;
}

void CQD_TreeWidget::EnableItemDrag() {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
}

QMimeData* CQD_TreeWidget::CreateItemDragData(const QStandardItem* item) const {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kTreeItemMimeType), RowPathOf(item).toLatin1());
    return data;
}

void CQD_TreeWidget::startDrag(Qt::DropActions /*supportedActions*/) {
    QStandardItem* current = GetCurrentItem();
    if (!current) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(CreateItemDragData(current));
    // No picture follows the cursor: the drop indicator shows the place.
    QPixmap dot(1, 1);
    dot.fill(Qt::transparent);
    drag->setPixmap(dot);
    // The result is not used: unlike the base class's startDrag, this one does not remove the
    // dragged rows after a move. Changing the tree is left to OnItemDropped.
    drag->exec(Qt::MoveAction);
}

namespace {

bool IsItemDrag(const QMimeData* data) {
    return data && data->hasFormat(QString::fromLatin1(kTreeItemMimeType));
}

bool IsOwnDrag(const QDropEvent* event, const QObject* tree) {
    return event->source() == tree && IsItemDrag(event->mimeData());
}

}  // namespace

void CQD_TreeWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (!IsOwnDrag(event, this)) {
        event->ignore();
        return;
    }
    QTreeView::dragEnterEvent(event);
    // Set after the base call, so that this decision replaces whatever the view made of the event.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CQD_TreeWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!IsOwnDrag(event, this)) {
        event->ignore();
        return;
    }
    // The view's own handling draws the drop indicator.
    QTreeView::dragMoveEvent(event);
    event->setDropAction(Qt::MoveAction);
    event->accept();
    viewport()->update();
}

void CQD_TreeWidget::dropEvent(QDropEvent* event) {
    // The base dropEvent is not called, so the dragging state must be ended here.
    setState(QAbstractItemView::NoState);
    if (DropItemData(event->mimeData(), event->position().toPoint(), event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool CQD_TreeWidget::DropItemData(const QMimeData* data, const QPoint& position, const QObject* source) {
    viewport()->update();
    // Only this tree's own drags: anything from elsewhere, even of the
    // same type, names rows of another tree.
    if (source != this || !IsItemDrag(data)) return false;
    QStandardItem* item = ItemAtRowPath(QString::fromLatin1(data->data(QString::fromLatin1(kTreeItemMimeType))));
    // Null when the drop lands below the last row, so an override of OnItemDropped must expect a
    // null target; the source is non-null.
    QStandardItem* target = ItemFromIndex(indexAt(position));
    return item && OnItemDropped(item, target);
}

// By default every drop is declined, which makes dropEvent ignore the event.
bool CQD_TreeWidget::OnItemDropped(QStandardItem* /*source*/, QStandardItem* /*target*/) { return false; }
