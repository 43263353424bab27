// The document windows' base through the real widgets on the offscreen
// platform: the tip bar and its buttons, the panel splitter, full screen
// and its exit button, side-panel hiding, and the view areas' scroll bar.
#include "docview/CQD_Base_ChildFrame.h"

#include <gtest/gtest.h>

#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>

#include "app/CQD_PanelMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/WidgetStyles.h"
#include "docview/CChildFrmScrollBar.h"
#include "tests/app/AppFakes.h"

namespace {

using apptest::EventLog;

// Stands in for the UI manager where a window asks for its panels. It borrows the panel manager
// and never deletes it, so the manager must live at least as long as this object.
class PanelUiMgr : public IQD_UIMgr {
public:
    explicit PanelUiMgr(IQD_PanelMgr* panels) : m_panels(panels) {}
    IQD_PanelMgr* GetPanelMgr() override { return m_panels; }

private:
    IQD_PanelMgr* m_panels;
};

// A window of a kind over a plain view widget, laid out as the derived
// windows do it.
class TestFrame : public CQD_Base_ChildFrame {
public:
    // The defaults describe a sound document of kind 2 with side panels, so a test names just the
    // fields it departs from. Designated initializers must follow the order of these fields.
    struct Options {
        int kind = 2;
        bool withPanels = true;
        bool namespacesOk = true;
        bool ofdA = false;
    };
    // The kind is stored before the body runs, so GetDocType already gives the right answer while
    // SetupLayout builds the window. The view has to exist first because the layout receives it.
    TestFrame(IQD_App* app, Options options) : CQD_Base_ChildFrame(app), m_kind(options.kind) {
        m_view = new QWidget;
        // A bare QWidget has no size hint, so the minimum gives the layout something to respect.
        m_view->setMinimumSize(50, 50);
        SetupLayout(m_view, options.withPanels, options.namespacesOk, options.ofdA);
    }
    int GetDocType() override { return m_kind; }
    QWidget* GetDisplayView() override { return m_view; }
    IQD_Base_Document* GetDocument() override { return &document; }

    apptest::FakeDocument document;

private:
    int m_kind;
    QWidget* m_view;
};

// The order counts: OutlinePanel comes first, and the drag test expects that page to open when the
// user names none.
std::vector<PanelButtonDesc> TwoPanels() {
    return {{"OutlinePanel", "大纲面板", "", "", 0, false}, {"ThumbnailPanel", "缩略图面板", "", "", 1, true}};
}

class FrameTest : public ::testing::Test {
protected:
    FrameTest() {
        // The key is copied into each lambda because the vector from TwoPanels() dies with the
        // loop, while the factories are called later, when a page is first needed.
        for (const PanelButtonDesc& desc : TwoPanels())
            m_panels.RegisterPanelProxyFactory(desc.key, [this, key = desc.key](IQD_App*) {
                // The proxy writes to the log under its own key, so a test can read which page did
                // what and in which order. The windows delete the proxies, as the closing test
                // checks.
                return new apptest::FakePanelProxy(key, &m_log);
            });
        m_app.uiMgr = &m_ui;
    }

    // Builds the window, shows it and waits until it is exposed, because isVisible() and the
    // geometry checks mean little before that. The wait uses EXPECT since ASSERT cannot be used in
    // a function that returns a value. The caller owns the window.
    std::unique_ptr<TestFrame> Shown(TestFrame::Options options, QSize size = QSize(800, 600)) {
        auto frame = std::make_unique<TestFrame>(&m_app, options);
        frame->resize(size);
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        return frame;
    }

