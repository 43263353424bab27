// The OFD outline panel in the reader's real main window on the offscreen
// platform: opened from the side bar, followed, renamed and deleted through
// QTest, on the corpus's outline samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QSplitter>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/AppDialogs.h"
#include "app/CQD_App.h"
#include "app/CQD_InstanceFactory.h"
#include "app/CQD_MainWindow.h"
#include "app/CQD_PanelMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/IQD_OFD_ActionMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/COutline.h"
#include "ofd/document/CSplitPartDir.h"
#include "ofd/page/CPage.h"
#include "panels/CQD_PanelActionsMgr.h"
#include "panels/outline/CQD_OFD_OutlinePanel.h"
#include "tests/app/AppFakes.h"
#include "tests/app/ModalDriver.h"
#include "tests/panels/PanelWindowFixture.h"

namespace {


QString CorpusFile(const char* name) {
    return apptest::PanelCorpusFile(std::string("ofd/ofdrw/ofdrw-converter/src/test/resources/") + name);
}

using apptest::DropItem;

// Records the actions handed to the provider's action manager.
struct RecordingActionMgr : IQD_OFD_ActionMgr {
    std::vector<XK::CAction*> done;
    bool DoAction(IQD_ChildFrame*, XK::CAction* action) override {
        done.push_back(action);
        return true;
    }
    bool DoAction(IQD_PageView*, XK::CAction* action) override {
        done.push_back(action);
        return true;
    }
    bool DoActions(IQD_ChildFrame*, XK::CActions*, int) override { return false; }
};

class OutlinePanelTest : public apptest::PanelWindowTest {
protected:
    void TearDown() override {
        if (IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider()) provider->SetActionMgr(nullptr);
        PanelWindowTest::TearDown();
    }
    CQD_OFD_OutlinePanelWidget* OpenOutlinePanel() { return OpenPanel<CQD_OFD_OutlinePanelWidget>("OutlinePanel"); }
    // A click inside the item's text, within the viewport however narrow
    // the panel is.
    static void ClickItem(CQD_OFD_OutLineTreeWidget* tree, QStandardItem* item) {
        const QRect box = tree->visualRect(item->index()).intersected(tree->viewport()->rect());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }

};

TEST_F(OutlinePanelTest, AClickedEntryShowsItsDestinationAtTheTopLeft) {
    const QString file = CorpusFile("z.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file)) << m_messages.join('\n').toStdString();
    CQD_OFD_OutlinePanelWidget* page = OpenOutlinePanel();
    ASSERT_NE(page, nullptr);
    CQD_OFD_OutLineTreeWidget* tree = page->Tree();
    ASSERT_NE(tree, nullptr);

    // Five flat entries in document order. The line feeds that end the
    // titles in the file are read as spaces (XML attribute values).
    ASSERT_EQ(tree->GetTopLevelCount(), 5);
    const QStringList expected{"11.4字型变换", "1、一对一", "2、多对一", "3、一对多", "4、多对多"};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(tree->GetTopLevelItem(row)->text().trimmed(), expected[row]);
        EXPECT_EQ(tree->GetTopLevelItem(row)->rowCount(), 0);
    }

    CQD_OFD_ChildFrame* frame = ActiveFrame();
    CQD_OFD_DisplayView* view = frame->GetOFDDisplayView();
    ClickItem(tree, tree->GetTopLevelItem(3));
    EXPECT_EQ(frame->GetCurrentPageIndex(), 2);
    // (31.75, 33.13) mm of page 3 lies at the view's top left.
    XK::CPage* target = frame->GetOFDDocument()->GetSdkDocument()->GetPage(2);
    ASSERT_NE(target, nullptr);
    const RenderRect r = view->GetEngine()->GetPageViewRect(2);
    const XK::CFX_RectF box = target->GetBox(0);
    ASSERT_GT(box.height, 0.0f);
    const double pixelsPerMm = r.height / box.height;
    EXPECT_NEAR(-r.top / pixelsPerMm, 33.13, 0.5);
    // Left as far as the horizontal scroll range reaches.
    const double viewportWidth = view->GetEngine()->GetModel()->GetViewportRect().width;
    if (r.width > viewportWidth) {
        const double reachable = (r.width - viewportWidth) / pixelsPerMm;
        if (reachable >= 32.5)
            EXPECT_NEAR(-r.left / pixelsPerMm, 31.75, 0.5);
        else  // scrolled to the end of the range, the margin included
            EXPECT_GE(-r.left / pixelsPerMm, reachable - 0.5);
    }
    EXPECT_TRUE(page->Actions()->GetButton(kOutlineDelete)->isEnabled());
    EXPECT_FALSE(frame->IsDocumentModified());
}

TEST_F(OutlinePanelTest, AnEntryWithTwoActionsRunsBothInOrder) {
    const QString file = CorpusFile("z.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    RecordingActionMgr record;
    m_app->GetProviderMgr()->GetOFDProvider()->SetActionMgr(&record);
    XK::COutline* entry = ActiveFrame()->GetOFDDocument()->GetSdkDocument()->GetOutlines()->GetChild(1);
    ASSERT_NE(entry, nullptr);
    XK::CActions* actions = entry->GetActions();
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->GetCount(), 1);
    XK::CAction* first = actions->GetAction(0);
    auto* added = static_cast<XK::CActionURI*>(actions->InsertAction(XK::kActionURI, -1));
    ASSERT_NE(added, nullptr);
    added->SetURI(L"https://example.com/");

    CQD_OFD_OutlinePanelWidget* page = OpenOutlinePanel();
    ASSERT_NE(page, nullptr);
    ClickItem(page->Tree(), page->Tree()->GetTopLevelItem(1));
    EXPECT_EQ(record.done, (std::vector<XK::CAction*>{first, added}));

    // "跳至大纲位置" runs them again for the current entry.
    page->OnPanelAction(kOutlineGoTo);
    EXPECT_EQ(record.done.size(), 4u);
}

TEST_F(OutlinePanelTest, RenamingInPlaceComparesTheTitleWithoutLineBreaks) {
    const QString file = CorpusFile("z.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_OFD_OutlinePanelWidget* page = OpenOutlinePanel();
    ASSERT_NE(page, nullptr);
    CQD_OFD_OutLineTreeWidget* tree = page->Tree();
    QStandardItem* item = tree->GetTopLevelItem(3);
    XK::COutline* entry = CQD_OFD_OutLineTreeWidget::GetEntryOfItem(item);
    ASSERT_NE(entry, nullptr);
    CQD_OFD_ChildFrame* frame = ActiveFrame();

    // Committing the text unchanged: a stored title that ends in a line
    // feed is left alone and the document stays unmodified.
    entry->SetTitle(L"3、一对多\n");
    page->RefreshEntryTitle(entry);
    frame->GetOFDDocument()->ClearModified();
    ASSERT_FALSE(frame->IsDocumentModified());
    EXPECT_TRUE(tree->editTriggers() & QAbstractItemView::DoubleClicked);
    tree->SetCurrentItem(item);
    page->OnPanelAction(kOutlineRename);
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "3、一对多");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tree->viewport()->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(entry->GetTitle(), L"3、一对多\n");
    EXPECT_FALSE(frame->IsDocumentModified());

    // A new text through "重命名" is stored and marks the document.
    tree->SetCurrentItem(item);
    page->OnPanelAction(kOutlineRename);
    editor = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insert("第三节");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(entry->GetTitle(), L"第三节");
    EXPECT_EQ(item->text(), "第三节");
    EXPECT_TRUE(frame->IsDocumentModified());

    // Line breaks typed into the model's text are dropped.
    item->setText("第三\n节\r");
    tree->OnItemDataChanged(item);
    EXPECT_EQ(item->text(), "第三节");
    EXPECT_EQ(entry->GetTitle(), L"第三节");
}

TEST_F(OutlinePanelTest, DeletingFromTheStripRemovesTheEntryAndItsItem) {
    const QString file = CorpusFile("z.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_OFD_OutlinePanelWidget* page = OpenOutlinePanel();
    ASSERT_NE(page, nullptr);
    CQD_OFD_OutLineTreeWidget* tree = page->Tree();
    XK::COutline* root = ActiveFrame()->GetOFDDocument()->GetSdkDocument()->GetOutlines();
    XK::COutline* third = root->GetChild(2);

    // Nothing current: the delete button is disabled.
    auto* remove = qobject_cast<QToolButton*>(page->Actions()->GetButton(kOutlineDelete));
    ASSERT_NE(remove, nullptr);
    tree->SetCurrentItem(nullptr);
    page->UpdateActionStates();
    EXPECT_FALSE(remove->isEnabled());

    ClickItem(tree, tree->GetTopLevelItem(1));
    ASSERT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(root->GetChildCount(), 4);
    EXPECT_EQ(root->GetChild(1), third);
    ASSERT_EQ(tree->GetTopLevelCount(), 4);
    EXPECT_EQ(tree->GetTopLevelItem(1)->text().trimmed(), "2、多对一");
    EXPECT_TRUE(ActiveFrame()->IsDocumentModified());
    EXPECT_EQ(remove->isEnabled(), tree->GetCurrentItem() != nullptr);

    // Collapse and expand reach the tree.
    page->OnPanelAction(kOutlineCollapseAll);
    EXPECT_FALSE(tree->isExpanded(tree->GetTopLevelItem(0)->index()));
}

TEST_F(OutlinePanelTest, AnEmptyOutlineShowsNoEntries) {
    const QString file = CorpusFile("n.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_OFD_OutlinePanelWidget* page = OpenOutlinePanel();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Tree()->GetTopLevelCount(), 0);
    for (int id : {kOutlineDelete, kOutlineExpand, kOutlineCollapseAll})
        EXPECT_FALSE(page->Actions()->GetButton(id)->isEnabled()) << id;
}

TEST_F(OutlinePanelTest, WithoutTheEditPermissionOnlyExpandAndCollapse) {
    const QString file = CorpusFile("z.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    ActiveFrame()->GetOFDDocument()->RestrictPermissions(0x08);
    CQD_OFD_OutlinePanelWidget* page = OpenOutlinePanel();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->CanEdit());
    EXPECT_EQ(page->Actions()->GetButton(kOutlineAdd), nullptr);
    EXPECT_EQ(page->Actions()->GetButton(kOutlineDelete), nullptr);
    EXPECT_NE(page->Actions()->GetButton(kOutlineExpand), nullptr);
    EXPECT_NE(page->Actions()->GetButton(kOutlineCollapseAll), nullptr);
    EXPECT_EQ(page->Actions()->GetMenu(), nullptr);

    CQD_OFD_OutLineTreeWidget* tree = page->Tree();
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    page->OnPanelAction(kOutlineRename);
    EXPECT_EQ(tree->viewport()->findChild<QLineEdit*>(), nullptr);
    // A right press selects the entry and opens nothing.
    QTest::mousePress(tree->viewport(), Qt::RightButton, Qt::NoModifier, tree->visualRect(tree->GetTopLevelItem(2)->index()).center());
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, Qt::NoModifier, tree->visualRect(tree->GetTopLevelItem(2)->index()).center());
    EXPECT_EQ(tree->GetCurrentItem(), tree->GetTopLevelItem(2));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    page->OnPanelAction(kOutlineDelete);
    EXPECT_EQ(tree->GetTopLevelCount(), 5);
    EXPECT_FALSE(ActiveFrame()->IsDocumentModified());
}

TEST_F(OutlinePanelTest, TheFirstAddMakesTheOutlineWithAnEntryAtTheCurrentView) {
    const QString file = CorpusFile("n.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_OFD_OutlinePanelWidget* page = OpenOutlinePanel();
    ASSERT_NE(page, nullptr);
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    XK::CDocument* model = frame->GetOFDDocument()->GetSdkDocument();
    frame->SetZoom(0, 1.25f);
    QApplication::processEvents();

    auto* add = qobject_cast<QToolButton*>(page->Actions()->GetButton(kOutlineAdd));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    XK::COutline* root = model->GetOutlines();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 1);
    XK::COutline* entry = root->GetChild(0);
    EXPECT_EQ(entry->GetTitle(), L"未命名");
    ASSERT_EQ(page->Tree()->GetTopLevelCount(), 1);
    EXPECT_EQ(page->Tree()->GetCurrentItem(), page->Tree()->GetTopLevelItem(0));
    EXPECT_EQ(page->Tree()->GetCurrentItem()->text(), "未命名");
    EXPECT_TRUE(frame->IsDocumentModified());

    // One CLICK Goto to the current page, the visible part's top left and
    // the zoom.
    ASSERT_NE(entry->GetActions(), nullptr);
    ASSERT_EQ(entry->GetActions()->GetCount(), 1);
    auto* go = dynamic_cast<XK::CActionGoto*>(entry->GetActions()->GetAction(0));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetEvent(), XK::kEventClick);
    IQD_PageView* view = frame->GetOFDDocument()->GetCurrentPageView();
    ASSERT_NE(view, nullptr);
    XK::CFX_RectF visible;
    view->GetVisibleArea(visible);
    const XK::CDest* dest = go->GetDest();
    EXPECT_EQ(dest->GetType(), XK::kDestXYZ);
    EXPECT_EQ(dest->GetPageID(), model->GetPage(frame->GetCurrentPageIndex())->GetID());
    EXPECT_FLOAT_EQ(dest->GetLeft(), visible.left);
    EXPECT_FLOAT_EQ(dest->GetTop(), visible.top);
    EXPECT_FLOAT_EQ(dest->GetZoom(), 1.25f);
}

TEST_F(OutlinePanelTest, EntriesAddedBeforeAfterAndUnderTheCurrentOne) {
    const QString file = CorpusFile("z.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_OFD_OutlinePanelWidget* page = OpenOutlinePanel();
    ASSERT_NE(page, nullptr);
    CQD_OFD_OutLineTreeWidget* tree = page->Tree();
    XK::COutline* root = ActiveFrame()->GetOFDDocument()->GetSdkDocument()->GetOutlines();
    XK::COutline* first = root->GetChild(0);

    // Entries but none current: the user is asked to choose a place.
    tree->SetCurrentItem(nullptr);
    QString shown;
    apptest::AnswerMessageBox("确定", &shown);
    page->OnPanelAction(kOutlineAdd);
    EXPECT_EQ(shown, "请选择插入节点位置");
    EXPECT_EQ(root->GetChildCount(), 5);

    // Before the first entry: index 0 and row 0.
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    page->OnPanelAction(kOutlineAddBefore);
    ASSERT_EQ(root->GetChildCount(), 6);
    EXPECT_EQ(root->GetChild(1), first);
    EXPECT_EQ(CQD_OFD_OutLineTreeWidget::GetEntryOfItem(tree->GetTopLevelItem(0)), root->GetChild(0));
    EXPECT_EQ(tree->GetCurrentItem(), tree->GetTopLevelItem(0));

    // After the last one, through the button's drop-down.
    tree->SetCurrentItem(tree->GetTopLevelItem(5));
    auto* add = qobject_cast<QToolButton*>(page->Actions()->GetButton(kOutlineAdd));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(add->menu(), nullptr);
    QAction* after = nullptr;
    for (QAction* action : add->menu()->actions())
        if (action->data().toInt() == kOutlineAddAfter) after = action;
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->text(), "后方新增同级节点");
    after->trigger();
    ASSERT_EQ(root->GetChildCount(), 7);
    EXPECT_EQ(CQD_OFD_OutLineTreeWidget::GetEntryOfItem(tree->GetTopLevelItem(6)), root->GetChild(6));
    EXPECT_EQ(root->GetChild(6)->GetTitle(), L"未命名");

    // A child of the third entry.
    XK::COutline* third = root->GetChild(2);
    tree->SetCurrentItem(tree->GetTopLevelItem(2));
    page->OnPanelAction(kOutlineAddChild);
    ASSERT_EQ(third->GetChildCount(), 1);
    ASSERT_EQ(tree->GetTopLevelItem(2)->rowCount(), 1);
    EXPECT_EQ(tree->GetCurrentItem(), tree->GetTopLevelItem(2)->child(0));
    EXPECT_EQ(CQD_OFD_OutLineTreeWidget::GetEntryOfItem(tree->GetCurrentItem()), third->GetChild(0));
}

// The entry's actions as XML text, to compare what undo brings back.
std::string ActionsText(XK::COutline* entry) {
    XK::CActions* actions = entry ? entry->GetActions() : nullptr;
    return actions ? actions->ToXmlString({}) : std::string();
}

TEST_F(OutlinePanelTest, SettingTheDestinationAsksAndUndoesWithTheEntrysChildren) {
    const QString file = CorpusFile("z.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_OFD_OutlinePanelWidget* page = OpenOutlinePanel();
    ASSERT_NE(page, nullptr);
    CQD_OFD_OutLineTreeWidget* tree = page->Tree();
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    IQD_Base_Document* document = frame->GetDocument();
    IUndoMgr* undo = m_app->GetUndoMgr();
    ASSERT_NE(undo, nullptr);
    XK::COutline* entry = frame->GetOFDDocument()->GetSdkDocument()->GetOutlines()->GetChild(1);
    const std::string original = ActionsText(entry);
    ASSERT_FALSE(original.empty());

    // "否": nothing changes, nothing is recorded.
    tree->SetCurrentItem(tree->GetTopLevelItem(1));
    QString question;
    apptest::AnswerMessageBox("否", &question);
    page->OnPanelAction(kOutlineSetDestination);
    EXPECT_EQ(question, "确定要将所选大纲的目标位置设置到当前位置吗？");
    EXPECT_EQ(ActionsText(entry), original);
    EXPECT_FALSE(undo->CanUndo(document));
    EXPECT_FALSE(frame->IsDocumentModified());

    // A child under the entry, then "是": one CLICK Goto to the view.
    page->OnPanelAction(kOutlineAddChild);
    ASSERT_EQ(entry->GetChildCount(), 1);
    tree->SetCurrentItem(tree->GetTopLevelItem(1));
    apptest::AnswerMessageBox("是");
    page->OnPanelAction(kOutlineSetDestination);
    const std::string changed = ActionsText(entry);
    EXPECT_NE(changed, original);
    ASSERT_EQ(entry->GetActions()->GetCount(), 1);
    auto* go = dynamic_cast<XK::CActionGoto*>(entry->GetActions()->GetAction(0));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetDest()->GetType(), XK::kDestXYZ);
    EXPECT_EQ(go->GetEvent(), XK::kEventClick);
    ASSERT_TRUE(undo->CanUndo(document));

    // Undo, redo, undo: the actions each time, and the item's title and
    // children follow the entry's new child objects.
    for (const auto& [redo, expected] : {std::pair{false, original}, {true, changed}, {false, original}}) {
        ASSERT_TRUE(redo ? undo->Redo(document) : undo->Undo(document));
        EXPECT_EQ(ActionsText(entry), expected);
        QStandardItem* item = tree->GetTopLevelItem(1);
        EXPECT_EQ(item->text(), CleanOutlineTitle(QString::fromStdWString(entry->GetTitle())));
        ASSERT_EQ(entry->GetChildCount(), 1);
        ASSERT_EQ(item->rowCount(), 1);
        EXPECT_EQ(CQD_OFD_OutLineTreeWidget::GetEntryOfItem(item->child(0)), entry->GetChild(0));
    }
}

TEST_F(OutlinePanelTest, UndoItemsFollowReplacedEntriesAndIgnoreDeletedOnes) {
    const QString file = CorpusFile("z.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_OFD_OutlinePanelWidget* page = OpenOutlinePanel();
    ASSERT_NE(page, nullptr);
    CQD_OFD_OutLineTreeWidget* tree = page->Tree();
    IQD_Base_Document* document = ActiveFrame()->GetDocument();
    IUndoMgr* undo = m_app->GetUndoMgr();
    XK::COutline* root = ActiveFrame()->GetOFDDocument()->GetSdkDocument()->GetOutlines();

    // The destination of a child, then of its parent: undoing the parent
    // replaces the child by a new object, which the child's item follows.
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    page->OnPanelAction(kOutlineAddChild);
    ASSERT_EQ(root->GetChild(0)->GetChildCount(), 1);
    const std::string childBefore = ActionsText(root->GetChild(0)->GetChild(0));
    tree->SetCurrentItem(tree->GetTopLevelItem(0)->child(0));
    ActiveFrame()->SetZoom(0, 1.5f);
    apptest::AnswerMessageBox("是");
    page->OnPanelAction(kOutlineSetDestination);
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    apptest::AnswerMessageBox("是");
    page->OnPanelAction(kOutlineSetDestination);
    ASSERT_TRUE(undo->Undo(document));
    ASSERT_TRUE(undo->Undo(document));
    EXPECT_EQ(ActionsText(root->GetChild(0)->GetChild(0)), childBefore);

    // Deleting the entry after setting its destination: undo does nothing
    // (and reads no freed entry).
    tree->SetCurrentItem(tree->GetTopLevelItem(2));
    apptest::AnswerMessageBox("是");
    page->OnPanelAction(kOutlineSetDestination);
    page->OnPanelAction(kOutlineDelete);
    ASSERT_EQ(root->GetChildCount(), 4);
    EXPECT_TRUE(undo->Undo(document));
    EXPECT_EQ(root->GetChildCount(), 4);
    EXPECT_EQ(tree->GetTopLevelCount(), 4);
}

TEST_F(OutlinePanelTest, DropsMoveEntriesUnderTheTargetAndRefuseTheRest) {
    const QString file = CorpusFile("z.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_OFD_OutlinePanelWidget* page = OpenOutlinePanel();
    ASSERT_NE(page, nullptr);
    CQD_OFD_OutLineTreeWidget* tree = page->Tree();
    XK::COutline* root = ActiveFrame()->GetOFDDocument()->GetSdkDocument()->GetOutlines();
    const auto centre = [tree](QStandardItem* item) { return tree->visualRect(item->index()).center(); };
    const auto titles = [root] {
        QStringList list;
        for (int i = 0; i < root->GetChildCount(); ++i)
            list.append(CleanOutlineTitle(QString::fromStdWString(root->GetChild(i)->GetTitle())).trimmed());
        return list;
    };
    const QStringList start = titles();

    // Two children under the first entry; the second moves onto the first.
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    page->OnPanelAction(kOutlineAddChild);
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    page->OnPanelAction(kOutlineAddChild);
    XK::COutline* first = root->GetChild(0);
    ASSERT_EQ(first->GetChildCount(), 2);
    first->GetChild(0)->SetTitle(L"甲");
    first->GetChild(1)->SetTitle(L"乙");
    tree->ReloadTree();
    tree->expandAll();
    // The drag carries the row path, never an address.
    QStandardItem* parent = tree->GetTopLevelItem(0);
    const std::unique_ptr<QMimeData> payload(tree->CreateItemDragData(parent->child(1)));
    EXPECT_EQ(payload->formats(), QStringList{"application/x-kelvane-tree-item"});
    EXPECT_EQ(payload->data("application/x-kelvane-tree-item"), "0/1");

    // Onto its own child: refused.
    EXPECT_FALSE(DropItem(tree, parent, centre(parent->child(0)), tree));
    EXPECT_EQ(titles(), start);
    EXPECT_EQ(first->GetChildCount(), 2);

    // The first child onto its parent: moved to the parent's end.
    EXPECT_TRUE(DropItem(tree, parent->child(0), centre(parent), tree));
    first = root->GetChild(0);
    ASSERT_EQ(first->GetChildCount(), 2);
    EXPECT_EQ(first->GetChild(0)->GetTitle(), L"乙");
    EXPECT_EQ(first->GetChild(1)->GetTitle(), L"甲");
    ASSERT_EQ(tree->GetTopLevelItem(0)->rowCount(), 2);
    EXPECT_EQ(CQD_OFD_OutLineTreeWidget::GetEntryOfItem(tree->GetTopLevelItem(0)->child(1)), first->GetChild(1));
    EXPECT_TRUE(ActiveFrame()->IsDocumentModified());

    // The last entry onto the second: under it, the top level one shorter.
    EXPECT_TRUE(DropItem(tree, tree->GetTopLevelItem(4), centre(tree->GetTopLevelItem(1)), tree));
    ASSERT_EQ(root->GetChildCount(), 4);
    ASSERT_EQ(root->GetChild(1)->GetChildCount(), 1);
    EXPECT_EQ(CleanOutlineTitle(QString::fromStdWString(root->GetChild(1)->GetChild(0)->GetTitle())).trimmed(),
              start[4]);
    const QStringList moved = titles();

    // Onto empty space: nothing.
    tree->collapseAll();
    const QPoint empty(tree->viewport()->width() / 2, tree->viewport()->height() - 5);
    ASSERT_FALSE(tree->indexAt(empty).isValid());
    EXPECT_FALSE(DropItem(tree, tree->GetTopLevelItem(3), empty, tree));
    EXPECT_EQ(titles(), moved);

    // Out of another view of the same program: its own payload, or this
    // tree's payload claimed by it, and a drop event of Qt's with the
    // list's data: all ignored.
    QListWidget list;
    list.addItem(QStringLiteral("外来"));
    const std::unique_ptr<QMimeData> foreign(
        list.model()->mimeData({list.model()->index(0, 0)}));
    ASSERT_NE(foreign, nullptr);
    const QPoint second = centre(tree->GetTopLevelItem(2));
    EXPECT_FALSE(tree->DropItemData(foreign.get(), second, &list));
    EXPECT_FALSE(DropItem(tree, tree->GetTopLevelItem(0), second, &list));
    QDropEvent event(QPointF(second), Qt::MoveAction, foreign.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_EQ(titles(), moved);
    EXPECT_EQ(root->GetChild(2)->GetChildCount(), 0);
}

TEST_F(OutlinePanelTest, TheFirstOpeningGivesThePanelItsDefaultWidth) {
    const QString file = CorpusFile("z.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    ASSERT_NE(OpenOutlinePanel(), nullptr);
    QSplitter* splitter = ActiveFrame()->Splitter();
    ASSERT_NE(splitter, nullptr);
    if (m_ownPanel) GTEST_SKIP() << "the window carries no side bar";
    const int expected = std::min(CQD_Base_ChildFrame::kDefaultPanelWidth, splitter->width() / 2);
    EXPECT_EQ(splitter->sizes().value(0), expected);
    // The outline button shows a picture, not a stroke: several opaque
    // colours over most of its rows.
    const QImage icon = QIcon(QStringLiteral(":/res/panel/outline.png")).pixmap(16, 16).toImage();
    int rows = 0;
    for (int y = 0; y < icon.height(); ++y) {
        int opaque = 0;
        for (int x = 0; x < icon.width(); ++x) opaque += qAlpha(icon.pixel(x, y)) > 128;
        rows += opaque > 0;
    }
    EXPECT_GE(rows, 10);
}

TEST_F(OutlinePanelTest, ASplitOutlineShowsItsFilesInOrderAndEditsTheHoldingFile) {
    const QString file = apptest::PanelCorpusFile("ofd/ofdrw/ofdrw-layout/src/test/resources/Page5.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    XK::CDocument* model = ActiveFrame()->GetOFDDocument()->GetSdkDocument();
    XK::COutlinesDir* dir = model->CreateOutlinesDir();
    ASSERT_NE(dir, nullptr);
    std::vector<XK::COutline*> roots;
    for (const std::vector<const wchar_t*>& titles : {std::vector{L"甲"}, std::vector{L"乙", L"丙"}}) {
        auto root = std::make_unique<XK::COutline>(model->GetDocumentKey());
        for (const wchar_t* title : titles) root->InsertChild(-1)->SetTitle(title);
        roots.push_back(root.get());
        dir->AddEntry(std::move(root), L"outlines_" + std::to_wstring(roots.size()) + L".xml");
    }
    CQD_OFD_OutlinePanelWidget* page = OpenOutlinePanel();
    ASSERT_NE(page, nullptr);
    CQD_OFD_OutLineTreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->GetTopLevelCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(tree->GetTopLevelItem(row)->text(), QStringList({"甲", "乙", "丙"})[row]);

    // A sibling after "甲" goes to the first file, a delete of "乙" to the
    // second.
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    page->OnPanelAction(kOutlineAddAfter);
    EXPECT_EQ(roots[0]->GetChildCount(), 2);
    EXPECT_EQ(roots[1]->GetChildCount(), 2);
    tree->SetCurrentItem(tree->GetTopLevelItem(2));
    page->OnPanelAction(kOutlineDelete);
    ASSERT_EQ(roots[1]->GetChildCount(), 1);
    EXPECT_EQ(roots[1]->GetChild(0)->GetTitle(), L"丙");
    EXPECT_TRUE(roots[0]->IsChanged());
    EXPECT_TRUE(roots[1]->IsChanged());
}

// A million entries, every one expanded: the panel makes items only as
// they come into sight, the window answers a timer within 100 ms while the
// panel opens and is scrolled to its end, and a search reaches the last
// entry, made on the way.
TEST_F(OutlinePanelTest, AMillionEntriesAreMadeAsTheyComeIntoSight) {
    // Timed against the window's answers: run as a CTest of its own, alone,
    // so that other tests' load does not hold the event loop.
    if (!qEnvironmentVariableIsSet("KR_OUTLINE_FILL")) GTEST_SKIP() << "runs as the CTest outline_fill";
    ASSERT_TRUE(m_window->OpenDocument(QString::fromUtf8(KR_SAMPLE_HELLO)));
    XK::CDocument* model = ActiveFrame()->GetOFDDocument()->GetSdkDocument();
    XK::COutline* root = model->CreateOutlines();
    ASSERT_NE(root, nullptr);
    constexpr int kTop = 1000, kChildren = 1000;
    for (int i = 0; i < kTop; ++i) {
        XK::COutline* entry = root->InsertChild(-1);
        entry->SetTitle(L"第" + std::to_wstring(i) + L"章");
        for (int j = 0; j < kChildren; ++j) entry->InsertChild(-1)->SetTitle(std::to_wstring(i) + L"." + std::to_wstring(j));
    }
    XK::COutline* last = root->GetChild(kTop - 1)->GetChild(kChildren - 1);

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    ticker.start();
    auto settle = [] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    CQD_OFD_OutlinePanelWidget* page = OpenOutlinePanel();
    ASSERT_NE(page, nullptr);
    CQD_OFD_OutLineTreeWidget* tree = page->Tree();
    settle();
    // The first chapter, expanded, with its first children in sight.
    ASSERT_GT(tree->GetTopLevelCount(), 0);
    QStandardItem* first = tree->GetTopLevelItem(0);
    EXPECT_EQ(first->text(), QString("第0章"));
    EXPECT_TRUE(tree->isExpanded(first->index()));
    ASSERT_GT(first->rowCount(), 0);
    EXPECT_EQ(first->child(0)->text(), QString("0.0"));
    auto itemsMade = [&] {
        int made = 0;
        for (int i = 0; i < tree->GetTopLevelCount(); ++i) made += 1 + tree->GetTopLevelItem(i)->rowCount();
        return made;
    };
    const int madeAtFirst = itemsMade();
    EXPECT_LT(madeAtFirst, 5'000);

    // Scrolled to the end again and again, more is made each time, and the
    // rows in sight are always what follows in the outline, one after the
    // other: a chapter, then its children, then the next chapter.
    auto following = [&](const QString& text) {
        if (text.startsWith(QStringLiteral("第"))) return QString("%1.0").arg(text.mid(1, text.size() - 2));
        const int dot = text.indexOf(QLatin1Char('.'));
        const int chapter = text.left(dot).toInt(), child = text.mid(dot + 1).toInt();
        return child + 1 < kChildren ? QString("%1.%2").arg(chapter).arg(child + 1)
                                     : QString("第%1章").arg(chapter + 1);
    };
    auto rowsInSightFollowEachOther = [&] {
        QStringList sight;
        for (QModelIndex index = tree->indexAt(QPoint(1, 1));
             index.isValid() && tree->visualRect(index).top() < tree->viewport()->height();
             index = tree->indexBelow(index))
            sight << index.data().toString();
        if (sight.size() < 2) return ::testing::AssertionFailure() << "nothing in sight";
        for (int i = 1; i < sight.size(); ++i)
            if (sight[i] != following(sight[i - 1]))
                return ::testing::AssertionFailure() << sight[i - 1].toStdString() << " then " << sight[i].toStdString();
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(rowsInSightFollowEachOther());
    int madeBefore = madeAtFirst;
    for (int i = 0; i < 20; ++i) {
        tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
        settle();
        ASSERT_TRUE(rowsInSightFollowEachOther()) << "scroll " << i;
        const int made = itemsMade();
        EXPECT_GT(made, madeBefore) << "scroll " << i;
        madeBefore = made;
    }
    // A row in the middle, as a drag of the scroll bar leaves it.
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum() / 2);
    settle();
    EXPECT_TRUE(rowsInSightFollowEachOther());

    // A search for the last entry makes its chapter and the children before it.
    QStandardItem* found = tree->FindItemOfEntry(last);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(CQD_OFD_OutLineTreeWidget::GetEntryOfItem(found), last);
    EXPECT_EQ(found->text(), QString("%1.%2").arg(kTop - 1).arg(kChildren - 1));
    settle();
    ticker.stop();
    EXPECT_LT(longestGap, 100);

    // Far fewer items than entries were made.
    EXPECT_LT(itemsMade(), 60'000);
}

// Items made as they come into sight stay in step with the outline through
// edits: deleting and inserting among the made items, then making the
// rest, gives every entry once, in the outline's order.
TEST_F(OutlinePanelTest, EditsAmongMadeItemsKeepTheRestInOrder) {
    ASSERT_TRUE(m_window->OpenDocument(QString::fromUtf8(KR_SAMPLE_HELLO)));
    XK::CDocument* model = ActiveFrame()->GetOFDDocument()->GetSdkDocument();
    XK::COutline* root = model->CreateOutlines();
    ASSERT_NE(root, nullptr);
    constexpr int kEntries = 2600;  // more than are made at first
    for (int i = 0; i < kEntries; ++i) root->InsertChild(-1)->SetTitle(std::to_wstring(i));
    // The last chapter has children, and collapsed: they are made when it
    // is expanded.
    root->GetChild(kEntries - 1)->InsertChild(-1)->SetTitle(L"子");

    CQD_OFD_OutlinePanelWidget* page = OpenOutlinePanel();
    ASSERT_NE(page, nullptr);
    CQD_OFD_OutLineTreeWidget* tree = page->Tree();
    ASSERT_LT(tree->GetTopLevelCount(), kEntries);
    ASSERT_TRUE(tree->CanFetchChildren(nullptr));
    tree->SetCurrentItem(tree->GetTopLevelItem(5));
    ASSERT_TRUE(tree->DeleteItem(tree->GetTopLevelItem(5)));
    tree->SetCurrentItem(tree->GetTopLevelItem(10));
    ASSERT_NE(tree->AddSiblingEntry(true, QStringLiteral("新")), nullptr);

    tree->FetchAllChildren(nullptr);
    ASSERT_EQ(tree->GetTopLevelCount(), root->GetChildCount());
    for (int i = 0; i < root->GetChildCount(); ++i) {
        ASSERT_EQ(CQD_OFD_OutLineTreeWidget::GetEntryOfItem(tree->GetTopLevelItem(i)), root->GetChild(i)) << i;
        EXPECT_EQ(tree->GetTopLevelItem(i)->text(), QString::fromStdWString(root->GetChild(i)->GetTitle()));
    }
    EXPECT_EQ(tree->GetTopLevelItem(5)->text(), QString("6"));
    EXPECT_EQ(tree->GetTopLevelItem(11)->text(), QString("新"));

    // A new child of the last chapter comes after the one it had.
    QStandardItem* lastItem = tree->GetTopLevelItem(tree->GetTopLevelCount() - 1);
    EXPECT_TRUE(tree->Model()->hasChildren(lastItem->index()));
    tree->SetCurrentItem(lastItem);
    ASSERT_NE(tree->AddChildEntry(QStringLiteral("又")), nullptr);
    ASSERT_EQ(lastItem->rowCount(), 2);
    EXPECT_EQ(lastItem->child(0)->text(), QString("子"));
    EXPECT_EQ(lastItem->child(1)->text(), QString("又"));
    EXPECT_EQ(tree->GetCurrentItem(), lastItem->child(1));
}

}  // namespace
