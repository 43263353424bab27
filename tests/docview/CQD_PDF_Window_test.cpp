// PDF documents in the reader's real main window on the offscreen platform:
// opening from the command line and the file dialog, what the display view
// shows against the page drawn by mutool, scrolling, zooming and paging
// through keys and the wheel, the hand tool, page coordinates on turned
// pages, the provider, and the window's life.
#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "app/AppDialogs.h"
#include "app/CQD_App.h"
#include "app/CQD_InstanceFactory.h"
#include "app/CQD_MainWindow.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_StatusBarMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/IUndoMgr.h"
#include "docview/CChildFrmScrollBar.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/CQD_ViewArea.h"
#include "docview/pdf/CQD_PDF_ChildFrame.h"
#include "docview/pdf/CQD_PDF_DisplayView.h"
#include "docview/pdf/CQD_PDF_Document.h"
#include "docview/pdf/CQD_PDF_PageView.h"
#include "docview/pdf/IQD_PDF_Provider.h"
#include "app/CQD_PanelMgr.h"
#include "app/IQD_SealTransition.h"
#include "app/ui/CQD_UIMgr.h"
#include "docview/pdf/CQD_PDF_HandToolHandler.h"
#include "docview/pdf/CQD_PDF_TextFind.h"
#include "ofd/package/CFileStream.h"
#include "tests/app/AppFakes.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/docview/ScriptedPasswords.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"
#include "tests/ofd/pdfext/PdfTools.h"

namespace {

namespace fs = std::filesystem;

QString CorpusPdf(const char* relative) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / "pdf" / relative;
    return fs::exists(path) ? QString::fromStdString(path.string()) : QString();
}

const char kTestPdf[] = "ofdrw/ofdrw-converter/src/test/resources/Test.pdf";
const char kMultiPdf[] = "pdfsign/testdoc/multi.pdf";

// The reader's main window at 1024 x 768 (the shared fixture) with a
// folder of the test's own, looking at its PDF windows.
class PdfWindowTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ReaderWindowTest::SetUp();
    }
    CQD_PDF_ChildFrame* ActiveFrame() { return dynamic_cast<CQD_PDF_ChildFrame*>(m_window->GetActiveChildFrame()); }
    CQD_PDF_DisplayView* ActiveView() {
        CQD_PDF_ChildFrame* frame = ActiveFrame();
        return frame ? frame->GetPDFDisplayView() : nullptr;
    }
    IQD_PDF_Provider* Provider() { return m_app->GetProviderMgr()->GetPDFProvider(); }
    IQD_StatusBarMgr* StatusBar() { return m_app->GetUIMgr()->GetStatusBarMgr(); }
    // Writes the bytes into the test's folder.
    QString Write(const QString& name, const std::string& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    // Opens the file in the continuous layout.
    CQD_PDF_DisplayView* OpenContinuous(const QString& file) {
        m_settings->SetValue("PageLayout", 1, "prefersetting");
        EXPECT_TRUE(m_window->OpenDocument(file)) << m_messages.join('\n').toStdString();
        return ActiveView();
    }

    QTemporaryDir m_dir;
};

using apptest::InkShare;

// Page pageIndex of the file drawn by mutool at 96 dpi; null without mutool.
QImage MutoolPage(const QString& file, int pageIndex, const QString& folder) {
    if (QStandardPaths::findExecutable("mutool").isEmpty()) return {};
    const QString out = folder + QStringLiteral("/mutool-%1.png").arg(pageIndex + 1);
    QProcess process;
    process.start("mutool", {"draw", "-q", "-r", "96", "-c", "rgb", "-o", out, file, QString::number(pageIndex + 1)});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return {};
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

void ExpectPageMatchesMutool(CQD_PDF_DisplayView* view, int pageIndex, const QImage& drawn) {
    if (drawn.isNull()) GTEST_SKIP() << "mutool not installed";
    apptest::ExpectPageMatches(view, pageIndex, drawn);
}

TEST_F(PdfWindowTest, OpensFromTheCommandLineAndTheDialogIntoWindowsThatShowThePages) {
    const QString first = CorpusPdf(kTestPdf);
    const QString second = CorpusPdf(kMultiPdf);
    if (first.isEmpty() || second.isEmpty()) GTEST_SKIP() << "no corpus";

    // What the program does with the files of its command line.
    ASSERT_TRUE(m_window->OpenDocument(first)) << m_messages.join('\n').toStdString();
    EXPECT_TRUE(m_messages.isEmpty());
    ASSERT_EQ(m_window->GetChildFrameCount(), 1);
    CQD_PDF_ChildFrame* frame = ActiveFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDocType(), 3);
    EXPECT_EQ(frame->GetCurrentToolName(), "Hand");
    EXPECT_EQ(frame->windowTitle(), "Test.pdf");
    CQD_PDF_DisplayView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetEngine(), nullptr);
    EXPECT_FLOAT_EQ(frame->GetZoom(), 1.0f);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 0);
    EXPECT_EQ(StatusBar()->GetCurrentPageIndex(), 0);
    ExpectPageMatchesMutool(view, 0, MutoolPage(first, 0, m_dir.path()));

    // Ctrl+O: the dialog offers the PDF filter; the file picked opens as a
    // second tab.
    m_settings->SetValue("RecentDir", QStringList{QFileInfo(second).absolutePath()}, "RecentUse");
    QStringList filters;
    QTimer::singleShot(0, [&filters] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("multi.pdf");
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(filters.join('\n').contains(QStringLiteral("PDF文档(*.pdf)"))) << filters.join(' ').toStdString();
    ASSERT_EQ(m_window->GetChildFrameCount(), 2);
    EXPECT_EQ(ActiveFrame()->windowTitle(), "multi.pdf");
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();

    // Back on the first window: End shows the last page as mutool draws it.
    m_window->ActivateChildFrame(frame);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End);
    const int last = frame->GetPageCount() - 1;
    EXPECT_EQ(frame->GetCurrentPageIndex(), last);
    ExpectPageMatchesMutool(view, last, MutoolPage(first, last, m_dir.path()));
}

}  // namespace

