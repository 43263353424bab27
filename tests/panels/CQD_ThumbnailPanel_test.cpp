// The thumbnail panel in the reader's real main window on the offscreen
// platform: opened from the side bar on corpus files, its grid clicked,
// Ctrl+ and Shift+clicked, banded, wheeled and right-clicked through QTest;
// the pictures and the red frame read back from the grid's own image; the
// page menu's states and operations over a recording page-operations
// service; pages inserted under the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "app/CQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageOperations.h"
#include "docview/pdf/CQD_PDF_ChildFrame.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "panels/thumbnails/CQD_ThumbnailPanel.h"
#include "panels/thumbnails/CQD_ThumbnailWidget.h"
#include "tests/app/ModalDriver.h"
#include "tests/panels/PanelWindowFixture.h"

namespace {

// The corpus helpers yield an empty string when a file is absent; each test checks for that first
// and skips, so a checkout without the corpus reports skips, not failures.
QString TwoOfd() { return apptest::PanelCorpusFile("ofd/ofd.js-npm-0.2.6/dist/2.ofd"); }
QString TestPdf() { return apptest::PanelCorpusFile("pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf"); }
QString OnePage() { return apptest::PanelCorpusFile("ofd/easyofd-rust/tests/fixtures/ofdrw_gen/gen_03_complex_text.ofd"); }

// Records what the page menu asks of the OFD provider's page operations.
struct RecordingPageOperations : IQD_PageOperations {
    // The index list is copied, so it can be read after the menu action has returned. The document
    // argument is ignored, and a second call overwrites the first.
    void CopyPages(IQD_Base_Document*, const std::vector<int>& pages) override { copied = pages; }
    void DeletePages(IQD_Base_Document*, const std::vector<int>& pages) override { deleted = pages; }
    void InsertBlankPage(IQD_Base_Document*, int index) override { blankAt = index; }
    void InsertPagesFromFile(IQD_Base_Document*, int index) override { fileAt = index; }
    std::vector<int> copied, deleted;
    // -1 means that no insertion was asked for, since a page index starts at 0.
    int blankAt = -1, fileAt = -1;
};

// Tests call OpenGrid() after opening a document, then use Centre(), Wheel() and Click() to act on
// the grid as a user would. Positions come from the grid's own picture rectangles, so the tests do
// not depend on the number of columns.
class ThumbnailPanelTest : public apptest::PanelWindowTest {
protected:
    // The recorder is a local of the test body and is already destroyed when TearDown runs. The
    // provider has to drop its pointer before the base class takes the window and application
    // down, or it would keep a dangling one meanwhile.
    void TearDown() override {
        if (IQD_OFD_Provider* provider = Provider()) provider->SetPageOperations(nullptr);
        apptest::PanelWindowTest::TearDown();
    }
    // Null is a valid result: googletest runs TearDown even after a failed SetUp, when there may
    // be no application to ask.
    IQD_OFD_Provider* Provider() {
        IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
        return providers ? providers->GetOFDProvider() : nullptr;
    }
    // Returns null when the panel or its grid is missing, which the tests assert on. Pending
    // events are handled first, then repaint() paints at once instead of queueing, so the grid has
    // been laid out and painted before a test reads from it.
    CQD_ThumbnailWidget* OpenGrid() {
        auto* page = OpenPanel<CQD_ThumbnailPanelWidget>("ThumbnailPanel");
        if (!page || !page->Grid()) return nullptr;
        QApplication::processEvents();
        page->Grid()->repaint();
        return page->Grid();
    }
    // The point is in the grid's widget coordinates and follows the scrolling, so for a page out
    // of view it lies outside the widget. Fractions are cut off: a picture at left 25 with width
    // 118.95 gives 25 + 59.475, so x is 84.
    static QPoint Centre(CQD_ThumbnailWidget* grid, int page) {
        const RenderRect r = grid->GetItem(page)->GetPictureRect();
        return QPoint(static_cast<int>(r.left + r.width / 2), static_cast<int>(r.top + r.height / 2));
    }
    // Positive notches scroll down and negative ones up. Qt counts 120 units per wheel notch, with
    // a negative y for down, so 3 notches arrive as one event of -360. sendEvent() delivers it
    // before returning, and the caller can read the new positions directly.
    static void Wheel(CQD_ThumbnailWidget* grid, int notches) {
        const QPointF at(grid->width() / 2.0, grid->height() / 2.0);
        QWheelEvent event(at, grid->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid, &event);
    }
    // Wheels down until the page's picture lies whole in the grid.
    static bool ScrollIntoView(CQD_ThumbnailWidget* grid, int page) {
        // The rectangle is read again on each pass, since each notch moves it. The limit of 400
        // ends the loop for a picture that cannot fit, such as one taller than the grid, where the
        // direction could flip for ever.
        for (int i = 0; i < 400; ++i) {
            const RenderRect r = grid->GetItem(page)->GetPictureRect();
            // The 30 extra pixels keep room below the picture: in a grid 600 high its bottom must
            // be at 570 or above.
            if (r.top >= 0 && r.bottom() + 30 <= grid->height()) return true;
            Wheel(grid, r.top < 0 ? -1 : 1);
        }
        return false;
    }
    // The page has to be in view first, otherwise the click lands outside the grid; callers use
    // ScrollIntoView() for pages that may be further down.
    static void Click(CQD_ThumbnailWidget* grid, int page, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(grid, Qt::LeftButton, modifiers, Centre(grid, page));
    }
    // Takes a copy, so the grid's own order is untouched. It lets a test compare which pages are
    // selected without fixing the order in which the grid added them.
    static std::vector<int> Sorted(std::vector<int> pages) {
        std::sort(pages.begin(), pages.end());
        return pages;
    }
};

TEST_F(ThumbnailPanelTest, ClickingAPageShowsItAndTheRedFrameLiesInsideItsPicture) {
    if (TwoOfd().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(TwoOfd()));
    CQD_ThumbnailWidget* grid = OpenGrid();
    ASSERT_NE(grid, nullptr);
    // One item per page is what lets a page index serve as an item index from here on.
    ASSERT_EQ(grid->GetItemCount(), ActiveFrame()->GetPageCount());
    ASSERT_TRUE(ScrollIntoView(grid, 4));
    Click(grid, 4);
    QApplication::processEvents();
    EXPECT_EQ(ActiveFrame()->GetCurrentPageIndex(), 4);
    EXPECT_EQ(grid->GetSelection(), std::vector<int>{4});
    grid->repaint();
    const QRect frame = grid->GetCurrentFrame();
    ASSERT_FALSE(frame.isEmpty());
    const RenderRect r = grid->GetItem(4)->GetPictureRect();
    // Cutting the width to an integer would lose its fraction, so one pixel is added: 118.95
    // becomes 119. Without it a frame on the right or bottom edge could count as outside.
    const QRect picture(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.width) + 1,
                        static_cast<int>(r.height) + 1);
    EXPECT_TRUE(picture.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                         << frame.height();
    // What the grid shows: red on the frame's top edge, the selection's
    // light blue beside the picture.
    const QImage shown = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Pixels are looked up by widget coordinates, which match the grabbed image at a device pixel
    // ratio of 1. The middle of the top edge is sampled to stay clear of the corners.
    EXPECT_EQ(QColor(shown.pixel(frame.center().x(), frame.top())), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shown.pixel(static_cast<int>(r.left) - 5, static_cast<int>(r.top + r.height / 2))),
              QColor(160, 200, 235));

