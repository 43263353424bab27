/*
 * Turns the loaded UI description into ribbon items, shortcuts and context menus, and keeps them
 * in step with the commands behind them. An item with a command gets a proxy, except combo boxes
 * and colour buttons; the proxy runs the command and reads its state, and a timer refreshes the
 * ribbon's proxies. BuildRibbon makes the tabs and the shortcut actions at once but leaves a
 * page's groups to BuildPage, so visibility and command lookups work from the description until a
 * page is built and from its widgets afterwards. Group and page visibility is derived from the
 * items, so proxies must be updated before UpdateGroups runs.
 */
#include "app/ui/CQD_UI_Engine.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "app/CQD_FontMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_FontSettingNotify.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "app/ui/CQD_ActionProxy.h"
#include "app/ui/CQD_RibbonBackstageView.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_RibbonGroup.h"
#include "app/ui/CQD_RibbonItem.h"
#include "app/ui/CQD_RibbonMenu.h"
#include "app/ui/CQD_RibbonTab.h"
#include "app/ui/UiCommandSet.h"

namespace {

// BindFontControls recognises the three font controls by these names alone; under another name in
// the description they would be made but not connected to the text tools.
const QString kFontNameItem = QStringLiteral("Ribbon_Item_Format_Font_FontName");
const QString kFontSizeItem = QStringLiteral("Ribbon_Item_Format_Font_FontSize");
const QString kTextColorItem = QStringLiteral("Ribbon_Item_Format_Font_TextColor");

// Groups of up to this many items show them large.
constexpr size_t kLargeItemLimit = 4;

// The font controls speak to the text tools only while an in-place text
// editor is open (the OFD provider's text-editing flag).
bool IsTextEditing(IQD_App* app) {
    // A missing application, manager or provider counts as not editing. A true result therefore
    // also means that app is not null, which the font handlers rely on when they go on to use it.
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    return provider && provider->IsTextEditing();
}

QIcon Icon(const QString& path) { return path.isEmpty() ? QIcon() : QIcon(path); }

// Colour buttons count as buttons here, but MakeItem and MakeEarlyAction take them out again
// because they run no command.
bool IsButtonKind(int type) { return type == kUiButton || type == kUiCheck || type == kUiMenuButton || type == kUiColorButton; }

// The find box answers Enter itself (its own command), so the Enter keys
// of its buttons are not made shortcuts.
bool IsEnterKey(const QString& shortcut) {
    const QString key = shortcut.trimmed().toUpper();
    return key == QLatin1String("ENTER") || key == QLatin1String("RETURN");
}

}  // namespace

// Runs the command of the chosen entry and returns its id. It returns 0 for null and for an action
// without a proxy, such as a separator or the title of a submenu.
int CQD_BuiltMenu::Dispatch(QAction* chosen) {
    if (!chosen) return 0;
    const auto it = proxies.find(chosen);
    if (it == proxies.end()) return 0;
    it->second->Trigger();
    return it->second->CommandId();
}

CQD_UI_Engine::CQD_UI_Engine(IQD_App* app, QObject* parent)
    : QObject(parent), m_app(app), m_timer(new CQD_ActionProxyTimer(this)) {
    // Groups show or hide by their items, so they are looked at after the tick has refreshed the
    // proxies.
    m_timer->SetAfterTick([this] { UpdateGroups(); });
}

// Members are destroyed after this body, so the ticks end while the proxies still exist.
CQD_UI_Engine::~CQD_UI_Engine() { m_timer->Stop(); }

QString CQD_UI_Engine::Tr(const QString& text) {
    // The description's text is itself the translation key, so a text without a translation comes
    // back unchanged.
    return text.isEmpty() ? text : QCoreApplication::translate("CQD_UI_Engine", text.toUtf8().constData());
}

void CQD_UI_Engine::Load(const QString& path) {
    m_description = LoadUiDescription(path);
    // Ticks with nothing to update until the ribbon is built.
    m_timer->Start();
}

void CQD_UI_Engine::SetDescription(UiDescription description) { m_description = std::move(description); }

