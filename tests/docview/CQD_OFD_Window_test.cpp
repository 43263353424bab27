// OFD documents in the reader's real main window on the offscreen platform:
// the window build, what the display view shows against the exported page,
// and scrolling and zooming through keys and the wheel.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "app/AppDialogs.h"
#include "app/CQD_App.h"
#include "app/CQD_InstanceFactory.h"
#include "app/CQD_MainWindow.h"
#include "app/IQD_StatusBarMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/IUndoMgr.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/CChildFrmScrollBar.h"
#include "docview/CQD_ViewArea.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CPage.h"
#include "ofd/document/CDocument.h"
#include "tests/app/AppFakes.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/support/Samples.h"

namespace {

namespace fs = std::filesystem;

// An empty string tells the caller that the file is not there, and the tests then skip instead of
// failing.
QString CorpusFile(const char* name) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources" / name;
    return fs::exists(path) ? QString::fromStdString(path.string()) : QString();
}

// The reader's main window at 1024 x 768 (the shared fixture) with a
// folder of the test's own.
class OfdWindowTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        // A fatal failure here keeps gtest from running the test body, so no test works with an
        // invalid folder.
        ASSERT_TRUE(m_dir.isValid());
        ReaderWindowTest::SetUp();
    }
    IQD_StatusBarMgr* StatusBar() { return m_app->GetUIMgr()->GetStatusBarMgr(); }
    // Opens a corpus file in the continuous layout; false without the
    // corpus (a failed open is a failure of the test).
    bool OpenContinuous(const char* name) {
        const QString file = CorpusFile(name);
        if (file.isEmpty()) return false;
        // Written before the open, so that the new window starts in this layout.
        m_settings->SetValue("PageLayout", 1, "prefersetting");
        // Does not end the function: true means that the file exists, not that it opened. Callers
        // therefore check ActiveView themselves.
        EXPECT_TRUE(m_window->OpenDocument(file)) << m_messages.join('\n').toStdString();
        return true;
    }
    // Opens a generated sample in the continuous layout.
    bool OpenSample(const char* fileName) {
        m_settings->SetValue("PageLayout", 1, "prefersetting");
        const bool opened = m_window->OpenDocument(Sample(fileName));
        EXPECT_TRUE(opened) << m_messages.join('\n').toStdString();
        return opened;
    }
    static QString Sample(const char* fileName) { return QString::fromStdString(krtest::SampleFile(fileName)); }

    // gtest makes a new fixture for each test, so file names in this folder cannot clash between
    // tests; QTemporaryDir removes it afterwards.
    QTemporaryDir m_dir;
};

using apptest::InkShare;

using apptest::ExportedPage;

void ExpectPageMatchesExport(CQD_OFD_DisplayView* view, int pageIndex, const QImage& exported) {
    apptest::ExpectPageMatches(view, pageIndex, exported);
}

TEST_F(OfdWindowTest, OpensFromTheCommandLineAndTheDialogIntoWindowsThatShowThePages) {
    const QString first = CorpusFile("999.ofd");
    const QString second = CorpusFile("zsbk.ofd");
    const QString third = CorpusFile("ano.ofd");
    if (first.isEmpty() || second.isEmpty() || third.isEmpty()) GTEST_SKIP() << "no corpus";

    ASSERT_TRUE(m_window->OpenDocument(first)) << m_messages.join('\n').toStdString();
    EXPECT_TRUE(m_messages.isEmpty());
    ASSERT_EQ(m_window->GetChildFrameCount(), 1);
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetCurrentToolName(), "Hand");
    EXPECT_EQ(frame->windowTitle(), "999.ofd");
    CQD_OFD_DisplayView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetEngine(), nullptr);
    EXPECT_FLOAT_EQ(frame->GetZoom(), 1.0f);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 0);
    EXPECT_EQ(StatusBar()->GetCurrentPageIndex(), 0);

    // The exports of the first and the last page go to different folders, so that neither can be
    // taken for the other.
    const QImage page1 = ExportedPage(first, 0, m_dir.filePath("one"));
    ExpectPageMatchesExport(view, 0, page1);
    // The seal shows in red inside its stamp's boundary.
    XK::CPage* sdkPage = frame->GetOFDDocument()->GetSdkDocument()->GetPage(0);
    ASSERT_NE(sdkPage, nullptr);
    ASSERT_NE(sdkPage->StampsBegin(), sdkPage->StampsEnd());
    const XK::OfdBox& box = (*sdkPage->StampsBegin())->GetBoundary();
    QPointF topLeft, bottomRight;
    // The boundary is in the page's millimetres; both corners are mapped to view pixels at the
    // current zoom and scroll position.
    ASSERT_TRUE(view->PagePointToDevice(0, QPointF(box.x, box.y), topLeft));
    ASSERT_TRUE(view->PagePointToDevice(0, QPointF(box.x + box.width, box.y + box.height), bottomRight));
    const QImage shown = view->grab().toImage();
    // Cut to the picture, so that pixelColor is never asked for a point outside it when part of
    // the stamp is scrolled away.
    const QRect stamp = QRectF(topLeft, bottomRight).toRect().intersected(shown.rect());
    ASSERT_FALSE(stamp.isEmpty());
    int red = 0;
    for (int y = stamp.top(); y <= stamp.bottom(); ++y) {
        for (int x = stamp.left(); x <= stamp.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 110 && c.blue() < 110) ++red;
        }
    }
    // At least one pixel in fifty has to be red. A seal is mostly gaps between its strokes, so a
    // low share is enough to tell it from missing.
    EXPECT_GT(red, stamp.width() * stamp.height() / 50) << "red pixels " << red;

    // Ctrl+O, two files picked in the dialog, Enter: two more tabs.
    m_settings->SetValue("RecentDir", QStringList{QFileInfo(second).absolutePath()}, "RecentUse");
    // Queued before the key press, since the modal dialog keeps that call from returning until it
    // is closed. The timer fires inside the dialog's own event loop and works it from there.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // Quoted names side by side are how the dialog's name field takes several files.
        name->setText("\"zsbk.ofd\" \"ano.ofd\"");
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(m_window->GetChildFrameCount(), 3);
    QStringList recent;
    for (const QString& path : m_settings->StringList("RecentFileList", "RecentUse")) {
        // Canonical paths on both sides, so that links or a different spelling of the folder do
        // not matter. The order of the list is not checked.
        recent.append(QFileInfo(path).canonicalFilePath());
    }
    for (const QString& path : {first, second, third}) {
        EXPECT_TRUE(recent.contains(QFileInfo(path).canonicalFilePath())) << recent.join(' ').toStdString();
    }
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();

    // Back on the first window: End shows the last page as exported.
    m_window->ActivateChildFrame(frame);
    // Key events below go to the view itself; the focus is set as a user's click would leave it.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End);
    const int last = frame->GetPageCount() - 1;
    EXPECT_EQ(frame->GetCurrentPageIndex(), last);
    EXPECT_EQ(StatusBar()->GetCurrentPageIndex(), last);
    ExpectPageMatchesExport(view, last, ExportedPage(first, last, m_dir.filePath("last")));
}

TEST_F(OfdWindowTest, KeysAndTheWheelScrollAndZoom) {
    const QString file = Sample("pages.ofd");
    m_settings->SetValue("PageLayout", 1, "prefersetting");  // continuous
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    CQD_OFD_DisplayView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    CQD_RenderEngine* engine = view->GetEngine();
    ASSERT_GE(frame->GetPageCount(), 2);
    view->setFocus();

    // Down scrolls by zoom x height / 20.
    const int y0 = engine->GetScrollPos().second;
    QTest::keyClick(view, Qt::Key_Down);
    // The division is one of whole numbers: a view 650 px high scrolls by 32, not 32.5.
    EXPECT_EQ(engine->GetScrollPos().second - y0, static_cast<int>(1.0f * (view->height() / 20)));
    // The vertical bar follows.
    EXPECT_EQ(view->GetViewArea()->GetVerticalBar()->value(), engine->GetScrollPos().second);

    // Home undoes the small scroll from above, so the page steps start at the top of the first
    // page.
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 0);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 1);
    EXPECT_EQ(StatusBar()->GetCurrentPageIndex(), 1);
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 0);
    // Ctrl alone with Page Down does nothing.
    QTest::keyClick(view, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 0);

    // Facing: Page Down moves two pages.
    if (frame->GetPageCount() >= 3) {
        // With pages side by side, Page Down goes from the pair 0 and 1 to the next pair, so index
        // 2 becomes current.
        frame->SetLayoutMode(3);
        QTest::keyClick(view, Qt::Key_Home);
        QTest::keyClick(view, Qt::Key_PageDown);
        EXPECT_EQ(frame->GetCurrentPageIndex(), 2);
        // Leaves the facing layout and returns to the start, so that the wheel checks begin from
        // the first page.
        frame->SetLayoutMode(2);
        QTest::keyClick(view, Qt::Key_Home);
    }

    // The wheel without Ctrl scrolls by its delta.
    const QPoint at(view->width() / 2, view->height() / 2);
    // Sends one wheel event at the middle of the view. A negative delta means towards the user and
    // scrolls down, so -120 adds 120 to the position. sendEvent returns after the handling, so
    // results can be read at once.
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    };
    const int before = engine->GetScrollPos().second;
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(engine->GetScrollPos().second - before, 120);

    // Ctrl+wheel: 1.0 to 1.25, the page point under the pointer stays there.
    const int page = view->PageAt(at);
    ASSERT_GE(page, 0);
    QPointF pagePoint;
    // Taken at zoom 1.0. After the zoom the same page point is mapped back to the view and has to
    // land within a pixel of the pointer, which leaves room for rounding.
    ASSERT_TRUE(view->DevicePointToPage(page, QPointF(at), pagePoint));
    wheel(120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(frame->GetZoom(), 1.25f);
    QPointF device;
    ASSERT_TRUE(view->PagePointToDevice(page, pagePoint, device));
    EXPECT_NEAR(device.x(), at.x(), 1.0);
    EXPECT_NEAR(device.y(), at.y(), 1.0);
    wheel(-120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(frame->GetZoom(), 1.0f);
    // Reaching 1.0 by the wheel ends in zoom mode 4, unlike a free zoom such as the 1.25 before.
    EXPECT_EQ(frame->GetZoomMode(), 4);
}

}  // namespace

