/*
 * Signs fixed data with keys taken from PKCS#12 files and checks the result through the PKCS#7,
 * CMS and RSA verifiers, along with the helpers that read certificates, root lists, digests and
 * time texts. The usual path runs from Sign to a DER signature and from there to VerifyOver or a
 * certificate reader; one CMS value is built directly with OpenSSL. Return codes are compared
 * exactly, so a renumbered code or a reordered check shows up here. The tests share nothing that
 * changes: kData is constant, and a test that needs damaged data flips a bit in its own copy.
 */
#include "ofd/seal/Oes.h"

#include <gtest/gtest.h>

#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <string>
#include <vector>

#include "ofd/seal/OesSm2.h"
#include "tests/support/PfxFixture.h"
#include "tests/support/SealFixtureBuilder.h"

namespace XK {
namespace {

using test::Bytes;

// Sixteen bytes. The tests flip single bits at indexes 0, 2 and 3 and in the last byte, so the
// data must keep at least four bytes.
const Bytes kData = {'<', 'o', 'f', 'd', ':', 'S', 'i', 'g', 'n', 'a', 't', 'u', 'r', 'e', '/', '>'};

Bytes Pfx(const std::string& name) { return test::ReadFixtureFile(name); }

// Returns the code of SignWithPfx unchanged and leaves the DER signature in out. The tables below
// use mode 1 for PKCS#7 and mode 2 for CMS; mode 0 with an SM2 key is listed as CMS too.
int Sign(const Bytes& pfx, const char* password, int mode, std::vector<uint8_t>& out) {
    return SignWithPfx(pfx.data(), static_cast<int>(pfx.size()), password, kData.data(),
                       static_cast<int>(kData.size()), mode, out);
}

// The signature does not carry the data, so both are handed over. A null roots means that no root
// configuration is given.
int VerifyOver(const Bytes& data, const std::vector<uint8_t>& signature, const char* roots = nullptr,
               int flags = 0) {
    return VerifyPkcs7WithRoots(data.data(), static_cast<int>(data.size()), signature.data(),
                                static_cast<int>(signature.size()), roots, flags);
}

// A PKCS#12 file of an SM2 key made at test time.
Bytes PfxOf(const test::SealKey& key) {
    // The zeros leave the ciphers and iteration counts to the defaults of OpenSSL. No further
    // certificates are added, so the issuer of the key is not in the file and has to reach the
    // verifier through a root configuration.
    PKCS12* pfx = PKCS12_create("pw", "test", key.key.get(), key.certificate.get(), nullptr, 0, 0, 0, 0, 0);
    unsigned char* der = nullptr;
    // With der null, i2d allocates the buffer itself, hence the OPENSSL_free below. If the PKCS#12
    // could not be made, size is -1 and the caller gets empty bytes, which fail later at the
    // signing step.
    const int size = pfx ? i2d_PKCS12(pfx, &der) : -1;
    Bytes out;
    if (size > 0) out.assign(der, der + size);
    OPENSSL_free(der);
    PKCS12_free(pfx);
    return out;
}

// The SignedData with its one encrypted digest replaced by an SM2 signature
// made over the digest given, as a signer would without the door.
std::vector<uint8_t> WithRawSignature(const std::vector<uint8_t>& signedData, EVP_PKEY* key,
                                      const Bytes& digest) {
    // d2i moves the pointer it is given past the parsed bytes, so it gets a copy of the pointer.
    const unsigned char* cursor = signedData.data();
    PKCS7* p7 = d2i_PKCS7(nullptr, &cursor, static_cast<long>(signedData.size()));
    // The signer info still belongs to p7 and goes away with PKCS7_free; it must not be freed on
    // its own.
    PKCS7_SIGNER_INFO* info = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(p7), 0);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
    // 128 is the room offered. EVP_PKEY_sign replaces it with the length written, which is what
    // ASN1_STRING_set stores below.
    size_t size = 128;
    Bytes raw(size);
    EVP_PKEY_sign_init(context);
    // EVP_PKEY_sign takes the digest as it is and adds no Z value, so the caller decides exactly
    // what the signature covers.
    EVP_PKEY_sign(context, raw.data(), &size, digest.data(), digest.size());
    EVP_PKEY_CTX_free(context);
    // The bytes are copied into the structure in place of the old signature. The certificate and
    // algorithm fields stay as they were, so a different verify result can come only from the new
    // signature.
    ASN1_STRING_set(info->enc_digest, raw.data(), static_cast<int>(size));
    unsigned char* der = nullptr;
    const int length = i2d_PKCS7(p7, &der);
    std::vector<uint8_t> out(der, der + length);
    OPENSSL_free(der);
    PKCS7_free(p7);
    return out;
}

Bytes Sm3Of(const Bytes& data) {
    Sm3Digest digest{};
    Sm3(data.data(), data.size(), digest);
    return Bytes(digest.begin(), digest.end());
}

TEST(OesPkcs7, Sm2SignersCoverZAndData) {
    const test::SealKey& user = test::UserKey();
    ASSERT_TRUE(user);
    std::vector<uint8_t> signature;
    ASSERT_EQ(Sign(Pfx("USER.p12"), "777777", 1, signature), 0);
    EXPECT_EQ(VerifyOver(kData, signature), 0);

    // Z is the SM2 digest over the user identity, the curve and the public key. The signed digest
    // is SM3 over Z followed by the data, here 32 + 16 = 48 bytes.
    Sm3Digest z{};
    ASSERT_TRUE(Sm2UserDigest(X509_get0_pubkey(user.certificate.get()), z));
    Bytes zData(z.begin(), z.end());
    zData.insert(zData.end(), kData.begin(), kData.end());
    // These two lines fix the formula: a hand-made signature over SM3(Z and data) passes, while
    // one by the same key over SM3(data) alone gives 39, the same code as changed data.
    EXPECT_EQ(VerifyOver(kData, WithRawSignature(signature, user.key.get(), Sm3Of(zData))), 0);
    EXPECT_EQ(VerifyOver(kData, WithRawSignature(signature, user.key.get(), Sm3Of(kData))), 39);
    Bytes other = kData;
    other[0] ^= 1;
    EXPECT_EQ(VerifyOver(other, signature), 39);
}

TEST(OesPkcs7, SignWithPfxRoundTripsByTable) {
    const test::TestIdentity& rsa = test::Identity(test::KeyKind::kRsa);
    const Bytes rsaPfx(rsa.pfx.begin(), rsa.pfx.end());
    struct Case {
        const char* name;
        Bytes pfx;
        const char* password;
        int mode;
    };
    // The rows pair container formats with key types, so that both verifiers in the loop meet
    // PKCS#7 and CMS values with RSA and SM2 keys.
    const Case cases[] = {
        {"PKCS#7, USER.p12 (RC2-40)", Pfx("USER.p12"), "777777", 1},
        {"PKCS#7, RSA", rsaPfx, test::kPfxPassword, 1},
        {"CMS, RSA", rsaPfx, test::kPfxPassword, 2},
        {"CMS, SM2", Pfx("SealBuilder.p12"), "777777", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> signature;
        ASSERT_EQ(Sign(c.pfx, c.password, c.mode, signature), 0);
        EXPECT_EQ(VerifyOver(kData, signature), 0);
        EXPECT_EQ(VerifyPkcs7Signature(kData.data(), static_cast<int>(kData.size()), signature.data(),
                                       static_cast<int>(signature.size()), 0),
                  0);
        // The last byte goes from 0x3E to 0x3F. The length stays the same, so the refusal must
        // come from the content.
        Bytes other = kData;
        other.back() ^= 1;
        EXPECT_EQ(VerifyOver(other, signature), 39);
        std::vector<uint8_t> certificate;
        EXPECT_EQ(GetPkcs7SignerCert(signature.data(), static_cast<int>(signature.size()), certificate), 0);
        EXPECT_FALSE(certificate.empty());
    }
    // A wrong password, bytes that are no PKCS#12 and a null file share the code 21, so a caller
    // cannot tell them apart by it.
    std::vector<uint8_t> signature;
    EXPECT_EQ(Sign(Pfx("USER.p12"), "wrong", 1, signature), 21);
    EXPECT_EQ(Sign(Bytes{1, 2, 3}, "777777", 2, signature), 21);
    EXPECT_EQ(SignWithPfx(nullptr, 0, "777777", kData.data(), 3, 1, signature), 21);
    // Read as DER, 0x30 0x30 opens a SEQUENCE of 48 bytes, which fits into the 64. The outer
    // header is therefore plausible and the refusal comes from what is inside.
    const std::vector<uint8_t> garbage(64, 0x30);
    EXPECT_EQ(VerifyOver(kData, garbage), 40);
    // The same garbage gives 41 instead of 40 once the data is null, so the arguments are checked
    // before the signature is parsed.
    EXPECT_EQ(VerifyPkcs7WithRoots(nullptr, 0, garbage.data(), 64, nullptr, 0), 41);
}

TEST(OesPkcs7, ConfiguredRootsMustIssueTheSigner) {
    const test::SealKey root = test::MakeSm2Key("Kelvane PKCS#7 root", nullptr, 21);
    const test::SealKey signer = test::MakeSm2Key("Kelvane PKCS#7 signer", &root, 22);
    const test::SealKey other = test::MakeSm2Key("Unrelated root", nullptr, 23);
    std::vector<uint8_t> signature;
    ASSERT_EQ(Sign(PfxOf(signer), "pw", 1, signature), 0);
    // The certificate sits second, behind an empty string, while the count says 1. The reader has
    // to pass over the empty entry to find it. The count key is in lower case here and in upper
    // case in the CMS test; both spellings must work.
    auto config = [](const test::SealKey& key, bool withNumber) {
        std::string text;
        Base64EncodeToString(static_cast<int>(key.der.size()), key.der.data(), text);
        return std::string("{") + (withNumber ? "\"rootcertnum\": 1, " : "") + "\"ROOTCERT\": [\"\", \"" + text + "\"]}";
    };
    // The issuing root passes and an unrelated one gives 48. Without the count no root is read, so
    // the issuer is not checked and even the unrelated root gives 0. Text that is not JSON is an
    // error, 41, and not the same as having no roots.
    EXPECT_EQ(VerifyOver(kData, signature, config(root, true).c_str()), 0);
    EXPECT_EQ(VerifyOver(kData, signature, config(other, true).c_str()), 48);
    EXPECT_EQ(VerifyOver(kData, signature, config(other, false).c_str()), 0);
    EXPECT_EQ(VerifyOver(kData, signature, "not json"), 41);

    std::vector<std::vector<uint8_t>> roots;
    // A missing count is a successful read with an empty list, not a failure.
    EXPECT_TRUE(ReadRootConfig(config(root, false).c_str(), roots));
    EXPECT_TRUE(roots.empty());
    EXPECT_TRUE(ReadRootConfig(config(root, true).c_str(), roots));
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(Bytes(roots[0].begin(), roots[0].end()), root.der);
    // The failed read must leave roots as it was: the next line still needs the root read before
    // it.
    EXPECT_FALSE(ReadRootConfig("[", roots));
    EXPECT_TRUE(VerifyChainToRoots(signer.der.data(), static_cast<int>(signer.der.size()), roots));
    EXPECT_FALSE(VerifyChainToRoots(signer.der.data(), static_cast<int>(signer.der.size()), {other.der}));
    // With an empty list the chain check itself says no. Accepting a signature when no roots are
    // configured is thus decided outside this function.
    EXPECT_FALSE(VerifyChainToRoots(signer.der.data(), static_cast<int>(signer.der.size()), {}));
}

// A CMS SignedData whose signer is named by its key identifier, which
// PKCS#7 cannot read: the CMS check and its failure codes.
TEST(OesPkcs7, CmsSignaturesByTable) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{2048});
    X509* certificate = X509_new();
    ASSERT_TRUE(key && certificate);
    // The version field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 31);
    // Valid from one hour ago to 24 hours ahead, so the certificate is current whenever the test
    // runs.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("CMS signer"), -1,
                               -1, 0);
    // Issuer and subject are equal and the certificate signs itself, so it can serve as its own
    // root further down.
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The "hash" form of the key identifier is computed from the subject's public key, so
    // X509_set_pubkey has to come before this.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* ski = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_key_identifier, "hash");
    X509_add_ext(certificate, ski, -1);
    // X509_add_ext stores a copy, so the original is still ours to free.
    X509_EXTENSION_free(ski);
    // Signing comes last because the signature covers the fields and the extension set above.
    ASSERT_GT(X509_sign(certificate, key, EVP_sha256()), 0);
    BIO* content = BIO_new_mem_buf(kData.data(), static_cast<int>(kData.size()));
    // CMS_DETACHED keeps the content out of the result, CMS_BINARY stops line-end conversion, and
    // CMS_USE_KEYID names the signer by the identifier just added. Without CMS_STREAM the content
    // is read during the call, so the BIO can be freed at once.
    CMS_ContentInfo* cms =
        CMS_sign(certificate, key, nullptr, content, CMS_DETACHED | CMS_BINARY | CMS_USE_KEYID);
    BIO_free(content);
    ASSERT_NE(cms, nullptr);
    unsigned char* der = nullptr;
    const int size = i2d_CMS_ContentInfo(cms, &der);
    const std::vector<uint8_t> signature(der, der + size);
    OPENSSL_free(der);
    CMS_ContentInfo_free(cms);
    const Bytes certificateDer = test::CertificateDer(certificate);
    X509_free(certificate);
    EVP_PKEY_free(key);

    std::string text;
    Base64EncodeToString(static_cast<int>(certificateDer.size()), certificateDer.data(), text);
    const std::string roots = "{\"ROOTCERTNUM\": 1, \"ROOTCERT\": [\"" + text + "\"]}";
    Bytes other = kData;
    other[2] ^= 1;
    std::vector<uint8_t> unused;
    // Makes sure that the PKCS#7 reader really fails on this value; otherwise the codes below
    // would not be those of the CMS check.
    ASSERT_EQ(GetPkcs7SignerCert(signature.data(), static_cast<int>(signature.size()), unused), -1);
    EXPECT_EQ(VerifyOver(kData, signature), 48);  // no root to chain to
    // Flag 0x20 alone turns the 48 of the line above into 0: the signature is still checked, but
    // no root is needed.
    EXPECT_EQ(VerifyOver(kData, signature, nullptr, 0x20), 0);
    EXPECT_EQ(VerifyOver(kData, signature, roots.c_str()), 0);
    // Changed data gives 49 on the CMS path, where the PKCS#7 path gives 39.
    EXPECT_EQ(VerifyOver(other, signature, roots.c_str()), 49);
    std::vector<uint8_t> first;
    EXPECT_EQ(GetCmsSignerCert(signature.data(), static_cast<int>(signature.size()), first), 0);
    EXPECT_EQ(Bytes(first.begin(), first.end()), certificateDer);
}

