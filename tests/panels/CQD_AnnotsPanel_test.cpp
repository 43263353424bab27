// The annotation list in the reader's real main window on the offscreen
// platform, on the corpus's annotated samples: grouped by page, date,
// author and type through the grouping menu, filtered through the search
// field, the groups past the 51st arriving from the event loop, single
// additions, hiding and showing every annotation, clicks that select and
// scroll, deletion by key and button with its permissions, and watermarks
// deleted and restored with undo.
#include <gtest/gtest.h>

#include <set>

#include <QApplication>
#include <QFontMetrics>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "annot/IQD_PopupMgr.h"
#include "app/CQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/pdf/CQD_PDF_ChildFrame.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/XmlLayer.h"
#include "panels/CQD_PanelActionsMgr.h"
#include "panels/annots/CQD_AnnotsPanel.h"
#include "panels/annots/CQD_AnnotsTreeWidget.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"
#include "tests/panels/PanelWindowFixture.h"

namespace {

// An empty path from these helpers means the sample is not there, and the tests that need it skip.
QString Ano() { return apptest::PanelCorpusFile("ofd/ofdrw/ofdrw-converter/src/test/resources/ano.ofd"); }
QString Nine() { return apptest::PanelCorpusFile("ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd"); }
QString Watermarks() {
    return apptest::PanelCorpusFile("ofd/ofdrw/ofdrw-layout/src/test/resources/AddWatermarkAnnot.ofd");
}
QString TwoOfd() { return apptest::PanelCorpusFile("ofd/ofd.js-npm-0.2.6/dist/2.ofd"); }

// Stands in for the popup manager and shows nothing. It keeps only the calls that hide popups
// without naming an annotation, which is how the panel addresses a whole document at once.
struct RecordingPopups : IQD_PopupMgr {
    bool IsPopupVisible(IQD_Base_Document*, IQD_Annot*) override { return false; }
    void ShowPopup(IQD_Base_Document*, IQD_Annot*) override {}
    void HidePopup(IQD_Base_Document* document, IQD_Annot* annot) override {
        if (!annot) hiddenAll.push_back(document);
    }
    void ClosePopup(IQD_Base_Document*, IQD_Annot*) override {}
    void ShowRope(IQD_Base_Document*, IQD_Annot*, bool) override {}
    void RepositionPopup(IQD_Base_Document*, IQD_Annot*) override {}
    void RefreshPopupModDate(IQD_Base_Document*, IQD_Annot*) override {}
    void RefreshPopupCreator(IQD_Base_Document*, IQD_Annot*) override {}
    void RefreshPopupRemark(IQD_Base_Document*, IQD_Annot*) override {}
    void RefreshPopupColor(IQD_Base_Document*, IQD_Annot*) override {}
    std::vector<IQD_Base_Document*> hiddenAll;
};

// Opens the annotation list over a document in the real window and sums it up as short strings, so
// that a test can compare the whole list in one line. The popup manager can be swapped for a
// recorder, which TearDown undoes.
class AnnotsPanelTest : public apptest::PanelWindowTest {
protected:
    void TearDown() override {
        // Runs before the base class takes the window down, so that the provider no longer points
        // at the recorder. m_popups is null in tests that never swapped it, and the provider is
        // then left alone.
        if (IQD_OFD_Provider* provider = Provider(); provider && m_popups) provider->SetPopupMgr(m_previousPopups);
        apptest::PanelWindowTest::TearDown();
    }
    // Null without an application, which lets TearDown run even when the set-up stopped early.
    IQD_OFD_Provider* Provider() { return m_app ? m_app->GetProviderMgr()->GetOFDProvider() : nullptr; }
    CQD_AnnotsPanelWidget* OpenList() { return OpenPanel<CQD_AnnotsPanelWidget>("AnnotsPanel"); }
    IQD_Base_Document* Document() { return m_window->GetActiveChildFrame()->GetDocument(); }
    // The recorder stays the caller's. Call this once per test: a second call would save the first
    // recorder as the manager to restore.
    void UsePopups(RecordingPopups* popups) {
        m_previousPopups = Provider()->GetPopupMgr();
        m_popups = popups;
        Provider()->SetPopupMgr(popups);
    }
    // Every group as "title (children)".
    static QStringList Groups(CQD_AnnotsTreeWidget* tree) {
        QStringList groups;
        for (int row = 0; row < tree->GetTopLevelCount(); ++row) {
            QStandardItem* group = tree->GetTopLevelItem(row);
            // rowCount takes in the direct children only. A first page with one stamp reads "第1页
            // (1)".
            groups.append(QStringLiteral("%1 (%2)").arg(group->text()).arg(group->rowCount()));
        }
        return groups;
    }
    static void Group(CQD_AnnotsPanelWidget* page, int mode) {
        ASSERT_NE(page->GroupingMenu(), nullptr);
        // The mode is used as the position in the menu, so the kGroupBy values have to follow the
        // order of the menu's actions.
        page->GroupingMenu()->actions().at(mode)->trigger();
    }
    static bool Enabled(CQD_AnnotsPanelWidget* page, int id) {
        // False for a button that is missing as well as for one that is disabled. A test that must
        // tell them apart has to ask for the button itself.
        QWidget* button = page->Actions()->GetButton(id);
        return button && button->isEnabled();
    }
    // A model annotation of the page, made through its page view from XML.
    XK::CAnnot* AddAnnotation(int pageIndex, const std::string& attributes, float x, float y) {
        auto* view = dynamic_cast<IQD_OFD_PageView*>(Document()->GetPageView(pageIndex));
        if (!view) return nullptr;
        // to_string writes six decimals, so x and y of 20 give the Boundary "20.000000 20.000000
        // 20 10".
        const std::string xml = "<ofd:Annot xmlns:ofd=\"http://www.ofdspec.org/2016\" " + attributes +
                                "><ofd:Appearance Boundary=\"" + std::to_string(x) + " " + std::to_string(y) +
                                " 20 10\"/></ofd:Annot>";
        // parsed owns the tree that root points into, so it has to stay in scope until
        // CreateSdkAnnot has returned.
        XK::XmlDocumentPtr parsed(XK::XmlParseMemory(xml.data(), xml.size()));
        XK::XmlNodePtr root = XK::XmlGetRootElement(parsed.get());
        // The annotation is created as a link whatever Type the attributes give. Text that does
        // not parse has no root and gives null.
        return root ? view->CreateSdkAnnot(root, XK::kAnnotLink, L"") : nullptr;
    }
    RecordingPopups* m_popups = nullptr;
    IQD_PopupMgr* m_previousPopups = nullptr;
};

TEST_F(AnnotsPanelTest, GroupsByPageDateAuthorAndType) {
    if (Ano().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(Ano()));
    CQD_AnnotsPanelWidget* page = OpenList();
    ASSERT_NE(page, nullptr);
    CQD_AnnotsTreeWidget* tree = page->Tree();
    // 1, 26 and 28 make 55 annotations. The groupings below share out the same 55, each time as 2
    // stamps and 53 links.
    EXPECT_EQ(Groups(tree), (QStringList{"第1页 (1)", "第2页 (26)", "第3页 (28)"}));
    // The stamp: its creator, its kind, its date.
    const QStandardItem* stamp = tree->GetTopLevelItem(0)->child(0);
    EXPECT_TRUE(stamp->text().startsWith("OFD R&W\n图章\n2020-10-21")) << stamp->text().toStdString();
    // This link has neither creator nor date, and the missing parts leave no empty lines: the text
    // is the type alone.
    EXPECT_EQ(tree->GetTopLevelItem(1)->child(0)->text(), "链接");
    // Regrouping builds the list anew, so the model annotation is kept for the later comparison
    // and not the item.
    XK::CAnnot* stampAnnot = CQD_AnnotsTreeWidget::GetAnnotOfItem(stamp);
    ASSERT_NE(stampAnnot, nullptr);
    EXPECT_EQ(stampAnnot->GetType(), XK::kAnnotStamp);

    // The strip: search field, delete, grouping, hide.
    ASSERT_NE(page->FindEdit(), nullptr);
    EXPECT_EQ(page->FindEdit()->LineEdit()->placeholderText(), "搜索");
    EXPECT_EQ(page->FindEdit()->LineEdit()->width(), 55);
    EXPECT_TRUE(Enabled(page, kAnnotsGrouping));
    EXPECT_EQ(page->Actions()->GetButton(kAnnotsDelete)->toolTip(), "删除选中的注释");

    // The grouping button opens its menu with the grouping checked.
    page->OnPanelAction(kAnnotsGrouping);
    // The check is reached with the menu still open, so the action has to show it without waiting
    // for it to close.
    ASSERT_EQ(QApplication::activePopupWidget(), page->GroupingMenu());
    EXPECT_TRUE(page->GroupingMenu()->actions().at(0)->isChecked());
    EXPECT_FALSE(page->GroupingMenu()->actions().at(1)->isChecked());
    page->GroupingMenu()->close();

    Group(page, kGroupByDate);
    EXPECT_EQ(Groups(tree), (QStringList{"2020-10-21 (2)", "未知日期 (53)"}));
    Group(page, kGroupByAuthor);
    EXPECT_EQ(Groups(tree), (QStringList{"OFD R&W (2)", "未知作者 (53)"}));
    Group(page, kGroupByType);
    EXPECT_EQ(Groups(tree), (QStringList{"图章 (2)", "链接 (53)"}));

    // Filtering: one group of the text, grouping off; cleared: back.
    // (Page 3 holds a stamp of that date beside its 27 links.)
    QTest::keyClicks(page->FindEdit()->LineEdit(), "2020");
    // The group's title is the search text itself, followed by the number of matches. Only the two
    // stamps carry a date with 2020 in it.
    EXPECT_EQ(Groups(tree), QStringList{"2020 (2)"});
    EXPECT_EQ(CQD_AnnotsTreeWidget::GetAnnotOfItem(tree->GetTopLevelItem(0)->child(0)), stampAnnot);
    EXPECT_FALSE(Enabled(page, kAnnotsGrouping));
    page->FindEdit()->LineEdit()->clear();
    // The list returns to the grouping by type chosen last, not to the pages it started with.
    EXPECT_EQ(Groups(tree), (QStringList{"图章 (2)", "链接 (53)"}));
    EXPECT_TRUE(Enabled(page, kAnnotsGrouping));
    // Grouping and filtering change the list alone and must not mark the document as changed.
    EXPECT_FALSE(ActiveFrame()->IsDocumentModified());

    // Creators are elided to the tree's width less 50 pixels.
    tree->resize(110, tree->height());
    // Grouped again after the resize so that the texts are made for the new width: 110 less 50
    // leaves the 60 pixels used below.
    Group(page, kGroupByPage);
    const QString elided = tree->GetTopLevelItem(0)->child(0)->text().section('\n', 0, 0);
    EXPECT_EQ(elided, QFontMetrics(tree->font()).elidedText("OFD R&W", Qt::ElideRight, 60));
}

TEST_F(AnnotsPanelTest, AnAnnotationWithoutADateAddedLaterGoesToItsOwnGroupAtTheEnd) {
    if (Ano().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(Ano()));
    CQD_AnnotsPanelWidget* page = OpenList();
    ASSERT_NE(page, nullptr);
    Group(page, kGroupByDate);
    // It has a creator but no date. The links listed from the file stay under "未知日期", while this
    // one opens a separate group "无日期" after them.
    XK::CAnnot* added = AddAnnotation(0, "Type=\"Link\" Creator=\"甲\"", 20, 20);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Groups(page->Tree()), (QStringList{"2020-10-21 (2)", "未知日期 (53)", "无日期 (1)"}));
    // Removed again through the page view, which tells the list.
    auto* view = dynamic_cast<IQD_OFD_PageView*>(Document()->GetPageView(0));
    view->DeleteAnnot(added, true);
    // The group goes together with its only child; an empty "无日期 (0)" would fail here.
    EXPECT_EQ(Groups(page->Tree()), (QStringList{"2020-10-21 (2)", "未知日期 (53)"}));
}

