// Electronic seals (SESeal / SES_Seal) and seal signatures (SES_Signature)
// of GM/T 0031-2014 (edition 1) and GB/T 38540-2020 (edition 4), built in
// tests over DerBuilder.h. Header-only.
//
//     test::SealSpec spec;                  // edition 4, PNG picture
//     test::Bytes value = test::BuildSignedValue(spec, test::SealBuilderKey(),
//                                                test::UserKey(), sm3OfTheDocument);
//
// Keys come from the ofdrw keystores in tests/fixtures/seal/ (LoadKeystore)
// or are made at test time (MakeCaKey, MakeIssuedKey); SignSm2 signs with
// SM3 and the default ID in the three forms seals carry; BuildSignedValue
// puts a whole signed seal signature together.
#pragma once

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/OpenSslSupport.h"

#include "tests/ofd/seal/DerBuilder.h"

namespace XK::test {

// 1.2.156.10197.1.501, SM2 with SM3.
inline const Bytes kSm2WithSm3Oid = {0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x01, 0x83, 0x75};
// 1.2.156.10197.1.401, SM3: a wrong algorithm for a seal signature.
inline const Bytes kSm3Oid = {0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x01, 0x83, 0x11};

inline Bytes Utf8(const std::string& text) { return Tlv(0x0C, Bytes(text.begin(), text.end())); }
inline Bytes Oid(const Bytes& content) { return Tlv(0x06, content); }
inline Bytes BitString(const Bytes& bits) {
    Bytes content{0x00};
    content.insert(content.end(), bits.begin(), bits.end());
    return Tlv(0x03, content);
}
inline Bytes TimeText(uint8_t tag, const std::string& text) {
    return Tlv(tag, Bytes(text.begin(), text.end()));
}

inline const Bytes kPngPicture = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
inline const Bytes kOfdPicture = {'P', 'K', 0x03, 0x04, 0x14, 0, 0, 0};
inline const Bytes kPdfPicture = {'%', 'P', 'D', 'F', '-', '1', '.', '7'};

enum class Extension { kNone, kEmpty, kData };

struct SealSpec {
    int edition = 4;
    std::string pictureType = "png";
    Bytes picture = kPngPicture;
    Extension sealExtension = Extension::kNone;
    Extension signatureExtension = Extension::kNone;
    int certListType = 1;
    // Listed certificates (each an OCTET STRING in the list). An empty list
    // lists the signer's certificate when listSigner is set, as genuine
    // seals name their signers.
    std::vector<Bytes> certList;
    bool listSigner = true;
    // When not empty: the list's content as it stands (a digest list, say).
    Bytes rawCertList;
    // Seal validity; GeneralizedTime text for edition 4, UTCTime for 1.
    std::string validStart;
    std::string validEnd;
    // Signing time; GeneralizedTime for edition 4, the UTCTime text inside a
    // BIT STRING for edition 1.
    std::string signTime;
    std::string property = "/Doc_0/Signs/Sign_0/Signature.xml";
    Bytes sealAlgorithm = kSm2WithSm3Oid;
    Bytes signatureAlgorithm = kSm2WithSm3Oid;
    int version = 4;  // of a signature
};

inline std::string DefaultStart(const SealSpec& s) {
    return s.edition == 4 ? "20200101000000Z" : "200101000000Z";
}
inline std::string DefaultEnd(const SealSpec& s) {
    return s.edition == 4 ? "20991231000000Z" : "491231000000Z";
}

inline Bytes ExtensionData(Extension kind) {
    if (kind == Extension::kNone) return {};
    if (kind == Extension::kEmpty) return Seq({});
    return Seq({Seq({Oid({0x2A, 0x03}), Octets({'e', 'x', 't'})})});
}

// The seal information element (header included).
inline Bytes BuildSealInfo(const SealSpec& s) {
    const uint8_t timeTag = s.edition == 4 ? 0x18 : 0x17;
    const Bytes header = Seq({Ia5("ES"), Int({static_cast<uint8_t>(s.edition)}), Ia5("Kelvane")});
    Bytes list;
    for (const Bytes& certificate : s.certList) list = Concat({list, Octets(certificate)});
    if (!s.rawCertList.empty()) list = s.rawCertList;
    const std::string start = s.validStart.empty() ? DefaultStart(s) : s.validStart;
    const std::string end = s.validEnd.empty() ? DefaultEnd(s) : s.validEnd;
    const Bytes certListType =
        s.edition == 4 ? Int({static_cast<uint8_t>(s.certListType)}) : Bytes{};
    const Bytes property =
        Seq({Int({1}), Utf8("Kelvane test seal"), certListType, Tlv(0x30, list),
             TimeText(timeTag, start), TimeText(timeTag, start), TimeText(timeTag, end)});
    const Bytes picture = Seq({Ia5(s.pictureType), Octets(s.picture), Int({40}), Int({40})});
    return Seq({header, Ia5("32010000001"), property, picture, ExtensionData(s.sealExtension)});
}

// The data the seal maker signs: edition 4 the seal information itself;
// edition 1 a SEQUENCE of it, the maker certificate and the algorithm.
inline Bytes SealToBeSigned(const SealSpec& s, const Bytes& info, const Bytes& makerCert) {
    if (s.edition == 4) return info;
    return Seq({info, Octets(makerCert), Oid(kSm2WithSm3Oid)});
}

inline Bytes AssembleSeal(const SealSpec& s, const Bytes& info, const Bytes& makerCert,
                          const Bytes& sealSignature) {
    if (s.edition == 4)
        return Seq({info, Octets(makerCert), Oid(s.sealAlgorithm), BitString(sealSignature)});
    return Seq({info, Seq({Octets(makerCert), Oid(s.sealAlgorithm), BitString(sealSignature)})});
}

// The to-be-signed part (header included) over the seal and the data hash.
inline Bytes BuildToBeSigned(const SealSpec& s, const Bytes& seal, const Bytes& dataHash,
                             const Bytes& signerCert) {
    if (s.edition == 4) {
        const std::string time = s.signTime.empty() ? "20240101000000Z" : s.signTime;
        return Seq({Int({static_cast<uint8_t>(s.version)}), seal, TimeText(0x18, time),
                    BitString(dataHash), Ia5(s.property), ExtensionData(s.signatureExtension)});
    }
    const std::string time = s.signTime.empty() ? "240101000000Z" : s.signTime;
    return Seq({Int({static_cast<uint8_t>(s.version)}), seal,
                BitString(Bytes(time.begin(), time.end())), BitString(dataHash), Ia5(s.property),
                Octets(signerCert), Oid(s.signatureAlgorithm)});
}

inline Bytes AssembleSignature(const SealSpec& s, const Bytes& toBeSigned, const Bytes& signerCert,
                               const Bytes& signature) {
    if (s.edition == 4)
        return Seq({toBeSigned, Octets(signerCert), Oid(s.signatureAlgorithm),
                    BitString(signature)});
    return Seq({toBeSigned, BitString(signature)});
}

// ---------------------------------------------------------------------------
// Keys and signing

// A private key with its certificate (DER in der); empty when loading failed.
struct SealKey {
    std::shared_ptr<EVP_PKEY> key;
    std::shared_ptr<X509> certificate;
    Bytes der;
    explicit operator bool() const { return key && certificate; }
};

inline Bytes ReadFixtureFile(const std::string& name) {
    std::ifstream in(std::string(KR_SOURCE_DIR) + "/tests/fixtures/seal/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Bytes CertificateDer(X509* certificate) {
    unsigned char* der = nullptr;
    const int size = i2d_X509(certificate, &der);
    Bytes out;
    if (size > 0) out.assign(der, der + size);
    OPENSSL_free(der);
    return out;
}

inline SealKey AdoptKey(EVP_PKEY* key, X509* certificate) {
    SealKey out;
    out.key.reset(key, EVP_PKEY_free);
    out.certificate.reset(certificate, X509_free);
    if (certificate) out.der = CertificateDer(certificate);
    return out;
}

// USER.p12 and SealBuilder.p12 open with "777777", ROOT.p12 with "123456".
inline SealKey LoadKeystore(const std::string& name, const char* password) {
    EnsureOpenSslProviders();
    const Bytes bytes = ReadFixtureFile(name);
    const unsigned char* cursor = bytes.data();
    PKCS12* pfx = d2i_PKCS12(nullptr, &cursor, static_cast<long>(bytes.size()));
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    if (pfx) PKCS12_parse(pfx, password, &key, &certificate, nullptr);
    PKCS12_free(pfx);
    return AdoptKey(key, certificate);
}
inline const SealKey& UserKey() {
    static const SealKey key = LoadKeystore("USER.p12", "777777");
    return key;
}
inline const SealKey& SealBuilderKey() {
    static const SealKey key = LoadKeystore("SealBuilder.p12", "777777");
    return key;
}
inline const SealKey& OfdrwRootKey() {
    static const SealKey key = LoadKeystore("ROOT.p12", "123456");
    return key;
}

// An SM2 certificate for a new key: self-signed when issuer is null (a CA
// with Certificate Sign), else issued by it (an end entity). Valid from
// notBefore to notAfter seconds from now.
inline SealKey MakeSm2Key(const std::string& commonName, const SealKey* issuer, long serial,
                          long notBefore = -3600, long notAfter = 3600L * 24 * 365) {
    EnsureOpenSslProviders();
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2");
    X509* certificate = X509_new();
    bool ok = key && certificate && X509_set_version(certificate, 2) == 1 &&
              ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial) == 1 &&
              X509_gmtime_adj(X509_getm_notBefore(certificate), notBefore) &&
              X509_gmtime_adj(X509_getm_notAfter(certificate), notAfter) &&
              X509_set_pubkey(certificate, key) == 1;
    X509_NAME* name = ok ? X509_get_subject_name(certificate) : nullptr;
    ok = ok && X509_NAME_add_entry_by_txt(
                   name, "CN", MBSTRING_UTF8,
                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1;
    ok = ok && X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(
                                                              issuer->certificate.get())
                                                        : name) == 1;
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer ? issuer->certificate.get() : certificate, certificate,
                   nullptr, nullptr, 0);
    const char* usage = issuer ? "critical,digitalSignature,nonRepudiation"
                               : "critical,keyCertSign,cRLSign,digitalSignature";
    const char* constraints = issuer ? "critical,CA:FALSE" : "critical,CA:TRUE";
    for (auto [nid, value] : {std::pair{NID_key_usage, usage},
                              std::pair{NID_basic_constraints, constraints}}) {
        X509_EXTENSION* extension = ok ? X509V3_EXT_conf_nid(nullptr, &context, nid, value) : nullptr;
        ok = extension && X509_add_ext(certificate, extension, -1) == 1;
        X509_EXTENSION_free(extension);
    }
    EVP_PKEY* signingKey = issuer ? issuer->key.get() : key;
    // The certificate's own signature carries the default SM2 ID, as GM
    // certificate authorities sign.
    EVP_MD_CTX* md = ok ? EVP_MD_CTX_new() : nullptr;
    EVP_PKEY_CTX* pctx = nullptr;
    ok = md && EVP_DigestSignInit_ex(md, &pctx, "SM3", nullptr, nullptr, signingKey, nullptr) == 1 &&
         EVP_PKEY_CTX_set1_id(pctx, "1234567812345678", 16) == 1 &&
         X509_sign_ctx(certificate, md) > 0;
    EVP_MD_CTX_free(md);
    if (!ok) {
        EVP_PKEY_free(key);
        X509_free(certificate);
        return SealKey();
    }
    return AdoptKey(key, certificate);
}

