/*
 * Appends timestamped lines to the update log, opening and closing the file for each one. The
 * folder and the started flag live in one process-wide state, which SetUpdateLogFolder must fill
 * first, since lines written before that are dropped.
 */
#include "updater/UpdateLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct LogState {
    QString folder;
    bool started = false;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void SetUpdateLogFolder(const QString& folder) {
    State().folder = folder;
    State().started = false;
}

void WriteUpdateLog(const char* text) {
    if (!text || !*text) return;
    LogState& state = State();
    if (state.folder.isEmpty() || !QFileInfo(state.folder).isDir()) return;
    const QString path = QDir(state.folder).filePath(QStringLiteral("KelvaneReaderUpdate.log"));
    if (QFileInfo(path).isSymLink()) return;
    QFile file(path);
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (state.started ? QIODevice::Append : QIODevice::Truncate);
    if (!file.open(mode)) return;
    // Set only after a successful open, so a failed first attempt leaves the next line to truncate
    // the old log.
    state.started = true;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ---")).toUtf8();
    line += text;
    line += '\n';
    file.write(line);
}

void WriteUpdateLogString(const QString& text) {
    if (text.isEmpty()) return;
    WriteUpdateLog(text.toUtf8().constData());
}
