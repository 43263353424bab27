// The single-instance guard over real local sockets in a temporary runtime
// folder.
#include "app/helpers/SingleApplication.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include "tests/app/AppTestSupport.h"

namespace {

const QString kBase = QStringLiteral("KelvaneReaderGuardTest");

class GuardTest : public ::testing::Test {
protected:
    // The runtime folder has to be redirected before a guard is built, since the server name is
    // derived from it. Every test then gets a socket of its own and cannot meet a running reader.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }

    // The messages a guard emits while the events of waitMs are handled.
    static QStringList Collect(singleApplication& guard, const std::function<void()>& send, int waitMs = 1500) {
        QStringList received;
        const QMetaObject::Connection connection = QObject::connect(
            &guard, &singleApplication::messageAvailable, [&received](const QString& text) { received.append(text); });
        // Sending starts after the connection is made, so no message can be emitted unseen.
        send();
        const QDeadlineTimer deadline(waitMs);
        // The loop ends at the first message, so a test that expects one returns early, while a
        // test that expects none waits the full waitMs.
        while (!deadline.hasExpired() && received.isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more pass lets a duplicate that is already pending arrive, so comparing with a
        // one-element list can catch it.
        QCoreApplication::processEvents();
        // The lambda refers to the local list, so it must not stay connected to a guard that
        // outlives this call.
        QObject::disconnect(connection);
        return received;
    }

    QTemporaryDir m_dir;
    QByteArray m_saved;
};

TEST_F(GuardTest, SecondInstanceSendsChineseTextToTheFirst) {
    const QString file = m_dir.filePath("公文 第一份.ofd");
    ASSERT_TRUE(apptest::WriteFile(file, "PK"));
    singleApplication first(kBase);
    ASSERT_FALSE(first.isRunning());
    ASSERT_TRUE(first.isListening());
    EXPECT_TRUE(singleApplication::ServerName(kBase).startsWith(m_dir.path() + "/"));
    EXPECT_TRUE(singleApplication::ServerName(kBase).endsWith(QStringLiteral("-%1").arg(::getuid())));

    // The socket is the user's alone.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(singleApplication::ServerName(kBase)).constData(), &st), 0);
    // No permission bit for group or others may be set: mode 0700 gives 0 here, while 0755 would
    // give 055 and fail.
    EXPECT_EQ(st.st_mode & (S_IRWXG | S_IRWXO), 0u);

    singleApplication second(kBase);
    EXPECT_TRUE(second.isRunning());
    EXPECT_FALSE(second.isListening());
    // The second start sends from a thread of its own, as another process would.
    bool sent = false;
    // The sender is joined before Collect handles any events. That works because the system queues
    // the connection and the short message until the first guard gets to them.
    const QStringList received = Collect(first, [&] {
        std::thread sender([&] {
            QLocalSocket socket;
            socket.connectToServer(singleApplication::ServerName(kBase));
            if (!socket.waitForConnected(1000)) return;
            const QByteArray bytes = file.toUtf8();
            // The flag is written in the sender's thread and read only after the join, so the two
            // never touch it at the same time.
            sent = socket.write(bytes) == bytes.size() && socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
        });
        sender.join();
    });
    EXPECT_TRUE(sent);
    EXPECT_EQ(received, QStringList{file});
    EXPECT_EQ(Collect(first, [&] { EXPECT_TRUE(second.sendMessage("/ActiveMainWindow")); }),
              QStringList{"/ActiveMainWindow"});
}

TEST_F(GuardTest, StaleSocketIsTakenOver) {
    // A socket file whose process ended without removing it.
    const QByteArray path = QFile::encodeName(singleApplication::ServerName(kBase));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The extra byte copies the terminating zero that QByteArray keeps after its data.
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()) + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    // Closing a bound Unix socket leaves its file in place. The path exists but nobody listens on
    // it, which is the state a crashed process leaves.
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(path)));

    singleApplication guard(kBase);
    EXPECT_FALSE(guard.isRunning());
    EXPECT_TRUE(guard.isListening());
    // A second start that finds the guard running shows that the takeover produced a socket that
    // answers, not just a flag.
    singleApplication second(kBase);
    EXPECT_TRUE(second.isRunning());
}

