// The main window on the offscreen platform, through its real widgets, with
// controllers that open fake document windows.
#include "app/CQD_MainWindow.h"
#include "docview/CQD_OFDProviderInstance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/AppDialogs.h"
#include "app/CQD_App.h"
#include "app/CQD_PanelMgr.h"
#include "app/CQD_StatusBar.h"
#include "app/helpers/AppDirs.h"
#include "app/ui/CQD_RibbonBackstageView.h"
#include "app/ui/CQD_RibbonBackstageWidgets.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_UIMgr.h"
#include "app/ui/UiCommandSet.h"
#include "app/IQD_FindMgr.h"
#include "docview/CQD_OFD_Document.h"
#include "support/OfdFixture.h"
#include "app/IQD_FontSettingNotify.h"
#include "app/ui/CQD_RibbonItem.h"
#include "app/ui/CQD_RibbonTab.h"
#include "tests/app/AppFakes.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ui/UiFakes.h"

namespace {

using apptest::EventLog;

// Each test gets a fresh application, main window, settings store and temporary folder.
// Controllers and window both hang on m_app: SetUp creates the application first, registers the
// controllers by raw pointer and builds the window last, so a new member that refers to the
// application has to fit into that order.
class MainWindowTest : public ::testing::Test {
protected:
    // InitMainFrame runs after both controllers are registered, and the message box is replaced
    // before the window is shown, so a test that triggers a message is not blocked by a modal box.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        CQD_AppParts parts;
        // The raw pointer is taken before ownership of the store goes to the caller. Through
        // m_settings a test can seed values before an action and read what was written after it,
        // without going through the application.
        parts.registry = [this] {
            auto store = std::make_unique<apptest::MemoryRegistry>();
            m_settings = store.get();
            return store;
        };
        // The factory supplies no provider instance. Tests that need one create a
        // CQD_OFDProviderInstance and register it themselves.
        parts.instanceFactory = [](const QString&, IQD_App*) -> IQD_Instance* { return nullptr; };
        m_app = std::make_unique<CQD_App>(std::move(parts));
        // The number after the file type item is the document type, 2 here and 3 for the PDF
        // controller; the panel and frame tests use the same numbers. Both controllers write to
        // one m_log, so it shows the order of events across file types.
        m_ofd = std::make_unique<apptest::FrameMakingControl>(
            m_app.get(), apptest::FakeFileTypeControl::Item{"*.ofd", "OFD Files(*.ofd)", "OFD文档(*.ofd)"}, 2, &m_log);
        m_pdf = std::make_unique<apptest::FrameMakingControl>(
            m_app.get(), apptest::FakeFileTypeControl::Item{"*.pdf", "PDF Files(*.pdf)", "PDF文档(*.pdf)"}, 3, &m_log);
        m_app->RegisterFileTypeControl(m_ofd.get());
        m_app->RegisterFileTypeControl(m_pdf.get());
        m_window = std::make_unique<CQD_MainWindow>(m_app.get());
        m_window->InitMainFrame();
        // Only the text is kept; parent, icon, buttons and values are ignored. The answer is read
        // from m_answer at the moment of the call, so a test can change it between two actions.
        m_window->SetMessageBox([this](QWidget*, const QString& text, int, const QStringList&, const QList<int>&) {
            m_messages.append(text);
            return m_answer;
        });
        // The size is fixed so that checks on geometry and pixels do not depend on a default
        // window size.
        m_window->resize(1024, 768);
        m_window->show();
    }
    // The window goes before the application it was given a pointer to. The controllers are
    // members and are destroyed later, with the test object, so they are still there while window
    // and application shut down. m_settings must not be used after this.
    void TearDown() override {
        m_window.reset();
        m_app.reset();
    }
    // Creates the file on the first call for a name and returns the same path afterwards without
    // rewriting it. A test can therefore call File("a.ofd") twice to name one document, and
    // content changed in between survives. The two bytes "PK" are enough because the controllers
    // here do not parse the file.
    QString File(const QString& name) {
        const QString path = m_dir.filePath(name);
        if (!QFileInfo::exists(path)) {
            EXPECT_TRUE(apptest::WriteFile(path, "PK"));
        }
        return path;
    }
    // Null when no window is active. The cast is unchecked, so this is valid only for windows over
    // a FakeDocument; the namespace test, whose frames hold a real CQD_OFD_Document, must not use
    // it.
    apptest::FakeDocument* ActiveDocument() {
        IQD_ChildFrame* frame = m_window->GetActiveChildFrame();
        return frame ? static_cast<apptest::FakeDocument*>(frame->GetDocument()) : nullptr;
    }
    // Newest first: after opening a.ofd and then b.pdf the list is b.pdf, a.ofd.
    QStringList Recent() { return m_settings->StringList("RecentFileList", "RecentUse"); }

    QTemporaryDir m_dir;
    EventLog m_log;
    // Not owned; the store belongs to whoever called the registry factory in SetUp.
    apptest::MemoryRegistry* m_settings = nullptr;
    std::unique_ptr<CQD_App> m_app;
    std::unique_ptr<apptest::FrameMakingControl> m_ofd, m_pdf;
    std::unique_ptr<CQD_MainWindow> m_window;
    QStringList m_messages;
    // What the replaced message box returns. Yes is the default, so a test that expects a refusal
    // or a cancel has to set it first.
    int m_answer = kMessageBoxYes;
};

// Presses the button of that text on the next modal message box, keeping
// the box's text.
void AnswerNextBox(const QString& button, QString* text) {
    // Must be called before the action that opens the box. That action blocks in the box's own
    // event loop, and the zero timer fires inside that loop; set up afterwards, it would come too
    // late. The text pointer has to stay valid until then.
    QTimer::singleShot(0, [button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no message box up, the text keeps its earlier value, so a comparison after the
        // first prompt of a test does not by itself prove that a new box appeared.
        if (!box) return;
        *text = box->text();
        // The label must match exactly, including any mnemonic or space; otherwise nothing is
        // clicked.
        for (QAbstractButton* candidate : box->buttons())
            if (candidate->text() == button) QTest::mouseClick(candidate, Qt::LeftButton);
    });
}

