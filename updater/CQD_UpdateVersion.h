// The update check of the updater's check mode: the signed manifest from
// the update server, and the package it names downloaded into the data
// folder when it is newer than the reader.
//
// Every answer of the server is outside input. Requests go over HTTPS with
// the certificate and host checked (only the settings' CAs when given;
// errors are never ignored), follow redirects only to the same host and
// port over HTTPS, and end at their time limits. The manifest's signature
// is verified before any field is read. The package is streamed, chunk by
// chunk, into a temporary file beside its target through the safe writer
// while its size and SHA-256 are counted, and takes its name only when both
// match the manifest; the manifest and its signature are then kept beside
// it for the reader. A package already there is checked again and
// replaced when it does not match. Whatever fails leaves no file and is
// logged with its reason.
//
// GUI thread; the waits are local event loops.
#pragma once

#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "app/helpers/UpdateManifest.h"
#include "updater/UpdaterSettings.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

class CQD_UpdateVersion : public QObject {
    Q_OBJECT
public:
    explicit CQD_UpdateVersion(UpdaterSettings settings, QObject* parent = nullptr);
    ~CQD_UpdateVersion() override;

    // The check run; the argument is ignored. Always true: a failure is
    // logged and the next start of the reader checks again.
    bool CheckForUpdate(const QString& ignored = QString());

    // The verified entry of the last check (empty before or on failure).
    const std::optional<UpdateManifestEntry>& Entry() const { return m_entry; }
    // Why the last check or download stopped (empty when it did not).
    const QString& LastFailure() const { return m_failure; }
    const UpdaterSettings& Settings() const { return m_settings; }

private:
    struct Fetched {
        QByteArray body;
        QString failure;  // empty when the answer was a whole 200 within bounds
    };
    QNetworkRequest Request(const QString& fileName, int transferTimeoutMs) const;
    Fetched FetchSmall(const QString& fileName, qint64 limit);
    // Downloads and verifies the package; true when it is in place.
    bool DownloadPackage(const UpdateManifestEntry& entry);
    bool KeepManifest(const QByteArray& manifest, const QByteArray& signature);
    // Wires the redirect rule and the certificate log onto a reply.
    void Guard(QNetworkReply* reply, QString* failure);
    bool Fail(const QString& why);

    UpdaterSettings m_settings;
    QNetworkAccessManager* m_network = nullptr;
    std::optional<UpdateManifestEntry> m_entry;
    QString m_failure;
};
