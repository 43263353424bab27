/*
 * Keeps the certificates a user trusts as DER bytes in memory and as a PEM bundle on disk. The
 * constructor loads the file, Add changes only the list in memory, and Save, which the destructor
 * also calls, writes the whole list back. Two flags steer this: m_foreign marks a file whose
 * content was not taken over and blocks Add, and m_changed lets Save write only after an Add.
 * Certificates are compared byte by byte in DER form, for lookups as well as for duplicates.
 */
#include "seal/TrustedCertStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/helpers/AppDirs.h"
#include "app/helpers/AppLog.h"
#include "ofd/package/SafeSave.h"
#include "ofd/seal/Oes.h"

namespace {

const QString kSealLog = QStringLiteral("OFD_Seal");
const char kPemBegin[] = "-----BEGIN CERTIFICATE-----";

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// Returns null for empty or unparsable input, so callers also use it as a validity test. The size
// limit keeps the length within what the cast to long can hold.
X509Ptr ReadDer(const std::vector<uint8_t>& der) {
    if (der.empty() || der.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    const unsigned char* cursor = der.data();
    // d2i_X509 moves cursor past what it parsed. With 801 bytes of which the certificate takes
    // 800, the cursor stops one short of the end and the result is dropped.
    X509Ptr x509(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
    // Bytes after the certificate are not a certificate of these bytes.
    if (x509 && cursor != der.data() + der.size()) x509.reset();
    return x509;
}

std::vector<uint8_t> ToDer(X509* x509) {
    unsigned char* bytes = nullptr;
    // Given a null pointer, i2d_X509 allocates the buffer itself, so it has to be released with
    // OPENSSL_free. On failure the length is not positive and the returned vector stays empty.
    const int length = i2d_X509(x509, &bytes);
    std::vector<uint8_t> der;
    if (length > 0) der.assign(bytes, bytes + length);
    OPENSSL_free(bytes);
    return der;
}

QString EntryText(const X509_NAME_ENTRY* entry) {
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(entry);
    unsigned char* utf8 = nullptr;
    // The conversion gives UTF-8 whatever string type the certificate uses; a negative length
    // means failure and no buffer to free.
    const int length = data ? ASN1_STRING_to_UTF8(&utf8, data) : -1;
    if (length < 0) return {};
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    OPENSSL_free(utf8);
    return text;
}

std::string PemOf(const std::vector<uint8_t>& der) {
    X509Ptr x509 = ReadDer(der);
    BIO* bio = BIO_new(BIO_s_mem());
    if (!x509 || !bio || PEM_write_bio_X509(bio, x509.get()) != 1) {
        // BIO_free accepts null, so this one exit serves a certificate that did not parse as well
        // as a BIO that was not created.
        BIO_free(bio);
        return {};
    }
    char* data = nullptr;
    // data points into the BIO's own memory, so the text has to be copied before BIO_free.
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(std::max(0L, size)));
    BIO_free(bio);
    return pem;
}

// The reason ReadPrivateFile gives, as the user reads it.
QString ReasonText(const std::string& why) {
    // These texts have to match the wording of ReadPrivateFile exactly, except for the size
    // reason, which is matched by its beginning. Any other reason gets the general message at the
    // end.
    if (why == "not a regular file") return QObject::tr("不是普通文件");
    if (why == "owned by another user") return QObject::tr("属于其他用户");
    if (why == "writable by group or others") return QObject::tr("同组或其他用户可以写入");
    if (why.rfind("larger than", 0) == 0) return QObject::tr("文件过大");
    return QObject::tr("无法读取");
}

}  // namespace

TrustedCertStore::TrustedCertStore(const QString& path) : m_path(path) { Open(); }

// The result cannot be returned from here, so a caller that needs to know whether the changes were
// written has to call Save first.
TrustedCertStore::~TrustedCertStore() { Save(); }

QString TrustedCertStore::DefaultPath() { return GetDataDir() + QStringLiteral("/store.dat"); }

// Starts from an empty state each time, so additions not yet saved are lost when the store is
// opened again. True means that the store can be queried; it can still be empty or closed to
// additions, which m_foreign tells.
bool TrustedCertStore::Open() {
    m_open = false;
    m_foreign = false;
    m_changed = false;
    m_notRead.clear();
    m_certificates.clear();
    const QByteArray path = QFile::encodeName(m_path);
    if (!QFileInfo::exists(m_path)) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        // O_EXCL makes the call fail if something has appeared at the path since the test above,
        // and it does not follow a symbolic link there. Mode 0600 gives access to the owner only.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            WriteLog(QStringLiteral("TrustedCertStore: cannot create ") + m_path, kSealLog);
            return false;
        }
        ::close(fd);
        m_open = true;
        return true;
    }
    // Whom the user trusts is read only from the user's own regular file
    // that nobody else may write, opened without blocking; a store file is
    // small, anything larger is not one of ours.
    constexpr size_t kMaxStoreBytes = 16 << 20;
    std::string read;
    std::string why;
    const XK::PrivateFileRead outcome =
        XK::ReadPrivateFile(path.toStdString(), kMaxStoreBytes, read, &why);
    // The file existed a moment ago but is gone now; m_open stays false, so Add refuses.
    if (outcome == XK::PrivateFileRead::kMissing) return false;
    if (outcome == XK::PrivateFileRead::kRefused) {
        // The store opens with an empty list. As Add refuses while m_foreign is set, m_changed
        // stays false and Save leaves the file alone.
        m_foreign = true;
        m_notRead = ReasonText(why);
        WriteLog(QStringLiteral("TrustedCertStore: store file not read (%1): %2").arg(m_notRead, m_path), kSealLog);
        m_open = true;
        return true;
    }
    const QByteArray bytes = QByteArray::fromStdString(read);
    m_open = true;
    // An empty file is a valid store without certificates, such as the one created above on first
    // use.
    if (bytes.trimmed().isEmpty()) return true;
    if (!bytes.contains(kPemBegin)) {
        m_foreign = true;
        WriteLog(QStringLiteral("TrustedCertStore: store file is not a PEM bundle, left as it is: ") + m_path,
                 kSealLog);
        return true;
    }
    // The BIO reads bytes in place without copying, so bytes must stay alive until BIO_free.
    BIO* bio = BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size()));
    if (!bio) return true;
    for (;;) {
        X509Ptr x509(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
        if (!x509) break;
        std::vector<uint8_t> der = ToDer(x509.get());
        // Compared after encoding to DER, so the same certificate is kept once even if its PEM
        // text is wrapped differently.
        if (!der.empty() && std::find(m_certificates.begin(), m_certificates.end(), der) == m_certificates.end())
            m_certificates.push_back(std::move(der));
    }
    BIO_free(bio);
    return true;
}

