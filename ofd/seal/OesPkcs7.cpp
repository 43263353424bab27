// PKCS#7, CMS and GM/T 0010 SignedData, PKCS#12 signing and the certificate
// services of the seal unit.
//
// OpenSSL 3.0 sets no SM2 user ID in PKCS7_verify and cannot sign PKCS#7
// or CMS with SM2 keys, so every SM2 SignerInfo is checked and made here
// through the SM2 door. GM/T 0010 values name their content types with
// the GM object identifiers 1.2.156.10197.6.1.4.2.1 (data) and .2
// (signedData); they are mapped onto PKCS#7's before OpenSSL reads them.
#include "ofd/seal/Oes.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <string>

#include <openssl/asn1t.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509_vfy.h>

#include "ofd/package/OpenSslSupport.h"
#include "ofd/seal/CDerNode.h"
#include "ofd/seal/OesSm2.h"
#include "ofd/seal/Oes_p.h"
#include "ofd/seal/SealReaders.h"

namespace XK {

namespace oes {

namespace {

// Dotted texts, because they are compared with what OBJ_obj2txt gives when its last argument is 1
// and with OidToText, neither of which depends on the names OpenSSL has registered.
constexpr const char* kSm2WithSm3 = "1.2.156.10197.1.501";
constexpr const char* kSm2Sign = "1.2.156.10197.1.301.1";
constexpr const char* kGmData = "1.2.156.10197.6.1.4.2.1";
constexpr const char* kGmSignedData = "1.2.156.10197.6.1.4.2.2";
// 1.2.840.113549.1.7.1 and .2
const uint8_t kPkcs7Data[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x01};
// Must stay as long as kPkcs7Data (9 bytes): MapContentTypes takes the length octet and the copy
// range of both from sizeof kPkcs7Data.
const uint8_t kPkcs7SignedData[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};

struct StoreContextDeleter {
    void operator()(X509_STORE_CTX* c) const noexcept { X509_STORE_CTX_free(c); }
};

// Appends a DER length in its shortest form: one octet below 128, else 0x80 plus the number of
// octets, then the octets from the highest down. 300 (0x12C) is gathered as 2C, 01 with n = 2 and
// written as 82 01 2C.
void AppendLength(size_t length, std::vector<uint8_t>& out) {
    if (length < 0x80) {
        out.push_back(static_cast<uint8_t>(length));
        return;
    }
    uint8_t bytes[8];
    int n = 0;
    for (size_t v = length; v; v >>= 8) bytes[n++] = static_cast<uint8_t>(v & 0xFF);
    out.push_back(static_cast<uint8_t>(0x80 | n));
    while (n) out.push_back(bytes[--n]);
}

// The element re-encoded with the GM content types replaced; false when
// nothing below it changed (out is then untouched).
bool MapContentTypes(const CDerNode* node, std::vector<uint8_t>& out) {
    // An object identifier is the only leaf that can change. The replacement has 9 content bytes
    // where the GM identifier has 10, so every enclosing length shrinks as well, which is why the
    // elements around it are rebuilt instead of patched in place.
    if (node->GetTag() == 0x06) {
        const std::string text =
            OidToText(node->GetContent(), static_cast<size_t>(node->GetContentLength()));
        const bool data = text == kGmData;
        if (!data && text != kGmSignedData) return false;
        const uint8_t* oid = data ? kPkcs7Data : kPkcs7SignedData;
        out.push_back(0x06);
        out.push_back(sizeof kPkcs7Data);
        out.insert(out.end(), oid, oid + sizeof kPkcs7Data);
        return true;
    }
    // A leaf goes back to the caller as unchanged and is copied byte for byte. SETs are leaves in
    // this tree, so the signer infos and the signed attributes in them keep the exact bytes their
    // signatures were made over.
    if (!node->GetFirstChild()) return false;
    std::vector<uint8_t> content;
    bool changed = false;
    const uint8_t* cursor = node->GetContent();
    const uint8_t* end = cursor + node->GetContentLength();
    for (const CDerNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        const uint8_t* element = child->GetElement();
        // Copies whatever lies between the previous child and this one; for children that follow
        // each other directly the range is empty.
        content.insert(content.end(), cursor, element);
        const uint8_t* after = element + child->GetHeaderLength() + child->GetContentLength();
        // A call that returns false has appended nothing to content, so the original bytes can be
        // added here without doubling any part of the child.
        if (!MapContentTypes(child, content)) content.insert(content.end(), element, after);
        else changed = true;
        cursor = after;
    }
    // Without a change the caller keeps the original encoding of the whole element, its length
    // octets included, even where AppendLength would have written them differently.
    if (!changed) return false;
    content.insert(content.end(), cursor, end);
    // The header is written last because the new content length is known only once all children
    // have been handled.
    out.push_back(node->GetTag());
    AppendLength(content.size(), out);
    out.insert(out.end(), content.begin(), content.end());
    return true;
}

// The caller owns the returned store. X509_STORE_add_cert takes its own reference to each
// certificate, so the store does not depend on the vector staying alive.
X509_STORE* NewStore(const std::vector<X509Ptr>& roots) {
    X509_STORE* store = X509_STORE_new();
    if (!store) return nullptr;
    for (const X509Ptr& root : roots) {
        SetSm2DistinguishingId(root.get());
        X509_STORE_add_cert(store, root.get());
    }
    return store;
}

// Either sign is enough: an SM2 key in the certificate, or an SM2 algorithm stated in the
// SignerInfo. A SignerInfo that states SM2 beside a certificate with another key therefore goes to
// VerifySm2SignerInfo and not to PKCS7_verify.
bool IsSm2Signer(PKCS7_SIGNER_INFO* info, X509* certificate) {
    if (IsSm2Key(X509_get0_pubkey(certificate))) return true;
    char text[80] = {};
    if (!info->digest_enc_alg || OBJ_obj2txt(text, sizeof text, info->digest_enc_alg->algorithm, 1) <= 0)
        return false;
    return std::strcmp(text, kSm2WithSm3) == 0 || std::strcmp(text, kSm2Sign) == 0;
}

// Checks one signer in one of two forms. Without signed attributes the signature covers the
// content itself; with them it covers the attributes, and the digest they state has to match the
// content. The certificate's chain is not looked at here.
bool VerifySm2SignerInfo(PKCS7_SIGNER_INFO* info, X509* certificate, const uint8_t* content,
                         size_t length) {
    EVP_PKEY* key = X509_get0_pubkey(certificate);
    const ASN1_OCTET_STRING* signature = info->enc_digest;
    if (!key || !signature) return false;
    const auto* sig = ASN1_STRING_get0_data(signature);
    const auto sigLength = static_cast<size_t>(ASN1_STRING_length(signature));
    STACK_OF(X509_ATTRIBUTE)* attributes = PKCS7_get_signed_attributes(info);
    // The count is -1 for a null stack and 0 for an empty one, so both take the form without
    // attributes.
    if (sk_X509_ATTRIBUTE_num(attributes) <= 0) return Sm2Verify(key, content, length, sig, sigLength);

    // The attributes carry the content's digest; the signature covers
    // their DER as a SET OF.
    ASN1_OCTET_STRING* stated = PKCS7_digest_from_attributes(attributes);
    // The content digest uses the algorithm the SignerInfo names, which need not be SM3; one
    // OpenSSL does not know leaves md null and the signer is refused.
    const EVP_MD* md = info->digest_alg ? EVP_get_digestbyobj(info->digest_alg->algorithm) : nullptr;
    // Attributes without a digest are refused, because a signature over them would say nothing
    // about the content.
    if (!stated || !md) return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(content, length, digest, &digestLength, md, nullptr) != 1) return false;
    const std::string a(reinterpret_cast<const char*>(ASN1_STRING_get0_data(stated)),
                        static_cast<size_t>(ASN1_STRING_length(stated)));
    const std::string b(reinterpret_cast<const char*>(digest), digestLength);
    if (!ConstantTimeEqual(a, b)) return false;
    unsigned char* der = nullptr;
    // Inside the SignerInfo the attributes carry the tag [0] (0xA0), but the signature is made
    // over them with the SET tag 0x31. PKCS7_ATTR_VERIFY writes that tag and keeps the order in
    // which the attributes were received; sorting them could change the signed bytes.
    const int derLength = ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(attributes), &der,
                                        ASN1_ITEM_rptr(PKCS7_ATTR_VERIFY));
    if (derLength <= 0) return false;
    const bool ok = Sm2Verify(key, der, static_cast<size_t>(derLength), sig, sigLength);
    OPENSSL_free(der);
    return ok;
}

}  // namespace

