// The layers panel in the reader's real main window on the offscreen
// platform: opened from the side bar, its rows read, its boxes clicked and
// typed at, and the page view grabbed to see what hiding a kind removes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_RenderEngine.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "panels/layers/CQD_LayerPanel.h"
#include "tests/panels/PanelWindowFixture.h"
#include "tests/panels/StructureFixtures.h"

namespace {

// A null row gives an empty list instead of a crash, so the caller's comparison fails on the
// texts.
QStringList ChildTexts(QStandardItem* row) {
    QStringList texts;
    for (int i = 0; row && i < row->rowCount(); ++i) texts << row->child(i)->text();
    return texts;
}

// Lets queued hand-overs arrive until the loader is done.
void WaitForLoader(CQD_LayerTreeWidget* tree) {
    // The wait gives up after 60 seconds without failing the test itself; the row checks that
    // follow in the callers then report what is missing. qWait runs the event loop, so results are
    // delivered while the loop waits.
    QElapsedTimer clock;
    clock.start();
    while (tree->IsLoaderRunning() && clock.elapsed() < 60000) QTest::qWait(5);
    // Results may still be queued when the loader has stopped. The first pass delivers them, the
    // second handles what their handlers posted in turn.
    QApplication::processEvents();
    QApplication::processEvents();
}

class LayerPanelTest : public apptest::PanelWindowTest {
protected:
    void SetUp() override {
        PanelWindowTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test writes a fixture
        // into a folder that was not created.
        ASSERT_TRUE(m_dir.isValid());
    }
    // The result can be null, so callers assert it before they use Tree().
    CQD_LayerPanelWidget* OpenLayerPanel() { return OpenPanel<CQD_LayerPanelWidget>("LayerPanel"); }
    // A click inside the item's text, scrolled into view first.
    static void ClickItem(CQD_TreeWidget* tree, QStandardItem* item) {
        tree->scrollTo(item->index());
        // An item's rectangle can reach past the viewport's edge. Its centre could then lie
        // outside the visible part and the click would miss, so only the visible part is used.
        const QRect box = tree->visualRect(item->index()).intersected(tree->viewport()->rect());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }
    // A click on the item's check box.
    static void ClickCheckBox(CQD_TreeWidget* tree, QStandardItem* item) {
        tree->scrollTo(item->index());
        const QRect box = tree->visualRect(item->index());
        // Eight pixels in from the item's left edge, at mid height, lands on the box and not on
        // the text beside it.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(box.left() + 8, box.center().y()));
    }
    QString Fixture(const QString& name, const std::string& bytes) {
        return apptest::WriteFixtureFile(QDir(m_dir.path()), name, bytes);
    }

    // Removed with the fixtures in it when the test object is destroyed, which comes after
    // TearDown.
    QTemporaryDir m_dir;
};

TEST_F(LayerPanelTest, PagesListTheKindsTheyHaveInRowOrder) {
    struct Case {
        const char* file;
        int page;
        QStringList rows;
    };
    // The page numbers count from 0: page 1 in the last case needs at least two top-level rows and
    // is the one labelled "第2页".
    const Case kCases[] = {
        {"ofdrw/ofdrw-converter/src/test/resources/999.ofd", 0, {"内容正文层", "模板背景层"}},
        // A body layer and a background layer: the body row first.
        {"easyofd-rust/tests/fixtures/ofdrw_gen/gen_06_multi_vpage.ofd", 0, {"内容正文层", "内容背景层"}},
        // A template reference without ZOrder is a background.
        {"ofdrw/ofdrw-converter/src/test/resources/draw_param_ref.ofd", 1, {"内容正文层", "模板背景层"}},
    };
    int ran = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const QString file = apptest::PanelCorpusFile(std::string("ofd/") + c.file);
        // A corpus file that is absent is passed over, so the test runs with whatever part of the
        // corpus is there; ran tells whether any case was checked.
        if (file.isEmpty()) continue;
        ASSERT_TRUE(m_window->OpenDocument(file)) << m_messages.join('\n').toStdString();
        CQD_LayerPanelWidget* page = OpenLayerPanel();
        ASSERT_NE(page, nullptr);
        CQD_LayerTreeWidget* tree = page->Tree();
        ASSERT_GT(tree->GetTopLevelCount(), c.page);
        QStandardItem* row = tree->GetTopLevelItem(c.page);
        EXPECT_EQ(row->text(), QStringLiteral("第%1页").arg(c.page + 1));
        EXPECT_EQ(ChildTexts(row), c.rows);
        for (int i = 0; i < row->rowCount(); ++i) {
            EXPECT_TRUE(row->child(i)->isCheckable());
            EXPECT_EQ(row->child(i)->checkState(), Qt::Checked);
        }
        // The next case must not meet the rows of this one: the document windows are closed and
        // the fixture's m_ownPanel is emptied before another file is opened.
        m_window->CloseAllChildFrames();
        m_ownPanel.reset();
        ++ran;
    }
    if (ran == 0) GTEST_SKIP() << "no corpus";
}

