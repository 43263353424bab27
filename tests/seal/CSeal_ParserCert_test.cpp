// The certificate field formatter over certificates made by the test, in
// two time zones.
#include "seal/CSeal_ParserCert.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "support/PfxFixture.h"
#include "tests/seal/SealTestSupport.h"

namespace {

// Builds X.509 certificates in memory from a small description, runs them through the certificate
// field formatter and compares the texts and return codes that come back. A CertSpec starts as a
// complete default certificate; a test changes what it needs, MakeCertificate turns the
// description into signed DER, and Parse attaches that DER to a new parser and hands back the
// filled record. Validity is shown in local time, so the tests that compare times hold a ZoneScope
// while they parse. The last test calls the parser directly instead, to see its buffer and length
// protocol, its codes and who owns the certificate.
struct CertSpec {
    std::vector<std::pair<const char*, std::string>> subject = {{"CN", "Kelvane formatter"}};
    const char* notBefore = "991231160000Z";
    const char* notAfter = "20491231160000Z";
    const char* keyUsage = "digitalSignature,nonRepudiation";
    // Basic constraints: "" for none.
    const char* basic = "critical,CA:TRUE";
    std::vector<uint8_t> keyId = {0x0a, 0xff, 0x01};
    // The middle address has no counterpart in the text the first test expects, which joins the
    // two http addresses with " | ".
    const char* crl = "URI:http://crl.example/one.crl,URI:a:b,URI:http://crl.example/two.crl";
    std::string issuer = "Kelvane 根";
    // The subject's common name as "名称" in a BMPString (UTF-16), as some
    // producers write it.
    bool bmpName = false;
};

// Adds one extension written in OpenSSL's configuration syntax. A null or empty value adds
// nothing, which is how a CertSpec asks for a certificate without that extension. ASSERT_NE needs
// a function returning void; when it fails it leaves this function, while MakeCertificate goes on.
void AddExtension(X509* cert, int nid, const char* value) {
    if (!value || !*value) return;
    X509V3_CTX context;
    // With no configuration database the value has to be complete in itself and can't refer to a
    // named section.
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    ASSERT_NE(extension, nullptr) << value;
    // X509_add_ext puts a copy at the end of the list (-1), so the extension made here still has
    // to be freed.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// Returns the DER bytes, or an empty string if the encoding fails, so callers check for empty
// before parsing. The certificate is signed with its own key although issuer and subject differ;
// the two names can then be told apart in the record.
std::string MakeCertificate(const CertSpec& spec) {
    XK::EnsureOpenSslProviders();
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "prime256v1");
    X509* cert = X509_new();
    // The encoded version counts from zero: 2 means version 3, the one that allows extensions, and
    // is expected as "V3".
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 0x1a2b3c);
    // A two-digit year makes a UTCTime and a four-digit year a GeneralizedTime, so the string in
    // the CertSpec also chooses which encoding the parser meets.
    EXPECT_EQ(ASN1_TIME_set_string(X509_getm_notBefore(cert), spec.notBefore), 1) << spec.notBefore;
    EXPECT_EQ(ASN1_TIME_set_string(X509_getm_notAfter(cert), spec.notAfter), 1) << spec.notAfter;
    X509_set_pubkey(cert, key);
    // This pointer belongs to the certificate: entries added through it change the certificate
    // directly, and it must not be freed.
    X509_NAME* name = X509_get_subject_name(cert);
    if (spec.bmpName) {
        const unsigned char bmp[] = {0x54, 0x0d, 0x79, 0xf0};  // 名称
        X509_NAME_add_entry_by_txt(name, "CN", V_ASN1_BMPSTRING, bmp, sizeof bmp, -1, 0);
    } else {
        // Entries go in as the CertSpec lists them, which lets a case give them in another order
        // than the one shown.
        for (const auto& [field, value] : spec.subject)
            X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0);
    }
    X509_NAME* issuer = X509_NAME_new();
    X509_NAME_add_entry_by_txt(issuer, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(spec.issuer.c_str()),
                               -1, -1, 0);
    // The certificate takes a copy of the name, hence the free that follows.
    X509_set_issuer_name(cert, issuer);
    X509_NAME_free(issuer);
    AddExtension(cert, NID_key_usage, spec.keyUsage);
    AddExtension(cert, NID_basic_constraints, spec.basic);
    AddExtension(cert, NID_crl_distribution_points, spec.crl);
    if (!spec.keyId.empty()) {
        ASN1_OCTET_STRING* id = ASN1_OCTET_STRING_new();
        ASN1_OCTET_STRING_set(id, spec.keyId.data(), static_cast<int>(spec.keyId.size()));
        X509_add1_ext_i2d(cert, NID_subject_key_identifier, id, 0, 0);
        AUTHORITY_KEYID* authority = AUTHORITY_KEYID_new();
        // AUTHORITY_KEYID_free also frees its keyid, so it needs a duplicate; sharing id would
        // free it twice.
        authority->keyid = ASN1_OCTET_STRING_dup(id);
        X509_add1_ext_i2d(cert, NID_authority_key_identifier, authority, 0, 0);
        AUTHORITY_KEYID_free(authority);
        ASN1_OCTET_STRING_free(id);
    }
    // The signature covers the names, times, key and extensions, so signing has to come after the
    // last of them is set.
    X509_sign(cert, key, EVP_sha256());
    unsigned char* der = nullptr;
    // With der null, i2d_X509 allocates the buffer itself, to be released with OPENSSL_free. A
    // negative size means failure and becomes an empty string.
    const int size = i2d_X509(cert, &der);
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(size > 0 ? size : 0));
    OPENSSL_free(der);
    X509_free(cert);
    EVP_PKEY_free(key);
    return bytes;
}