// Null for no bytes, for a length that does not fit the long d2i_X509 takes, and for bytes that
// are no certificate. The callers that read lists of roots depend on this to skip bad entries.
X509Ptr ReadCertificateDer(const uint8_t* bytes, size_t length) {
    if (!bytes || length == 0 || length > LONG_MAX) return nullptr;
    // d2i functions advance the pointer they are given, so they work on a copy.
    const unsigned char* cursor = bytes;
    X509Ptr certificate(d2i_X509(nullptr, &cursor, static_cast<long>(length)));
    if (!certificate) ERR_clear_error();
    return certificate;
}

// Empty for a null certificate or a failed encoding; callers treat an empty result as failure.
// OPENSSL_free accepts the null that der still holds in those cases.
std::vector<uint8_t> CertificateToDer(X509* certificate) {
    std::vector<uint8_t> out;
    unsigned char* der = nullptr;
    const int size = certificate ? i2d_X509(certificate, &der) : -1;
    if (size > 0) out.assign(der, der + size);
    OPENSSL_free(der);
    return out;
}

// Builds a store from the roots and lets OpenSSL find a chain from the certificate into it. An
// empty set of roots fails at once, so a configuration whose entries were all skipped cannot pass
// this check.
bool ChainsToRoots(X509* certificate, const std::vector<X509Ptr>& roots, bool partialChain) {
    if (!certificate || roots.empty()) return false;
    std::unique_ptr<X509_STORE, StoreDeleter> store(NewStore(roots));
    // The context keeps a plain pointer to the store. It is declared after the store so that it is
    // destroyed first.
    std::unique_ptr<X509_STORE_CTX, StoreContextDeleter> context(X509_STORE_CTX_new());
    if (!store || !context) return Failed(false);
    SetSm2DistinguishingId(certificate);
    // The last argument would hold additional untrusted certificates. None are given, so an
    // intermediate CA is found only when it is among the roots.
    if (X509_STORE_CTX_init(context.get(), store.get(), certificate, nullptr) != 1)
        return Failed(false);
    // NO_CHECK_TIME accepts chains with expired certificates; expiry is reported separately, by
    // CheckCertNotExpired for example. PARTIAL_CHAIN lets a chain end at a trusted certificate
    // that is not self-signed.
    X509_STORE_CTX_set_flags(context.get(),
                             X509_V_FLAG_NO_CHECK_TIME | (partialChain ? X509_V_FLAG_PARTIAL_CHAIN : 0));
    // X509_verify_cert can also return a negative value on an internal error, so only exactly 1
    // counts as success.
    return X509_verify_cert(context.get()) == 1 || Failed(false);
}

