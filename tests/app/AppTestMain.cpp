// The main of the application tests: a Qt widget application on the
// offscreen platform (as a window-less run of the reader uses it), the
// standard folders and the settings store in Qt's test locations under a home
// folder of this process (never the user's own, and never shared with another
// test process running at the same time), and the OFD library started.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ofd/package/Library.h"
#include "tests/support/CorpusRequired.h"

int main(int argc, char** argv) {
    // Before Qt starts, so that the one line is all a refused run prints.
    if (krtest::CorpusRequiredButMissing(KR_CORPUS_DIR)) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Test processes run side by side (ctest -j); each gets its own data,
    // settings and cache folders, which Qt's test mode puts under the home
    // folder.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/kr-test-home-XXXXXX"));
    if (!home.isValid()) {
        std::fprintf(stderr, "no home folder for the tests: %s\n", qPrintable(home.errorString()));
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane Reader Per"));
    QApplication::setOrganizationName(QStringLiteral("Kelvane Software"));
    // Qt takes the user's locale; so do the library tests.
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    if (!XK::InitLibrary()) {
        std::fprintf(stderr, "OFD library did not start: %s\n", XK::GetLibraryStartError().c_str());
        return 1;
    }
    const int rc = RUN_ALL_TESTS();
    XK::DestroyLibrary();
    return rc;
}