// Counts characters, not bytes: Chinese(21) is 63 bytes in UTF-8.
std::string Chinese(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "章";
    return text;
}

// The result of Attach is not looked at here; for bytes that are no certificate, ParseAll leaves
// the fields empty, and the comparison in the test shows it.
CertFieldRecord Parse(const std::string& der) {
    CSeal_ParserCert parser;
    parser.Attach(reinterpret_cast<const uint8_t*>(der.data()), static_cast<int>(der.size()));
    CertFieldRecord record;
    parser.ParseAll(&record);
    return record;
}

// The local time zone for a scope.
class ZoneScope {
public:
    // The C library takes the zone from TZ when tzset runs, so m_env has to be initialised before
    // the body.
    explicit ZoneScope(const char* zone) : m_env("TZ", std::string(zone)) { tzset(); }
    ~ZoneScope() { tzset(); }

private:
    sealtest::EnvScope m_env;
};

}  // namespace

TEST(CertFormatter, FieldsOfAMadeCertificate) {
    struct Zone {
        const char* name;
        const char* from;
        const char* to;
    };
    const std::string der = MakeCertificate({});
    ASSERT_FALSE(der.empty());
    // One certificate, two zones: 16:00 UTC on 31 December is midnight of the next year at +8
    // hours, so a missing conversion shows in the date and the year as well as in the hour.
    for (const Zone& zone : {Zone{"Asia/Shanghai", "2000-01-01 00:00:00", "2050-01-01 00:00:00"},
                             Zone{"UTC", "1999-12-31 16:00:00", "2049-12-31 16:00:00"}}) {
        SCOPED_TRACE(zone.name);
        ZoneScope scope(zone.name);
        const CertFieldRecord record = Parse(der);
        EXPECT_EQ(record.version, QStringLiteral("V3"));
        EXPECT_EQ(record.serialNumber, QStringLiteral("1A2B3C"));
        EXPECT_EQ(record.signatureAlgorithm, QStringLiteral("1.2.840.10045.4.3.2"));
        EXPECT_EQ(record.issuer, QStringLiteral("Kelvane 根"));
        EXPECT_EQ(record.subject, QStringLiteral("CN=Kelvane formatter"));
        EXPECT_EQ(record.validFrom, QString::fromLatin1(zone.from));
        EXPECT_EQ(record.validTo, QString::fromLatin1(zone.to));
        // The number in brackets is the raw bit string: 0x80 for digitalSignature plus 0x40 for
        // nonRepudiation gives c0.
        EXPECT_EQ(record.keyUsage, QStringLiteral("Digital Signature, Non-Repudiation, (c0)"));
        // The same three bytes are written in two ways: the authority's without leading zeros ("a
        // ff 1 "), the subject's with two digits each ("0a ff 01 ").
        EXPECT_EQ(record.authorityKeyId, QStringLiteral("KeyID=a ff 1 "));
        EXPECT_EQ(record.subjectKeyId, QStringLiteral("0a ff 01 "));
        EXPECT_EQ(record.basicConstraints, QStringLiteral("Subject Type=CA; Path Length Constraint=None"));
        EXPECT_EQ(record.crlDistributionPoints,
                  QStringLiteral("http://crl.example/one.crl | http://crl.example/two.crl"));
        // 60 characters are 20 bytes at three characters each, two digits and a space, which
        // leaves the space at the end.
        EXPECT_EQ(record.fingerprint.size(), 60);
        EXPECT_TRUE(record.fingerprint.endsWith(QLatin1Char(' ')));
        // The uncompressed P-256 point: 65 bytes.
        EXPECT_EQ(record.publicKey.size(), 65 * 3);
        EXPECT_TRUE(record.publicKey.startsWith(QStringLiteral("04 ")));
    }
}