namespace {

using XK::test::BuildPdfText;
using XK::test::PdfStreamObject;
using XK::test::RewritePdf;
using XK::test::SimplePdf;
using XK::test::SignatureFieldsPdf;

TEST_F(PdfWindowTest, KeysTheWheelAndTheZoomStepsMoveThroughTheDocument) {
    std::vector<std::pair<float, float>> sizes(7, {612, 792});
    CQD_PDF_DisplayView* view = OpenContinuous(Write("seven.pdf", SimplePdf(sizes)));
    ASSERT_NE(view, nullptr);
    CQD_PDF_ChildFrame* frame = ActiveFrame();
    CQD_RenderEngine* engine = view->GetEngine();
    view->setFocus();

    // Zoom steps: up the table from 1.0, one step down; nothing at the ends.
    for (float expected : {1.25f, 1.5f, 2.0f, 4.0f}) {
        frame->ZoomStep(true);
        EXPECT_FLOAT_EQ(frame->GetZoom(), expected);
    }
    frame->SetZoom(4, 1.0f);
    frame->ZoomStep(false);
    EXPECT_FLOAT_EQ(frame->GetZoom(), 0.75f);
    frame->SetZoom(0, 64.0f);
    EXPECT_FALSE(view->ZoomStep(true));
    EXPECT_FLOAT_EQ(frame->GetZoom(), 64.0f);
    frame->SetZoom(0, 0.0833f);
    EXPECT_FALSE(view->ZoomStep(false));
    EXPECT_FLOAT_EQ(frame->GetZoom(), 0.0833f);
    // Back at 1.0 by a step: actual size.
    frame->SetZoom(0, 0.75f);
    frame->ZoomStep(true);
    EXPECT_EQ(frame->GetZoomMode(), 4);
    // The slider's scale.
    const std::pair<float, int> slider[] = {{1.0f, 100}, {2.0f, 110}, {8.0f, 130}, {32.0f, 160}, {64.0f, 200}};
    for (const auto& [zoom, value] : slider) EXPECT_EQ(CQD_DisplayViewBase::SliderValueForZoom(zoom), value) << zoom;

    // Keys: Down by zoom x height / 20, Home, Page Down and Up, End.
    const int y0 = engine->GetScrollPos().second;
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(engine->GetScrollPos().second - y0, view->height() / 20);
    EXPECT_EQ(view->GetViewArea()->GetVerticalBar()->value(), engine->GetScrollPos().second);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 0);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 1);
    EXPECT_EQ(StatusBar()->GetCurrentPageIndex(), 1);
    QTest::keyClick(view, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 1);
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 0);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 6);
    EXPECT_TRUE(frame->IsAtLastPage());
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 6);
    // Continuous facing: Page Down goes two pages on.
    frame->SetLayoutMode(3);
    QTest::keyClick(view, Qt::Key_Home);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 2);
    frame->SetLayoutMode(2);
    QTest::keyClick(view, Qt::Key_Home);

    // The wheel scrolls by its delta; with Ctrl it zooms keeping the page
    // point under the pointer.
    const QPoint at(view->width() / 2, view->height() / 3);
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    };
    const int before = engine->GetScrollPos().second;
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(engine->GetScrollPos().second - before, 120);
    const int page = view->PageAt(at);
    ASSERT_GE(page, 0);
    CQD_PDF_PageView* pageView = view->GetPageView(page);
    const QPointF pagePoint = pageView->DevicePointToPage(at.x(), at.y());
    wheel(120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(frame->GetZoom(), 1.25f);
    QPointF device = pageView->PagePointToDevice(static_cast<float>(pagePoint.x()), static_cast<float>(pagePoint.y()));
    EXPECT_NEAR(device.x(), at.x(), 1.0);
    EXPECT_NEAR(device.y(), at.y(), 1.0);
    wheel(-120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(frame->GetZoom(), 1.0f);
    device = pageView->PagePointToDevice(static_cast<float>(pagePoint.x()), static_cast<float>(pagePoint.y()));
    EXPECT_NEAR(device.y(), at.y(), 1.0);
}

TEST_F(PdfWindowTest, LayoutPreferencesAndFullScreen) {
    // A one-page document shows one page whatever the preference.
    m_settings->SetValue("PageLayout", 3, "prefersetting");
    ASSERT_TRUE(m_window->OpenDocument(Write("one.pdf", SimplePdf({{300, 400}}))));
    EXPECT_EQ(ActiveFrame()->GetLayoutMode(), 0);
    // "PageLayout" 4: facing with the first page alone.
    m_settings->SetValue("PageLayout", 4, "prefersetting");
    ASSERT_TRUE(m_window->OpenDocument(Write("three.pdf", SimplePdf({{300, 400}, {300, 400}, {300, 400}}))));
    CQD_PDF_ChildFrame* frame = ActiveFrame();
    EXPECT_EQ(frame->GetLayoutMode(), 1);
    EXPECT_TRUE(frame->GetCoverPageAlone());

    // Escape in full screen only leaves it; the tool stays.
    struct Named : IQD_ToolHandler {
        QString GetName() override { return QStringLiteral("Stamp"); }
    };
    Provider()->RegisterToolHandler(new Named);
    frame->SetCurrentTool("Stamp");
    m_app->EnterFullScreen();
    ASSERT_TRUE(m_app->IsFullScreen());
    QTest::keyClick(ActiveView(), Qt::Key_Escape);
    EXPECT_FALSE(m_app->IsFullScreen());
    EXPECT_EQ(frame->GetCurrentToolName(), "Stamp");
    // Out of full screen Escape brings the hand back.
    QTest::keyClick(ActiveView(), Qt::Key_Escape);
    EXPECT_EQ(frame->GetCurrentToolName(), "Hand");
}

// Records the PDF document events, with whether the status bar showed.
struct PdfEvents : IQD_PDF_DocEventHandler {
    QStringList events;
    std::function<bool()> statusBarShown;
    void OnDocumentOpened(IQD_Base_Document*) override {
        events.append(statusBarShown && statusBarShown() ? "opened, bar shown" : "opened");
    }
    void OnDocumentClosed(IQD_Base_Document* d) override { events.append("closed " + d->GetSourceFileName()); }
    void OnDocumentActivated(IQD_Base_Document*) override { events.append("activated"); }
    void OnDocumentDeactivated(IQD_Base_Document*) override { events.append("deactivated"); }
};

// A tool that records its activation (into a log that outlives the
// application, which deletes the tool).
struct ActivationTool : IQD_ToolHandler {
    ActivationTool(QString name, std::shared_ptr<QStringList> log) : name(std::move(name)), log(std::move(log)) {}
    ~ActivationTool() override { log->append(name + " deleted"); }
    QString GetName() override { return name; }
    void Activate() override { log->append(name + " on"); }
    void Deactivate() override { log->append(name + " off"); }
    QString name;
    std::shared_ptr<QStringList> log;
};

TEST_F(PdfWindowTest, ClosingTheWindowDropsItsDocumentsUndoSteps) {
    ASSERT_TRUE(m_window->OpenDocument(Write("one.pdf", SimplePdf({{300, 400}}))));
    IUndoMgr* undo = m_app->GetUndoMgr();
    ASSERT_NE(undo, nullptr);
    bool released = false;
    undo->Push(m_app->GetActiveDocument(), new apptest::ReleaseRecordingItem(&released));
    m_window->CloseChildFrame(ActiveFrame());
    QApplication::processEvents();
    EXPECT_TRUE(released);
}

TEST_F(PdfWindowTest, TheProviderKeepsToolsAndTellsHandlersOnce) {
    IQD_PDF_Provider* provider = Provider();
    ASSERT_NE(provider, nullptr);
    auto shared = std::make_shared<QStringList>();
    QStringList& log = *shared;
    provider->RegisterToolHandler(new ActivationTool("Pen", shared));
    provider->SetCurrentTool("Pen");
    // An unknown name: the old tool goes off, the name stays, no tool.
    provider->SetCurrentTool("Nothing");
    EXPECT_EQ(log, (QStringList{"Pen on", "Pen off"}));
    EXPECT_EQ(provider->GetCurrentToolName(), "Nothing");
    EXPECT_EQ(provider->GetCurrentToolHandler(), nullptr);
    EXPECT_EQ(provider->GetToolHandler(QString()), nullptr);
    // A tool filed under a taken name: the old one, current, goes off and
    // is deleted; the same tool filed again stays.
    provider->SetCurrentTool("Pen");
    auto* second = new ActivationTool("Pen", shared);
    log.clear();
    provider->RegisterToolHandler(second);
    provider->RegisterToolHandler(second);
    EXPECT_EQ(log, (QStringList{"Pen off", "Pen deleted"}));
    EXPECT_EQ(provider->GetToolHandler("Pen"), second);

    // A handler registered twice hears each event once; Opened comes
    // before the preferences (the status bar is hidden after it).
    const QString file = Write("two.pdf", SimplePdf({{300, 400}, {300, 400}}));
    PdfEvents events;
    provider->RegisterDocEventHandler(&events);
    provider->RegisterDocEventHandler(&events);
    m_settings->SetValue("HideStatusBar", true, "prefersetting");
    events.statusBarShown = [this] {
        IQD_ChildFrame* frame = m_window->GetActiveChildFrame();
        return frame && frame->GetStatusBarWidget() && !frame->GetStatusBarWidget()->isHidden();
    };
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_PDF_ChildFrame* frame = ActiveFrame();
    EXPECT_EQ(events.events.filter("opened"), QStringList{"opened, bar shown"});
    EXPECT_TRUE(frame->GetStatusBarWidget()->isHidden());
    EXPECT_EQ(frame->GetCurrentToolName(), "Hand");
    events.events.clear();
    m_window->CloseChildFrame(frame);
    QApplication::processEvents();
    EXPECT_EQ(events.events.filter("closed"), QStringList{"closed " + file});
}

TEST_F(PdfWindowTest, NavPanelSixOpensTheBookmarkPage) {
    apptest::EventLog panelLog;
    m_window->PanelMgr()->RegisterPanelProxyFactory(
        "BookmarkPanel", [&panelLog](IQD_App*) { return new apptest::FakePanelProxy("BookmarkPanel", &panelLog); });
    m_settings->SetValue("NavPanel", 6, "prefersetting");
    ASSERT_TRUE(m_window->OpenDocument(Write("a.pdf", SimplePdf({{300, 400}}))));
    CQD_Panel* panel = m_window->PanelMgr()->FindPanel(ActiveFrame());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->CurrentKey(), "BookmarkPanel");
    EXPECT_TRUE(panel->IsExpanded());
    // 3 is no PDF page: nothing opens.
    m_settings->SetValue("NavPanel", 3, "prefersetting");
    ASSERT_TRUE(m_window->OpenDocument(Write("b.pdf", SimplePdf({{300, 400}}))));
    CQD_Panel* other = m_window->PanelMgr()->FindPanel(ActiveFrame());
    EXPECT_TRUE(!other || !other->IsExpanded());
    m_window->CloseAllChildFrames();  // the proxies write to the log as they go
}

