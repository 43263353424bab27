/*
 * Drives a whole ribbon as a user would, with real mouse clicks and key presses, and checks which
 * command ids arrive at the registered command sets. A test registers fake sets, builds the ribbon
 * in a host window, shows it, then acts and compares the ids recorded in executed. Command sets
 * and runners are registered process-wide, so some tests first unregister those they need absent.
 * After a set is added to a ribbon already built, UpdateStates has to run before items show or
 * hide. Pages are built late, so the way an item is looked up decides whether its page gets built.
 */
#include "app/ui/CQD_RibbonBar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>

#include "app/IQD_UIMgr.h"
#include "app/ui/CQD_RibbonBackstageView.h"
#include "app/ui/CQD_RibbonBackstageWidgets.h"
#include "app/ui/CQD_RibbonGroup.h"
#include "app/ui/CQD_RibbonItem.h"
#include "app/ui/CQD_RibbonMenu.h"
#include "app/ui/CQD_RibbonTab.h"
#include "app/ui/UiDescription.h"
#include "tests/app/ui/UiTestSupport.h"

namespace {

using apptest::RibbonHost;
using apptest::ScopedCommandSets;

// Gives null when the page or the group is unknown. It also works for a page that hasn't been
// selected, as with the Format page's font group below.
CQD_RibbonGroup* Group(CQD_RibbonBar* bar, const char* page, const char* group) {
    CQD_RibbonTab* tab = bar->FindTab(page);
    return tab ? tab->FindGroup(group) : nullptr;
}

TEST(CQD_RibbonBar, ClickingAnItemReachesItsCommandSet) {
    // Declared before the host, so it is destroyed after it and the ribbon doesn't outlive the
    // sets its items call.
    ScopedCommandSets sets;
    auto graphic = sets.Add("OFD_Graphic");
    RibbonHost host;
    host.Build();
    host.Show();
    // The item sits on a page that isn't current at the start, and a click needs a visible button.
    host.bar->SetCurrentTab("Ribbon_Page_Annot");
    CQD_RibbonItem* line = host.bar->FindItem("Ribbon_Item_Line");
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->isVisible());
    QTest::mouseClick(line->GetToolButton(), Qt::LeftButton);
    // 10501 is the command id of the Line item. Comparing the whole list also proves that one
    // click runs the command once.
    EXPECT_EQ(graphic->executed, std::vector<int>{10501});
    // Its checked state follows the set at once.
    graphic->checked = {10502};
    QTest::mouseClick(host.bar->FindItem("Ribbon_Item_Arrow")->GetToolButton(), Qt::LeftButton);
    EXPECT_TRUE(host.bar->FindItem("Ribbon_Item_Arrow")->GetAction()->isChecked());
    EXPECT_FALSE(line->GetAction()->isChecked());
}

