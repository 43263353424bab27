/*
 * Tests the undo service: a stack of items per document with a cursor between undo and redo,
 * groups that count as one step, an item limit, remaps and listeners. Items and listeners write
 * into one shared log, so the tests assert the exact order of calls by comparing logs. An item
 * belongs to the service once it is pushed and ends through its Release. The last two tests reach
 * the service through the module that installs it in an application.
 */
#include "app/CQD_UndoMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "app/CQD_App.h"
#include "app/CQD_RegistryManager.h"
#include "app/CQD_UndoRedo_Instance.h"
#include "app/IUndoDataItem.h"
#include "tests/app/AppFakes.h"

namespace {

using apptest::EventLog;
using apptest::FakeDocument;

// An item that logs what the service does with it.
class CountingItem : public IUndoDataItem {
public:
    // The optional callback runs inside Undo, which lets a test call back into the service in the
    // middle of a step. A null log is accepted and mutes the item.
    CountingItem(std::string name, EventLog* log, std::function<void()> onUndo = {})
        : m_name(std::move(name)), m_log(log), m_onUndo(std::move(onUndo)) {}

    int GetType() override { return 2; }
    void Undo() override {
        Log("undo");
        if (m_onUndo) m_onUndo();
    }
    void Redo() override { Log("redo"); }
    // The item deletes itself, so it must come from new and must not be touched after this call.
    // Logging comes first because it still needs the name.
    void Release() override {
        Log("release");
        delete this;
    }
    void RemapOutline(XK::CSerialObject*, const QString& key, XK::CSerialObject*) override {
        Log("outline " + key.toStdString());
    }
    // Remapping id 7 on item g1 logs "annot 7 g1".
    void RemapAnnot(uint32_t oldId, XK::CSerialObject*) override { Log("annot " + std::to_string(oldId)); }
    void RemapPageObject(IQD_PageObject*, IQD_PageObject*) override { Log("object"); }

private:
    // The action comes first and the item's name last, as in "undo b"; the expected logs rely on
    // this form.
    void Log(const std::string& what) {
        if (m_log) m_log->push_back(what + " " + m_name);
    }
    std::string m_name;
    EventLog* m_log;
    std::function<void()> m_onUndo;
};

// Writes to the same log as the items, which makes visible that the notifications enclose the
// item's own call.
class Listener : public IUndoListener {
public:
    explicit Listener(EventLog* log) : m_log(log) {}
    void OnBeforeUndoRedo(IQD_Base_Document*, bool redo) override { m_log->push_back(redo ? "before redo" : "before undo"); }
    void OnAfterUndoRedo(IQD_Base_Document*, bool redo) override { m_log->push_back(redo ? "after redo" : "after undo"); }

private:
    EventLog* m_log;
};

class UndoTest : public testing::Test {
protected:
    // Returns a bare pointer because Push takes the item over; an item that is never pushed would
    // leak.
    IUndoDataItem* Item(const std::string& name) { return new CountingItem(name, &m_log); }

