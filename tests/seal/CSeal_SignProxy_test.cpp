// The signing callback of seal signatures over the test seal provider: what
// each OES call is given and in which order (the provider's own log), what
// the user is told, what the log keeps, and a whole signing through the
// signature maker that the verifier then accepts.
#include "seal/CSeal_SignProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "app/IQD_SealTransition.h"
#include "app/helpers/AppLog.h"
#include "docview/CQD_OFDProviderInstance.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CReadSignMaker.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/TextEncoding.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_Sign.h"
#include "seal/CSeal_Verify.h"
#include "support/SealProviderFixture.h"
#include "ofd/package/SignTestFixture.h"
#include "tests/app/AppFakes.h"
#include "tests/seal/SealDocuments.h"
#include "tests/seal/SealTestSupport.h"
#include "tests/seal/SignedPackageFixture.h"

namespace {

using sealtest::EnvScope;
using sealtest::ModalScript;
using sealtest::PackageDocument;
using XK::test::CSealProviderFolder;

// Drives the signing proxy of seal signatures against a test provider library and checks the
// provider's log, the message boxes, the reader's log and the returned values. ProxyRig sets the
// environment and the log, then registers the OFD provider and the seal module with a fake
// application; its Proxy method chooses a seal through the signer and copies the signer's settings
// into a new proxy. Most tests then call GetSignValue on a signature of a PackageDocument, and one
// runs the full order of maker, proxy and verifier. Provider behaviour is steered through
// KR_TEST_OES, which can be changed while a rig exists. The last test leaves the proxy out and
// checks how the seal service picks a seal by its id.
const QString kProvider = QStringLiteral("TestSealCo");
const QString kCancelled = QStringLiteral("用户进行了取消或其它操作");
// Used as extra text for signing; the part after "=" is what the test searches for in the reader's
// log and must not find.
const char kSecret[] = "password=hunter2";

// The application with the OFD provider and the seal module over one test
// provider (options in KR_TEST_OES; its calls and OES_Sign's inputs logged),
// with the reader's log on for the seal categories.
struct ProxyRig {
    // The initialisers depend on the order in which the members are declared: scratch gives the
    // paths, the paths go into KR_TEST_OES, and Home adds the library to scratch. With the
    // environment in place the body can create the seal module. A case's options follow the two
    // log options after a comma, for example "Sign=16,nomsg".
    explicit ProxyRig(const std::string& options = {}, const char* library = XK::test::kSealProvider)
        : calls(scratch.Path("calls.log")),
          signCalls(scratch.Path("sign.log")),
          env("KR_TEST_OES", "log=" + calls + ",signlog=" + signCalls + (options.empty() ? "" : "," + options)),
          home("OES_HOME", Home(library)),
          v2("OESV2_HOME", std::nullopt) {
        EXPECT_TRUE(logDir.isValid());
        QFile config(logDir.filePath("config.ini"));
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[log]\nWriteLog=1\nOFD_General=1\nOFD_Seal=1\n");
        // The file has to be closed before SetupLog reads it, or the settings could still sit in
        // the write buffer.
        config.close();
        SetupLog(logDir.filePath("config.ini"), logDir.filePath("reader.log"));
        ofd = new CQD_OFDProviderInstance(&app);
        app.RegisterInstance(ofd);
        module = new CQD_Seal_Instance(&app);
        app.RegisterInstance(module);
        app.mainWindow = &window;
        app.mainFrame = &mainFrame;
    }
    // The body runs before the members are destroyed, so the log is shut down while its folder and
    // the application still exist.
    ~ProxyRig() { ShutdownLog(); }
    // Runs while the rig is still being constructed, so it may use scratch but none of the members
    // declared after home.
    std::string Home(const char* library) {
        EXPECT_TRUE(scratch.Add("p", library));
        return scratch.Path("p");
    }
    // A proxy for the test provider with its own texts and the seal s1.
    std::unique_ptr<CSeal_SignProxy> Proxy(const QString& provider = kProvider) {
        CSeal_Sign* sign = module->GetSealSign();
        sign->SetProvider(kProvider, QString());
        EXPECT_TRUE(sign->SelectSeal(QStringLiteral("测试章一")));
        auto proxy = std::make_unique<CSeal_SignProxy>(&app, provider);
        proxy->SetSeal(sign->GetCurrentSeal());
        proxy->SetDigestMethod(sign->GetDigestMethod());
        proxy->SetSignMethod(sign->GetSignMethod());
        proxy->SetSignDateTime(sign->GetSignDateTime());
        // Choosing the seal may itself call the provider; clearing last means the logs show what
        // the proxy caused.
        ClearCalls();
        return proxy;
    }
    std::vector<std::string> Calls() const { return sealtest::ReadLines(calls); }
    std::vector<std::string> SignCalls() const { return sealtest::ReadLines(signCalls); }
    // Opening with trunc empties a file and the temporary stream closes it at once. The method can
    // be const because it changes the files and not the members.
    void ClearCalls() const {
        std::ofstream(calls, std::ios::trunc);
        std::ofstream(signCalls, std::ios::trunc);
    }
    // A log that can't be opened reads as an empty string.
    std::string Log() const {
        QFile file(logDir.filePath("reader.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    CSealProviderFolder scratch;
    std::string calls, signCalls;
    EnvScope env, home, v2;
    QTemporaryDir logDir;
    apptest::FakeApp app;
    apptest::FakeMainFrame mainFrame;
    QWidget window;
    CQD_OFDProviderInstance* ofd = nullptr;
    CQD_Seal_Instance* module = nullptr;
};

// The seal service's extra text for a scope.
class ExtraText {
public:
    ExtraText(IQD_App* app, const QString& text) : m_seal(app->GetSealTransition()) { m_seal->SetExtraText(text); }
    // Sets the text to empty and not back to an earlier one, so two of these should not be nested
    // on one application.
    ~ExtraText() { m_seal->SetExtraText(QString()); }

private:
    IQD_SealTransition* m_seal;
};

// The signed test package; its Signatures.xml names Signature.xml by a
// path without a leading "/" unless absolute.
std::string Package(bool absolute = false) {
    std::string package = sealtest::SignedPackage({});
    if (!absolute) return package;
    return sealtest::Edited(package, "Doc_0/Signs/Signatures.xml", [](std::string& list) {
        const std::string from = "BaseLoc=\"Sign_0/", to = "BaseLoc=\"/Doc_0/Signs/Sign_0/";
        // Changes the first match. The text has to be there: with no match, replace would throw
        // for a position out of range.
        list.replace(list.find(from), from.size(), to);
    });
}

TEST(SealSignProxy, ProviderCallsPerCase) {
    struct Case {
        const char* name;
        std::string options;
        QString extra;
        bool absolutePath;
        bool noSignBm;
        // The expected return value of GetSignValue; the underscore is there because signed is a
        // keyword.
        bool signed_;
        int result;
        std::vector<std::string> signCalls;
        QStringList boxes;
    };
    // The proxy hands over the path as written in the list: the relative one gains a "/" but is
    // not resolved against Doc_0/Signs.
    const std::string relative = "/Sign_0/Signature.xml", absolute = "/Doc_0/Signs/Sign_0/Signature.xml";
    // Signing takes two calls to the same function, first for the length and then with a buffer.
    // Sign=16 fails the first, so no buffer call follows; Sign2=22 lets the first pass and fails
    // the second. The provider's code comes back unchanged as the result. With nomsg the provider
    // has no text and the user sees the cancel message instead. Digest=9 stops before both calls
    // and shows no box.
    const Case cases[] = {
        {"the length call, then the buffer call; a path without \"/\" gets one", "", "", false, false, true, 0,
         {"OES_Sign " + relative + " 32 length", "OES_Sign " + relative + " 32 buffer"}, {}},
        {"a path with \"/\" goes unchanged", "", "", true, false, true, 0,
         {"OES_Sign " + absolute + " 32 length", "OES_Sign " + absolute + " 32 buffer"}, {}},
        {"with extra text OES_Sign is never called", "", kSecret, false, false, true, 0,
         {"OES_Sign_BM " + relative + " 32 length", "OES_Sign_BM " + relative + " 32 buffer"}, {}},
        {"a provider without OES_Sign_BM signs with OES_Sign", "", kSecret, false, true, true, 0,
         {"OES_Sign " + relative + " 32 length", "OES_Sign " + relative + " 32 buffer"}, {}},
        {"a cancel without provider text", "Sign=16,nomsg", "", false, false, false, 16,
         {"OES_Sign " + relative + " 32 length"}, {kCancelled}},
        {"a refusal shows the provider's text", "Sign=21", "", false, false, false, 21,
         {"OES_Sign " + relative + " 32 length"}, {QStringLiteral("测试错误21")}},
        {"a refusal of the buffer call shows it too", "Sign2=22", "", false, false, false, 22,
         {"OES_Sign " + relative + " 32 length", "OES_Sign " + relative + " 32 buffer"},
         {QStringLiteral("测试错误22")}},
        {"the extra route refuses alike", "Sign=16,nomsg", kSecret, false, false, false, 16,
         {"OES_Sign_BM " + relative + " 32 length"}, {kCancelled}},
        {"a failed digest ends before any signing, silently", "Digest=9", "", false, false, false, 9, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new rig, so logs and settings don't carry over; noSignBm loads a
        // library without OES_Sign_BM.
        ProxyRig rig(c.options, c.noSignBm ? XK::test::kSealProviderNoSignBm : XK::test::kSealProvider);
        PackageDocument document(&rig.app, Package(c.absolutePath));
        ASSERT_NE(document.Signs(), nullptr);
        XK::CSign* sign = document.Signs()->GetSign(0);
        std::unique_ptr<CSeal_SignProxy> proxy = rig.Proxy();
        ExtraText extra(&rig.app, c.extra);
        // Has to exist before GetSignValue, since it collects the message boxes which that call
        // opens.
        ModalScript script;
        std::vector<uint8_t> value;
        // A value no case expects, so a result that was not written would show.
        int result = -99;
        EXPECT_EQ(proxy->GetSignValue(sign, value, result), c.signed_);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(proxy->GetLastResult(), c.result);
        // A refusal must leave no bytes behind, including when the length call had already
        // succeeded.
        EXPECT_EQ(value.empty(), !c.signed_);
        EXPECT_EQ(rig.SignCalls(), c.signCalls);
        QStringList boxes;
        for (const auto& box : script.boxes) {
            boxes << box.text;
            EXPECT_TRUE(box.hasParent);
        }
        EXPECT_EQ(boxes, c.boxes);
        const std::string log = rig.Log();
        EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
        // The marker is expected when the extra text went through OES_Sign_BM: the log records
        // that there was such text, while the check before makes sure that its content stays out.
        if (!c.extra.isEmpty() && !c.noSignBm) {
            EXPECT_NE(log.find("MBInfo----"), std::string::npos) << log;
        }
    }
}

TEST(SealSignProxy, TheExtraTextReachesTheProviderByteForByte) {
    ProxyRig rig;
    const std::string extraFile = rig.scratch.Path("extra.txt");
    // Replaces the rig's whole option string for this test, the call logs included. The provider
    // has to see the change although the rig already exists.
    EnvScope env("KR_TEST_OES", "extra=" + extraFile);
    PackageDocument document(&rig.app, Package());
    std::unique_ptr<CSeal_SignProxy> proxy = rig.Proxy();
    ExtraText extra(&rig.app, QStringLiteral("账号=张三"));
    std::vector<uint8_t> value;
    int result = -99;
    EXPECT_TRUE(proxy->GetSignValue(document.Signs()->GetSign(0), value, result));
    // The expected bytes are the text in GBK: two bytes for each of the four Chinese characters
    // and one for "=", 9 in all. UTF-8 would give three per Chinese character.
    EXPECT_EQ(sealtest::ReadLines(extraFile), std::vector<std::string>{"\xd5\xcb\xba\xc5=\xd5\xc5\xc8\xfd"});
}

TEST(SealSignProxy, AProviderThatIsNotLoadedIsRefused) {
    ProxyRig rig;
    PackageDocument document(&rig.app, Package());
    // An unknown name, the right name in lower case and an empty name: the comparison minds the
    // case, and an empty name does not stand for a default.
    for (const QString& name : {QStringLiteral("SomeoneElse"), QStringLiteral("testsealco"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<CSeal_SignProxy> proxy = rig.Proxy(name);
        EXPECT_FALSE(proxy->IsProviderLoaded());
        const std::string part = "part bytes";
        XK::CStreamRef stream = XK::CreateMemoryStreamCopy(part.data(), part.size());
        EXPECT_TRUE(proxy->ComputeDigest(nullptr, stream.Get()).empty());
        std::vector<uint8_t> value;
        int result = -99;
        EXPECT_FALSE(proxy->GetSignValue(document.Signs()->GetSign(0), value, result));
        // The first loaded provider was never asked in its place.
        EXPECT_TRUE(rig.Calls().empty());
    }
    // The same rig with the proper name succeeds, so the refusals above come from the name and not
    // from a provider that failed to load.
    EXPECT_TRUE(rig.Proxy()->IsProviderLoaded());
}

TEST(SealSignProxy, DigestsAndTheirCheck) {
    ProxyRig rig;
    std::unique_ptr<CSeal_SignProxy> proxy = rig.Proxy();
    const std::string part = "<ofd:Page/>";
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(part.data(), part.size());
    const std::wstring digest = proxy->ComputeDigest(nullptr, stream.Get());
    // ComputeDigest gives the SM3 digest as Base64 text, while DigestStream gives the raw bytes
    // and 0 for success.
    EXPECT_EQ(XK::WideToUtf8(digest), sealtest::Base64Of(sealtest::DigestOf(EVP_sm3(), part)));
    std::vector<uint8_t> raw;
    // The same stream is digested again with the same outcome, so the position left by an earlier
    // read must not matter.
    EXPECT_EQ(proxy->DigestStream(stream.Get(), "1.2.156.10197.1.401", raw), 0);
    EXPECT_EQ(raw, sealtest::DigestOf(EVP_sm3(), part));

    PackageDocument document(&rig.app, Package());
    XK::CSign* sign = document.Signs()->GetSign(0);
    EXPECT_TRUE(proxy->CheckDigest(sign, stream.Get(), digest));
    // Dropping the first Base64 character is enough for the check to fail.
    EXPECT_FALSE(proxy->CheckDigest(sign, stream.Get(), digest.substr(1)));
    // This callback declines to sign; the value comes from the separate GetSignValue call.
    EXPECT_FALSE(proxy->SignSignatureFile(sign, stream.Get(), raw));

    // From here the provider's digest call fails. The check then has to return false even for the
    // value that was right before, and not treat the missing digest as a match.
    EnvScope failing("KR_TEST_OES", "Digest=9");
    EXPECT_TRUE(proxy->ComputeDigest(nullptr, stream.Get()).empty());
    EXPECT_FALSE(proxy->CheckDigest(sign, stream.Get(), digest));
}

TEST(SealSignProxy, ASignatureWithoutItsFileIsNotSigned) {
    ProxyRig rig;
    PackageDocument document(&rig.app, Package());
    // A signature just added has no Signature.xml yet, so there is nothing to digest or sign.
    XK::CSign* unread = document.Signs()->AddSign(-1);
    ASSERT_NE(unread, nullptr);
    std::unique_ptr<CSeal_SignProxy> proxy = rig.Proxy();
    ModalScript script;
    std::vector<uint8_t> value;
    // Starts at 0, the success value, so the -1 must have been written by the call.
    int result = 0;
    EXPECT_FALSE(proxy->GetSignValue(unread, value, result));
    EXPECT_EQ(result, -1);
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, QStringLiteral("无法签章,因为签章文件获取失败。"));
    EXPECT_TRUE(rig.SignCalls().empty());
}

// The seal path's order: the maker writes the parts with the proxy's check
// values, the proxy signs the finished Signature.xml, the value goes in
// before Close; the package then verifies through the provider.
TEST(SealSignProxy, ASealSignedThroughTheMakerVerifies) {
    ProxyRig rig;
    PackageDocument document(&rig.app, XK::test::MakePackage(XK::test::SignedDocumentParts(1, "")));
    XK::CDocument* sdk = document.GetSdkDocument();
    ASSERT_NE(sdk, nullptr);
    std::unique_ptr<CSeal_SignProxy> proxy = rig.Proxy();
    CSeal_Sign* signer = rig.module->GetSealSign();
    // The package may come without a signature list, so one is created when none is found.
    XK::CSigns* list = sdk->GetSignatures() ? sdk->GetSignatures() : sdk->CreateSignatures();
    ASSERT_NE(list, nullptr);
    XK::CSign* sign = list->AddSign(-1);
    ASSERT_NE(sign, nullptr);
    // Fills in the provider's details, and has to succeed before the remaining properties are set
    // and the parts are written.
    ASSERT_EQ(signer->GetProviderInfo(sign), 0);
    sign->SetType(L"Seal", false);
    sign->SetSignatureMethod(XK::Utf8ToWide(signer->GetSignMethod().toStdString()));
    sign->SetSignatureDateTime(XK::Utf8ToWide(signer->GetSignDateTime().toStdString()));
    sign->SetCheckMethod(XK::Utf8ToWide(signer->GetDigestMethod().toStdString()));
    // A reference into the seal the signer holds; choosing another seal before the copy is made
    // could leave it dangling.
    const std::vector<uint8_t>& seal = signer->GetCurrentSeal()->sealData;
    ASSERT_TRUE(sign->SetSealFile(XK::CreateMemoryStreamCopy(seal.data(), seal.size())));
    ASSERT_NE(sign->AddStampAnnot(1, -1), nullptr);
    sign->GetStampAnnot(0)->SetBoundary(XK::OfdBox{10, 10, 40, 40});

    // Declared before the maker, so the stream outlives the maker that writes to it.
    XK::CStreamRef output = XK::CreateNamedMemoryStreamShared(L"sealed.ofd");
    std::unique_ptr<XK::CReadSignMaker> maker(XK::CreateReadSignMaker(document.parser.get()));
    ASSERT_NE(maker, nullptr);
    // The maker gets plain pointers to the signature and the proxy; both have to stay alive until
    // Close.
    maker->Start(output.Get(), sign, proxy.get());
    maker->Continue();
    std::vector<uint8_t> value;
    int result = -99;
    // Has to follow Continue, because the provider signs a digest of the finished Signature.xml,
    // which doesn't exist earlier.
    ASSERT_TRUE(proxy->GetSignValue(sign, value, result));
    EXPECT_TRUE(sign->SetSignedValue(value.data(), value.size()));
    EXPECT_EQ(maker->Close(), 0);

    // Opens the written bytes as a new document, so the verifier judges what was stored and not
    // the objects still in memory.
    PackageDocument sealed(&rig.app, XK::test::StreamBytes(output.Get()));
    ASSERT_NE(sealed.Signs(), nullptr);
    ASSERT_EQ(sealed.Signs()->GetSignCount(), 1);
    QString id, message;
    EXPECT_EQ(rig.module->GetSealVerify()->VerifyOfdSignature(sealed.Signs()->GetSign(0), id, message, false,
                                                               nullptr),
              0)
        << message.toStdString();
}

}  // namespace

namespace {

// The seal service's choice of a seal by id, over two providers (OES_HOME
// lists them last first: SecondCo, then FirstCo): the first provider with
// the id gives the seal; an unknown id keeps what was chosen.
TEST(SealServiceSelectById, AKnownIdSelectsItsSealAnUnknownOneKeepsThePrevious) {
    CSealProviderFolder scratch;
    // The options passed here give each library copy its own company name and number of seals, so
    // KR_TEST_OES is left without a value below.
    ASSERT_TRUE(scratch.Add("a", XK::test::kSealProvider, "company=FirstCo,seals=4"));
    ASSERT_TRUE(scratch.Add("b", XK::test::kSealProvider, "company=SecondCo,seals=2"));
    EnvScope home("OES_HOME", scratch.Path("a") + ";" + scratch.Path("b"));
    EnvScope v2("OESV2_HOME", std::nullopt);
    EnvScope options("KR_TEST_OES", std::nullopt);
    apptest::FakeApp app;
    auto* module = new CQD_Seal_Instance(&app);
    app.RegisterInstance(module);
    IQD_SealTransition* seal = app.GetSealTransition();
    ASSERT_NE(seal, nullptr);
    ASSERT_EQ(module->GetOESLibraryMgr()->GetProviderCount(), 2);
    ASSERT_EQ(module->GetOESLibraryMgr()->GetProviderName(0), QStringLiteral("SecondCo"));
    CSeal_Sign* sign = module->GetSealSign();

    // Only FirstCo has s4.
    EXPECT_TRUE(seal->SelectSealById(QStringLiteral("s4")));
    EXPECT_EQ(seal->GetSealId(), QStringLiteral("s4"));
    ASSERT_NE(sign->GetCurrentSeal(), nullptr);
    EXPECT_EQ(sign->GetCurrentSeal()->name, QStringLiteral("测试章四"));
    EXPECT_EQ(sign->GetProvider(), QStringLiteral("FirstCo"));
    EXPECT_FALSE(sign->GetCurrentSeal()->sealData.empty());

    // Both have s1: the first provider's.
    EXPECT_TRUE(seal->SelectSealById(QStringLiteral("s1")));
    EXPECT_EQ(sign->GetProvider(), QStringLiteral("SecondCo"));
    // Keeping the shared pointer allows the later check that the very same seal object is still
    // chosen, not just one of equal name.
    const std::shared_ptr<SealInfo> chosen = sign->GetCurrentSeal();
    EXPECT_EQ(chosen->name, QStringLiteral("测试章一"));

    EXPECT_FALSE(seal->SelectSealById(QStringLiteral("s9")));
    // The id asked for is kept even when the choice fails, so GetSealId alone doesn't tell which
    // seal is in use; the return value of SelectSealById does.
    EXPECT_EQ(seal->GetSealId(), QStringLiteral("s9"));
    EXPECT_EQ(sign->GetCurrentSeal(), chosen);
    EXPECT_EQ(sign->GetProvider(), QStringLiteral("SecondCo"));
}

}  // namespace
