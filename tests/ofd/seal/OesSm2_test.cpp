/*
 * Checks the SM3 and SM2 calls against fixed digests and against signatures the test fixtures
 * make. Data is signed with the fixture key, then verified with the public key borrowed from that
 * key's certificate, through the plain, certificate and digest entry points. The distinguishing ID
 * runs through most of it: it enters Z, the value hashed ahead of the data, so signer and verifier
 * must use the same one. The last test covers the byte forms a signature may take.
 */
#include "ofd/seal/OesSm2.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

#include "tests/support/PfxFixture.h"
#include "tests/support/SealFixtureBuilder.h"

namespace XK {
namespace {

using test::Bytes;

std::string Hex(const Sm3Digest& digest) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : digest) {
        // High half first, and a zero half still gives a digit: 0x0a becomes "0a", so 32 bytes
        // give 64 characters.
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

TEST(OesSm2, Sm3Vectors) {
    Sm3Digest digest{};
    const std::string abc = "abc";
    ASSERT_TRUE(Sm3(reinterpret_cast<const uint8_t*>(abc.data()), abc.size(), digest));
    EXPECT_EQ(Hex(digest), "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0");
    std::string abcd;
    // Sixteen times four bytes fill one 64-byte SM3 block exactly, which pushes the padding into a
    // second block; "abc" stays within one.
    for (int i = 0; i < 16; ++i) abcd += "abcd";
    ASSERT_TRUE(Sm3(reinterpret_cast<const uint8_t*>(abcd.data()), abcd.size(), digest));
    EXPECT_EQ(Hex(digest), "debe9ff92275b8a138604889c18e5a4d6fdb70e5387e5765293dcba39c0c5732");
}

TEST(OesSm2, TheDefaultIdDecides) {
    const test::SealKey& user = test::UserKey();
    ASSERT_TRUE(user);
    const Bytes data = {'s', 'e', 'a', 'l', 'e', 'd'};
    const Bytes withEmptyId = test::SignSm2(user.key.get(), data, test::SigForm::kDer, false, "");
    const Bytes withDefaultId = test::SignSm2(user.key.get(), data);
    EVP_PKEY* key = X509_get0_pubkey(user.certificate.get());
    EXPECT_FALSE(Sm2Verify(key, data.data(), data.size(), withEmptyId.data(), withEmptyId.size()));
    EXPECT_TRUE(Sm2Verify(key, data.data(), data.size(), withDefaultId.data(), withDefaultId.size()));
    EXPECT_TRUE(Sm2VerifyWithCertificate(user.der.data(), user.der.size(), data.data(), data.size(),
                                         withDefaultId.data(), withDefaultId.size()));

    // A certificate cut short, or one with an RSA key, gives no SM2 key.
    EXPECT_FALSE(Sm2VerifyWithCertificate(user.der.data(), user.der.size() - 1, data.data(), data.size(),
                                          withDefaultId.data(), withDefaultId.size()));
    const std::string& rsa = test::Identity(test::KeyKind::kRsa).der;
    EXPECT_FALSE(Sm2VerifyWithCertificate(reinterpret_cast<const uint8_t*>(rsa.data()), rsa.size(),
                                          data.data(), data.size(), withDefaultId.data(),
                                          withDefaultId.size()));

    // Z computed here is the one OpenSSL prepends: SM3(Z || data) verifies
    // as a plain digest.
    Sm3Digest z{}, digest{};
    ASSERT_TRUE(Sm2UserDigest(key, z));
    Bytes zData(z.begin(), z.end());
    zData.insert(zData.end(), data.begin(), data.end());
    ASSERT_TRUE(Sm3(zData.data(), zData.size(), digest));
    // The ID acts through Z alone: once Z is in the digest, a verifier that takes no ID accepts
    // the same signature.
    EXPECT_TRUE(Sm2VerifyDigest(key, digest.data(), digest.size(), withDefaultId.data(),
                                withDefaultId.size()));
    EXPECT_FALSE(Sm2VerifyDigest(key, digest.data(), digest.size(), withEmptyId.data(),
                                 withEmptyId.size()));

    // The door's own signatures verify with the ID.
    std::vector<uint8_t> signature;
    ASSERT_TRUE(Sm2Sign(user.key.get(), data.data(), data.size(), signature));
    EXPECT_TRUE(Sm2Verify(key, data.data(), data.size(), signature.data(), signature.size()));
}

TEST(OesSm2, IssuerSignatureNeedsTheDistinguishingId) {
    const test::SealKey& user = test::UserKey();
    const test::SealKey& root = test::OfdrwRootKey();
    ASSERT_TRUE(user);
    ASSERT_TRUE(root);
    // The fixture's certificate is shared with other tests and SetSm2DistinguishingId changes the
    // object it is given, so the ID goes on a copy.
    X509* copy = X509_dup(user.certificate.get());
    ASSERT_NE(copy, nullptr);
    EVP_PKEY* rootKey = X509_get0_pubkey(root.certificate.get());
    // The same copy fails here and passes once the ID is set, so the ID alone makes the
    // difference.
    EXPECT_EQ(X509_verify(copy, rootKey), 0);
    ASSERT_TRUE(SetSm2DistinguishingId(copy));
    EXPECT_EQ(X509_verify(copy, rootKey), 1);
    X509_free(copy);
}

TEST(OesSm2, SignatureFormsByTable) {
    const test::SealKey& user = test::UserKey();
    ASSERT_TRUE(user);
    EVP_PKEY* key = X509_get0_pubkey(user.certificate.get());
    const Bytes data = {1, 2, 3, 4, 5};
    // The zero-led forms skip every leading zero byte, so an r whose own
    // first byte is zero (one signature in 256) cannot be told apart from
    // its padding: sign again until r starts with a non-zero byte.
    Bytes der, r, s;
    for (int attempt = 0; attempt < 64; ++attempt) {
        der = test::SignSm2(user.key.get(), data, test::SigForm::kDer, true);
        ASSERT_TRUE(test::SplitSignature(der, r, s));
        if (r[0] != 0) break;
    }
    ASSERT_NE(r[0], 0);
    // DER puts a zero byte before an integer whose top bit is set, so with such an s the DER and
    // raw forms differ in more than their headers.
    ASSERT_TRUE(s[0] & 0x80);
    Bytes raw = test::Concat({r, s});
    Bytes flipped = der;
    // The last byte belongs to s, so the DER frame stays well formed and only the number changes.
    flipped.back() ^= 1;
    struct Case {
        const char* name;
        Bytes signature;
        bool verifies;
    };
    // r and s are 32 bytes each: raw is 64 bytes, both zero-led forms are 66, and the row with s
    // cut short is 65.
    const Case cases[] = {
        {"DER", der, true},
        {"raw r||s, s with its top bit set", raw, true},
        {"00 r 00 s", test::Concat({{0x00}, r, {0x00}, s}), true},
        {"00 00 r s", test::Concat({{0x00, 0x00}, r, s}), true},
        {"00 r 00 with s cut short", test::Concat({{0x00}, r, {0x00}, Bytes(s.begin(), s.end() - 1)}),
         false},
        {"zero-led, r cut short", Bytes(33, 0), false},
        {"one byte changed", flipped, false},
        {"neither DER nor zero-led", test::Concat({{0x03}, raw}), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sm2Verify(key, data.data(), data.size(), c.signature.data(), c.signature.size()),
                  c.verifies);
    }
    // A 64-byte value whose first byte is not zero is read raw, even when
    // it starts like DER.
    std::vector<uint8_t> out;
    Bytes derLooking = raw;
    // Only the conversion is tested from here on; with r altered the signature would no longer
    // verify.
    derLooking[0] = 0x30;
    ASSERT_TRUE(Sm2SignatureToDer(derLooking.data(), derLooking.size(), out));
    Bytes r2, s2;
    ASSERT_TRUE(test::SplitSignature(Bytes(out.begin(), out.end()), r2, s2));
    EXPECT_EQ(r2, Bytes(derLooking.begin(), derLooking.begin() + 32));
}

}  // namespace
}  // namespace XK
