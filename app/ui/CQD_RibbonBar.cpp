/*
 * Stacks quick access, tabs and the current page, and keeps them in step. New tabs, visibility
 * changes and tab switches all lead to ShowCurrentPage, which builds the page if needed, shows it,
 * hides the others and announces a new name. One index serves m_tabs, the tab bar and the front of
 * the page layout, so tabs are only appended. While minimised, the page area can be detached as a
 * pop-up, and its being a window marks that state. An application-wide event filter closes the
 * pop-up and drives the key tips.
 */
#include "app/ui/CQD_RibbonBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QAbstractButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/CQD_RibbonBackstageView.h"
#include "app/ui/CQD_RibbonGroup.h"
#include "app/ui/CQD_RibbonItem.h"
#include "app/ui/CQD_RibbonTab.h"

namespace {

// The ribbon's look (an Office-like light theme of our own).
const char* const kRibbonStyle =
    "CQD_RibbonBar{background-color:rgb(243,243,243);}"
    "#RibbonQuickAccess{background-color:rgb(43,87,154);}"
    "#RibbonQuickAccess QToolButton{border:none;padding:2px;}"
    "#RibbonQuickAccess QToolButton:hover{background-color:rgb(62,109,181);}"
    "#RibbonTabRow{background-color:rgb(43,87,154);}"
    "#RibbonBackstageButton{color:white;background-color:rgb(43,87,154);border:none;padding:4px 16px;}"
    "#RibbonBackstageButton:hover{background-color:rgb(62,109,181);}"
    "QTabBar::tab{color:white;background:transparent;border:none;padding:5px 16px;}"
    "QTabBar::tab:hover{background-color:rgb(62,109,181);}"
    "QTabBar::tab:selected{color:rgb(43,87,154);background-color:rgb(243,243,243);}"
    "#RibbonPageArea{background-color:rgb(243,243,243);border-bottom:1px solid rgb(213,213,213);}"
    "#RibbonPageArea QToolButton{border:1px solid transparent;border-radius:2px;padding:1px;}"
    "#RibbonPageArea QToolButton:hover{background-color:rgb(213,225,242);border-color:rgb(163,189,227);}"
    "#RibbonPageArea QToolButton:checked{background-color:rgb(194,213,242);border-color:rgb(122,150,223);}"
    "#RibbonPageArea QToolButton:disabled{color:rgb(160,160,160);}"
    "#RibbonGroupTitle{color:rgb(102,102,102);}"
    "#RibbonKeyTip{background-color:rgb(255,250,220);color:black;border:1px solid rgb(120,120,120);"
    "padding:0px 2px;font-size:11px;}";

}  // namespace

CQD_RibbonBar::CQD_RibbonBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RibbonBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QLatin1String(kRibbonStyle));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* quickAccess = new QWidget(this);
    quickAccess->setObjectName(QStringLiteral("RibbonQuickAccess"));
    quickAccess->setAttribute(Qt::WA_StyledBackground, true);
    m_quickAccessLayout = new QHBoxLayout(quickAccess);
    m_quickAccessLayout->setContentsMargins(6, 2, 6, 2);
    m_quickAccessLayout->setSpacing(2);
    m_quickAccessLayout->addStretch(1);
    layout->addWidget(quickAccess);

    auto* tabRow = new QWidget(this);
    tabRow->setObjectName(QStringLiteral("RibbonTabRow"));
    tabRow->setAttribute(Qt::WA_StyledBackground, true);
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    m_backstageButton = new QToolButton(tabRow);
    m_backstageButton->setObjectName(QStringLiteral("RibbonBackstageButton"));
    m_backstageButton->setText(tr("文件"));
    tabLayout->addWidget(m_backstageButton);
    m_tabBar = new QTabBar(tabRow);
    m_tabBar->setObjectName(QStringLiteral("RibbonTabBar"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    tabLayout->addWidget(m_tabBar);
    tabLayout->addStretch(1);
    layout->addWidget(tabRow);

    m_pageArea = new QWidget(this);
    m_pageArea->setObjectName(QStringLiteral("RibbonPageArea"));
    m_pageArea->setAttribute(Qt::WA_StyledBackground, true);
    m_pageArea->setFixedHeight(94);
    auto* pageLayout = new QHBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    auto* collapse = m_collapseButton = new QToolButton(m_pageArea);
    collapse->setObjectName(QStringLiteral("RibbonCollapseButton"));
    collapse->setText(QStringLiteral("︿"));
    collapse->setToolTip(tr("折叠功能区"));
    collapse->setAutoRaise(true);
    pageLayout->addStretch(1);
    pageLayout->addWidget(collapse, 0, Qt::AlignRight | Qt::AlignBottom);
    layout->addWidget(m_pageArea);

    m_backstage = new CQD_RibbonBackstageView(this);

    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });
    // A click on the tab that is already current changes no index, so the pop-up depends on the
    // click signal. That signal can come before the bar selects the tab, hence setCurrentIndex
    // here. A click beside the tabs gives -1.
    connect(m_tabBar, &QTabBar::tabBarClicked, this, [this](int index) {
        if (!m_minimized || index < 0) return;
        m_tabBar->setCurrentIndex(index);
        ShowPagePopup();
    });
    connect(m_tabBar, &QTabBar::tabBarDoubleClicked, this, [this](int) { Minimize(!m_minimized); });
    // On the pop-up the button pins the ribbon open.
    connect(collapse, &QToolButton::clicked, this, [this] { Minimize(!IsPagePopupShown()); });
    connect(m_backstageButton, &QToolButton::clicked, this, [this] { ShowBackstage(false); });
    // Installed on the application, because Alt and the letters go to whichever widget has the
    // focus, and the clicks that close the pop-up go to its buttons.
    qApp->installEventFilter(this);
}

