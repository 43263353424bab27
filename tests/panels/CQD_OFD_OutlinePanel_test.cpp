// The OFD outline panel in the reader's real main window on the offscreen
// platform: opened from the side bar, followed, renamed and deleted through
// QTest, on the corpus's outline samples.
#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "app/AppDialogs.h"
#include "app/CQD_App.h"
#include "app/CQD_InstanceFactory.h"
#include "app/CQD_MainWindow.h"
#include "app/CQD_PanelMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/IQD_OFD_ActionMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/COutline.h"
#include "ofd/page/CPage.h"
#include "panels/CQD_PanelActionsMgr.h"
#include "panels/outline/CQD_OFD_OutlinePanel.h"
#include "tests/app/AppFakes.h"
#include "tests/app/ReaderWindowFixture.h"

namespace {

namespace fs = std::filesystem;

QString CorpusFile(const char* name) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources" / name;
    return fs::exists(path) ? QString::fromStdString(path.string()) : QString();
}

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

class OutlinePanelTest : public apptest::ReaderWindowTest {
protected:
    void TearDown() override {
        m_ownPanel.reset();
        if (IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider()) provider->SetActionMgr(nullptr);
        ReaderWindowTest::TearDown();
    }
    // Clicks the side bar's outline button and answers the page it opens.
    // A window that does not carry its side bar yet gets one beside it,
    // made by the same panel manager.
    CQD_OFD_OutlinePanelWidget* OpenOutlinePanel() {
        CQD_Panel* panel = m_window->PanelMgr()->FindPanel(ActiveFrame());
        if (!panel) {
            panel = dynamic_cast<CQD_Panel*>(m_window->PanelMgr()->CreatePanel(ActiveFrame()));
            if (!panel) return nullptr;
            m_ownPanel.reset(panel);
            panel->resize(300, 600);
            panel->show();
        }
        QToolButton* button = panel->Button("OutlinePanel");
        if (!button) return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        if (panel->CurrentKey() != "OutlinePanel") return nullptr;
        auto* page = dynamic_cast<CQD_OFD_OutlinePanelWidget*>(panel->FindPageWidget("OutlinePanel"));
        return page;
    }
    // A click inside the item's text, within the viewport however narrow
    // the panel is.
    static void ClickItem(CQD_OFD_OutLineTreeWidget* tree, QStandardItem* item) {
        const QRect box = tree->visualRect(item->index()).intersected(tree->viewport()->rect());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }

    std::unique_ptr<CQD_Panel> m_ownPanel;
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
    if (r.width > view->width()) {
        EXPECT_NEAR(-r.left / pixelsPerMm, 31.75, 0.5);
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

}  // namespace