TEST(OesPkcs7, CertificateServices) {
    const test::SealKey& user = test::UserKey();
    const test::SealKey& root = test::OfdrwRootKey();
    ASSERT_TRUE(user);
    ASSERT_TRUE(root);
    // USER ended on 2022-04-21, ROOT runs to 2030.
    EXPECT_EQ(CheckCertNotExpired(user.der.data(), static_cast<int>(user.der.size())), 23);
    EXPECT_EQ(CheckCertNotExpired(root.der.data(), static_cast<int>(root.der.size())), 0);
    const Bytes garbage(20, 0x30);
    // Bytes that do not parse give 21 and a missing certificate gives 2, so the two stay apart
    // from the 23 of an expired one.
    EXPECT_EQ(CheckCertNotExpired(garbage.data(), 20), 21);
    EXPECT_EQ(CheckCertNotExpired(nullptr, 0), 2);

    const Bytes pfx = Pfx("USER.p12");
    std::string method;
    // The 6 is the length of the password. A wrong password and a length of 0 both give 2,
    // although in the second case the text itself is right.
    EXPECT_EQ(GetPfxSignMethod(pfx.data(), static_cast<int>(pfx.size()), "777777", 6, method), 0);
    EXPECT_EQ(method, "1.2.156.10197.1.501");
    EXPECT_EQ(GetPfxSignMethod(pfx.data(), static_cast<int>(pfx.size()), "777778", 6, method), 2);
    EXPECT_EQ(GetPfxSignMethod(pfx.data(), static_cast<int>(pfx.size()), "777777", 0, method), 2);

    // The CMS signer's certificate; a GM/T 0010 SignedData has none.
    const test::TestIdentity& rsa = test::Identity(test::KeyKind::kRsa);
    std::vector<uint8_t> cms;
    ASSERT_EQ(Sign(Bytes(rsa.pfx.begin(), rsa.pfx.end()), test::kPfxPassword, 2, cms), 0);
    std::vector<uint8_t> certificate;
    EXPECT_EQ(GetCmsSignerCert(cms.data(), static_cast<int>(cms.size()), certificate), 0);
    EXPECT_EQ(std::string(certificate.begin(), certificate.end()), rsa.der);
    EXPECT_EQ(GetCmsSignerCert(garbage.data(), 20, certificate), -1);
}