CQD_RibbonBar::~CQD_RibbonBar() {
    qApp->removeEventFilter(this);
    // The labels are children of the top-level window, not of the bar, so they would stay on
    // screen after it.
    HideKeyTips();
}

// Appends the page under one shared index. With two tabs present, the widget goes to layout
// position 2, the tab to m_tabs[2] and the label to tab bar index 2; the lookups by index rely on
// this match.
CQD_RibbonTab* CQD_RibbonBar::AddTab(const QString& name, const QString& title) {
    auto tab = std::make_unique<CQD_RibbonTab>(name, title, m_pageArea, [this] { UpdateTabs(); });
    static_cast<QHBoxLayout*>(m_pageArea->layout())->insertWidget(static_cast<int>(m_tabs.size()), tab->GetWidget(), 100);
    CQD_RibbonTab* raw = tab.get();
    raw->SetBuilt([this](CQD_RibbonTab* built) { emit pageBuilt(built->GetName()); });
    m_tabs.push_back(std::move(tab));
    // The first tab added to an empty bar becomes current and signals it at once. The flag mutes
    // that, and UpdateTabs below picks the page.
    m_updatingTabs = true;
    m_tabBar->addTab(title);
    m_updatingTabs = false;
    UpdateTabs();
    return raw;
}

CQD_RibbonTab* CQD_RibbonBar::FindTab(const QString& name) const {
    for (const auto& tab : m_tabs)
        if (tab->GetName() == name) return tab.get();
    return nullptr;
}

void CQD_RibbonBar::SetCurrentTab(const QString& name) {
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i]->GetName() != name) continue;
        if (m_tabs[i]->IsTabVisible()) m_tabBar->setCurrentIndex(static_cast<int>(i));
        return;
    }
}

CQD_RibbonTab* CQD_RibbonBar::GetCurrentTab() const {
    const int index = m_tabBar->currentIndex();
    return index >= 0 && index < static_cast<int>(m_tabs.size()) ? m_tabs[static_cast<size_t>(index)].get() : nullptr;
}

// Const, yet it may build pages: each unbuilt tab that holds the name is built before the search.
// A builder must not add tabs meanwhile, as that could invalidate the walk over m_tabs.
CQD_RibbonItem* CQD_RibbonBar::FindItem(const QString& name) const {
    for (const auto& tab : m_tabs)
        if (!tab->IsBuilt() && tab->Holds(name)) tab->Build();
    return FindBuiltItem(name);
}

CQD_RibbonItem* CQD_RibbonBar::FindBuiltItem(const QString& name) const {
    for (CQD_RibbonItem* item : m_quickAccess)
        if (item->GetName() == name) return item;
    for (const auto& tab : m_tabs)
        for (CQD_RibbonGroup* group : tab->BuiltGroups())
            if (CQD_RibbonItem* item = group->FindItem(name)) return item;
    return nullptr;
}

