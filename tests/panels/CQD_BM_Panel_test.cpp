// The bookmark panel in the reader's real main window on the offscreen
// platform: opened from the side bar, followed, added, deleted, renamed,
// re-aimed and moved through QTest, with undo, on the corpus's bookmark
// samples; the text menu's "创建书签".
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include "app/CQD_App.h"
#include "app/IUndoMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/pdf/CQD_PDF_ChildFrame.h"
#include "docview/pdf/CQD_PDF_DisplayView.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/document/CBookmark.h"
#include "ofd/document/CBookmarks.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CSplitPartDir.h"
#include "ofd/page/CPage.h"
#include "ofd/render/CTextSearch.h"
#include "panels/CQD_PanelActionsMgr.h"
#include "panels/bookmarks/CQD_BM_Panel.h"
#include "tests/app/ModalDriver.h"
#include "tests/panels/PanelWindowFixture.h"

namespace {

using apptest::DropItem;

// Gives an empty string when the sample is not there. The tests check isEmpty() and skip before
// they open it.
QString Page5() { return apptest::PanelCorpusFile("ofd/ofdrw/ofdrw-layout/src/test/resources/Page5.ofd"); }

// The helpers keep no state of their own. They reach the document through the active frame at the
// time of the call, so after a second document is opened they speak of that one. The pointers they
// return belong to the live document and can go stale when an edit, an undo or a redo replaces a
// bookmark.
class BookmarkPanelTest : public apptest::PanelWindowTest {
protected:
    // Callers check the result against null with a fatal assertion before they use the page.
    CQD_BM_PanelWidget* OpenBookmarkPanel() { return OpenPanel<CQD_BM_PanelWidget>("BookmarkPanel"); }
    // Can be null for a document that has no bookmark list, so Names() and ExpectTreeFollowsList()
    // check for that before they read it.
    XK::CBookmarks* List() { return ActiveFrame()->GetOFDDocument()->GetSdkDocument()->GetBookmarks(); }
    IQD_Base_Document* Document() { return ActiveFrame()->GetDocument(); }
    IUndoMgr* Undo() { return m_app->GetUndoMgr(); }
    QStringList Names() {
        QStringList names;
        // The list is fetched again on each pass and the loop ends on a null list, so a document
        // without bookmarks gives an empty string list instead of a null dereference.
        for (int i = 0; XK::CBookmarks* list = List(); ++i) {
            if (i >= list->GetCount()) break;
            names.append(QString::fromStdWString(list->GetBookmark(i)->GetName()));
        }
        return names;
    }
    // The tree's rows as the list's bookmarks, in order.
    void ExpectTreeFollowsList(CQD_BM_PanelWidget* page) {
        XK::CBookmarks* list = List();
        ASSERT_NE(list, nullptr);
        // The counts must agree before the loop, which uses one row number for both sides. A
        // failed ASSERT returns from this helper but not from the calling test, which goes on with
        // its next statement.
        ASSERT_EQ(page->Tree()->GetTopLevelCount(), list->GetCount());
        for (int row = 0; row < list->GetCount(); ++row) {
            QStandardItem* item = page->Tree()->GetTopLevelItem(row);
            // Compares addresses, not contents: a row that still points at a replaced bookmark
            // fails here even if the new one has the same name.
            EXPECT_EQ(CQD_BM_TreeWidget::GetBookmarkOfItem(item), list->GetBookmark(row));
            EXPECT_EQ(item->text(), QString::fromStdWString(list->GetBookmark(row)->GetName()));
        }
    }
    // The point is in viewport coordinates, as visualRect() gives them, and holds for the present
    // layout. Take it again after rows have moved.
    static QPoint Centre(CQD_BM_TreeWidget* tree, int row) {
        return tree->visualRect(tree->GetTopLevelItem(row)->index()).center();
    }
};

TEST_F(BookmarkPanelTest, ListsTheBookmarkAndAClickShowsItsPage) {
    if (Page5().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(Page5()));
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    // Leave the first page before the click. The bookmark leads to page index 0, so without this
    // step the check after the click would pass even if the click did nothing.
    frame->GoToDestination(frame->GetPageCount() - 1);
    QApplication::processEvents();
    ASSERT_GT(frame->GetCurrentPageIndex(), 0);
    CQD_BM_PanelWidget* page = OpenBookmarkPanel();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Tree()->GetTopLevelCount(), 1);
    EXPECT_EQ(page->Tree()->GetTopLevelItem(0)->text(), "新建书签");
    const QRect box = page->Tree()->visualRect(page->Tree()->GetTopLevelItem(0)->index());
    QTest::mouseClick(page->Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    EXPECT_EQ(frame->GetCurrentPageIndex(), 0);
    // Following a bookmark is navigation, not an edit, and must leave the document unmodified.
    EXPECT_FALSE(frame->IsDocumentModified());
    // The strip: add and delete; delete only with a current item.
    ASSERT_NE(page->Actions(), nullptr);
    EXPECT_NE(page->Actions()->GetButton(kBookmarkAdd), nullptr);
    EXPECT_TRUE(page->Actions()->GetButton(kBookmarkDelete)->isEnabled());
    // With no current item the delete button has nothing to act on and must go grey.
    page->Tree()->SetCurrentItem(nullptr);
    EXPECT_FALSE(page->Actions()->GetButton(kBookmarkDelete)->isEnabled());
}

TEST_F(BookmarkPanelTest, WithoutTheEditPermissionNoStripMenuOrEditing) {
    if (Page5().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(Page5()));
    // The permission is withdrawn before the panel is opened, so the page is set up under the
    // restriction: no strip, and a tree that takes no in-place edits.
    ActiveFrame()->GetOFDDocument()->RestrictPermissions(0x08);
    CQD_BM_PanelWidget* page = OpenBookmarkPanel();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Actions(), nullptr);
    EXPECT_EQ(page->Tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
    const QRect box = page->Tree()->visualRect(page->Tree()->GetTopLevelItem(0)->index());
    QTest::mouseClick(page->Tree()->viewport(), Qt::RightButton, Qt::NoModifier, box.center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Calls the action directly, past the missing button. The command itself must refuse, and the
    // one row stays.
    page->OnPanelAction(kBookmarkDelete);
    EXPECT_EQ(page->Tree()->GetTopLevelCount(), 1);
}

TEST_F(BookmarkPanelTest, AddingAtTheViewUndoesAndRedoesAsANewObject) {
    if (Page5().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(Page5()));
    CQD_BM_PanelWidget* page = OpenBookmarkPanel();
    ASSERT_NE(page, nullptr);
    auto* add = qobject_cast<QToolButton*>(page->Actions()->GetButton(kBookmarkAdd));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->toolTip(), "将当前视图保存为书签");

    // Two at one view: each undo takes its own one.
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(add, Qt::LeftButton);
    // The sample brings one bookmark. The two clicks append two more with the same default name,
    // so the names cannot tell the new ones apart and the checks below compare addresses.
    EXPECT_EQ(Names(), (QStringList{"新建书签", "未命名", "未命名"}));
    EXPECT_EQ(CQD_BM_TreeWidget::GetBookmarkOfItem(page->Tree()->GetCurrentItem()), List()->GetBookmark(2));
    // Copied by value, because the undo below removes the bookmark that holds it and the copy is
    // still needed to check the redone one.
    const XK::CDest dest = *List()->GetBookmark(2)->GetDest();
    EXPECT_EQ(dest.GetType(), XK::kDestXYZ);
    EXPECT_EQ(dest.GetPageID(), ActiveFrame()->GetOFDDocument()->GetSdkDocument()->GetPage(0)->GetID());
    EXPECT_TRUE(ActiveFrame()->IsDocumentModified());
    XK::CBookmark* second = List()->GetBookmark(2);
    // Kept to prove which of the two equal-looking bookmarks the first undo takes: row 1 must
    // still be this very object, so the one that went is the later one.
    XK::CBookmark* first = List()->GetBookmark(1);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(List()->GetCount(), 2);
    EXPECT_EQ(List()->GetBookmark(1), first);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Names(), QStringList{"新建书签"});
    ExpectTreeFollowsList(page);