TEST_F(MainWindowTest, OpensInOrderKeepsRecentListsAndReactivatesOpenFiles) {
    const QString a = File("a.ofd");
    const QString b = File("b.pdf");
    EXPECT_TRUE(m_window->OpenDocument(a));
    EXPECT_TRUE(m_window->OpenDocument(b));
    // Each path reaches the controller registered for its suffix and no other.
    EXPECT_EQ(m_ofd->fileOpens, QStringList{a});
    EXPECT_EQ(m_pdf->fileOpens, QStringList{b});
    EXPECT_EQ(m_window->GetChildFrameCount(), 2);
    EXPECT_EQ(Recent(), (QStringList{b, a}));
    // Both files lie in the same folder, so two opens leave a single folder entry, not a
    // duplicate.
    EXPECT_EQ(m_settings->StringList("RecentDir", "RecentUse"), QStringList{m_dir.path()});
    EXPECT_EQ(m_window->GetActiveDocumentPath(), b);
    EXPECT_EQ(m_window->windowTitle(), "Kelvane阅读器个人版 - b.pdf");
    // Each window has its own status bar; the active one is the manager's.
    EXPECT_NE(m_window->StatusBarOf(m_window->GetChildFrame(0)), m_window->StatusBarOf(m_window->GetChildFrame(1)));
    EXPECT_EQ(m_window->StatusBarMgr()->GetActiveStatusBar(), m_window->StatusBarOf(m_window->GetChildFrame(1)));
    // The tabbed area shows each window over its whole viewport.
    QCoreApplication::processEvents();
    QMdiSubWindow* active = m_window->DocumentArea()->activeSubWindow();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->size(), m_window->DocumentArea()->viewport()->size());

    // Opening an open file brings its window forward.
    EXPECT_TRUE(m_window->OpenDocument(a));
    // Still one open: the second request for a.ofd found the existing window and did not reach the
    // controller.
    EXPECT_EQ(m_ofd->fileOpens.size(), 1);
    EXPECT_EQ(m_window->GetActiveDocumentPath(), a);
    EXPECT_TRUE(m_window->IsDocumentOpen(a));
    EXPECT_FALSE(m_window->IsDocumentOpen(a + "x"));
    // The window losing activation is told before the one gaining it. The fifth entry comes from
    // the second OpenDocument(a), which adds an activation but no second window. The log is
    // compared before closing, so events from closing play no part.
    EXPECT_EQ(m_log, (EventLog{"activate a.ofd", "deactivate a.ofd", "activate b.pdf", "deactivate b.pdf",
                               "activate a.ofd"}));
    m_window->CloseAllChildFrames();
    EXPECT_EQ(m_window->GetChildFrameCount(), 0);
    EXPECT_EQ(m_window->GetActiveChildFrame(), nullptr);
    // With no document left the title falls back to the bare application name, without the
    // separator.
    EXPECT_EQ(m_window->windowTitle(), "Kelvane阅读器个人版");
}

TEST_F(MainWindowTest, TwentySixthOpenIsRefusedAndFailedOpensLeaveTheRecentList) {
    // Indexes 0 to 24 give 25 windows, which is exactly the limit; the next open is the first to
    // be refused.
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(m_window->OpenDocument(File(QStringLiteral("d%1.ofd").arg(i))));
    EXPECT_FALSE(m_window->OpenDocument(File("last.ofd")));
    EXPECT_EQ(m_messages, QStringList{"打开文档已到打开数量上限！"});
    EXPECT_EQ(m_window->GetChildFrameCount(), 25);
    EXPECT_FALSE(m_window->AddChildFrame(nullptr));
    m_window->CloseAllChildFrames();

    m_messages.clear();
    const QString broken = File("broken.ofd");
    // The file is first opened with success so that it stands in the recent list. Without this
    // step the later check that a failed open removes it would pass for the wrong reason.
    ASSERT_TRUE(m_window->OpenDocument(broken));
    m_window->CloseAllChildFrames();
    ASSERT_TRUE(Recent().contains(broken));
    // From here the controller refuses this path, although the file still exists on disk.
    m_ofd->failing = QStringList{broken};
    EXPECT_FALSE(m_window->OpenDocument(broken));
    EXPECT_FALSE(Recent().contains(broken));
    EXPECT_EQ(m_messages, QStringList{"文档打开失败！文档可能不存在或已损坏。"});
    // Muted by the caller for one failure, then set again.
    m_app->SetShowMessagesFlag(false);
    EXPECT_FALSE(m_window->OpenDocument(broken));
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_app->GetShowMessagesFlag());
    // No controller takes .txt. The failure is reported like any other, which also proves that the
    // flag really was restored: the count goes from 1 to 2.
    EXPECT_FALSE(m_window->OpenDocument(File("no-controller.txt")));
    EXPECT_EQ(m_messages.size(), 2);
}

TEST_F(MainWindowTest, CtrlOOpensTheChosenFilesInOrder) {
    const QString a = File("a.ofd");
    const QString b = File("b.ofd");
    // The dialog is expected to start in the most recent folder. The bare file names typed below
    // are resolved against that folder, so without this entry they would not lead to the test's
    // files.
    m_settings->SetValue("RecentDir", QStringList{m_dir.path()}, "RecentUse");
    QStringList filters;
    bool escape = false;
    // Has to run before the key press, because the press does not return until the dialog closes.
    // The timer then acts inside the dialog's event loop. It reads escape when it fires, so one
    // helper serves both the accepting and the cancelling round.
    auto drive = [&] {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            filters = dialog->nameFilters();
            // "fileNameEdit" is the object name inside Qt's own file dialog. A native platform
            // dialog has no such child, so this route depends on Qt's dialog being used.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            if (escape) {
                QTest::keyClick(name, Qt::Key_Escape);
                return;
            }
            // Quoting each name is how Qt's file dialog accepts several files in one line.
            name->setText("\"a.ofd\" \"b.ofd\"");
            QTest::keyClick(name, Qt::Key_Return);
        });
    };
    drive();
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_FALSE(filters.isEmpty());
    // The first filter joins the patterns of the registered controllers in registration order; the
    // per-type filters follow it.
    EXPECT_EQ(filters.front(), "所有支持的文件(*.ofd *.pdf)");
    EXPECT_TRUE(filters.contains("OFD文档(*.ofd)"));
    EXPECT_EQ(m_ofd->fileOpens, (QStringList{a, b}));
    // The files open in the typed order, a then b, so the recent list, newest first, shows them
    // reversed.
    EXPECT_EQ(Recent(), (QStringList{b, a}));
    escape = true;
    drive();
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    // Escape opened nothing: the count is still the 2 from the first round.
    EXPECT_EQ(m_ofd->fileOpens.size(), 2);
    m_window->CloseAllChildFrames();
}