TEST_F(LayerPanelTest, APageWithoutContentOrTemplatesHasNoRowsButShowsWhenClicked) {
    // Only the middle page, index 1, is bare. Its neighbours each have a foreground content layer
    // and a body template, so an empty row there cannot come from a panel that fills nothing.
    const QString file = Fixture("bare.ofd", apptest::PagesPackage(3, [](int index, int firstId) {
        return index == 1 ? XK::test::PageXml() : apptest::LayeredPageXml({"Foreground"}, {"Body"}, firstId);
    }));
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_LayerPanelWidget* page = OpenLayerPanel();
    ASSERT_NE(page, nullptr);
    CQD_LayerTreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->GetTopLevelCount(), 3);
    EXPECT_EQ(ChildTexts(tree->GetTopLevelItem(0)), (QStringList{"内容前景层", "模板正文层"}));
    EXPECT_EQ(tree->GetTopLevelItem(1)->rowCount(), 0);
    // Going to page 2 first makes the next click a real move, from 2 to 1, made by a row that has
    // no children.
    ClickItem(tree, tree->GetTopLevelItem(2));
    EXPECT_EQ(ActiveFrame()->GetCurrentPageIndex(), 2);
    ClickItem(tree, tree->GetTopLevelItem(1));
    EXPECT_EQ(ActiveFrame()->GetCurrentPageIndex(), 1);
    EXPECT_EQ(tree->GetTopLevelItem(1)->rowCount(), 0);
}

// The darkest grey level of a rectangle of page millimetres in the view's
// picture, and its count of non-white pixels.
struct Probe {
    // The starting values are those of blank paper. An area outside the picture leaves them as
    // they are, which is why the test below first asserts that the rule and the text can be seen
    // before it hides anything.
    int darkest = 255;
    int ink = 0;
};
// Turns page millimetres into view pixels. A 210 mm page drawn 840 pixels wide gives 4 pixels per
// millimetre, so the rectangle (60, 58.6, 70, 0.8) starts 240 pixels right of the page's edge and
// covers 281 by 4 pixels. The same scale serves both directions, and only what the view shows at
// the moment can be read.
Probe ProbeView(CQD_OFD_DisplayView* view, int pageIndex, QRectF millimetres, float pageWidth) {
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const RenderRect r = view->GetEngine()->GetPageViewRect(pageIndex);
    const double scale = r.width / pageWidth;
    // The casts cut fractions off; the added pixel keeps a strip thinner than one pixel from
    // becoming empty.
    const QRect area = QRect(static_cast<int>(r.left + millimetres.left() * scale),
                             static_cast<int>(r.top + millimetres.top() * scale),
                             static_cast<int>(millimetres.width() * scale) + 1,
                             static_cast<int>(millimetres.height() * scale) + 1)
                           .intersected(shown.rect());
    Probe probe;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int grey = qGray(shown.pixel(x, y));
            probe.darkest = std::min(probe.darkest, grey);
            // The mask drops the alpha byte, so opaque white counts as white. Even a faint
            // smoothed edge counts as ink, while darkest tells how strong the mark is.
            if ((shown.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++probe.ink;
        }
    }
    return probe;
}

