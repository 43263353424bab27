// The seal unit over real signed documents of the shared corpus: every
// seal signature and GM/T 0010 SignedData value against its own
// Signature.xml. Skipped when the corpus is not there.
#include "ofd/seal/Oes.h"

#include <gtest/gtest.h>

#include <openssl/ec.h>
#include <openssl/x509.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/seal/OesSm2.h"
#include "tests/support/SealFixtureBuilder.h"
#include "tests/support/ZipFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// KR_CORPUS_DIR has to be a string literal defined by the build.
const fs::path kOfd = fs::path(KR_CORPUS_DIR) / "ofd";
// These prefixes end in a slash because Rows() joins them to file names by plain string
// concatenation.
const char* const kConverter = "ofdrw/ofdrw-converter/src/test/resources/";
const char* const kSign = "ofdrw/ofdrw-sign/src/test/resources/";

// Every entry of the package whose name holds "Signs/".
std::map<std::string, Bytes> SignatureEntries(const fs::path& path) {
    // Bytes are copied into the map, so they outlive the archive. A package that cannot be opened
    // gives an empty map, and an entry that cannot be opened is left out; either way the caller
    // notices when ReadSignature finds nothing.
    std::map<std::string, Bytes> out;
    CStreamRef file = CStreamRef::Adopt(OpenFileStream(Utf8ToWide(path.string()), kFileReadOnly));
    ZipArchiveHandle* archive = file ? ZipOpenArchive(file.Get()) : nullptr;
    if (!archive) return out;
    // One lock is shared by all entry streams of this archive, since they read through the same
    // file stream.
    SharedArchiveLock lock = NewArchiveLock();
    for (uint64_t i = 0; i < ZipGetEntryCount(archive); ++i) {
        const ZipEntryRecord* record = ZipGetEntryByIndex(archive, i);
        std::string name;
        if (!record || !ZipGetEntryName(archive, record, name) || name.find("Signs/") == std::string::npos)
            continue;
        CStreamRef stream = CStreamRef::Adopt(ZipOpenEntryStream(archive, record, lock));
        if (!stream) continue;
        const std::string bytes = test::BytesOf(stream.Get());
        out[name] = Bytes(bytes.begin(), bytes.end());
    }
    // Runs after the last entry stream has gone out of scope, and before the file stream
    // underneath is released at return.
    ZipCloseArchive(archive);
    return out;
}

// Signature.xml of the signature folder and the value it names.
bool ReadSignature(const std::map<std::string, Bytes>& entries, const std::string& folder,
                   Bytes& xml, Bytes& value) {
    // Returns false when the XML, its SignedValue element or the entry it names is absent. The xml
    // output may already be filled by then; value is set only on success.
    const auto found = entries.find(folder + "/Signature.xml");
    if (found == entries.end()) return false;
    xml = found->second;
    const std::string text(xml.begin(), xml.end());
    std::smatch match;
    // The pattern starts at the local name, so it matches with or without a namespace prefix, and
    // it trims white space around the path.
    if (!std::regex_search(text, match, std::regex("SignedValue>\\s*([^<\\s]+)\\s*<"))) return false;
    std::string path = match[1];
    // A leading slash means a path from the package root, and entry names carry no such slash:
    // "/Doc_0/x.dat" becomes "Doc_0/x.dat". Otherwise the path is relative to the signature
    // folder: "x.dat" becomes "Doc_0/Signs/Sign_0/x.dat". The capture holds at least one
    // character, so path[0] exists.
    path = path[0] == '/' ? path.substr(1) : folder + "/" + path;
    const auto valueEntry = entries.find(path);
    if (valueEntry == entries.end()) return false;
    value = valueEntry->second;
    return true;
}

Bytes Sm3Of(const Bytes& data) {
    Sm3Digest digest{};
    Sm3(data.data(), data.size(), digest);
    return Bytes(digest.begin(), digest.end());
}

