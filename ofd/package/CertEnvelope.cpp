/*
 * Enciphers bytes for a set of certificates as enveloped data, and opens such envelopes with the
 * key of a PKCS#12 file. The content is written as base64 text under SM4 in CBC mode with a fresh
 * key, and that key is enciphered once for each RSA or SM2 certificate in the set. A set is made,
 * filled with certificates, used for encryption and then freed; its format decides how the last
 * block is filled and which content type identifiers are written. OpenSSL handles the PKCS#7 form,
 * so GM/T 0010 envelopes are rewritten after encryption and before decryption.
 */
#include "ofd/package/CertEnvelope.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

constexpr char kPemCertificateHeader[] = "-----BEGIN CERTIFICATE-----";
// sizeof counts the terminating NUL, which is not part of the header compared.
constexpr size_t kPemHeaderLength = sizeof kPemCertificateHeader - 1;  // 27
constexpr const char* kSm2EncryptionOid = "1.2.156.10197.1.301.3";
constexpr size_t kContentKeySize = 16;
constexpr size_t kCipherBlock = 16;

// The deleters let unique_ptr release OpenSSL objects on every early return; objects handed over
// to another owner must be released from the pointer first.
struct X509Deleter {
    void operator()(X509* x) const noexcept { X509_free(x); }
};
struct PkeyDeleter {
    void operator()(EVP_PKEY* k) const noexcept { EVP_PKEY_free(k); }
};
struct PkeyContextDeleter {
    void operator()(EVP_PKEY_CTX* c) const noexcept { EVP_PKEY_CTX_free(c); }
};
struct Pkcs7Deleter {
    void operator()(PKCS7* p) const noexcept { PKCS7_free(p); }
};
struct Pkcs12Deleter {
    void operator()(PKCS12* p) const noexcept { PKCS12_free(p); }
};
struct BioDeleter {
    void operator()(BIO* b) const noexcept { BIO_free(b); }
};
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* c) const noexcept { EVP_CIPHER_CTX_free(c); }
};
struct RecipInfoDeleter {
    void operator()(PKCS7_RECIP_INFO* r) const noexcept { PKCS7_RECIP_INFO_free(r); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

enum class KeyKind { kNone, kRsa, kSm2 };

// An ordinary EC key answers kNone like a missing one, so callers refuse every key that is neither
// RSA nor SM2.
KeyKind KindOf(EVP_PKEY* key) {
    if (!key) return KeyKind::kNone;
    if (EVP_PKEY_is_a(key, "RSA")) return KeyKind::kRsa;
    if (EVP_PKEY_is_a(key, "SM2")) return KeyKind::kSm2;
    return KeyKind::kNone;
}

// ---------------------------------------------------------------------------
// GM/T 0010 content types. A GM/T 0010 envelopedData is PKCS#7's with
// other object identifiers for the envelopedData and data content types;
// it is made and opened as PKCS#7 with the two identifiers swapped.

const uint8_t kPkcs7DataOid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x01};
// The identifier tables hold content bytes only, without tag and length: IsOid compares them that
// way and AppendElement puts the header in front.
const uint8_t kPkcs7EnvelopedOid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x03};
// 1.2.156.10197.6.1.4.2.1 and 1.2.156.10197.6.1.4.2.3
const uint8_t kGmDataOid[] = {0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x06, 0x01, 0x04, 0x02, 0x01};
const uint8_t kGmEnvelopedOid[] = {0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x06, 0x01, 0x04, 0x02, 0x03};

struct OidPair {
    const uint8_t* enveloped;
    const uint8_t* data;
    size_t envelopedSize;
    size_t dataSize;
};
const OidPair kPkcs7Types = {kPkcs7EnvelopedOid, kPkcs7DataOid, sizeof kPkcs7EnvelopedOid,
                             sizeof kPkcs7DataOid};
const OidPair kGmTypes = {kGmEnvelopedOid, kGmDataOid, sizeof kGmEnvelopedOid, sizeof kGmDataOid};

// One DER element inside [begin, end): its tag, content and end.
struct Element {
    uint8_t tag = 0;
    const uint8_t* content = nullptr;
    const uint8_t* end = nullptr;
};

