/*
 * Checks how CSeal_Verify judges the signatures of an OFD package: the result code, the message,
 * the stored status, the summary box and the grey stamps. A VerifyRig sets up the application with
 * the OFD provider and the seal module, opens package bytes as the active document and hands out
 * the verifier. Tests then verify one signature object or the whole document, often after editing
 * the bytes or the object. Tests on real documents skip when the corpus is absent, while those in
 * the namespace fixtures build and sign their packages in memory. Issuer sets and environment
 * variables belong to the whole process, so each change to them has to be undone.
 */
#include "seal/CSeal_Verify.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <openssl/pem.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <QCoreApplication>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTranslator>

#include "app/IQD_SealTransition.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFDProviderInstance.h"
#include "docview/IQD_OFD_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSignRef.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/seal/Oes.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/ISealVerifyPresenter.h"
#include "seal/SealDetailTables.h"
#include "seal/TrustedCertStore.h"
#include "seal/OesProvider.h"
#include "support/OfdFixture.h"
#include "support/PfxFixture.h"
#include "support/SealProviderFixture.h"
#include "support/ZipFixture.h"
#include "tests/app/AppFakes.h"
#include "tests/seal/SealDocuments.h"
#include "tests/seal/SealTestSupport.h"
#include "tests/seal/SignedPackageFixture.h"

namespace {

using sealtest::EnvScope;
using sealtest::ModalScript;
using XK::test::CSealProviderFolder;
using sealtest::PackageDocument;
using sealtest::ReadCorpus;
using sealtest::Edited;

// The application with the OFD provider and the seal module; with a test
// provider in OES_HOME when asked.
struct VerifyRig {
    // With a provider: one folder per entry of options, each with a copy of
    // library and the entry as its options, in OES_HOME in that order.
    explicit VerifyRig(bool provider, const char* library = XK::test::kSealProvider,
                       const std::vector<std::string>& options = {""})
        : home("OES_HOME", Home(provider, library, options)), v2("OESV2_HOME", std::nullopt) {
        // The two instances are created with new and registered; the rig keeps plain pointers to
        // them and does not delete them itself.
        ofd = new CQD_OFDProviderInstance(&app);
        app.RegisterInstance(ofd);
        module = new CQD_Seal_Instance(&app);
        app.RegisterInstance(module);
        app.mainWindow = &window;
        app.mainFrame = &mainFrame;
    }
    // Runs while home is being initialised, so it may use scratch, which is declared earlier, but
    // none of the later members. Without a provider it names a folder that the rig does not
    // create. Two options give "<scratch>/p;<scratch>/p1".
    std::string Home(bool provider, const char* library, const std::vector<std::string>& options) {
        if (!provider) return scratch.Path("none");
        std::string folders;
        for (size_t i = 0; i < options.size(); ++i) {
            const std::string name = i == 0 ? "p" : "p" + std::to_string(i);
            // Each folder gets its own options here, which lets two providers in one rig behave
            // differently, for example report different companies.
            EXPECT_TRUE(scratch.Add(name, library, options[i]));
            folders += (i ? ";" : "") + scratch.Path(name);
        }
        return folders;
    }
    CSeal_Verify* Verify() { return module->GetSealVerify(); }
    // The package as the active document.
    PackageDocument* Open(const std::string& package) {
        // Destroys the document of an earlier Open, so pointers into that one dangle from here on.
        // Tests that open an original and then an edited copy take the names they need as strings
        // first.
        document = std::make_unique<PackageDocument>(&app, package);
        frame = std::make_unique<apptest::FakeChildFrame>(document.get());
        mainFrame.active = frame.get();
        return document.get();
    }

