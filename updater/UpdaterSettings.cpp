/*
 * Fills UpdaterSettings from compiled-in values and the application folders, leaving the time
 * limits and the CA list at the struct's defaults. A test build then overrides some fields from
 * the environment; in a normal build the preprocessor drops that block, so the test variables have
 * no effect.
 */
#include "updater/UpdaterSettings.h"

#include <QFile>

#include "app/helpers/AppDirs.h"
#include "app/helpers/UpdateManifest.h"

#ifndef KR_UPDATE_SERVER
// Used only when the build defines no server itself; the helper path below works the same way.
#define KR_UPDATE_SERVER "https://update.kelvane.invalid:9001/api/v1/files/"
#endif
#ifndef KR_UPDATE_HELPER
#define KR_UPDATE_HELPER "/usr/lib/kelvane-reader/kelvane-reader-update-helper"
#endif

UpdaterSettings LoadUpdaterSettings() {
    UpdaterSettings settings;
    settings.server = QUrl(QStringLiteral(KR_UPDATE_SERVER));
    settings.publicKey = CompiledUpdatePublicKey();
    settings.platform = QLatin1String(UpdateFiles::kPlatform);
    settings.currentVersion = QStringLiteral(KR_VERSION);
    settings.dataDir = GetDataDir();
    settings.appDir = GetAppDir(false);
    settings.helperPath = QStringLiteral(KR_UPDATE_HELPER);
    settings.elevation = {QStringLiteral("pkexec")};
#ifdef KR_UPDATER_TEST_BUILD
    const auto text = [](const char* name) { return qEnvironmentVariable(name); };
    // Accepts positive integers only: "500" gives 500, while unset, "abc", "0" and "-5" all give
    // the fallback.
    const auto number = [](const char* name, int fallback) {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue(name, &ok);
        return ok && value > 0 ? value : fallback;
    };
    if (!text("KR_UPDATER_TEST_SERVER").isEmpty()) settings.server = QUrl(text("KR_UPDATER_TEST_SERVER"));
    // An empty trustedCas would mean the system's authorities, so a file without a usable
    // certificate puts one null certificate in the list.
    if (!text("KR_UPDATER_TEST_CA").isEmpty()) {
        QFile ca(text("KR_UPDATER_TEST_CA"));
        if (ca.open(QIODevice::ReadOnly)) settings.trustedCas = QSslCertificate::fromData(ca.readAll());
        // A CA that cannot be read trusts nothing rather than the system.
        if (settings.trustedCas.isEmpty()) settings.trustedCas.append(QSslCertificate());
    }
    // Tests for set, not for non-empty: an empty value still replaces the compiled key, whereas an
    // empty server or version is ignored.
    if (qEnvironmentVariableIsSet("KR_UPDATER_TEST_KEY"))
        settings.publicKey = PublicKeyFromHex(text("KR_UPDATER_TEST_KEY").toLatin1());
    if (!text("KR_UPDATER_TEST_VERSION").isEmpty()) settings.currentVersion = text("KR_UPDATER_TEST_VERSION");
    settings.manifestTimeoutMs = number("KR_UPDATER_TEST_MANIFEST_MS", settings.manifestTimeoutMs);
    settings.stallTimeoutMs = number("KR_UPDATER_TEST_STALL_MS", settings.stallTimeoutMs);
    settings.deadlineMs = number("KR_UPDATER_TEST_DEADLINE_MS", settings.deadlineMs);
    if (!text("KR_UPDATER_TEST_HELPER").isEmpty()) settings.helperPath = text("KR_UPDATER_TEST_HELPER");
    // Set but empty gives an empty list, which means no elevation; "sudo;-n" gives the two items
    // sudo and -n.
    if (qEnvironmentVariableIsSet("KR_UPDATER_TEST_ELEVATION"))
        settings.elevation = text("KR_UPDATER_TEST_ELEVATION").split(QLatin1Char(';'), Qt::SkipEmptyParts);
#endif
    return settings;
}