TEST_F(MainWindowTest, SaveAsOffersOnlyWrittenSuffixesAndRefusesTheOwnPath) {
    const QString a = File("a.ofd");
    ASSERT_TRUE(m_window->OpenDocument(a));
    QStringList offered;
    QString proposed;
    // An empty string stands for a cancelled dialog. The lambda below holds it by reference, so
    // each later assignment changes what the next dialog returns.
    QString answer;
    m_window->SetSaveFileDialog([&](QWidget*, const QString& title, const QString& path, const QStringList& suffixes) {
        EXPECT_EQ(title, "另存为");
        offered = suffixes;
        proposed = path;
        return answer;
    });
    // Nobody writes anything: no dialog.
    EXPECT_FALSE(m_window->SaveDocumentAs(QString()));
    EXPECT_EQ(m_messages, QStringList{"文档格式不支持保存。"});
    // The offer is the union over the controllers in registration order: ofd from the first, then
    // pdf and png from the second.
    m_ofd->saveSuffixes = QStringList{"ofd"};
    m_pdf->saveSuffixes = QStringList{"pdf", "png"};
    EXPECT_FALSE(m_window->SaveDocumentAs(QString()));  // cancelled
    EXPECT_EQ(proposed, a);
    EXPECT_EQ(offered, (QStringList{"ofd", "pdf", "png"}));
    // Without the export permission only OFD.
    ActiveDocument()->permissions = ~0x10u;
    EXPECT_FALSE(m_window->SaveDocumentAs(m_dir.filePath("out")));
    EXPECT_EQ(offered, QStringList{"ofd"});
    // The argument is a folder: it replaces the document's own folder in the proposal while the
    // file name a.ofd is kept.
    EXPECT_EQ(proposed, m_dir.filePath("out/a.ofd"));
    // Choosing the document's own path must be refused before a controller is asked to write,
    // hence the check that savedAs stays empty.
    answer = a;
    m_messages.clear();
    EXPECT_FALSE(m_window->SaveDocumentAs(QString()));
    EXPECT_EQ(m_messages, QStringList{"无法另存为此文档。它可能是只读的，或者正在被其他应用程序使用。请检查或者采用不同路径。"});
    EXPECT_TRUE(m_ofd->savedAs.isEmpty());
    ActiveDocument()->permissions = ~0u;
    // The controller is picked by the chosen suffix, not by the document's type: an OFD document
    // saved as .png goes to the controller that listed png.
    answer = m_dir.filePath("copy.png");
    EXPECT_TRUE(m_window->SaveDocumentAs(QString()));
    EXPECT_EQ(m_pdf->savedAs, QStringList{answer});
    EXPECT_EQ(m_window->GetChildFrameCount(), 1);  // an image is not reopened
    answer = m_dir.filePath("copy.ofd");
    EXPECT_TRUE(m_window->SaveDocumentAs(QString()));
    EXPECT_EQ(m_ofd->savedAs, QStringList{answer});
    // An OFD target, unlike the image before it, becomes the active document after saving.
    EXPECT_EQ(m_window->GetActiveDocumentPath(), answer);
    // A document without a file is proposed as "未命名.ofd".
    ActiveDocument()->sourcePath.clear();
    // With no source path there is no folder to propose either, so the most recent folder is used.
    // It is set to a subfolder here so that the result cannot be mistaken for the folder of a.ofd.
    m_settings->SetValue("RecentDir", QStringList{m_dir.filePath("recent")}, "RecentUse");
    answer.clear();
    m_window->SaveDocumentAs(QString());
    EXPECT_EQ(proposed, m_dir.filePath("recent/未命名.ofd"));
    m_window->CloseAllChildFrames();
}

TEST_F(MainWindowTest, ClosePromptAnswersAndTheTabCloseButton) {
    m_window->SetMessageBox({});
    // Puts the real message box in place of the recording one, because this test clicks actual
    // buttons. Each close that prompts therefore needs an AnswerNextBox call before it, or it
    // would wait for a user.
    m_window->SetMessageBox([](QWidget* parent, const QString& text, int icon, const QStringList& buttons,
                               const QList<int>& values) { return ShowMessageBox(parent, text, icon, buttons, values); });
    ASSERT_TRUE(m_window->OpenDocument(File("a.ofd")));
    // Kept to show later that the surviving window is the same object and not a reopened one.
    auto* frame = m_window->GetActiveChildFrame();
    QMdiSubWindow* sub = m_window->DocumentArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    ActiveDocument()->modified = true;
    QString text;
    AnswerNextBox("取消", &text);
    sub->close();
    EXPECT_EQ(text, "文档已被修改，是否保存？");
    EXPECT_EQ(m_window->GetChildFrameCount(), 1);
    // Yes with a save that fails keeps the window.
    AnswerNextBox("是", &text);
    sub->close();
    EXPECT_EQ(m_window->GetChildFrame(0), frame);
    AnswerNextBox("否", &text);
    sub->close();
    // Lets deletions that Qt has deferred to the event loop take place before the windows are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->GetChildFrameCount(), 0);

    // The tab's close button closes an unmodified window without asking.
    ASSERT_TRUE(m_window->OpenDocument(File("b.ofd")));
    ASSERT_TRUE(m_window->OpenDocument(File("c.ofd")));
    auto* tabs = m_window->DocumentArea()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    // The style decides on which side of a tab the close button sits, so both sides are tried.
    QWidget* close = tabs->tabButton(0, QTabBar::RightSide);
    if (!close) close = tabs->tabButton(0, QTabBar::LeftSide);
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->GetChildFrameCount(), 1);
    // Tab 0 was b.ofd, so its button closes an inactive window and c.ofd has to stay active.
    EXPECT_EQ(m_window->GetActiveDocumentPath(), m_dir.filePath("c.ofd"));
    m_window->CloseAllChildFrames();
}

