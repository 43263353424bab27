#include "app/ReaderMain.h"

#include <memory>

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QScreen>
#include <QStringList>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>

#include "app/AppDialogs.h"
#include "app/CQD_App.h"
#include "app/CQD_CommandLine.h"
#include "app/CQD_MainWindow.h"
#include "app/HostCommandBus.h"
#include "app/IQD_ProviderMgr.h"
#include "app/OfdPageTextSource.h"
#include "app/UpdateHandover.h"
#include "app/helpers/AppDirs.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/GeometryHelpers.h"
#include "app/helpers/SingleApplication.h"
#include "app/helpers/UpdateManifest.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/package/Library.h"
#include "ofd/pdfext/FontAnswerCache.h"

namespace {

const QString kGeneral = QStringLiteral("OFD_General");
const QString kRegisterSilently = QStringLiteral("-register");
const QString kFromUpdater = QStringLiteral("/fromUpdaterInstall");

QStringList RawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// What a second start hands to the first: its single argument (a file as
// an absolute path), else the request to come forward.
QString MessageForRunningInstance(const QStringList& arguments) {
    if (arguments.size() == 2) {
        const QFileInfo file(arguments[1]);
        if (file.isFile()) return file.absoluteFilePath();
    }
    return QStringLiteral("/ActiveMainWindow");
}

// The files a window run opens: every argument but the switches.
QStringList FilesToOpen(const QStringList& arguments) {
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i] != kRegisterSilently && arguments[i] != kFromUpdater) files.append(arguments[i]);
    return files;
}

}  // namespace

void EndReaderRun(std::unique_ptr<CQD_App>& app, std::unique_ptr<CQD_MainWindow>& window,
                  const std::function<void()>& destroyLibrary) {
    if (app) app->NotifyAppClosing();
    if (window) window->CloseAllChildFrames();
    window.reset();
    app.reset();
    if (destroyLibrary) destroyLibrary();
}

bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString QtTranslationFile(const QString& appDir, const QString& qtTranslations) {
    // The program folder's own copy wins; a reader installed in /usr/bin
    // has none and takes the one of the Qt it runs on.
    for (const QString& file : {appDir + QStringLiteral("/langs/qt_zh_CN.qm"),
                                qtTranslations + QStringLiteral("/qt_zh_CN.qm")})
        if (QFileInfo(file).isFile()) return file;
    return QString();
}

bool NeedsOffscreenPlatform(bool windowless) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return false;
    return windowless || !HasDisplay();
}

void PinLocalTimeZone() {
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
}

