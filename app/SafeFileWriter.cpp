/*
 * Turns the steps of the library's writer into true or false with a readable reason, and builds
 * two one-call helpers on them. A CSafeFileWriter goes through Open, then Write or Stream, then
 * Commit. The first failure sets m_failed, after which Write and Commit refuse and Stream is null
 * until the next Open. The helpers hold the writer as a local, so its destructor cancels whatever
 * was not committed.
 */
#include "app/SafeFileWriter.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <QFile>

namespace {

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The text of a refusal of the library's writer.
QString RefusalText(const QString& path, const char* refusal) {
    // Refusals are told apart by their exact words, so these strings must stay equal to the
    // library's; an unmatched one falls through to the last sentence.
    if (std::strcmp(refusal, "write-protected") == 0)
        return QStringLiteral("%1: is write-protected; it is not replaced").arg(path);
    if (std::strcmp(refusal, "in a write-protected folder") == 0)
        return QStringLiteral("%1: cannot be created (%2)").arg(path, ErrnoText(EACCES));
    if (std::strcmp(refusal, "in no folder") == 0)
        return QStringLiteral("%1: cannot be created (%2)").arg(path, ErrnoText(ENOENT));
    // Takes refusals that are noun phrases, such as "a folder". The two-argument arg fills both
    // places in one pass, so a "%2" within the path stays as it is.
    return QStringLiteral("%1: is %2; only a regular file is replaced").arg(path, QLatin1String(refusal));
}

XK::SafeTargetRule LibraryRule(TargetRule rule) {
    return rule == TargetRule::kReplace ? XK::SafeTargetRule::kReplace : XK::SafeTargetRule::kKeepExisting;
}

}  // namespace

bool PathIsTaken(const QString& path) {
    struct stat st {};
    // lstat looks at the node itself and does not follow a link, which is why a dangling one
    // counts as taken.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool IsReplaceableTarget(const QString& path, QString* error) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    // Only the node at the path is judged here; a missing folder is the
    // writer's to find.
    if (::lstat(name.constData(), &st) != 0) return errno == ENOENT;
    const char* refusal = nullptr;
    // Write protection is asked about for regular files only; any other kind is refused whatever
    // its permissions.
    if (S_ISREG(st.st_mode))
        refusal = XK::IsWriteProtected(st, name.constData()) ? "write-protected" : nullptr;
    else
        refusal = S_ISLNK(st.st_mode)                        ? "a symbolic link"
                  : S_ISDIR(st.st_mode)                      ? "a folder"
                  : S_ISFIFO(st.st_mode)                     ? "a FIFO"
                  : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                             : "not a regular file";
    if (!refusal) return true;
    if (error) *error = RefusalText(path, refusal);
    return false;
}

// Drops the temporary file of a writer that is left before Commit, for instance on an early
// return.
CSafeFileWriter::~CSafeFileWriter() { Cancel(); }

// Condemns the writer and composes m_error from the library's failure kind and error number. It
// answers false every time, so callers can write "ok || Failed()".
bool CSafeFileWriter::Failed() {
    m_failed = true;
    const int error = m_file.ErrorNumber();
    switch (m_file.Failure()) {
    // Leaves m_error as it stands, since the library has no reason to offer.
    case XK::SafeFileFailure::kNone: break;
    case XK::SafeFileFailure::kNoName: m_error = QStringLiteral("%1: no file name").arg(m_target); break;
    case XK::SafeFileFailure::kNotReplaceable: m_error = RefusalText(m_target, m_file.Refusal()); break;
    case XK::SafeFileFailure::kTargetExists:
        // EEXIST stands in when the library gives no error number, so the text still names a
        // cause.
        m_error = QStringLiteral("%1: is already there (%2)").arg(m_target, ErrnoText(error ? error : EEXIST));
        break;
    case XK::SafeFileFailure::kCannotCreate:
        m_error = QStringLiteral("%1: cannot be created (%2)").arg(m_target, ErrnoText(error));
        break;
    case XK::SafeFileFailure::kCannotWrite:
        m_error = error ? QStringLiteral("%1: cannot be written (%2)").arg(m_target, ErrnoText(error))
                        : QStringLiteral("%1: cannot be written").arg(m_target);
        break;
    case XK::SafeFileFailure::kTemporaryReplaced:
        m_error = QStringLiteral("%1: cannot be written (the temporary file was replaced)").arg(m_target);
        break;
    }
    return false;
}

bool CSafeFileWriter::Open(const QString& target, TargetRule rule, FileSync sync) {
    // The target is stored before the library opens it because Failed() puts it into the text.
    // Clearing the flag and the text lets a writer be opened again after a failure.
    m_target = target;
    m_failed = false;
    m_error.clear();
    const bool ok = m_file.Open(QFile::encodeName(target).toStdString(), LibraryRule(rule),
                                sync == FileSync::kSynced ? XK::SafeFileSync::kSynced : XK::SafeFileSync::kUnsynced);
    return ok || Failed();
}

bool CSafeFileWriter::Write(const QByteArray& bytes) {
    // Returning here, without Failed(), keeps the reason of the first failure.
    if (m_failed) return false;
    return m_file.Write(bytes.constData(), static_cast<size_t>(bytes.size())) || Failed();
}

bool CSafeFileWriter::Commit() {
    // MarkFailed also ends up here, so a file with a bad stream write does not take the target's
    // name.
    if (m_failed) return false;
    return m_file.Commit() || Failed();
}

void CSafeFileWriter::Cancel() { m_file.Cancel(); }

bool WriteFileSafely(const QString& path, const QByteArray& bytes, TargetRule rule, QString* error,
                     FileSync sync) {
    CSafeFileWriter writer;
    // The chain stops at the first step that fails, and error then gets that step's reason; on
    // success error is not touched.
    const bool ok = writer.Open(path, rule, sync) && writer.Write(bytes) && writer.Commit();
    if (!ok && error) *error = writer.ErrorText();
    return ok;
}

bool WriteStreamSafely(const QString& target, TargetRule rule, const std::function<bool(XK::IFileStream*)>& write,
                       QString* error, FileSync sync) {
    CSafeFileWriter writer;
    if (!writer.Open(target, rule, sync)) {
        if (error) *error = writer.ErrorText();
        return false;
    }
    bool written = false;
    {
        XK::CStreamRef stream = writer.Stream();
        // An empty write function counts as a failure here; calling it would throw.
        written = stream && write && write(stream.Get());
    }  // the stream goes before the file takes its name
    if (!written) {
        writer.Cancel();
        // The writer's own reason comes first. It is empty when write merely answered false, and
        // then the general text is used.
        if (error) *error = writer.ErrorText().isEmpty() ? QStringLiteral("%1: the content could not be written").arg(target)
                                                          : writer.ErrorText();
        return false;
    }
    if (!writer.Commit()) {
        if (error) *error = writer.ErrorText();
        return false;
    }
    return true;
}