TEST_F(AnnotsPanelTest, GroupsPastTheFiftyFirstArriveFromTheEventLoopInOrder) {
    if (TwoOfd().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(TwoOfd()));
    const int pages = Document()->GetPageCount();
    // Leaves at least two groups for the event loop after the first 51.
    ASSERT_GT(pages, 52);
    // One annotation on each page makes each page a group. They are added before the panel opens,
    // so the list loads them as it would those of a file.
    for (int i = 0; i < pages; ++i) ASSERT_NE(AddAnnotation(i, "Type=\"Link\"", 10, 10), nullptr) << i;
    CQD_AnnotsPanelWidget* page = OpenList();
    ASSERT_NE(page, nullptr);
    CQD_AnnotsTreeWidget* tree = page->Tree();
    // 51 groups at once, in page order (page 9 before page 10); the others
    // only once the events run.
    ASSERT_TRUE(tree->Reload(kGroupByPage));
    // No events may run between the reload and this count, or later groups could already have
    // arrived.
    ASSERT_EQ(tree->GetTopLevelCount(), 51);
    // Rows 8 and 9 show that the order goes by number. Sorted as text, "第10页" would come before
    // "第9页".
    EXPECT_EQ(tree->GetTopLevelItem(8)->text(), "第9页");
    EXPECT_EQ(tree->GetTopLevelItem(9)->text(), "第10页");
    EXPECT_TRUE(tree->IsLoading());
    // A reload meanwhile stops the loading and starts it again.
    QApplication::processEvents();
    ASSERT_TRUE(tree->Reload(kGroupByPage));
    EXPECT_EQ(tree->GetTopLevelCount(), 51);
    // The limit of 100 rounds turns a loading that never ends into a failed count below instead of
    // a test that hangs.
    for (int i = 0; i < 100 && tree->IsLoading(); ++i) QApplication::processEvents();
    ASSERT_EQ(tree->GetTopLevelCount(), pages);
    for (int row = 0; row < pages; ++row)
        EXPECT_EQ(tree->GetTopLevelItem(row)->text(), QStringLiteral("第%1页").arg(row + 1));
    // Stopped by a filter, nothing more comes.
    ASSERT_TRUE(tree->Reload(kGroupByPage));
    // insert sets the text in one go, without running events, so the filter meets the loading
    // right after its first 51 groups. The character is part of "链接", the type shown for a link,
    // so each page's link matches.
    page->FindEdit()->LineEdit()->insert("链");
    // Gives a loading that was not stopped the time to add its groups, which the next check would
    // then show.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_EQ(Groups(tree), QStringList{QStringLiteral("链 (%1)").arg(pages)});
}

