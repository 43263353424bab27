// The ribbon: a quick-access row, the tab row with the backstage ("文件")
// button, and the page of the current tab with a collapse button. Pages
// are found by name; a page whose widget is hidden loses its tab. A page
// built on demand (CQD_RibbonTab::SetBuilder) is built when it becomes the
// page on screen or one of its items is looked up by name; pageBuilt tells.
//
// Key tips: pressing and releasing Alt in the ribbon's window shows the
// key tip of the backstage button, of every visible page and of every
// visible item of the current page and the quick-access row; typing one
// triggers it (a page tip makes that page current and keeps the tips up).
// A tip that begins a longer one waits for the next key, and runs when
// that key continues no tip. Escape or a click ends it.
//
// GUI thread only. The bar owns its pages, items and backstage view.
#pragma once

#include <memory>
#include <vector>

#include <QWidget>

class CQD_RibbonBackstageView;
class CQD_RibbonItem;
class CQD_RibbonTab;
class QHBoxLayout;
class QLabel;
class QTabBar;
class QToolButton;

class CQD_RibbonBar : public QWidget {
    Q_OBJECT
public:
    explicit CQD_RibbonBar(QWidget* parent = nullptr);
    ~CQD_RibbonBar() override;

    CQD_RibbonTab* AddTab(const QString& name, const QString& title);
    CQD_RibbonTab* FindTab(const QString& name) const;
    const std::vector<std::unique_ptr<CQD_RibbonTab>>& Tabs() const { return m_tabs; }
    void SetCurrentTab(const QString& name);
    CQD_RibbonTab* GetCurrentTab() const;
    // An item anywhere on the pages or the quick-access row; the page that
    // holds it is built when it is not yet.
    CQD_RibbonItem* FindItem(const QString& name) const;
    // The same among what is built; never builds.
    CQD_RibbonItem* FindBuiltItem(const QString& name) const;

    // The quick-access row; the bar takes the item over.
    void AddQuickAccessItem(CQD_RibbonItem* item);
    const std::vector<CQD_RibbonItem*>& QuickAccessItems() const { return m_quickAccess; }

    CQD_RibbonBackstageView* GetBackstageView() const { return m_backstage; }
    QToolButton* GetBackstageButton() const { return m_backstageButton; }
    void SetBackstageTitle(const QString& title, const QString& keyTip);
    void ShowBackstage(bool docProperty = false);

    void Minimize(bool minimize = true);
    bool IsMinimized() const { return m_minimized; }
    // While minimised, a click on a tab shows its page as a pop-up under
    // the tab row (the ribbon stays minimised); it closes on a click
    // outside it or on one of its buttons, and its collapse button pins
    // the ribbon open again.
    void ShowPagePopup();
    void ClosePagePopup();
    bool IsPagePopupShown() const;

    // Re-applies the tab row after page visibility changed.
    void UpdateTabs();

    bool IsKeyTipsShown() const { return m_keyTipsShown; }

signals:
    void currentTabChanged(const QString& name);
    void pageBuilt(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct KeyTip {
        QString text;
        QWidget* anchor = nullptr;
        CQD_RibbonTab* tab = nullptr;      // a page tip
        CQD_RibbonItem* item = nullptr;    // an item tip
        bool backstage = false;
    };
    void TabChanged(int index);
    void ShowCurrentPage();
    // Puts the page area back under the tab row after its pop-up.
    void RestorePageArea();
    void ShowKeyTips();
    void HideKeyTips();
    std::vector<KeyTip> CollectKeyTips() const;
    bool KeyTipKey(const QString& text);
    void RunKeyTip(const KeyTip& tip);

    std::vector<std::unique_ptr<CQD_RibbonTab>> m_tabs;
    std::vector<CQD_RibbonItem*> m_quickAccess;
    QHBoxLayout* m_quickAccessLayout;
    QTabBar* m_tabBar;
    QWidget* m_pageArea;
    QToolButton* m_collapseButton;
    QToolButton* m_backstageButton;
    QString m_backstageKeyTip;
    CQD_RibbonBackstageView* m_backstage;
    bool m_minimized = false;
    bool m_updatingTabs = false;
    QString m_currentName;
    // Key tips.
    bool m_altPending = false;
    bool m_keyTipsShown = false;
    QString m_typed;
    std::vector<QLabel*> m_tipLabels;
};