// Reads a one-byte tag and a definite length. For 30 82 01 0A the length byte 0x82 announces two
// octets, giving 0x010A = 266 content bytes. False for the indefinite form 0x80, for more than
// four length octets, and for a length that runs past end; out is then left untouched.
bool ReadElement(const uint8_t* begin, const uint8_t* end, Element& out) {
    if (!begin || end - begin < 2) return false;
    const uint8_t* p = begin + 1;
    size_t length = *p++;
    if (length & 0x80) {
        const size_t octets = length & 0x7F;
        if (octets == 0 || octets > 4 || static_cast<size_t>(end - p) < octets) return false;
        length = 0;
        for (size_t i = 0; i < octets; ++i) length = (length << 8) | *p++;
    }
    // Compared with the bytes left rather than by adding to p, so a huge length cannot form a
    // pointer beyond the buffer.
    if (length > static_cast<size_t>(end - p)) return false;
    out.tag = *begin;
    out.content = p;
    out.end = p + length;
    return true;
}

// Writes the shortest definite length. Sizes below 128 take one byte; 300 = 0x012C is collected
// lowest byte first as 2C 01 and written back in reverse as 82 01 2C.
void AppendElement(uint8_t tag, const std::vector<uint8_t>& content, std::vector<uint8_t>& out) {
    out.push_back(tag);
    const size_t n = content.size();
    if (n < 0x80) {
        out.push_back(static_cast<uint8_t>(n));
    } else {
        uint8_t bytes[sizeof(size_t)];
        int count = 0;
        for (size_t v = n; v; v >>= 8) bytes[count++] = static_cast<uint8_t>(v & 0xFF);
        out.push_back(static_cast<uint8_t>(0x80 | count));
        while (count) out.push_back(bytes[--count]);
    }
    out.insert(out.end(), content.begin(), content.end());
}

// The size is compared before memcmp, so a shorter element is not read beyond its end.
bool IsOid(const Element& e, const uint8_t* oid, size_t size) {
    return e.tag == 0x06 && static_cast<size_t>(e.end - e.content) == size &&
           std::memcmp(e.content, oid, size) == 0;
}

// ContentInfo { from.enveloped, [0] EnvelopedData { version, recipients,
// EncryptedContentInfo { from.data, ... } } } with the two content types
// of to; empty when the bytes are not of that form.
std::vector<uint8_t> SwapContentTypes(const uint8_t* der, size_t length, const OidPair& from,
                                      const OidPair& to) {
    Element outer, type, explicitZero, enveloped, version, recipients, encrypted, dataType;
    // Each element is looked for inside the bounds of the one that holds it, and the next one
    // starts where the previous ended. The || chain matters: an Element is only used after the
    // read that filled it succeeded.
    if (!ReadElement(der, der + length, outer) || outer.tag != 0x30 ||
        !ReadElement(outer.content, outer.end, type) ||
        !IsOid(type, from.enveloped, from.envelopedSize) ||
        !ReadElement(type.end, outer.end, explicitZero) || explicitZero.tag != 0xA0 ||
        !ReadElement(explicitZero.content, explicitZero.end, enveloped) || enveloped.tag != 0x30 ||
        !ReadElement(enveloped.content, enveloped.end, version) || version.tag != 0x02 ||
        !ReadElement(version.end, enveloped.end, recipients) || recipients.tag != 0x31 ||
        !ReadElement(recipients.end, enveloped.end, encrypted) || encrypted.tag != 0x30 ||
        !ReadElement(encrypted.content, encrypted.end, dataType) ||
        !IsOid(dataType, from.data, from.dataSize))
        return {};
    // The structure is rebuilt from the inside out, because the identifiers differ in size (9
    // bytes against 10) and a change of one byte alters the length of every enclosing element,
    // perhaps even the number of its length octets.
    std::vector<uint8_t> encryptedContent;
    AppendElement(0x06, std::vector<uint8_t>(to.data, to.data + to.dataSize), encryptedContent);
    // What follows the content type, the cipher algorithm and the enciphered bytes, is carried
    // over unchanged.
    encryptedContent.insert(encryptedContent.end(), dataType.end, encrypted.end);
    // Version and recipients are adjacent, so they are copied as one run.
    std::vector<uint8_t> envelopedContent(enveloped.content, recipients.end);
    AppendElement(0x30, encryptedContent, envelopedContent);
    envelopedContent.insert(envelopedContent.end(), encrypted.end, enveloped.end);
    std::vector<uint8_t> envelopedElement;
    AppendElement(0x30, envelopedContent, envelopedElement);
    std::vector<uint8_t> outerContent;
    AppendElement(0x06, std::vector<uint8_t>(to.enveloped, to.enveloped + to.envelopedSize),
                  outerContent);
    AppendElement(0xA0, envelopedElement, outerContent);
    outerContent.insert(outerContent.end(), explicitZero.end, outer.end);
    std::vector<uint8_t> out;
    AppendElement(0x30, outerContent, out);
    return out;
}