void CQD_RibbonBar::AddQuickAccessItem(CQD_RibbonItem* item) {
    if (!item) return;
    item->setParent(m_quickAccessLayout->parentWidget());
    item->SetLarge(false);
    m_quickAccessLayout->insertWidget(static_cast<int>(m_quickAccess.size()), item);
    m_quickAccess.push_back(item);
}

void CQD_RibbonBar::SetBackstageTitle(const QString& title, const QString& keyTip) {
    if (!title.isEmpty()) m_backstageButton->setText(title);
    m_backstageKeyTip = keyTip;
}

void CQD_RibbonBar::ShowBackstage(bool docProperty) {
    // Tips go first: eventFilter stands aside while the backstage is visible, so neither Escape
    // nor a click could take them down.
    HideKeyTips();
    m_backstage->ShowOver(this, docProperty);
}

// An open pop-up is put back even when the state does not change. Pinning uses both halves: with
// m_minimized true, RestorePageArea returns the area hidden, then Minimize(false) clears the flag
// and shows it.
void CQD_RibbonBar::Minimize(bool minimize) {
    if (m_pageArea->isWindow()) RestorePageArea();
    if (m_minimized == minimize) return;
    m_minimized = minimize;
    m_pageArea->setVisible(!minimize);
    m_collapseButton->setToolTip(tr("折叠功能区"));
    updateGeometry();
}

void CQD_RibbonBar::ShowPagePopup() {
    if (!m_minimized || IsPagePopupShown()) return;
    if (!m_pageArea->isWindow()) {
        layout()->removeWidget(m_pageArea);
        // Still a child of the bar, the area keeps its style sheet, but Qt::Popup makes it a
        // window that closes on an outside click.
        m_pageArea->setParent(this, Qt::Popup);
    }
    m_pageArea->setFixedWidth(width());
    m_pageArea->move(mapToGlobal(QPoint(0, height())));
    m_collapseButton->setToolTip(tr("固定功能区"));
    ShowCurrentPage();
    m_pageArea->show();
}

void CQD_RibbonBar::ClosePagePopup() {
    if (m_pageArea->isWindow()) RestorePageArea();
}

// Both tests are needed: after Qt closes the pop-up, the area stays a hidden window until
// RestorePageArea runs.
bool CQD_RibbonBar::IsPagePopupShown() const { return m_pageArea->isWindow() && m_pageArea->isVisible(); }

void CQD_RibbonBar::RestorePageArea() {
    if (!m_pageArea->isWindow()) return;
    // This hide reaches eventFilter too and queues a ClosePagePopup, which does nothing once the
    // area is a child widget again.
    m_pageArea->hide();
    m_pageArea->setParent(this, Qt::Widget);
    m_pageArea->setMinimumWidth(0);
    m_pageArea->setMaximumWidth(QWIDGETSIZE_MAX);
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, m_pageArea);
    // setParent leaves a widget hidden, so its visibility is set again from the state.
    m_pageArea->setVisible(!m_minimized);
    m_collapseButton->setToolTip(tr("折叠功能区"));
}

void CQD_RibbonBar::UpdateTabs() {
    // Hiding the current tab makes QTabBar pick another and signal it in the middle of the loop.
    // The flag holds that back, so the page is chosen once, from the final set of tabs.
    m_updatingTabs = true;
    // Only tabs whose state changes are set: QTabBar::setTabVisible with an
    // unchanged state clears the bar's pending relayout, so a tab shown
    // earlier in the same pass would keep an empty place and never draw.
    bool changed = false;
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool visible = m_tabs[i]->IsTabVisible();
        if (m_tabBar->isTabVisible(index) == visible) continue;
        m_tabBar->setTabVisible(index, visible);
        changed = true;
    }
    // The bar's width follows its tabs; setTabVisible does not ask the
    // layout again by itself.
    if (changed) m_tabBar->updateGeometry();
    m_updatingTabs = false;
    ShowCurrentPage();
}

void CQD_RibbonBar::TabChanged(int) {
    if (m_updatingTabs) return;
    ShowCurrentPage();
}

