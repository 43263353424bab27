// The Qt face of the library's safe writer (XK::CSafeFile in
// ofd/package/SafeSave.h): the bytes go to a new temporary file beside the
// target (made exclusively, so no link or node planted there is followed),
// every write and the final flush to disk are checked, and only a complete
// file takes the target's name; the folder is flushed after the rename. A
// failure at any step removes the temporary file and leaves the target as it
// was, with the reason as a text.
//
// Reentrant; one writer is used by one thread.
#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "ofd/package/SafeSave.h"

// What happens when the target's name is taken at the moment of the rename.
enum class TargetRule {
    kReplace,       // a regular file there is replaced
    kKeepExisting,  // anything there is kept and the write fails
};

// Whether Commit flushes the file to disk before it takes the target's name.
// Files that can be made again (page images, which never replace anything)
// go unsynced: a flush per file costs more than drawing a page.
enum class FileSync {
    kSynced,
    kUnsynced,
};

// Whether path can be written with TargetRule::kReplace: nothing is there, or
// a regular file that is not a symbolic link and not write-protected. False
// for devices, FIFOs, sockets, folders, links (also dangling ones) and
// write-protected files, with the reason in error.
bool IsReplaceableTarget(const QString& path, QString* error);

// Whether anything is at path, a dangling symbolic link included.
bool PathIsTaken(const QString& path);

class CSafeFileWriter {
public:
    CSafeFileWriter() = default;
    ~CSafeFileWriter();
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

    // Starts the temporary file for target. False when the target is not a
    // regular file (with kReplace) or the folder cannot take a new file.
    bool Open(const QString& target, TargetRule rule, FileSync sync = FileSync::kSynced);
    // Appends bytes; false (and the writer condemned) when not all of them
    // could be written.
    bool Write(const QByteArray& bytes);
    // Flushes to disk and renames into place; false when anything failed,
    // and then no file is left behind.
    bool Commit();
    // Drops the temporary file.
    void Cancel();
    // A stream over the temporary file for writers that seek and read back
    // (its writes are checked as Write's); null before Open. It must be let
    // go before Commit or Cancel.
    XK::CStreamRef Stream() { return m_failed ? XK::CStreamRef() : m_file.Stream(); }
    // Records a failure of a write made through Stream, so that Commit fails.
    void MarkFailed(const QString& reason) {
        m_failed = true;
        if (m_error.isEmpty()) m_error = reason;
    }

    // Why the last step failed.
    const QString& ErrorText() const { return m_error; }

private:
    bool Failed();

    QString m_target;
    XK::CSafeFile m_file;
    bool m_failed = false;
    QString m_error;
};

// Writes bytes as the file at path through CSafeFileWriter.
bool WriteFileSafely(const QString& path, const QByteArray& bytes, TargetRule rule,
                     QString* error = nullptr, FileSync sync = FileSync::kSynced);

// Runs write on a stream over a new file beside target and puts that file
// in place only when write answered true and every write to the stream
// succeeded; otherwise nothing of it is left and a file that was at target
// stays. write must let go of every reference to the stream it took before
// it returns. error, when given, says why it failed ("the content could
// not be written" when write answered false).
bool WriteStreamSafely(const QString& target, TargetRule rule, const std::function<bool(XK::IFileStream*)>& write,
                       QString* error = nullptr, FileSync sync = FileSync::kSynced);

// For tests of a full disk: after limit more bytes, every write of every
// writer (this one and the library's) fails as on a full file system
// (ENOSPC). A negative limit ends it.
inline void SetFileWriteLimitForTesting(qint64 limit) { XK::SetFileWriteLimitForTesting(limit); }
