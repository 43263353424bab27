// The settings store of the application object (see IQD_RegistryManager.h):
// one QSettings behind a mutex.
//
// A change reaches the file half a second after the first change since the
// last write (a QSettings sync locks, writes and flushes the file to disk,
// which costs an open of a document tens of milliseconds when done for
// each value), at once when another store of the same file is made in the
// process, on Sync, and when the store goes. The timer lives on the thread
// that made the store; a change from another thread starts it there.
#pragma once

#include <memory>
#include <mutex>

#include "app/IQD_RegistryManager.h"

class QSettings;
class QTimer;

class CQD_RegistryManager : public IQD_RegistryManager {
public:
    // The user's native store of "Kelvane Software" / "Kelvane Reader Per".
    CQD_RegistryManager();
    // An INI file at iniPath instead (tests, tools).
    explicit CQD_RegistryManager(const QString& iniPath);
    ~CQD_RegistryManager() override;
    CQD_RegistryManager(const CQD_RegistryManager&) = delete;
    CQD_RegistryManager& operator=(const CQD_RegistryManager&) = delete;

    QVariant Value(const QString& key, const QVariant& defaultValue = QVariant(),
                   const QString& group = QString()) override;
    void SetValue(const QString& key, const QVariant& value, const QString& group = QString()) override;
    bool Contains(const QString& key, const QString& group = QString()) override;
    void Remove(const QString& key, const QString& group = QString()) override;
    QStringList StringList(const QString& key, const QString& group = QString()) override;
    QStringList ChildKeys(const QString& group) override;

    // Writes the pending changes to the file now.
    void Sync();

private:
    void Register();
    // After a change, m_mutex held.
    void ScheduleSync();

    std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QTimer> m_syncTimer;
    bool m_syncPending = false;
};
