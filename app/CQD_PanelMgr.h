// The panel manager and the panel container of the document windows.
//
// Each window gets one CQD_Panel: a 36-pixel bar of page buttons, one per
// entry of the UI description's panels node that the window's kind is
// offered (PDF windows the entries marked "both", OPG windows only
// "SignaturePanel", the others all) and that a proxy factory is
// registered for, in the entries' order; beside it the page area, a title
// line over a stack of the pages made so far. Clicking a button opens its
// page, clicking the button of the open page closes the area.
//
// Proxies are made per window on the first showing of their key and
// deleted with the window's panel (DestroyPanel, or the container's end).
// GUI thread only.
#pragma once

#include <map>
#include <vector>

#include <QPointer>

#include "app/IQD_PanelMgr.h"

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

// One page button of the UI description's panels node.
struct PanelButtonDesc {
    QString key, title, tooltip, icon;
    int index = 0;
    bool both = false;  // offered in PDF windows too
};

class CQD_PanelMgr;

class CQD_Panel : public IQD_Panel {
public:
    static constexpr int kButtonBarWidth = 36;

    CQD_Panel(CQD_PanelMgr* manager, IQD_ChildFrame* frame, const std::vector<PanelButtonDesc>& buttons,
              QWidget* parent = nullptr);

    IQD_ChildFrame* GetChildFrame() override { return m_frame; }
    IQD_PanelWidget* FindPageWidget(const QString& key) override;
    bool IsExpanded() override { return m_expanded; }
    void ShowPage(const QString& key) override;

    // Closes the page area.
    void ClosePage();
    QString CurrentKey() const { return m_currentKey; }
    // The keys of the buttons, in bar order.
    QStringList ButtonKeys() const;
    QToolButton* Button(const QString& key) const;
    QString TitleText() const;
    // Every page made, with its key.
    const std::map<QString, IQD_PanelWidget*>& Pages() const { return m_pages; }

private:
    void OnButtonClicked(const QString& key);

    CQD_PanelMgr* m_manager;
    IQD_ChildFrame* m_frame;
    QWidget* m_buttonBar = nullptr;
    QWidget* m_area = nullptr;
    QLabel* m_title = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::vector<std::pair<QString, QToolButton*>> m_buttons;
    std::map<QString, IQD_PanelWidget*> m_pages;
    QString m_currentKey;
    bool m_expanded = false;
};

class CQD_PanelMgr : public IQD_PanelMgr {
public:
    CQD_PanelMgr(IQD_App* app, std::vector<PanelButtonDesc> buttons);
    ~CQD_PanelMgr() override;

    IQD_Panel* CreatePanel(IQD_ChildFrame* frame) override;
    void SetPanelVisible(IQD_ChildFrame* frame, bool visible) override;
    void ShowPage(IQD_ChildFrame* frame, const QString& key) override;
    IQD_PanelWidget* FindPageWidget(IQD_ChildFrame* frame, const QString& key) override;
    IQD_PanelWidget* CreatePageWidget(IQD_Panel* panel, const QString& key) override;
    void DestroyPanel(IQD_ChildFrame* frame) override;
    void RegisterPanelProxyFactory(const QString& key, PanelProxyFactory factory) override;
    void SetPanelDocument(IQD_ChildFrame* frame, IQD_Base_Document* document) override;
    void UpdatePanels(IQD_ChildFrame* frame, IQD_Base_Document* document) override;
    void NotifyPagesChanged(IQD_ChildFrame* frame, int kind, int index, int count) override;

    // The buttons a window of this kind gets (see above).
    std::vector<PanelButtonDesc> ButtonsFor(int frameKind) const;
    CQD_Panel* FindPanel(IQD_ChildFrame* frame) const;
    // The proxies made for the window's panel.
    std::vector<IQD_PanelProxy*> Proxies(IQD_ChildFrame* frame) const;

private:
    struct Entry {
        QPointer<CQD_Panel> panel;
        std::vector<IQD_PanelProxy*> proxies;  // owned
        QMetaObject::Connection destroyed;
    };
    Entry* FindEntry(const IQD_Panel* panel);
    void Forget(IQD_ChildFrame* frame, bool stopPages);

    IQD_App* m_app;
    std::vector<PanelButtonDesc> m_buttons;
    std::map<QString, PanelProxyFactory> m_factories;
    std::map<IQD_ChildFrame*, Entry> m_entries;
};
