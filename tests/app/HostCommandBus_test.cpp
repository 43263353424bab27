// The embedding host's commands on a session bus of the test's own: a
// private dbus-daemon started here (its own socket in a temporary folder,
// stopped by its process), the reader's object registered on it as the
// program registers it, and calls made by gdbus, a program outside the
// reader, as a host or a user makes them.
#include "app/HostCommandBus.h"

#include <gtest/gtest.h>

#include <fstream>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "app/IQD_PrintMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "support/SealProviderFixture.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/seal/SealPlacementFixture.h"
#include "tests/seal/SealTestSupport.h"

namespace {

using sealtest::EnvScope;
using sealtest::ModalScript;

// A session bus daemon of the test's own; stopped when it goes.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        if (!m_dir.isValid() || QStandardPaths::findExecutable("dbus-daemon").isEmpty()) return;
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1",
                                       "--address=unix:path=" + m_dir.filePath("bus")});
        if (!m_daemon.waitForStarted(5000)) return;
        QElapsedTimer clock;
        clock.start();
        while (!m_daemon.canReadLine() && clock.elapsed() < 5000) m_daemon.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (m_address.isEmpty()) m_problem = QString::fromUtf8(m_daemon.readAllStandardError());
    }
    QString Problem() const { return m_problem; }
    ~PrivateSessionBus() {
        QDBusConnection::disconnectFromBus(kConnection);
        if (m_daemon.state() == QProcess::NotRunning) return;
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    QString Address() const { return m_address; }
    QDBusConnection Connect() { return QDBusConnection::connectToBus(m_address, kConnection); }

    // gdbus call of the reader's method; its output ("(true,)", "()"), or
    // "error: ..." when the call failed. Events run meanwhile, so that
    // the reader, in this process, answers.
    QString Call(const QString& method, const QStringList& arguments = {}) {
        QProcess gdbus;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        gdbus.setProcessEnvironment(environment);
        QStringList args = {"call", "--session", "--dest", "org.kelvane.Reader", "--object-path", "/Reader",
                            "--method", "org.kelvane.Reader." + method};
        gdbus.start("gdbus", args + arguments);
        QElapsedTimer clock;
        clock.start();
        while (gdbus.state() != QProcess::NotRunning && clock.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            gdbus.waitForFinished(10);
        }
        if (gdbus.state() != QProcess::NotRunning) {
            gdbus.kill();
            gdbus.waitForFinished();
            return "error: gdbus did not end";
        }
        if (gdbus.exitCode() != 0) return "error: " + QString::fromUtf8(gdbus.readAllStandardError()).trimmed();
        return QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed();
    }

private:
    static constexpr const char* kConnection = "kr-host-command-test";
    // A name without characters a bus address must escape.
    QTemporaryDir m_dir{QDir::tempPath() + "/kr-bus-XXXXXX"};
    QProcess m_daemon;
    QString m_address;
    QString m_problem;
};

// Records what the print commands reach.
struct RecordingPrintMgr : IQD_PrintMgr {
    void ShowPrintSettings() override { calls.append("settings"); }
    void PrintCurrentDocumentWithOptions(bool lockGray, const QString& title, bool quiet, bool gray) override {
        calls.append(QStringLiteral("print %1 %2 %3 %4").arg(lockGray).arg(title).arg(quiet).arg(gray));
    }
    bool PrintFileQuietly(const QString&) override { return false; }
    bool IsPrintDialogOpen() override { return false; }
    QStringList calls;
};

// The reader as the program builds it, the test seal provider installed.
class HostCommandBusTest : public apptest::ReaderWindowTest {
protected:
    HostCommandBusTest() : m_home("OES_HOME", Home()), m_v2("OESV2_HOME", std::nullopt) {}
    std::string Home() {
        EXPECT_TRUE(m_scratch.Add("p"));
        return m_scratch.Path("p");
    }
    void SetUp() override {
        if (m_bus.Address().isEmpty()) GTEST_SKIP() << "dbus-daemon did not start: " << m_bus.Problem().toStdString();
        if (QStandardPaths::findExecutable("gdbus").isEmpty()) GTEST_SKIP() << "gdbus not installed";
        ReaderWindowTest::SetUp();
        m_host = std::make_unique<CQD_HostCommandBus>(m_app.get(), m_window.get());
        QString why;
        ASSERT_TRUE(m_host->Register(m_bus.Connect(), &why)) << why.toStdString();
    }
    void TearDown() override {
        m_host.reset();
        if (m_app && m_app->GetPrintMgr() == &m_print) m_app->SetPrintMgr(m_realPrint);
        ReaderWindowTest::TearDown();
    }
    QString OpenPages() {
        const QString path = m_dir.filePath("pages.ofd");
        std::ofstream(path.toStdString(), std::ios::binary) << sealtest::PagesPackage(2);
        EXPECT_TRUE(m_window->OpenDocument(path)) << m_messages.join('\n').toStdString();
        return path;
    }
    IQD_OFD_Provider* Ofd() { return m_app->GetProviderMgr()->GetOFDProvider(); }

