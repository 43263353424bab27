// The seal service behind the hand tool, in the reader's real window on
// the offscreen platform: clicks and the signature menu over the seal of a
// signed invoice of the corpus, checked by the real verifier.
#include "seal/CQD_SealTransition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "app/IQD_PanelMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/helpers/AppLog.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_StampAnnot.h"
#include "app/ui/CQD_UIMgr.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_OFD_HandToolHandler.h"
#include "docview/CQD_PageView.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSignRef.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CPage.h"
#include "panels/CQD_PanelProxyBase.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_Verify.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/seal/SealDocuments.h"
#include "tests/seal/SealTestSupport.h"
#include "tests/seal/SignedPackageFixture.h"

namespace {

using sealtest::EnvScope;

const char k999[] = "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
const QString kAbnormal = QStringLiteral("验证失败，签名数据存在异常，文档状态未知");
const std::string kNoProvider = "未检测到任何签章插件，请确认签章插件是否放置正确";

// The reader without any seal provider library, a signed package of the
// test's folder open in the continuous layout.
class SealTransitionTest : public apptest::ReaderWindowTest {
protected:
    SealTransitionTest() : m_home("OES_HOME", std::nullopt), m_v2("OESV2_HOME", std::nullopt) {}

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ReaderWindowTest::SetUp();
        m_script = std::make_unique<sealtest::ModalScript>();
        static_cast<CQD_UIMgr*>(m_app->GetUIMgr())->SetMenuChooser([this](QMenu* menu, const QPoint&) -> QAction* {
            ++m_menusShown;
            m_greyed.clear();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator() && !action->isEnabled()) m_greyed << action->objectName();
                if (action->objectName() == m_choice) chosen = action;
            }
            return chosen;
        });
    }

    // The corpus invoice, changed by edit when given; false without the
    // corpus.
    bool Open(const std::string& entry = {}, const std::function<void(std::string&)>& edit = {}) {
        std::optional<std::string> bytes = sealtest::ReadCorpus(k999);
        if (!bytes) return false;
        if (edit) bytes = sealtest::Edited(*bytes, entry, edit);
        const QString path = m_dir.filePath(QStringLiteral("signed%1.ofd").arg(++m_opened));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes->data(), static_cast<qint64>(bytes->size()));
        file.close();
        m_settings->SetValue("PageLayout", 1, "prefersetting");
        EXPECT_TRUE(m_window->OpenDocument(path)) << m_messages.join('\n').toStdString();
        return ActiveView() != nullptr;
    }
    XK::CSigns* Signs() { return ActiveFrame()->GetOFDDocument()->GetSdkDocument()->GetSignatures(); }
    XK::CSign* Sign() { return Signs()->GetSign(0); }
    CQD_PageView* Page() { return ActiveView()->GetPageView(0); }
    // The centre of the first stamp on screen.
    QPoint Stamp() {
        XK::CPage* page = Page()->GetSdkPage();
        if (page->StampsBegin() == page->StampsEnd()) return {};
        const XK::OfdBox& box = (*page->StampsBegin())->GetBoundary();
        return Page()->PagePointToDevice(box.x + box.width / 2, box.y + box.height / 2).toPoint();
    }
    void Click(Qt::MouseButton button) { QTest::mouseClick(ActiveView(), button, {}, Stamp()); }
    IQD_SealTransition* Seal() { return m_app->GetSealTransition(); }
    CSeal_Verify* Verify() { return CQD_Seal_Instance::From(m_app.get())->GetSealVerify(); }
    // The texts of the message boxes shown since the last call.
    QStringList TakeBoxes() {
        QStringList texts;
        for (const auto& box : m_script->boxes) texts << box.text;
        m_script->boxes.clear();
        return texts;
    }
    int Status() { return Verify()->GetStatus(Sign()); }
    bool Grey() { return Sign()->GetStampAnnot(0)->IsGrey(); }

    EnvScope m_home, m_v2;
    QTemporaryDir m_dir;
    int m_opened = 0;
    QString m_choice;
    int m_menusShown = 0;
    QStringList m_greyed;
    std::unique_ptr<sealtest::ModalScript> m_script;
    // What the signature panel's page hears; its proxy lives until the
    // window closes.
    apptest::EventLog m_panelLog;
};

// The first Reference's check value with one letter in the other case: the
// digest no longer matches (undone by calling it again).
void FlipCheckValue(XK::CSign* sign) {
    XK::CSignRef* ref = sign->GetReference(0);
    std::wstring value = ref->GetCheckValue();
    const auto letter = std::find_if(value.begin(), value.end(), [](wchar_t c) { return iswalpha(c) != 0; });
    if (letter == value.end()) return;
    *letter = iswupper(*letter) ? towlower(*letter) : towupper(*letter);
    ref->SetCheckValue(value);
}