    // The document view moving far away takes the grid along.
    ActiveFrame()->GoToDestination(60);
    // Handles whatever the page change has queued before the grid is painted and its frame is
    // read.
    QApplication::processEvents();
    grid->repaint();
    EXPECT_EQ(grid->GetCurrentPage(), 60);
    // A frame that meets the widget's area shows that the grid has scrolled to page 60, not just
    // recorded it as current.
    const QRect far = grid->GetCurrentFrame();
    EXPECT_FALSE(far.isEmpty());
    EXPECT_TRUE(grid->rect().intersects(far));
}

TEST_F(ThumbnailPanelTest, ShiftCtrlAndTheRubberBandSelect) {
    if (TwoOfd().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(TwoOfd()));
    CQD_ThumbnailWidget* grid = OpenGrid();
    ASSERT_NE(grid, nullptr);
    // Pages 2 and 3 (indexes 1, 2), then Shift on page 5: 2 to 5.
    Click(grid, 1);
    // Ctrl adds an unselected page to the selection. The check below is left unsorted, so it also
    // fixes the order: the page clicked first comes first.
    Click(grid, 2, Qt::ControlModifier);
    EXPECT_EQ(grid->GetSelection(), (std::vector<int>{1, 2}));
    ASSERT_TRUE(ScrollIntoView(grid, 4));
    // Index 3 is never clicked. Shift fills the gap between the selected 1 and 2 and the clicked
    // 4.
    Click(grid, 4, Qt::ShiftModifier);
    EXPECT_EQ(Sorted(grid->GetSelection()), (std::vector<int>{1, 2, 3, 4}));
    // Shift on page 1 adds it.
    ASSERT_TRUE(ScrollIntoView(grid, 0));
    // No page lies between 0 and the selected 1, so the selection grows by the clicked page alone.
    Click(grid, 0, Qt::ShiftModifier);
    EXPECT_EQ(Sorted(grid->GetSelection()), (std::vector<int>{0, 1, 2, 3, 4}));
    // Pages 2 and 5 selected, Shift on 3: 3 alone is added.
    Click(grid, 1);  // a selected page keeps the selection
    EXPECT_EQ(grid->GetSelection().size(), 5u);
    // Three Ctrl clicks take 0, 2 and 3 out of {0, 1, 2, 3, 4} and leave {1, 4}, a selection with
    // a hole for the Shift click to land in.
    Click(grid, 0, Qt::ControlModifier);
    Click(grid, 2, Qt::ControlModifier);
    ASSERT_TRUE(ScrollIntoView(grid, 3));
    Click(grid, 3, Qt::ControlModifier);
    EXPECT_EQ(Sorted(grid->GetSelection()), (std::vector<int>{1, 4}));
    // Index 2 lies between the selected pages 1 and 4. No range is drawn to either end, so 3 stays
    // unselected.
    Click(grid, 2, Qt::ShiftModifier);
    EXPECT_EQ(Sorted(grid->GetSelection()), (std::vector<int>{1, 2, 4}));
    // Ctrl on a selected page removes it.
    Click(grid, 2, Qt::ControlModifier);
    EXPECT_EQ(Sorted(grid->GetSelection()), (std::vector<int>{1, 4}));

    // Ctrl on empty space: cleared, and a band starts; the band over pages
    // 4 to 6 selects exactly the pictures it touches.
    ASSERT_TRUE(ScrollIntoView(grid, 3));
    const RenderRect from = grid->GetItem(3)->GetPictureRect();
    // A point 12 pixels left of the picture and 8 above it falls in the gap between pictures. The
    // PageAt() check guards this, because a press on a page would toggle it and start no band.
    const QPoint empty(static_cast<int>(from.left) - 12, static_cast<int>(from.top) - 8);
    ASSERT_EQ(grid->PageAt(empty), -1);
    QTest::mousePress(grid, Qt::LeftButton, Qt::ControlModifier, empty);
    EXPECT_TRUE(grid->GetSelection().empty());
    EXPECT_TRUE(grid->IsRubberBandActive());
    // Released where it was pressed, so this band covers no distance and is finished before the
    // next one starts.
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, empty);
    std::set<int> inView;
    for (int i = 0; i < grid->GetItemCount(); ++i) {
        const RenderRect r = grid->GetItem(i)->GetPictureRect();
        // A picture that is only partly on screen counts too. Page 3 was just scrolled into view,
        // so the set is not empty and its largest element can be read.
        if (r.bottom() > 0 && r.top < grid->height()) inView.insert(i);
    }
    // From left of page 4's picture to inside the last picture on screen
    // that is at most page 6.
    const int last = std::min(5, *inView.rbegin());
    // The band must reach at least one picture beyond the first, or the test would show nothing
    // about selecting several.
    ASSERT_GE(last, 4);
    const RenderRect to = grid->GetItem(last)->GetPictureRect();
    // The band starts in the empty strip 5 pixels left of picture 3, so the press hits no page,
    // and ends 5 pixels inside the last picture, which is enough to touch it.
    const QPoint start(static_cast<int>(from.left) - 5, static_cast<int>(from.top) + 5);
    const QPoint end(static_cast<int>(to.left) + 5, static_cast<int>(to.top) + 5);
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(grid, end);
    // This move states outright that the left button is held, with NoButton as its cause, as Qt
    // expects of move events. The band thus gets a drag to its end point whatever
    // QTest::mouseMove() delivered.
    QMouseEvent move(QEvent::MouseMove, QPointF(end), grid->mapToGlobal(QPointF(end)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, end);
    std::vector<int> expected;
    for (int i = 3; i <= last; ++i) expected.push_back(i);
    EXPECT_EQ(Sorted(grid->GetSelection()), expected);
    EXPECT_FALSE(grid->IsRubberBandActive());
}

