#include "app/SafeFileWriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileInfo>

#include "ofd/package/SafeSave.h"

namespace {

// Bytes left before the simulated full disk; negative: no limit.
std::atomic<qint64> g_writeLimit{-1};

// How many of size bytes the limit lets through now.
size_t AllowedBytes(size_t size) {
    qint64 left = g_writeLimit.load();
    while (left >= 0) {
        const qint64 take = std::min<qint64>(left, static_cast<qint64>(size));
        if (g_writeLimit.compare_exchange_weak(left, left - take)) return static_cast<size_t>(take);
    }
    return size;
}

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The link() fallback for file systems without RENAME_NOREPLACE.
int RenameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::link(from, to) != 0) return -1;
    ::unlink(from);
    return 0;
}

}  // namespace

bool PathIsTaken(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool IsReplaceableTarget(const QString& path, QString* error) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) != 0) return errno == ENOENT;
    if (S_ISREG(st.st_mode) && XK::IsWriteProtected(st, name.constData())) {
        if (error) *error = QStringLiteral("%1: is write-protected; it is not replaced").arg(path);
        return false;
    }
    if (S_ISREG(st.st_mode)) return true;
    if (error) {
        const char* kind = S_ISLNK(st.st_mode)   ? "a symbolic link"
                           : S_ISDIR(st.st_mode) ? "a folder"
                           : S_ISFIFO(st.st_mode) ? "a FIFO"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                       : "not a regular file";
        *error = QStringLiteral("%1: is %2; only a regular file is replaced").arg(path, QLatin1String(kind));
    }
    return false;
}

CSafeFileWriter::~CSafeFileWriter() { Cancel(); }

bool CSafeFileWriter::Fail(const QString& what, int error) {
    m_failed = true;
    m_error = error ? QStringLiteral("%1: %2 (%3)").arg(m_target, what, ErrnoText(error))
                    : QStringLiteral("%1: %2").arg(m_target, what);
    Cancel();
    return false;
}

bool CSafeFileWriter::Open(const QString& target, TargetRule rule, FileSync sync) {
    Cancel();
    m_target = target;
    m_rule = rule;
    m_sync = sync;
    m_failed = false;
    m_error.clear();
    if (target.isEmpty()) return Fail(QStringLiteral("no file name"), 0);
    if (rule == TargetRule::kReplace && !IsReplaceableTarget(target, &m_error)) {
        m_failed = true;
        return false;
    }
    if (rule == TargetRule::kKeepExisting && PathIsTaken(target))
        return Fail(QStringLiteral("is already there"), EEXIST);

    const QFileInfo info(target);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                           info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return Fail(QStringLiteral("cannot be created"), errno);
    m_fd = fd;
    m_temporary = pattern;
    // An existing file keeps its permission bits; a new one gets the usual
    // 0666 less the umask (mkostemp makes 0600).
    struct stat existing {};
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &existing) == 0
                            ? (existing.st_mode & 07777)
                            : (0666 & ~XK::ProcessUmask());
    if (::fchmod(fd, mode) != 0) return Fail(QStringLiteral("cannot be created"), errno);
    return true;
}

bool CSafeFileWriter::Write(const QByteArray& bytes) {
    if (m_failed || m_fd < 0) return false;
    const char* data = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const size_t allowed = AllowedBytes(left);
        if (allowed == 0) return Fail(QStringLiteral("cannot be written"), ENOSPC);
        const ssize_t put = ::write(m_fd, data, allowed);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return Fail(QStringLiteral("cannot be written"), put < 0 ? errno : ENOSPC);
        data += put;
        left -= static_cast<size_t>(put);
    }
    return true;
}

bool CSafeFileWriter::Commit() {
    if (m_failed || m_fd < 0) return false;
    if (m_sync == FileSync::kSynced && ::fsync(m_fd) != 0)
        return Fail(QStringLiteral("cannot be written"), errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) return Fail(QStringLiteral("cannot be written"), errno);
    const QByteArray target = QFile::encodeName(m_target);
    if (m_rule == TargetRule::kReplace) {
        // Checked again: a node may have been put there while writing.
        if (!IsReplaceableTarget(m_target, &m_error)) {
            m_failed = true;
            Cancel();
            return false;
        }
        if (::rename(m_temporary.constData(), target.constData()) != 0)
            return Fail(QStringLiteral("cannot be written"), errno);
    } else if (RenameNoReplace(m_temporary.constData(), target.constData()) != 0) {
        return Fail(QStringLiteral("cannot be written"), errno);
    }
    m_temporary.clear();
    return true;
}

void CSafeFileWriter::Cancel() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
}

bool WriteFileSafely(const QString& path, const QByteArray& bytes, TargetRule rule, QString* error,
                     FileSync sync) {
    CSafeFileWriter writer;
    const bool ok = writer.Open(path, rule, sync) && writer.Write(bytes) && writer.Commit();
    if (!ok && error) *error = writer.ErrorText();
    return ok;
}

void SetFileWriteLimitForTesting(qint64 limit) { g_writeLimit.store(limit < 0 ? -1 : limit); }
