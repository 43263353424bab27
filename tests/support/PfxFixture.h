// Certificates and PKCS#12 files made with OpenSSL while the tests run: a
// fresh RSA or SM2 key, a self-signed certificate for it (PEM and DER) and a
// PKCS#12 file holding both under a password. Header-only.
//
//     const test::TestIdentity& rsa = test::Identity(test::KeyKind::kRsa);
//     // rsa.pem, rsa.der, rsa.pfx (password test::kPfxPassword)
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "ofd/package/OpenSslSupport.h"

namespace XK::test {

enum class KeyKind { kRsa, kSm2 };

constexpr const char* kPfxPassword = "pfx-secret";

struct TestIdentity {
    std::string pem;  // the certificate, PEM
    std::string der;  // the certificate, DER
    std::string pfx;  // key and certificate under kPfxPassword
};

// A new identity; empty texts when OpenSSL fails.
inline TestIdentity MakeIdentity(KeyKind kind, const std::string& commonName, long serial) {
    TestIdentity identity;
    EnsureOpenSslProviders();
    EVP_PKEY* key = kind == KeyKind::kRsa ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{2048})
                                          : EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2");
    X509* certificate = X509_new();
    bool ok = key && certificate && X509_set_version(certificate, 2) == 1 &&
              ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial) == 1 &&
              X509_gmtime_adj(X509_getm_notBefore(certificate), 0) &&
              X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24 * 365) &&
              X509_set_pubkey(certificate, key) == 1;
    X509_NAME* name = ok ? X509_get_subject_name(certificate) : nullptr;
    ok = ok &&
         X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                    reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                                    -1, 0) == 1 &&
         X509_set_issuer_name(certificate, name) == 1 &&
         X509_sign(certificate, key, kind == KeyKind::kRsa ? EVP_sha256() : EVP_sm3()) > 0;
    if (ok) {
        BIO* bio = BIO_new(BIO_s_mem());
        if (bio && PEM_write_bio_X509(bio, certificate) == 1) {
            char* data = nullptr;
            const long size = BIO_get_mem_data(bio, &data);
            identity.pem.assign(data, static_cast<size_t>(size));
        }
        BIO_free(bio);
        unsigned char* der = nullptr;
        const int derSize = i2d_X509(certificate, &der);
        if (derSize > 0)
            identity.der.assign(reinterpret_cast<char*>(der), static_cast<size_t>(derSize));
        OPENSSL_free(der);
        PKCS12* pfx = PKCS12_create(kPfxPassword, "test", key, certificate, nullptr, 0, 0, 0, 0, 0);
        unsigned char* pfxDer = nullptr;
        const int pfxSize = pfx ? i2d_PKCS12(pfx, &pfxDer) : -1;
        if (pfxSize > 0)
            identity.pfx.assign(reinterpret_cast<char*>(pfxDer), static_cast<size_t>(pfxSize));
        OPENSSL_free(pfxDer);
        PKCS12_free(pfx);
    }
    X509_free(certificate);
    EVP_PKEY_free(key);
    return identity;
}

// One identity of each kind per test binary (RSA keys take a while to make).
inline const TestIdentity& Identity(KeyKind kind) {
    static const TestIdentity rsa = MakeIdentity(KeyKind::kRsa, "Kelvane RSA recipient", 11);
    static const TestIdentity sm2 = MakeIdentity(KeyKind::kSm2, "Kelvane SM2 recipient", 12);
    return kind == KeyKind::kRsa ? rsa : sm2;
}

// A PKCS#12 file (DER) of a PEM certificate and PEM private key under the
// password, as "openssl pkcs12 -export" writes one; empty when either does
// not read.
inline std::string PfxFromPem(const std::string& certificatePem, const std::string& keyPem,
                              const char* password) {
    EnsureOpenSslProviders();
    BIO* certificateBio = BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size()));
    BIO* keyBio = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
    X509* certificate = certificateBio ? PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr) : nullptr;
    EVP_PKEY* key = keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr) : nullptr;
    std::string out;
    if (certificate && key) {
        PKCS12* pfx = PKCS12_create(password, "test", key, certificate, nullptr, 0, 0, 0, 0, 0);
        unsigned char* der = nullptr;
        const int size = pfx ? i2d_PKCS12(pfx, &der) : -1;
        if (size > 0) out.assign(reinterpret_cast<char*>(der), static_cast<size_t>(size));
        OPENSSL_free(der);
        PKCS12_free(pfx);
    }
    EVP_PKEY_free(key);
    X509_free(certificate);
    BIO_free(keyBio);
    BIO_free(certificateBio);
    return out;
}

}  // namespace XK::test