namespace {

TEST_F(OfdWindowTest, CorpusDocumentsOpenAndScrollToTheirLastPage) {
    // The windows stay open from one name to the next, so the last check finds five of them.
    for (const char* name : {"999.ofd", "zsbk.ofd", "ano.ofd", "signout.ofd", "V4RideRight.ofd"}) {
        SCOPED_TRACE(name);
        const QString file = CorpusFile(name);
        if (file.isEmpty()) GTEST_SKIP() << "no corpus";
        ASSERT_TRUE(m_window->OpenDocument(file)) << m_messages.join('\n').toStdString();
        CQD_OFD_ChildFrame* frame = ActiveFrame();
        CQD_OFD_DisplayView* view = ActiveView();
        ASSERT_NE(view, nullptr);
        view->setFocus();
        // A document of n pages needs n - 1 presses. The two extra ones have to leave the view on
        // the last page.
        for (int i = 0; i < frame->GetPageCount() + 1; ++i) {
            QTest::keyClick(view, Qt::Key_PageDown);
            (void)view->grab();
        }
        EXPECT_EQ(frame->GetCurrentPageIndex(), frame->GetPageCount() - 1);
        EXPECT_TRUE(frame->IsAtLastPage());
    }
    EXPECT_EQ(m_window->GetChildFrameCount(), 5);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

}  // namespace

#include "docview/CQD_OFD_ActionMgr.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"

namespace {

// The action manager over recording services.
struct ActionRecorder {
    QStringList questions, messages, opened;
    std::vector<uint32_t> attachments;
    QByteArray played;
    // What the next questions are answered with. It is read at the time of the question, so a test
    // can change it after handing over the services.
    bool answer = true;
    CQD_OFD_ActionMgr::Services Services() {
        CQD_OFD_ActionMgr::Services s;
        s.ask = [this](const QString& q) { questions.append(q); return answer; };
        s.message = [this](const QString& m) { messages.append(m); };
        s.openUrl = [this](const QUrl& url) { opened.append(url.toString()); return true; };
        // Fails each time, which lets a test see how the manager reports an attachment that cannot
        // be opened.
        s.openAttachment = [this](uint32_t id) { attachments.push_back(id); return false; };
        // Reads the file during the call, since the manager passes a temporary one that may be
        // gone afterwards.
        s.play = [this](const MediaRequest& request, QObject*) {
            QFile file(request.path);
            if (!file.open(QIODevice::ReadOnly)) return false;
            played = file.readAll();
            return true;
        };
        return s;
    }
};

TEST_F(OfdWindowTest, ActionsGoToOpenLinksAttachmentsAndMediaAfterAsking) {
    if (!OpenContinuous("999.ofd")) GTEST_SKIP() << "no corpus";
    ASSERT_NE(ActiveView(), nullptr);
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    CQD_OFD_DisplayView* view = ActiveView();
    ASSERT_GE(frame->GetPageCount(), 3);
    XK::CDocument* model = frame->GetOFDDocument()->GetSdkDocument();
    ActionRecorder record;
    // A manager of the test's own, so its services do not touch the one the provider holds.
    CQD_OFD_ActionMgr actions(m_app.get());
    actions.SetServices(record.Services());

    // Goto page 3.
    XK::CActionGoto go;
    go.GetDest()->Set(XK::kDestXYZ, {0.0f, 0.0f, 0.0f, 0.0f});
    // A destination names its page by the document's page ID; the third page has index 2 whatever
    // its ID is.
    go.GetDest()->SetPageID(model->GetPage(2)->GetID());
    EXPECT_TRUE(actions.DoAction(view, &go));
    EXPECT_EQ(frame->GetCurrentPageIndex(), 2);
    // The window's own go-to goes through the provider's manager.
    go.GetDest()->SetPageID(model->GetPage(1)->GetID());
    frame->GoToAction(&go);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 1);

    // Links: asked for by default; with the question off, web links open
    // straight away while other schemes still ask.
    XK::CActionURI link;
    link.SetURI(L"https://example.com/a");
    // The question setting has not been written yet, so the manager asks. The answer no makes
    // DoAction return false, and openUrl is not reached.
    record.answer = false;
    EXPECT_FALSE(actions.DoAction(view, &link));
    EXPECT_EQ(record.questions, QStringList{"是否打开链接：https://example.com/a？"});
    EXPECT_TRUE(record.opened.isEmpty());
    m_settings->SetValue("bOpenLinkAsk", false, "prefersetting");
    // Emptied so that the next check shows that no new question came, not that the old one is
    // still there.
    record.questions.clear();
    EXPECT_TRUE(actions.DoAction(view, &link));
    EXPECT_EQ(record.opened, QStringList{"https://example.com/a"});
    EXPECT_TRUE(record.questions.isEmpty());
    // The answer is still no. One question and an unchanged count of opened links show that the
    // switch covers web links but not this scheme.
    link.SetURI(L"ftp://example.com/b");
    EXPECT_FALSE(actions.DoAction(view, &link));
    EXPECT_EQ(record.questions.size(), 1);
    EXPECT_EQ(record.opened.size(), 1);
    // The base ends in a slash, so the relative path is added below a/ and does not replace it.
    EXPECT_EQ(CQD_OFD_ActionMgr::ResolveUri("b/c.html", "https://example.com/a/").toString(),
              "https://example.com/a/b/c.html");

    // An attachment that is not there: asked, then the failure told.
    XK::CActionGotoA attachment;
    attachment.SetAttachID(4711);
    record.answer = true;
    record.questions.clear();
    EXPECT_FALSE(actions.DoAction(view, &attachment));
    // The text names the attachment by its ID, as there is no attachment behind 4711 to take a
    // name from.
    EXPECT_EQ(record.questions, QStringList{"是否打开附件：4711？"});
    EXPECT_EQ(record.attachments, std::vector<uint32_t>{4711});
    EXPECT_EQ(record.messages, QStringList{"打开附件失败，请确认附件是否被损坏。"});

    // Sound: the resource's bytes reach the player through a temporary file.
    XK::CResources* resources = model->GetResources();
    ASSERT_NE(resources, nullptr);
    auto* media = dynamic_cast<XK::CMultimedia*>(resources->NewResource(XK::kResourceMultimedia));
    ASSERT_NE(media, nullptr);
    static const char kBytes[] = "RIFF sound bytes";
    // Leaves out the string's closing zero: 16 bytes go in, and exactly 16 have to come out at the
    // player.
    const size_t size = sizeof(kBytes) - 1;
    auto* copy = static_cast<uint8_t*>(std::malloc(size));
    std::memcpy(copy, kBytes, size);
    ASSERT_TRUE(media->SetMediaFileData(XK::CreateMemoryStreamShared(copy, size, true), L"sound", L"wav"));
    XK::CActionSound sound;
    sound.SetResourceID(media->GetID());
    // Switched off so that the sound starts with no question; the recorder would otherwise have to
    // answer one.
    m_settings->SetValue("bOpenMediaAsk", false, "prefersetting");
    EXPECT_TRUE(actions.DoAction(view, &sound));
    EXPECT_EQ(record.played, QByteArray(kBytes, static_cast<int>(size)));
    // An ID that belongs to no sound: the manager reports failure instead of starting the player.
    sound.SetResourceID(media->GetID() + 1000);
    EXPECT_FALSE(actions.DoAction(view, &sound));
}

}  // namespace

#include "app/IQD_PanelMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/CQD_OFD_RenderProxy.h"
#include "docview/IQD_OFD_DocEventHandler.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"

