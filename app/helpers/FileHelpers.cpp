/*
 * Wraps POSIX and Qt file calls for lock tests, temporary folders, removal, naming and whole-file
 * reads. The functions share no state and report failure through their return values, not by
 * exceptions of their own. Symbolic links are tested apart from existence in several places,
 * because Qt's exists() follows a link and is false when its target is missing.
 */
#include "app/helpers/FileHelpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "ofd/package/CFileStream.h"

bool IsFileLocked(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    // A link with a missing target passes this test; the open below then fails, and the path
    // counts as locked.
    if (!info.exists() && !info.isSymLink()) return false;
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a FIFO does not wait for a writer.
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // Any failure to open counts as locked, so a file the user may only read is reported as locked
    // too.
    if (fd < 0) return true;
    // The zeroed start and length make the query cover the whole file, since a length of 0 means
    // up to its end.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_GETLK asks without taking a lock: taking and dropping one here would
    // drop every lock this process holds on the file when fd is closed.
    const bool locked = ::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

bool IsDirWritable(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("kvreader_temp_XXXXXX.txt")));
    probe.setAutoRemove(true);
    // Opening creates the file, so success is the answer itself; the destructor of probe deletes
    // it on return.
    return probe.open();
}

QString CreateTempDir() {
    // mkdtemp writes the chosen letters over the X's in place, so the pattern has to be a writable
    // buffer and holds the real name afterwards.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/KelvaneReader-XXXXXX"));
    // mkdtemp picks the name from random letters and makes the folder 0700.
    if (!::mkdtemp(pattern.data())) return QString();
    return QFile::decodeName(pattern) + QLatin1Char('/');
}

bool RemoveDirRecursive(const QString& folder) {
    if (folder.isEmpty()) return false;
    const QFileInfo root(folder);
    // Tested before exists(), which would call a link with a missing target absent and leave it
    // behind.
    if (root.isSymLink()) return QFile::remove(folder);
    if (!root.exists()) return true;
    if (!root.isDir()) return false;
    // Below, each removal stands left of && so that it runs even after an earlier failure: as much
    // as possible is deleted, while ok stays false.
    bool ok = true;
    const QDir dir(folder);
    // The System flag brings in entries such as broken links and FIFOs; if they were left out,
    // they would stay in the folder and make the final rmdir fail.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (entry.isSymLink() || !entry.isDir())
            ok = QFile::remove(path) && ok;
        else
            ok = RemoveDirRecursive(path) && ok;
    }
    return QDir().rmdir(folder) && ok;
}

QString MakeUniqueFilePath(const QString& folder, const QString& base, const QString& suffix) {
    if (!folder.isEmpty()) QDir().mkpath(folder);
    QString path = QStringLiteral("%1/%2.%3").arg(folder, base, suffix);
    while (path.contains(QLatin1String("//"))) path.replace(QLatin1String("//"), QLatin1String("/"));
    // The search for the dot starts after the last slash, so that dots in folder names do not
    // count: a taken "/a.b/x.pdf" becomes "/a.b/x$.pdf".
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    qsizetype dot = path.indexOf(QLatin1Char('.'), nameStart);
    if (dot < 0) dot = path.size();
    while (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) path.insert(dot, QLatin1Char('$'));
    return path;
}

// 1536 bytes give "1.50 KB"; 0 and negative sizes fall under the first case.
QString FormatFileSize(qint64 size) {
    constexpr double kKiB = 1024.0;
    if (size < 1024) return QStringLiteral("< 1 KB");
    const double bytes = static_cast<double>(size);
    if (size < 1024 * 1024) return QString::number(bytes / kKiB, 'f', 2) + QStringLiteral(" KB");
    if (size < 1024LL * 1024 * 1024) return QString::number(bytes / (kKiB * kKiB), 'f', 2) + QStringLiteral(" MB");
    return QString::number(bytes / (kKiB * kKiB * kKiB), 'f', 2) + QStringLiteral(" GB");
}

WholeFileRead ReadWholeFile(const QString& path, QByteArray& bytes) {
    bytes.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return WholeFileRead::kUnreadable;
    // The size is checked before reading, so an oversized file is never loaded.
    if (!XK::PartFitsInMemory(file.size())) return WholeFileRead::kTooLarge;
    // Read into a local first, so that an error part way leaves bytes empty instead of partly
    // filled.
    QByteArray read = file.readAll();
    if (file.error() != QFileDevice::NoError) return WholeFileRead::kUnreadable;
    bytes = std::move(read);
    return WholeFileRead::kRead;
}
