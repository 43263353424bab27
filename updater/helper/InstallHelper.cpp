/*
 * Verifies a downloaded package and installs it with dpkg. RunInstallHelper reads the manifest and
 * signature, obtains the signed entry, copies the package into the spool folder and compares size,
 * digest and control fields with the entry before dpkg runs. These checks look at the copy, so
 * later changes to the source do not reach the installation. The entry supplies the package's file
 * name, so nothing is copied until the signature has been verified.
 */
#include "updater/helper/InstallHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "app/helpers/UpdateManifest.h"

#ifndef KR_UPDATE_SPOOL
#define KR_UPDATE_SPOOL "/var/cache/kelvane-reader-update"
#endif
#ifndef KR_DEB_PACKAGE
#define KR_DEB_PACKAGE "kelvane-reader"
#endif

namespace {

// Reads a regular file without following a link, at most limit bytes;
// false when it is anything else or larger.
bool ReadUserFile(const QString& path, qint64 limit, QByteArray& bytes) {
    // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer; the fstat
    // check then rejects it. Testing the open descriptor rather than the path means the file
    // tested is the file read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= limit;
    if (ok) {
        bytes.resize(static_cast<qsizetype>(info.st_size));
        qint64 done = 0;
        // Reads up to the size fstat gave. A single read may return less, so the loop goes on; end
        // of file before that size is a failure, and bytes appended meanwhile are ignored.
        while (ok && done < info.st_size) {
            const ssize_t got = ::read(fd, bytes.data() + done, static_cast<size_t>(info.st_size - done));
            if (got < 0 && errno == EINTR) continue;
            ok = got > 0;
            if (ok) done += got;
        }
    }
    ::close(fd);
    return ok;
}

// Copies the package into a new file of the spool folder, counting its
// size and digest on the way; the copy is what gets installed.
bool CopyPackage(const QString& source, const QString& copy, qint64 limit, qint64& size, QByteArray& digest) {
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return false;
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit) {
        ::close(in);
        return false;
    }
    // O_EXCL makes the open fail when the name exists, so the copy is a new file, open to its
    // owner alone.
    const int out = ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    Sha256Stream hash;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    bool ok = true;
    size = 0;
    for (;;) {
        const ssize_t got = ::read(in, chunk.data(), static_cast<size_t>(chunk.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        size += got;
        // The fstat check is not enough, because the source can grow during the copy. Counting
        // before the chunk is written keeps the copy within limit.
        if (size > limit) {
            ok = false;
            break;
        }
        hash.Add(chunk.constData(), got);
        // write may take only part of a chunk: after 300000 of 1048576 bytes, the next call starts
        // at offset 300000 and asks for 748576.
        for (ssize_t written = 0; ok && written < got;) {
            const ssize_t put = ::write(out, chunk.constData() + written, static_cast<size_t>(got - written));
            if (put < 0 && errno == EINTR) continue;
            ok = put > 0;
            if (ok) written += put;
        }
        if (!ok) break;
    }
    // A failed flush to disk counts as a failed copy. digest is filled even then, so callers must
    // look at the result first.
    ok = ok && ::fsync(out) == 0;
    ::close(out);
    ::close(in);
    digest = hash.Finish();
    return ok;
}

QProcessEnvironment FixedEnvironment() {
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return env;
}

// True only for a normal exit with code 0. With output, the child's standard output is collected;
// without it, the child writes straight to the helper's own streams.
bool RunProgram(const QString& program, const QStringList& arguments, QByteArray* output) {
    QProcess process;
    process.setProcessEnvironment(FixedEnvironment());
    process.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) return false;
    // The child then reads end of file on standard input, so a question it asks cannot wait for an
    // answer.
    process.closeWriteChannel();
    if (!process.waitForFinished(30 * 60 * 1000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output) *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

HelperSettings LoadHelperSettings() {
    HelperSettings settings;
    settings.publicKey = CompiledUpdatePublicKey();
    settings.spoolDir = QStringLiteral(KR_UPDATE_SPOOL);
    settings.packageName = QStringLiteral(KR_DEB_PACKAGE);
#ifdef KR_UPDATER_TEST_BUILD
    if (qEnvironmentVariableIsSet("KR_UPDATER_TEST_KEY"))
        settings.publicKey = PublicKeyFromHex(qEnvironmentVariable("KR_UPDATER_TEST_KEY").toLatin1());
    if (qEnvironmentVariableIsSet("KR_UPDATER_TEST_SPOOL")) settings.spoolDir = qEnvironmentVariable("KR_UPDATER_TEST_SPOOL");
    if (qEnvironmentVariableIsSet("KR_UPDATER_TEST_DPKG_OPTIONS"))
        settings.dpkgOptions = qEnvironmentVariable("KR_UPDATER_TEST_DPKG_OPTIONS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
#endif
    return settings;
}

int RunInstallHelper(const QString& dataDir, const HelperSettings& settings, QString& why) {
    if (settings.requireRoot && ::geteuid() != 0) {
        why = QStringLiteral("the install helper must run as root");
        return kHelperNotRoot;
    }
    if (dataDir.isEmpty() || !QDir::isAbsolutePath(dataDir)) {
        why = QStringLiteral("usage: kelvane-reader-update-helper DATA_FOLDER");
        return kHelperUsage;
    }
    const QDir folder(dataDir);
    QByteArray manifest;
    QByteArray signature;
    if (!ReadUserFile(folder.filePath(QLatin1String(UpdateFiles::kManifestName)), UpdateFiles::kMaxManifestBytes,
                      manifest) ||
        !ReadUserFile(folder.filePath(QLatin1String(UpdateFiles::kSignatureName)), UpdateFiles::kSignatureBytes,
                      signature)) {
        why = QStringLiteral("manifest or signature missing or not a regular file");
        return kHelperRefused;
    }
    const std::optional<UpdateManifestEntry> entry =
        ReadSignedManifest(manifest, signature, settings.publicKey, QLatin1String(UpdateFiles::kPlatform), why);
    if (!entry) return kHelperRefused;

    // The spool folder is root's alone: made 0700, and refused when anyone
    // else owns it or may write to it.
    const QByteArray spool = QFile::encodeName(settings.spoolDir);
    ::mkdir(spool.constData(), 0700);
    // The mkdir result is ignored because the folder may already exist; lstat decides. It does not
    // follow links, so a link to a folder fails S_ISDIR. Mode 0755 passes, while 0775 & 0022 gives
    // 0020 and is refused.
    struct stat spoolInfo {};
    if (::lstat(spool.constData(), &spoolInfo) != 0 || !S_ISDIR(spoolInfo.st_mode) ||
        spoolInfo.st_uid != ::geteuid() || (spoolInfo.st_mode & 0022) != 0) {
        why = QStringLiteral("spool folder is not the helper's own");
        return kHelperRefused;
    }
    // Process id and time make the name differ between runs, as O_EXCL in CopyPackage needs.
    const QString copy = QDir(settings.spoolDir).filePath(QStringLiteral("install-%1-%2.deb")
                                                               .arg(::getpid())
                                                               .arg(QString::number(::time(nullptr))));
    qint64 size = 0;
    QByteArray digest;
    const bool copied = CopyPackage(folder.filePath(entry->packageName), copy, UpdateFiles::kMaxPackageBytes, size, digest);
    // Also used when CopyPackage fails, since that can leave a partial file behind.
    const auto refuse = [&](const QString& reason, int code) {
        QFile::remove(copy);
        why = reason;
        return code;
    };
    if (!copied) return refuse(QStringLiteral("package missing or not a regular file"), kHelperRefused);
    if (size != entry->size) return refuse(QStringLiteral("package size differs from the manifest"), kHelperRefused);
    if (digest != entry->sha256)
        return refuse(QStringLiteral("package digest differs from the manifest"), kHelperRefused);
    QByteArray fields;
    if (!RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), copy, QStringLiteral("Package"),
                                                 QStringLiteral("Version")},
                    &fields))
        return refuse(QStringLiteral("package is no Debian package"), kHelperRefused);
    // The whole output must match: for version 2.1.0 and the default package name, the line
    // "Package: kelvane-reader" and then "Version: 2.1.0". A signed manifest thus cannot lead to
    // another package or to a version other than the one it states.
    const QString expected = QStringLiteral("Package: %1\nVersion: %2\n").arg(settings.packageName, entry->version);
    if (QString::fromUtf8(fields) != expected)
        return refuse(QStringLiteral("package fields differ from the manifest"), kHelperRefused);
    QStringList arguments = settings.dpkgOptions;
    arguments << QStringLiteral("--install") << copy;
    if (!RunProgram(QStringLiteral("dpkg"), arguments, nullptr))
        return refuse(QStringLiteral("dpkg did not install the package (dpkg %1)").arg(arguments.join(QLatin1Char(' '))),
                      kHelperDpkgFailed);
    QFile::remove(copy);
    return kHelperInstalled;
}
