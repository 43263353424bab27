// The built-in cipher of GM/T 0099 packages: the corpus's protected files
// by password and by certificate, and hand-made packages whose seed, key or
// map are damaged.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CEncrypter.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CipherProvider.h"
#include "ofd/package/Gmt0099Cipher.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "support/EncryptProviderFixture.h"
#include "support/OfdFixture.h"
#include "support/PfxFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

const std::string kNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// An absent corpus file gives an empty path, so callers test empty() and skip instead of failing
// on a machine without the corpus.
fs::path Corpus(const std::string& relative) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / relative;
    return fs::exists(path) ? path : fs::path();
}

// Binary mode keeps the package bytes free of newline translation. A file that can't be opened
// gives an empty string.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Base64(const std::string& bytes) {
    std::string out;
    Base64EncodeString(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    return out;
}

// SM4 in CBC mode with OpenSSL's default padding, which adds 1 to 16 bytes: 5 bytes of text become
// 16, and 16 become 32. EVP reads 16 bytes through each of the key and iv pointers, so neither
// string may be shorter; bytes past the sixteenth have no effect.
std::string Sm4CbcEncipher(const std::string& key, const std::string& iv, const std::string& plain) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // One block of spare room is enough, since padding never adds more than 16 bytes.
    std::string out(plain.size() + 16, '\0');
    int written = 0;
    int tail = 0;
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    EVP_EncryptInit_ex(context, EVP_sm4_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(key.data()),
                       reinterpret_cast<const unsigned char*>(iv.data()));
    EVP_EncryptUpdate(context, target, &written, reinterpret_cast<const unsigned char*>(plain.data()),
                      static_cast<int>(plain.size()));
    // The padded last block goes right after what the update wrote, and its length comes back in
    // tail. Only the sum of the two is the real output size.
    EVP_EncryptFinal_ex(context, target + written, &tail);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

// Derives the key that wraps the file key. The password's bytes go into the KDF as they stand, so
// the same characters in another encoding give another key.
std::string PasswordKek(const std::string& password) {
    std::string kek(16, '\0');
    Sm3Kdf(reinterpret_cast<const uint8_t*>(password.data()), password.size(),
           reinterpret_cast<uint8_t*>(kek.data()), kek.size());
    return kek;
}

// A GM/T 0099 package of one page under a password, with hooks to damage it.
struct GmtPackage {
    std::string password = "pw-0099";
    // Enciphers the parts, and the map too unless damageMap is set. The seed carries it wrapped
    // under the password's key.
    std::string fek = std::string("0123456789abcdef");
    // One IV serves the key wrap, the map and the parts.
    std::string iv = std::string("fedcba9876543210");
    // Changes only what the seed states; the enciphering still uses iv. That way a test can
    // declare a malformed IV without altering any enciphered bytes.
    std::string seedIv;                   // IVValue written; iv when empty
    std::string userInfo;                 // the UserInfo element; the password user when empty
    bool damageMap = false;               // the map enciphered under another key
    // Must not exceed the wrapped length, because the subtraction in Seed is unsigned. A 16-byte
    // file key wraps to 32 bytes, so a cut of 5 leaves 27, which is no whole number of blocks.
    size_t cutKey = 0;                    // bytes cut from EncryptedWK
    // Damage to the page's enciphered bytes, after enciphering.
    std::function<void(std::string&)> damagePage;

    // Builds the plain XML a reader starts from: the IV and the wrapped file key, both in Base64.
    // A given userInfo replaces the whole element, and then cutKey and seedIv have no effect.
    std::string Seed() const {
        std::string info = userInfo;
        if (info.empty()) {
            std::string wrapped = Sm4CbcEncipher(PasswordKek(password), iv, fek);
            wrapped.resize(wrapped.size() - cutKey);
            info = "<ofd:UserInfo UserName=\"777\"><ofd:IVValue>" + Base64(seedIv.empty() ? iv : seedIv) +
                   "</ofd:IVValue><ofd:EncryptedWK>" + Base64(wrapped) +
                   "</ofd:EncryptedWK></ofd:UserInfo>";
        }
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:DecyptSeed " + kNs + " ID=\"1\">" + info +
               "</ofd:DecyptSeed>";
    }