TEST_F(PdfWindowTest, TheTwentySixthWindowIsRefusedAndLeavesNoHistory) {
    m_settings->SetValue("RecordHistory", true, "prefersetting");
    const std::string bytes = SimplePdf({{300, 400}});
    QStringList files;
    for (int i = 0; i < 26; ++i) files.append(Write(QStringLiteral("c%1.pdf").arg(i), bytes));
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(m_window->OpenDocument(files[i])) << i;
    EXPECT_FALSE(m_window->OpenDocument(files[25]));
    EXPECT_EQ(m_window->GetChildFrameCount(), 25);
    ReadingHistoryRecord record;
    EXPECT_FALSE(m_app->LoadReadingHistory(files[25], record));
    // Bytes in memory are titled by their name, or "无标题.pdf".
    m_window->CloseAllChildFrames();
    ASSERT_TRUE(m_app->OpenDocumentFromBuffer(bytes.data(), static_cast<qint64>(bytes.size()), "x.pdf"));
    EXPECT_EQ(ActiveFrame()->windowTitle(), "x.pdf");
    EXPECT_TRUE(ActiveFrame()->GetPDFDocument()->IsUntitled());
}

TEST_F(PdfWindowTest, TheReadingPositionComesBack) {
    m_settings->SetValue("RecordHistory", true, "prefersetting");
    m_settings->SetValue("PageLayout", 1, "prefersetting");
    const QString file = Write("five.pdf", SimplePdf(std::vector<std::pair<float, float>>(5, {300, 400})));
    ASSERT_TRUE(m_window->OpenDocument(file));
    ActiveFrame()->GoToDestination(3);
    ActiveFrame()->SetZoom(0, 1.25f);
    m_window->CloseChildFrame(ActiveFrame());
    QApplication::processEvents();
    ASSERT_TRUE(m_window->OpenDocument(file));
    EXPECT_EQ(ActiveFrame()->GetCurrentPageIndex(), 3);
    EXPECT_FLOAT_EQ(ActiveFrame()->GetZoom(), 1.25f);
}

}  // namespace

