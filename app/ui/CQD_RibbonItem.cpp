#include "app/ui/CQD_RibbonItem.h"

#include <algorithm>

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "app/ui/CQD_RibbonMenu.h"
#include "app/ui/UiDescription.h"

namespace {

// A ribbon button whose label under the icon always shows whole: the style
// keeps margins inside the button that QToolButton's size hint leaves out,
// and cuts the middle out of a label that does not fit ("文…择"). Its hint
// and its least width are widened by them and by the menu arrow drawn
// beside the label, so a crowded ribbon narrows its other parts (the find
// box, the groups' spacing) rather than the large buttons' labels.
class RibbonButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override { return Widened(QToolButton::sizeHint()); }
    QSize minimumSizeHint() const override { return Widened(QToolButton::minimumSizeHint()); }

private:
    static constexpr int kLabelRoom = 6;  // the frame and padding of the ribbon's style sheet, both sides
    static constexpr int kArrowRoom = 8;
    static constexpr int kLeastLargeWidth = 46;

    QSize Widened(QSize size) const {
        if (toolButtonStyle() != Qt::ToolButtonTextUnderIcon) return size;
        size.setWidth(std::max(size.width(), kLeastLargeWidth));
        if (text().isEmpty()) return size;
        int need = fontMetrics().size(Qt::TextShowMnemonic, text()).width() + kLabelRoom;
        if (menu() || popupMode() == QToolButton::MenuButtonPopup) need += kArrowRoom;
        size.setWidth(std::max(size.width(), need));
        return size;
    }
};

}  // namespace

CQD_RibbonItem::CQD_RibbonItem(const QString& name, int kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    switch (kind) {
    case kUiLineEdit:
        m_lineEdit = new QLineEdit(this);
        m_lineEdit->setObjectName(name);
        m_lineEdit->setMinimumWidth(110);
        layout->addWidget(m_lineEdit);
        break;
    case kUiComboBox:
        m_comboBox = new QComboBox(this);
        m_comboBox->setObjectName(name);
        m_comboBox->setMinimumWidth(80);
        layout->addWidget(m_comboBox);
        break;
    default:
        m_button = new RibbonButton(this);
        m_button->setObjectName(name);
        m_button->setAutoRaise(true);
        layout->addWidget(m_button);
        if (kind == kUiColorButton) {
            m_color = Qt::black;
            UpdateColorIcon();
            connect(m_button, &QToolButton::clicked, this, [this] { PickColor(); });
        }
        break;
    }
    SetLarge(true);
}

void CQD_RibbonItem::SetAction(QAction* action) {
    if (!m_button || !action) return;
    m_action = action;
    m_button->setDefaultAction(action);
    // Only a change is applied: showing a widget that is not hidden would
    // polish it and lay it out now, before its page is shown.
    if (isHidden() == action->isVisible()) setVisible(action->isVisible());
    connect(action, &QAction::changed, this, [this] {
        if (m_action && isHidden() == m_action->isVisible()) setVisible(m_action->isVisible());
    });
}

void CQD_RibbonItem::SetMenu(CQD_RibbonMenu* menu, int popupMode) {
    if (!m_button) return;
    m_menu = menu;
    m_button->setMenu(menu);
    m_button->setPopupMode(popupMode == 2 ? QToolButton::InstantPopup
                                          : (popupMode == 1 ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup));
}

void CQD_RibbonItem::SetLarge(bool large) {
    m_large = large;
    if (!m_button) return;
    if (large) {
        m_button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        m_button->setIconSize(QSize(32, 32));
        // The least width follows the label (RibbonButton).
        m_button->setMinimumSize(QSize(0, 66));
    } else {
        m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_button->setIconSize(QSize(16, 16));
        m_button->setMinimumSize(QSize(0, 22));
    }
    m_button->setSizePolicy(QSizePolicy::Preferred, large ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}

void CQD_RibbonItem::SetColor(const QColor& color) {
    m_color = color;
    UpdateColorIcon();
}

void CQD_RibbonItem::ShowValue(const QVariant& value) {
    if (!value.isValid()) return;
    if (m_comboBox) {
        const QString text = value.toString();
        int index = m_comboBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0 && !m_comboBox->isEditable()) {
            m_comboBox->addItem(text);
            index = m_comboBox->count() - 1;
        }
        m_comboBox->setCurrentIndex(index);
        // An editable list shows a value it lacks in its line.
        if (index < 0 && m_comboBox->isEditable()) m_comboBox->setEditText(text);
    } else if (m_kind == kUiColorButton && value.canConvert<QColor>()) {
        SetColor(value.value<QColor>());
    }
}

void CQD_RibbonItem::Activate() {
    if (m_lineEdit) {
        m_lineEdit->setFocus(Qt::ShortcutFocusReason);
        m_lineEdit->selectAll();
    } else if (m_comboBox) {
        m_comboBox->setFocus(Qt::ShortcutFocusReason);
        m_comboBox->showPopup();
    } else if (m_button && m_button->isEnabled()) {
        if (m_menu && !m_action)
            m_button->showMenu();
        else
            m_button->click();
    }
}

void CQD_RibbonItem::PickColor() {
    const QColor color = QColorDialog::getColor(m_color.isValid() ? m_color : QColor(Qt::black), this, QString(),
                                                QColorDialog::DontUseNativeDialog);
    if (!color.isValid()) return;
    SetColor(color);
    emit colorChanged(color);
}

void CQD_RibbonItem::UpdateColorIcon() {
    if (!m_button) return;
    // The letter "A" over a bar of the current colour; an invalid colour
    // (text without a fill) leaves the bar empty.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(QRect(0, 0, 32, 24), Qt::AlignCenter, QStringLiteral("A"));
    painter.setPen(QColor(120, 120, 120));
    painter.setBrush(m_color.isValid() ? QBrush(m_color) : QBrush(Qt::NoBrush));
    painter.drawRect(QRect(4, 25, 24, 5));
    painter.end();
    m_button->setIcon(QIcon(pixmap));
}