TEST_F(MainWindowTest, MainWindowCloseAsksPerModifiedDocumentInOrder) {
    ASSERT_TRUE(m_window->OpenDocument(File("a.ofd")));
    ASSERT_TRUE(m_window->OpenDocument(File("b.ofd")));
    ASSERT_TRUE(m_window->OpenDocument(File("c.ofd")));
    // Only the first and third documents are modified; b.ofd must not cause a question.
    for (int i : {0, 2})
        static_cast<apptest::FakeDocument*>(m_window->GetChildFrame(i)->GetDocument())->modified = true;
    // Cancel at the first question stops the whole close: one message, and c.ofd is not asked
    // about.
    m_answer = kMessageBoxCancel;
    EXPECT_FALSE(m_window->close());
    EXPECT_EQ(m_messages.size(), 1);
    // No lets the close go on, so both modified documents are asked about this time: 1 message
    // from before plus 2 makes 3.
    m_answer = kMessageBoxNo;
    EXPECT_TRUE(m_window->close());
    EXPECT_EQ(m_messages.size(), 3);
    EXPECT_TRUE(m_window->CloseAllChildFrames());
    EXPECT_EQ(m_messages.size(), 3);  // the exit closes without asking again
}

TEST_F(MainWindowTest, KeysSettingsAndSecondStartMessages) {
    int runs = 0;
    std::vector<int> pages;
    m_window->SetSettingsRunner([&](int page) {
        ++runs;
        pages.push_back(page);
    });
    QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    // The shortcut has to match its modifiers exactly; with Shift added the runner is not called.
    QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(runs, 1);
    // This value leads to the settings instead of setting a colour: the runner gets page 1, while
    // Ctrl+K gave page 0.
    m_window->SetPageBackground(10234);
    EXPECT_EQ(pages, (std::vector<int>{0, 1}));

    // Paths from a second start wait while the OFD provider is busy, and
    // open in order once it is not.
    auto* provider = new CQD_OFDProviderInstance(m_app.get());  // a module: released by the application
    ASSERT_TRUE(m_app->RegisterInstance(provider));
    // Busy must be set before the messages arrive, otherwise the paths would open at once and the
    // waiting would go untested.
    provider->SetBusy(true);
    const QString a = File("a.ofd");
    const QString b = File("b.ofd");
    m_window->OnInstanceMessage(a);
    m_window->OnInstanceMessage(b);
    // This message is a command and not a path. It comes in while two paths wait and must neither
    // open a file nor disturb them.
    m_window->OnInstanceMessage("/ActiveMainWindow");
    EXPECT_TRUE(m_ofd->fileOpens.isEmpty());
    // Clearing the flag opens the waiting files within this call; the next line checks them
    // without running the event loop.
    provider->SetBusy(false);
    EXPECT_EQ(m_ofd->fileOpens, (QStringList{a, b}));
    m_window->CloseAllChildFrames();
}

// A text tool's listener of the ribbon's font controls.
class FontListener : public IQD_FontSettingNotify {
public:
    FontListener(QStringList* log, const QString& name) : m_log(log), m_name(name) {}
    void OnFontColorChanged(const QColor& color) override { m_log->append(m_name + " colour " + color.name()); }
    void OnFontNameChanged(const QString& font) override { m_log->append(m_name + " name " + font); }
    void OnFontSizeChanged(float size) override { m_log->append(m_name + " size " + QString::number(size)); }

private:
    // Not owned; the list has to outlive the listener.
    QStringList* m_log;
    QString m_name;
};

TEST_F(MainWindowTest, FontControlsSpeakOnlyWhileTextIsEdited) {
    auto* provider = new CQD_OFDProviderInstance(m_app.get());  // a module: released by the application
    ASSERT_TRUE(m_app->RegisterInstance(provider));
    QStringList log;
    FontListener first(&log, "first");
    FontListener second(&log, "second");
    m_app->RegisterFontSettingNotify(&first);
    m_app->RegisterFontSettingNotify(&second);
    CQD_RibbonBar* bar = m_window->UIMgr()->GetRibbonBar();
    CQD_RibbonTab* format = bar->FindTab("Ribbon_Page_Format");
    ASSERT_NE(format, nullptr);
    EXPECT_FALSE(format->IsTabVisible());
    CQD_RibbonItem* colour = bar->FindItem("Ribbon_Item_Format_Font_TextColor");
    QComboBox* size = bar->FindItem("Ribbon_Item_Format_Font_FontSize")->GetComboBox();
    QComboBox* font = bar->FindItem("Ribbon_Item_Format_Font_FontName")->GetComboBox();
    ASSERT_TRUE(colour && size && font);
    // Added by hand because the fonts present differ between machines. The entry is then looked up
    // by text, since its position in the box is not known.
    font->addItem(QStringLiteral("宋体"));
    font->setCurrentIndex(font->findText(QStringLiteral("宋体")));
    // Emits the signals that user input would cause. Setting the edit text alone does not raise
    // editingFinished, so that signal is sent explicitly after it.
    auto useControls = [&] {
        emit colour->colorChanged(QColor(Qt::red));
        size->setEditText(QStringLiteral("10.5"));
        emit size->lineEdit()->editingFinished();
        emit font->activated(font->currentIndex());
    };
    // Outside text editing the same three actions must reach no listener. This is the baseline for
    // the identical calls further down.
    useControls();
    EXPECT_TRUE(log.isEmpty());

    // Editing starts: the format page shows and is current, and the name
    // shown goes to the tools.
    provider->SetTextEditing(true);
    EXPECT_TRUE(format->IsTabVisible());
    EXPECT_EQ(bar->GetCurrentTab(), format);
    EXPECT_EQ(log, (QStringList{"first name 宋体", "second name 宋体"}));
    log.clear();
    useControls();
    // One action reaches both listeners before the next action starts: three actions times two
    // listeners give six entries, in the order colour, size, name.
    EXPECT_EQ(log, (QStringList{"first colour #ff0000", "second colour #ff0000", "first size 10.5", "second size 10.5",
                                "first name 宋体", "second name 宋体"}));
    log.clear();
    // Leaving the format page during editing sends the font name once more, but neither colour nor
    // size.
    bar->SetCurrentTab("Ribbon_Page_Home");
    EXPECT_EQ(log, (QStringList{"first name 宋体", "second name 宋体"}));

    // Editing ends: the format page goes, the home page is current, the
    // controls are quiet again.
    bar->SetCurrentTab("Ribbon_Page_Format");
    provider->SetTextEditing(false);
    EXPECT_FALSE(format->IsTabVisible());
    EXPECT_EQ(bar->GetCurrentTab()->GetName(), "Ribbon_Page_Home");
    log.clear();
    useControls();
    EXPECT_TRUE(log.isEmpty());
}

