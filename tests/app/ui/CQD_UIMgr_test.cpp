/*
 * Drives the UI manager and its progress window without a user or a running event loop. A fixture
 * builds a real manager on an in-memory application and replaces the interactive step of a menu
 * with a callback that records the entries and picks one by name. A test therefore sets the
 * choice, shows a menu, then reads the returned value, the recorded lists and the fakes behind the
 * commands. The progress tests trigger timer ticks and deferred deletions by hand, and report the
 * value 0 only after setting a duration and range, because that report starts the clock.
 */
#include "app/ui/CQD_UIMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "app/ui/CQD_ContextMenu.h"
#include "app/ui/CQD_RibbonBackstageView.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_RibbonMenu.h"
#include "app/ui/CQD_UIProgress.h"
#include "tests/app/ui/UiTestSupport.h"

namespace {

using apptest::ScopedCommandSets;

// The main window with its UI manager built from the shipped description;
// menus choose the entry named choice (none when empty).
struct ManagedWindow {
    // Must stay above app: MemoryParts gets this pointer's address while app is initialised, and a
    // later initialiser would set it back to null.
    apptest::MemoryRegistry* registry = nullptr;
    CQD_App app{apptest::MemoryParts(&registry)};
    apptest::FakeMainFrame mainFrame;
    QWidget window;
    // Built from the addresses of app and window, so it is declared after them and destroyed
    // before them.
    CQD_UIMgr manager{&app, &window};
    QString choice;
    QStringList offered;       // the entries of the last menu, in order ("-" for separators)
    QStringList greyed;        // its disabled entries
    QPoint shownAt;

    // The application knows its main window and manager before Build runs. The chooser captures
    // this, so the fixture must stay at one address for its whole life.
    ManagedWindow() {
        RegisterShellCommandSets();
        app.SetMainWindow(&mainFrame, &window);
        app.SetUIMgr(&manager);
        window.resize(800, 600);
        manager.Build();
        // With the engine's timer stopped, none of its ticks can fall into a test that delivers
        // events.
        manager.GetEngine()->GetTimer()->Stop();
        manager.SetMenuChooser([this](QMenu* menu, const QPoint& at) -> QAction* {
            shownAt = at;
            offered.clear();
            greyed.clear();
            QAction* chosen = nullptr;
            // The loop goes on after a match, so offered and greyed describe the whole menu
            // whatever is chosen.
            for (QAction* action : menu->actions()) {
                offered << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
                if (!action->isSeparator() && !action->isEnabled()) greyed << action->objectName();
                if (action->objectName() == choice) chosen = action;
            }
            return chosen;
        });
    }
    // Runs before the members are destroyed. The application outlives manager, window and
    // mainFrame, so its pointers to them are cleared first.
    ~ManagedWindow() {
        app.SetUIMgr(nullptr);
        app.SetMainWindow(nullptr, nullptr);
    }
};

TEST(CQD_UIMgr, ContextMenuChoiceRunsThroughItsInstance) {
    ManagedWindow w;
    ScopedCommandSets sets;
    auto seal = sets.Add("OFD_Seal");
    // The two states show differently: hidden 11293 is missing from offered, while disabled 11292
    // (canelseal) is still offered and also appears in greyed.
    seal->hidden = {11293};
    seal->disabled = {11292};
    w.choice = "verifyseal";
    EXPECT_EQ(w.manager.ShowContextMenu("RightMouseMenu_SG", &w.window, 10, 20), 11291);
    EXPECT_EQ(seal->menuExecuted, std::vector<int>{11291});
    EXPECT_TRUE(seal->executed.empty());  // the menu form ran
    EXPECT_EQ(w.offered, (QStringList{"verifyseal", "canelseal"}));
    EXPECT_EQ(w.greyed, QStringList{"canelseal"});
    // Positions are passed relative to the given widget and reach the menu as global coordinates.
    EXPECT_EQ(w.shownAt, w.window.mapToGlobal(QPoint(10, 20)));
    // A disabled entry chosen, no choice, unknown and empty names: 0.
    w.choice = "canelseal";
    EXPECT_EQ(w.manager.ShowContextMenu("RightMouseMenu_SG", &w.window, 0, 0), 0);
    w.choice.clear();
    EXPECT_EQ(w.manager.ShowContextMenu("RightMouseMenu_SG", &w.window, 0, 0), 0);
    EXPECT_EQ(w.manager.ShowContextMenu("NoSuchMenu", &w.window, 0, 0), 0);
    EXPECT_EQ(w.manager.ShowContextMenu("", &w.window, 0, 0), 0);
    // The count is still the one from the first choice, so none of the four calls that returned 0
    // ran a command.
    EXPECT_EQ(seal->menuExecuted.size(), 1u);
}

TEST(CQD_UIMgr, MenusLeaveOutItemsOfAbsentModules) {
    ManagedWindow w;
    ScopedCommandSets sets;
    auto text = sets.Add("OFD_TextSelect");
    w.choice = "highlightrightmenu";
    // Only 11274 and 11275 drop out between the two separators, and the separators themselves
    // stay. That is why two "-" stand next to each other in the expected list.
    EXPECT_EQ(w.manager.ShowContextMenu("Text", &w.window, 0, 0), 11276);
    // The bookmark and semantic-tree entries need their panels' sets.
    EXPECT_EQ(w.offered, (QStringList{"copytoclip", "selectcurpageAll", "cancelSelect", "-", "-", "highlightrightmenu",
                                      "underline", "squigglyrightmenu", "strikeoutrightmenu"}));
    // Without the page-object module its menu has no entries to offer.
    w.choice = "objectdelete";
    EXPECT_EQ(w.manager.ShowContextMenu("PageObjectOperate", &w.window, 0, 0), 0);
    EXPECT_FALSE(w.offered.contains("objectdelete"));
}

TEST(CQD_UIMgr, DefaultContextMenuDispatchesTheChosenAction) {
    ManagedWindow w;
    apptest::FakeDocument document(&w.app);
    apptest::ViewFrame frame(&document);
    // The rotate command acts on the active frame, so the fake must be in place before the menu is
    // shown.
    w.mainFrame.active = &frame;
    IQD_ContextMenu* menu = w.manager.GetDefaultContextMenu();
    ASSERT_NE(menu, nullptr);
    w.choice = "Default_RotateClockwise";
    // Unlike ShowContextMenu, which returns the command id, Show returns the action itself and the
    // id is read from its data.
    QAction* chosen = menu->Show(&w.window, 5, 5);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->data().toInt(), 10631);
    EXPECT_EQ(frame.calls, QStringList{"Rotate 1"});
    EXPECT_FALSE(w.offered.contains("Default_TextSelect"));  // text selection is not there
    w.choice.clear();
    EXPECT_EQ(menu->Show(&w.window, 5, 5), nullptr);
}

