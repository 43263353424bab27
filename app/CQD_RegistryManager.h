// The settings store of the application object (see IQD_RegistryManager.h):
// one QSettings behind a mutex.
#pragma once

#include <memory>
#include <mutex>

#include "app/IQD_RegistryManager.h"

class QSettings;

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

private:
    std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};