TEST_F(ThumbnailPanelTest, ScrollingToTheEndKeepsOnlyPagesNearTheScreenLoaded) {
    if (TwoOfd().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(TwoOfd()));
    CQD_ThumbnailWidget* grid = OpenGrid();
    ASSERT_NE(grid, nullptr);
    auto* page = dynamic_cast<CQD_ThumbnailPanelWidget*>(grid->parentWidget());
    ASSERT_NE(page, nullptr);
    const int count = grid->GetItemCount();
    // Goes down notch by notch until the last picture loads, with 2000 as the limit for a grid
    // that never gets there.
    for (int i = 0; i < 2000 && !grid->GetItem(count - 1)->IsLoaded(); ++i) Wheel(grid, 1);
    // The last picture may load before the grid has reached its end, so three more notches take it
    // to the bottom. The scroll bar check needs exactly that.
    Wheel(grid, 3);
    ASSERT_TRUE(grid->GetItem(count - 1)->IsLoaded());
    // The bar follows the grid to its end.
    EXPECT_TRUE(page->VerticalBar()->isVisible());
    EXPECT_EQ(page->VerticalBar()->value(), page->VerticalBar()->maximum());
    XK::CDocument* document = ActiveFrame()->GetOFDDocument()->GetSdkDocument();
    CQD_RenderEngine* view = ActiveView()->GetEngine();
    // The first and last pages may stay parsed wherever the views stand.
    std::set<int> allowed{0, count - 1};
    for (int i = 0; i < count; ++i) {
        if (grid->GetItem(i)->IsLoaded() || view->IsPageVisible(i)) {
            // A page that is loaded in the grid or visible in the document view also allows its
            // two neighbours: with 58 to 61 loaded, 57 to 62 may be parsed. Indexes -1 and count
            // can get in, but the loop below never asks for them.
            for (int near : {i - 1, i, i + 1}) allowed.insert(near);
        }
    }
    for (int i = 0; i < count; ++i) {
        XK::CPage* sdkPage = document->GetPage(i);
        // The check runs one way: a parsed page must be allowed, while an allowed page need not be
        // parsed.
        if (sdkPage->IsParsed()) {
            EXPECT_TRUE(allowed.count(i)) << "page " << i << " still holds its content";
        }
    }
    // Keeps the loop above meaningful. If the grid held every picture loaded, every page would be
    // allowed and nothing could fail there.
    EXPECT_LT(allowed.size(), 16u);
}