namespace {

// Records the document events, with the window's answers in Closed.
struct EventRecorder : IQD_OFD_DocEventHandler {
    QStringList events;
    IQD_MainFrame* main = nullptr;
    void OnDocumentOpened(IQD_Base_Document*) override { events.append("opened"); }
    void OnDocumentClosing(IQD_Base_Document* d) override { events.append("closing " + d->GetSourceFileName()); }
    void OnDocumentClosed(IQD_Base_Document* d) override { events.append("closed " + d->GetSourceFileName()); }
};

// A tool that records what reaches it, with the name and capture given.
struct RecordingTool : IQD_ToolHandler {
    // The capture flag is the state a tool has in the middle of a drawing; it decides whether the
    // view treats the tool as busy.
    RecordingTool(QString name, QStringList* log, bool capture) : name(std::move(name)), log(log), capture(capture) {}
    QString GetName() override { return name; }
    bool HasCapture() override { return capture; }
    // Finishes the drawing: after logging, the tool gives up its capture, as a polygon tool does
    // once its last point is set.
    bool OnLButtonDblClk(IQD_PageView*, const QPoint& p) override {
        log->append(QStringLiteral("%1 dblclk %2,%3").arg(name).arg(p.x()).arg(p.y()));
        capture = false;
        return true;
    }
    bool OnKeyDown(int key, Qt::KeyboardModifiers) override {
        log->append(QStringLiteral("%1 key %2").arg(name).arg(key));
        // Not taken, so the key goes on to the view's own handling; the Escape checks depend on
        // that.
        return false;
    }
    QString name;
    QStringList* log;
    bool capture;
};

IQD_OFD_Provider* Provider(CQD_App* app) { return app->GetProviderMgr()->GetOFDProvider(); }

TEST_F(OfdWindowTest, TheWindowsLifeFromBuildToClose) {
    const QString file = Sample("pages.ofd");
    EventRecorder handler;
    Provider(m_app.get())->RegisterDocEventHandler(&handler);
    // Turns on the reading history that the second half of the test needs for getting page and
    // zoom back.
    m_settings->SetValue("RecordHistory", true, "prefersetting");
    m_settings->SetValue("PageLayout", 1, "prefersetting");
    ASSERT_TRUE(m_window->OpenDocument(file));
    EXPECT_EQ(handler.events, QStringList{"opened"});
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    EXPECT_EQ(frame->GetCurrentToolName(), "Hand");

    // Render flags: the second value holds.
    frame->SetRenderProxyValue(1, 0x08);
    // Replaces 0x08; the flags are not combined, so 0x28 would be wrong.
    frame->SetRenderProxyValue(1, 0x20);
    EXPECT_EQ(frame->GetRenderProxyValue(1), 0x20);
    EXPECT_TRUE(frame->GetRenderProxyFlags());
    frame->SetRenderProxyFlags(false);
    EXPECT_FALSE(frame->GetRenderProxyFlags());

    // Going to a page first finishes a polygon being drawn.
    QStringList tools;
    // Made with capture on, as if a polygon had been started. Going to another page sends it a
    // double click at 0,0, which ends the drawing before the page changes.
    Provider(m_app.get())->RegisterToolHandler(new RecordingTool("Polygon", &tools, true));
    frame->SetCurrentTool("Polygon");
    frame->GoToDestination(3);
    EXPECT_EQ(tools, QStringList{"Polygon dblclk 0,0"});
    EXPECT_EQ(frame->GetCurrentPageIndex(), 3);

    // Escape: a stamp tool gives way to the hand.
    Provider(m_app.get())->RegisterToolHandler(new RecordingTool("Stamp", &tools, false));
    frame->SetCurrentTool("Stamp");
    CQD_OFD_DisplayView* view = ActiveView();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(frame->GetCurrentToolName(), "Hand");

    // Zoom 1.25 at page 3; closing records the position, Closing before
    // Closed, both with the source path.
    frame->SetZoom(0, 1.25f);
    // Read while the window is there; after the close the frame must not be used any more.
    const QString source = frame->GetSourceFileName();
    // Drops the opened event, so the list holds what the close alone sends.
    handler.events.clear();
    m_window->CloseChildFrame(frame);
    // Lets work that the close has posted run before the checks.
    QApplication::processEvents();
    EXPECT_EQ(handler.events, (QStringList{"closing " + source, "closed " + source}));
    EXPECT_EQ(m_window->GetChildFrameCount(), 0);

    // Reopened: page and zoom come back.
    ASSERT_TRUE(m_window->OpenDocument(file));
    // The old pointer belongs to the closed window, so the frame is fetched again.
    frame = ActiveFrame();
    EXPECT_EQ(frame->GetCurrentPageIndex(), 3);
    EXPECT_FLOAT_EQ(frame->GetZoom(), 1.25f);
    Provider(m_app.get())->RegisterDocEventHandler(nullptr);
    m_window->CloseAllChildFrames();
}

TEST_F(OfdWindowTest, ClosingTheWindowDropsItsDocumentsUndoSteps) {
    const QString first = Sample("text.ofd"), second = Sample("pages.ofd");
    IUndoMgr* undo = m_app->GetUndoMgr();
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(m_window->OpenDocument(first));
    IQD_Base_Document* staying = m_app->GetActiveDocument();
    bool stayingReleased = false;
    // The item sets the flag when the undo manager releases it, which makes the lifetime of the
    // step visible from outside.
    undo->Push(staying, new apptest::ReleaseRecordingItem(&stayingReleased));
    ASSERT_TRUE(m_window->OpenDocument(second));
    CQD_OFD_ChildFrame* closing = ActiveFrame();
    // Kept for comparing addresses; the document it points to goes with its window.
    IQD_Base_Document* closed = m_app->GetActiveDocument();
    ASSERT_NE(closed, staying);
    bool closedReleased = false;
    undo->Push(closed, new apptest::ReleaseRecordingItem(&closedReleased));

    m_window->CloseChildFrame(closing);
    QApplication::processEvents();
    // Just the closed document's step is gone. The other one stays and can still be undone,
    // although the active document changed in between.
    EXPECT_TRUE(closedReleased);
    EXPECT_FALSE(stayingReleased);
    EXPECT_EQ(m_app->GetActiveDocument(), staying);
    EXPECT_TRUE(undo->CanUndo(staying));
    // Closed while both flags are still in scope, as the remaining item writes to its flag on
    // release.
    m_window->CloseAllChildFrames();
    QApplication::processEvents();
    EXPECT_TRUE(stayingReleased);
}

TEST_F(OfdWindowTest, TheTwentySixthWindowIsRefusedAndLeavesNoHistory) {
    const QString file = Sample("text.ofd");
    m_settings->SetValue("RecordHistory", true, "prefersetting");
    QStringList copies;
    for (int i = 0; i < 26; ++i) {
        // Separate files, so that each open asks for a window of its own.
        const QString copy = m_dir.filePath(QStringLiteral("c%1.ofd").arg(i));
        ASSERT_TRUE(QFile::copy(file, copy));
        copies.append(copy);
    }
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(m_window->OpenDocument(copies[i])) << i;
    // 25 windows are the limit. The refused document must not leave a record either, although the
    // history is on.
    EXPECT_FALSE(m_window->OpenDocument(copies[25]));
    EXPECT_EQ(m_window->GetChildFrameCount(), 25);
    ReadingHistoryRecord record;
    EXPECT_FALSE(m_app->LoadReadingHistory(copies[25], record));
}

TEST_F(OfdWindowTest, FullScreenEscapeOnlyLeavesFullScreen) {
    const QString file = Sample("text.ofd");
    ASSERT_TRUE(m_window->OpenDocument(file));
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    QStringList tools;
    Provider(m_app.get())->RegisterToolHandler(new RecordingTool("Stamp", &tools, false));
    frame->SetCurrentTool("Stamp");
    // Outside full screen the same key would switch from the stamp tool to the hand. Here it is
    // used up by leaving full screen, and the tool stays.
    m_app->EnterFullScreen();
    ASSERT_TRUE(m_app->IsFullScreen());
    QTest::keyClick(ActiveView(), Qt::Key_Escape);
    EXPECT_FALSE(m_app->IsFullScreen());
    EXPECT_EQ(frame->GetCurrentToolName(), "Stamp");
}

}  // namespace

#include "docview/CQD_PageView.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/OfdFixture.h"

namespace {

// Pages whose own Area is 148 x 210 mm in a document whose PageArea is A4:
// once the scan has reported them, they lay out at their own size and the
// page at the top stays there.
// Scrolling a long document end to end keeps the memory of a few pages: a
// page scrolled past lets its parsed part, content and text records go.
TEST_F(OfdWindowTest, PagesScrolledPastLetTheirPartsAndTextGo) {
    // Far more pages than may stay loaded, so that pages kept by mistake stand out against the
    // limit of six.
    constexpr int kPages = 60;
    std::vector<XK::test::PartText> parts;
    std::string pages;
    for (int i = 0; i < kPages; ++i) {
        const std::string n = std::to_string(i);
        pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + n + "/Content.xml\"/>";
        std::string text;
        // Five lines, 10 mm apart from 20 mm downwards, so each page has text records whose
        // release can be seen.
        for (int line = 0; line < 5; ++line) {
            text += "<ofd:TextObject ID=\"" + std::to_string(1000 + line) + "\" Boundary=\"10 " +
                    std::to_string(20 + line * 10) + " 190 8\" Size=\"5\"><ofd:TextCode X=\"0\" Y=\"6\">"
                    "Kelvane page " + n + " 第" + std::to_string(line) + "行</ofd:TextCode></ofd:TextObject>";
        }
        parts.push_back({"Doc_0/Pages/Page_" + n + "/Content.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">"
                         "<ofd:Content><ofd:Layer ID=\"900\">" + text + "</ofd:Layer></ofd:Content></ofd:Page>"});
    }
    parts.insert(parts.begin(), {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
                                 {"Doc_0/Document.xml",
                                  XK::test::DocumentXml("<ofd:MaxUnitID>2000</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>"
                                                        "0 0 210 297</ofd:PhysicalBox></ofd:PageArea>",
                                                        pages, {})}});
    // The package goes to disk because the window opens documents by path.
    const QString path = m_dir.filePath("long.ofd");
    ASSERT_TRUE(apptest::WriteFile(path, XK::test::MakePackage(parts)));
    m_settings->SetValue("PageLayout", 1, "prefersetting");
    ASSERT_TRUE(m_window->OpenDocument(path)) << m_messages.join('\n').toStdString();
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    CQD_OFD_DisplayView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    (void)view->grab();
    ASSERT_NE(view->FindPageView(0), nullptr);
    // A check on the test itself: if the pages had no text records, finding none later would prove
    // nothing.
    EXPECT_FALSE(view->FindPageView(0)->GetTextRecords().empty());  // the pages carry text

    // One press more than there are pages, with a grab after each, so that the pages on the way
    // are really painted and loaded.
    for (int i = 0; i < kPages + 1; ++i) {
        QTest::keyClick(view, Qt::Key_PageDown);
        (void)view->grab();
    }
    ASSERT_EQ(frame->GetCurrentPageIndex(), kPages - 1);
    XK::CDocument* model = frame->GetOFDDocument()->GetSdkDocument();
    int parsed = 0;
    int withContent = 0;
    size_t records = 0;
    for (int i = 0; i < kPages; ++i) {
        XK::CPage* page = model->GetPage(i);
        ASSERT_NE(page, nullptr);
        // No part of the view may still hold a page at this point; a count above zero would keep
        // its parsed data from going.
        EXPECT_EQ(page->GetUseCount(), 0) << "page " << i;
        if (page->IsParsed()) ++parsed;
        if (page->GetLoadedMask() & XK::kPageLoadedContent) ++withContent;
        // Capacity and not size, because a vector that is cleared but keeps its buffer still holds
        // the memory. Pages without a page view add nothing.
        if (CQD_PageView* pageView = view->FindPageView(i)) records += pageView->GetTextRecords().capacity();
    }
    // The last pages on screen and their neighbours, and the first page,
    // which keeps its data.
    EXPECT_LE(parsed, 6);
    EXPECT_LE(withContent, 6);
    // The last page is on screen and has its records, and the pages are built alike, so it serves
    // as the measure for one page.
    const size_t perPage = view->FindPageView(kPages - 1)->GetTextRecords().size();
    EXPECT_GT(perPage, 0u);
    EXPECT_LE(records, 6 * perPage);
}

TEST_F(OfdWindowTest, PagesTakeTheirOwnSizeOnceTheScanReportedThem) {
    std::vector<XK::test::PartText> parts;
    std::string pages;
    // Thirty pages, so that ten of them lie above the page the test goes to and change size with
    // it.
    for (int i = 0; i < 30; ++i) {
        const std::string n = std::to_string(i);
        pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + n + "/Content.xml\"/>";
        parts.push_back({"Doc_0/Pages/Page_" + n + "/Content.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">"
                         "<ofd:Area><ofd:PhysicalBox>0 0 148 210</ofd:PhysicalBox></ofd:Area><ofd:Content/></ofd:Page>"});
    }
    parts.insert(parts.begin(), {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
                                 {"Doc_0/Document.xml",
                                  XK::test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>"
                                                        "0 0 210 297</ofd:PhysicalBox></ofd:PageArea>",
                                                        pages, {})}});
    const QString path = m_dir.filePath("a5.ofd");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const std::string bytes = XK::test::MakePackage(parts);
    out.write(bytes.data(), static_cast<qint64>(bytes.size()));
    out.close();
    m_settings->SetValue("PageLayout", 1, "prefersetting");
    ASSERT_TRUE(m_window->OpenDocument(path));
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    CQD_OFD_DisplayView* view = ActiveView();
    // The position is taken right after the open, so pages above it can still change their size
    // when the scan's records come in.
    frame->GoToDestination(10);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 10);
    CQD_OFD_Document* document = frame->GetOFDDocument();
    // Waits up to 3 seconds in steps of 10 ms; qWait keeps the event loop running meanwhile.
    for (int i = 0; i < 300 && !document->IsPageAreaScanDone(); ++i) QTest::qWait(10);
    ASSERT_TRUE(document->IsPageAreaScanDone());
    // The view's timer lays out again.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(view->GetEngine()->GetPageViewRect(10).height - 210.0 / 25.4 * view->logicalDpiX()) < 2.0; },
        5000));
    const RenderRect page = view->GetEngine()->GetPageViewRect(10);
    // At 96 dpi the height goes from 1122.5 px for A4 to 793.7, and the width to 559.4.
    EXPECT_NEAR(page.height, 210.0 / 25.4 * view->logicalDpiX(), 2.0);
    EXPECT_NEAR(page.width, 148.0 / 25.4 * view->logicalDpiX(), 2.0);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 10);
    // The ten pages above lose about 329 px each. If the scroll position stayed as it was, the
    // page would be some 3290 px off the top.
    EXPECT_NEAR(page.top, 0.0, 2.0);
}

}  // namespace

