/*
 * Joins fixed names onto the folders Qt reports, asking Qt again on each call, so config.ini sits
 * beside the program while the log goes under the user's data location.
 */
#include "app/helpers/AppDirs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString GetAppDir(bool /*embedded*/) { return QCoreApplication::applicationDirPath(); }

QString GetDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/KelvaneReaderPer");
}

QString GetConfigPath() { return GetAppDir() + QStringLiteral("/config.ini"); }

QString GetLogPath() { return GetDataDir() + QStringLiteral("/KelvaneReaderPer.log"); }

QString GetConfigUserId(const QString& configPath) {
    // A missing file gives the same empty string as a missing key.
    if (!QFileInfo::exists(configPath)) return QString();
    const QSettings config(configPath, QSettings::IniFormat);
    return config.value(QStringLiteral("oes/userid")).toString();
}
