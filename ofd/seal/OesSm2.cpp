/*
 * Turns signatures, keys and certificates into the forms OpenSSL takes, then runs SM3 digests, SM2
 * checks and SM2 signing on them. Both verify paths first bring the signature to DER through
 * Sm2SignatureToDer. Verifying and signing over data share NewDigestContext, which refuses keys
 * that are not SM2 and sets the user ID before any data is hashed; Sm2VerifyDigest bypasses it
 * because its input is already a digest. Sm2UserDigest computes Z by hand for callers that build
 * such a digest themselves. No state is kept between calls, and failures are reported as false.
 */
#include "ofd/seal/OesSm2.h"

#include <climits>
#include <memory>
#include <string>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/params.h>
#include <openssl/x509.h>

#include "ofd/package/OpenSslSupport.h"
#include "ofd/seal/Oes_p.h"
#include "ofd/seal/SealReaders.h"

namespace XK {

using oes::Failed;

namespace {

// Also the width of each fixed field fed into Z, so raw pairs, public key coordinates and curve
// constants share this one size.
constexpr size_t kHalf = 32;  // bytes of r, s and the SM2 field elements

// These deleters hand each OpenSSL object back to its own free function, so the early returns
// below need no cleanup code.
struct MdContextDeleter {
    void operator()(EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free(c); }
};
struct PkeyContextDeleter {
    void operator()(EVP_PKEY_CTX* c) const noexcept { EVP_PKEY_CTX_free(c); }
};
struct BnDeleter {
    void operator()(BIGNUM* b) const noexcept { BN_free(b); }
};
struct BnContextDeleter {
    void operator()(BN_CTX* c) const noexcept { BN_CTX_free(c); }
};
struct GroupDeleter {
    void operator()(EC_GROUP* g) const noexcept { EC_GROUP_free(g); }
};
struct PointDeleter {
    void operator()(EC_POINT* p) const noexcept { EC_POINT_free(p); }
};
struct SigDeleter {
    void operator()(ECDSA_SIG* s) const noexcept { ECDSA_SIG_free(s); }
};
using MdContextPtr = std::unique_ptr<EVP_MD_CTX, MdContextDeleter>;
using BnPtr = std::unique_ptr<BIGNUM, BnDeleter>;

// r and s as unsigned big-endian integers, in their canonical DER form.
bool PairToDer(const uint8_t* r, const uint8_t* s, std::vector<uint8_t>& der) {
    std::unique_ptr<ECDSA_SIG, SigDeleter> sig(ECDSA_SIG_new());
    BIGNUM* br = BN_bin2bn(r, kHalf, nullptr);
    BIGNUM* bs = BN_bin2bn(s, kHalf, nullptr);
    // ECDSA_SIG_set0 takes over br and bs only when it succeeds. On this failure path they still
    // belong to this function and are freed here; BN_free accepts null, so it does not matter
    // which allocation failed. After success sig frees them.
    if (!sig || !br || !bs || ECDSA_SIG_set0(sig.get(), br, bs) != 1) {
        BN_free(br);
        BN_free(bs);
        return false;
    }
    // Starting from null makes i2d_ECDSA_SIG allocate the buffer itself, which is why it is copied
    // and then released with OPENSSL_free.
    unsigned char* out = nullptr;
    const int size = i2d_ECDSA_SIG(sig.get(), &out);
    if (size <= 0) return false;
    der.assign(out, out + size);
    OPENSSL_free(out);
    return true;
}

bool ReadsAsDer(const uint8_t* signature, size_t length) {
    // d2i_ECDSA_SIG takes a long, which is 32 bits on some platforms, so the cast below needs this
    // bound.
    if (length > LONG_MAX) return false;
    const unsigned char* cursor = signature;
    std::unique_ptr<ECDSA_SIG, SigDeleter> sig(
        d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(length)));
    // The decoder moves cursor past what it read. Requiring it to stop exactly at the end turns
    // down a valid signature followed by extra bytes.
    return sig && cursor == signature + length;
}

// A context that verifies or signs SM2 with SM3 and the ID.
MdContextPtr NewDigestContext(EVP_PKEY* key, bool sign, std::string_view id) {
    if (!key || !IsSm2Key(key) || !EnsureOpenSslProviders()) return nullptr;
    MdContextPtr context(EVP_MD_CTX_new());
    // Filled in by the init call and owned by the digest context, so it is never freed separately.
    EVP_PKEY_CTX* pkeyContext = nullptr;
    if (!context) return nullptr;
    const int ok = sign ? EVP_DigestSignInit_ex(context.get(), &pkeyContext, "SM3", nullptr,
                                                nullptr, key, nullptr)
                        : EVP_DigestVerifyInit_ex(context.get(), &pkeyContext, "SM3", nullptr,
                                                  nullptr, key, nullptr);
    if (ok != 1 || !pkeyContext) return nullptr;
    // The ID must be in place before the first data, when Z is computed.
    if (EVP_PKEY_CTX_set1_id(pkeyContext, id.data(), static_cast<int>(id.size())) != 1)
        return nullptr;
    return context;
}

struct PkeyDeleter {
    void operator()(EVP_PKEY* k) const noexcept { EVP_PKEY_free(k); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

// The SM2 key of a certificate straight from its subjectPublicKeyInfo
// (id-ecPublicKey with the SM2 curve, an uncompressed point). OpenSSL 3.0
// decodes a whole certificate's key through its decoder search, which
// costs several times an SM2 check; a seal check reads two certificates.
// Null when the certificate holds no such key; the caller then reads it
// the general way.
PkeyPtr Sm2KeyFromCertificate(const uint8_t* certificate, size_t length) {
    // The nodes used below belong to this tree, so root has to stay alive until the key is built.
    std::unique_ptr<CDerNode> root = ParseDer(certificate, length);
    const CDerNode* tbs = root && root->GetTag() == 0x30 ? root->GetFirstChild() : nullptr;
    if (!tbs || tbs->GetTag() != 0x30) return nullptr;
    const CDerNode* first = tbs->GetFirstChild();
    // The version field, tagged 0xA0, is optional in a certificate. With it, the steps are serial,
    // signature, issuer, validity, subject, key: six from the version. Without it, the serial
    // comes first and the key is five away.
    const CDerNode* spki = first ? first->GetSibling(first->GetTag() == 0xA0 ? 6 : 5) : nullptr;
    const CDerNode* algorithm = spki && spki->GetTag() == 0x30 ? spki->GetFirstChild() : nullptr;
    const CDerNode* point = algorithm ? algorithm->GetNextSibling() : nullptr;
    const CDerNode* type = algorithm && algorithm->GetTag() == 0x30 ? algorithm->GetFirstChild() : nullptr;
    const CDerNode* curve = type ? type->GetNextSibling() : nullptr;
    // A missing node or a wrong tag gives an empty string, which matches neither OID below, so
    // type and curve need no null checks of their own.
    auto oid = [](const CDerNode* node) {
        return node && node->GetTag() == 0x06
                   ? OidToText(node->GetContent(), static_cast<size_t>(node->GetContentLength()))
                   : std::string();
    };
    // The 66 content bytes are the BIT STRING's unused-bits count (0), the uncompressed-point
    // marker 0x04, and 32 bytes each of X and Y. The length is tested before the first two bytes
    // are read.
    if (oid(type) != "1.2.840.10045.2.1" || oid(curve) != "1.2.156.10197.1.301" || !point ||
        point->GetTag() != 0x03 || point->GetContentLength() != 66 || point->GetContent()[0] != 0 ||
        point->GetContent()[1] != 0x04)
        return nullptr;
    std::unique_ptr<EVP_PKEY_CTX, PkeyContextDeleter> context(
        EVP_PKEY_CTX_new_from_name(nullptr, "SM2", nullptr));
    char group[] = "SM2";
    // The parameters only point at group and at the certificate's bytes, so both must outlive
    // EVP_PKEY_fromdata. The point is passed without its unused-bits byte: 66 - 1 = 65.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY,
                                          const_cast<uint8_t*>(point->GetContent() + 1), 65),
        OSSL_PARAM_construct_end()};
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params) != 1)
        return Failed(PkeyPtr());
    return PkeyPtr(key);
}