TEST(CertFormatter, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(CertSpec&)> change;
        // A pointer to member lets each row name the one record field it checks.
        QString CertFieldRecord::*field;
        QString expected;
    };
    // Parts are expected as C, O, OU, CN whatever their order in the certificate, and without a CN
    // the text ends in ", ". Offsets are subtracted to reach UTC: 23:30 at -0130 on 31 December
    // 2030 becomes 01:00 on 1 January 2031, and 03:04 at -0230 becomes 05:34 with seconds 00. A
    // two-digit year from 50 on lies in the 1900s, so 500101 is 1950.
    const Case cases[] = {
        {"C and O only", [](CertSpec& s) { s.subject = {{"C", "CN"}, {"O", "Kelvane"}}; }, &CertFieldRecord::subject,
         QStringLiteral("C=CN, O=Kelvane, ")},
        {"all four parts",
         [](CertSpec& s) { s.subject = {{"CN", "名"}, {"OU", "Unit"}, {"O", "Org"}, {"C", "CN"}}; },
         &CertFieldRecord::subject, QStringLiteral("C=CN, O=Org, OU=Unit, CN=名")},
        // Name parts are at most 64 characters; UTF-8 counts three bytes for
        // a Chinese character: "O=" 30 ", " "CN=" 63 is 100 bytes, and every
        // length is shown whole.
        {"a subject of 100 bytes", [](CertSpec& s) { s.subject = {{"O", std::string(30, 'o')}, {"CN", Chinese(21)}}; },
         &CertFieldRecord::subject,
         QStringLiteral("O=") + QString(30, QLatin1Char('o')) + QStringLiteral(", CN=") + QString::fromStdString(Chinese(21))},
        // The usual tax certificate: C, O, OU and CN, each a long Chinese
        // text, well over 256 bytes together.
        {"a subject of 400 bytes",
         [](CertSpec& s) {
             // In UTF-8 the expected text is 8 + 120 + 5 + 120 + 5 + 150 = 408 bytes, while each
             // part stays within the 64 characters allowed for a name part.
             s.subject = {{"C", "CN"}, {"O", Chinese(40)}, {"OU", Chinese(40)}, {"CN", Chinese(50)}};
         },
         &CertFieldRecord::subject,
         QStringLiteral("C=CN, O=") + QString::fromStdString(Chinese(40)) + QStringLiteral(", OU=") +
             QString::fromStdString(Chinese(40)) + QStringLiteral(", CN=") + QString::fromStdString(Chinese(50))},
        {"a subject in a BMPString",
         [](CertSpec& s) { s.subject = {{"CN", "bmp"}}; s.bmpName = true; },
         &CertFieldRecord::subject, QStringLiteral("CN=名称")},
        {"a subject of 96 bytes", [](CertSpec& s) { s.subject = {{"O", std::string(26, 'o')}, {"CN", Chinese(21)}}; },
         &CertFieldRecord::subject,
         QStringLiteral("O=") + QString(26, QLatin1Char('o')) + QStringLiteral(", CN=") + QString::fromStdString(Chinese(21))},
        {"end entity", [](CertSpec& s) { s.basic = "CA:FALSE"; }, &CertFieldRecord::basicConstraints,
         QStringLiteral("Subject Type=End Entity; Path Length Constraint=None")},
        {"CA with path length", [](CertSpec& s) { s.basic = "critical,CA:TRUE,pathlen:2"; },
         &CertFieldRecord::basicConstraints, QStringLiteral("Subject Type=CA; Path Length Constraint=2")},
        {"no basic constraints", [](CertSpec& s) { s.basic = ""; }, &CertFieldRecord::basicConstraints, QString()},
        {"every named usage",
         [](CertSpec& s) {
             // Nine bits need two bytes. The first is ff and decipherOnly is the top bit of the
             // second, shown ahead of it as 80ff. encipherOnly and decipherOnly appear in the
             // number but get no name.
             s.keyUsage = "digitalSignature,nonRepudiation,keyEncipherment,dataEncipherment,keyAgreement,keyCertSign,"
                          "cRLSign,encipherOnly,decipherOnly";
         },
         &CertFieldRecord::keyUsage,
         QStringLiteral("Digital Signature, Non-Repudiation, Key Encipherment, Data  Encipherment, Key  Agreement, "
                        "Certificate Signature, CRL Signature, (80ff)")},
        {"no key usage", [](CertSpec& s) { s.keyUsage = ""; }, &CertFieldRecord::keyUsage, QString()},
        {"no CRL points", [](CertSpec& s) { s.crl = ""; }, &CertFieldRecord::crlDistributionPoints, QString()},
        {"CRL text of 100 bytes",
         [](CertSpec& s) {
             // CertSpec keeps just a pointer, so the string is static to outlive this lambda. The
             // expected text has 7 + 44 + 3 + 7 + 39 = 100 bytes.
             static const std::string uris = "URI:http://" + std::string(44, 'a') + ",URI:http://" + std::string(39, 'b');
             s.crl = uris.c_str();
         },
         &CertFieldRecord::crlDistributionPoints,
         QStringLiteral("http://") + QString(44, QLatin1Char('a')) + QStringLiteral(" | http://") +
             QString(39, QLatin1Char('b'))},
        {"an issuer of 64 Chinese characters", [](CertSpec& s) { s.issuer = Chinese(64); }, &CertFieldRecord::issuer,
         QString::fromStdString(Chinese(64))},
        {"GeneralizedTime before 2050", [](CertSpec& s) { s.notBefore = "20010203040506Z"; }, &CertFieldRecord::validFrom,
         QStringLiteral("2001-02-03 04:05:06")},
        {"UTCTime of 1950", [](CertSpec& s) { s.notBefore = "500101000000Z"; }, &CertFieldRecord::validFrom,
         QStringLiteral("1950-01-01 00:00:00")},
        // Forms a certificate may carry: fractions of a second, an offset from
        // UTC (read back to UTC).
        {"GeneralizedTime with a fraction", [](CertSpec& s) { s.notBefore = "20240102030405.5Z"; },
         &CertFieldRecord::validFrom, QStringLiteral("2024-01-02 03:04:05")},
        {"GeneralizedTime with an offset", [](CertSpec& s) { s.notBefore = "20240102030405+0100"; },
         &CertFieldRecord::validFrom, QStringLiteral("2024-01-02 02:04:05")},
        {"GeneralizedTime with a fraction and an offset", [](CertSpec& s) { s.notAfter = "20301231233000.125-0130"; },
         &CertFieldRecord::validTo, QStringLiteral("2031-01-01 01:00:00")},
        {"UTCTime with an offset", [](CertSpec& s) { s.notBefore = "2401020304-0230"; },
         &CertFieldRecord::validFrom, QStringLiteral("2024-01-02 05:34:00")},
    };
    // Under UTC the expected times are the certificate's own, with no zone shift to add.
    ZoneScope scope("UTC");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CertSpec spec;
        c.change(spec);
        const std::string der = MakeCertificate(spec);
        ASSERT_FALSE(der.empty());
        EXPECT_EQ(Parse(der).*c.field, c.expected);
    }
}

