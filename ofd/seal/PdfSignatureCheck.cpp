/*
 * Judges one PDF signature, turning the field's value and the file into a result code, a Chinese
 * text and an outcome record. The zero fill is dropped, the byte range and the bytes around
 * Contents are tested, and only then does the sub-filter, mapped to a Kind, choose how the signed
 * bytes are digested and verified. The certificate is looked up before that, so a refusal can also
 * carry the identity and expiry lines. The RSA and PKCS#7 kinds meet in one code at the end, where
 * 0 means verified; the GM kinds build their text from unit codes and return by themselves.
 */
#include "ofd/seal/PdfSignatureCheck.h"

#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ofd/package/IFileStream.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/seal/Oes.h"
#include "ofd/seal/PdfByteRange.h"
#include "ofd/seal/PdfSignature.h"

namespace XK {

namespace {

// Each text ends in a blank line, so the identity and certificate paragraphs can be appended
// without a separator. The Unknown forms are for a signature that verifies while its signer is not
// established, the Changed forms for signed content that is intact in a file that was altered
// afterwards.
const wchar_t kValid[] = L"签名有效。\n\n-本签名应用后，文档未被修改。\n\n";
const wchar_t kValidUnknown[] = L"签名有效未知。\n\n-本签名应用后，文档未被修改。\n\n";
const wchar_t kValidChanged[] = L"签名有效。\n\n-本签名保护的文档内容未被修改，但签名应用后，文档被修改。\n\n";
const wchar_t kValidUnknownChanged[] =
    L"签名有效未知。\n\n-本签名保护的文档内容未被修改，但签名应用后，文档被修改。\n\n";
const wchar_t kInvalid[] = L"签名无效。\n\n-本签名应用后，文档被修改。\n\n";
const wchar_t kRangeError[] = L"签名验证发生错误。\n\n-无效的签名数据定义范围。\n\n";
const wchar_t kUnrecognised[] = L"签名验证发生错误。\n\n-本签名包含不正确的、无法识别的信息。\n\n";
const wchar_t kIdentityEstablished[] = L"-签名者的身份有效。\n\n";
const wchar_t kIdentityUnknown[] = L"-签名者的身份未知。因其和父证书未包含在您的可信任列表中。\n\n";
const wchar_t kExpired[] = L"-该证书已超过授权期限。\n\n";

const char kSealProperty[] = "Signature.xml";
const char kSm2Method[] = "1.2.156.10197.1.501";
const char kSignTime[] = "ASD";
// The seal and CMS verifiers both answer 0 for success; these codes replace that 0, so that the
// message text can differ between a seal and a plain signature.
constexpr int kUnitValidSeal = 1;
constexpr int kUnitValidSignature = 50;
// What no RSA signature verification gives: "not verified".
constexpr int kNotVerified = 23;
// The signed bytes a detached PKCS#7 check holds in memory at most.
constexpr int64_t kMaxDetachedContent = int64_t{256} << 20;

// The kind decides twice: where SignerCertificate looks for the certificate, and which verifier
// VerifyPDFSignature runs. A new kind needs a case in both switches.
enum class Kind { kUnsupported, kRsaSha1, kPkcs7Detached, kPkcs7Sha1, kGmSeal, kGmCms };

// The names are compared exactly, case included; anything else becomes kUnsupported and ends in
// -3.
Kind KindOf(const std::string& subFilter) {
    if (subFilter == "adbe.x509.rsa_sha1") return Kind::kRsaSha1;
    if (subFilter == "adbe.pkcs7.detached" || subFilter == "ETSI.CAdES.detached") return Kind::kPkcs7Detached;
    if (subFilter == "adbe.pkcs7.sha1") return Kind::kPkcs7Sha1;
    if (subFilter == "GM.PKILite" || subFilter == "GM.eSeal" || subFilter == "GM.sm2seal") return Kind::kGmSeal;
    if (subFilter == "GM.sm2cms.detached") return Kind::kGmCms;
    return Kind::kUnsupported;
}

void Set(std::wstring* text, const wchar_t* value) {
    if (text) *text = value;
}

const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
int L(const std::string& s) { return static_cast<int>(s.size()); }

// Reads size bytes at offset; zeros where they cannot be read.
void ReadOrZero(IFileStream* file, int64_t offset, uint8_t* out, size_t size) {
    // Bytes left at zero match none of the frame marks, so a place outside the file fails the
    // frame test without an error path of its own.
    std::memset(out, 0, size);
    if (offset >= 0) ReadExact(file, out, offset, size);
}

// The certificate of the value by its kind; empty when none.
std::vector<uint8_t> SignerCertificate(Kind kind, const PdfSignatureValue& value) {
    std::vector<uint8_t> certificate;
    const uint8_t* contents = U(value.contents);
    const int length = L(value.contents);
    int result = -1;
    switch (kind) {
    case Kind::kRsaSha1:
        // A bare RSA value has no certificate inside it, so it comes from the field's Cert entry
        // and needs no reader.
        certificate.assign(value.cert.begin(), value.cert.end());
        return certificate;
    case Kind::kPkcs7Detached:
    case Kind::kPkcs7Sha1: result = GetPkcs7SignerCert(contents, length, certificate); break;
    case Kind::kGmSeal:
        result = GetSignerCertV4(contents, length, certificate);
        // Only -1 from the V4 reader leads to the V1 layout; any other failure stands and ends
        // with no certificate.
        if (result == -1) {
            certificate.clear();
            result = GetSignerCertV1(contents, length, certificate);
        }
        break;
    case Kind::kGmCms: result = GetCmsSignerCert(contents, length, certificate); break;
    case Kind::kUnsupported: break;
    }
    // A reader that failed may have left bytes behind; clearing them keeps the callback and the
    // expiry test from seeing half a certificate.
    if (result != 0) certificate.clear();
    return certificate;
}

// The digest an adbe.pkcs7.sha1 value carries as its content; empty when
// it carries none.
std::vector<uint8_t> EmbeddedDigest(const std::string& contents) {
    if (contents.empty() || !EnsureOpenSslProviders()) return {};
    // d2i_PKCS7 advances the pointer it is given, hence the separate cursor.
    const unsigned char* cursor = U(contents);
    std::unique_ptr<PKCS7, decltype(&PKCS7_free)> p7(d2i_PKCS7(nullptr, &cursor, L(contents)), PKCS7_free);
    if (!p7 || !PKCS7_type_is_signed(p7.get()) || !p7->d.sign || !p7->d.sign->contents) return {};
    PKCS7* inner = p7->d.sign->contents;
    // A detached value has no inner data and gives an empty result, which can never equal the
    // 20-byte SHA-1 it is compared with.
    if (!PKCS7_type_is_data(inner) || !inner->d.data) return {};
    const ASN1_OCTET_STRING* data = inner->d.data;
    // The octets belong to p7 and are freed with it on return, so they are copied out.
    return std::vector<uint8_t>(data->data, data->data + data->length);
}

// Whether each signer of a PKCS#7 value signs with the digest its
// signature algorithm names (sha256WithRSAEncryption with a SHA-1 digest is
// a signature under another algorithm than the one it claims). A value
// that does not read is left to the verifier.
bool SignerAlgorithmsAgree(const std::string& contents) {
    if (contents.empty() || !EnsureOpenSslProviders()) return true;
    const unsigned char* cursor = U(contents);
    std::unique_ptr<PKCS7, decltype(&PKCS7_free)> p7(d2i_PKCS7(nullptr, &cursor, L(contents)), PKCS7_free);
    if (!p7 || !PKCS7_type_is_signed(p7.get())) return true;
    STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7.get());
    for (int i = 0; i < sk_PKCS7_SIGNER_INFO_num(signers); ++i) {
        X509_ALGOR* digest = nullptr;
        X509_ALGOR* signature = nullptr;
        PKCS7_SIGNER_INFO_get0_algs(sk_PKCS7_SIGNER_INFO_value(signers, i), nullptr, &digest, &signature);
        if (!digest || !signature) continue;
        int named = NID_undef, key = NID_undef;
        const int signatureNid = OBJ_obj2nid(signature->algorithm);
        // An algorithm that names no digest, such as plain rsaEncryption, claims nothing that
        // could disagree, so that signer is passed over.
        if (!OBJ_find_sigid_algs(signatureNid, &named, &key) || named == NID_undef) continue;
        if (named != OBJ_obj2nid(digest->algorithm)) return false;
    }
    return true;
}

// The RSA value inside the DER OCTET STRING of Contents: 0 with the value,
// kNotVerified for a size that is not checked, -1 when the value is longer
// than the bytes that hold it.
int RsaValue(const std::string& contents, const uint8_t*& value, int& size) {
    // The length octets must announce exactly 128 or 256 bytes. For 04 82 01 00 the header is 4
    // and size 256: with 260 bytes in contents, available becomes 256 and the value starts at byte
    // 4; with 204 bytes, available is 200 and the answer is -1. The returned pointer points into
    // contents, which must outlive it.
    const uint8_t* bytes = U(contents);
    int available = L(contents);
    size = 0;
    int header = 0;
    if (available >= 3 && bytes[0] == 0x04 && bytes[1] == 0x81) {
        header = 3;
        if (bytes[2] == 0x80) size = 128;
    } else if (available >= 4 && bytes[0] == 0x04 && bytes[1] == 0x82) {
        header = 4;
        if (bytes[2] == 0x01 && bytes[3] == 0x00) size = 256;
    }
    if (available >= 2 && bytes[0] == 0x04 && (bytes[1] == 0x81 || bytes[1] == 0x82)) available -= header;
    if (size == 0) return kNotVerified;
    if (size > available) return -1;
    value = bytes + header;
    return 0;
}

// A signer reserves more room than the value needs, and the rest of Contents stays zero. When a
// 5-byte DER element is followed by zeros alone, the copy is cut to 5 bytes; one non-zero byte
// after it, or an element that does not read, leaves the copy as given.
PdfSignatureValue WithoutZeroFill(const PdfSignatureValue& given) {
    PdfSignatureValue value = given;
    const int element = DerElementLength(U(value.contents), L(value.contents));
    if (element < 0) return value;
    for (size_t i = static_cast<size_t>(element); i < value.contents.size(); ++i)
        if (value.contents[i] != 0) return value;
    value.contents.resize(static_cast<size_t>(element));
    return value;
}

}  // namespace