    EventLog m_log;  // outlives the service, whose items log as it goes
    FakeDocument m_doc;
    // Declared last and so destroyed first, while the document and the log that its items use
    // still exist.
    CQD_UndoMgr m_undo;
};

TEST_F(UndoTest, UndoRedoMoveTheCursorAndMarkModified) {
    EXPECT_FALSE(m_undo.CanUndo(&m_doc));
    EXPECT_FALSE(m_undo.Undo(&m_doc));
    EXPECT_FALSE(m_undo.Redo(&m_doc));
    Listener listener(&m_log);
    m_undo.AddListener(&listener);

    m_undo.Push(&m_doc, Item("a"));
    m_undo.Push(&m_doc, Item("b"));
    EXPECT_TRUE(m_undo.CanUndo(&m_doc));
    EXPECT_FALSE(m_undo.CanRedo(&m_doc));
    EXPECT_TRUE(m_undo.Undo(&m_doc));
    EXPECT_TRUE(m_doc.modified);
    EXPECT_EQ(m_doc.setModifiedCalls, 1);
    EXPECT_TRUE(m_undo.CanRedo(&m_doc));
    EXPECT_TRUE(m_undo.Undo(&m_doc));
    // Both steps are already undone. The refused call must not notify the listener either, and the
    // expected log has no entry for it.
    EXPECT_FALSE(m_undo.Undo(&m_doc));
    EXPECT_TRUE(m_undo.Redo(&m_doc));
    const EventLog want = {"before undo", "undo b", "after undo", "before undo", "undo a",
                           "after undo",  "before redo", "redo a", "after redo"};
    EXPECT_EQ(m_log, want);
    // Two undos and one redo make three; the refused calls do not mark the document as modified.
    EXPECT_EQ(m_doc.setModifiedCalls, 3);
    // The listener is a local that ends before the fixture's service, so it has to be taken out
    // here.
    m_undo.RemoveListener(&listener);
}

TEST_F(UndoTest, APushReleasesTheRedoTail) {
    m_undo.Push(&m_doc, Item("a"));
    m_undo.Push(&m_doc, Item("b"));
    m_undo.Push(&m_doc, Item("c"));
    m_undo.Undo(&m_doc);
    m_undo.Undo(&m_doc);
    m_log.clear();
    // Two undos left the cursor just after a, so b and c form the redo tail. The push drops them,
    // newest first, and leaves a and d.
    m_undo.Push(&m_doc, Item("d"));
    EXPECT_EQ(m_log, (EventLog{"release c", "release b"}));
    EXPECT_FALSE(m_undo.CanRedo(&m_doc));
    EXPECT_EQ(m_undo.GetUndoStepCount(&m_doc), 2u);
    EXPECT_EQ(m_undo.GetItemCount(&m_doc), 2u);
}

TEST_F(UndoTest, AGroupIsOneStepUndoneInReverse) {
    m_undo.Push(&m_doc, Item("before"));
    m_undo.BeginGroup(&m_doc);
    m_undo.Push(&m_doc, Item("g1"));
    m_undo.Push(&m_doc, Item("g2"));
    m_undo.Push(&m_doc, Item("g3"));
    m_undo.EndGroup(&m_doc);
    EXPECT_EQ(m_undo.GetUndoStepCount(&m_doc), 2u);
    // Steps and items are counted differently: one single item plus a group of three gives 2 steps
    // but 4 items.
    EXPECT_EQ(m_undo.GetItemCount(&m_doc), 4u);

    m_log.clear();
    EXPECT_TRUE(m_undo.Undo(&m_doc));
    EXPECT_EQ(m_log, (EventLog{"undo g3", "undo g2", "undo g1"}));
    m_log.clear();
    EXPECT_TRUE(m_undo.Redo(&m_doc));
    EXPECT_EQ(m_log, (EventLog{"redo g1", "redo g2", "redo g3"}));
    m_log.clear();
    m_undo.Undo(&m_doc);
    m_undo.Push(&m_doc, Item("new"));  // the group is the redo tail now
    EXPECT_EQ(m_log, (EventLog{"undo g3", "undo g2", "undo g1", "release g3", "release g2", "release g1"}));
}

TEST_F(UndoTest, EmptyAndNestedGroups) {
    m_undo.BeginGroup(&m_doc);
    m_undo.EndGroup(&m_doc);  // empty: dropped
    EXPECT_FALSE(m_undo.CanUndo(&m_doc));
    EXPECT_EQ(m_undo.GetUndoStepCount(&m_doc), 0u);

    // A second BeginGroup joins the open group; the first EndGroup closes
    // it and the second does nothing.
    m_undo.BeginGroup(&m_doc);
    m_undo.Push(&m_doc, Item("a"));
    m_undo.BeginGroup(&m_doc);
    m_undo.Push(&m_doc, Item("b"));
    m_undo.EndGroup(&m_doc);
    m_undo.Push(&m_doc, Item("c"));
    m_undo.EndGroup(&m_doc);
    // The first EndGroup closed the group holding a and b, so c became a step of its own: 2 steps
    // in all.
    EXPECT_EQ(m_undo.GetUndoStepCount(&m_doc), 2u);
    // A null document must be tolerated by both group calls.
    m_undo.EndGroup(nullptr);
    m_undo.BeginGroup(nullptr);

    // Undo closes a group left open.
    m_undo.BeginGroup(&m_doc);
    m_undo.Push(&m_doc, Item("d"));
    EXPECT_TRUE(m_undo.CanUndo(&m_doc));
    m_log.clear();
    EXPECT_TRUE(m_undo.Undo(&m_doc));
    EXPECT_EQ(m_log, (EventLog{"undo d"}));
    // The step count covers the undo side only: it was 3 with d and falls back to 2 once d is
    // undone.
    EXPECT_EQ(m_undo.GetUndoStepCount(&m_doc), 2u);
}

TEST_F(UndoTest, TheItemOverTheLimitReleasesTheOldestStep) {
    int released = 0;
    // Counts its release instead of logging it, so that among thousands of items the log shows
    // only the named one.
    class Plain : public IUndoDataItem {
    public:
        explicit Plain(int* released) : m_released(released) {}
        int GetType() override { return 2; }
        void Undo() override {}
        void Redo() override {}
        void Release() override {
            ++*m_released;
            delete this;
        }

    private:
        int* m_released;
    };
    m_undo.Push(&m_doc, Item("oldest"));
    // Starts at 1 because "oldest" already takes the first place; the loop fills the stack exactly
    // to the limit.
    for (size_t i = 1; i < CQD_UndoMgr::kMaxItems; ++i) m_undo.Push(&m_doc, new Plain(&released));
    EXPECT_EQ(m_undo.GetItemCount(&m_doc), CQD_UndoMgr::kMaxItems);
    EXPECT_TRUE(m_log.empty());
    m_undo.Push(&m_doc, new Plain(&released));  // the 5001st
    EXPECT_EQ(m_log, (EventLog{"release oldest"}));
    EXPECT_EQ(m_undo.GetItemCount(&m_doc), CQD_UndoMgr::kMaxItems);
    EXPECT_EQ(released, 0);

    // A group counts its members: a step of three drops three single steps.
    m_undo.BeginGroup(&m_doc);
    for (int i = 0; i < 3; ++i) m_undo.Push(&m_doc, new Plain(&released));
    m_undo.EndGroup(&m_doc);
    // The stack was full, so the group's three members push out three single items. That leaves
    // kMaxItems - 3 singles plus one group, hence kMaxItems - 2 steps.
    EXPECT_EQ(released, 3);
    EXPECT_EQ(m_undo.GetItemCount(&m_doc), CQD_UndoMgr::kMaxItems);
    EXPECT_EQ(m_undo.GetUndoStepCount(&m_doc), CQD_UndoMgr::kMaxItems - 2);
    // Must happen while the local counter exists, because the items hold a pointer to it.
    m_undo.ForgetDocument(&m_doc);
    // Pushed were kMaxItems - 1 in the loop, one over the limit and three in the group, which
    // makes kMaxItems + 3. Each was released exactly once.
    EXPECT_EQ(released, static_cast<int>(CQD_UndoMgr::kMaxItems) + 3);
}

TEST_F(UndoTest, RemapsReachBothSidesOfTheCursorAndGroupMembers) {
    m_undo.Push(&m_doc, Item("a"));
    m_undo.BeginGroup(&m_doc);
    m_undo.Push(&m_doc, Item("g1"));
    m_undo.Push(&m_doc, Item("g2"));
    m_undo.EndGroup(&m_doc);
    m_undo.Push(&m_doc, Item("b"));
    m_undo.Undo(&m_doc);  // b is on the redo side
    m_log.clear();

    m_undo.RemapAnnot(&m_doc, 7, nullptr);
    // The order is from the oldest item to the newest, through the group's members and past the
    // cursor.
    EXPECT_EQ(m_log, (EventLog{"annot 7 a", "annot 7 g1", "annot 7 g2", "annot 7 b"}));
    m_log.clear();
    m_undo.RemapOutline(&m_doc, nullptr, "k", nullptr);
    m_undo.RemapPageObject(&m_doc, nullptr, nullptr);
    // Two remaps over four items give 8 entries, so index 3 ends the outline pass and index 7 ends
    // the page object pass.
    EXPECT_EQ(m_log.size(), 8u);
    EXPECT_EQ(m_log[3], "outline k b");
    EXPECT_EQ(m_log[7], "object b");

    m_log.clear();
    FakeDocument other;
    m_undo.RemapAnnot(&other, 7, nullptr);  // no stack: nothing
    EXPECT_TRUE(m_log.empty());
}

TEST_F(UndoTest, APushDuringUndoIsReleasedAtOnce) {
    // The callback runs while the service is inside Undo. A push at that point must not disturb
    // the stack being walked, and a nested Undo must be refused.
    m_undo.Push(&m_doc, new CountingItem("a", &m_log, [&] {
        m_undo.Push(&m_doc, Item("pushed while undoing"));
        EXPECT_FALSE(m_undo.Undo(&m_doc));  // no re-entry either
    }));
    EXPECT_TRUE(m_undo.Undo(&m_doc));
    EXPECT_EQ(m_log, (EventLog{"undo a", "release pushed while undoing"}));
    EXPECT_TRUE(m_undo.CanRedo(&m_doc));
    // The item count includes the redo side, so the undone item still counts while the item pushed
    // inside the callback does not.
    EXPECT_EQ(m_undo.GetItemCount(&m_doc), 1u);
}

TEST_F(UndoTest, DocumentsHaveTheirOwnStacksAndForgettingReleases) {
    FakeDocument other;
    m_undo.Push(&m_doc, Item("mine"));
    m_undo.Push(&other, Item("other"));
    // The service takes over an item even when there is no document to keep it for, and releases
    // it at once. A null item, pushed next, is ignored.
    m_undo.Push(nullptr, Item("nobody's"));
    m_undo.Push(&m_doc, nullptr);
    EXPECT_EQ(m_log, (EventLog{"release nobody's"}));
    m_log.clear();
    EXPECT_TRUE(m_undo.Undo(&other));
    EXPECT_EQ(m_log, (EventLog{"undo other"}));
    EXPECT_FALSE(other.setModifiedCalls == 0);
    EXPECT_EQ(m_doc.setModifiedCalls, 0);
    m_log.clear();
    m_undo.BeginGroup(&m_doc);
    m_undo.Push(&m_doc, Item("open"));
    m_undo.ForgetDocument(&m_doc);
    // Forgetting a document also releases the members of a group that is still open, newest first.
    EXPECT_EQ(m_log, (EventLog{"release open", "release mine"}));
    EXPECT_FALSE(m_undo.CanUndo(&m_doc));
}

TEST(CQD_UndoRedo_Instance, InstallsTheServiceAndRunsTheActiveDocumentsSteps) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CQD_AppParts parts;
    const QString ini = dir.filePath("settings.ini");
    // Settings go to a file in the temporary folder, so the test does not read or change a user's
    // own.
    parts.registry = [ini] { return std::make_unique<CQD_RegistryManager>(ini); };
    CQD_App app(std::move(parts));
    // The module can be found by name only after the application has loaded its instances.
    app.LoadSubInstances();
    auto* module = dynamic_cast<CQD_UndoRedo_Instance*>(app.FindInstance("OFD_UndoRedo"));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(app.GetUndoMgr(), &module->GetUndoMgr());
    EXPECT_EQ(CQD_UndoRedo_Instance::GetCommandText(10020), "撤销");
    EXPECT_EQ(CQD_UndoRedo_Instance::GetCommandText(10021), "重做");