TEST_F(ThumbnailPanelTest, ThePageMenuPopsUpWithItsStatesAndRunsThePageOperations) {
    if (TwoOfd().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(TwoOfd()));
    RecordingPageOperations operations;
    Provider()->SetPageOperations(&operations);
    CQD_ThumbnailWidget* grid = OpenGrid();
    ASSERT_NE(grid, nullptr);
    // Two pages are selected first, so that the right click on page 0 has a selection to replace.
    Click(grid, 1);
    Click(grid, 2, Qt::ControlModifier);
    // A right release over an unselected page selects it alone and opens
    // the menu there.
    QTest::mouseClick(grid, Qt::RightButton, Qt::NoModifier, Centre(grid, 0));
    EXPECT_EQ(grid->GetSelection(), std::vector<int>{0});
    // The click has returned while the menu is still open, so the menu does not block its caller,
    // and the test can inspect it and close it.
    ASSERT_EQ(QApplication::activePopupWidget(), grid->GetPageMenu());
    for (int data : {kThumbnailCopyPages, kThumbnailDeletePages, kThumbnailInsertBlankPage, kThumbnailInsertFromFile})
        EXPECT_TRUE(grid->GetPageAction(data)->isEnabled()) << data;
    grid->GetPageMenu()->close();

    // Over a selected page the selection stays.
    Click(grid, 1, Qt::ControlModifier);
    QTest::mouseClick(grid, Qt::RightButton, Qt::NoModifier, Centre(grid, 1));
    EXPECT_EQ(Sorted(grid->GetSelection()), (std::vector<int>{0, 1}));
    grid->GetPageMenu()->close();
    // Triggering the action runs its handler without the menu being open; the selection {0, 1} is
    // still in place.
    grid->GetPageAction(kThumbnailCopyPages)->trigger();
    EXPECT_EQ(Sorted(operations.copied), (std::vector<int>{0, 1}));
    grid->GetPageAction(kThumbnailInsertBlankPage)->trigger();
    grid->GetPageAction(kThumbnailInsertFromFile)->trigger();
    // Both insertions receive 1, the index of the page the menu was last opened over.
    EXPECT_EQ(operations.blankAt, 1);
    EXPECT_EQ(operations.fileAt, 1);
    grid->GetPageAction(kThumbnailDeletePages)->trigger();
    EXPECT_EQ(Sorted(operations.deleted), (std::vector<int>{0, 1}));
    // The selection is dropped after a deletion, though the recorder removes no page and the item
    // count stays the same.
    EXPECT_TRUE(grid->GetSelection().empty());

    // Every page selected: refused with a message, nothing deleted.
    operations.deleted.clear();
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // The first page is the start of the range that the Shift click on the last page completes.
    Click(grid, 0);
    // 100000 / 120 is 833 notches in a single event, meant to bring the last picture under the
    // click that follows.
    Wheel(grid, 100000 / 120);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ShiftModifier, Centre(grid, grid->GetItemCount() - 1));
    ASSERT_EQ(static_cast<int>(grid->GetSelection().size()), grid->GetItemCount());
    QString text;
    // The answer is arranged before the trigger, because the box appears while trigger() is still
    // running. The text is filled in by the time it returns.
    apptest::AnswerMessageBox("确定", &text);
    grid->GetPageAction(kThumbnailDeletePages)->trigger();
    EXPECT_EQ(text, "不能删除全部页");
    EXPECT_TRUE(operations.deleted.empty());

    // Without the edit permission every entry is disabled.
    ActiveFrame()->GetOFDDocument()->RestrictPermissions(0x08);
    // No right click opens the menu here, so the states are refreshed by hand after the
    // permissions change.
    grid->UpdatePageMenuStates();
    for (int data : {kThumbnailCopyPages, kThumbnailDeletePages, kThumbnailInsertBlankPage, kThumbnailInsertFromFile})
        EXPECT_FALSE(grid->GetPageAction(data)->isEnabled()) << data;
}