// The common entrance for PKCS#7 values: checks the outer element, maps GM content types, then
// decodes. Null for anything that is not SignedData, which VerifyPkcs7WithRoots takes as the cue
// to try CMS.
Pkcs7Ptr ReadSignedData(const uint8_t* bytes, size_t length) {
    if (!bytes || length < 2 || length > INT_MAX || !EnsureOpenSslProviders()) return nullptr;
    // Lives outside the block below because bytes may point into it until d2i_PKCS7 has run.
    std::vector<uint8_t> mapped;
    {
        // One element and nothing after it.
        if (DerElementLength(bytes, static_cast<int>(length)) != static_cast<int>(length)) return nullptr;
        std::unique_ptr<CDerNode> root = ParseDer(bytes, length);
        // Only a tree in which something was replaced switches to the rebuilt bytes; otherwise the
        // caller's buffer is decoded as it stands.
        if (root && MapContentTypes(root.get(), mapped)) {
            bytes = mapped.data();
            length = mapped.size();
        }
    }
    const unsigned char* cursor = bytes;
    Pkcs7Ptr p7(d2i_PKCS7(nullptr, &cursor, static_cast<long>(length)));
    // The content of a PKCS#7 value is optional, so the type can say signedData while d.sign is
    // null. Later code dereferences d.sign without asking again.
    if (!p7 || !PKCS7_type_is_signed(p7.get()) || !p7->d.sign) return Failed(nullptr);
    return p7;
}

// True only when every signer verifies. The values are either all SM2, checked one by one here, or
// all of other kinds, left to PKCS7_verify. Signer receives a copy of the first signer's
// certificate before its signature is checked, so it means something only when the result is true.
bool VerifySignerInfos(PKCS7* signedData, const uint8_t* content, size_t length, X509Ptr* signer) {
    if (!signedData || (!content && length)) return false;
    STACK_OF(PKCS7_SIGNER_INFO)* infos = PKCS7_get_signer_info(signedData);
    const int count = sk_PKCS7_SIGNER_INFO_num(infos);
    // Covers a null stack (-1) as well as an empty one: a value without signers counts as not
    // verified.
    if (count <= 0) return Failed(false);
    int sm2 = 0;
    for (int i = 0; i < count; ++i) {
        PKCS7_SIGNER_INFO* info = sk_PKCS7_SIGNER_INFO_value(infos, i);
        // Looks among the certificates in the value for the issuer and serial number of the
        // SignerInfo. The pointer belongs to signedData, hence the X509_dup for the caller.
        X509* certificate = PKCS7_cert_from_signer_info(signedData, info);
        if (!certificate) return Failed(false);
        if (i == 0 && signer) signer->reset(X509_dup(certificate));
        if (!IsSm2Signer(info, certificate)) continue;
        ++sm2;
        if (!VerifySm2SignerInfo(info, certificate, content, length)) return Failed(false);
    }
    if (sm2 == count) return true;
    // OpenSSL's own check covers every signer, so it serves only values
    // without SM2 signers.
    if (sm2 > 0) return Failed(false);
    // BIO_new_mem_buf refuses a null pointer, so empty content is passed as a non-null pointer
    // with length 0.
    BioPtr data(BIO_new_mem_buf(content ? content : reinterpret_cast<const uint8_t*>(""),
                                static_cast<int>(length)));
    // NOVERIFY leaves out the chain check, which is why no store is given and why callers that
    // have roots run ChainsToRoots themselves. BINARY keeps the content from being translated as
    // text.
    const bool ok = data && PKCS7_verify(signedData, nullptr, nullptr, data.get(), nullptr,
                                         PKCS7_NOVERIFY | PKCS7_BINARY) == 1;
    return ok || Failed(false);
}

}  // namespace oes

using namespace oes;

