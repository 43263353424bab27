/*
 * Builds zip packages in memory, opens them through OpgOpenPackage and checks what the reader and
 * the signature check make of them. Bytes go into a memory stream, the stream into a package, and
 * sections, components and signature records are then asked of that package. The OpgReader tests
 * cover listing, opening and path resolution, while the OpgVerify tests pass a record from
 * OpgLoadSignature to OpgVerifySignature and compare result codes. A package has to stay alive
 * while its records are in use, since the tests receive those as plain pointers and don't free
 * them.
 */
#include "ofd/package/OpgPackage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include <openssl/x509_vfy.h>

#include "ofd/package/CFileStream.h"
#include "support/OpgFixture.h"

namespace XK {
namespace {

using test::FixtureEntry;
using test::MakeOpg;
using test::MakeZip;
using test::OpgComponentSpec;
using test::OpgSignSpec;
using test::OpgXml;

// Detach gives up the caller's reference, so from here on the package is responsible for the
// stream, whether or not opening succeeds. The bytes are copied because OpenEntries passes a
// temporary string that is gone by the time the package is read.
OpgPackagePtr OpenBytes(const std::string& bytes) {
    return OpgOpenPackage(CreateMemoryStreamCopy(bytes.data(), bytes.size()).Detach());
}

OpgPackagePtr OpenEntries(const std::vector<FixtureEntry>& entries) { return OpenBytes(MakeZip(entries)); }

// The location is put in unescaped, so it must not contain XML special characters.
std::string Component(const std::string& loc) { return "<Component><FileLoc>" + loc + "</FileLoc></Component>"; }

// A memory stream that records its destruction.
class WatchedStream final : public IFileStream {
public:
    // The flag is written by the destructor, so it has to outlive the stream. The test using it
    // declares the flag before it creates the stream.
    WatchedStream(std::string bytes, std::atomic<bool>* gone) : m_bytes(std::move(bytes)), m_gone(gone) {}
    bool IsEOF() override { return false; }
    FileSize GetPosition() override { return 0; }
    FileSize GetSize() override { return static_cast<FileSize>(m_bytes.size()); }
    // Keeps no cursor: a sequential read starts at the first byte on every call, in line with
    // GetPosition, which stays at 0.
    size_t ReadBlock(void* buffer, size_t size) override {
        const size_t n = std::min(size, m_bytes.size());
        std::memcpy(buffer, m_bytes.data(), n);
        return n;
    }
    // A read that runs past the end succeeds with what is there and reports the amount through
    // bytesRead: with 10 bytes, 4 wanted at offset 8 give 2. A read that starts at or after the
    // end fails, as do an empty request, a null buffer and a negative offset.
    bool ReadBlock(void* buffer, FileSize offset, size_t size, size_t* bytesRead) override {
        if (!buffer || size == 0 || offset < 0 || static_cast<size_t>(offset) >= m_bytes.size()) return false;
        const size_t n = std::min(size, m_bytes.size() - static_cast<size_t>(offset));
        std::memcpy(buffer, m_bytes.data() + offset, n);
        if (bytesRead) *bytesRead = n;
        return true;
    }
    void* GetInnerStream() override { return nullptr; }

private:
    // Private, so the object can't sit on the stack or be deleted through its own type. It ends
    // through the IFileStream interface, which is the release that the flag is meant to observe.
    ~WatchedStream() override { *m_gone = true; }
    std::string m_bytes;
    std::atomic<bool>* m_gone;
};

// Components found before the first Section tag form a section of their own, so a, b, a Section
// tag and c give two sections with 2 and 1 components. Foo and Catalogue tags neither open nor
// close a section: b after a Catalogue still joins a. With no component and no Section tag there
// are no sections.
TEST(OpgReader, SectionsGroupTheComponents) {
    struct Case {
        const char* name;
        std::string components;
        std::vector<int> counts;  // components per section
        // True when the first section comes from a Section tag. A section formed by leading
        // components has no XML element behind it.
        bool firstHasElement;
    };
    const std::vector<Case> cases = {
        {"leading then section", Component("a") + Component("b") + "<Section/>" + Component("c"), {2, 1}, false},
        {"only sections", "<Section/><Section/>", {0, 0}, true},
        {"only catalogues", "<Catalogue/><Catalogue/>", {}, false},
        {"others ignored", "<Foo/>" + Component("a") + "<Catalogue/>" + Component("b"), {2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpgPackagePtr package = OpenEntries({{"OPG.xml", OpgXml(c.components)}});
        ASSERT_TRUE(package);
        ASSERT_EQ(OpgGetSectionCount(package.get()), static_cast<int>(c.counts.size()));
        for (size_t i = 0; i < c.counts.size(); ++i) {
            std::shared_ptr<opgsection> section = OpgGetSection(package.get(), static_cast<int>(i));
            ASSERT_TRUE(section);
            EXPECT_EQ(OpgGetComponentCount(package.get(), section.get()), c.counts[i]);
            EXPECT_TRUE(section->name.empty());
        }
        // Without this guard the "only catalogues" case would follow a null section.
        if (!c.counts.empty()) {
            EXPECT_EQ(OpgGetSection(package.get(), 0)->element != nullptr, c.firstHasElement);
        }
        // The count is the first index past the end, and like -1 it gives a null pointer and not
        // an error.
        EXPECT_FALSE(OpgGetSection(package.get(), static_cast<int>(c.counts.size())));
        EXPECT_FALSE(OpgGetSection(package.get(), -1));
    }
    EXPECT_EQ(OpgGetSectionCount(nullptr), 0);
    EXPECT_FALSE(OpgGetComponent(nullptr, nullptr, 0));
}

TEST(OpgReader, ComponentsOpenByTheirExactEntry) {
    OpgPackagePtr package = OpenEntries({{"OPG.xml", OpgXml(Component("/x") + Component("x") + Component("empty") +
                                                            Component("deflated") + Component("absent"))},
                                         {"x", "%PDF-1.4 stored"},
                                         {"empty", ""},
                                         {"deflated", std::string(5000, 'z'), ZIP_CM_DEFLATE}});
    ASSERT_TRUE(package);
    std::shared_ptr<opgsection> section = OpgGetSection(package.get(), 0);
    // The list follows OPG.xml, not the zip: "/x", "empty" and "absent" are counted although they
    // can't be opened. Opening is where a bad entry shows up, so a caller has to check each
    // stream.
    ASSERT_EQ(OpgGetComponentCount(package.get(), section.get()), 5);
    EXPECT_FALSE(OpgOpenComponent(package.get(), section.get(), 0)) << "a leading / is no part of the name";
    CStreamRef stored = OpgOpenComponent(package.get(), section.get(), 1);
    ASSERT_TRUE(stored);
    // "%PDF-1.4 stored" has 15 characters.
    EXPECT_EQ(stored->GetSize(), 15);
    char head[4];
    ASSERT_TRUE(ReadExact(stored.Get(), head, 0, 4));
    // The buffer has no terminating zero, so the length is passed explicitly.
    EXPECT_EQ(std::string(head, 4), "%PDF");
    EXPECT_FALSE(OpgOpenComponent(package.get(), section.get(), 2)) << "an empty entry";
    CStreamRef deflated = OpgOpenComponent(package.get(), section.get(), 3);
    ASSERT_TRUE(deflated);
    // The size is that of the unpacked content, not of the deflated bytes in the zip.
    EXPECT_EQ(deflated->GetSize(), 5000);
    EXPECT_FALSE(OpgOpenComponent(package.get(), section.get(), 4));
    EXPECT_FALSE(OpgOpenComponent(package.get(), section.get(), 5));
}

// OpgOpenPackage takes over its stream even when it refuses the package. If it failed to release
// it, the stream would leak, since the caller keeps no reference.
TEST(OpgReader, RejectedPackagesReleaseTheirStream) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no OPG.xml", MakeZip({{"other.xml", "<OPG/>"}}), "OPG.xml打开失败"},
        {"root Foo", MakeZip({{"OPG.xml", "<Foo><Components/></Foo>"}}), "不是OPG文件"},
        {"no Components", MakeZip({{"OPG.xml", "<OPG/>"}}), ""},
        {"broken XML", MakeZip({{"OPG.xml", "<OPG><Components>"}}), ""},
        {"not a zip", "%PDF-1.4 this is no zip at all", "mcopen == null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> gone{false};
        EXPECT_FALSE(OpgOpenPackage(new WatchedStream(c.bytes, &gone)));
        EXPECT_TRUE(gone.load());
        // The order of the cases matters: "no Components" wants an empty message straight after a
        // case that left one, so each open has to clear the previous message.
        EXPECT_EQ(OpgLastOpenMessage(), c.message);
    }
    EXPECT_FALSE(OpgOpenPackage(nullptr));
}

// A complete signature file in which just the digest method varies. Its paths take different forms
// on purpose: the seal is a plain relative name, and the signed value is absolute.
std::string SignatureFile(const std::string& checkMethod) {
    return "<Signature><SignedInfo><Provider Provider=\"P\" Version=\"2\" Company=\"C\"/>"
           "<SignatureMethod>M</SignatureMethod><SignatureDateTime>T</SignatureDateTime>"
           "<Parameters><Parameter Name=\"n\" Type=\"t\">v</Parameter></Parameters>"
           "<References CheckMethod=\"" +
           checkMethod +
           "\"><Reference FileRef=\"/a\">x</Reference><Reference FileRef=\"b\">y</Reference></References>"
           "<StampAnnot PageRef=\"7\" Boundary=\"1 2 3 4\"/>"
           "<Seal><BaseLoc>Seal.esl</BaseLoc><ImageLoc>../img.png</ImageLoc></Seal></SignedInfo>"
           "<SignedValue>/Signs/Sign_0/SignedValue.dat</SignedValue></Signature>";
}

// Relative paths start at the folder of Signatures.xml, here Signs, and not at the folder of
// OPG.xml. A leading '/' starts at the package root, and "../" climbs out of Signs, so the last
// two forms lead to the same entry.
TEST(OpgReader, SignaturePathsResolveAgainstTheListFolder) {
    struct Case {
        const char* baseLoc;
        const char* entry;
    };
    const Case cases[] = {
        {"Sign_0/Signature.xml", "Signs/Sign_0/Signature.xml"},
        {"/Sign_0/Signature.xml", "Sign_0/Signature.xml"},
        {"../Sign_0/Signature.xml", "Sign_0/Signature.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseLoc);
        // The second record points at an entry that isn't in the zip, so the list has two records
        // but the package is to report one.
        const std::string list = std::string("<Signatures><MaxSignId>5</MaxSignId><Signature Type=\"Seal\" BaseLoc=\"") +
                                 c.baseLoc + "\"/><Signature BaseLoc=\"absent.xml\"/></Signatures>";
        OpgPackagePtr package = OpenEntries(
            {{"OPG.xml", OpgXml(Component("a"), "<Signatures>Signs/Signatures.xml</Signatures>")},
             {"Signs/Signatures.xml", list},
             {c.entry, SignatureFile("sha256")}});
        ASSERT_TRUE(package);
        EXPECT_EQ(OpgGetMaxSignId(package.get()), L"5");
        ASSERT_EQ(OpgGetSignatureCount(package.get()), 1) << "a signature without its file is dropped";
        OpgSignature* record = OpgLoadSignature(package.get(), 0);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->type, L"Seal");
        EXPECT_EQ(record->provider, L"P");
        EXPECT_EQ(record->company, L"C");
        EXPECT_EQ(record->signatureTime, L"T");
        ASSERT_EQ(record->parameters.size(), 1u);
        EXPECT_EQ(record->parameters[0].value, L"v");
        ASSERT_EQ(record->stamps.size(), 1u);
        EXPECT_EQ(record->stamps[0].pageRef, L"7");
        EXPECT_EQ(record->stamps[0].boundary, L"1 2 3 4");
        EXPECT_TRUE(record->stamps[0].extra.empty());
        // The seal also resolves against the list's folder, not against that of the signature
        // file: in the first case the file lies in Signs/Sign_0, yet the result has no Sign_0 in
        // it.
        EXPECT_EQ(record->sealFile, L"Signs/Seal.esl");
        // The signed value keeps its leading '/' in the record. OpgReadSignedValue accepts that
        // form too.
        EXPECT_EQ(record->signedValue, L"/Signs/Sign_0/SignedValue.dat");
    }
    EXPECT_FALSE(OpgLoadSignature(nullptr, 0));
}

TEST(OpgReader, CheckMethodsAndRepeatedLoads) {
    struct Case {
        const char* method;
        int32_t code;
    };
    // A digest may be given by name or by OID, and the case of the name doesn't matter: "md5" and
    // "SHA256" both match. The text is not trimmed, so the OID with a trailing blank is unknown
    // and gives code 0, just like MD4.
    const Case cases[] = {{"SM3", kOpgDigestSm3},   {"1.2.156.10197.1.401", kOpgDigestSm3},
                          {"1.2.156.10197.1.401 ", 0}, {"md5", kOpgDigestMd5},
                          {"1.3.14.3.2.26", kOpgDigestSha1}, {"SHA256", kOpgDigestSha256},
                          {"MD4", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        OpgPackagePtr package =
            OpenEntries({{"OPG.xml", OpgXml(Component("a"), "<Signatures>Signatures.xml</Signatures>")},
                         {"Signatures.xml", "<S><Signature BaseLoc=\"Sign_0/Signature.xml\"/></S>"},
                         {"Sign_0/Signature.xml", SignatureFile(c.method)}});
        ASSERT_TRUE(package);
        ASSERT_EQ(OpgGetSignatureCount(package.get()), 1);
        EXPECT_EQ(OpgLoadSignature(package.get(), 0)->methodCode, c.code);
        // A second load starts again: the same references, not doubled.
        OpgSignature* again = OpgLoadSignature(package.get(), 0);
        EXPECT_EQ(again->references.size(), 2u);
        EXPECT_EQ(again->parameters.size(), 1u);
        EXPECT_EQ(again->stamps.size(), 1u);
    }
}

TEST(OpgReader, PropertyPartsAreListed) {
    OpgPackagePtr package = OpenEntries({{"OPG.xml", OpgXml(Component("a"), "<PropertyDir>Props</PropertyDir>")},
                                         {"props/Property1.bin", "x"},
                                         {"Props/property.xml", "<x/>"},
                                         {"Props/property2", ""},
                                         {"Other/property3", "x"}});
    ASSERT_TRUE(package);
    // The folder is matched without regard to case, so "props" is found for "Props", and the part
    // is listed under the spelling stored in the zip. The three other entries must stay out of the
    // list.
    EXPECT_EQ(OpgGetPropertyParts(package.get()), std::vector<std::string>{"props/Property1.bin"});
    EXPECT_EQ(OpgGetPackageType(package.get()), L"Test");
}

// ---- verification -----------------------------------------------------------

struct TrustStore {
    // Holds one reference to the store and gives it back in the destructor, so the struct must not
    // be copied: a copy would free the same reference again.
    X509_STORE* store = test::TestOpgTrust();
    ~TrustStore() { X509_STORE_free(store); }
};

// Runs the whole path from bytes to result code. The value -100 marks a package that didn't open
// or doesn't hold exactly one signature. No case expects it, so a broken fixture can't pass for a
// real verification failure.
int Verify(const std::string& bytes, std::vector<uint8_t>* signer = nullptr) {
    OpgPackagePtr package = OpenBytes(bytes);
    if (!package || OpgGetSignatureCount(package.get()) != 1) return -100;
    // The options hold a bare pointer to this store, so the store has to live until the
    // verification returns.
    TrustStore trust;
    OpgVerifyOptions options;
    options.trust = trust.store;
    options.signer = signer;
    return OpgVerifySignature(package.get(), OpgLoadSignature(package.get(), 0), options);
}

// One entry is stored and one is deflated, so a package built from them needs both ways of reading
// to match its references.
std::vector<OpgComponentSpec> TwoComponents() {
    return {{"c/one.ofd", "PK" + std::string(300, 'o'), "", ZIP_CM_STORE},
            {"c/two.pdf", "%PDF-" + std::string(9000, 'p'), "", ZIP_CM_DEFLATE}};
}

// Faults in the references give -1, whatever the signature itself looks like. The last two cases
// have correct references and fail later, at the signer or at the signed value, which is why they
// give positive codes. A change that reorders the two stages would show up here.
TEST(OpgVerify, ResultsByFixture) {
    const test::OpgKeys& keys = test::TestOpgKeys();
    struct Case {
        const char* name;
        std::vector<OpgComponentSpec> components;
        OpgSignSpec sign;
        int expected;
    };
    OpgSignSpec plain;
    OpgSignSpec sm3;
    sm3.checkMethod = "1.2.156.10197.1.401";
    sm3.digestName = "SM3";
    OpgSignSpec tampered;
    tampered.tamperFirst = true;
    OpgSignSpec absent;
    absent.references = {"c/one.ofd", "c/absent.ofd"};
    OpgSignSpec empty;
    empty.references = {"c/one.ofd", "c/empty"};
    OpgSignSpec shortValue;
    // "AAAA" decodes from Base64 to three bytes, shorter than an MD5, SHA-1, SHA-256 or SM3
    // digest. A comparison over just the bytes present would be wrong, so the length has to match
    // as well.
    shortValue.forcedCheckValue = "AAAA";
    OpgSignSpec md4;
    md4.checkMethod = "MD4";
    OpgSignSpec stranger;
    stranger.signer = &keys.selfSigned;
    OpgSignSpec notCms;
    notCms.signedValue = "this is no signed data";
    std::vector<OpgComponentSpec> withEmpty = TwoComponents();
    // The entry exists in the zip but has no content. It counts as a failed reference, in line
    // with OpgOpenComponent, which gives no stream for an empty entry.
    withEmpty.push_back({"c/empty", "", "", ZIP_CM_STORE});
    const std::vector<Case> cases = {
        {"references correct, trusted signer", TwoComponents(), plain, 0},
        {"SM3 references", TwoComponents(), sm3, 0},
        {"one byte of a component changed", TwoComponents(), tampered, -1},
        {"a reference to an absent entry", TwoComponents(), absent, -1},
        {"a reference to an empty entry", withEmpty, empty, -1},
        {"a check value of the wrong length", TwoComponents(), shortValue, -1},
        {"an unknown method", TwoComponents(), md4, -1},
        {"a self-signed signer not trusted", TwoComponents(), stranger, 39},
        {"a signed value that is no CMS", TwoComponents(), notCms, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Verify(MakeOpg(c.components, &c.sign)), c.expected);
    }
}

TEST(OpgVerify, TheSignerIsGivenToTheCaller) {
    OpgSignSpec sign;
    std::vector<uint8_t> signer;
    ASSERT_EQ(Verify(MakeOpg(TwoComponents(), &sign), &signer), 0);
    ASSERT_FALSE(signer.empty());
    // d2i_X509 moves the pointer it is given past the bytes it has read, so it gets a separate
    // cursor. The null first argument makes it allocate a new certificate, which is freed below.
    const unsigned char* cursor = signer.data();
    X509* certificate = d2i_X509(nullptr, &cursor, static_cast<long>(signer.size()));
    ASSERT_TRUE(certificate);
    EXPECT_EQ(X509_cmp(certificate, test::TestOpgKeys().leaf.certificate.get()), 0);
    X509_free(certificate);

    // Without the test CA the signer chains nowhere: the system's CA paths
    // do not know it.
    OpgPackagePtr package = OpenBytes(MakeOpg(TwoComponents(), &sign));
    ASSERT_TRUE(package);
    // The same bytes gave 0 above with the test store, so the difference comes from the missing
    // trust alone. The code is the one a self-signed stranger gets.
    EXPECT_EQ(OpgVerifySignature(package.get(), OpgLoadSignature(package.get(), 0)), 39);
    EXPECT_EQ(OpgVerifySignature(package.get(), nullptr), -1);
    EXPECT_EQ(OpgVerifySignature(nullptr, OpgLoadSignature(package.get(), 0)), -1);

    // The verifier seam gets the signature file's digest and the value.
    OpgVerifyOptions options;
    size_t seenLength = 0;
    // A verifier set in the options takes the place of the built-in check, and its return value is
    // passed back unchanged. The lambda answers 7 if a signed value arrived and 8 if it was empty,
    // so the single result checks both points.
    options.verifier = [&](const uint8_t*, size_t length, const uint8_t*, size_t valueLength, X509_STORE*, int,
                           std::vector<uint8_t>*) {
        seenLength = length;
        return valueLength > 0 ? 7 : 8;
    };
    EXPECT_EQ(OpgVerifySignature(package.get(), OpgLoadSignature(package.get(), 0), options), 7);
    // The verifier receives a digest of 32 bytes and not the signature file itself.
    EXPECT_EQ(seenLength, 32u);
}

TEST(OpgVerify, SignedValuesReadBothPathForms) {
    OpgSignSpec sign;
    OpgPackagePtr package = OpenBytes(MakeOpg(TwoComponents(), &sign));
    ASSERT_TRUE(package);
    OpgSignature* record = OpgLoadSignature(package.get(), 0);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->signedValue, L"Signs/Sign_0/SignedValue.dat");
    std::vector<uint8_t> value;
    ASSERT_TRUE(OpgReadSignedValue(package.get(), record, value));
    // A record built by hand with nothing but the path is enough here, so reading the value
    // depends on no other field. Both path forms must lead to the same entry.
    OpgSignature absolute = OpgSignature();
    absolute.signedValue = L"/Signs/Sign_0/SignedValue.dat";
    std::vector<uint8_t> again;
    ASSERT_TRUE(OpgReadSignedValue(package.get(), &absolute, again));
    EXPECT_EQ(value, again);
    // The vector still holds the value from the first read. A failed read has to empty it, so that
    // a caller can't go on with old bytes.
    EXPECT_FALSE(OpgReadSignedValue(nullptr, record, value));
    EXPECT_TRUE(value.empty());
}

// Entries whose sizes lie: a deflated entry that claims 4 GiB (bounded by
// deflate's expansion of its 1.1 MB, still past the cap) and a stored one
// that claims more than it holds.
TEST(OpgVerify, LyingSizesAreRefusedAtTheCap) {
    // 1100 << 10 is 1126400 bytes. Deflate expands at most about 1032 to 1, so this much input
    // could yield roughly 1.16 GB, less than the 4 GiB claimed.
    const std::string junk(1100 << 10, '\x55');
    const std::string opg = OpgXml(Component("big") + Component("short"),
                                   "<Signatures>Signatures.xml</Signatures>");
    // The reference value is Base64 of 32 bytes, the right length for SHA-256. It therefore can't
    // be turned down for its length, and the failure below has to come from reading "big" or from
    // the digest.
    const std::string signature =
        "<Signature><SignedInfo><References CheckMethod=\"sha256\"><Reference FileRef=\"big\">" +
        test::Base64(std::string(32, 'x')) +
        "</Reference></References></SignedInfo><SignedValue>v</SignedValue></Signature>";
    // Method 8 is deflate and 0 is stored. The claim for "big" is 0xFFFFFFF0, 16 bytes short of 4
    // GiB, and "short" claims 4000 bytes but holds 4.
    const std::string bytes = test::HandMadeZip({
        {"OPG.xml", opg, 0, 0, 0},
        {"big", junk, 8, 0xFFFFFFF0u, 0},
        {"short", "%PDF", 0, 4000, 0},
        {"Signatures.xml", "<S><Signature BaseLoc=\"Sign_0.xml\"/></S>", 0, 0, 0},
        {"Sign_0.xml", signature, 0, 0, 0},
    });
    OpgPackagePtr package = OpenBytes(bytes);
    if (!package) GTEST_SKIP() << "the zip layer refuses entries without CRCs";
    std::shared_ptr<opgsection> section = OpgGetSection(package.get(), 0);
    EXPECT_FALSE(OpgOpenComponent(package.get(), section.get(), 0));
    CStreamRef shortEntry = OpgOpenComponent(package.get(), section.get(), 1);
    // Refusing the entry and opening it are both accepted. What must not happen is a stream that
    // reports more than the 4 bytes really present.
    if (shortEntry) {
        EXPECT_LE(shortEntry->GetSize(), 4);
    }
    ASSERT_EQ(OpgGetSignatureCount(package.get()), 1);
    // Verification has to read "big" for its digest and must end in an ordinary failed reference,
    // without unpacking the claimed amount.
    EXPECT_EQ(OpgVerifySignature(package.get(), OpgLoadSignature(package.get(), 0)), -1);
}

}  // namespace
}  // namespace XK
