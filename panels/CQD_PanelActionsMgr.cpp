/*
 * Routes clicks on strip buttons and choices in a menu to one owner callback, identified by
 * integer ids. The two sides keep their ids differently: buttons in the m_buttons map, menu
 * actions in their own data. Both on_Trigger overloads end in OnPanelAction and do nothing without
 * an owner.
 */
#include "panels/CQD_PanelActionsMgr.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPalette>
#include <QSpacerItem>

#include "app/IQD_PanelProxy.h"

namespace {

QSpacerItem* NewStretch() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

}  // namespace

CQD_PanelActionsMgr::CQD_PanelActionsMgr(IQD_PanelWidget* owner, QWidget* parent, bool withStrip)
    : QWidget(parent), m_owner(owner) {
    QPalette colours = palette();
    colours.setColor(QPalette::All, QPalette::Window, QColor(240, 242, 245));
    setPalette(colours);
    // Without this a plain child widget does not paint the Window colour set above.
    setAutoFillBackground(true);

    if (withStrip) {
        setFixedHeight(25);
        m_layout = new QHBoxLayout(this);
        m_layout->setObjectName(QStringLiteral("horizontalLayout"));
        m_layout->setContentsMargins(0, 0, 0, 0);
        // Added first, so it takes up the free width and pushes later widgets to the right.
        m_layout->addSpacerItem(NewStretch());
    }

    m_menu = new QMenu(this);
    m_menu->hide();
    m_menu->setStyleSheet(
        QStringLiteral("QMenu::item:selected{color:rgb(0,0,0);background-color:rgb(218,240,232);}"));
    connect(m_menu, &QMenu::triggered, this, qOverload<QAction*>(&CQD_PanelActionsMgr::on_Trigger));
}

void CQD_PanelActionsMgr::AddButton(const QIcon& icon, int actionId, const QString& toolTip, const QString& text,
                                    Qt::ToolButtonStyle style) {
    if (!m_layout) return;
    auto* button = new QToolButton(this);
    button->setIcon(icon);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setToolButtonStyle(style);
    button->setStyleSheet(QStringLiteral("QToolButton{border:none}"));
    m_layout->addWidget(button);
    // Overwrites an earlier mapping of the same id, and on_Trigger looks the button up here at
    // click time.
    m_buttons[actionId] = button;
    connect(button, &QToolButton::clicked, this, qOverload<>(&CQD_PanelActionsMgr::on_Trigger));
}

void CQD_PanelActionsMgr::AddMenuAction(const QString& text, int actionId, const QString& toolTip) {
    if (actionId == -1) {
        m_menu->addSeparator();
        return;
    }
    QAction* action = m_menu->addAction(text);
    action->setToolTip(toolTip);
    // on_Trigger and SetActionEnabled read the id back from this data.
    action->setData(actionId);
}

void CQD_PanelActionsMgr::AddStretch() {
    if (m_layout) m_layout->addSpacerItem(NewStretch());
}

void CQD_PanelActionsMgr::AddWidget(QWidget* widget) {
    if (m_layout && widget) m_layout->addWidget(widget);
}

// Null lets a caller tell an empty menu from one worth popping up.
QMenu* CQD_PanelActionsMgr::GetMenu() const { return m_menu->actions().isEmpty() ? nullptr : m_menu; }

void CQD_PanelActionsMgr::SetActionEnabled(int actionId, bool enabled) {
    if (QWidget* button = GetButton(actionId)) button->setEnabled(enabled);
    const QVariant id(actionId);
    for (QAction* action : m_menu->actions()) {
        // Only the first action with the id changes; later duplicates keep their state.
        if (!action->isSeparator() && action->data() == id) {
            action->setEnabled(enabled);
            break;
        }
    }
}

QWidget* CQD_PanelActionsMgr::GetButton(int actionId) const {
    const auto it = m_buttons.find(actionId);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CQD_PanelActionsMgr::on_Trigger() {
    // sender() is set only while a signal is being delivered, so a direct call of this slot ends
    // here.
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!button) return;
    int actionId = -1;
    // The map is keyed by id, so finding a button's id means walking its values.
    for (const auto& [id, mapped] : m_buttons) {
        if (mapped == button) {
            actionId = id;
            break;
        }
    }
    if (m_owner) m_owner->OnPanelAction(actionId);
}

void CQD_PanelActionsMgr::on_Trigger(QAction* action) {
    if (action && m_owner) m_owner->OnPanelAction(action->data().toInt());
}
