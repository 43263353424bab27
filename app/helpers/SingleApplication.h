// The single-instance guard: one running reader (or updater) per user.
//
// The guard listens on a local socket named after the program and the
// user's uid, in $XDG_RUNTIME_DIR (the temporary folder when unset),
// reachable by the user only. A second start finds it answering, sends one
// text and ends; the first emits messageAvailable for each text received.
// A connection whose peer runs under another uid is dropped (checked with
// SO_PEERCRED on both ends), so is a message over kMaxMessageBytes, and
// only "/ActiveMainWindow" or the absolute path of an existing regular
// file is passed on.
//
// GUI thread only (the server's signals are handled there).
#pragma once

#include <sys/types.h>

#include <functional>

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class singleApplication : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;
    static constexpr int kConnectTimeoutMs = 1000;
    // The uid of the process at the other end of a connected socket; -1
    // when it cannot be told. Tests replace it.
    using PeerUid = std::function<qint64(qintptr socketDescriptor)>;

    // baseName: "KelvaneReaderAppPer" for the reader, "KelvaneReaderUpdaterApp"
    // for the updater. Connects to a running instance (waiting at most
    // 500 ms); when none answers, listens, taking over a stale socket.
    explicit singleApplication(const QString& baseName, QObject* parent = nullptr,
                               PeerUid peerUid = {});
    ~singleApplication() override;

    // The socket path of a base name for the current user.
    static QString ServerName(const QString& baseName);
    // The uid of the socket's peer, through SO_PEERCRED.
    static qint64 SocketPeerUid(qintptr socketDescriptor);
    // Reads what the peer sends until it hangs up (at most 1000 ms); false
    // when nothing came or more than kMaxMessageBytes did.
    static bool ReadMessage(QLocalSocket& socket, QByteArray& bytes);
    // Whether a received text is one the guard passes on.
    static bool IsAcceptedMessage(const QString& text);

    // True when another instance answered at construction.
    bool isRunning() const { return m_running; }
    // True when this instance listens.
    bool isListening() const;
    // Sends one UTF-8 text to the running instance: connects (at most
    // 1000 ms), writes, waits for the bytes to leave (at most 1000 ms).
    // False when nothing could be sent or the text is too long.
    bool sendMessage(const QString& text);

signals:
    void messageAvailable(const QString& message);

public slots:
    // Reads the next pending connection (at most 1000 ms for its data) and
    // emits its text when it is accepted.
    void receiveMessage();

private:
    // Listens on the name; mayRemoveStale: nobody answered on it, so a
    // socket file there is left over and may be removed.
    bool Listen(bool mayRemoveStale);
    bool PeerIsUs(QLocalSocket& socket) const;

    QString m_name;
    PeerUid m_peerUid;
    QLocalServer* m_server = nullptr;
    bool m_running = false;
};
