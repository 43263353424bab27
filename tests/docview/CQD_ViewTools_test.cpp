// The snapshot, drag-view and magnifier tools in the reader's real main
// window, driven with the mouse on the offscreen platform: what each
// captures or shows against the view's own picture, the dialogs and notes
// they open, and their commands' enable rules.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

#include "app/IQD_ProviderMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/CQD_ViewArea.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/pdf/IQD_PDF_Provider.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"
#include "docview/tools/CQD_OFD_DragView_ToolHandler.h"
#include "docview/tools/CQD_OFD_Magnify_ToolHandler.h"
#include "docview/tools/CQD_OFD_SnapShot_ToolHandler.h"
#include "docview/tools/CQD_ShadowWidget.h"
#include "docview/tools/ViewToolCommands.h"
#include "tests/docview/FindWindowFixture.h"
#include "tests/support/TextPackageFixture.h"

namespace {

using findtest::Corpus;

// Answers every modal dialog and pop-up menu as it appears, through a
// handler that sees the widget; records the class or object names seen.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> handler) : m_handler(std::move(handler)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    QStringList seen;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) modal = QApplication::activePopupWidget();
        if (!modal || modal == m_last) return;
        m_last = modal;
        seen.append(modal->objectName().isEmpty() ? QString(modal->metaObject()->className()) : modal->objectName());
        if (m_handler) m_handler(modal);
    }
    std::function<void(QWidget*)> m_handler;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

class ViewToolTest : public findtest::FindWindowTest {
protected:
    IQD_OFD_Provider* Provider() { return m_app->GetProviderMgr()->GetOFDProvider(); }
    template <typename Tool>
    Tool* Current() {
        return dynamic_cast<Tool*>(Provider()->GetCurrentToolHandler());
    }
    void Use(int command) {
        ASSERT_TRUE(SnapShotIsCommandEnabled(m_app.get(), command));
        ASSERT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_SnapShot", command));
        EXPECT_TRUE(SnapShotIsCommandChecked(m_app.get(), command));
    }
    QWidget* View() { return ActiveView(); }
    // The first page's rectangle in the view.
    QRect PageRect(int page = 0) {
        const XK::CFX_RectF r = ActiveView()->GetPageView(page)->GetPageRect();
        return QRect(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.width),
                     static_cast<int>(r.height));
    }
    void Drag(const QPoint& from, const QPoint& to) {
        QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(View(), (from + to) / 2);
        QTest::mouseMove(View(), to);
        QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, to);
    }
    QString Fixture(const XK::test::TextPackageExtras& extras = {}) {
        static int count = 0;
        return WriteFile(QStringLiteral("fixture%1.ofd").arg(++count),
                         XK::test::MakeTextPackage({{"a line of text 文字", "second line"}}, extras));
    }
};

// The share of pixels of two images of one size whose channels differ by
// at most two levels.
double SameShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 0.0;
    qint64 same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) <= 2 && std::abs(qGreen(p) - qGreen(q)) <= 2 &&
                std::abs(qBlue(p) - qBlue(q)) <= 2)
                ++same;
        }
    return static_cast<double>(same) / (static_cast<double>(a.width()) * a.height());
}