TEST_F(ThumbnailPanelTest, AOnePageDocumentCannotDeleteItsPage) {
    if (OnePage().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(OnePage()));
    // With more than one page, deleting would rightly be enabled and the check below would not
    // apply.
    if (ActiveFrame()->GetPageCount() != 1) GTEST_SKIP() << "not one page";
    CQD_ThumbnailWidget* grid = OpenGrid();
    ASSERT_NE(grid, nullptr);
    QTest::mouseClick(grid, Qt::RightButton, Qt::NoModifier, Centre(grid, 0));
    ASSERT_EQ(QApplication::activePopupWidget(), grid->GetPageMenu());
    // Deleting the sole page would leave the document empty, so the entry is disabled from the
    // start. Copying takes nothing away and stays enabled.
    EXPECT_FALSE(grid->GetPageAction(kThumbnailDeletePages)->isEnabled());
    EXPECT_TRUE(grid->GetPageAction(kThumbnailCopyPages)->isEnabled());
    grid->GetPageMenu()->close();
}

TEST_F(ThumbnailPanelTest, InsertedPagesRenumberTheLaterPictures) {
    if (TwoOfd().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(TwoOfd()));
    CQD_ThumbnailWidget* grid = OpenGrid();
    ASSERT_NE(grid, nullptr);
    const int before = grid->GetItemCount();
    // The item pointers are kept to show by identity that existing items move to new indexes and
    // are not rebuilt.
    ThumbnailItem* fourth = grid->GetItem(3);
    ThumbnailItem* tenth = grid->GetItem(9);
    XK::CDocument* document = ActiveFrame()->GetOFDDocument()->GetSdkDocument();
    ASSERT_NE(document->InsertPage(3), nullptr);
    ASSERT_NE(document->InsertPage(3), nullptr);
    // The document is changed first and the view told afterwards. Here 0 goes with an insertion
    // and 1, further down, with a removal, followed by the first index and the number of pages.
    ActiveView()->OnPagesChanged(0, 3, 2);
    ASSERT_EQ(grid->GetItemCount(), before + 2);
    // Two pages inserted at 3 push the item from 3 to 5 and the one from 9 to 11. Each item's own
    // page index has to follow its place.
    EXPECT_EQ(grid->GetItem(5), fourth);
    EXPECT_EQ(fourth->GetPageIndex(), 5);
    EXPECT_EQ(grid->GetItem(11), tenth);
    EXPECT_EQ(tenth->GetPageIndex(), 11);
    EXPECT_EQ(grid->GetItem(3)->GetPageIndex(), 3);
    // Removed again: back in place.
    ASSERT_TRUE(document->DeletePage(3, true, false));
    // Index 3 again: after the first deletion the second inserted page has moved down into that
    // place.
    ASSERT_TRUE(document->DeletePage(3, true, false));
    ActiveView()->OnPagesChanged(1, 3, 2);
    ASSERT_EQ(grid->GetItemCount(), before);
    EXPECT_EQ(grid->GetItem(3), fourth);
    EXPECT_EQ(fourth->GetPageIndex(), 3);
}