bool AppendFixed(const BIGNUM* value, std::vector<uint8_t>& out) {
    uint8_t bytes[kHalf];
    // Pads with leading zeros to the full width, so the value 5 becomes 31 zero bytes and 05. A
    // value wider than 32 bytes gives -1 and nothing is appended.
    if (BN_bn2binpad(value, bytes, kHalf) != static_cast<int>(kHalf)) return false;
    out.insert(out.end(), bytes, bytes + kHalf);
    return true;
}

}  // namespace

bool Sm3(const uint8_t* data, size_t length, Sm3Digest& out) {
    // Null data is accepted when the length is 0; the update is then skipped and the result is the
    // SM3 of an empty message.
    if ((!data && length) || !EnsureOpenSslProviders()) return false;
    MdContextPtr context(EVP_MD_CTX_new());
    unsigned int size = 0;
    const bool ok = context && EVP_DigestInit_ex(context.get(), EVP_sm3(), nullptr) == 1 &&
                    (length == 0 || EVP_DigestUpdate(context.get(), data, length) == 1) &&
                    EVP_DigestFinal_ex(context.get(), out.data(), &size) == 1 &&
                    size == out.size();
    return ok || Failed(false);
}

bool Sm2SignatureToDer(const uint8_t* signature, size_t length, std::vector<uint8_t>& der) {
    der.clear();
    if (!signature || length == 0) return false;
    // The length decides before the content does: 64 bytes are taken as a raw pair whatever the
    // first byte is.
    if (length == 2 * kHalf) return PairToDer(signature, signature + kHalf, der);
    if (signature[0] == 0x30 && ReadsAsDer(signature, length)) {
        der.assign(signature, signature + length);
        return true;
    }
    // A failed DER attempt leaves entries in the thread's OpenSSL error queue; they are dropped
    // before the next form is tried.
    ERR_clear_error();
    if (signature[0] != 0) return false;
    // For 66 bytes laid out as 00 r 00 s, with neither number starting with a zero byte, p goes to
    // 1, r covers 1 to 32, p moves to 33, the zero there takes it to 34, and exactly 32 bytes
    // remain for s.
    size_t p = 0;
    while (p < length && signature[p] == 0) ++p;
    if (length - p < kHalf) return false;
    const uint8_t* r = signature + p;
    p += kHalf;
    if (p < length && signature[p] == 0)
        while (p < length && signature[p] == 0) ++p;
    if (length - p < kHalf) return false;
    return PairToDer(r, signature + p, der);
}

