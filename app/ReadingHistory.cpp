/*
 * Remembers where each document was left and which files and folders were used last, all in the
 * settings store. SaveReadingHistory writes a list of text fields under a key hashed from the
 * file's path and then trims the group; LoadReadingHistory forms the same key and checks the
 * fields before it hands anything back. UpdateRecentLists keeps its two lists in a group of their
 * own.
 */
#include "app/ReadingHistory.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "app/IQD_RegistryManager.h"

namespace {

const QString kHistoryGroup = QStringLiteral("HistoryRecord");
const QString kRecentGroup = QStringLiteral("RecentUse");
const QString kRecentFiles = QStringLiteral("RecentFileList");
const QString kRecentDirs = QStringLiteral("RecentDir");
// The path comes first and the save time last. Saving, loading and trimming all rely on this
// count, so a new field must change them together, and records of the old length then no longer
// load.
constexpr int kHistoryFields = 9;
constexpr float kMinZoom = 0.0833f;
constexpr float kMaxZoom = 64.0f;

QString NativeAbsolutePath(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Nine significant digits bring a float back exactly: 0.1f is stored as "0.100000001".
QString FloatText(float value) { return QString::number(static_cast<double>(value), 'g', 9); }

// Drops the entries saved longest ago until at most kMaxHistoryRecords
// remain. An entry that cannot be read counts as the oldest.
void TrimHistory(IQD_RegistryManager& store) {
    const QStringList keys = store.ChildKeys(kHistoryGroup);
    if (keys.size() <= kMaxHistoryRecords) return;
    std::vector<std::pair<QString, QString>> bySaved;  // (saved at, key)
    bySaved.reserve(static_cast<size_t>(keys.size()));
    for (const QString& key : keys) {
        const QStringList fields = store.StringList(key, kHistoryGroup);
        // An empty time sorts before every other text, which puts unreadable entries first in line
        // for removal. Times are compared as text, so the order depends on what DateTimeText
        // writes.
        bySaved.emplace_back(fields.size() == kHistoryFields ? fields.last() : QString(), key);
    }
    std::sort(bySaved.begin(), bySaved.end());
    // Cannot wrap below zero, because the early return left only sizes above the limit.
    const size_t excess = bySaved.size() - static_cast<size_t>(kMaxHistoryRecords);
    for (size_t i = 0; i < excess; ++i) store.Remove(bySaved[i].second, kHistoryGroup);
}

}  // namespace

// The path is made absolute but links are not resolved, so a file reached through a link has a
// record of its own.
QString HistoryKey(const QString& path) {
    return QString::fromLatin1(
        QCryptographicHash::hash(NativeAbsolutePath(path).toUtf8(), QCryptographicHash::Sha1).toHex());
}

void SaveReadingHistory(IQD_RegistryManager& store, const ReadingHistoryRecord& record, const QDateTime& now) {
    if (record.path.isEmpty()) return;
    const QStringList fields = {NativeAbsolutePath(record.path),
                                QString::number(record.page),
                                FloatText(record.x),
                                FloatText(record.y),
                                QString::number(record.layoutMode),
                                QString::number(record.zoomMode),
                                FloatText(record.zoom),
                                record.coverPageAlone ? QStringLiteral("1") : QStringLiteral("0"),
                                DateTimeText(now)};
    // Saving the same path again replaces its record and renews its time, so a file takes up one
    // place.
    store.SetValue(HistoryKey(record.path), fields, kHistoryGroup);
    TrimHistory(store);
}

bool LoadReadingHistory(IQD_RegistryManager& store, const QString& path, ReadingHistoryRecord& record) {
    if (path.isEmpty()) return false;
    const QString absolute = NativeAbsolutePath(path);
    const QStringList fields = store.StringList(HistoryKey(path), kHistoryGroup);
    // Another file whose path hashes alike must not lend it its position.
    if (fields.size() != kHistoryFields || fields[0] != absolute) return false;
    // One flag for each of fields 1 to 7; the save time is not checked.
    bool ok[7] = {};
    ReadingHistoryRecord read;
    read.path = absolute;
    read.page = fields[1].toInt(&ok[0]);
    read.x = fields[2].toFloat(&ok[1]);
    read.y = fields[3].toFloat(&ok[2]);
    read.layoutMode = fields[4].toInt(&ok[3]);
    read.zoomMode = fields[5].toInt(&ok[4]);
    read.zoom = fields[6].toFloat(&ok[5]);
    ok[6] = fields[7] == QLatin1String("0") || fields[7] == QLatin1String("1");
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; })) return false;
    // toFloat accepts "nan" and "inf" as numbers, and a NaN would pass through the clamp below
    // unchanged.
    if (!std::isfinite(read.x) || !std::isfinite(read.y) || !std::isfinite(read.zoom)) return false;
    read.coverPageAlone = fields[7] == QLatin1String("1");
    // A stored zoom of 100 becomes 64, and 0.01 becomes 0.0833.
    read.zoom = std::clamp(read.zoom, kMinZoom, kMaxZoom);
    // Assigned only after every check, so a failed load leaves the caller's record untouched.
    record = read;
    return true;
}

void UpdateRecentLists(IQD_RegistryManager& store, const QString& path, bool remove) {
    if (path.isEmpty()) return;
    const QString file = QDir::toNativeSeparators(path);
    QStringList files = store.StringList(kRecentFiles, kRecentGroup);
    // Taking the file out first avoids duplicates and moves it to the front: with A, B, C stored,
    // opening C gives C, A, B.
    files.removeAll(file);
    if (remove) {
        // Removing a file leaves the folder list as it is.
        store.SetValue(kRecentFiles, files, kRecentGroup);
        return;
    }
    files.prepend(file);
    while (files.size() > kMaxRecentFiles) files.removeLast();

    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    QStringList folders = store.StringList(kRecentDirs, kRecentGroup);
    // Folders match without regard to case, while files above must match exactly.
    folders.removeIf([&](const QString& entry) { return entry.compare(folder, Qt::CaseInsensitive) == 0; });
    folders.prepend(folder);
    while (folders.size() > kMaxRecentDirs) folders.removeLast();

    store.SetValue(kRecentFiles, files, kRecentGroup);
    store.SetValue(kRecentDirs, folders, kRecentGroup);
}