TEST_F(AnnotsPanelTest, TheSignaturesOwnStampIsNotListed) {
    if (Nine().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(Nine()));
    CQD_AnnotsPanelWidget* page = OpenList();
    ASSERT_NE(page, nullptr);
    // With an empty list, as expected below, the loop does nothing. If something is listed after
    // all, it tells whether that is the signature's stamp.
    for (int row = 0; row < page->Tree()->GetTopLevelCount(); ++row) {
        QStandardItem* group = page->Tree()->GetTopLevelItem(row);
        for (int child = 0; child < group->rowCount(); ++child) {
            const XK::CAnnot* annot = CQD_AnnotsTreeWidget::GetAnnotOfItem(group->child(child));
            ASSERT_NE(annot, nullptr);
            EXPECT_NE(annot->GetSubtype(), L"SignatureInFile");
        }
    }
    EXPECT_EQ(page->Tree()->GetTopLevelCount(), 0);
    // With nothing to group, the grouping button is off.
    EXPECT_FALSE(Enabled(page, kAnnotsGrouping));
}

TEST_F(AnnotsPanelTest, HidingTakesTheStampsPixelsAwayAndShowingBringsThemBack) {
    if (Ano().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(Ano()));
    RecordingPopups popups;
    // Installed before the click on the hide button, so that the call to hide the popups reaches
    // the recorder.
    UsePopups(&popups);
    CQD_AnnotsPanelWidget* page = OpenList();
    ASSERT_NE(page, nullptr);
    CQD_OFD_DisplayView* view = ActiveView();
    // Painted before each grab, so that the images compared below show the finished state.
    view->repaint();
    const QImage before = view->grab().toImage();
    auto* hide = qobject_cast<QToolButton*>(page->Actions()->GetButton(kAnnotsHide));
    ASSERT_NE(hide, nullptr);
    EXPECT_EQ(hide->toolTip(), "隐藏注释");
    QTest::mouseClick(hide, Qt::LeftButton);
    EXPECT_FALSE(page->Tree()->isVisible());
    EXPECT_FALSE(page->FindEdit()->isEnabled());
    EXPECT_FALSE(Enabled(page, kAnnotsDelete));
    EXPECT_FALSE(Enabled(page, kAnnotsGrouping));
    EXPECT_EQ(hide->toolTip(), "显示注释");
    // The frame's flag follows the button: false while the annotations are hidden, true again once
    // they are shown.
    EXPECT_FALSE(ActiveFrame()->GetRenderProxyFlags());
    // Equal only if the popups were hidden exactly once, for this document.
    EXPECT_EQ(popups.hiddenAll, std::vector<IQD_Base_Document*>{Document()});
    view->repaint();
    const QImage hidden = view->grab().toImage();
    EXPECT_NE(before, hidden);
    QTest::mouseClick(hide, Qt::LeftButton);
    EXPECT_TRUE(page->Tree()->isVisible());
    EXPECT_TRUE(page->FindEdit()->isEnabled());
    EXPECT_TRUE(Enabled(page, kAnnotsGrouping));
    EXPECT_TRUE(ActiveFrame()->GetRenderProxyFlags());
    EXPECT_EQ(hide->toolTip(), "隐藏注释");
    view->repaint();
    // The image has to match in each pixel, so hiding and showing may not move the view or leave a
    // selection behind.
    EXPECT_EQ(view->grab().toImage(), before);
}