// Drops what OpenSSL queued for a failure that is answered by a code.
template <typename T>
T Failed(T answer) {
    // The error queue belongs to the thread; entries left in it could be taken by later code for
    // failures of its own calls.
    ERR_clear_error();
    return answer;
}

// The password of a PKCS#12 file from the first length bytes, cut at an
// embedded NUL.
std::string PasswordText(const char* password, size_t length) {
    // PKCS12_parse takes a C string, so nothing after a NUL could count. For the five bytes "ab",
    // NUL, "cd" the NUL is found at 2, three bytes are wiped and "ab" remains. The password must
    // not be null.
    std::string text(password, length);
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        // Wiped before the resize, which only shortens the string and leaves the cut bytes in its
        // buffer.
        WipeBytes(text.data() + nul, text.size() - nul);
        text.resize(nul);
    }
    return text;
}

// Opens the PKCS#12 bytes with the password; the key is wanted only when
// key is not null.
bool OpenPfx(const uint8_t* bytes, size_t length, const std::string& password, PkeyPtr* key,
             X509Ptr& certificate) {
    // d2i_PKCS12 takes its length as a long. The providers must be ready before the file is
    // parsed, and OpenEnvelope relies on this call for its own later OpenSSL work too.
    if (!bytes || length == 0 || length > LONG_MAX || !EnsureOpenSslProviders()) return false;
    const unsigned char* cursor = bytes;
    std::unique_ptr<PKCS12, Pkcs12Deleter> pfx(
        d2i_PKCS12(nullptr, &cursor, static_cast<long>(length)));
    if (!pfx) return false;
    EVP_PKEY* parsedKey = nullptr;
    X509* parsedCertificate = nullptr;
    if (PKCS12_parse(pfx.get(), password.c_str(), &parsedKey, &parsedCertificate, nullptr) != 1)
        return false;
    // Owned even when the caller passed no key, so that a private key nobody wants is freed on
    // return.
    PkeyPtr ownedKey(parsedKey);
    certificate.reset(parsedCertificate);
    if (!certificate) return false;
    if (key) {
        if (!ownedKey) return false;
        *key = std::move(ownedKey);
    }
    return true;
}

// Takes PEM or DER and returns null when neither can be read. PEM is recognised only when the
// header stands at the very first byte; anything else, leading blanks included, is tried as DER.
X509Ptr ReadCertificate(const uint8_t* bytes, size_t length) {
    if (length > INT_MAX) return nullptr;
    // The length test comes first, so memcmp does not read past a short input.
    if (length > kPemHeaderLength &&
        std::memcmp(bytes, kPemCertificateHeader, kPemHeaderLength) == 0) {
        std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(bytes, static_cast<int>(length)));
        return X509Ptr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    }
    const unsigned char* cursor = bytes;
    return X509Ptr(d2i_X509(nullptr, &cursor, static_cast<long>(length)));
}

