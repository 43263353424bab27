// The panels' tool strip and action menu, and the proxies' shared base,
// through the real widgets and the panel manager.
#include "panels/CQD_PanelActionsMgr.h"

#include <gtest/gtest.h>

#include <vector>

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QSpacerItem>
#include <QTest>

#include "app/CQD_PanelMgr.h"
#include "panels/CQD_PanelProxyBase.h"
#include "panels/CQD_PanelWidgetBase.h"
#include "tests/app/AppFakes.h"

namespace {

// A page that records the action ids it is given, and its InitPanel and
// StopPanel calls.
class RecordingPage : public CQD_PanelWidgetBase {
public:
    // All arguments default, so a strip test can use a bare page, while RecordingProxy passes its
    // app, itself and the parent it is given.
    RecordingPage(IQD_App* app = nullptr, IQD_PanelProxy* proxy = nullptr, QWidget* parent = nullptr)
        : CQD_PanelWidgetBase(app, proxy, parent) {}
    // Ids are appended, so a test sees the order of deliveries and any extra one, not just the
    // last id.
    void OnPanelAction(int actionId) override { actions.push_back(actionId); }
    void InitPanel(IQD_ChildFrame* frame) override { inits.push_back(frame); }
    void StopPanel() override { ++stops; }

    std::vector<int> actions;
    std::vector<IQD_ChildFrame*> inits;
    int stops = 0;
};

// Null when the strip has no button of that id or the widget is no QToolButton, so callers that
// dereference the answer must have added the id first.
QToolButton* Button(CQD_PanelActionsMgr& strip, int id) { return qobject_cast<QToolButton*>(strip.GetButton(id)); }

TEST(PanelActionsMgr, StripHoldsButtonsAtItsRightEndInOrder) {
    RecordingPage page;
    CQD_PanelActionsMgr strip(&page, nullptr);
    EXPECT_EQ(strip.height(), 25);
    EXPECT_EQ(strip.maximumHeight(), 25);
    // QPalette keeps one colour per group, so the group is named; a lookup by role alone would
    // answer for the palette's current group.
    EXPECT_EQ(strip.palette().color(QPalette::Inactive, QPalette::Window), QColor(240, 242, 245));
    EXPECT_TRUE(strip.autoFillBackground());
    auto* layout = strip.findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout"));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));

    strip.AddButton(QIcon(), 1001, "加", "add");
    strip.AddButton(QIcon(), 1002, "删", "delete", Qt::ToolButtonTextOnly);
    // The expanding spacer takes index 0, so two buttons make three layout items; the AddStretch
    // and AddWidget further down bring the count to 5.
    ASSERT_EQ(layout->count(), 3);
    ASSERT_NE(layout->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(layout->itemAt(0)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(layout->itemAt(1)->widget(), strip.GetButton(1001));
    EXPECT_EQ(layout->itemAt(2)->widget(), strip.GetButton(1002));
    EXPECT_EQ(Button(strip, 1002)->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(Button(strip, 1002)->toolTip(), "删");

    // With the width fixed at 300, the 150 checked below is the middle of the strip.
    strip.resize(300, 25);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    EXPECT_GT(Button(strip, 1001)->x(), 150);  // pushed right by the spacer
    // Clicked against the order of adding, so {1002, 1001} shows that each id comes from the
    // button pressed and not from its position.
    QTest::mouseClick(Button(strip, 1002), Qt::LeftButton);
    QTest::mouseClick(Button(strip, 1001), Qt::LeftButton);
    EXPECT_EQ(page.actions, (std::vector<int>{1002, 1001}));

    // Not deleted here: a widget put into an installed layout becomes a child of the widget that
    // layout manages, which then frees it.
    auto* field = new QWidget;
    strip.AddStretch();
    strip.AddWidget(field);
    EXPECT_EQ(layout->count(), 5);
    EXPECT_NE(layout->itemAt(3)->spacerItem(), nullptr);
    EXPECT_EQ(layout->itemAt(4)->widget(), field);
}

// A second AddButton with a used id makes a new widget and points the id at it. The first one
// stays clickable but has lost its id, so the page gets -1 from it and 1003 from the second.
TEST(PanelActionsMgr, AButtonReplacedByIdSendsMinusOne) {
    RecordingPage page;
    CQD_PanelActionsMgr strip(&page, nullptr);
    strip.AddButton(QIcon(), 1003, "first");
    QToolButton* first = Button(strip, 1003);
    strip.AddButton(QIcon(), 1003, "second");
    QToolButton* second = Button(strip, 1003);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->parentWidget(), &strip);  // still in the strip
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    QTest::mouseClick(first, Qt::LeftButton);
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(page.actions, (std::vector<int>{-1, 1003}));
    EXPECT_EQ(strip.GetButton(4711), nullptr);
}

TEST(PanelActionsMgr, MenuIsNullWhenEmptyAndDeliversItsIds) {
    RecordingPage page;
    // The tests that use the menu pass the page as second argument too; those with buttons alone
    // pass null.
    CQD_PanelActionsMgr strip(&page, &page);
    EXPECT_EQ(strip.GetMenu(), nullptr);
    // An id of -1 makes a separator, whatever text comes with it.
    strip.AddMenuAction("ignored", -1, "ignored");
    QMenu* menu = strip.GetMenu();
    ASSERT_NE(menu, nullptr);  // a separator counts
    EXPECT_TRUE(menu->isHidden());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_TRUE(menu->actions()[0]->isSeparator());

    // The menu pointer taken above is kept: later actions must land in that same menu, behind the
    // separator at index 0.
    strip.AddMenuAction("重命名", 1005, "rename");
    strip.AddMenuAction("删除", 1006);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[1]->text(), "重命名");
    EXPECT_EQ(menu->actions()[1]->toolTip(), "rename");
    menu->actions()[2]->trigger();
    menu->actions()[1]->trigger();
    EXPECT_EQ(page.actions, (std::vector<int>{1006, 1005}));
}

TEST(PanelActionsMgr, SetActionEnabledCoversButtonAndMenuAction) {
    RecordingPage page;
    CQD_PanelActionsMgr strip(&page, &page);
    strip.AddButton(QIcon(), 1001, "both");
    strip.AddButton(QIcon(), 1002, "button only");
    strip.AddMenuAction("", -1);
    strip.AddMenuAction("both", 1001);
    strip.AddMenuAction("both again", 1001);
    strip.AddMenuAction("menu only", 1003);
    // Index 0 is the separator, 1 "both", 2 "both again" and 3 "menu only"; the checks below go by
    // these positions.
    const QList<QAction*> actions = strip.GetMenu()->actions();

    strip.SetActionEnabled(1001, false);
    EXPECT_FALSE(strip.GetButton(1001)->isEnabled());
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[2]->isEnabled());  // only the first action of the id
    EXPECT_TRUE(actions[0]->isEnabled());  // separators carry no id
    EXPECT_TRUE(strip.GetButton(1002)->isEnabled());
    EXPECT_TRUE(actions[3]->isEnabled());

    strip.SetActionEnabled(1003, false);
    EXPECT_FALSE(actions[3]->isEnabled());
    strip.SetActionEnabled(9999, false);  // neither: nothing changes
    // An unset QVariant converts to 0, so a lookup by action data could take the separator for id
    // 0; actions[0] must still be enabled afterwards.
    strip.SetActionEnabled(0, false);
    EXPECT_TRUE(strip.GetButton(1002)->isEnabled());
    EXPECT_TRUE(actions[0]->isEnabled());
    strip.SetActionEnabled(1001, true);
    EXPECT_TRUE(strip.GetButton(1001)->isEnabled());
    EXPECT_TRUE(actions[1]->isEnabled());
}

TEST(PanelActionsMgr, WithoutStripOnlyTheMenuExists) {
    RecordingPage page;
    // With false as third argument no layout is made. AddButton and AddStretch must then do
    // nothing and leave the id unknown, while menu actions still reach the page.
    CQD_PanelActionsMgr strip(&page, &page, false);
    EXPECT_EQ(strip.findChild<QHBoxLayout*>(), nullptr);
    strip.AddButton(QIcon(), 1001, "nowhere");
    strip.AddStretch();
    EXPECT_EQ(strip.GetButton(1001), nullptr);
    strip.AddMenuAction("菜单", 1007);
    ASSERT_NE(strip.GetMenu(), nullptr);
    strip.GetMenu()->actions()[0]->trigger();
    EXPECT_EQ(page.actions, std::vector<int>{1007});
}

// ---- proxies -------------------------------------------------------------------

class RecordingProxy : public CQD_PanelProxyBase {
public:
    RecordingProxy(IQD_App* app, const char* key) : CQD_PanelProxyBase(app, key) {}
    IQD_PanelWidget* CreateWidget(QWidget* parent) override {
        // The page gets this proxy as its own, which the container test reads back through
        // GetProxy().
        last = new RecordingPage(App(), this, parent);
        return last;
    }
    // The page made last. It is not owned here: it lives as long as the Qt parent given to
    // CreateWidget.
    RecordingPage* last = nullptr;
};

TEST(PanelProxyBase, KeysCaptionsAndTheWindowKindsTheyServe) {
    struct Case {
        const char* key;
        const char* title;
        bool ofd, pdf, multi, opg;
    };
    // The four flags stand for the document kinds 2 to 5 in that order, so want[kind - 2] picks
    // the flag: for the attachment panel kind 3 reads want[1], true, and kind 4 reads want[2],
    // false.
    const Case cases[] = {
        {kSemanticTreePanel, "标引面板", true, false, false, false},
        {kThumbnailPanel, "缩略图面板", true, true, true, true},
        {kOutlinePanel, "大纲面板", true, false, false, false},
        {kBookmarkPanel, "书签面板", true, false, false, false},
        {kLayerPanel, "图层面板", true, false, false, false},
        {kMultiVersionPanel, "多版本面板", true, false, false, false},
        {kFileAttachmentPanel, "附件面板", true, true, false, false},
        {kAnnotsPanel, "注释面板", true, true, true, true},
        {kSignaturePanel, "数字签名面板", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        RecordingProxy proxy(nullptr, c.key);
        EXPECT_EQ(proxy.GetKey(), QString::fromUtf8(c.key));
        EXPECT_EQ(proxy.GetTitle(), QString::fromUtf8(c.title));
        const bool want[] = {c.ofd, c.pdf, c.multi, c.opg};
        for (int kind = 2; kind <= 5; ++kind) {
            apptest::FakeDocument document(nullptr, kind);
            apptest::FakeChildFrame frame(&document);
            EXPECT_EQ(proxy.IsAvailable(&frame), want[kind - 2]) << kind;
        }
        EXPECT_FALSE(proxy.IsAvailable(nullptr));
    }
    // The key's text differs from the constant's name, so it is pinned: a lookup with another
    // spelling would not match it.
    EXPECT_EQ(QString::fromUtf8(kMultiVersionPanel), "MultilVersionPanel");
    // Kind 2 is served by every panel in the table, so the refusal comes from the unknown key
    // alone.
    EXPECT_FALSE(IsPanelAvailableFor("NoSuchPanel", 2));
    EXPECT_TRUE(PanelTitle("NoSuchPanel").isEmpty());
}

// A window with a widget, for the container.
class WidgetFrame : public apptest::FakeChildFrame {
public:
    using FakeChildFrame::FakeChildFrame;
    QWidget* GetWidget() override { return &widget; }
    QWidget widget;
};

TEST(PanelProxyBase, SharedBodiesReachTheContainersPageOfTheirKey) {
    // The record, the factory and ShowPage must all use the same key, or no page would be made for
    // it.
    CQD_PanelMgr manager(nullptr, {{"OutlinePanel", "大纲面板", "", "", 0, false}});
    RecordingProxy* made = nullptr;
    // The manager builds the proxy itself, so the factory hands the pointer out through the
    // captured variable.
    manager.RegisterPanelProxyFactory("OutlinePanel", [&made](IQD_App* app) {
        made = new RecordingProxy(app, kOutlinePanel);
        return made;
    });
    apptest::FakeDocument document;
    WidgetFrame frame(&document);
    // Declared after the manager, document and frame, so it is destroyed before them.
    std::unique_ptr<IQD_Panel> panel(manager.CreatePanel(&frame));

    // Before its page exists the bodies do nothing.
    RecordingProxy lone(nullptr, kOutlinePanel);
    lone.InitPanel(panel.get());
    lone.StopPanel(panel.get());
    lone.InitPanel(nullptr);

    panel->ShowPage("OutlinePanel");
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->last, nullptr);
    EXPECT_EQ(made->GetDocument(), &document);
    EXPECT_EQ(made->last->GetProxy(), made);
    EXPECT_TRUE(panel->isAncestorOf(made->last));
    // Showing the same key again runs InitPanel on the existing page, hence the frame twice in
    // inits; a newly made page would hold it once.
    panel->ShowPage("OutlinePanel");
    EXPECT_EQ(made->last->inits, (std::vector<IQD_ChildFrame*>{&frame, &frame}));
    apptest::FakeDocument other;
    made->SetDocument(&other);
    EXPECT_EQ(made->GetDocument(), &other);
    RecordingPage* page = made->last;
    // The unique_ptr still holds the panel, so the page can be read after this call.
    manager.DestroyPanel(&frame);
    EXPECT_EQ(page->stops, 1);
}

}  // namespace