    // Redo brings one back as a new object, which a later item reaches.
    ASSERT_TRUE(Undo()->Redo(Document()));
    ASSERT_EQ(List()->GetCount(), 2);
    ExpectTreeFollowsList(page);
    // Fetched anew: the redo does not bring back the earlier object, so the old pointers must not
    // be dereferenced from here on.
    XK::CBookmark* back = List()->GetBookmark(1);
    EXPECT_EQ(back->GetDest()->GetPageID(), dest.GetPageID());
    (void)second;
    // Setting the text and then calling OnItemDataChanged() plays the part of an in-place edit:
    // the item already holds the new text and the handler carries it to the bookmark.
    QStandardItem* item = page->Tree()->GetTopLevelItem(1);
    item->setText("改名");
    page->Tree()->OnItemDataChanged(item);
    EXPECT_EQ(back->GetName(), L"改名");
    ASSERT_TRUE(Undo()->Undo(Document()));
    // This undo takes back the rename alone. The redone bookmark stays in the list and returns to
    // its default name, in the model and in the tree.
    EXPECT_EQ(List()->GetBookmark(1)->GetName(), L"未命名");
    EXPECT_EQ(page->Tree()->GetTopLevelItem(1)->text(), "未命名");
}

TEST_F(BookmarkPanelTest, DeleteUndoesAtItsRowAndAnEarlierRenameStillUndoes) {
    if (Page5().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(Page5()));
    CQD_BM_PanelWidget* page = OpenBookmarkPanel();
    ASSERT_NE(page, nullptr);
    page->AddBookmark("乙");
    // A copy, since the delete and its undo replace the bookmark object. The value is the
    // reference for the restored destination and for the undone re-aim.
    const XK::CDest dest = *List()->GetBookmark(0)->GetDest();

    // The same text again, without line breaks: nothing recorded.
    const bool couldUndo = Undo()->CanUndo(Document());
    QStandardItem* item = page->Tree()->GetTopLevelItem(0);
    // The handler drops the line break, finds the name the bookmark already has, and writes the
    // cleaned text back to the item.
    item->setText("新建书签\n");
    page->Tree()->OnItemDataChanged(item);
    EXPECT_EQ(item->text(), "新建书签");
    EXPECT_EQ(List()->GetBookmark(0)->GetName(), L"新建书签");
    EXPECT_EQ(Undo()->CanUndo(Document()), couldUndo);

    // Rename, delete; undoing the delete brings it back at row 0 with its
    // name and destination, and the rename then undoes on the new object.
    item->setText("甲");
    page->Tree()->OnItemDataChanged(item);
    // The delete action works on the current item, so the row is made current first.
    page->Tree()->SetCurrentItem(page->Tree()->GetTopLevelItem(0));
    page->OnPanelAction(kBookmarkDelete);
    EXPECT_EQ(Names(), QStringList{"乙"});
    ExpectTreeFollowsList(page);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Names(), (QStringList{"甲", "乙"}));
    ExpectTreeFollowsList(page);
    EXPECT_EQ(*List()->GetBookmark(0)->GetDest(), dest);
    // The undo steps run backwards: the first restored "甲" at row 0, this one reverts the rename
    // made before the delete. It must find the restored object, as the one it was recorded for is
    // gone.
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Names(), (QStringList{"新建书签", "乙"}));
    ExpectTreeFollowsList(page);

    // Re-aim: "取消" does nothing, "确定" records; undo and redo.
    page->Tree()->SetCurrentItem(page->Tree()->GetTopLevelItem(0));
    QString question;
    // The answer is arranged before the action, because the box is shown and answered inside the
    // OnPanelAction() call. The recorded question can be read as soon as that call returns.
    apptest::AnswerMessageBox("取消", &question);
    page->OnPanelAction(kBookmarkSetDestination);
    EXPECT_EQ(question, "确定将文档当前位置设为书签的目标位置吗？");
    EXPECT_EQ(*List()->GetBookmark(0)->GetDest(), dest);
    // Gives the view a zoom that can be recognised in the bookmark: after "确定" the destination
    // must carry 2.0, which shows that it was taken from the current view.
    ActiveFrame()->SetZoom(0, 2.0f);
    QApplication::processEvents();
    apptest::AnswerMessageBox("确定");
    page->OnPanelAction(kBookmarkSetDestination);
    EXPECT_FLOAT_EQ(List()->GetBookmark(0)->GetDest()->GetZoom(), 2.0f);
    // The re-aimed row stays current and points at the bookmark now in the list.
    EXPECT_EQ(CQD_BM_TreeWidget::GetBookmarkOfItem(page->Tree()->GetCurrentItem()), List()->GetBookmark(0));
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(*List()->GetBookmark(0)->GetDest(), dest);
    // The redo leaves the destination at zoom 2.0, the starting value for the next sequence.
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_FLOAT_EQ(List()->GetBookmark(0)->GetDest()->GetZoom(), 2.0f);

    // A rename, then a re-aim, then a delete: undoing the delete re-points
    // the re-aim (the bookmark as it left it) but not the rename, whose
    // bookmark changed since; that rename then does nothing (and reads no
    // freed bookmark).
    item = page->Tree()->GetTopLevelItem(0);
    item->setText("丙");
    page->Tree()->OnItemDataChanged(item);
    page->Tree()->SetCurrentItem(page->Tree()->GetTopLevelItem(0));
    // A zoom other than 2.0, so that the undone re-aim can be told from one still in force.
    ActiveFrame()->SetZoom(0, 3.0f);
    QApplication::processEvents();
    apptest::AnswerMessageBox("确定");
    page->OnPanelAction(kBookmarkSetDestination);
    page->Tree()->SetCurrentItem(page->Tree()->GetTopLevelItem(0));
    page->OnPanelAction(kBookmarkDelete);
    // Three undos follow. The first reverts the delete, and "丙" is back with zoom 3.0. The second
    // reverts the re-aim, so the zoom falls to 2.0. The third belongs to the rename: it returns
    // true, yet the name stays "丙".
    ASSERT_TRUE(Undo()->Undo(Document()));
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_FLOAT_EQ(List()->GetBookmark(0)->GetDest()->GetZoom(), 2.0f);
    EXPECT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Names(), (QStringList{"丙", "乙"}));
    ExpectTreeFollowsList(page);
}