    // No active document: nothing is enabled.
    EXPECT_FALSE(module->IsCommandEnabled(CQD_UndoRedo_Instance::kCommandUndo));
    apptest::FakeMainFrame frame;
    FakeDocument document(&app);
    apptest::FakeChildFrame child(&document);
    frame.active = &child;
    // The commands act on the active document, which the application reaches through this window
    // and its active child frame.
    app.SetMainWindow(&frame, nullptr);

    EventLog log;
    app.GetUndoMgr()->Push(&document, new CountingItem("edit", &log));
    EXPECT_TRUE(module->IsCommandEnabled(10020));
    EXPECT_FALSE(module->IsCommandEnabled(10021));
    EXPECT_FALSE(module->IsCommandEnabled(10022));
    EXPECT_TRUE(module->ExecuteCommand(10020));
    EXPECT_TRUE(module->IsCommandEnabled(10021));
    EXPECT_TRUE(module->ExecuteCommand(10021));
    // The single step is already redone, so the command has nothing left to run and reports false.
    EXPECT_FALSE(module->ExecuteCommand(10021));
    EXPECT_EQ(log, (EventLog{"undo edit", "redo edit"}));
    // The log and the document are destroyed before the application, so the item must be released
    // now, while it can still write its log entry.
    app.GetUndoMgr()->ForgetDocument(&document);
    // The frame is also a local that ends before the application, so the application has to let go
    // of it.
    app.SetMainWindow(nullptr, nullptr);
}

// The module on the stand-in application: installed while it lives.
TEST(CQD_UndoRedo_Instance, UninstallsTheServiceWhenReleased) {
    apptest::FakeApp app;
    auto* module = new CQD_UndoRedo_Instance(&app);
    EXPECT_EQ(app.GetUndoMgr(), &module->GetUndoMgr());
    FakeDocument document(&app);
    app.activeDocument = &document;
    // There is an active document but nothing was pushed for it, so the command is refused.
    EXPECT_FALSE(module->ExecuteCommand(CQD_UndoRedo_Instance::kCommandUndo));
    module->Release();
    EXPECT_EQ(app.GetUndoMgr(), nullptr);
}

}  // namespace