TEST(CQD_UIMgr, ProgressWindowSitsAtTheMainWindowsLowerRight) {
    ManagedWindow w;
    w.window.move(100, 50);
    w.window.show();
    IQD_UIProgress* progress = w.manager.CreateProgress("转换中...", nullptr, true);
    ASSERT_NE(progress, nullptr);
    auto* window = dynamic_cast<CQD_UIProgress*>(progress);
    ASSERT_NE(window, nullptr);
    // Turns null when the window is destroyed, so the deletion can be checked without touching a
    // dangling pointer.
    QPointer<CQD_UIProgress> alive(window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), &w.window);
    EXPECT_EQ(progress->GetValue(), 0);
    const QPoint corner = w.window.mapToGlobal(QPoint(w.window.width(), w.window.height()));
    // With the client area's origin at (100, 50), its lower right corner is (900, 650). The
    // progress window's corner is then expected at (875, 617), which puts its top left at (515,
    // 547) for a size of 360 x 70.
    EXPECT_EQ(window->frameGeometry().topLeft() + QPoint(window->width(), window->height()),
              corner - QPoint(25, 33));
    EXPECT_EQ(window->size(), QSize(360, 70));
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    w.manager.CloseProgress(nullptr);  // nothing
    w.manager.CloseProgress(progress);
    // A deferred deletion waits for an event loop, and none runs here, so the pending
    // DeferredDelete events are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(CQD_UIProgress, ShowsOnceTheRunLastsLongEnough) {
    QWidget parent;
    parent.show();
    auto* progress = new CQD_UIProgress(&parent, false);
    QTimer* timer = progress->MinimumDurationTimer();
    // The bar starts at 24: a duration set then starts no timer.
    progress->SetMinimumDuration(20);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(progress->WasShown());
    progress->SetRange(0, 100);
    progress->SetMinimumDuration(1000);
    progress->SetValue(0);  // the clock and the timer start
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    progress->SetValue(1);  // within the first 50 ms: nothing
    EXPECT_FALSE(progress->WasShown());
    // Back at 0, the next SetMinimumDuration restarts the timer with the new interval instead of
    // leaving the 1000 ms one running.
    progress->SetValue(0);
    progress->SetMinimumDuration(30);  // at 0 the timer starts again with it
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 30);
    // Its tick shows the window, once.
    EXPECT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    EXPECT_TRUE(progress->WasShown());
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(progress->IsCanceled());
    QPointer<CQD_UIProgress> alive(progress);
    progress->close();  // a close request counts as cancelling; the window stays
    EXPECT_TRUE(progress->IsCanceled());
    EXPECT_FALSE(alive.isNull());
    // Close, unlike QWidget's close, ends the window's life: it is gone once the deferred deletion
    // has been delivered.
    progress->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// The show rule of a run reporting 0, then a value after a pause, over
