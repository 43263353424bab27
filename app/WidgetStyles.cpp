/*
 * Enlarges widgets on screens above 96 dpi and gives item views and edit fields common selection
 * colours. ScaleWidgetForDpi fixes the widget's own size and then sends ScaleChildren down its
 * tree with the same factor, while ApplyItemViewStyles picks a delegate or a style sheet by widget
 * class. Nothing records that a widget was scaled, so a second call enlarges it again.
 */
#include "app/WidgetStyles.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

namespace {

// Must stay equal to the rgb(175,218,202) in the style sheets below, or delegates and style sheets
// would show different selections.
const QColor kSelected(175, 218, 202);

// Paints selected items in the shared selection colours.
class CSharedItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base fills the option first, so the two colours set after it are the ones that
        // stand.
        QStyledItemDelegate::initStyleOption(option, index);
        option->palette.setColor(QPalette::Highlight, kSelected);
        option->palette.setColor(QPalette::HighlightedText, Qt::black);
    }
};

const QString kListStyle = QStringLiteral(
    "QListWidget::item:hover{color:black;background-color:rgb(218,240,232)}"
    "                              QListWidget::item:selected{color:black;background-color:rgb(175,218,202)}");
const QString kTreeStyle = QStringLiteral(
    "QTreeView::item:hover{color:black;background-color:rgb(218,240,232)}"
    "QTreeView::item:selected{color:black;background-color:rgb(175,218,202)}");
const QString kEditStyle = QStringLiteral("selection-background-color:rgb(175,218,202);selection-color:rgb(0,0,0)");

void ScaleChildren(QWidget* widget, float scale) {
    // Direct children only, because the recursion reaches the deeper ones; otherwise a grandchild
    // would be scaled twice, by 2.25 at a scale of 1.5.
    for (QWidget* child : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect g = child->geometry();
        child->setGeometry(qRound(g.x() * scale), qRound(g.y() * scale), qRound(g.width() * scale),
                           qRound(g.height() * scale));
        ScaleChildren(child, scale);
    }
}

}  // namespace

int GetLogicalDpiX() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
}

bool IsHighDpi() { return GetLogicalDpiX() > 96; }

float GetDpiScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1.0f;
    // The smaller axis decides: 144 by 120 dpi gives 1.25.
    return static_cast<float>(std::min(screen->logicalDotsPerInchY() / 96.0, screen->logicalDotsPerInchX() / 96.0));
}

void ScaleWidgetForDpi(IQD_App* /*app*/, QWidget* widget, bool noChildren) {
    if (!widget || !IsHighDpi()) return;
    const float scale = GetDpiScale();
    QSize size(qRound(widget->width() * scale), qRound(widget->height() * scale));
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Keeps 149 pixels of the usable screen free in each direction. With 1366 x 728 usable the
        // room is 1217 x 579, so a size of 1125 x 625 becomes 1125 x 579.
        const QSize room = screen->availableGeometry().size() - QSize(149, 149);
        if (size.width() > room.width() || size.height() > room.height()) {
            size = size.boundedTo(room);
            QFont font = widget->font();
            // A font sized in pixels reports -1 points and is therefore left as it is.
            if (font.pointSizeF() > 1.0) font.setPointSizeF(font.pointSizeF() - 1.0);
            widget->setFont(font);
        }
    }
    widget->setFixedSize(size);
    if (!noChildren) ScaleChildren(widget, scale);
}

void ApplyItemViewStyles(const QList<QWidget*>& widgets) {
    for (QWidget* widget : widgets) {
        if (!widget) continue;
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // The view does not take ownership of a delegate, so the combo box is made its parent
            // and deletes it.
            combo->setItemDelegate(new CSharedItemDelegate(combo));
        } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
            table->setItemDelegate(new CSharedItemDelegate(table));
        } else if (qobject_cast<QListWidget*>(widget)) {
            widget->setStyleSheet(kListStyle);
        } else if (qobject_cast<QTreeView*>(widget)) {
            widget->setStyleSheet(kTreeStyle);
        } else if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
                   qobject_cast<QAbstractSpinBox*>(widget)) {
            // kEditStyle has no selector, so it applies to the widget itself and its children; it
            // replaces a style sheet set on the widget before.
            widget->setStyleSheet(kEditStyle);
        }
    }
}
