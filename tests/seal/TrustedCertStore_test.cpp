// The user's trusted certificates: the file made when missing (0600), what
// counts as listed (the certificate or one that issued it), display names,
// a file of another form left alone, and writes only after a change,
// through a rename.
#include "seal/TrustedCertStore.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <QDir>
#include <QTemporaryDir>

#include "support/SealFixtureBuilder.h"
#include "tests/seal/SignedPackageFixture.h"

namespace {

using XK::test::Bytes;

// Runs TrustedCertStore against real files in temporary folders and checks both its answers and
// what it leaves on disk. StoreFile gives a test the path, text and stat of one store file, which
// does not exist until a store or Write makes it. The tests put a store in an inner block where
// they need it closed before they look at the file or open it again. The certificates come mostly
// from the shared Pki(), so their DER bytes stay valid for the whole run.
struct StoreFile {
    QTemporaryDir dir;
    QString Path() const { return dir.filePath(QStringLiteral("data/store.dat")); }
    std::string Text() const {
        std::ifstream in(Path().toStdString(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The data folder is missing in a fresh StoreFile and ofstream would not make it. An existing
    // file is truncated in place, so it keeps its mode and inode. The stream is a temporary, so
    // the bytes are flushed when the statement ends.
    void Write(const std::string& bytes) const {
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        std::ofstream(Path().toStdString(), std::ios::binary) << bytes;
    }
    // When stat fails the result stays all zero, so a missing file shows as mode 0.
    struct stat Stat() const {
        struct stat info {};
        ::stat(Path().toLocal8Bit().constData(), &info);
        return info;
    }
};

std::string PemText(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The data belongs to the BIO, so it is copied before BIO_free.
    std::string pem(data, static_cast<size_t>(size));
    BIO_free(bio);
    return pem;
}

// A self-signed certificate whose subject has only an organisation.
Bytes CertificateWithoutCommonName() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* x509 = X509_new();
    X509_set_version(x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 77);
    X509_gmtime_adj(X509_getm_notBefore(x509), 0);
    X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
    X509_set_pubkey(x509, key);
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("凯尔文测试"), -1, -1,
                               0);
    // Issuer equal to subject makes the certificate self-issued. The name is copied, and this has
    // to come before X509_sign, since the signature covers all the fields set above.
    X509_set_issuer_name(x509, name);
    X509_sign(x509, key, EVP_sha256());
    Bytes der = XK::test::CertificateDer(x509);
    X509_free(x509);
    EVP_PKEY_free(key);
    return der;
}

TEST(TrustedCertStore, AMissingFileIsMadeEmptyAndPrivate) {
    StoreFile file;
    {
        TrustedCertStore store(file.Path());
        EXPECT_TRUE(store.IsOpen());
        EXPECT_EQ(store.GetCount(), 0);
        // The mode proves that the constructor made the file and its folder: a failed stat would
        // give 0 here, while the size check below would still pass.
        EXPECT_EQ(file.Stat().st_mode & 0777, 0600u);
        EXPECT_EQ(file.Stat().st_size, 0);
        const Bytes& signer = sealtest::Pki().signer.der;
        EXPECT_EQ(CheckCertificateInStore(&store, signer.data(), static_cast<int>(signer.size())), -1);
        // The check made the signer the current certificate, but that does not list it.
        EXPECT_FALSE(store.Contains(store.GetCurrentCertificate()));
        // Bytes that are no certificate make none.
        const Bytes junk = {0x30, 0x03, 0x02, 0x01, 0x01};
        EXPECT_EQ(store.CreateCertificate(junk.data(), junk.size()), nullptr);
        // The failed call also clears the current certificate, which was the signer until then.
        EXPECT_EQ(store.GetCurrentCertificate(), nullptr);
        EXPECT_EQ(store.CreateCertificate(nullptr, 0), nullptr);
        EXPECT_EQ(CheckCertificateInStore(&store, junk.data(), static_cast<int>(junk.size())), -1);
        EXPECT_EQ(CheckCertificateInStore(nullptr, signer.data(), static_cast<int>(signer.size())), -1);
    }
    // Nothing changed: nothing written.
    EXPECT_EQ(file.Stat().st_size, 0);
}

TEST(TrustedCertStore, ListedSignersAndTheirIssuers) {
    const sealtest::TestPki& pki = sealtest::Pki();
    const XK::test::SealKey other = XK::test::MakeSm2Key("Unrelated signer", nullptr, 31);
    struct Case {
        const char* what;
        std::vector<const Bytes*> listed;
        const Bytes* signer;
        int want;
    };
    // 0 means listed, -1 not listed. Maker and signer are both issued by root, so listing root
    // covers the signer, while listing maker does not: the match goes up to the issuer, not
    // across.
    const Case cases[] = {
        {"the signer listed", {&pki.signer.der}, &pki.signer.der, 0},
        {"its CA listed", {&pki.root.der}, &pki.signer.der, 0},
        {"a sibling listed", {&pki.maker.der}, &pki.signer.der, -1},
        {"unrelated", {&pki.root.der}, &other.der, -1},
        {"nothing listed", {}, &pki.signer.der, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFile file;
        for (const Bytes* der : c.listed) {
            // A new store for each certificate, closed at the end of the pass, so the listing has
            // to survive in the file.
            TrustedCertStore writer(file.Path());
            ASSERT_TRUE(writer.Add(der->data(), der->size()));
        }
        TrustedCertStore store(file.Path());
        EXPECT_EQ(store.GetCount(), static_cast<int>(c.listed.size()));
        EXPECT_EQ(CheckCertificateInStore(&store, c.signer->data(), static_cast<int>(c.signer->size())), c.want);
        // Set whatever the result, also for a signer that is not listed.
        ASSERT_NE(store.GetCurrentCertificate(), nullptr);
        EXPECT_EQ(store.GetCurrentCertificate()->der, *c.signer);
    }
}

// Whom the user trusts comes only from the user's own regular file that
// nobody else may write; any other is ignored (and never rewritten), with
// the reason kept for the verify result; a FIFO does not block.
TEST(TrustedCertStore, OnlyTheUsersOwnPrivateFileIsRead) {
    const Bytes& signer = sealtest::Pki().signer.der;
    const std::string pem = PemText(sealtest::Pki().signer.certificate.get());
    struct Case {
        const char* what;
        std::function<void(const StoreFile&)> make;
        QString reason;  // empty: read
    };
    // Others may read the file (0644 is accepted) but not write it. The chown case needs root
    // privileges; an ASSERT inside these lambdas leaves only the lambda, not the test.
    const Case cases[] = {
        {"the user's own, 0600", [](const StoreFile& f) { ::chmod(f.Path().toLocal8Bit().constData(), 0600); }, {}},
        {"the user's own, 0644", [](const StoreFile& f) { ::chmod(f.Path().toLocal8Bit().constData(), 0644); }, {}},
        {"writable by everybody",
         [](const StoreFile& f) { ::chmod(f.Path().toLocal8Bit().constData(), 0666); },
         QStringLiteral("同组或其他用户可以写入")},
        {"writable by the group",
         [](const StoreFile& f) { ::chmod(f.Path().toLocal8Bit().constData(), 0620); },
         QStringLiteral("同组或其他用户可以写入")},
        {"another user's",
         [](const StoreFile& f) { ASSERT_EQ(::chown(f.Path().toLocal8Bit().constData(), 65534, 65534), 0); },
         QStringLiteral("属于其他用户")},
        {"a FIFO",
         [](const StoreFile& f) {
             // No process writes to this FIFO, so a plain blocking open for reading would hang the
             // test here.
             const QByteArray path = f.Path().toLocal8Bit();
             ::unlink(path.constData());
             ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
         },
         QStringLiteral("不是普通文件")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFile file;
        // The file holds a valid listed certificate before its mode, owner or kind changes, so a
        // count of 0 comes from the refusal and not from the content.
        file.Write(pem);
        c.make(file);
        TrustedCertStore store(file.Path());
        EXPECT_TRUE(store.IsOpen());
        EXPECT_EQ(store.NotReadReason(), c.reason);
        EXPECT_EQ(store.GetCount(), c.reason.isEmpty() ? 1 : 0);
        EXPECT_EQ(CheckCertificateInStore(&store, signer.data(), static_cast<int>(signer.size())),
                  c.reason.isEmpty() ? 0 : -1);
        // A file not read is not the store's to write.
        const Bytes& other = sealtest::Pki().maker.der;
        EXPECT_EQ(store.Add(other.data(), other.size()), c.reason.isEmpty());
        // The FIFO is left out because Text() would itself block on opening it.
        if (!c.reason.isEmpty() && c.reason != QStringLiteral("不是普通文件")) EXPECT_EQ(file.Text(), pem);
    }
}

TEST(TrustedCertStore, DisplayNames) {
    // The StoreFile is a temporary, so its folder is removed once this line is done; the names
    // below come from the certificates alone.
    TrustedCertStore store(StoreFile().Path());
    const Bytes& signer = sealtest::Pki().signer.der;
    EXPECT_EQ(store.GetDisplayName(store.CreateCertificate(signer.data(), signer.size())),
              QStringLiteral("Kelvane test signer"));
    // With no common name in the subject, the organisation is shown instead.
    const Bytes organisation = CertificateWithoutCommonName();
    EXPECT_EQ(store.GetDisplayName(store.CreateCertificate(organisation.data(), organisation.size())),
              QStringLiteral("凯尔文测试"));
    EXPECT_EQ(store.GetDisplayName(nullptr), QString());
}

TEST(TrustedCertStore, WritesOnlyAfterAChangeThroughARename) {
    StoreFile file;
    const Bytes& root = sealtest::Pki().root.der;
    {
        TrustedCertStore store(file.Path());
        ASSERT_TRUE(store.Add(root.data(), root.size()));
        // A certificate already listed is not added again, and Add returns false.
        EXPECT_FALSE(store.Add(root.data(), root.size()));
    }
    const struct stat first = file.Stat();
    EXPECT_EQ(first.st_mode & 0777, 0600u);
    const std::string pem = file.Text();
    EXPECT_EQ(pem.rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
    // Opened and closed without a change: the same file, untouched.
    { TrustedCertStore store(file.Path()); }
    EXPECT_EQ(file.Stat().st_ino, first.st_ino);
    EXPECT_EQ(file.Text(), pem);
    // A change: a new file renamed over the old one.
    {
        TrustedCertStore store(file.Path());
        const Bytes& signer = sealtest::Pki().signer.der;
        ASSERT_TRUE(store.Add(signer.data(), signer.size()));
    }
    // The old file still exists while the new one is made, so a rename must give another inode;
    // writing in place would keep it.
    EXPECT_NE(file.Stat().st_ino, first.st_ino);
    EXPECT_EQ(file.Stat().st_mode & 0777, 0600u);
    TrustedCertStore reread(file.Path());
    EXPECT_EQ(reread.GetCount(), 2);
    // A certificate the user appended by hand counts too.
    std::string appended = file.Text() + "\n" + PemText(sealtest::Pki().maker.certificate.get());
    // Two certificates from the store and one by hand make 3. The mode stays 0600, so the file is
    // still accepted.
    file.Write(appended);
    TrustedCertStore more(file.Path());
    EXPECT_EQ(more.GetCount(), 3);
}

TEST(TrustedCertStore, AFileOfAnotherFormIsLeftAlone) {
    StoreFile file;
    // The literal is split before CERT because C is a hex digit and would otherwise be read as
    // part of the last \x00.
    static const char kStore[] = "\x00\x00\x00\x00" "CERT\x20\x00\x00\x00 binary store";
    // The explicit length keeps the embedded zero bytes and drops only the terminator; a plain C
    // string would end at the first byte.
    const std::string serialised(kStore, sizeof kStore - 1);
    file.Write(serialised);
    {
        TrustedCertStore store(file.Path());
        EXPECT_TRUE(store.IsForeignFormat());
        EXPECT_EQ(store.GetCount(), 0);
        const Bytes& root = sealtest::Pki().root.der;
        EXPECT_FALSE(store.Add(root.data(), root.size()));
        EXPECT_EQ(CheckCertificateInStore(&store, root.data(), static_cast<int>(root.size())), -1);
    }
    // Compared after the store is closed, so a write on closing would show as well.
    EXPECT_EQ(file.Text(), serialised);
}

}  // namespace