    // The order of these members matters: m_ui is built from the address of m_panels, and the log,
    // declared first, is destroyed last, after the manager whose factories write to it.
    EventLog m_log;
    CQD_PanelMgr m_panels{nullptr, TwoPanels()};
    PanelUiMgr m_ui{&m_panels};
    apptest::FakeApp m_app;
};

// Gives an empty string when the bar has no such label. The bar itself must exist, so tests assert
// TipBar() before calling this.
QString TipText(CQD_Base_ChildFrame& frame) {
    auto* label = frame.TipBar()->findChild<QLabel*>(QStringLiteral("TipText"));
    return label ? label->text() : QString();
}

TEST_F(FrameTest, NamespaceErrorBarOffersDetailsStopCheckingAndClose) {
    auto frame = Shown({.namespacesOk = false});
    ASSERT_NE(frame->TipBar(), nullptr);
    EXPECT_TRUE(frame->TipBar()->isVisible());
    EXPECT_EQ(frame->TipBar()->height(), 35);
    EXPECT_EQ(TipText(*frame), "文档命名空间错误！");
    ASSERT_NE(frame->DetailButton(), nullptr);
    EXPECT_EQ(frame->DetailButton()->text(), "查看详情");
    EXPECT_EQ(frame->TipButton()->text(), "不再检测");
    ASSERT_NE(frame->CloseButton(), nullptr);
    EXPECT_EQ(frame->CloseButton()->size(), QSize(16, 16));
    EXPECT_EQ(frame->TipButton()->size(), IsHighDpi() ? QSize(75, 25) : QSize(60, 25));
    // The bar sits above the splitter.
    EXPECT_LT(frame->TipBar()->geometry().bottom(), frame->Splitter()->geometry().top());

    QTest::mouseClick(frame->DetailButton(), Qt::LeftButton);
    // The whole list is compared, so the click must cause this one call to the application and no
    // other. The bar stays open afterwards, unlike after the tip button.
    EXPECT_EQ(m_app.calls, QStringList{"CheckNameSpace"});
    EXPECT_TRUE(frame->TipBar()->isVisible());

    QTest::mouseClick(frame->TipButton(), Qt::LeftButton);
    EXPECT_TRUE(frame->TipBar()->isHidden());
    EXPECT_EQ(m_app.registry.values.value("prefersetting/bCheckNameSpace"), QVariant(false));
    // The other preference must stay unwritten: the same button serves both messages, and it may
    // switch off just the check that belongs to the one shown.
    EXPECT_FALSE(m_app.registry.values.contains("prefersetting/bCheckOFDA"));
}

TEST_F(FrameTest, OfdANoticeHasNoDetailsAndStopsTheCheck) {
    // The notice wins over a namespace error.
    auto frame = Shown({.namespacesOk = false, .ofdA = true});
    ASSERT_NE(frame->TipBar(), nullptr);
    EXPECT_TRUE(frame->IsOfdANotice());
    EXPECT_EQ(TipText(*frame), "该文档是OFD/A文档,不允许编辑！");
    EXPECT_EQ(frame->DetailButton(), nullptr);
    // Counting the buttons backs up the null pointer: the details button is really absent from the
    // bar, not merely unreported.
    EXPECT_EQ(frame->TipBar()->findChildren<QPushButton*>().size(), 2);
    ASSERT_NE(frame->TipButton(), nullptr);
    EXPECT_EQ(frame->TipButton()->text(), "不再提示");

    QTest::mouseClick(frame->TipButton(), Qt::LeftButton);
    EXPECT_TRUE(frame->TipBar()->isHidden());
    EXPECT_EQ(m_app.registry.values.value("prefersetting/bCheckOFDA"), QVariant(false));
    EXPECT_FALSE(m_app.registry.values.contains("prefersetting/bCheckNameSpace"));
}

TEST_F(FrameTest, CloseHidesTheBarAndKeepsTheCheck) {
    auto frame = Shown({.namespacesOk = false});
    QTest::mouseClick(frame->CloseButton(), Qt::LeftButton);
    EXPECT_TRUE(frame->TipBar()->isHidden());
    // An empty registry is what separates closing from "不再检测": the bar goes away for this window,
    // but no preference is stored, so later windows are not affected.
    EXPECT_TRUE(m_app.registry.values.isEmpty());

    // A sound document gets no bar at all.
    auto sound = Shown({});
    EXPECT_EQ(sound->TipBar(), nullptr);
}

TEST_F(FrameTest, LayoutWithoutPanelsHasNoSplitterAndTheStatusBarAtTheBottom) {
    auto frame = Shown({.withPanels = false});
    EXPECT_EQ(frame->Splitter(), nullptr);
    EXPECT_EQ(frame->PanelArea(), nullptr);
    auto* bar = new QWidget;
    bar->setFixedHeight(20);
    frame->SetStatusBarWidget(bar);
    EXPECT_EQ(frame->GetStatusBarWidget(), bar);
    // Pending events run first so that the new bar joins the layout. The height then changes by
    // one pixel, because a resize to the same size would not lay the window out again.
    QTest::qWait(0);
    frame->resize(800, 601);
    QApplication::processEvents();
    // QRect::bottom() is top plus height minus one, so in a window 601 high the last row is 600.
    // The next check adds the one back to show that view and bar touch without a gap.
    EXPECT_EQ(bar->geometry().bottom(), frame->height() - 1);
    EXPECT_EQ(frame->ViewWidget()->geometry().bottom() + 1, bar->geometry().top());
}

// Drags the splitter's handle so that it ends at x (splitter coordinates).
void DragHandleTo(QSplitter* splitter, int x) {
    // Splitter handle 1 lies between widgets 0 and 1; Qt keeps handle 0 hidden.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip(0, handle->height() / 2);
    // The handle's left edge is the starting point, so the mouse travels x minus that edge. With
    // the panel side at 36, a drag to 37 is a move of one pixel and a drag to 36 is no move at
    // all.
    const int from = handle->geometry().left();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(x - from, 0));
    // The release repeats the final position because a splitter without opaque resizing applies
    // the new sizes on release, not during the move.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(x - from, 0));
}

