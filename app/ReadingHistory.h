// Reading positions and the recent lists, over the settings store.
//
// "HistoryRecord" holds one entry per file: the key is the hex SHA-1 of the
// file's absolute path (native separators), the value the list [path,
// page, x, y, layout mode, zoom mode, zoom, cover "0"/"1", saved at
// "yyyy-MM-ddThh:mm:ss"], numbers written without the locale. At most
// kMaxHistoryRecords entries are kept; saving one more drops the oldest.
//
// "RecentUse" holds "RecentFileList" (at most 20 paths) and "RecentDir"
// (at most 10 folders), newest first, native separators.
#pragma once

#include <QDateTime>
#include <QString>

#include "app/ReadingHistoryRecord.h"
#include "app/helpers/DateTimeText.h"

class IQD_RegistryManager;

inline constexpr int kMaxHistoryRecords = 500;
inline constexpr int kMaxRecentFiles = 20;
inline constexpr int kMaxRecentDirs = 10;

// The key of a file's entry under "HistoryRecord".
QString HistoryKey(const QString& path);

// Stores the record under its path (made absolute), saved at now.
void SaveReadingHistory(IQD_RegistryManager& store, const ReadingHistoryRecord& record,
                        const QDateTime& now = AppNow());
// True, with record filled, when an entry for path exists and names that
// very path; the zoom read is clamped to 0.0833..64.
bool LoadReadingHistory(IQD_RegistryManager& store, const QString& path, ReadingHistoryRecord& record);

// Adding: the file goes first in "RecentFileList" (its other entries
// removed), its folder first in "RecentDir" (entries differing only in
// case removed), each list cut to its size. Removing (remove true): every
// entry of the path leaves "RecentFileList"; "RecentDir" stays.
void UpdateRecentLists(IQD_RegistryManager& store, const QString& path, bool remove);