namespace {

struct Pkcs12Deleter {
    void operator()(PKCS12* p) const noexcept { PKCS12_free(p); }
};
struct PkeyDeleter {
    void operator()(EVP_PKEY* k) const noexcept { EVP_PKEY_free(k); }
};
struct CmsDeleter {
    void operator()(CMS_ContentInfo* c) const noexcept { CMS_ContentInfo_free(c); }
};
// Frees the certificates together with the stack, which fits stacks that own references, such as
// those of CMS_get1_certs and PKCS12_parse. The stack from PKCS7_get0_signers borrows its
// certificates and must be released with sk_X509_free instead.
struct X509StackDeleter {
    void operator()(STACK_OF(X509)* s) const noexcept { sk_X509_pop_free(s, X509_free); }
};
struct PkeyContextDeleter {
    void operator()(EVP_PKEY_CTX* c) const noexcept { EVP_PKEY_CTX_free(c); }
};
using X509StackPtr = std::unique_ptr<STACK_OF(X509), X509StackDeleter>;

// The key, certificate and CA certificates of a PKCS#12 file.
struct PfxContents {
    // May be null after a successful OpenPfx, which insists only on the certificate; whoever signs
    // has to check it.
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key;
    X509Ptr certificate;
    // May be null when the file holds no further certificates; sk_X509_num then gives -1 and loops
    // over it do not run.
    X509StackPtr authorities;
};

// An empty password is accepted, a null one is not. On failure out may hold part of the contents,
// which its owners release.
bool OpenPfx(const uint8_t* pfx, int length, const char* password, PfxContents& out) {
    if (!pfx || length <= 0 || !password || !EnsureOpenSslProviders()) return false;
    const unsigned char* cursor = pfx;
    std::unique_ptr<PKCS12, Pkcs12Deleter> file(d2i_PKCS12(nullptr, &cursor, length));
    if (!file) return Failed(false);
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* authorities = nullptr;
    const bool parsed = PKCS12_parse(file.get(), password, &key, &certificate, &authorities) == 1;
    // The raw pointers go to their owners before the result is looked at, so nothing leaks on the
    // failing path.
    out.key.reset(key);
    out.certificate.reset(certificate);
    out.authorities.reset(authorities);
    return (parsed && out.certificate) || Failed(false);
}

// The algorithm the issuer signed this certificate with, as dotted text, not the type of the
// certificate's own key. Empty when it cannot be written out. The certificate must not be null.
std::string SignatureAlgorithmText(const X509* certificate) {
    const X509_ALGOR* algorithm = nullptr;
    X509_get0_signature(nullptr, &algorithm, certificate);
    char text[129] = {};
    if (!algorithm || OBJ_obj2txt(text, sizeof text, algorithm->algorithm, 1) <= 0) return {};
    return text;
}

std::vector<uint8_t> ToDer(PKCS7* p7) {
    std::vector<uint8_t> out;
    unsigned char* der = nullptr;
    const int size = i2d_PKCS7(p7, &der);
    if (size > 0) out.assign(der, der + size);
    OPENSSL_free(der);
    return out;
}

// A detached SignedData over data with one SM2 SignerInfo (digestAlgorithm
// SM3, digestEncryptionAlgorithm SM2 with SM3, no signed attributes): the
// encrypted digest is the SM2 signature of SM3(Z || data).
std::vector<uint8_t> SignSm2SignedData(const PfxContents& pfx, const uint8_t* data, int length) {
    std::vector<uint8_t> signature;
    // Signing comes first: when the key cannot sign there is nothing yet to release.
    if (!Sm2Sign(pfx.key.get(), data, static_cast<size_t>(length), signature)) return {};
    Pkcs7Ptr p7(PKCS7_new());
    PKCS7_SIGNER_INFO* info = PKCS7_SIGNER_INFO_new();
    X509* certificate = pfx.certificate.get();
    // A copy, because the SignerInfo will own and free its serial number while the certificate
    // keeps its own.
    ASN1_INTEGER* serial = info ? ASN1_INTEGER_dup(X509_get0_serialNumber(certificate)) : nullptr;
    // The type has to be set before the content, and the data content has to exist before it can
    // be made detached below. Version 1 goes with naming the signer by issuer and serial number.
    bool ok = p7 && info && serial && PKCS7_set_type(p7.get(), NID_pkcs7_signed) == 1 &&
              PKCS7_content_new(p7.get(), NID_pkcs7_data) == 1 &&
              ASN1_INTEGER_set(info->version, 1) == 1 &&
              X509_NAME_set(&info->issuer_and_serial->issuer, X509_get_issuer_name(certificate)) == 1;
    if (ok) {
        // PKCS7_SIGNER_INFO_new has already allocated a serial number, so it is freed before being
        // replaced. Clearing serial afterwards keeps the common release below from freeing the new
        // one twice.
        ASN1_INTEGER_free(info->issuer_and_serial->serial);
        info->issuer_and_serial->serial = serial;
        serial = nullptr;
        ok = X509_ALGOR_set0(info->digest_alg, OBJ_nid2obj(NID_sm3), V_ASN1_NULL, nullptr) == 1;
    }
    ASN1_OBJECT* sm2 = ok ? OBJ_txt2obj(kSm2WithSm3, 1) : nullptr;
    // On success the algorithm owns sm2; otherwise the next line frees it. V_ASN1_UNDEF leaves the
    // parameters out, whereas the digest algorithm above carries an explicit NULL.
    ok = ok && sm2 && X509_ALGOR_set0(info->digest_enc_alg, sm2, V_ASN1_UNDEF, nullptr) == 1;
    if (!ok) ASN1_OBJECT_free(sm2);
    ok = ok && ASN1_STRING_set(info->enc_digest, signature.data(), static_cast<int>(signature.size())) == 1;
    // Needs the digest algorithm in place, because PKCS7_add_signer also enters it in the digest
    // algorithm list of the SignedData.
    ok = ok && PKCS7_add_signer(p7.get(), info) == 1;
    if (ok) info = nullptr;  // the SignedData owns it now
    // Frees the SignerInfo only where it was not handed over; after success info is null and the
    // call does nothing.
    PKCS7_SIGNER_INFO_free(info);
    ASN1_INTEGER_free(serial);
    // PKCS7_add_certificate takes a reference, so pfx still owns its certificates. The signer's
    // own goes first, then the CA certificates of the file.
    ok = ok && PKCS7_add_certificate(p7.get(), certificate) == 1;
    for (int i = 0; ok && i < sk_X509_num(pfx.authorities.get()); ++i)
        ok = PKCS7_add_certificate(p7.get(), sk_X509_value(pfx.authorities.get(), i)) == 1;
    // Drops the empty data content and leaves only its type; the signed data itself was never put
    // into the structure.
    ok = ok && PKCS7_set_detached(p7.get(), 1) == 1;
    return ok ? ToDer(p7.get()) : Failed(std::vector<uint8_t>());
}

std::string Password(const char* password) { return password ? std::string(password) : std::string(); }

// X509_cmp_current_time is negative for a time that has passed and 0 for one it cannot read, so an
// unreadable not-after time counts as expired.
bool Expired(X509* certificate) { return X509_cmp_current_time(X509_get0_notAfter(certificate)) <= 0; }

// Readable says only whether the text was JSON. Entries that are no certificates are skipped, so
// the result can be empty while readable is true.
std::vector<X509Ptr> ReadRoots(const char* rootConfig, bool& readable) {
    std::vector<std::vector<uint8_t>> encoded;
    readable = ReadRootConfig(rootConfig, encoded);
    std::vector<X509Ptr> roots;
    for (const auto& der : encoded)
        if (X509Ptr root = ReadCertificateDer(der.data(), der.size())) roots.push_back(std::move(root));
    return roots;
}

}  // namespace

