// The UI manager of the main window: the ribbon bar, menus, the status
// bar and its manager, the side-panel manager, context menus from the UI
// description, progress windows and the backstage view. The main window's
// UI manager implements it; every operation has a neutral default. GUI
// thread only; the manager owns what it hands out unless said otherwise.
#pragma once

#include <QString>

class CQD_RibbonBar;
class CQD_RibbonMenu;
class IQD_ContextMenu;
class IQD_PanelMgr;
class IQD_RibbonBackstageView;
class IQD_StatusBarMgr;
class IQD_UIProgress;
class QLineEdit;
class QWidget;

// The Format page's items, commands of the text tools' set
// ("OFD_TextAnnot"), which answers their values while text is edited.
enum FormatCommandId {
    kCmdFormatFontName = 11301,
    kCmdFormatFontSize = 11302,
    kCmdFormatTextColor = 11303,
};

class IQD_UIMgr {
public:
    virtual ~IQD_UIMgr() = default;
    virtual CQD_RibbonBar* GetRibbonBar() { return nullptr; }
    // The line edit of the ribbon item of that object name; null when the
    // ribbon has no such item or the item has no line edit.
    virtual QLineEdit* GetItemLineEdit(const QString& /*itemName*/) { return nullptr; }
    // A new ribbon menu named name under parent.
    virtual CQD_RibbonMenu* CreateRibbonMenu(const QString& /*name*/, QWidget* /*parent*/) { return nullptr; }
    // The main window's status bar widget, taken into the document windows.
    virtual QWidget* GetActiveStatusBar() { return nullptr; }
    virtual IQD_StatusBarMgr* GetStatusBarMgr() { return nullptr; }
    virtual IQD_PanelMgr* GetPanelMgr() { return nullptr; }
    virtual IQD_ContextMenu* GetDefaultContextMenu() { return nullptr; }
    // A progress window at the bottom right of the main window (parent
    // null) or of parent; CloseProgress closes and releases it.
    virtual IQD_UIProgress* CreateProgress(const QString& /*text*/, QWidget* /*parent*/, bool /*cancelButton*/) {
        return nullptr;
    }
    virtual void CloseProgress(IQD_UIProgress* /*progress*/) {}
    // Shows the context menu of that name from the UI description at the
    // widget point and runs the chosen item's command; the chosen command
    // id, 0 when nothing was chosen.
    virtual int ShowContextMenu(const QString& /*name*/, QWidget* /*widget*/, int /*x*/, int /*y*/) { return 0; }
    virtual IQD_RibbonBackstageView* GetBackstageView() { return nullptr; }
    // The ribbon page that holds the item of the command (instance, id):
    // Show has every command item of the page show its set's value, then
    // shows the page and brings it forward (false when no item has the
    // command); Hide hides the page and brings the first page forward.
    virtual bool ShowCommandPage(const QString& /*instance*/, int /*id*/) { return false; }
    virtual void HideCommandPage(const QString& /*instance*/, int /*id*/) {}
};