    CSealProviderFolder scratch;
    // home needs scratch, which therefore stands above it. v2 has no value, so that a folder set
    // on the machine does not bring further providers into the test.
    EnvScope home, v2;
    apptest::FakeApp app;
    apptest::FakeMainFrame mainFrame;
    QWidget window;
    CQD_OFDProviderInstance* ofd = nullptr;
    CQD_Seal_Instance* module = nullptr;
    // Declared after app, so both go before it, and the frame goes before the document it was
    // built on.
    std::unique_ptr<PackageDocument> document;
    std::unique_ptr<apptest::FakeChildFrame> frame;
};

// The results of every signature of the package.
std::vector<int> VerifyAll(CSeal_Verify* verify, PackageDocument* document) {
    std::vector<int> results;
    // A document without a signature list gives an empty vector. The caller has to reject that,
    // because a loop over no results would read as valid.
    XK::CSigns* signs = document->Signs();
    for (int i = 0; signs && i < signs->GetSignCount(); ++i) {
        QString id, message;
        // The last two arguments turn off the show flag and ask for no SealVerifyInfo record.
        results.push_back(verify->VerifyOfdSignature(signs->GetSign(i), id, message, false, nullptr));
    }
    return results;
}

const char kConverter[] = "ofd/ofdrw/ofdrw-converter/src/test/resources/";

struct CorpusRow {
    std::string file;
    // True when each signature of the file is expected to return 0; one failure makes the file
    // invalid.
    bool valid;
};

std::vector<CorpusRow> CorpusTable() {
    const std::string c = kConverter;
    return {
        {"ofd/easyofd-rust/tests/fixtures/ofdrw_gen/gen_13_riding_seal.ofd", true},
        {"ofd/easyofd-rust/tests/fixtures/ofdrw_gen/gen_14_digital_sign.ofd", true},
        {"ofd/easyofd/test/增值税电子专票5.ofd", true},
        {c + "1.ofd", true},
        {c + "999.ofd", true},
        {c + "SignScaleError.ofd", true},
        {c + "V4RideRight.ofd", true},
        {c + "draw_param_ref.ofd", true},
        {c + "testImageNotFound.ofd", true},
        {c + "testImageOverridePage.ofd", true},
        {c + "testPathClip.ofd", true},
        {c + "不规范资源路径.ofd", true},
        {"ofd/ofdrw/ofdrw-layout/src/test/resources/keyword2.ofd", true},
        {"ofd/ofdrw/ofdrw-reader/src/test/resources/SESV4SignDoc.ofd", true},
        {"ofd/ofdrw/ofdrw-sign/src/test/resources/allprotected.ofd", true},
        {"ofd/ofdrw/ofdrw-sign/src/test/resources/signedFile.ofd", true},
        {"ofd/ofdrw/ofdrw-sign/src/test/resources/v4signed.ofd", true},
        {c + "h.ofd", false},
        {c + "n.ofd", false},
        {c + "zsbk.ofd", false},
        {c + "发票示例.ofd", false},
        {"ofd/ofdrw/ofdrw-layout/src/test/resources/keyword.ofd", false},
        {"ofd/ofdrw/ofdrw-reader/src/test/resources/keyword.ofd", false},
        {"ofd/ofdrw/ofdrw-sign/src/test/resources/DigitalSign.ofd", false},
    };
}

// The independent verifier's verdicts, without and with the test provider
// (whose first-provider fallback must not turn a failure into success).
TEST(SealVerifyCorpus, AgreesWithTheIndependentVerifier) {
    // Counts the rows really verified. Files that cannot be read are passed over, and a run that
    // found none is reported as skipped, not as passed.
    int checked = 0;
    for (bool provider : {false, true}) {
        VerifyRig rig(provider);
        for (const CorpusRow& row : CorpusTable()) {
            SCOPED_TRACE(row.file + (provider ? " with provider" : ""));
            const std::optional<std::string> bytes = ReadCorpus(row.file);
            if (!bytes) continue;
            PackageDocument* document = rig.Open(*bytes);
            const std::vector<int> results = VerifyAll(rig.Verify(), document);
            ASSERT_FALSE(results.empty());
            bool valid = true;
            // Collects the codes of all signatures for the failure text, for example "0 2 " when
            // the second one fails.
            std::string codes;
            for (int result : results) {
                valid = valid && result == 0;
                codes += std::to_string(result) + " ";
            }
            EXPECT_EQ(valid, row.valid) << "results " << codes;
            ++checked;
        }
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
}

// Applies one edit at a time to a genuine document and checks that the code, the message, the
// summary and the stored status all point to the same failed check.
TEST(SealVerifyCorpus, TamperedCopiesFail) {
    struct Case {
        std::string file;
        std::string sealFile;  // empty: the case has none
    };
    const Case cases[] = {
        {std::string(kConverter) + "999.ofd", ""},
        {std::string(kConverter) + "V4RideRight.ofd", "Doc_0/Signs/Sign_0/Seal.esl"},
        {"ofd/ofdrw/ofdrw-reader/src/test/resources/SESV4SignDoc.ofd", "Doc_0/Signs/Sign_0/Seal.esl"},
    };
    // No provider, so the answers come from the built-in check alone.
    VerifyRig rig(false);
    int checked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<std::string> bytes = ReadCorpus(c.file);
        if (!bytes) continue;
        PackageDocument* original = rig.Open(*bytes);
        XK::CSign* first = original->Signs()->GetSign(0);
        ASSERT_TRUE(first);
        // Guards the index 0 of the next line.
        ASSERT_GT(first->GetReferenceCount(), 0);
        // References are written with a leading slash, entry names in the package without one:
        // "/Doc_0/x" becomes "Doc_0/x".
        const std::string referenced = XK::WideToUtf8(first->GetReference(0)->GetFileRef()).substr(1);
        std::string value = XK::WideToUtf8(first->GetResolvedSignedValueLoc());
        if (!value.empty() && value[0] == '/') value.erase(0, 1);
        struct Tamper {
            const char* name;
            std::string entry;
            // Changes the bytes of the entry in place.
            std::function<void(std::string&)> edit;
            int want;
            // The part the texts name; empty: every part is as signed and
            // the signed value fails.
            std::string part;
        };
        const std::string sealEntry = c.sealFile.empty() ? std::string() : "/" + c.sealFile;
        // The codes tell the checks apart: 2 is a part whose digest differs, 22 a signed value
        // that can be read but fails, 19 one with bytes after the end of its DER.
        std::vector<Tamper> tampers = {
            // A byte more: the part still reads.
            {"a byte of a referenced part", referenced, [](std::string& d) { d += ' '; }, 2, "/" + referenced},
            // The middle of the value lies in the seal's picture, inside
            // the signed part.
            {"a byte of the picture inside the signed value", value, [](std::string& d) { d[d.size() / 2] ^= 0x01; },
             22, ""},
            // The value must end where its DER ends.
            {"a byte appended after the signed value", value, [](std::string& d) { d += 'A'; }, 19, ""},
            {"a zero byte appended after the signed value", value, [](std::string& d) { d += '\0'; }, 19, ""},
        };
        // The seal file is itself a protected part, so a flipped bit in it is reported as a
        // changed part and not as a bad signature. The "*" asks for the general text without the
        // name of the part.
        if (!c.sealFile.empty())
            tampers.push_back({"a byte of the seal file's picture", c.sealFile,
                               [](std::string& d) { d[d.size() / 2] ^= 0x01; }, 2, "*"});
        for (const Tamper& t : tampers) {
            SCOPED_TRACE(t.name);
            // Edited works on a copy, so bytes stays as signed and the edits do not add up from
            // case to case.
            PackageDocument* document = rig.Open(Edited(*bytes, t.entry, t.edit));
            ASSERT_TRUE(document->Signs());
            XK::CSign* sign = document->Signs()->GetSign(0);
            QString id, message;
            const int result = rig.Verify()->VerifyOfdSignature(sign, id, message, false, nullptr);
            EXPECT_EQ(result, t.want);
            // The text says which check failed: the part that differs, or
            // the signed value over parts that are as signed.
            if (t.part.empty()) {
                // Result 19 is accepted without this text. That the message must not speak of a
                // modified document applies to 19 as well.
                EXPECT_TRUE(message.contains("签章保护的文件与签章中记录的摘要一致，但签名值验证失败") || result == 19)
                    << message.toStdString();
                EXPECT_FALSE(message.contains("被修改")) << message.toStdString();
            } else if (t.part != "*") {
                EXPECT_TRUE(message.contains(QString::fromStdString("文件“" + t.part + "”与签章时不一致")))
                    << message.toStdString();
            } else {
                EXPECT_TRUE(message.contains("与签章时不一致")) << message.toStdString();
            }
            // The command's summary, and the stamps go grey.
            ModalScript script;
            // The return value 0 says that signatures were looked at, not that they hold. A
            // document without signatures gives -1, as NoSignaturesNoBox shows.
            EXPECT_EQ(rig.Verify()->VerifyAllOfdSignatures(), 0);
            ASSERT_EQ(script.boxes.size(), 1u);
            EXPECT_EQ(script.boxes[0].text, t.part.empty() ? "验证失败，签章保护的文件与签章中记录的摘要一致，但签章数据未通过验证。"
                                                           : "验证失败，文档被修改。");
            // Reads the status that the run over all signatures has just stored for this object.
            EXPECT_EQ(rig.Verify()->GetStatus(sign), kSealFailed);
        }
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
}

// A genuine signed document whose page is changed and signed again, its
// check value and data hash made to match, by an SM2 key with a
// self-signed certificate that the seal does not list: the signature is
// sound, the signer is not one the seal names, so it fails.
TEST(SealVerifyCorpus, ResignedByAKeyTheSealDoesNotListFails) {
    const std::vector<std::string> files = {
        "ofd/ofdrw/ofdrw-reader/src/test/resources/SESV4SignDoc.ofd",
        "ofd/ofdrw/ofdrw-sign/src/test/resources/v4signed.ofd",
        "ofd/ofdrw/ofdrw-sign/src/test/resources/signedFile.ofd",
        std::string(kConverter) + "999.ofd",
    };
    const XK::test::SealKey anyone = XK::test::MakeSm2Key("Anyone at all", nullptr, 93);
    ASSERT_TRUE(anyone);
    VerifyRig rig(false);
    int checked = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::optional<std::string> bytes = ReadCorpus(file);
        if (!bytes) continue;
        PackageDocument* original = rig.Open(*bytes);
        XK::CSign* first = original->Signs()->GetSign(0);
        ASSERT_TRUE(first);
        {
            QString id, message;
            // The starting document must be valid, or the failure at the end could have another
            // cause than the new key.
            ASSERT_EQ(rig.Verify()->VerifyOfdSignature(first, id, message, false, nullptr), 0);
        }
        const std::string page = XK::WideToUtf8(first->GetReference(0)->GetFileRef()).substr(1);
        const std::string oldCheck = XK::WideToUtf8(first->GetReference(0)->GetCheckValue());
        std::string valueEntry = XK::WideToUtf8(first->GetResolvedSignedValueLoc());
        if (!valueEntry.empty() && valueEntry[0] == '/') valueEntry.erase(0, 1);
        // Signature.xml is taken from the folder of the signed value. When the path has no slash,
        // rfind gives npos, adding 1 wraps to 0, and the prefix is empty.
        const std::string xmlEntry = valueEntry.substr(0, valueEntry.rfind('/') + 1) + "Signature.xml";

        // A space after the end of the XML leaves the page readable but changes its digest.
        std::string newPage = XK::test::ReadEntry(*bytes, page) + " ";
        // Confirms, before anything is built on it, that the check value is the Base64 text of the
        // SM3 digest over the raw entry.
        ASSERT_EQ(sealtest::Base64Of(sealtest::DigestOf(EVP_sm3(), XK::test::ReadEntry(*bytes, page))), oldCheck);
        const std::string newCheck = sealtest::Base64Of(sealtest::DigestOf(EVP_sm3(), newPage));
        const std::string oldXml = XK::test::ReadEntry(*bytes, xmlEntry);
        std::string newXml = oldXml;
        // Both digests are 32 bytes, so both Base64 texts have 44 characters and the rest of the
        // XML keeps its position.
        const size_t at = newXml.find(oldCheck);
        ASSERT_NE(at, std::string::npos);
        newXml.replace(at, oldCheck.size(), newCheck);
        // The data hash of the to-be-signed part, then the new signature.
        std::string value = XK::test::ReadEntry(*bytes, valueEntry);
        // The order is fixed by what covers what: the page's digest goes into the XML, the XML's
        // digest into the signed value, and the signature over that comes last.
        const XK::test::Bytes oldHash = sealtest::DigestOf(EVP_sm3(), oldXml);
        const XK::test::Bytes newHash = sealtest::DigestOf(EVP_sm3(), newXml);
        // The hash is searched as raw bytes and replaced by one of equal length, so the lengths
        // recorded in the surrounding DER stay right.
        const size_t hashAt = value.find(std::string(oldHash.begin(), oldHash.end()));
        ASSERT_NE(hashAt, std::string::npos);
        value.replace(hashAt, oldHash.size(), std::string(newHash.begin(), newHash.end()));
        std::vector<uint8_t> tbs;
        // Taken from the value after the new hash was put in, so that the signature made below
        // covers that hash. A result above 0 is success.
        ASSERT_GT(XK::GetToBeSignedElement(reinterpret_cast<const uint8_t*>(value.data()), static_cast<int>(value.size()),
                                           tbs),
                  0);
        XK::test::SealSpec v4;
        const XK::test::Bytes tbsBytes(tbs.begin(), tbs.end());
        // Keeps the original seal inside the signed part and adds the certificate and signature of
        // the new key.
        const XK::test::Bytes resigned =
            XK::test::AssembleSignature(v4, tbsBytes, anyone.der, XK::test::SignSm2(anyone.key.get(), tbsBytes));
        // Three passes, each on the result of the one before; starting again from bytes would lose
        // the earlier edits.
        std::string package = sealtest::Edited(*bytes, page, [&](std::string& d) { d = newPage; });
        package = sealtest::Edited(package, xmlEntry, [&](std::string& d) { d = newXml; });
        package = sealtest::Edited(package, valueEntry,
                                   [&](std::string& d) { d.assign(resigned.begin(), resigned.end()); });

        PackageDocument* document = rig.Open(package);
        XK::CSign* sign = document->Signs()->GetSign(0);
        ASSERT_TRUE(sign);
        QString id, message;
        // 37 stands for a signer that the seal does not list. The parts and the signature itself
        // hold, so an earlier check would have given another code.
        EXPECT_EQ(rig.Verify()->VerifyOfdSignature(sign, id, message, false, nullptr), 37);
        EXPECT_TRUE(message.contains("签章者证书不在电子印章签章者证书列表中")) << message.toStdString();
        // The check values were made to match: what fails is the signature
        // data, and the summary says so.
        ModalScript script;
        EXPECT_EQ(rig.Verify()->VerifyAllOfdSignatures(), 0);
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, "验证失败，签章保护的文件与签章中记录的摘要一致，但签章数据未通过验证。");
        EXPECT_EQ(rig.Verify()->GetStatus(sign), kSealFailed);
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
}

// ---- routing over a fixture signature ---------------------------------------------

// A signed package of the corpus whose signature is edited in memory.
std::optional<std::string> Row5() { return ReadCorpus(std::string(kConverter) + "999.ofd"); }

TEST(SealVerifyRouting, Table) {
    const std::optional<std::string> bytes = Row5();
    if (!bytes) GTEST_SKIP() << "corpus not present";
    struct Case {
        const char* name;
        bool provider;
        // Applied to the signature object after the package was opened, so the stored
        // Signature.xml keeps the bytes that were signed.
        std::function<void(XK::CSign*)> edit;
        int want;
        QString message;
    };
    const Case cases[] = {
        {"as signed", false, [](XK::CSign*) {}, 0, ""},
        {"an unknown method without provider", false, [](XK::CSign* s) { s->SetSignatureMethod(L"1.2.3.4"); }, 20,
         ""},
        // The provider checks the references and the value itself: the
        // signature is genuine but for its method text.
        {"an unknown method with a provider", true, [](XK::CSign* s) { s->SetSignatureMethod(L"1.2.3.4"); }, 0, ""},
        {"a check value in other letter case", false,
         [](XK::CSign* s) {
             // Swaps the case of the first letter, so "aB3=" becomes "AB3=". Base64 tells upper
             // from lower case, so this is another digest and has to fail.
             XK::CSignRef* ref = s->GetReference(0);
             std::wstring value = ref->GetCheckValue();
             for (wchar_t& ch : value)
                 if (iswalpha(ch)) {
                     ch = iswupper(ch) ? towlower(ch) : towupper(ch);
                     // One changed letter is enough; the remaining text stays as it was.
                     break;
                 }
             ref->SetCheckValue(value);
         },
         2, "与签章时不一致，文档在签章后被修改。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VerifyRig rig(c.provider);
        PackageDocument* document = rig.Open(*bytes);
        XK::CSign* sign = document->Signs()->GetSign(0);
        c.edit(sign);
        QString id, message;
        const int result = rig.Verify()->VerifyOfdSignature(sign, id, message, false, nullptr);
        EXPECT_EQ(result, c.want);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
        }
    }
}

// Given to the application as its seal transition. A text that is not empty leads the verifier to
// OES_Verify_BM, or to OES_Verify when the library does not have that function.
class ExtraTextTransition : public IQD_SealTransition {
public:
    QString GetExtraText() override { return extra; }
    QString extra;
};

// A bare SM2 value that the built-in verifiers refuse, over References that
// hold: the provider route decides.
TEST(SealVerifyRouting, TheProviderRoute) {
    const std::optional<std::string> bytes = ReadCorpus("ofd/ofdrw/ofdrw-sign/src/test/resources/DigitalSign.ofd");
    if (!bytes) GTEST_SKIP() << "corpus not present";
    struct Case {
        const char* name;
        const char* library;
        QString extra;
        std::vector<std::string> verifyCalls;
    };
    const Case cases[] = {
        {"no extra text", XK::test::kSealProvider, "", {"OES_Verify"}},
        {"extra text", XK::test::kSealProvider, "secret-extra", {"OES_Verify_BM"}},
        {"extra text, no OES_Verify_BM", XK::test::kSealProviderMinimal, "secret-extra", {"OES_Verify"}},
    };
    // Filled by a run without a provider, then compared with the message of each provider run: the
    // provider decides the code, the built-in check the text.
    QString builtInMessage;
    {
        VerifyRig rig(false);
        PackageDocument* document = rig.Open(*bytes);
        QString id;
        EXPECT_NE(rig.Verify()->VerifyOfdSignature(document->Signs()->GetSign(0), id, builtInMessage, false, nullptr),
                  0);
        EXPECT_FALSE(builtInMessage.isEmpty());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own, because the log path must be known before the rig and its scratch
        // folder exist.
        CSealProviderFolder logs;
        const std::string log = logs.Path("calls.log");
        // Set before the rig is built, since the rig brings up the providers that take their
        // options from it.
        EnvScope env("KR_TEST_OES", "log=" + log + ",extra=" + logs.Path("extra.log"));
        VerifyRig rig(true, c.library);
        ExtraTextTransition transition;
        transition.extra = c.extra;
        rig.app.seal = &transition;
        PackageDocument* document = rig.Open(*bytes);
        QString id, message;
        // The provider parses the value as a seal signature and refuses it.
        EXPECT_EQ(rig.Verify()->VerifyOfdSignature(document->Signs()->GetSign(0), id, message, false, nullptr), 31);
        EXPECT_EQ(message, builtInMessage);
        std::vector<std::string> verifyCalls;
        // Without a space after the name the prefix matches OES_Verify and OES_Verify_BM alike, so
        // a call of the wrong one would show up.
        for (const std::string& line : sealtest::ReadLines(log))
            if (line.rfind("OES_Verify", 0) == 0) verifyCalls.push_back(line);
        // Compares the whole list, so a second call to the provider would fail the test too.
        EXPECT_EQ(verifyCalls, c.verifyCalls);
        if (c.verifyCalls[0] == "OES_Verify_BM") {
            // The extra text must reach the library unchanged.
            EXPECT_EQ(sealtest::ReadLines(logs.Path("extra.log")), std::vector<std::string>{"secret-extra"});
        }
    }
}

TEST(SealVerifyRouting, AMissingPartFails) {
    const std::optional<std::string> bytes = Row5();
    if (!bytes) GTEST_SKIP() << "corpus not present";
    VerifyRig rig(false);
    PackageDocument* original = rig.Open(*bytes);
    std::string referenced = XK::WideToUtf8(original->Signs()->GetSign(0)->GetReference(0)->GetFileRef());
    // Entry names have no leading slash, so the comparison in the loop below would otherwise match
    // nothing and leave the part in the package.
    if (!referenced.empty() && referenced[0] == '/') referenced.erase(0, 1);
    // Builds the package again without the referenced part. Folder entries, whose names end in a
    // slash, are left out as well.
    std::vector<XK::test::FixtureEntry> entries;
    for (const std::string& name : XK::test::EntryNames(*bytes))
        if (name != referenced && name.back() != '/')
            entries.push_back({name, XK::test::ReadEntry(*bytes, name), ZIP_CM_DEFLATE});
    PackageDocument* document = rig.Open(XK::test::MakeZip(entries));
    ASSERT_TRUE(document->Signs());
    QString id, message;
    // A part that is gone gives the same code as one whose digest differs.
    EXPECT_EQ(rig.Verify()->VerifyOfdSignature(document->Signs()->GetSign(0), id, message, false, nullptr), 2);
    // The missing part is named.
    EXPECT_EQ(message, QString::fromStdString("签章无效。\n\n-文件“/" + referenced + "”与签章时不一致，文档在签章后被修改。\n\n"));
}

TEST(SealVerifyRouting, NoSignedValue) {
    VerifyRig rig(false);
    // Belongs to no document and has neither a value nor a method.
    XK::CSign empty;
    QString id, message;
    // The lack of a value is found first, so neither the method nor the parts are asked for.
    EXPECT_EQ(rig.Verify()->VerifyOfdSignature(&empty, id, message, false, nullptr), 3);
    int status = 0;
    // The outcome is both written to the caller's status and stored for this object, even though
    // nothing could be verified.
    EXPECT_FALSE(rig.Verify()->VerifyOneSignature(&empty, status, false));
    EXPECT_EQ(status, kSealNoValue);
    EXPECT_EQ(rig.Verify()->GetStatus(&empty), kSealNoValue);
}

TEST(SealVerify, StatusesPanelAndEvents) {
    const std::optional<std::string> bytes = Row5();
    if (!bytes) GTEST_SKIP() << "corpus not present";
    VerifyRig rig(false);
    PackageDocument* document = rig.Open(*bytes);
    XK::CSign* sign = document->Signs()->GetSign(0);
    // A marker that is not expected as a result, so the checks show whether the caller's variable
    // was written.
    int status = 77;
    EXPECT_TRUE(rig.Verify()->VerifyOneSignature(sign, status, false));
    // Either status counts as success. Which one it is depends on whether the signer can be traced
    // to a trusted root.
    EXPECT_TRUE(status == kSealVerified || status == kSealSignerUnknown);
    bool found = false;
    // found tells whether a result was stored for this signature.
    EXPECT_EQ(rig.Verify()->GetStatus(sign, &found), status);
    EXPECT_TRUE(found);
    // With the show flag the caller's status stays.
    status = 77;
    {
        // With the show flag a box opens, so the script has to stand ready to take it.
        ModalScript script;
        EXPECT_TRUE(rig.Verify()->VerifyOneSignature(sign, status, true));
    }
    EXPECT_EQ(status, 77);
    // A modified document is not verified.
    document->modified = true;
    {
        ModalScript script;
        // Refused with a box even though the show flag is off, and the caller's status is set to
        // failed.
        EXPECT_FALSE(rig.Verify()->VerifyOneSignature(sign, status, false));
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, "警告：文档在签章后进行过修改。");
        EXPECT_EQ(status, kSealFailed);
    }
    {
        ModalScript script;
        EXPECT_FALSE(DispatchUiTrigger(&rig.app, "OFD_Seal", kCmdSealVerifyAll) && false);
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, "警告：文档在签章后进行过修改。");
    }
    document->modified = false;
    // The verify command: the summary, and the results go when a document
    // closes.
    {
        ModalScript script;
        EXPECT_TRUE(DispatchUiTrigger(&rig.app, "OFD_Seal", kCmdSealVerifyAll));
        ASSERT_EQ(script.boxes.size(), 1u);
        // The summary depends on the stored status: a signer that is not established gives a
        // warning although the signature holds.
        EXPECT_EQ(script.boxes[0].text, rig.Verify()->GetStatus(sign) == kSealVerified
                                            ? "全部验证成功，文档在签章后未修改。"
                                            : "警告：签名数据有效，但签名者及印章制作者的身份未知");
    }
    EXPECT_NE(rig.Verify()->GetStatus(sign), -1);
    // Drops the stored results of the document, after which GetStatus answers -1. The document
    // object itself is still alive, so sign may be used in the next line.
    rig.ofd->BroadcastDocumentClosed(document);
    EXPECT_EQ(rig.Verify()->GetStatus(sign), -1);
}