// A display view that records the keys it gets.
class KeyRecorder : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        keys.push_back(event->key());
        event->accept();
    }
};

TEST_F(MainWindowTest, KeysGoToTheActiveViewWhileTextIsEdited) {
    auto* provider = new CQD_OFDProviderInstance(m_app.get());  // a module: released by the application
    ASSERT_TRUE(m_app->RegisterInstance(provider));
    int settingsRuns = 0;
    m_window->SetSettingsRunner([&](int) { ++settingsRuns; });
    ASSERT_TRUE(m_window->OpenDocument(File("a.ofd")));
    auto* frame = static_cast<apptest::FakeWidgetFrame*>(m_window->GetChildFrame(0));
    KeyRecorder view;
    // Makes the recorder the view that receives forwarded keys. It is a local object and not owned
    // by the frame.
    frame->displayView = &view;

    provider->SetTextEditing(true);
    QTest::keyClick(m_window.get(), Qt::Key_A);
    QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
    // QTest presses the modifier as a key of its own, so Ctrl+K arrives as Key_Control and then
    // Key_K. While text is edited the view gets both and the settings shortcut does not run.
    EXPECT_EQ(view.keys, (std::vector<int>{Qt::Key_A, Qt::Key_Control, Qt::Key_K}));
    EXPECT_EQ(settingsRuns, 0);
    // Enter in the Format page's font boxes is theirs, not the editor's.
    CQD_RibbonBar* bar = m_window->UIMgr()->GetRibbonBar();
    // Both the main Enter key and the keypad one are tried, as Qt reports them as different keys.
    // An editable box takes its keys in its line edit, a fixed one directly.
    for (const char* item : {"Ribbon_Item_Format_Font_FontSize", "Ribbon_Item_Format_Font_FontName"}) {
        QComboBox* box = bar->FindItem(QLatin1String(item))->GetComboBox();
        ASSERT_NE(box, nullptr) << item;
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(box->lineEdit() ? static_cast<QWidget*>(box->lineEdit()) : box, key);
    }
    EXPECT_EQ(view.keys, (std::vector<int>{Qt::Key_A, Qt::Key_Control, Qt::Key_K}));
    // A key the view does not take is not sent round again.
    frame->displayView = frame;
    QTest::keyClick(m_window.get(), Qt::Key_B);

    frame->displayView = &view;
    provider->SetTextEditing(false);
    QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(settingsRuns, 1);
    // With editing off Ctrl+K is the window's shortcut again: the settings ran once and the view
    // still has its three keys.
    EXPECT_EQ(view.keys.size(), 3u);
    // Detached before the frames close, because the view lives on this function's stack.
    frame->displayView = nullptr;
    m_window->CloseAllChildFrames();
}

// The find service's reset, counted.
class CountingFind : public IQD_FindMgr {
public:
    void ResetAdvancedFind() override { ++resets; }
    int resets = 0;
};

TEST_F(MainWindowTest, SealingAndTheAdvancedFindFollowTheActiveWindow) {
    // Command sets are registered in one place for the whole process, so the scoped helper keeps
    // this one from reaching other tests.
    apptest::ScopedCommandSets sets;
    auto seal = sets.Add("OFD_Seal");
    emit m_window->OnSignSeal();
    EXPECT_TRUE(seal->executed.empty());  // no document
    CountingFind find;
    m_app->SetFindMgr(&find);
    ASSERT_TRUE(m_window->OpenDocument(File("a.ofd")));
    emit m_window->OnSignSeal();
    EXPECT_EQ(seal->executed, std::vector<int>{11071});
    EXPECT_EQ(find.resets, 0);  // an OFD window

    // Multi-document (5) and OPG (4) windows reset the advanced find when
    // they become active.
    for (int kind : {5, 4}) {
        // These kinds have no controller in this test, so document and frame are built by hand and
        // passed to AddChildFrame instead of going through OpenDocument.
        auto* document = new apptest::FakeDocument(m_app.get(), kind);
        document->filePath = File(kind == 5 ? "m.ofd" : "o.opg");
        auto* frame = new apptest::FakeWidgetFrame(m_app.get(), document);
        ASSERT_TRUE(m_window->AddChildFrame(frame));
    }
    // Adding a frame also activates it, so each of the two counts one reset.
    EXPECT_EQ(find.resets, 2);
    // Frame 0 is the OFD window: activating it leaves the count at 2. Going back to frame 1, the
    // multi-document one, raises it to 3.
    m_window->ActivateChildFrame(m_window->GetChildFrame(0));
    EXPECT_EQ(find.resets, 2);
    m_window->ActivateChildFrame(m_window->GetChildFrame(1));
    EXPECT_EQ(find.resets, 3);
    m_window->CloseAllChildFrames();
    // The find object is local, so the application must let go of it before the function ends.
    m_app->SetFindMgr(nullptr);
}

// A document window over a real OFD document, which it owns.
class OfdDocumentFrame : public QWidget, public IQD_ChildFrame {
public:
    explicit OfdDocumentFrame(std::unique_ptr<CQD_OFD_Document> document) : m_document(std::move(document)) {}
    QWidget* GetWidget() override { return this; }
    int GetDocType() override { return 2; }
    IQD_Base_Document* GetDocument() override { return m_document.get(); }
    QString GetSourceFileName() override { return m_document->GetSourceFileName(); }

private:
    std::unique_ptr<CQD_OFD_Document> m_document;
};

