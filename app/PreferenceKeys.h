// The groups of the settings store and the preference keys of group
// "prefersetting" with their value types and defaults. Every reader of a
// preference passes the default of this table (PreferenceDefault).
#pragma once

#include <QString>
#include <QVariant>

#include <vector>

inline const QString kGroupPreferences = QStringLiteral("prefersetting");
inline const QString kGroupRecentUse = QStringLiteral("RecentUse");
inline const QString kGroupHistory = QStringLiteral("HistoryRecord");
inline const QString kGroupQuietPrinter = QStringLiteral("quietprinter");
inline const QString kGroupPrinter = QStringLiteral("printer");
inline const QString kGroupAnnot = QStringLiteral("Annot");
inline const QString kGroupFind = QStringLiteral("Find");

enum class PreferenceType { kBool, kInt, kUInt, kFloat, kString };

struct PreferenceKey {
    const char* name;
    PreferenceType type;
    QVariant defaultValue;
};

// The keys of "prefersetting" in their table order. "qsUserName" has no
// fixed default: it is the last part of the user's home folder.
const std::vector<PreferenceKey>& PreferenceKeys();

// The default of a preference key; invalid for a key not in the table.
QVariant PreferenceDefault(const QString& key);