TEST(OesPkcs7, VerifyPkcs7SignatureByTable) {
    std::vector<uint8_t> signature;
    ASSERT_EQ(Sign(Pfx("USER.p12"), "777777", 1, signature), 0);
    const int n = static_cast<int>(signature.size());
    const int length = static_cast<int>(kData.size());
    Bytes other = kData;
    other[3] ^= 1;
    // This entry point has its own codes: 54 for changed data, 52 when the data or the signature
    // is missing, and 53 when the signature does not parse. VerifyOver reports changed data as 39.
    EXPECT_EQ(VerifyPkcs7Signature(kData.data(), length, signature.data(), n, 1), 0);
    EXPECT_EQ(VerifyPkcs7Signature(other.data(), length, signature.data(), n, 1), 54);
    EXPECT_EQ(VerifyPkcs7Signature(nullptr, 0, signature.data(), n, 0), 52);
    EXPECT_EQ(VerifyPkcs7Signature(kData.data(), length, nullptr, 0, 1), 52);
    const Bytes garbage(20, 0x30);
    EXPECT_EQ(VerifyPkcs7Signature(kData.data(), length, garbage.data(), 20, 1), 53);
}

TEST(OesPkcs7, VerifyRsaSignatureByTable) {
    const test::TestIdentity& rsa = test::Identity(test::KeyKind::kRsa);
    const Bytes certificate(rsa.der.begin(), rsa.der.end());
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(rsa.pfx.data());
    PKCS12* pfx = d2i_PKCS12(nullptr, &cursor, static_cast<long>(rsa.pfx.size()));
    EVP_PKEY* key = nullptr;
    X509* x509 = nullptr;
    ASSERT_EQ(PKCS12_parse(pfx, test::kPfxPassword, &key, &x509, nullptr), 1);
    PKCS12_free(pfx);
    // PKCS12_parse hands both key and certificate to the caller. The certificate is not needed, as
    // the test passes rsa.der instead.
    X509_free(x509);
    Bytes digest(32);
    unsigned int digestLength = 0;
    EVP_Digest(kData.data(), kData.size(), digest.data(), &digestLength, EVP_sha256(), nullptr);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
    // 512 bytes have room for the signature of an RSA key of up to 4096 bits. The call sets size
    // to the real length and the buffer is cut to it, since an RSA signature must be as long as
    // the modulus.
    size_t size = 512;
    Bytes signature(size);
    ASSERT_EQ(EVP_PKEY_sign_init(context), 1);
    EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING);
    // Naming the digest makes OpenSSL wrap the 32 bytes in a DigestInfo for SHA-256 before
    // padding. That is why checking the same signature as "sha1" fails below.
    EVP_PKEY_CTX_set_signature_md(context, EVP_sha256());
    ASSERT_EQ(EVP_PKEY_sign(context, signature.data(), &size, digest.data(), digest.size()), 1);
    signature.resize(size);
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(key);

    auto verify = [&](const Bytes& cert, const char* name, const Bytes& value) {
        return VerifyRsaSignature(cert.data(), static_cast<int>(cert.size()), digest.data(), 32, name,
                                  static_cast<int>(std::strlen(name)), value.data(),
                                  static_cast<int>(value.size()));
    };
    Bytes flipped = signature;
    flipped[10] ^= 1;
    EXPECT_EQ(verify(certificate, "sha256", signature), 0);
    EXPECT_EQ(verify(certificate, "sha256", flipped), 19);
    EXPECT_EQ(verify(certificate, "sha1", signature), 19);
    // Digest names are case-sensitive: the upper-case form fails with 19, like a bad signature. An
    // SM2 certificate in the next line gives 20 instead.
    EXPECT_EQ(verify(certificate, "SHA256", signature), 19);
    EXPECT_EQ(verify(test::UserKey().der, "sha256", signature), 20);
}

