// The side panels of the document windows and their status bars, through
// the real widgets, with fake proxies for every key.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "app/CQD_App.h"
#include "app/CQD_PanelMgr.h"
#include "app/CQD_StatusBar.h"
#include "app/ZoomSlider.h"
#include "dialogs/CQD_DialogZoomto.h"
#include "tests/app/AppFakes.h"

namespace {

using apptest::EventLog;

// The reader's panels node, in its order.
std::vector<PanelButtonDesc> ReaderPanels() {
    // The rows marked both are the five buttons that ButtonsByWindowKind expects for document type
    // 3. Changing a flag, or adding a row, changes the counts and key lists there.
    const struct {
        const char* key;
        const char* title;
        bool both;
    } rows[] = {
        {"SemanticTreePanel", "语义标引面板", false}, {"ThumbnailPanel", "缩略图面板", true},
        {"OutlinePanel", "大纲面板", false},          {"BookmarkPanel", "书签面板", true},
        {"LayerPanel", "图层面板", false},            {"MultilVersionPanel", "多版本面板", false},
        {"FileAttachmentPanel", "附件面板", true},    {"AnnotsPanel", "注释面板", true},
        {"SignaturePanel", "签章面板", true},
    };
    std::vector<PanelButtonDesc> panels;
    int index = 0;
    // The running index gives each row its place in the table, 0 for SemanticTreePanel up to 8 for
    // SignaturePanel, so reordering rows also renumbers them.
    for (const auto& row : rows) panels.push_back({row.key, row.title, row.title, QString(), index++, row.both});
    return panels;
}

// A window of a kind, with a widget of its own.
class PanelFrame : public apptest::FakeChildFrame {
public:
    PanelFrame(IQD_Base_Document* document, bool sidePanels = true)
        : FakeChildFrame(document), m_sidePanels(sidePanels) {}
    // The widget is a member, so the pointer holds only while the frame lives and the caller must
    // not delete it.
    QWidget* GetWidget() override { return &widget; }
    bool HasSidePanels() override { return m_sidePanels; }
    // Records the call instead of zooming, so the status bar tests can count the zooms and check
    // their factors (1.0 is 100 percent).
    void SetZoom(int mode, float factor) override { zooms.push_back({mode, factor}); }
    QWidget widget;
    std::vector<std::pair<int, float>> zooms;

private:
    bool m_sidePanels;
};

// Gives each test a manager with a fake factory for every key of ReaderPanels(). The proxies write
// their calls to m_log, so a test can compare the whole order of events at its end.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const PanelButtonDesc& desc : ReaderPanels())
            m_manager.RegisterPanelProxyFactory(desc.key, [this, key = desc.key](IQD_App*) {
                ++m_made;
                return new apptest::FakePanelProxy(key, &m_log);
            });
    }
    // Declared before the manager and so destroyed after it: proxies hold a pointer to this log
    // and write to it when they are deleted.
    EventLog m_log;
    int m_made = 0;
    CQD_PanelMgr m_manager{nullptr, ReaderPanels()};
};

