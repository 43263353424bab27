#include "app/CQD_RegistryManager.h"

#include <algorithm>
#include <vector>

#include <QEvent>
#include <QSettings>
#include <QThread>
#include <QTimer>

namespace {

// How long a change waits for the changes that follow it before the file
// is written.
constexpr int kSyncDelayMs = 500;

QString SettingsPath(const QString& key, const QString& group) {
    return group.isEmpty() ? key : group + QLatin1Char('/') + key;
}

// The stores alive in the process, so that a new store of a file first
// sees what the others wrote.
std::mutex& StoresMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<CQD_RegistryManager*>& Stores() {
    static std::vector<CQD_RegistryManager*> stores;
    return stores;
}

// QSettings writes its file at the event loop's next turn after a change,
// which would put the write before the next frame; the store's own timer
// writes it instead.
class StoreSettings : public QSettings {
public:
    using QSettings::QSettings;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) return true;
        return QSettings::event(event);
    }
};

}  // namespace

CQD_RegistryManager::CQD_RegistryManager()
    : m_settings(std::make_unique<StoreSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                 QStringLiteral("Kelvane Software"),
                                                 QStringLiteral("Kelvane Reader Per"))) {
    Register();
}

CQD_RegistryManager::CQD_RegistryManager(const QString& iniPath)
    : m_settings(std::make_unique<StoreSettings>(iniPath, QSettings::IniFormat)) {
    Register();
}

CQD_RegistryManager::~CQD_RegistryManager() {
    {
        std::lock_guard<std::mutex> stores(StoresMutex());
        Stores().erase(std::remove(Stores().begin(), Stores().end(), this), Stores().end());
    }
    m_syncTimer.reset();
    Sync();
}

void CQD_RegistryManager::Register() {
    m_syncTimer = std::make_unique<QTimer>();
    m_syncTimer->setSingleShot(true);
    m_syncTimer->setInterval(kSyncDelayMs);
    QObject::connect(m_syncTimer.get(), &QTimer::timeout, m_syncTimer.get(), [this] { Sync(); });
    std::lock_guard<std::mutex> stores(StoresMutex());
    const QString file = m_settings->fileName();
    for (CQD_RegistryManager* other : Stores())
        if (other->m_settings->fileName() == file) other->Sync();
    Stores().push_back(this);
}

void CQD_RegistryManager::Sync() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_syncPending = false;
    m_settings->sync();
}

void CQD_RegistryManager::ScheduleSync() {
    if (m_syncPending || !m_syncTimer) return;
    m_syncPending = true;
    QTimer* timer = m_syncTimer.get();
    if (timer->thread() == QThread::currentThread())
        timer->start();
    else
        QMetaObject::invokeMethod(timer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

QVariant CQD_RegistryManager::Value(const QString& key, const QVariant& defaultValue, const QString& group) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings->value(SettingsPath(key, group), defaultValue);
}

void CQD_RegistryManager::SetValue(const QString& key, const QVariant& value, const QString& group) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings->setValue(SettingsPath(key, group), value);
    ScheduleSync();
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
    ScheduleSync();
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