TEST(SealVerify, GreyStampsOnlyWhenAsked) {
    const std::optional<std::string> bytes = Row5();
    if (!bytes) GTEST_SKIP() << "corpus not present";
    for (bool grey : {true, false}) {
        SCOPED_TRACE(grey);
        VerifyRig rig(false);
        // The preference has to be in place before the verification, which is what greys the
        // stamps.
        rig.app.registry.SetValue("bSetGrey", grey, "prefersetting");
        // The added space changes the digest of a page, so the signature fails in both runs and
        // the preference alone makes the difference.
        PackageDocument* document = rig.Open(Edited(*bytes, "Doc_0/Pages/Page_0/Content.xml",
                                                    [](std::string& d) { d += " "; }));
        ModalScript script;
        EXPECT_EQ(rig.Verify()->VerifyAllOfdSignatures(), 0);
        XK::CSign* sign = document->Signs()->GetSign(0);
        EXPECT_EQ(rig.Verify()->GetStatus(sign), kSealFailed);
        // Guards the index 0 below.
        ASSERT_GT(sign->GetStampAnnotCount(), 0);
        EXPECT_EQ(sign->GetStampAnnot(0)->IsGrey(), grey);
    }
}

TEST(SealVerify, NoSignaturesNoBox) {
    VerifyRig rig(false);
    // One page and no signature list. Nothing to verify is neither success nor failure: the call
    // returns -1 and opens no box.
    rig.Open(XK::test::MakePackage(
        {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml", XK::test::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID>",
                                                      "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
         {"Doc_0/Pages/Page_0/Content.xml", XK::test::PageXml()}}));
    ModalScript script;
    EXPECT_EQ(rig.Verify()->VerifyAllOfdSignatures(), -1);
    EXPECT_FALSE(rig.Verify()->VerifyDocumentSignatures(0));
    EXPECT_TRUE(script.boxes.empty());
}

}  // namespace