TEST_F(PanelTest, ButtonsByWindowKind) {
    struct Case {
        int docType;
        int buttons;
    };
    // Types 2 and 4 get all nine buttons, type 3 the five marked both, and type 5 the signature
    // button alone.
    for (const Case c : {Case{2, 9}, Case{3, 5}, Case{5, 1}, Case{4, 9}}) {
        SCOPED_TRACE(c.docType);
        apptest::FakeDocument document(nullptr, c.docType);
        PanelFrame frame(&document);
        std::unique_ptr<IQD_Panel> panel(m_manager.CreatePanel(&frame));
        ASSERT_NE(panel, nullptr);
        const QStringList keys = static_cast<CQD_Panel*>(panel.get())->ButtonKeys();
        EXPECT_EQ(keys.size(), c.buttons) << keys.join(' ').toStdString();
        if (c.docType == 3) {
            EXPECT_EQ(keys, (QStringList{"ThumbnailPanel", "BookmarkPanel", "FileAttachmentPanel", "AnnotsPanel",
                                         "SignaturePanel"}));
        }
        if (c.docType == 5) {
            EXPECT_EQ(keys, QStringList{"SignaturePanel"});
        }
        m_manager.DestroyPanel(&frame);
    }
    // No side panels, no container; a key without a factory, no button.
    apptest::FakeDocument document;
    PanelFrame bare(&document, false);
    EXPECT_EQ(m_manager.CreatePanel(&bare), nullptr);
    CQD_PanelMgr few(nullptr, ReaderPanels());
    // This factory leaves m_made alone, so the count checked at the end covers the fixture's own
    // manager only.
    few.RegisterPanelProxyFactory("OutlinePanel", [this](IQD_App*) { return new apptest::FakePanelProxy("OutlinePanel", &m_log); });
    PanelFrame frame(&document);
    std::unique_ptr<IQD_Panel> panel(few.CreatePanel(&frame));
    EXPECT_EQ(static_cast<CQD_Panel*>(panel.get())->ButtonKeys(), QStringList{"OutlinePanel"});
    few.DestroyPanel(&frame);
    // Building containers and their buttons ran no factory. Proxies wait for the first show of
    // their page.
    EXPECT_EQ(m_made, 0);
}

TEST_F(PanelTest, PagesAreMadeOnFirstShowInitialisedEveryTimeAndStoppedOnce) {
    apptest::FakeDocument document;
    PanelFrame frame(&document);
    std::unique_ptr<IQD_Panel> owned(m_manager.CreatePanel(&frame));
    auto* panel = static_cast<CQD_Panel*>(owned.get());
    panel->resize(300, 500);
    panel->show();
    int opened = 0;
    int closed = 0;
    QObject::connect(panel, &IQD_Panel::OnPanelOpen, [&] { ++opened; });
    QObject::connect(panel, &IQD_Panel::OnPanelClose, [&] { ++closed; });

    // Having a button does not mean having a page: the lookup gives null until the page is first
    // shown.
    EXPECT_EQ(m_manager.FindPageWidget(&frame, "OutlinePanel"), nullptr);
    EXPECT_FALSE(panel->IsExpanded());
    QTest::mouseClick(panel->Button("OutlinePanel"), Qt::LeftButton);
    IQD_PanelWidget* outline = m_manager.FindPageWidget(&frame, "OutlinePanel");
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(panel->IsExpanded());
    EXPECT_EQ(panel->TitleText(), "OutlinePanel title");
    EXPECT_EQ(outline->GetProxy()->GetDocument(), &document);
    // The open page's button closes the area; the next click opens it again.
    QTest::mouseClick(panel->Button("OutlinePanel"), Qt::LeftButton);
    EXPECT_FALSE(panel->IsExpanded());
    QTest::mouseClick(panel->Button("OutlinePanel"), Qt::LeftButton);
    EXPECT_TRUE(panel->IsExpanded());
    m_manager.ShowPage(&frame, "ThumbnailPanel");
    m_manager.ShowPage(&frame, "");  // the current page again
    EXPECT_EQ(panel->CurrentKey(), "ThumbnailPanel");
    // Switching to another page keeps the earlier one. The same widget is found again, and the
    // manager now holds two proxies.
    EXPECT_EQ(m_manager.FindPageWidget(&frame, "OutlinePanel"), outline);
    EXPECT_EQ(m_manager.Proxies(&frame).size(), 2u);
    // The four openings are the first click, the click after closing, ShowPage with ThumbnailPanel
    // and ShowPage with the empty key. Showing a page while the area is already expanded therefore
    // counts too, and only the second click closes.
    EXPECT_EQ(opened, 4);
    EXPECT_EQ(closed, 1);
    // Unknown keys give no page; the activation hands every proxy the document.
    EXPECT_EQ(m_manager.CreatePageWidget(panel, "NoSuchPanel"), nullptr);
    // An unknown key leaves the current page as it was, and the log below shows that it
    // initialises nothing.
    m_manager.ShowPage(&frame, "NoSuchPanel");
    EXPECT_EQ(panel->CurrentKey(), "ThumbnailPanel");
    apptest::FakeDocument other;
    m_manager.SetPanelDocument(&frame, &other);
    for (IQD_PanelProxy* proxy : m_manager.Proxies(&frame)) EXPECT_EQ(proxy->GetDocument(), &other);
    m_manager.UpdatePanels(&frame, &other);
    m_manager.NotifyPagesChanged(&frame, 1, 2, 3);

    m_manager.DestroyPanel(&frame);
    // Each of the four shows logs an init, even for a page that already exists. Only the outline
    // proxy logs the update and only the thumbnail proxy the page change. DestroyPanel stops both
    // proxies before it deletes the first.
    EXPECT_EQ(m_log, (EventLog{"init OutlinePanel", "init OutlinePanel", "init ThumbnailPanel", "init ThumbnailPanel",
                               "update OutlinePanel", "pages 1 2 3 ThumbnailPanel", "stop OutlinePanel",
                               "stop ThumbnailPanel", "proxy delete OutlinePanel", "proxy delete ThumbnailPanel"}));
    EXPECT_EQ(m_manager.FindPageWidget(&frame, "OutlinePanel"), nullptr);
}

