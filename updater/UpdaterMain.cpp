/*
 * Runs one mode from start to exit code. The mode is read first, because it decides which
 * application class is built; then come the single-run guard, the translator, the settings and the
 * log folder, and last the check or the install. The helper objects are torn down by hand, in
 * reverse order, while the application still exists.
 */
#include "updater/UpdaterMain.h"

#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <QTranslator>

#include "app/helpers/AppDirs.h"
#include "app/helpers/SingleApplication.h"
#include "updater/CQD_Installer.h"
#include "updater/CQD_UpdateVersion.h"
#include "updater/UpdateLog.h"
#include "updater/UpdaterSettings.h"

UpdaterMode UpdaterModeOf(int argc, char** argv) {
    // A missing or null argument counts as no mode.
    if (argc < 2 || !argv[1]) return UpdaterMode::kNone;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    if (mode.compare(QLatin1String("/CheckUpdate"), Qt::CaseInsensitive) == 0) return UpdaterMode::kCheck;
    if (mode.compare(QLatin1String("/InstallUpdate"), Qt::CaseInsensitive) == 0) return UpdaterMode::kInstall;
    return UpdaterMode::kNone;
}

int UpdaterMain(int argc, char** argv) {
    const UpdaterMode mode = UpdaterModeOf(argc, argv);
    // Only the install window needs a display; the check runs headless.
    std::unique_ptr<QCoreApplication> application;
    if (mode == UpdaterMode::kInstall)
        application = std::make_unique<QApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);

    // One updater per user; the running one reads and drops what a second
    // sends.
    auto guard = std::make_unique<singleApplication>(QStringLiteral("KelvaneReaderUpdaterApp"));
    // Left before the log folder is set, so a second copy cannot truncate the log of the running
    // one.
    if (guard->isRunning()) return kUpdaterExitFailed;

    QCoreApplication::setApplicationName(QCoreApplication::translate("main", "Kelvane阅读器个人版更新程序"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvane Software"));
    if (mode == UpdaterMode::kInstall) QApplication::setWindowIcon(QIcon(QStringLiteral(":res/app.ico")));
    auto translator = std::make_unique<QTranslator>();
    const QString translation = GetAppDir(false) + QStringLiteral("/langs/qt_zh_CN.qm");
    if (QFileInfo(translation).isFile() && translator->load(translation))
        QCoreApplication::installTranslator(translator.get());

    const UpdaterSettings settings = LoadUpdaterSettings();
    SetUpdateLogFolder(settings.dataDir);
    auto update = std::make_unique<CQD_UpdateVersion>(settings);
    int code = kUpdaterExitOk;
    if (mode == UpdaterMode::kCheck) {
        WriteUpdateLog("CheckUpdate");
        update->CheckForUpdate(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    } else if (mode == UpdaterMode::kInstall) {
        WriteUpdateLog("InstallUpdate");
        CQD_Installer installer(settings);
        if (installer.StartInstaller()) {
            // The zero timer holds quit() back until control is in the event loop again, so the
            // emitter of done returns first. quit() makes exec() return 0, which equals
            // kUpdaterExitOk.
            QObject::connect(&installer, &CQD_Installer::done, application.get(),
                             [] { QTimer::singleShot(0, [] { QCoreApplication::quit(); }); });
            code = QCoreApplication::exec();
        } else {
            code = kUpdaterExitFailed;
        }
    }
    // application is declared first and so destroyed last, after everything released here. The
    // translator is uninstalled before it is deleted.
    update.reset();
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
    guard.reset();
    return code;
}