TEST(CertFormatter, CodesAndUnparsableBytes) {
    CSeal_ParserCert parser;
    int length = 100;
    char buffer[100];
    EXPECT_EQ(parser.GetSerialNumber(buffer, &length), CSeal_ParserCert::kNoCertificate);
    QString from, to;
    EXPECT_EQ(parser.GetValidity(from, to), 101);
    // A sequence holding one integer is well-formed DER but no certificate. The literal contains
    // no zero byte, so all five bytes reach the string.
    const std::string junk = "\x30\x03\x02\x01\x01";
    EXPECT_FALSE(parser.Attach(reinterpret_cast<const uint8_t*>(junk.data()), static_cast<int>(junk.size())));
    CertFieldRecord record;
    parser.ParseAll(&record);
    // Field gives a usable pointer for indexes below kFieldCount and null for 14, so a caller
    // looping further has to check it.
    for (int i = 0; i < CertFieldRecord::kFieldCount; ++i) EXPECT_TRUE(record.Field(i)->isEmpty()) << i;
    EXPECT_EQ(record.Field(14), nullptr);

    CertSpec spec;
    spec.keyUsage = "";
    const std::string der = MakeCertificate(spec);
    // A parser whose last Attach failed can be attached again.
    ASSERT_TRUE(parser.Attach(reinterpret_cast<const uint8_t*>(der.data()), static_cast<int>(der.size())));
    EXPECT_EQ(parser.GetSerialNumber(buffer, nullptr), CSeal_ParserCert::kNoLength);
    // A null buffer asks for the size. The incoming length is not taken as a capacity then, as 0
    // still gives kOk.
    length = 0;
    EXPECT_EQ(parser.GetSerialNumber(nullptr, &length), CSeal_ParserCert::kOk);
    EXPECT_EQ(length, 7);  // "1A2B3C" and the zero
    // Six bytes would hold the digits but not the closing zero.
    length = 6;
    EXPECT_EQ(parser.GetSerialNumber(buffer, &length), CSeal_ParserCert::kBufferTooSmall);
    length = 7;
    EXPECT_EQ(parser.GetSerialNumber(buffer, &length), CSeal_ParserCert::kOk);
    EXPECT_STREQ(buffer, "1A2B3C");
    // After a successful copy the length leaves out the zero: 7 was needed, 6 is reported.
    EXPECT_EQ(length, 6);
    length = 100;
    // The direct call tells a missing extension apart by its code, where ParseAll just leaves an
    // empty text.
    EXPECT_EQ(parser.GetKeyUsage(buffer, &length), CSeal_ParserCert::kNoExtension);
    length = 100;
    EXPECT_EQ(parser.GetIssuerCommonName(buffer, &length), CSeal_ParserCert::kOk);
    // The length is in UTF-8 bytes: 8 for "Kelvane " and 3 for the Chinese character, 11 together.
    EXPECT_EQ(length, static_cast<int>(std::strlen("Kelvane 根")));

    spec.subject = {{"O", "only"}};
    const std::string noCommonName = MakeCertificate(spec);
    CSeal_ParserCert other;
    ASSERT_TRUE(other.Attach(reinterpret_cast<const uint8_t*>(noCommonName.data()), static_cast<int>(noCommonName.size())));
    length = 100;
    EXPECT_EQ(other.GetSubjectName(buffer, &length), CSeal_ParserCert::kOk);
    EXPECT_STREQ(buffer, "O=only, ");

    // A certificate parsed elsewhere stays its owner's.
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
    // d2i_X509 moves the pointer it is given past the bytes it read, hence the separate cursor.
    X509* outside = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
    ASSERT_NE(outside, nullptr);
    {
        // The inner block ends the parser's life before the certificate is used again; had the
        // parser freed it, the next two calls would work on released memory.
        CSeal_ParserCert borrowed;
        borrowed.SetCertificate(outside);
        EXPECT_EQ(borrowed.GetVersion(), QStringLiteral("V3"));
    }
    EXPECT_EQ(X509_get_version(outside), 2);
    X509_free(outside);
}