// Fills in the arguments that stay the same for all rows, leaving the digest and the signature
// value to vary; 0 means accepted. The property path names Sign_0 even for rows in Sign_1 or
// Sign_3, and those still expect 0, so acceptance does not hang on that path matching the folder.
int VerifySeal(const Bytes& digest, const Bytes& value) {
    const std::string property = "/Doc_0/Signs/Sign_0/Signature.xml";
    const std::string method = "1.2.156.10197.1.501";
    const std::string time = "20240101000000";
    return VerifySealSignature(0, 0, property.c_str(), static_cast<int>(property.size()), digest.data(),
                               static_cast<int>(digest.size()), method.c_str(), static_cast<int>(method.size()),
                               time.c_str(), static_cast<int>(time.size()), value.data(),
                               static_cast<int>(value.size()), 0, kIssuerNone, nullptr, nullptr);
}

// kDigestSignedData: SignedData whose content is SM3 of Signature.xml.
enum class Kind { kSeal, kSignedData, kDigestSignedData, kRefused };

// One signature to check. The folder has no trailing slash, because ReadSignature appends
// "/Signature.xml" to it.
struct Row {
    std::string file;
    const char* folder;
    Kind kind;
};

// A package with several signatures appears once per folder, and the same file can hold different
// kinds, as keyword.ofd does.
std::vector<Row> Rows() {
    const std::string c = kConverter;
    const std::string s = kSign;
    const std::string gen = "easyofd-rust/tests/fixtures/ofdrw_gen/";
    const std::string layout = "ofdrw/ofdrw-layout/src/test/resources/";
    return {
        {gen + "gen_13_riding_seal.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {gen + "gen_14_digital_sign.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {"easyofd/test/增值税电子专票5.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {c + "1.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {c + "999.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {c + "SignScaleError.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {c + "V4RideRight.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {c + "draw_param_ref.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {c + "h.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {c + "h.ofd", "Doc_0/Signs/Sign_1", Kind::kSeal},
        {c + "zsbk.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {c + "zsbk.ofd", "Doc_0/Signs/Sign_1", Kind::kSeal},
        {c + "不规范资源路径.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {c + "发票示例.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {layout + "keyword2.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {"ofdrw/ofdrw-reader/src/test/resources/SESV4SignDoc.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {s + "allprotected.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {s + "signedFile.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        {s + "v4signed.ofd", "Doc_0/Signs/Sign_0", Kind::kSeal},
        // Its signature value is a raw r || s whose first byte is 0x03.
        {layout + "keyword.ofd", "Doc_0/Signs/Sign_1", Kind::kSeal},
        // Carries SM3(Signature.xml) as its own content, signed raw.
        {layout + "keyword.ofd", "Doc_0/Signs/Sign_3", Kind::kDigestSignedData},
        {c + "testImageNotFound.ofd", "Doc_0/Signs/Sign_0", Kind::kSignedData},
        {c + "testImageNotFound.ofd", "Doc_0/Signs/Sign_1", Kind::kSignedData},
        {c + "testImageOverridePage.ofd", "Doc_0/Signs/Sign_0", Kind::kSignedData},
        {c + "testImageOverridePage.ofd", "Doc_0/Signs/Sign_1", Kind::kSignedData},
        {c + "testPathClip.ofd", "Doc_0/Signs/Sign_0", Kind::kSignedData},
        {c + "testPathClip.ofd", "Doc_0/Signs/Sign_1", Kind::kSignedData},
        // A bare SEQUENCE of two INTEGERs without certificate.
        {s + "DigitalSign.ofd", "Doc_0/Signs/Sign_0", Kind::kRefused},
        // GM/T 0031: neither the signer's signature nor the data hash match.
        {c + "n.ofd", "Doc_0/Signs/Sign_0", Kind::kRefused},
    };
}

TEST(OesCorpus, RealSignaturesAgainstTheirSignatureXml) {
    // Only a missing corpus root skips the test. Once the root exists, a missing package makes
    // ReadSignature fail and ends the test there, without running the remaining rows.
    if (!fs::exists(kOfd)) GTEST_SKIP() << "corpus not present";
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.file + " " + row.folder);
        Bytes xml, value;
        ASSERT_TRUE(ReadSignature(SignatureEntries(kOfd / row.file), row.folder, xml, value));
        Bytes changedXml = xml;
        // Flips a single bit in the middle, keeping the length, so the changed copy can fail only
        // through its content. The XML cannot be empty here, because ReadSignature found an
        // element in it.
        changedXml[changedXml.size() / 2] ^= 0x01;
        const int n = static_cast<int>(value.size());
        switch (row.kind) {
            case Kind::kSeal: {
                EXPECT_EQ(VerifySeal(Sm3Of(xml), value), 0);
                // 17 is the code expected when the signature value itself is intact but the digest
                // passed in is not the one it was made over.
                EXPECT_EQ(VerifySeal(Sm3Of(changedXml), value), 17);
                // The signer's value covers DER(TBS_Sign) with the default ID
                // and only with it.
                OesSignatureRecord record;
                ASSERT_EQ(ReadSignatureV4(value.data(), n, record), 0);
                std::vector<uint8_t> tbs;
                // Success is a positive result here, whereas ReadSignatureV4 above reports it as
                // 0.
                ASSERT_GT(GetToBeSignedElement(value.data(), n, tbs), 0);
                // d2i_X509 advances the pointer it is given, so it gets a separate cursor and the
                // record keeps its own.
                const unsigned char* cursor = record.signerCert.content.data();
                X509* signer = d2i_X509(nullptr, &cursor, static_cast<long>(record.signerCert.content.size()));
                ASSERT_NE(signer, nullptr);
                // Borrowed from the certificate: the key must not be freed by itself, and it stays
                // valid only until X509_free below.
                EVP_PKEY* key = X509_get0_pubkey(signer);
                const auto& sig = record.signature.content;
                EXPECT_TRUE(Sm2Verify(key, tbs.data(), tbs.size(), sig.data(), sig.size()));
                EXPECT_FALSE(Sm2Verify(key, tbs.data(), tbs.size(), sig.data(), sig.size(), ""));
                X509_free(signer);
                // Every genuine seal names its signer; signed again by a key
                // it does not list, it fails.
                EXPECT_EQ(GetSealSignerBinding(value.data(), n), SealSignerBinding::kListed);
                {
                    const test::SealKey anyone = test::MakeSm2Key("Anyone at all", nullptr, 99);
                    test::SealSpec v4;
                    const test::Bytes tbsBytes(tbs.begin(), tbs.end());
                    // Keeps the original signed bytes, and with them the original seal and digest,
                    // and replaces only the certificate and the signature. The new signature
                    // matches its own certificate and the digest still fits the XML, so what is
                    // left to fail is the seal not listing this signer, code 37.
                    const test::Bytes resigned = test::AssembleSignature(
                        v4, tbsBytes, anyone.der, test::SignSm2(anyone.key.get(), tbsBytes));
                    EXPECT_EQ(VerifySeal(Sm3Of(xml), resigned), 37);
                }
                // Only the Sign_1 row of that package gets here, since its Sign_3 row is of
                // another kind; "keyword2.ofd" does not match.
                if (row.file.find("/keyword.ofd") != std::string::npos) {
                    // Raw r || s led by 0x03: not DER, so a reader that took
                    // every value with a non-zero first byte as DER would
                    // refuse it.
                    ASSERT_EQ(sig.size(), 64u);
                    EXPECT_EQ(sig[0], 0x03);
                    const unsigned char* p = sig.data();
                    // A DER signature is a SEQUENCE and starts with 0x30, so OpenSSL's decoder has
                    // to return null for a leading 0x03. Freeing that null afterwards does
                    // nothing.
                    ECDSA_SIG* der = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(sig.size()));
                    EXPECT_EQ(der, nullptr);
                    ECDSA_SIG_free(der);
                }
                break;
            }
            case Kind::kSignedData:
            case Kind::kDigestSignedData: {
                if (row.kind == Kind::kDigestSignedData) {
                    // From here on xml stands for the signed content, which for this kind is the
                    // 32-byte digest. Both copies are replaced, so the checks shared by the two
                    // kinds below need no further distinction.
                    xml = Sm3Of(xml);
                    changedXml = Sm3Of(changedXml);
                    // No content is passed in, so the check has to use the one embedded in the
                    // value. Plain kSignedData rows are not tried this way.
                    EXPECT_EQ(VerifyPkcs7Signature(nullptr, 0, value.data(), n, 0), 0);
                }
                // No root certificates are supplied, so success here shows that the signature fits
                // the content, not that the signer's certificate chains to a root. The changed
                // content gives 39 instead.
                EXPECT_EQ(VerifyPkcs7WithRoots(xml.data(), static_cast<int>(xml.size()), value.data(), n,
                                               nullptr, 0),
                          0);
                EXPECT_EQ(VerifyPkcs7WithRoots(changedXml.data(), static_cast<int>(changedXml.size()),
                                               value.data(), n, nullptr, 0),
                          39);
                // The seal entry point accepts SignedData values as well. In place of a digest it
                // is then handed the signed content: the whole XML for kSignedData, its SM3 for
                // kDigestSignedData.
                EXPECT_EQ(VerifySeal(xml, value), 0);
                EXPECT_EQ(VerifyPkcs7Signature(xml.data(), static_cast<int>(xml.size()), value.data(), n, 1),
                          0);
                std::vector<uint8_t> certificate;
                EXPECT_EQ(GetPkcs7SignerCert(value.data(), n, certificate), 0);
                // Has to come before the next call, which is given the same vector.
                EXPECT_FALSE(certificate.empty());
                // The CMS reader refuses with -1 the very value from which the PKCS#7 reader has
                // just taken a certificate, so the two are not interchangeable.
                EXPECT_EQ(GetCmsSignerCert(value.data(), n, certificate), -1);
                break;
            }
            case Kind::kRefused: {
                // Any non-zero code passes. The exact one is written to the test report through
                // RecordProperty, so a change in the reason for refusal can be seen without
                // failing the test.
                const int code = VerifySeal(Sm3Of(xml), value);
                EXPECT_NE(code, 0);
                RecordProperty(row.file + "/" + row.folder, code);
                break;
            }
        }
    }
}

// Checks the inner signature, the seal maker's over the seal information, where the test above
// checks the signer's over the whole signed data.
TEST(OesCorpus, SealMakerSignsTheSealInformation) {
    const fs::path file = kOfd / "ofdrw/ofdrw-reader/src/test/resources/SESV4SignDoc.ofd";
    // Looks for this one package, so the test is skipped even when the rest of the corpus is
    // there.
    if (!fs::exists(file)) GTEST_SKIP() << "corpus not present";
    Bytes xml, value;
    ASSERT_TRUE(ReadSignature(SignatureEntries(file), "Doc_0/Signs/Sign_0", xml, value));
    const int n = static_cast<int>(value.size());
    OesSignatureRecord record;
    ASSERT_EQ(ReadSignatureV4(value.data(), n, record), 0);
    std::vector<uint8_t> info;
    // The maker's signature covers the encoded element, so the bytes are taken from the value
    // itself and not rebuilt from the parsed record.
    ASSERT_GT(GetSealInfoElement(value.data(), n, info), 0);
    // Both are references into the record, which has to stay alive until the verification is done.
    const auto& cert = record.seal.makerCert.content;
    const auto& sig = record.seal.signedValue.content;
    // Takes the certificate's DER bytes directly, so no OpenSSL object has to be created or freed
    // here, unlike with Sm2Verify above.
    EXPECT_TRUE(Sm2VerifyWithCertificate(cert.data(), cert.size(), info.data(), info.size(), sig.data(),
                                         sig.size()));
}

}  // namespace
}  // namespace XK
