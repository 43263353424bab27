// A context menu of the UI description that the views pop up. GUI thread
// only; the UI manager owns it.
#pragma once

class QAction;
class QWidget;

class IQD_ContextMenu {
public:
    virtual ~IQD_ContextMenu() = default;
    // Shows the menu at the widget point and runs the chosen item's
    // command; the chosen action (valid until the next Show), or null.
    virtual QAction* Show(QWidget* widget, int x, int y) = 0;
};
