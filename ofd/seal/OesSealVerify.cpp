// The seal-signature verifier: a detached PKCS#7 value, or a seal
// signature of GM/T 0031-2014 (version 1) or GB/T 38540-2020 (version 4)
// checked in the order of those standards' verification procedures (GB/T
// 38540 clauses 6.3 and 7.3): the seal maker's signature on the seal, the
// maker's issuer, the signer's signature, the signer's issuer, the time
// and certificate-list checks, the document digest, the property.
#include "ofd/seal/Oes.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509_vfy.h>

#include "ofd/package/OpenSslSupport.h"
#include "ofd/seal/CDerNode.h"
#include "ofd/seal/OesIssuerSets_p.h"
#include "ofd/seal/OesSm2.h"
#include "ofd/seal/Oes_p.h"
#include "ofd/seal/SealReaders.h"

namespace XK {

using namespace oes;

namespace {

// VerifySeal compares this text with both algorithm fields, the seal's and the signature's, and
// answers 20 when either differs.
constexpr const char* kSm2WithSm3 = "1.2.156.10197.1.501";
// Holds the element with its tag and length bytes, because V1SealSignedData appends the array as
// it stands and counts its full size.
constexpr uint8_t kSm2WithSm3Der[] = {0x06, 0x08, 0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x01, 0x83, 0x75};

// ---------------------------------------------------------------------------
// Times

bool Digits(const std::string& text, size_t at, size_t count, int& value) {
    // Callers pass positions without measuring the text first, so a field that would run past the
    // end fails here before any character is read.
    if (at + count > text.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// A UTCTime (YYMMDDhhmm[ss]) or GeneralizedTime (YYYYMMDDhhmm[ss][.f])
// text, optionally ending in "Z" or an offset "+hhmm" / "-hhmm", as seconds
// since 1970 UTC. A time with neither is local time. nullopt unless the
// whole text reads.
std::optional<std::time_t> ReadTimeText(const std::string& text, bool generalized) {
    // Demands one character more than the digits up to the minute: 12 digits plus one for the
    // four-digit year, 10 plus one for the two-digit year. A text that stops right after the
    // minute is therefore refused.
    if (generalized ? text.size() < 13 : text.size() <= 10) return std::nullopt;
    std::tm fields{};
    size_t p = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (generalized) {
        if (!Digits(text, 0, 4, year)) return std::nullopt;
        p = 4;
    } else {
        if (!Digits(text, 0, 2, year)) return std::nullopt;
        // Two-digit years pivot at 50: "49" becomes 2049 and "50" becomes 1950.
        year += year < 50 ? 2000 : 1900;
        p = 2;
    }
    if (!Digits(text, p, 2, month) || !Digits(text, p + 2, 2, day) ||
        !Digits(text, p + 4, 2, hour) || !Digits(text, p + 6, 2, minute))
        return std::nullopt;
    p += 8;
    // Seconds are optional, but a digit here commits to two of them, so a lone digit fails the
    // whole text. Without seconds the field stays 0.
    if (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        if (!Digits(text, p, 2, second)) return std::nullopt;
        p += 2;
    }
    // The fraction is stepped over and dropped, since the result counts whole seconds; "." with no
    // digit after it fails. In the two-digit-year form a "." is not consumed here and is refused
    // by the suffix test below.
    if (generalized && p < text.size() && text[p] == '.') {
        const size_t start = ++p;
        while (p < text.size() && text[p] >= '0' && text[p] <= '9') ++p;
        if (p == start) return std::nullopt;
    }
    // Digits never yields a negative number, so only month and day, which start at 1, need a lower
    // bound.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    if (p == text.size()) {
        // A negative value makes mktime work out for itself whether daylight saving applies; the
        // zero from the initialiser would assert that it does not.
        fields.tm_isdst = -1;
        const std::time_t local = std::mktime(&fields);
        if (local == static_cast<std::time_t>(-1)) return std::nullopt;
        return local;
    }
    if (text[p] == 'Z' && p + 1 == text.size()) return timegm(&fields);
    // The sign must be followed by exactly four characters that end the text, which also keeps the
    // two Digits calls below inside it.
    if ((text[p] != '+' && text[p] != '-') || p + 5 != text.size()) return std::nullopt;
    int offsetHours = 0, offsetMinutes = 0;
    if (!Digits(text, p + 1, 2, offsetHours) || !Digits(text, p + 3, 2, offsetMinutes) ||
        offsetHours > 12 || offsetMinutes > 59)
        return std::nullopt;
    // The fields are local time at that offset: UTC lies the offset behind
    // for "+", ahead for "-".
    const long offset = (text[p] == '+' ? 1 : -1) * (offsetHours * 3600L + offsetMinutes * 60L);
    // For "+0800" the offset is 28800, so 12:00 in the text becomes 04:00 UTC; for "-0800" it is
    // -28800 and the result is 20:00 UTC.
    return timegm(&fields) - offset;
}

// The null test matters because ASN1_TIME_to_tm takes a null time to mean the current time. The
// fields it fills are in UTC, hence timegm and not mktime.
std::optional<std::time_t> CertificateTime(const ASN1_TIME* time) {
    std::tm fields{};
    if (!time || ASN1_TIME_to_tm(time, &fields) != 1) return std::nullopt;
    return timegm(&fields);
}

// Returns 0 or the code of the first failed check that the caller's flags ask for. The seal's
// period is judged before the signer certificate's, so a seal code wins when both would fail.
int CheckTimes(const OesSignatureRecord& r, const std::string& signTime, int flags) {
    const int timeFlags = kFailExpiredSeal | kFailExpiredSigner | kFailSignedOutsideSigner |
                          kFailExpiredSealSignedOutside | kFailExpiredSignerSignedOutside;
    if ((flags & timeFlags) == 0) return 0;
    const bool generalized = r.edition == 4;
    const auto start = ReadTimeText(r.seal.validStart.Text(), generalized);
    const auto end = ReadTimeText(r.seal.validEnd.Text(), generalized);
    const auto signedAt = ReadTimeText(signTime, generalized);
    // Read once, so that the seal and the certificate are held against the same instant.
    const std::time_t now = std::time(nullptr);

    const bool startsAfterSigning = start && signedAt && *start > *signedAt;
    const bool sealExpired = end && *end < now;
    const bool signedAfterEnd = end && signedAt && *end < *signedAt;
    // The combined case comes before the plain one because it implies it: with both flags set, a
    // seal that has expired and was also used outside its period gives 35, and testing 32 first
    // would hide that.
    if ((flags & kFailExpiredSealSignedOutside) && sealExpired && (startsAfterSigning || signedAfterEnd))
        return 35;
    if ((flags & kFailExpiredSeal) && sealExpired) return 32;

    // Leaves before the certificate is parsed when no signer check was asked for.
    if ((flags & (kFailExpiredSigner | kFailSignedOutsideSigner | kFailExpiredSignerSignedOutside)) == 0)
        return 0;
    X509Ptr signer = ReadCertificateDer(r.signerCert.content.data(), r.signerCert.content.size());
    if (!signer) return 0;
    const auto notBefore = CertificateTime(X509_get0_notBefore(signer.get()));
    const auto notAfter = CertificateTime(X509_get0_notAfter(signer.get()));
    const bool notYetValid = start && signedAt && notBefore && *notBefore > *signedAt;
    const bool endedBefore = end && signedAt && notAfter && *notAfter < *signedAt;
    const bool expired = end && signedAt && notAfter && *notAfter < now;
    // As with the seal, the narrowest case goes first. With all three flags set, an expired
    // certificate that was also outside its period at signing gives 36, one that merely expired
    // since gives 33, and 34 remains for one that is still unexpired.
    if ((flags & kFailExpiredSignerSignedOutside) && expired && (notYetValid || endedBefore)) return 36;
    if ((flags & kFailExpiredSigner) && expired) return 33;
    if ((flags & kFailSignedOutsideSigner) && (notYetValid || endedBefore)) return 34;
    return 0;
}

// ---------------------------------------------------------------------------
// Issuers

bool ChainsToBuiltInRow(X509* certificate, const IssuerSetTable& table, int row) {
    // The row is used as an index without a check, so the caller must keep it between 0 and
    // kIssuerSetRows - 1.
    std::vector<X509Ptr> roots;
    for (const std::string& text : table[static_cast<size_t>(row)]) {
        int room = 0;
        // The first call has no buffer and only obtains the size; the second fills the buffer and
        // leaves the decoded length in room, to which the vector is then cut.
        Base64DecodeFromString(text, nullptr, room);
        std::vector<uint8_t> bytes(static_cast<size_t>(room) + 1);
        // An entry that does not decode is passed over, so one bad entry does not disable the
        // other roots of its row.
        if (!Base64DecodeFromString(text, bytes.data(), room) || room <= 0) continue;
        bytes.resize(static_cast<size_t>(room));
        // This row's entries decode to PEM text, those of the other rows to DER.
        if (row == kPemIssuerRow) {
            // The BIO reads straight from bytes without copying them, so the vector must stay
            // alive and unchanged until the certificate has been read.
            BioPtr bio(BIO_new_mem_buf(bytes.data(), room));
            X509Ptr root(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
            if (root) roots.push_back(std::move(root));
        } else if (X509Ptr root = ReadCertificateDer(bytes.data(), bytes.size())) {
            roots.push_back(std::move(root));
        }
    }
    // Entries that failed to parse leave errors in OpenSSL's per-thread queue; they are dropped
    // here so that later code does not take them for its own.
    ERR_clear_error();
    return ChainsToRoots(certificate, roots);
}

// ---------------------------------------------------------------------------
// Signed data

void AppendLength(size_t length, std::vector<uint8_t>& out) {
    // Writes a DER length: 100 gives 64, 400 gives 82 01 90 and 70000 gives 83 01 11 70
    // (hexadecimal).
    if (length < 0x80) {
        out.push_back(static_cast<uint8_t>(length));
    } else if (length <= 0xFFFF) {
        out.insert(out.end(), {0x82, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    } else {
        out.insert(out.end(), {0x83, static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
                               static_cast<uint8_t>(length)});
    }
}

// What the maker of a version 1 seal signs: SEQUENCE { seal information,
// OCTET STRING maker certificate, OID SM2 with SM3 }.
std::vector<uint8_t> V1SealSignedData(const std::vector<uint8_t>& info,
                                      const std::vector<uint8_t>& makerCert) {
    std::vector<uint8_t> certificate{0x04};
    AppendLength(makerCert.size(), certificate);
    certificate.insert(certificate.end(), makerCert.begin(), makerCert.end());
    std::vector<uint8_t> out{0x30};
    // The length covers the three parts with their own headers. With 300 bytes of seal information
    // and a 500-byte certificate, the OCTET STRING takes 504 bytes and the identifier 10, so the
    // sequence opens with 30 82 03 2E.
    AppendLength(info.size() + certificate.size() + sizeof kSm2WithSm3Der, out);
    // The information arrives as a complete element and is copied unchanged, because the signature
    // covers its exact encoding.
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), certificate.begin(), certificate.end());
    out.insert(out.end(), kSm2WithSm3Der, kSm2WithSm3Der + sizeof kSm2WithSm3Der);
    return out;
}

bool VerifyWith(const OesElement& certificate, const std::vector<uint8_t>& data,
                const OesElement& signature) {
    return Sm2VerifyWithCertificate(certificate.content.data(), certificate.content.size(),
                                    data.data(), data.size(), signature.content.data(),
                                    signature.content.size());
}

// Whether a digest of the signer's certificate, by the algorithm a digest
// list entry names, equals the entry's value. nullopt for an algorithm the
// reader does not know.
std::optional<bool> DigestListed(const std::string& algorithm, const std::vector<uint8_t>& signer,
                                 const uint8_t* value, size_t length) {
    std::string name;
    // Lower-cases ASCII letters only, so "SM3" and "sm3" match alike while dotted identifiers pass
    // through unchanged.
    for (char c : algorithm) name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::vector<uint8_t> digest;
    if (name == "sm3" || name == "1.2.156.10197.1.401") {
        Sm3Digest sm3{};
        // A digest that cannot be computed is a mismatch, not nullopt: the algorithm is known, so
        // the entry still counts as compared.
        if (!Sm3(signer.data(), signer.size(), sm3)) return false;
        digest.assign(sm3.begin(), sm3.end());
    } else {
        const EVP_MD* md = name == "sha1" || name == "sha-1" || name == "1.3.14.3.2.26" ? EVP_sha1()
                           : name == "sha256" || name == "sha-256" || name == "2.16.840.1.101.3.4.2.1"
                               ? EVP_sha256()
                               : nullptr;
        if (!md) return std::nullopt;
        // EVP_Digest needs room for the largest digest; the vector is cut to the real size
        // afterwards, as the length comparison below relies on it.
        digest.resize(EVP_MAX_MD_SIZE);
        unsigned int size = 0;
        if (EVP_Digest(signer.data(), signer.size(), digest.data(), &size, md, nullptr) != 1) return false;
        digest.resize(size);
    }
    return length == digest.size() &&
           ConstantTimeEqual(std::string(digest.begin(), digest.end()),
                             std::string(reinterpret_cast<const char*>(value), length));
}

bool SameBytes(const std::vector<uint8_t>& signer, const uint8_t* bytes, size_t length) {
    return length == signer.size() &&
           ConstantTimeEqual(std::string(signer.begin(), signer.end()),
                             std::string(reinterpret_cast<const char*>(bytes), length));
}

}  // namespace

SealSignerBinding CheckSealSignerBinding(const OesSignatureRecord& r) {
    const OesSealRecord& seal = r.seal;
    const std::vector<uint8_t>& signer = r.signerCert.content;
    // With no signer certificate there is nothing an entry could match, so the list is not even
    // parsed.
    if (signer.empty()) return SealSignerBinding::kNotListed;
    // Version 1 seals have no list type: their list holds certificates.
    const int type = r.edition == 4 ? (seal.certListType.content.size() == 1 ? seal.certListType.content[0] : -1) : 1;
    // The type is -1 when the field does not hold exactly one byte, and that ends here along with
    // the unknown values.
    if (type != 1 && type != 2) return SealSignerBinding::kCannotCheck;
    // The content has no outer header, so the list's entries are the top-level nodes and are
    // walked as siblings. The unique_ptr owns them; the loop only borrows.
    std::unique_ptr<CDerNode> list =
        seal.certList.content.empty() ? nullptr : ParseDer(seal.certList.content.data(), seal.certList.content.size());
    // Separates "compared and not found" from "nothing could be compared". In a digest list,
    // entries that all name unknown algorithms leave it false and give kCannotCheck; a single SM3
    // entry that differs makes the answer kNotListed.
    bool compared = false;
    for (const CDerNode* node = list.get(); node; node = node->GetNextSibling()) {
        const size_t contentLength = static_cast<size_t>(node->GetContentLength());
        if (type == 1 && node->GetTag() == 0x04) {
            compared = true;
            if (SameBytes(signer, node->GetContent(), contentLength)) return SealSignerBinding::kListed;
        } else if (type == 1 && node->GetTag() == 0x30) {
            // A certificate written as itself rather than inside an OCTET
            // STRING.
            compared = true;
            // The signer's bytes are a whole certificate including its outer header, so the header
            // length is added to the content length here.
            if (SameBytes(signer, node->GetElement(),
                          static_cast<size_t>(node->GetHeaderLength()) + contentLength))
                return SealSignerBinding::kListed;
        } else if (type == 2 && node->GetTag() == 0x30) {
            // SEQUENCE { PrintableString algorithm, OCTET STRING digest }.
            const CDerNode* algorithm = node->GetFirstChild();
            const CDerNode* digest = algorithm ? algorithm->GetNextSibling() : nullptr;
            // An entry without children also lands here, since digest is then null, so algorithm
            // is never dereferenced as null below.
            if (!digest || digest->GetTag() != 0x04) continue;
            const std::string name(reinterpret_cast<const char*>(algorithm->GetContent()),
                                   static_cast<size_t>(algorithm->GetContentLength()));
            const std::optional<bool> listed = DigestListed(
                name, signer, digest->GetContent(), static_cast<size_t>(digest->GetContentLength()));
            if (!listed) continue;
            compared = true;
            if (*listed) return SealSignerBinding::kListed;
        }
    }
    // A list of known type that names nobody binds nobody; one whose
    // entries are all of forms the reader cannot compare is not decided.
    if (!compared && list) return SealSignerBinding::kCannotCheck;
    // An empty list, or one that yields no nodes, leaves list null and is answered here as well.
    return SealSignerBinding::kNotListed;
}

SealSignerBinding GetSealSignerBinding(const uint8_t* value, int length) {
    OesSignatureRecord record;
    // Version number 2 selects the version 1 reader; every other result is tried as version 4, and
    // a value that is neither then fails to read.
    const int edition = GetSignatureVersion(value, length) == 2 ? 1 : 4;
    const int read = edition == 4 ? ReadSignatureV4(value, length, record) : ReadSignatureV1(value, length, record);
    if (read != 0) return SealSignerBinding::kNotSeal;
    return CheckSealSignerBinding(record);
}

namespace {

int VerifySeal(const uint8_t* value, int length, int edition, const uint8_t* digest, int digestLength,
               const std::string& property, int flags, int kind, const char* signerRoots,
               const char* makerRoots) {
    // Stops at the first failure, so the code names the earliest step that did not hold, and later
    // steps may rely on the earlier ones.
    OesSignatureRecord r;
    const int read = edition == 4 ? ReadSignatureV4(value, length, r) : ReadSignatureV1(value, length, r);
    if (read != 0) return 19;
    std::vector<uint8_t> info;
    // The signature covers the encoded bytes, so the element is taken from the value itself and
    // not rebuilt from the parsed record.
    if (GetSealInfoElement(value, length, info) < 0) return 6;
    if (r.seal.signAlgorithm.Text() != kSm2WithSm3) return 20;
    const std::vector<uint8_t> sealData =
        edition == 4 ? info : V1SealSignedData(info, r.seal.makerCert.content);
    if (!VerifyWith(r.seal.makerCert, sealData, r.seal.signedValue)) return 22;
    // The flag skips only the maker's issuer; the maker's signature above has been checked either
    // way.
    if (!(flags & kSkipMakerIssuerCheck) &&
        CheckCertificateIssuer(r.seal.makerCert.content.data(), static_cast<int>(r.seal.makerCert.content.size()),
                               kind, makerRoots) != 0)
        return 9;

    std::vector<uint8_t> toBeSigned;
    if (GetToBeSignedElement(value, length, toBeSigned) < 0) return 19;
    if (r.signAlgorithm.Text() != kSm2WithSm3) return 20;
    if (!VerifyWith(r.signerCert, toBeSigned, r.signature)) return 22;
    if (CheckCertificateIssuer(r.signerCert.content.data(), static_cast<int>(r.signerCert.content.size()), kind,
                               signerRoots) != 0)
        return 16;
    // The seal binds its signers: a signer the seal's list does not name
    // signed with a seal that is not theirs, whatever the caller's flags.
    if (CheckSealSignerBinding(r) == SealSignerBinding::kNotListed) return 37;
    if (const int time = CheckTimes(r, r.signTime.Text(), flags)) return time;

    // The data hash must be the digest itself: a shorter hash would match
    // any digest that begins with it.
    const std::string hash(r.dataHash.content.begin(), r.dataHash.content.end());
    // Both strings are built with explicit lengths, so zero bytes inside a digest are compared
    // like any others.
    if (!ConstantTimeEqual(hash, std::string(reinterpret_cast<const char*>(digest),
                                             static_cast<size_t>(digestLength))))
        return 17;
    if ((flags & kCheckProperty) && r.propertyInfo.Text() != property) return 18;
    return 0;
}

}  // namespace

// Answers 0 or 22; VerifySeal turns a failure into 9 for the seal maker and 16 for the signer.
int CheckCertificateIssuer(const uint8_t* certificate, int length, int kind, const char* rootConfig) {
    if (kind == kIssuerNone) return 0;
    if (!certificate || length <= 0 || !EnsureOpenSslProviders()) return 22;
    // Without a root configuration this kind goes on to the built-in sets below.
    if (kind == kIssuerConfigured && rootConfig) {
        std::vector<std::vector<uint8_t>> roots;
        if (!ReadRootConfig(rootConfig, roots)) return 22;
        return VerifyChainToRoots(certificate, length, roots) ? 0 : 22;
    }
    X509Ptr x509 = ReadCertificateDer(certificate, static_cast<size_t>(length));
    if (!x509) return 22;
    // Taken once, so all rows tried in this call come from the same table.
    const IssuerSetTable table = CurrentIssuerSets();
    // A kind that is a row number is held to that row alone; for other kinds reaching this point,
    // a chain to any row is enough.
    if (kind >= 0 && kind < kIssuerSetRows) return ChainsToBuiltInRow(x509.get(), table, kind) ? 0 : 22;
    for (int row = 0; row < kIssuerSetRows; ++row)
        if (ChainsToBuiltInRow(x509.get(), table, row)) return 0;
    return 22;
}

int VerifySealSignature(int, int, const char* property, int propertyLength, const uint8_t* digest,
                        int digestLength, const char* signMethod, int signMethodLength,
                        const char* signTime, int signTimeLength, const uint8_t* signedValue,
                        int signedValueLength, int flags, int issuerKind, const char* signerRoots,
                        const char* makerRoots) {
    if (!property || propertyLength <= 0 || !digest || digestLength <= 0 || !signMethod ||
        signMethodLength <= 0 || !signTime || signTimeLength <= 0 || !signedValue || signedValueLength <= 0)
        return 2;
    if (!EnsureOpenSslProviders()) return 2;

    // A detached PKCS#7 value over the digest bytes. Its signer passes the
    // same issuer check as a seal signer would.
    if (Pkcs7Ptr p7 = ReadSignedData(signedValue, static_cast<size_t>(signedValueLength))) {
        X509Ptr signer;
        if (VerifySignerInfos(p7.get(), digest, static_cast<size_t>(digestLength), &signer)) {
            // The issuer check takes encoded bytes, so the signer found during verification is
            // written back to DER.
            const std::vector<uint8_t> der = CertificateToDer(signer.get());
            return CheckCertificateIssuer(der.data(), static_cast<int>(der.size()), issuerKind, signerRoots) == 0
                       ? 0
                       : 16;
        }
    }
    const int edition = GetSignatureVersion(signedValue, signedValueLength) == 2 ? 1 : 4;
    return VerifySeal(signedValue, signedValueLength, edition, digest, digestLength,
                      std::string(property, static_cast<size_t>(propertyLength)), flags, issuerKind,
                      signerRoots, makerRoots);
}

}  // namespace XK