TEST_F(LayerPanelTest, UntickingTheTemplateBackgroundHidesTheTemplateOnThatPageOnly) {
    const QString file = apptest::PanelCorpusFile("ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_LayerPanelWidget* page = OpenLayerPanel();
    ASSERT_NE(page, nullptr);
    CQD_LayerTreeWidget* tree = page->Tree();
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    CQD_OFD_DisplayView* view = frame->GetOFDDisplayView();
    QStandardItem* pageRow = tree->GetTopLevelItem(2);
    ASSERT_EQ(ChildTexts(pageRow), (QStringList{"内容正文层", "模板背景层"}));
    // The children need a place on screen before their boxes can be clicked.
    tree->expand(pageRow->index());
    QApplication::processEvents();

    // Brings the third page into view, since the probes read the grabbed picture.
    ClickItem(tree, pageRow);
    ASSERT_EQ(frame->GetCurrentPageIndex(), 2);
    // The template's rule at 58.8 mm, between the body's text lines, and
    // the body's first line of text.
    const QRectF rule(60, 58.6, 70, 0.8);
    const QRectF bodyText(30, 34.5, 40, 7);
    const Probe ruleBefore = ProbeView(view, 2, rule, 210);
    const Probe textBefore = ProbeView(view, 2, bodyText, 210);
    // The two limits lie well apart: below 160 the rule is plainly drawn, above 230 it is gone,
    // with room for a paper tone that is not pure white.
    ASSERT_LT(ruleBefore.darkest, 160);
    ASSERT_GT(textBefore.ink, 0);

    QStandardItem* templateRow = pageRow->child(1);
    ClickCheckBox(tree, templateRow);
    EXPECT_EQ(templateRow->checkState(), Qt::Unchecked);
    // Unticking "模板背景层" sets 0x100 on this page alone; the page before it keeps 0.
    EXPECT_EQ(frame->GetRenderProxyValue(2), 0x100);
    EXPECT_EQ(frame->GetRenderProxyValue(1), 0);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 2);
    const Probe ruleHidden = ProbeView(view, 2, rule, 210);
    EXPECT_GT(ruleHidden.darkest, 230);
    // The view has not moved, so the body must give exactly the same count of pixels as before.
    EXPECT_EQ(ProbeView(view, 2, bodyText, 210).ink, textBefore.ink);

    // Space on the current row ticks it again.
    tree->SetCurrentItem(templateRow);
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(templateRow->checkState(), Qt::Checked);
    EXPECT_EQ(frame->GetRenderProxyValue(2), 0);
    EXPECT_EQ(ProbeView(view, 2, rule, 210).darkest, ruleBefore.darkest);

    // And the mouse unticks the body.
    ClickCheckBox(tree, pageRow->child(0));
    // Exactly 0x20: had the template's flag survived being ticked again, the value would be 0x120.
    EXPECT_EQ(frame->GetRenderProxyValue(2), 0x20);
    EXPECT_EQ(ProbeView(view, 2, bodyText, 210).ink, 0);
}

TEST_F(LayerPanelTest, TheLoaderFillsThePagesBeyondTwentyAndSkipsAPageFilledByAClick) {
    // The fill itself covers the first 20 rows, which leaves five for the loader.
    const QString file = Fixture("pages25.ofd", apptest::LayeredPackage(25));
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_LayerPanelWidget* page = OpenLayerPanel();
    ASSERT_NE(page, nullptr);
    CQD_LayerTreeWidget* tree = page->Tree();
    WaitForLoader(tree);
    const QStringList expected{"内容正文层", "内容背景层", "模板背景层"};
    for (int row = 0; row < 25; ++row) EXPECT_EQ(ChildTexts(tree->GetTopLevelItem(row)), expected) << row;

    // Filled again, nothing handed over yet: the rows from 21 on are empty
    // until the loader's results arrive; a click fills row 25 first.
    ASSERT_TRUE(tree->FillLayerTree(ActiveFrame()->GetDocument(), false));
    // These counts must be read before events are processed, because the loader's results arrive
    // through the event loop and would fill the later rows.
    for (int row = 0; row < 20; ++row) EXPECT_EQ(tree->GetTopLevelItem(row)->rowCount(), 3) << row;
    for (int row = 20; row < 25; ++row) EXPECT_EQ(tree->GetTopLevelItem(row)->rowCount(), 0) << row;
    ClickItem(tree, tree->GetTopLevelItem(24));
    EXPECT_EQ(ChildTexts(tree->GetTopLevelItem(24)), expected);
    EXPECT_EQ(ActiveFrame()->GetCurrentPageIndex(), 24);
    WaitForLoader(tree);
    // The whole list is compared, so a loader result added to row 25 on top of the click's would
    // show as six children instead of three.
    for (int row = 20; row < 25; ++row) EXPECT_EQ(ChildTexts(tree->GetTopLevelItem(row)), expected) << row;
}