// Returns null for command id 0, and callers must allow for that. The engine owns the proxy; as
// each one is allocated separately, the raw pointers held by the timer and by callbacks stay valid
// while the vector grows.
CQD_ActionProxy* CQD_UI_Engine::MakeProxy(const UiItemDesc& desc) {
    if (desc.cmdid == 0) return nullptr;
    m_proxies.push_back(std::make_unique<CQD_ActionProxy>(m_app, CQD_ActionProxy::TuplesFor(desc.instance, desc.cmdid)));
    CQD_ActionProxy* proxy = m_proxies.back().get();
    m_timer->Add(proxy);
    return proxy;
}

QAction* CQD_UI_Engine::MakeAction(const UiItemDesc& desc, QObject* parent, CQD_ActionProxy* proxy,
                                   QWidget* shortcutWidget, Qt::ShortcutContext context) {
    auto* action = new QAction(Icon(desc.icon), Tr(desc.title), parent);
    action->setObjectName(desc.name);
    action->setData(desc.cmdid);
    action->setToolTip(Tr(desc.tooltip.isEmpty() ? desc.title : desc.tooltip));
    action->setCheckable(desc.checkable);
    // A shortcut works only once its action has been added to a widget, so without a host widget
    // none is set.
    if (!desc.shortcut.isEmpty() && shortcutWidget) {
        action->setShortcut(QKeySequence(desc.shortcut));
        action->setShortcutContext(context);
        shortcutWidget->addAction(action);
    }
    if (proxy) {
        proxy->BindAction(action);
        connect(action, &QAction::triggered, this, [this, proxy, action] {
            proxy->Trigger();
            // The command may change the states at once (a tool chosen).
            proxy->UpdateState();
            // Qt flips a checkable action before it emits triggered. If the command did not take
            // that state, for example when it refused or was already active, the mark is put back
            // to what the command reports.
            if (action->isCheckable() && action->isChecked() != proxy->IsChecked()) action->setChecked(proxy->IsChecked());
        });
    }
    return action;
}