#include "app/IQD_Instance.h"
#include "app/ui/CQD_UIMgr.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_PageObjectHandlerMgr.h"

namespace {

// Parties of the input chain that log what reaches them and take the
// events they are told to.
struct Chain {
    // Shared by the fakes of one test, so the order of the entries is the order in which the
    // parties were asked.
    QStringList log;
    QStringList takes;  // "<party> <event>"
    // Logs first and then answers, so a party appears in the log whether or not it takes the
    // event. The answer is true for an exact match with an entry of takes.
    bool Seen(const QString& party, const QString& event) {
        log.append(party + " " + event);
        return takes.contains(party + " " + event);
    }
};

struct ChainTool : IQD_ToolHandler {
    explicit ChainTool(Chain* chain) : chain(chain) {}
    QString GetName() override { return QStringLiteral("Chain"); }
    bool HasCapture() override { return capture; }
    // The name depends on the capture at the time of the event, so the log shows whether the tool
    // was asked first as the captor or last as the current tool.
    QString Who() { return capture ? QStringLiteral("captor") : QStringLiteral("tool"); }
    bool OnLButtonDown(IQD_PageView*, const QPoint&) override { return chain->Seen(Who(), "down"); }
    bool OnLButtonUp(IQD_PageView*, const QPoint&) override { return chain->Seen(Who(), "up"); }
    bool OnLButtonDblClk(IQD_PageView*, const QPoint&) override { return chain->Seen(Who(), "dbl"); }
    bool OnMouseMove(IQD_PageView*, const QPoint&) override { return chain->Seen(Who(), "move"); }
    bool OnRButtonDown(IQD_PageView*, const QPoint&) override { return chain->Seen(Who(), "rdown"); }
    bool OnRButtonUp(IQD_PageView*, const QPoint&) override { return chain->Seen(Who(), "rup"); }
    bool OnMouseWheel(IQD_PageView*, int, const QPoint&) override { return chain->Seen(Who(), "wheel"); }
    bool OnKeyDown(int, Qt::KeyboardModifiers) override { return chain->Seen(Who(), "key"); }
    bool OnKeyUp(int, Qt::KeyboardModifiers) override { return chain->Seen(Who(), "keyup"); }
    bool OnChar(char32_t) override { return chain->Seen(Who(), "char"); }
    bool Draw(IQD_PageView*, QPainter*, QPaintDevice*) override {
        // Written straight to the log: drawing is no input, and takes has no say in it.
        chain->log.append("tool draw");
        return false;
    }
    Chain* chain;
    bool capture = false;
};

struct ChainAnnots : IQD_AnnotHandlerMgr {
    explicit ChainAnnots(Chain* chain) : chain(chain) {}
    void RegisterHandler(IQD_AnnotHandler*) override {}
    IQD_AnnotHandler* GetHandler(IQD_Annot*) override { return nullptr; }
    // Gives the page no annotation objects, so the events in the chain test arrive without an
    // annotation.
    IQD_Annot* WrapAnnot(XK::CAnnot*, IQD_PageView*) override { return nullptr; }
    IQD_Annot* CreateAnnot(const QString&, IQD_PageView*) override { return nullptr; }
    void ReleaseAnnot(IQD_Annot*, bool) override {}
    // Tells the two cases apart in the log: annot with an annotation, annots with null. An entry
    // in takes has to use the same form.
    QString With(IQD_Annot* a) { return a ? QStringLiteral("annot") : QStringLiteral("annots"); }
    bool OnLButtonDown(IQD_PageView*, IQD_Annot* a, const QPoint&) override { return chain->Seen(With(a), "down"); }
    bool OnLButtonUp(IQD_PageView*, IQD_Annot* a, const QPoint&) override { return chain->Seen(With(a), "up"); }
    bool OnLButtonDblClk(IQD_PageView*, IQD_Annot* a, const QPoint&) override { return chain->Seen(With(a), "dbl"); }
    bool OnMouseMove(IQD_PageView*, IQD_Annot* a, const QPoint&) override { return chain->Seen(With(a), "move"); }
    bool OnRButtonDown(IQD_PageView*, IQD_Annot* a, const QPoint&) override { return chain->Seen(With(a), "rdown"); }
    bool OnRButtonUp(IQD_PageView*, IQD_Annot* a, const QPoint&) override { return chain->Seen(With(a), "rup"); }
    bool OnKeyDown(IQD_PageView*, IQD_Annot* a, int) override { return chain->Seen(With(a), "key"); }
    bool OnKeyUp(IQD_PageView*, IQD_Annot* a, int) override { return chain->Seen(With(a), "keyup"); }
    bool OnChar(IQD_PageView*, IQD_Annot* a, int) override { return chain->Seen(With(a), "char"); }
    Chain* chain;
};

struct ChainObjects : IQD_PageObjectHandlerMgr {
    // Right presses are not overridden here, so they leave no objects entry in the log.
    explicit ChainObjects(Chain* chain) : chain(chain) {}
    IQD_PageObject* CreatePageObject(XK::CGraphicObject*, IQD_PageView*) override { return nullptr; }
    IQD_PageObject* CreatePageObject(int, IQD_PageView*) override { return nullptr; }
    bool OnLButtonDown(IQD_PageView*, IQD_PageObject*, const QPoint&) override { return chain->Seen("objects", "down"); }
    bool OnLButtonUp(IQD_PageView*, IQD_PageObject*, const QPoint&) override { return chain->Seen("objects", "up"); }
    bool OnLButtonDblClk(IQD_PageView*, IQD_PageObject*, const QPoint&) override {
        return chain->Seen("objects", "dbl");
    }
    bool OnMouseMove(IQD_PageView*, IQD_PageObject*, const QPoint&) override { return chain->Seen("objects", "move"); }
    bool OnMouseWheel(IQD_PageView*, IQD_PageObject*, int, Qt::KeyboardModifiers) override {
        return chain->Seen("objects", "wheel");
    }
    bool OnRButtonUp(IQD_PageView*, IQD_PageObject*, const QPoint&) override { return chain->Seen("objects", "rup"); }
    bool OnKeyDown(IQD_PageView*, IQD_PageObject*, int) override { return chain->Seen("objects", "key"); }
    bool OnKeyUp(IQD_PageView*, IQD_PageObject*, int) override { return chain->Seen("objects", "keyup"); }
    bool OnChar(IQD_PageView*, IQD_PageObject*, int) override { return chain->Seen("objects", "char"); }
    Chain* chain;
};

// An instance with nothing but a name, enough for FindInstance to find a module under it.
struct NamedModule : IQD_Instance {
    explicit NamedModule(QString name) : name(std::move(name)) {}
    QString GetName() override { return name; }
    QString name;
};

TEST_F(OfdWindowTest, InputGoesDownTheChainUntilOneTakesIt) {
    ASSERT_TRUE(OpenSample("pages.ofd"));
    ASSERT_NE(ActiveView(), nullptr);
    CQD_OFD_DisplayView* view = ActiveView();
    Chain chain;
    ChainAnnots annots(&chain);
    ChainObjects objects(&chain);
    IQD_OFD_Provider* provider = Provider(m_app.get());
    // The reader's own annotation and page-object modules are there; their
    // managers are replaced.
    ASSERT_NE(m_app->FindInstance("OFD_BaseAnnot"), nullptr);
    ASSERT_NE(m_app->FindInstance("OFD_PageObjectOperate"), nullptr);
    provider->SetAnnotModule(&annots);
    provider->SetPageObjectModule(&objects);
    // The plain pointer is kept so that the test can switch the capture on and off after the tool
    // is registered.
    auto* tool = new ChainTool(&chain);
    provider->RegisterToolHandler(tool);
    provider->SetCurrentTool("Chain");
    const QPoint at(view->width() / 2, view->height() / 3);
    ASSERT_GE(view->PageAt(at), 0);
    // Takes the place of showing the menu, which would wait for a user. It logs the call and
    // returns no action, as if the menu had been dismissed.
    static_cast<CQD_UIMgr*>(m_app->GetUIMgr())->SetMenuChooser([&chain](QMenu*, const QPoint&) {
        chain.log.append("menu");
        return static_cast<QAction*>(nullptr);
    });
    // Runs one input with a fresh log and the given takers, and returns a copy of what was logged.
    auto run = [&](const QStringList& takes, const std::function<void()>& input) {
        chain.log.clear();
        chain.takes = takes;
        input();
        return chain.log;
    };
    auto wheel = [&] {
        QWheelEvent event(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    };

    // Press: nobody takes it, so all three see it in order; the manager's
    // taking ends it; a tool with capture sees it alone.
    EXPECT_EQ(run({}, [&] { QTest::mousePress(view, Qt::LeftButton, {}, at); }),
              (QStringList{"annots down", "objects down", "tool down"}));
    EXPECT_EQ(run({}, [&] { QTest::mouseRelease(view, Qt::LeftButton, {}, at); }),
              (QStringList{"annots up", "objects up", "tool up"}));
    // Taken by the annotation manager, which the view remembers; this is why the manager gets the
    // release further down although the tool has the capture by then.
    EXPECT_EQ(run({"annots down"}, [&] { QTest::mousePress(view, Qt::LeftButton, {}, at); }),
              (QStringList{"annots down"}));
    // The tool takes the pointer on a move; the release still reaches the
    // manager that had the press.
    tool->capture = true;
    EXPECT_EQ(run({"captor move"}, [&] { QTest::mouseMove(view, at + QPoint(5, 5)); }), (QStringList{"captor move"}));
    EXPECT_EQ(run({"captor up"}, [&] { QTest::mouseRelease(view, Qt::LeftButton, {}, at + QPoint(5, 5)); }),
              (QStringList{"captor up", "annots up"}));
    // The captor takes this press, so the manager never has it. That matters for the right release
    // below.
    EXPECT_EQ(run({"captor rdown"}, [&] { QTest::mousePress(view, Qt::RightButton, {}, at); }),
              (QStringList{"captor rdown"}));
    tool->capture = false;
    // A right release nobody takes opens the default context menu (the
    // manager did not have the press).
    EXPECT_EQ(run({}, [&] { QTest::mouseRelease(view, Qt::RightButton, {}, at); }),
              (QStringList{"objects rup", "tool rup", "menu"}));

    // Double click, wheel, right release.
    EXPECT_EQ(run({"objects dbl"}, [&] { QTest::mouseDClick(view, Qt::LeftButton, {}, at); }).filter("dbl"),
              (QStringList{"annots dbl", "objects dbl"}));
    EXPECT_EQ(run({"objects wheel"}, wheel), (QStringList{"objects wheel"}));  // no last-press annotation
    // Sent outside run, so it is not in the compared log. It gives the manager the press, and so
    // the following release reaches the manager first.
    QTest::mousePress(view, Qt::RightButton, {}, at);
    EXPECT_EQ(run({"objects rup"}, [&] { QTest::mouseRelease(view, Qt::RightButton, {}, at); }),
              (QStringList{"annots rup", "objects rup"}));

    // Keys: without a current annotation the manager is left out of key
    // presses; key releases reach it with null every time, and focus loss.
    view->setFocus();
    EXPECT_EQ(run({"objects key"}, [&] { QTest::keyPress(view, Qt::Key_Down); }), (QStringList{"objects key"}));
    EXPECT_EQ(run({}, [&] { QTest::keyRelease(view, Qt::Key_Down); }),
              (QStringList{"annots keyup", "objects keyup", "tool keyup"}));
    EXPECT_EQ(run({"annots char"}, [&] {
                  QInputMethodEvent commit;
                  // Two characters but three UTF-16 units, as the second lies outside the basic
                  // plane. Two entries show that the text is passed on by character and not by
                  // unit.
                  commit.setCommitString(QString::fromUcs4(U"中\U00020000"));
                  QApplication::sendEvent(view, &commit);
              }),
              (QStringList{"annots char", "annots char"}));
    EXPECT_EQ(run({}, [&] {
                  // Losing the focus reaches the annotation manager as a key release, so a key
                  // held at that time does not stay down for it.
                  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                  QApplication::sendEvent(view, &out);
              }),
              (QStringList{"annots keyup"}));

    // The fakes are locals and the provider lives on, so their pointers have to be taken out
    // before the test returns.
    provider->SetCurrentTool("Hand");
    provider->SetAnnotModule(nullptr);
    provider->SetPageObjectModule(nullptr);
}

}  // namespace

#include "app/IQD_SealTransition.h"
#include "docview/CQD_OFD_HandToolHandler.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CRipContext.h"

namespace {

// Counts the overlays one call adds to a fresh context; -1 means that no context could be made.
// Nothing is drawn, so a bitmap of 4 x 4 is enough. It is declared first and thus outlives the
// context that refers to it.
int OverlaysAdded(IQD_App* app, int pageIndex, int purpose) {
    auto bitmap = XK::CFX_DIBitmap::Create(4, 4, XK::DibFormat::kBgra);
    std::unique_ptr<XK::CRipContext> context;
    XK::CreateRipContext(XK::RenderDevice::Create(bitmap.get()), context);
    if (!context) return -1;
    app->AddCoverupOverlays(pageIndex, context.get(), purpose);
    return static_cast<int>(context->GetOverlays().size());
}

TEST_F(OfdWindowTest, CoverupRectanglesAreDrawnRemovedAndFollowTheirSwitches) {
    if (!OpenContinuous("999.ofd")) GTEST_SKIP() << "no corpus";
    ASSERT_NE(ActiveView(), nullptr);
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    CQD_OFD_DisplayView* view = ActiveView();
    frame->SetCurrentTool("Coverup");
    const RenderRect page = view->GetEngine()->GetPageViewRect(0);
    // The bands are laid out from the page's corner in view pixels, so they hold for any margin
    // around the page.
    const QPoint origin(static_cast<int>(page.left), static_cast<int>(page.top));
    // Two bands over the invoice's text: the buyer's box, then the seller's.
    const QRect first(origin + QPoint(20, 120), QSize(200, 60));
    const QRect second(origin + QPoint(20, 400), QSize(300, 60));
    // The band has to lie over text at the start. Otherwise finding no ink there later would not
    // show that it was covered.
    ASSERT_GT(InkShare(view->grab().toImage(), second), 0.02);
    for (const QRect& band : {first, second}) {
        QTest::mousePress(view, Qt::LeftButton, {}, band.topLeft());
        QTest::mouseMove(view, band.center());
        // The release falls on the last point of the move, so the band ends exactly at the
        // rectangle's corner.
        QTest::mouseMove(view, band.bottomRight());
        QTest::mouseRelease(view, Qt::LeftButton, {}, band.bottomRight());
    }
    // A click without a band adds nothing.
    QTest::mouseClick(view, Qt::LeftButton, {}, origin + QPoint(400, 300));
    CQD_PageView* pageView = view->GetPageView(0);
    ASSERT_EQ(pageView->GetCoverupRects().size(), 2u);
    // A right click inside a band removes that one. The comparison below shows that the second
    // band is the one kept.
    QTest::mouseClick(view, Qt::RightButton, {}, first.center());
    ASSERT_EQ(pageView->GetCoverupRects().size(), 1u);
    const XK::CFX_RectF kept = pageView->GetCoverupRects().front();
    // The kept rectangle is in page units, so the expected one is mapped from the same two pixels
    // the pointer was pressed and released on.
    const XK::CFX_RectF expected = pageView->DeviceRectToPage(second.left(), second.top(), second.right(), second.bottom());
    EXPECT_NEAR(kept.left, expected.left, 0.01);
    EXPECT_NEAR(kept.top, expected.top, 0.01);

    // Two pixels in from the edge, so that the band's border does not count as ink.
    const QRect inside = second.adjusted(2, 2, -2, -2);
    // Neither switch has been written yet, and the band is drawn: a missing setting counts as on.
    // The text under the removed band shows again.
    EXPECT_EQ(InkShare(view->grab().toImage(), inside), 0.0);
    EXPECT_GT(InkShare(view->grab().toImage(), first.adjusted(2, 2, -2, -2)), 0.0);
    m_settings->SetValue("bCoverupPrint_Show", false, "prefersetting");
    // A changed setting alone repaints nothing; the refresh makes the view draw the page anew.
    frame->RefreshView();
    EXPECT_GT(InkShare(view->grab().toImage(), inside), 0.02);

    // Purposes: 0 the view's switch, 1 printing's, others nothing.
    EXPECT_EQ(OverlaysAdded(m_app.get(), 0, 0), 0);
    EXPECT_EQ(OverlaysAdded(m_app.get(), 0, 1), 1);
    m_settings->SetValue("bCoverupPrint_Print", false, "prefersetting");
    EXPECT_EQ(OverlaysAdded(m_app.get(), 0, 1), 0);
    m_settings->SetValue("bCoverupPrint_Show", true, "prefersetting");
    EXPECT_EQ(OverlaysAdded(m_app.get(), 0, 0), 1);
    // Both of these are asked with the view's switch on: purpose 2 has no overlays, and page 1 has
    // no bands.
    EXPECT_EQ(OverlaysAdded(m_app.get(), 0, 2), 0);
    EXPECT_EQ(OverlaysAdded(m_app.get(), 1, 0), 0);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(frame->GetCurrentToolName(), "Hand");
    m_window->CloseAllChildFrames();
    // With the window gone there is no document whose bands could be added, and the call has to
    // cope with that.
    EXPECT_EQ(OverlaysAdded(m_app.get(), 0, 0), 0);
}

// A seal service that records what the hand tool asks of it.
struct RecordingSeal : IQD_SealTransition {
    QStringList calls;
    // A call without a signature is logged in its own words, so a test can tell a click on the
    // stamp from one beside it.
    bool VerifyOnClick(IQD_PageView*, const QPoint&, void* signature) override {
        calls.append(signature ? "verify" : "verify null");
        return true;
    }
    bool ShowSignatureContextMenu(IQD_PageView*, const QPoint&, void* signature) override {
        calls.append(signature ? "menu" : "menu null");
        return true;
    }
};

TEST_F(OfdWindowTest, TheHandDragsVerifiesSignaturesAndClearsSelections) {
    ASSERT_TRUE(OpenSample("signed.ofd"));
    ASSERT_NE(ActiveView(), nullptr);
    CQD_OFD_DisplayView* view = ActiveView();
    RecordingSeal seal;
    // The app keeps a plain pointer to this local, so it is taken back at the end of the test.
    m_app->SetSealTransition(&seal);
    CQD_RenderEngine* engine = view->GetEngine();

    // A drag scrolls by the pointer's offset.
    const QPoint at(view->width() / 2, view->height() / 2);
    const int y0 = engine->GetScrollPos().second;
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QTest::mouseMove(view, at - QPoint(0, 30));
    // The moves go to 30 and then to 70 px above the press. The result is 70, so the offset counts
    // from the press and the steps are not added up to 100.
    QTest::mouseMove(view, at - QPoint(0, 70));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at - QPoint(0, 70));
    EXPECT_EQ(engine->GetScrollPos().second - y0, 70);