// Enciphers the content key for the key of the certificate.
bool EncipherContentKey(EVP_PKEY* key, const uint8_t* contentKey, std::vector<uint8_t>& out) {
    // contentKey must point to kContentKeySize bytes. On failure out may hold a buffer of no
    // meaning, so callers go by the result.
    const KeyKind kind = KindOf(key);
    if (kind == KeyKind::kNone) return false;
    std::unique_ptr<EVP_PKEY_CTX, PkeyContextDeleter> context(EVP_PKEY_CTX_new(key, nullptr));
    if (!context || EVP_PKEY_encrypt_init(context.get()) != 1) return false;
    if (kind == KeyKind::kRsa &&
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1)
        return false;
    size_t size = 0;
    // Without an output buffer the call only reports the largest size needed. The second call sets
    // the size really written, which for SM2 can be smaller, hence the resize.
    if (EVP_PKEY_encrypt(context.get(), nullptr, &size, contentKey, kContentKeySize) != 1)
        return false;
    out.assign(size, 0);
    if (EVP_PKEY_encrypt(context.get(), out.data(), &size, contentKey, kContentKeySize) != 1)
        return false;
    out.resize(size);
    return true;
}

// The reverse of EncipherContentKey, with the same padding choice; the key must be the private
// one.
bool DecipherContentKey(EVP_PKEY* key, const ASN1_OCTET_STRING* enciphered,
                        std::vector<uint8_t>& out) {
    const KeyKind kind = KindOf(key);
    if (kind == KeyKind::kNone || !enciphered) return false;
    std::unique_ptr<EVP_PKEY_CTX, PkeyContextDeleter> context(EVP_PKEY_CTX_new(key, nullptr));
    if (!context || EVP_PKEY_decrypt_init(context.get()) != 1) return false;
    if (kind == KeyKind::kRsa &&
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1)
        return false;
    const auto* data = ASN1_STRING_get0_data(enciphered);
    const auto length = static_cast<size_t>(ASN1_STRING_length(enciphered));
    size_t size = 0;
    // The reported size is an upper bound: a 2048-bit RSA key announces 256 bytes for a content
    // key of 16. Without the final resize the key length check in OpenEnvelope would refuse the
    // key.
    if (EVP_PKEY_decrypt(context.get(), nullptr, &size, data, length) != 1) return false;
    out.assign(size, 0);
    if (EVP_PKEY_decrypt(context.get(), out.data(), &size, data, length) != 1) {
        // A failed call may have left part of the key in the buffer.
        WipeVector(out);
        return false;
    }
    out.resize(size);
    return true;
}

// CBC with the fill done by hand (format 0), or with the cipher's standard
// padding (format 1, as CMS enciphers content).
bool RunCbc(const EVP_CIPHER* cipher, bool encipher, const uint8_t* key, const uint8_t* iv,
            const uint8_t* input, size_t length, std::vector<uint8_t>& out, bool pad = false) {
    // The EVP update call counts in int.
    if (length > INT_MAX) return false;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    // Padding is on by default in a new context, so it is set explicitly for both formats, after
    // the cipher was chosen.
    if (!context ||
        EVP_CipherInit_ex(context.get(), cipher, nullptr, key, iv, encipher ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), pad ? 1 : 0) != 1)
        return false;
    // Standard padding always adds bytes: 32 bytes of text become 48, so enciphering needs room
    // for one block more. Deciphering never yields more than it was given.
    out.assign(length + (pad && encipher ? kCipherBlock : 0), 0);
    int written = 0;
    int tail = 0;
    if (length &&
        EVP_CipherUpdate(context.get(), out.data(), &written, input, static_cast<int>(length)) != 1)
        return false;
    // With padding off this fails when the input is no whole number of blocks, which is why format
    // 0 text must be completed beforehand. With padding on, deciphering fails here when the
    // padding is malformed, as it mostly is under a wrong key.
    if (EVP_CipherFinal_ex(context.get(), out.data() + written, &tail) != 1) return false;
    if (!pad) return static_cast<size_t>(written + tail) == length;
    out.resize(static_cast<size_t>(written + tail));
    return true;
}