int ReaderMain(int argc, char** argv, const ReaderMainHooks& hooks) {
    PinLocalTimeZone();
    // 1. A verb run and "-register" show no window and need no display.
    const QStringList raw = RawArguments(argc, argv);
    const bool windowless = CQD_CommandLine::IsCommandLineRun(raw) || raw.contains(kRegisterSilently);
    if (!windowless && !HasDisplay()) {
        // Arguments that make no command still get the help.
        QTextStream out(stdout);
        QTextStream err(stderr);
        if (CQD_CommandLine().Process(raw, out, err) == kExitUsage) return kExitUsage;
        err << "KelvaneReaderPer: no display" << Qt::endl;
        return kExitFailed;
    }
    if (NeedsOffscreenPlatform(windowless)) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();

    // 2. One reader per user: a second window run hands over and ends.
    std::unique_ptr<singleApplication> guard;
    if (!windowless) {
        guard = std::make_unique<singleApplication>(QStringLiteral("KelvaneReaderAppPer"));
        if (guard->isRunning()) {
            guard->sendMessage(MessageForRunningInstance(arguments));
            return kExitFailed;
        }
    }

    // 3. Names, icon, the library, translations.
    QGuiApplication::setApplicationName(QStringLiteral("Kelvane Reader Per"));
    QGuiApplication::setOrganizationName(QStringLiteral("Kelvane Software"));
    QGuiApplication::setApplicationVersion(QStringLiteral(KR_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kelvane阅读器个人版"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":res/app.ico")));
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!XK::InitLibrary()) {
        err << "KelvaneReaderPer: the OFD library did not start: "
            << QString::fromStdString(XK::GetLibraryStartError()) << Qt::endl;
        return kExitFailed;
    }
    // The font answers of the last run, while the installed fonts are the
    // same, spare starting fontconfig for them.
    XK::SetFontAnswerFile(XK::DefaultFontAnswerFile());
    auto translator = std::make_unique<QTranslator>();
    const QString translation =
        QtTranslationFile(GetAppDir(false), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (!translation.isEmpty() && translator->load(translation))
        QCoreApplication::installTranslator(translator.get());

    // 4. The log and the application object.
    SetupLog(GetConfigPath(), GetLogPath());
    WriteLog(QStringLiteral("ReaderMain-start %1").arg(QGuiApplication::applicationVersion()), kGeneral);
    auto app = std::make_unique<CQD_App>();
    if (hooks.onAppMade) hooks.onAppMade(*app);

    // 5. and 6. A normal run looks for an update first.
    const bool commandLineRun = CQD_CommandLine::IsCommandLineRun(arguments);
    int code = kExitOk;
    bool ended = false;
    if (!commandLineRun && !arguments.contains(kRegisterSilently)) {
        UpdateServices update;
        // Only a package that verifies against the kept, signed manifest.
        update.findPackage = []() -> std::optional<UpdatePackage> {
            QString why;
            const std::optional<VerifiedPackage> found =
                FindVerifiedPackage(GetDataDir(), CompiledUpdatePublicKey(), why);
            if (!found) {
                WriteLog(QStringLiteral("no update package: %1").arg(why), kGeneral);
                return std::nullopt;
            }
            return UpdatePackage{found->path, found->entry.version};
        };
        update.askInstall = [] {
            return ShowMessageBox(nullptr, QObject::tr("检测到新版本安装包，是否立即更新？"), kIconQuestion,
                                  {QObject::tr("是"), QObject::tr("否")}, {kMessageBoxYes, kMessageBoxNo}) ==
                   kMessageBoxYes;
        };
        if (RunStartupUpdateCheck(update, app->GetVersionText())) ended = true;
    }

    // 7. The main window, which loads the modules.
    std::unique_ptr<CQD_MainWindow> window;
    if (!ended) {
        window = std::make_unique<CQD_MainWindow>(app.get());
        window->InitMainFrame();
    }

    // 8. The command line.
    OfdPageTextSource textSource;
    CommandLineServices services;
    services.textSource = &textSource;
    services.settings = app->GetRegistryManager();
    services.printMgr = app->GetPrintMgr();
    // "/e" through the export module, as the other modules reach it.
    if (CQD_CommandLine::IsExportRun(arguments)) {
        IQD_ProviderMgr* providers = app->GetProviderMgr();
        IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
        services.exportMgr = provider ? provider->GetExportModule() : nullptr;
    }
    CQD_CommandLine commandLine(services);
    if (!ended) {
        code = commandLine.Process(arguments, out, err);
        if (code != kNotHandled) ended = true;
    }

    // 9. The window run.
    if (!ended && arguments.contains(kRegisterSilently)) {
        code = commandLine.Register(true, out, err);
        ended = true;
    }
    if (!ended) {
        code = kExitOk;
        if (arguments.contains(kFromUpdater)) window->ShowUpdateDone();
        if (const QScreen* screen = window->screen())
            window->setGeometry(InitialWindowRect(screen->availableGeometry(), window->minimumSize()));
        window->show();
        for (const QString& file : FilesToOpen(arguments)) window->OpenDocument(file);
        QObject::connect(guard.get(), &singleApplication::messageAvailable, window.get(),
                         &CQD_MainWindow::OnInstanceMessage);
        // The host's commands on the user's session bus (none without one).
        CQD_HostCommandBus hostBus(app.get(), window.get());
        hostBus.Register(QDBusConnection::sessionBus());
        if (hooks.onShown) {
            QTimer::singleShot(0, window.get(), [&] {
                if (!hooks.onShown(*app, *window)) QCoreApplication::quit();
            });
        }
        code = QApplication::exec();
    }
    out.flush();
    err.flush();

    // The end: modules told, windows closed with their documents, then the
    // window, the application (its services hold library objects) and the
    // library.
    WriteLog(QStringLiteral("ReaderMain-end %1").arg(code), kGeneral);
    ShutdownLog();
    EndReaderRun(app, window, hooks.destroyLibrary ? hooks.destroyLibrary : [] { XK::DestroyLibrary(); });
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
    guard.reset();
    return code;
}