enum class SigForm { kDer, kRaw, kZeroLed };

// r and s of a DER SM2 signature, 32 bytes each.
inline bool SplitSignature(const Bytes& der, Bytes& r, Bytes& s) {
    const unsigned char* cursor = der.data();
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(der.size()));
    if (!sig) return false;
    r.assign(32, 0);
    s.assign(32, 0);
    BN_bn2binpad(ECDSA_SIG_get0_r(sig), r.data(), 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig), s.data(), 32);
    ECDSA_SIG_free(sig);
    return true;
}

// An SM2 signature over the data (SM3, ID "1234567812345678", or the ID
// given) in the form asked: DER, raw r || s, or 00 r 00 s. With sTopBit the
// signature is made again until s has its top bit set; the zero-led form is
// made again until neither half starts with a zero byte.
inline Bytes SignSm2(EVP_PKEY* key, const Bytes& data, SigForm form = SigForm::kDer,
                     bool sTopBit = false, const std::string& id = "1234567812345678") {
    for (int attempt = 0; attempt < 64; ++attempt) {
        EVP_MD_CTX* md = EVP_MD_CTX_new();
        EVP_PKEY_CTX* pctx = nullptr;
        size_t size = 0;
        Bytes der;
        bool ok = md && EVP_DigestSignInit_ex(md, &pctx, "SM3", nullptr, nullptr, key, nullptr) == 1 &&
                  EVP_PKEY_CTX_set1_id(pctx, id.data(), static_cast<int>(id.size())) == 1 &&
                  EVP_DigestSign(md, nullptr, &size, data.data(), data.size()) == 1;
        if (ok) {
            der.resize(size);
            ok = EVP_DigestSign(md, der.data(), &size, data.data(), data.size()) == 1;
            der.resize(size);
        }
        EVP_MD_CTX_free(md);
        Bytes r, s;
        if (!ok || !SplitSignature(der, r, s)) return {};
        if (sTopBit && (s[0] & 0x80) == 0) continue;
        if (form == SigForm::kDer) return der;
        // A reader of the zero-led form skips every leading zero byte, so a
        // half whose own first byte is zero would be misread: sign again.
        if (form != SigForm::kRaw && (r[0] == 0 || s[0] == 0)) continue;
        if (form == SigForm::kRaw) return Concat({r, s});
        return Concat({{0x00}, r, {0x00}, s});
    }
    return {};
}

// ---------------------------------------------------------------------------
// Whole signed values

struct SignedValueOptions {
    SigForm sealForm = SigForm::kDer;
    SigForm signatureForm = SigForm::kDer;
    bool sTopBit = false;
};

// A seal signature over dataHash: the seal signed by maker, the
// to-be-signed part by signer.
inline Bytes BuildSignedValue(const SealSpec& spec, const SealKey& maker, const SealKey& signer,
                              const Bytes& dataHash, const SignedValueOptions& o = {}) {
    SealSpec s = spec;
    if (s.certList.empty() && s.rawCertList.empty() && s.listSigner) s.certList = {signer.der};
    const Bytes info = BuildSealInfo(s);
    const Bytes sealSignature =
        SignSm2(maker.key.get(), SealToBeSigned(s, info, maker.der), o.sealForm);
    const Bytes seal = AssembleSeal(s, info, maker.der, sealSignature);
    const Bytes tbs = BuildToBeSigned(s, seal, dataHash, signer.der);
    const Bytes signature = SignSm2(signer.key.get(), tbs, o.signatureForm, o.sTopBit);
    return AssembleSignature(s, tbs, signer.der, signature);
}

}  // namespace XK::test
