#include "app/ReaderMain.h"

#include <memory>

#include <QApplication>
#include <QStringList>
#include <QTextStream>

#include "app/CQD_App.h"
#include "app/CQD_CommandLine.h"
#include "app/OfdPageTextSource.h"
#include "app/helpers/AppDirs.h"
#include "app/helpers/AppLog.h"
#include "ofd/package/Library.h"

bool NeedsOffscreenPlatform(bool windowless) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return false;
    const bool display =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return windowless || !display;
}

int ReaderMain(int argc, char** argv) {
    // No window is built in this program yet, so every run is window-less.
    if (NeedsOffscreenPlatform(true)) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Kelvane Reader Per"));
    QGuiApplication::setOrganizationName(QStringLiteral("Kelvane Software"));
    QGuiApplication::setApplicationVersion(QStringLiteral(KR_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kelvane阅读器个人版"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!XK::InitLibrary()) {
        err << "KelvaneReaderPer: the OFD library did not start: "
            << QString::fromStdString(XK::GetLibraryStartError()) << Qt::endl;
        return kExitFailed;
    }
    SetupLog(GetConfigPath(), GetLogPath());
    WriteLog(QStringLiteral("ReaderMain-start %1").arg(QGuiApplication::applicationVersion()),
             QStringLiteral("OFD_General"));
    // The application object goes before the library stops: its services
    // hold library objects (the installed-font list).
    auto app = std::make_unique<CQD_App>();

    // argv as given (UTF-8), less the options Qt takes for itself. The text
    // export reads the pages through the library's text extraction.
    OfdPageTextSource textSource;
    CommandLineServices services;
    services.textSource = &textSource;
    services.settings = app->GetRegistryManager();
    services.printMgr = app->GetPrintMgr();
    CQD_CommandLine commandLine(services);
    const QStringList arguments = QGuiApplication::arguments();
    int code = commandLine.Process(arguments, out, err);
    if (code == kNotHandled) {
        if (arguments.contains(QStringLiteral("-register")))
            code = commandLine.Register(true, out, err);
        else {
            out << CQD_CommandLine::HelpText(services.printMgr != nullptr);
            code = kExitOk;
        }
    }
    out.flush();
    err.flush();

    WriteLog(QStringLiteral("ReaderMain-end %1").arg(code), QStringLiteral("OFD_General"));
    app.reset();
    ShutdownLog();
    XK::DestroyLibrary();
    return code;
}