TEST_F(PanelTest, ContainerGoneWithoutDestroyPanelTakesItsProxies) {
    apptest::FakeDocument document;
    PanelFrame frame(&document);
    IQD_Panel* panel = m_manager.CreatePanel(&frame);
    panel->ShowPage("LayerPanel");
    // Deleting the container directly still deletes its proxy, but without the stop that
    // DestroyPanel sends first. The manager must also forget the proxy, or Proxies() would return
    // a dangling pointer.
    delete panel;
    EXPECT_EQ(m_log, (EventLog{"init LayerPanel", "proxy delete LayerPanel"}));
    EXPECT_TRUE(m_manager.Proxies(&frame).empty());
}

// ---- status bar ------------------------------------------------------------------

TEST(ZoomSlider, RoundTripAgainstTheViewsFormula) {
    for (const int s : {0, 100, 110, 130, 160, 200}) {
        SCOPED_TRACE(s);
        const double percent = ZoomFromSliderValue(s);
        // The view shows the zoom it was given as a float factor.
        const float factor = static_cast<float>(percent / 100.0);
        EXPECT_EQ(ZoomSliderValue(factor * 100.0f), s == 200 ? 200 : s) << percent;
    }
    EXPECT_NEAR(ZoomFromSliderValue(0), 8.33, 1e-9);
    EXPECT_NEAR(ZoomFromSliderValue(100), 100.0, 1e-9);
    EXPECT_NEAR(ZoomFromSliderValue(110), 200.0, 1e-9);
    EXPECT_NEAR(ZoomFromSliderValue(130), 800.0, 1e-9);
    EXPECT_NEAR(ZoomFromSliderValue(160), 3200.0, 1e-9);
    EXPECT_NEAR(ZoomFromSliderValue(200), 6400.0, 1e-9);
    EXPECT_EQ(ZoomSliderValue(8.33f), 0);
    // A zoom above the 6400 percent of the last position gives 0, not 200.
    EXPECT_EQ(ZoomSliderValue(7000.0f), 0);
}