TEST_F(FrameTest, CollapsedPanelsKeepTheirBarAndADragPastItOpensThem) {
    auto frame = Shown({});
    QSplitter* splitter = frame->Splitter();
    ASSERT_NE(splitter, nullptr);
    ASSERT_NE(frame->PanelArea(), nullptr);
    EXPECT_EQ(splitter->widget(0), frame->PanelArea());
    EXPECT_EQ(splitter->widget(1), frame->ViewWidget());
    EXPECT_EQ(splitter->handleWidth(), 1);
    EXPECT_FALSE(splitter->opaqueResize());
    EXPECT_EQ(splitter->sizes().value(0), 36);

    // Resizing while collapsed keeps the panel side at 36 pixels.
    for (const int width : {640, 1000, 300}) {
        SCOPED_TRACE(width);
        frame->resize(width, 500);
        QApplication::processEvents();
        ASSERT_EQ(splitter->sizes().size(), 2);
        EXPECT_EQ(splitter->sizes()[0], 36);
        // The view takes whatever the panel side and the handle leave: a splitter 300 wide splits
        // into 36 + 1 + 263.
        EXPECT_EQ(splitter->sizes()[0] + splitter->handleWidth() + splitter->sizes()[1], splitter->width());
    }

    // The drag ends exactly at the collapsed width, which does not count as opening. The empty log
    // shows that no page was initialised either.
    DragHandleTo(splitter, 36);
    EXPECT_FALSE(frame->PanelArea()->IsExpanded());
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(splitter->sizes()[0], 36);

    // One pixel beyond the bar is enough to open the panels. No page is named, so the first one is
    // initialised, and the log shows that the second is left alone.
    DragHandleTo(splitter, 37);
    EXPECT_TRUE(frame->PanelArea()->IsExpanded());
    EXPECT_EQ(m_log, EventLog{"init OutlinePanel"});
}

