// The reader's window as a user meets it, on the offscreen platform: the
// status bar of the window a file was handed to, the side bar's buttons,
// the ribbon's labels, and no ribbon for a command-line run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QToolButton>

#include "app/CQD_CommandLine.h"
#include "app/CQD_PanelMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/CQD_StatusBar.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_RibbonItem.h"
#include "app/ui/CQD_RibbonTab.h"
#include "app/ui/CQD_UIMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/support/Samples.h"

namespace {

class WindowAsUsedTest : public apptest::ReaderWindowTest {
protected:
    // The bar shown inside the active document window.
    CQD_StatusBar* ShownBar() {
        IQD_ChildFrame* frame = m_window->GetActiveChildFrame();
        return frame ? dynamic_cast<CQD_StatusBar*>(frame->GetStatusBarWidget()) : nullptr;
    }
    static QString ZoomText(float zoom) { return QString::number(zoom * 100.0, 'f', 2) + "%"; }
};

// A file handed to the running window (a second start) opens in a new tab
// whose bar tells its own page, count and zoom at once; back on the first
// tab, the first one's.
TEST_F(WindowAsUsedTest, TheStatusBarFollowsTheTabAfterAHandOver) {
    ASSERT_TRUE(m_window->OpenDocument(QString::fromStdString(krtest::SampleFile("pages.ofd"))));
    IQD_ChildFrame* first = m_window->GetActiveChildFrame();
    ASSERT_NE(first, nullptr);
    first->SetZoom(0, 0.5588f);
    first->GoToDestination(1);
    QApplication::processEvents();
    ASSERT_NE(ShownBar(), nullptr);
    EXPECT_EQ(ShownBar()->PageText(), "2 / 4");

    m_window->OnInstanceMessage(QString::fromStdString(krtest::SampleFile("text.ofd")));
    QApplication::processEvents();
    IQD_ChildFrame* second = m_window->GetActiveChildFrame();
    ASSERT_NE(second, first);
    CQD_StatusBar* bar = ShownBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->PageText(), "1 / 1");
    EXPECT_EQ(bar->ZoomButton()->text(), ZoomText(second->GetZoom()));

    // The same for a PDF handed over, then back to the first tab.
    m_window->OnInstanceMessage(QString::fromStdString(krtest::SampleFile("text.pdf")));
    QApplication::processEvents();
    ASSERT_NE(ShownBar(), nullptr);
    EXPECT_EQ(ShownBar()->PageText(), "1 / 2");
    EXPECT_EQ(ShownBar()->ZoomButton()->text(), ZoomText(m_window->GetActiveChildFrame()->GetZoom()));
    m_window->ActivateChildFrame(first);
    QApplication::processEvents();
    EXPECT_EQ(ShownBar()->PageText(), "2 / 4");
    EXPECT_EQ(ShownBar()->ZoomButton()->text(), ZoomText(first->GetZoom()));
}

// Each side-bar button shows a drawing of its own panel (thumbnails,
// semantic index, layers, attachments, versions, annotations and the
// rest), not one coloured square shape for all: as the bar shows them,
// no two buttons' pictures have the same shape.
TEST_F(WindowAsUsedTest, EverySideBarButtonHasAPictureOfItsOwn) {
    ASSERT_TRUE(m_window->OpenDocument(QString::fromStdString(krtest::SampleFile("pages.ofd"))));
    QApplication::processEvents();
    CQD_Panel* panel = m_window->PanelMgr()->FindPanel(m_window->GetActiveChildFrame());
    ASSERT_NE(panel, nullptr);
    const QStringList keys = panel->ButtonKeys();
    ASSERT_GE(keys.size(), 6);
    std::vector<std::pair<QString, QImage>> shapes;
    for (const QString& key : keys) {
        QToolButton* button = panel->Button(key);
        ASSERT_NE(button, nullptr);
        ASSERT_FALSE(button->icon().isNull()) << key.toStdString();
        const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
        // Where the picture is drawn at all, as a one-bit shape.
        QImage shape(picture.size(), QImage::Format_Mono);
        shape.fill(0);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) > 128) shape.setPixel(x, y, 1);
        for (const auto& [other, otherShape] : shapes)
            EXPECT_NE(shape, otherShape) << key.toStdString() << " looks like " << other.toStdString();
        shapes.emplace_back(key, shape);
    }
}