bool Sm2Verify(EVP_PKEY* key, const uint8_t* data, size_t length, const uint8_t* signature,
               size_t signatureLength, std::string_view id) {
    std::vector<uint8_t> der;
    if ((!data && length) || !Sm2SignatureToDer(signature, signatureLength, der)) return false;
    MdContextPtr context = NewDigestContext(key, false, id);
    // Only 1 means the signature matches. OpenSSL returns 0 for a mismatch and may return a
    // negative value for other errors, so a plain truth test would accept an error.
    const bool ok = context &&
                    EVP_DigestVerify(context.get(), der.data(), der.size(), data, length) == 1;
    return ok || Failed(false);
}

bool Sm2VerifyWithCertificate(const uint8_t* certificate, size_t certificateLength,
                              const uint8_t* data, size_t length, const uint8_t* signature,
                              size_t signatureLength) {
    if (!certificate || certificateLength == 0 || certificateLength > LONG_MAX) return false;
    if (!EnsureOpenSslProviders()) return false;
    // When the direct reading yields a key, its verdict is final; the full certificate decoding
    // below runs only when it yields none.
    if (PkeyPtr key = Sm2KeyFromCertificate(certificate, certificateLength))
        return Sm2Verify(key.get(), data, length, signature, signatureLength);
    const unsigned char* cursor = certificate;
    oes::X509Ptr x509(d2i_X509(nullptr, &cursor, static_cast<long>(certificateLength)));
    if (!x509) return Failed(false);
    // The key is borrowed from x509, which stays alive through the call. A certificate with
    // another kind of key, or none readable, is turned down by the key test in NewDigestContext.
    return Sm2Verify(X509_get0_pubkey(x509.get()), data, length, signature, signatureLength);
}