TEST_F(ViewToolTest, SnapshotOfABandAndOfAWholePageToTheClipboard) {
    const QString file = Corpus("ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    m_settings->SetValue("bSnapshotToFile", false, "prefersetting");
    ASSERT_TRUE(Open(file));
    EXPECT_FALSE(SnapShotIsCommandEnabled(m_app.get(), 10106 + 1));
    Use(kCmdSnapShot);
    auto* tool = Current<CQD_OFD_SnapShot_ToolHandler>();
    ASSERT_NE(tool, nullptr);
    bool tick = false;
    ModalDriver driver([&tick](QWidget* modal) {
        if (modal->objectName() != "CSnapShotMsgDlg") return;
        EXPECT_EQ(modal->windowTitle(), QString::fromUtf8("截图"));
        EXPECT_EQ(modal->size(), QSize(291, 133));
        EXPECT_EQ(modal->findChild<QLabel*>("label")->text(), QString::fromUtf8("已截图到剪切板"));
        auto* box = modal->findChild<QCheckBox*>("checkBox_NoShow");
        EXPECT_EQ(box->text(), QString::fromUtf8("不再提示"));
        box->setChecked(tick);
        auto* button = modal->findChild<QToolButton*>("toolButton");
        EXPECT_EQ(button->text(), QString::fromUtf8("确定"));
        button->click();
    });
    const QRect page = PageRect();
    const QPoint origin = page.topLeft() + QPoint(40, 40);

    // A still click captures nothing.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, origin);
    EXPECT_TRUE(tool->GetLastCapture().isNull());
    EXPECT_TRUE(driver.seen.isEmpty());

    // A band: its picture on the clipboard, the note shown.
    const QImage before = ActiveView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Drag(origin, origin + QPoint(300, 200));
    ASSERT_FALSE(tool->GetLastCapture().isNull());
    EXPECT_EQ(tool->GetLastCapture().size(), QSize(301, 201));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(301, 201));
    EXPECT_EQ(driver.seen, QStringList{"CSnapShotMsgDlg"});
    // The same pixels as the view shows there.
    EXPECT_GE(SameShare(tool->GetLastCapture(), before.copy(QRect(origin, QSize(301, 201)))), 0.99);

    // Ticked "不再提示": stored, and no note after the next capture.
    tick = true;
    Drag(origin, origin + QPoint(100, 100));
    EXPECT_EQ(driver.seen.size(), 2);
    EXPECT_FALSE(m_settings->Value("bShowSnapShotMsg", true, "prefersetting").toBool());
    Drag(origin, origin + QPoint(50, 60));
    EXPECT_EQ(driver.seen.size(), 2);
    EXPECT_EQ(tool->GetLastCapture().size(), QSize(51, 61));

    // A band dragged off the page ends at the page's edge.
    Drag(page.bottomRight() - QPoint(60, 60), page.bottomRight() + QPoint(80, 80));
    EXPECT_EQ(tool->GetLastCapture().size(), QSize(61, 61));

    // A double-click takes the whole 210 x 140 mm page at 100 %.
    QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, origin);
    EXPECT_NEAR(tool->GetLastCapture().width(), 793, 1);
    EXPECT_NEAR(tool->GetLastCapture().height(), 529, 1);
    // The press after it starts no band.
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, origin);
    EXPECT_FALSE(tool->HasCapture());
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, origin);

    // At 6400 % the page would be far larger than the cap allows.
    ActiveFrame()->SetZoom(0, 64.0f);
    QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    const QImage huge = tool->GetLastCapture();
    ASSERT_FALSE(huge.isNull());
    EXPECT_LE(qint64(huge.width()) * huge.height(), qint64(1) << 26);
    EXPECT_LE(huge.width(), 32767);
    EXPECT_LE(huge.height(), 32767);
    EXPECT_NEAR(double(huge.width()) / huge.height(), 210.0 / 140.0, 0.01);
}

