// The embedding host's commands on Linux: the running reader offers them on
// the session bus of the user who runs it, as the object "/Reader" of the
// service "org.kelvane.Reader", interface "org.kelvane.Reader":
//
//   SignSeal() -> b       the main window's OnSignSeal (the seal command
//                         11071), only while that command is enabled
//   SignDigital() -> b    the certificate signature (11076), only while it
//                         is enabled
//   PrintFile(s title, b gray, b quiet)   the main window's OnPrintFile
//   PrintSetting()                        the main window's OnPrintSetting
//
// Each acts on the active document as a host's call does. A sign method
// answers whether the command was taken (false without an active document
// or while the command is disabled); the command itself runs from the event
// loop after the answer, so that its dialogs never hold the caller. Calls
// from another user's connection are refused. No system bus. GUI thread.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QPointer>
#include <QString>

class CQD_MainWindow;
class IQD_App;

class CQD_HostCommandBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kelvane.Reader")

public:
    static constexpr const char* kService = "org.kelvane.Reader";
    static constexpr const char* kObjectPath = "/Reader";

    CQD_HostCommandBus(IQD_App* app, CQD_MainWindow* window, QObject* parent = nullptr);
    ~CQD_HostCommandBus() override;

    // Takes the service name and registers the object on bus; false (with
    // the reason in why) when the bus is not there or either step fails.
    bool Register(const QDBusConnection& bus, QString* why = nullptr);

public slots:
    Q_SCRIPTABLE bool SignSeal();
    Q_SCRIPTABLE bool SignDigital();
    Q_SCRIPTABLE void PrintFile(const QString& title, bool gray, bool quiet);
    Q_SCRIPTABLE void PrintSetting();

private:
    // A call from a connection of this process's user (the bus says whose
    // it is); otherwise an error reply is sent and false returned.
    bool CallerIsThisUser();
    bool SealCommandEnabled(int id);

    IQD_App* m_app;
    QPointer<CQD_MainWindow> m_window;
    QDBusConnection m_bus;
    bool m_registered = false;
};