    // Only Encryptions.xml and the seed are stored in clear. Encryptions.xml names the seed and
    // the map, the seed yields the file key, the file key opens the map, and the map leads to the
    // parts.
    std::string Zip() const {
        // Maps each plain path to its stored name. The zip has no entry called OFD.xml, only
        // ofd.dat, so a reader that bypasses the map finds nothing.
        const std::string map = "<ofd:EncryptEntries " + kNs +
                                " ID=\"1\"><ofd:EncryptEntry Path=\"/OFD.xml\" EPath=\"/ofd.dat\"/>"
                                "<ofd:EncryptEntry Path=\"/Doc_0/Document.xml\" EPath=\"/Doc_0/document.dat\"/>"
                                "<ofd:EncryptEntry Path=\"/Doc_0/Pages/Page_0/Content.xml\" "
                                "EPath=\"/Doc_0/Pages/Page_0/content.dat\"/></ofd:EncryptEntries>";
        const std::string encryptions =
            "<ofd:Encryptions " + kNs +
            "><ofd:EncryptInfo ID=\"1\"><ofd:Provider Company=\"c\" Name=\"n\" Version=\"1\"/>"
            "<ofd:DecryptSeedLoc>/decryptseed.dat</ofd:DecryptSeedLoc>"
            "<ofd:EntriesMapLoc>/entriesmap.dat</ofd:EntriesMapLoc></ofd:EncryptInfo></ofd:Encryptions>";
        // With damageMap the parts stay under the right key and the map alone turns unreadable, so
        // the password still unwraps the file key and the failure comes one step later.
        const std::string mapKey = damageMap ? std::string("another-16-bytes") : fek;
        return test::MakePackage({
            {"Encryptions.xml", encryptions},
            {"decryptseed.dat", Seed()},
            {"entriesmap.dat", Sm4CbcEncipher(mapKey, iv, map)},
            {"ofd.dat", Sm4CbcEncipher(fek, iv, test::OfdXml({"Doc_0/Document.xml"}))},
            {"Doc_0/document.dat",
             Sm4CbcEncipher(fek, iv,
                            test::DocumentXml("<ofd:MaxUnitID>1</ofd:MaxUnitID><ofd:PageArea>"
                                              "<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>",
                                              "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>"))},
            {"Doc_0/Pages/Page_0/content.dat", Page()},
        });
    }

    std::string Page() const {
        std::string page = Sm4CbcEncipher(fek, iv, test::PageXml());
        // The hook runs on the enciphered bytes, not on the XML. The test for a set hook is needed
        // because calling an empty std::function throws.
        if (damagePage) damagePage(page);
        return page;
    }
};

// The package's default encrypter after InitProvider, with its answer.
struct Opened {
    // Keeps the encrypter below alive: that pointer is borrowed from the parser's manager and must
    // not be used once the parser is gone.
    std::unique_ptr<CParser> parser;
    CEncrypter* encrypter = nullptr;
    // Stays -1 when InitProvider was not reached.
    int answer = -1;
};

// Stops at the first missing piece and leaves the encrypter null, so tests assert on the encrypter
// before they look at the answer. InitProvider has already run on return, and the package is ready
// for a password or certificate attempt.
Opened OpenGmt(const std::string& bytes) {
    Opened opened;
    opened.parser = test::OpenPackage(bytes);
    if (!opened.parser) return opened;
    CEncrypterMgr* manager = opened.parser->GetEncrypterMgr();
    opened.encrypter = manager ? manager->GetDefaultEncrypter() : nullptr;
    if (opened.encrypter) opened.answer = opened.encrypter->InitProvider();
    return opened;
}

bool OpenWithPassword(CEncrypter* encrypter, const std::string& password) {
    return encrypter->OpenWithPassword(password.data(), password.size());
}