TEST_F(BookmarkPanelTest, DragsMoveBelowTheTargetAndForeignDropsAreIgnored) {
    if (Page5().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(Page5()));
    CQD_BM_PanelWidget* page = OpenBookmarkPanel();
    ASSERT_NE(page, nullptr);
    page->AddBookmark("二");
    page->AddBookmark("三");
    CQD_BM_TreeWidget* tree = page->Tree();
    // The reference order. Dropping a row on another places it directly below that one, so the
    // second row dropped on the first would land where it already is: the drop returns false and
    // this order stays.
    const QStringList start{"新建书签", "二", "三"};
    ASSERT_EQ(Names(), start);

    // The second onto the first: it is there already.
    EXPECT_FALSE(DropItem(tree, tree->GetTopLevelItem(1), Centre(tree, 0), tree));
    EXPECT_EQ(Names(), start);
    // A rename of the first, then the first onto the third: moved below it
    // as a new object, which the rename's undo follows.
    QStandardItem* item = tree->GetTopLevelItem(0);
    item->setText("一");
    tree->OnItemDataChanged(item);
    // Row 0 leaves the list, which makes it "二", "三", and goes in again below "三", giving "二",
    // "三", "一".
    EXPECT_TRUE(DropItem(tree, tree->GetTopLevelItem(0), Centre(tree, 2), tree));
    EXPECT_EQ(Names(), (QStringList{"二", "三", "一"}));
    ExpectTreeFollowsList(page);
    ASSERT_TRUE(Undo()->Undo(Document()));
    // The order stays as moved and the name reverts, so this one undo took back the rename. The
    // move put no step of its own before it.
    EXPECT_EQ(Names(), (QStringList{"二", "三", "新建书签"}));

    // From another view, or claiming to be from one: ignored.
    QListWidget list;
    list.addItem(QStringLiteral("外来"));
    // The model's mimeData() hands the object to the caller, hence the unique_ptr. The drop event
    // further down merely borrows it, so it must outlive that event.
    const std::unique_ptr<QMimeData> foreign(list.model()->mimeData({list.model()->index(0, 0)}));
    // Data and source are both foreign here. The next call passes one of the tree's own rows but
    // names the list as its source, and must be refused too.
    EXPECT_FALSE(tree->DropItemData(foreign.get(), Centre(tree, 1), &list));
    EXPECT_FALSE(DropItem(tree, tree->GetTopLevelItem(0), Centre(tree, 2), &list));
    // A hand-made event takes the same data through Qt's normal delivery. It is sent to the
    // viewport, where a scroll area's drop events arrive.
    QDropEvent event(QPointF(Centre(tree, 1)), Qt::MoveAction, foreign.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_EQ(Names(), (QStringList{"二", "三", "新建书签"}));
}

TEST_F(BookmarkPanelTest, CreateBookmarkNamesItAfterTheSelectedText) {
    const QString file = apptest::PanelCorpusFile("ofd/ofdrw/ofdrw-sign/src/test/resources/doc1File.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_BM_PanelWidget* page = OpenBookmarkPanel();
    ASSERT_NE(page, nullptr);
    const QString instance = QLatin1String(kBookmarkInstanceName);
    // With no text selected the menu command is disabled. The same query after the selection is
    // made must answer the opposite.
    EXPECT_FALSE(DispatchMenuIsEnabled(m_app.get(), instance, kCreateBookmarkCommand));

    // "巫山" selected on page 1, found in the page's text.
    CQD_PageView* view = ActiveView()->GetPageView(0);
    ASSERT_NE(view, nullptr);
    // Searching the page's own text data gives rectangles in the form SetTextSelection() takes, so
    // the test needs no fixed coordinates. SetPattern() reports success with 0, FindNext() with a
    // value that is not negative.
    XK::CTextSearch search(view->GetTextData());
    ASSERT_EQ(search.SetPattern(0, L"巫山"), 0);
    ASSERT_GE(search.FindNext(), 0);
    std::vector<XK::CFX_RectF> rects;
    ASSERT_TRUE(search.GetMatchRects(rects));
    view->SetTextSelection(rects);
    ASSERT_EQ(view->GetSelectedText(), "巫山");
    EXPECT_TRUE(DispatchMenuIsEnabled(m_app.get(), instance, kCreateBookmarkCommand));

    ASSERT_TRUE(DispatchMenuTrigger(m_app.get(), instance, kCreateBookmarkCommand));
    // Read after the command has run, because a document may have no bookmark list before its
    // first bookmark.
    XK::CBookmarks* list = List();
    ASSERT_NE(list, nullptr);
    // The new bookmark is appended, so it is the last one in the list.
    XK::CBookmark* made = list->GetBookmark(list->GetCount() - 1);
    EXPECT_EQ(made->GetName(), L"巫山");
    // Finds the top left corner of the whole match, which may be split over several rectangles.
    // The smallest left and the smallest top may come from different ones.
    float left = rects[0].left, top = rects[0].top;
    for (const XK::CFX_RectF& rect : rects) {
        left = std::min(left, rect.left);
        top = std::min(top, rect.top);
    }
    // At or before the corner on both axes: going to the bookmark must not put the start of the
    // text beyond the left or upper edge of the view.
    EXPECT_LE(made->GetDest()->GetLeft(), left);
    EXPECT_LE(made->GetDest()->GetTop(), top);
    EXPECT_TRUE(ActiveFrame()->IsDocumentModified());
    // The panel shows it.
    CQD_Panel* panel = m_window->PanelMgr()->FindPanel(ActiveFrame());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->CurrentKey(), "BookmarkPanel");
    ExpectTreeFollowsList(page);
    // One undo takes it away.
    ASSERT_TRUE(Undo()->Undo(Document()));
    // The count is tested first, since an empty list would make the index -1. An empty list or a
    // last bookmark of another name both show that the new one is gone.
    EXPECT_TRUE(list->GetCount() == 0 || list->GetBookmark(list->GetCount() - 1)->GetName() != L"巫山");
    ExpectTreeFollowsList(page);
}

TEST_F(BookmarkPanelTest, APdfShowsItsOutlineReadOnlyAndGoesToTheDestination) {
    const QString file = apptest::PanelCorpusFile("pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    auto* frame = dynamic_cast<CQD_PDF_ChildFrame*>(m_window->GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    CQD_BM_PanelWidget* page = OpenBookmarkPanel();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsPdf());
    // An outline is shown without the strip, so there are no add or delete buttons to look up:
    // calling GetButton() through this pointer would dereference null.
    EXPECT_EQ(page->Actions(), nullptr);
    CQD_BM_TreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->GetTopLevelCount(), 5);
    // Three levels: "4 文本" › "第一章" › "第一节".
    QStandardItem* text = tree->GetTopLevelItem(4);
    EXPECT_EQ(text->text(), "4 文本");
    ASSERT_EQ(text->rowCount(), 1);
    EXPECT_EQ(text->child(0)->text(), "第一章");
    ASSERT_EQ(text->child(0)->rowCount(), 2);
    EXPECT_EQ(text->child(0)->child(0)->text(), "第一节");
    // Items carry object numbers, not pointers.
    EXPECT_EQ(CQD_BM_TreeWidget::GetBookmarkOfItem(text), nullptr);
    // The object number is stored under Qt::UserRole. Zero would mean that the row has none.
    EXPECT_GT(text->data(Qt::UserRole).toUInt(), 0u);

    // No menu on a right click.
    tree->expandAll();
    QStandardItem* circle = tree->GetTopLevelItem(1)->child(1);
    ASSERT_EQ(circle->text(), "1.2 圆形");
    // The rows must be expanded first, as a row under a collapsed parent has no visible rectangle.
    // Cutting the rectangle to the viewport keeps the centre on the visible part when the row is
    // wider than the panel.
    const QRect box = tree->visualRect(circle->index()).intersected(tree->viewport()->rect());
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, box.center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // "1.2 圆形": page 2, with y 716.117 of user space at the view's top.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    // Lets pending scroll and layout events run before the page index and the page rectangle are
    // read.
    QApplication::processEvents();
    EXPECT_EQ(frame->GetCurrentPageIndex(), 1);
    CQD_RenderEngine* engine = frame->GetPDFDisplayView()->GetEngine();
    const RenderRect r = engine->GetPageViewRect(1);
    XK::PdfPageGeometry geometry;
    ASSERT_TRUE(dynamic_cast<IQD_PDF_Document*>(frame->GetDocument())->GetPdfDocument()->GetPageGeometry(1, geometry));
    // Screen pixels for one unit of user space, from the height of the same page in both measures.
    const double pixelsPerPoint = r.height / geometry.height;
    // A page scrolled past the top has a negative r.top, and user space counts upwards from the
    // bottom. For example, a page 842 units high shown 1684 pixels high has 2 pixels per unit.
    // With r.top at -252, 126 units are hidden, so the view starts at 842 - 126 = 716.
    const double topShown = geometry.userBox.bottom() - (-r.top / pixelsPerPoint);
    EXPECT_NEAR(topShown, 716.117, 2.0);
}

TEST_F(BookmarkPanelTest, PdfOutlinesWithCountZeroAndNamedDestinations) {
    const QString empty = apptest::PanelCorpusFile("pdf/pdfsign/testfiles/testfile12.pdf");
    const QString named = apptest::PanelCorpusFile("pdf/pdfsign/testfiles/testfile16.pdf");
    if (empty.isEmpty() || named.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(empty));
    CQD_BM_PanelWidget* page = OpenBookmarkPanel();
    ASSERT_NE(page, nullptr);
    // An outline without entries gives an empty tree, while the page itself still opens.
    EXPECT_EQ(page->Tree()->GetTopLevelCount(), 0);

    // The panel of the first document is dropped before the second is opened. The old page pointer
    // goes with it and must be taken again from the new panel.
    m_ownPanel.reset();
    ASSERT_TRUE(m_window->OpenDocument(named));
    page = OpenBookmarkPanel();
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->Tree()->GetTopLevelCount(), 0);
    QStandardItem* first = page->Tree()->GetTopLevelItem(0)->child(0);
    // child(0) is null when the first row has no children, so this is checked before the text is
    // read.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "6.1 Representing a signature in a PDF file");
    // Page indexes start at 0, so 1 is the second page. The named destination must resolve to it
    // here, and the click handler below must take the window to the same page.
    EXPECT_EQ(page->PdfDestOfItem(first).pageIndex, 1);
    page->Tree()->OnItemClicked(first);
    EXPECT_EQ(m_window->GetActiveChildFrame()->GetCurrentPageIndex(), 1);
}

