// The updater's test bench: a CA and a "localhost" server certificate made
// with the openssl command, an Ed25519 manifest key made with OpenSSL, and
// a real HTTPS server on 127.0.0.1 (tests/updater/update_server.py, a free
// port, answers scripted through routes.json), all in a private folder and
// stopped by its PID. The updater's test build runs against it with the
// server, the CA and the key given through its KR_UPDATER_TEST_* settings.
// The tests and the updater's benchmark share it (no test framework here).
#pragma once

#include <cstdio>

#include <openssl/evp.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include "app/helpers/UpdateManifest.h"

namespace updatertest {

inline bool Run(const QString& program, const QStringList& arguments, const QString& folder = QString()) {
    QProcess process;
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s: %s\n", program.toUtf8().constData(), arguments.join(' ').toUtf8().constData(),
                     process.readAll().constData());
        return false;
    }
    return true;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A CA and a certificate it signs for localhost (and 127.0.0.1).
inline bool MakeCertificates(const QString& folder, const QString& name) {
    const QString dir = QDir(folder).absolutePath();
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    if (!WriteFile(dir + "/" + name + "-ext.cnf", "subjectAltName=DNS:localhost,IP:127.0.0.1\n")) return false;
    return Run("openssl", QStringList{"req", "-x509"} + ec +
                              QStringList{"-keyout", name + "-ca.key", "-out", name + "-ca.pem", "-days", "2", "-subj",
                                          "/CN=Kelvane test CA " + name},
               dir) &&
           Run("openssl", QStringList{"req"} + ec +
                              QStringList{"-keyout", name + "-server.key", "-out", name + "-server.csr", "-subj",
                                          "/CN=localhost"},
               dir) &&
           Run("openssl",
               {"x509", "-req", "-in", name + "-server.csr", "-CA", name + "-ca.pem", "-CAkey", name + "-ca.key",
                "-CAcreateserial", "-out", name + "-server.pem", "-days", "2", "-extfile", name + "-ext.cnf"},
               dir);
}

// An Ed25519 key pair of the test.
class ManifestKey {
public:
    ManifestKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}
    ~ManifestKey() { EVP_PKEY_free(m_key); }
    ManifestKey(const ManifestKey&) = delete;
    ManifestKey& operator=(const ManifestKey&) = delete;

    QByteArray PublicKey() const {
        unsigned char raw[32];
        size_t length = sizeof raw;
        if (!m_key || EVP_PKEY_get_raw_public_key(m_key, raw, &length) != 1) return QByteArray();
        return QByteArray(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(length));
    }
    QByteArray Sign(const QByteArray& message) const {
        unsigned char signature[64];
        size_t length = sizeof signature;
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        const bool ok = context && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key) == 1 &&
                        EVP_DigestSign(context, signature, &length,
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       static_cast<size_t>(message.size())) == 1;
        EVP_MD_CTX_free(context);
        return ok ? QByteArray(reinterpret_cast<const char*>(signature), static_cast<qsizetype>(length))
                  : QByteArray();
    }

private:
    EVP_PKEY* m_key;
};

inline QByteArray Sha256Hex(const QByteArray& bytes) {
    Sha256Stream digest;
    digest.Add(bytes.constData(), bytes.size());
    return digest.Finish().toHex();
}

inline QByteArray RandomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(generator.generate() & 0xFF);
    return bytes;
}

// A manifest naming one package of this platform (and, first, one of
// another system that must be skipped).
inline QByteArray ManifestFor(const QString& name, const QString& version, qint64 size, const QByteArray& sha256,
                              const QString& system = "linux-amd64") {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Packages>\n"
                          "  <Package system=\"windows\" packagename=\"KelvaneReader_Per_Install.exe\" "
                          "values=\"999.0\"/>\n"
                          "  <Package system=\"%1\" packagename=\"%2\" values=\"%3\" size=\"%4\" sha256=\"%5\"/>\n"
                          "</Packages>\n")
        .arg(system, name, version)
        .arg(size)
        .arg(QString::fromLatin1(sha256))
        .toUtf8();
}

// The server over a private folder; one per test suite.
class UpdateServer {
public:
    // folder: the server's own; the certificates are certificateName's in
    // certificateFolder.
    bool Start(const QString& folder, const QString& certificateFolder, const QString& certificateName) {
        QDir().mkpath(folder);
        m_root = QDir(folder).filePath("www");
        QDir().mkpath(m_root);
        const QString portFile = QDir(folder).filePath("port");
        QFile::remove(portFile);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("python3", {KR_SOURCE_DIR "/tests/updater/update_server.py", m_root,
                                    QDir(certificateFolder).filePath(certificateName + "-server.pem"),
                                    QDir(certificateFolder).filePath(certificateName + "-server.key"), portFile});
        if (!m_process.waitForStarted(10000)) return false;
        for (int i = 0; i < 1000 && !QFile::exists(portFile); ++i) QThread::msleep(10);
        m_port = ReadFile(portFile).toInt();
        return m_port > 0;
    }
    void Stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();  // by its PID
        m_process.waitForFinished(5000);
    }
    ~UpdateServer() { Stop(); }

    int Port() const { return m_port; }
    QString Url() const { return QStringLiteral("https://localhost:%1/api/v1/files/").arg(m_port); }
    QString Root() const { return m_root; }
    bool Put(const QString& name, const QByteArray& bytes) const { return WriteFile(m_root + "/" + name, bytes); }
    void Remove(const QString& name) const { QFile::remove(m_root + "/" + name); }
    bool Routes(const QJsonObject& routes) const {
        return WriteFile(m_root + "/routes.json", QJsonDocument(routes).toJson());
    }

private:
    QProcess m_process;
    QString m_root;
    int m_port = 0;
};

struct RunResult {
    int exitCode = -1;
    qint64 elapsedMs = 0;
    bool finished = false;
};

}  // namespace updatertest