const uint8_t* FindBytes(int count, const uint8_t* buffer, const char* pattern) {
    if (count <= 0 || !buffer || !pattern || !*pattern) return nullptr;
    const size_t length = std::strlen(pattern);
    if (length > static_cast<size_t>(count)) return nullptr;
    // Adding to i instead of subtracting from count avoids unsigned wrap-around. With 7 bytes and
    // "%%EOF", i runs from 0 to 2, so up to two line-end bytes may follow the mark.
    for (size_t i = 0; i + length <= static_cast<size_t>(count); ++i)
        if (std::memcmp(buffer + i, pattern, length) == 0) return buffer + i;
    return nullptr;
}

// An outcome of 1 with a modification other than 0 or 2 gets no headline, just the identity and
// certificate lines.
void ComposeSignatureResultText(int modification, int identity, std::wstring* text, int outcome,
                                int certificateTime) {
    if (!text || outcome == -1) return;
    std::wstring out;
    // Set once the unknown-signer line has been written with the headline, so that the block after
    // the switch does not write it twice.
    bool identityAdded = false;
    const bool unknown = identity == kPdfIdentityUnknown;
    switch (outcome) {
    case 1:
        if (modification == 0 || modification == 2) {
            const bool changed = modification == 2;
            out = unknown ? (changed ? kValidUnknownChanged : kValidUnknown) : (changed ? kValidChanged : kValid);
            if (unknown) {
                out += kIdentityUnknown;
                identityAdded = true;
            }
        }
        break;
    case 0: out = kInvalid; break;
    case -4: out = kRangeError; break;
    case -2:
    case -3:
    case -5: out = kUnrecognised; break;
    default: break;
    }
    if (!identityAdded) {
        if (identity == kPdfIdentityEstablished) out += kIdentityEstablished;
        else if (unknown) out += kIdentityUnknown;
    }
    if (certificateTime == kPdfCertificateExpired) out += kExpired;
    *text = out;
}

