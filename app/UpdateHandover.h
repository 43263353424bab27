// The reader's part of updating: starting the updater program
// "KelvaneReaderUpdaterPer" in the program folder, and at start-up the check
// of an installation package the updater downloaded into the data folder.
//
// GUI thread, at start-up.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "app/helpers/UpdateManifest.h"

// A downloaded installation package and the version it carries.
struct UpdatePackage {
    QString path;
    QString version;
};

struct UpdateServices {
    // Starts a program detached (no shell); true when it started.
    std::function<bool(const QString& program, const QStringList& arguments)> start;
    // The downloaded package, when there is one.
    std::function<std::optional<UpdatePackage>()> findPackage;
    // Asks whether to install the newer package now.
    std::function<bool()> askInstall;
    QString appDir;  // empty: the program's folder
};

// The updater's path in the program folder.
QString UpdaterPath(const QString& appDir);

bool UpdaterExists(const UpdateServices& services);
// Starts the updater with mode ("/CheckUpdate" or "/InstallUpdate") when
// its file exists; true when it was started (what it then does is not
// examined).
bool StartUpdater(const UpdateServices& services, const QString& mode);

// True when the package is newer than currentVersion; logs
// "cur:%1, updatepackage:%2" in "OFD_General". A package that is not newer
// is deleted.
bool CheckUpdatePackage(const UpdatePackage& package, const QString& currentVersion);

// The check of a normal start: a newer package that the user wants
// installed starts the updater with "/InstallUpdate" and answers true (the
// program then ends with 0); the user is asked only when the updater is
// there. A package that is not newer goes, the updater looks for updates
// ("/CheckUpdate") and the answer is false; a newer one declined stays.
bool RunStartupUpdateCheck(const UpdateServices& services, const QString& currentVersion);