TEST_F(ViewToolTest, SnapshotToAFileWritesTheFormatOfItsSuffix) {
    ASSERT_TRUE(Open(Fixture()));
    m_settings->SetValue("bSnapshotToFile", true, "prefersetting");
    Use(kCmdSnapShot);
    ASSERT_NE(Current<CQD_OFD_SnapShot_ToolHandler>(), nullptr);
    struct Case {
        const char* name;
        int filter;
        QByteArray magic;
    };
    const Case cases[] = {{"a.JPG", 1, QByteArray("\xFF\xD8", 2)}, {"b.png", 0, QByteArray("\x89PNG")},
                          {"c.bmp", 2, QByteArray("BM")}};
    const QPoint origin = PageRect().topLeft() + QPoint(20, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = m_dir.filePath(c.name);
        ModalDriver driver([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("选择保存位置"));
            EXPECT_EQ(dialog->nameFilters().size(), 3);
            dialog->selectNameFilter(dialog->nameFilters().at(c.filter));
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(target);
            QTest::keyClick(dialog->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
        });
        Drag(origin, origin + QPoint(120, 90));
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.read(c.magic.size()) == c.magic);
        EXPECT_EQ(QImage(target).size(), QSize(121, 91));
    }
    // Cancelled: nothing written.
    ModalDriver cancel([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    Drag(origin, origin + QPoint(50, 50));
    EXPECT_EQ(QDir(m_dir.path()).entryList({"*.png", "*.jpg", "*.JPG", "*.bmp"}, QDir::Files).size(), 3);
}

TEST_F(ViewToolTest, CommandsFollowTheDocumentAndItsPermissions) {
    IQD_App* app = m_app.get();
    for (int id : {kCmdSnapShot, kCmdDragView, kCmdMagnify}) {
        EXPECT_FALSE(SnapShotIsCommandEnabled(app, id));
        EXPECT_FALSE(SnapShotOnCommand(app, id));
    }
    ASSERT_TRUE(Open(Fixture()));
    for (int id : {kCmdSnapShot, kCmdDragView, kCmdMagnify}) EXPECT_TRUE(SnapShotIsCommandEnabled(app, id));
    EXPECT_TRUE(SnapShotOnCommand(app, 12345));
    Use(kCmdDragView);
    EXPECT_FALSE(SnapShotIsCommandChecked(app, kCmdSnapShot));
    Use(kCmdMagnify);
    EXPECT_EQ(ActiveFrame()->GetCurrentToolName(), "MagnifyHandler");
    // Print screen or export withdrawn: no snapshot.
    IQD_Base_Document* document = m_app->GetActiveDocument();
    document->RestrictPermissions(0x400);
    EXPECT_FALSE(SnapShotIsCommandEnabled(app, kCmdSnapShot));
    EXPECT_TRUE(SnapShotIsCommandEnabled(app, kCmdDragView));
    ASSERT_TRUE(Open(Fixture()));
    m_app->GetActiveDocument()->RestrictPermissions(0x10);
    EXPECT_FALSE(SnapShotIsCommandEnabled(app, kCmdSnapShot));
}

TEST_F(ViewToolTest, DragViewFitsTheAreaIntoTheWindowOnADimmedOverlay) {
    ASSERT_TRUE(Open(Fixture()));
    Use(kCmdDragView);
    auto* tool = Current<CQD_OFD_DragView_ToolHandler>();
    ASSERT_NE(tool, nullptr);
    QWidget* window = ActiveFrame()->GetWidget();
    const QPoint origin = PageRect().topLeft() + QPoint(30, 30);

    // One pixel: nothing.
    Drag(origin, origin + QPoint(1, 0));
    EXPECT_EQ(tool->GetOverlay(), nullptr);
    EXPECT_EQ(m_window->GetOverlayWidget(), nullptr);

    // Tall and narrow: the window's height.
    Drag(origin, origin + QPoint(40, 300));
    CQD_ShadowWidget* overlay = tool->GetOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(m_window->GetOverlayWidget(), overlay);
    EXPECT_EQ(overlay->parentWidget(), m_window.get());
    EXPECT_EQ(overlay->geometry(), m_window->rect());
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_NEAR(tool->GetImage().height(), window->height(), 1);
    EXPECT_LT(tool->GetImage().width(), window->width() - 48);
    // The overlay is dimmed around the picture, which sits in its middle.
    const QImage shown = overlay->grab().toImage();
    const QColor corner = shown.pixelColor(2, 2);
    EXPECT_LT(corner.lightness(), 130);
    // The overlay follows the main window's size.
    m_window->resize(1100, 800);
    EXPECT_EQ(overlay->geometry(), m_window->rect());
    // A click closes it.
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_VERIFY(tool->GetOverlay() == nullptr);
    EXPECT_EQ(m_window->GetOverlayWidget(), nullptr);

    // Wide: the window's width less 48 (the page moved with the resize).
    const QPoint moved = PageRect().topLeft() + QPoint(30, 30);
    Drag(moved, moved + QPoint(500, 30));
    ASSERT_NE(tool->GetOverlay(), nullptr);
    EXPECT_NEAR(tool->GetImage().width(), window->width() - 48, 1);
    QTest::mouseClick(tool->GetOverlay(), Qt::LeftButton);
    QTRY_VERIFY(tool->GetOverlay() == nullptr);
}

TEST_F(ViewToolTest, DragViewShowsARotatedPageUpright) {
    XK::test::TextPackageExtras extras;
    extras.rotate = 90;
    ASSERT_TRUE(Open(Fixture(extras)));
    Use(kCmdDragView);
    auto* tool = Current<CQD_OFD_DragView_ToolHandler>();
    // On screen the rotated A4 page is wider than high, once the scan of the
    // pages' areas (on a worker) has laid it out.
    QTRY_VERIFY(PageRect().width() > PageRect().height());
    const QRect page = PageRect();
    const QPoint origin = page.topLeft() + QPoint(20, 20);
    Drag(origin, origin + QPoint(400, 100));
    ASSERT_NE(tool->GetOverlay(), nullptr);
    // As the view shows it: four times wider than high.
    EXPECT_NEAR(double(tool->GetImage().width()) / tool->GetImage().height(), 401.0 / 101.0, 0.05);
    QTest::mouseClick(tool->GetOverlay(), Qt::LeftButton);
}

TEST_F(ViewToolTest, MagnifierGeometryFollowsThePointer) {
    struct Case {
        QPoint pointer;
        QRect glass, lens;
    };
    const Case cases[] = {
        {{300, 300}, QRect(QPoint(117, 117), QPoint(483, 483)), QRect(QPoint(137, 137), QPoint(406, 406))},
        {{0, 0}, QRect(QPoint(-183, -183), QPoint(183, 183)), QRect(QPoint(-163, -163), QPoint(106, 106))},
        {{500, 40}, QRect(QPoint(317, -143), QPoint(683, 223)), QRect(QPoint(337, -123), QPoint(606, 146))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CQD_OFD_Magnify_ToolHandler::GlassRect(c.pointer), c.glass);
        EXPECT_EQ(CQD_OFD_Magnify_ToolHandler::LensRect(c.pointer), c.lens);
        EXPECT_EQ(CQD_OFD_Magnify_ToolHandler::LensRect(c.pointer).size(), QSize(270, 270));
    }
}

TEST_F(ViewToolTest, MagnifierShowsThePageAtTwiceTheZoom) {
    // A 1-mm black square.
    XK::test::TextPackageExtras extras;
    extras.objects =
        "<ofd:PathObject ID=\"900\" Boundary=\"100 100 1 1\" Fill=\"true\" Stroke=\"false\"><ofd:FillColor Value=\"0 0 0\"/>"
        "<ofd:AbbreviatedData>M 0 0 L 1 0 L 1 1 L 0 1 C</ofd:AbbreviatedData></ofd:PathObject>";
    ASSERT_TRUE(Open(Fixture(extras)));
    Use(kCmdMagnify);
    auto* tool = Current<CQD_OFD_Magnify_ToolHandler>();
    ASSERT_NE(tool, nullptr);
    IQD_PageView* pageView = ActiveView()->GetPageView(0);
    const QPointF square = pageView->PagePointToDevice(100.5f, 100.5f);
    ActiveFrame()->GoToDestination(0);
    const QPoint at = square.toPoint();
    QTest::mouseMove(View(), at);
    ASSERT_FALSE(tool->GetLens().isNull());
    EXPECT_EQ(View()->cursor().shape(), Qt::BlankCursor);
    auto darkRun = [](const QImage& image, int y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100) ++run;
        return run;
    };
    // The lens centre is 28 pixels up and left of the pointer, so the point
    // under the pointer lies 56 lens pixels below and right of its middle.
    const QImage lens = tool->GetLens();
    const int lensRun = darkRun(lens, lens.height() / 2 + 56);
    // The view's own picture, with the tool's marks off.
    Provider()->SetCurrentTool("Hand");
    const QImage view = ActiveView()->grab().toImage();
    const int viewRun = darkRun(view.copy(0, at.y(), view.width(), 1), 0);
    ASSERT_GT(viewRun, 0);
    EXPECT_NEAR(lensRun, 2 * viewRun, 2);
}

