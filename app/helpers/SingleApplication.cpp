/*
 * Settles at construction whether another process of this user already serves the name: a short
 * probe connection finds a peer, or the object starts its own QLocalServer there. A later process
 * hands over its text with sendMessage, on a fresh connection whose closing marks the end of the
 * message. In the first process newConnection leads to receiveMessage, which reads up to that end
 * and emits the text if it is accepted. Both sides compare the peer's uid with their own before
 * any text is written or read.
 */
#include "app/helpers/SingleApplication.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

const QString kActivate = QStringLiteral("/ActiveMainWindow");
constexpr int kProbeTimeoutMs = 500;
constexpr int kReadTimeoutMs = 1000;

}  // namespace

singleApplication::singleApplication(const QString& baseName, QObject* parent, PeerUid peerUid)
    : QObject(parent), m_name(ServerName(baseName)), m_peerUid(std::move(peerUid)) {
    // Calling an empty std::function throws, so the default must be in place before the probe asks
    // for the peer's uid.
    if (!m_peerUid) m_peerUid = &SocketPeerUid;
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(kProbeTimeoutMs)) {
        // A socket under our name that another user serves is no instance
        // of ours: we neither talk to it nor take its name.
        m_running = PeerIsUs(probe);
        // The probe sends no bytes, so the instance that answered reads an empty message and drops
        // it.
        probe.abort();
        // While the other user's server holds the name this fails and leaves its socket alone;
        // isRunning and isListening are then both false.
        if (!m_running) Listen(false);
        return;
    }
    Listen(true);
}

singleApplication::~singleApplication() {
    if (m_server) {
        m_server->close();
        // The server is also a child of this object; deleting it here takes it off the child list,
        // so QObject does not delete it again.
        delete m_server;
    }
}

QString singleApplication::ServerName(const QString& baseName) {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::tempPath();
    // The uid keeps users apart in a shared temporary folder: base name "App" and uid 1000 give
    // "/tmp/App-1000".
    return QDir(folder).filePath(QStringLiteral("%1-%2").arg(baseName).arg(::getuid()));
}

qint64 singleApplication::SocketPeerUid(qintptr socketDescriptor) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return -1;
    // Widened to 64 bits, even the largest 32-bit uid stays positive and cannot equal the -1 of a
    // failed query.
    return static_cast<qint64>(credentials.uid);
}

bool singleApplication::IsAcceptedMessage(const QString& text) {
    if (text == kActivate) return true;
    // Paths come absolute: the sender's working folder is not ours.
    const QFileInfo info(text);
    return !text.isEmpty() && info.isAbsolute() && info.isFile();
}

bool singleApplication::isListening() const { return m_server && m_server->isListening(); }

bool singleApplication::PeerIsUs(QLocalSocket& socket) const {
    return m_peerUid(socket.socketDescriptor()) == static_cast<qint64>(::getuid());
}

bool singleApplication::Listen(bool mayRemoveStale) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto* server = new QLocalServer(this);
        // The access option takes effect only when set before listen.
        server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server, &QLocalServer::newConnection, this, &singleApplication::receiveMessage);
        if (server->listen(m_name)) {
            m_server = server;
            return true;
        }
        const bool inUse = server->serverError() == QAbstractSocket::AddressInUseError;
        delete server;
        // Nobody answered on the name, so what is left there is the socket
        // of an instance that ended without closing it.
        if (!inUse || !mayRemoveStale || !QLocalServer::removeServer(m_name)) break;
    }
    return false;
}

bool singleApplication::sendMessage(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // The limit counts UTF-8 bytes, not characters: at three bytes each, 21845 Chinese characters
    // still fit.
    if (bytes.isEmpty() || bytes.size() > kMaxMessageBytes) return false;
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kConnectTimeoutMs) || !PeerIsUs(socket)) return false;
    if (socket.write(bytes) != bytes.size()) return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kConnectTimeoutMs)) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectTimeoutMs);
    return true;
}

bool singleApplication::ReadMessage(QLocalSocket& socket, QByteArray& bytes) {
    bytes.clear();
    const QDeadlineTimer deadline(kReadTimeoutMs);
    // Everything the peer sends until it hangs up, within the time and the
    // size limit.
    for (;;) {
        // Asks for one byte more than allowed, so an overlong message shows itself as 65537 bytes.
        bytes += socket.read(kMaxMessageBytes + 1 - bytes.size());
        if (bytes.size() > kMaxMessageBytes) return false;
        if (socket.bytesAvailable() > 0) continue;
        if (socket.state() != QLocalSocket::ConnectedState || deadline.hasExpired()) break;
        // A failed wait can also mean that the peer hung up; then the loop goes round once more to
        // collect what is still buffered.
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())) &&
            socket.state() == QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
    }
    return !bytes.isEmpty();
}

void singleApplication::receiveMessage() {
    if (!m_server) return;
    QLocalSocket* socket = m_server->nextPendingConnection();
    if (!socket) return;
    QByteArray bytes;
    const bool accepted = PeerIsUs(*socket) && ReadMessage(*socket, bytes);
    socket->abort();
    socket->deleteLater();
    if (!accepted) return;
    const QString text = QString::fromUtf8(bytes);
    if (IsAcceptedMessage(text)) emit messageAvailable(text);
}