TEST_F(LayerPanelTest, UpdatePanelStopsTheLoaderRefillsAndClearsTheFlagsInitPanelKeepsThem) {
    const QString file = Fixture("pages300.ofd", apptest::LayeredPackage(300));
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    // One flag lies on a page filled at once and one far beyond the first 20, so keeping and
    // clearing are checked on both sides of that border.
    frame->SetRenderProxyValue(0, 0x80);
    frame->SetRenderProxyValue(250, 0x100);
    CQD_LayerPanelWidget* page = OpenLayerPanel();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(frame->GetRenderProxyValue(0), 0x80);
    EXPECT_EQ(frame->GetRenderProxyValue(250), 0x100);

    CQD_LayerTreeWidget* tree = page->Tree();
    // Starts the loader again, so that UpdatePanel comes while it may still have up to 280 pages
    // to read.
    ASSERT_TRUE(tree->FillLayerTree(frame->GetDocument(), false));
    page->UpdatePanel(frame->GetDocument());
    EXPECT_EQ(frame->GetRenderProxyValue(0), 0);
    EXPECT_EQ(frame->GetRenderProxyValue(250), 0);
    WaitForLoader(tree);
    ASSERT_EQ(tree->GetTopLevelCount(), 300);
    // Three children, not six, also shows that nothing from the stopped run was added to the new
    // rows. The assertion ends the test at the first wrong row instead of reporting hundreds.
    for (int row = 0; row < 300; ++row) ASSERT_EQ(tree->GetTopLevelItem(row)->rowCount(), 3) << row;

    // The loader let go of what it read for pages nobody shows.
    XK::CDocument* model = frame->GetOFDDocument()->GetSdkDocument();
    int parsed = 0;
    for (int i = 0; i < model->GetPageCount(); ++i) parsed += model->GetPage(i)->IsParsed() ? 1 : 0;
    // A loader that kept what it read would leave close to 300 pages parsed; at most 30 may
    // remain.
    EXPECT_LE(parsed, 20 + 10);
}

// Run under ThreadSanitizer as well: the loader reads pages while the view
// scrolls through them and its page views let their content go.
TEST_F(LayerPanelTest, LoaderThreadsWhileTheViewScrollsAndReleasesPages) {
    const QString file = Fixture("pages200.ofd", apptest::LayeredPackage(200));
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_LayerPanelWidget* page = OpenLayerPanel();
    ASSERT_NE(page, nullptr);
    CQD_LayerTreeWidget* tree = page->Tree();
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(tree->FillLayerTree(frame->GetDocument(), false));
        // Starts at the first page left to the loader and visits up to 26 pages, 20, 27 and so on
        // to 195, stopping early once the loader is done, since scrolling alone tests nothing
        // here.
        for (int target = 20; target < 200 && tree->IsLoaderRunning(); target += 7) {
            frame->GoToDestination(target);
            QApplication::processEvents();
        }
        // Each round ends with the loader stopped, so the next fill starts from a settled tree.
        WaitForLoader(tree);
    }
    for (int row = 0; row < 200; ++row) ASSERT_EQ(tree->GetTopLevelItem(row)->rowCount(), 3) << row;
}

}  // namespace