// Keys are sent to the window and not to a ribbon item, so the shortcuts have to work wherever the
// focus is, except where an editor claims them.
TEST(CQD_RibbonBar, ShortcutsOfTheHostWindowReachTheirCommands) {
    RibbonHost host;
    ScopedCommandSets sets;
    auto app = sets.Add("OFD_App");
    auto undo = sets.Add("OFD_UndoRedo");
    host.Build();
    host.Show();
    QTest::keyClick(&host.window, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&host.window, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&host.window, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(&host.window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&host.window, Qt::Key_Y, Qt::ControlModifier);
    // Ctrl+O, Ctrl+S and Ctrl+P arrive as 10002, 10003 and 10005, in the order pressed. The ids of
    // undo and redo go to a different set, so a command routed to the wrong one would show in
    // either list.
    EXPECT_EQ(app->executed, (std::vector<int>{10002, 10003, 10005}));
    EXPECT_EQ(undo->executed, (std::vector<int>{10020, 10021}));
    // A focused editor keeps Ctrl+Z and Ctrl+Y for itself.
    sets.Add("OFD_Find");
    // The find set was added after the ribbon was built, so its edit box stays hidden until the
    // states are updated.
    host.engine.UpdateStates();
    QLineEdit* edit = host.bar->FindItem("Ribbon_Item_Find_Edit")->GetLineEdit();
    ASSERT_TRUE(edit->isVisible());
    edit->setFocus();
    // Typing gives the editor something to undo, so it has a use for the keys that follow.
    QTest::keyClicks(edit, "ab");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
    // The list is the same as before the editor took the focus: neither key reached the command
    // set.
    EXPECT_EQ(undo->executed, (std::vector<int>{10020, 10021}));
}

TEST(CQD_RibbonBar, AltThenKeyTipsTriggerTheItem) {
    ScopedCommandSets sets;
    auto seal = sets.Add("OFD_Seal");
    auto graphic = sets.Add("OFD_Graphic");
    auto proof = sets.Add("OFD_ProofRead");
    RibbonHost host;
    host.Build();
    host.Show();
    // Alt on its own switches the tips on, and the letters that follow are matched against them
    // instead of acting as ordinary input.
    QTest::keyClick(&host.window, Qt::Key_Alt);
    EXPECT_TRUE(host.bar->IsKeyTipsShown());
    QTest::keyClicks(&host.window, "H");
    QTest::keyClicks(&host.window, "VS");
    // "H" goes to the page first and "VS" then names an item on it, with the sets registered
    // before Build so that their items are there to be picked. Running a command ends the tips
    // mode, so each further sequence starts with Alt again.
    EXPECT_EQ(seal->executed, std::vector<int>{11072});
    EXPECT_FALSE(host.bar->IsKeyTipsShown());
    // A page tip makes that page current; a two-letter item tip then runs.
    QTest::keyClick(&host.window, Qt::Key_Alt);
    // The letters are split by the tips themselves: "A" picks the annotation page, then "GR" picks
    // the item with id 10503.
    QTest::keyClicks(&host.window, "AGR");
    EXPECT_EQ(host.bar->GetCurrentTab()->GetName(), "Ribbon_Page_Annot");
    EXPECT_EQ(graphic->executed, std::vector<int>{10503});
    // "I" begins "IS": it runs once the next key continues no tip.
    QTest::keyClick(&host.window, Qt::Key_Alt);
    QTest::keyClicks(&host.window, "I");
    // Nothing may run yet, because "I" is a complete tip and also the start of "IS".
    EXPECT_TRUE(proof->executed.empty());
    // "X" continues no tip that starts with "I", so the waiting "I" is settled and runs 10524.
    QTest::keyClicks(&host.window, "X");
    EXPECT_EQ(proof->executed, std::vector<int>{10524});
    QTest::keyClick(&host.window, Qt::Key_Alt);
    QTest::keyClicks(&host.window, "IS");
    // Here the second letter does continue a tip, so 10527 runs and "I" doesn't run as well; the
    // list grows by one entry.
    EXPECT_EQ(proof->executed, (std::vector<int>{10524, 10527}));
    // Escape leaves without running anything.
    QTest::keyClick(&host.window, Qt::Key_Alt);
    QTest::keyClick(&host.window, Qt::Key_Escape);
    // Escape is sent twice and the state is checked after the second, so nothing here fixes what a
    // single Escape leaves behind.
    QTest::keyClick(&host.window, Qt::Key_Escape);
    EXPECT_FALSE(host.bar->IsKeyTipsShown());
}

// The visibility of a page's widget decides whether its tab shows, so code that holds the page
// widget needn't know about the tab bar.
TEST(CQD_RibbonBar, HidingAPageWidgetHidesItsTab) {
    RibbonHost host;
    host.Build();
    host.Show();
    CQD_RibbonTab* format = host.bar->FindTab("Ribbon_Page_Format");
    ASSERT_NE(format, nullptr);
    QTabBar* tabs = host.bar->findChild<QTabBar*>("RibbonTabBar");
    // The position in Tabs() is also the index in the tab bar. Hidden tabs keep their place in
    // both, otherwise this index would point to another tab.
    const int index = static_cast<int>(std::find_if(host.bar->Tabs().begin(), host.bar->Tabs().end(),
                                                    [&](const auto& tab) { return tab.get() == format; }) -
                                       host.bar->Tabs().begin());
    EXPECT_FALSE(tabs->isTabVisible(index));  // hidden at start
    // The spy starts after the ribbon is shown, so the choice of the first page isn't counted.
    QSignalSpy changed(host.bar, &CQD_RibbonBar::currentTabChanged);
    format->GetWidget()->setVisible(true);
    host.bar->SetCurrentTab("Ribbon_Page_Format");
    EXPECT_TRUE(tabs->isTabVisible(index));
    EXPECT_EQ(host.bar->GetCurrentTab(), format);
    EXPECT_TRUE(format->GetWidget()->isVisible());
    // One change of page gives one signal, and its argument is the page's name.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toString(), "Ribbon_Page_Format");
    format->GetWidget()->setVisible(false);
    // Home is selected after the page widget is hidden, so the test doesn't rely on which page the
    // ribbon would pick by itself.
    host.bar->SetCurrentTab("Ribbon_Page_Home");
    EXPECT_FALSE(tabs->isTabVisible(index));
    EXPECT_FALSE(format->GetWidget()->isVisible());
    EXPECT_EQ(host.bar->GetCurrentTab()->GetName(), "Ribbon_Page_Home");
    EXPECT_EQ(host.bar->FindTab("Ribbon_Page_Nothing"), nullptr);
}

TEST(CQD_RibbonBar, FontComboFoundByNameTakesAnAppendedEntry) {
    RibbonHost host;
    host.Build();
    CQD_RibbonGroup* font = Group(host.bar, "Ribbon_Page_Format", "Ribbon_Group_Format_Font");
    ASSERT_NE(font, nullptr);
    QComboBox* names = font->FindItem("Ribbon_Item_Format_Font_FontName")->GetComboBox();
    ASSERT_NE(names, nullptr);
    const QString missing = QString::fromUtf8("不存在的字体");
    // A precondition: if a font of this name were in the list already, the appended entry would
    // prove nothing.
    ASSERT_LT(names->findText(missing), 0);
    names->addItem(missing);
    names->setCurrentIndex(names->findText(missing));
    EXPECT_EQ(names->currentText(), missing);
    QComboBox* sizes = font->FindItem("Ribbon_Item_Format_Font_FontSize")->GetComboBox();
    // The size box takes typed values, so a size outside its list of 5 to 72 can still be entered.
    EXPECT_TRUE(sizes->isEditable());
    EXPECT_EQ(sizes->itemText(0), "5");
    EXPECT_EQ(sizes->itemText(sizes->count() - 1), "72");
    CQD_RibbonItem* color = font->FindItem("Ribbon_Item_Format_Font_TextColor");
    // Setting a colour from code must update the item without emitting colorChanged. Otherwise,
    // showing the colour of the current text would look like the user picking it.
    QSignalSpy picked(color, &CQD_RibbonItem::colorChanged);
    color->SetColor(QColor(200, 10, 10));
    EXPECT_EQ(color->GetColor(), QColor(200, 10, 10));
    EXPECT_EQ(picked.count(), 0);  // shown, not picked
}

// The Format page is set through its command set's value callbacks, by
// command id: a page brought forward shows every value first (a fixed list
// takes a missing name as an entry, the editable size box shows none for a
// size it does not list), and hiding it brings the first page back.
TEST(CQD_RibbonBar, ACommandPageShowsItsSetsValuesAndHidesAgain) {
    ScopedCommandSets sets;
    UiCommandSet text;
    text.name = QStringLiteral("OFD_TextAnnot");
    QString size = QStringLiteral("12");
    // The callback answers by command id, and an invalid QVariant means it has no value for that
    // id. It captures size by reference, so changing the variable later changes what the ribbon is
    // told.
    text.value = [&](IQD_App*, int id) -> QVariant {
        if (id == kCmdFormatFontName) return QStringLiteral("KR Missing Face");
        if (id == kCmdFormatFontSize) return size;
        if (id == kCmdFormatTextColor) return QColor(10, 20, 30);
        return {};
    };
    sets.Register(text);
    RibbonHost host;
    host.Build();
    host.Show();
    CQD_RibbonTab* format = host.bar->FindTab("Ribbon_Page_Format");
    ASSERT_NE(format, nullptr);
    QComboBox* names = host.bar->FindItem("Ribbon_Item_Format_Font_FontName")->GetComboBox();
    QComboBox* sizes = host.bar->FindItem("Ribbon_Item_Format_Font_FontSize")->GetComboBox();
    // Qt emits activated for a choice by the user and not when code sets the index, so this spy
    // catches a page that fills its boxes as if someone had chosen.
    QSignalSpy chosen(names, &QComboBox::activated);
    // The entries of a text (the installed names join the list when the
    // page first shows).
    auto entries = [names](const QString& text) {
        int n = 0;
        for (int i = 0; i < names->count(); ++i) n += names->itemText(i) == text;
        return n;
    };

    // A command id is enough to bring the page forward: the ribbon finds the page holding that
    // command of that set.
    ASSERT_TRUE(host.engine.ShowCommandPage("OFD_TextAnnot", kCmdFormatFontName));
    EXPECT_EQ(host.bar->GetCurrentTab(), format);
    EXPECT_FALSE(format->GetWidget()->isHidden());
    // This name isn't an installed font, so the list had to take it as an extra entry before it
    // could be made current.
    EXPECT_EQ(entries(QStringLiteral("KR Missing Face")), 1);
    EXPECT_EQ(names->currentText(), QStringLiteral("KR Missing Face"));
    EXPECT_EQ(sizes->currentText(), QStringLiteral("12"));
    EXPECT_EQ(host.bar->FindItem("Ribbon_Item_Format_Font_TextColor")->GetColor(), QColor(10, 20, 30));
    EXPECT_EQ(chosen.count(), 0);  // shown, not chosen

    size = QStringLiteral("10.33");
    // Asking again with the page already shown must read the values afresh, as the size has
    // changed in between.
    ASSERT_TRUE(host.engine.ShowCommandPage("OFD_TextAnnot", kCmdFormatFontSize));
    EXPECT_EQ(entries(QStringLiteral("KR Missing Face")), 1);  // added once
    // No row says 10.33, so no row is selected and the text stands in the edit line alone.
    EXPECT_EQ(sizes->currentIndex(), -1);
    EXPECT_EQ(sizes->currentText(), QStringLiteral("10.33"));  // shown in its line

    // The page is hidden by the font name's id although the font size's id brought it forward
    // last. Both commands are on the same page, so either one names it.
    host.engine.HideCommandPage("OFD_TextAnnot", kCmdFormatFontName);
    EXPECT_TRUE(format->GetWidget()->isHidden());
    EXPECT_EQ(host.bar->GetCurrentTab()->GetName(), "Ribbon_Page_Home");
    // No item has a command of another set.
    EXPECT_FALSE(host.engine.ShowCommandPage("OFD_Graphic", kCmdFormatFontName));
}

// The tick is pulled when the menu is about to show and isn't pushed when the state changes, so
// the callback must give the current state each time it is asked.
TEST(CQD_RibbonBar, MenuTickedCallbackSetsTheMarkWhenShown) {
    CQD_RibbonMenu menu("Test");
    bool ticked = false;
    int triggered = 0;
    QAction* item = menu.AddItem("one", "One", 7, [&] { ++triggered; }, [&] { return ticked; }, true);
    EXPECT_EQ(item->data().toInt(), 7);
    EXPECT_EQ(menu.FindItem("One"), item);
    ticked = true;
    // The variable has changed, but the menu hasn't asked yet, so the mark is still off.
    EXPECT_FALSE(item->isChecked());
    // Emitting the signal by hand runs the same update as opening the menu, without a pop-up that
    // would wait for input.
    emit menu.aboutToShow();
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_EQ(triggered, 1);

    // The page-background menu ticks the stored colour mode.
    RibbonHost host;
    // The mode is stored before Build. Value 2 should tick the eye care entry and leave the day
    // entry unticked.
    host.registry->SetValue("ColorMode", 2, "prefersetting");
    apptest::FakeDocument document;
    apptest::ViewFrame frame(&document);
    // Gives the ribbon an active view with a document, as the main frame would have when a file is
    // open.
    host.mainFrame.active = &frame;
    host.Build();
    CQD_RibbonMenu* background = host.bar->FindItem("Ribbon_Item_PageBackground")->GetMenu();
    ASSERT_NE(background, nullptr);
    emit background->aboutToShow();
    EXPECT_FALSE(background->FindItem("Ribbon_Item_PageBackground_Day")->isChecked());
    EXPECT_TRUE(background->FindItem("Ribbon_Item_PageBackground_EyeCare")->isChecked());
    // The custom entry waits for its runner (the preferences dialog).
    EXPECT_FALSE(background->FindItem("Ribbon_Item_PageBackground_Custom")->isVisible());
}

// An item shows when something can carry out its command, a registered set or a runner. A group
// with no item to show is hidden, and a page with no group to show loses its tab.
TEST(CQD_RibbonBar, OnlyItemsOfRegisteredSetsShow) {
    // Main windows made by earlier tests leave the view framework's sets
    // registered.
    UnregisterCommandSet("OFD_Find");
    UnregisterCommandSet("OFD_SnapShot");
    UnregisterCommandSet("OFD_Export");
    RibbonHost host;
    host.Build();
    host.Show();
    CQD_RibbonBar* bar = host.bar;
    // No set that serves this page is registered at this point, so the whole tab is gone.
    EXPECT_FALSE(bar->FindTab("Ribbon_Page_Annot")->IsTabVisible());
    for (const char* group : {"Ribbon_Group_Find", "Ribbon_Group_Verify", "Ribbon_Group_Convert", "Ribbon_Group_SNAPSHOT"})
        EXPECT_TRUE(Group(bar, "Ribbon_Page_Home", group)->isHidden()) << group;
    EXPECT_FALSE(Group(bar, "Ribbon_Page_Home", "Ribbon_Group_Tool")->isHidden());
    EXPECT_FALSE(Group(bar, "Ribbon_Page_Home", "Ribbon_Group_View")->isHidden());
    EXPECT_TRUE(bar->FindItem("Ribbon_Item_HomeToolText")->isHidden());  // text selection's module is not there
    // Undo shows although this test has registered no set so far, which sets it apart from Print,
    // whose command still needs a runner.
    EXPECT_FALSE(bar->FindItem("Ribbon_QA_Undo")->isHidden());
    EXPECT_TRUE(bar->FindItem("Ribbon_QA_Print")->isHidden());  // no print runner yet

    ScopedCommandSets sets;
    sets.Add("OFD_Graphic");
    SetCommandRunner(kCmdPrint, [](IQD_App*) {});
    // Registering a set or a runner doesn't alter a ribbon already built; this call reads the new
    // situation.
    host.engine.UpdateStates();
    EXPECT_TRUE(bar->FindTab("Ribbon_Page_Annot")->IsTabVisible());
    EXPECT_FALSE(Group(bar, "Ribbon_Page_Annot", "Ribbon_Group_Graphic")->isHidden());
    // Groups are judged one by one: the graphic set brings back the tab and its own group, while
    // the stamp group beside it stays hidden.
    EXPECT_TRUE(Group(bar, "Ribbon_Page_Annot", "Ribbon_Group_Stamp")->isHidden());
    EXPECT_FALSE(bar->FindItem("Ribbon_QA_Print")->isHidden());
    // Runners outlive the test, so the empty one takes this back and later tests find Print
    // without a runner again.
    SetCommandRunner(kCmdPrint, {});
}

// A tab that appears after the window is on screen needs a real place in the bar as well as a
// visible flag. The test therefore checks its rectangle and then clicks in it.
TEST(CQD_RibbonBar, APageShownLaterGetsItsTab) {
    // The reader's start: the window is on screen before the modules'
    // first state update shows the annotation page, and the Format page
    // stays hidden after it in the same pass.
    UnregisterCommandSet("OFD_Graphic");
    RibbonHost host;
    host.Build();
    host.Show();
    ASSERT_FALSE(host.bar->FindTab("Ribbon_Page_Annot")->IsTabVisible());
    ScopedCommandSets sets;
    sets.Add("OFD_Graphic");
    host.engine.UpdateStates();
    QTabBar* tabs = host.bar->findChild<QTabBar*>("RibbonTabBar");
    ASSERT_EQ(tabs->tabText(1), QStringLiteral("注释"));
    ASSERT_TRUE(tabs->isTabVisible(1));
    const QRect home = tabs->tabRect(0), annot = tabs->tabRect(1);
    ASSERT_FALSE(annot.isEmpty());
    // QRect::right is the last column inside the rectangle, so for tabs that touch, the left edge
    // is one more than the right edge of Home. The next check keeps the tab within the bar's
    // width.
    EXPECT_GE(annot.left(), home.right());
    EXPECT_LE(annot.right(), tabs->width());
    // Clicking at the tab's centre goes through the same hit test as a user's click, which
    // SetCurrentTab would skip.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, annot.center());
    EXPECT_EQ(host.bar->GetCurrentTab()->GetName(), "Ribbon_Page_Annot");
    EXPECT_TRUE(host.bar->FindItem("Ribbon_Item_Line")->isVisible());
}

// The pages not on screen at the start cost nothing until they are shown:
// the annotation page is built when it is first selected, then holds every
// group and item of the description in order, with the states of their
// sets, as a page built at once did.
TEST(CQD_RibbonBar, APageNotOnScreenIsBuiltWhenFirstSelectedAsDescribed) {
    // Leaves the page with just the two sets added below, so whether a group should show can be
    // worked out from its set's name.
    for (const char* name : {"OFD_TextSelect", "OFD_FileAttachment", "OFD_ProofRead", "OFD_LinkAnnot", "OFD_TextAnnot",
                             "OFD_BaseAnnot"})
        UnregisterCommandSet(name);
    ScopedCommandSets sets;
    auto graphic = sets.Add("OFD_Graphic");
    sets.Add("OFD_Stamp");
    RibbonHost host;
    host.Build();
    host.Show();
    ASSERT_EQ(host.bar->GetCurrentTab()->GetName(), "Ribbon_Page_Home");
    EXPECT_TRUE(host.bar->GetCurrentTab()->IsBuilt());
    CQD_RibbonTab* annot = host.bar->FindTab("Ribbon_Page_Annot");
    ASSERT_NE(annot, nullptr);
    EXPECT_FALSE(annot->IsBuilt());
    EXPECT_TRUE(annot->BuiltGroups().empty());
    // Looks for the widgets themselves, so a page that reports itself unbuilt while it already
    // holds items would be caught.
    EXPECT_TRUE(annot->GetWidget()->findChildren<CQD_RibbonItem*>().isEmpty());
    // FindBuiltItem searches what exists and builds nothing; FindItem in its place would build the
    // page and spoil the checks that follow.
    EXPECT_EQ(host.bar->FindBuiltItem("Ribbon_Item_Line"), nullptr);
    // Its tab shows by what its items would show.
    EXPECT_TRUE(annot->IsTabVisible());
    host.engine.UpdateStates();  // a state tick leaves it unbuilt
    EXPECT_FALSE(annot->IsBuilt());

    QSignalSpy built(host.bar, &CQD_RibbonBar::pageBuilt);
    host.bar->SetCurrentTab("Ribbon_Page_Annot");
    EXPECT_TRUE(annot->IsBuilt());
    // The page is built once, and the signal carries its name for those who need to act on fresh
    // items.
    ASSERT_EQ(built.count(), 1);
    EXPECT_EQ(built[0][0].toString(), "Ribbon_Page_Annot");
    EXPECT_EQ(host.bar->GetCurrentTab(), annot);
    EXPECT_TRUE(annot->IsTabVisible());

    const UiPageDesc* page = host.engine.Description().FindPage("Ribbon_Page_Annot");
    ASSERT_NE(page, nullptr);
    // The sizes are asserted before the loop because groups are paired with their descriptions by
    // index. The same is done for the items of each group.
    ASSERT_EQ(annot->BuiltGroups().size(), page->groups.size());
    for (size_t g = 0; g < page->groups.size(); ++g) {
        const UiGroupDesc& groupDesc = page->groups[g];
        CQD_RibbonGroup* group = annot->BuiltGroups()[g];
        SCOPED_TRACE(groupDesc.name.toStdString());
        EXPECT_EQ(group->GetName(), groupDesc.name);
        EXPECT_EQ(group->GetTitle(), groupDesc.title);
        ASSERT_EQ(group->Items().size(), groupDesc.items.size());
        // The set of a group's first item stands for the whole group, which suits this page, where
        // the items of a group show or hide together.
        const bool shown = groupDesc.items.front().instance == "OFD_Graphic" || groupDesc.items.front().instance == "OFD_Stamp";
        EXPECT_EQ(group->isVisible(), shown);
        for (size_t i = 0; i < groupDesc.items.size(); ++i) {
            const UiItemDesc& desc = groupDesc.items[i];
            CQD_RibbonItem* item = group->Items()[i];
            SCOPED_TRACE(desc.name.toStdString());
            EXPECT_EQ(item->GetName(), desc.name);
            EXPECT_EQ(item->GetKind(), desc.type);
            EXPECT_EQ(item->GetKeyTip(), desc.keytip);
            // The button size depends on how full the group is: with up to four items they are
            // large, with five or more they are small.
            EXPECT_EQ(item->IsLarge(), groupDesc.items.size() <= 4);
            ASSERT_NE(item->GetToolButton(), nullptr);
            EXPECT_EQ(item->GetToolButton()->text(), desc.title);
            EXPECT_FALSE(item->GetToolButton()->icon().isNull());
            EXPECT_EQ(item->isVisible(), shown);
            // The action is checked for plain buttons alone; other kinds are compared by their
            // tool button and state.
            if (desc.type == kUiButton) {
                ASSERT_NE(item->GetAction(), nullptr);
                EXPECT_EQ(item->GetAction()->isCheckable(), desc.checkable);
                // The action carries its command id as data, which ties the built button to its
                // entry in the description.
                EXPECT_EQ(item->GetAction()->data().toInt(), desc.cmdid);
            }
        }
    }
    // The key tips of the page are its items'.
    QTest::keyClick(&host.window, Qt::Key_Alt);
    // No page letter is typed: the annotation page is current, so its item tips answer right after
    // Alt. That also shows that the tips cover a page built after the ribbon.
    QTest::keyClicks(&host.window, "GR");
    EXPECT_EQ(graphic->executed, std::vector<int>{10503});
}

// A look-up by name builds the page that holds the item and no other; the
// look-up among built items builds nothing.
TEST(CQD_RibbonBar, AnItemLookedUpByNameBuildsOnlyItsPage) {
    RibbonHost host;
    host.Build();
    host.Show();
    CQD_RibbonTab* annot = host.bar->FindTab("Ribbon_Page_Annot");
    CQD_RibbonTab* format = host.bar->FindTab("Ribbon_Page_Format");
    ASSERT_TRUE(annot && format);
    // The first look-up comes back empty and leaves the page unbuilt, which makes the building by
    // the second look-up visible.
    EXPECT_EQ(host.bar->FindBuiltItem("Ribbon_Item_Format_Font_FontSize"), nullptr);
    EXPECT_FALSE(format->IsBuilt());
    CQD_RibbonItem* size = host.bar->FindItem("Ribbon_Item_Format_Font_FontSize");
    ASSERT_NE(size, nullptr);
    EXPECT_TRUE(format->IsBuilt());
    EXPECT_FALSE(annot->IsBuilt());
    // Both look-ups give the same object once the page exists, so a pointer obtained by either can
    // be compared with the other.
    EXPECT_EQ(host.bar->FindBuiltItem("Ribbon_Item_Format_Font_FontSize"), size);
    // The page stays hidden as described, its items made.
    EXPECT_FALSE(format->IsTabVisible());
    ASSERT_NE(size->GetComboBox(), nullptr);
    EXPECT_GT(size->GetComboBox()->count(), 10);
    // An unknown name gives null, and the search for it doesn't build pages on the way, as the
    // next check shows for the annotation page.
    EXPECT_EQ(host.bar->FindItem("Ribbon_Item_Nothing"), nullptr);
    EXPECT_FALSE(annot->IsBuilt());
}

// The shortcut of an item on a page not built yet works, and the item the
// page builds later runs through the same action.
TEST(CQD_RibbonBar, AShortcutWorksBeforeItsPageIsBuilt) {
    ScopedCommandSets sets;
    auto graphic = sets.Add("OFD_Graphic");
    RibbonHost host;
    // The description is loaded and edited by hand, so that an item on an unbuilt page gets a
    // shortcut.
    UiDescription description = LoadUiDescription(QStringLiteral(":/res/ui_data_reader.xml"));
    UiPageDesc* annotDesc = nullptr;
    // The loop takes the pages by reference and keeps the address of the match, so the edit below
    // lands in description itself. No page may be added after this, as that could move them.
    for (UiPageDesc& page : description.pages)
        if (page.name == "Ribbon_Page_Annot") annotDesc = &page;
    ASSERT_NE(annotDesc, nullptr);
    UiItemDesc& line = annotDesc->groups.front().items.front();
    ASSERT_EQ(line.name, "Ribbon_Item_Line");
    line.shortcut = QStringLiteral("Ctrl+Shift+L");
    // The edited description has to be in place before the ribbon is built from it; the next lines
    // stand in for host.Build(), which the other tests use.
    host.engine.SetDescription(description);
    host.engine.BuildRibbon(host.bar, &host.window);
    // With the timer stopped, no state update runs in the background between the steps.
    host.engine.GetTimer()->Stop();
    host.Show();
    CQD_RibbonTab* annot = host.bar->FindTab("Ribbon_Page_Annot");
    ASSERT_NE(annot, nullptr);
    QTest::keyClick(&host.window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(graphic->executed, std::vector<int>{10501});
    // The command ran without the page, so the shortcut belongs to an action that exists before
    // the item does.
    EXPECT_FALSE(annot->IsBuilt());

    host.bar->SetCurrentTab("Ribbon_Page_Annot");
    ASSERT_TRUE(annot->IsBuilt());
    CQD_RibbonItem* item = host.bar->FindItem("Ribbon_Item_Line");
    ASSERT_TRUE(item && item->GetAction());
    int withShortcut = 0;
    for (QAction* action : host.window.actions())
        withShortcut += action->shortcut() == QKeySequence(QStringLiteral("Ctrl+Shift+L"));
    // The late-built item must take over the existing action. A second one with the same keys
    // would make the shortcut ambiguous, and Qt then triggers neither of them.
    EXPECT_EQ(withShortcut, 1);
    EXPECT_EQ(item->GetAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    QTest::mouseClick(item->GetToolButton(), Qt::LeftButton);
    QTest::keyClick(&host.window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    // The three entries are the shortcut before the page was built, the click on the new item, and
    // the shortcut after it. An extra entry would mean that one of them ran the command twice.
    EXPECT_EQ(graphic->executed, (std::vector<int>{10501, 10501, 10501}));
}

// The share of pixels in r that differ from the background colour.
double InkShare(const QImage& image, const QRect& r, QRgb background) {
    // Only pixels clearly darker than the background count: against a grey of 245, a pixel must be
    // below 205. Lighter pixels are not counted, and an empty rectangle gives 0 rather than a
    // division by zero.
    int ink = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x, ++all)
            if (qGray(image.pixel(x, y)) < qGray(background) - 40) ++ink;
    return all ? static_cast<double>(ink) / all : 0.0;
}

// Checks by pixels what the visibility flags can't show: an item may be visible by its state and
// still paint nothing or lie outside the ribbon.
TEST(CQD_RibbonBar, GrabbedRibbonDrawsEveryVisibleItem) {
    ScopedCommandSets sets;
    for (const char* name : {"OFD_Seal", "OFD_Export", "OFD_SnapShot", "OFD_Find", "OFD_TextSelect", "OFD_Graphic",
                             "OFD_ProofRead", "OFD_Stamp", "OFD_BaseAnnot", "OFD_LinkAnnot", "OFD_TextAnnot"})
        sets.Add(name);
    RibbonHost host;
    host.Build();
    host.Show();
    for (const char* page : {"Ribbon_Page_Home", "Ribbon_Page_Annot"}) {
        SCOPED_TRACE(page);
        host.bar->SetCurrentTab(page);
        // The conversion gives each pixel a fixed 32-bit form without transparency, so the grey
        // values don't depend on how the platform grabs widgets.
        const QImage image = host.bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // A copy goes to the temporary folder to be looked at after a failure; whether saving
        // worked isn't checked.
        image.save(QDir::temp().filePath(QStringLiteral("kr_ribbon_%1.png").arg(page)));
        // The colour is sampled 40 pixels from the right edge and 30 from the bottom. That spot
        // must stay free of items, since all the ink shares are measured against it.
        const QRgb background = image.pixel(image.width() - 40, image.height() - 30);
        int checked = 0;
        std::vector<CQD_RibbonItem*> items = host.bar->QuickAccessItems();
        for (CQD_RibbonGroup* group : host.bar->GetCurrentTab()->Groups())
            for (CQD_RibbonItem* item : group->Items()) items.push_back(item);
        for (CQD_RibbonItem* item : items) {
            if (!item->isVisible()) continue;
            // Turns the item's own coordinates into those of the bar, which are the ones the
            // grabbed image uses.
            const QRect r(item->mapTo(host.bar, QPoint()), item->size());
            // Asserted before the pixels are read, because an item outside the image would be
            // sampled beyond its edge.
            ASSERT_TRUE(image.rect().contains(r)) << item->GetName().toStdString();
            // Two percent is a low bar that a thin icon still passes: an item of 40 by 50 pixels
            // needs more than 40 dark ones.
            EXPECT_GT(InkShare(image, r, background), 0.02) << item->GetName().toStdString();
            ++checked;
        }
        // Hidden items are skipped above, so without this count a ribbon that shows almost nothing
        // would pass.
        EXPECT_GT(checked, 25);
    }
}

TEST(CQD_RibbonBar, BackstageItemsRunTheirCommandOrShowTheirPage) {
    RibbonHost host;
    ScopedCommandSets sets;
    auto app = sets.Add("OFD_App");
    host.Build();
    host.Show();
    CQD_RibbonBackstageView* backstage = host.bar->GetBackstageView();
    QSignalSpy shown(backstage, &CQD_RibbonBackstageView::aboutToShow);
    QTest::mouseClick(host.bar->GetBackstageButton(), Qt::LeftButton);
    EXPECT_TRUE(backstage->IsVisible());
    ASSERT_EQ(shown.count(), 1);
    // The signal's argument is false when the backstage is opened by its button.
    EXPECT_FALSE(shown[0][0].toBool());
    // The view covers the whole client area of the window, not just the space below the ribbon.
    EXPECT_EQ(backstage->geometry(), host.window.rect());
    int whole = 0;  // captions with their shortcuts are shown whole, not cut short
    for (const char* name : {"Ribbon_Backstage_Item_Open", "Ribbon_Backstage_Item_SaveAs"}) {
        QToolButton* button = backstage->FindItemButton(name);
        ASSERT_NE(button, nullptr);
        if (button->isHidden()) continue;
        // A button narrower than its size hint would have to shorten its caption.
        EXPECT_GE(button->width(), button->sizeHint().width()) << name;
        ++whole;
    }
    // Both buttons could be hidden and skipped, so at least one must really have been measured.
    EXPECT_GT(whole, 0);
    QToolButton* docProperty = backstage->FindItemButton("Ribbon_Backstage_Item_DocProperty");
    EXPECT_TRUE(docProperty->isHidden());  // neither page nor command yet
    QTest::mouseClick(backstage->FindItemButton("Ribbon_Backstage_Item_Open"), Qt::LeftButton);
    EXPECT_EQ(app->executed, std::vector<int>{10002});
    // An item that runs a command closes the backstage, so the command isn't left working behind
    // it.
    EXPECT_FALSE(backstage->IsVisible());

    auto* page = new CQD_RibbonBackstagePage;
    // The page is added under the name of an item that already exists, which gives that item
    // something to show.
    backstage->AddPage("Ribbon_Backstage_Item_DocProperty", 0, QString(), QString(), page);
    // The backstage is opened again after the page is added, and the item, hidden until now,
    // appears.
    host.bar->ShowBackstage(false);
    EXPECT_FALSE(docProperty->isHidden());
    QTest::mouseClick(docProperty, Qt::LeftButton);
    // An item with a page switches to it and leaves the backstage open, unlike the command item
    // above.
    EXPECT_EQ(backstage->GetCurrentPage(), page);
    EXPECT_TRUE(backstage->IsVisible());
    backstage->Close();
    backstage->Close();  // closed already: nothing
    EXPECT_FALSE(backstage->IsVisible());
}

TEST(CQD_RibbonBar, FindBoxTalksToTheFindSet) {
    ScopedCommandSets sets;
    auto find = sets.Add("OFD_Find");
    RibbonHost host;
    host.Build();
    // The menu of the find box is requested from the set while the ribbon is built, so the set has
    // to be registered before Build.
    EXPECT_EQ(find->menusBuilt, std::vector<int>{11173});
    QLineEdit* edit = host.bar->FindItem("Ribbon_Item_Find_Edit")->GetLineEdit();
    ASSERT_NE(edit, nullptr);
    // Setting the text from code is enough: the box passes on each change of its text, not just
    // typed keys.
    edit->setText("合同");
    ASSERT_FALSE(find->texts.empty());
    // The last entry is compared, as earlier texts may be in the list too. Each one is kept with
    // the id of the box's command.
    EXPECT_EQ(find->texts.back(), (std::pair<int, QString>{11172, QString::fromUtf8("合同")}));
}

TEST(CQD_RibbonBar, MinimizeHidesThePages) {
    RibbonHost host;
    host.Build();
    host.Show();
    // The full height is taken before minimising, so the test compares two states and doesn't
    // depend on a fixed number of pixels.
    const int full = host.bar->sizeHint().height();
    host.bar->Minimize();
    EXPECT_TRUE(host.bar->IsMinimized());
    // The size hint has to shrink as well, because the window's layout uses it to give the freed
    // space to the document.
    EXPECT_LT(host.bar->sizeHint().height(), full);
    host.bar->Minimize(false);
    EXPECT_FALSE(host.bar->IsMinimized());
}

TEST(CQD_RibbonBar, AMinimisedRibbonShowsAClickedTabsPageAsAPopUp) {
    ScopedCommandSets sets;
    auto graphic = sets.Add("OFD_Graphic");
    RibbonHost host;
    host.Build();
    host.Show();
    // Brings the tabs up to date with the registered sets before their positions are read.
    host.engine.UpdateStates();
    host.bar->Minimize();
    auto* tabs = host.bar->findChild<QTabBar*>(QStringLiteral("RibbonTabBar"));
    ASSERT_NE(tabs, nullptr);
    // The tab is searched by its caption, so the test doesn't depend on the order of the pages.
    int annot = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("注释")) annot = i;
    ASSERT_GE(annot, 0);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(annot).center());
    // A click on a tab leaves the ribbon minimised and shows the page over the window for a while,
    // instead of restoring it.
    EXPECT_TRUE(host.bar->IsMinimized());
    EXPECT_TRUE(host.bar->IsPagePopupShown());
    EXPECT_EQ(host.bar->GetCurrentTab()->GetName(), "Ribbon_Page_Annot");

    // A button of the page runs its command and closes the pop-up.
    CQD_RibbonItem* line = host.bar->FindItem("Ribbon_Item_Line");
    ASSERT_TRUE(line && line->GetToolButton());
    ASSERT_TRUE(line->GetToolButton()->isVisible());
    QTest::mouseClick(line->GetToolButton(), Qt::LeftButton);
    // Lets events posted by the click be handled, so the check below sees the pop-up in its
    // settled state.
    QCoreApplication::processEvents();
    EXPECT_EQ(graphic->executed, std::vector<int>{10501});
    EXPECT_FALSE(host.bar->IsPagePopupShown());
    EXPECT_TRUE(host.bar->IsMinimized());

    // Shown again, its collapse button pins the ribbon open.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(annot).center());
    ASSERT_TRUE(host.bar->IsPagePopupShown());
    // The button is searched while the pop-up is open and used again after it has closed, so it
    // must be the same object in both places.
    auto* collapse = host.bar->findChild<QToolButton*>(QStringLiteral("RibbonCollapseButton"));
    ASSERT_NE(collapse, nullptr);
    QTest::mouseClick(collapse, Qt::LeftButton);
    QCoreApplication::processEvents();
    // Inside the pop-up the button restores the ribbon, and both states have to change together:
    // no longer minimised, and no pop-up left.
    EXPECT_FALSE(host.bar->IsMinimized());
    EXPECT_FALSE(host.bar->IsPagePopupShown());
    EXPECT_TRUE(collapse->isVisible());  // the page is back under the tabs
    // window() gives the top-level widget that holds the button. It must be the host window again,
    // which shows that the page was moved back out of the pop-up.
    EXPECT_EQ(collapse->window(), &host.window);
}

}  // namespace
