/*
 * Turns one X.509 certificate into display texts with OpenSSL. Attach or SetCertificate puts the
 * certificate into m_cert, and m_owned records whether Release has to free it. ParseAll then runs
 * the getters one after another and stores their texts in a CertFieldRecord. The getters with a
 * buffer build a std::string and pass it to Emit, which keeps the size-then-copy contract, and
 * Buffered makes both calls of that contract. A getter without a certificate returns an error code
 * or an empty text, so a certificate has to be set before any text can be had.
 */
#include "seal/CSeal_ParserCert.h"

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <QDateTime>

namespace {

// Writes text and its terminating zero into buffer when it fits; with a
// null buffer only the needed size.
int Emit(const std::string& text, char* buffer, int* length) {
    // No failure path changes the length, so after kBufferTooSmall it still holds the size the
    // caller passed in. The needed size comes from a call with a null buffer.
    if (!length) return CSeal_ParserCert::kNoLength;
    // The query counts the terminating zero and the copy does not: for the text "CN=ab" the query
    // reports 6, and the copy needs 6 bytes and then reports 5.
    const int needed = static_cast<int>(text.size()) + 1;
    if (!buffer) {
        *length = needed;
        return CSeal_ParserCert::kOk;
    }
    if (*length < needed) return CSeal_ParserCert::kBufferTooSmall;
    std::memcpy(buffer, text.c_str(), static_cast<size_t>(needed));
    *length = needed - 1;
    return CSeal_ParserCert::kOk;
}

// The format must take one unsigned value and yield at most seven characters, since longer output
// would be cut to the piece buffer. The blank after the last byte stays in the text: the bytes 0a
// ff give "0a ff " with "%02x " and "a ff " with "%x ".
std::string HexBytes(const unsigned char* data, int length, const char* format) {
    std::string text;
    char piece[8];
    for (int i = 0; i < length; ++i) {
        std::snprintf(piece, sizeof piece, format, data[i]);
        text += piece;
    }
    return text;
}

// The first entry of the name of that kind as UTF-8, whole (its string
// type converted); empty when the entry is absent or does not convert.
std::string NameText(X509_NAME* name, int nid) {
    // A start position of -1 begins the search before entry 0, so the first match is found. Later
    // entries of the same kind, such as a second OU, are not looked at.
    const int index = name ? X509_NAME_get_index_by_NID(name, nid, -1) : -1;
    if (index < 0) return {};
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
    unsigned char* utf8 = nullptr;
    const int length = data ? ASN1_STRING_to_UTF8(&utf8, data) : -1;
    // A negative length is a failed conversion, while zero is an empty text that may still own a
    // buffer. Both paths free it, and OPENSSL_free accepts null.
    if (length <= 0) {
        OPENSSL_free(utf8);
        return {};
    }
    std::string text(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
    OPENSSL_free(utf8);
    // A text stops at an embedded zero, as a C string would.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// "yyyy-MM-dd hh:mm:ss" of an ASN.1 time in local time. OpenSSL reads
// every form a certificate may carry (UTCTime and GeneralizedTime, with "Z",
// an offset from UTC or fractions of a second); empty for a time it does
// not take.
QString TimeText(const ASN1_TIME* time) {
    // A null time would read as now.
    if (!time) return {};
    struct tm utc {};
    if (ASN1_TIME_to_tm(time, &utc) != 1) return {};
    // struct tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 is January
    // 2024. The value is marked as UTC because ASN1_TIME_to_tm has already applied any offset.
    const QDateTime when(QDate(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday),
                         QTime(utc.tm_hour, utc.tm_min, utc.tm_sec), Qt::UTC);
    if (!when.isValid()) return {};
    // The conversion uses the time zone of the machine, so the same certificate can show different
    // hours on two computers.
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Takes the text up to its first zero byte and maps each byte to one character. A getter that
// yields UTF-8 has to go through the utf8 branch of Buffered instead.
QString Latin(const std::string& bytes) { return QString::fromLatin1(bytes.c_str()); }

// A buffered getter's text into a field: the size it needs is asked first,
// so a long text (a subject of many name parts) comes whole.
template <typename Getter>
QString Buffered(const CSeal_ParserCert& parser, Getter getter, bool utf8) {
    // The getter runs twice, first for the size and then for the text, so an extension is decoded
    // twice for one field. That is harmless because the getters are const and the certificate
    // stays the same between the calls.
    int length = 0;
    if ((parser.*getter)(nullptr, &length) != CSeal_ParserCert::kOk || length <= 0) return {};
    // The reported size includes the terminating zero, so the buffer has room for it. After the
    // second call length is one less and covers just the text, which is what fromUtf8 needs below.
    std::string buffer(static_cast<size_t>(length), '\0');
    if ((parser.*getter)(buffer.data(), &length) != CSeal_ParserCert::kOk) return {};
    if (utf8) return QString::fromUtf8(buffer.data(), length);
    return Latin(buffer.c_str());
}

}  // namespace

const QString* CertFieldRecord::Field(int n) const {
    // The order here has to follow the order of the members in CertFieldRecord, because callers
    // address a text by its number. For example, Field(3) is the issuer and Field(13) the CRL
    // distribution points. A field added to the record needs an entry here and a larger
    // kFieldCount.
    const QString* fields[kFieldCount] = {&version,     &serialNumber,     &signatureAlgorithm,    &issuer,
                                          &subject,     &validFrom,        &validTo,               &fingerprint,
                                          &publicKey,   &basicConstraints, &keyUsage,              &authorityKeyId,
                                          &subjectKeyId, &crlDistributionPoints};
    return n >= 0 && n < kFieldCount ? fields[n] : nullptr;
}

CSeal_ParserCert::~CSeal_ParserCert() { Release(); }

void CSeal_ParserCert::Release() {
    // A certificate given through SetCertificate belongs to the caller and must not be freed here.
    // Clearing both members afterwards makes a second Release harmless, for example the
    // destructor's after an Attach that failed.
    if (m_owned) X509_free(m_cert);
    m_cert = nullptr;
    m_owned = false;
}

bool CSeal_ParserCert::Attach(const uint8_t* der, int length) {
    // The old certificate goes before the new bytes are looked at, so a failed Attach leaves the
    // object empty instead of keeping the previous certificate.
    Release();
    if (!der || length <= 0) return false;
    // d2i_X509 moves the pointer it is given past the bytes it has read, so it works on a copy of
    // der.
    const unsigned char* cursor = der;
    m_cert = d2i_X509(nullptr, &cursor, length);
    m_owned = m_cert != nullptr;
    return m_cert != nullptr;
}

// Release has set m_owned to false and it stays so, which is why the caller must keep the
// certificate alive for as long as this object uses it. A null pointer leaves the object without a
// certificate.
void CSeal_ParserCert::SetCertificate(X509* certificate) {
    Release();
    m_cert = certificate;
}

QString CSeal_ParserCert::GetVersion() const {
    if (!m_cert) return {};
    // The encoded version counts from zero, so the stored value 2 means V3. The default covers 0,
    // the value for V1, and any number outside the known versions.
    switch (X509_get_version(m_cert)) {
    case 1: return QStringLiteral("V2");
    case 2: return QStringLiteral("V3");
    default: return QStringLiteral("V1");
    }
}

QString CSeal_ParserCert::GetFingerprint() const {
    if (!m_cert) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The digest is taken over the DER form of the whole certificate. SHA-1 gives 20 bytes, so the
    // text has 60 characters with its last blank.
    if (X509_digest(m_cert, EVP_sha1(), digest, &size) != 1) return {};
    return Latin(HexBytes(digest, static_cast<int>(size), "%02x "));
}

QString CSeal_ParserCert::GetPublicKey() const {
    const ASN1_BIT_STRING* key = m_cert ? X509_get0_pubkey_bitstr(m_cert) : nullptr;
    if (!key) return {};
    // The limit keeps the text at 1998 characters or fewer, three for each byte. The key of a
    // 2048-bit RSA certificate takes 270 bytes and is shown whole. The bit string belongs to the
    // certificate and is not freed.
    const int length = std::min(ASN1_STRING_length(key), kMaxPublicKeyBytes);
    return Latin(HexBytes(ASN1_STRING_get0_data(key), length, "%02x "));
}

int CSeal_ParserCert::GetValidity(QString& from, QString& to) const {
    // Without a certificate both texts keep what they held before. With one, the result is kOk
    // even if a time does not convert, and that text is then empty.
    if (!m_cert) return kNoLength;
    from = TimeText(X509_get0_notBefore(m_cert));
    to = TimeText(X509_get0_notAfter(m_cert));
    return kOk;
}

int CSeal_ParserCert::GetSerialNumber(char* buffer, int* length) const {
    if (!m_cert) return kNoCertificate;
    if (!length) return kNoLength;
    BIGNUM* number = ASN1_INTEGER_to_BN(X509_get0_serialNumber(m_cert), nullptr);
    // BN_bn2hex writes whole bytes, so the serial number 10 reads "0A", and a negative number gets
    // a leading minus. The chain of null checks lets a failed conversion end in kAbsent with
    // nothing left allocated.
    char* hex = number ? BN_bn2hex(number) : nullptr;
    BN_free(number);
    if (!hex) return kAbsent;
    const std::string text = hex;
    OPENSSL_free(hex);
    return Emit(text, buffer, length);
}

int CSeal_ParserCert::GetSignatureAlgorithm(char* buffer, int* length) const {
    if (!m_cert) return kNoCertificate;
    if (!length) return kNoLength;
    const X509_ALGOR* algorithm = nullptr;
    // The algorithm pointer refers to memory inside the certificate and is not freed. It describes
    // the signature over the certificate, not the type of the public key.
    X509_get0_signature(nullptr, &algorithm, m_cert);
    const ASN1_OBJECT* object = nullptr;
    if (algorithm) X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
    char oid[128];
    // The last argument asks for the number form even where OpenSSL knows a name, so SHA-256 with
    // RSA reads "1.2.840.113549.1.1.11".
    if (!object || OBJ_obj2txt(oid, sizeof oid, object, 1) <= 0) return kAbsent;
    return Emit(oid, buffer, length);
}

int CSeal_ParserCert::GetIssuerCommonName(char* buffer, int* length) const {
    if (!m_cert) return kNoCertificate;
    if (!length) return kNoLength;
    const std::string name = NameText(X509_get_issuer_name(m_cert), NID_commonName);
    // An issuer without a usable common name is reported as kAbsent. GetSubjectName differs here:
    // it returns kOk with an empty text when none of its parts exist.
    if (name.empty()) return kAbsent;
    return Emit(name, buffer, length);
}

int CSeal_ParserCert::GetSubjectName(char* buffer, int* length) const {
    if (!m_cert) return kNoCertificate;
    if (!length) return kNoLength;
    X509_NAME* subject = X509_get_subject_name(m_cert);
    std::string text;
    // The separator follows C, O and OU even when nothing comes after it.
    const std::pair<int, const char*> parts[] = {
        {NID_countryName, "C="}, {NID_organizationName, "O="}, {NID_organizationalUnitName, "OU="}};
    // Parts that are missing leave no gap: C "CN", O "Org" and CN "Test" without an OU give "C=CN,
    // O=Org, CN=Test". Without the CN the same subject ends as "C=CN, O=Org, ".
    for (const auto& [nid, key] : parts) {
        const std::string value = NameText(subject, nid);
        if (!value.empty()) text += key + value + ", ";
    }
    const std::string common = NameText(subject, NID_commonName);
    if (!common.empty()) text += "CN=" + common;
    return Emit(text, buffer, length);
}

int CSeal_ParserCert::GetCRLDistributionPoints(char* buffer, int* length) const {
    if (!m_cert) return kNoCertificate;
    if (!length) return kNoLength;
    // X509_get_ext_d2i returns a newly decoded copy that has to be freed here. Null stands for an
    // extension that is absent and also for one that does not decode, so kNoExtension covers both
    // cases.
    auto* points = static_cast<STACK_OF(DIST_POINT)*>(X509_get_ext_d2i(m_cert, NID_crl_distribution_points, nullptr, nullptr));
    if (!points) return kNoExtension;
    std::string text;
    for (int i = 0; i < sk_DIST_POINT_num(points); ++i) {
        const DIST_POINT* point = sk_DIST_POINT_value(points, i);
        // distpoint->name is a union, and type 0 says that it holds fullname. Reading fullname for
        // the other type would take a different structure for a list of names.
        if (!point || !point->distpoint || point->distpoint->type != 0) continue;
        const GENERAL_NAMES* names = point->distpoint->name.fullname;
        for (int j = 0; j < sk_GENERAL_NAME_num(names); ++j) {
            const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, j);
            if (!name || name->type != GEN_URI) continue;
            const ASN1_IA5STRING* uri = name->d.uniformResourceIdentifier;
            const std::string value(reinterpret_cast<const char*>(ASN1_STRING_get0_data(uri)),
                                    static_cast<size_t>(ASN1_STRING_length(uri)));
            // Values of six bytes or fewer are left out, so "http:/" is dropped and a text of
            // seven characters is kept.
            if (value.size() <= 6) continue;
            if (!text.empty()) text += " | ";
            text += value;
        }
    }
    sk_DIST_POINT_pop_free(points, DIST_POINT_free);
    // An extension without any usable URI gives kOk and an empty text, which differs from
    // kNoExtension.
    return Emit(text, buffer, length);
}

int CSeal_ParserCert::GetBasicConstraints(char* buffer, int* length) const {
    if (!m_cert) return kNoCertificate;
    if (!length) return kNoLength;
    auto* constraints = static_cast<BASIC_CONSTRAINTS*>(X509_get_ext_d2i(m_cert, NID_basic_constraints, nullptr, nullptr));
    if (!constraints) return kNoExtension;
    std::string text;
    // A path length is looked at for a CA alone. Its pointer tells "no limit" from a limit of
    // zero: null reads "None", while a stored 0 reads "Path Length Constraint=0".
    if (!constraints->ca) {
        text = "Subject Type=End Entity; Path Length Constraint=None";
    } else if (constraints->pathlen) {
        text = "Subject Type=CA; Path Length Constraint=" + std::to_string(ASN1_INTEGER_get(constraints->pathlen));
    } else {
        text = "Subject Type=CA; Path Length Constraint=None";
    }
    BASIC_CONSTRAINTS_free(constraints);
    return Emit(text, buffer, length);
}

int CSeal_ParserCert::GetKeyUsage(char* buffer, int* length) const {
    if (!m_cert) return kNoCertificate;
    if (!length) return kNoLength;
    auto* usage = static_cast<ASN1_BIT_STRING*>(X509_get_ext_d2i(m_cert, NID_key_usage, nullptr, nullptr));
    if (!usage) return kNoExtension;
    const unsigned char* data = ASN1_STRING_get0_data(usage);
    const int size = ASN1_STRING_length(usage);
    // The first byte takes the low eight bits and the second the next eight, so the bytes 00 80
    // give 0x8000. The value is built before the bit string is freed, because data points into it.
    unsigned value = size > 0 ? data[0] : 0;
    if (size > 1) value |= static_cast<unsigned>(data[1]) << 8;
    ASN1_BIT_STRING_free(usage);
    // The two texts with two blanks are written so.
    const std::pair<unsigned, const char*> names[] = {
        {0x80, "Digital Signature, "}, {0x40, "Non-Repudiation, "},     {0x20, "Key Encipherment, "},
        {0x10, "Data  Encipherment, "}, {0x08, "Key  Agreement, "},     {0x04, "Certificate Signature, "},
        {0x02, "CRL Signature, "}};
    std::string text;
    // The single byte 06 gives "Certificate Signature, CRL Signature, (6)". Bits without a name,
    // such as 0x01 or those of the second byte, show up just in the hexadecimal number at the end.
    for (const auto& [bit, name] : names)
        if (value & bit) text += name;
    char tail[16];
    std::snprintf(tail, sizeof tail, "(%x)", value & 0xffffu);
    text += tail;
    return Emit(text, buffer, length);
}

int CSeal_ParserCert::GetAuthorityKeyId(char* buffer, int* length) const {
    if (!m_cert) return kNoCertificate;
    if (!length) return kNoLength;
    auto* key = static_cast<AUTHORITY_KEYID*>(X509_get_ext_d2i(m_cert, NID_authority_key_identifier, nullptr, nullptr));
    if (!key) return kNoExtension;
    std::string text = "KeyID=";
    // The key identifier is optional in this extension, and without it the text stays "KeyID=". An
    // issuer name or serial number given in its place is not shown.
    if (key->keyid) text += HexBytes(ASN1_STRING_get0_data(key->keyid), ASN1_STRING_length(key->keyid), "%x ");
    AUTHORITY_KEYID_free(key);
    return Emit(text, buffer, length);
}

int CSeal_ParserCert::GetSubjectKeyId(char* buffer, int* length) const {
    if (!m_cert) return kNoCertificate;
    if (!length) return kNoLength;
    auto* key = static_cast<ASN1_OCTET_STRING*>(X509_get_ext_d2i(m_cert, NID_subject_key_identifier, nullptr, nullptr));
    if (!key) return kNoExtension;
    const std::string text = HexBytes(ASN1_STRING_get0_data(key), ASN1_STRING_length(key), "%02x ");
    ASN1_OCTET_STRING_free(key);
    return Emit(text, buffer, length);
}

void CSeal_ParserCert::ParseAll(CertFieldRecord* record) const {
    // Without a certificate the record keeps its earlier texts. With one, all fourteen fields are
    // written, so a reused record carries nothing over from the certificate before.
    if (!record || !m_cert) return;
    record->version = GetVersion();
    record->serialNumber = Buffered(*this, &CSeal_ParserCert::GetSerialNumber, false);
    record->signatureAlgorithm = Buffered(*this, &CSeal_ParserCert::GetSignatureAlgorithm, false);
    // The issuer and the subject are read as UTF-8 because NameText converts them to it. The other
    // buffered texts are taken byte by byte.
    record->issuer = Buffered(*this, &CSeal_ParserCert::GetIssuerCommonName, true);
    record->subject = Buffered(*this, &CSeal_ParserCert::GetSubjectName, true);
    GetValidity(record->validFrom, record->validTo);
    record->fingerprint = GetFingerprint();
    record->publicKey = GetPublicKey();
    record->basicConstraints = Buffered(*this, &CSeal_ParserCert::GetBasicConstraints, false);
    record->keyUsage = Buffered(*this, &CSeal_ParserCert::GetKeyUsage, false);
    record->authorityKeyId = Buffered(*this, &CSeal_ParserCert::GetAuthorityKeyId, false);
    record->subjectKeyId = Buffered(*this, &CSeal_ParserCert::GetSubjectKeyId, false);
    record->crlDistributionPoints = Buffered(*this, &CSeal_ParserCert::GetCRLDistributionPoints, false);
}