// Tries the value as PKCS#7 first and turns to CMS only when ReadSignedData gives null; a value
// that reads as PKCS#7 gets its final code in that branch.
int VerifyPkcs7WithRoots(const uint8_t* data, int length, const uint8_t* signature,
                         int signatureLength, const char* rootConfig, int flags) {
    if (!data || length <= 0 || !signature || signatureLength <= 0) return 41;
    if (!EnsureOpenSslProviders()) return 41;
    std::vector<X509Ptr> roots;
    if (rootConfig) {
        bool readable = false;
        roots = ReadRoots(rootConfig, readable);
        if (!readable) return 41;
    }

    if (Pkcs7Ptr p7 = ReadSignedData(signature, static_cast<size_t>(signatureLength))) {
        // The stack is new but its certificates belong to p7. It may be null, in which case
        // sk_X509_value gives null and the value is unusable (41).
        STACK_OF(X509)* signers = PKCS7_get0_signers(p7.get(), nullptr, 0);
        X509* first = sk_X509_value(signers, 0);
        const std::string algorithm = first ? SignatureAlgorithmText(first) : std::string();
        // An SM2 signer covers Z || data; the door adds Z with the default ID.
        Sm3Digest z{};
        // For a certificate signed with SM2 and SM3, Z must be computable from its key. The digest
        // in z is not used afterwards; the call serves as a test that separates an unusable key
        // (41) from a wrong signature (39).
        const bool usable =
            first && !algorithm.empty() &&
            (algorithm != kSm2WithSm3 || Sm2UserDigest(X509_get0_pubkey(first), z));
        sk_X509_free(signers);
        if (!usable) return Failed(41);
        X509Ptr signer;
        // The signature is checked before the chain, so a value that fails both gives 39, not 48.
        if (!VerifySignerInfos(p7.get(), data, static_cast<size_t>(length), &signer)) return 39;
        // Configured roots are trusted roots: the signer must chain to one.
        if (!roots.empty() && !ChainsToRoots(signer.get(), roots)) return 48;
        return 0;
    }

    if (DerElementLength(signature, signatureLength) != signatureLength) return 40;
    const unsigned char* cursor = signature;
    std::unique_ptr<CMS_ContentInfo, CmsDeleter> cms(d2i_CMS_ContentInfo(nullptr, &cursor, signatureLength));
    if (!cms) return Failed(40);
    // The store is made even without roots. It is then empty, and unless flag 0x20 is set the CMS
    // signer's chain cannot be built, which ends in 48 or 51.
    std::unique_ptr<X509_STORE, StoreDeleter> store(X509_STORE_new());
    if (!store) return Failed(41);
    for (const X509Ptr& root : roots) {
        SetSm2DistinguishingId(root.get());
        X509_STORE_add_cert(store.get(), root.get());
    }
    BioPtr content(BIO_new_mem_buf(data, length));
    unsigned int cmsFlags = CMS_BINARY;
    // Leaves out only the signer's chain; the signature and the content digest are still checked.
    if (flags & 0x20) cmsFlags |= CMS_NO_SIGNER_CERT_VERIFY;
    // The result code below is derived from the last error in the queue, so errors of earlier
    // calls must be gone before CMS_verify runs.
    ERR_clear_error();
    if (content && CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr, cmsFlags) == 1)
        return 0;
    const int reason = ERR_GET_REASON(ERR_peek_last_error());
    // Stays 41 for every reason not told apart below.
    int code = 41;
    if (reason == CMS_R_CERTIFICATE_VERIFY_ERROR) {
        code = 48;
        X509StackPtr certificates(CMS_get1_certs(cms.get()));
        // Goes through all certificates the value carries, CA certificates included; one that has
        // expired turns the chain error 48 into 51.
        for (int i = 0; i < sk_X509_num(certificates.get()); ++i)
            if (Expired(sk_X509_value(certificates.get(), i))) code = 51;
    } else if (reason == CMS_R_CONTENT_VERIFY_ERROR) {
        code = 49;
    } else if (reason == CMS_R_VERIFICATION_FAILURE) {
        code = 39;
    }
    return Failed(code);
}

