/*
 * Decides at start-up whether a downloaded package gets installed, and starts the updater program
 * to match. RunStartupUpdateCheck gets the package from findPackage, CheckUpdatePackage compares
 * its version and deletes it when it is not newer, and the outcome picks the mode for
 * StartUpdater. The answer is true only when the updater was started to install.
 */
#include "app/UpdateHandover.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "app/helpers/AppDirs.h"
#include "app/helpers/AppLog.h"

namespace {

const QString kCheckUpdate = QStringLiteral("/CheckUpdate");
const QString kInstallUpdate = QStringLiteral("/InstallUpdate");

}  // namespace

QString UpdaterPath(const QString& appDir) {
    return (appDir.isEmpty() ? GetAppDir(false) : appDir) + QStringLiteral("/KelvaneReaderUpdaterPer");
}

bool UpdaterExists(const UpdateServices& services) { return QFileInfo(UpdaterPath(services.appDir)).isFile(); }

bool StartUpdater(const UpdateServices& services, const QString& mode) {
    if (!UpdaterExists(services)) return false;
    const QString updater = UpdaterPath(services.appDir);
    return services.start ? services.start(updater, {mode}) : QProcess::startDetached(updater, {mode});
}

bool CheckUpdatePackage(const UpdatePackage& package, const QString& currentVersion) {
    WriteLog(QStringLiteral("cur:%1, updatepackage:%2").arg(currentVersion, package.version),
             QStringLiteral("OFD_General"));
    // A result of 0 counts as not newer, so a package of the running version is deleted below.
    if (CompareVersions(package.version, currentVersion) > 0) return true;
    QFile::remove(package.path);
    return false;
}

bool RunStartupUpdateCheck(const UpdateServices& services, const QString& currentVersion) {
    const std::optional<UpdatePackage> package =
        services.findPackage ? services.findPackage() : std::optional<UpdatePackage>();
    if (package && CheckUpdatePackage(*package, currentVersion)) {
        // Without the updater nobody could install it: the package waits.
        if (UpdaterExists(services) && services.askInstall && services.askInstall())
            return StartUpdater(services, kInstallUpdate);
        // While a newer package waits, no search for updates is started.
        return false;
    }
    // The result is dropped: a missing updater does not change the answer.
    StartUpdater(services, kCheckUpdate);
    return false;
}
