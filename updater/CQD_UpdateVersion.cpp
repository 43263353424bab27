/*
 * Looks for a newer signed manifest on the update server and, if there is one, puts its package in
 * the data folder. CheckForUpdate drives it: FetchSmall brings manifest and signature into memory,
 * they are verified and the versions compared, then DownloadPackage and KeepManifest write to
 * disk. Both kinds of transfer use Request and Guard and wait in a local event loop, so other
 * events still run meanwhile. The first cause of a failed transfer is kept in a local string,
 * which Fail copies to m_failure and the log.
 */
#include "updater/CQD_UpdateVersion.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

#include "ofd/package/SafeSave.h"
#include "updater/UpdateLog.h"

namespace {

constexpr int kMaxRedirects = 5;
constexpr qint64 kChunkBytes = 1 << 20;

// Gives 0 until a status has arrived, since an unset attribute converts to 0; callers read 0 as no
// HTTP answer.
int HttpStatus(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Ends a transfer once the signal that decided it has returned: aborting
// from inside the reply's own signals leaves Qt's connection half torn down.
void AbortLater(QNetworkReply* reply) { QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection); }

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Writes a small file through the safe writer, readable by the user only.
bool WriteWhole(const QString& path, const QByteArray& bytes) {
    XK::CSafeFile file;
    return file.Open(Native(path), XK::SafeTargetRule::kReplace, XK::SafeFileSync::kSynced, 0600) &&
           file.Write(bytes.constData(), static_cast<size_t>(bytes.size())) && file.Commit();
}

}  // namespace

