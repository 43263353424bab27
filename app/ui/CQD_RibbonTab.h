// A ribbon page (category): its tab, its page widget and its groups.
// Hiding the page widget (GetWidget()->setVisible(false)) hides the tab as
// well; the ribbon bar shows the page widget of the current tab.
//
// A page may be built on demand: with a builder set, its groups are made
// the first time the page is shown or its groups are asked for (Groups,
// FindGroup), so the pages a user never opens cost nothing at start-up.
// GUI thread only; the ribbon bar owns its pages.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QWidget>

class CQD_RibbonGroup;
class QHBoxLayout;

class CQD_RibbonTab {
public:
    CQD_RibbonTab(const QString& name, const QString& title, QWidget* pageParent, std::function<void()> changed);

    QString GetName() const { return m_name; }
    QString GetTitle() const { return m_title; }
    void SetKeyTip(const QString& keyTip) { m_keyTip = keyTip; }
    QString GetKeyTip() const { return m_keyTip; }
    // The page widget, shown and hidden with setVisible.
    QWidget* GetWidget() const;
    CQD_RibbonGroup* AddGroup(const QString& name, const QString& title);
    // Both build the page first when it is not built yet.
    CQD_RibbonGroup* FindGroup(const QString& name) const;
    const std::vector<CQD_RibbonGroup*>& Groups() const;
    // The groups made so far; never builds.
    const std::vector<CQD_RibbonGroup*>& BuiltGroups() const { return m_groups; }

    // Makes the page's groups by builder on first need; itemNames are the
    // items it will then hold. built runs after the builder.
    void SetBuilder(std::function<void(CQD_RibbonTab*)> builder, QStringList itemNames);
    void SetBuilt(std::function<void(CQD_RibbonTab*)> built) { m_built = std::move(built); }
    bool IsBuilt() const { return !m_builder; }
    // Runs the builder once; nothing for a built page.
    void Build() const;
    // Whether the page holds, or once built will hold, the item.
    bool Holds(const QString& itemName) const;

    // Whether the page is meant to be shown (its widget's setVisible), and
    // whether the binding hides it for want of visible items.
    bool IsWanted() const;
    void SetAutoHidden(bool hidden);
    bool IsAutoHidden() const { return m_autoHidden; }
    bool IsTabVisible() const { return IsWanted() && !m_autoHidden; }
    // Shows or hides the page widget itself (current tab or not).
    void ShowPage(bool show);

private:
    class PageWidget;

    QString m_name, m_title, m_keyTip;
    PageWidget* m_page;
    QHBoxLayout* m_layout;
    std::vector<CQD_RibbonGroup*> m_groups;
    bool m_autoHidden = false;
    std::function<void()> m_changed;
    mutable std::function<void(CQD_RibbonTab*)> m_builder;
    std::function<void(CQD_RibbonTab*)> m_built;
    QStringList m_itemNames;
};