// 0..100 with the manager's minimum duration.
TEST(CQD_UIProgress, ShowRuleByElapsedTimeAndProgress) {
    // The predicted time is elapsed * (100 - value) / value: 200 * 90 / 10 = 1800 ms exceeds the
    // 1000 ms minimum and shows the window, while 200 * 50 / 50 = 200 ms does not.
    struct Case {
        const char* what;
        int pauseMs;
        int value;  // -1: the run ends (closes) without reporting more
        bool shownAtOnce;
    };
    const Case kCases[] = {
        {"ends within 50 ms", 0, -1, false},
        {"10 % after 200 ms predicts 1800 ms", 200, 10, true},
        {"50 % after 200 ms predicts 200 ms", 200, 50, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        QWidget parent;
        parent.show();
        auto* progress = new CQD_UIProgress(&parent, true);
        QPointer<CQD_UIProgress> alive(progress);
        progress->SetMinimumDuration(1000);
        progress->SetRange(0, 100);
        progress->SetValue(0);
        // The sleep may overrun without harm. At 10 % a longer pause only raises the prediction,
        // and at 50 % it would have to reach about 1000 ms to change the result. The timer cannot
        // fire meanwhile, since this thread handles no events.
        std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
        if (c.value >= 0) progress->SetValue(c.value);
        EXPECT_EQ(progress->WasShown(), c.shownAtOnce);
        if (c.value >= 0 && !c.shownAtOnce) {
            // Hidden until the minimum duration's timer fires.
            EXPECT_TRUE(progress->MinimumDurationTimer()->isActive());
            // Invoking timeout by name with a direct connection runs the connected slots before
            // the call returns, so the test need not wait out the interval.
            EXPECT_TRUE(QMetaObject::invokeMethod(progress->MinimumDurationTimer(), "timeout", Qt::DirectConnection));
            EXPECT_TRUE(progress->WasShown());
        }
        progress->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    }
}

// A close request while an operation holds the window (the window system's
// close, Alt+F4) cancels it and leaves it alive; a worker thread reads the
// cancel while the GUI thread sets it.
TEST(CQD_UIProgress, CloseRequestWhileHeldOnlyCancels) {
    QWidget parent;
    parent.show();
    IQD_UIProgress* progress = nullptr;
    auto* window = new CQD_UIProgress(&parent, true);
    progress = window;
    QPointer<CQD_UIProgress> alive(window);
    window->show();
    std::atomic<bool> seen{false};
    // The worker spins until it sees the cancel, so join may only follow the close request;
    // joining earlier would block for good.
    std::thread worker([&] {
        while (!progress->IsCanceled()) std::this_thread::yield();
        seen = true;
    });
    // A QCloseEvent starts out accepted, so finding it not accepted later proves that the window
    // refused it.
    QCloseEvent request;
    QCoreApplication::sendEvent(window, &request);
    worker.join();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(request.isAccepted());
    // Had the close request scheduled a deletion, it would take effect here, before the window is
    // used again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(window->isVisible());
    progress->SetValue(50);  // still usable
    window->findChild<QToolButton*>("toolButton")->click();
    EXPECT_TRUE(progress->IsCanceled());
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(CQD_UIMgr, RibbonMenusAndBackstageComeFromTheManager) {
    ManagedWindow w;
    EXPECT_NE(w.manager.GetRibbonBar(), nullptr);
    EXPECT_EQ(w.manager.GetRibbonBar()->parentWidget(), &w.window);
    EXPECT_NE(w.manager.GetRibbonBar()->FindTab("Ribbon_Page_Home"), nullptr);
    IQD_RibbonBackstageView* backstage = w.manager.GetBackstageView();
    ASSERT_NE(backstage, nullptr);
    EXPECT_FALSE(backstage->IsVisible());
    backstage->Close();
    // Created without a parent, so the unique_ptr is the menu's owner.
    std::unique_ptr<CQD_RibbonMenu> menu(w.manager.CreateRibbonMenu("Ribbon_Item_Find_Filter", nullptr));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "Ribbon_Item_Find_Filter");
    // The fixture supplies no panel or status bar manager, and the getters answer null instead of
    // creating one.
    EXPECT_EQ(w.manager.GetPanelMgr(), nullptr);
    EXPECT_EQ(w.manager.GetStatusBarMgr(), nullptr);
    EXPECT_EQ(w.manager.GetActiveStatusBar(), nullptr);
}

}  // namespace
