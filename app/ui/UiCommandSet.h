// Command sets: how the UI items of one instance name (a module's name, or
// "OFD_App" for the application's own commands) are executed and asked for
// their state. A module registers its set once at start-up; the UI engine
// binds every item to the set of its instance name at the moment it asks,
// so a set registered later makes its items appear.
//
// Missing functions: exec answers false (not handled), enabled true,
// checked false, visible true, value none; the menu forms default to the
// ribbon forms.
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QVariant>

class IQD_App;
class QToolButton;

// The application's own instance name.
inline constexpr const char* kAppInstanceName = "OFD_App";

struct UiCommandSet {
    using Query = std::function<bool(IQD_App*, int)>;
    QString name;
    Query exec, enabled, checked, visible;
    // The same questions for context-menu items.
    Query menuExec, menuEnabled, menuVisible;
    // The value an item shows when its page is brought forward (the text of
    // a combo box); an invalid answer leaves the item as it is.
    std::function<QVariant(IQD_App*, int)> value;
    // The text of a line-edit item changed.
    std::function<void(IQD_App*, int, const QVariant&)> textChanged;
    // The engine made a menu-button item of this set: the set may give the
    // button a menu of its own.
    std::function<void(IQD_App*, int, QToolButton*)> buildMenu;

    // Adapters for functions that take the application only.
    static Query AppOnly(std::function<bool(IQD_App*)> function);
    static Query Always(bool answer);
};

// Registers the set under its name, replacing one of that name. Empty
// names are refused.
bool RegisterCommandSet(UiCommandSet set);
void UnregisterCommandSet(const QString& name);
// The registered set of that name; null when none is.
std::shared_ptr<const UiCommandSet> FindCommandSet(const QString& name);
// Counts every registration and removal; binders compare it to learn that
// the sets changed.
unsigned CommandSetGeneration();

// Route (instance name, command id) to the set of that name. Without a
// set: not handled, disabled, unchecked, invisible.
bool DispatchUiTrigger(IQD_App* app, const QString& instance, int id);
bool DispatchUiIsEnabled(IQD_App* app, const QString& instance, int id);
bool DispatchUiIsChecked(IQD_App* app, const QString& instance, int id);
bool DispatchUiIsVisible(IQD_App* app, const QString& instance, int id);
// The value of the command's item; invalid without a set or an answer.
QVariant DispatchUiValue(IQD_App* app, const QString& instance, int id);
// The context-menu forms.
bool DispatchMenuTrigger(IQD_App* app, const QString& instance, int id);
bool DispatchMenuIsEnabled(IQD_App* app, const QString& instance, int id);
bool DispatchMenuIsVisible(IQD_App* app, const QString& instance, int id);