// Every stored part of the decrypted copy equals the part read through the
// map; answers how many were compared.
int CompareWithDecryptedCopy(CParser* parser, const fs::path& decrypted) {
    const std::string copy = FileBytes(decrypted);
    CEncrypter* encrypter = parser->GetEncrypterMgr()->GetDefaultEncrypter();
    int compared = 0;
    // The key is the plain path and the record holds the stored name, as with /OFD.xml and
    // /ofd.dat in the hand-made package. The part is opened by its stored name here and looked up
    // by its plain path in the copy.
    for (const auto& [path, record] : encrypter->GetEntries()) {
        SCOPED_TRACE(WideToUtf8(path));
        // Adopt takes over the reference OpenEntry hands out, so the stream is released at the end
        // of each round.
        CStreamRef stream = CStreamRef::Adopt(parser->GetArchive()->OpenEntry(record.encryptedPath));
        EXPECT_TRUE(stream);
        if (!stream) continue;
        EXPECT_EQ(test::StreamBytes(stream.Get()), test::ReadEntry(copy, WideToUtf8(path)));
        ++compared;
    }
    // Callers check this count because an empty map would run no comparison at all and otherwise
    // look like success.
    return compared;
}

TEST(Gmt0099Cipher, Sm3KdfGivesTheCorpusKeyOfItsPassword) {
    // SM3("12345678" || 00000001), first 16 bytes: the key that deciphers
    // hello-enc-password.ofd's EncryptedWK (as openssl dgst -sm3 gives it).
    const std::string kek = PasswordKek("12345678");
    std::string hex;
    // The unsigned type matters: a byte such as 0xd6 would be negative as a signed char and index
    // before the digit table. 0x34 gives '3' from the high half and '4' from the low half.
    for (unsigned char c : kek) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    EXPECT_EQ(hex, "34d6effbd5bdc7c8020f619bfd8303b5");
    // A longer output starts with the shorter one (the counter runs on).
    uint8_t longer[40];
    // SM3 yields 32 bytes at a time, so 40 bytes need a second round of the counter: 32 from the
    // first digest and 8 from the next.
    ASSERT_TRUE(Sm3Kdf(reinterpret_cast<const uint8_t*>("12345678"), 8, longer, sizeof longer));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(longer), 16), kek);
}

TEST(Gmt0099Cipher, CorpusPasswordPackagesDecipherToTheirDecryptedCopies) {
    struct Case {
        const char* name;
        int entries;
    };
    // The number is how many mapped parts must be compared, so a part dropped from the map fails
    // the test even when the others match.
    for (const Case& c : {Case{"hello", 5}, Case{"999", 24}}) {
        SCOPED_TRACE(c.name);
        const std::string dir = "ofd/generated-by-ofdrw-2.4.0/";
        const fs::path source = Corpus(dir + c.name + "-enc-password.ofd");
        const fs::path decrypted = Corpus(dir + c.name + "-enc-password.decrypted.ofd");
        if (source.empty() || decrypted.empty()) GTEST_SKIP() << "the ofdrw protected files are missing";
        Opened opened = OpenGmt(FileBytes(source));
        ASSERT_TRUE(opened.encrypter);
        EXPECT_EQ(opened.encrypter->GetName(), L"ofdrw-crypto");
        EXPECT_EQ(opened.encrypter->GetCompany(), L"ofdrw.org");
        EXPECT_EQ(opened.encrypter->GetID(), 1);
        EXPECT_EQ(opened.answer, kProviderNeedsPassword);
        EXPECT_TRUE(opened.encrypter->UsesBuiltinCipher());
        EXPECT_FALSE(OpenWithPassword(opened.encrypter, "1234567"));  // fails the padding check
        // A failed attempt must not unlock anything, and the right password must still work after
        // it.
        EXPECT_FALSE(opened.encrypter->CanExport());
        ASSERT_TRUE(OpenWithPassword(opened.encrypter, "12345678"));
        EXPECT_TRUE(opened.encrypter->CanExport());
        // Comes after the successful open, because reading the entry file needs the file key.
        ASSERT_TRUE(opened.parser->LoadEntryFileDecrypted());
        EXPECT_EQ(opened.parser->GetDocumentCount(), 1);
        EXPECT_EQ(CompareWithDecryptedCopy(opened.parser.get(), decrypted), c.entries);
    }
}

