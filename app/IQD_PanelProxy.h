// A side-panel page as the panel manager and the views see it: the proxy
// (one per key per document window, made by the factory registered for the
// key) and the page widget it makes, which the window's panel container
// shows in its page stack. A slot is never reordered. GUI thread only.
//
// The container owns the widgets (Qt children of its stack); the panel
// manager owns the proxies. A widget keeps its proxy without owning it.
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

class IQD_Base_Document;
class IQD_ChildFrame;
class IQD_Panel;
class IQD_PanelWidget;

class IQD_PanelProxy : public QObject {
public:
    virtual QString GetKey() = 0;
    // The caption the container shows while the page is open.
    virtual QString GetTitle() = 0;
    virtual bool IsAvailable(IQD_ChildFrame* frame) = 0;
    // A new page widget under parent (the container).
    virtual IQD_PanelWidget* CreateWidget(QWidget* parent) = 0;
    // The page of this key in the container: its InitPanel with the
    // container's window, and its StopPanel.
    virtual void InitPanel(IQD_Panel* panel) = 0;
    virtual void StopPanel(IQD_Panel* panel) = 0;
    virtual IQD_Base_Document* GetDocument() = 0;
    virtual void SetDocument(IQD_Base_Document* document) = 0;
};

class IQD_PanelWidget : public QWidget {
public:
    using QWidget::QWidget;
    virtual IQD_PanelProxy* GetProxy() = 0;
    virtual void OnPanelAction(int /*actionId*/) {}
    // Called on every showing; builds the page on the first.
    virtual void InitPanel(IQD_ChildFrame* frame) = 0;
    // Called once, when the window's panel goes.
    virtual void StopPanel() = 0;
    virtual void UpdatePanel(IQD_Base_Document* /*document*/) {}
    virtual void OnPageChanged(int /*pageIndex*/, bool /*flag*/) {}
    virtual void OnPagesChanged(int /*kind*/, int /*index*/, int /*count*/) {}
};
