/*
 * Builds a named popup menu whose entries can carry a trigger callback and a ticked callback;
 * picking an entry runs the first, and the second is asked again each time the menu is about to
 * show.
 */
#include "app/ui/CQD_RibbonMenu.h"

CQD_RibbonMenu::CQD_RibbonMenu(const QString& name, QWidget* parent) : QMenu(parent) {
    setObjectName(name);
    connect(this, &QMenu::aboutToShow, this, [this] { UpdateTicks(); });
}

QAction* CQD_RibbonMenu::AddItem(const QString& text, const QString& name, int id, std::function<void()> trigger,
                                 std::function<bool()> ticked, bool checkable) {
    QAction* action = addAction(text);
    action->setObjectName(name);
    action->setData(id);
    action->setCheckable(checkable);
    if (trigger) connect(action, &QAction::triggered, this, [trigger = std::move(trigger)] { trigger(); });
    if (ticked) m_ticked.emplace_back(action, std::move(ticked));
    return action;
}

QAction* CQD_RibbonMenu::FindItem(const QString& name) const {
    for (QAction* action : actions())
        if (action->objectName() == name) return action;
    return nullptr;
}

void CQD_RibbonMenu::UpdateTicks() {
    for (auto& [action, ticked] : m_ticked) {
        // A mark shows only on a checkable action, so an entry with a ticked callback becomes
        // checkable here even if AddItem got checkable false.
        if (!action->isCheckable()) action->setCheckable(true);
        action->setChecked(ticked());
    }
}