// Makes one ribbon item with its proxy, action, menu or edit connections, depending on its type.
// Buttons return early with their action; colour buttons, line edits and combo boxes go on to the
// second half, where the font controls are connected.
CQD_RibbonItem* CQD_UI_Engine::MakeItem(const UiItemDesc& desc, QWidget* parent, bool large, bool findGroup) {
    auto* item = new CQD_RibbonItem(desc.name, desc.type, parent);
    item->SetKeyTip(desc.keytip);
    // Recorded so that CommandTab can find the page of a command and ShowCommandPage can fill in
    // the values of that page.
    if (desc.cmdid != 0) m_commandItems.push_back({desc.instance, desc.cmdid, item});
    item->setToolTip(Tr(desc.tooltip));
    // A combo box or colour button shows its command's value (see
    // ShowCommandPage) and runs no command: it has no proxy.
    const bool valueItem = desc.type == kUiComboBox || desc.type == kUiColorButton;
    EarlyAction early;
    // An action made early for its shortcut is taken over together with its proxy, so the command
    // does not get a second action with the same keys. The entry is erased because one action can
    // serve only one item.
    if (const auto found = m_earlyActions.find(desc.name); found != m_earlyActions.end() && !findGroup) {
        early = found->second;
        m_earlyActions.erase(found);
    }
    CQD_ActionProxy* proxy = valueItem ? nullptr : (early.action ? early.proxy : MakeProxy(desc));
    const bool button = IsButtonKind(desc.type) && desc.type != kUiColorButton;
    if (button) {
        item->SetLarge(large);
        QWidget* keyHost = m_shortcutHost;
        Qt::ShortcutContext context = Qt::WindowShortcut;
        // Buttons of a find group get their keys only while the find box has the focus. The box
        // must come before them in the group, since m_findEdit is set when it is made; a button
        // made earlier gets a shortcut for the whole window.
        if (findGroup && m_findEdit) {
            keyHost = IsEnterKey(desc.shortcut) ? nullptr : m_findEdit.data();
            context = Qt::WidgetShortcut;
        }
        // Taking over an early action changes only its owner; it stays attached to the shortcut
        // host, so its keys go on working.
        QAction* action = early.action;
        if (action)
            action->setParent(item);
        else
            action = MakeAction(desc, item, proxy, keyHost, context);
        // A menu button without a command gets no action. UpdateGroups relies on that null action
        // to tell which menu buttons follow their entries.
        if (desc.type != kUiMenuButton || proxy) item->SetAction(action);
        if (desc.type == kUiMenuButton) {
            auto* menu = new CQD_RibbonMenu(desc.name, item);
            for (const UiItemDesc& child : desc.children) {
                if (child.kind == UiItemDesc::Kind::Separator) {
                    menu->addSeparator();
                    continue;
                }
                // An entry without a command has no proxy; it is still listed, but choosing it
                // does nothing.
                CQD_ActionProxy* childProxy = MakeProxy(child);
                QAction* entry = menu->AddItem(
                    Tr(child.title), child.name, child.cmdid, [childProxy] { if (childProxy) childProxy->Trigger(); },
                    childProxy ? std::function<bool()>([childProxy] {
                        // Asked as the menu opens, so the mark shows the state of that moment and
                        // not of the last tick.
                        childProxy->UpdateState();
                        return childProxy->IsChecked();
                    })
                               : std::function<bool()>(),
                    child.checkable);
                if (!child.icon.isEmpty()) entry->setIcon(Icon(child.icon));
                if (childProxy) childProxy->BindAction(entry);
            }
            item->SetMenu(menu, 2);
            if (!proxy) {
                // A menu button without a command of its own shows its
                // icon and text directly.
                item->GetToolButton()->setIcon(Icon(desc.icon));
                item->GetToolButton()->setText(Tr(desc.title));
                item->GetToolButton()->setToolTip(Tr(desc.tooltip));
            }
            // Called after SetMenu, so the command set gets a button whose menu and entries are
            // already in place.
            if (const auto set = FindCommandSet(desc.instance); set && set->buildMenu)
                set->buildMenu(m_app, desc.cmdid, item->GetToolButton());
        }
        return item;
    }
    if (desc.type == kUiColorButton) {
        item->SetLarge(large);
        item->GetToolButton()->setText(Tr(desc.title));
        item->GetToolButton()->setToolTip(Tr(desc.tooltip));
    }
    if (proxy) proxy->BindWidget(item);
    if (QLineEdit* edit = item->GetLineEdit()) {
        edit->setToolTip(Tr(desc.tooltip));
        // The handlers keep copies of the instance and the id, so they do not depend on the
        // description entry staying where it is.
        const QString instance = desc.instance;
        const int id = desc.cmdid;
        connect(edit, &QLineEdit::textChanged, this, [this, instance, id](const QString& text) {
            if (const auto set = FindCommandSet(instance); set && set->textChanged) set->textChanged(m_app, id, text);
        });
        if (proxy) connect(edit, &QLineEdit::returnPressed, this, [proxy] { proxy->Trigger(); });
    }
    BindFontControls(item);
    return item;
}

void CQD_UI_Engine::BindFontControls(CQD_RibbonItem* item) {
    const QString name = item->GetName();
    IQD_App* app = m_app;
    if (name == kFontNameItem && item->GetComboBox()) {
        m_fontNameItem = item;
        QComboBox* combo = item->GetComboBox();
        combo->setMinimumWidth(140);
        // The activated signal comes only from the user's choice, so filling the list or showing a
        // value from code does not reach the text tools.
        connect(combo, &QComboBox::activated, this, [app, combo](int) {
            if (!IsTextEditing(app)) return;
            for (IQD_FontSettingNotify* listener : app->GetFontSettingNotifies())
                listener->OnFontNameChanged(combo->currentText());
        });
    } else if (name == kFontSizeItem && item->GetComboBox()) {
        QComboBox* combo = item->GetComboBox();
        // Must come before lineEdit() is used below: a combo box that is not editable has no line
        // edit to connect to.
        combo->setEditable(true);
        combo->setMinimumWidth(64);
        for (const char* size : {"5", "5.5", "6.5", "7.5", "8", "9", "10", "10.5", "11", "12", "14", "16", "18", "20",
                                 "22", "24", "26", "28", "36", "42", "48", "72"})
            combo->addItem(QLatin1String(size));
        // The size is taken once the box has lost the focus (or Enter).
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [app, combo] {
            if (!IsTextEditing(app)) return;
            bool ok = false;
            // The number is read with a decimal point whatever the system locale: "10.5" gives
            // 10.5, while "10,5" or "abc" fails and is dropped without telling the listeners.
            const float size = combo->currentText().toFloat(&ok);
            if (!ok) return;
            for (IQD_FontSettingNotify* listener : app->GetFontSettingNotifies()) listener->OnFontSizeChanged(size);
        });
    } else if (name == kTextColorItem && item->GetKind() == kUiColorButton) {
        connect(item, &CQD_RibbonItem::colorChanged, this, [app](const QColor& color) {
            if (!IsTextEditing(app)) return;
            for (IQD_FontSettingNotify* listener : app->GetFontSettingNotifies()) listener->OnFontColorChanged(color);
        });
    }
}