    // A still click clears text selections.
    QTest::keyClick(view, Qt::Key_Home);
    CQD_PageView* pageView = view->GetPageView(0);
    std::vector<XK::CFX_RectF> rects;
    pageView->SetTextSelection({XK::CFX_RectF{10, 10, 100, 30}});
    pageView->GetTextSelectionRects(rects);
    // Makes sure there is a selection to lose before the click is tested.
    ASSERT_FALSE(rects.empty());
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    // Emptied by hand, so that rectangles from the first query cannot be taken for a selection
    // that is still there.
    rects.clear();
    pageView->GetTextSelectionRects(rects);
    EXPECT_TRUE(rects.empty());

    // On the seal's stamp: a still click verifies, a right click shows the
    // signature's menu.
    XK::CPage* sdkPage = pageView->GetSdkPage();
    ASSERT_NE(sdkPage->StampsBegin(), sdkPage->StampsEnd());
    const XK::OfdBox& box = (*sdkPage->StampsBegin())->GetBoundary();
    // The middle of the stamp, turned from page units into view pixels, so small rounding cannot
    // put the click beside it.
    const QPointF centre = pageView->PagePointToDevice(box.x + box.width / 2, box.y + box.height / 2);
    const QPoint stamp = centre.toPoint();
    EXPECT_NE(CQD_OFD_HandToolHandler::SignatureAt(pageView, stamp), nullptr);
    QTest::mouseClick(view, Qt::LeftButton, {}, stamp);
    QTest::mouseClick(view, Qt::RightButton, {}, stamp);
    // The list was never cleared, so it also shows that the drag and the click that ended the
    // selection did not ask the seal service.
    EXPECT_EQ(seal.calls, (QStringList{"verify", "menu"}));
    m_app->SetSealTransition(nullptr);
}

}  // namespace