// The seal's red pixels within 40 pixels of a point of the view.
int RedAround(QWidget* view, const QPoint& point) {
    const QImage shown = view->grab().toImage();
    const QRect box = QRect(point - QPoint(40, 40), QSize(81, 81)).intersected(shown.rect());
    int red = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 110 && c.blue() < 110) ++red;
        }
    return red;
}

bool IsVerified(int status) { return status == kSealVerified || status == kSealSignerUnknown; }

TEST_F(SealTransitionTest, AClickVerifiesOnlyWhenTheUserAskedForIt) {
    if (!Open()) GTEST_SKIP() << "no corpus";
    ASSERT_NE(Seal(), nullptr);
    ASSERT_NE(CQD_OFD_HandToolHandler::SignatureAt(Page(), Stamp()), nullptr);
    Click(Qt::LeftButton);
    EXPECT_FALSE(Seal()->VerifyOnClick(Page(), Stamp(), Sign()));
    EXPECT_EQ(Status(), -1);
    EXPECT_TRUE(TakeBoxes().isEmpty());

    m_settings->SetValue("bClickVerify", true, "prefersetting");
    Click(Qt::LeftButton);
    EXPECT_TRUE(IsVerified(Status())) << Status();
    // The result dialog with the fixed valid text.
    EXPECT_EQ(TakeBoxes(), QStringList{"签章有效\n\n-文档在签章后并未进行修改"});
    EXPECT_TRUE(Seal()->VerifyOnClick(Page(), Stamp(), Sign()));
    EXPECT_FALSE(Grey());
}

TEST_F(SealTransitionTest, AFailureGreysTheStampsOnlyWhileAskedAndASuccessGivesColourBack) {
    if (!Open()) GTEST_SKIP() << "no corpus";
    m_settings->SetValue("bClickVerify", true, "prefersetting");
    for (bool grey : {true, false}) {
        SCOPED_TRACE(grey);
        m_settings->SetValue("bSetGrey", grey, "prefersetting");
        TakeBoxes();
        FlipCheckValue(Sign());
        EXPECT_FALSE(Seal()->VerifyOnClick(Page(), Stamp(), Sign()));
        EXPECT_EQ(Status(), kSealFailed);
        EXPECT_EQ(Grey(), grey);
        EXPECT_EQ(TakeBoxes(), QStringList{"该签章无效\n\n-验证摘要失败"});
        FlipCheckValue(Sign());
        EXPECT_TRUE(Seal()->VerifyOnClick(Page(), Stamp(), Sign()));
        EXPECT_FALSE(Grey());
    }
}