TEST_F(ViewToolTest, MagnifierStaysOnThePageTakesClicksAndLetsTheWheelScroll) {
    ASSERT_TRUE(Open(Fixture()));
    Use(kCmdMagnify);
    auto* tool = Current<CQD_OFD_Magnify_ToolHandler>();
    const QRect page = PageRect();
    QTest::mouseMove(View(), QPoint(page.center().x(), page.top() + 100));
    // Beyond the right edge the glass stays at the edge.
    QTest::mouseMove(View(), QPoint(page.right() + 40, page.top() + 100));
    EXPECT_EQ(tool->GetPointer(), QPoint(page.right(), page.top() + 100));
    // Clicks are the tool's: no context menu opens.
    ModalDriver driver([](QWidget* modal) { modal->close(); });
    QTest::mouseClick(View(), Qt::RightButton, Qt::NoModifier, page.center());
    QCoreApplication::processEvents();  // a menu would be open by now, and seen
    EXPECT_TRUE(driver.seen.isEmpty());
    // The wheel scrolls.
    QScrollBar* bar = ActiveFrame()->findChild<QScrollBar*>();
    QScrollBar* vertical = nullptr;
    for (QScrollBar* candidate : ActiveFrame()->findChildren<QScrollBar*>())
        if (candidate->orientation() == Qt::Vertical) vertical = candidate;
    (void)bar;
    ASSERT_NE(vertical, nullptr);
    const int before = vertical->value();
    QWheelEvent wheel(QPointF(page.center()), View()->mapToGlobal(QPointF(page.center())), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View(), &wheel);
    EXPECT_GT(vertical->value(), before);
}