#include <map>

#include <QPainter>

#include "app/CQD_PanelMgr.h"
#include "docview/IQD_OFD_ActionMgr.h"
#include "docview/IQD_PageObject.h"
#include "ofd/page/CLayer.h"

namespace {

// A generated package of A4 pages with a line of text each, written into
// the test's folder. Page i has ID i + 1; pageExtra[i] goes into its part
// after the Content, documentExtra into Document.xml after the Pages, and
// page0Annots are the annotations of the first page.
struct WindowPackage {
    int pages = 5;
    std::string ownArea = "0 0 210 297";  // every page's own PhysicalBox; empty: none
    std::map<int, std::string> pageExtra;
    std::string documentExtra;
    std::string page0Annots;
};

QString WriteWindowPackage(const QString& path, const WindowPackage& spec) {
    std::vector<XK::test::PartText> parts;
    std::string pages;
    for (int i = 0; i < spec.pages; ++i) {
        const std::string n = std::to_string(i);
        pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + n + "/Content.xml\"/>";
        // Pages without an entry get no extra part; the map is searched and not indexed, as the
        // description is const.
        const auto extra = spec.pageExtra.find(i);
        parts.push_back(
            {"Doc_0/Pages/Page_" + n + "/Content.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">" +
                 (spec.ownArea.empty() ? std::string()
                                       : "<ofd:Area><ofd:PhysicalBox>" + spec.ownArea + "</ofd:PhysicalBox></ofd:Area>") +
                 "<ofd:Content><ofd:Layer ID=\"900000\"><ofd:TextObject ID=\"900001\" Boundary=\"10 20 190 8\" "
                 "Size=\"5\"><ofd:TextCode X=\"0\" Y=\"6\">Page " + n + "</ofd:TextCode></ofd:TextObject>"
                 "</ofd:Layer></ofd:Content>" + (extra == spec.pageExtra.end() ? std::string() : extra->second) +
                 "</ofd:Page>"});
    }
    std::string rest = spec.documentExtra;
    // Annotations need two more parts: Document.xml names the list, and the list sends page ID 1,
    // the first page, to its own file. Without annotations none of the three is written.
    if (!spec.page0Annots.empty()) {
        rest += "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>";
        parts.push_back({"Doc_0/Annots/Annotations.xml",
                         "<ofd:Annotations xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Page PageID=\"1\">"
                         "<ofd:FileLoc>Page_0/Annotation.xml</ofd:FileLoc></ofd:Page></ofd:Annotations>"});
        parts.push_back({"Doc_0/Annots/Page_0/Annotation.xml",
                         "<ofd:PageAnnot xmlns:ofd=\"http://www.ofdspec.org/2016\">" + spec.page0Annots +
                             "</ofd:PageAnnot>"});
    }
    parts.insert(parts.begin(), {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
                                 {"Doc_0/Document.xml",
                                  XK::test::DocumentXml("<ofd:MaxUnitID>2000000</ofd:MaxUnitID><ofd:PageArea>"
                                                        "<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>",
                                                        pages, rest)}});
    // Reports a failed write but still returns the path; the open that follows then fails in its
    // turn.
    EXPECT_TRUE(apptest::WriteFile(path, XK::test::MakePackage(parts)));
    return path;
}

// The event decides when the action runs. The tests use DO for opening the document, PO for
// opening a page and CLICK for a click.
std::string UriAction(const char* event, const std::string& uri) {
    return "<ofd:Action Event=\"" + std::string(event) + "\"><ofd:URI URI=\"" + uri + "\"/></ofd:Action>";
}

// Records the actions handed to the provider's action manager.
struct RecordingActions : IQD_OFD_ActionMgr {
    QStringList log;
    static QString Describe(XK::CAction* action) {
        // A URI action is told by its address; other kinds share one word.
        if (auto* uri = dynamic_cast<XK::CActionURI*>(action)) return "uri " + QString::fromStdWString(uri->GetURI());
        return QStringLiteral("action");
    }
    bool DoAction(IQD_ChildFrame*, XK::CAction* action) override {
        log.append("window " + Describe(action));
        return true;
    }
    bool DoAction(IQD_PageView* view, XK::CAction* action) override {
        // A null page view is logged as -1, so it cannot be mixed up with the first page.
        log.append(QStringLiteral("page %1 ").arg(view ? view->GetPageIndex() : -1) + Describe(action));
        return true;
    }
    bool DoActions(IQD_ChildFrame*, XK::CActions*, int event) override {
        log.append(QStringLiteral("list %1").arg(event));
        return true;
    }
};

// The modules a fake stands in for, made when the reader has none.
void EnsureModules(CQD_App* app) {
    for (const char* name : {"OFD_BaseAnnot", "OFD_PageObjectOperate"}) {
        // A module the reader already has is left alone, so no name is registered twice.
        if (!app->FindInstance(name)) app->RegisterInstance(new NamedModule(name));
    }
}

// Puts the provider's own parties back when a test ends, however it ends:
// the windows close first, while the test's fakes declared before this are
// still there.
struct ProviderReset {
    // Remembers the provider's action manager at this moment. It therefore has to be made before a
    // test sets a fake one, or it would put the fake back.
    ProviderReset(CQD_MainWindow* window, IQD_OFD_Provider* provider)
        : window(window), provider(provider), actions(provider->GetActionMgr()) {}
    ~ProviderReset() {
        // Comes first, because closing windows still call the annotation, page-object and action
        // managers set by the test.
        window->CloseAllChildFrames();
        provider->SetCurrentTool(QStringLiteral("Hand"));
        provider->SetActionMgr(actions);
        provider->SetAnnotModule(nullptr);
        provider->SetPageObjectModule(nullptr);
    }
    CQD_MainWindow* window;
    IQD_OFD_Provider* provider;
    IQD_OFD_ActionMgr* actions;
};

// A page's "PO" actions run once, when scrolling makes it the current page,
// however often it becomes current again.
TEST_F(OfdWindowTest, ScrollingToAPageRunsItsOpenActionsOnce) {
    WindowPackage spec;
    // Two actions on the third page. CLICK is there to show that becoming the current page runs PO
    // alone.
    spec.pageExtra[2] = "<ofd:Actions>" + UriAction("PO", "https://example.org/po") +
                        UriAction("CLICK", "https://example.org/click") + "</ofd:Actions>";
    const QString path = WriteWindowPackage(m_dir.filePath("po.ofd"), spec);
    IQD_OFD_Provider* provider = Provider(m_app.get());
    RecordingActions actions;
    ProviderReset reset(m_window.get(), provider);
    provider->SetActionMgr(&actions);
    m_settings->SetValue("PageLayout", 1, "prefersetting");
    ASSERT_TRUE(m_window->OpenDocument(path));
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    CQD_OFD_DisplayView* view = ActiveView();
    view->setFocus();
    // Lets anything posted by the open run, so that an action started too early would already be
    // in the log.
    QApplication::processEvents();
    EXPECT_TRUE(actions.log.isEmpty());  // the first page has no actions

    // One key press, a repaint and the pending events, so that actions started late still count
    // for this step.
    auto step = [&](Qt::Key key) {
        QTest::keyClick(view, key);
        (void)view->grab();
        QApplication::processEvents();
    };
    step(Qt::Key_PageDown);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 1);
    EXPECT_TRUE(actions.log.isEmpty());
    step(Qt::Key_PageDown);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 2);
    // The number is the page index. The action comes with the page view it belongs to.
    EXPECT_EQ(actions.log, QStringList{"page 2 uri https://example.org/po"});
    step(Qt::Key_PageDown);
    // Page 3 and back again: the third page becomes current a second time, and the log must not
    // grow.
    step(Qt::Key_PageUp);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 2);
    EXPECT_EQ(actions.log, QStringList{"page 2 uri https://example.org/po"});
}

