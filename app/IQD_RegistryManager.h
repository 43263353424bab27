// The reader's settings store: the user's settings of "Kelvane Software" /
// "Kelvane Reader Per" in the platform's native store (an INI file under
// the XDG config folder here), in groups: "prefersetting" (preferences,
// PreferenceKeys.h), "RecentUse" and "HistoryRecord" (recent lists and
// reading positions, ReadingHistory.h), "quietprinter" and "printer"
// (print settings), "Annot" (annotation tool defaults), "Find" (search
// options).
//
// A value lives at group + "/" + key, or at key alone for an empty group;
// a "/" inside a key nests further ("Rectangle/LineWidth"). Booleans
// written as 0 and 1 read back as booleans; lists are string lists.
//
// Any thread may call: the print thread reads preferences while the GUI
// thread writes.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class IQD_RegistryManager {
public:
    virtual ~IQD_RegistryManager() = default;
    // The stored value, or defaultValue when there is none.
    virtual QVariant Value(const QString& key, const QVariant& defaultValue = QVariant(),
                           const QString& group = QString()) = 0;
    // Writes the value: every later read sees it at once; the store's
    // file takes it soon after (see CQD_RegistryManager).
    virtual void SetValue(const QString& key, const QVariant& value, const QString& group = QString()) = 0;
    virtual bool Contains(const QString& key, const QString& group = QString()) = 0;
    // Removes the value and everything nested under it: with an empty
    // group, Remove("prefersetting") drops the whole preferences group.
    virtual void Remove(const QString& key, const QString& group = QString()) = 0;
    // A stored list; empty when absent.
    virtual QStringList StringList(const QString& key, const QString& group = QString()) = 0;
    // The keys directly in a group (not those of its sub-groups).
    virtual QStringList ChildKeys(const QString& group) = 0;
};
