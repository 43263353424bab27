// File and folder helpers of the application: locks, writability,
// temporary folders, recursive removal, unique file names, sizes as text
// and a file read whole within the library's cap. Any thread may call them.
#pragma once

#include <QByteArray>
#include <QString>

// True when a file exists at path and either cannot be opened for reading
// and writing or another process holds a lock on it (an fcntl lock that
// would conflict with a write lock).
bool IsFileLocked(const QString& path);

// True when a new file can be made in folder. The test file has a name of
// its own (made exclusively) and is removed again, so no file of the user
// is touched.
bool IsDirWritable(const QString& folder);

// A new folder with an unpredictable name in the system's temporary folder,
// readable only by the user (mode 0700); its path ends in "/". Empty when
// it cannot be made.
QString CreateTempDir();

// Deletes every entry of folder (hidden ones too), its sub-folders
// recursively, then folder itself. A symbolic link is removed as a link:
// what it points to is never entered or deleted. True when nothing is
// left; a missing folder counts as removed.
bool RemoveDirRecursive(const QString& folder);

// "folder/base.suffix" (every "//" made "/"), the folder made when
// missing; while a file of that path exists, a "$" goes before the name's
// complete suffix (everything after its first dot): "a.tar.gz" taken gives
// "a$.tar.gz", then "a$$.tar.gz".
QString MakeUniqueFilePath(const QString& folder, const QString& base, const QString& suffix);

// "< 1 KB" below 1024 bytes, else "%.2f KB" below 1 MiB, "%.2f MB" below
// 1 GiB, else "%.2f GB" (1024-based).
QString FormatFileSize(qint64 size);

// What ReadWholeFile found.
enum class WholeFileRead { kRead, kUnreadable, kTooLarge };

// The bytes of the file at path, read whole when it is no larger than one
// part the library reads into memory (XK::kMaxPartBytes); otherwise, or
// when it cannot be opened or read, bytes is left empty and the answer
// says why.
WholeFileRead ReadWholeFile(const QString& path, QByteArray& bytes);