TEST_F(GuardTest, OversizedMessagesForeignPeersAndOtherTextsAreDropped) {
    const QString file = m_dir.filePath("a.ofd");
    ASSERT_TRUE(apptest::WriteFile(file, "PK"));
    // Writes straight to the socket, past the checks in sendMessage, so that the receiving side
    // has to do the refusing.
    auto sendRaw = [](const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(singleApplication::ServerName(kBase));
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(bytes);
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(1000)) {
        }
        socket.disconnectFromServer();
    };
    {
        // The block ends this guard before the next one is built, which frees the server name for
        // it.
        singleApplication guard(kBase);
        ASSERT_TRUE(guard.isListening());
        // 65 * 1024 is 66560 bytes, above the limit of 65536, so the sending side itself refuses.
        EXPECT_FALSE(singleApplication(kBase).sendMessage(QString(65 * 1024, QLatin1Char('a'))));
        // In turn: a relative name, an absolute path to nothing, a folder, and the known command
        // with one letter too many.
        for (const QString& text : {QStringLiteral("a.ofd"), m_dir.filePath("missing.ofd"), m_dir.path(),
                                    QStringLiteral("/ActiveMainWindowX")}) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_TRUE(Collect(guard, [&] { sendRaw(text.toUtf8()); }, 300).isEmpty());
        }
        // A good message still gets through after the dropped ones, so refusing a text does not
        // stop the guard.
        EXPECT_EQ(Collect(guard, [&] { sendRaw(file.toUtf8()); }), QStringList{file});
    }
    // A guard that sees every peer as another user accepts nothing.
    singleApplication guard(kBase, nullptr, [](qintptr) { return static_cast<qint64>(::getuid()) + 1; });
    ASSERT_TRUE(guard.isListening());
    EXPECT_TRUE(Collect(guard, [&] { sendRaw(file.toUtf8()); }, 300).isEmpty());
    // Nor does a second start talk to a socket that such a peer serves.
    EXPECT_FALSE(singleApplication(kBase, nullptr, [](qintptr) { return qint64(-1); }).isRunning());
}

// Messages up to 64 KiB are read whole; one byte more and the message is
// dropped without reading on.
TEST_F(GuardTest, MessagesAreBoundTo64KiB) {
    // A plain server takes the place of the guard so that ReadMessage can be called directly and
    // its buffer examined.
    QLocalServer server;
    ASSERT_TRUE(server.listen(m_dir.filePath("bound")));
    for (const qint64 size : {qint64(64 * 1024), qint64(64 * 1024 + 1), qint64(1024 * 1024)}) {
        SCOPED_TRACE(size);
        // Writing needs its own thread because ReadMessage blocks this one, and a large message
        // does not fit the socket's buffer until someone reads.
        std::thread sender([&] {
            QLocalSocket socket;
            socket.connectToServer(m_dir.filePath("bound"));
            if (!socket.waitForConnected(1000)) return;
            socket.write(QByteArray(size, 'x'));
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(1000)) {
            }
            socket.disconnectFromServer();
        });
        ASSERT_TRUE(server.waitForNewConnection(2000));
        QLocalSocket* socket = server.nextPendingConnection();
        ASSERT_NE(socket, nullptr);
        QByteArray bytes;
        const bool read = singleApplication::ReadMessage(*socket, bytes);
        // Aborting comes before the join: the sender of the 1 MiB message may still be waiting for
        // its bytes to be taken, and the closed connection ends that wait.
        socket->abort();
        sender.join();
        delete socket;
        EXPECT_EQ(read, size <= singleApplication::kMaxMessageBytes);
        if (read) {
            EXPECT_EQ(bytes.size(), size);
        } else {
            // One byte past the limit is enough to know a message is too long, so at most 65537
            // bytes are taken even from the 1 MiB one.
            EXPECT_LE(bytes.size(), singleApplication::kMaxMessageBytes + 1);
        }
    }
}

TEST(GuardMessages, AcceptedTexts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(apptest::WriteFile(dir.filePath("x.pdf"), "%PDF"));
    EXPECT_TRUE(singleApplication::IsAcceptedMessage("/ActiveMainWindow"));
    EXPECT_TRUE(singleApplication::IsAcceptedMessage(dir.filePath("x.pdf")));
    // The last entry is an absolute path that exists but is a device, so existing is not enough:
    // the path has to be a regular file.
    for (const QString& text : {QString(), QStringLiteral("x.pdf"), dir.path(), dir.filePath("y.pdf"),
                                QStringLiteral("/dev/null")})
        EXPECT_FALSE(singleApplication::IsAcceptedMessage(text)) << text.toStdString();
}

}  // namespace