TEST_F(AnnotsPanelTest, TheDeleteKeyNeedsTheEditAndTheAnnotationPermissions) {
    if (Ano().isEmpty()) GTEST_SKIP() << "no corpus";
    // One permission is withheld per pass: 0x08 for editing, then 0x20 for annotations. Lacking
    // either one is enough to stop the key.
    for (uint32_t withheld : {0x08u, 0x20u}) {
        SCOPED_TRACE(withheld);
        ASSERT_TRUE(m_window->OpenDocument(Ano()));
        // Withheld before the list opens, since the check on the delete button below depends on
        // the permissions the panel finds.
        Document()->RestrictPermissions(withheld);
        CQD_AnnotsPanelWidget* page = OpenList();
        ASSERT_NE(page, nullptr);
        CQD_AnnotsTreeWidget* tree = page->Tree();
        tree->SetCurrentItem(tree->GetTopLevelItem(1)->child(0));
        // The key goes straight to the tree, so the refusal has to come from the tree's own
        // handling and not from a disabled button.
        QTest::keyClick(tree, Qt::Key_Delete);
        EXPECT_EQ(Groups(tree), (QStringList{"第1页 (1)", "第2页 (26)", "第3页 (28)"}));
        // Without the edit permission there is no delete button at all.
        EXPECT_EQ(page->Actions()->GetButton(kAnnotsDelete) == nullptr, withheld == 0x08u);
        // The next pass opens the same file again, so this document with its reduced permissions
        // has to be gone first.
        m_window->CloseAllChildFrames();
        QApplication::processEvents();
    }
}

