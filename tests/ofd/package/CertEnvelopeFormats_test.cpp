#include "ofd/package/CertEnvelope.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/PfxFixture.h"

namespace XK {
namespace {

const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

std::vector<uint8_t> Envelope(int format, const std::string& data) {
    RecipientSet* set = NewRecipientSet(format);
    EXPECT_TRUE(set);
    if (!set) return {};
    for (test::KeyKind kind : {test::KeyKind::kSm2, test::KeyKind::kRsa}) {
        const std::string& der = test::Identity(kind).der;
        EXPECT_EQ(AddRecipientCertificateToSet(set, Bytes(der), der.size()), 0);
    }
    std::vector<uint8_t> out;
    EXPECT_EQ(EncryptForRecipients(set, Bytes(data), data.size(), out), 0);
    FreeRecipientSet(set);
    return out;
}

// The enciphered text of a format 0 envelope, opened by hand with the RSA
// recipient's key and no padding rule, to see the fill as it is stored.
std::string StoredText(const std::vector<uint8_t>& envelope) {
    const test::TestIdentity& rsa = test::Identity(test::KeyKind::kRsa);
    const unsigned char* pfxCursor = Bytes(rsa.pfx);
    PKCS12* pfx = d2i_PKCS12(nullptr, &pfxCursor, static_cast<long>(rsa.pfx.size()));
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    PKCS12_parse(pfx, test::kPfxPassword, &key, &certificate, nullptr);
    const unsigned char* cursor = envelope.data();
    PKCS7* p7 = d2i_PKCS7(nullptr, &cursor, static_cast<long>(envelope.size()));
    std::string text;
    for (int i = 0; p7 && i < sk_PKCS7_RECIP_INFO_num(p7->d.enveloped->recipientinfo); ++i) {
        PKCS7_RECIP_INFO* recipient = sk_PKCS7_RECIP_INFO_value(p7->d.enveloped->recipientinfo, i);
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
        uint8_t contentKey[256];
        size_t size = sizeof contentKey;
        EVP_PKEY_decrypt_init(context);
        EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING);
        const bool opened = EVP_PKEY_decrypt(context, contentKey, &size, ASN1_STRING_get0_data(recipient->enc_key),
                                             static_cast<size_t>(ASN1_STRING_length(recipient->enc_key))) == 1;
        EVP_PKEY_CTX_free(context);
        if (!opened || size != 16) continue;
        PKCS7_ENC_CONTENT* content = p7->d.enveloped->enc_data;
        const ASN1_OCTET_STRING* iv = content->algorithm->parameter->value.octet_string;
        EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
        std::vector<uint8_t> plain(static_cast<size_t>(ASN1_STRING_length(content->enc_data)) + 16);
        int written = 0, tail = 0;
        EVP_DecryptInit_ex(cipher, EVP_sm4_cbc(), nullptr, contentKey, ASN1_STRING_get0_data(iv));
        EVP_CIPHER_CTX_set_padding(cipher, 0);
        EVP_DecryptUpdate(cipher, plain.data(), &written, ASN1_STRING_get0_data(content->enc_data),
                          ASN1_STRING_length(content->enc_data));
        EVP_DecryptFinal_ex(cipher, plain.data() + written, &tail);
        EVP_CIPHER_CTX_free(cipher);
        text.assign(plain.begin(), plain.begin() + written + tail);
    }
    PKCS7_free(p7);
    X509_free(certificate);
    EVP_PKEY_free(key);
    PKCS12_free(pfx);
    return text;
}

TEST(CertEnvelopeFormats, RoundTripsInBothFormatsForSm2AndRsa) {
    const std::string key = "0123456789abcdef01234567";  // 24 bytes of key material
    for (int format : {kEnvelopeFormatPkcs7, kEnvelopeFormatCms}) {
        SCOPED_TRACE(format);
        const std::vector<uint8_t> envelope = Envelope(format, key);
        ASSERT_FALSE(envelope.empty());
        for (test::KeyKind kind : {test::KeyKind::kSm2, test::KeyKind::kRsa}) {
            const std::string& pfx = test::Identity(kind).pfx;
            std::vector<uint8_t> out;
            const int pkcs7 = DecryptPkcs7WithPfx(Bytes(pfx), pfx.size(), test::kPfxPassword,
                                                  envelope.data(), envelope.size(), out);
            if (format == kEnvelopeFormatPkcs7) {
                EXPECT_EQ(pkcs7, 0);
            } else {
                // The format 1 envelope is not PKCS#7's: the reader asks for
                // the other form, which opens it.
                EXPECT_EQ(pkcs7, kEnvelopeNotForThisKey);
                EXPECT_EQ(DecryptCmsWithPfx(Bytes(pfx), pfx.size(), test::kPfxPassword, envelope.data(),
                                            envelope.size(), out),
                          0);
            }
            EXPECT_EQ(std::string(out.begin(), out.end()), key);
            EXPECT_EQ(DecryptCmsWithPfx(Bytes(pfx), pfx.size(), "wrong", envelope.data(), envelope.size(), out),
                      -1);
            EXPECT_EQ(DecryptPkcs7WithPfx(Bytes(pfx), pfx.size(), "wrong", envelope.data(), envelope.size(), out),
                      -1);
        }
    }
    // The PKCS#7 form is no GM/T 0010 envelope.
    const std::vector<uint8_t> pkcs7 = Envelope(kEnvelopeFormatPkcs7, key);
    const std::string& pfx = test::Identity(test::KeyKind::kSm2).pfx;
    std::vector<uint8_t> out;
    EXPECT_EQ(DecryptCmsWithPfx(Bytes(pfx), pfx.size(), test::kPfxPassword, pkcs7.data(), pkcs7.size(), out), -1);
}

TEST(CertEnvelopeFormats, GmEnvelopeContentTypesAndRecipientAlgorithm) {
    const std::vector<uint8_t> envelope = Envelope(kEnvelopeFormatCms, "sixteen byte key");
    ASSERT_GT(envelope.size(), 20u);
    // ContentInfo { 1.2.156.10197.6.1.4.2.3, ... }
    const std::vector<uint8_t> gmEnveloped = {0x06, 0x0A, 0x2A, 0x81, 0x1C, 0xCF, 0x55,
                                              0x06, 0x01, 0x04, 0x02, 0x03};
    const std::vector<uint8_t> gmData = {0x06, 0x0A, 0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x06, 0x01, 0x04, 0x02, 0x01};
    // SM2 encryption, 1.2.156.10197.1.301.3, with NULL parameters.
    const std::vector<uint8_t> sm2Null = {0x30, 0x0D, 0x06, 0x09, 0x2A, 0x81, 0x1C, 0xCF, 0x55,
                                          0x01, 0x82, 0x2D, 0x03, 0x05, 0x00};
    auto holds = [&](const std::vector<uint8_t>& needle) {
        return std::search(envelope.begin(), envelope.end(), needle.begin(), needle.end()) != envelope.end();
    };
    EXPECT_TRUE(std::equal(gmEnveloped.begin(), gmEnveloped.end(), envelope.begin() + (envelope[1] & 0x80 ? 2 + (envelope[1] & 0x7F) : 2)));
    EXPECT_TRUE(holds(gmData));
    EXPECT_TRUE(holds(sm2Null));
}

TEST(CertEnvelopeFormats, FormatZeroFillByTable) {
    struct Case {
        size_t bytes;
        size_t characters;
        size_t fill;
    };
    for (const Case& c : {Case{24, 32, 0}, Case{16, 24, 8}}) {
        SCOPED_TRACE(c.bytes);
        const std::string text = StoredText(Envelope(kEnvelopeFormatPkcs7, std::string(c.bytes, 'k')));
        ASSERT_EQ(text.size(), c.characters + c.fill);
        EXPECT_EQ(text.substr(c.characters), std::string(c.fill, static_cast<char>(c.fill)));
        EXPECT_NE(text[c.characters - 1], static_cast<char>(c.fill));
    }
}

// The format 0 envelope with its content replaced by plain, enciphered under
// the same content key and vector (found with the RSA recipient's key).
std::vector<uint8_t> WithContent(const std::vector<uint8_t>& envelope, const std::string& plain) {
    const test::TestIdentity& rsa = test::Identity(test::KeyKind::kRsa);
    const unsigned char* pfxCursor = Bytes(rsa.pfx);
    PKCS12* pfx = d2i_PKCS12(nullptr, &pfxCursor, static_cast<long>(rsa.pfx.size()));
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    PKCS12_parse(pfx, test::kPfxPassword, &key, &certificate, nullptr);
    const unsigned char* cursor = envelope.data();
    PKCS7* p7 = d2i_PKCS7(nullptr, &cursor, static_cast<long>(envelope.size()));
    std::vector<uint8_t> out;
    for (int i = 0; p7 && out.empty() && i < sk_PKCS7_RECIP_INFO_num(p7->d.enveloped->recipientinfo); ++i) {
        PKCS7_RECIP_INFO* recipient = sk_PKCS7_RECIP_INFO_value(p7->d.enveloped->recipientinfo, i);
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
        uint8_t contentKey[256];
        size_t size = sizeof contentKey;
        EVP_PKEY_decrypt_init(context);
        EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING);
        const bool opened = EVP_PKEY_decrypt(context, contentKey, &size, ASN1_STRING_get0_data(recipient->enc_key),
                                             static_cast<size_t>(ASN1_STRING_length(recipient->enc_key))) == 1;
        EVP_PKEY_CTX_free(context);
        if (!opened || size != 16) continue;
        PKCS7_ENC_CONTENT* content = p7->d.enveloped->enc_data;
        const ASN1_OCTET_STRING* iv = content->algorithm->parameter->value.octet_string;
        EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
        std::vector<uint8_t> enciphered(plain.size() + 16);
        int written = 0, tail = 0;
        EVP_EncryptInit_ex(cipher, EVP_sm4_cbc(), nullptr, contentKey, ASN1_STRING_get0_data(iv));
        EVP_CIPHER_CTX_set_padding(cipher, 0);
        EVP_EncryptUpdate(cipher, enciphered.data(), &written, Bytes(plain), static_cast<int>(plain.size()));
        EVP_EncryptFinal_ex(cipher, enciphered.data() + written, &tail);
        EVP_CIPHER_CTX_free(cipher);
        ASN1_OCTET_STRING_set(content->enc_data, enciphered.data(), written + tail);
        unsigned char* der = nullptr;
        const int length = i2d_PKCS7(p7, &der);
        if (length > 0) out.assign(der, der + length);
        OPENSSL_free(der);
    }
    PKCS7_free(p7);
    X509_free(certificate);
    EVP_PKEY_free(key);
    PKCS12_free(pfx);
    return out;
}

