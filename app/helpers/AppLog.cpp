/*
 * Keeps the switches and the log path in one shared state that SetupLog fills and WriteLog
 * consults, both under its mutex. The other writers convert their input to a QString and end in
 * the QString WriteLog, which filters by category and then opens, appends to and closes the file
 * for each line. Messages that arrive before SetupLog are dropped, because the state starts
 * disabled.
 */
#include "app/helpers/AppLog.h"

#include <mutex>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStringDecoder>

namespace {

struct LogState {
    std::mutex mutex;
    bool enabled = false;
    QSet<QString> categories;
    QString path;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void SetupLog(const QString& configPath, const QString& logPath) {
    bool enabled = false;
    QSet<QString> categories;
    if (QFileInfo::exists(configPath)) {
        QSettings settings(configPath, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("log"));
        enabled = settings.value(QStringLiteral("WriteLog"), false).toBool();
        // WriteLog is the main switch, so it is kept out of the categories; a key set to false is
        // left out too, which makes membership in the set the whole test.
        for (const QString& key : settings.childKeys())
            if (key != QLatin1String("WriteLog") && settings.value(key, false).toBool())
                categories.insert(key);
        settings.endGroup();
    }
    QFile::remove(logPath);

    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // An empty path forces logging off whatever the settings say.
    state.enabled = enabled && !logPath.isEmpty();
    state.categories = categories;
    state.path = logPath;
}

void WriteLog(const QString& text, const QString& category) {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.enabled || !state.categories.contains(category)) return;
    QDir().mkpath(QFileInfo(state.path).absolutePath());
    QFile file(state.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                         QStringLiteral(" ---") + text + QLatin1Char('\n');
    file.write(line.toUtf8());
}

void WriteLog(const std::string& utf8, const QString& category) { WriteLog(QString::fromStdString(utf8), category); }

void WriteLogText(const QString& text, const QString& category) { WriteLog(text, category); }

void WriteLogBytes(const char* bytes, size_t length, const QString& category) {
    if (!bytes || length == 0) return;
    const QByteArray raw = QByteArray::fromRawData(bytes, static_cast<qsizetype>(length));
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call: the bytes E4 B8 alone are logged as "e4b8".
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(raw);
    // Bytes that are not UTF-8 would come out as replacement characters.
    WriteLog(decoder.hasError() ? QString::fromLatin1(raw.toHex()) : text, category);
}

void ShutdownLog() {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.enabled = false;
    state.categories.clear();
}