int SignWithPfx(const uint8_t* pfx, int pfxLength, const char* password, const uint8_t* data,
                int length, int mode, std::vector<uint8_t>& signature) {
    // Cleared before any check, so that a failed call does not leave an earlier signature with the
    // caller.
    signature.clear();
    if (!pfx || pfxLength <= 0 || !password || !data || length <= 0) return 21;
    PfxContents contents;
    std::string secret = Password(password);
    const bool opened = OpenPfx(pfx, pfxLength, secret.c_str(), contents);
    // The copy of the password is wiped before the result is examined, so the failing path does
    // not keep it either.
    WipeString(secret);
    if (!opened || !contents.key) return 21;
    const bool sm2 = IsSm2Key(contents.key.get());

    if (mode == 1) {
        if (SignatureAlgorithmText(contents.certificate.get()).empty()) return 21;
        if (sm2) {
            // Both modes use the same builder for SM2 keys and differ only in the failure code, 21
            // here and 38 below.
            signature = SignSm2SignedData(contents, data, length);
            return signature.empty() ? 21 : 0;
        }
        BioPtr content(BIO_new_mem_buf(data, length));
        // NOATTR makes the signature cover the data directly, the same form SignSm2SignedData
        // produces.
        Pkcs7Ptr p7(content ? PKCS7_sign(contents.certificate.get(), contents.key.get(),
                                         contents.authorities.get(), content.get(),
                                         PKCS7_DETACHED | PKCS7_NOATTR | PKCS7_BINARY)
                            : nullptr);
        signature = p7 ? ToDer(p7.get()) : std::vector<uint8_t>();
        return signature.empty() ? Failed(21) : 0;
    }

    // CMS. OpenSSL's CMS signing cannot use SM2 keys; the SignedData built
    // for them is a valid CMS SignedData (version 1, issuer and serial).
    if (sm2) {
        signature = SignSm2SignedData(contents, data, length);
        return signature.empty() ? 38 : 0;
    }
    BioPtr content(BIO_new_mem_buf(data, length));
    // Without CMS_NOATTR the signer gets signed attributes, so for keys other than SM2 this mode
    // signs the attributes and not the data directly.
    std::unique_ptr<CMS_ContentInfo, CmsDeleter> cms(
        content ? CMS_sign(contents.certificate.get(), contents.key.get(), contents.authorities.get(),
                           content.get(), CMS_DETACHED | CMS_BINARY)
                : nullptr);
    unsigned char* der = nullptr;
    const int size = cms ? i2d_CMS_ContentInfo(cms.get(), &der) : -1;
    if (size <= 0) return Failed(38);
    signature.assign(der, der + size);
    OPENSSL_free(der);
    return 0;
}

int VerifyPkcs7Signature(const uint8_t* data, int length, const uint8_t* pkcs7, int pkcs7Length,
                         int detached) {
    // Null data passes here because a value with its own content does not need it; the detached
    // case is checked once the value has been read.
    if (!pkcs7 || pkcs7Length <= 0 || (data && length < 0)) return 52;
    Pkcs7Ptr p7 = ReadSignedData(pkcs7, static_cast<size_t>(pkcs7Length));
    if (!p7) return 53;
    // With detached == 1 the caller's data is used even when the value carries content of its own.
    const bool isDetached = PKCS7_get_detached(p7.get()) == 1 || detached == 1;
    if (isDetached && (!data || length <= 0)) return 52;
    const uint8_t* content = data;
    // May come from a negative length when data is null. That value is not used: a detached value
    // needs a positive length, and the branch below overwrites it for the other case.
    size_t contentLength = static_cast<size_t>(length);
    if (!isDetached) {
        PKCS7* inner = p7->d.sign->contents;
        // Only content of type data is accepted. GM data content qualifies because ReadSignedData
        // has already mapped its type.
        ASN1_OCTET_STRING* own = inner && PKCS7_type_is_data(inner) ? inner->d.data : nullptr;
        if (!own) return 54;
        // Points into p7, which outlives the check below.
        content = ASN1_STRING_get0_data(own);
        contentLength = static_cast<size_t>(ASN1_STRING_length(own));
    }
    return VerifySignerInfos(p7.get(), content, contentLength, nullptr) ? 0 : 54;
}

