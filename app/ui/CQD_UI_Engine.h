// Builds the reader's user interface from its description: the ribbon
// pages, groups and items, the quick-access row, the backstage items, the
// shortcuts (actions of the host window) and, on request, the context
// menus. A ribbon page is built when it is first shown or looked into
// (CQD_RibbonTab::SetBuilder); until then its tab shows or hides by what
// its items would show, and the shortcuts of its items work already (their
// actions are made at once and taken over by the items). Every item with a command id gets a CQD_ActionProxy over its
// instance's command set and the application's; one 100 ms timer keeps
// their states current, and a group or page left without a visible item
// is hidden with it. Combo boxes and colour buttons with a command id get
// no proxy: they show the value their set answers for it when their page
// is brought forward (ShowCommandPage).
//
// Texts pass through the translation context "CQD_UI_Engine". GUI thread
// only; the engine owns its proxies and timer, the ribbon bar owns the
// widgets.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>

#include "app/ui/CQD_ActionProxy.h"
#include "app/ui/UiDescription.h"

class CQD_RibbonBar;
class CQD_RibbonItem;
class CQD_RibbonTab;
class IQD_App;
class QAction;
class QMenu;
class QWidget;

// A context menu made from the description, with the proxies of its items.
struct CQD_BuiltMenu {
    std::unique_ptr<QMenu> menu;
    std::map<QAction*, std::unique_ptr<CQD_ActionProxy>> proxies;
    // Runs the chosen action's command through its instance (menu forms);
    // its command id, 0 for none.
    int Dispatch(QAction* chosen);
};

class CQD_UI_Engine : public QObject {
public:
    explicit CQD_UI_Engine(IQD_App* app, QObject* parent = nullptr);
    ~CQD_UI_Engine() override;

    // Reads the description (see LoadUiDescription: a broken file leaves an
    // empty description and a log line).
    void Load(const QString& path);
    void SetDescription(UiDescription description);
    const UiDescription& Description() const { return m_description; }

    // Fills the bar; the shortcuts become actions of shortcutHost (the
    // bar's window when null). Starts the state timer after one update.
    void BuildRibbon(CQD_RibbonBar* bar, QWidget* shortcutHost = nullptr);
    // One state update of every proxy, then groups and pages.
    void UpdateStates();
    CQD_ActionProxyTimer* GetTimer() const { return m_timer; }
    const std::vector<std::unique_ptr<CQD_ActionProxy>>& Proxies() const { return m_proxies; }

    // See IQD_UIMgr::ShowCommandPage and HideCommandPage.
    bool ShowCommandPage(const QString& instance, int id);
    void HideCommandPage(const QString& instance, int id);

    // The named context menu with the items that are visible now, disabled
    // ones greyed; null for an unknown name or an empty menu.
    std::unique_ptr<CQD_BuiltMenu> BuildMenu(const QString& name, QWidget* parent) const;

    static QString Tr(const QString& text);

private:
    CQD_ActionProxy* MakeProxy(const UiItemDesc& desc);
    void BuildPage(CQD_RibbonTab* tab, const UiPageDesc& desc);
    // The state rules of built items, asked of the command sets for a
    // page not built yet.
    bool ItemWouldShow(const UiItemDesc& desc) const;
    bool PageWouldShow(const UiPageDesc& desc) const;
    const UiPageDesc* DescriptionOf(const CQD_RibbonTab* tab) const;
    // The action of an item with a shortcut, made before its page.
    void MakeEarlyAction(const UiItemDesc& desc);
    QAction* MakeAction(const UiItemDesc& desc, QObject* parent, CQD_ActionProxy* proxy, QWidget* shortcutWidget,
                        Qt::ShortcutContext context);
    CQD_RibbonItem* MakeItem(const UiItemDesc& desc, QWidget* parent, bool large, bool findGroup);
    void BindFontControls(CQD_RibbonItem* item);
    void FillFontNames();
    void UpdateGroups();
    void AddMenuEntries(QMenu* menu, const std::vector<UiItemDesc>& entries, CQD_BuiltMenu& built) const;
    // The ribbon page that holds the item of the command; null for none.
    // build: the page is built when it is not yet.
    CQD_RibbonTab* CommandTab(const QString& instance, int id, bool build) const;

    IQD_App* m_app;
    UiDescription m_description;
    CQD_ActionProxyTimer* m_timer;
    std::vector<std::unique_ptr<CQD_ActionProxy>> m_proxies;
    QPointer<CQD_RibbonBar> m_bar;
    QPointer<QWidget> m_shortcutHost;
    QPointer<CQD_RibbonItem> m_fontNameItem;
    // The ribbon items made with a command, in the order made.
    struct CommandItem {
        QString instance;
        int id = 0;
        QPointer<CQD_RibbonItem> item;
    };
    std::vector<CommandItem> m_commandItems;
    // The pages of the bar with their descriptions (indexes into
    // m_description.pages).
    struct PageEntry {
        CQD_RibbonTab* tab = nullptr;
        size_t index = 0;
    };
    std::vector<PageEntry> m_pages;
    struct EarlyAction {
        QAction* action = nullptr;
        CQD_ActionProxy* proxy = nullptr;
    };
    std::map<QString, EarlyAction> m_earlyActions;
    bool m_fontNamesFilled = false;
    // The line edit of the find box, which carries the find group's keys.
    QPointer<QWidget> m_findEdit;
};