TEST_F(FrameTest, ClosingThePanelStoresItsWidthAndOpeningRestoresIt) {
    auto frame = Shown({});
    QSplitter* splitter = frame->Splitter();
    // The cast is unchecked and relies on the frame having built a CQD_Panel, whose ClosePage is
    // needed here.
    auto* panel = static_cast<CQD_Panel*>(frame->PanelArea());
    panel->ShowPage("OutlinePanel");
    splitter->setSizes({240, 560});
    QApplication::processEvents();
    // The width is read back rather than taken as 240, because 240 + 560 fills all 800 pixels and
    // leaves none for the handle, so the splitter may adjust the sizes.
    const int opened = splitter->sizes()[0];
    EXPECT_GT(opened, 36);

    panel->ClosePage();
    EXPECT_EQ(splitter->sizes()[0], 36);
    // A different page is opened on purpose: the stored width belongs to the panel side, not to
    // the page that was closed.
    panel->ShowPage("ThumbnailPanel");
    EXPECT_EQ(splitter->sizes()[0], opened);
    // Collapsed, a resize keeps it so; opening brings the stored share back
    // (the splitter scales a stored state to its new width).
    panel->ClosePage();
    frame->resize(900, 600);
    QApplication::processEvents();
    EXPECT_EQ(splitter->sizes()[0], 36);
    panel->ShowPage("ThumbnailPanel");
    // The window grew from 800 to 900, a factor of 9/8, so a panel side of 240 would come back as
    // about 270. The tolerance of 2 covers rounding and the handle.
    EXPECT_NEAR(splitter->sizes()[0], opened * 9 / 8, 2);
    // Open, a resize leaves the panel side alone.
    frame->resize(1000, 600);
    QApplication::processEvents();
    // Just the collapse is ruled out here; the exact width is left to the splitter, which may
    // share out the extra space.
    EXPECT_NE(splitter->sizes()[0], 36);
}