// A recipient is named by issuer and serial number together, since a serial number is unique only
// within one issuer. A null or incomplete recipient does not match.
bool MatchesCertificate(const PKCS7_RECIP_INFO* recipient, X509* certificate) {
    const PKCS7_ISSUER_AND_SERIAL* id = recipient ? recipient->issuer_and_serial : nullptr;
    return id && id->issuer && id->serial &&
           X509_NAME_cmp(id->issuer, X509_get_issuer_name(certificate)) == 0 &&
           ASN1_INTEGER_cmp(id->serial, X509_get0_serialNumber(certificate)) == 0;
}

// Builds the entry that lets one certificate's owner recover the content key. The caller owns the
// result; null on any failure, with everything made so far freed.
PKCS7_RECIP_INFO* NewRecipientInfo(X509* certificate, const uint8_t* contentKey, int format) {
    std::unique_ptr<PKCS7_RECIP_INFO, RecipInfoDeleter> info(PKCS7_RECIP_INFO_new());
    // Borrowed from the certificate, so it must not be freed or put into a PkeyPtr.
    EVP_PKEY* key = X509_get0_pubkey(certificate);
    std::vector<uint8_t> enciphered;
    if (!info || !EncipherContentKey(key, contentKey, enciphered)) return nullptr;
    if (ASN1_INTEGER_set(info->version, 0) != 1 ||
        X509_NAME_set(&info->issuer_and_serial->issuer, X509_get_issuer_name(certificate)) != 1)
        return nullptr;
    // The certificate keeps its own serial number, so the entry needs a copy. The copy is made
    // before the old value is freed, so a failure leaves the entry whole for its deleter.
    ASN1_INTEGER* serial = ASN1_INTEGER_dup(X509_get0_serialNumber(certificate));
    if (!serial) return nullptr;
    ASN1_INTEGER_free(info->issuer_and_serial->serial);
    info->issuer_and_serial->serial = serial;

    const bool rsa = KindOf(key) == KeyKind::kRsa;
    // OBJ_nid2obj gives a shared built-in object, OBJ_txt2obj a newly allocated one. Freeing the
    // built-in one has no effect, so the failure path can treat both alike.
    ASN1_OBJECT* algorithm =
        rsa ? OBJ_nid2obj(NID_rsaEncryption) : OBJ_txt2obj(kSm2EncryptionOid, 1);
    // GM/T 0010 writes NULL parameters for SM2 recipients as well.
    const int parameter = rsa || format == kEnvelopeFormatCms ? V_ASN1_NULL : V_ASN1_UNDEF;
    // On success the algorithm field owns the object; only on failure is it still ours to free.
    if (!algorithm || X509_ALGOR_set0(info->key_enc_algor, algorithm, parameter, nullptr) != 1) {
        ASN1_OBJECT_free(algorithm);
        return nullptr;
    }
    if (ASN1_STRING_set(info->enc_key, enciphered.data(), static_cast<int>(enciphered.size())) != 1)
        return nullptr;
    // Ownership passes to the caller here, once nothing can fail any more.
    return info.release();
}

}  // namespace

// Owns the certificates; their private keys are not kept. EncryptForRecipients only reads the set,
// so it can serve several encryptions.
struct RecipientSet {
    int format = kEnvelopeFormatPkcs7;
    std::vector<X509Ptr> certificates;
};

// Null for an unknown format. The set must be given back through FreeRecipientSet.
RecipientSet* NewRecipientSet(int format) {
    if (format != kEnvelopeFormatPkcs7 && format != kEnvelopeFormatCms) return nullptr;
    auto* set = new RecipientSet();
    set->format = format;
    return set;
}

// Frees the certificates with the set; null is accepted.
void FreeRecipientSet(RecipientSet* set) { delete set; }

// Returns 0, or -1 with the set unchanged. Duplicates are not looked for: a certificate added
// twice gets two recipient entries in the envelope.
int AddRecipientCertificateToSet(RecipientSet* set, const uint8_t* certificate, size_t length) {
    if (!set || !certificate || length == 0 || !EnsureOpenSslProviders()) return -1;
    X509Ptr read = ReadCertificate(certificate, length);
    if (!read || KindOf(X509_get0_pubkey(read.get())) == KeyKind::kNone) return Failed(-1);
    set->certificates.push_back(std::move(read));
    return 0;
}

