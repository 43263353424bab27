// The small dialogs as the main window runs them: the namespace check over
// a corpus package repaired into a new file, About, the command-line help
// and the trace-source commands.
#include "app/DialogRunners.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/AppDialogs.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/ui/AppCommands.h"
#include "dialogs/CQD_AboutDialog.h"
#include "dialogs/CQD_CmdlineDialog.h"
#include "dialogs/CQD_NameSpaceCheckDlg.h"
#include "dialogs/CTraceSourceDlg.h"
#include "dialogs/CTraceSourceParserDlg.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "tests/app/AppFakes.h"
#include "tests/app/ModalDriver.h"

namespace {

// A minimal child frame around a document that it owns. GetDocument lends a bare pointer, valid
// only as long as the frame lives.
class OfdFrame : public QWidget, public IQD_ChildFrame {
public:
    explicit OfdFrame(std::unique_ptr<CQD_OFD_Document> document) : m_document(std::move(document)) {}
    QWidget* GetWidget() override { return this; }
    int GetDocType() override { return 2; }
    IQD_Base_Document* GetDocument() override { return m_document.get(); }
    QString GetSourceFileName() override { return m_document->GetSourceFileName(); }

private:
    std::unique_ptr<CQD_OFD_Document> m_document;
};

class DialogRunnersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        CQD_AppParts parts;
        parts.registry = [] { return std::make_unique<apptest::MemoryRegistry>(); };
        // Creates no sub-instances, so the window runs without the optional modules and their
        // dialogs.
        parts.instanceFactory = [](const QString&, IQD_App*) -> IQD_Instance* { return nullptr; };
        m_app = std::make_unique<CQD_App>(std::move(parts));
        m_window = std::make_unique<CQD_MainWindow>(m_app.get());
        m_window->InitMainFrame();
        // Records each text and answers OK at once; a real message box would wait for input and
        // block the test.
        m_window->SetMessageBox([this](QWidget*, const QString& text, int, const QStringList&, const QList<int>&) {
            m_messages.append(text);
            return kMessageBoxOk;
        });
        m_window->resize(1024, 768);
        m_window->show();
    }
    // The window holds a pointer to the application, so it goes first. Doing this here also means
    // that m_messages, which the message callback appends to, still exists while the window
    // closes.
    void TearDown() override {
        m_window.reset();
        m_app.reset();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CQD_App> m_app;
    std::unique_ptr<CQD_MainWindow> m_window;
    QStringList m_messages;
};

TEST_F(DialogRunnersTest, NamespaceDialogRepairsACorpusPackageIntoANewFile) {
    const std::filesystem::path corpus = std::filesystem::path(KR_CORPUS_DIR) /
                                         "ofd/ofdrw/ofdrw-sign/src/test/resources/namespace_no_std.ofd";
    if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "corpus file absent";
    // Works on a copy in the temporary folder, because the repaired file is proposed next to its
    // source and the corpus must stay unchanged.
    const QString source = m_dir.filePath("namespace_no_std.ofd");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(corpus.string()), source));
    auto document = std::make_unique<CQD_OFD_Document>(m_app.get());
    ASSERT_TRUE(document->Open(source));
    ASSERT_TRUE(m_window->AddChildFrame(new OfdFrame(std::move(document))));
    QFile original(source);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Kept for the last comparison, which proves that the repair wrote only to the new file.
    const QByteArray before = original.readAll();
    original.close();

    QString proposal;
    int rows = 0;
    // The handler is set up before the command because CheckNameSpace blocks in the dialog; the
    // clicks have to come from inside its modal run.
    apptest::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CQD_NameSpaceCheckDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        rows = dialog->Table()->rowCount();
        // Strictly ascending text in column 1 proves that the rows are sorted and hold no
        // duplicates.
        for (int row = 1; row < rows; ++row)
            EXPECT_LT(dialog->Table()->item(row - 1, 1)->text(), dialog->Table()->item(row, 1)->text());
        // Replaces the system's file dialog and accepts whatever name is proposed.
        dialog->SetSaveFileDialog([&](QWidget*, const QString&, const QString& proposed, const QStringList&) {
            proposal = proposed;
            return proposed;
        });
        dialog->RepairBox()->click();
        dialog->BrowseButton()->click();
        dialog->OkButton()->click();
    });
    m_window->CheckNameSpace();
    // The count is still 0 if no dialog appeared, so this also proves that the handler ran.
    EXPECT_GT(rows, 0);
    EXPECT_EQ(proposal, m_dir.filePath("namespace_no_std-修复.ofd"));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join("; ").toStdString();

    CQD_OFD_Document repaired(m_app.get());
    ASSERT_TRUE(repaired.Open(proposal));
    std::map<std::string, QString> faults;
    // The new file must open, pass the same check without faults and still have pages; a repair
    // that lost the content would fail here.
    EXPECT_TRUE(repaired.CheckNamespaces(faults));
    EXPECT_TRUE(faults.empty());
    EXPECT_GT(repaired.GetPageCount(), 0);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
    m_window->CloseAllChildFrames();
}

