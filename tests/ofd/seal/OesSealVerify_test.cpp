/*
 * Builds signed seal values from test keys, passes them to VerifySealSignature and compares the
 * code returned. A Call holds the arguments with defaults that let a sound value pass, and a test
 * changes the fields it is about before handing it to Verify. The tables cover signature forms and
 * tampering, issuers, times, trailing bytes and the binding of signers to the seal. Injected
 * issuer sets are shared by the process, so the fixture resets them after each test. The PKI made
 * at run time is also shared, but it is constant.
 */
#include "ofd/seal/Oes.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ofd/seal/OesSm2.h"
#include "tests/support/SealFixtureBuilder.h"

namespace XK {
namespace {

using test::Bytes;

const std::string kProperty = "/Doc_0/Signs/Sign_0/Signature.xml";
// Call keeps bare pointers into this string and into kTime, so both have to outlive the calls and
// stay unchanged.
const std::string kMethod = "1.2.156.10197.1.501";
const std::string kTime = "20240101120000+0800";

// Bytes 0xA0 to 0xBF, all different, so a shifted or shortened digest cannot match by accident.
// Each call returns a new vector with the same content.
Bytes Digest() {
    Bytes digest(32);
    for (size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<uint8_t>(0xA0 + i);
    return digest;
}

// The defaults ask for no flags and no issuer check. The method and the time are pointers and not
// strings so that a test can pass null.
struct Call {
    Bytes value;
    Bytes digest = Digest();
    int flags = 0;
    int kind = kIssuerNone;
    std::string property = kProperty;
    const char* method = kMethod.c_str();
    const char* time = kTime.c_str();
    std::string signerRoots;
    std::string makerRoots;
};

// A null method or time goes through as null with length 0, and an empty root text becomes null,
// meaning no configuration. Leaving signerRoots or makerRoots unset therefore selects the built-in
// rows when an issuer kind is set.
int Verify(const Call& c) {
    return VerifySealSignature(0, 0, c.property.c_str(), static_cast<int>(c.property.size()),
                               c.digest.data(), static_cast<int>(c.digest.size()), c.method,
                               c.method ? static_cast<int>(std::strlen(c.method)) : 0, c.time,
                               c.time ? static_cast<int>(std::strlen(c.time)) : 0, c.value.data(),
                               static_cast<int>(c.value.size()), c.flags, c.kind,
                               c.signerRoots.empty() ? nullptr : c.signerRoots.c_str(),
                               c.makerRoots.empty() ? nullptr : c.makerRoots.c_str());
}

std::string Base64(const Bytes& bytes) {
    std::string text;
    Base64EncodeToString(static_cast<int>(bytes.size()), bytes.data(), text);
    return text;
}

// The count must be there: without one the reader returns no roots at all.
std::string RootConfig(const Bytes& der) {
    return "{\"ROOTCERTNUM\": 1, \"ROOTCERT\": [\"" + Base64(der) + "\"]}";
}

// The result is encoded twice: PEM is already Base64 text, and that whole text with its header
// lines is encoded again. Issuer row 4 takes this form, while rows 0 to 3 take plain Base64 of the
// DER bytes.
std::string PemBase64(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    // The pointer leads into memory owned by the BIO, so the bytes are copied before BIO_free.
    const long size = BIO_get_mem_data(bio, &data);
    const Bytes pem(data, data + size);
    BIO_free(bio);
    return Base64(pem);
}

// One byte of the value changed inside the first occurrence of needle.
Bytes Changed(Bytes value, const Bytes& needle) {
    // The lowest bit of the middle byte of the needle is flipped and no length changes. If the
    // needle is absent the value comes back intact, and a row that expects a failure would then
    // report 0.
    auto at = std::search(value.begin(), value.end(), needle.begin(), needle.end());
    if (at != value.end()) at[needle.size() / 2] ^= 0x01;
    return value;
}

// Keys under a root made at test time (with Certificate Sign), and keys
// under another.
struct TestPki {
    // Members are initialized in the order declared. The root has to stay above the maker and
    // signer, and otherRoot above the stranger, because their addresses are passed as issuers.
    test::SealKey root = test::MakeSm2Key("Kelvane test root", nullptr, 1);
    test::SealKey maker = test::MakeSm2Key("Kelvane seal maker", &root, 2);
    test::SealKey signer = test::MakeSm2Key("Kelvane signer", &root, 3);
    test::SealKey otherRoot = test::MakeSm2Key("Unrelated root", nullptr, 4);
    test::SealKey stranger = test::MakeSm2Key("Unrelated signer", &otherRoot, 5);
};

// Built at the first call and kept for the process, so the keys are generated once and the tests
// see the same roots.
const TestPki& Pki() {
    static const TestPki pki;
    return pki;
}

class OesSealVerify : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves the test early, so an injected row cannot change the outcome
    // of the next test.
    void TearDown() override { ResetIssuerSetsForTesting(); }
};

TEST_F(OesSealVerify, SignatureFormsAndTamperingByTable) {
    const test::SealKey& maker = test::SealBuilderKey();
    const test::SealKey& user = test::UserKey();
    ASSERT_TRUE(maker);
    ASSERT_TRUE(user);
    test::SealSpec v4;
    test::SealSpec v1;
    v1.edition = 1;
    v1.version = 1;
    test::SignedValueOptions raw;
    // Both signatures become raw here, the one in the seal and the one over the whole value. The
    // next two option sets change only the outer one.
    raw.sealForm = raw.signatureForm = test::SigForm::kRaw;
    test::SignedValueOptions zeroLed;
    zeroLed.signatureForm = test::SigForm::kZeroLed;
    test::SignedValueOptions rawTopBit;
    rawTopBit.signatureForm = test::SigForm::kRaw;
    // A raw s that starts with 0x80 or more would be negative as a DER INTEGER unless a zero byte
    // goes in front. This row covers that conversion.
    rawTopBit.sTopBit = true;
    test::SealSpec wrongAlgorithm = v4;
    // A digest algorithm stands where a signature algorithm belongs.
    wrongAlgorithm.sealAlgorithm = test::kSm3Oid;
    test::SealSpec ofdPicture = v4;
    ofdPicture.pictureType = "ofd";
    ofdPicture.picture = test::kOfdPicture;
    test::SealSpec pdfPicture = v1;
    pdfPicture.pictureType = "pdf";
    pdfPicture.picture = test::kPdfPicture;
    test::SealSpec withExtensions = v4;
    withExtensions.sealExtension = withExtensions.signatureExtension = test::Extension::kData;

    const Bytes good = test::BuildSignedValue(v4, maker, user, Digest());
    // As long as the real digest, so that only the content can give the mismatch away.
    const Bytes other = Bytes(32, 0x55);
    const Bytes digest = Digest();
    // The first half of the real digest. Comparing only as many bytes as the hash holds would
    // accept it, so the row shows that the length counts too.
    const Bytes shortHash(digest.begin(), digest.begin() + 16);
    // The seal value of a wrong-algorithm seal is garbage: 20 comes first.
    const Bytes wrongSigned = test::BuildSignedValue(wrongAlgorithm, maker, user, Digest());

    const Bytes pfx = test::ReadFixtureFile("USER.p12");
    std::vector<uint8_t> pkcs7;
    // The PKCS#7 signs the 32 digest bytes as its data, which is what Verify is given as the
    // digest.
    ASSERT_EQ(SignWithPfx(pfx.data(), static_cast<int>(pfx.size()), "777777", Digest().data(), 32, 1, pkcs7), 0);

    struct Case {
        const char* name;
        Bytes value;
        int want;
    };
    // The forms that have to pass come first. A change in the property and one in the picture both
    // give 22, so the code does not tell which part was touched. A data hash that does not match
    // gives 17 although the signatures are good, and bytes without the structure give 19.
    const Case cases[] = {
        {"v4 DER", good, 0},
        {"v1 DER", test::BuildSignedValue(v1, maker, user, Digest()), 0},
        {"v1 64-byte raw", test::BuildSignedValue(v1, maker, user, Digest(), raw), 0},
        {"v4 zero-led", test::BuildSignedValue(v4, maker, user, Digest(), zeroLed), 0},
        {"v4 raw, s with its top bit set", test::BuildSignedValue(v4, maker, user, Digest(), rawTopBit), 0},
        {"v4 OFD picture with extension data", test::BuildSignedValue(withExtensions, maker, user, Digest()), 0},
        {"v4 OFD picture", test::BuildSignedValue(ofdPicture, maker, user, Digest()), 0},
        {"v1 PDF picture", test::BuildSignedValue(pdfPicture, maker, user, Digest()), 0},
        {"detached PKCS#7 over the digest", Bytes(pkcs7.begin(), pkcs7.end()), 0},
        {"one byte of TBS changed", Changed(good, test::Ia5(kProperty)), 22},
        {"one byte of the seal picture changed", Changed(good, test::kPngPicture), 22},
        {"seal algorithm not SM2 with SM3", Changed(wrongSigned, test::kPngPicture), 20},
        {"data hash of another digest", test::BuildSignedValue(v4, maker, user, other), 17},
        {"data hash shorter than the digest", test::BuildSignedValue(v4, maker, user, shortHash), 17},
        {"no structure", Bytes(40, 0x30), 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call call;
        call.value = c.value;
        EXPECT_EQ(Verify(call), c.want);
    }

    Call call;
    call.value = good;
    // The property is compared only when this flag is set: the path with Sign_1 gives 18 with the
    // flag and 0 without it.
    call.flags = kCheckProperty;
    EXPECT_EQ(Verify(call), 0);
    call.property = "/Doc_0/Signs/Sign_1/Signature.xml";
    EXPECT_EQ(Verify(call), 18);
    call.flags = 0;
    EXPECT_EQ(Verify(call), 0);
    // A missing time is refused with 2 even with no time flag set. The time is put back before the
    // method is cleared, so that each null is tested alone.
    call.time = nullptr;
    EXPECT_EQ(Verify(call), 2);
    call.time = kTime.c_str();
    call.method = nullptr;
    EXPECT_EQ(Verify(call), 2);
    // A PKCS#7 value over other bytes than the digest is no seal either.
    call.method = kMethod.c_str();
    call.value.assign(pkcs7.begin(), pkcs7.end());
    // The PKCS#7 itself is unchanged; only the digest it is checked against differs. Any failure
    // code will do here.
    call.digest = other;
    EXPECT_NE(Verify(call), 0);
}

TEST_F(OesSealVerify, IssuerKindsByTable) {
    const TestPki& pki = Pki();
    ASSERT_TRUE(pki.maker);
    ASSERT_TRUE(pki.signer);
    const test::SealSpec v4;
    // ours has maker and signer under the same root. strangers keeps that maker and takes a signer
    // from the other root, so a refusal of it can be blamed on the signer.
    const Bytes ours = test::BuildSignedValue(v4, pki.maker, pki.signer, Digest());
    const Bytes strangers = test::BuildSignedValue(v4, pki.maker, pki.stranger, Digest());
    const Bytes ofdrw = test::BuildSignedValue(v4, test::SealBuilderKey(), test::UserKey(), Digest());
    const std::string testRoot = RootConfig(pki.root.der);
    const std::string otherRoot = RootConfig(pki.otherRoot.der);
    const std::string ofdrwRoot = RootConfig(test::OfdrwRootKey().der);

    struct Case {
        const char* name;
        Bytes value;
        int kind;
        std::string signerRoots, makerRoots;
        int flags;
        bool injectRow4;
        int want;
    };
    // Code 9 stands for the maker's issuer and 16 for the signer's. Where neither can be matched,
    // as in kind 6 without configuration, the result is 9, so the maker is checked first. The row
    // about Certificate Sign skips the maker's check to reach the signer, and gets 16 although the
    // configured root is the one that issued it.
    const Case cases[] = {
        {"kind 6, the test root issued both", ours, 6, testRoot, testRoot, 0, false, 0},
        {"kind 6, an unrelated root for the signer", ours, 6, otherRoot, testRoot, 0, false, 16},
        {"kind 6, an unrelated root for the maker", ours, 6, testRoot, otherRoot, 0, false, 9},
        {"kind 6, ofdrw's root lacks Certificate Sign", ofdrw, 6, ofdrwRoot, "", kSkipMakerIssuerCheck,
         false, 16},
        {"kind 6 without configuration: the empty built-in rows", ours, 6, "", "", 0, false, 9},
        {"kind 4, the test root in row 4", ours, 4, "", "", 0, true, 0},
        {"kind 4, another issuer", strangers, 4, "", "", 0, true, 16},
        {"kind 4, the shipped empty row", ours, 4, "", "", 0, false, 9},
        {"kind 7, every row tried", ours, 7, "", "", 0, true, 0},
        {"kind 0, the test root only in row 4", ours, 0, "", "", 0, true, 9},
        {"kind 5, any issuer", strangers, 5, "", "", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row sets its own state, either the test root in row 4 or the shipped sets, so the
        // result does not depend on the rows before it.
        if (c.injectRow4) SetIssuerSetsForTesting(4, {PemBase64(pki.root.certificate.get())});
        else ResetIssuerSetsForTesting();
        Call call;
        call.value = c.value;
        call.kind = c.kind;
        call.flags = c.flags;
        call.signerRoots = c.signerRoots;
        call.makerRoots = c.makerRoots;
        EXPECT_EQ(Verify(call), c.want);
    }

    // Rows 0 to 3 hold DER certificates.
    SetIssuerSetsForTesting(1, {Base64(pki.otherRoot.der), Base64(pki.root.der)});
    Call derRow;
    derRow.value = ours;
    derRow.kind = 1;
    EXPECT_EQ(Verify(derRow), 0);
    // Row 1 serves kind 1 and must not leak into kind 2, whose own row does not hold the root.
    derRow.kind = 2;
    EXPECT_EQ(Verify(derRow), 9);
    ResetIssuerSetsForTesting();

    // A PKCS#7 value passes the same issuer check as a seal signer.
    const Bytes pfx = test::ReadFixtureFile("USER.p12");
    std::vector<uint8_t> pkcs7;
    ASSERT_EQ(SignWithPfx(pfx.data(), static_cast<int>(pfx.size()), "777777", Digest().data(), 32, 1, pkcs7), 0);
    Call call;
    call.value.assign(pkcs7.begin(), pkcs7.end());
    // The sets were just reset, so row 4 holds no issuer. The same state gives 9 for a seal in the
    // table above; a PKCS#7 value has no maker, so the signer's code 16 comes back.
    call.kind = 4;
    EXPECT_EQ(Verify(call), 16);
}

TEST_F(OesSealVerify, TimeAndCertificateListChecksByTable) {
    const test::SealKey& maker = test::SealBuilderKey();
    const test::SealKey& user = test::UserKey();  // valid 2020-04-21 14:39:08 to 2022-04-21 14:39:08 UTC
    // Only the signing time varies, while maker, signer and digest stay the same, so a row is
    // decided by the time and the flag.
    auto signedAt = [&](const std::string& time) {
        test::SealSpec spec;
        spec.signTime = time;
        return test::BuildSignedValue(spec, maker, user, Digest());
    };
    // The seal ends on 1 January 2021 and is signed a year later, when the signer's certificate is
    // still valid. That keeps the signer's dates out of the result.
    test::SealSpec expiredSeal;
    expiredSeal.validEnd = "20210101000000Z";
    expiredSeal.signTime = "20220101000000Z";
    test::SealSpec listed;
    listed.certList = {user.der};
    test::SealSpec listedOther;
    listedOther.certList = {maker.der, Pki().signer.der};
    test::SealSpec listedAmong;
    listedAmong.certList = {maker.der, user.der};

    struct Case {
        const char* name;
        Bytes value;
        int flags;
        int want;
    };
    // The signer's end is 14:39:08 UTC on 21 April 2022. The time 20:00 at +0800 becomes 12:00 UTC
    // and passes, and 10:00 at -0500 becomes 15:00 UTC and gives 34. Ignoring the offset would
    // turn both results round. The value signed in 2023 appears twice: with its flag it gives 36,
    // with none it gives 0, so times matter only on request.
    const Case cases[] = {
        {"expired signer, 0x20", signedAt("20210601000000Z"), kFailExpiredSigner, 33},
        {"signed in 2021, 0x40", signedAt("20210601000000Z"), kFailSignedOutsideSigner, 0},
        {"signed after the signer's end, 0x40", signedAt("20220421200000Z"), kFailSignedOutsideSigner, 34},
        // 20:00 at +08:00 is 12:00 UTC, before the certificate ends.
        {"an east offset is subtracted", signedAt("20220421200000+0800"), kFailSignedOutsideSigner, 0},
        {"a west offset is added", signedAt("20220421100000-0500"), kFailSignedOutsideSigner, 34},
        {"signed before the signer's start, 0x40", signedAt("20200101000000Z"), kFailSignedOutsideSigner, 34},
        {"expired and signed outside, 0x100", signedAt("20230101000000Z"), kFailExpiredSignerSignedOutside, 36},
        {"no time flag", signedAt("20230101000000Z"), 0, 0},
        {"expired seal, 0x10", test::BuildSignedValue(expiredSeal, maker, user, Digest()), kFailExpiredSeal, 32},
        {"expired seal signed after its end, 0x80", test::BuildSignedValue(expiredSeal, maker, user, Digest()),
         kFailExpiredSealSignedOutside, 35},
        {"list holds the signer", test::BuildSignedValue(listed, maker, user, Digest()), kCheckCertList, 0},
        {"list holds the signer among others", test::BuildSignedValue(listedAmong, maker, user, Digest()),
         kCheckCertList, 0},
        {"list holds others", test::BuildSignedValue(listedOther, maker, user, Digest()), kCheckCertList, 37},
        // The seal binds its signers whatever the caller asks.
        {"list holds others, no flag", test::BuildSignedValue(listedOther, maker, user, Digest()), 0, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call call;
        // The issuer kind stays at its default, so no issuer check can hide the code of the time
        // or list check.
        call.value = c.value;
        call.flags = c.flags;
        EXPECT_EQ(Verify(call), c.want);
    }
}

// A signed value is one DER element with nothing after it, in each form.
TEST_F(OesSealVerify, BytesAfterTheSignedValueAreRefused) {
    test::SealSpec v4;
    test::SealSpec v1;
    v1.edition = 1;
    v1.version = 1;
    const Bytes pfx = test::ReadFixtureFile("USER.p12");
    std::vector<uint8_t> pkcs7;
    ASSERT_EQ(SignWithPfx(pfx.data(), static_cast<int>(pfx.size()), "777777", Digest().data(), 32, 1, pkcs7), 0);
    struct Row {
        const char* name;
        Bytes value;
    };
    const Row rows[] = {
        {"version 4", test::BuildSignedValue(v4, test::SealBuilderKey(), test::UserKey(), Digest())},
        {"version 1", test::BuildSignedValue(v1, test::SealBuilderKey(), test::UserKey(), Digest())},
        {"PKCS#7", Bytes(pkcs7.begin(), pkcs7.end())},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Call call;
        call.value = row.value;
        // The untouched value must pass first; otherwise the refusals below would say nothing
        // about the added byte.
        EXPECT_EQ(Verify(call), 0);
        // The length announced by the outer DER header covers the whole value, which is what
        // leaves no room for a byte after it.
        EXPECT_EQ(DerElementLength(row.value.data(), static_cast<int>(row.value.size())),
                  static_cast<int>(row.value.size()));
        // A zero byte could be taken for padding and 0x41 could not; both have to be refused.
        for (uint8_t appended : {uint8_t{0x00}, uint8_t{0x41}}) {
            SCOPED_TRACE(appended);
            // Starts again from the intact value, so there is exactly one extra byte in the second
            // round too.
            call.value = row.value;
            call.value.push_back(appended);
            EXPECT_EQ(Verify(call), 19);
            // The temporary from Digest() lives until the end of the full expression, so its
            // pointer stays valid during the call. The exact code is left open for the two PKCS#7
            // functions.
            EXPECT_NE(VerifyPkcs7WithRoots(Digest().data(), 32, call.value.data(), static_cast<int>(call.value.size()),
                                           nullptr, 0),
                      0);
            EXPECT_NE(VerifyPkcs7Signature(Digest().data(), 32, call.value.data(), static_cast<int>(call.value.size()),
                                           1),
                      0);
            // A new record for each try, so nothing from an earlier read can be mistaken for this
            // one's result.
            OesSignatureRecord record;
            EXPECT_EQ(ReadSignatureV4(call.value.data(), static_cast<int>(call.value.size()), record), -1);
        }
    }
}

// The seal's certificate list binds its signers, in both editions and both
// list types; a list the reader cannot compare is never taken as listed.
TEST_F(OesSealVerify, TheSealBindsItsSignersByTable) {
    const test::SealKey& maker = test::SealBuilderKey();
    const test::SealKey& user = test::UserKey();
    // A key of anyone, with a self-signed certificate.
    const test::SealKey anyone = test::MakeSm2Key("Anyone at all", nullptr, 77);
    ASSERT_TRUE(anyone);
    // One entry of a digest list: a SEQUENCE of the algorithm name as PrintableString, tag 0x13,
    // and the digest as OCTET STRING. The digests used here are taken over the whole DER
    // certificate.
    auto digestEntry = [](const std::string& algorithm, const Bytes& digest) {
        return test::Seq({test::Tlv(0x13, Bytes(algorithm.begin(), algorithm.end())), test::Octets(digest)});
    };
    auto sm3 = [](const Bytes& data) {
        Sm3Digest d{};
        Sm3(data.data(), data.size(), d);
        return Bytes(d.begin(), d.end());
    };
    struct Case {
        const char* name;
        int edition;
        int listType;
        // Raw list content (the elements inside the list's SEQUENCE); empty
        // with listSigner: the signer's certificate.
        std::vector<Bytes> certificates;
        Bytes rawList;
        bool listSigner;
        int want;
        SealSignerBinding binding;
    };
    // An empty list admits nobody and gives 37. The algorithm name counts in either case: "sm3"
    // with another's digest gives 37, which it could not if the name were unknown. An unknown
    // algorithm or list type gives kCannotCheck, and Verify then returns 0.
    const Case cases[] = {
        {"v4, the signer listed", 4, 1, {}, {}, true, 0, SealSignerBinding::kListed},
        {"v4, another listed", 4, 1, {maker.der}, {}, false, 37, SealSignerBinding::kNotListed},
        {"v4, an empty list", 4, 1, {}, {}, false, 37, SealSignerBinding::kNotListed},
        {"v1, the signer listed", 1, 1, {}, {}, true, 0, SealSignerBinding::kListed},
        {"v1, another listed", 1, 1, {maker.der}, {}, false, 37, SealSignerBinding::kNotListed},
        {"v4 digests, the signer's SM3", 4, 2, {}, digestEntry("SM3", sm3(user.der)), false, 0,
         SealSignerBinding::kListed},
        {"v4 digests, another's SM3", 4, 2, {}, digestEntry("sm3", sm3(maker.der)), false, 37,
         SealSignerBinding::kNotListed},
        {"v4 digests, an unknown algorithm only", 4, 2, {}, digestEntry("whirlpool", sm3(maker.der)), false, 0,
         SealSignerBinding::kCannotCheck},
        {"v4, list type 3", 4, 3, {maker.der}, {}, false, 0, SealSignerBinding::kCannotCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SealSpec spec;
        spec.edition = c.edition;
        // The version number inside the seal has to follow the edition, or the value would
        // contradict its own layout.
        spec.version = c.edition == 1 ? 1 : 4;
        spec.certListType = c.listType;
        spec.certList = c.certificates;
        spec.listSigner = c.listSigner;
        spec.rawCertList = c.rawList;
        Call call;
        call.value = test::BuildSignedValue(spec, maker, user, Digest());
        EXPECT_EQ(Verify(call), c.want);
        // Asked separately because Verify returns 0 both for a listed signer and for a list that
        // cannot be compared. Only this function tells the two apart.
        EXPECT_EQ(GetSealSignerBinding(call.value.data(), static_cast<int>(call.value.size())), c.binding);
    }

    // A genuine seal signed again by anyone: the signer's signature is
    // sound, the seal does not name the signer.
    test::SealSpec v4;
    const Bytes genuine = test::BuildSignedValue(v4, maker, user, Digest());
    std::vector<uint8_t> tbs;
    // The signed part is taken over byte for byte, so the new signature covers the seal exactly as
    // its maker signed it. The refusal with 37 then comes from the certificate list and not from a
    // broken signature.
    ASSERT_GT(GetToBeSignedElement(genuine.data(), static_cast<int>(genuine.size()), tbs), 0);
    Call resigned;
    resigned.value = test::AssembleSignature(v4, tbs, anyone.der, test::SignSm2(anyone.key.get(), tbs));
    EXPECT_EQ(Verify(resigned), 37);
    // A seal made with one's own key, naming oneself: the binding holds
    // (who made the seal is for the issuer and trust checks).
    Call selfMade;
    selfMade.value = test::BuildSignedValue(v4, anyone, anyone, Digest());
    EXPECT_EQ(Verify(selfMade), 0);
    // Kind 7 tries every built-in row, and no test issuer was injected. The maker is checked
    // before the signer, which gives 9.
    selfMade.kind = 7;
    EXPECT_EQ(Verify(selfMade), 9);
    // A PKCS#7 value has no seal to bind.
    const Bytes pfx = test::ReadFixtureFile("USER.p12");
    std::vector<uint8_t> pkcs7;
    ASSERT_EQ(SignWithPfx(pfx.data(), static_cast<int>(pfx.size()), "777777", Digest().data(), 32, 1, pkcs7), 0);
    EXPECT_EQ(GetSealSignerBinding(pkcs7.data(), static_cast<int>(pkcs7.size())), SealSignerBinding::kNotSeal);
}

}  // namespace
}  // namespace XK
