/*
 * Checks how a seal proxy turns a signature into a picture stream. Small reader functions first
 * stand in for the package, handing the proxy DER bytes for a seal file and a signed value, so
 * success and failure can be forced without a document. Proxies made by the factory are then
 * called through the library's interface, with and without a seal module registered in a fake
 * application. The last test lets the library parse sealed corpus documents and compares the
 * proxy's picture with one computed straight from the same package entries.
 */
#include "app/CQD_SealProxy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/seal/SealImageData.h"
#include "support/OfdFixture.h"
#include "tests/app/AppFakes.h"
#include "tests/ofd/seal/DerBuilder.h"

namespace {

using XK::test::Bytes;

// The PNG signature alone is enough here, because the tests compare bytes and do not decode an
// image.
const Bytes kPicture = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The seal file stays empty, so the picture can come only from the seal nested in the signed
// value.
bool SealInSignedValue(XK::CSign*, std::vector<uint8_t>& sealFile, std::vector<uint8_t>& signedValue) {
    sealFile.clear();
    signedValue = XK::test::SignatureValue(XK::test::SealWithPicture(kPicture));
    return true;
}

bool UnreadableSignature(XK::CSign*, std::vector<uint8_t>&, std::vector<uint8_t>&) { return false; }

// Reports success but delivers cut-off DER: 0x30 0x10 announces 16 content bytes and none follow,
// and 0x82 announces two length bytes with one present. The failure must therefore come from
// parsing, not from the reader.
bool BrokenSeal(XK::CSign*, std::vector<uint8_t>& sealFile, std::vector<uint8_t>& signedValue) {
    sealFile = {0x30, 0x10};
    signedValue = {0x30, 0x82, 0x01};
    return true;
}

TEST(CQD_SealProxy, GivesThePictureOfTheSignaturesSeal) {
    XK::CSign sign;
    CQD_SealProxy proxy(&SealInSignedValue);
    XK::CStreamRef image;
    ASSERT_TRUE(proxy.GetSealImage(image, &sign));
    ASSERT_TRUE(image);
    EXPECT_EQ(XK::test::StreamBytes(image.Get()), std::string(kPicture.begin(), kPicture.end()));
}

TEST(CQD_SealProxy, NoPictureByTable) {
    struct Case {
        const char* name;
        CQD_SealProxy::SignatureReader reader;
        bool withSign;
    };
    // The row without a signature uses the working reader, so the null pointer is the one possible
    // cause of its failure.
    const Case cases[] = {{"no signature", &SealInSignedValue, false},
                          {"signature cannot be read", &UnreadableSignature, true},
                          {"seal data malformed", &BrokenSeal, true},
                          {"records without seal data", nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XK::CSign sign;
        CQD_SealProxy proxy(c.reader);
        // A stream left from an earlier call must not survive a failure.
        XK::CStreamRef image = XK::CreateMemoryStreamCopy("old", 3);
        EXPECT_FALSE(proxy.GetSealImage(image, c.withSign ? &sign : nullptr));
        EXPECT_FALSE(image);
    }
}

TEST(CQD_SealProxy, CreateAndDestroy) {
    CQD_SealProxy* proxy = CreateSealProxy();
    ASSERT_NE(proxy, nullptr);
    XK::IESealProxy* asLibrarySees = proxy;
    XK::CSign sign;
    XK::CStreamRef image;
    // A default-built signature gives the factory's proxy nothing to read, so the call made
    // through the base interface must return false.
    EXPECT_FALSE(asLibrarySees->GetSealImage(image, &sign));
    DestroySealProxy(proxy);
    // Destroying null must be accepted, so callers need no check of their own.
    DestroySealProxy(nullptr);
}

// A seal module: the pictures it is asked for come from it.
class FakeSealModule final : public IQD_Instance, public XK::IESealProxy {
public:
    QString GetName() override { return QStringLiteral("OFD_Seal"); }
    void Release() override {}
    bool GetSealImage(XK::CStreamRef& image, XK::CSign*) override {
        ++asked;
        image = XK::CreateMemoryStreamCopy("module", 6);
        return true;
    }
    // Counts the requests that arrive, which separates a forwarded call from one the proxy answers
    // itself.
    int asked = 0;
};

TEST(CQD_SealProxy, AnApplicationsProxyForwardsToTheSealModule) {
    FakeSealModule module;  // outlives the application, which releases it
    apptest::FakeApp app;
    XK::CSign sign;
    XK::CStreamRef image;
    // Without the module: the built-in pictures.
    SealProxyPtr plain(CreateSealProxy(&app));
    EXPECT_FALSE(plain->GetSealImage(image, &sign));

    // The proxy under test is created after this registration; the earlier one was made while the
    // application had no seal module.
    ASSERT_TRUE(app.RegisterInstance(&module));
    SealProxyPtr forwarding(CreateSealProxy(&app));
    ASSERT_TRUE(forwarding->GetSealImage(image, &sign));
    EXPECT_EQ(XK::test::StreamBytes(image.Get()), "module");
    EXPECT_EQ(module.asked, 1);
    // No signature, no question.
    EXPECT_FALSE(forwarding->GetSealImage(image, nullptr));
    // The count stays at 1, which proves that the null signature was turned away before the module
    // was asked.
    EXPECT_EQ(module.asked, 1);
}

// The signatures of sealed corpus documents, read by the library: the proxy
// gives the picture that the signature's own files hold (the seal inside
// the signed value, the seal file only for a value without one).
TEST(CQD_SealProxy, SealedCorpusDocuments) {
    struct Case {
        const char* package;
        int sign;
        const char* sealFile;  // empty: none
        const char* signedValue;
    };
    const Case cases[] = {
        {"ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd", 0, "", "Doc_0/Signs/Sign_0/SignedValue.dat"},
        {"ofd/ofdrw/ofdrw-converter/src/test/resources/zsbk.ofd", 0, "Doc_0/Signs/Sign_0/Seal.esl",
         "Doc_0/Signs/Sign_0/SignedValue.dat"},
        {"ofd/ofdrw/ofdrw-converter/src/test/resources/zsbk.ofd", 1, "Doc_0/Signs/Sign_1/Seal.esl",
         "Doc_0/Signs/Sign_1/SignedValue.dat"},
    };
    int checked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.package) + " " + std::to_string(c.sign));
        const std::filesystem::path path = std::filesystem::path(KR_CORPUS_DIR) / c.package;
        std::ifstream in(path, std::ios::binary);
        // A missing package is passed over, so a partial corpus still tests what it has. The test
        // counts as skipped only when no row could be checked.
        if (!in) continue;
        std::ostringstream zip;
        zip << in.rdbuf();
        auto bytes = [&](const char* entry) {
            const std::string text = *entry ? XK::test::ReadEntry(zip.str(), entry) : std::string();
            return Bytes(text.begin(), text.end());
        };
        std::vector<uint8_t> want;
        // The expected picture is taken from the raw zip entries, independently of the signature
        // objects that the proxy works from.
        ASSERT_TRUE(XK::GetSealImageBytes(bytes(c.sealFile), bytes(c.signedValue), want));

        // Declared before the parser, which is given a bare pointer to it, so that the proxy
        // outlives the parser.
        SealProxyPtr proxy(CreateSealProxy());
        std::unique_ptr<XK::CParser> parser(XK::CreateParser(path.wstring(), proxy.get()));
        ASSERT_TRUE(parser);
        XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
        ASSERT_TRUE(document && document->GetSignatures());
        XK::CSign* sign = document->GetSignatures()->GetSign(c.sign);
        ASSERT_TRUE(sign);
        XK::CStreamRef image;
        ASSERT_TRUE(proxy->GetSealImage(image, sign));
        EXPECT_EQ(XK::test::StreamBytes(image.Get()), std::string(want.begin(), want.end()));
        // The parser goes while its proxy is still alive. The document and sign pointers were
        // obtained through it and must not be used after this.
        parser.reset();
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
}

}  // namespace
