// The PDF signature check by sub-filter: fields signed here into the
// writer's placeholders (CMS, PKCS#7 over the SHA-1, RSA, GM seals), their
// edge cases in one table, the result texts, and the corpus's signed files
// against poppler's pdfsig.
#include "ofd/seal/PdfSignatureCheck.h"

#include <gtest/gtest.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfSignatures.h"
#include "ofd/pdfext/PdfTestWriter.h"
#include "ofd/seal/PdfByteRange.h"
#include "ofd/seal/PdfSignature.h"
#include "support/SealFixtureBuilder.h"

namespace XK {
namespace {

using test::Bytes;

// An expected message is put together from up to three parts in a fixed order: a head such as this
// one, a line on the signer's identity, and the expiry line if the certificate is out of date. The
// tests join these constants with + in the same order, line breaks included.
const std::wstring kValid = L"签名有效。\n\n-本签名应用后，文档未被修改。\n\n";
// Signature heads have a second wording for a signer who is not established. The seal head
// kSealValid has no such counterpart, which the tests by sub-filter have to allow for.
const std::wstring kValidUnknown = L"签名有效未知。\n\n-本签名应用后，文档未被修改。\n\n";
const std::wstring kValidChanged = L"签名有效。\n\n-本签名保护的文档内容未被修改，但签名应用后，文档被修改。\n\n";
const std::wstring kValidUnknownChanged =
    L"签名有效未知。\n\n-本签名保护的文档内容未被修改，但签名应用后，文档被修改。\n\n";
const std::wstring kInvalid = L"签名无效。\n\n-本签名应用后，文档被修改。\n\n";
const std::wstring kRangeError = L"签名验证发生错误。\n\n-无效的签名数据定义范围。\n\n";
const std::wstring kUnrecognised = L"签名验证发生错误。\n\n-本签名包含不正确的、无法识别的信息。\n\n";
const std::wstring kEstablished = L"-签名者的身份有效。\n\n";
const std::wstring kNotEstablished = L"-签名者的身份未知。因其和父证书未包含在您的可信任列表中。\n\n";
const std::wstring kExpired = L"-该证书已超过授权期限。\n\n";
const std::wstring kSealValid = L"签章有效。\n\n-本签章应用后，文档未被修改。\n\n";

// An RSA key with a self-signed certificate, valid from notBefore to
// notAfter seconds from now.
struct RsaSigner {
    // Both pointers are given the matching OpenSSL free function when they are set, so a signer
    // can be copied freely and the objects go with the last copy.
    std::shared_ptr<EVP_PKEY> key;
    std::shared_ptr<X509> certificate;
    // The same certificate in encoded form, for the place where a signature record carries it
    // apart from the value.
    Bytes der;
};

RsaSigner MakeRsaSigner(int bits, long notBefore = -3600, long notAfter = 3600L * 24 * 365) {
    RsaSigner out;
    out.key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits)), EVP_PKEY_free);
    X509* x509 = X509_new();
    // The field counts from 0, so 2 stands for an X.509 version 3 certificate.
    X509_set_version(x509, 2);
    // All these certificates share one name, so the serial follows the key size to keep them
    // apart: 3048 for a 2048-bit key, 2024 for a 1024-bit one.
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1000 + bits);
    // Both ends are counted from now. The default start lies an hour back, so that the certificate
    // is already valid when it is used at once.
    X509_gmtime_adj(X509_getm_notBefore(x509), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(x509), notAfter);
    X509_set_pubkey(x509, out.key.get());
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Kelvane RSA signer"),
                               -1, -1, 0);
    // Issuer and subject are the same name and the key signs itself, so no outside authority can
    // vouch for it; trust comes only from the callback a test passes in.
    X509_set_issuer_name(x509, name);
    // Signing comes last because the signature covers every field set above; a later change would
    // break it.
    X509_sign(x509, out.key.get(), EVP_sha256());
    out.certificate.reset(x509, X509_free);
    out.der = test::CertificateDer(x509);
    return out;
}

const RsaSigner& Rsa2048() {
    // Made once on first use and then shared, since generating a 2048-bit key is slow and many
    // fixtures need one.
    static const RsaSigner signer = MakeRsaSigner(2048);
    return signer;
}

Bytes Digest(const char* name, const std::string& data) {
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    // Starts with room for the largest digest OpenSSL knows and is cut to the real size
    // afterwards, 20 bytes for SHA-1.
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr);
    EVP_MD_free(md);
    out.resize(size);
    return out;
}

Bytes CmsDetached(const std::string& data, const RsaSigner& signer = Rsa2048()) {
    BIO* in = BIO_new_mem_buf(data.data(), static_cast<int>(data.size()));
    CMS_ContentInfo* cms =
        CMS_sign(signer.certificate.get(), signer.key.get(), nullptr, in, CMS_DETACHED | CMS_BINARY);
    unsigned char* der = nullptr;
    const int length = cms ? i2d_CMS_ContentInfo(cms, &der) : 0;
    // If signing or encoding fails, der stays null and the length is 0 or negative; the result is
    // then empty, and no bad range is read.
    Bytes out(der, der + std::max(0, length));
    OPENSSL_free(der);
    CMS_ContentInfo_free(cms);
    BIO_free(in);
    return out;
}