// The document's "DO" actions run at open, in order, through the window's
// action manager (which asks before it opens a link); other events wait.
TEST_F(OfdWindowTest, TheDocumentsOpenActionsRunAtOpen) {
    WindowPackage spec;
    // Page ID 4 is index 3. The jump needs no question, so it happens although the recorder
    // answers no.
    spec.documentExtra = "<ofd:Actions><ofd:Action Event=\"DO\"><ofd:Goto><ofd:Dest Type=\"XYZ\" PageID=\"4\" "
                         "Left=\"0\" Top=\"0\"/></ofd:Goto></ofd:Action>" +
                         UriAction("DO", "https://example.org/do") +
                         UriAction("CLICK", "https://example.org/click") + "</ofd:Actions>";
    const QString path = WriteWindowPackage(m_dir.filePath("do.ofd"), spec);
    // The reader's own manager is used here, with just its services replaced, so the order and the
    // asking are the real ones.
    auto* actions = dynamic_cast<CQD_OFD_ActionMgr*>(Provider(m_app.get())->GetActionMgr());
    ASSERT_NE(actions, nullptr);
    ActionRecorder record;
    record.answer = false;
    actions->SetServices(record.Services());
    m_settings->SetValue("PageLayout", 1, "prefersetting");
    ASSERT_TRUE(m_window->OpenDocument(path));
    EXPECT_EQ(ActiveFrame()->GetCurrentPageIndex(), 3);
    // The click link is missing from the questions: it was not run at the open.
    EXPECT_EQ(record.questions, QStringList{"是否打开链接：https://example.org/do？"});
    EXPECT_TRUE(record.opened.isEmpty());
}

// Two thousand links in the document's opening are one question, which
// lists them; no runs none, yes runs them without asking again, and the
// series ends when the window closes.
TEST_F(OfdWindowTest, TheOpeningsLinksAreOneQuestionAndEndWithTheWindow) {
    WindowPackage spec;
    spec.documentExtra = "<ofd:Actions>";
    for (int i = 0; i < 2000; ++i) spec.documentExtra += UriAction("DO", "https://example.org/" + std::to_string(i));
    spec.documentExtra += "</ofd:Actions>";
    const QString path = WriteWindowPackage(m_dir.filePath("links.ofd"), spec);
    auto* actions = dynamic_cast<CQD_OFD_ActionMgr*>(Provider(m_app.get())->GetActionMgr());
    ASSERT_NE(actions, nullptr);
    m_settings->SetValue("PageLayout", 1, "prefersetting");
    // One way the question can be answered, and how far the series gets after it.
    struct Row {
        const char* what;
        bool answer;
        int closeAfter;  // the links opened before the window closes; 0: never
        qsizetype opened;
    };
    // No opens nothing, yes opens all 2000, and closing during the third link stops the series at
    // 3.
    for (const Row& row : {Row{"no", false, 0, 0}, Row{"yes", true, 0, 2000}, Row{"yes, then closed", true, 3, 3}}) {
        SCOPED_TRACE(row.what);
        ActionRecorder record;
        record.answer = row.answer;
        CQD_OFD_ActionMgr::Services services = record.Services();
        // Replaces the recorder's version so that the window can be closed from inside the running
        // series, which is the case the last row tests.
        services.openUrl = [&](const QUrl& url) {
            record.opened.append(url.toString());
            if (row.closeAfter && record.opened.size() == row.closeAfter) m_window->close();
            return true;
        };
        actions->SetServices(services);
        // The main window may not be visible at the start of a row, so it is shown before the
        // document opens.
        if (!m_window->isVisible()) m_window->show();
        ASSERT_TRUE(m_window->OpenDocument(path));
        ASSERT_EQ(record.questions.size(), 1);
        EXPECT_TRUE(record.questions[0].startsWith("打开文档时，文档要求执行以下 2000 项操作：\n  打开链接：https://example.org/0\n"))
            << record.questions[0].toStdString();
        // Ten of the 2000 links are listed and the remaining 1990 are given as a number.
        EXPECT_TRUE(record.questions[0].contains("……另有 1990 项"));
        EXPECT_EQ(record.opened.size(), row.opened);
        if (row.opened > 0) {
            // Link numbers start at 0, so the last of 2000 is 1999. Together with the count this
            // shows that the series went in order.
            EXPECT_EQ(record.opened.last(), QString("https://example.org/%1").arg(row.opened - 1));
        }
        // After the last row's close there may be no frame left.
        if (ActiveFrame()) ActiveFrame()->close();
        QApplication::processEvents();
    }
}

// Records the opened events with the window's zoom at that moment.
struct OpenedRecorder : IQD_OFD_DocEventHandler {
    int opened = 0;
    float zoomAtOpened = 0.0f;
    void OnDocumentOpened(IQD_Base_Document* document) override {
        ++opened;
        auto* ofd = dynamic_cast<CQD_OFD_Document*>(document);
        if (ofd && ofd->GetChildFrame()) zoomAtOpened = ofd->GetChildFrame()->GetZoom();
    }
};

// A document's viewer preferences win over the reader's side-panel page and
// status-bar settings; without them the reader's apply. The handlers hear
// of the document once, before the preferences are applied.
TEST_F(OfdWindowTest, ViewerPreferencesWinOverTheReadersAndComeAfterTheOpenedEvent) {
    // The preferences ask for the outline panel and a zoom of 2; both differ from what the
    // settings below would give.
    WindowPackage spec;
    spec.documentExtra = "<ofd:VPreferences><ofd:PageMode>UseOutlines</ofd:PageMode><ofd:ZoomMode>Default"
                         "</ofd:ZoomMode><ofd:Zoom>2</ofd:Zoom></ofd:VPreferences>";
    const QString withPreferences = WriteWindowPackage(m_dir.filePath("prefs.ofd"), spec);
    const QString without = WriteWindowPackage(m_dir.filePath("plain.ofd"), WindowPackage{});
    // The reader's own wishes, written before either document opens: another side panel and no
    // status bar.
    m_settings->SetValue("NavPanel", 5, "prefersetting");
    m_settings->SetValue("HideStatusBar", true, "prefersetting");
    // Handlers stay registered: the windows close while this one is there.
    OpenedRecorder handler;
    ProviderReset reset(m_window.get(), Provider(m_app.get()));
    Provider(m_app.get())->RegisterDocEventHandler(&handler);

    ASSERT_TRUE(m_window->OpenDocument(withPreferences));
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    EXPECT_EQ(handler.opened, 1);
    // The preference had not been applied when the handlers heard of the document; afterwards the
    // window is at 2.
    EXPECT_NE(handler.zoomAtOpened, 2.0f);
    EXPECT_FLOAT_EQ(frame->GetZoom(), 2.0f);
    CQD_Panel* panel = m_window->PanelMgr()->FindPanel(frame);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->CurrentKey(), "OutlinePanel");
    ASSERT_NE(frame->GetStatusBarWidget(), nullptr);
    // isHidden tells whether the bar itself was hidden, whatever the state of the windows around
    // it. The document shows it against the reader's setting.
    EXPECT_FALSE(frame->GetStatusBarWidget()->isHidden());

    ASSERT_TRUE(m_window->OpenDocument(without));
    frame = ActiveFrame();
    EXPECT_EQ(handler.opened, 2);
    panel = m_window->PanelMgr()->FindPanel(frame);
    ASSERT_NE(panel, nullptr);
    // With no preferences in the document, panel 5 of the setting is shown and the status bar
    // stays hidden.
    EXPECT_EQ(panel->CurrentKey(), "FileAttachmentPanel");
    ASSERT_NE(frame->GetStatusBarWidget(), nullptr);
    EXPECT_TRUE(frame->GetStatusBarWidget()->isHidden());
}

// Pages whose own Area is 148 x 210 mm in an A4 document lay out A4 until
// the scan has reported them.
TEST_F(OfdWindowTest, PagesLayOutAtTheDocumentsSizeUntilTheScanReportsTheirOwn) {
    WindowPackage spec;
    // Enough pages to make it likely that the scan is still busy when OpenDocument returns.
    spec.pages = 3000;
    spec.ownArea = "0 0 148 210";
    const QString path = WriteWindowPackage(m_dir.filePath("a5many.ofd"), spec);
    m_settings->SetValue("PageLayout", 1, "prefersetting");
    ASSERT_TRUE(m_window->OpenDocument(path));
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    CQD_OFD_DisplayView* view = ActiveView();
    CQD_OFD_Document* document = frame->GetOFDDocument();
    // View pixels for one millimetre, so the checks hold at any screen resolution.
    const double mm = view->logicalDpiX() / 25.4;
    // No event has run since the open: the layout is the one made at open.
    // The scan reads the pages in order, so the last one is not reported
    // yet unless the scan outran the window's build.
    const int last = frame->GetPageCount() - 1;
    // Checked just when the last page has no record yet. A fast scan makes this part fall away
    // instead of failing the test.
    if (document->GetPageArea(last) == nullptr) {
        const RenderRect page = view->GetEngine()->GetPageViewRect(last);
        EXPECT_NEAR(page.height, 297.0 * mm, 2.0);
        EXPECT_NEAR(page.width, 210.0 * mm, 2.0);
    }
    // Up to 20 seconds, since the scan has 3000 page parts to read.
    for (int i = 0; i < 2000 && !document->IsPageAreaScanDone(); ++i) QTest::qWait(10);
    ASSERT_TRUE(document->IsPageAreaScanDone());
    // The view's timer lays out again.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(view->GetEngine()->GetPageViewRect(last).height - 210.0 * mm) < 2.0; }, 5000));
    const RenderRect page = view->GetEngine()->GetPageViewRect(last);
    EXPECT_NEAR(page.height, 210.0 * mm, 2.0);
    EXPECT_NEAR(page.width, 148.0 * mm, 2.0);
}

// A key released after the key press deleted the current annotation still
// reaches the annotation manager, with no annotation.
struct DeletingAnnots : ChainAnnots {
    DeletingAnnots(Chain* chain, CQD_OFD_Document* document) : ChainAnnots(chain), document(document) {}
    bool OnKeyDown(IQD_PageView*, IQD_Annot* annot, int key) override {
        // Called for the log entry alone; what this handler returns depends on the key.
        chain->Seen(With(annot), "key");
        if (key != Qt::Key_Delete) return false;
        document->SetCurrentAnnot(nullptr);  // as deleting it does
        return true;
    }
    CQD_OFD_Document* document;
};

TEST_F(OfdWindowTest, AKeyReleasedAfterTheCurrentAnnotationWentReachesTheManagerWithNone) {
    const QString path = WriteWindowPackage(m_dir.filePath("keys.ofd"), WindowPackage{});
    ASSERT_TRUE(m_window->OpenDocument(path));
    CQD_OFD_DisplayView* view = ActiveView();
    CQD_OFD_Document* document = ActiveFrame()->GetOFDDocument();
    Chain chain;
    DeletingAnnots annots(&chain, document);
    IQD_OFD_Provider* provider = Provider(m_app.get());
    ProviderReset reset(m_window.get(), provider);
    EnsureModules(m_app.get());
    provider->SetAnnotModule(&annots);
    // A bare local annotation is enough, as the test never draws it. The key press takes it out of
    // the document again before it goes out of scope.
    IQD_Annot selected;
    document->SetCurrentAnnot(&selected);
    view->setFocus();
    QTest::keyPress(view, Qt::Key_Delete);
    // The press was taken with the annotation given, hence annot. The release comes when there is
    // none, hence annots.
    EXPECT_EQ(chain.log, QStringList{"annot key"});
    EXPECT_EQ(document->GetCurrentAnnot(), nullptr);
    chain.log.clear();
    QTest::keyRelease(view, Qt::Key_Delete);
    EXPECT_EQ(chain.log.filter("annot"), QStringList{"annots keyup"});
}