TEST_F(AnnotsPanelTest, DeletingALinkByKeyUndoesIntoTheList) {
    if (Ano().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(Ano()));
    CQD_AnnotsPanelWidget* page = OpenList();
    ASSERT_NE(page, nullptr);
    CQD_AnnotsTreeWidget* tree = page->Tree();
    tree->SetCurrentItem(tree->GetTopLevelItem(1)->child(0));
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(Groups(tree), (QStringList{"第1页 (1)", "第2页 (25)", "第3页 (28)"}));
    // The undo has to put the link back into the open list as well as the document: page 2 goes
    // from 26 to 25 and back to 26.
    ASSERT_TRUE(m_app->GetUndoMgr()->Undo(Document()));
    EXPECT_EQ(Groups(tree), (QStringList{"第1页 (1)", "第2页 (26)", "第3页 (28)"}));
}

TEST_F(AnnotsPanelTest, AVisibleLinkIsSelectedWithoutScrollingAndAWatermarkAlwaysScrolls) {
    if (Ano().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(Ano()));
    CQD_AnnotsPanelWidget* page = OpenList();
    ASSERT_NE(page, nullptr);
    CQD_AnnotsTreeWidget* tree = page->Tree();
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    // Page indexes start at 0, so this goes to page 2, the tree's second group.
    frame->GoToDestination(1);
    QApplication::processEvents();
    // A link of page 2 whose Boundary is on screen.
    CQD_RenderEngine* engine = ActiveView()->GetEngine();
    QStandardItem* group = tree->GetTopLevelItem(1);
    auto* view = dynamic_cast<CQD_PageView*>(Document()->GetPageView(1));
    ASSERT_NE(view, nullptr);
    XK::CFX_RectF visible;
    view->GetVisibleArea(visible);
    QStandardItem* shown = nullptr;
    for (int row = 0; row < group->rowCount() && !shown; ++row) {
        float x, y, w, h;
        CQD_AnnotsTreeWidget::GetAnnotOfItem(group->child(row))->GetBoundary(x, y, w, h);
        // Only a link that lies wholly inside the visible area will do. One that is cut off at an
        // edge could make the view scroll.
        if (x >= visible.left && y >= visible.top && x + w <= visible.right() && y + h <= visible.bottom())
            shown = group->child(row);
    }
    ASSERT_NE(shown, nullptr);
    // A child of a collapsed group has no rectangle to click, and one scrolled out of sight lies
    // outside the viewport. Both steps have to come before visualRect.
    tree->expand(tree->IndexFromItem(group));
    tree->scrollTo(tree->IndexFromItem(shown));
    const auto scroll = engine->GetScrollPos();
    // Item views take mouse events on their viewport, and visualRect gives viewport coordinates.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualRect(tree->IndexFromItem(shown)).center());
    EXPECT_EQ(engine->GetScrollPos(), scroll);
    // Selected: the tree's current item, and the document's current
    // annotation when a handler wraps links.
    EXPECT_EQ(tree->GetCurrentItem(), shown);
    CQD_OFD_Document* document = frame->GetOFDDocument();
    if (IQD_Annot* object = view->FindAnnotObject(CQD_AnnotsTreeWidget::GetAnnotOfItem(shown))) {
        EXPECT_EQ(document->GetCurrentAnnot(), object);
    }
    EXPECT_TRUE(Enabled(page, kAnnotsDelete));

    // The stamp on page 1, off screen, scrolls the view to it.
    QStandardItem* stamp = tree->GetTopLevelItem(0)->child(0);
    tree->expand(tree->IndexFromItem(tree->GetTopLevelItem(0)));
    tree->scrollTo(tree->IndexFromItem(stamp));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualRect(tree->IndexFromItem(stamp)).center());
    QApplication::processEvents();
    // The view was on page 2 (index 1), so index 0 shows that the click scrolled.
    EXPECT_EQ(frame->GetCurrentPageIndex(), 0);
}