TEST_F(DialogRunnersTest, AboutAndHelpRunModallyAndClose) {
    struct Case {
        int command;
        const char* objectName;
    };
    // Both dialogs go through the same path, so one handler serves them and picks the button to
    // press by the dialog's actual type.
    for (const Case c : {Case{kCmdAbout, "CQD_AboutDialog"}, Case{kCmdCommandLine, "CQD_CmdlineDialog"}}) {
        SCOPED_TRACE(c.objectName);
        EXPECT_TRUE(AppIsCommandEnabled(m_app.get(), c.command));
        QString shown;
        QWidget* parent = nullptr;
        apptest::WhenModal([&](QWidget* modal) {
            shown = modal->objectName();
            parent = modal->parentWidget();
            if (auto* about = qobject_cast<CQD_AboutDialog*>(modal)) {
                EXPECT_EQ(about->AppVersionLabel()->text(), QStringLiteral("个人版V" KR_VERSION));
                about->CloseButton()->click();
            } else if (auto* help = qobject_cast<CQD_CmdlineDialog*>(modal)) {
                help->OkButton()->click();
            }
        });
        EXPECT_TRUE(AppOnCommand(m_app.get(), c.command));
        // The name is still empty if no dialog was shown, so the comparison also catches a command
        // that opened nothing.
        EXPECT_EQ(shown, c.objectName);
        EXPECT_EQ(parent, m_window.get());
    }
}

TEST_F(DialogRunnersTest, TraceSourceCommandsStayDisabledButRunTheirDialogs) {
    EXPECT_FALSE(AppIsCommandEnabled(m_app.get(), kCmdTraceSource));
    EXPECT_FALSE(AppIsCommandEnabled(m_app.get(), kCmdTraceSourceParser));
    // The commands run on a fake application, where the stored code and the number of view
    // refreshes can be read. The enabled state was asked of the real one.
    apptest::FakeApp app;
    apptest::FakeDocument document(&app);
    app.activeDocument = &document;

    // Cancel stores and refreshes nothing; OK stores the code and refreshes
    // the active document.
    apptest::WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<CTraceSourceDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->ButtonBox()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_TRUE(AppOnCommand(&app, kCmdTraceSource));
    EXPECT_TRUE(app.traceSource.isEmpty());
    EXPECT_EQ(document.updateViewCalls, 0);
    apptest::WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<CTraceSourceDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->CityBox()->setCurrentIndex(1);
        dialog->CountyBox()->setCurrentIndex(2);
        dialog->ButtonBox()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_TRUE(AppOnCommand(&app, kCmdTraceSource));
    // The code has 15 + 1 + 14 + 2 = 32 digits. Read as two 16-digit binary numbers it gives 1 and
    // 2, the indexes chosen in the city and county boxes.
    EXPECT_EQ(app.traceSource, QString(15, '0') + "1" + QString(14, '0') + "10");
    EXPECT_EQ(document.updateViewCalls, 1);

    QString decoded;
    apptest::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CTraceSourceParserDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Feeds the code stored by the first dialog into the second, so both are checked to agree
        // on its form.
        dialog->CodeEdit()->setText(app.traceSource);
        dialog->DecodeButton()->click();
        decoded = dialog->InfoEdit()->text();
        // The text was copied out just before, since the dialog must not be used once its modal
        // run has ended.
        dialog->reject();
    });
    EXPECT_TRUE(AppOnCommand(&app, kCmdTraceSourceParser));
    EXPECT_EQ(decoded, "景德镇:浮梁县");
}

}  // namespace
