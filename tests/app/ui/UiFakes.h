// Test doubles of the UI layer for the shell's tests and the modules that
// lean on it: a command set whose answers a test sets and whose calls it
// records, a document window with view state, a UI manager that records
// what is asked of it, and a progress window that records its values.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/IQD_UIMgr.h"
#include "app/ui/IQD_UIProgress.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_ChildFrame.h"

namespace apptest {

// The state behind a fake command set: per-id answers (defaults for ids
// not listed) and the ids executed, in order.
struct CommandSetState {
    bool execResult = true;
    bool enabledDefault = true;
    bool visibleDefault = true;
    std::set<int> disabled;
    std::set<int> hidden;
    std::set<int> checked;
    std::vector<int> executed;
    std::vector<int> menuExecuted;
    std::vector<std::pair<int, QString>> texts;
    std::vector<int> menusBuilt;

    bool Enabled(int id) const { return enabledDefault && !disabled.count(id); }
    bool Visible(int id) const { return visibleDefault && !hidden.count(id); }
};

// A command set named name over shared state; register it with
// RegisterCommandSet and keep the state alive while it is registered.
inline UiCommandSet FakeCommandSet(const QString& name, std::shared_ptr<CommandSetState> state) {
    UiCommandSet set;
    set.name = name;
    set.exec = [state](IQD_App*, int id) {
        state->executed.push_back(id);
        return state->execResult;
    };
    set.enabled = [state](IQD_App*, int id) { return state->Enabled(id); };
    set.checked = [state](IQD_App*, int id) { return state->checked.count(id) > 0; };
    set.visible = [state](IQD_App*, int id) { return state->Visible(id); };
    set.menuExec = [state](IQD_App*, int id) {
        state->menuExecuted.push_back(id);
        return state->execResult;
    };
    set.textChanged = [state](IQD_App*, int id, const QVariant& text) { state->texts.emplace_back(id, text.toString()); };
    set.buildMenu = [state](IQD_App*, int id, QToolButton*) { state->menusBuilt.push_back(id); };
    return set;
}

// Registers fake sets for a test and removes them (and any set the test
// registered by name) at its end.
class ScopedCommandSets {
public:
    ~ScopedCommandSets() {
        for (const QString& name : m_names) UnregisterCommandSet(name);
    }
    std::shared_ptr<CommandSetState> Add(const QString& name) {
        auto state = std::make_shared<CommandSetState>();
        RegisterCommandSet(FakeCommandSet(name, state));
        m_names.append(name);
        return state;
    }
    void Register(UiCommandSet set) {
        m_names.append(set.name);
        RegisterCommandSet(std::move(set));
    }

private:
    QStringList m_names;
};

// A document window with the view state the application's commands read,
// recording the operations asked of it.
class ViewFrame : public IQD_ChildFrame {
public:
    explicit ViewFrame(IQD_Base_Document* document, int docType = 2) : m_document(document), m_docType(docType) {}
    QWidget* GetWidget() override { return nullptr; }
    int GetDocType() override { return m_docType; }
    IQD_Base_Document* GetDocument() override { return m_document; }
    QString GetCurrentToolName() override { return tool; }
    void SetCurrentTool(const QString& name) override {
        tool = name;
        calls << "SetCurrentTool " + name;
    }
    int GetLayoutMode() override { return layout; }
    void SetLayoutMode(int mode) override {
        layout = mode;
        calls << QStringLiteral("SetLayoutMode %1").arg(mode);
    }
    int GetZoomMode() override { return zoomMode; }
    void SetZoom(int mode, float factor) override {
        zoomMode = mode;
        calls << QStringLiteral("SetZoom %1 %2").arg(mode).arg(factor);
    }
    void ZoomStep(bool in) override { calls << QStringLiteral("ZoomStep %1").arg(in); }
    void Rotate(bool clockwise) override { calls << QStringLiteral("Rotate %1").arg(clockwise); }
    int GetCurrentPageIndex() override { return page; }
    int GetPageCount() override { return pageCount; }
    void GoToDestination(int index) override {
        page = index;
        calls << QStringLiteral("GoToDestination %1").arg(index);
    }
    bool IsAtLastPage() override { return atLastPage; }
    bool SupportsViewCommands() override { return viewCommands; }
    void RefreshView() override { calls << "RefreshView"; }

    QString tool;
    int layout = 0;
    int zoomMode = 0;
    int page = 0;
    int pageCount = 10;
    bool atLastPage = false;
    bool viewCommands = true;
    QStringList calls;

private:
    IQD_Base_Document* m_document;
    int m_docType;
};

// A progress window that records what it is told.
class RecordingProgress : public IQD_UIProgress {
public:
    void SetText(const QString& value) override { text = value; }
    void SetRange(int low, int high) override {
        minimum = low;
        maximum = high;
    }
    void SetValue(int v) override { values.push_back(v); }
    int GetValue() override { return values.empty() ? 0 : values.back(); }
    bool IsCanceled() override { return canceled; }
    void SetMinimumDuration(int ms) override { minimumDuration = ms; }

    QString text;
    int minimum = 0, maximum = 0, minimumDuration = -1;
    std::vector<int> values;
    bool canceled = false;
};

// A UI manager without widgets: context menus answer the scripted id of
// their name (0 otherwise) and are recorded; progress windows are
// RecordingProgress objects the manager keeps until the test ends.
class FakeUIMgr : public IQD_UIMgr {
public:
    int ShowContextMenu(const QString& name, QWidget*, int x, int y) override {
        shownMenus << QStringLiteral("%1 %2,%3").arg(name).arg(x).arg(y);
        const auto it = menuChoices.find(name);
        return it == menuChoices.end() ? 0 : it->second;
    }
    IQD_UIProgress* CreateProgress(const QString& text, QWidget*, bool) override {
        progresses.push_back(std::make_unique<RecordingProgress>());
        progresses.back()->text = text;
        return progresses.back().get();
    }
    void CloseProgress(IQD_UIProgress* progress) override {
        if (progress) ++closedProgresses;
    }

    std::map<QString, int> menuChoices;
    QStringList shownMenus;
    std::vector<std::unique_ptr<RecordingProgress>> progresses;
    int closedProgresses = 0;
};

}  // namespace apptest