TEST_F(AnnotsPanelTest, WithoutTheWatermarkPermissionNoWatermarkIsDeleted) {
    if (Watermarks().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(Watermarks()));
    // Withholds the watermark permission alone; the editing and annotation permissions stay as the
    // file gives them.
    Document()->RestrictPermissions(0x200);
    CQD_AnnotsPanelWidget* page = OpenList();
    ASSERT_NE(page, nullptr);
    Group(page, kGroupByType);
    CQD_AnnotsTreeWidget* tree = page->Tree();
    ASSERT_EQ(Groups(tree), QStringList{"水印 (3)"});
    // Selects the group's own row, which stands for its three watermarks. The single watermark is
    // tried further down.
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    // Called directly, past the button's state, so the panel itself has to refuse.
    page->OnPanelAction(kAnnotsDelete);
    EXPECT_EQ(Groups(tree), QStringList{"水印 (3)"});
    tree->SetCurrentItem(tree->GetTopLevelItem(0)->child(0));
    // Works out the button states for the item just selected before they are read.
    page->UpdateActionStates();
    EXPECT_FALSE(Enabled(page, kAnnotsDelete));
    EXPECT_FALSE(ActiveFrame()->IsDocumentModified());
}

TEST_F(AnnotsPanelTest, WatermarksGoInOneUndoStepAndComeBackOnTheirPages) {
    if (Watermarks().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(Watermarks()));
    CQD_AnnotsPanelWidget* page = OpenList();
    ASSERT_NE(page, nullptr);
    Group(page, kGroupByType);
    CQD_AnnotsTreeWidget* tree = page->Tree();
    ASSERT_EQ(Groups(tree), QStringList{"水印 (3)"});
    // Reads the pages' annotations and not the tree, so the document is checked apart from the
    // list. A multiset keeps duplicates: two watermarks restored on page 0 would show as two
    // zeros.
    auto pagesOf = [&] {
        std::multiset<int> pages;
        for (int i = 0; i < Document()->GetPageCount(); ++i) {
            std::vector<XK::CAnnot*> listed;
            dynamic_cast<IQD_OFD_PageView*>(Document()->GetPageView(i))->LoadAnnots(listed);
            for (XK::CAnnot* annot : listed)
                if (annot->GetType() == XK::kAnnotWatermark) pages.insert(i);
        }
        return pages;
    };
    // Indexes from 0, so the watermarks sit on the first, third and fifth page.
    ASSERT_EQ(pagesOf(), (std::multiset<int>{0, 2, 4}));

    // With the watermark permission: one step.
    ASSERT_TRUE(Document()->HasPermission(0x200));
    // With the group's row current, one delete takes all three watermarks.
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    page->OnPanelAction(kAnnotsDelete);
    EXPECT_TRUE(Groups(tree).isEmpty());
    EXPECT_TRUE(pagesOf().empty());
    IUndoMgr* undo = m_app->GetUndoMgr();
    // A single undo has to bring all three back, each on its own page. Three separate steps would
    // restore only one here.
    ASSERT_TRUE(undo->Undo(Document()));
    EXPECT_EQ(pagesOf(), (std::multiset<int>{0, 2, 4}));
    EXPECT_EQ(Groups(tree), QStringList{"水印 (3)"});
    // Redo and a second undo show that the step can be repeated, with the watermarks landing on
    // the same pages.
    ASSERT_TRUE(undo->Redo(Document()));
    EXPECT_TRUE(pagesOf().empty());
    ASSERT_TRUE(undo->Undo(Document()));
    EXPECT_EQ(pagesOf(), (std::multiset<int>{0, 2, 4}));
}