int AddRecipientPfxToSet(RecipientSet* set, const uint8_t* pfx, size_t length, const char* password,
                         size_t passwordLength) {
    if (!set || !pfx || length == 0 || !password || passwordLength == 0) return -1;
    std::string text = PasswordText(password, passwordLength);
    X509Ptr certificate;
    // The null key pointer says that the certificate alone is wanted. The password copy is wiped
    // before the outcome is looked at, so both outcomes pass through the wipe.
    const bool opened = OpenPfx(pfx, length, text, nullptr, certificate);
    WipeString(text);
    if (!opened || KindOf(X509_get0_pubkey(certificate.get())) == KeyKind::kNone) return Failed(-1);
    set->certificates.push_back(std::move(certificate));
    return 0;
}

int EncryptForRecipients(RecipientSet* set, const uint8_t* data, size_t length,
                         std::vector<uint8_t>& out) {
    // Cleared first, so that out is empty whenever -1 is returned. An empty set or empty data
    // counts as a failure.
    out.clear();
    if (!set || set->certificates.empty() || !data || length == 0) return -1;
    if (!EnsureOpenSslProviders()) return -1;
    std::string text;
    if (!Base64EncodeString(data, length, text)) return -1;
    // Format 1 enciphers the text as it is; format 0 completes it first.
    const size_t partial = text.size() % kCipherBlock;
    // Each fill byte holds the fill count: 20 bytes of text leave 4 over, so twelve bytes of value
    // 12 are added to reach 32. Text of exactly 32 bytes gets no fill, unlike with standard
    // padding.
    if (set->format == kEnvelopeFormatPkcs7 && partial) {
        const size_t fill = kCipherBlock - partial;
        text.append(fill, static_cast<char>(fill));
    }

    uint8_t contentKey[kContentKeySize];
    uint8_t iv[kCipherBlock];
    std::vector<uint8_t> enciphered;
    // One key and one vector are drawn for each call and shared by all recipients of that
    // envelope.
    bool ok = CryptoRandomBytes(contentKey, sizeof contentKey) &&
              CryptoRandomBytes(iv, sizeof iv) &&
              RunCbc(EVP_sm4_cbc(), true, contentKey, iv,
                     reinterpret_cast<const uint8_t*>(text.data()), text.size(), enciphered,
                     set->format == kEnvelopeFormatCms);
    WipeString(text);

    // An earlier failure is carried on as a null envelope, which turns ok false again on the next
    // line. No return is taken until the content key has been wiped.
    std::unique_ptr<PKCS7, Pkcs7Deleter> envelope(ok ? PKCS7_new() : nullptr);
    // Setting the type creates the enveloped part and marks its content as PKCS#7 data, the
    // identifier SwapContentTypes looks for later.
    ok = envelope && PKCS7_set_type(envelope.get(), NID_pkcs7_enveloped) == 1;
    PKCS7_ENVELOPE* enveloped = ok ? envelope->d.enveloped : nullptr;
    PKCS7_ENC_CONTENT* content = enveloped ? enveloped->enc_data : nullptr;
    ok = ok && content && content->algorithm;
    for (size_t i = 0; ok && i < set->certificates.size(); ++i) {
        PKCS7_RECIP_INFO* recipient =
            NewRecipientInfo(set->certificates[i].get(), contentKey, set->format);
        // The push returns the new count, 0 on failure. Once pushed, the entry belongs to the
        // envelope; otherwise it is freed here, and a null one does no harm.
        ok = recipient && sk_PKCS7_RECIP_INFO_push(enveloped->recipientinfo, recipient) > 0;
        if (!ok) PKCS7_RECIP_INFO_free(recipient);
    }
    WipeBytes(contentKey, sizeof contentKey);
    if (ok) {
        // The vector travels as the parameter of the content algorithm, where OpenEnvelope reads
        // it back. The algorithm takes over the string on success only, hence the free after a
        // failure.
        ASN1_OCTET_STRING* ivText = ASN1_OCTET_STRING_new();
        ok = ivText && ASN1_OCTET_STRING_set(ivText, iv, sizeof iv) == 1 &&
             X509_ALGOR_set0(content->algorithm, OBJ_nid2obj(NID_sm4_cbc), V_ASN1_OCTET_STRING,
                             ivText) == 1;
        if (!ok) ASN1_OCTET_STRING_free(ivText);
    }
    if (ok) {
        if (!content->enc_data) content->enc_data = ASN1_OCTET_STRING_new();
        ok = content->enc_data && ASN1_OCTET_STRING_set(content->enc_data, enciphered.data(),
                                                        static_cast<int>(enciphered.size())) == 1;
    }
    unsigned char* der = nullptr;
    // With a null der, i2d_PKCS7 allocates the buffer itself, which is why it is released with
    // OPENSSL_free after copying. The size of -1 also gathers the failures of the steps above.
    const int size = ok ? i2d_PKCS7(envelope.get(), &der) : -1;
    if (size <= 0) return Failed(-1);
    out.assign(der, der + size);
    OPENSSL_free(der);
    if (set->format == kEnvelopeFormatCms) {
        // Reading from out while assigning to it works because the result is built in a vector of
        // its own before it replaces the old content.
        out = SwapContentTypes(out.data(), out.size(), kPkcs7Types, kGmTypes);
        if (out.empty()) return -1;
    }
    return 0;
}