int GetPkcs7SignerCert(const uint8_t* pkcs7, int length, std::vector<uint8_t>& certificate) {
    if (!pkcs7 || length <= 0) return -1;
    Pkcs7Ptr p7 = ReadSignedData(pkcs7, static_cast<size_t>(length));
    if (!p7) return -1;
    // Success without a certificate: the vector keeps what the caller had in it, so a result of 0
    // alone does not prove that one was given out.
    if (sk_PKCS7_SIGNER_INFO_num(PKCS7_get_signer_info(p7.get())) <= 0) return 0;
    STACK_OF(X509)* signers = PKCS7_get0_signers(p7.get(), nullptr, 0);
    if (!signers) return Failed(-1);
    std::vector<uint8_t> der = CertificateToDer(sk_X509_value(signers, 0));
    // Releases the stack before der is tested, so both outcomes are covered; the certificates stay
    // with p7.
    sk_X509_free(signers);
    if (der.empty()) return Failed(-1);
    certificate = std::move(der);
    return 0;
}

int GetCmsSignerCert(const uint8_t* cms, int length, std::vector<uint8_t>& certificate) {
    if (!cms || length <= 0 || !EnsureOpenSslProviders()) return -1;
    const unsigned char* cursor = cms;
    std::unique_ptr<CMS_ContentInfo, CmsDeleter> info(d2i_CMS_ContentInfo(nullptr, &cursor, length));
    if (!info) return Failed(-1);
    char type[80] = {};
    OBJ_obj2txt(type, sizeof type, CMS_get0_type(info.get()), 1);
    // The GM identifier is compared as it stands, since this function does not go through
    // ReadSignedData and its mapping.
    if (std::strcmp(type, kGmSignedData) == 0) return -1;
    X509StackPtr certificates(CMS_get1_certs(info.get()));
    if (!certificates) return Failed(-1);
    // An empty stack gives 0 with the vector untouched. Otherwise the first certificate carried is
    // taken, without matching it to a SignerInfo.
    if (sk_X509_num(certificates.get()) > 0) {
        std::vector<uint8_t> der = CertificateToDer(sk_X509_value(certificates.get(), 0));
        if (der.empty()) return Failed(-1);
        certificate = std::move(der);
    }
    return 0;
}

// Looks at the not-after time only; a certificate whose validity has not begun yet also gives 0.
int CheckCertNotExpired(const uint8_t* certificate, int length) {
    if (!certificate || length <= 0) return 2;
    X509Ptr x509 = ReadCertificateDer(certificate, static_cast<size_t>(length));
    if (!x509) return 21;
    return Expired(x509.get()) ? 23 : 0;
}

int GetPfxSignMethod(const uint8_t* pfx, int length, const char* password, int passwordLength,
                     std::string& method) {
    if (!pfx || length <= 0 || !password || passwordLength <= 0) return 2;
    PfxContents contents;
    // Takes the password up to its terminator or passwordLength, whichever comes first: "abcdef"
    // with 4 gives "abcd", "abc" with 6 gives "abc". The text must be NUL-terminated because
    // strlen runs over it.
    std::string secret(password, std::strlen(password) < static_cast<size_t>(passwordLength)
                                     ? std::strlen(password)
                                     : static_cast<size_t>(passwordLength));
    const bool opened = OpenPfx(pfx, length, secret.c_str(), contents);
    WipeString(secret);
    if (!opened) return 2;
    const std::string text = SignatureAlgorithmText(contents.certificate.get());
    if (text.empty()) return 2;
    // Assigned only on success, so method keeps its old value on every error.
    method = text;
    return 0;
}

int VerifyRsaSignature(const uint8_t* certificate, int certificateLength, const uint8_t* digest,
                       int digestLength, const char* digestName, int nameLength,
                       const uint8_t* signature, int signatureLength) {
    if (!certificate || certificateLength <= 0 || !digest || digestLength <= 0 || !digestName ||
        nameLength <= 0 || !signature || signatureLength <= 0 || !EnsureOpenSslProviders())
        return 20;
    X509Ptr x509 = ReadCertificateDer(certificate, static_cast<size_t>(certificateLength));
    EVP_PKEY* key = x509 ? X509_get0_pubkey(x509.get()) : nullptr;
    // A key restricted to PSS has the type "RSA-PSS" and is refused here with 20.
    if (!key || !EVP_PKEY_is_a(key, "RSA")) return Failed(20);
    const std::string name(digestName, static_cast<size_t>(nameLength));
    const EVP_MD* md = nullptr;
    // Names are compared exactly, letter case included; "SHA256" finds no digest and gives 19.
    if (name == "sha256") md = EVP_sha256();
    else if (name == "sha1") md = EVP_sha1();
    else if (name == "sha384") md = EVP_sha384();
    else if (name == "sha512") md = EVP_sha512();
    else if (name == "ripemd160") md = EVP_ripemd160();
    if (!md) return 19;
    std::unique_ptr<EVP_PKEY_CTX, PkeyContextDeleter> context(EVP_PKEY_CTX_new(key, nullptr));
    // The digest is passed as it is and not hashed again. Setting the signature digest ties it to
    // the algorithm named in the PKCS#1 padding, so for "sha256" a digest that is not 32 bytes
    // long does not verify.
    const bool ok = context && EVP_PKEY_verify_init(context.get()) == 1 &&
                    EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1 &&
                    EVP_PKEY_CTX_set_signature_md(context.get(), md) == 1 &&
                    EVP_PKEY_verify(context.get(), signature, static_cast<size_t>(signatureLength),
                                    digest, static_cast<size_t>(digestLength)) == 1;
    return ok ? 0 : Failed(19);
}