TEST(OesPkcs7, DigestAndSignTimeTexts) {
    const char* method = "1.2.156.10197.1.401";
    const int methodLength = static_cast<int>(std::strlen(method));
    const uint8_t abc[] = {'a', 'b', 'c'};
    int length = 0;
    // With a null buffer the call reports only the length needed, 32. With a buffer, length says
    // how much room there is, and 31 is refused.
    EXPECT_EQ(ComputeDigest(abc, 3, method, methodLength, nullptr, &length), 0);
    EXPECT_EQ(length, 32);
    uint8_t digest[32] = {};
    length = 31;
    EXPECT_EQ(ComputeDigest(abc, 3, method, methodLength, digest, &length), 2);
    length = 32;
    // Empty input is refused with 2 even though the buffer is large enough.
    EXPECT_EQ(ComputeDigest(abc, 0, method, methodLength, digest, &length), 2);
    EXPECT_EQ(ComputeDigest(abc, 3, method, methodLength, digest, &length), 0);
    // First and last byte of the well-known SM3 digest of "abc", which shows that the whole 32
    // bytes were written.
    EXPECT_EQ(digest[0], 0x66);
    EXPECT_EQ(digest[31], 0xE0);

    int size = 0;
    // The same two-step protocol as the digest. The 19 leaves out the terminating zero, as the
    // strlen check shows, so a caller needs 20 bytes for the text.
    EXPECT_EQ(GetSignTimeText(nullptr, &size), 0);
    EXPECT_EQ(size, 19);
    char text[32] = {};
    size = 10;
    EXPECT_EQ(GetSignTimeText(text, &size), 2);
    size = 32;
    EXPECT_EQ(GetSignTimeText(text, &size), 0);
    EXPECT_EQ(size, 19);
    EXPECT_EQ(std::strlen(text), 19u);
    EXPECT_EQ(GetSignTimeText(text, nullptr), 2);
}

}  // namespace
}  // namespace XK
