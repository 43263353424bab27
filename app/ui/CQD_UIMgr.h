// The main window's UI manager: the ribbon bar and its backstage view made
// from the UI description, ribbon menus, the description's context menus
// (the default one among them) and progress windows. The status bar and
// panel managers belong to the main window and are null here until it
// hands them over.
//
// The ribbon is built when it is first asked for (the main window asks as
// it is first shown), so that a run that never shows the window never
// builds its pages, items, actions and icons.
//
// GUI thread only. The manager lives as long as the main window; the
// ribbon bar is a child of the main window.
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPoint>
#include <QPointer>

#include "app/IQD_UIMgr.h"

class CQD_BuiltMenu;
class CQD_ContextMenu;
class CQD_UI_Engine;
class IQD_App;
class QAction;
class QMenu;

class CQD_UIMgr : public QObject, public IQD_UIMgr {
public:
    // How a shown menu picks its action: by default QMenu::exec at the
    // point (tests script the choice).
    using MenuChooser = std::function<QAction*(QMenu* menu, const QPoint& globalPos)>;

    CQD_UIMgr(IQD_App* app, QWidget* mainWindow);
    ~CQD_UIMgr() override;

    // Reads the description; the ribbon is built from it into the main
    // window's bar on the first GetRibbonBar, its shortcuts becoming the
    // main window's actions, and built is then called with the bar.
    void Build(const QString& descriptionPath = QStringLiteral(":/res/ui_data_reader.xml"));
    void SetRibbonBuilt(std::function<void(CQD_RibbonBar*)> built) { m_ribbonBuilt = std::move(built); }
    // The bar if it has been built, never building it.
    CQD_RibbonBar* BuiltRibbonBar() const;
    CQD_UI_Engine* GetEngine() const { return m_engine; }
    void SetMenuChooser(MenuChooser chooser) { m_chooser = std::move(chooser); }
    void SetPanelMgr(IQD_PanelMgr* panels) { m_panelMgr = panels; }
    void SetStatusBar(QWidget* statusBar, IQD_StatusBarMgr* manager);

    CQD_RibbonBar* GetRibbonBar() override;
    QLineEdit* GetItemLineEdit(const QString& itemName) override;
    CQD_RibbonMenu* CreateRibbonMenu(const QString& name, QWidget* parent) override;
    QWidget* GetActiveStatusBar() override { return m_statusBar; }
    IQD_StatusBarMgr* GetStatusBarMgr() override { return m_statusBarMgr; }
    IQD_PanelMgr* GetPanelMgr() override { return m_panelMgr; }
    IQD_ContextMenu* GetDefaultContextMenu() override;
    IQD_UIProgress* CreateProgress(const QString& text, QWidget* parent, bool cancelButton) override;
    void CloseProgress(IQD_UIProgress* progress) override;
    int ShowContextMenu(const QString& name, QWidget* widget, int x, int y) override;
    IQD_RibbonBackstageView* GetBackstageView() override;
    bool ShowCommandPage(const QString& instance, int id) override;
    void HideCommandPage(const QString& instance, int id) override;

    // Shows a built menu at the widget point through the chooser; the
    // chosen action, dispatched, or null.
    QAction* Run(CQD_BuiltMenu& menu, QWidget* widget, int x, int y);

private:
    IQD_App* m_app;
    QPointer<QWidget> m_mainWindow;
    CQD_UI_Engine* m_engine;
    QPointer<CQD_RibbonBar> m_ribbonBar;
    bool m_described = false;
    bool m_building = false;
    std::function<void(CQD_RibbonBar*)> m_ribbonBuilt;
    std::unique_ptr<CQD_ContextMenu> m_defaultMenu;
    MenuChooser m_chooser;
    IQD_PanelMgr* m_panelMgr = nullptr;
    IQD_StatusBarMgr* m_statusBarMgr = nullptr;
    QPointer<QWidget> m_statusBar;
};
