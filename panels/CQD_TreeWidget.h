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
#pragma once

#include <QIcon>
#include <QModelIndex>
#include <QStandardItem>
#include <QString>
#include <QTreeView>
#include <QVariant>

class QStandardItemModel;

class CQD_TreeWidget : public QTreeView {
    Q_OBJECT
public:
    explicit CQD_TreeWidget(QWidget* parent = nullptr);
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

    QStandardItemModel* m_model = nullptr;
    bool m_nonLeftPress = false;
};
