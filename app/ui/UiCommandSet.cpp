/*
 * Keeps one table of command sets by name for the whole process and routes each trigger, state or
 * value request to the matching callback. An unknown name gives false or an invalid QVariant; a
 * known set lacking the callback gives the default of that request. A counter grows with each
 * change of the table, so a caller can notice changes by comparing numbers.
 */
#include "app/ui/UiCommandSet.h"

#include <map>

namespace {

struct Registry {
    std::map<QString, std::shared_ptr<const UiCommandSet>> sets;
    unsigned generation = 0;
};

// Made on first use, so registering during static initialisation works too.
Registry& Sets() {
    static Registry registry;
    return registry;
}

// The fallback stands in only for an unset callback, never for one that answers false.
bool Ask(const UiCommandSet::Query& query, IQD_App* app, int id, bool fallback) {
    return query ? query(app, id) : fallback;
}

}  // namespace

// The function must not be empty: the wrapper counts as set, so Ask would call it instead of using
// the fallback.
UiCommandSet::Query UiCommandSet::AppOnly(std::function<bool(IQD_App*)> function) {
    return [function = std::move(function)](IQD_App* app, int) { return function(app); };
}

UiCommandSet::Query UiCommandSet::Always(bool answer) {
    return [answer](IQD_App*, int) { return answer; };
}

bool RegisterCommandSet(UiCommandSet set) {
    if (set.name.isEmpty()) return false;
    Registry& registry = Sets();
    // Copied first, since the move below may empty set.name before it serves as key.
    const QString name = set.name;
    registry.sets[name] = std::make_shared<const UiCommandSet>(std::move(set));
    ++registry.generation;
    return true;
}

void UnregisterCommandSet(const QString& name) {
    Registry& registry = Sets();
    if (registry.sets.erase(name) > 0) ++registry.generation;
}

// The returned pointer shares ownership, so a callback may replace or unregister its own set while
// it runs.
std::shared_ptr<const UiCommandSet> FindCommandSet(const QString& name) {
    const Registry& registry = Sets();
    const auto it = registry.sets.find(name);
    return it == registry.sets.end() ? nullptr : it->second;
}

unsigned CommandSetGeneration() { return Sets().generation; }

bool DispatchUiTrigger(IQD_App* app, const QString& instance, int id) {
    const auto set = FindCommandSet(instance);
    return set && Ask(set->exec, app, id, false);
}

bool DispatchUiIsEnabled(IQD_App* app, const QString& instance, int id) {
    const auto set = FindCommandSet(instance);
    return set && Ask(set->enabled, app, id, true);
}

bool DispatchUiIsChecked(IQD_App* app, const QString& instance, int id) {
    const auto set = FindCommandSet(instance);
    return set && Ask(set->checked, app, id, false);
}

bool DispatchUiIsVisible(IQD_App* app, const QString& instance, int id) {
    const auto set = FindCommandSet(instance);
    return set && Ask(set->visible, app, id, true);
}

QVariant DispatchUiValue(IQD_App* app, const QString& instance, int id) {
    const auto set = FindCommandSet(instance);
    return set && set->value ? set->value(app, id) : QVariant();
}

// A set with only exec runs it for menus too; menuExec, when set, takes precedence.
bool DispatchMenuTrigger(IQD_App* app, const QString& instance, int id) {
    const auto set = FindCommandSet(instance);
    if (!set) return false;
    return Ask(set->menuExec ? set->menuExec : set->exec, app, id, false);
}

bool DispatchMenuIsEnabled(IQD_App* app, const QString& instance, int id) {
    const auto set = FindCommandSet(instance);
    if (!set) return false;
    return Ask(set->menuEnabled ? set->menuEnabled : set->enabled, app, id, true);
}

// Asks menuVisible, else visible, else answers true.
bool DispatchMenuIsVisible(IQD_App* app, const QString& instance, int id) {
    const auto set = FindCommandSet(instance);
    if (!set) return false;
    return Ask(set->menuVisible ? set->menuVisible : set->visible, app, id, true);
}