bool Sm2VerifyDigest(EVP_PKEY* key, const uint8_t* digest, size_t digestLength,
                     const uint8_t* signature, size_t signatureLength) {
    std::vector<uint8_t> der;
    if (!key || !IsSm2Key(key) || !digest || !EnsureOpenSslProviders() ||
        !Sm2SignatureToDer(signature, signatureLength, der))
        return false;
    // Built from the key alone, with no message digest attached, so the given bytes are checked as
    // they stand and no user ID comes in.
    std::unique_ptr<EVP_PKEY_CTX, PkeyContextDeleter> context(
        EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    const bool ok = context && EVP_PKEY_verify_init(context.get()) == 1 &&
                    EVP_PKEY_verify(context.get(), der.data(), der.size(), digest,
                                    digestLength) == 1;
    return ok || Failed(false);
}

bool Sm2Sign(EVP_PKEY* key, const uint8_t* data, size_t length, std::vector<uint8_t>& der,
             std::string_view id) {
    der.clear();
    if (!data && length) return false;
    MdContextPtr context = NewDigestContext(key, true, id);
    size_t size = 0;
    // With a null output buffer this call only asks for the largest possible signature size; the
    // second call signs.
    if (!context || EVP_DigestSign(context.get(), nullptr, &size, data, length) != 1)
        return Failed(false);
    der.assign(size, 0);
    if (EVP_DigestSign(context.get(), der.data(), &size, data, length) != 1) {
        der.clear();
        return Failed(false);
    }
    // DER integers vary in length, so the signature can be shorter than the size asked for, such
    // as 71 bytes in a buffer of 72. The second call sets size to what was written.
    der.resize(size);
    return true;
}

bool Sm2UserDigest(EVP_PKEY* key, Sm3Digest& z, std::string_view id) {
    // The ID's length goes into Z as a 16-bit count of bits. 0x1FFF bytes give 65528 bits, which
    // fits; one byte more would give 65536 and wrap to 0.
    if (!key || !IsSm2Key(key) || id.size() > 0x1FFF || !EnsureOpenSslProviders()) return false;
    std::unique_ptr<EC_GROUP, GroupDeleter> group(EC_GROUP_new_by_curve_name(NID_sm2));
    std::unique_ptr<BN_CTX, BnContextDeleter> bnContext(BN_CTX_new());
    BnPtr p(BN_new()), a(BN_new()), b(BN_new()), xG(BN_new()), yG(BN_new());
    BIGNUM* rawX = nullptr;
    BIGNUM* rawY = nullptr;
    const bool gotKey = EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_X, &rawX) == 1 &&
                        EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_Y, &rawY) == 1;
    // Wrapped before gotKey is tested, so X is released even when reading Y failed.
    BnPtr xA(rawX), yA(rawY);
    if (!gotKey || !group || !bnContext || !p || !a || !b || !xG || !yG ||
        EC_GROUP_get_curve(group.get(), p.get(), a.get(), b.get(), bnContext.get()) != 1 ||
        EC_POINT_get_affine_coordinates(group.get(), EC_GROUP_get0_generator(group.get()),
                                        xG.get(), yG.get(), bnContext.get()) != 1)
        return Failed(false);

    const size_t bits = id.size() * 8;
    // The bit count goes in big-endian: the 16-byte default ID is 128 bits, giving 00 80.
    std::vector<uint8_t> input = {static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
    input.insert(input.end(), id.begin(), id.end());
    // The order is fixed by the definition of Z, and each value takes its full 32 bytes. With the
    // default ID the input is 2 + 16 + 6 * 32 = 210 bytes.
    for (const BIGNUM* value : {a.get(), b.get(), xG.get(), yG.get(), xA.get(), yA.get()})
        if (!AppendFixed(value, input)) return Failed(false);
    return Sm3(input.data(), input.size(), z);
}

// Tests the key's type name, not its curve, and gives false for null.
bool IsSm2Key(const EVP_PKEY* key) { return key && EVP_PKEY_is_a(key, "SM2"); }

bool SetSm2DistinguishingId(X509* certificate) {
    if (!certificate) return false;
    ASN1_OCTET_STRING* id = ASN1_OCTET_STRING_new();
    if (!id || ASN1_OCTET_STRING_set(id, reinterpret_cast<const unsigned char*>(kSm2DefaultId.data()),
                                     static_cast<int>(kSm2DefaultId.size())) != 1) {
        ASN1_OCTET_STRING_free(id);
        return false;
    }
    // The certificate takes ownership of id here, so it is freed only on the failure path above.
    X509_set0_distinguishing_id(certificate, id);
    return true;
}

}  // namespace XK