TEST_F(MainWindowTest, TheNamespaceCheckRepairsIntoAnotherFile) {
    // Builds a one-page package in memory. Only the namespace of the page's Content.xml varies;
    // the other parts stay correct, so a wrong value yields exactly one fault.
    auto package = [](const char* pageNamespace) {
        return XK::test::MakePackage(
            {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
             {"Doc_0/Document.xml",
              XK::test::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID>",
                                    "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
             {"Doc_0/Pages/Page_0/Content.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                            "<ofd:Page xmlns:ofd=\"") +
                                                    pageNamespace + "\"><ofd:Content/></ofd:Page>"}});
    };
    // Opens the document directly and adds its frame, bypassing the controllers, which would make
    // a FakeDocument.
    auto open = [&](const QString& path) {
        auto document = std::make_unique<CQD_OFD_Document>(m_app.get());
        EXPECT_TRUE(document->Open(path));
        auto* frame = new OfdDocumentFrame(std::move(document));
        EXPECT_TRUE(m_window->AddChildFrame(frame));
        return frame;
    };
    auto write = [&](const QString& name, const std::string& bytes) {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(apptest::WriteFile(path, bytes));
        return path;
    };

    // Nothing to repair.
    open(write("clean.ofd", package("http://www.ofdspec.org/2016")));
    m_window->CheckNameSpace();
    EXPECT_EQ(m_messages, QStringList{"本文档不包含命名空间错误。"});
    m_window->CloseAllChildFrames();

    const std::string broken = package("http://example.com/other");
    const QString brokenPath = write("broken.ofd", broken);
    open(brokenPath);
    // Without the dialog nothing happens.
    m_messages.clear();
    // An empty runner means that a faulty document produces neither a repair nor a message.
    m_window->SetNamespaceCheckRunner({});
    m_window->CheckNameSpace();
    EXPECT_TRUE(m_messages.isEmpty());

    // The dialog may not name the open document's own file.
    QString target = brokenPath;
    int shown = 0;
    // The runner stands in for the dialog: it receives the faults found, writes the chosen path
    // into savePath and returns true for accepted.
    m_window->SetNamespaceCheckRunner([&](const std::map<std::string, QString>& faults, QString& savePath) {
        ++shown;
        EXPECT_EQ(faults.size(), 1u);
        savePath = target;
        return true;
    });
    m_window->CheckNameSpace();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(m_messages, QStringList{"无法另存为此文档。它可能是只读的，或者正在被其他应用程序使用。请检查或者采用不同路径。"});
    // The refusal has to come before anything is written: the file must still hold the same bytes
    // as the package built above.
    QFile original(brokenPath);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll().toStdString(), broken);

    // Another file gets the repaired copy; nothing is left in the data folder.
    m_messages.clear();
    target = m_dir.filePath("repaired.ofd");
    // Taken before the repair and compared afterwards, since the folder may already hold files of
    // its own.
    const QStringList dataBefore = QDir(GetDataDir()).entryList(QDir::Files);
    m_window->CheckNameSpace();
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(QDir(GetDataDir()).entryList(QDir::Files), dataBefore);
    // The copy is checked by opening it afresh. CheckNamespaces returning true with an empty map
    // shows that the page's wrong namespace is gone.
    CQD_OFD_Document repaired(m_app.get());
    ASSERT_TRUE(repaired.Open(target));
    std::map<std::string, QString> faults;
    EXPECT_TRUE(repaired.CheckNamespaces(faults));
    EXPECT_TRUE(faults.empty());
    m_window->CloseAllChildFrames();
}

TEST_F(MainWindowTest, SettingsAppliedToEveryWindow) {
    ASSERT_TRUE(m_window->OpenDocument(File("a.ofd")));
    ASSERT_TRUE(m_window->OpenDocument(File("b.pdf")));
    auto* ofd = static_cast<apptest::FakeWidgetFrame*>(m_window->GetChildFrame(0));
    auto* pdf = static_cast<apptest::FakeWidgetFrame*>(m_window->GetChildFrame(1));
    for (int value : {0, 1, 2, 3, 4, 5, 6, 9}) m_window->ApplyPageLayout(value);
    // Settings value and layout mode are not the same number: 1 becomes 2 and 2 becomes 1, while
    // 0, 3, 4 and 5 pass through. Values outside that range, here 6 and 9, fall back to mode 2.
    EXPECT_EQ(ofd->layoutModes, (std::vector<int>{0, 2, 1, 3, 4, 5, 2, 2}));
    EXPECT_EQ(pdf->layoutModes, ofd->layoutModes);
    for (int value : {0, 1, 2, 3, 4}) m_window->ApplyZoom(value, 1.5f);
    ASSERT_EQ(ofd->zooms.size(), 5u);
    // Expected modes for zoom values 0 to 4: value 3 turns into mode 5 and value 4 into mode 0.
    // The scale 1.5 is passed along in each case, including those with a fitted mode.
    const int modes[] = {0, 1, 2, 5, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(ofd->zooms[i].first, modes[i]);
        EXPECT_FLOAT_EQ(ofd->zooms[i].second, 1.5f);
    }

    // Page background: exactly these keys, nothing when unchanged.
    m_window->SetPageBackground(10231);
    EXPECT_TRUE(m_settings->values.isEmpty() || !m_settings->Contains("ColorMode", "prefersetting"));
    m_window->SetPageBackground(10232);
    // An absent key also reads as 0 here, so a check against 0 alone proves little. The count of
    // five child keys below is what shows that all of them were written.
    const auto key = [this](const char* name) { return m_settings->Value(name, {}, "prefersetting"); };
    EXPECT_EQ(key("ColorMode").toInt(), 1);
    EXPECT_EQ(key("bUseAppColor").toInt(), 0);
    EXPECT_EQ(key("PageBgColor").toUInt(), 0x000000u);
    EXPECT_EQ(key("TextColor").toUInt(), 0xFFFFFFu);
    EXPECT_EQ(key("bOnlyForWB").toInt(), 1);
    EXPECT_EQ(m_settings->ChildKeys("prefersetting").size(), 5);
    // One change repaints the OFD window once and leaves the PDF window alone.
    EXPECT_EQ(ofd->refreshes, 1);
    EXPECT_EQ(pdf->refreshes, 0);
    m_window->SetPageBackground(10233);
    EXPECT_EQ(key("PageBgColor").toUInt(), 0xCCEDC7u);
    EXPECT_EQ(key("TextColor").toUInt(), 0x000000u);
    // Repeating the current value does nothing: the count of 2 comes from 10232 and the first
    // 10233.
    m_window->SetPageBackground(10233);
    EXPECT_EQ(ofd->refreshes, 2);
    m_window->SetPageBackground(10231);
    // Returning to the starting value writes it out in full, with the application colour on and a
    // white page; the keys are not removed.
    EXPECT_EQ(key("bUseAppColor").toInt(), 1);
    EXPECT_EQ(key("PageBgColor").toUInt(), 0xFFFFFFu);
    m_window->CloseAllChildFrames();
}