// With the hand tool, a still click on a link whose appearance carries a
// URI for the click hands that action to the action manager with the page
// view; a drag over it does not.
TEST_F(OfdWindowTest, AHandClickOnALinkHandsItsActionToTheManager) {
    WindowPackage spec;
    // The click action sits on the path inside the annotation's appearance. The path covers the
    // whole box, from 40,60 to 120,90 mm, so a hit on the annotation is also a hit on the path.
    spec.page0Annots =
        "<ofd:Annot ID=\"700\" Type=\"Link\"><ofd:Appearance Boundary=\"40 60 80 30\"><ofd:PathObject ID=\"701\" "
        "Boundary=\"0 0 80 30\"><ofd:Actions>" + UriAction("CLICK", "https://example.org/link") +
        "</ofd:Actions><ofd:AbbreviatedData>M 0 0 L 80 0 L 80 30 L 0 30 C</ofd:AbbreviatedData></ofd:PathObject>"
        "</ofd:Appearance></ofd:Annot>";
    const QString path = WriteWindowPackage(m_dir.filePath("link.ofd"), spec);
    m_settings->SetValue("PageLayout", 1, "prefersetting");
    IQD_OFD_Provider* provider = Provider(m_app.get());
    RecordingActions actions;
    ProviderReset reset(m_window.get(), provider);
    // The reader's own annotation manager sees the press first and leaves
    // the link to the tool.
    ASSERT_TRUE(m_window->OpenDocument(path));
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    CQD_OFD_DisplayView* view = ActiveView();
    ASSERT_EQ(frame->GetCurrentToolName(), "Hand");
    // Set after reset was made, so that reset holds the reader's own manager and can put it back.
    provider->SetActionMgr(&actions);
    (void)view->grab();
    CQD_PageView* pageView = view->GetPageView(0);
    // The middle of the link: 40 + 80 / 2 and 60 + 30 / 2. The other point, at 150,200, lies well
    // outside it.
    const QPoint link = pageView->PagePointToDevice(80.0f, 75.0f).toPoint();
    const QPoint outside = pageView->PagePointToDevice(150.0f, 200.0f).toPoint();
    // Confirms that the click below really falls on an annotation, so an empty log could not be
    // blamed on the position.
    ASSERT_NE(pageView->GetAnnotAtPoint(link), nullptr);

    QTest::mouseClick(view, Qt::LeftButton, {}, outside);
    EXPECT_TRUE(actions.log.isEmpty());
    QTest::mouseClick(view, Qt::LeftButton, {}, link);
    EXPECT_EQ(actions.log, QStringList{"page 0 uri https://example.org/link"});
    QTest::mousePress(view, Qt::LeftButton, {}, link);
    QTest::mouseMove(view, link + QPoint(0, 20));
    // Pressed on the link but let go 20 px further down: this counts as a drag, and the log keeps
    // its single entry.
    QTest::mouseRelease(view, Qt::LeftButton, {}, link + QPoint(0, 20));
    EXPECT_EQ(actions.log.size(), 1);
}

// Fakes that paint a colour over one rectangle and log their turn.
struct PaintLog {
    QStringList log;
    QRect area;
};

void FillPart(QPainter* painter, const QRect& rect, const QColor& color) {
    // A fake may be asked to draw without a painter; it then logs its turn and paints nothing.
    if (painter) painter->fillRect(rect, color);
}

struct PaintTool : IQD_ToolHandler {
    explicit PaintTool(PaintLog* paint) : paint(paint) {}
    QString GetName() override { return QStringLiteral("PaintTool"); }
    bool Draw(IQD_PageView*, QPainter* painter, QPaintDevice*) override {
        paint->log.append("tool");
        // Fills the whole rectangle, so red stays visible wherever nothing was painted later.
        FillPart(painter, paint->area, Qt::red);
        return true;
    }
    PaintLog* paint;
};

struct WrappedAnnot : IQD_Annot {
    explicit WrappedAnnot(XK::CAnnot* annot) : annot(annot) {}
    XK::CAnnot* GetXKAnnot() override { return annot; }
    XK::CAnnot* annot;
};

struct PaintAnnots : ChainAnnots {
    PaintAnnots(Chain* chain, PaintLog* paint) : ChainAnnots(chain), paint(paint) {}
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView*) override {
        // The fake owns the wrappers. They are held by pointer, so those already handed out stay
        // good when the vector grows.
        wrapped.push_back(std::make_unique<WrappedAnnot>(annot));
        return wrapped.back().get();
    }
    void Draw(IQD_PageView*, IQD_Annot*, QPainter* painter, QPaintDevice*) override {
        paint->log.append("annot");
        const QRect& a = paint->area;
        // The left two thirds below the top quarter. For an area of 120 x 80 this is 80 x 60,
        // starting 20 px down, and the strip above stays the tool's.
        FillPart(painter, QRect(a.left(), a.top() + a.height() / 4, a.width() * 2 / 3, a.height() * 3 / 4), Qt::green);
    }
    PaintLog* paint;
    std::vector<std::unique_ptr<WrappedAnnot>> wrapped;
};

struct WrappedObject : IQD_PageObject {
    explicit WrappedObject(XK::CGraphicObject* object) : object(object) {}
    XK::CGraphicObject* GetXKObject() override { return object; }
    XK::CGraphicObject* object;
};

struct PaintObjects : ChainObjects {
    PaintObjects(Chain* chain, PaintLog* paint) : ChainObjects(chain), paint(paint) {}
    IQD_PageObject* CreatePageObject(XK::CGraphicObject* object, IQD_PageView*) override {
        return new WrappedObject(object);  // deleted by the page view
    }
    void Draw(IQD_PageView*, IQD_PageObject*, QPainter* painter, QPaintDevice*) override {
        paint->log.append("object");
        const QRect& a = paint->area;
        // The right two thirds at the same height, from 40 px in. With the annotation's part it
        // shares the middle third, where the later of the two wins.
        FillPart(painter, QRect(a.left() + a.width() / 3, a.top() + a.height() / 4, a.width() * 2 / 3, a.height() * 3 / 4),
                 Qt::blue);
    }
    PaintLog* paint;
};

// The paint order over the page: ink, the current tool, annotations, page
// objects, then the text selection.
TEST_F(OfdWindowTest, PaintingLaysInkToolAnnotationsObjectsThenTheSelection) {
    WindowPackage spec;
    spec.page0Annots = "<ofd:Annot ID=\"700\" Type=\"Path\" Subtype=\"Square\"><ofd:Appearance Boundary=\"40 60 80 30\"/>"
                       "</ofd:Annot>";
    const QString path = WriteWindowPackage(m_dir.filePath("paint.ofd"), spec);
    Chain chain;
    PaintLog paint;
    PaintAnnots annots(&chain, &paint);
    PaintObjects objects(&chain, &paint);
    IQD_OFD_Provider* provider = Provider(m_app.get());
    ProviderReset reset(m_window.get(), provider);
    // The fakes wrap the page's annotations when it first shows.
    EnsureModules(m_app.get());
    provider->SetAnnotModule(&annots);
    provider->SetPageObjectModule(&objects);
    provider->RegisterToolHandler(new PaintTool(&paint));
    m_settings->SetValue("PageLayout", 1, "prefersetting");
    ASSERT_TRUE(m_window->OpenDocument(path));
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    CQD_OFD_DisplayView* view = ActiveView();
    frame->SetCurrentTool("PaintTool");

    (void)view->grab();
    CQD_PageView* pageView = view->GetPageView(0);
    ASSERT_EQ(pageView->GetAnnotObjects().size(), 1u);
    XK::CPage* page = pageView->GetSdkPage();
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->GetLayerCount(), 0);
    // Page objects are not made by themselves here, so one is created from the page's text for the
    // object manager to draw.
    ASSERT_NE(pageView->CreatePageObject(page->GetLayer(0)->GetObject(0)), nullptr);
    const QPoint corner = pageView->PagePointToDevice(30.0f, 70.0f).toPoint();
    // Set after the first grab, as the page has to be laid out before its points can be mapped to
    // the view.
    paint.area = QRect(corner, QSize(120, 80));
    ASSERT_TRUE(view->rect().contains(paint.area));
    pageView->AddInkRect(paint.area);
    // The selection over the left third, below the tool's own strip.
    const QRect left(paint.area.left(), paint.area.top() + 30, 30, 40);
    pageView->SetTextSelection({pageView->DeviceRectToPage(left.left(), left.top(), left.right(), left.bottom())});

    // The first grab and the setup have logged turns of their own; from here on one paint alone is
    // recorded.
    paint.log.clear();
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(paint.log, (QStringList{"tool", "annot", "object"}));
    // 4 px down, above the parts of the annotation and the object, which both start at 20 px.
    const QPoint strip = paint.area.topLeft() + QPoint(paint.area.width() / 2, 4);  // the tool's alone
    // About 60 px in and 49 px down, inside both parts, so its colour tells which of the two was
    // painted last.
    const QPoint middle = paint.area.center() + QPoint(0, 10);                      // annotation and object
    const QPoint selected = left.center();                                           // annotation and selection
    // The ink runs along the rectangle's edge, so a red corner shows that the tool painted after
    // it.
    EXPECT_EQ(QColor(shown.pixel(paint.area.topLeft())), QColor(Qt::red));  // the tool over the ink's outline
    EXPECT_EQ(QColor(shown.pixel(strip)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(middle)), QColor(Qt::blue));  // objects over annotations
    const QColor blend(shown.pixel(selected));
    EXPECT_NE(blend, QColor(Qt::green));  // the selection over the annotation
    // Not pure green any more, yet still more green than red: the selection is laid over the
    // annotation and lets it show through.
    EXPECT_GT(blend.green(), blend.red());
}

}  // namespace
