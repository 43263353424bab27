// The tree of the tree-shaped side panels: a tree view over its own
// QStandardItemModel with the panels' shared look, item operations and item
// signals. Items keep their panel data (raw pointers into the document
// model, never owned) under Qt::UserRole; panels rebuild their trees from
// the document rather than keep them in step.
//
// The tree owns its model (deleted with the tree) and the items in it;
// removing an item deletes it and its descendants. Every mouse press
// records whether anything but the left button alone was pressed, so that
// a subclass can ignore item clicks made with the right button. GUI thread
// only.
//
// Items can be dragged within the tree (EnableItemDrag): the drag carries
// the item's row path ("0/2/1": rows from the top level down) under a
// private MIME type, never an address, and a drop is taken only from this
// very tree; the subclass moves its model objects in OnItemDropped.
#pragma once

#include <QIcon>
#include <QModelIndex>
#include <QStandardItem>
#include <QString>
#include <QTreeView>
#include <QVariant>

class QMimeData;
class QStandardItemModel;

// The MIME type of the tree's own item drags.
inline constexpr const char kTreeItemMimeType[] = "application/x-kelvane-tree-item";

class CQD_TreeWidget : public QTreeView {
    Q_OBJECT
public:
    explicit CQD_TreeWidget(QWidget* parent = nullptr);
    // The same over a model of a QStandardItemModel subclass, which the
    // tree takes over (null: a plain one).
    CQD_TreeWidget(QWidget* parent, QStandardItemModel* model);
    ~CQD_TreeWidget() override;

    // A new item under parent (null: the top level), appended when row is
    // negative, else inserted at row; data is stored under Qt::UserRole
    // only when it is not null.
    QStandardItem* AddItem(QStandardItem* parent, const QString& text, const QVariant& data = QVariant(),
                           const QIcon& icon = QIcon(), int row = -1);
    // The same, always inserted at row and always storing data.
    QStandardItem* InsertItem(QStandardItem* parent, int row, const QString& text, const QVariant& data,
                              const QIcon& icon = QIcon());
    // Removes every descendant of the item, children last row first and
    // each child's own children before the child.
    void RemoveChildren(QStandardItem* item);
    // Removes the item with its descendants. With removeEmptyParent, a
    // parent left without children goes too (one level only; never the
    // top level's invisible root). Null empties the tree; an item of
    // another model is left alone.
    void RemoveItem(QStandardItem* item, bool removeEmptyParent = false);

    // Null for an invalid index or one of another model.
    QStandardItem* ItemFromIndex(const QModelIndex& index) const;
    // Invalid for null.
    QModelIndex IndexFromItem(QStandardItem* item) const;
    int GetTopLevelCount() const;
    QStandardItem* GetTopLevelItem(int row) const;
    // Null clears the current item and the selection; otherwise the item
    // becomes current and the only selected one.
    void SetCurrentItem(QStandardItem* item);
    QStandardItem* GetCurrentItem() const;
    // In-place editing through CQD_ItemDelegate; each edit reaches
    // OnItemDataChanged.
    void InstallItemDelegate();

    // The rows from the top level down to the item ("" for null).
    static QString RowPathOf(const QStandardItem* item);
    // The item at that row path; null for a path that names none.
    QStandardItem* ItemAtRowPath(const QString& path) const;
    // Dragging, dropping and the drop indicator on, in the internal-move
    // mode; the drags are the tree's own (see above).
    void EnableItemDrag();
    // The payload of a drag of the item (the caller owns it).
    QMimeData* CreateItemDragData(const QStandardItem* item) const;
    // A drop of data at a position of the viewport, dragged out of source:
    // OnItemDropped for the tree's own item drags, else nothing. True when
    // something moved. dropEvent goes through here.
    bool DropItemData(const QMimeData* data, const QPoint& position, const QObject* source);

    QStandardItemModel* Model() const { return m_model; }
    // Whether the last press was made with anything but the left button.
    bool IsNonLeftPress() const { return m_nonLeftPress; }

    // Hooks for the panels; nothing here.
    virtual void OnItemDataChanged(QStandardItem* item);
    virtual void OnItemClicked(QStandardItem* item);

signals:
    void currentItemChanged(QStandardItem* current, QStandardItem* previous);

public slots:
    void OnDataChanged(const QModelIndex& index);
    void OnClicked(const QModelIndex& index);
    void OnCurrentItemChanged(const QModelIndex& current, const QModelIndex& previous);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The current item's row path, moved only; nothing is removed when the
    // drag ends (the drop side moves the model objects).
    void startDrag(Qt::DropActions supportedActions) override;
    // Only this tree's own drags are accepted.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    // A drag of this tree dropped on an item (or on no item: target null)
    // goes to OnItemDropped; anything else is ignored.
    void dropEvent(QDropEvent* event) override;
    // The drop of source onto target (null: empty space): true when the
    // subclass moved something. Nothing here.
    virtual bool OnItemDropped(QStandardItem* source, QStandardItem* target);

    QStandardItemModel* m_model = nullptr;
    bool m_nonLeftPress = false;
};