// The hint that no seal provider is loaded is logged for a failed check,
// not for a signature without data; that one shows the abnormal message.
TEST_F(SealTransitionTest, NoSignedValueShowsTheAbnormalMessageAndAFailureLogsTheMissingProviders) {
    const QString config = m_dir.filePath("config.ini");
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[log]\nWriteLog=1\nOFD_General=1\n");
    }
    const QString logFile = m_dir.filePath("log/reader.log");
    struct Case {
        const char* name;
        bool emptyValue;
        QStringList messages;
        bool logged;
    };
    const Case cases[] = {
        {"no signed value", true, {kAbnormal}, false},
        {"a changed check value", false, {"该签章无效\n\n-验证摘要失败"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool opened = c.emptyValue ? Open("Doc_0/Signs/Sign_0/SignedValue.dat", [](std::string& d) { d.clear(); })
                                         : Open();
        if (!opened) GTEST_SKIP() << "no corpus";
        if (!c.emptyValue) FlipCheckValue(Sign());
        TakeBoxes();
        SetupLog(config, logFile);
        m_settings->SetValue("bClickVerify", true, "prefersetting");
        Click(Qt::LeftButton);
        ShutdownLog();
        EXPECT_EQ(TakeBoxes(), c.messages);
        EXPECT_EQ(Status(), c.emptyValue ? kSealNoValue : kSealFailed);
        EXPECT_TRUE(Grey());
        QFile log(logFile);
        const std::string text = log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
        EXPECT_EQ(text.find(kNoProvider) != std::string::npos, c.logged) << text;
        m_window->CloseAllChildFrames();
    }
}

TEST_F(SealTransitionTest, AHiddenOrDisabledVerifyCommandVerifiesNothing) {
    if (!Open()) GTEST_SKIP() << "no corpus";
    m_settings->SetValue("bClickVerify", true, "prefersetting");
    m_choice = "verifyseal";
    struct Case {
        const char* name;
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        {"hidden", [this](bool on) { Seal()->SetCommandVisible("verifysign", on); }},
        {"disabled", [this](bool on) { Seal()->SetCommandEnabled("verifysign", on); }},
        {"disabled by its other name", [this](bool on) { Seal()->SetCommandEnabled("d_verifysign", on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(false);
        EXPECT_FALSE(Seal()->VerifyOnClick(Page(), Stamp(), Sign()));
        EXPECT_FALSE(Seal()->ShowSignatureContextMenu(Page(), Stamp(), Sign()));
        Click(Qt::LeftButton);
        Click(Qt::RightButton);
        EXPECT_EQ(m_menusShown, 0);
        EXPECT_EQ(Status(), -1);
        c.set(true);
    }
    // The seal command's switches leave verification alone.
    Seal()->SetCommandVisible("sealsign", false);
    Seal()->SetCommandEnabled("sealsign", false);
    EXPECT_TRUE(Seal()->VerifyOnClick(Page(), Stamp(), Sign()));
}

TEST_F(SealTransitionTest, TheMenuVerifiesTheSignatureUnderThePointer) {
    if (!Open()) GTEST_SKIP() << "no corpus";
    // No choice: nothing verified.
    EXPECT_FALSE(Seal()->ShowSignatureContextMenu(Page(), Stamp(), Sign()));
    EXPECT_EQ(m_menusShown, 1);
    EXPECT_EQ(Status(), -1);
    // The seal has a picture: turning it into stamps is offered.
    EXPECT_FALSE(m_greyed.contains("sealtostamp")) << m_greyed.join(' ').toStdString();
    EXPECT_TRUE(Seal()->IsSealPictureAvailable());
    EXPECT_FALSE(m_greyed.contains("canelseal"));

    m_choice = "verifyseal";
    Click(Qt::RightButton);
    EXPECT_EQ(m_menusShown, 2);
    EXPECT_TRUE(IsVerified(Status())) << Status();
    FlipCheckValue(Sign());
    EXPECT_FALSE(Seal()->ShowSignatureContextMenu(Page(), Stamp(), Sign()));
    EXPECT_EQ(Status(), kSealFailed);
    EXPECT_TRUE(Grey());
}

TEST_F(SealTransitionTest, RevokingTheOnlySignatureLeavesAnEmptyListAModifiedDocumentAndAnUpdatedPanel) {
    const QString key = TranslatedPanelKey(kSignaturePanel);
    IQD_PanelMgr* panels = m_app->GetUIMgr()->GetPanelMgr();
    ASSERT_NE(panels, nullptr);
    panels->RegisterPanelProxyFactory(key, [this, key](CQD_App*) { return new apptest::FakePanelProxy(key, &m_panelLog); });
    if (!Open()) GTEST_SKIP() << "no corpus";
    panels->ShowPage(ActiveFrame(), key);
    ASSERT_NE(panels->FindPageWidget(ActiveFrame(), key), nullptr);
    m_panelLog.clear();
    ASSERT_EQ(Signs()->GetSignCount(), 1);
    // A verified result first, which must go with the signature.
    m_choice = "verifyseal";
    Click(Qt::RightButton);
    XK::CSign* revoked = Sign();
    EXPECT_NE(Verify()->GetStatus(revoked), -1);

    m_choice = "canelseal";
    const QPoint stamp = Stamp();
    const int redBefore = RedAround(ActiveView(), stamp);
    ASSERT_GT(redBefore, 100);
    QTest::mouseClick(ActiveView(), Qt::RightButton, {}, stamp);
    EXPECT_EQ(Signs()->GetSignCount(), 0);
    EXPECT_TRUE(ActiveFrame()->GetOFDDocument()->IsModified());
    EXPECT_EQ(Verify()->GetStatus(revoked), -1);
    EXPECT_EQ(m_panelLog, apptest::EventLog{"update " + key.toStdString()});
    XK::CPage* page = Page()->GetSdkPage();
    EXPECT_EQ(page->StampsBegin(), page->StampsEnd());
    EXPECT_EQ(CQD_OFD_HandToolHandler::SignatureAt(Page(), stamp), nullptr);
    // The seal is gone from the screen too.
    EXPECT_LT(RedAround(ActiveView(), stamp), redBefore / 10 + 1);
}

// A stamp service that records what it is asked to lay.
struct RecordingStamps : IQD_StampAnnot {
    struct Call {
        uint32_t pageId;
        QByteArray bytes;
        QString suffix;
        XK::CFX_RectF boundary, clip;
        QString subtype;
    };
    std::vector<Call> calls;
    bool AddStamp(uint32_t, const QString&, const XK::CFX_RectF&, const XK::CFX_RectF&, bool,
                  const QString&) override {
        ADD_FAILURE() << "a picture file was asked for";
        return false;
    }
    bool AddStampData(uint32_t pageId, const QByteArray& bytes, const QString& suffix, const XK::CFX_RectF& boundary,
                      const XK::CFX_RectF& clip, bool, const QString& subtype) override {
        calls.push_back({pageId, bytes, suffix, boundary, clip, subtype});
        return true;
    }
};

TEST_F(SealTransitionTest, TurningTheSealIntoStampsLaysOneStampPerStampFromMemory) {
    if (!Open()) GTEST_SKIP() << "no corpus";
    IQD_OFD_Provider* ofd = m_app->GetProviderMgr()->GetOFDProvider();
    IQD_StampAnnot* installed = ofd->GetStampService();
    RecordingStamps stamps;
    ofd->SetStampService(&stamps);
    XK::CSign* sign = Sign();
    std::vector<XK::CStamp*> expected;
    for (int i = 0; i < sign->GetStampAnnotCount(); ++i) expected.push_back(sign->GetStampAnnot(i));
    ASSERT_FALSE(expected.empty());
    std::vector<std::pair<uint32_t, XK::OfdBox>> places;
    for (XK::CStamp* stamp : expected) places.push_back({stamp->GetPageRef(), stamp->GetBoundary()});
    QString suffix;
    const QByteArray picture = CQD_SealTransition::GetSealPictureBytes(sign, &suffix);
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_FALSE(QImage::fromData(picture).isNull());

    m_choice = "sealtostamp";
    EXPECT_TRUE(Seal()->ShowSignatureContextMenu(Page(), Stamp(), sign));
    ASSERT_EQ(stamps.calls.size(), places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(stamps.calls[i].pageId, places[i].first);
        EXPECT_EQ(stamps.calls[i].boundary.left, places[i].second.x);
        EXPECT_EQ(stamps.calls[i].boundary.width, places[i].second.width);
        EXPECT_EQ(stamps.calls[i].bytes, picture);
        EXPECT_EQ(stamps.calls[i].suffix, suffix);
        EXPECT_EQ(stamps.calls[i].subtype, "Stamp");
    }
    EXPECT_EQ(Signs()->GetSignCount(), 0);
    ofd->SetStampService(installed);
}

TEST_F(SealTransitionTest, ASignatureWithoutValueHasNoPictureAndIsNotTurnedIntoStamps) {
    if (!Open("Doc_0/Signs/Sign_0/SignedValue.dat", [](std::string& d) { d.clear(); })) GTEST_SKIP() << "no corpus";
    EXPECT_TRUE(CQD_SealTransition::GetSealPictureBytes(Sign()).isEmpty());
    EXPECT_FALSE(Seal()->ShowSignatureContextMenu(Page(), Stamp(), Sign()));
    EXPECT_TRUE(m_greyed.contains("sealtostamp")) << m_greyed.join(' ').toStdString();
    EXPECT_FALSE(Seal()->IsSealPictureAvailable());
    // A disabled item cannot be chosen: the signature stays.
    m_choice = "sealtostamp";
    EXPECT_FALSE(Seal()->ShowSignatureContextMenu(Page(), Stamp(), Sign()));
    EXPECT_EQ(Signs()->GetSignCount(), 1);
}

// A seal whose picture is an OFD package of 40 x 40 mm: its first page at
// 96 pixels per inch, 151 x 151, as PNG.
TEST(SealPictureBytes, AnOfdPackagePictureIsDrawnAtNinetySixPixelsPerInch) {
    namespace t = XK::test;
    const std::string page =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Content>"
        "<ofd:Layer ID=\"2\"><ofd:PathObject ID=\"3\" Boundary=\"10 10 20 20\" Fill=\"true\"><ofd:FillColor "
        "Value=\"224 0 0\"/><ofd:AbbreviatedData>M 0 0 L 20 0 L 20 20 L 0 20 C</ofd:AbbreviatedData></ofd:PathObject>"
        "</ofd:Layer></ofd:Content></ofd:Page>";
    const std::string package = t::MakePackage(
        {{"OFD.xml", t::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml", t::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 40 "
                                               "40</ofd:PhysicalBox></ofd:PageArea>",
                                               "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
         {"Doc_0/Pages/Page_0/Content.xml", page}});
    sealtest::SignedPackageSpec spec;
    spec.value = [&package](const std::string& signatureXml) {
        t::SealSpec seal;
        seal.pictureType = "ofd";
        seal.picture = t::Bytes(package.begin(), package.end());
        return t::BuildSignedValue(seal, t::SealBuilderKey(), t::UserKey(),
                                   sealtest::DigestOf(EVP_sm3(), signatureXml));
    };
    apptest::FakeApp app;
    sealtest::PackageDocument document(&app, sealtest::SignedPackage(spec));
    ASSERT_NE(document.Signs(), nullptr);
    QString suffix;
    const QByteArray bytes = CQD_SealTransition::GetSealPictureBytes(document.Signs()->GetSign(0), &suffix);
    EXPECT_EQ(suffix, "png");
    const QImage image = QImage::fromData(bytes, "PNG");
    EXPECT_EQ(image.size(), QSize(151, 151));
}

}  // namespace