TEST_F(BookmarkPanelTest, ASplitListShowsItsFilesInOrderAndEditsTheHoldingFile) {
    const QString file = apptest::PanelCorpusFile("ofd/ofdrw/ofdrw-converter/src/test/resources/z.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    XK::CDocument* model = ActiveFrame()->GetOFDDocument()->GetSdkDocument();
    // Builds a list split over two files in the open document. This has to be done before the
    // panel is opened, which then reads the finished structure.
    XK::CBookmarksDir* dir = model->CreateBookmarksDir();
    ASSERT_NE(dir, nullptr);
    // Plain pointers for the later checks. The lists themselves are owned by the directory once
    // AddEntry() has taken them.
    std::vector<XK::CBookmarks*> lists;
    for (const std::vector<const wchar_t*>& names : {std::vector{L"一"}, std::vector{L"二", L"三"}}) {
        std::unique_ptr<XK::CBookmarks> list = XK::CBookmarks::Create();
        list->SetDocumentKey(model->GetDocumentKey());
        for (const wchar_t* name : names) {
            std::unique_ptr<XK::CBookmark> bookmark = XK::CBookmark::Create();
            bookmark->SetName(name);
            // Position -1 appends, so the names keep the order in which they are written above.
            list->InsertBookmark(std::move(bookmark), -1);
        }
        // The pointer is saved before the list is moved away in the next statement. The new size
        // also numbers the file: bookmarks_1.xml for the first list, bookmarks_2.xml for the
        // second.
        lists.push_back(list.get());
        dir->AddEntry(std::move(list), L"bookmarks_" + std::to_wstring(lists.size()) + L".xml");
    }
    CQD_BM_PanelWidget* page = OpenBookmarkPanel();
    ASSERT_NE(page, nullptr);
    CQD_BM_TreeWidget* tree = page->Tree();
    // One bookmark from the first file and two from the second, shown as one flat run of rows.
    ASSERT_EQ(tree->GetTopLevelCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(tree->GetTopLevelItem(row)->text(), QStringList({"一", "二", "三"})[row]);

    // New bookmarks go to the last file; a delete and its undo to the file
    // that holds the bookmark, at its row.
    page->OnPanelAction(kBookmarkAdd);
    // The first file keeps its single bookmark while the second grows from 2 to 3.
    EXPECT_EQ(lists[0]->GetCount(), 1);
    EXPECT_EQ(lists[1]->GetCount(), 3);
    // Row 0 comes from the first file, so the delete must empty that list and leave the other
    // alone.
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    page->OnPanelAction(kBookmarkDelete);
    EXPECT_EQ(lists[0]->GetCount(), 0);
    ASSERT_TRUE(Undo()->Undo(Document()));
    ASSERT_EQ(lists[0]->GetCount(), 1);
    EXPECT_EQ(lists[0]->GetBookmark(0)->GetName(), L"一");
    // 1 + 3: the restored bookmark and the three in the last file, including the one added above,
    // which this undo must not touch.
    ASSERT_EQ(tree->GetTopLevelCount(), 4);
    EXPECT_EQ(tree->GetTopLevelItem(0)->text(), "一");
    // The row must point at the bookmark now held by the first file. An equal name alone would not
    // show that the row was linked to the restored object.
    EXPECT_EQ(CQD_BM_TreeWidget::GetBookmarkOfItem(tree->GetTopLevelItem(0)), lists[0]->GetBookmark(0));
}

}  // namespace
