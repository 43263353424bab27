#include "app/CQD_RegistryManager.h"

#include <QSettings>

namespace {

QString SettingsPath(const QString& key, const QString& group) {
    return group.isEmpty() ? key : group + QLatin1Char('/') + key;
}

}  // namespace

CQD_RegistryManager::CQD_RegistryManager()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("Kelvane Software"),
                                             QStringLiteral("Kelvane Reader Per"))) {}

CQD_RegistryManager::CQD_RegistryManager(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

CQD_RegistryManager::~CQD_RegistryManager() = default;

QVariant CQD_RegistryManager::Value(const QString& key, const QVariant& defaultValue, const QString& group) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings->value(SettingsPath(key, group), defaultValue);
}

void CQD_RegistryManager::SetValue(const QString& key, const QVariant& value, const QString& group) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings->setValue(SettingsPath(key, group), value);
    m_settings->sync();
}

bool CQD_RegistryManager::Contains(const QString& key, const QString& group) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings->contains(SettingsPath(key, group));
}

void CQD_RegistryManager::Remove(const QString& key, const QString& group) {
    // QSettings takes an empty path for "everything"; nobody asks for that.
    if (key.isEmpty()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings->remove(SettingsPath(key, group));
    m_settings->sync();
}

QStringList CQD_RegistryManager::StringList(const QString& key, const QString& group) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An INI store gives a one-entry list back as a plain string.
    return m_settings->value(SettingsPath(key, group)).toStringList();
}

QStringList CQD_RegistryManager::ChildKeys(const QString& group) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings->beginGroup(group);
    QStringList keys = m_settings->childKeys();
    m_settings->endGroup();
    return keys;
}