// ---- routing over fixture signatures (no corpus needed) ---------------------------

namespace fixtures {

using sealtest::SignedPackage;
using sealtest::SignedPackageSpec;

using sealtest::Pki;

// Puts the test root into issuer set 4, which makes the keys of Pki() trusted. The sets are shared
// by the whole process, so a call of ResetIssuerSetsForTesting must follow; the test fixture makes
// it in TearDown.
void TrustTestRoot() { XK::SetIssuerSetsForTesting(4, {sealtest::PemBase64(Pki().root.certificate.get())}); }

// Writes a key and its certificate as PEM.
void WritePem(const std::string& path, const XK::test::SealKey& key) {
    FILE* file = std::fopen(path.c_str(), "w");
    // A fatal assertion ends only this function; the calling test runs on and is marked as failed.
    ASSERT_TRUE(file);
    // No cipher and no password, so the key is written in plain form. Key and certificate share
    // one file, in this order.
    PEM_write_PrivateKey(file, key.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    PEM_write_X509(file, key.certificate.get());
    std::fclose(file);
}

// A detached PKCS#7 signature of an RSA identity over the SHA-512 digest
// of the Signature.xml bytes.
XK::test::Bytes RsaOverSha512(const std::string& signatureXml) {
    const XK::test::TestIdentity& rsa = XK::test::Identity(XK::test::KeyKind::kRsa);
    // The content that gets signed is this digest of 64 bytes, not the XML itself.
    const XK::test::Bytes digest = sealtest::DigestOf(EVP_sha512(), signatureXml);
    std::vector<uint8_t> value;
    EXPECT_EQ(XK::SignWithPfx(reinterpret_cast<const uint8_t*>(rsa.pfx.data()), static_cast<int>(rsa.pfx.size()),
                              XK::test::kPfxPassword, digest.data(), static_cast<int>(digest.size()), 1, value),
              0);
    return value;
}

// A seal signature over another digest: the built-in check refuses it.
XK::test::Bytes OverAnotherDigest(const std::string&) {
    // The argument with the real Signature.xml is ignored on purpose. The value is well formed and
    // properly signed, and just its data hash belongs to other content.
    XK::test::SealSpec spec;
    return XK::test::BuildSignedValue(spec, XK::test::SealBuilderKey(), XK::test::UserKey(),
                                      sealtest::DigestOf(EVP_sm3(), "another document"));
}

// Members that a row leaves out are empty, and the test takes empty as "nothing to do": no change
// to the package, no provider, no check of the message or of the calls.
struct Case {
    const char* name;
    // Changes the description before the package is built and signed, whereas edit below acts on
    // the signature object of the opened document.
    std::function<void(SignedPackageSpec&)> spec;
    std::vector<std::string> providers;  // the options of each provider folder; none: no provider
    int want;
    QString message;                    // when not empty
    std::vector<std::string> calls;     // OES_Verify* lines of provider 0's log, when not empty
    QString extra;                      // the seal transition's extra text
    std::function<void(XK::CSign*)> edit;
};

// TearDown also runs after a fatal assertion, so a root trusted by one test cannot leak into the
// next.
class SealVerifyFixtureRouting : public ::testing::Test {
protected:
    void TearDown() override { XK::ResetIssuerSetsForTesting(); }
};

TEST_F(SealVerifyFixtureRouting, Table) {
    // Declared outside the loop so that the log paths can be written into the table and outlive
    // each rig.
    XK::test::CSealProviderFolder logs;
    const std::string log0 = logs.Path("p0.log");
    const std::string log1 = logs.Path("p1.log");
    // A Reference that fails is named (the texts are matched in part).
    const QString changed = "与签章时不一致，文档在签章后被修改。";
    const Case cases[] = {
        {"as built", {}, {}, 0},
        {"no References", [](SignedPackageSpec& s) { s.references = false; }, {}, 2, "签章没有保护任何文件"},
        {"a missing part", [](SignedPackageSpec& s) { s.missingPart = true; }, {}, 2, changed},
        {"a check value in other letter case", {}, {}, 2, changed, {}, {},
         [](XK::CSign* sign) {
             XK::CSignRef* ref = sign->GetReference(0);
             std::wstring value = ref->GetCheckValue();
             for (wchar_t& ch : value)
                 if (iswalpha(ch)) {
                     ch = iswupper(ch) ? towlower(ch) : towupper(ch);
                     break;
                 }
             ref->SetCheckValue(value);
         }},
        {"RSA method with SHA-512 check values",
         [](SignedPackageSpec& s) {
             // These settings belong together: the signature method must suit the value, and the
             // check method must name the digest used for the references.
             s.method = "1.2.840.113549.1.1.13";
             s.checkMethod = "2.16.840.1.101.3.4.2.3";
             s.referenceDigest = &EVP_sha512;
             s.value = &RsaOverSha512;
         },
         {}, 0},
        {"an unknown method without provider", [](SignedPackageSpec& s) { s.method = "1.2.3.4"; }, {}, 20},
        {"an unknown method: the provider's answer", [](SignedPackageSpec& s) { s.method = "1.2.3.4"; },
         {"log=" + log0}, 0, {}, {"OES_Verify"}},
        {"SM2, the built-in check fails, the minimal provider", [](SignedPackageSpec& s) { s.value = &OverAnotherDigest; },
         {"log=" + log0, "minimal"}, 34, {}, {"OES_Verify"}},
        {"SM2 with extra text, the full provider", [](SignedPackageSpec& s) { s.value = &OverAnotherDigest; },
         {"log=" + log0}, 34, {}, {"OES_Verify_BM"}, "extra"},
        // Company no provider's, ProviderName the second provider's company.
        {"the second provider named by ProviderName",
         [](SignedPackageSpec& s) {
             // The company matches no loaded provider, and the provider name equals the company of
             // the second folder. The second library must therefore be found by that name, and the
             // first must not be asked to verify.
             s.company = "NobodyCo";
             s.providerName = "SecondCo";
             s.value = &OverAnotherDigest;
         },
         {"log=" + log0, "company=SecondCo,log=" + log1}, 34, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both logs are removed for each row, or calls of the row before would be counted again.
        std::filesystem::remove(log0);
        std::filesystem::remove(log1);
        SignedPackageSpec spec;
        // Calling an empty std::function throws, so rows without a change are passed over.
        if (c.spec) c.spec(spec);
        // "minimal" names the library of a folder, not an option.
        const bool minimal = c.providers.size() > 1 && c.providers[1] == "minimal";
        // For the minimal row {"log=...", "minimal"} shrinks to its first entry: one folder with
        // the log option, holding the minimal library.
        std::vector<std::string> options = c.providers;
        if (minimal) options.resize(1);
        // Without options no provider is set up, and the single empty entry passed instead is not
        // used.
        VerifyRig rig(!options.empty(), minimal ? XK::test::kSealProviderMinimal : XK::test::kSealProvider,
                      options.empty() ? std::vector<std::string>{""} : options);
        ExtraTextTransition transition;
        transition.extra = c.extra;
        rig.app.seal = &transition;
        PackageDocument* document = rig.Open(SignedPackage(spec));
        ASSERT_TRUE(document->Signs());
        XK::CSign* sign = document->Signs()->GetSign(0);
        ASSERT_TRUE(sign);
        // Runs after the document is open, so the signed bytes in the package stay untouched.
        if (c.edit) c.edit(sign);
        QString id, message;
        EXPECT_EQ(rig.Verify()->VerifyOfdSignature(sign, id, message, false, nullptr), c.want);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
        }
        std::vector<std::string> calls;
        for (const std::string& line : sealtest::ReadLines(log0))
            if (line.rfind("OES_Verify", 0) == 0) calls.push_back(line);
        // An empty list means that the row does not look at the calls, not that there must be
        // none.
        if (!c.calls.empty()) {
            EXPECT_EQ(calls, c.calls);
        }
        // Applies to the row with two real provider folders; in the minimal row the second entry
        // is no folder.
        if (c.providers.size() == 2 && !minimal) {
            // Only the second provider verified.
            EXPECT_TRUE(calls.empty());
            // Looks for one exact line, as the log holds other calls of the library as well.
            bool second = false;
            for (const std::string& line : sealtest::ReadLines(log1)) second = second || line == "OES_Verify";
            EXPECT_TRUE(second);
        }
    }
}

// The texts say which check failed: a signed value that does not verify
// over parts that are as signed is no change of the document, a part that
// differs is, and is named.
TEST_F(SealVerifyFixtureRouting, TheTextsSayWhichCheckFailed) {
    struct Case {
        const char* name;
        std::function<void(XK::CSign*)> edit;
        QString message;
        QString summary;
    };
    const Case cases[] = {
        {"the signature's last byte",
         [](XK::CSign* sign) {
             // Flips one bit in the last byte. The length stays, so the value can still be read
             // and the signature check is what fails.
             std::vector<uint8_t> value;
             sign->GetSignedValue(value);
             value.back() ^= 0x01;
             ASSERT_TRUE(sign->SetSignedValue(value.data(), value.size()));
         },
         "签章保护的文件与签章中记录的摘要一致，但签名值验证失败。", "验证失败，签章保护的文件与签章中记录的摘要一致，但签章数据未通过验证。"},
        {"a check value",
         [](XK::CSign* sign) {
             XK::CSignRef* ref = sign->GetReference(0);
             std::wstring value = ref->GetCheckValue();
             // Picks a letter that is sure to differ: 'A' becomes 'B', and any other first
             // character becomes 'A'.
             value[0] = value[0] == L'A' ? L'B' : L'A';
             ref->SetCheckValue(value);
         },
         "", "验证失败，文档被修改。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VerifyRig rig(false);
        PackageDocument* document = rig.Open(SignedPackage(SignedPackageSpec{}));
        XK::CSign* sign = document->Signs()->GetSign(0);
        ASSERT_TRUE(sign);
        c.edit(sign);
        QString id, message;
        // Any code but 0 will do here, since this test is about the texts.
        EXPECT_NE(rig.Verify()->VerifyOfdSignature(sign, id, message, false, nullptr), 0);
        const QString part = QString::fromStdWString(sign->GetReference(0)->GetFileRef());
        // The name of the part is known only once the package is open, so an empty message in the
        // table stands for the text built here.
        const QString expected = c.message.isEmpty() ? "文件“" + part + "”与签章时不一致，文档在签章后被修改。" : c.message;
        EXPECT_TRUE(message.contains(expected)) << message.toStdString();
        ModalScript script;
        EXPECT_EQ(rig.Verify()->VerifyAllOfdSignatures(), 0);
        // The summary must agree with the message above: a changed part means a modified document,
        // a bad signed value does not.
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, c.summary);
    }
}

// Without a provider the seal's own structure fills the seal fields of the
// record, in both editions, and the seal table shows them.
TEST_F(SealVerifyFixtureRouting, TheBuiltInRouteFillsTheSealFields) {
    // Fixes the zone for the date texts compared below; tzset makes the C library take up the new
    // value.
    EnvScope zone("TZ", std::string("UTC"));
    tzset();
    for (int edition : {4, 1}) {
        SCOPED_TRACE(edition);
        SignedPackageSpec spec;
        // Called with the finished Signature.xml, because the value has to hold its digest.
        spec.value = [edition](const std::string& xml) {
            XK::test::SealSpec seal;
            seal.edition = edition;
            return XK::test::BuildSignedValue(seal, XK::test::SealBuilderKey(), XK::test::UserKey(),
                                              sealtest::DigestOf(EVP_sm3(), xml));
        };
        VerifyRig rig(false);
        PackageDocument* document = rig.Open(SignedPackage(spec));
        XK::CSign* sign = document->Signs()->GetSign(0);
        ASSERT_TRUE(sign);
        SealVerifyInfo record;
        QString id, message;
        // The code is not looked at: this test is about the record, which a non-null last argument
        // asks for.
        rig.Verify()->VerifyOfdSignature(sign, id, message, false, &record);
        EXPECT_EQ(record.headerId, "ES");
        EXPECT_EQ(record.sealVersion, QString::number(edition));
        EXPECT_EQ(record.sealVendor, "Kelvane");
        EXPECT_EQ(record.sealId, "32010000001");
        // The id handed back to the caller is the same as the one in the record.
        EXPECT_EQ(id, "32010000001");
        EXPECT_EQ(record.sealType, "1");
        EXPECT_EQ(record.sealName, "Kelvane test seal");
        EXPECT_EQ(record.signDate, "2020-01-01 00:00:00");
        EXPECT_EQ(record.validStart, "2020-01-01 00:00:00");
        EXPECT_EQ(record.validEnd, edition == 4 ? "2099-12-31 00:00:00" : "2049-12-31 00:00:00");
        EXPECT_EQ(record.sealSignMethod, "1.2.156.10197.1.501");
        EXPECT_FALSE(record.sealCertificate.empty());

        QTableWidget signTable, sealTable;
        InitSealDetailTables(&signTable, &sealTable);
        FillSealDetailTables(&signTable, &sealTable, record);
        // One text for each row of the seal table, from the top. The type "1" of the record
        // appears as its name, 单位印章.
        const QString shown[] = {"ES", QString::number(edition), "Kelvane", "32010000001", "Kelvane test seal",
                                 "单位印章", "2020-01-01 00:00:00"};
        for (int row = 0; row < static_cast<int>(std::size(shown)); ++row) {
            // The values stand in column 2. A cell that was not filled gives a null item, hence
            // the fatal check before its text is read.
            QTableWidgetItem* item = sealTable.item(row, 2);
            ASSERT_NE(item, nullptr) << row;
            EXPECT_EQ(item->text(), shown[row]) << row;
        }
    }
    tzset();
}

// A failing built-in check keeps its own text when a provider decides.
TEST_F(SealVerifyFixtureRouting, TheProviderRouteKeepsTheBuiltInMessage) {
    SignedPackageSpec spec;
    spec.value = &OverAnotherDigest;
    // Built once and used for both runs, so the provider is the only difference between them.
    const std::string package = SignedPackage(spec);
    QString builtIn, withProvider, id;
    {
        VerifyRig rig(false);
        EXPECT_NE(rig.Verify()->VerifyOfdSignature(rig.Open(package)->Signs()->GetSign(0), id, builtIn, false, nullptr),
                  0);
    }
    VerifyRig rig(true, XK::test::kSealProviderMinimal);
    // 34 is the provider's answer, as in the table above, while the text must still be the one of
    // the run without a provider.
    EXPECT_EQ(rig.Verify()->VerifyOfdSignature(rig.Open(package)->Signs()->GetSign(0), id, withProvider, false, nullptr),
              34);
    EXPECT_FALSE(builtIn.isEmpty());
    EXPECT_EQ(withProvider, builtIn);
}

TEST_F(SealVerifyFixtureRouting, AnUnreadableSignatureFile) {
    VerifyRig rig(false);
    // A signature that belongs to no package: its Signature.xml cannot be
    // read.
    XK::CSign sign;
    // Method and value are set so that the check gets as far as Signature.xml; a signature without
    // a value would end earlier with 3.
    sign.SetSignatureMethod(L"1.2.156.10197.1.501");
    const uint8_t value[] = {0x30, 0x03, 0x02, 0x01, 0x01};
    ASSERT_TRUE(sign.SetSignedValue(value, sizeof value));
    QString id, message;
    EXPECT_EQ(rig.Verify()->VerifyOfdSignature(&sign, id, message, false, nullptr), -1);
    EXPECT_EQ(message, "该签章无效\n\n-获取签章文件失败");
}

// The translator that turns every "Quenlark_OES" into another text.
class QuenlarkTranslator : public QTranslator {
public:
    // A QTranslator without a loaded file counts as empty. This one loads none and answers from
    // translate, so it has to say otherwise.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override {
        // A null QString means that there is no translation, and Qt then uses the source text.
        return QString::fromUtf8(source) == "Quenlark_OES" ? QStringLiteral("某公司签章") : QString();
    }
};

// "Quenlark_OES" signatures go to the built-in check with the issuer set
// of row 4: here a value that the _builtin provider signed with keys under
// a root made by the test.
TEST_F(SealVerifyFixtureRouting, QuenlarkOesSignaturesUseRowFour) {
    XK::test::CSealProviderFolder keys;
    // Both files must be in the folder before the library signs with them. The keys are made under
    // the test root, which TrustTestRoot can later add to the issuer set.
    WritePem(keys.Path("maker.pem"), Pki().maker);
    WritePem(keys.Path("signer.pem"), Pki().signer);
    EnvScope env("KR_TEST_OES", "keys=" + keys.Path());
    VerifyRig rig(true, XK::test::kSealProviderBuiltin);
    CQD_OESLibraryMgr* libraries = rig.module->GetOESLibraryMgr();
    // Guards the provider index 0 in the next line.
    ASSERT_EQ(libraries->GetProviderCount(), 1);
    // A function inside the loaded library, so it may be called only while the rig keeps that
    // library.
    auto sign = libraries->Resolve<OES_Sign_Fn>(libraries->GetProviderName(0), "OES_Sign");
    ASSERT_TRUE(sign);
    SignedPackageSpec spec;
    spec.providerName = "Quenlark_OES";
    // SignedPackage calls this with the Signature.xml bytes. The library itself then produces the
    // value from their SM3 digest.
    spec.value = [sign](const std::string& signatureXml) {
        const XK::test::Bytes digest = sealtest::DigestOf(EVP_sm3(), signatureXml);
        const std::string id = "s1", property = "/Doc_0/Signs/Sign_0/Signature.xml",
                          method = "1.2.156.10197.1.501", time = "20250101120000Z";
        // The library takes each text as a byte pointer and a length; these two supply them. The
        // strings live until the lambda returns, so the pointers stay valid for the call.
        auto u = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
        auto n = [](const std::string& s) { return static_cast<int>(s.size()); };
        std::vector<uint8_t> value;
        // CallOesOutput supplies the buffer and its length to the inner function and leaves the
        // output in value.
        EXPECT_EQ(CallOesOutput(
                      [&](unsigned char* b, int* l) {
                          return sign(u(id), n(id), u(property), n(property), digest.data(),
                                      static_cast<int>(digest.size()), u(method), n(method), u(time), n(time), b, l);
                      },
                      value),
                  0);
        return value;
    };
    PackageDocument* document = rig.Open(SignedPackage(spec));
    XK::CSign* signature = document->Signs()->GetSign(0);
    QString id, message;
    // Row 4 holds no root of these keys: the issuer check fails.
    EXPECT_NE(rig.Verify()->VerifyOfdSignature(signature, id, message, false, nullptr), 0);
    TrustTestRoot();
    EXPECT_EQ(rig.Verify()->VerifyOfdSignature(signature, id, message, false, nullptr), 0);
    // The provider name is compared as it is, not as translated.
    QuenlarkTranslator translator;
    // Were the name compared in translated form, it would no longer match, and the signature would
    // take another route.
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(rig.Verify()->VerifyOfdSignature(signature, id, message, false, nullptr), 0);
    // Taken out before the message below is checked, so that no later text passes through it.
    QCoreApplication::removeTranslator(&translator);
    // Any other provider name: the SM2 route of kind 5 with its own message.
    signature->SetProviderName(L"TestOES");
    // The root is no longer trusted, yet the result stays 0: on this route an issuer that is not
    // known does not fail the signature, as it did at the start of the test.
    XK::ResetIssuerSetsForTesting();
    EXPECT_EQ(rig.Verify()->VerifyOfdSignature(signature, id, message, false, nullptr), 0);
    EXPECT_TRUE(message.startsWith("签章有效。"));
}

TEST_F(SealVerifyFixtureRouting, CertificateSignaturesGoToTheInstalledCheck) {
    SignedPackageSpec spec;
    spec.providerName = "Quenlark_digitalsign";
    const std::string package = SignedPackage(spec);
    VerifyRig rig(false);
    XK::CSign* sign = rig.Open(package)->Signs()->GetSign(0);
    QString id, message;
    // The module's own check, the certificate tool's: a seal signature
    // value is no PKCS#7 value over Signature.xml (status 2).
    EXPECT_EQ(rig.Verify()->VerifyOfdSignature(sign, id, message, false, nullptr), 2);
    // None installed: by the signature method (SM2, built in).
    rig.Verify()->SetCertSignatureCheck({});
    EXPECT_EQ(rig.Verify()->VerifyOfdSignature(sign, id, message, false, nullptr), 0);
    int calls = 0;
    bool answer = false;
    // The check receives the signature, a code to fill in and the caller's show flag, which is
    // true in both calls below.
    rig.Verify()->SetCertSignatureCheck([&](XK::CSign* checked, int& code, bool show) {
        EXPECT_EQ(checked, sign);
        EXPECT_TRUE(show);
        ++calls;
        code = 61;
        return answer;
    });
    // The check answers false, so its code 61 becomes the result.
    EXPECT_EQ(rig.Verify()->VerifyOfdSignature(sign, id, message, true, nullptr), 61);
    answer = true;
    // The check still sets 61 but answers true, and that wins: the result is 0.
    EXPECT_EQ(rig.Verify()->VerifyOfdSignature(sign, id, message, true, nullptr), 0);
    EXPECT_EQ(calls, 2);
}

// A valid signature whose signer does not chain to a trusted root is
// status 4: verified, and the summary says that the signer is unknown.
TEST_F(SealVerifyFixtureRouting, StatusFourForASignerNotEstablished) {
    SignedPackageSpec spec;
    // The maker and signer come from the test root, so their trust depends on what each round
    // below sets up.
    spec.value = sealtest::SealOver(Pki().maker, Pki().signer);
    const std::string package = SignedPackage(spec);
    // Trusted by a built-in root, then by the user's trusted certificates
    // listing the signer.
    for (int way : {0, 1, 2}) {
        const bool trusted = way != 0;
        SCOPED_TRACE(way);
        if (way == 1) TrustTestRoot();
        // Removes the root left from round 1, so that the store alone can account for the trust in
        // round 2.
        if (way == 2) XK::ResetIssuerSetsForTesting();
        VerifyRig rig(false);
        QTemporaryDir storeDir;
        // Each round has a new store in a temporary folder, so a list kept on the machine plays no
        // part.
        rig.module->SetCertificateHolder(std::make_unique<TrustedCertStore>(storeDir.filePath("store.dat")));
        if (way == 2) rig.module->GetCertificateHolder()->Add(Pki().signer.der.data(), Pki().signer.der.size());
        PackageDocument* document = rig.Open(package);
        XK::CSign* sign = document->Signs()->GetSign(0);
        const int want = trusted ? kSealVerified : kSealSignerUnknown;
        SealVerifyInfo info;
        QString id, message;
        // The result is 0 in all three rounds. Trust shows in the record, the message and the
        // status, not in the code.
        EXPECT_EQ(rig.Verify()->VerifyOfdSignature(sign, id, message, false, &info), 0);
        EXPECT_EQ(info.signerTrusted, trusted);
        EXPECT_EQ(message.contains("签章者证书未能验证到受信任的根证书。"), !trusted);
        // A marker outside the expected values, to show that the call writes the status.
        int status = -5;
        EXPECT_TRUE(rig.Verify()->VerifyOneSignature(sign, status, false));
        EXPECT_EQ(status, want);
        ModalScript script;
        EXPECT_EQ(rig.Verify()->VerifyAllOfdSignatures(), 0);
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, trusted ? "全部验证成功，文档在签章后未修改。" : "警告：签名数据有效，但签名者及印章制作者的身份未知");
        // Only a trusted result has the success picture.
        EXPECT_EQ(script.boxes[0].icon, trusted ? QMessageBox::Information : QMessageBox::Warning);
        bool found = false;
        EXPECT_EQ(rig.Verify()->GetStatus(sign, &found), want);
        EXPECT_TRUE(found);
        // Stamps go grey for a failed signature, not for a signer that is merely not established.
        // The first half guards against a signature without a stamp.
        EXPECT_FALSE(sign->GetStampAnnot(0) && sign->GetStampAnnot(0)->IsGrey());
    }
}