TEST(StatusBar, SliderZoomsTheActiveWindowAndViewsSetItQuietly) {
    CQD_App app;
    apptest::FakeMainFrame main;
    app.SetMainWindow(&main, nullptr);
    CQD_StatusBar bar(&app);
    apptest::FakeDocument document;
    PanelFrame frame(&document);

    bar.Slider()->setValue(110);  // no window: nothing
    main.active = &frame;
    // Position 130 stands for 800 percent, so the window gets mode 0 and factor 8.0. The earlier
    // move to 110 had no active window and left no record.
    bar.Slider()->setValue(130);
    ASSERT_EQ(frame.zooms.size(), 1u);
    EXPECT_EQ(frame.zooms[0].first, 0);
    EXPECT_NEAR(frame.zooms[0].second, 8.0f, 1e-5);
    // Setting the slider from the view's side moves it without calling SetZoom, so a view that
    // reports its zoom is not zoomed again in return.
    bar.SetZoomSliderValue(100);
    EXPECT_EQ(bar.Slider()->value(), 100);
    EXPECT_EQ(frame.zooms.size(), 1u);

    bar.SetPageCount(12);
    bar.SetCurrentPageIndex(4);
    // The index counts from zero and the text from one, so index 4 reads as page 5.
    EXPECT_EQ(bar.PageText(), "5 / 12");
    EXPECT_EQ(bar.GetCurrentPageIndex(), 4);
    bar.SetCoordinates(12.345f, 6.0f);
    // The float nearest to 12.345 lies slightly above it, which is why two decimals give 12.35.
    EXPECT_EQ(bar.CoordinatesText(), "12.35, 6.00");
    bar.SetStatusText("150.00%");
    EXPECT_EQ(bar.ZoomButton()->text(), "150.00%");

    // The manager answers for the active bar, and does nothing without one.
    CQD_StatusBarMgr manager;
    manager.SetPageCount(3);
    EXPECT_EQ(manager.GetCurrentPageIndex(), 0);
    manager.SetActiveStatusBar(&bar);
    manager.SetPageCount(3);
    // The index set earlier stays at 4 when the count drops to 3; the text does not clamp it.
    EXPECT_EQ(bar.PageText(), "5 / 3");
    // The main window is declared after the app and destroyed before it, so the app must let go of
    // the pointer here.
    app.SetMainWindow(nullptr, nullptr);
}

TEST(StatusBar, ZoomToDialogFromTheMenu) {
    CQD_App app;
    apptest::FakeMainFrame main;
    app.SetMainWindow(&main, nullptr);
    CQD_StatusBar bar(&app);
    apptest::FakeDocument document;
    PanelFrame frame(&document);
    int runs = 0;
    QString typed;
    bool cancel = false;
    QString cancelText;
    // The runner replaces the way the menu action runs its dialog. It counts the runs and returns
    // the real result of exec(), so accepting and cancelling take their usual paths.
    bar.SetDialogRunner([&](CQD_DialogZoomto& dialog) {
        ++runs;
        // The real dialog, driven as a user would.
        QTimer::singleShot(0, &dialog, [&] {
            cancelText = dialog.CancelButton()->text();
            if (cancel) {
                QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
                return;
            }
            // Selecting everything first makes the typed digits replace the preset text rather
            // than add to it.
            dialog.ComboBox()->lineEdit()->selectAll();
            QTest::keyClicks(dialog.ComboBox()->lineEdit(), typed);
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        });
        return dialog.exec();
    });
    bar.ZoomToAction()->trigger();  // no window: no dialog
    EXPECT_EQ(runs, 0);
    main.active = &frame;
    typed = "150";
    bar.ZoomToAction()->trigger();
    typed = "10000";
    bar.ZoomToAction()->trigger();
    cancel = true;
    bar.ZoomToAction()->trigger();
    // Three runs but two zooms: the cancelled dialog changes nothing, and the trigger without a
    // window never reached the runner.
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(cancelText, "取  消");
    ASSERT_EQ(frame.zooms.size(), 2u);
    EXPECT_FLOAT_EQ(frame.zooms[0].second, 1.5f);
    // The typed 10000 percent is held to the upper limit of 6400 percent, a factor of 64.
    EXPECT_FLOAT_EQ(frame.zooms[1].second, 64.0f);
    app.SetMainWindow(nullptr, nullptr);
}

}  // namespace