namespace {

// A seal service that records the signature menus asked for.
struct RecordingSeal : IQD_SealTransition {
    QStringList calls;
    bool ShowSignatureContextMenu(IQD_PageView*, const QPoint&, void* field) override {
        const auto* annot = static_cast<const XK::PdfAnnotInfo*>(field);
        calls.append(annot ? QStringLiteral("menu %1").arg(annot->index) : QStringLiteral("menu null"));
        return true;
    }
};

TEST_F(PdfWindowTest, TheHandDragsClearsSelectionsAndAnswersSignatureFields) {
    std::vector<std::pair<float, float>> sizes(4, {612, 792});
    CQD_PDF_DisplayView* view = OpenContinuous(Write("four.pdf", SimplePdf(sizes)));
    ASSERT_NE(view, nullptr);
    CQD_RenderEngine* engine = view->GetEngine();
    EXPECT_EQ(ActiveFrame()->GetCurrentToolName(), "Hand");

    // A drag scrolls by the pointer's offset.
    const QPoint at(view->width() / 2, view->height() / 2);
    const int y0 = engine->GetScrollPos().second;
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QTest::mouseMove(view, at - QPoint(0, 30));
    QTest::mouseMove(view, at - QPoint(0, 70));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at - QPoint(0, 70));
    EXPECT_EQ(engine->GetScrollPos().second - y0, 70);