// A store.dat that others may write lists nobody: the signer it holds is
// not trusted, and the result says the list was not read and why.
TEST_F(SealVerifyFixtureRouting, AStoreOthersMayWriteIsNotRead) {
    SignedPackageSpec spec;
    spec.value = sealtest::SealOver(Pki().maker, Pki().signer);
    VerifyRig rig(false);
    QTemporaryDir storeDir;
    const QString path = storeDir.filePath("store.dat");
    {
        // The scope ends the writer before the mode is changed, so it cannot write the file again
        // afterwards.
        TrustedCertStore writer(path);
        ASSERT_TRUE(writer.Add(Pki().signer.der.data(), Pki().signer.der.size()));
    }
    // Adds write permission for the group and for others; the content of the store stays correct,
    // so its mode alone is the cause.
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0666), 0);
    rig.module->SetCertificateHolder(std::make_unique<TrustedCertStore>(path));
    PackageDocument* document = rig.Open(SignedPackage(spec));
    XK::CSign* sign = document->Signs()->GetSign(0);
    SealVerifyInfo info;
    QString id, message;
    // A store that is not read takes away the trust but does not fail the signature.
    EXPECT_EQ(rig.Verify()->VerifyOfdSignature(sign, id, message, false, &info), 0);
    EXPECT_FALSE(info.signerTrusted);
    EXPECT_TRUE(message.contains("受信任证书列表 store.dat 未读取（同组或其他用户可以写入）")) << message.toStdString();
}

