/*
 * Drives CSeal_Sign against a test provider library in a scratch folder and checks what it lists,
 * selects, fetches and reports. Each ProviderRig hands its options to the library through the
 * environment, and the library logs its calls, so a test can judge the calls made as well as the
 * results. Tests on a rig call SetProvider first, because that call fills the seal list which
 * SelectSeal searches. The parser and the picture decoder are also tested directly, on bytes
 * written in the tests.
 */
#include "seal/CSeal_Sign.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QImage>

#include "ofd/package/CSign.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/SealPicture.h"
#include "support/SealProviderFixture.h"
#include "tests/app/AppFakes.h"
#include "tests/seal/SealTestSupport.h"

namespace {

using sealtest::EnvScope;
using sealtest::ModalScript;
using XK::test::CSealProviderFolder;

// With default options this is also the company the library reports for itself, as
// AttributesAndProviderInfo checks.
const QString kProvider = QStringLiteral("TestSealCo");

// One test provider loaded from a scratch folder, with the provider's
// options in KR_TEST_OES and its calls logged.
struct ProviderRig {
    // The environment is set in the initialiser list, before GetOesLib loads the library in the
    // body. Options follow the log path after a comma: "dupname" gives "log=<path>,dupname".
    explicit ProviderRig(const std::string& options = {}, const char* library = XK::test::kSealProvider)
        : logPath(scratch.Path("calls.log")),
          env("KR_TEST_OES", "log=" + logPath + (options.empty() ? "" : "," + options)),
          manager(&app) {
        EXPECT_TRUE(scratch.Ok());
        EXPECT_TRUE(scratch.Add("p", library));
        manager.GetOesLib(QString::fromStdString(scratch.Path("p")));
        sign = std::make_unique<CSeal_Sign>(&app, &manager);
    }
    std::vector<std::string> Calls() const { return sealtest::ReadLines(logPath); }
    // Empties the log, so that a later Calls() holds just what was called from here on.
    void ClearCalls() const { std::ofstream(logPath, std::ios::trunc); }