TEST_F(MainWindowTest, AutoSaveCopiesModifiedDocumentsUntilSaved) {
    // Without bAutoSave in the settings no timer is created.
    m_window->StartAutoSaveTimer();
    EXPECT_EQ(m_window->AutoSaveTimer(), nullptr);
    m_settings->SetValue("bAutoSave", true, "prefersetting");
    m_settings->SetValue("AutoSaveTime", 7, "prefersetting");
    ASSERT_TRUE(m_window->OpenDocument(File("a.ofd")));
    ASSERT_NE(m_window->AutoSaveTimer(), nullptr);
    // The setting is in minutes and the interval in milliseconds: 7 gives 420000.
    EXPECT_EQ(m_window->AutoSaveTimer()->interval(), 7 * 60000);
    ActiveDocument()->bytes = "PK-edited";
    const QString copy = m_window->AutoSavePath(ActiveDocument()->filePath);
    EXPECT_EQ(copy, GetDataDir() + "/AutoSave/a.ofd");
    // The copy lies in the data folder and not in the test's temporary one, so a file left by an
    // earlier run could still be there and spoil the next check.
    QFile::remove(copy);
    m_window->AutoSave();
    EXPECT_FALSE(QFileInfo::exists(copy));  // not modified
    ActiveDocument()->modified = true;
    m_window->AutoSave();
    EXPECT_EQ(apptest::ReadAll(copy), "PK-edited");
    EXPECT_EQ(apptest::ReadAll(m_dir.filePath("a.ofd")), "PK");  // never the document's own file
    // A failed save keeps the copy, a save that works removes it.
    EXPECT_FALSE(m_window->SaveActiveDocument());
    EXPECT_TRUE(QFileInfo::exists(copy));
    ActiveDocument()->saveResult = true;
    EXPECT_TRUE(m_window->SaveActiveDocument());
    EXPECT_FALSE(QFileInfo::exists(copy));
    // Cleared so that closing does not ask about the document.
    ActiveDocument()->modified = false;
    m_window->CloseAllChildFrames();
    QFile::remove(copy);
}

}  // namespace

namespace {

TEST_F(MainWindowTest, FindBoxKeysBackstageAndTheRibbonAboveAnEmptyArea) {
    std::vector<int> finds;
    UiCommandSet set;
    set.name = "OFD_Find";
    // Records the command id and reports it as handled. It holds finds by reference, which is why
    // the set is unregistered below before the function ends.
    set.exec = [&](IQD_App*, int id) {
        finds.push_back(id);
        return true;
    };
    RegisterCommandSet(set);
    QLineEdit* find = m_window->FindEdit();
    // The box shows once the state timer finds its module's commands.
    ASSERT_NE(find, nullptr);
    // Waits up to one second instead of checking at once, because the box reacts to a timer and
    // not to the registration itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return find->isVisible() && find->isEnabled(); }, 1000));
    // QApplication reports a focus widget only for an active window, so the window is activated
    // before Ctrl+F is tried.
    QApplication::setActiveWindow(m_window.get());
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), find);
    QTest::keyClick(find, Qt::Key_Return);
    QTest::keyClick(find, Qt::Key_Enter, Qt::ShiftModifier);
    QTest::keyClick(find, Qt::Key_Return, Qt::ShiftModifier);
    // Plain Enter sends 11175 and Shift+Enter 11174; the main and keypad keys behave alike.
    EXPECT_EQ(finds, (std::vector<int>{11175, 11174, 11174}));
    UnregisterCommandSet("OFD_Find");

    bool properties = false;
    int shown = 0;
    CQD_RibbonBackstageView* backstage = m_window->UIMgr()->GetRibbonBar()->GetBackstageView();
    ASSERT_NE(backstage, nullptr);
    QObject::connect(backstage, &CQD_RibbonBackstageView::aboutToShow, [&](bool flag) {
        ++shown;
        properties = flag;
    });
    QTest::keyClick(m_window.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(properties);
    // Closed before the picture is taken, as it would otherwise cover the ribbon and the document
    // area.
    backstage->Close();

    // The window as a user sees it at 1024 x 768: the ribbon's tab row
    // drawn above the empty document area.
    m_window->resize(1024, 768);
    QCoreApplication::processEvents();
    const QImage image = m_window->grab().toImage();
    ASSERT_EQ(image.size(), QSize(1024, 768));
    // Set the variable to a file path to keep the picture for inspection; when it is empty nothing
    // is written.
    const QString shot = qEnvironmentVariable("KR_MAIN_WINDOW_SHOT");
    if (!shot.isEmpty()) image.save(shot);
    QWidget* ribbon = m_window->RibbonWidget();
    ASSERT_NE(ribbon, nullptr);
    // The document area is mapped into window coordinates because the picture covers the whole
    // window.
    const QRect area(m_window->DocumentArea()->mapTo(m_window.get(), QPoint(0, 0)), m_window->DocumentArea()->size());
    ASSERT_GT(area.top(), 20);
    const QRgb background = image.pixel(area.center());
    EXPECT_EQ(background, QColor(0xF5, 0xF2, 0xF0).rgb());
    int drawn = 0;
    // Counts pixels in the top left strip of 400 by 24 that differ from one reference pixel far to
    // the right. More than 100 out of 9600 means that text or tabs were really painted there.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 400; ++x)
            if (image.pixel(x, y) != image.pixel(1000, 2)) ++drawn;
    EXPECT_GT(drawn, 100);
    // Samples a coarse grid inside the area, with steps of 37 and 53 and a margin at the edges.
    // Each sample must equal the centre colour, so a stray widget or drawing over the empty area
    // shows up.
    for (int y = area.top() + 40; y < area.bottom() - 40; y += 37)
        for (int x = area.left() + 10; x < area.right() - 10; x += 53) ASSERT_EQ(image.pixel(x, y), background) << x << "," << y;
}