// A PKCS#7 SignedData that carries content (not detached).
Bytes Pkcs7WithContent(const Bytes& content) {
    BIO* in = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
    // Without the detached flag the content travels inside the value. For adbe.pkcs7.sha1 that
    // content is the SHA-1 of the signed ranges, so the check has to compare it as well as verify
    // the signature.
    PKCS7* p7 = PKCS7_sign(Rsa2048().certificate.get(), Rsa2048().key.get(), nullptr, in, PKCS7_BINARY);
    unsigned char* der = nullptr;
    const int length = p7 ? i2d_PKCS7(p7, &der) : 0;
    Bytes out(der, der + std::max(0, length));
    OPENSSL_free(der);
    PKCS7_free(p7);
    BIO_free(in);
    return out;
}

// An RSA PKCS#1 v1.5 signature over SHA-1 of data, as the DER OCTET STRING
// the adbe.x509.rsa_sha1 Contents holds.
Bytes RsaSha1Value(const std::string& data, const RsaSigner& signer = Rsa2048()) {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    size_t size = 0;
    EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, signer.key.get());
    // The first call, without a buffer, only reports the largest size; the second one signs, and
    // the size is then corrected to what was written.
    EVP_DigestSign(md, nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    Bytes signature(size);
    EVP_DigestSign(md, signature.data(), &size, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EVP_MD_CTX_free(md);
    signature.resize(size);
    // The length needs two bytes for a 2048-bit key, 256 being 01 00, and one byte after 81 for
    // sizes from 128 to 255: a 1024-bit key gives 04 81 80.
    Bytes out = size == 256 ? Bytes{0x04, 0x82, 0x01, 0x00} : Bytes{0x04, 0x81, static_cast<uint8_t>(size)};
    out.insert(out.end(), signature.begin(), signature.end());
    return out;
}

std::string BasePdf() {
    // A one-page document, built once. The word Kelvane in its page object is there for the test
    // that changes one signed byte and looks for that word.
    static const std::string pdf = test::RewritePdf(test::BuildPdfText({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /PieceInfo << /Kelvane (Kelvane) >> >>",
    }));
    return pdf;
}

// A file with one field of the sub-filter, its value made from the signed
// bytes (the two ranges) and their SM3 digest.
struct Fixture {
    std::string bytes;
    // offset is where the gap for the value begins, at its opening bracket. length is the room in
    // bytes of value, so the gap holds twice as many hex digits.
    int64_t offset = 0, length = 0;
};

using ValueMaker = std::function<Bytes(const std::string& signedBytes, const Bytes& sm3)>;

// Signs in two steps, as a real signer must. The writer first places the field with an empty gap
// and returns the digest; the maker then turns the signed bytes or the digest into a value, which
// is written into the gap. Since the gap keeps its size, the ranges and the digest stay right
// after the second step.
Fixture SignedPdf(const std::wstring& subFilter, const ValueMaker& make, const std::string& base = BasePdf(),
                  const std::wstring& filter = L"Adobe.PPKLite") {
    Fixture out;
    CStreamRef input = CreateMemoryStreamCopy(base.data(), base.size());
    CStreamRef output = CreateNamedMemoryStreamShared(L"signed.pdf");
    uint8_t digest[32] = {};
    // Room for 8192 bytes, which must hold the largest value made here, certificates included.
    out.length = 8192;
    EXPECT_EQ(AddPDFSignature(input.Get(), 0, filter, subFilter, nullptr, 10, 10, 50, 50, output.Get(), digest,
                              out.offset, out.length, 0),
              PdfSignStatus::kOk);
    std::string placed;
    ReadWholeStream(output.Get(), placed);
    // First byte after the gap: two digits per byte and the two brackets. With 8192 bytes the gap
    // is 16386 characters wide, so an offset of 1000 gives 17386.
    const size_t q = static_cast<size_t>(out.offset + 2 * out.length + 2);
    // What gets signed is everything but the gap. The brackets belong to the gap and are left out
    // along with the digits.
    const std::string signedBytes = placed.substr(0, static_cast<size_t>(out.offset)) + placed.substr(q);
    const Bytes value = make(signedBytes, Bytes(digest, digest + 32));
    EXPECT_EQ(WriteSignatureContents(output.Get(), value.data(), value.size(), out.offset, out.length),
              PdfSignStatus::kOk);
    ReadWholeStream(output.Get(), out.bytes);
    return out;
}

// The value record of the file's first (or only) field.
PdfSignatureValue ValueOf(const std::string& bytes, size_t index = 0) {
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    auto document = PdfDocument::Open(stream.Get());
    // A file that does not open, or an index past the last field, gives a default record. Callers
    // see that from hasValue, which they assert before going on.
    if (!document) return {};
    const auto widgets = ListPdfSignatureWidgets(*document);
    return widgets.size() > index ? ReadPdfSignatureValue(*document, widgets[index]) : PdfSignatureValue{};
}

struct Result {
    // Matches no code a test expects, so a result that was never filled in cannot pass for one.
    int code = -99;
    std::wstring text;
    PdfSignatureCheckOutcome outcome;
};

// The callback answers 0 for a trusted certificate; any test that needs an unknown signer passes
// the other one or none.
int Trusted(void*, const uint8_t*, int) { return 0; }
int NotTrusted(void*, const uint8_t*, int) { return -1; }

// Runs the check on a fresh stream over the given bytes. The record is passed separately, so a
// test may pair the record of one file with altered bytes or altered ranges.
Result Check(const std::string& bytes, const PdfSignatureValue& value, PdfCertificateCallback callback = nullptr) {
    Result out;
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    out.code = VerifyPDFSignature(stream.Get(), value, 5, nullptr, callback, nullptr, &out.text, &out.outcome);
    return out;
}

// The makers for the Adobe and ETSI sub-filters hash the signed bytes themselves and ignore the
// SM3 digest; the GM maker does the opposite.
const ValueMaker kCms = [](const std::string& data, const Bytes&) { return CmsDetached(data); };
const ValueMaker kPkcs7Sha1 = [](const std::string& data, const Bytes&) {
    return Pkcs7WithContent(Digest("SHA1", data));
};
const ValueMaker kRsa = [](const std::string& data, const Bytes&) { return RsaSha1Value(data); };
// A seal maker and a signer whose certificates are current.
const test::SealKey& GmMaker() {
    static const test::SealKey key = test::MakeSm2Key("Kelvane GM maker", nullptr, 51);
    return key;
}
const test::SealKey& GmSigner() {
    static const test::SealKey key = test::MakeSm2Key("Kelvane GM signer", nullptr, 52);
    return key;
}
// The seal is built around the digest the writer returned, so a GM field that verifies also shows
// that this digest is the SM3 of the two ranges.
const ValueMaker kGm = [](const std::string&, const Bytes& sm3) {
    return test::BuildSignedValue(test::SealSpec{}, GmMaker(), GmSigner(), sm3);
};

// The RSA sub-filter takes its certificate from Cert, which the writer
// does not write: the record gets it here.
PdfSignatureValue WithCert(PdfSignatureValue value, const Bytes& der = Rsa2048().der) {
    // The record comes in by value, so the caller's own copy keeps its Cert as read from the file.
    value.cert.assign(der.begin(), der.end());
    return value;
}

TEST(PdfSignatureCheck, FindBytes) {
    const std::string data = "abc%%EOF\n";
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    // The size comes first, then the data. The mark takes indexes 3 to 7, so nine bytes contain
    // it, while seven stop after "%%EO" and must not match.
    EXPECT_EQ(FindBytes(9, bytes, "%%EOF"), bytes + 3);
    EXPECT_EQ(FindBytes(7, bytes, "%%EOF"), nullptr);
    // An empty or missing pattern finds nothing, unlike strstr, which would return the start of
    // the data.
    EXPECT_EQ(FindBytes(9, bytes, ""), nullptr);
    EXPECT_EQ(FindBytes(0, bytes, "a"), nullptr);
    EXPECT_EQ(FindBytes(9, nullptr, "a"), nullptr);
    EXPECT_EQ(FindBytes(9, bytes, nullptr), nullptr);
}

TEST(PdfSignatureCheck, TheTextsOfEachOutcome) {
    struct Case {
        // Here identity 3 picks the established line and -6 the unknown one, and a time of -7 adds
        // the expiry line.
        int modification, identity, outcome, time;
        std::wstring want;
    };
    // The head depends on three of the values together. For {2, -6, 1, -7} the outcome 1 is valid,
    // modification 2 picks the changed wording and identity -6 its unknown form; the identity and
    // expiry lines follow. Modification 1 with outcome 1 gives no head at all.
    const Case cases[] = {
        {0, 3, 1, 0, kValid + kEstablished},
        {0, -6, 1, 0, kValidUnknown + kNotEstablished},
        {2, 3, 1, 0, kValidChanged + kEstablished},
        {2, -6, 1, -7, kValidUnknownChanged + kNotEstablished + kExpired},
        {1, 3, 1, 0, kEstablished},
        {0, -6, 0, 0, kInvalid + kNotEstablished},
        {0, 3, -4, -7, kRangeError + kEstablished + kExpired},
        {0, -6, -3, 0, kUnrecognised + kNotEstablished},
        {0, 0, -9, 0, L""},
    };
    for (const Case& c : cases) {
        // Old text in the string shows that the result replaces it and is not appended; the row
        // with unknown codes must even leave it empty.
        std::wstring text = L"old";
        ComposeSignatureResultText(c.modification, c.identity, &text, c.outcome, c.time);
        EXPECT_EQ(text, c.want) << c.outcome << " " << c.identity;
    }
    std::wstring untouched = L"old";
    // Outcome -1 is the exception: it returns before touching the text, so a caller sees its own
    // string unchanged.
    ComposeSignatureResultText(0, 3, &untouched, -1, 0);
    EXPECT_EQ(untouched, L"old");
    // Nothing to compare here; the call only has to return when there is no string to write to.
    ComposeSignatureResultText(0, 3, nullptr, 1, 0);
    std::wstring unit;
    ComposeVerifyMessageText(1, &unit, -6, -7);
    // For a seal the head stays the same when the signer is unknown, and only the lines after it
    // tell.
    EXPECT_EQ(unit, kSealValid + kNotEstablished + kExpired);
}

TEST(PdfSignatureCheck, FieldsSignedBySubFilter) {
    struct Case {
        const char* what;
        std::wstring subFilter;
        // Held as a pointer so that the loop can also recognise the GM row by comparing addresses.
        const ValueMaker* make;
        bool rsa;
        std::wstring head;
    };
    const Case cases[] = {
        {"CMS detached", L"adbe.pkcs7.detached", &kCms, false, kValid},
        {"CAdES detached", L"ETSI.CAdES.detached", &kCms, false, kValid},
        {"PKCS#7 over the SHA-1", L"adbe.pkcs7.sha1", &kPkcs7Sha1, false, kValid},
        {"RSA over the SHA-1", L"adbe.x509.rsa_sha1", &kRsa, true, kValid},
        {"GM seal", L"GM.eSeal", &kGm, false, kSealValid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Fixture f = SignedPdf(c.subFilter, *c.make);
        PdfSignatureValue value = ValueOf(f.bytes);
        ASSERT_TRUE(value.hasValue);
        // Without this the RSA row would have no certificate to verify with; the edge cases below
        // show what happens then.
        if (c.rsa) value = WithCert(value);
        // A trusted signer: valid and established.
        Result trusted = Check(f.bytes, value, &Trusted);
        EXPECT_EQ(trusted.code, 1);
        EXPECT_EQ(trusted.text, c.head + kEstablished);
        EXPECT_EQ(trusted.outcome.identity, kPdfIdentityEstablished);
        EXPECT_FALSE(trusted.outcome.changed);
        // No callback, or one that does not trust it: signer unknown.
        for (PdfCertificateCallback callback : {static_cast<PdfCertificateCallback>(nullptr), &NotTrusted}) {
            Result unknown = Check(f.bytes, value, callback);
            // Trust does not enter the code: an intact signature by an unknown signer is still 1,
            // and only identity and text differ.
            EXPECT_EQ(unknown.code, 1);
            EXPECT_EQ(unknown.outcome.identity, kPdfIdentityUnknown);
            EXPECT_EQ(unknown.text, (c.make == &kGm ? kSealValid : kValidUnknown) + kNotEstablished);
        }
        // Bytes appended after the signed data: changed after signing, for
        // every kind.
        const std::string appended = f.bytes + "% appended\n";
        Result changed = Check(appended, value, &Trusted);
        EXPECT_EQ(changed.code, 1);
        EXPECT_TRUE(changed.outcome.changed);
        // Here the GM row takes the same head as the others, although its unchanged text is a seal
        // text. The code stays 1, so a caller has to look at the changed flag to notice the added
        // bytes.
        EXPECT_EQ(changed.text, kValidChanged + kEstablished);
        // One signed byte changed: not valid.
        std::string flipped = f.bytes;
        // Swaps one letter for its small form. The file keeps its length and the ranges still fit,
        // so the digest alone gives the change away.
        flipped[flipped.find("Kelvane")] = 'k';
        Result invalid = Check(flipped, value, &Trusted);
        EXPECT_EQ(invalid.code, 0);
        // A changed GM seal is checked by its code only; its message is not one of the signature
        // heads.
        if (c.make != &kGm) {
            EXPECT_EQ(invalid.text, kInvalid + kEstablished);
        }
    }
}

TEST(PdfSignatureCheck, EdgeCases) {
    const Fixture cms = SignedPdf(L"adbe.pkcs7.detached", kCms);
    const PdfSignatureValue cmsValue = ValueOf(cms.bytes);
    ASSERT_TRUE(cmsValue.hasValue);
    const int64_t size = static_cast<int64_t>(cms.bytes.size());
    // Lengths of the first and second range as signed; the edits below start from them to miss a
    // rule by a known amount.
    const int64_t l1 = cmsValue.byteRange[1], l2 = cmsValue.byteRange[3];

    // The writer's unfilled field: a literal Contents.
    CStreamRef input = CreateMemoryStreamCopy(BasePdf().data(), BasePdf().size());
    CStreamRef output = CreateNamedMemoryStreamShared(L"unfilled.pdf");
    uint8_t digest[32];
    // A gap of 64 bytes is enough, as no value is written into it and the placeholder itself is
    // under test.
    int64_t offset = 0, length = 64;
    ASSERT_EQ(AddPDFSignature(input.Get(), 0, L"Adobe.PPKLite", L"adbe.pkcs7.detached", nullptr, 0, 0, 9, 9,
                              output.Get(), digest, offset, length, 0),
              PdfSignStatus::kOk);
    std::string unfilled;
    ReadWholeStream(output.Get(), unfilled);

    // A 512-byte RSA value, and a Cert array holding a direct string.
    const Fixture rsa512 = SignedPdf(L"adbe.x509.rsa_sha1", [](const std::string&, const Bytes&) {
        // A well-formed OCTET STRING header for 0x0200 = 512 bytes with filler behind it, twice
        // the size a 2048-bit key produces.
        Bytes value = {0x04, 0x82, 0x02, 0x00};
        value.resize(4 + 512, 0x5A);
        return value;
    });
    // A sound signature, but the table uses its record as read, without adding the certificate, so
    // it cannot be verified.
    const Fixture rsa = SignedPdf(L"adbe.x509.rsa_sha1", kRsa);
    // A PKCS#7 whose inner digest is not the ranges' SHA-1.
    const Fixture otherDigest = SignedPdf(L"adbe.pkcs7.sha1", [](const std::string&, const Bytes&) {
        return Pkcs7WithContent(Digest("SHA1", "something else"));
    });

    using Edit = std::function<void(PdfSignatureValue&)>;
    struct Case {
        const char* what;
        std::string bytes;
        PdfSignatureValue value;
        Edit edit;
        int code;
        std::wstring text;
    };
    // Together with the line end after %%EOF the two letters make three bytes there. The row that
    // uses them lengthens the second range by 2, so that it still reaches the end of the file.
    const std::string tailBytes = cms.bytes + "xy";
    // Each row spoils one thing in a record that is otherwise good, and the code tells how far the
    // check came: -2 and -3 for the sub-filter, -4 for the ranges, -5 for the value, 0 for a
    // signature that does not match. Rows with -2 or -4 have no identity line.
    const Case cases[] = {
        {"no SubFilter", cms.bytes, cmsValue, [](PdfSignatureValue& v) { v.subFilter.clear(); }, -2, kUnrecognised},
        {"an unknown sub-filter", cms.bytes, cmsValue,
         [](PdfSignatureValue& v) { v.subFilter = "adbe.x509.rsa_sha256"; }, -3, kUnrecognised + kNotEstablished},
        {"no ByteRange array", cms.bytes, cmsValue,
         [](PdfSignatureValue& v) { v.byteRangeForm = PdfByteRangeForm::kNotArray; }, -4, kRangeError},
        {"o2 - l1 <= 4", cms.bytes, cmsValue, [&](PdfSignatureValue& v) { v.byteRange[2] = l1 + 4; }, -4,
         kRangeError},
        {"o1 != 0", cms.bytes, cmsValue, [](PdfSignatureValue& v) { v.byteRange[0] = 1; }, -4, kRangeError},
        {"o2 + l2 past the end", cms.bytes, cmsValue, [](PdfSignatureValue& v) { v.byteRange[3] += 1; }, -4,
         kRangeError},
        {"a gap wider than the Contents", cms.bytes, cmsValue,
         [&](PdfSignatureValue& v) {
             // A value of 100 bytes would take 2 * 100 + 2 = 202 characters, while the gap between
             // the ranges is 16386 wide.
             v.contents.resize(100);
             v.byteRange[3] = size - v.byteRange[2];
         },
         -4, kRangeError},
        {"lengths that wrap in 32 bits", cms.bytes, cmsValue,
         [&](PdfSignatureValue& v) {
             // Moves 2^32 from one length to the other. The sum stays right, and so do the low 32
             // bits of each, so only arithmetic in 64 bits notices.
             v.byteRange[1] = l1 + (int64_t{1} << 32);
             v.byteRange[3] = l2 - (int64_t{1} << 32);
         },
         -4, kRangeError},
        {"a value of 2^31", cms.bytes, cmsValue, [](PdfSignatureValue& v) { v.byteRange[2] = int64_t{1} << 31; }, -4,
         kRangeError},
        {"no Contents string", cms.bytes, cmsValue, [](PdfSignatureValue& v) { v.contents.clear(); }, -5,
         kUnrecognised},
        {"an indirect Contents", cms.bytes, cmsValue, [](PdfSignatureValue& v) { v.contentsDirect = false; }, -5,
         kUnrecognised},
        {"a literal Contents", unfilled, ValueOf(unfilled), {}, -5, kRangeError + kNotEstablished},
        {"three bytes after %%EOF", tailBytes, cmsValue, [](PdfSignatureValue& v) { v.byteRange[3] += 2; }, -5,
         kRangeError + kNotEstablished},
        {"a 512-byte RSA value", rsa512.bytes, WithCert(ValueOf(rsa512.bytes)), {}, 0, kInvalid + kNotEstablished},
        {"a Cert array holding a direct string", rsa.bytes, ValueOf(rsa.bytes), {}, 0, kInvalid + kNotEstablished},
        {"a PKCS#7 digest that is not the ranges'", otherDigest.bytes, ValueOf(otherDigest.bytes), {}, 0,
         kInvalid + kNotEstablished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is constant and its records are shared between rows, so the edit is made on a
        // copy. Rows without an edit hold an empty function, which must not be called.
        PdfSignatureValue value = c.value;
        ASSERT_TRUE(value.hasValue);
        if (c.edit) c.edit(value);
        const Result r = Check(c.bytes, value);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.text, c.text);
    }
    // Nothing to check: -1 without text.
    std::wstring text = L"old";
    // With no file or no value there is nothing to report on, and the caller's text is left alone,
    // not cleared.
    EXPECT_EQ(VerifyPDFSignature(nullptr, cmsValue, 5, nullptr, nullptr, nullptr, &text), -1);
    EXPECT_EQ(Check(cms.bytes, PdfSignatureValue{}).code, -1);
    EXPECT_EQ(text, L"old");
}

TEST(PdfSignatureCheck, AnExpiredSignerAddsItsLine) {
    // Valid from two hours ago until one hour ago, so it has run out whatever the time of the test
    // run.
    const RsaSigner expired = MakeRsaSigner(1024, -7200, -3600);
    const Fixture f = SignedPdf(L"adbe.pkcs7.detached", [&](const std::string& data, const Bytes&) {
        return CmsDetached(data, expired);
    });
    const Result r = Check(f.bytes, ValueOf(f.bytes), &Trusted);
    // Expiry does not make the signature invalid: the code stays 1, trust is still reported, and
    // the text gains a line.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.outcome.certificateTime, kPdfCertificateExpired);
    EXPECT_EQ(r.text, kValid + kEstablished + kExpired);
}

// ---- the byte range rule, for the seal route and the check by sub-filter ----

TEST(PdfByteRange, DecodesHexStrings) {
    struct Case {
        const char* text;
        bool ok;
        Bytes want;
    };
    // White space between digits is skipped, and an odd last digit counts as if a 0 followed:
    // "ABc" gives AB C0. The closing bracket is refused, so callers pass only what stands between
    // the brackets.
    const Case cases[] = {
        {"3082 0a\r\n", true, {0x30, 0x82, 0x0a}},
        {"ABc", true, {0xab, 0xc0}},
        {"", true, {}},
        {"30>", false, {}},
        {"3g", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint8_t> out;
        EXPECT_EQ(DecodePdfHexString(c.text, std::strlen(c.text), out), c.ok);
        // After a failure the content of out is left open, so it is compared on success only.
        if (c.ok) EXPECT_EQ(out, c.want);
    }
}

// One GM seal field, its ranges edited case by case, checked by the rule
// itself, the seal route (VerifyPdfSealField) and the check by sub-filter.
TEST(PdfByteRange, TheRangeTableForTheSealAndPdfRoutes) {
    const Fixture f = SignedPdf(L"GM.eSeal", kGm);
    const PdfSignatureValue signedValue = ValueOf(f.bytes);
    ASSERT_TRUE(signedValue.hasValue);
    const int64_t size = static_cast<int64_t>(f.bytes.size());
    const int64_t l1 = signedValue.byteRange[1], o2 = signedValue.byteRange[2];
    // The rows below count on the signed ranges ending exactly at the end of the file, so that one
    // more byte is already too many.
    ASSERT_EQ(signedValue.byteRange[3], size - o2);
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // Any failure of the seal verifier other than the two of the rule.
    constexpr int kNotValid = -100;
    struct Case {
        const char* what;
        // Changes the four numbers in place, in the order first offset, first length, second
        // offset, second length. An empty function keeps them as signed.
        std::function<void(int64_t[4])> range;
        std::string appended;
        PdfRangeVerdict verdict;
        // Expected code of the check by sub-filter, then that of the seal route, where 22 reports
        // a broken range rule and 0 a valid seal.
        int pdf;
        int seal;
        bool changed;
    };
    // The rows near the limits of int64_t are there because a sum such as second offset plus
    // largest length does not fit the type. The row cut short by 7 keeps the rule but covers other
    // bytes than were signed: the verdict is only "bytes after", and each route then fails for its
    // own reason.
    const Case cases[] = {
        {"the signed ranges", {}, "", PdfRangeVerdict::kWholeFile, 1, 0, false},
        {"bytes appended after signing", {}, "% an update added later\n%%EOF\n", PdfRangeVerdict::kBytesAfter, 1, 0,
         true},
        {"a gap too small", [&](int64_t r[4]) { r[2] = l1 + 4; }, "", PdfRangeVerdict::kBad, -4, 22, false},
        {"the second range short of the end", [](int64_t r[4]) { r[3] -= 7; }, "", PdfRangeVerdict::kBytesAfter, -5,
         kNotValid, false},
        {"the second range past the end", [](int64_t r[4]) { r[3] += 1; }, "", PdfRangeVerdict::kBad, -4, 22, false},
        {"the second range starting past the end", [&](int64_t r[4]) { r[2] = size + 10; }, "", PdfRangeVerdict::kBad,
         -4, 22, false},
        {"overlapping ranges", [&](int64_t r[4]) { r[2] = l1 - 10; }, "", PdfRangeVerdict::kBad, -4, 22, false},
        {"the second range before the first", [](int64_t r[4]) { r[2] = 0; }, "", PdfRangeVerdict::kBad, -4, 22,
         false},
        {"a first range not from 0", [](int64_t r[4]) { r[0] = 1; }, "", PdfRangeVerdict::kBad, -4, 22, false},
        {"an empty first range", [](int64_t r[4]) { r[1] = 0; }, "", PdfRangeVerdict::kBad, -4, 22, false},
        {"a negative offset", [](int64_t r[4]) { r[2] = -5; }, "", PdfRangeVerdict::kBad, -4, 22, false},
        {"a negative first offset", [](int64_t r[4]) { r[0] = -1; }, "", PdfRangeVerdict::kBad, -4, 22, false},
        {"a negative length", [](int64_t r[4]) { r[3] = -1; }, "", PdfRangeVerdict::kBad, -4, 22, false},
        {"a negative first length", [](int64_t r[4]) { r[1] = -1; }, "", PdfRangeVerdict::kBad, -4, 22, false},
        {"the largest length", [=](int64_t r[4]) { r[3] = kMax; }, "", PdfRangeVerdict::kBad, -4, 22, false},
        {"the largest offset", [=](int64_t r[4]) { r[2] = kMax; }, "", PdfRangeVerdict::kBad, -4, 22, false},
        {"the smallest offset", [=](int64_t r[4]) { r[2] = kMin; }, "", PdfRangeVerdict::kBad, -4, 22, false},
        {"the largest first length", [=](int64_t r[4]) { r[1] = kMax - 1; }, "", PdfRangeVerdict::kBad, -4, 22,
         false},
        {"lengths that wrap in 32 bits",
         [&](int64_t r[4]) {
             r[1] += int64_t{1} << 32;
             r[3] -= int64_t{1} << 32;
         },
         "", PdfRangeVerdict::kBad, -4, 22, false},
        {"a range past 4 GB", [](int64_t r[4]) { r[3] = 5000000000; }, "", PdfRangeVerdict::kBad, -4, 22, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = f.bytes + c.appended;
        PdfSignatureValue value = signedValue;
        if (c.range) c.range(value.byteRange);
        // The rule is tested alone first, against the size including the appended bytes, so a
        // wrong verdict shows apart from the two routes built on it.
        EXPECT_EQ(CheckPdfByteRange(value.byteRange, static_cast<int64_t>(bytes.size())), c.verdict);

        const Result pdf = Check(bytes, value);
        EXPECT_EQ(pdf.code, c.pdf) << WideToUtf8(pdf.text);
        EXPECT_EQ(pdf.outcome.changed, c.changed);
        if (c.changed) {
            // Looks for a piece of the message, because the identity line follows it and the head
            // has more than one wording.
            EXPECT_NE(pdf.text.find(L"签名应用后，文档被修改"), std::wstring::npos) << WideToUtf8(pdf.text);
        }

        CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
        PdfSealFieldOutcome seal;
        const int code = VerifyPdfSealField(stream.Get(), value.byteRange, &seal);
        if (c.seal == kNotValid) {
            // Which failure it is stays open, but it must be neither success nor 22 for the ranges
            // nor 19 for an unreadable value.
            EXPECT_NE(code, 0);
            EXPECT_NE(code, 22);
            EXPECT_NE(code, 19);
        } else {
            EXPECT_EQ(code, c.seal);
        }
        // Bytes after ranges that keep the rule; the verifier decides.
        EXPECT_EQ(seal.changed, c.verdict == PdfRangeVerdict::kBytesAfter);
    }
    // No file, no range.
    EXPECT_EQ(VerifyPdfSealField(nullptr, signedValue.byteRange), 22);
    // Missing ranges and an empty file are bad as well, so callers need no test of their own
    // before asking.
    EXPECT_EQ(CheckPdfByteRange(nullptr, size), PdfRangeVerdict::kBad);
    EXPECT_EQ(CheckPdfByteRange(signedValue.byteRange, 0), PdfRangeVerdict::kBad);
}

// The seal route reads the value from the file's own Contents string.
TEST(PdfByteRange, TheSealRouteReadsOnlyAHexStringInTheGap) {
    const Fixture f = SignedPdf(L"GM.eSeal", kGm);
    const PdfSignatureValue value = ValueOf(f.bytes);
    ASSERT_TRUE(value.hasValue);
    // The first range starts at 0, so its length is also the index of the opening bracket of the
    // value.
    const size_t open = static_cast<size_t>(value.byteRange[1]);
    struct Case {
        const char* what;
        std::function<void(std::string&)> edit;
        int code;
    };
    // All three edits stay inside the gap and leave the signed bytes as they were, so the digest
    // cannot be the reason for the refusal. The digits start at open + 1; writing 3080 there makes
    // a SEQUENCE of indefinite length.
    const Case cases[] = {
        {"no \"<\"", [&](std::string& b) { b[open] = '('; }, 19},
        {"not a hex digit", [&](std::string& b) { b[open + 3] = 'x'; }, 19},
        {"a DER element of indefinite length", [&](std::string& b) { b.replace(open + 1, 4, "3080"); }, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = f.bytes;
        c.edit(bytes);
        CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
        PdfSealFieldOutcome outcome;
        EXPECT_EQ(VerifyPdfSealField(stream.Get(), value.byteRange, &outcome), c.code);
        // A value that was refused must not reach the caller, not even in part.
        EXPECT_TRUE(outcome.value.empty());
    }
}

// ---- the corpus against pdfsig -----------------------------------------------

struct PdfsigVerdict {
    bool valid = false;
    // Set when pdfsig says that the signature covers the whole document, which decides between the
    // plain and the changed wording.
    bool total = false;
    // Whether pdfsig looked at the certificate, and what it found.
    bool certificateChecked = false;
    bool expired = false;
};

// pdfsig's verdicts by signed ranges (o1, l1, o2, o2 + l2); empty when it
// is not installed.
std::map<std::vector<int64_t>, PdfsigVerdict> Pdfsig(const std::string& path) {
    std::map<std::vector<int64_t>, PdfsigVerdict> out;
    const std::string command = "pdfsig '" + path + "' 2>/dev/null";
    // The shell starts even when pdfsig is missing, and its error text is thrown away. That case
    // therefore shows up as empty output and an empty map, not as a failed popen.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
    // Matches a line such as [0 - 100], [200 - 300]. The fourth number is the end of the second
    // range and not its length, so callers must add offset and length before they look up a key.
    static const std::regex range(R"(\[(\d+) - (\d+)\], \[(\d+) - (\d+)\])");
    std::istringstream lines(text);
    std::vector<int64_t> key;
    PdfsigVerdict verdict;
    // Stores the signature read so far and starts afresh. One for which no ranges were printed has
    // no key and is dropped.
    auto flush = [&] {
        if (!key.empty()) out[key] = verdict;
        key.clear();
        verdict = {};
    };
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // A heading closes the signature before it; the last one has no heading after it and needs
        // the call after the loop.
        if (line.rfind("Signature #", 0) == 0) flush();
        if (std::regex_search(line, m, range))
            key = {std::stoll(m[1]), std::stoll(m[2]), std::stoll(m[3]), std::stoll(m[4])};
        if (line.find("Total document signed") != std::string::npos) verdict.total = true;
        if (line.find("Signature is Valid") != std::string::npos) verdict.valid = true;
        if (line.find("Certificate Validation:") != std::string::npos) verdict.certificateChecked = true;
        if (line.find("Certificate has Expired") != std::string::npos) verdict.expired = true;
    }
    flush();
    return out;
}

TEST(PdfSignatureCheck, CorpusVerdictsAgreeWithPdfsig) {
    const std::filesystem::path folder = std::filesystem::path(KR_CORPUS_DIR) / "pdf/pdfsign";
    const char* const files[] = {"testdoc/aatl-datasheet.pdf", "testdoc/hello_hsm.pdf",  "testdoc/sigmodified.pdf",
                                 "testdoc/multi.pdf",          "testfiles/testfile30.pdf", "testfiles/testfile50.pdf",
                                 "testfiles/testfile_multi.pdf"};
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "corpus not present";
    // The first file is known to be signed, so an empty answer for it means that the tool is
    // missing, and the test is skipped.
    if (Pdfsig((folder / files[0]).string()).empty()) GTEST_SKIP() << "pdfsig not installed";
    int checked = 0;
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string path = (folder / name).string();
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto verdicts = Pdfsig(path);
        CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
        auto document = PdfDocument::Open(stream.Get());
        ASSERT_NE(document, nullptr);
        for (const PdfSignatureWidget& widget : ListPdfSignatureWidgets(*document)) {
            const PdfSignatureValue value = ReadPdfSignatureValue(*document, widget);
            if (!value.hasValue) continue;
            const std::vector<int64_t> key = {value.byteRange[0], value.byteRange[1], value.byteRange[2],
                                              value.byteRange[2] + value.byteRange[3]};
            const auto found = verdicts.find(key);
            // A field whose ranges pdfsig did not print cannot be compared and is passed over; the
            // count at the end keeps this from hiding an empty run.
            if (found == verdicts.end()) continue;
            SCOPED_TRACE(key[1]);
            // Accepting the signer keeps the unknown wording out of the text, so that its head can
            // be compared with pdfsig's verdict on the signature alone.
            const Result r = Check(bytes, value, &Trusted);
            const PdfsigVerdict& v = found->second;
            // Not valid may also be a frame that holds no Contents string
            // (testfile_multi.pdf carries the ranges of another file): -5.
            EXPECT_EQ(r.code == 1, v.valid) << WideToUtf8(r.text);
            EXPECT_TRUE(r.code == 1 || r.code == 0 || r.code == -5) << r.code;
            if (v.valid) {
                // rfind from position 0 tests for a prefix: the head must match, while the lines
                // on identity and expiry may follow.
                EXPECT_EQ(r.text.rfind(v.total ? kValid : kValidChanged, 0), 0u) << WideToUtf8(r.text);
            }
            // Expiry is compared only where pdfsig examined the certificate; otherwise its false
            // would mean "not looked at".
            if (v.certificateChecked) {
                EXPECT_EQ(r.outcome.certificateTime == kPdfCertificateExpired, v.expired);
                EXPECT_EQ(r.text.find(kExpired) != std::wstring::npos, v.expired);
            }
            ++checked;
        }
    }
    // Without a lower bound the test would also pass if every field had been skipped.
    EXPECT_GE(checked, 12);
}

// The writer's fields with other sub-filters, as pdfsig reads them. pdfsig
// takes an adbe.pkcs7.sha1 value for a detached one (it compares the
// ranges' own digest with the signed attributes), so that sub-filter is
// not among them.
TEST(PdfSignatureCheck, FixturesAgreeWithPdfsig) {
    // A fresh GUID in the name keeps test runs at the same time from writing over each other's
    // file.
    const auto folder = std::filesystem::temp_directory_path() / ("kr-pdfsig-" + NewGuidString());
    std::filesystem::create_directories(folder);
    struct Case {
        std::wstring subFilter;
        const ValueMaker* make;
    };
    bool ran = false;
    for (const Case& c : {Case{L"adbe.pkcs7.detached", &kCms}, Case{L"ETSI.CAdES.detached", &kCms}}) {
        SCOPED_TRACE(WideToUtf8(c.subFilter));
        Fixture f = SignedPdf(c.subFilter, *c.make);
        const std::string path = (folder / "fixture.pdf").string();
        // The unnamed stream is destroyed at the end of the statement, so the file is written out
        // and closed before pdfsig opens it.
        std::ofstream(path, std::ios::binary) << f.bytes;
        const auto verdicts = Pdfsig(path);
        if (verdicts.empty()) continue;
        ran = true;
        ASSERT_EQ(verdicts.size(), 1u);
        // No callback is needed: the code depends on the signature and not on trust in the signer.
        EXPECT_EQ(Check(f.bytes, ValueOf(f.bytes)).code, verdicts.begin()->second.valid ? 1 : 0);
    }
    // Cleared before the skip below, which leaves the function at once.
    std::filesystem::remove_all(folder);
    if (!ran) GTEST_SKIP() << "pdfsig not installed";
}

}  // namespace
}  // namespace XK
