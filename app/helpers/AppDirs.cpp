#include "app/helpers/AppDirs.h"

#include <QCoreApplication>
#include <QStandardPaths>

QString GetAppDir(bool /*embedded*/) { return QCoreApplication::applicationDirPath(); }

QString GetDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/KelvaneReaderPer");
}

QString GetConfigPath() { return GetAppDir() + QStringLiteral("/config.ini"); }

QString GetLogPath() { return GetDataDir() + QStringLiteral("/KelvaneReaderPer.log"); }