// A backstage page that writes down what the main window asks of it.
class RecordingPage : public CQD_RibbonBackstagePage {
public:
    RecordingPage(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void ReloadRecentLists() override { m_log->push_back(m_name + " reload"); }
    void LoadActiveDocument() override { m_log->push_back(m_name + " load"); }
    // Counted instead of logged, so that timer ticks do not mix with the exact comparisons of the
    // log.
    void UpdateModifyFlag() override { ++writeBacks; }
    void RefreshForDocument() override { m_log->push_back(m_name + " refresh"); }
    int writeBacks = 0;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

TEST_F(MainWindowTest, TheBackstagePagesHearWhenItShowsAndWhenDocumentsChange) {
    CQD_RibbonBar* bar = m_window->UIMgr()->GetRibbonBar();
    CQD_RibbonBackstageView* backstage = bar->GetBackstageView();
    std::vector<std::string> log;
    auto* open = new RecordingPage("open", &log);
    auto* saveAs = new RecordingPage("save as", &log);
    auto* properties = new RecordingPage("properties", &log);
    backstage->AddPage("Ribbon_Backstage_Item_Open", 0, QString(), QString(), open);
    backstage->AddPage("Ribbon_Backstage_Item_SaveAs", 0, QString(), QString(), saveAs);
    backstage->AddPage("Ribbon_Backstage_Item_DocProperty", 0, QString(), QString(), properties);

    // The write-back timer's ticks, fired here instead of waited for.
    auto tick = [](QTimer* timer) { EXPECT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection)); };

    EXPECT_EQ(m_window->BackstageWriteBackTimer(), nullptr);
    bar->ShowBackstage(false);
    EXPECT_EQ(backstage->GetCurrentPage(), open);
    // One show reloads the recent lists of the open and save-as pages and loads the document into
    // the properties page, even though the open page is the one displayed.
    EXPECT_EQ(log, (std::vector<std::string>{"open reload", "save as reload", "properties load"}));
    // Written back every second while shown, no more once it hides.
    QPointer<QTimer> timer = m_window->BackstageWriteBackTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(properties->writeBacks, 0);
    tick(timer);
    tick(timer);
    EXPECT_EQ(properties->writeBacks, 2);
    backstage->Close();
    EXPECT_TRUE(timer.isNull());
    EXPECT_EQ(m_window->BackstageWriteBackTimer(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(properties->writeBacks, 2);

    // Ctrl+D shows the properties page; showing again keeps one timer.
    log.clear();
    properties->writeBacks = 0;
    QApplication::setActiveWindow(m_window.get());
    QTest::keyClick(m_window.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(backstage->GetCurrentPage(), properties);
    timer = m_window->BackstageWriteBackTimer();
    ASSERT_NE(timer, nullptr);
    bar->ShowBackstage(true);
    // Two shows with three entries each: the repeated show reloads the pages although the
    // backstage was already open.
    EXPECT_EQ(log.size(), 6u);
    // The first show's timer went with the second show: one timer writes back.
    EXPECT_TRUE(timer.isNull());
    timer = m_window->BackstageWriteBackTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    tick(timer);
    EXPECT_EQ(properties->writeBacks, 1);
    backstage->Close();

    // Activation, open and save refresh the properties page.
    log.clear();
    ASSERT_TRUE(m_window->OpenDocument(File("a.ofd")));
    EXPECT_EQ(log, (std::vector<std::string>{"properties refresh", "properties refresh"}));  // activated, opened
    log.clear();
    ASSERT_TRUE(m_window->OpenDocument(File("b.ofd")));
    ASSERT_TRUE(m_window->OpenDocument(File("a.ofd")));  // brought forward: activated only
    // Opening b.ofd gives two refreshes, for activation and open; bringing a.ofd forward gives
    // one.
    EXPECT_EQ(log.size(), 3u);
    log.clear();
    ActiveDocument()->saveResult = true;
    ASSERT_TRUE(m_window->SaveActiveDocument());
    EXPECT_EQ(log, std::vector<std::string>{"properties refresh"});
    log.clear();
    ActiveDocument()->saveResult = false;
    EXPECT_FALSE(m_window->SaveActiveDocument());
    // A failed save leaves the document's state as it was, so the page is not refreshed.
    EXPECT_TRUE(log.empty());
    m_window->CloseAllChildFrames();
}

TEST_F(MainWindowTest, PanelButtonsFromTheShippedDescription) {
    EventLog log;
    // All nine panels get a factory, so the differing counts per document type below come from the
    // description and not from an absent factory. The key is captured by value, since the loop
    // variable is gone by the time a factory may run.
    for (const char* key : {"SemanticTreePanel", "ThumbnailPanel", "OutlinePanel", "BookmarkPanel", "LayerPanel",
                            "MultilVersionPanel", "FileAttachmentPanel", "AnnotsPanel", "SignaturePanel"})
        m_window->PanelMgr()->RegisterPanelProxyFactory(
            key, [&log, key](IQD_App*) { return new apptest::FakePanelProxy(key, &log); });
    EXPECT_EQ(m_window->PanelMgr()->ButtonsFor(2).size(), 9u);
    EXPECT_EQ(m_window->PanelMgr()->ButtonsFor(3).size(), 5u);
    ASSERT_EQ(m_window->PanelMgr()->ButtonsFor(5).size(), 1u);
    EXPECT_EQ(m_window->PanelMgr()->ButtonsFor(5).front().key, "SignaturePanel");
}

}  // namespace