    XK::test::CSealProviderFolder m_scratch;
    EnvScope m_home, m_v2;
    PrivateSessionBus m_bus;
    QTemporaryDir m_dir;
    std::unique_ptr<CQD_HostCommandBus> m_host;
    RecordingPrintMgr m_print;
    IQD_PrintMgr* m_realPrint = nullptr;
};

// SignSeal: refused without a document; on an OFD document it answers at
// once, the seal chooser comes up, and the seal tool becomes current, as
// the seal command of a ribbon item makes it.
TEST_F(HostCommandBusTest, SignSealMakesTheSealToolCurrentOnTheActiveDocument) {
    EXPECT_EQ(m_bus.Call("SignSeal"), "(false,)");
    OpenPages();
    ASSERT_NE(m_app->GetActiveDocument(), nullptr);
    int driven = 0;
    ModalScript script({[&driven](QWidget* dialog) {
        ++driven;
        auto* tree = dialog->findChild<QTreeView*>("treeView");
        ASSERT_NE(tree, nullptr);
        const QModelIndex seal = tree->model()->index(0, 0, tree->model()->index(0, 0));
        tree->scrollTo(seal);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(seal).center());
        dialog->findChild<QAbstractButton*>("pushButton_ok")->click();
    }});
    EXPECT_EQ(m_bus.Call("SignSeal"), "(true,)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Ofd()->GetCurrentToolName() == "Seal Tool"; }, 10000));
    EXPECT_EQ(driven, 1);
    EXPECT_TRUE(script.boxes.empty());
    Ofd()->SetCurrentTool(QStringLiteral("Hand"));

    // With the document gone, refused again.
    m_window->CloseAllChildFrames();
    EXPECT_EQ(m_bus.Call("SignSeal"), "(false,)");
}

// SignDigital runs the certificate signature only while it is enabled.
TEST_F(HostCommandBusTest, SignDigitalRunsOnlyWhileEnabled) {
    EXPECT_EQ(m_bus.Call("SignDigital"), "(false,)");
    OpenPages();
    QString shown;
    ModalScript script({[&shown](QWidget* dialog) {
        shown = QString::fromLatin1(dialog->metaObject()->className());
        static_cast<QDialog*>(dialog)->reject();
    }});
    EXPECT_EQ(m_bus.Call("SignDigital"), "(true,)");
    // The certificate chooser of the signature comes up; cancelled, the hand
    // is the tool again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000));
    EXPECT_EQ(shown, "CSelectCertDlg");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Ofd()->GetCurrentToolName() == "Hand"; }, 5000));
    EXPECT_TRUE(script.boxes.empty());
}

// The print methods raise the main window's signals, whose slots reach
// the print manager with the arguments as given.
TEST_F(HostCommandBusTest, ThePrintMethodsReachTheirSlots) {
    m_realPrint = m_app->GetPrintMgr();
    m_app->SetPrintMgr(&m_print);
    OpenPages();
    EXPECT_EQ(m_bus.Call("PrintFile", {"发票", "true", "false"}), "()");
    EXPECT_EQ(m_bus.Call("PrintSetting"), "()");
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_print.calls.size() == 2; }, 5000));
    EXPECT_EQ(m_print.calls, (QStringList{"print 1 发票 0 1", "settings"}));
}

// The name is the reader's alone while it runs: a second registration on
// the same bus fails with a reason, and the object goes with the first.
TEST_F(HostCommandBusTest, TheServiceNameIsTakenOnce) {
    CQD_HostCommandBus second(m_app.get(), m_window.get());
    QString why;
    EXPECT_FALSE(second.Register(m_bus.Connect(), &why));
    EXPECT_FALSE(why.isEmpty());
    m_host.reset();
    EXPECT_TRUE(m_bus.Call("PrintSetting").startsWith("error:"));
}

}  // namespace
