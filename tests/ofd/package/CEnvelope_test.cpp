// Envelopes: the description "Envelope.xml", password and certificate
// envelopes written and opened again, the payload coders and the enveloped
// data.
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CEnvCreator.h"
#include "ofd/package/CEnvParser.h"
#include "ofd/package/CEnvelope.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadCreator.h"
#include "ofd/package/CertEnvelope.h"
#include "ofd/package/EnvelopeCipher.h"
#include "ofd/package/EnvelopeCoder.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/TextEncoding.h"
#include "support/OfdFixture.h"
#include "support/PfxFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

// Passed to the coders as pointer and length. It is 11 characters long, and the near misses in the
// password checks are built from it: the last letter in another case, and the first 10 characters.
const std::string kPassword = "open sesame";

// One document with one page and a MaxUnitID of 5. The rewrap check counts on that 5: it draws one
// new ID and expects to read back 6, so a change here must be carried over there.
std::string InnerPackage() {
    return test::MakePackage(
        {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml",
          test::DocumentXml("<ofd:MaxUnitID>5</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 "
                            "210 297</ofd:PhysicalBox></ofd:PageArea>",
                            "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
         {"Doc_0/Pages/Page_0/Content.xml", test::PageXml()}});
}

// The creator must already have its key, since SetOutput answers 1 without one. The bytes are
// taken after Close, the step that commits the output. The checks are EXPECT ones because ASSERT
// needs a function that returns void, so after a failure the helper goes on and returns whatever
// the stream holds.
std::string Write(CEnvCreator* creator) {
    CStreamRef output = CreateNamedMemoryStreamShared(L"envelope.ofd");
    EXPECT_EQ(creator->SetOutput(output.Get()), 0);
    EXPECT_EQ(creator->Write(), 0);
    EXPECT_EQ(creator->Close(), 0);
    return test::StreamBytes(output.Get());
}

// Key text has to be set before the password key, which otherwise answers 1. The content stream is
// declared before the creator and so outlives it, because locals are destroyed in reverse order.
std::string PasswordEnvelope(int cipherType, const std::string& inner = InnerPackage()) {
    CStreamRef content = test::StreamOf(inner);
    std::unique_ptr<CEnvCreator> creator(CreateEnvCreator(nullptr, content.Get()));
    EXPECT_TRUE(creator->SetKeyText("key text"));
    EXPECT_EQ(creator->SetupPasswordKey(cipherType, kPassword.data(), kPassword.size()), 0);
    return Write(creator.get());
}

// The parser comes back whatever Open answered, so callers can also probe one that failed to open.
// The local stream reference ends with this function, while the tests call CreateParser much
// later: a parser must not depend on its caller keeping the stream.
std::unique_ptr<CEnvParser> OpenEnvelope(const std::string& bytes, int* answer) {
    std::unique_ptr<CEnvParser> parser(CreateEnvParser());
    CStreamRef stream = test::StreamOf(bytes);
    *answer = parser->Open(stream.Get());
    return parser;
}

// A scratch folder for the PKCS#12 files the certificate checks read.
class CScratch {
public:
    // A fresh GUID in the name keeps test runs that share the temp directory out of each other's
    // files.
    CScratch() : m_root(fs::temp_directory_path() / ("kr-env-" + NewGuidString())) {
        fs::create_directories(m_root);
    }
    ~CScratch() {
        // With an error code remove_all reports a file system failure instead of throwing it. An
        // exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    // Writing a name a second time replaces the file, which the loops over several keys rely on.
    // The file is complete once the call returns, because the stream is flushed and closed when it
    // goes out of scope. Binary mode keeps line end translation away from the PKCS#12 bytes.
    std::wstring File(const std::string& name, const std::string& bytes) const {
        std::ofstream out(m_root / name, std::ios::binary);
        out << bytes;
        return (m_root / name).wstring();
    }

private:
    fs::path m_root;
};

// ---- Envelope.xml -------------------------------------------------------------

TEST(EnvelopeXml, WritesKeyAndPermission) {
    // Each row is written, searched as text and read back into a fresh envelope. The expected
    // texts also fix the prefixes: Key and Permission carry "ofd:", the elements inside them do
    // not.
    struct Case {
        int cipherType;
        int keyType;
        std::string evp;
        std::vector<std::string> contains;
        // Texts that must not occur anywhere in the XML, such as a prefixed child name, or an Evp
        // element when the value is empty.
        std::vector<std::string> lacks;
    };
    // The last row holds values outside the known ones: cipher type 3 and key type 5 are still
    // written, but as empty elements.
    const Case kCases[] = {
        {2,
         1,
         "ZXZw",
         {"<Arithmetic>SM4</Arithmetic>", "<Type>CERT</Type>", "<DecryptSeed>seed</DecryptSeed>",
          "<ofd:Permission>", "<Evp>ZXZw</Evp>"},
         {"ofd:Arithmetic", "ofd:Evp"}},
        {1,
         0,
         "",
         {"<Arithmetic>AES</Arithmetic>", "<Type>PASSWORD</Type>", "<ofd:Permission/>"},
         {"<Evp"}},
        {3, 5, "", {"<Arithmetic/>", "<Type/>"}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.cipherType);
        CEnvelope envelope;
        envelope.SetCipherType(c.cipherType);
        envelope.SetKeyType(c.keyType);
        envelope.SetDecryptSeed(L"seed");
        envelope.SetEvp(c.evp);
        CStreamRef stream = CStreamRef::Adopt(envelope.WriteXml());
        ASSERT_TRUE(stream);
        const std::string xml = test::StreamBytes(stream.Get());
        EXPECT_NE(xml.find("<ofd:Envelope xmlns:ofd=\"http://www.ofdspec.org/2016\">"),
                  std::string::npos)
            << xml;
        EXPECT_NE(xml.find("<ofd:Key>"), std::string::npos);
        for (const std::string& text : c.contains)
            EXPECT_NE(xml.find(text), std::string::npos) << text;
        for (const std::string& text : c.lacks)
            EXPECT_EQ(xml.find(text), std::string::npos) << text;

        CEnvelope read;
        ASSERT_TRUE(read.ReadXml(stream.Get()));
        // Unknown values do not survive the round trip. Cipher type 3 is written as an empty
        // Arithmetic, which reads as 1; key type 5 is written as an empty Type, which reads as 0.
        EXPECT_EQ(read.GetCipherType(), c.cipherType == 2 ? 2 : 1);
        EXPECT_EQ(read.GetKeyType(), c.keyType == 1 ? 1 : 0);
        EXPECT_EQ(read.GetDecryptSeed(), L"seed");
        EXPECT_EQ(read.GetEvp(), c.evp);
    }
}

// Element names match by local name, but their texts match to the letter. "SM4" gives 2, while
// "SM4 " with a trailing space and "sm4" fall back to 1; in the same way "cert" and "CERT " give
// key type 0, not 1.
TEST(EnvelopeXml, ReadsExactTexts) {
    struct Case {
        std::string arithmetic;
        std::string type;
        int cipherType;
        int keyType;
    };
    const Case kCases[] = {
        {"SM4", "CERT", 2, 1},  {"aes", "PASSWORD", 1, 0},
        {"SM4 ", "cert", 1, 0}, {"sm4", "CERT ", 1, 0},
        {"", "", 1, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.arithmetic + "/" + c.type);
        // Another producer's prefixes and an unknown element: local names
        // count.
        const std::string xml = "<e:Envelope xmlns:e=\"urn:x\"><e:Key><Arithmetic>" + c.arithmetic +
                                "</Arithmetic><Other/><Type>" + c.type +
                                "</Type><e:DecryptSeed>d</e:DecryptSeed></e:Key><Permission>"
                                "<Evp>first</Evp><Evp>last</Evp></Permission></e:Envelope>";
        CStreamRef stream = test::StreamOf(xml);
        CEnvelope envelope;
        // Both fields start at the values the fallback does not give. A result of 1 and 0
        // therefore proves that ReadXml assigned them and did not just leave a default in place.
        envelope.SetCipherType(2);
        envelope.SetKeyType(1);
        ASSERT_TRUE(envelope.ReadXml(stream.Get()));
        EXPECT_EQ(envelope.GetCipherType(), c.cipherType);
        EXPECT_EQ(envelope.GetKeyType(), c.keyType);
        EXPECT_EQ(envelope.GetDecryptSeed(), L"d");
        EXPECT_EQ(envelope.GetEvp(), "last");  // a repeated element overwrites
    }
    CEnvelope envelope;
    envelope.SetCipherType(2);
    // Neither element is closed, so the XML is not well formed. ReadXml must report that and leave
    // the cipher type set before at 2, instead of resetting it to the fallback.
    CStreamRef broken = test::StreamOf("<ofd:Envelope><ofd:Key>");
    EXPECT_FALSE(envelope.ReadXml(broken.Get()));
    EXPECT_EQ(envelope.GetCipherType(), 2);
}

// Flags 0 to 5 and the two texts with their bool belong to the object alone. They can be read back
// from it, but the written description does not carry them.
TEST(EnvelopeXml, FlagsAndTextsStayInMemory) {
    CEnvelope envelope;
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(envelope.GetFlag(i));
    envelope.SetFlag(0, true);
    envelope.SetFlag(5, true);
    envelope.SetFlag(6, true);  // not a flag of its own
    envelope.SetTexts(L"a", L"b", true);
    std::wstring a, b;
    bool flag = false;
    ASSERT_TRUE(envelope.GetTexts(a, b, flag));
    // Flag 1 is checked as well, so that setting 0, 5 or the out of range 6 is seen not to spill
    // into a neighbour.
    EXPECT_TRUE(envelope.GetFlag(0) && envelope.GetFlag(5) && !envelope.GetFlag(1) && flag);
    EXPECT_EQ(a + b, L"ab");
    CStreamRef stream = CStreamRef::Adopt(envelope.WriteXml());
    const std::string xml = test::StreamBytes(stream.Get());
    // Had the first text been written as an element's content, it would stand between two tags as
    // ">a<".
    EXPECT_EQ(xml.find(">a<"), std::string::npos);
}

// ---- password envelopes --------------------------------------------------------

TEST(PasswordEnvelope, OpensWithTheRightPasswordOnly) {
    // One parser goes through the whole sequence: no key, two wrong passwords, then the right one.
    // A failed check must neither leave a usable key nor block a later attempt.
    for (int cipherType : {kEnvelopeCipherAes, kEnvelopeCipherSm4}) {
        SCOPED_TRACE(cipherType);
        const std::string bytes = PasswordEnvelope(cipherType);
        EXPECT_EQ(test::EntryNames(bytes),
                  (std::vector<std::string>{"_Content.dat", "Envelope.xml"}));
        int answer = -1;
        std::unique_ptr<CEnvParser> parser = OpenEnvelope(bytes, &answer);
        EXPECT_EQ(answer, kEnvelopeOpenPassword);
        EXPECT_EQ(parser->GetCipherType(), cipherType);
        EXPECT_FALSE(parser->CreateParser(nullptr));  // no key yet
        // Same length as the real password, so only the case of the last letter can make the check
        // fail.
        EXPECT_FALSE(parser->CheckPassword("open sesamE", kPassword.size()));
        // The pointer still leads to the full password, but the length says 10. CheckPassword has
        // to go by the length and not read on to the terminator.
        EXPECT_FALSE(parser->CheckPassword(kPassword.data(), kPassword.size() - 1));
        EXPECT_EQ(parser->GetKeyText(), "");
        ASSERT_TRUE(parser->CheckPassword(kPassword.data(), kPassword.size()));
        EXPECT_EQ(parser->GetKeyText(), "key text");
        // CreateParser hands its result to the caller, and the parser of the first round is
        // destroyed before the second is made. The key stays with the envelope parser, so one
        // successful check is enough for both.
        for (int round = 0; round < 2; ++round) {  // as often as asked
            std::unique_ptr<CParser> inner(parser->CreateParser(nullptr));
            ASSERT_TRUE(inner);
            EXPECT_EQ(inner->GetDocumentCount(), 1);
            EXPECT_TRUE(inner->GetDocument(DocRef{0, -1}));
        }
    }
}

// A damaged key blob must show up at the password check. The envelope still opens as a password
// envelope, because Open needs only a readable description.
TEST(PasswordEnvelope, ChangedEvpFailsTheCheck) {
    const std::string bytes = PasswordEnvelope(kEnvelopeCipherAes);
    std::string description = test::ReadEntry(bytes, "Envelope.xml");
    const size_t evp = description.find("<Evp>");
    ASSERT_NE(evp, std::string::npos);
    // "<Evp>" is five characters long, so evp + 5 is the first character of the element's text.
    char& first = description[evp + 5];
    // Picking 'b' when the character is already 'a' guarantees a real change. Both are letters of
    // the base64 alphabet, so the text stays decodable in form and the XML stays well formed.
    first = first == 'a' ? 'b' : 'a';
    const std::string changed = test::MakePackage(
        {{"_Content.dat", test::ReadEntry(bytes, "_Content.dat")}, {"Envelope.xml", description}});
    int answer = -1;
    std::unique_ptr<CEnvParser> parser = OpenEnvelope(changed, &answer);
    EXPECT_EQ(answer, kEnvelopeOpenPassword);
    EXPECT_FALSE(parser->CheckPassword(kPassword.data(), kPassword.size()));
    EXPECT_FALSE(parser->CreateParser(nullptr));
}

// Follows an edited document through a full save: open, change, write the inner package, wrap it
// under the existing key, then switch the live parsers to the new file. The password and key text
// must still work afterwards although neither is set again.
TEST(PasswordEnvelope, RewrapKeepsKeyAndDescription) {
    for (int cipherType : {kEnvelopeCipherAes, kEnvelopeCipherSm4}) {
        SCOPED_TRACE(cipherType);
        const std::string first = PasswordEnvelope(cipherType);
        int answer = -1;
        std::unique_ptr<CEnvParser> envelope = OpenEnvelope(first, &answer);
        ASSERT_TRUE(envelope->CheckPassword(kPassword.data(), kPassword.size()));
        std::unique_ptr<CParser> inner(envelope->CreateParser(nullptr));
        ASSERT_TRUE(inner);
        CDocument* document = inner->GetDocument(DocRef{0, -1});
        ASSERT_TRUE(document);
        // Drawing an ID raises the document's maximum from 5 to 6, a change that can be recognised
        // once the second envelope is opened.
        ASSERT_GT(document->NewUnitID(), 0);

        // The application's save of an enveloped document.
        CStreamRef saved = CreateNamedMemoryStreamShared(L"inner.ofd");
        {
            // The block ends the creator's life before the saved stream is used as new envelope
            // content. The steps run in the order Start, Continue, Close.
            std::unique_ptr<CReadCreator> creator(CreateReadCreator(inner.get()));
            ASSERT_EQ(creator->Start(saved.Get(), {}), kCreatorStarted);
            ASSERT_EQ(creator->Continue(), kCreatorDone);
            ASSERT_EQ(creator->Close(), kCreatorDone);
        }
        ASSERT_TRUE(envelope->SetNewContent(saved.Get()));
        // With a source envelope the creator needs no SetKeyText or SetupPasswordKey: SetOutput,
        // called in Write, accepts it with the key the envelope already holds. That is why the
        // password has to be checked first.
        std::unique_ptr<CEnvCreator> creator(CreateEnvCreator(envelope.get(), saved.Get()));
        const std::string second = Write(creator.get());
        // The description is carried over unchanged, key blob included, so the old password opens
        // the new file. Only the payload entry differs.
        EXPECT_EQ(test::ReadEntry(second, "Envelope.xml"), test::ReadEntry(first, "Envelope.xml"));
        EXPECT_NE(test::ReadEntry(second, "_Content.dat"), test::ReadEntry(first, "_Content.dat"));

        CStreamRef file = test::StreamOf(second);
        // Moves the envelope and the inner parser that is still in use over to the file just
        // written. The document must stay reachable through the same inner parser, as an open
        // document would be after a save.
        EXPECT_TRUE(envelope->Resave(file.Get(), inner.get()));
        EXPECT_TRUE(inner->GetDocument(DocRef{0, -1}));

        std::unique_ptr<CEnvParser> reopened = OpenEnvelope(second, &answer);
        ASSERT_TRUE(reopened->CheckPassword(kPassword.data(), kPassword.size()));
        EXPECT_EQ(reopened->GetKeyText(), "key text");
        std::unique_ptr<CParser> read(reopened->CreateParser(nullptr));
        ASSERT_TRUE(read);
        CDocument* readDocument = read->GetDocument(DocRef{0, -1});
        ASSERT_TRUE(readDocument);
        EXPECT_EQ(readDocument->GetMaxUnitID(), 6u);
    }
}

// A source envelope that holds no "Envelope.xml" would give an envelope that
// never opens: Write refuses and Close leaves the output empty.
TEST(PasswordEnvelope, WriteWithoutDescriptionFails) {
    // The envelope is opened and its password checked so that a key is at hand. The refusal below
    // then comes from the lacking description and not from a lacking key.
    const std::string first = PasswordEnvelope(kEnvelopeCipherAes);
    int answer = -1;
    std::unique_ptr<CEnvParser> envelope = OpenEnvelope(first, &answer);
    ASSERT_TRUE(envelope->CheckPassword(kPassword.data(), kPassword.size()));
    std::unique_ptr<CParser> inner(envelope->CreateParser(nullptr));
    ASSERT_TRUE(inner);
    CStreamRef content = test::StreamOf(InnerPackage());
    ASSERT_TRUE(envelope->SetNewContent(content.Get()));
    CStreamRef bare = test::StreamOf(
        test::MakePackage({{"_Content.dat", test::ReadEntry(first, "_Content.dat")}}));
    // Resave accepts a package without a description, and the entry is simply null afterwards. The
    // lack is reported later, by Write.
    ASSERT_TRUE(envelope->Resave(bare.Get(), inner.get()));
    EXPECT_FALSE(envelope->GetDescriptionEntry());

    std::unique_ptr<CEnvCreator> creator(CreateEnvCreator(envelope.get(), content.Get()));
    CStreamRef output = CreateNamedMemoryStreamShared(L"out.ofd");
    // The output itself is accepted; the first step to fail is Write. Close then answers -1 as
    // well, in contrast to the 0 it gives when no output was ever set.
    ASSERT_EQ(creator->SetOutput(output.Get()), 0);
    EXPECT_EQ(creator->Write(), -1);
    EXPECT_EQ(creator->Close(), -1);
    EXPECT_EQ(output->GetSize(), 0);
}

// Pins down the answer codes and which check comes first when several things are lacking, since
// callers can tell the causes apart only by these numbers.
TEST(PasswordEnvelope, CreatorAnswers) {
    CStreamRef content = test::StreamOf(InnerPackage());
    CStreamRef output = CreateNamedMemoryStreamShared(L"out.ofd");
    std::unique_ptr<CEnvCreator> empty(CreateEnvCreator(nullptr, nullptr));
    // Empty key text is refused. The creator on the next line thus lacks both content and key
    // text, and the answer 2 instead of 1 shows that content is checked first.
    EXPECT_FALSE(empty->SetKeyText(""));
    EXPECT_EQ(empty->SetupPasswordKey(1, "p", 1), 2);  // no content

    std::unique_ptr<CEnvCreator> creator(CreateEnvCreator(nullptr, content.Get()));
    EXPECT_EQ(creator->SetupPasswordKey(1, "p", 1), 1);  // no description
    EXPECT_EQ(creator->SetOutput(output.Get()), 1);      // no key
    EXPECT_EQ(creator->Write(), 3);                      // no output
    ASSERT_TRUE(creator->SetKeyText("k"));
    // Only the cipher types 1 and 2 are accepted. The refusal does no lasting harm: the same
    // creator takes type 2 two lines further down.
    EXPECT_EQ(creator->SetupPasswordKey(3, "p", 1), -1);
    EXPECT_EQ(creator->SetupCertificateKey(1, nullptr), 2);
    ASSERT_EQ(creator->SetupPasswordKey(2, "p", 1), 0);
    EXPECT_EQ(creator->SetOutput(nullptr), 3);
    EXPECT_EQ(creator->Close(), 0);  // nothing to commit
}

// Covers input that is no envelope. A plain package is a success with an answer of its own and
// cipher type 0; a stream that is no zip, a null stream and a path that does not exist all give
// the same failure.
TEST(PasswordEnvelope, OpenAnswers) {
    int answer = -1;
    // A plain package passes through, once.
    std::unique_ptr<CEnvParser> plain = OpenEnvelope(InnerPackage(), &answer);
    EXPECT_EQ(answer, kEnvelopeOpenPlain);
    EXPECT_EQ(plain->GetCipherType(), 0);
    EXPECT_FALSE(plain->CheckPassword("x", 1));
    std::unique_ptr<CParser> inner(plain->CreateParser(nullptr));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->GetDocumentCount(), 1);
    // The plain package was handed out by the first call, so a second one gives null. An envelope
    // differs here: once its key is known, it makes a new parser for each call.
    EXPECT_FALSE(plain->CreateParser(nullptr));

    std::unique_ptr<CEnvParser> noZip = OpenEnvelope("not a zip file at all", &answer);
    EXPECT_EQ(answer, kEnvelopeOpenFailed);
    std::unique_ptr<CEnvParser> missing(CreateEnvParser());
    EXPECT_EQ(missing->Open(nullptr), kEnvelopeOpenFailed);
    EXPECT_EQ(missing->OpenFile(L"/nonexistent/envelope.ofd"), kEnvelopeOpenFailed);
}

// ---- certificate envelopes -----------------------------------------------------

std::string CertificateEnvelope(int cipherType, const std::vector<test::KeyKind>& byCertificate,
                                const std::vector<test::KeyKind>& byPfx) {
    CStreamRef content = test::StreamOf(InnerPackage());
    std::unique_ptr<CEnvCreator> creator(CreateEnvCreator(nullptr, content.Get()));
    EXPECT_TRUE(creator->SetKeyText("certificate key text"));
    // The coder gathers the recipients and is then given to SetupCertificateKey. It is deleted
    // before Write runs, so the setup step must have finished with it by then.
    EnvelopeCoder* coder = creator->NewCoder(1);
    // Alternates the form from one certificate to the next: the first goes in as PEM, the second
    // as DER, and so on. A list of one therefore uses PEM.
    bool pem = true;
    for (test::KeyKind kind : byCertificate) {
        // PEM and DER alike.
        const test::TestIdentity& identity = test::Identity(kind);
        CStreamRef certificate = test::StreamOf(pem ? identity.pem : identity.der);
        pem = !pem;
        EXPECT_EQ(creator->AddRecipientCertificate(coder, certificate.Get()), 0);
    }
    const std::string password = test::kPfxPassword;
    for (test::KeyKind kind : byPfx) {
        CStreamRef pfx = test::StreamOf(test::Identity(kind).pfx);
        EXPECT_EQ(creator->AddRecipientPfx(coder, pfx.Get(), password.data(), password.size()), 0);
    }
    EXPECT_EQ(creator->SetupCertificateKey(cipherType, coder), 0);
    creator->DeleteCoder(coder);
    return Write(creator.get());
}

// The four rows pair each key kind with both ciphers and with both ways of naming a recipient.
// Opening takes the PKCS#12 file in every row, since the private key is needed even where only a
// certificate was used for writing.
TEST(CertificateEnvelope, RoundTripsForRsaAndSm2) {
    CScratch scratch;
    struct Case {
        const char* name;
        test::KeyKind kind;
        int cipherType;
        // Selects whether the recipient is added from its PKCS#12 data or from its certificate
        // alone.
        bool byPfx;
    };
    const Case kCases[] = {
        {"RSA certificate, AES", test::KeyKind::kRsa, kEnvelopeCipherAes, false},
        {"RSA PKCS#12, SM4", test::KeyKind::kRsa, kEnvelopeCipherSm4, true},
        {"SM2 certificate, SM4", test::KeyKind::kSm2, kEnvelopeCipherSm4, false},
        {"SM2 PKCS#12, AES", test::KeyKind::kSm2, kEnvelopeCipherAes, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.byPfx ? CertificateEnvelope(c.cipherType, {}, {c.kind})
                                          : CertificateEnvelope(c.cipherType, {c.kind}, {});
        int answer = -1;
        std::unique_ptr<CEnvParser> parser = OpenEnvelope(bytes, &answer);
        EXPECT_EQ(answer, kEnvelopeOpenCertificate);
        EXPECT_EQ(parser->GetCipherType(), c.cipherType);
        const std::wstring pfx = scratch.File("key.pfx", test::Identity(c.kind).pfx);
        const test::KeyKind other =
            c.kind == test::KeyKind::kRsa ? test::KeyKind::kSm2 : test::KeyKind::kRsa;
        const std::wstring otherPfx = scratch.File("other.pfx", test::Identity(other).pfx);
        // The refusals come before the success on purpose: wrong password, a valid key that is no
        // recipient, a file that is no PKCS#12, and a password offered to a certificate envelope.
        // After all of them there must still be no key, so CreateParser gives null.
        EXPECT_FALSE(parser->CheckCertificate(pfx, "wrong password"));
        EXPECT_FALSE(parser->CheckCertificate(otherPfx, test::kPfxPassword));  // not a recipient
        EXPECT_FALSE(parser->CheckCertificate(scratch.File("none.pfx", "x"), test::kPfxPassword));
        EXPECT_FALSE(parser->CheckPassword("x", 1));
        EXPECT_FALSE(parser->CreateParser(nullptr));
        ASSERT_TRUE(parser->CheckCertificate(pfx, test::kPfxPassword));
        EXPECT_EQ(parser->GetKeyText(), "certificate key text");
        std::unique_ptr<CParser> inner(parser->CreateParser(nullptr));
        ASSERT_TRUE(inner);
        EXPECT_TRUE(inner->GetDocument(DocRef{0, -1}));
    }
}

// Two envelopes are made from the same input for an RSA and an SM2 recipient. They must differ in
// both entries, and each recipient must open the first one without the other's key.
TEST(CertificateEnvelope, EveryRecipientOpensAndEnvelopesDiffer) {
    CScratch scratch;
    const std::string first =
        CertificateEnvelope(kEnvelopeCipherSm4, {test::KeyKind::kRsa}, {test::KeyKind::kSm2});
    const std::string second =
        CertificateEnvelope(kEnvelopeCipherSm4, {test::KeyKind::kRsa}, {test::KeyKind::kSm2});
    // R, the content key of the enveloped data and the vectors are fresh.
    EXPECT_NE(test::ReadEntry(first, "Envelope.xml"), test::ReadEntry(second, "Envelope.xml"));
    EXPECT_NE(test::ReadEntry(first, "_Content.dat"), test::ReadEntry(second, "_Content.dat"));
    for (test::KeyKind kind : {test::KeyKind::kRsa, test::KeyKind::kSm2}) {
        SCOPED_TRACE(kind == test::KeyKind::kRsa ? "RSA" : "SM2");
        int answer = -1;
        std::unique_ptr<CEnvParser> parser = OpenEnvelope(first, &answer);
        ASSERT_TRUE(parser->CheckCertificate(scratch.File("k.pfx", test::Identity(kind).pfx),
                                             test::kPfxPassword));
        std::unique_ptr<CParser> inner(parser->CreateParser(nullptr));
        EXPECT_TRUE(inner);
    }
}

// An envelope whose payload holds only R, or R and one byte of key text.
TEST(CertificateEnvelope, PayloadMustBeLongerThanTwentyBytes) {
    // The envelope is put together by hand, because the creator refuses empty key text and so
    // cannot make the 20 byte payload.
    CScratch scratch;
    const std::wstring pfx = scratch.File("k.pfx", test::Identity(test::KeyKind::kRsa).pfx);
    for (size_t size : {size_t{20}, size_t{21}}) {
        SCOPED_TRACE(size);
        EnvelopeCoderPtr coder(NewRecipientEncoder(0));
        const std::string& pem = test::Identity(test::KeyKind::kRsa).pem;
        ASSERT_EQ(CoderAddRecipientCertificate(
                      coder.get(), reinterpret_cast<const uint8_t*>(pem.data()), pem.size()),
                  0);
        // The first 20 bytes count as R and the rest as key text. Size 20 leaves no key text and
        // the check fails; size 21 leaves one byte, so the key text is "R".
        const std::string payload(size, 'R');
        const std::string enveloped = CoderEncode(coder.get(), payload);
        ASSERT_FALSE(enveloped.empty());
        Md5Digest digest{};
        // The seed is the digest of the raw enveloped bytes, taken before base64. The 16 digest
        // bytes become 24 characters in the description, and the enveloped bytes themselves go
        // into Evp.
        ASSERT_TRUE(Md5(enveloped.data(), enveloped.size(), digest));
        std::string seed;
        std::string evp;
        Base64EncodeString(digest.data(), digest.size(), seed);
        Base64EncodeString(reinterpret_cast<const uint8_t*>(enveloped.data()), enveloped.size(),
                           evp);
        CEnvelope description;
        description.SetKeyType(kEnvelopeKeyCertificate);
        description.SetDecryptSeed(Utf8ToWide(seed));
        description.SetEvp(evp);
        CStreamRef xml = CStreamRef::Adopt(description.WriteXml());
        const std::string bytes =
            test::MakePackage({{"_Content.dat", std::string(48, 'c')},
                               {"Envelope.xml", test::StreamBytes(xml.Get())}});
        int answer = -1;
        std::unique_ptr<CEnvParser> parser = OpenEnvelope(bytes, &answer);
        ASSERT_EQ(answer, kEnvelopeOpenCertificate);
        EXPECT_EQ(parser->CheckCertificate(pfx, test::kPfxPassword), size > 20);
        EXPECT_EQ(parser->GetKeyText(), size > 20 ? "R" : "");
    }
}

// The coders report failure as an empty string, so an empty input and an error look the same to a
// caller. The format field tells more after a decode: 0 for PKCS#7, 1 for the GM/T 0010 form, -1
// when nothing opened.
TEST(CertificateEnvelope, CoderAnswers) {
    const std::string password = test::kPfxPassword;
    const std::string& pfx = test::Identity(test::KeyKind::kSm2).pfx;
    const auto* pfxBytes = reinterpret_cast<const uint8_t*>(pfx.data());

    EnvelopeCoderPtr base64(NewBase64Encoder());
    // Three bytes make exactly four base64 characters, so no '=' fill appears in the expected
    // text.
    EXPECT_EQ(CoderEncode(base64.get(), "abc"), "YWJj");
    EXPECT_EQ(CoderEncodeText(base64.get(), "abc", 1), "YWJj");
    EXPECT_EQ(CoderEncodeText(base64.get(), "abc", 2), "");  // no such format
    EXPECT_EQ(CoderEncode(base64.get(), ""), "");
    EXPECT_EQ(CoderDecode(base64.get(), "YWJj"), "");  // wrong direction
    EnvelopeCoderPtr unbase64(NewBase64Decoder());
    EXPECT_EQ(CoderDecode(unbase64.get(), "YWJj"), "abc");

    EnvelopeCoderPtr noRecipients(NewRecipientEncoder(0));
    EXPECT_EQ(CoderEncode(noRecipients.get(), "abc"), "");
    EXPECT_EQ(CoderEncodeText(noRecipients.get(), "abc", 0), "");
    // The GM/T 0010 form: made, then found by the decoder after the PKCS#7
    // reader declines it.
    EnvelopeCoderPtr cms(NewRecipientEncoder(1));
    ASSERT_EQ(
        CoderAddRecipientPfx(cms.get(), pfxBytes, pfx.size(), password.data(), password.size()),
        0);
    const std::string gmEnveloped = CoderEncode(cms.get(), "payload");
    ASSERT_FALSE(gmEnveloped.empty());
    EnvelopeCoderPtr gmDecoder(NewPfxDecoder(pfxBytes, pfx.size(), test::kPfxPassword));
    EXPECT_EQ(CoderDecode(gmDecoder.get(), gmEnveloped), "payload");
    EXPECT_EQ(gmDecoder->format, 1);
    EnvelopeCoderPtr pkcs7(NewRecipientEncoder(0));
    // Length 0 is refused although the pointer leads to the right password: here too the length
    // decides. The three failed additions leave the coder usable, as the valid one that follows
    // shows.
    EXPECT_EQ(CoderAddRecipientPfx(pkcs7.get(), pfxBytes, pfx.size(), password.data(), 0), -1);
    EXPECT_EQ(CoderAddRecipientPfx(pkcs7.get(), pfxBytes, pfx.size(), "wrong", 5), -1);
    // The first ten bytes of PKCS#12 data are a certificate neither in PEM nor in DER.
    EXPECT_EQ(CoderAddRecipientCertificate(pkcs7.get(), pfxBytes, 10), -1);
    ASSERT_EQ(
        CoderAddRecipientPfx(pkcs7.get(), pfxBytes, pfx.size(), password.data(), password.size()),
        0);
    const std::string enveloped = CoderEncode(pkcs7.get(), "payload");
    ASSERT_FALSE(enveloped.empty());
    EXPECT_EQ(pkcs7->format, 0);

    EnvelopeCoderPtr decoder(NewPfxDecoder(pfxBytes, pfx.size(), test::kPfxPassword));
    EXPECT_EQ(CoderDecode(decoder.get(), enveloped), "payload");
    EXPECT_EQ(decoder->format, 0);
    // Data that opens neither as PKCS#7 nor as CMS.
    EXPECT_EQ(CoderDecode(decoder.get(), "no enveloped data"), "");
    EXPECT_EQ(decoder->format, -1);
    EnvelopeCoderPtr otherKey(NewPfxDecoder(
        reinterpret_cast<const uint8_t*>(test::Identity(test::KeyKind::kRsa).pfx.data()),
        test::Identity(test::KeyKind::kRsa).pfx.size(), test::kPfxPassword));
    EXPECT_EQ(CoderDecode(otherKey.get(), enveloped), "");
    EXPECT_EQ(otherKey->format, -1);
    std::vector<uint8_t> out;
    // The decoder above turns every cause into an empty string, while this lower call separates
    // them: a key that is no recipient has its own code, and a PKCS#12 that does not open with the
    // password gives -1.
    EXPECT_EQ(DecryptPkcs7WithPfx(
                  reinterpret_cast<const uint8_t*>(test::Identity(test::KeyKind::kRsa).pfx.data()),
                  test::Identity(test::KeyKind::kRsa).pfx.size(), test::kPfxPassword,
                  reinterpret_cast<const uint8_t*>(enveloped.data()), enveloped.size(), out),
              kEnvelopeNotForThisKey);
    EXPECT_EQ(DecryptPkcs7WithPfx(pfxBytes, pfx.size(), "wrong",
                                  reinterpret_cast<const uint8_t*>(enveloped.data()),
                                  enveloped.size(), out),
              -1);
}

// The enveloped data is standard PKCS#7: OpenSSL opens the RSA form itself
// (for a payload whose base64 text needs a fill, which is then PKCS#7's).
TEST(CertificateEnvelope, RsaEnvelopeOpensWithOpenSsl) {
    const test::TestIdentity& rsa = test::Identity(test::KeyKind::kRsa);
    RecipientSet* set = NewRecipientSet(0);
    ASSERT_TRUE(set);
    ASSERT_EQ(AddRecipientCertificateToSet(set, reinterpret_cast<const uint8_t*>(rsa.der.data()),
                                           rsa.der.size()),
              0);
    // 28 bytes are nine groups of three and one byte over, hence ten groups of four characters.
    // For a cipher with 16 byte blocks 40 is no multiple, and 8 bytes of fill bring it to 48.
    const std::string data = "twenty bytes of R + key text";  // base64: 40 characters
    std::vector<uint8_t> der;
    ASSERT_EQ(
        EncryptForRecipients(set, reinterpret_cast<const uint8_t*>(data.data()), data.size(), der),
        0);
    FreeRecipientSet(set);

    // The d2i functions move the pointer they are given past the data they read. A separate cursor
    // keeps the start of the buffer untouched; the PKCS#12 data below is read the same way.
    const unsigned char* cursor = der.data();
    PKCS7* envelope = d2i_PKCS7(nullptr, &cursor, static_cast<long>(der.size()));
    ASSERT_TRUE(envelope);
    const unsigned char* pfxCursor = reinterpret_cast<const unsigned char*>(rsa.pfx.data());
    PKCS12* pfx = d2i_PKCS12(nullptr, &pfxCursor, static_cast<long>(rsa.pfx.size()));
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    // On success the key and the certificate belong to the caller and are freed at the end. The
    // last argument is null because further certificates in the file are not wanted.
    ASSERT_EQ(PKCS12_parse(pfx, test::kPfxPassword, &key, &certificate, nullptr), 1);
    BIO* out = BIO_new(BIO_s_mem());
    EXPECT_EQ(PKCS7_decrypt(envelope, key, certificate, out, 0), 1);
    char* text = nullptr;
    // The text pointer leads into the BIO's own buffer, which has no terminator. The string must
    // be built with the given size, and before BIO_free.
    const long size = BIO_get_mem_data(out, &text);
    std::string expected;
    // What OpenSSL gets back is the base64 text of the data, not the data itself:
    // EncryptForRecipients encodes before it encrypts, so a reader has to decode once more after
    // decrypting.
    Base64EncodeString(reinterpret_cast<const uint8_t*>(data.data()), data.size(), expected);
    EXPECT_EQ(std::string(text, static_cast<size_t>(size)), expected);
    BIO_free(out);
    X509_free(certificate);
    EVP_PKEY_free(key);
    PKCS12_free(pfx);
    PKCS7_free(envelope);
}

}  // namespace
}  // namespace XK
