/*
 * Connects UI items to their command handlers: a proxy runs its handler list when triggered and
 * copies the handlers' states onto the bound actions and widgets. A timer object repeats that
 * copying for the proxies added to it. The timer does nothing until Start is called, and it keeps
 * plain pointers, so a proxy must be removed before it is destroyed.
 */
#include "app/ui/CQD_ActionProxy.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "app/ui/UiCommandSet.h"

CQD_ActionProxy::CQD_ActionProxy(IQD_App* app, std::vector<CQD_ProcTuple> tuples, bool menuForm)
    : m_app(app), m_tuples(std::move(tuples)), m_menuForm(menuForm) {}

// For "OFD_UndoRedo" and 10020 the list is that pair followed by the application's pair with the
// same id. An empty instance name gives the application's pair alone.
std::vector<CQD_ProcTuple> CQD_ActionProxy::TuplesFor(const QString& instance, int id) {
    std::vector<CQD_ProcTuple> tuples;
    const QString app = QLatin1String(kAppInstanceName);
    if (!instance.isEmpty() && instance != app) tuples.push_back({instance, id});
    tuples.push_back({app, id});
    return tuples;
}

void CQD_ActionProxy::BindAction(QAction* action) {
    if (action) m_actions.emplace_back(action);
}

void CQD_ActionProxy::BindWidget(QWidget* widget) {
    if (widget) m_widgets.emplace_back(widget);
}

bool CQD_ActionProxy::Enabled(const CQD_ProcTuple& tuple) const {
    return m_menuForm ? DispatchMenuIsEnabled(m_app, tuple.instance, tuple.id)
                      : DispatchUiIsEnabled(m_app, tuple.instance, tuple.id);
}

// Asks for the enabled state afresh instead of using m_enabled, which dates from the last update
// and may be out of date.
bool CQD_ActionProxy::Trigger() {
    for (const CQD_ProcTuple& tuple : m_tuples) {
        if (!Enabled(tuple)) continue;
        const bool handled = m_menuForm ? DispatchMenuTrigger(m_app, tuple.instance, tuple.id)
                                        : DispatchUiTrigger(m_app, tuple.instance, tuple.id);
        if (handled) return true;
    }
    return false;
}

void CQD_ActionProxy::UpdateState() {
    bool visible = false, enabled = false, checked = false;
    if (!m_tuples.empty()) {
        const CQD_ProcTuple& first = m_tuples.front();
        visible = m_menuForm ? DispatchMenuIsVisible(m_app, first.instance, first.id)
                             : DispatchUiIsVisible(m_app, first.instance, first.id);
    }
    // A hidden item is not asked further: its module may not be there.
    if (visible) {
        for (const CQD_ProcTuple& tuple : m_tuples) {
            if (!Enabled(tuple)) continue;
            // The checked state has no menu form here, so context-menu items use the same query as
            // the others.
            if (!enabled) checked = DispatchUiIsChecked(m_app, tuple.instance, tuple.id);
            enabled = true;
            break;
        }
    }
    m_visible = visible;
    m_enabled = enabled;
    m_checked = checked;
    for (const QPointer<QAction>& action : m_actions) {
        if (!action) continue;
        // Setters are called only on a difference, so a tick that finds nothing new causes no
        // change signals or repaints.
        if (action->isVisible() != visible) action->setVisible(visible);
        if (action->isEnabled() != enabled) action->setEnabled(enabled);
        if (action->isCheckable() && action->isChecked() != checked) action->setChecked(checked);
    }
    for (const QPointer<QWidget>& widget : m_widgets) {
        if (!widget) continue;
        // isHidden tells the widget's own state; isVisible would also be false while a parent is
        // hidden, and the comparison would then fail on each tick.
        if (widget->isHidden() == visible) widget->setVisible(visible);
        if (widget->isEnabled() != enabled) widget->setEnabled(enabled);
    }
}

CQD_ActionProxyTimer::CQD_ActionProxyTimer(QObject* parent) : QObject(parent), m_timer(new QTimer(this)) {
    m_timer->setInterval(100);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

void CQD_ActionProxyTimer::Add(CQD_ActionProxy* proxy) {
    if (proxy) m_proxies.push_back(proxy);
}

void CQD_ActionProxyTimer::Remove(CQD_ActionProxy* proxy) {
    // Drops every entry of the proxy, also when it was added more than once.
    m_proxies.erase(std::remove(m_proxies.begin(), m_proxies.end(), proxy), m_proxies.end());
}

void CQD_ActionProxyTimer::Clear() { m_proxies.clear(); }
void CQD_ActionProxyTimer::Start() { m_timer->start(); }
void CQD_ActionProxyTimer::Stop() { m_timer->stop(); }
bool CQD_ActionProxyTimer::IsActive() const { return m_timer->isActive(); }

bool CQD_ActionProxyTimer::Tick() {
    // A modal dialog's command may be changing what the states depend on
    // (the active document, the settings): ask again once it is closed.
    if (QApplication::activeModalWidget()) return false;
    // The loop walks the list itself, so handlers asked during an update must not add or remove
    // proxies.
    for (CQD_ActionProxy* proxy : m_proxies) proxy->UpdateState();
    if (m_afterTick) m_afterTick();
    return true;
}
