// The reader's start and end: the exit order over fake modules and
// documents, and the real program as a second instance.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QPixmap>
#include <QPushButton>
#include <QTranslator>

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTemporaryDir>

#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/ReaderMain.h"
#include "tests/app/AppFakes.h"
#include "tests/app/AppTestSupport.h"

namespace {

using apptest::EventLog;

// A document whose parser runs a page-area scan on a thread of its own;
// closing it stops and joins the scan before the parser goes.
class ScanningDocument : public apptest::FakeDocument {
public:
    ScanningDocument(IQD_App* app, const std::string& name, EventLog* log, std::mutex* lock)
        : FakeDocument(app, 2), m_name(name), m_log(log), m_lock(lock) {
        filePath = QString::fromStdString(name);
        m_scan = std::thread([this] {
            while (!m_stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Record("scan end " + m_name);
        });
    }
    ~ScanningDocument() override {
        m_stop = true;
        m_scan.join();
        Record("parser release " + m_name);
    }

private:
    void Record(const std::string& what) {
        std::lock_guard<std::mutex> hold(*m_lock);
        m_log->push_back(what);
    }
    const std::string m_name;
    EventLog* m_log;
    std::mutex* m_lock;
    std::atomic<bool> m_stop{false};
    std::thread m_scan;
};

TEST(ReaderStartup, ModulesInOrderAndTheExitOrder) {
    EventLog log;
    std::mutex lock;
    CQD_AppParts parts;
    parts.registry = [] { return std::make_unique<apptest::MemoryRegistry>(); };
    parts.instanceFactory = [&log](const QString& name, IQD_App*) -> IQD_Instance* {
        if (name != "OFD_Provider" && name != "PDF_Provider" && name != "OFD_Print") return nullptr;
        return new apptest::FakeInstance(name, &log);
    };
    auto app = std::make_unique<CQD_App>(std::move(parts));
    auto window = std::make_unique<CQD_MainWindow>(app.get());
    window->InitMainFrame();
    EXPECT_EQ(log, (EventLog{"make OFD_Provider", "make PDF_Provider", "make OFD_Print", "ready OFD_Provider",
                             "ready PDF_Provider", "ready OFD_Print"}));
    EXPECT_EQ(window->minimumSize(), QSize(850, 600));
    log.clear();
    for (const char* name : {"a.ofd", "b.ofd"}) {
        auto* document = new ScanningDocument(app.get(), name, &log, &lock);
        ASSERT_TRUE(window->AddChildFrame(new apptest::FakeWidgetFrame(app.get(), document)));
    }
    EndReaderRun(app, window, [&] {
        std::lock_guard<std::mutex> hold(lock);
        log.push_back("destroy library");
    });
    EXPECT_EQ(log, (EventLog{"closing OFD_Provider", "closing PDF_Provider", "closing OFD_Print", "scan end a.ofd",
                             "parser release a.ofd", "scan end b.ofd", "parser release b.ofd", "release OFD_Print",
                             "delete OFD_Print", "release PDF_Provider", "delete PDF_Provider",
                             "release OFD_Provider", "delete OFD_Provider", "destroy library"}));
}

TEST(ReaderStartup, TheLocalTimeZoneIsNamedOnceUnlessGiven) {
    const QByteArray saved = qgetenv("TZ");
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    qunsetenv("TZ");
    PinLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    qputenv("TZ", "Asia/Shanghai");
    PinLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Asia/Shanghai"));
    if (wasSet)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
}

// The program's icon, as start-up sets it, comes from the resources in the
// sizes a desktop asks for.
// Qt's own texts (the standard buttons, the file and colour dialogs) come
// in Chinese: the program folder's catalogue when it has one, else the
// installed Qt's.
TEST(ReaderStartup, QtsOwnTextsAreChinese) {
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString installed = qtFolder + "/qt_zh_CN.qm";
    ASSERT_TRUE(QFileInfo(installed).isFile()) << "Qt's translations (qt6-translations-l10n) are not installed";
    EXPECT_EQ(QtTranslationFile(program.path(), qtFolder), installed);
    EXPECT_EQ(QtTranslationFile(program.path(), program.path() + "/none"), QString());
    ASSERT_TRUE(QDir(program.path()).mkpath("langs"));
    const QString own = program.path() + "/langs/qt_zh_CN.qm";
    ASSERT_TRUE(QFile::copy(installed, own));
    EXPECT_EQ(QtTranslationFile(program.path(), qtFolder), own);

    QTranslator translator;
    ASSERT_TRUE(translator.load(installed));
    QCoreApplication::installTranslator(&translator);
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const QString cancel = buttons.button(QDialogButtonBox::Cancel)->text();
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(cancel, "取消");
}

TEST(ReaderStartup, TheProgramIconIsInTheResources) {
    const QIcon icon(QStringLiteral(":res/app.ico"));
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48}) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;             // the corner is clear
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;  // the page is not
    }
}

// The real program, twice, on the offscreen platform in private folders:
// the second start hands its file to the first and ends with 1.
TEST(ReaderStartup, SecondInstanceHandsOverAndEnds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", dir.path());
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(KR_READER_PROGRAM, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The first listens once its guard is up.
    const QString socket = dir.filePath(QStringLiteral("KelvaneReaderAppPer-%1").arg(::getuid()));
    for (int i = 0; i < 600 && !QFileInfo::exists(socket); ++i) QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(socket));
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(KR_READER_PROGRAM, {KR_SAMPLE_HELLO});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(10000);
}

}  // namespace
