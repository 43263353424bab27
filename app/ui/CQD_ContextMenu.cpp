/*
 * Builds the named menu afresh for each showing and runs it through the manager, returning null
 * when the engine builds none.
 */
#include "app/ui/CQD_ContextMenu.h"

#include <QMenu>

#include "app/ui/CQD_UIMgr.h"
#include "app/ui/CQD_UI_Engine.h"

CQD_ContextMenu::CQD_ContextMenu(CQD_UIMgr* manager, const QString& name) : m_manager(manager), m_name(name) {}

CQD_ContextMenu::~CQD_ContextMenu() = default;

QAction* CQD_ContextMenu::Show(QWidget* widget, int x, int y) {
    m_last = m_manager->GetEngine()->BuildMenu(m_name, widget);
    if (!m_last) return nullptr;
    return m_manager->Run(*m_last, widget, x, y);
}