TEST(Gmt0099Cipher, CorpusCertificatePackagesOpenWithTheirKeyOnly) {
    const std::string keys = "keys/ofdrw/ofdrw-crypto/src/test/resources/";
    const fs::path certificate = Corpus(keys + "sign_cert.pem");
    const fs::path key = Corpus(keys + "sign_key.pem");
    if (certificate.empty() || key.empty()) GTEST_SKIP() << "the ofdrw keys are missing";
    const std::string pfx = test::PfxFromPem(FileBytes(certificate), FileBytes(key), "777");
    ASSERT_FALSE(pfx.empty());
    // OpenWithCertificate takes a file path, so the identities are written to disk. The GUID in
    // the name keeps parallel runs from sharing a file.
    const fs::path pfxFile = fs::temp_directory_path() / ("kr-gmt-" + NewGuidString() + ".pfx");
    const fs::path otherFile = fs::temp_directory_path() / ("kr-gmt-" + NewGuidString() + ".pfx");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(pfxFile, std::ios::binary) << pfx;
    // A valid SM2 identity with a key of its own, for the attempt that must fail although the file
    // and its password are good.
    std::ofstream(otherFile, std::ios::binary) << test::Identity(test::KeyKind::kSm2).pfx;

    for (const char* name : {"hello", "999"}) {
        SCOPED_TRACE(name);
        const std::string dir = "ofd/generated-by-ofdrw-2.4.0/";
        const fs::path source = Corpus(dir + name + "-enc-cert.ofd");
        // The copy made for the password package serves here too, as both protected forms hold the
        // same plain parts.
        const fs::path decrypted = Corpus(dir + name + "-enc-password.decrypted.ofd");
        if (source.empty() || decrypted.empty()) continue;
        Opened opened = OpenGmt(FileBytes(source));
        ASSERT_TRUE(opened.encrypter);
        EXPECT_EQ(opened.answer, kProviderNeedsCertificate);
        const std::string path = pfxFile.string();
        // Three refusals come before the success: a wrong PFX password, another identity, and a
        // password offered to a package that asks for a certificate. The open that follows shows
        // none of them spoils the encrypter.
        EXPECT_FALSE(opened.encrypter->OpenWithCertificate(path.c_str(), "wrong", 5));
        EXPECT_FALSE(opened.encrypter->OpenWithCertificate(otherFile.string().c_str(), test::kPfxPassword,
                                                           strlen(test::kPfxPassword)));
        EXPECT_FALSE(opened.encrypter->OpenWithPassword("777", 3));
        ASSERT_TRUE(opened.encrypter->OpenWithCertificate(path.c_str(), "777", 3));
        ASSERT_TRUE(opened.parser->LoadEntryFileDecrypted());
        // Only asks that something was compared; the exact counts are pinned in the password test.
        EXPECT_GT(CompareWithDecryptedCopy(opened.parser.get(), decrypted), 0);
    }
    fs::remove(pfxFile);
    fs::remove(otherFile);
}

