// The privileged install step, kelvane-reader-update-helper, which the
// updater runs through pkexec (polkit action "com.kelvane.reader.update").
//
// It trusts nothing of the user's folder it is given: the kept manifest and
// its signature are read (regular files only, never through a link, size
// bounded) and verified with the helper's own copy of the update key; the
// package the manifest names is copied into a folder only root may write,
// its size and SHA-256 counted on the copy; the copy's own control fields
// ("Package", "Version" by dpkg-deb) must be this reader's package and the
// manifest's version; only then is the copy installed with
// "dpkg --install". Programs run with a fixed argument list and a fixed
// PATH, never through a shell. The copy is removed afterwards.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

enum HelperExit {
    kHelperInstalled = 0,
    kHelperUsage = 64,
    kHelperRefused = 65,   // the package or its manifest did not verify
    kHelperDpkgFailed = 66,
    kHelperNotRoot = 67,
};

struct HelperSettings {
    QByteArray publicKey;       // the helper's own copy of the update key
    QString spoolDir;           // root-owned folder for the copy
    QString packageName;        // the Debian package it may install
    QStringList dpkgOptions;    // before "--install" (tests: a private root)
    bool requireRoot = true;
};

HelperSettings LoadHelperSettings();

// Installs the package kept in dataDir; a HelperExit. why tells a refusal.
int RunInstallHelper(const QString& dataDir, const HelperSettings& settings, QString& why);