// Repeated calls do not repeat the signal, which goes out only when the name differs. With no
// visible tab, the pages are all hidden and the remembered name becomes empty silently, so the
// same tab coming back is announced anew.
void CQD_RibbonBar::ShowCurrentPage() {
    CQD_RibbonTab* current = GetCurrentTab();
    if (current && !current->IsTabVisible()) current = nullptr;
    // The page on screen is built first (its builder may show or hide
    // tabs, which comes back here); a bar not on screen waits for its
    // show.
    if (current && !current->IsBuilt() && isVisible()) {
        current->Build();
        // Building may have changed which tab is current or visible, so the earlier pointer is not
        // reused.
        current = GetCurrentTab();
        if (current && !current->IsTabVisible()) current = nullptr;
    }
    for (const auto& tab : m_tabs) tab->ShowPage(tab.get() == current);
    const QString name = current ? current->GetName() : QString();
    if (name != m_currentName) {
        m_currentName = name;
        if (!name.isEmpty()) emit currentTabChanged(name);
    }
    if (m_keyTipsShown) ShowKeyTips();
}

void CQD_RibbonBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowCurrentPage();
}

// The order counts, because KeyTipKey runs the first of several equal tips: backstage, quick
// access, pages, then the current page's items. Texts are upper-cased to match the upper-cased
// typing.
std::vector<CQD_RibbonBar::KeyTip> CQD_RibbonBar::CollectKeyTips() const {
    std::vector<KeyTip> tips;
    if (!m_backstageKeyTip.isEmpty()) tips.push_back({m_backstageKeyTip.toUpper(), m_backstageButton, nullptr, nullptr, true});
    for (CQD_RibbonItem* item : m_quickAccess)
        if (!item->GetKeyTip().isEmpty() && item->isVisibleTo(const_cast<CQD_RibbonBar*>(this)))
            tips.push_back({item->GetKeyTip().toUpper(), item, nullptr, item, false});
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        CQD_RibbonTab* tab = m_tabs[i].get();
        if (tab->GetKeyTip().isEmpty() || !tab->IsTabVisible()) continue;
        tips.push_back({tab->GetKeyTip().toUpper(), nullptr, tab, nullptr, false});
    }
    if (CQD_RibbonTab* current = GetCurrentTab(); current && !m_minimized) {
        for (CQD_RibbonGroup* group : current->Groups()) {
            if (group->isHidden()) continue;
            for (CQD_RibbonItem* item : group->Items())
                if (!item->GetKeyTip().isEmpty() && !item->isHidden())
                    tips.push_back({item->GetKeyTip().toUpper(), item, nullptr, item, false});
        }
    }
    return tips;
}

void CQD_RibbonBar::ShowKeyTips() {
    for (QLabel* label : m_tipLabels) delete label;
    m_tipLabels.clear();
    m_keyTipsShown = true;
    QWidget* host = window();
    for (const KeyTip& tip : CollectKeyTips()) {
        auto* label = new QLabel(tip.text, host);
        label->setObjectName(QStringLiteral("RibbonKeyTip"));
        label->setStyleSheet(QLatin1String(kRibbonStyle));
        label->adjustSize();
        QRect anchor;
        if (tip.tab) {
            for (size_t i = 0; i < m_tabs.size(); ++i)
                if (m_tabs[i].get() == tip.tab) anchor = m_tabBar->tabRect(static_cast<int>(i)).translated(m_tabBar->mapTo(host, QPoint()));
        } else if (tip.anchor) {
            anchor = QRect(tip.anchor->mapTo(host, QPoint()), tip.anchor->size());
        }
        // Centres the label on the anchor's bottom edge. An anchor at x 100, y 30, 41 wide and 24
        // high has centre x 120 and bottom 53; a 20 by 16 label goes to 110, 45.
        label->move(anchor.center().x() - label->width() / 2, anchor.bottom() - label->height() / 2);
        label->show();
        label->raise();
        m_tipLabels.push_back(label);
    }
}

void CQD_RibbonBar::HideKeyTips() {
    for (QLabel* label : m_tipLabels) delete label;
    m_tipLabels.clear();
    m_keyTipsShown = false;
    m_typed.clear();
}