// Base64 text that fills its last block may carry a whole block of fill
// (sixteen bytes of 16); it is removed by itself, and content that is no
// base64 text once its fill is gone does not open.
TEST(CertEnvelopeFormats, FormatZeroWholeFillBlockAndContentThatIsNoBase64) {
    const test::TestIdentity& rsa = test::Identity(test::KeyKind::kRsa);
    const std::string data(24, 'k');  // 32 base64 characters: two whole blocks
    const std::vector<uint8_t> envelope = Envelope(kEnvelopeFormatPkcs7, data);
    const std::string text = StoredText(envelope);
    ASSERT_EQ(text.size(), 32u);
    struct Case {
        const char* what;
        std::string plain;
        int answer;
    };
    const Case kCases[] = {
        {"a whole fill block", text + std::string(16, '\x10'), 0},
        {"cut text", text.substr(0, 30) + std::string(2, '\x02'), kEnvelopeNotForThisKey},
        {"no base64", std::string(31, '!') + '\x01', kEnvelopeNotForThisKey},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> changed = WithContent(envelope, c.plain);
        ASSERT_FALSE(changed.empty());
        std::vector<uint8_t> out;
        EXPECT_EQ(DecryptPkcs7WithPfx(Bytes(rsa.pfx), rsa.pfx.size(), test::kPfxPassword, changed.data(),
                                      changed.size(), out),
                  c.answer);
        if (c.answer == 0) {
            EXPECT_EQ(std::string(out.begin(), out.end()), data);
        }
    }
}

TEST(CertEnvelopeFormats, CertificateAndPasswordRefusals) {
    const std::string& pem = test::Identity(test::KeyKind::kSm2).pem;
    const std::string& pfx = test::Identity(test::KeyKind::kSm2).pfx;
    for (int format : {kEnvelopeFormatPkcs7, kEnvelopeFormatCms}) {
        SCOPED_TRACE(format);
        RecipientSet* set = NewRecipientSet(format);
        ASSERT_TRUE(set);
        EXPECT_EQ(AddRecipientCertificateToSet(set, Bytes(pem), pem.size()), 0);
        const std::string blankFirst = "\n" + pem;
        EXPECT_EQ(AddRecipientCertificateToSet(set, Bytes(blankFirst), blankFirst.size()), -1);
        EXPECT_EQ(AddRecipientPfxToSet(set, Bytes(pfx), pfx.size(), "wrong", 5), -1);
        FreeRecipientSet(set);
    }
    EXPECT_FALSE(NewRecipientSet(2));
}

}  // namespace
}  // namespace XK
