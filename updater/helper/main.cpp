/*
 * Checks that exactly one argument was given, passes it to RunInstallHelper as the data folder and
 * returns the resulting HelperExit as the exit code.
 */
#include <cstdio>

#include <QCoreApplication>

#include "updater/helper/InstallHelper.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QString why;
    // arguments[0] is the program itself, so one folder makes the size 2.
    const int code = arguments.size() == 2 ? RunInstallHelper(arguments[1], LoadHelperSettings(), why)
                                           : (why = QStringLiteral("usage: kelvane-reader-update-helper DATA_FOLDER"),
                                              int(kHelperUsage));
    if (code != kHelperInstalled) std::fprintf(stderr, "kelvane-reader-update-helper: %s\n", why.toUtf8().constData());
    return code;
}
