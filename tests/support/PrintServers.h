// Printers of the print tests, started by the test on localhost with every
// folder of their own under a temporary folder and stopped by their
// process id: a CUPS server (cupsd) with queues added through lpadmin, and
// an IPP Everywhere printer (ippeveprinter), which announces itself over
// DNS-SD and so needs a private system bus and avahi-daemon. A daemon that
// does not start gives its reason (Error) so that the test fails with it.
//
// The CUPS client library of the test process is pointed at the private
// server (CUPS_SERVER, CUPS_SERVERROOT, cupsSetServer) while the server
// lives; LPDEST and PRINTER are cleared so that its default holds.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>

#include <chrono>
#include <thread>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace printtest {

inline quint16 FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

inline bool WaitForPort(quint16 port, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

inline bool WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A child daemon stopped by its pid (SIGTERM, then SIGKILL).
class Daemon {
public:
    ~Daemon() { Stop(); }
    bool Start(const QString& program, const QStringList& arguments, const QStringList& environment = {}) {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment) {
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        return m_process.waitForStarted(5000);
    }
    bool Running() { return m_process.state() == QProcess::Running; }
    // What it wrote so far, waiting up to milliseconds for more.
    QString Output(int milliseconds = 0) {
        if (milliseconds > 0) m_process.waitForReadyRead(milliseconds);
        return QString::fromLocal8Bit(m_process.readAll());
    }
    void Stop() {
        const qint64 pid = m_process.processId();
        if (pid <= 0 || m_process.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        if (!m_process.waitForFinished(5000)) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            m_process.waitForFinished(2000);
        }
    }

private:
    QProcess m_process;
};

// Runs a client tool; false, with its output in error, when it fails.
inline bool RunTool(const QString& program, const QStringList& arguments, QString* error = nullptr,
                    const QStringList& environment = {}) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    const bool finished = tool.waitForFinished(30000);
    const bool ok = finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (!ok && error) *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(tool.readAll());
    return ok;
}

// A CUPS server of the test's own on 127.0.0.1, its queues raw file queues.
class PrivateCupsServer {
public:
    ~PrivateCupsServer() {
        m_daemon.Stop();
        qunsetenv("CUPS_SERVER");
        qunsetenv("CUPS_SERVERROOT");
        cupsSetServer(nullptr);
    }

    // False, with Error() saying why, when the server does not come up.
    bool Start() {
        if (!m_dir.isValid()) return Fail(QStringLiteral("no temporary folder"));
        m_port = FreePort();
        const QString root = m_dir.path();
        for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "ppd"}) QDir(root).mkpath(sub);
        const QByteArray dir = root.toUtf8();
        const QByteArray conf = "Listen 127.0.0.1:" + QByteArray::number(m_port) +
                                "\nLogLevel warn\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        const QByteArray files = "ServerRoot " + dir + "\nRequestRoot " + dir + "/spool\nTempDir " + dir +
                                 "/spool/tmp\nCacheDir " + dir + "/cache\nStateDir " + dir +
                                 "/state\nAccessLog " + dir + "/log/access_log\nErrorLog " + dir +
                                 "/log/error_log\nPageLog " + dir + "/log/page_log\nPrintcap " + dir +
                                 "/printcap\nUser lp\nGroup lp\nSystemGroup lpadmin\nFileDevice Yes\n";
        if (!WriteText(root + "/cupsd.conf", conf) || !WriteText(root + "/cups-files.conf", files))
            return Fail(QStringLiteral("cannot write the configuration"));
        if (!m_daemon.Start(QStringLiteral("cupsd"), {"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"}))
            return Fail(QStringLiteral("cupsd does not start"));
        if (!WaitForPort(m_port, 10000)) {
            QFile log(root + "/log/error_log");
            log.open(QIODevice::ReadOnly);
            return Fail(QStringLiteral("cupsd did not listen: ") + m_daemon.Output() + QString::fromLocal8Bit(log.readAll()));
        }
        qputenv("CUPS_SERVER", Server().toUtf8());
        qputenv("CUPS_SERVERROOT", root.toUtf8());
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        cupsSetServer(Server().toUtf8().constData());
        return true;
    }

    QString Server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString Error() const { return m_error; }

    // The administration tools against this server.
    bool Admin(const QString& tool, const QStringList& arguments) {
        return RunTool(tool, QStringList{"-h", Server()} + arguments, &m_error);
    }
    bool AddQueue(const QString& name) {
        return Admin(QStringLiteral("lpadmin"), {"-p", name, "-E", "-v", "file:///dev/null", "-m", "raw"});
    }

private:
    bool Fail(const QString& why) {
        m_error = why;
        return false;
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/kr-cups-XXXXXX")};
    Daemon m_daemon;
    quint16 m_port = 0;
    QString m_error;
};