TEST(Gmt0099Cipher, HandMadePackageOpensAndDamagedOnesAreRefused) {
    struct Case {
        const char* name;
        GmtPackage package;
        // Tells apart damage seen in the seed itself from damage that shows only once a password
        // is tried.
        int answer;      // of InitProvider
        bool opens;      // with the package's password
    };
    GmtPackage plain;
    GmtPackage truncatedKey;
    truncatedKey.cutKey = 5;
    GmtPackage noUser;
    // Leaves a well-formed seed with no user in it, so there is nothing a password could open.
    noUser.userInfo = "<ofd:ExtendParams/>";
    GmtPackage shortIv;
    // The seed states this IV while the key is wrapped under the real one. Its length alone makes
    // InitProvider give up before any password is asked for.
    shortIv.seedIv = "fifteen-bytes!!";
    GmtPackage badMap;
    badMap.damageMap = true;
    GmtPackage longKey;
    // The unwrapping succeeds, so the refusal has to come from the key's length. The package can
    // still be built because the enciphering here takes only the first 16 bytes.
    longKey.fek = "a file key of twenty-four";  // deciphers, but is no SM4 key
    GmtPackage chinese;
    chinese.password = "密码";  // UTF-8 in the KDF; the dialog gives GB18030
    const Case cases[] = {
        {"plain", plain, kProviderNeedsPassword, true},
        {"truncated EncryptedWK", truncatedKey, kProviderNeedsPassword, false},
        {"seed without UserInfo", noUser, kInitUnavailable, false},
        {"IVValue of 15 bytes", shortIv, kInitUnavailable, false},
        {"map under another key", badMap, kProviderNeedsPassword, false},
        {"file key of 24 bytes", longKey, kProviderNeedsPassword, false},
        {"Chinese password", chinese, kProviderNeedsPassword, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = OpenGmt(c.package.Zip());
        ASSERT_TRUE(opened.encrypter);
        EXPECT_EQ(opened.answer, c.answer);
        std::string password = c.package.password;
        // The package was built from the 6 UTF-8 bytes of these two characters, but the attempt
        // passes their 4 GB18030 bytes. It opens only if the encrypter converts the password
        // before deriving the key.
        if (password == "密码") password = WideToGb18030(L"密码");
        EXPECT_EQ(OpenWithPassword(opened.encrypter, password), c.opens);
        // Tried after the good password as well: an encrypter that is already open must still
        // refuse a wrong one.
        EXPECT_FALSE(OpenWithPassword(opened.encrypter, "not-it"));
        if (!c.opens) {
            EXPECT_FALSE(opened.parser->LoadEntryFileDecrypted());
            continue;
        }
        // Opens again after the wrong attempt, so that the load below follows a success.
        ASSERT_TRUE(OpenWithPassword(opened.encrypter, password));
        ASSERT_TRUE(opened.parser->LoadEntryFileDecrypted());
        EXPECT_EQ(opened.parser->GetDocumentCount(), 1);
    }
}

// A page whose enciphered bytes are damaged, in a package opened with the
// right password, reports its error as any unreadable page does.
TEST(Gmt0099Cipher, ADamagedEncipheredPageReportsItsError) {
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    // In CBC a changed byte garbles its own block and alters the matching byte of the next one. A
    // change 3 bytes from the end hits the last block, where the padding sits. Cutting 5 bytes
    // leaves a partial block, and clearing leaves no block at all. The last case has whole blocks
    // and proper padding, but under a different key.
    const Case cases[] = {
        {"a byte of the middle changed", [](std::string& d) { d[d.size() / 2] ^= 0x5A; }},
        {"the last block changed", [](std::string& d) { d[d.size() - 3] ^= 0x5A; }},
        {"cut short of a whole block", [](std::string& d) { d.resize(d.size() - 5); }},
        {"cut to nothing", [](std::string& d) { d.clear(); }},
        {"another key's bytes",
         [](std::string& d) { d = Sm4CbcEncipher("another-16-bytes", "fedcba9876543210", test::PageXml()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmtPackage package;
        package.damagePage = c.damage;
        Opened opened = OpenGmt(package.Zip());
        ASSERT_TRUE(opened.encrypter);
        ASSERT_TRUE(OpenWithPassword(opened.encrypter, package.password));
        // The entry file and the document must still load, since only the page's bytes were
        // touched; the error belongs to the page alone.
        ASSERT_TRUE(opened.parser->LoadEntryFileDecrypted());
        CDocument* document = opened.parser->GetDocument(DocRef{0, -1});
        ASSERT_TRUE(document);
        ASSERT_EQ(document->GetPageCount(), 1);
        EXPECT_FALSE(document->GetPage(0)->LoadContent(false));
        EXPECT_FALSE(document->GetPage(0)->GetContentProblem().empty());
        bool reported = false;
        // Diagnostics number pages from one, so the page at index 0 is looked for as "Page 1".
        for (const Diagnostic& e : opened.parser->GetDiagnostics()->Entries())
            reported = reported || (e.severity == DiagnosticSeverity::kError && e.object == "Page 1");
        EXPECT_TRUE(reported);
    }
}

// With a provider library loaded, the package's description is the
// provider's business: it gets no parameter text and refuses.
TEST(Gmt0099Cipher, ALoadedProviderTakesPrecedence) {
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    GmtPackage package;
    // Opens the parser directly instead of through OpenGmt, which would call InitProvider before
    // the provider library is loaded.
    std::unique_ptr<CParser> parser = test::OpenPackage(package.Zip());
    ASSERT_TRUE(parser);
    CEncrypter* encrypter = parser->GetEncrypterMgr()->GetDefaultEncrypter();
    ASSERT_TRUE(encrypter && encrypter->LoadProviderFromFolder(folder.Root()));
    EXPECT_EQ(encrypter->InitProvider(), kInitUnavailable);
    EXPECT_FALSE(encrypter->UsesBuiltinCipher());
}

TEST(Gmt0099Cipher, SeedAndMapReadersBoundWhatTheyRead) {
    // Shared by all the seed calls below. The size check further down therefore also shows that
    // the refused calls leave no extra users behind.
    std::vector<Gmt0099User> users;
    EXPECT_FALSE(ReadGmt0099Seed("", users));
    EXPECT_FALSE(ReadGmt0099Seed("<Other/>", users));
    EXPECT_FALSE(ReadGmt0099Seed(std::string(kMaxSeedPartBytes + 1, ' '), users));
    // A Base64 field that does not decode leaves its user out.
    EXPECT_FALSE(ReadGmt0099Seed("<DecyptSeed><UserInfo><IVValue>***</IVValue><EncryptedWK>AA==</EncryptedWK>"
                                 "</UserInfo></DecyptSeed>",
                                 users));
    // Offers ten users more than the limit. The surplus is dropped and the call still succeeds,
    // unlike a seed over the byte limit, which is refused whole. "AAAA" decodes to 3 bytes, so the
    // reader does not judge the wrapped key's length; that is left to the open.
    std::string many = "<DecyptSeed>";
    for (size_t i = 0; i < kMaxSeedUsers + 10; ++i)
        many += "<UserInfo><IVValue>" + Base64(std::string(16, 'i')) + "</IVValue><EncryptedWK>AAAA</EncryptedWK></UserInfo>";
    many += "</DecyptSeed>";
    ASSERT_TRUE(ReadGmt0099Seed(many, users));
    EXPECT_EQ(users.size(), kMaxSeedUsers);
    // No certificate is named for these users, so a password is what the package asks for.
    EXPECT_EQ(Gmt0099NeededAnswer(users), kProviderNeedsPassword);

    std::vector<Gmt0099MapRecord> records;
    // The root's name must match exactly; a similar one is refused.
    EXPECT_FALSE(ReadGmt0099EntriesMap("<EncryptedEntries/>", records));
    // The second entry has no EPath and is left out, while the first is kept and the call
    // succeeds.
    ASSERT_TRUE(ReadGmt0099EntriesMap(
        "<EncryptEntries><EncryptEntry Path=\"/a\" EPath=\"/b\"/><EncryptEntry Path=\"/c\"/></EncryptEntries>",
        records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, L"/a");

    std::string out;
    const uint8_t key[16] = {};
    // The zero buffer stands in for key, IV and data alike, since the length is checked here and
    // not the content.
    EXPECT_FALSE(Sm4CbcDecipher(key, key, key, 15, out));  // not whole blocks
    // Padded text is at least one block long, so zero bytes cannot be valid input.
    EXPECT_FALSE(Sm4CbcDecipher(key, key, key, 0, out));
}

}  // namespace
}  // namespace XK