namespace {

// Opens PKCS#7 envelopedData DER (see DecryptPkcs7WithPfx). With
// removeFill the content was completed by hand (format 0) and its fill is
// removed after deciphering; without, the cipher's standard padding
// (format 1) is.
int OpenEnvelope(const uint8_t* pfx, size_t pfxLength, const char* password, const uint8_t* data,
                 size_t length, bool removeFill, std::vector<uint8_t>& out) {
    // Answers -1 when the arguments, the PKCS#12 file or its password, or the envelope's DER
    // cannot be used, and kEnvelopeNotForThisKey when the envelope was read but does not open with
    // this key.
    out.clear();
    if (!pfx || pfxLength == 0 || !password || !data || length == 0 || length > LONG_MAX) return -1;
    std::string text(password);
    PkeyPtr key;
    X509Ptr certificate;
    const bool opened = OpenPfx(pfx, pfxLength, text, &key, certificate);
    WipeString(text);
    if (!opened) return Failed(-1);

    const unsigned char* cursor = data;
    std::unique_ptr<PKCS7, Pkcs7Deleter> envelope(
        d2i_PKCS7(nullptr, &cursor, static_cast<long>(length)));
    if (!envelope) return Failed(-1);
    // Another kind of content (a GM/T 0010 envelope among them) is not for
    // this reader.
    if (!PKCS7_type_is_enveloped(envelope.get()) || !envelope->d.enveloped)
        return Failed(kEnvelopeNotForThisKey);
    PKCS7_ENVELOPE* enveloped = envelope->d.enveloped;
    PKCS7_ENC_CONTENT* content = enveloped->enc_data;
    if (!content || !content->algorithm || !content->enc_data) return Failed(-1);

    // The recipient that is this certificate, and its content key.
    std::vector<uint8_t> contentKey;
    bool found = false;
    // The search goes on after a matching entry whose key could not be deciphered, since a later
    // entry may name the same certificate.
    for (int i = 0; !found && i < sk_PKCS7_RECIP_INFO_num(enveloped->recipientinfo); ++i) {
        PKCS7_RECIP_INFO* recipient = sk_PKCS7_RECIP_INFO_value(enveloped->recipientinfo, i);
        if (!MatchesCertificate(recipient, certificate.get())) continue;
        found = DecipherContentKey(key.get(), recipient->enc_key, contentKey);
    }
    if (!found) return Failed(kEnvelopeNotForThisKey);

    // The content cipher: CBC with the vector as an OCTET STRING parameter.
    const int nid = OBJ_obj2nid(content->algorithm->algorithm);
    // Reading is wider than writing: besides SM4, other CBC ciphers OpenSSL knows by their
    // identifier are accepted. An unknown one gives null and is refused below.
    const EVP_CIPHER* cipher = nid == NID_sm4_cbc ? EVP_sm4_cbc() : EVP_get_cipherbynid(nid);
    const ASN1_TYPE* parameter = content->algorithm->parameter;
    // The order protects the later tests: the cipher is checked before it is asked for sizes, and
    // the parameter's type before its value is read as an octet string. Key and vector lengths
    // must match because the EVP calls take bare pointers without lengths.
    bool ok = cipher && EVP_CIPHER_get_mode(cipher) == EVP_CIPH_CBC_MODE &&
              static_cast<size_t>(EVP_CIPHER_get_key_length(cipher)) == contentKey.size() &&
              parameter && parameter->type == V_ASN1_OCTET_STRING &&
              ASN1_STRING_length(parameter->value.octet_string) == EVP_CIPHER_get_iv_length(cipher);
    const ASN1_OCTET_STRING* enciphered = content->enc_data;
    const auto cipherLength = static_cast<size_t>(ASN1_STRING_length(enciphered));
    ok = ok && cipherLength % static_cast<size_t>(EVP_CIPHER_get_block_size(cipher)) == 0;
    std::vector<uint8_t> plain;
    // When ok is already false the arguments are not evaluated, so a missing parameter is not
    // dereferenced here.
    ok = ok && RunCbc(cipher, false, contentKey.data(),
                      ASN1_STRING_get0_data(parameter->value.octet_string),
                      ASN1_STRING_get0_data(enciphered), cipherLength, plain, !removeFill);
    WipeVector(contentKey);
    if (!ok) return Failed(kEnvelopeNotForThisKey);

    // A fill of 1 to 15 bytes, or a whole block of sixteen bytes of 16 that
    // some producers add to text that fills its last block; any other last
    // byte belongs to the base64 text.
    if (removeFill && !plain.empty()) {
        // Base64 characters all have codes above 16, so a last byte from 1 to 16 cannot be text.
        // With 32 bytes ending in 12, twelve are removed and 20 remain; a last byte of '=' (61)
        // leaves the text whole.
        const uint8_t fill = plain.back();
        if (fill >= 1 && fill <= 15 && fill <= plain.size()) {
            plain.resize(plain.size() - fill);
        } else if (fill == kCipherBlock && plain.size() >= kCipherBlock &&
                   std::all_of(plain.end() - kCipherBlock, plain.end(),
                               [](uint8_t b) { return b == kCipherBlock; })) {
            // Only sixteen equal bytes count as a whole added block.
            plain.resize(plain.size() - kCipherBlock);
        }
    }
    // Content that is no base64 text was not meant for this key.
    const bool decoded = Base64DecodeString(std::string(plain.begin(), plain.end()), out);
    WipeVector(plain);
    return decoded ? 0 : Failed(kEnvelopeNotForThisKey);
}

}  // namespace