// When no message can be had for the code, the text still holds the identity and certificate
// lines.
void ComposeVerifyMessageText(int unitCode, std::wstring* text, int identity, int certificateTime) {
    if (!text) return;
    std::wstring out;
    char message[256] = {};
    int size = 0;
    // The first call, without a buffer, only asks whether there is a message; size is then set to
    // the room of the buffer for the second.
    if (GetVerifyResultText(unitCode, nullptr, &size) == 0 && size > 0) {
        size = static_cast<int>(sizeof message);
        if (GetVerifyResultText(unitCode, message, &size) == 0) {
            // The text without terminator; size is its room plus one.
            const size_t length = strnlen(message, sizeof message);
            out = Utf8ToWide(message, length);
        }
    }
    if (identity == kPdfIdentityEstablished) out += kIdentityEstablished;
    else if (identity == kPdfIdentityUnknown) out += kIdentityUnknown;
    if (certificateTime == kPdfCertificateExpired) out += kExpired;
    *text = out;
}

// The tests run from cheap to costly, and each assumes the ones before it: the offsets are used
// for reading only after the range is accepted, and the digest is taken only after the frame is.
int VerifyPDFSignature(IFileStream* file, const PdfSignatureValue& given, int trustMode, const char* trustList,
                       PdfCertificateCallback callback, void* userData, std::wstring* text,
                       PdfSignatureCheckOutcome* outcome) {
    // The signed value without the zero fill of its Contents string; bytes
    // other than zeros after it are left, and the readers refuse them.
    const PdfSignatureValue value = WithoutZeroFill(given);
    PdfSignatureCheckOutcome local;
    PdfSignatureCheckOutcome& o = outcome ? *outcome : local;
    // Reset before the first return, so a caller that reuses its record never sees facts of an
    // earlier signature.
    o = PdfSignatureCheckOutcome();
    if (!file) return -1;
    const int64_t size = file->GetSize();
    if (size <= 0 || !value.hasValue) return -1;
    if (value.subFilter.empty()) {
        Set(text, kUnrecognised);
        return -2;
    }
    if (value.byteRangeForm != PdfByteRangeForm::kArray) {
        Set(text, kRangeError);
        return -4;
    }
    const int64_t o1 = value.byteRange[0], l1 = value.byteRange[1], o2 = value.byteRange[2], l2 = value.byteRange[3];
    // Every byte but the Contents value is signed: the first range from 0,
    // the second inside the file. Each value is then below the file size, so
    // no sum below overflows.
    const PdfRangeVerdict verdict = CheckPdfByteRange(value.byteRange, size);
    if (verdict == PdfRangeVerdict::kBad) {
        Set(text, kRangeError);
        return -4;
    }
    if (!value.contentsDirect || value.contents.empty()) {
        Set(text, kUnrecognised);
        return -5;
    }
    // The gap holds the Contents string and nothing else.
    if (o2 - l1 > 2 * static_cast<int64_t>(given.contents.size()) + 2) {
        // The width is measured with given, not value, because the padding digits are in the file
        // too. Contents of 4 bytes may fill 8 hexadecimal digits and two brackets, 10 bytes; a
        // wider gap would hold bytes that no range covers.
        Set(text, kRangeError);
        return -4;
    }

    uint8_t gapStart[3], gapEnd[1], tail[7];
    ReadOrZero(file, l1, gapStart, sizeof gapStart);
    ReadOrZero(file, o2 - 1, gapEnd, sizeof gapEnd);
    // The last 7 bytes of the second range must hold the end-of-file mark, which leaves room for a
    // line end of two bytes.
    ReadOrZero(file, o2 + l2 - 7, tail, sizeof tail);

    const Kind kind = KindOf(value.subFilter);
    const std::vector<uint8_t> certificate = SignerCertificate(kind, value);
    // Without a callback, or without a certificate, the identity stays unknown; the signature
    // itself is still checked.
    if (callback && !certificate.empty() &&
        callback(userData, certificate.data(), static_cast<int>(certificate.size())) == 0)
        o.identity = kPdfIdentityEstablished;
    if (!certificate.empty() && CheckCertNotExpired(certificate.data(), static_cast<int>(certificate.size())) == 23)
        o.certificateTime = kPdfCertificateExpired;

    // A hexadecimal string has to open with the tag of a DER SEQUENCE (30) or OCTET STRING (04)
    // and close right before the second range.
    const bool framed = (std::memcmp(gapStart, "<30", 3) == 0 || std::memcmp(gapStart, "<04", 3) == 0) &&
                        gapEnd[0] == '>' && FindBytes(7, tail, "%%EOF");
    // The text is that of a range error, while the code -5 tells the caller that the frame was at
    // fault.
    if (!framed) {
        ComposeSignatureResultText(0, o.identity, text, -4, o.certificateTime);
        return -5;
    }
    o.changed = verdict == PdfRangeVerdict::kBytesAfter;

    // A signed byte that cannot be read is no signed byte.
    auto unreadable = [&] {
        ComposeSignatureResultText(0, o.identity, text, -4, o.certificateTime);
        return -4;
    };
    const uint8_t* contents = U(value.contents);
    const int contentsLength = L(value.contents);
    // Starting from a failure code means that a case left early, for want of a certificate or a
    // supported size, ends as not verified.
    int code = kNotVerified;
    switch (kind) {
    case Kind::kRsaSha1: {
        if (certificate.size() <= 4) break;
        const uint8_t* signature = nullptr;
        int signatureSize = 0;
        const int framing = RsaValue(value.contents, signature, signatureSize);
        if (framing == -1) return 0;
        if (framing != 0) break;
        std::vector<uint8_t> digest;
        if (!DigestPdfRanges(file, "SHA1", o1, l1, o2, l2, digest)) return unreadable();
        const int certLength = static_cast<int>(certificate.size());
        code = VerifyRsaSignature(certificate.data(), certLength, digest.data(), 20, "sha1", 4, signature,
                                  signatureSize);
        // The value does not tell its digest here, so a 256-byte signature that fails with SHA-1
        // is tried again with SHA-256; a 128-byte one has just the first try.
        if (code != 0 && signatureSize == 256) {
            if (!DigestPdfRanges(file, "SHA256", o1, l1, o2, l2, digest)) return unreadable();
            code = VerifyRsaSignature(certificate.data(), certLength, digest.data(), 32, "sha256", 6, signature,
                                      signatureSize);
        }
        break;
    }
    case Kind::kPkcs7Detached: {
        // The limit is tested before the buffer is allocated, and it also keeps the length within
        // the int that the verifier takes.
        if (l1 + l2 > kMaxDetachedContent) return -1;
        std::string signedBytes(static_cast<size_t>(l1 + l2), '\0');
        if (!ReadExact(file, signedBytes.data(), o1, static_cast<size_t>(l1)) ||
            (l2 > 0 && !ReadExact(file, signedBytes.data() + l1, o2, static_cast<size_t>(l2))))
            return unreadable();
        // When the algorithms disagree the verifier is not run; 54 is non-zero and so gives the
        // invalid result below.
        code = SignerAlgorithmsAgree(value.contents)
                   ? VerifyPkcs7Signature(U(signedBytes), L(signedBytes), contents, contentsLength, 1)
                   : 54;
        break;
    }
    case Kind::kPkcs7Sha1: {
        std::vector<uint8_t> digest;
        if (!DigestPdfRanges(file, "SHA1", o1, l1, o2, l2, digest)) return unreadable();
        // The value signs its own content, which must be the SHA-1 of the
        // ranges: otherwise it signs something else.
        if (EmbeddedDigest(value.contents) != digest) {
            code = 54;
            break;
        }
        code = SignerAlgorithmsAgree(value.contents)
                   ? VerifyPkcs7Signature(digest.data(), static_cast<int>(digest.size()), contents, contentsLength, 0)
                   : 54;
        break;
    }
    case Kind::kGmSeal:
    case Kind::kGmCms: {
        std::vector<uint8_t> digest;
        if (!DigestPdfRanges(file, "SM3", o1, l1, o2, l2, digest)) return unreadable();
        int unit = 0;
        if (kind == Kind::kGmSeal) {
            unit = VerifySealSignature(0, 0, kSealProperty, static_cast<int>(sizeof kSealProperty - 1), digest.data(),
                                       32, kSm2Method, static_cast<int>(sizeof kSm2Method - 1), kSignTime,
                                       static_cast<int>(sizeof kSignTime - 1), contents, contentsLength, 0, trustMode,
                                       trustList, trustList);
            // From here on 0 no longer occurs as a success: 1 or 50 means valid, and any other
            // unit code is a failure whose message goes into the text.
            if (unit == 0) unit = kUnitValidSeal;
        } else {
            unit = VerifyPkcs7WithRoots(digest.data(), 32, contents, contentsLength, trustList, 0);
            if (unit == 0) unit = kUnitValidSignature;
        }
        ComposeVerifyMessageText(unit, text, o.identity, o.certificateTime);
        const bool valid = unit == kUnitValidSeal || unit == kUnitValidSignature;
        // A change after a GM seal is a change like any other.
        if (valid && o.changed) ComposeSignatureResultText(2, o.identity, text, 1, o.certificateTime);
        return valid ? 1 : 0;
    }
    // Reached only with a sound range and frame, so outcome still tells whether bytes follow the
    // signed data.
    case Kind::kUnsupported:
        ComposeSignatureResultText(0, o.identity, text, -3, o.certificateTime);
        return -3;
    }

    if (code != 0) {
        ComposeSignatureResultText(0, o.identity, text, 0, o.certificateTime);
        return 0;
    }
    ComposeSignatureResultText(o.changed ? 2 : 0, o.identity, text, 1, o.certificateTime);
    return 1;
}

}  // namespace XK
