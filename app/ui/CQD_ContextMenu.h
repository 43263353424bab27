// A named context menu of the UI description, shown through the UI
// manager. The menu of the last showing is kept until the next one, so
// the action handed back stays valid. GUI thread only.
#pragma once

#include <memory>

#include <QString>

#include "app/ui/IQD_ContextMenu.h"

class CQD_BuiltMenu;
class CQD_UIMgr;

class CQD_ContextMenu : public IQD_ContextMenu {
public:
    CQD_ContextMenu(CQD_UIMgr* manager, const QString& name);
    ~CQD_ContextMenu() override;
    QAction* Show(QWidget* widget, int x, int y) override;

private:
    CQD_UIMgr* m_manager;
    QString m_name;
    std::unique_ptr<CQD_BuiltMenu> m_last;
};