// In the window the reader opens on a 1600 x 1000 screen (1360 x 850), every
// label under a large ribbon button of the home page shows whole
// ("文本选择", "选择对象", "对象筛选" were cut to "文…择"): the button is
// wider than its label with the room the style keeps around it, the menu
// arrow beside it included.
class LaptopWindowTest : public apptest::ReaderWindowTest {
protected:
    LaptopWindowTest() : ReaderWindowTest(QSize(1360, 850)) {}
};

TEST_F(LaptopWindowTest, LargeRibbonLabelsShowWhole) {
    ASSERT_TRUE(m_window->OpenDocument(QString::fromStdString(krtest::SampleFile("pages.ofd"))));
    QApplication::processEvents();
    CQD_RibbonTab* home = m_window->UIMgr()->GetRibbonBar()->FindTab("Ribbon_Page_Home");
    ASSERT_NE(home, nullptr);
    // (The "页面内容" group holds five items, shown small: the page check
    // below covers them.)
    for (const char* name : {"Ribbon_Item_HomeToolHand", "Ribbon_Item_HomeToolText"}) {
        SCOPED_TRACE(name);
        auto* item = home->GetWidget()->findChild<CQD_RibbonItem*>(name);
        ASSERT_NE(item, nullptr);
        QToolButton* button = item->GetToolButton();
        ASSERT_TRUE(button && button->isVisible());
        ASSERT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        const int label = button->fontMetrics().horizontalAdvance(button->text());
        const int arrow = button->menu() ? 8 : 0;
        EXPECT_GE(button->width(), label + 4 + arrow) << button->text().toStdString() << " " << button->width();
    }
    // Nor is any other button of the page narrower than it asks to be (the
    // small ones beside their icons cut their labels the same way): short
    // of room, the page shows the small buttons of its last columns as
    // icons, each with its label as tooltip, and all of them on the page.
    QWidget* page = home->GetWidget();
    const auto checkPage = [&] {
        int folded = 0;
        for (QToolButton* button : page->findChildren<QToolButton*>()) {
            if (!button->isVisible() || button->text().isEmpty()) continue;
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_GE(button->width(), button->sizeHint().width());
            EXPECT_LE(button->mapTo(page, QPoint(button->width(), 0)).x(), page->width());
            if (button->toolButtonStyle() == Qt::ToolButtonIconOnly) {
                ++folded;
                EXPECT_FALSE(button->toolTip().isEmpty());
            }
        }
        return folded;
    };
    const int foldedNarrow = checkPage();
    EXPECT_GT(foldedNarrow, 0);
    // A wider window gives labels back; a narrower one folds more.
    m_window->resize(1900, 850);
    QApplication::processEvents();
    EXPECT_EQ(checkPage(), 0);
    m_window->resize(1000, 850);
    QApplication::processEvents();
    EXPECT_GT(checkPage(), foldedNarrow);
}

}  // namespace

namespace {

// A command-line run makes the main window and its modules but never shows
// it: "/e" exports through the module's manager and no ribbon is built. The
// window shown later builds the same ribbon, its module commands in place.
TEST(CommandLineWindow, AnExportRunBuildsNoRibbon) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CQD_AppParts parts;
    parts.registry = [] { return std::make_unique<apptest::MemoryRegistry>(); };
    parts.instanceFactory = &CreateInstanceByName;
    CQD_App app(std::move(parts));
    CQD_MainWindow window(&app);
    window.InitMainFrame();
    auto* ui = static_cast<CQD_UIMgr*>(app.GetUIMgr());
    ASSERT_NE(ui, nullptr);

    IQD_OFD_Provider* provider = app.GetProviderMgr()->GetOFDProvider();
    ASSERT_NE(provider, nullptr);
    CommandLineServices services;
    services.exportMgr = provider->GetExportModule();
    CQD_CommandLine commandLine(services);
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    const QString folder = dir.filePath("pages");
    ASSERT_EQ(commandLine.Process({"KelvaneReaderPer", QString::fromStdString(krtest::SampleFile("pages.ofd")), "/e",
                                   "dpi=24", "format=png", "dir=" + folder},
                                  out, err),
              kExitOk)
        << errText.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
    EXPECT_EQ(ui->BuiltRibbonBar(), nullptr);
    EXPECT_TRUE(window.findChildren<CQD_RibbonItem*>().isEmpty());

    window.resize(1360, 850);
    window.show();
    QApplication::processEvents();
    CQD_RibbonBar* bar = ui->BuiltRibbonBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    auto* text = bar->FindItem("Ribbon_Item_HomeToolText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_NE(ui->GetBackstageView(), nullptr);
    window.CloseAllChildFrames();
}

}  // namespace