TEST_F(FrameTest, LeavingFullScreenShowsOnlyTheBarsThatShowed) {
    auto frame = Shown({.namespacesOk = false});
    auto* bar = new QWidget;
    frame->SetStatusBarWidget(bar);
    // The bar must already be showing when full screen starts, or leaving it would have nothing to
    // bring back.
    bar->show();

    frame->EnterFullScreen(false);  // nothing
    EXPECT_FALSE(frame->IsFullScreen());
    // The exit button is made on the first real entry, so a refused one leaves the pointer null.
    EXPECT_EQ(frame->ExitFullScreenButton(), nullptr);

    frame->EnterFullScreen(true);
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_TRUE(frame->TipBar()->isHidden());
    EXPECT_TRUE(bar->isHidden());
    ASSERT_NE(frame->ExitFullScreenButton(), nullptr);
    EXPECT_TRUE(frame->ExitFullScreenButton()->isVisible());
    frame->ExitFullScreen(true);
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_TRUE(frame->TipBar()->isVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(frame->ExitFullScreenButton()->isHidden());

    // A tip bar closed before stays closed.
    QTest::mouseClick(frame->CloseButton(), Qt::LeftButton);
    // What was showing is noted again on each entry. The first time the tip bar was open; now it
    // is closed and the status bar is open, so just the latter returns.
    frame->EnterFullScreen(true);
    frame->ExitFullScreen(true);
    EXPECT_TRUE(frame->TipBar()->isHidden());
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(FrameTest, ExitButtonSitsOverTheReferenceWidgetAndCallsTheApplication) {
    struct Case {
        int kind;
        bool right;
    };
    // Kinds 2 and 3 put the button near the left edge, 4 and 5 near the right. Kind 4 alone is
    // placed over the window itself; the others use the display view.
    for (const Case c : {Case{2, false}, Case{3, false}, Case{4, true}, Case{5, true}}) {
        SCOPED_TRACE(c.kind);
        auto frame = Shown({.kind = c.kind});
        frame->EnterFullScreen(true);
        QToolButton* button = frame->ExitFullScreenButton();
        ASSERT_NE(button, nullptr);
        QWidget* reference = c.kind == 4 ? static_cast<QWidget*>(frame.get()) : frame->GetDisplayView();
        EXPECT_EQ(button->parentWidget(), reference);
        const QRect area = reference->geometry();
        // QRect built from two corners includes both, so offsets 150 to 181 and 75 to 106 give 32
        // by 32, the icon's size. On the right, an area whose right() is 799 gives columns 599 to
        // 630.
        const QRect want = c.right ? QRect(QPoint(area.right() - 200, area.top() + 75),
                                           QPoint(area.right() - 169, area.top() + 106))
                                   : QRect(QPoint(area.left() + 150, area.top() + 75),
                                           QPoint(area.left() + 181, area.top() + 106));
        EXPECT_EQ(button->geometry(), want);
        EXPECT_EQ(button->iconSize(), QSize(32, 32));
        EXPECT_EQ(button->toolTip(), "退出全屏模式");
        EXPECT_FALSE(button->isCheckable());

        // One fake application serves all the cases, so calls from earlier rounds have to be
        // dropped before the click is checked.
        m_app.calls.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        // The button goes through the application, so the test itself calls the frame's
        // ExitFullScreen next.
        EXPECT_EQ(m_app.calls, QStringList{"ExitFullScreen"});
        // The button is made once.
        frame->ExitFullScreen(true);
        frame->EnterFullScreen(true);
        EXPECT_EQ(frame->ExitFullScreenButton(), button);
        frame->HideExitFullScreenButton();
        // Hiding the button this way also ends the full screen state, without a call to
        // ExitFullScreen.
        EXPECT_FALSE(frame->IsFullScreen());
        EXPECT_TRUE(button->isHidden());
    }
}

TEST_F(FrameTest, HidingSidePanelsHidesTheBarsUntilRestored) {
    auto frame = Shown({.namespacesOk = false});
    auto* bar = new QWidget;
    frame->SetStatusBarWidget(bar);
    bar->show();
    // The panel side, the tip bar and the status bar all show at this point, so each must
    // disappear and each must come back.
    frame->HideSidePanels();
    EXPECT_TRUE(frame->PanelArea()->isHidden());
    EXPECT_TRUE(frame->TipBar()->isHidden());
    EXPECT_TRUE(bar->isHidden());
    frame->RestoreSidePanels();
    EXPECT_TRUE(frame->PanelArea()->isVisible());
    EXPECT_TRUE(frame->TipBar()->isVisible());
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(FrameTest, ClosingTheWindowStopsItsPagesOnceAndDeletesTheProxies) {
    auto frame = Shown({});
    // Visiting both pages creates both proxies. The log is then cleared so that it holds just what
    // closing the window causes.
    frame->PanelArea()->ShowPage("OutlinePanel");
    frame->PanelArea()->ShowPage("ThumbnailPanel");
    m_log.clear();
    frame.reset();
    // Both pages are stopped before the first proxy is deleted, and each page is stopped once,
    // whether or not it was the one on top.
    EXPECT_EQ(m_log, (EventLog{"stop OutlinePanel", "stop ThumbnailPanel", "proxy delete OutlinePanel",
                               "proxy delete ThumbnailPanel"}));
}

TEST_F(FrameTest, ThumbnailPageHearsTheCurrentPageOnceMade) {
    auto frame = Shown({});
    frame->NotifyThumbnailPage(3);  // not made yet: nothing
    EXPECT_TRUE(m_log.empty());
    frame->PanelArea()->ShowPage("ThumbnailPanel");
    // OutlinePanel is left on top, so the thumbnail page has to be told although it is not the
    // page showing.
    frame->PanelArea()->ShowPage("OutlinePanel");
    IQD_PanelWidget* thumbnails = frame->PanelArea()->FindPageWidget("ThumbnailPanel");
    ASSERT_NE(thumbnails, nullptr);
    apptest::FakeDocument other;
    // Pointing the proxy at another document proves that the notification sets the window's own
    // document again.
    thumbnails->GetProxy()->SetDocument(&other);
    m_log.clear();
    frame->NotifyThumbnailPage(4);
    EXPECT_EQ(m_log, EventLog{"page 4 false ThumbnailPanel"});
    EXPECT_EQ(thumbnails->GetProxy()->GetDocument(), &frame->document);

    auto bare = Shown({.withPanels = false});
    bare->NotifyThumbnailPage(1);
    // Without a panel area the call has nobody to tell, so the log still holds the single entry
    // from above.
    EXPECT_EQ(m_log.size(), 1u);
}

TEST_F(FrameTest, TipBarPreferencesDecideTheNextWindowsLayout) {
    struct Case {
        QVariant checkNameSpace;  // invalid: not stored
        bool passed, want;
    };
    // A failed check counts as a failure just when the stored preference is true; with nothing
    // stored, or false, the layout is told the namespaces are fine. A passed check is fine
    // whatever is stored.
    for (const Case& c : {Case{QVariant(), false, true}, Case{false, false, true}, Case{true, false, false},
                         Case{true, true, true}}) {
        SCOPED_TRACE(c.checkNameSpace.toString().toStdString() + (c.passed ? " passed" : " failed"));
        m_app.registry.values.clear();
        if (c.checkNameSpace.isValid()) m_app.registry.SetValue("bCheckNameSpace", c.checkNameSpace, "prefersetting");
        EXPECT_EQ(CQD_Base_ChildFrame::LayoutNamespacesOk(&m_app, c.passed), c.want);
    }
    m_app.registry.values.clear();
    // This preference works the other way round from the namespace one: with nothing stored the
    // notice appears. The document type must be OFD-A, in upper or lower case.
    EXPECT_TRUE(CQD_Base_ChildFrame::LayoutOfdANotice(&m_app, "OFD-A"));  // on by default
    EXPECT_TRUE(CQD_Base_ChildFrame::LayoutOfdANotice(&m_app, "ofd-a"));
    EXPECT_FALSE(CQD_Base_ChildFrame::LayoutOfdANotice(&m_app, "OFD"));
    EXPECT_FALSE(CQD_Base_ChildFrame::LayoutOfdANotice(&m_app, ""));

    // "不再提示" turns the notice off for the next OFD/A window.
    auto first = Shown({.ofdA = CQD_Base_ChildFrame::LayoutOfdANotice(&m_app, "OFD-A")});
    ASSERT_NE(first->TipBar(), nullptr);
    QTest::mouseClick(first->TipButton(), Qt::LeftButton);
    auto next = Shown({.ofdA = CQD_Base_ChildFrame::LayoutOfdANotice(&m_app, "OFD-A")});
    EXPECT_EQ(next->TipBar(), nullptr);
    // "不再检测" likewise for namespace errors.
    m_app.registry.SetValue("bCheckNameSpace", true, "prefersetting");
    auto broken = Shown({.namespacesOk = CQD_Base_ChildFrame::LayoutNamespacesOk(&m_app, false)});
    ASSERT_NE(broken->TipBar(), nullptr);
    QTest::mouseClick(broken->TipButton(), Qt::LeftButton);
    auto again = Shown({.namespacesOk = CQD_Base_ChildFrame::LayoutNamespacesOk(&m_app, false)});
    EXPECT_EQ(again->TipBar(), nullptr);
}

// ---- scroll bar ------------------------------------------------------------------

QPoint SliderCentre(QScrollBar& bar) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    // initFrom knows nothing of the orientation, so the state flag that styles read is added here.
    if (bar.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar).center();
}

TEST(ChildFrmScrollBar, ReleaseEmitsTheValueEvenUnchanged) {
    CChildFrmScrollBar bar(Qt::Horizontal);
    bar.setRange(0, 100);
    bar.setPageStep(20);
    bar.setValue(30);
    bar.resize(300, 16);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // The spy is attached after setValue(30), so that first change is not counted.
    QSignalSpy values(&bar, &QScrollBar::valueChanged);
    // The press must land on the slider; in the groove it would page the bar and change the value.
    const QPoint grip = SliderCentre(bar);

    QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
    EXPECT_TRUE(bar.IsPressed());
    EXPECT_EQ(values.count(), 0);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, grip);
    EXPECT_FALSE(bar.IsPressed());
    // Nothing moved, yet the release reports 30 once. A plain QScrollBar stays silent when its
    // value has not changed.
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values[0][0].toInt(), 30);

    // A drag emits while moving and once more on release, with the value.
    values.clear();
    QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(&bar, grip + QPoint(40, 0));
    const int dragged = bar.value();
    EXPECT_NE(dragged, 30);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, grip + QPoint(40, 0));
    // The number of signals during the move is left open, so the check asks for at least one from
    // the move and one from the release, and compares just the last value.
    ASSERT_GE(values.count(), 2);
    EXPECT_EQ(values.last()[0].toInt(), dragged);

    // Only the left button counts as holding the bar.
    QTest::mousePress(&bar, Qt::RightButton, {}, grip);
    EXPECT_FALSE(bar.IsPressed());
    QTest::mouseRelease(&bar, Qt::RightButton, {}, grip);
}

}  // namespace
