// Binding of a UI item to its commands. A proxy holds the ordered handler
// list of one item (CQD_ProcTuple: instance name and command id, the item's
// own instance first, then the application's) and the Qt action or widgets
// that show it.
//
// Triggering tries the handlers in order: one that is not enabled is
// skipped, and the first that reports the command handled ends the call.
// A state update asks: visible = the first handler's visible state;
// enabled = any handler enabled; checked = the checked state of the first
// enabled handler. CQD_ActionProxyTimer runs the updates of all its proxies
// every 100 ms, except while a modal dialog is open.
//
// GUI thread only. A proxy does not own what it is bound to; a bound
// action or widget that is destroyed is forgotten.
#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

class IQD_App;
class QAction;
class QTimer;
class QWidget;

struct CQD_ProcTuple {
    QString instance;
    int id = 0;
};

class CQD_ActionProxy {
public:
    // menuForm: context-menu items ask the sets' menu forms.
    CQD_ActionProxy(IQD_App* app, std::vector<CQD_ProcTuple> tuples, bool menuForm = false);

    // The handler list of an item of that instance: its own, then the
    // application's (once, when the item is the application's).
    static std::vector<CQD_ProcTuple> TuplesFor(const QString& instance, int id);

    void BindAction(QAction* action);
    void BindWidget(QWidget* widget);

    // Runs the handler chain; true when a handler took the command.
    bool Trigger();
    // Asks the handlers and applies the answers to what is bound.
    void UpdateState();

    bool IsVisible() const { return m_visible; }
    bool IsEnabled() const { return m_enabled; }
    bool IsChecked() const { return m_checked; }
    const std::vector<CQD_ProcTuple>& Tuples() const { return m_tuples; }
    int CommandId() const { return m_tuples.empty() ? 0 : m_tuples.front().id; }

private:
    bool Enabled(const CQD_ProcTuple& tuple) const;

    IQD_App* m_app;
    std::vector<CQD_ProcTuple> m_tuples;
    bool m_menuForm;
    std::vector<QPointer<QAction>> m_actions;
    std::vector<QPointer<QWidget>> m_widgets;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_checked = false;
};

// The one state timer of a set of proxies (100 ms). Proxies are not owned.
class CQD_ActionProxyTimer : public QObject {
public:
    explicit CQD_ActionProxyTimer(QObject* parent = nullptr);

    void Add(CQD_ActionProxy* proxy);
    void Remove(CQD_ActionProxy* proxy);
    void Clear();
    // Runs after every tick that updated the proxies.
    void SetAfterTick(std::function<void()> afterTick) { m_afterTick = std::move(afterTick); }
    void Start();
    void Stop();
    bool IsActive() const;
    // One tick: false, and nothing updated, while a modal dialog is open.
    bool Tick();

private:
    QTimer* m_timer;
    std::vector<CQD_ActionProxy*> m_proxies;
    std::function<void()> m_afterTick;
};