    // A click at one pixel clears the selections, and so does a press,
    // a move and a release back at the press.
    CQD_PDF_PageView* pageView = view->GetPageView(view->PageAt(at));
    ASSERT_NE(pageView, nullptr);
    auto selected = [pageView] {
        std::vector<XK::CFX_RectF> rects;
        pageView->GetTextSelectionRects(rects);
        return rects.size();
    };
    pageView->SetTextSelection({XK::CFX_RectF{100, 100, 200, 30}});
    ASSERT_EQ(selected(), 1u);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    EXPECT_EQ(selected(), 0u);
    pageView->SetTextSelection({XK::CFX_RectF{100, 100, 200, 30}});
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QTest::mouseMove(view, at + QPoint(0, 20));
    QTest::mouseMove(view, at);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    EXPECT_EQ(selected(), 0u);

    // Signature fields: the signed one shows the pointing hand, the empty
    // one the open hand; a right click inside a field asks for its menu,
    // outside the tool leaves the click to the view's menu.
    RecordingSeal seal;
    m_app->SetSealTransition(&seal);
    QStringList menus;
    RecordMenus(menus);
    m_settings->SetValue("PageLayout", 0, "prefersetting");
    ASSERT_TRUE(m_window->OpenDocument(Write("fields.pdf", SignatureFieldsPdf())));
    view = ActiveView();
    pageView = view->GetPageView(0);
    const QPoint signedAt = pageView->PagePointToDevice(70, 45).toPoint();
    const QPoint emptyAt = pageView->PagePointToDevice(200, 45).toPoint();
    const QPoint nowhere = pageView->PagePointToDevice(150, 200).toPoint();
    ASSERT_NE(CQD_PDF_HandToolHandler::SignatureFieldAt(pageView, signedAt), nullptr);
    EXPECT_TRUE(CQD_PDF_HandToolHandler::SignatureFieldAt(pageView, signedAt)->hasValue);
    ASSERT_NE(CQD_PDF_HandToolHandler::SignatureFieldAt(pageView, emptyAt), nullptr);
    EXPECT_FALSE(CQD_PDF_HandToolHandler::SignatureFieldAt(pageView, emptyAt)->hasValue);
    EXPECT_EQ(CQD_PDF_HandToolHandler::SignatureFieldAt(pageView, nowhere), nullptr);
    QTest::mouseMove(view, signedAt);
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(view, emptyAt);
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseClick(view, Qt::RightButton, {}, emptyAt);
    QTest::mouseClick(view, Qt::RightButton, {}, signedAt);
    EXPECT_EQ(seal.calls, (QStringList{"menu 1", "menu 0"}));
    EXPECT_TRUE(menus.isEmpty());
    IQD_ToolHandler* hand = Provider()->GetToolHandler("Hand");
    EXPECT_FALSE(hand->OnRButtonUp(pageView, nowhere));
    QTest::mouseClick(view, Qt::RightButton, {}, nowhere);
    EXPECT_EQ(menus, QStringList{"menu"});

    // The corpus' signed field.
    const QString multi = CorpusPdf(kMultiPdf);
    if (!multi.isEmpty()) {
        ASSERT_TRUE(m_window->OpenDocument(multi));
        view = ActiveView();
        pageView = view->GetPageView(0);
        ActiveFrame()->GoToDestination(0);
        view->ScrollToPagePointNow(0, 320, 290);
        const QPoint field = pageView->PagePointToDevice(436, 272).toPoint();
        const XK::PdfAnnotInfo* hit = CQD_PDF_HandToolHandler::SignatureFieldAt(pageView, field);
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit->hasValue);
        QTest::mouseMove(view, field);
        EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    }
    m_app->SetSealTransition(nullptr);
}

// ---- page coordinates ------------------------------------------------------------------------

// Four 300 x 200 pt pages under a cropped box whose corners are (-100, -80)
// and (200, 120), with /Rotate 0, 90 (inherited from /Pages), 180
// (inherited from a nested /Pages) and 270; each holds a widget at
// (0, 0)-(40, 20) whose appearance fills its box in red.
std::string TurnedPagesPdf() {
    const std::string appearance =
        PdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 40 20]", "1 0 0 rg 0 0 40 20 re f");
    auto page = [](int parent, const char* rotate, int widget) {
        return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R " + rotate + " /Annots [" +
               std::to_string(widget) + " 0 R] >>";
    };
    auto widget = [](int field) {
        return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (f" + std::to_string(field) +
               ") /F 4 /Rect [0 0 40 20] /AP << /N 12 0 R >> >>";
    };
    return RewritePdf(BuildPdfText({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Rotate 90 /MediaBox [-150 -100 250 200] /CropBox [-100 -80 200 120] "
        "/Kids [3 0 R 4 0 R 5 0 R] /Count 4 >>",
        page(2, "/Rotate 0", 8),
        page(2, "", 9),
        "<< /Type /Pages /Parent 2 0 R /Rotate 180 /Kids [6 0 R 7 0 R] /Count 2 >>",
        page(5, "", 10),
        page(5, "/Rotate 270", 11),
        widget(0),
        widget(1),
        widget(2),
        widget(3),
        appearance,
    }));
}

bool IsRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; }