// A seal made with one's own key (maker and signer the same self-made
// certificate, the seal naming it) verifies, but only as a warning; so
// does a seal of trusted keys whose list of signers is of a type the
// reader cannot compare, and its message says so.
TEST_F(SealVerifyFixtureRouting, SelfMadeSealsAndUncomparableListsAreWarnings) {
    const XK::test::SealKey anyone = XK::test::MakeSm2Key("Anyone at all", nullptr, 91);
    ASSERT_TRUE(anyone);
    struct Row {
        const char* name;
        std::function<XK::test::Bytes(const std::string&)> value;
        bool trustRoot;
        bool uncomparable;
    };
    const Row rows[] = {
        {"a self-made seal", [&anyone](const std::string& xml) {
             // One key in both roles, maker and signer, so the seal names its own signer and the
             // signature holds without any root.
             XK::test::SealSpec spec;
             return XK::test::BuildSignedValue(spec, anyone, anyone, sealtest::DigestOf(EVP_sm3(), xml));
         }, false, false},
        {"trusted keys, list type 3", [](const std::string& xml) {
             XK::test::SealSpec spec;
             // The list does contain the signer's certificate, so it is the type of the list, not
             // its content, that prevents the comparison.
             spec.certListType = 3;
             spec.certList = {Pki().signer.der};
             return XK::test::BuildSignedValue(spec, Pki().maker, Pki().signer, sealtest::DigestOf(EVP_sm3(), xml));
         }, true, true},
        {"trusted keys, the signer listed", sealtest::SealOver(Pki().maker, Pki().signer), true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.trustRoot) TrustTestRoot();
        SignedPackageSpec spec;
        spec.value = row.value;
        VerifyRig rig(false);
        PackageDocument* document = rig.Open(SignedPackage(spec));
        XK::CSign* sign = document->Signs()->GetSign(0);
        // Both are needed: a known root for the keys and a list of signers that could be compared.
        const bool trusted = row.trustRoot && !row.uncomparable;
        SealVerifyInfo info;
        QString id, message;
        EXPECT_EQ(rig.Verify()->VerifyOfdSignature(sign, id, message, false, &info), 0);
        EXPECT_EQ(info.signerTrusted, trusted);
        EXPECT_EQ(message.contains("印章的签章者证书列表无法核对"), row.uncomparable) << message.toStdString();
        ModalScript script;
        int status = -5;
        // With the show flag set the caller's status is not written, so the result is read through
        // GetStatus in the next line.
        EXPECT_TRUE(rig.Verify()->VerifyOneSignature(sign, status, true));
        EXPECT_EQ(rig.Verify()->GetStatus(sign), trusted ? kSealVerified : kSealSignerUnknown);
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].icon, trusted ? QMessageBox::Information : QMessageBox::Warning);
        if (!trusted) EXPECT_EQ(script.boxes[0].text, SignerUnknownText());
        // The rows share one test and TearDown runs only at its end, so the root has to be taken
        // out here before the next row.
        XK::ResetIssuerSetsForTesting();
    }
}

}  // namespace fixtures