// An IPP Everywhere printer of the test's own (ippeveprinter, PDF only) on
// localhost, announced over DNS-SD through a private system bus and an
// avahi-daemon that serves the loopback interface only. The test process
// browses through that bus (DBUS_SYSTEM_BUS_ADDRESS) while it lives; its
// CUPS client is pointed at a server that is not there, so only this
// printer is listed. avahi keeps its pid file in /run/avahi-daemon, so
// one such printer runs at a time.
class PrivateIppPrinter {
public:
    ~PrivateIppPrinter() {
        m_printer.Stop();
        m_avahi.Stop();
        m_bus.Stop();
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }

    // duplex: the printer prints on both sides (-2).
    bool Start(bool duplex) {
        if (!m_dir.isValid()) return Fail(QStringLiteral("no temporary folder"));
        const QString root = m_dir.path();
        QDir(root).mkpath(QStringLiteral("spool"));
        const QByteArray bus = "unix:path=" + root.toUtf8() + "/bus";
        const QByteArray busConf =
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>system</type><listen>" + bus + "</listen><auth>EXTERNAL</auth>"
            "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
            "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
            "<allow send_type=\"method_call\"/><allow send_type=\"signal\"/>"
            "<allow send_type=\"method_return\"/><allow send_type=\"error\"/>"
            "<allow receive_type=\"method_call\"/><allow receive_type=\"signal\"/>"
            "<allow receive_type=\"method_return\"/><allow receive_type=\"error\"/></policy></busconfig>\n";
        const QByteArray avahiConf =
            "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
            "[publish]\npublish-hinfo=no\npublish-workstation=no\n[reflector]\n[rlimits]\n";
        if (!WriteText(root + "/bus.conf", busConf) || !WriteText(root + "/avahi.conf", avahiConf))
            return Fail(QStringLiteral("cannot write the configuration"));
        const QStringList env{QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS=") + QString::fromUtf8(bus)};
        if (!m_bus.Start(QStringLiteral("dbus-daemon"), {"--config-file=" + root + "/bus.conf", "--nofork"}, env))
            return Fail(QStringLiteral("dbus-daemon does not start"));
        if (!WaitForFile(root + "/bus")) return Fail(QStringLiteral("dbus-daemon did not listen: ") + m_bus.Output(1000));
        if (!m_avahi.Start(QStringLiteral("avahi-daemon"),
                           {"-f", root + "/avahi.conf", "--no-drop-root", "--no-chroot", "--no-rlimits"}, env))
            return Fail(QStringLiteral("avahi-daemon does not start"));
        if (!WaitForOutput(m_avahi, "Server startup complete"))
            return Fail(QStringLiteral("avahi-daemon did not come up: ") + m_avahiLog);
        m_port = FreePort();
        QStringList arguments{"-k", "-d", root + "/spool", "-f", "application/pdf", "-p", QString::number(m_port)};
        if (duplex) arguments << "-2";
        arguments << "-s" << "10,10" << "-n" << "localhost" << "kr-ipp";
        if (!m_printer.Start(QStringLiteral("ippeveprinter"), arguments, env))
            return Fail(QStringLiteral("ippeveprinter does not start"));
        if (!WaitForPort(m_port, 10000)) return Fail(QStringLiteral("ippeveprinter did not listen: ") + m_printer.Output());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus);
        // No CUPS server: the listed printers are those DNS-SD finds.
        qputenv("CUPS_SERVER", "127.0.0.1:1");
        cupsSetServer("127.0.0.1:1");
        return true;
    }

    QString Uri() const { return QStringLiteral("ipp://localhost:%1/ipp/print").arg(m_port); }
    QString Error() const { return m_error; }
    // Where the printer keeps the documents of its jobs (-k).
    QString SpoolDir() const { return m_dir.path() + QStringLiteral("/spool"); }
    // The name the printer has as a destination.
    static QString DestName() { return QStringLiteral("kr_ipp"); }

private:
    bool Fail(const QString& why) {
        m_error = why;
        return false;
    }
    static bool WaitForFile(const QString& path) {
        for (int i = 0; i < 200; ++i) {
            if (QFile::exists(path)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    bool WaitForOutput(Daemon& daemon, const char* text) {
        for (int i = 0; i < 200 && daemon.Running(); ++i) {
            m_avahiLog += daemon.Output(25);
            if (m_avahiLog.contains(QLatin1String(text))) return true;
        }
        m_avahiLog += daemon.Output();
        return false;
    }

    // A path without blanks: D-Bus addresses take none unescaped.
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/kr-ipp-XXXXXX")};
    Daemon m_bus;
    Daemon m_avahi;
    Daemon m_printer;
    quint16 m_port = 0;
    QString m_error;
    QString m_avahiLog;
};

}  // namespace printtest