TEST_F(PdfWindowTest, PageCoordinatesOnTurnedPagesAtEveryViewRotation) {
    m_settings->SetValue("PageLayout", 0, "prefersetting");
    ASSERT_TRUE(m_window->OpenDocument(Write("turned.pdf", TurnedPagesPdf())));
    CQD_PDF_ChildFrame* frame = ActiveFrame();
    CQD_PDF_DisplayView* view = ActiveView();
    ASSERT_EQ(frame->GetPageCount(), 4);
    // The corners shown at the top left, by quarter turns of page and view.
    const QPointF corners[4] = {{-100, 120}, {-100, -80}, {200, -80}, {200, 120}};
    for (int rotation : {0, 90}) {
        for (int p = 0; p < 4; ++p) {
            SCOPED_TRACE("page " + std::to_string(p) + " at " + std::to_string(rotation));
            frame->SetZoom(0, 1.0f);
            frame->GoToDestination(p);
            CQD_PDF_PageView* pageView = view->GetPageView(p);
            // Conversions round-trip.
            for (const QPointF point : {QPointF(-100, -80), QPointF(17.5, 33.25), QPointF(200, 120)}) {
                const QPointF device = pageView->PagePointToDevice(static_cast<float>(point.x()),
                                                                  static_cast<float>(point.y()));
                const QPointF back = pageView->DevicePointToPage(qRound(device.x()), qRound(device.y()));
                EXPECT_NEAR(back.x(), point.x(), 1.0);
                EXPECT_NEAR(back.y(), point.y(), 1.0);
            }
            // The field's Rect covers its drawn appearance.
            const QRect field = pageView->PageRectToDevice(XK::CFX_RectF{0, 0, 40, 20});
            const QImage shown = view->grab().toImage();
            QRect red;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (IsRed(shown.pixel(x, y))) red = red.united(QRect(x, y, 1, 1));
            ASSERT_FALSE(red.isEmpty());
            EXPECT_TRUE(field.adjusted(-1, -1, 1, 1).contains(red)) << "red " << red.x() << "," << red.y() << " "
                                                                   << red.width() << "x" << red.height();
            EXPECT_GT(red.width() * red.height(), field.width() * field.height() * 8 / 10);
            // Going to the page shows its own top-left corner there.
            frame->SetZoom(0, 4.0f);
            frame->GoToDestination(p);
            const QPointF corner = corners[(p + rotation / 90) % 4];
            QPoint topLeft = view->TopLeftPagePoint(p);
            EXPECT_NEAR(topLeft.x(), corner.x(), 1.0);
            EXPECT_NEAR(topLeft.y(), corner.y(), 1.0);
            // A page point scrolled to comes back as the top-left point.
            view->ScrollByDrag(QPoint(0, 0), QPoint(150, 120), true);
            const QPoint point = view->TopLeftPagePoint(p);
            frame->GoToDestination(p);
            view->ScrollToPagePointNow(p, static_cast<float>(point.x()), static_cast<float>(point.y()));
            topLeft = view->TopLeftPagePoint(p);
            EXPECT_NEAR(topLeft.x(), point.x(), 1.0);
            EXPECT_NEAR(topLeft.y(), point.y(), 1.0);
        }
        frame->Rotate(true);
    }
}

// ---- text, find and the page's life ---------------------------------------------------------------