// The store owns the result, which lasts until the next call, even one that fails. The input must
// not point into the certificate returned before, because that one is released first.
const TrustedCertificate* TrustedCertStore::CreateCertificate(const uint8_t* der, size_t length) {
    m_current.reset();
    if (!der || length == 0) return nullptr;
    auto certificate = std::make_unique<TrustedCertificate>();
    certificate->der.assign(der, der + length);
    if (!ReadDer(certificate->der)) return nullptr;
    m_current = std::move(certificate);
    return m_current.get();
}

bool TrustedCertStore::Contains(const TrustedCertificate* certificate) const {
    return certificate &&
           std::find(m_certificates.begin(), m_certificates.end(), certificate->der) != m_certificates.end();
}

bool TrustedCertStore::IsIssuedByStored(const TrustedCertificate* certificate) const {
    // The stored certificates serve as the anchors of the chain check.
    return certificate && XK::VerifyChainToAnchors(certificate->der.data(), static_cast<int>(certificate->der.size()),
                                                   m_certificates);
}

QString TrustedCertStore::GetDisplayName(const TrustedCertificate* certificate) const {
    X509Ptr x509 = certificate ? ReadDer(certificate->der) : nullptr;
    const X509_NAME* subject = x509 ? X509_get_subject_name(x509.get()) : nullptr;
    if (!subject || X509_NAME_entry_count(subject) == 0) return {};
    // The search starts at -1 to include the first entry. A subject without a common name shows
    // its first entry instead, whatever that is; an empty subject gives an empty name.
    const int common = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    return EntryText(X509_NAME_get_entry(subject, common >= 0 ? common : 0));
}

// False also covers a certificate that is already stored, so it does not always mean bad input.
// The new entry reaches the disk only with Save.
bool TrustedCertStore::Add(const uint8_t* der, size_t length) {
    if (!m_open || m_foreign || !der || length == 0) return false;
    std::vector<uint8_t> bytes(der, der + length);
    if (!ReadDer(bytes) || std::find(m_certificates.begin(), m_certificates.end(), bytes) != m_certificates.end())
        return false;
    m_certificates.push_back(std::move(bytes));
    m_changed = true;
    return true;
}

bool TrustedCertStore::Save() {
    if (!m_changed) return true;
    std::string text;
    // The file is written anew from the full list, not appended to.
    for (const auto& der : m_certificates) text += PemOf(der);
    // Owner-only, as the store holds whom the user trusts.
    XK::CSafeFile file;
    if (!file.Open(QFile::encodeName(m_path).toStdString(), XK::SafeTargetRule::kReplace, XK::SafeFileSync::kSynced,
                   0600) ||
        !file.Write(text.data(), text.size()) || !file.Commit()) {
        WriteLog(QStringLiteral("TrustedCertStore: the store could not be written: ") + m_path, kSealLog);
        return false;
    }
    // Cleared only after the commit, so that a failed Save can be tried again, at the latest by
    // the destructor.
    m_changed = false;
    return true;
}

// Gives 0 when the certificate is stored itself or chains to a stored one, and -1 for everything
// else, bad input included. It replaces the store's current certificate, so a pointer from an
// earlier CreateCertificate is no longer valid afterwards.
int CheckCertificateInStore(TrustedCertStore* store, const uint8_t* der, int length) {
    if (!store || !der || length <= 0) return -1;
    const TrustedCertificate* certificate = store->CreateCertificate(der, static_cast<size_t>(length));
    if (!certificate) return -1;
    return store->Contains(certificate) || store->IsIssuedByStored(certificate) ? 0 : -1;
}