// Returns true on every path, so no letter typed at the tips reaches the focused widget. With tips
// F, FS and H, F alone waits because FS could follow. S then runs FS, while H instead runs F first
// and is then tried on its own if the tips are still up.
bool CQD_RibbonBar::KeyTipKey(const QString& text) {
    const QString before = m_typed;
    m_typed += text.toUpper();
    const std::vector<KeyTip> tips = CollectKeyTips();
    const KeyTip* exact = nullptr;
    const KeyTip* shorter = nullptr;  // the tip typed before this key
    bool longer = false;
    for (const KeyTip& tip : tips) {
        if (tip.text == m_typed) {
            if (!exact) exact = &tip;
        } else if (tip.text.startsWith(m_typed)) {
            longer = true;
        }
        if (!before.isEmpty() && tip.text == before && !shorter) shorter = &tip;
    }
    if (exact && !longer) {
        const KeyTip chosen = *exact;
        m_typed.clear();
        RunKeyTip(chosen);
        return true;
    }
    if (exact || longer) return true;  // wait for the next key
    m_typed.clear();
    if (shorter) {
        // A tip that begins longer ones was meant after all: run it, then
        // take this key afresh.
        const KeyTip chosen = *shorter;
        RunKeyTip(chosen);
        if (m_keyTipsShown) return KeyTipKey(text);
        return true;
    }
    // With tips AB and C, typing A then C gives AC, which fits nothing. A is no tip itself, so C
    // is tried alone; the recursion ends there, as m_typed is now empty.
    if (!before.isEmpty()) return KeyTipKey(text);  // start again with this key
    return true;
}

void CQD_RibbonBar::RunKeyTip(const KeyTip& tip) {
    if (tip.tab) {
        SetCurrentTab(tip.tab->GetName());
        if (m_minimized) {
            HideKeyTips();
            ShowPagePopup();
            return;
        }
        // Needed for a tip of the page already current, where no tab change refreshes the labels.
        ShowKeyTips();
        return;
    }
    // Done before the action, since Activate can open a menu or run a command that keeps control
    // for a while.
    HideKeyTips();
    if (tip.backstage) {
        ShowBackstage(false);
    } else if (tip.item) {
        tip.item->Activate();
    }
}

bool CQD_RibbonBar::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (m_pageArea->isWindow()) {
        // The pop-up closed by a click outside it goes back under the tabs;
        // a click on one of its buttons (not one that opens a menu) closes it.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (watched == m_pageArea && type == QEvent::Hide) {
            // Deferred, so the area is not reparented while its hide event is still being
            // delivered.
            QTimer::singleShot(0, this, [this] { ClosePagePopup(); });
        } else if (type == QEvent::MouseButtonRelease && widget && widget != m_collapseButton &&
                   m_pageArea->isAncestorOf(widget)) {
            auto* button = qobject_cast<QAbstractButton*>(widget);
            auto* tool = qobject_cast<QToolButton*>(widget);
            // The filter runs before the button gets its release; queuing the close lets the click
            // happen first.
            if (button && !(tool && tool->menu())) QTimer::singleShot(0, this, [this] { ClosePagePopup(); });
        }
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress &&
        type != QEvent::WindowDeactivate)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Key events also pass through the QWindow object, which is no widget and drops out here; so
    // do widgets of other windows.
    if (!widget || widget->window() != window() || m_backstage->isVisible()) return false;
    if (type == QEvent::MouseButtonPress || type == QEvent::WindowDeactivate) {
        // Alt+Tab deactivates the window while Alt is down; without this reset a later release
        // could bring up the tips.
        m_altPending = false;
        if (m_keyTipsShown) HideKeyTips();
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress) {
        if (key->key() == Qt::Key_Alt && !key->isAutoRepeat()) {
            // Alt may already be among the modifiers of its own press, so it is masked out.
            // Ctrl+Alt or Shift+Alt does not arm the toggle.
            m_altPending = (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
            return false;
        }
        // Another key, as in Alt+F4, cancels the pending toggle, and so does Alt held long enough
        // to repeat.
        m_altPending = false;
        if (!m_keyTipsShown) return false;
        if (key->key() == Qt::Key_Escape) {
            HideKeyTips();
            return true;
        }
        const QString text = key->text();
        // Keys without printable text, such as the arrows, go on to the focused widget and leave
        // the tips up.
        if (!text.isEmpty() && text.at(0).isPrint()) return KeyTipKey(text);
        return false;
    }
    // A release of Alt with nothing typed in between toggles the tips.
    if (key->key() == Qt::Key_Alt && m_altPending) {
        m_altPending = false;
        if (m_keyTipsShown)
            HideKeyTips();
        else
            ShowKeyTips();
        return true;
    }
    return false;
}