int ComputeDigest(const uint8_t* data, int length, const char* method, int methodLength,
                  uint8_t* digest, int* digestLength) {
    // The data and the method text must be there even when only the length is asked for.
    if (!data || length <= 0 || !method || methodLength <= 0 || !digestLength) return 2;
    if (!digest) {
        *digestLength = 32;
        return 0;
    }
    // digestLength is read as the room available and later set to the number of bytes written.
    if (*digestLength < 32) return 2;
    Sm3Digest out{};
    if (!Sm3(data, static_cast<size_t>(length), out)) return 2;
    std::memcpy(digest, out.data(), out.size());
    *digestLength = 32;
    return 0;
}

int GetSignTimeText(char* buffer, int* size) {
    if (!size) return 2;
    // Larger than the 20 bytes MakeSignTimeText needs, and zeroed so that strlen finds an end.
    char text[32] = {};
    MakeSignTimeText(text);
    const int length = static_cast<int>(std::strlen(text));
    if (!buffer) {
        *size = length;
        return 0;
    }
    // The room need not include a terminator: 19 bytes are enough for a 19-character text.
    if (*size < length) return 2;
    std::memcpy(buffer, text, static_cast<size_t>(length));
    *size = length;
    return 0;
}

// Adds to roots without clearing it. False means only that the text is no JSON; a missing member
// or a list of the wrong type gives true with nothing added.
bool ReadRootConfig(const char* json, std::vector<std::vector<uint8_t>>& roots) {
    std::unique_ptr<JsonNode> root = ParseJson(json);
    if (!root) return false;
    // Only the presence of the number matters; it is not compared with the length of the list.
    if (!GetJsonItem(root.get(), "ROOTCERTNUM")) return true;
    const JsonNode* list = GetJsonItem(root.get(), "ROOTCERT");
    if (!list || list->type != JsonNode::kArray) return true;
    for (const auto& entry : list->children) {
        if (entry->type != JsonNode::kString || entry->text.empty()) continue;
        int room = 0;
        // The first call gives the room to allocate, the second replaces room with the decoded
        // count. A text of 8 characters gets (8 + 2) / 3 * 4 = 12 bytes; when 6 are decoded, the
        // vector is cut to 6 afterwards.
        Base64DecodeFromString(entry->text, nullptr, room);
        std::vector<uint8_t> der(static_cast<size_t>(room));
        // An entry that does not decode or decodes to nothing is passed over, and the remaining
        // ones are still read.
        if (!Base64DecodeFromString(entry->text, der.data(), room) || room == 0) continue;
        der.resize(static_cast<size_t>(room));
        roots.push_back(std::move(der));
    }
    return true;
}

bool VerifyChainToAnchors(const uint8_t* certificate, int length,
                          const std::vector<std::vector<uint8_t>>& anchors) {
    if (anchors.empty() || !certificate || length <= 0 || !EnsureOpenSslProviders()) return false;
    X509Ptr x509 = ReadCertificateDer(certificate, static_cast<size_t>(length));
    if (!x509) return false;
    std::vector<X509Ptr> store;
    for (const auto& der : anchors)
        if (X509Ptr anchor = ReadCertificateDer(der.data(), der.size())) store.push_back(std::move(anchor));
    // With a chain of leaf, CA and root of which only the CA is given, this succeeds, while
    // VerifyChainToRoots fails because its chain must end in a self-signed certificate. Anchors
    // that did not read were skipped; if none is left, ChainsToRoots refuses.
    return ChainsToRoots(x509.get(), store, /*partialChain=*/true);
}

bool VerifyChainToRoots(const uint8_t* certificate, int length,
                        const std::vector<std::vector<uint8_t>>& roots) {
    if (roots.empty() || !certificate || length <= 0 || !EnsureOpenSslProviders()) return false;
    X509Ptr x509 = ReadCertificateDer(certificate, static_cast<size_t>(length));
    if (!x509) return false;
    std::vector<X509Ptr> store;
    for (const auto& der : roots)
        if (X509Ptr root = ReadCertificateDer(der.data(), der.size())) store.push_back(std::move(root));
    return ChainsToRoots(x509.get(), store);
}

}  // namespace XK