TEST_F(ViewToolTest, MagnifierLensTakesTheReadingColoursOnOfdPagesOnly) {
    m_settings->SetValue("bUseAppColor", false, "prefersetting");
    m_settings->SetValue("PageBgColor", 0xC0F0C0, "prefersetting");  // light green, red in the low byte
    ASSERT_TRUE(Open(Fixture()));
    Use(kCmdMagnify);
    auto* tool = Current<CQD_OFD_Magnify_ToolHandler>();
    const QRect page = PageRect();
    QTest::mouseMove(View(), page.topLeft() + QPoint(300, 350));
    ASSERT_FALSE(tool->GetLens().isNull());
    EXPECT_EQ(tool->GetLens().pixelColor(135, 135), QColor(0xC0, 0xF0, 0xC0));

    // A PDF page keeps its own colours; the tool is the PDF provider's.
    m_settings->SetValue("PageBgColor", 0xC0F0C0, "prefersetting");
    ASSERT_TRUE(Open(WriteFile("white.pdf", XK::test::SimplePdf({{300, 300}}))));
    EXPECT_FALSE(SnapShotIsCommandEnabled(m_app.get(), kCmdSnapShot));
    EXPECT_FALSE(SnapShotIsCommandEnabled(m_app.get(), kCmdDragView));
    ASSERT_TRUE(SnapShotIsCommandEnabled(m_app.get(), kCmdMagnify));
    ASSERT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_SnapShot", kCmdMagnify));
    IQD_PDF_Provider* pdf = m_app->GetProviderMgr()->GetPDFProvider();
    auto* pdfTool = dynamic_cast<CQD_OFD_Magnify_ToolHandler*>(pdf->GetCurrentToolHandler());
    ASSERT_NE(pdfTool, nullptr);
    EXPECT_NE(pdfTool, tool);
    // It asks the OFD provider, whose current tool is another.
    EXPECT_FALSE(SnapShotIsCommandChecked(m_app.get(), kCmdMagnify) && Provider()->GetCurrentToolName() != "MagnifyHandler");
    QWidget* view = m_window->GetActiveChildFrame()->GetDisplayView();
    ASSERT_NE(view, nullptr);
    IQD_PageView* pageView = m_app->GetActiveDocument()->GetPageView(0);
    const XK::CFX_RectF r = pageView->GetPageRect();
    QTest::mouseMove(view, QPoint(static_cast<int>(r.left + r.width / 2), static_cast<int>(r.top + r.height / 2)));
    ASSERT_FALSE(pdfTool->GetLens().isNull());
    EXPECT_EQ(pdfTool->GetLens().pixelColor(10, 135), QColor(Qt::white));
}

}  // namespace