void CQD_UI_Engine::FillFontNames() {
    // The flag is set only when the combo box and the font manager are both there, so a call that
    // comes too early can be repeated later.
    if (m_fontNamesFilled || !m_fontNameItem || !m_app || !m_app->GetFontMgr()) return;
    m_fontNamesFilled = true;
    QComboBox* combo = m_fontNameItem->GetComboBox();
    const QString current = combo->currentText();
    for (const QString& family : m_app->GetFontMgr()->GetFontNames())
        if (combo->findText(family, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) combo->addItem(family);
    // Qt selects the first entry added to an empty list, which would show a font nobody chose.
    // Looking up the earlier text restores it, or gives -1 and so no selection if there was none.
    combo->setCurrentIndex(combo->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Fills the bar in order: quick access items, backstage entries, then a tab with a builder for
// each described page. Items in the pages are not made here, apart from the actions that carry
// shortcuts; only the current page is built at the end.
void CQD_UI_Engine::BuildRibbon(CQD_RibbonBar* bar, QWidget* shortcutHost) {
    if (!bar) return;
    m_bar = bar;
    m_shortcutHost = shortcutHost ? shortcutHost : bar->window();
    bar->SetBackstageTitle(Tr(m_description.backstageTitle), m_description.backstageKeytip);

    for (const UiItemDesc& desc : m_description.quickAccess) {
        CQD_RibbonItem* item = MakeItem(desc, bar, false, false);
        bar->AddQuickAccessItem(item);
        if (QToolButton* button = item->GetToolButton()) button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }

    CQD_RibbonBackstageView* backstage = bar->GetBackstageView();
    for (const UiItemDesc& desc : m_description.backstage) {
        CQD_ActionProxy* proxy = MakeProxy(desc);
        // A backstage entry without a command is added with a null action.
        QAction* action = proxy ? MakeAction(desc, backstage, proxy, m_shortcutHost, Qt::WindowShortcut) : nullptr;
        backstage->AddItem(desc.name, Tr(desc.title), Tr(desc.tooltip), desc.icon, action);
    }

    m_pages.clear();
    for (size_t index = 0; index < m_description.pages.size(); ++index) {
        const UiPageDesc& pageDesc = m_description.pages[index];
        QStringList itemNames;
        for (const UiGroupDesc& groupDesc : pageDesc.groups)
            for (const UiItemDesc& desc : groupDesc.items) {
                itemNames.append(desc.name);
                // The keys of a page must work before the page is first opened. Find groups are
                // left out because their keys belong to the find box, which does not exist yet.
                if (groupDesc.type != kUiFindGroup) MakeEarlyAction(desc);
            }
        CQD_RibbonTab* tab = bar->AddTab(pageDesc.name, Tr(pageDesc.title));
        tab->SetKeyTip(pageDesc.keytip);
        m_pages.push_back({tab, index});
        // The builder keeps the page's index and reads the description when it runs, so the
        // described pages must keep their order until the last one is built.
        tab->SetBuilder([this, index](CQD_RibbonTab* built) { BuildPage(built, m_description.pages[index]); },
                        std::move(itemNames));
        // Only records that the page is not wanted; the widget itself is shown and hidden through
        // ShowPage.
        if (!pageDesc.visible) tab->GetWidget()->setVisible(false);
    }
    m_findEdit = nullptr;
    connect(bar, &CQD_RibbonBar::currentTabChanged, this, [this](const QString& name) {
        // While text is edited, every page switch tells the text tools the
        // font name shown again.
        if (m_fontNameItem && IsTextEditing(m_app)) {
            const QString font = m_fontNameItem->GetComboBox()->currentText();
            for (IQD_FontSettingNotify* listener : m_app->GetFontSettingNotifies()) listener->OnFontNameChanged(font);
        }
        if (!m_fontNameItem || m_fontNamesFilled) return;
        const CQD_RibbonTab* tab = m_bar ? m_bar->FindTab(name) : nullptr;
        // The font list is filled when the page holding the combo box is first switched to, so a
        // session that never opens that page does not load the names.
        if (tab && m_fontNameItem->parentWidget() && tab->GetWidget()->isAncestorOf(m_fontNameItem)) FillFontNames();
    });
    // Decides from the commands which tabs are hidden before a current page is chosen below.
    UpdateStates();
    if (!bar->GetCurrentTab() && !bar->Tabs().empty()) bar->SetCurrentTab(bar->Tabs().front()->GetName());
    // The page on screen is there before the first frame; the others wait
    // until they are shown.
    if (CQD_RibbonTab* current = bar->GetCurrentTab()) current->Build();
}

void CQD_UI_Engine::MakeEarlyAction(const UiItemDesc& desc) {
    const bool button = IsButtonKind(desc.type) && desc.type != kUiColorButton;
    // Early actions are kept by item name, so the first item of a name gets the action and a later
    // one of the same name is passed over.
    if (!button || desc.shortcut.isEmpty() || !m_shortcutHost || m_earlyActions.count(desc.name)) return;
    CQD_ActionProxy* proxy = MakeProxy(desc);
    QAction* action = MakeAction(desc, m_shortcutHost, proxy, m_shortcutHost, Qt::WindowShortcut);
    m_earlyActions[desc.name] = {action, proxy};
}

// Makes the groups and items of one page, called by the tab's builder on first need.
void CQD_UI_Engine::BuildPage(CQD_RibbonTab* tab, const UiPageDesc& pageDesc) {
    for (const UiGroupDesc& groupDesc : pageDesc.groups) {
        CQD_RibbonGroup* group = tab->AddGroup(groupDesc.name, Tr(groupDesc.title));
        const bool findGroup = groupDesc.type == kUiFindGroup;
        // Four items are shown large, five small; find groups are small whatever their size.
        const bool large = !findGroup && groupDesc.items.size() <= kLargeItemLimit;
        // Cleared for each group, so the keys of one group's buttons are not tied to the edit box
        // of another.
        m_findEdit = nullptr;
        for (const UiItemDesc& desc : groupDesc.items) {
            CQD_RibbonItem* item = MakeItem(desc, group->ItemParent(), large, findGroup);
            // The first line edit of a find group becomes the find box; further ones leave it in
            // place.
            if (findGroup && item->GetLineEdit() && !m_findEdit) m_findEdit = item->GetLineEdit();
            if (!desc.visible) item->setVisible(false);
            group->AddItem(item);
        }
        if (!groupDesc.visible) group->setVisible(false);
    }
    m_findEdit = nullptr;
    // The new items take their states now, not at the timer's next tick.
    UpdateStates();
}

// Foretells, from the description and the commands, whether an item would be visible on a page
// that is not built yet. It has to agree with what UpdateGroups finds on a built page, or a tab
// would appear or vanish when its page is built.
bool CQD_UI_Engine::ItemWouldShow(const UiItemDesc& desc) const {
    if (desc.type == kUiMenuButton && desc.cmdid == 0) {
        // Shows while one of its entries does.
        for (const UiItemDesc& entry : desc.children) {
            if (entry.kind == UiItemDesc::Kind::Separator) continue;
            // An entry without a command has nothing that could hide it, so it alone keeps the
            // menu button visible.
            if (entry.cmdid == 0) return true;
            const CQD_ProcTuple first = CQD_ActionProxy::TuplesFor(entry.instance, entry.cmdid).front();
            if (DispatchUiIsVisible(m_app, first.instance, first.id)) return true;
        }
        return false;
    }
    const bool valueItem = desc.type == kUiComboBox || desc.type == kUiColorButton;
    // No command decides the visibility of these items, so the description's flag does.
    if (valueItem || desc.cmdid == 0) return desc.visible;
    const CQD_ProcTuple first = CQD_ActionProxy::TuplesFor(desc.instance, desc.cmdid).front();
    const bool visible = DispatchUiIsVisible(m_app, first.instance, first.id);
    // A button follows its action but starts hidden when described so; a
    // widget follows its command alone.
    return IsButtonKind(desc.type) ? visible && desc.visible : visible;
}

// One visible item is enough. A group's own visible flag plays no part, as UpdateGroups also shows
// built groups by their items alone.
bool CQD_UI_Engine::PageWouldShow(const UiPageDesc& desc) const {
    for (const UiGroupDesc& group : desc.groups)
        for (const UiItemDesc& item : group.items)
            if (ItemWouldShow(item)) return true;
    return false;
}

const UiPageDesc* CQD_UI_Engine::DescriptionOf(const CQD_RibbonTab* tab) const {
    for (const PageEntry& entry : m_pages)
        if (entry.tab == tab && entry.index < m_description.pages.size()) return &m_description.pages[entry.index];
    // Without a description UpdateGroups hides an unbuilt tab, and CommandTab passes it over.
    return nullptr;
}

// Finds the tab that holds a command. An unbuilt page is judged by its description and is built
// only if build is true; a built one is judged by whether a recorded item lies inside its widget.
// Quick access items are recorded too, but they lie in no page and so do not match.
CQD_RibbonTab* CQD_UI_Engine::CommandTab(const QString& instance, int id, bool build) const {
    if (!m_bar) return nullptr;
    for (const auto& tab : m_bar->Tabs()) {
        if (!tab->IsBuilt()) {
            const UiPageDesc* desc = DescriptionOf(tab.get());
            bool holds = false;
            if (desc)
                for (const UiGroupDesc& group : desc->groups)
                    for (const UiItemDesc& item : group.items)
                        holds = holds || (item.cmdid == id && item.instance == instance);
            if (!holds) continue;
            // Enough for hiding a page, which needs no items.
            if (!build) return tab.get();
            tab->Build();
        }
        for (const CommandItem& entry : m_commandItems)
            if (entry.id == id && entry.instance == instance && entry.item && tab->GetWidget()->isAncestorOf(entry.item))
                return tab.get();
    }
    return nullptr;
}

bool CQD_UI_Engine::ShowCommandPage(const QString& instance, int id) {
    CQD_RibbonTab* tab = CommandTab(instance, id, true);
    if (!tab) return false;
    // The values first: a page switch tells the text tools the font name
    // shown, which must be the edited text's own.
    for (const CommandItem& entry : m_commandItems)
        if (entry.item && tab->GetWidget()->isAncestorOf(entry.item))
            entry.item->ShowValue(DispatchUiValue(m_app, entry.instance, entry.id));
    // The page is made wanted again before it is selected, since it may have been hidden by the
    // description or by HideCommandPage.
    tab->GetWidget()->setVisible(true);
    m_bar->SetCurrentTab(tab->GetName());
    return true;
}

void CQD_UI_Engine::HideCommandPage(const QString& instance, int id) {
    if (CQD_RibbonTab* tab = CommandTab(instance, id, false)) tab->GetWidget()->setVisible(false);
    // The first tab becomes current even if no page holds the command.
    if (m_bar && !m_bar->Tabs().empty()) m_bar->SetCurrentTab(m_bar->Tabs().front()->GetName());
}

void CQD_UI_Engine::UpdateStates() {
    // Proxies come first because UpdateGroups reads the item and entry visibility they set.
    for (const auto& proxy : m_proxies) proxy->UpdateState();
    UpdateGroups();
}

// Passes visibility upwards, from menu entries to menu buttons, to groups and to tabs. Unbuilt
// pages are judged by their description and are not built by this, which matters because it runs
// after every tick.
void CQD_UI_Engine::UpdateGroups() {
    if (!m_bar) return;
    for (const auto& tab : m_bar->Tabs()) {
        if (!tab->IsBuilt()) {
            const UiPageDesc* desc = DescriptionOf(tab.get());
            tab->SetAutoHidden(!desc || !PageWouldShow(*desc));
            continue;
        }
        bool anyGroup = false;
        for (CQD_RibbonGroup* group : tab->BuiltGroups()) {
            // A menu button without a command of its own shows while one
            // of its entries does.
            for (CQD_RibbonItem* item : group->Items()) {
                // Skips items that are not menu buttons and those with an action, whose visibility
                // follows that action.
                if (item->GetKind() != kUiMenuButton || item->GetAction() || !item->GetMenu()) continue;
                bool anyEntry = false;
                for (QAction* entry : item->GetMenu()->actions()) anyEntry = anyEntry || (!entry->isSeparator() && entry->isVisible());
                // isHidden gives the item's own state, while isVisible would be false for
                // everything on a page that is not on screen. The state is set only when it
                // differs, so a tick without changes causes no new layout.
                if (item->isHidden() == anyEntry) item->setVisible(anyEntry);
            }
            const bool visible = group->HasVisibleItem();
            // Showing or hiding a group makes its page fit its columns again, so this too is done
            // only on a change.
            if (group->isHidden() == visible) group->setVisible(visible);
            anyGroup = anyGroup || visible;
        }
        tab->SetAutoHidden(!anyGroup);
    }
}

// Adds the entries to the menu, going into submenus, and collects all their proxies in the one
// built menu, so Dispatch finds a choice at any depth.
void CQD_UI_Engine::AddMenuEntries(QMenu* menu, const std::vector<UiItemDesc>& entries, CQD_BuiltMenu& built) const {
    for (const UiItemDesc& entry : entries) {
        if (entry.kind == UiItemDesc::Kind::Separator) {
            menu->addSeparator();
            continue;
        }
        if (entry.kind == UiItemDesc::Kind::Submenu) {
            auto* submenu = new QMenu(Tr(entry.title), menu);
            submenu->setObjectName(entry.name);
            AddMenuEntries(submenu, entry.children, built);
            // A submenu that received nothing, for example because all its commands are hidden, is
            // deleted instead of being shown empty.
            if (submenu->actions().isEmpty())
                delete submenu;
            else
                menu->addMenu(submenu);
            continue;
        }
        // Unlike in a ribbon menu, an entry without a command is left out.
        if (entry.cmdid == 0) continue;
        auto proxy = std::make_unique<CQD_ActionProxy>(m_app, CQD_ActionProxy::TuplesFor(entry.instance, entry.cmdid), true);
        // States are read once, as the menu is built; these proxies are not added to the timer, so
        // an open menu does not change.
        proxy->UpdateState();
        if (!proxy->IsVisible()) continue;
        QAction* action = menu->addAction(Icon(entry.icon), Tr(entry.title));
        action->setObjectName(entry.name);
        action->setData(entry.cmdid);
        action->setEnabled(proxy->IsEnabled());
        if (entry.checkable) {
            action->setCheckable(true);
            action->setChecked(proxy->IsChecked());
        }
        built.proxies.emplace(action, std::move(proxy));
    }
}

std::unique_ptr<CQD_BuiltMenu> CQD_UI_Engine::BuildMenu(const QString& name, QWidget* parent) const {
    const UiMenuDesc* desc = m_description.FindMenu(name);
    if (!desc) return nullptr;
    auto built = std::make_unique<CQD_BuiltMenu>();
    (void)parent;  // the menu is a top-level popup the built menu owns
    built->menu = std::make_unique<QMenu>();
    built->menu->setObjectName(name);
    // Hidden entries can leave separators side by side or at the ends; these are then drawn as one
    // or not at all.
    built->menu->setSeparatorsCollapsible(true);
    AddMenuEntries(built->menu.get(), desc->items, *built);
    // Without a command entry there is nothing to choose, so the caller gets null, as for an
    // unknown name, and shows no menu.
    if (built->proxies.empty()) return nullptr;
    return built;
}