TEST_F(ThumbnailPanelTest, APdfShowsItsPagesInTheirProportions) {
    if (TestPdf().isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(TestPdf()));
    // The cast proves that a PDF frame was opened, and its pointer gives the current page after
    // the click.
    auto* frame = dynamic_cast<CQD_PDF_ChildFrame*>(m_window->GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    CQD_ThumbnailWidget* grid = OpenGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetItemCount(), 5);
    const QImage shown = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 5; ++i) {
        const RenderRect r = grid->GetItem(i)->GetPictureRect();
        // A4 portrait pages: the cell's width, 1 : sqrt(2).
        EXPECT_NEAR(r.height / r.width, 297.0 / 210.0, 0.02) << i;
        // Only pictures that lie whole within the grabbed image are sampled, since pixel() needs
        // coordinates inside the image. The proportions above are checked for all five pages.
        if (r.top >= 0 && r.bottom() < shown.height()) {
            // The page is drawn: white paper inside the picture.
            EXPECT_EQ(QColor(shown.pixel(static_cast<int>(r.left) + 3, static_cast<int>(r.top) + 3)),
                      QColor(255, 255, 255)) << i;
        }
    }
    // A click goes to the page; no menu on a right release.
    ASSERT_TRUE(ScrollIntoView(grid, 1));
    Click(grid, 1);
    QApplication::processEvents();
    EXPECT_EQ(frame->GetCurrentPageIndex(), 1);
    QTest::mouseClick(grid, Qt::RightButton, Qt::NoModifier, Centre(grid, 1));
    // Unlike in an OFD document, the right click opens no page menu.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

}  // namespace
