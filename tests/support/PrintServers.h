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
    QString Output() { return QString::fromLocal8Bit(m_process.readAll()); }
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

    QTemporaryDir m_dir;
    Daemon m_daemon;
    quint16 m_port = 0;
    QString m_error;
};

}  // namespace printtest
