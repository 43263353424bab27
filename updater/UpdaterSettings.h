// What the updater works with: the update server, the certificates it
// trusts, the manifest key, the reader's version, the time limits and the
// programs of the install step. The program's settings are fixed when it
// is built; a test build of the same code (kr_updater_testbuild, never
// installed) reads a few of them from KR_UPDATER_TEST_* variables of its
// environment, so that tests can point it at their own HTTPS server, CA
// and key. No widgets.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

struct UpdaterSettings {
    // The folder of the update files on the server ("https://host:port/
    // api/v1/files/"); anything but https is refused.
    QUrl server;
    // The only certificate authorities trusted for the server; empty: the
    // system's.
    QList<QSslCertificate> trustedCas;
    QByteArray publicKey;   // 32 raw Ed25519 bytes
    QString platform;       // the "system" of the manifest entry used
    QString currentVersion; // the reader's own version
    QString dataDir;        // where the package and its manifest are kept
    QString appDir;         // the reader's program folder
    int manifestTimeoutMs = 30000;  // each small request, start to end
    int stallTimeoutMs = 30000;     // the package: longest time without data
    int deadlineMs = 30 * 60 * 1000;  // the package: start to end
    // The install step: the privileged helper and the command that runs it
    // with elevation (empty: the helper is run as it is, as in tests).
    QString helperPath;
    QStringList elevation;
};

// The settings of this build, for the current user.
UpdaterSettings LoadUpdaterSettings();