CQD_UpdateVersion::CQD_UpdateVersion(UpdaterSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_network(new QNetworkAccessManager(this)) {
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

CQD_UpdateVersion::~CQD_UpdateVersion() = default;

bool CQD_UpdateVersion::Fail(const QString& why) {
    m_failure = why;
    WriteUpdateLogString(why);
    return false;
}

QNetworkRequest CQD_UpdateVersion::Request(const QString& fileName, int transferTimeoutMs) const {
    // Resolves like a relative link: a server path of /a/b/ with x gives /a/b/x, but /a/b gives
    // /a/x, so the trailing slash matters.
    QNetworkRequest request(m_settings.server.resolved(QUrl(fileName)));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    // A non-empty list replaces the default certificate authorities for these requests instead of
    // adding to them.
    if (!m_settings.trustedCas.isEmpty()) ssl.setCaCertificates(m_settings.trustedCas);
    request.setSslConfiguration(ssl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

// Attaches the redirect and certificate rules to a reply. The handlers write through the failure
// pointer, so the caller's string must outlive the signals the reply can still emit.
void CQD_UpdateVersion::Guard(QNetworkReply* reply, QString* failure) {
    const QUrl origin = m_settings.server;
    // Under the user-verified policy Qt waits for redirectAllowed before following, so a refused
    // target is not requested. A missing port counts as 443, so a target with :443 matches an
    // origin without it.
    connect(reply, &QNetworkReply::redirected, reply, [reply, origin, failure](const QUrl& target) {
        // Only the same server, over HTTPS.
        if (target.scheme() == QLatin1String("https") && target.host() == origin.host() &&
            target.port(443) == origin.port(443)) {
            emit reply->redirectAllowed();
            return;
        }
        if (failure->isEmpty()) *failure = QStringLiteral("redirect away from the update server refused");
        AbortLater(reply);
    });
    // Only records the reason; ignoreSslErrors is not called, so Qt ends the connection itself.
    connect(reply, &QNetworkReply::sslErrors, reply, [failure](const QList<QSslError>& errors) {
        if (failure->isEmpty() && !errors.isEmpty())
            *failure = QStringLiteral("server certificate refused: %1").arg(errors.front().errorString());
    });
}

CQD_UpdateVersion::Fetched CQD_UpdateVersion::FetchSmall(const QString& fileName, qint64 limit) {
    Fetched fetched;
    QNetworkReply* reply = m_network->get(Request(fileName, m_settings.manifestTimeoutMs));
    Guard(reply, &fetched.failure);
    QEventLoop loop;
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (!fetched.failure.isEmpty() || HttpStatus(reply) != 200) return;
        // Asks for one byte beyond the limit so that an oversized body shows itself: with limit
        // 100 and 90 bytes held it reads at most 11, and a total of 101 is refused.
        fetched.body += reply->read(limit + 1 - fetched.body.size());
        if (fetched.body.size() > limit) {
            if (fetched.failure.isEmpty()) fetched.failure = QStringLiteral("%1 is too large").arg(fileName);
            AbortLater(reply);
        }
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer time-out ends a stalled request; this ends a slow one.
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, reply, [&] {
        if (fetched.failure.isEmpty()) fetched.failure = QStringLiteral("%1 timed out").arg(fileName);
        AbortLater(reply);
    });
    deadline.start(m_settings.manifestTimeoutMs);
    if (!reply->isFinished()) loop.exec();
    // Picks up bytes the readyRead handler did not take, for example when the reply finished
    // before the loop began.
    if (fetched.failure.isEmpty() && HttpStatus(reply) == 200 && reply->error() == QNetworkReply::NoError)
        fetched.body += reply->read(limit + 1 - fetched.body.size());
    if (fetched.failure.isEmpty()) {
        // With no failure noted, the cancel did not come from the handlers above but from Qt's
        // transfer time-out. It is tested before the status because a stalled body may already
        // have status 200.
        if (reply->error() == QNetworkReply::OperationCanceledError ||
            reply->error() == QNetworkReply::TimeoutError)
            fetched.failure = QStringLiteral("%1 timed out").arg(fileName);
        else if (reply->error() != QNetworkReply::NoError && HttpStatus(reply) == 0)
            fetched.failure = QStringLiteral("%1 not fetched: %2").arg(fileName, reply->errorString());
        else if (HttpStatus(reply) != 200)
            fetched.failure = QStringLiteral("%1 answered HTTP %2").arg(fileName).arg(HttpStatus(reply));
        else if (fetched.body.size() > limit)
            fetched.failure = QStringLiteral("%1 is too large").arg(fileName);
    }
    if (!fetched.failure.isEmpty()) fetched.body.clear();
    reply->deleteLater();
    return fetched;
}

// Returns true on every path; the outcome is in m_failure, which ends empty only when the package
// and its manifest are both in place. m_entry stays set after verification even if nothing is
// downloaded.
bool CQD_UpdateVersion::CheckForUpdate(const QString&) {
    m_entry.reset();
    m_failure.clear();
    if (m_settings.server.scheme() != QLatin1String("https") || m_settings.server.host().isEmpty()) {
        Fail(QStringLiteral("update server is not an https address"));
        return true;
    }
    const Fetched manifest =
        FetchSmall(QLatin1String(UpdateFiles::kManifestName), UpdateFiles::kMaxManifestBytes);
    if (!manifest.failure.isEmpty()) {
        Fail(manifest.failure);
        return true;
    }
    const Fetched signature = FetchSmall(QLatin1String(UpdateFiles::kSignatureName), UpdateFiles::kSignatureBytes);
    if (!signature.failure.isEmpty()) {
        Fail(QStringLiteral("manifest refused: ") + signature.failure);
        return true;
    }
    QString why;
    m_entry = ReadSignedManifest(manifest.body, signature.body, m_settings.publicKey, m_settings.platform, why);
    if (!m_entry) {
        Fail(QStringLiteral("manifest refused: ") + why);
        return true;
    }
    WriteUpdateLogString(QStringLiteral("checkupdate:curversion=%1,serverversion=%2")
                             .arg(m_settings.currentVersion, m_entry->version));
    // Zero or less ends the check before any download. The reason is stored directly instead of
    // through Fail, so it is not logged.
    if (CompareVersions(m_entry->version, m_settings.currentVersion) <= 0) {
        m_failure = QStringLiteral("no newer version");
        return true;
    }
    WriteUpdateLog("download begin");
    const bool downloaded = DownloadPackage(*m_entry);
    WriteUpdateLog("download end");
    // The manifest is kept only once its package has been committed or found matching on disk.
    if (downloaded && KeepManifest(manifest.body, signature.body))
        WriteUpdateLogString(QStringLiteral("package verified: %1").arg(m_entry->packageName));
    return true;
}

bool CQD_UpdateVersion::KeepManifest(const QByteArray& manifest, const QByteArray& signature) {
    const QDir folder(m_settings.dataDir);
    if (WriteWhole(folder.filePath(QLatin1String(UpdateFiles::kSignatureName)), signature) &&
        WriteWhole(folder.filePath(QLatin1String(UpdateFiles::kManifestName)), manifest))
        return true;
    return Fail(QStringLiteral("manifest not kept beside the package"));
}

bool CQD_UpdateVersion::DownloadPackage(const UpdateManifestEntry& entry) {
    if (!QDir().mkpath(m_settings.dataDir)) return Fail(QStringLiteral("data folder cannot be made"));
    const QString target = QDir(m_settings.dataDir).filePath(entry.packageName);
    // A package already there is checked like a new one.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        // Entered for a dangling link too: exists() follows links and reports false for one, hence
        // the isSymLink test. A matching file saves the download; anything else is removed, and
        // for a link that removes the link, not its target.
        QString why;
        if (FileMatchesEntry(target, entry, why)) return true;
        WriteUpdateLogString(QStringLiteral("package on disk refused: %1").arg(why));
        if (!QFile::remove(target)) return Fail(QStringLiteral("package on disk cannot be removed"));
    }
    XK::CSafeFile file;
    if (!file.Open(Native(target), XK::SafeTargetRule::kReplace, XK::SafeFileSync::kSynced, 0600))
        return Fail(QStringLiteral("package file cannot be made"));

    QString failure;
    qint64 received = 0;
    Sha256Stream digest;
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    QNetworkReply* reply = m_network->get(Request(entry.packageName, m_settings.stallTimeoutMs));
    // Qt then holds at most 1 MiB unread, so a large package is not gathered in memory; drain must
    // keep reading for the transfer to go on.
    reply->setReadBufferSize(kChunkBytes);
    Guard(reply, &failure);
    // Moves the bytes at hand from the reply to the file and the digest, on readyRead and once
    // more after the loop. After a failure it does nothing, so the first cause stays.
    const auto drain = [&] {
        if (!failure.isEmpty()) return;
        if (HttpStatus(reply) != 200) {
            // Status 0 sets no failure here, so that the checks after the loop can name the
            // network error.
            if (HttpStatus(reply) != 0)
                failure = QStringLiteral("package answered HTTP %1").arg(HttpStatus(reply));
            else
                return;
            AbortLater(reply);
            return;
        }
        for (;;) {
            const qint64 got = reply->read(chunk.data(), chunk.size());
            if (got <= 0) break;
            received += got;
            // Tested before writing, so the file is never given more than entry.size bytes: with
            // size 1000 and 900 received, a read of 200 makes 1100 and is refused unwritten.
            if (received > entry.size) {
                failure = QStringLiteral("package longer than the manifest says");
                AbortLater(reply);
                return;
            }
            if (!file.Write(chunk.constData(), static_cast<size_t>(got))) {
                failure = QStringLiteral("package cannot be written");
                AbortLater(reply);
                return;
            }
            digest.Add(chunk.constData(), got);
        }
    };
    QEventLoop loop;
    connect(reply, &QNetworkReply::readyRead, &loop, drain);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, reply, [&] {
        if (failure.isEmpty()) failure = QStringLiteral("package download passed its deadline");
        AbortLater(reply);
    });
    // Covers the whole download, unlike stallTimeoutMs, which starts again whenever bytes move.
    deadline.start(m_settings.deadlineMs);
    if (!reply->isFinished()) loop.exec();
    // The loop can end with bytes still buffered; without this pass a complete package could count
    // as short.
    drain();
    // The order picks the most telling cause: a cut connection is reported as a network error
    // before the size test could call the package short, and the digest is finished only when the
    // length is exact.
    if (failure.isEmpty()) {
        if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            failure = QStringLiteral("package download stalled");
        else if (reply->error() != QNetworkReply::NoError && HttpStatus(reply) == 0)
            failure = QStringLiteral("package not fetched: %1").arg(reply->errorString());
        else if (HttpStatus(reply) != 200)
            failure = QStringLiteral("package answered HTTP %1").arg(HttpStatus(reply));
        else if (reply->error() != QNetworkReply::NoError)
            failure = QStringLiteral("package not fetched: %1").arg(reply->errorString());
        else if (received != entry.size)
            failure = QStringLiteral("package shorter than the manifest says");
        else if (digest.Finish() != entry.sha256)
            failure = QStringLiteral("package digest differs from the manifest");
    }
    reply->deleteLater();
    if (!failure.isEmpty()) {
        file.Cancel();
        return Fail(QStringLiteral("download refused: ") + failure);
    }
    // Reached only with status 200, no network error, the exact size and a matching digest; a
    // failure on the way cancels the file instead.
    if (!file.Commit()) return Fail(QStringLiteral("download refused: package cannot be put in place"));
    return true;
}
