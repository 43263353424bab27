/*
 * Joins the UI description, the main window and the engine that turns the one into widgets of the
 * other. Build only loads the description; the first GetRibbonBar after it creates the bar and has
 * the engine fill it, and before that the ribbon getters return null. Context menus take a
 * separate path: the engine builds one for each call, Run shows it and dispatches the choice, and
 * the menu is dropped afterwards.
 */
#include "app/ui/CQD_UIMgr.h"

#include <QMenu>

#include "app/ui/CQD_ContextMenu.h"
#include "app/ui/CQD_RibbonBackstageView.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_RibbonItem.h"
#include "app/ui/CQD_RibbonMenu.h"
#include "app/ui/CQD_UIProgress.h"
#include "app/ui/CQD_UI_Engine.h"

CQD_UIMgr::CQD_UIMgr(IQD_App* app, QWidget* mainWindow)
    : m_app(app), m_mainWindow(mainWindow), m_engine(new CQD_UI_Engine(app, this)) {
    m_defaultMenu = std::make_unique<CQD_ContextMenu>(this, QStringLiteral("Default"));
}

CQD_UIMgr::~CQD_UIMgr() = default;

void CQD_UIMgr::Build(const QString& descriptionPath) {
    m_engine->Load(descriptionPath);
    m_described = true;
}

CQD_RibbonBar* CQD_UIMgr::BuiltRibbonBar() const { return m_ribbonBar; }

CQD_RibbonBar* CQD_UIMgr::GetRibbonBar() {
    // The bar is stored before the engine fills it, so a nested call during the build gets the bar
    // being filled; m_building covers the moment before the pointer is set.
    if (!m_ribbonBar && m_described && !m_building) {
        m_building = true;
        m_ribbonBar = new CQD_RibbonBar(m_mainWindow);
        m_engine->BuildRibbon(m_ribbonBar, m_mainWindow);
        if (m_ribbonBuilt) m_ribbonBuilt(m_ribbonBar);
        m_building = false;
    }
    return m_ribbonBar;
}

void CQD_UIMgr::SetStatusBar(QWidget* statusBar, IQD_StatusBarMgr* manager) {
    m_statusBar = statusBar;
    m_statusBarMgr = manager;
}


QLineEdit* CQD_UIMgr::GetItemLineEdit(const QString& itemName) {
    CQD_RibbonBar* bar = GetRibbonBar();
    CQD_RibbonItem* item = bar ? bar->FindItem(itemName) : nullptr;
    return item ? item->GetLineEdit() : nullptr;
}

bool CQD_UIMgr::ShowCommandPage(const QString& instance, int id) {
    // The engine searches for the command's page in the bar it has built, so the ribbon must exist
    // first. HideCommandPage does not force a build: without a bar there is nothing to hide.
    GetRibbonBar();
    return m_engine->ShowCommandPage(instance, id);
}

void CQD_UIMgr::HideCommandPage(const QString& instance, int id) { m_engine->HideCommandPage(instance, id); }

CQD_RibbonMenu* CQD_UIMgr::CreateRibbonMenu(const QString& name, QWidget* parent) {
    return new CQD_RibbonMenu(name, parent);
}

IQD_ContextMenu* CQD_UIMgr::GetDefaultContextMenu() { return m_defaultMenu.get(); }

IQD_RibbonBackstageView* CQD_UIMgr::GetBackstageView() {
    CQD_RibbonBar* bar = GetRibbonBar();
    return bar ? bar->GetBackstageView() : nullptr;
}

QAction* CQD_UIMgr::Run(CQD_BuiltMenu& menu, QWidget* widget, int x, int y) {
    const QPoint global = widget ? widget->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    QAction* chosen = m_chooser ? m_chooser(menu.menu.get(), global) : menu.menu->exec(global);
    // A dismissed menu gives null. Dispatch returns the command id, so an action without a proxy
    // also ends as null.
    if (!chosen || !chosen->isEnabled()) return nullptr;
    return menu.Dispatch(chosen) ? chosen : nullptr;
}

int CQD_UIMgr::ShowContextMenu(const QString& name, QWidget* widget, int x, int y) {
    if (name.isEmpty()) return 0;
    std::unique_ptr<CQD_BuiltMenu> menu = m_engine->BuildMenu(name, widget);
    if (!menu) return 0;
    // The chosen action belongs to the menu, so its id is read while the local menu still lives.
    QAction* chosen = Run(*menu, widget, x, y);
    return chosen ? chosen->data().toInt() : 0;
}

IQD_UIProgress* CQD_UIMgr::CreateProgress(const QString& text, QWidget* parent, bool cancelButton) {
    QWidget* main = m_mainWindow;
    auto* progress = new CQD_UIProgress(parent ? parent : main, cancelButton);
    progress->SetMinimumDuration(1000);
    progress->SetText(text);
    progress->SetRange(0, 100);
    // The bar starts at 24, so this 0 counts as a change and starts the clock and the show timer
    // with the 1000 ms set above.
    progress->SetValue(0);
    // Right edge 25 pixels inside the main window's, bottom edge 33 above.
    if (QWidget* anchor = main ? main : parent) {
        // With the corner at (1000, 800) and a 360 by 70 window, the position is (615, 697).
        const QPoint corner = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height()));
        progress->move(corner.x() - 25 - progress->width(), corner.y() - 33 - progress->height());
    }
    return progress;
}

void CQD_UIMgr::CloseProgress(IQD_UIProgress* progress) {
    if (auto* window = dynamic_cast<CQD_UIProgress*>(progress)) window->Close();
}