// Opens format 0 envelopes, whose fill is removed by hand, and passes on the codes of OpenEnvelope
// unchanged.
int DecryptPkcs7WithPfx(const uint8_t* pfx, size_t pfxLength, const char* password,
                        const uint8_t* data, size_t length, std::vector<uint8_t>& out) {
    return OpenEnvelope(pfx, pfxLength, password, data, length, true, out);
}

int DecryptCmsWithPfx(const uint8_t* pfx, size_t pfxLength, const char* password,
                      const uint8_t* data, size_t length, std::vector<uint8_t>& out) {
    out.clear();
    if (!pfx || pfxLength == 0 || !password || !data || length == 0) return -1;
    // The identifiers are swapped back first, as OpenEnvelope would turn away a GM/T 0010 envelope
    // as foreign content. Data of any other form, plain PKCS#7 included, ends here with -1.
    const std::vector<uint8_t> pkcs7 = SwapContentTypes(data, length, kGmTypes, kPkcs7Types);
    if (pkcs7.empty()) return -1;
    const int answer = OpenEnvelope(pfx, pfxLength, password, pkcs7.data(), pkcs7.size(), false, out);
    // Every failure becomes -1, so unlike with DecryptPkcs7WithPfx the caller cannot tell an
    // envelope meant for another key from a damaged one.
    return answer == 0 ? 0 : -1;
}

}  // namespace XK
