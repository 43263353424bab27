// A drop-down menu of the ribbon: items with a text, a name, a command id,
// a trigger callback and, for checkable items, a ticked callback that sets
// the item's mark each time the menu shows. GUI thread only.
#pragma once

#include <functional>

#include <QMenu>

class CQD_RibbonMenu : public QMenu {
public:
    explicit CQD_RibbonMenu(const QString& name, QWidget* parent = nullptr);

    // The new item; its object name is name and its data the command id.
    QAction* AddItem(const QString& text, const QString& name, int id, std::function<void()> trigger,
                     std::function<bool()> ticked = {}, bool checkable = false);
    QAction* FindItem(const QString& name) const;

private:
    void UpdateTicks();

    std::vector<std::pair<QAction*, std::function<bool()>>> m_ticked;
};
