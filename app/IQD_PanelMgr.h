// The side panels of the document windows: one panel container per window
// (IQD_Panel) with a button per page the UI description offers the
// window's kind, and the panel manager (IQD_PanelMgr) that makes the
// containers, the proxies by key and their pages. GUI thread only.
#pragma once

#include <functional>

#include <QString>
#include <QWidget>

class IQD_App;
class IQD_Base_Document;
class IQD_ChildFrame;
class IQD_PanelProxy;
class IQD_PanelWidget;

// A window's panel container: a button bar and the page area.
class IQD_Panel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual IQD_ChildFrame* GetChildFrame() = 0;
    // The page widget made for the key; null when it was never made.
    virtual IQD_PanelWidget* FindPageWidget(const QString& key) = 0;
    // True while the page area shows an open page.
    virtual bool IsExpanded() = 0;
    // Opens the page of the key (empty: the current page), making it when
    // needed.
    virtual void ShowPage(const QString& key) = 0;

signals:
    void OnPanelOpen();
    void OnPanelClose();
};

// Makes a panel proxy for the application.
using PanelProxyFactory = std::function<IQD_PanelProxy*(IQD_App* app)>;

class IQD_PanelMgr {
public:
    virtual ~IQD_PanelMgr() = default;
    // A new container for the window (its owner takes it into its layout);
    // null for a window without side panels.
    virtual IQD_Panel* CreatePanel(IQD_ChildFrame* frame) = 0;
    virtual void SetPanelVisible(IQD_ChildFrame* frame, bool visible) = 0;
    // Opens the window's panel on the page of the key (empty: the current
    // page), making the page when needed.
    virtual void ShowPage(IQD_ChildFrame* frame, const QString& key) = 0;
    // The page widget of the key in the window's panel; null when never made.
    virtual IQD_PanelWidget* FindPageWidget(IQD_ChildFrame* frame, const QString& key) = 0;
    // The container's proxy of the key (made by the factory when there is
    // none yet) and a new page widget from it; null for an unknown key.
    virtual IQD_PanelWidget* CreatePageWidget(IQD_Panel* panel, const QString& key) = 0;
    // StopPanel through every proxy of the window's panel, the proxies
    // deleted; the page widgets go with the container.
    virtual void DestroyPanel(IQD_ChildFrame* frame) = 0;
    virtual void RegisterPanelProxyFactory(const QString& key, PanelProxyFactory factory) = 0;
    // The window's document handed to every proxy of its panel.
    virtual void SetPanelDocument(IQD_ChildFrame* frame, IQD_Base_Document* document) = 0;
    // UpdatePanel on the made pages that show the document's structure.
    virtual void UpdatePanels(IQD_ChildFrame* frame, IQD_Base_Document* document) = 0;
    // OnPagesChanged on the window's thumbnail page, when made.
    virtual void NotifyPagesChanged(IQD_ChildFrame* frame, int kind, int index, int count) = 0;
};