TEST_F(AnnotsPanelTest, APdfListsItsAnnotationsInTheTreeAlone) {
    // The fourth entry of the list below and so object 4, as its place in the page's Annots and
    // the popup's Parent expect. Entries are numbered from 1, so moving one changes the
    // references.
    const std::string annots =
        "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (Ann) /M (D:20200501102030) /Popup 5 0 R >>";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] >>",
        annots,
        "<< /Type /Annot /Subtype /Popup /Rect [40 40 80 80] /Parent 4 0 R >>",
        "<< /Type /Annot /Subtype /Square /Rect [50 50 90 90] /T (Ann) /M (D:20200501102030) >>",
        "<< /Type /Annot /Subtype /FileAttachment /Rect [100 100 110 110] /T (Ann) /CreationDate (D:20200501102030) >>",
        "<< /Type /Annot /Subtype /Link /Rect [120 120 140 140] >>",
    };
    const std::string pdf = XK::test::RewritePdf(XK::test::BuildPdfText(objects));
    ASSERT_FALSE(pdf.empty());
    const QString path = QDir::temp().filePath(QStringLiteral("kr_annots_%1.pdf").arg(QCoreApplication::applicationPid()));
    {
        // The inner block ends the file's life, which writes out and closes it before the reader
        // opens the path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf.data(), static_cast<qint64>(pdf.size()));
    }
    ASSERT_TRUE(m_window->OpenDocument(path));
    CQD_AnnotsPanelWidget* page = OpenList();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Actions(), nullptr);
    EXPECT_EQ(page->FindEdit(), nullptr);
    CQD_AnnotsTreeWidget* tree = page->Tree();
    // The page has five annotations, of which the popup and the link are left out: the text, the
    // square and the attachment remain.
    ASSERT_EQ(Groups(tree), QStringList{"第1页 (3)"});
    QStandardItem* group = tree->GetTopLevelItem(0);
    EXPECT_EQ(group->child(0)->text(), "Ann\nText\n2020-05-01 10:20:30");
    EXPECT_EQ(group->child(1)->text(), "Ann\nSquare\n2020-05-01 10:20:30");
    // The attachment has no M entry, so its date comes from CreationDate. D:20200501102030 reads
    // as 2020-05-01 10:20:30.
    EXPECT_EQ(group->child(2)->text(), "Ann\nFileAttachment\n2020-05-01 10:20:30");
    // Object numbers, not pointers.
    EXPECT_GT(group->child(0)->data(Qt::UserRole).toUInt(), 0u);
    // A PDF item holds a number where an OFD item leads to its annotation, so the lookup has to
    // answer null and not take the number for a pointer.
    EXPECT_EQ(CQD_AnnotsTreeWidget::GetAnnotOfItem(group->child(0)), nullptr);
    // Closed first, because some platforms do not remove a file that is still open.
    m_window->CloseAllChildFrames();
    QFile::remove(path);
}

}  // namespace
