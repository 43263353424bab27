// What the source files of the seal unit share among themselves: OpenSSL
// owners, certificate reading, the chain check against a set of roots and
// the PKCS#7 SignedData reader and signer check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

namespace XK::oes {

struct X509Deleter {
    void operator()(X509* x) const noexcept { X509_free(x); }
};
struct Pkcs7Deleter {
    void operator()(PKCS7* p) const noexcept { PKCS7_free(p); }
};
struct BioDeleter {
    void operator()(BIO* b) const noexcept { BIO_free(b); }
};
struct StoreDeleter {
    void operator()(X509_STORE* s) const noexcept { X509_STORE_free(s); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using BioPtr = std::unique_ptr<BIO, BioDeleter>;
using Pkcs7Ptr = std::unique_ptr<PKCS7, Pkcs7Deleter>;

// Clears what OpenSSL queued for a failure answered by a code.
template <typename T>
T Failed(T answer) {
    ERR_clear_error();
    return answer;
}

// A DER certificate; null when it does not read.
X509Ptr ReadCertificateDer(const uint8_t* bytes, size_t length);
std::vector<uint8_t> CertificateToDer(X509* certificate);

// True when the certificate chains to one of the roots, validity times not
// checked. SM2 certificates get the default ID so that their signatures
// check.
bool ChainsToRoots(X509* certificate, const std::vector<X509Ptr>& roots, bool partialChain = false);

// A PKCS#7 SignedData, GM/T 0010 SignedData included (its content types
// 1.2.156.10197.6.1.4.2.1 and .2 read as PKCS#7 data and signedData); null
// for anything else.
Pkcs7Ptr ReadSignedData(const uint8_t* bytes, size_t length);

// Checks every SignerInfo of a SignedData over the content: SM2 signers by
// hand through the SM2 door (with signed attributes: the messageDigest is
// SM3 of the content and the signature covers the attributes' DER; without:
// the signature covers the content), other signers with OpenSSL's PKCS#7
// check. No chain is verified. The first signer's certificate goes to
// signer when given.
bool VerifySignerInfos(PKCS7* signedData, const uint8_t* content, size_t length, X509Ptr* signer);

}  // namespace XK::oes
