// The in-place editor of the panels' trees: a plain line edit over the
// item's edit text; a committed edit is stored in the model and announced
// with DataChanged (CQD_TreeWidget::InstallItemDelegate connects it to
// the tree's OnItemDataChanged). GUI thread only; the editor belongs to
// the view that asked for it.
#pragma once

#include <QItemDelegate>

class CQD_ItemDelegate : public QItemDelegate {
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    // After an edit was stored at the index.
    void DataChanged(const QModelIndex& index) const;
};
