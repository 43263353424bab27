/*
 * Lets other processes of the same user start signing and printing in the reader over D-Bus.
 * Register publishes the object and then the service name. Each command slot checks its caller and
 * its target first, then posts the work to the event loop. A true result therefore means that the
 * command was accepted, not that it was carried out.
 */
#include "app/HostCommandBus.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QTimer>

#include "app/CQD_MainWindow.h"
#include "app/IQD_App.h"
#include "app/helpers/AppLog.h"
#include "app/ui/UiCommandSet.h"

namespace {

const QString kSealModule = QStringLiteral("OFD_Seal");
// This id only serves the enabled check; the digital one below is also the command that gets
// triggered.
constexpr int kSealCommand = 11071;
constexpr int kDigitalSignCommand = 11076;

}  // namespace

// QDBusConnection has no default constructor, so m_bus starts unconnected under an empty name
// until Register assigns the real connection.
CQD_HostCommandBus::CQD_HostCommandBus(IQD_App* app, CQD_MainWindow* window, QObject* parent)
    : QObject(parent), m_app(app), m_window(window), m_bus(QString()) {}

CQD_HostCommandBus::~CQD_HostCommandBus() {
    if (!m_registered) return;
    m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
    m_bus.unregisterService(QString::fromLatin1(kService));
}

bool CQD_HostCommandBus::Register(const QDBusConnection& bus, QString* why) {
    auto fail = [why](const QString& text) {
        if (why) *why = text;
        WriteLog(QStringLiteral("host commands not on the session bus: %1").arg(text), QStringLiteral("OFD_General"));
        return false;
    };
    if (!bus.isConnected()) return fail(bus.lastError().message().isEmpty() ? QStringLiteral("no session bus")
                                                                             : bus.lastError().message());
    m_bus = bus;
    // The object goes first, so a client that sees the service name appear already finds the
    // object behind it.
    if (!m_bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportScriptableSlots))
        return fail(QStringLiteral("the object %1 is taken").arg(QString::fromLatin1(kObjectPath)));
    if (!m_bus.registerService(QString::fromLatin1(kService))) {
        // Takes the object back, so a failed Register leaves nothing published and the destructor
        // has nothing to undo.
        m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
        return fail(QStringLiteral("the name %1 is taken: %2")
                        .arg(QString::fromLatin1(kService), m_bus.lastError().message()));
    }
    m_registered = true;
    return true;
}

bool CQD_HostCommandBus::CallerIsThisUser() {
    if (!calledFromDBus()) return true;  // a direct call inside the program
    QDBusConnectionInterface* daemon = connection().interface();
    // Asks the bus daemon for the user id behind the sender's bus name. Without a daemon
    // interface, or when the lookup fails, the reply is invalid and the call is refused.
    const QDBusReply<uint> uid = daemon ? daemon->serviceUid(message().service()) : QDBusReply<uint>();
    if (uid.isValid() && uid.value() == static_cast<uint>(::getuid())) return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("only the reader's own user may call it"));
    return false;
}

bool CQD_HostCommandBus::SealCommandEnabled(int id) {
    return m_app && m_window && m_app->GetActiveDocument() && DispatchUiIsEnabled(m_app, kSealModule, id);
}

bool CQD_HostCommandBus::SignSeal() {
    if (!CallerIsThisUser() || !SealCommandEnabled(kSealCommand)) return false;
    // Runs after this slot has returned, so the caller gets its reply without waiting for the
    // signing. With the window as context, the timer is dropped if the window is destroyed first.
    QTimer::singleShot(0, m_window, [window = m_window] {
        if (window) emit window->OnSignSeal();
    });
    return true;
}

bool CQD_HostCommandBus::SignDigital() {
    if (!CallerIsThisUser() || !SealCommandEnabled(kDigitalSignCommand)) return false;
    QTimer::singleShot(0, m_window, [app = m_app] { DispatchUiTrigger(app, kSealModule, kDigitalSignCommand); });
    return true;
}

void CQD_HostCommandBus::PrintFile(const QString& title, bool gray, bool quiet) {
    if (!CallerIsThisUser() || !m_window) return;
    // title is captured by value because the lambda outlives this call's arguments.
    QTimer::singleShot(0, m_window, [window = m_window, title, gray, quiet] {
        if (window) emit window->OnPrintFile(title, gray, quiet);
    });
}

void CQD_HostCommandBus::PrintSetting() {
    if (!CallerIsThisUser() || !m_window) return;
    QTimer::singleShot(0, m_window, [window = m_window] {
        if (window) emit window->OnPrintSetting();
    });
}
