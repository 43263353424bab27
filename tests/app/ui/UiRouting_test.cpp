/*
 * Checks how a command id finds the code that answers it, from a button's proxy through the named
 * command sets down to the application's own commands. A proxy holds an ordered list of set name
 * and id pairs; Trigger asks them in turn, and a timer tick asks them for the states it then
 * writes to a bound QAction. The routing tests use fake sets, found by name and removed at the end
 * of each test. The command tests build a host with a document and a recording window, make that
 * window active, and look at the recorded calls, the registry or the provider.
 */
#include "app/ui/CQD_ActionProxy.h"

#include <gtest/gtest.h>

#include "app/CQD_UndoRedo_Instance.h"
#include "docview/CQD_OFDProviderInstance.h"

#include <QAction>
#include <QDialog>

#include "app/IUndoDataItem.h"
#include "app/IUndoMgr.h"
#include "app/ui/AppCommands.h"
#include "app/ui/ToolCommandSets.h"
#include "app/ui/UiCommandSet.h"
#include "tests/app/ui/UiTestSupport.h"

namespace {

using apptest::ScopedCommandSets;

// A set that answers "not enabled" for an id is passed over without its exec being called, and the
// next entry in the chain gets the id. Here the module refuses 42, so only the application's list
// of executed ids grows.
TEST(UiRouting, DisabledHandlerIsSkippedAndTheApplicationRuns) {
    ScopedCommandSets sets;
    auto module = sets.Add("OFD_Test");
    auto app = sets.Add("OFD_App");
    // The application pointer may be null because the fake sets ignore it and answer from their
    // own state. TuplesFor places the module's entry first and appends one for "OFD_App".
    CQD_ActionProxy proxy(nullptr, CQD_ActionProxy::TuplesFor("OFD_Test", 42));
    // An assertion that stops the test, since the next line indexes the second entry.
    ASSERT_EQ(proxy.Tuples().size(), 2u);
    EXPECT_EQ(proxy.Tuples()[1].instance, "OFD_App");
    // The registered functions share this state object with the test, so a change made after the
    // proxy was built still counts at the next Trigger.
    module->disabled = {42};
    EXPECT_TRUE(proxy.Trigger());
    EXPECT_TRUE(module->executed.empty());
    EXPECT_EQ(app->executed, std::vector<int>{42});
    // The application's own items are routed to it once.
    EXPECT_EQ(CQD_ActionProxy::TuplesFor("OFD_App", 7).size(), 1u);
}

// The return value of exec decides whether the chain goes on: true stops it at that set, false
// passes the id to the next one. Trigger returns false only after both sets have declined.
TEST(UiRouting, HandledCommandEndsTheChain) {
    ScopedCommandSets sets;
    auto module = sets.Add("OFD_Test");
    auto app = sets.Add("OFD_App");
    CQD_ActionProxy proxy(nullptr, CQD_ActionProxy::TuplesFor("OFD_Test", 5));
    EXPECT_TRUE(proxy.Trigger());
    EXPECT_EQ(module->executed, std::vector<int>{5});
    EXPECT_TRUE(app->executed.empty());
    module->execResult = false;  // not handled: the application is asked next
    app->execResult = false;
    EXPECT_FALSE(proxy.Trigger());
    // The lists add up over both triggers. The module was asked each time, hence two entries,
    // while the application was reached only by the second trigger, hence one.
    EXPECT_EQ(module->executed, (std::vector<int>{5, 5}));
    EXPECT_EQ(app->executed, std::vector<int>{5});
}

// Pins the answers used when something is absent. An unknown set name gives false to each question
// asked here, so its items are neither usable nor shown. A registered set that lacks a function
// gets a default per question instead: not handled, enabled, not checked, visible.
TEST(UiRouting, MissingSetAndMissingFunctions) {
    EXPECT_FALSE(DispatchUiTrigger(nullptr, "OFD_Nobody", 1));
    EXPECT_FALSE(DispatchUiIsEnabled(nullptr, "OFD_Nobody", 1));
    EXPECT_FALSE(DispatchUiIsVisible(nullptr, "OFD_Nobody", 1));
    EXPECT_FALSE(DispatchMenuIsVisible(nullptr, "OFD_Nobody", 1));
    ScopedCommandSets sets;
    UiCommandSet bare;
    bare.name = "OFD_Bare";
    sets.Register(bare);
    EXPECT_FALSE(DispatchUiTrigger(nullptr, "OFD_Bare", 1));
    EXPECT_TRUE(DispatchUiIsEnabled(nullptr, "OFD_Bare", 1));
    EXPECT_FALSE(DispatchUiIsChecked(nullptr, "OFD_Bare", 1));
    EXPECT_TRUE(DispatchUiIsVisible(nullptr, "OFD_Bare", 1));
    // Menu forms fall back to the ribbon forms.
    UiCommandSet menus;
    menus.name = "OFD_Menus";
    // Only the ribbon form of enabled is set. A set with no enabled function at all counts as
    // enabled, so the false expected from the menu query below can only come from this predicate.
    menus.enabled = UiCommandSet::Always(false);
    // AppOnly wraps a predicate that looks at the application and not at the id. The dispatch
    // calls below pass a null application, which makes this one true.
    menus.menuVisible = UiCommandSet::AppOnly([](IQD_App* app) { return app == nullptr; });
    sets.Register(menus);
    EXPECT_FALSE(DispatchMenuIsEnabled(nullptr, "OFD_Menus", 1));
    EXPECT_TRUE(DispatchMenuIsVisible(nullptr, "OFD_Menus", 1));
    EXPECT_FALSE(RegisterCommandSet(UiCommandSet{}));  // nameless
}

// One Tick carries visible, enabled and checked from the sets to the action. Visibility follows
// the module, while enabled and checked come from the first set in the chain that is enabled for
// the id.
TEST(UiRouting, OneTickAppliesTheStatesToTheAction) {
    ScopedCommandSets sets;
    auto module = sets.Add("OFD_Test");
    auto app = sets.Add("OFD_App");
    CQD_ActionProxy proxy(nullptr, CQD_ActionProxy::TuplesFor("OFD_Test", 9));
    QAction action;
    // Qt keeps a non-checkable action unchecked, so without this the checked expectations could
    // not be met.
    action.setCheckable(true);
    proxy.BindAction(&action);
    // Declared after the proxy and the action, so it is destroyed before the objects it works on.
    CQD_ActionProxyTimer timer;
    timer.Add(&proxy);
    int afterTicks = 0;
    timer.SetAfterTick([&] { ++afterTicks; });

    // The first five flags are the answers of the two sets for id 9, the last three the state the
    // action must show. There is no flag for the application's visibility, because its set stays
    // visible throughout.
    struct Case {
        const char* name;
        bool moduleVisible, moduleEnabled, moduleChecked, appEnabled, appChecked;
        bool wantVisible, wantEnabled, wantChecked;
    };
    // Row one has only the module checked and expects a check mark, so the module answers while it
    // is enabled. Row three has only the application checked, but both sets are disabled, so its
    // mark is not used. Row four hides the module and expects a hidden, disabled and unchecked
    // action even though both sets are enabled and checked.
    const Case cases[] = {
        {"module answers", true, true, true, true, false, true, true, true},
        {"module disabled: the application checks", true, false, true, true, true, true, true, true},
        {"both disabled", true, false, false, false, true, true, false, false},
        {"the module's visibility rules", false, true, true, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both states and the action live across the rows, so each row assigns all of these id
        // sets anew, also with an empty set, to clear what the row before left behind.
        module->hidden = c.moduleVisible ? std::set<int>{} : std::set<int>{9};
        module->disabled = c.moduleEnabled ? std::set<int>{} : std::set<int>{9};
        module->checked = c.moduleChecked ? std::set<int>{9} : std::set<int>{};
        app->disabled = c.appEnabled ? std::set<int>{} : std::set<int>{9};
        app->checked = c.appChecked ? std::set<int>{9} : std::set<int>{};
        EXPECT_TRUE(timer.Tick());
        EXPECT_EQ(action.isVisible(), c.wantVisible);
        EXPECT_EQ(action.isEnabled(), c.wantEnabled);
        EXPECT_EQ(action.isChecked(), c.wantChecked);
    }
    // The callback runs once per tick, and the four rows made one tick each.
    EXPECT_EQ(afterTicks, 4);
    // The ticks so far were direct calls that needed no running timer. Starting it last keeps
    // timed ticks out of the count above.
    timer.Start();
    EXPECT_TRUE(timer.IsActive());
}

// While a modal dialog is open, Tick returns false and leaves the actions as they are; the pending
// state is applied by the first tick after the dialog closes.
TEST(UiRouting, NoTickWhileAModalDialogIsOpen) {
    ScopedCommandSets sets;
    auto module = sets.Add("OFD_Test");
    // The list is written out with one entry, so there is no application behind the module to take
    // over when the module is disabled.
    CQD_ActionProxy proxy(nullptr, {{"OFD_Test", 3}});
    QAction action;
    proxy.BindAction(&action);
    CQD_ActionProxyTimer timer;
    timer.Add(&proxy);
    // A new QAction is enabled, so this gives the tick a visible change to make. The action still
    // being enabled after the first tick proves that nothing was applied.
    module->disabled = {3};
    QDialog dialog;
    dialog.setModal(true);
    // show returns at once, where exec would block the test. Qt wants the modal flag set before
    // the dialog is shown.
    dialog.show();
    // Without an active modal widget the expectations below would say nothing about the dialog
    // rule, so the test stops here.
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(timer.Tick());
    EXPECT_TRUE(action.isEnabled());
    dialog.hide();
    EXPECT_TRUE(timer.Tick());
    EXPECT_FALSE(action.isEnabled());
}

// The application's commands against one document window.
struct AppCase {
    const char* name;
    int id;
    // Also used as the type of both the document and the window. By the row names, 2 is OFD, 3
    // PDF, 4 OPG and 5 multi-document.
    int kind;  // 0: no document window
    bool viewCommands = true;
    // As the layout rows show: 0 single, 1 double, 2 single continuous, 3 double continuous, 4
    // cover double, 5 cover double continuous.
    int layout = 0;
    bool atLastPage = false;
    bool modified = false;
    bool untitled = false;
    const char* tool = "";
    // As the zoom rows show: 1 fit height, 2 fit width, 4 actual size, 5 fit page.
    int zoomMode = 0;
    // 0 day, 1 night, 2 eye care, 3 custom. It is a registry setting and not part of the window,
    // so a background item can be checked with no window open.
    int colorMode = 0;
    // Enabled and checked are answered separately. The row "hand without view commands" expects a
    // disabled item that is still checked, because the window's tool is Hand.
    bool wantEnabled = false;
    bool wantChecked = false;
};

TEST(AppCommands, EnabledAndCheckedTable) {
    // For the paging rows, being at the last page turns next or last off in layouts 1, 3 and 4,
    // but next stays enabled in layout 0. For saving, an OFD needs either a change or a missing
    // path, and a modified PDF cannot be saved with 10003 although 10004 accepts it.
    const AppCase cases[] = {
        {"open without a window", 10002, 0, true, 0, false, false, false, "", 0, 0, true, false},
        {"10007 without a window", 10007, 0, true, 0, false, false, false, "", 0, 0, true, false},
        {"settings without a window", 10009, 0, true, 0, false, false, false, "", 0, 0, true, false},
        {"10112 without a window", 10112, 0, true, 0, false, false, false, "", 0, 0, true, false},
        {"10701 without a window", 10701, 0, true, 0, false, false, false, "", 0, 0, true, false},
        {"10702 without a window", 10702, 0, true, 0, false, false, false, "", 0, 0, true, false},
        {"about without a window", 10703, 0, true, 0, false, false, false, "", 0, 0, true, false},
        {"10704 without a window", 10704, 0, true, 0, false, false, false, "", 0, 0, true, false},
        {"11370 without a window", 11370, 0, true, 0, false, false, false, "", 0, 0, true, false},
        {"trace source never", 10105, 2, true, 0, false, false, false, "", 0, 0, false, false},
        {"trace parser never", 10106, 2, true, 0, false, false, false, "", 0, 0, false, false},
        {"save as needs a window", 10004, 0, true, 0, false, false, false, "", 0, 0, false, false},
        {"save as OFD", 10004, 2, true, 0, false, false, false, "", 0, 0, true, false},
        {"save as PDF", 10004, 3, true, 0, false, false, false, "", 0, 0, true, false},
        {"save as OPG", 10004, 4, true, 0, false, false, false, "", 0, 0, false, false},
        {"print PDF", 10005, 3, true, 0, false, false, false, "", 0, 0, true, false},
        {"print multi-document", 10005, 5, true, 0, false, false, false, "", 0, 0, false, false},
        {"save unmodified", 10003, 2, true, 0, false, false, false, "", 0, 0, false, false},
        {"save modified", 10003, 2, true, 0, false, true, false, "", 0, 0, true, false},
        {"save untitled", 10003, 2, true, 0, false, false, true, "", 0, 0, true, false},
        {"save modified PDF", 10003, 3, true, 0, false, true, false, "", 0, 0, false, false},
        {"cover-up OFD", 10640, 2, true, 0, false, false, false, "Coverup", 0, 0, true, true},
        {"cover-up PDF", 10640, 3, true, 0, false, false, false, "", 0, 0, false, false},
        {"day checked", 10231, 2, true, 0, false, false, false, "", 0, 0, true, true},
        {"night unchecked in day mode", 10232, 2, true, 0, false, false, false, "", 0, 0, true, false},
        {"night checked", 10232, 3, true, 0, false, false, false, "", 0, 1, true, true},
        {"eye care checked", 10233, 2, true, 0, false, false, false, "", 0, 2, true, true},
        {"custom checked", 10234, 2, true, 0, false, false, false, "", 0, 3, true, true},
        {"background without a window", 10231, 0, true, 0, false, false, false, "", 0, 0, false, true},
        {"hand", 10601, 2, true, 0, false, false, false, "Hand", 0, 0, true, true},
        {"hand, other tool", 10601, 2, true, 0, false, false, false, "TextSel", 0, 0, true, false},
        {"hand without view commands", 10601, 4, false, 0, false, false, false, "Hand", 0, 0, false, true},
        {"zoom in", 10602, 2, true, 0, false, false, false, "", 0, 0, true, false},
        {"zoom out without view commands", 10603, 2, false, 0, false, false, false, "", 0, 0, false, false},
        {"actual size", 10604, 2, true, 0, false, false, false, "", 4, 0, true, true},
        {"fit page", 10605, 2, true, 0, false, false, false, "", 5, 0, true, true},
        {"fit width", 10606, 3, true, 0, false, false, false, "", 2, 0, true, true},
        {"fit height", 10607, 2, true, 0, false, false, false, "", 1, 0, true, true},
        {"fit height, other zoom", 10607, 2, true, 0, false, false, false, "", 2, 0, true, false},
        {"first page", 10611, 2, true, 0, true, false, false, "", 0, 0, true, false},
        {"previous page", 10612, 2, true, 1, true, false, false, "", 0, 0, true, false},
        {"next page at the end, single", 10613, 2, true, 0, true, false, false, "", 0, 0, true, false},
        {"next page at the end, double", 10613, 2, true, 1, true, false, false, "", 0, 0, false, false},
        {"last page at the end, cover", 10614, 2, true, 4, true, false, false, "", 0, 0, false, false},
        {"last page, cover continuous", 10614, 2, true, 5, false, false, false, "", 0, 0, true, false},
        {"next page at the end, double continuous", 10613, 2, true, 3, true, false, false, "", 0, 0, false, false},
        {"single page layout", 10621, 2, true, 0, false, false, false, "", 0, 0, true, true},
        {"single continuous", 10622, 2, true, 2, false, false, false, "", 0, 0, true, true},
        {"double", 10623, 2, true, 1, false, false, false, "", 0, 0, true, true},
        {"double continuous, other layout", 10624, 2, true, 1, false, false, false, "", 0, 0, true, false},
        {"cover double", 10625, 2, true, 4, false, false, false, "", 0, 0, true, true},
        {"cover double continuous", 10626, 3, true, 5, false, false, false, "", 0, 0, true, true},
        {"rotate", 10631, 2, true, 0, false, false, false, "", 0, 0, true, false},
        {"rotate without view commands", 10632, 5, false, 0, false, false, false, "", 0, 0, false, false},
        {"zoom without a window", 10602, 0, true, 0, false, false, false, "", 0, 0, false, false},
        {"an id of nobody", 12345, 2, true, 0, false, false, false, "", 0, 0, false, false},
    };
    // Each row gets its own host, document and window, so no setting or tool leaks from one row
    // into the next.
    for (const AppCase& c : cases) {
        SCOPED_TRACE(c.name);
        apptest::RibbonHost host;
        apptest::FakeDocument document(&host.app, c.kind);
        document.modified = c.modified;
        // An empty path is what makes a document untitled, and that alone enables save without any
        // modification.
        document.sourcePath = c.untitled ? QString() : QStringLiteral("/tmp/a.ofd");
        apptest::ViewFrame frame(&document, c.kind);
        frame.viewCommands = c.viewCommands;
        frame.layout = c.layout;
        frame.atLastPage = c.atLastPage;
        frame.tool = QString::fromUtf8(c.tool);
        frame.zoomMode = c.zoomMode;
        // With kind 0 the document and window objects still exist but are not made active, which
        // is how the commands see "no window".
        host.mainFrame.active = c.kind ? &frame : nullptr;
        host.registry->SetValue("ColorMode", c.colorMode, "prefersetting");
        EXPECT_EQ(AppIsCommandEnabled(&host.app, c.id), c.wantEnabled);
        EXPECT_EQ(AppIsCommandChecked(&host.app, c.id), c.wantChecked);
    }
}

// Each command must reach the active window as one particular call with particular arguments,
// which ViewFrame records as text.
TEST(AppCommands, CommandsActOnTheActiveWindow) {
    struct Case {
        int id;
        int layout;
        int page;
        const char* want;
    };
    // Previous and next move by one page in layout 0 and by two in the double layouts, and the
    // result is kept within the document. From page 1 in layout 3, 1 - 2 = -1 becomes 0; from page
    // 9 in layout 5, 9 + 2 = 11 becomes 9, the last index of the window's 10 pages. Flags are
    // recorded as 1 or 0.
    const Case cases[] = {
        {10601, 0, 0, "SetCurrentTool Hand"},
        {10640, 0, 0, "SetCurrentTool Coverup"},
        {10602, 0, 0, "ZoomStep 1"},
        {10603, 0, 0, "ZoomStep 0"},
        {10604, 0, 0, "SetZoom 4 1"},
        {10605, 0, 0, "SetZoom 5 0"},
        {10606, 0, 0, "SetZoom 2 0"},
        {10607, 0, 0, "SetZoom 1 0"},
        {10611, 0, 5, "GoToDestination 0"},
        {10612, 0, 5, "GoToDestination 4"},
        {10612, 1, 5, "GoToDestination 3"},
        {10612, 3, 1, "GoToDestination 0"},
        {10613, 0, 5, "GoToDestination 6"},
        {10613, 4, 5, "GoToDestination 7"},
        {10613, 5, 9, "GoToDestination 9"},
        {10614, 0, 0, "GoToDestination 9"},
        {10621, 3, 0, "SetLayoutMode 0"},
        {10622, 0, 0, "SetLayoutMode 2"},
        {10623, 0, 0, "SetLayoutMode 1"},
        {10624, 0, 0, "SetLayoutMode 3"},
        {10625, 0, 0, "SetLayoutMode 4"},
        {10626, 0, 0, "SetLayoutMode 5"},
        {10631, 0, 0, "Rotate 1"},
        {10632, 0, 0, "Rotate 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        apptest::RibbonHost host;
        apptest::FakeDocument document(&host.app);
        apptest::ViewFrame frame(&document);
        frame.layout = c.layout;
        frame.page = c.page;
        host.mainFrame.active = &frame;
        EXPECT_TRUE(AppOnCommand(&host.app, c.id));
        // back() on an empty list is undefined in Qt, so a command that recorded nothing must stop
        // the test here.
        ASSERT_FALSE(frame.calls.isEmpty());
        EXPECT_EQ(frame.calls.back().toStdString(), c.want);
    }
    apptest::RibbonHost host;
    EXPECT_FALSE(AppOnCommand(&host.app, 10601));  // no window
    EXPECT_TRUE(AppOnCommand(&host.app, 10002));
    // Handled without a window, although the table above expects 10004 to be disabled in that
    // state. The return value therefore does not tell whether a command is enabled.
    EXPECT_TRUE(AppOnCommand(&host.app, 10004));
    EXPECT_FALSE(AppOnCommand(&host.app, 12345));
}

// These ids have no action of their own: they are hidden and unhandled until a runner is set for
// them, and become so again once it is removed.
TEST(AppCommands, RunnersCarryTheCommandsOfOtherOwners) {
    apptest::RibbonHost host;
    for (int id : {10005, 10009, 10105, 10106, 10234, 10702, 10703, 10803}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(AppIsCommandVisible(&host.app, id));
        EXPECT_FALSE(AppOnCommand(&host.app, id));
        int runs = 0;
        // The runner is stored by id alone, not per host, and this one refers to locals of the
        // loop body.
        SetCommandRunner(id, [&](IQD_App* app) {
            EXPECT_EQ(app, &host.app);
            ++runs;
        });
        EXPECT_TRUE(AppIsCommandVisible(&host.app, id));
        EXPECT_TRUE(AppOnCommand(&host.app, id));
        EXPECT_EQ(runs, 1);
        // An empty function removes the runner. It has to happen in each round, before the counter
        // that the lambda refers to goes out of scope.
        SetCommandRunner(id, {});
        EXPECT_FALSE(AppIsCommandVisible(&host.app, id));
    }
    // A command the application carries out itself is visible with no runner set.
    EXPECT_TRUE(AppIsCommandVisible(&host.app, 10002));
}

// Choosing a background stores the mode with its colours in the registry and then refreshes the
// window and the document, but only when the mode really changes.
TEST(AppCommands, PageBackgroundWritesTheColoursOnce) {
    apptest::RibbonHost host;
    apptest::FakeDocument document(&host.app);
    apptest::ViewFrame frame(&document);
    host.mainFrame.active = &frame;
    EXPECT_TRUE(AppOnCommand(&host.app, 10232));
    auto value = [&](const char* key) { return host.registry->Value(key, QVariant(), "prefersetting"); };
    EXPECT_EQ(value("ColorMode").toInt(), 1);
    EXPECT_EQ(value("bUseAppColor").toInt(), 0);
    EXPECT_EQ(value("PageBgColor").toUInt(), 0x000000u);
    EXPECT_EQ(value("TextColor").toUInt(), 0xFFFFFFu);
    EXPECT_EQ(value("bOnlyForWB").toInt(), 1);
    // Compares the whole list, so a second refresh or any other call on the window would fail
    // here.
    EXPECT_EQ(frame.calls, QStringList{"RefreshView"});
    EXPECT_EQ(document.updateViewCalls, 1);
    EXPECT_TRUE(AppOnCommand(&host.app, 10232));  // the same mode again: nothing
    EXPECT_EQ(document.updateViewCalls, 1);
    EXPECT_TRUE(AppOnCommand(&host.app, 10233));
    EXPECT_EQ(value("PageBgColor").toUInt(), 0xCCEDC7u);
    // Going back to day mode turns the application colour flag on again, which night mode had set
    // to 0.
    EXPECT_TRUE(AppOnCommand(&host.app, 10231));
    EXPECT_EQ(value("bUseAppColor").toInt(), 1);
    EXPECT_EQ(value("PageBgColor").toUInt(), 0xFFFFFFu);
    EXPECT_TRUE(AppIsCommandChecked(&host.app, 10231));
}

class FakeUndo : public IUndoMgr {
public:
    void Push(IQD_Base_Document*, IUndoDataItem*) override {}
    void BeginGroup(IQD_Base_Document*) override {}
    void EndGroup(IQD_Base_Document*) override {}
    void RemapAnnot(IQD_Base_Document*, uint32_t, XK::CSerialObject*) override {}
    void RemapOutline(IQD_Base_Document*, XK::CSerialObject*, const QString&, XK::CSerialObject*) override {}
    void RemapPageObject(IQD_Base_Document*, IQD_PageObject*, IQD_PageObject*) override {}
    bool Undo(IQD_Base_Document*) override { return ++undos, true; }
    bool Redo(IQD_Base_Document*) override { return ++redos, true; }
    bool CanUndo(IQD_Base_Document*) override { return canUndo; }
    bool CanRedo(IQD_Base_Document*) override { return canRedo; }
    void ForgetDocument(IQD_Base_Document*) override {}
    void AddListener(IUndoListener*) override {}
    void RemoveListener(IUndoListener*) override {}
    bool canUndo = false, canRedo = false;
    int undos = 0, redos = 0;
};

// A step that counts how often it is undone and redone.
class CountedStep : public IUndoDataItem {
public:
    // Keeps the address of the counter, so the counter must outlive any use of the step.
    explicit CountedStep(int* runs) : m_runs(runs) {}
    int GetType() override { return 2; }
    void Undo() override { ++*m_runs; }
    void Redo() override { ++*m_runs; }

private:
    int* m_runs;
};

// Follows 10020 (undo) and 10021 (redo) through each state: module absent, no document, nothing to
// undo, one step pushed, step undone, step redone. The commands are expected to be enabled only
// when the active document has a step in that direction.
TEST(AppCommands, UndoRedoRunsTheUndoModulesCommands) {
    apptest::RibbonHost host;
    EXPECT_FALSE(DispatchUiIsEnabled(&host.app, "OFD_UndoRedo", 10020));  // no module
    EXPECT_FALSE(DispatchUiTrigger(&host.app, "OFD_UndoRedo", 10020));
    auto* module = new CQD_UndoRedo_Instance(&host.app);  // released by the application
    ASSERT_TRUE(host.app.RegisterInstance(module));
    EXPECT_FALSE(DispatchUiIsEnabled(&host.app, "OFD_UndoRedo", 10020));  // no document
    apptest::FakeDocument document(&host.app);
    apptest::ViewFrame frame(&document);
    host.mainFrame.active = &frame;
    EXPECT_FALSE(DispatchUiIsEnabled(&host.app, "OFD_UndoRedo", 10020));
    int runs = 0;
    // A pushed step can be undone but not yet redone, so only 10020 becomes enabled.
    module->GetUndoMgr().Push(&document, new CountedStep(&runs));
    EXPECT_TRUE(DispatchUiIsEnabled(&host.app, "OFD_UndoRedo", 10020));
    EXPECT_FALSE(DispatchUiIsEnabled(&host.app, "OFD_UndoRedo", 10021));
    EXPECT_TRUE(DispatchUiTrigger(&host.app, "OFD_UndoRedo", 10020));
    EXPECT_FALSE(DispatchUiIsEnabled(&host.app, "OFD_UndoRedo", 10020));
    EXPECT_TRUE(DispatchUiIsEnabled(&host.app, "OFD_UndoRedo", 10021));
    EXPECT_TRUE(DispatchUiTrigger(&host.app, "OFD_UndoRedo", 10021));
    // Undo and redo raise the same counter, so one of each gives 2.
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(DispatchUiIsChecked(&host.app, "OFD_UndoRedo", 10020));
    EXPECT_FALSE(DispatchUiTrigger(&host.app, "OFD_UndoRedo", 10022));
    // The host was declared first and is destroyed last, along with the module it releases. The
    // module must drop the document and its step, and the host the window, while those objects
    // still exist.
    module->GetUndoMgr().ForgetDocument(&document);
    host.mainFrame.active = nullptr;
}

TEST(AppCommands, LinkAndTextToolsNeedAnnotatableOfd) {
    ScopedCommandSets sets;
    sets.Register(LinkAnnotCommandSet());
    sets.Register(TextAnnotCommandSet());
    struct Case {
        const char* name;
        int kind;
        uint32_t permissions;
        bool want;
    };
    // By the row names, 0x08 is the editing right and 0x20 the annotation right; 0x28 is both
    // together. The tools need both bits and an OFD document, so a PDF with 0x28 is still refused.
    const Case cases[] = {
        {"OFD with both", 2, 0x28, true},
        {"OFD without editing", 2, 0x20, false},
        {"OFD without annotations", 2, 0x08, false},
        {"PDF with both", 3, 0x28, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apptest::RibbonHost host;
        apptest::FakeDocument document(&host.app, c.kind);
        document.permissions = c.permissions;
        apptest::ViewFrame frame(&document, c.kind);
        host.mainFrame.active = &frame;
        // The first element spells out std::pair because the list's element type is deduced from
        // it; the bare braces after it take that type.
        for (auto [instance, id] : {std::pair{"OFD_LinkAnnot", 10515}, {"OFD_TextAnnot", 10518}, {"OFD_TextAnnot", 10519}})
            EXPECT_EQ(DispatchUiIsEnabled(&host.app, instance, id), c.want) << id;
    }
    // The tools are the OFD provider's: the command makes its tool current
    // there, and is checked while it is.
    apptest::RibbonHost host;
    apptest::FakeDocument document(&host.app);
    apptest::ViewFrame frame(&document);
    host.mainFrame.active = &frame;
    struct Tool {
        const char* instance;
        int id;
        const char* tool;
    };
    const Tool tools[] = {{"OFD_LinkAnnot", 10515, "Link"}, {"OFD_TextAnnot", 10518, "TextBox"},
                          {"OFD_TextAnnot", 10519, "CalloutBox"}};
    // The document and window are in place, but with no provider there is nobody to hold the tool,
    // so the command reports not handled.
    EXPECT_FALSE(DispatchUiTrigger(&host.app, "OFD_LinkAnnot", 10515));  // no provider
    // Constructing it with the application is enough for the commands to find it; the test makes
    // no registration call for it.
    CQD_OFDProviderInstance provider(&host.app);
    for (const Tool& t : tools) {
        SCOPED_TRACE(t.tool);
        // From the second round on, the tool of the previous round is still current. In the third
        // round that is TextBox, from the same set, so the check mark must depend on the id and
        // not just on the set.
        EXPECT_FALSE(DispatchUiIsChecked(&host.app, t.instance, t.id));
        EXPECT_TRUE(DispatchUiTrigger(&host.app, t.instance, t.id));
        EXPECT_EQ(provider.GetCurrentToolName(), QString::fromLatin1(t.tool));
        EXPECT_TRUE(DispatchUiIsChecked(&host.app, t.instance, t.id));
        EXPECT_TRUE(frame.tool.isEmpty());  // not the window's own
    }
    // Changing the tool directly clears the check mark, since the state is read from the provider
    // and not remembered from the last command.
    provider.SetCurrentTool(QStringLiteral("Hand"));
    EXPECT_FALSE(DispatchUiIsChecked(&host.app, "OFD_TextAnnot", 10519));
    // 10515 belongs to the link set, so the text set does not handle it.
    EXPECT_FALSE(DispatchUiTrigger(&host.app, "OFD_TextAnnot", 10515));
    // Takes the 0x08 bit away. The trigger tests the permissions itself, so it fails even without
    // an enabled query first, and the provider keeps its Hand tool.
    document.permissions = 0x20;
    EXPECT_FALSE(DispatchUiTrigger(&host.app, "OFD_LinkAnnot", 10515));
    EXPECT_EQ(provider.GetCurrentToolName(), QStringLiteral("Hand"));
    // The page-object items come with their module: without it the shell
    // has no set for them, so they route nowhere and stay hidden.
    EXPECT_FALSE(DispatchUiTrigger(&host.app, "OFD_PageObjectOperate", 11211));
    EXPECT_FALSE(DispatchUiIsEnabled(&host.app, "OFD_PageObjectOperate", 11211));
    EXPECT_FALSE(DispatchUiIsVisible(&host.app, "OFD_PageObjectOperate", 11211));
}

}  // namespace