TEST_F(PdfWindowTest, PageViewsGiveTextSelectionsAndFinds) {
    // Two lines of 12-pt Helvetica 40 pt apart.
    const std::string pdf = RewritePdf(BuildPdfText({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        PdfStreamObject("", "BT /F1 12 Tf 20 250 Td 40 TL (The quick brown fox) Tj T* (jumps over the lazy dog) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    }));
    CQD_PDF_DisplayView* view = OpenContinuous(Write("text.pdf", pdf));
    CQD_PDF_PageView* pageView = view->GetPageView(0);
    const XK::PdfTextPage* text = pageView->GetTextPage();
    ASSERT_NE(text, nullptr);
    std::u32string plain;
    for (const XK::PdfTextChar& ch : text->GetChars()) plain.push_back(ch.code);
    const int count = pageView->GetCharCount();
    ASSERT_GT(count, 30);
    auto expected = [&](int first, int last) {
        QString out;
        for (int i = first; i <= std::min(last, count - 1); ++i)
            if (!text->GetChars()[static_cast<size_t>(i)].generated) out += QString::fromUcs4(&plain[static_cast<size_t>(i)], 1);
        return out;
    };
    EXPECT_EQ(pageView->GetText(10, 3), expected(10, 16));
    EXPECT_EQ(pageView->GetText(10, 10), expected(10, 27));
    EXPECT_EQ(pageView->GetText(count - 3, 10), expected(count - 3, count - 1));

    // Two words on two lines: their text joined without a separator.
    auto wordBox = [&](const QString& word) {
        const QString all = QString::fromUcs4(plain.data(), static_cast<qsizetype>(plain.size()));
        const int at = all.indexOf(word);
        XK::CFX_RectF box = text->GetChars()[static_cast<size_t>(at)].box;
        for (int i = at + 1; i < at + word.size(); ++i) {
            const XK::CFX_RectF& b = text->GetChars()[static_cast<size_t>(i)].box;
            const float right = std::max(box.right(), b.right()), bottom = std::max(box.bottom(), b.bottom());
            box.left = std::min(box.left, b.left);
            box.top = std::min(box.top, b.top);
            box.width = right - box.left;
            box.height = bottom - box.top;
        }
        return box;
    };
    pageView->SetTextSelection({wordBox("quick"), wordBox("lazy")});
    // (A piece may take the space its rounded rectangle reaches.)
    EXPECT_EQ(pageView->GetSelectedText().remove(QLatin1Char('\n')).remove(QLatin1Char(' ')), "quicklazy");
    // The highlight shows over the words.
    const QRect quick = pageView->PageRectToDevice(wordBox("quick"));
    const QImage shown = view->grab().toImage();
    EXPECT_EQ(shown.pixelColor(quick.center()).alpha(), 255);
    EXPECT_LT(shown.pixelColor(quick.left() + 1, quick.center().y()).red(), 250);
    std::vector<XK::CFX_RectF> boxes;
    pageView->GetObjectRects(boxes);
    EXPECT_FALSE(boxes.empty());

    // The corpus page: the finder of its page view.
    const QString file = CorpusPdf(kTestPdf);
    if (file.isEmpty()) return;
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_PDF_TextFind* find = ActiveView()->GetPageView(4)->GetTextPageFind();
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(find->FindFirst(QStringLiteral("神甫"), 0, 0));
    int matches = 0;
    while (find->FindNext()) ++matches;
    EXPECT_EQ(matches, 29);
}

// What a page shows and yields: ink share, the text of its first 40
// characters and the matches of a word.
struct PageState {
    double ink = 0.0;
    QString text;
    int matches = 0;
};

PageState StateOf(CQD_PDF_DisplayView* view, int pageIndex, const QString& word) {
    PageState state;
    const QImage shown = view->grab().toImage();
    const RenderRect r = view->GetEngine()->GetPageViewRect(pageIndex);
    state.ink = InkShare(shown, QRect(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.width),
                                      static_cast<int>(r.height)));
    CQD_PDF_PageView* page = view->GetPageView(pageIndex);
    state.text = page->GetText(0, 40);
    if (CQD_PDF_TextFind* find = page->GetTextPageFind(); find && find->FindFirst(word, 0, 0)) {
        while (find->FindNext()) ++state.matches;
    }
    return state;
}

TEST_F(PdfWindowTest, ParsingAgainLeavesRenderingTextAndFindCorrect) {
    const std::string bytes = SimplePdf({{400, 300}, {400, 300}}, {"The quick brown fox", "jumps over the fox"});
    const QString file = Write("again.pdf", bytes);
    CQD_PDF_DisplayView* view = OpenContinuous(file);
    CQD_PDF_Document* document = ActiveFrame()->GetPDFDocument();
    const PageState before = StateOf(view, 0, "fox");
    ASSERT_GT(before.ink, 0.0);
    ASSERT_EQ(before.matches, 2);
    ASSERT_NE(view->GetPageView(0)->GetAnnotList(), nullptr);

    // From a copy of a stream, from the file again, the annotation list
    // made again: display lists, text pages and finds were alive each time.
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(bytes.data(), bytes.size());
    ASSERT_TRUE(document->Reload(stream.Get()));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const PageState after = StateOf(view, 0, "fox");
        EXPECT_NEAR(after.ink, before.ink, 0.001);
        EXPECT_EQ(after.text, before.text);
        EXPECT_EQ(after.matches, 2);
        if (round == 0) {
            ASSERT_TRUE(document->Reopen(file, false));
        }
        if (round == 1) {
            ASSERT_NE(view->GetPageView(0)->ReloadAnnotList(), nullptr);
        }
    }
    EXPECT_EQ(document->GetPageCount(), 2);
}

TEST_F(PdfWindowTest, ALongDocumentIsSizedInTheBackgroundAndClosesWhileSizing) {
    std::vector<std::pair<float, float>> sizes(500, {300, 400});
    sizes[0] = {612, 792};
    const QString file = Write("long.pdf", SimplePdf(sizes));
    // Closed at once, while the sizing thread runs: the window waits for it.
    ASSERT_TRUE(m_window->OpenDocument(file));
    m_window->CloseChildFrame(ActiveFrame());
    QApplication::processEvents();
    EXPECT_EQ(m_window->GetChildFrameCount(), 0);

    // Left open: once every size is known the pages lay out at their own.
    CQD_PDF_DisplayView* view = OpenContinuous(file);
    ASSERT_NE(view, nullptr);
    // Laid out at page 1's size (1056 px high) at first, page 451 starts
    // below 420,000 px; at the pages' own 533 px, above 250,000 px.
    auto laidOut = [view] {
        return view->AreAllSizesKnown() && view->GetEngine()->GetPageLayoutRect(450).top < 315000.0f;
    };
    for (int i = 0; i < 500 && !laidOut(); ++i) QTest::qWait(10);
    EXPECT_TRUE(laidOut());
    EXPECT_EQ(static_cast<int>(view->GetEngine()->GetPageViewRect(450).width), 400);
    EXPECT_EQ(static_cast<int>(view->GetEngine()->GetPageViewRect(0).width), 816);
    EXPECT_EQ(view->GetEngine()->GetCurrentPage(), 0);
}

// At 100 % the shown page has the pixels mutool draws it with at the
// view's resolution (A4 of 595.32 x 841.92 pt: 794 x 1123 at 96 dpi, where
// cutting the fraction gave 793 x 1122), and the page ends where it does.
TEST_F(PdfWindowTest, ThePageHasMutoolsPixelSize) {
    const std::string pdf = SimplePdf({{595.32f, 841.92f}});
    CQD_PDF_DisplayView* view = OpenContinuous(Write("a4.pdf", pdf));
    ASSERT_NE(view, nullptr);
    ActiveFrame()->SetZoom(0, 1.0f);
    QApplication::processEvents();
    const int dpi = static_cast<int>(view->GetEngine()->GetDpi());
    const XK::test::RgbImage drawn = XK::test::MutoolDraw(pdf, 1, dpi);
    if (drawn.width == 0) GTEST_SKIP() << "mutool did not draw";
    const RenderRect r = view->GetEngine()->GetPageViewRect(0);
    EXPECT_EQ(static_cast<int>(r.width), drawn.width);
    EXPECT_EQ(static_cast<int>(r.height), drawn.height);
    if (dpi == 96) {
        EXPECT_EQ(drawn.width, 794);
    }

    // The page's last column is page white, the next one the view's
    // background.
    const QImage shown = view->grab().toImage();
    const int row = std::max(0, static_cast<int>(r.top)) + 40;
    int first = -1, last = -1;
    for (int x = 0; x < shown.width(); ++x) {
        if (shown.pixelColor(x, row) != QColor(Qt::white)) continue;
        if (first < 0) first = x;
        last = x;
    }
    EXPECT_EQ(last - first + 1, drawn.width) << first << " " << last << " " << r.left;
}

TEST_F(PdfWindowTest, EncryptedPdfsAskThroughThePromptService) {
    const std::string locked = RewritePdf(SimplePdf({{300, 400}}), XK::test::PdfCipher::kAes128, "secret");
    ASSERT_FALSE(locked.empty());
    const QString file = Write("locked.pdf", locked);
    // Without a prompt service the open fails, and the main window says so.
    IQD_EncryptMgr* service = m_app->GetEncryptService();
    m_app->SetEncryptService(nullptr);
    EXPECT_FALSE(m_window->OpenDocument(file));
    EXPECT_FALSE(m_messages.isEmpty());
    EXPECT_EQ(m_window->GetChildFrameCount(), 0);

    apptest::ScriptedPasswords passwords;
    passwords.answers = {"wrong", "secret"};
    m_app->SetEncryptService(&passwords);
    ASSERT_TRUE(m_window->OpenDocument(file));
    EXPECT_EQ(passwords.prompts, 2);
    EXPECT_EQ(ActiveFrame()->GetPageCount(), 1);
    m_window->CloseAllChildFrames();
    m_app->SetEncryptService(service);
}

}  // namespace

namespace {

// Every PDF of the corpus opens in a window, shows ink on each page paged
// to, and yields text; the window count grows by one each.
TEST_F(PdfWindowTest, EveryCorpusPdfOpensRendersAndYieldsText) {
    const fs::path root = fs::path(KR_CORPUS_DIR) / "pdf";
    if (!fs::exists(root)) GTEST_SKIP() << "no corpus";
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 5u);
    m_settings->SetValue("PageLayout", 0, "prefersetting");
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(m_window->OpenDocument(QString::fromStdString(file.string())))
            << m_messages.join('\n').toStdString();
        CQD_PDF_ChildFrame* frame = ActiveFrame();
        CQD_PDF_DisplayView* view = ActiveView();
        ASSERT_NE(view, nullptr);
        view->setFocus();
        for (int page = 0; page < frame->GetPageCount(); ++page) {
            if (page > 0) QTest::keyClick(view, Qt::Key_PageDown);
            ASSERT_EQ(frame->GetCurrentPageIndex(), page);
            const RenderRect r = view->GetEngine()->GetPageViewRect(page);
            const QRect shown(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.width),
                              static_cast<int>(r.height));
            EXPECT_GT(InkShare(view->grab().toImage(), shown), 0.0) << "page " << page;
        }
        EXPECT_TRUE(frame->IsAtLastPage());
        EXPECT_GT(view->GetPageView(0)->GetCharCount(), 0);
        EXPECT_FALSE(view->GetPageView(0)->GetText(0, 20).trimmed().isEmpty());
        if (file.filename() == "testfile16.pdf") {
            EXPECT_EQ(frame->GetPageCount(), 14);
        }
    }
    EXPECT_EQ(m_window->GetChildFrameCount(), static_cast<int>(files.size()));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

}  // namespace
