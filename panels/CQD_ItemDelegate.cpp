/*
 * Carries an item's text from the model into a line edit and back, then signals that the edit was
 * handed to the model.
 */
#include "panels/CQD_ItemDelegate.h"

#include <QLineEdit>

QWidget* CQD_ItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                        const QModelIndex& /*index*/) const {
    return new QLineEdit(parent);
}

void CQD_ItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(index.data(Qt::EditRole).toString());
}

void CQD_ItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || !model) return;
    // The model is written before the signal, so a receiver that looks up the index reads the
    // model after the edit.
    model->setData(index, line->text(), Qt::EditRole);
    emit DataChanged(index);
}

void CQD_ItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& /*index*/) const {
    // The editor takes the cell's whole rectangle, so it covers the text being edited.
    if (editor) editor->setGeometry(option.rect);
}