    // The order of these members matters: logPath is made from scratch, env from logPath, and
    // manager from app. Destruction runs the other way, so sign goes before the manager and app it
    // points to.
    CSealProviderFolder scratch;
    std::string logPath;
    EnvScope env;
    apptest::FakeApp app;
    CQD_OESLibraryMgr manager;
    std::unique_ptr<CSeal_Sign> sign;
};

// Reads by index, so the provider's order and repeated names are kept.
QStringList SealNames(const CSeal_Sign& sign) {
    QStringList names;
    for (int i = 0; i < sign.GetSealCount(); ++i) names.append(sign.GetSealName(i));
    return names;
}

// Takes an explicit length because the texts contain zero bytes, at which a plain C string would
// end. The count leaves out the literal's own final zero: "id\0\0name\0" is 9 bytes.
std::vector<uint8_t> Bytes(const char* text, size_t length) { return std::vector<uint8_t>(text, text + length); }

// Pieces between zero bytes or line feeds are paired in order, id first. "id\0name\0id" gives
// three pieces, and the third is dropped for want of a name.
TEST(SealList, ParsingTable) {
    struct Case {
        const char* name;
        std::vector<uint8_t> list;
        std::vector<std::pair<QByteArray, QString>> want;
    };
    const Case cases[] = {
        {"two pairs", Bytes("id1\0name1\0id2\0name2\0", 20), {{"id1", "name1"}, {"id2", "name2"}}},
        {"empty pieces vanish", Bytes("id\0\0name\0", 9), {{"id", "name"}}},
        {"a last piece without a partner", Bytes("id\0name\0id", 10), {{"id", "name"}}},
        {"line feeds separate too", Bytes("a\nb\nc\nd", 7), {{"a", "b"}, {"c", "d"}}},
        {"UTF-8 names, GB18030 ids byte for byte", Bytes("\xd3\xa1\xd5\xc2\0\xe6\xb5\x8b\xe8\xaf\x95\0", 12),
         {{QByteArray("\xd3\xa1\xd5\xc2"), QStringLiteral("测试")}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entries = CSeal_Sign::ParseSealList(c.list);
        // Must be fatal: the loop below indexes c.want by the size of entries.
        ASSERT_EQ(entries.size(), c.want.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].id, c.want[i].first);
            EXPECT_EQ(entries[i].name, c.want[i].second);
        }
    }
}

TEST(SealSign, ListsAndUserLists) {
    // A list is fetched with two calls of one function. The option GetUserSealList=7 makes the
    // first call fail with 7, GetUserSealList2=7 the second.
    struct Case {
        const char* name;
        std::string options;
        QString user;
        QStringList userNames;
    };
    // Expected in each case, since the options used here touch the user list alone.
    const QStringList all = {"测试章一", "测试章二", "测试章三", "测试章四", "测试章五"};
    const Case cases[] = {
        {"no user", "", "", {}},
        {"user u2", "", "u2", {"测试章二", "测试章四"}},
        {"a user with an empty list", "", "u9", {}},
        {"a failing second call still gives its list", "GetUserSealList2=7", "u2", {"测试章二", "测试章四"}},
        {"a failing first call gives none", "GetUserSealList=7", "u2", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderRig rig(c.options);
        rig.sign->SetProvider(kProvider, c.user);
        EXPECT_EQ(SealNames(*rig.sign), all);
        QStringList userNames;
        rig.sign->GetUserSealNames(userNames);
        EXPECT_EQ(userNames, c.userNames);
    }
}

TEST(SealSign, TheCurrentProviderIsNotAskedAgain) {
    ProviderRig rig;
    rig.sign->SetProvider(kProvider, "u2");
    // Shows that the log works; otherwise the empty log further down would prove nothing.
    EXPECT_FALSE(rig.Calls().empty());
    rig.ClearCalls();
    // The same provider name ends the call early even though the user differs, so the lists of the
    // first user stay.
    rig.sign->SetProvider(kProvider, "someone else");
    EXPECT_TRUE(rig.Calls().empty());
    EXPECT_EQ(rig.sign->GetSealCount(), 5);
}

// Seals are selected by name alone, so of two equal names just one can be reached. Here it is the
// second entry, with id s2.
TEST(SealSign, TwoEntriesOfOneNameSelectTheLater) {
    ProviderRig rig("dupname");
    rig.sign->SetProvider(kProvider, "");
    EXPECT_EQ(SealNames(*rig.sign).mid(0, 2), (QStringList{"测试章一", "测试章一"}));
    ASSERT_TRUE(rig.sign->SelectSeal("测试章一"));
    EXPECT_EQ(rig.sign->GetCurrentSeal()->sealId, "s2");
}

TEST(SealSign, ListFailuresShowTheirMessage) {
    struct Case {
        const char* options;
        QString message;
    };
    // Code 16 has a fixed text, while the text expected for 12 carries the code in it.
    const Case cases[] = {
        {"GetSealList=16", "用户进行了取消或其它操作"},
        {"GetSealList=12", "测试错误12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ProviderRig rig(c.options);
        // Must exist before SetProvider, because the box opens during that call.
        ModalScript script;
        rig.sign->SetProvider(kProvider, "");
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, c.message);
        EXPECT_EQ(script.boxes[0].icon, QMessageBox::Information);
        EXPECT_EQ(rig.sign->GetSealCount(), 0);
    }
    // A failing second call shows nothing.
    ProviderRig rig("GetSealList2=12");
    ModalScript script;
    rig.sign->SetProvider(kProvider, "");
    EXPECT_TRUE(script.boxes.empty());
}

// The corners and the middle of a picture.
struct Probe {
    QRgb corner, middle;
};
// Reads the top left corner only. The division is integral, so the middle of a 245 by 245 picture
// is pixel (122, 122).
Probe ProbeOf(const QImage& image) {
    return {image.pixel(0, 0), image.pixel(image.width() / 2, image.height() / 2)};
}

TEST(SealSign, PicturesByTheirMagic) {
    ProviderRig rig;
    rig.sign->SetProvider(kProvider, "");

    ASSERT_TRUE(rig.sign->SelectSeal("测试章一"));  // PNG
    std::shared_ptr<SealInfo> png = rig.sign->GetCurrentSeal();
    ASSERT_TRUE(png && !png->imageInfo.pImage.isNull());
    EXPECT_EQ(png->imageInfo.pImage.size(), QSize(245, 245));
    EXPECT_EQ(png->imageInfo.pImage.format(), QImage::Format_ARGB32);
    // A PNG keeps its transparent corner, unlike the package below, whose corner is opaque white.
    EXPECT_EQ(qAlpha(ProbeOf(png->imageInfo.pImage).corner), 0);
    EXPECT_GT(qRed(ProbeOf(png->imageInfo.pImage).middle), 200);
    EXPECT_LT(qGreen(ProbeOf(png->imageInfo.pImage).middle), 40);
    EXPECT_EQ(qAlpha(ProbeOf(png->imageInfo.pImage).middle), 255);
    // These are not pixel counts: width is 40 while pImage is 245 pixels wide.
    EXPECT_EQ(png->imageInfo.width, 40);
    EXPECT_EQ(png->imageInfo.height, 40);

    ASSERT_TRUE(rig.sign->SelectSeal("测试章三"));  // an OFD package
    std::shared_ptr<SealInfo> ofd = rig.sign->GetCurrentSeal();
    ASSERT_TRUE(ofd && !ofd->imageInfo.pImage.isNull());
    EXPECT_EQ(ofd->imageInfo.pImage.size(), QSize(245, 245));
    EXPECT_EQ(ProbeOf(ofd->imageInfo.pImage).corner, 0xFFFFFFFFu);
    const QRgb inside = ProbeOf(ofd->imageInfo.pImage).middle;
    EXPECT_GT(qRed(inside), 200);
    EXPECT_LT(qGreen(inside), 40);
    EXPECT_EQ(qAlpha(inside), 255);

    rig.ClearCalls();
    ASSERT_TRUE(rig.sign->SelectSeal("测试章五"));  // "%PDF"
    // A kind without a picture still counts as selected, and its data is kept.
    EXPECT_TRUE(rig.sign->GetCurrentSeal()->imageInfo.pImage.isNull());
    EXPECT_FALSE(rig.sign->GetCurrentSeal()->sealData.empty());
    // Without a picture the seal is fetched again on the next selection;
    // with one it is not.
    ASSERT_TRUE(rig.sign->SelectSeal("测试章五"));
    // This seal got its picture above, so selecting it again adds no fetch to the log.
    ASSERT_TRUE(rig.sign->SelectSeal("测试章一"));
    std::vector<std::string> fetches;
    // The space after the name in the test keeps out log lines of functions whose names merely
    // begin with OES_GetSeal.
    for (const std::string& line : rig.Calls())
        if (line.rfind("OES_GetSeal ", 0) == 0) fetches.push_back(line);
    EXPECT_EQ(fetches.size(), 4u);  // two calls per fetch, s5 twice

    EXPECT_FALSE(rig.sign->SelectSeal("no such seal"));
}

// Two different outcomes: unknown bytes give a blank picture of full size, a package that cannot
// be opened gives a null image. BuildSealPicture tells the blank apart through found.
TEST(SealSign, PictureBytesThatDoNotDecodeLeaveABlankPicture) {
    const std::vector<uint8_t> junk = {'J', 'U', 'N', 'K', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const QImage blank = DecodeSealPictureBytes(junk);
    ASSERT_EQ(blank.size(), QSize(245, 245));
    // White with alpha 0, so the blank is fully transparent.
    EXPECT_EQ(blank.pixel(120, 120), 0x00FFFFFFu);
    const std::vector<uint8_t> brokenPackage = {'P', 'K', 3, 4, 0, 0};
    EXPECT_TRUE(DecodeSealPictureBytes(brokenPackage).isNull());
    EXPECT_FALSE(BuildSealPicture(junk).found);
}

// The selection does not depend on the list it came from: name, id and picture remain after
// SetProvider moves to another name.
TEST(SealSign, TheCurrentSealOutlivesAProviderChange) {
    ProviderRig rig;
    rig.sign->SetProvider(kProvider, "");
    ASSERT_TRUE(rig.sign->SelectSeal("测试章二"));
    rig.sign->SetProvider("Another", "");
    ASSERT_TRUE(rig.sign->GetCurrentSeal());
    EXPECT_EQ(rig.sign->GetCurrentSeal()->name, "测试章二");
    EXPECT_EQ(rig.sign->GetCurrentSeal()->sealId, "s2");
    EXPECT_FALSE(rig.sign->GetCurrentSeal()->imageInfo.pImage.isNull());
}

// The log shows the id in hex. Its bytes d3 a1 d5 c2 are not valid UTF-8, so passing the id
// through text on the way back would change them.
TEST(SealSign, IdsGoBackByteForByte) {
    ProviderRig rig("gbid");
    rig.sign->SetProvider(kProvider, "");
    rig.ClearCalls();
    ASSERT_TRUE(rig.sign->SelectSeal("测试章一"));
    // Guards the index 0 below.
    ASSERT_FALSE(rig.Calls().empty());
    EXPECT_EQ(rig.Calls()[0], "OES_GetSeal d3a1d5c231");
    EXPECT_FALSE(rig.sign->GetCurrentSeal()->imageInfo.pImage.isNull());
}

TEST(SealSign, AttributesAndProviderInfo) {
    {
        ProviderRig rig;
        rig.sign->SetProvider(kProvider, "");
        EXPECT_EQ(rig.sign->GetSignDateTime(), "20250101120000Z");
        EXPECT_EQ(rig.sign->GetSignMethod(), "1.2.156.10197.1.501");
        EXPECT_EQ(rig.sign->GetDigestMethod(), "1.2.156.10197.1.401");
        XK::CSign sign;
        EXPECT_EQ(rig.sign->GetProviderInfo(&sign), 0);
        EXPECT_EQ(sign.GetCompany(), L"TestSealCo");
        EXPECT_EQ(sign.GetProviderName(), L"TestOES");
        EXPECT_EQ(sign.GetVersion(), L"1.0");
    }
    {
        ProviderRig rig("gbcompany,GetSignMethod=5,time=20300101000000Z");
        rig.sign->SetProvider(kProvider, "");
        // A failing query gives an empty value, and the other queries still answer.
        EXPECT_EQ(rig.sign->GetSignMethod(), QByteArray());
        EXPECT_EQ(rig.sign->GetSignDateTime(), "20300101000000Z");
        XK::CSign sign;
        EXPECT_EQ(rig.sign->GetProviderInfo(&sign), 0);
        EXPECT_EQ(sign.GetCompany(), L"测试印章公司");
    }
}

}  // namespace
