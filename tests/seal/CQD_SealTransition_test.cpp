// The seal service behind the hand tool, in the reader's real window on
// the offscreen platform: clicks and the signature menu over the seal of the
// generated signed sample (the flattening and the signer rule over a signed
// invoice of the corpus), checked by the real verifier.
#include "seal/CQD_SealTransition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <QFile>
#include <QImage>
#include <QMenu>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include "app/ExportRendering.h"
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
#include "docview/tools/ViewToolRendering.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSignRef.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "panels/CQD_PanelProxyBase.h"
#include "seal/CQD_Seal_Instance.h"
#include "app/ui/UiCommandSet.h"
#include "seal/CQD_SignPanelWidget.h"
#include "seal/CQD_SignTreeWidget.h"
#include "seal/CSeal_Verify.h"
#include "seal/TrustedCertStore.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/support/Samples.h"
#include "tests/seal/SealDocuments.h"
#include "tests/seal/SealTestSupport.h"
#include "tests/seal/SignedPackageFixture.h"
#include "support/OfdFixture.h"

namespace {

using sealtest::EnvScope;

const char k999[] = "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
// Expected for a signature whose signed value is empty; a changed document part has its own text,
// built by ChangedPartText.
const QString kAbnormal = QStringLiteral("验证失败，签名数据存在异常，文档状态未知");
const std::string kNoProvider = "未检测到任何签章插件，请确认签章插件是否放置正确";

// The reader without any seal provider library, a signed package of the
// test's folder open in the continuous layout.
class SealTransitionTest : public apptest::ReaderWindowTest {
protected:
    // Both variables are dealt with in the constructor, so they are already out of the way when
    // the base class's SetUp runs.
    SealTransitionTest() : m_home("OES_HOME", std::nullopt), m_v2("OESV2_HOME", std::nullopt) {}

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ReaderWindowTest::SetUp();
        m_script = std::make_unique<sealtest::ModalScript>();
        // Stands in for the user at a popup menu: it picks the action whose object name equals
        // m_choice, or returns null, as if the menu were closed, when none matches. m_choice is
        // read each time a menu opens, so a test can change it between clicks. A disabled action
        // is handed back as well, which leaves refusing it to the code that showed the menu.
        static_cast<CQD_UIMgr*>(m_app->GetUIMgr())->SetMenuChooser([this](QMenu* menu, const QPoint&) -> QAction* {
            ++m_menusShown;
            m_greyed.clear();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                // Disabled entries are noted for the latest menu only, since the list is cleared
                // at the start of each one.
                if (!action->isSeparator() && !action->isEnabled()) m_greyed << action->objectName();
                if (action->objectName() == m_choice) chosen = action;
            }
            return chosen;
        });
    }

    // The generated signed sample (a seal of the test keystores on one
    // page), changed by edit when given.
    bool Open(const std::string& entry = {}, const std::function<void(std::string&)>& edit = {}) {
        std::ifstream in(krtest::SampleFile("signed.ofd"), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_FALSE(bytes.empty()) << "no signed sample";
        // The edit gets the content of one package entry and changes it in memory; the sample on
        // disk stays as it is. Without an edit the entry name is not used.
        if (edit) bytes = sealtest::Edited(bytes, entry, edit);
        return OpenBytes(bytes);
    }
    // The corpus invoice, whose seal is a real producer's picture; false
    // without the corpus.
    bool OpenInvoice() {
        // A missing corpus and a document that does not open both give false, so callers skip the
        // test in either case.
        const std::optional<std::string> bytes = sealtest::ReadCorpus(k999);
        return bytes && OpenBytes(*bytes);
    }
    bool OpenBytes(const std::string& package) {
        // The counter gives each opened package a file name of its own, so a test can open several
        // documents one after the other without overwriting an earlier file.
        const QString path = m_dir.filePath(QStringLiteral("signed%1.ofd").arg(++m_opened));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(package.data(), static_cast<qint64>(package.size()));
        file.close();
        // The layout is stored before the document is opened, so that the new view finds it in the
        // settings.
        m_settings->SetValue("PageLayout", 1, "prefersetting");
        EXPECT_TRUE(m_window->OpenDocument(path)) << m_messages.join('\n').toStdString();
        return ActiveView() != nullptr;
    }
    // This and the helpers below look up the active frame or view on each call, so they follow the
    // document opened last and need one to be open.
    XK::CSigns* Signs() { return ActiveFrame()->GetOFDDocument()->GetSdkDocument()->GetSignatures(); }
    XK::CSign* Sign() { return Signs()->GetSign(0); }
    CQD_PageView* Page() { return ActiveView()->GetPageView(0); }
    // The centre of the first stamp on screen.
    QPoint Stamp() {
        // A page without stamps gives the point 0,0. A test that removes the seal must therefore
        // take the position beforehand.
        XK::CPage* page = Page()->GetSdkPage();
        if (page->StampsBegin() == page->StampsEnd()) return {};
        const XK::OfdBox& box = (*page->StampsBegin())->GetBoundary();
        return Page()->PagePointToDevice(box.x + box.width / 2, box.y + box.height / 2).toPoint();
    }
    // The click goes to the view widget and so passes through the hand tool, whereas the direct
    // calls on Seal() skip it. Tests use both ways to show that they agree.
    void Click(Qt::MouseButton button) { QTest::mouseClick(ActiveView(), button, {}, Stamp()); }
    IQD_SealTransition* Seal() { return m_app->GetSealTransition(); }
    CSeal_Verify* Verify() { return CQD_Seal_Instance::From(m_app.get())->GetSealVerify(); }
    // The texts of the message boxes shown since the last call.
    QStringList TakeBoxes() {
        // Reading also clears the list, so calling it without using the result drops boxes left
        // over from earlier steps.
        QStringList texts;
        for (const auto& box : m_script->boxes) texts << box.text;
        m_script->boxes.clear();
        return texts;
    }
    // -1 means that no check result is held for the signature; the other values seen here are the
    // kSeal constants.
    int Status() { return Verify()->GetStatus(Sign()); }
    // Looks at the first stamp only, as a sample for the signature.
    bool Grey() { return Sign()->GetStampAnnot(0)->IsGrey(); }

    EnvScope m_home, m_v2;
    QTemporaryDir m_dir;
    int m_opened = 0;
    QString m_choice;
    int m_menusShown = 0;
    QStringList m_greyed;
    // Collects the message boxes in place of a user; it is set up after the window exists and
    // before a test opens a document.
    std::unique_ptr<sealtest::ModalScript> m_script;
    // What the signature panel's page hears; its proxy lives until the
    // window closes.
    apptest::EventLog m_panelLog;
};

// The first Reference's check value with one letter in the other case: the
// digest no longer matches (undone by calling it again).
// The text of a failure whose first Reference's part differs.
QString ChangedPartText(XK::CSign* sign) {
    // The text names the part by its file reference, which FlipCheckValue leaves alone, so it can
    // be built before or after the flip.
    return QStringLiteral("签章无效。\n\n-文件“%1”与签章时不一致，文档在签章后被修改。\n\n")
        .arg(QString::fromStdWString(sign->GetReference(0)->GetFileRef()));
}

// In Base64 the two cases of a letter stand for different values, so the digest changes while the
// text stays well formed and equally long. The search takes the first letter of either case, so a
// second call meets the same letter and restores it. A value without letters is left as it is.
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
    // The square is 81 pixels wide, 40 on each side of the point, and is cut to the picture so
    // that a seal near the edge reads no pixel outside it.
    const QRect box = QRect(point - QPoint(40, 40), QSize(81, 81)).intersected(shown.rect());
    int red = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // White fails the test because its green and blue are 255, and black because its red
            // is 0; a full seal red such as 224, 0, 0 passes.
            if (c.red() > 180 && c.green() < 110 && c.blue() < 110) ++red;
        }
    return red;
}

// Both results mean that the signature holds and differ only in whether the signer is trusted.
// Tests that do not set up a certificate store accept either.
bool IsVerified(int status) { return status == kSealVerified || status == kSealSignerUnknown; }

TEST_F(SealTransitionTest, AClickVerifiesOnlyWhenTheUserAskedForIt) {
    ASSERT_TRUE(Open());
    ASSERT_NE(Seal(), nullptr);
    ASSERT_NE(CQD_OFD_HandToolHandler::SignatureAt(Page(), Stamp()), nullptr);
    Click(Qt::LeftButton);
    // False here means that no check was made, as the status of -1 shows. A check that fails
    // returns false too, so the return value alone does not tell the two apart.
    EXPECT_FALSE(Seal()->VerifyOnClick(Page(), Stamp(), Sign()));
    EXPECT_EQ(Status(), -1);
    EXPECT_TRUE(TakeBoxes().isEmpty());

    m_settings->SetValue("bClickVerify", true, "prefersetting");
    // The same click as before now leads to a check; the setting is the only thing that changed,
    // so it is read at the time of the click.
    Click(Qt::LeftButton);
    EXPECT_TRUE(IsVerified(Status())) << Status();
    // The result dialog: valid, its signer not trusted by this user.
    EXPECT_EQ(TakeBoxes(), QStringList{Status() == kSealVerified ? "签章有效\n\n-文档在签章后并未进行修改"
                                                                 : "警告：签名数据有效，但签名者及印章制作者的身份未知"});
    EXPECT_TRUE(Seal()->VerifyOnClick(Page(), Stamp(), Sign()));
    EXPECT_FALSE(Grey());
}

TEST_F(SealTransitionTest, AFailureGreysTheStampsOnlyWhileAskedAndASuccessGivesColourBack) {
    ASSERT_TRUE(Open());
    m_settings->SetValue("bClickVerify", true, "prefersetting");
    // The second round starts from coloured stamps because the first one ends with a successful
    // check. With the setting off, a failure must therefore leave them coloured.
    for (bool grey : {true, false}) {
        SCOPED_TRACE(grey);
        m_settings->SetValue("bSetGrey", grey, "prefersetting");
        // Drops the success box that the previous round left behind.
        TakeBoxes();
        FlipCheckValue(Sign());
        EXPECT_FALSE(Seal()->VerifyOnClick(Page(), Stamp(), Sign()));
        EXPECT_EQ(Status(), kSealFailed);
        EXPECT_EQ(Grey(), grey);
        EXPECT_EQ(TakeBoxes(), QStringList{ChangedPartText(Sign())});
        // The second flip restores the check value. The next check succeeds on the same signature,
        // so an earlier failure is not held against it.
        FlipCheckValue(Sign());
        EXPECT_TRUE(Seal()->VerifyOnClick(Page(), Stamp(), Sign()));
        // Colour comes back whatever bSetGrey says; the setting decides only about failures.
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
        // Switches the log on, since the provider hint is looked for in the log file and not in a
        // message box.
        file.write("[log]\nWriteLog=1\nOFD_General=1\n");
    }
    const QString logFile = m_dir.filePath("log/reader.log");
    struct Case {
        const char* name;
        bool emptyValue;
        QStringList messages;
        bool logged;
    };
    // The case that expects no hint runs first, so a hint written by the other case cannot be
    // found in its log.
    const Case cases[] = {
        {"no signed value", true, {kAbnormal}, false},
        // The part is named once the signature is there (below).
        {"a changed check value", false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry is emptied and not removed, so the signature still has its stamp on the page
        // and can be clicked.
        const bool opened = c.emptyValue ? Open("Doc_0/Signs/Sign_0/SignedValue.dat", [](std::string& d) { d.clear(); })
                                         : Open();
        ASSERT_TRUE(opened);
        if (!c.emptyValue) FlipCheckValue(Sign());
        TakeBoxes();
        // The log is opened just before the click and shut down right after it, so it covers the
        // check and is finished before the file is read.
        SetupLog(config, logFile);
        m_settings->SetValue("bClickVerify", true, "prefersetting");
        Click(Qt::LeftButton);
        ShutdownLog();
        // The expected text names a part of the open signature, so it can only be built here and
        // not in the table.
        EXPECT_EQ(TakeBoxes(), c.emptyValue ? c.messages : QStringList{ChangedPartText(Sign())});
        EXPECT_EQ(Status(), c.emptyValue ? kSealNoValue : kSealFailed);
        // This test does not set bSetGrey, so the stamps go grey under the setting as the fixture
        // has it, for a missing value as for a failed check.
        EXPECT_TRUE(Grey());
        QFile log(logFile);
        const std::string text = log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
        EXPECT_EQ(text.find(kNoProvider) != std::string::npos, c.logged) << text;
        // Closes the document so that the next round's helpers find the newly opened one as the
        // active frame.
        m_window->CloseAllChildFrames();
    }
}

TEST_F(SealTransitionTest, AHiddenOrDisabledVerifyCommandVerifiesNothing) {
    ASSERT_TRUE(Open());
    m_settings->SetValue("bClickVerify", true, "prefersetting");
    // If a menu did open, the chooser would pick the verify entry and the status would no longer
    // be -1.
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
    // Each switch is turned off, tried in four ways and turned on again, so a case shows the
    // effect of its own switch. The menu count runs over all rounds and must stay 0 throughout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(false);
        EXPECT_FALSE(Seal()->VerifyOnClick(Page(), Stamp(), Sign()));
        // With the verify command switched off no menu opens at all, although it also holds
        // entries for revoking and for turning the seal into stamps.
        EXPECT_FALSE(Seal()->ShowSignatureContextMenu(Page(), Stamp(), Sign()));
        Click(Qt::LeftButton);
        Click(Qt::RightButton);
        EXPECT_EQ(m_menusShown, 0);
        EXPECT_EQ(Status(), -1);
        c.set(true);
    }
    // The seal command's switches leave verification alone.
    Seal()->SetCommandVisible("sealsign", false);
    // The click setting is still on from the start of the test, so the check below would be
    // refused only if these switches reached the verify command.
    Seal()->SetCommandEnabled("sealsign", false);
    EXPECT_TRUE(Seal()->VerifyOnClick(Page(), Stamp(), Sign()));
}

TEST_F(SealTransitionTest, TheMenuVerifiesTheSignatureUnderThePointer) {
    ASSERT_TRUE(Open());
    // No choice: nothing verified.
    EXPECT_FALSE(Seal()->ShowSignatureContextMenu(Page(), Stamp(), Sign()));
    EXPECT_EQ(m_menusShown, 1);
    EXPECT_EQ(Status(), -1);
    // The seal has a picture: turning it into stamps is offered.
    EXPECT_FALSE(m_greyed.contains("sealtostamp")) << m_greyed.join(' ').toStdString();
    EXPECT_TRUE(Seal()->IsSealPictureAvailable());
    EXPECT_FALSE(m_greyed.contains("canelseal"));

    m_choice = "verifyseal";
    // A right click on the view reaches the same menu as the direct call above, which the count of
    // 2 confirms.
    Click(Qt::RightButton);
    EXPECT_EQ(m_menusShown, 2);
    EXPECT_TRUE(IsVerified(Status())) << Status();
    FlipCheckValue(Sign());
    // False is returned for a check that failed, just as it was for a menu closed without a
    // choice; the status tells them apart.
    EXPECT_FALSE(Seal()->ShowSignatureContextMenu(Page(), Stamp(), Sign()));
    EXPECT_EQ(Status(), kSealFailed);
    EXPECT_TRUE(Grey());
}

TEST_F(SealTransitionTest, RevokingTheOnlySignatureLeavesAnEmptyListAModifiedDocumentAndAnUpdatedPanel) {
    const QString key = TranslatedPanelKey(kSignaturePanel);
    IQD_PanelMgr* panels = m_app->GetUIMgr()->GetPanelMgr();
    ASSERT_NE(panels, nullptr);
    // The fake proxy takes the place of the real signature panel and writes what it is told into
    // m_panelLog. It is registered before the page is shown, as that is when the panel is needed.
    panels->RegisterPanelProxyFactory(key, [this, key](IQD_App*) { return new apptest::FakePanelProxy(key, &m_panelLog); });
    ASSERT_TRUE(Open());
    panels->ShowPage(ActiveFrame(), key);
    ASSERT_NE(panels->FindPageWidget(ActiveFrame(), key), nullptr);
    // Showing the page may already have written to the log; from here on it holds only what the
    // removal causes.
    m_panelLog.clear();
    ASSERT_EQ(Signs()->GetSignCount(), 1);
    // A verified result first, which must go with the signature.
    m_choice = "verifyseal";
    Click(Qt::RightButton);
    // Taken before the removal, because its status is asked for once more when the list is empty.
    XK::CSign* revoked = Sign();
    EXPECT_NE(Verify()->GetStatus(revoked), -1);

    m_choice = "canelseal";
    // Kept from before the removal, since Stamp() gives 0,0 once the page has no stamps and the
    // later checks must look at the old place.
    const QPoint stamp = Stamp();
    const int redBefore = RedAround(ActiveView(), stamp);
    // Enough red must be there first, or its absence afterwards would prove nothing. With 1000 red
    // pixels before, at most 100 may remain.
    ASSERT_GT(redBefore, 100);
    QTest::mouseClick(ActiveView(), Qt::RightButton, {}, stamp);
    EXPECT_EQ(Signs()->GetSignCount(), 0);
    EXPECT_TRUE(ActiveFrame()->GetOFDDocument()->IsModified());
    EXPECT_EQ(Verify()->GetStatus(revoked), -1);
    // Exactly one update is expected; a second one, or any other event, would make the logs
    // differ.
    EXPECT_EQ(m_panelLog, apptest::EventLog{"update " + key.toStdString()});
    XK::CPage* page = Page()->GetSdkPage();
    EXPECT_EQ(page->StampsBegin(), page->StampsEnd());
    EXPECT_EQ(CQD_OFD_HandToolHandler::SignatureAt(Page(), stamp), nullptr);
    // The seal is gone from the screen too.
    EXPECT_LT(RedAround(ActiveView(), stamp), redBefore / 10 + 1);
}

// The ribbon's verify command, the signature panel's "验证" and the
// signature menu's result weigh the signer by one rule: a signer the user
// has not trusted never reads as plain success.
TEST_F(SealTransitionTest, TheRibbonThePanelAndTheMenuWeighTheSignerAlike) {
    const std::optional<std::string> corpus = sealtest::ReadCorpus(k999);
    if (!corpus) GTEST_SKIP() << "no corpus";
    CQD_Seal_Instance* module = CQD_Seal_Instance::From(m_app.get());
    // A store in the test's own folder replaces the module's certificate holder, so the outcome
    // depends only on the one certificate added below.
    module->SetCertificateHolder(std::make_unique<TrustedCertStore>(m_dir.filePath(QStringLiteral("store.dat"))));
    const XK::test::SealKey& signer = sealtest::Pki().signer;
    ASSERT_TRUE(module->GetCertificateHolder()->Add(signer.der.data(), signer.der.size()));
    sealtest::SignedPackageSpec spec;
    // The seal is made by the test maker and the signature by the signer whose certificate was
    // just added, so this package counts as trusted and the corpus invoice does not.
    spec.value = sealtest::SealOver(sealtest::Pki().maker, signer);
    const QString unknown = QStringLiteral("警告：签名数据有效，但签名者及印章制作者的身份未知");
    struct Case {
        // summary is the ribbon's message box, line the panel's entry and menu the result dialog.
        // An unknown signer gives one text in all three places, while a trusted one is worded
        // differently in each.
        const char* name;
        std::string package;
        int status;
        QString summary, line, menu;
    };
    const Case cases[] = {
        {"999.ofd, its signer trusted nowhere", *corpus, kSealSignerUnknown, unknown, unknown, unknown},
        {"a signer in the user's trusted certificates", sealtest::SignedPackage(spec), kSealVerified,
         "全部验证成功，文档在签章后未修改。", "验证成功，文档未修改", "签章有效\n\n-文档在签章后并未进行修改"},
    };
    IQD_PanelMgr* panels = m_app->GetUIMgr()->GetPanelMgr();
    const QString key = TranslatedPanelKey(kSignaturePanel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both packages are checked against the same store, so the different status comes from the
        // signer alone.
        ASSERT_TRUE(OpenBytes(c.package));
        TakeBoxes();
        // The ribbon's "验证": the summary, and the status kept.
        ASSERT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_Seal", kCmdSealVerifyAll));
        EXPECT_EQ(TakeBoxes(), QStringList{c.summary});
        EXPECT_EQ(Status(), c.status);
        // The panel shows that result, and its own "验证" finds the same.
        panels->ShowPage(ActiveFrame(), key);
        // No fake proxy is registered in this test: the cast needs the real panel widget, whose
        // tree is read below.
        auto* panel = dynamic_cast<CQD_SignPanelWidget*>(panels->FindPageWidget(ActiveFrame(), key));
        ASSERT_NE(panel, nullptr);
        CQD_SignTreeWidget* tree = panel->Tree();
        ASSERT_EQ(tree->GetTopLevelCount(), 1);
        // The result is the first child of the signature's entry, and only its first line is
        // compared. A signature without children gives an empty string, which matches no case.
        auto line = [tree] {
            QStandardItem* item = tree->GetTopLevelItem(0);
            return item && item->hasChildren() ? item->child(0)->text().section(QLatin1Char('\n'), 0, 0) : QString();
        };
        // Read before the panel's own check is started, so the text must come from the result that
        // the ribbon's check left behind.
        EXPECT_EQ(line(), c.line);
        // The panel's verify action needs a signature to work on, so the entry is made current
        // first.
        tree->SetCurrentItem(tree->GetTopLevelItem(0));
        panel->OnPanelAction(kSignPanelVerify);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(line(), c.line);
        // The signature menu's "验证" shows its result dialog.
        TakeBoxes();
        m_choice = "verifyseal";
        // True even for the unknown signer: the return value says that the signature holds, while
        // the status and the text carry the doubt about the signer.
        EXPECT_TRUE(Seal()->ShowSignatureContextMenu(Page(), Stamp(), Sign()));
        EXPECT_EQ(TakeBoxes(), QStringList{c.menu});
        EXPECT_EQ(Status(), c.status);
        m_window->CloseAllChildFrames();
    }
}

// A stamp service that records what it is asked to lay.
struct RecordingStamps : IQD_StampAnnot {
    // One request as it arrived, with bytes and boxes stored by value so that they can be compared
    // after the signature is gone. The flag passed along is not recorded.
    struct Call {
        uint32_t pageId;
        QByteArray bytes;
        QString suffix;
        XK::CFX_RectF boundary, clip;
        QString subtype;
    };
    std::vector<Call> calls;
    // The seal picture has to be handed over as bytes in memory, so a request by way of this
    // overload fails the test.
    bool AddStamp(uint32_t, const QString&, const XK::CFX_RectF&, const XK::CFX_RectF&, bool,
                  const QString&) override {
        ADD_FAILURE() << "a picture file was asked for";
        return false;
    }
    bool AddStampData(uint32_t pageId, const QByteArray& bytes, const QString& suffix, const XK::CFX_RectF& boundary,
                      const XK::CFX_RectF& clip, bool, const QString& subtype) override {
        // Returning true afterwards tells the caller that the stamp was laid, which lets it go on
        // to remove the signature.
        calls.push_back({pageId, bytes, suffix, boundary, clip, subtype});
        return true;
    }
};

TEST_F(SealTransitionTest, TurningTheSealIntoStampsLaysOneStampPerStampFromMemory) {
    ASSERT_TRUE(Open());
    IQD_OFD_Provider* ofd = m_app->GetProviderMgr()->GetOFDProvider();
    // The service in use is remembered and put back on the last line, because the provider is
    // given the address of a local object.
    IQD_StampAnnot* installed = ofd->GetStampService();
    RecordingStamps stamps;
    ofd->SetStampService(&stamps);
    XK::CSign* sign = Sign();
    std::vector<XK::CStamp*> expected;
    for (int i = 0; i < sign->GetStampAnnotCount(); ++i) expected.push_back(sign->GetStampAnnot(i));
    ASSERT_FALSE(expected.empty());
    std::vector<std::pair<uint32_t, XK::OfdBox>> places;
    // Page and box are copied before the menu runs, since the stamps belong to the signature that
    // the command removes.
    for (XK::CStamp* stamp : expected) places.push_back({stamp->GetPageRef(), stamp->GetBoundary()});
    QString suffix;
    // Fetched before the command as well; the picture and its suffix must later arrive unchanged
    // with each stamp.
    const QByteArray picture = CQD_SealTransition::GetSealPictureBytes(sign, &suffix);
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_FALSE(QImage::fromData(picture).isNull());

    m_choice = "sealtostamp";
    EXPECT_TRUE(Seal()->ShowSignatureContextMenu(Page(), Stamp(), sign));
    ASSERT_EQ(stamps.calls.size(), places.size());
    // Requests are expected in the order of the signature's stamps. The sizes are compared exactly
    // because the boxes are to be passed on and not recalculated.
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(stamps.calls[i].pageId, places[i].first);
        EXPECT_EQ(stamps.calls[i].boundary.left, places[i].second.x);
        EXPECT_EQ(stamps.calls[i].boundary.width, places[i].second.width);
        EXPECT_EQ(stamps.calls[i].bytes, picture);
        EXPECT_EQ(stamps.calls[i].suffix, suffix);
        EXPECT_EQ(stamps.calls[i].subtype, "Stamp");
    }
    // The signature goes once its stamps are laid, so the seal is not drawn twice.
    EXPECT_EQ(Signs()->GetSignCount(), 0);
    ofd->SetStampService(installed);
}

TEST_F(SealTransitionTest, ASignatureWithoutValueHasNoPictureAndIsNotTurnedIntoStamps) {
    ASSERT_TRUE(Open("Doc_0/Signs/Sign_0/SignedValue.dat", [](std::string& d) { d.clear(); }));
    // The suffix argument may be left out when only the bytes matter.
    EXPECT_TRUE(CQD_SealTransition::GetSealPictureBytes(Sign()).isEmpty());
    // The menu itself still opens without a choice; what is checked is which entries it greys.
    EXPECT_FALSE(Seal()->ShowSignatureContextMenu(Page(), Stamp(), Sign()));
    EXPECT_TRUE(m_greyed.contains("sealtostamp")) << m_greyed.join(' ').toStdString();
    EXPECT_FALSE(Seal()->IsSealPictureAvailable());
    // A disabled item cannot be chosen: the signature stays.
    m_choice = "sealtostamp";
    // The chooser returns the greyed entry all the same, so the signature staying in place shows
    // that the command itself turns it down.
    EXPECT_FALSE(Seal()->ShowSignatureContextMenu(Page(), Stamp(), Sign()));
    EXPECT_EQ(Signs()->GetSignCount(), 1);
}

// The red of page 0 drawn at 96 pixels per inch, seals shown: each
// pixel's red above the mean of its green and blue, summed. A sum, not a
// count of pixels past a threshold, so that the two ways of drawing a
// picture (the seal blend, an image object) which resample its edges a
// little differently give the same amount of red.
double RedOnPage(XK::CDocument* document, int pageIndex = 0) {
    // A page that cannot be drawn gives -1, which the callers' lower limit on the red turns into a
    // test failure.
    const PageBitmap bitmap = RenderOfdPageAtDpi(document, pageIndex, 96, false, true, true, true);
    if (!bitmap) return -1;
    const QImage image = BitmapToImage(bitmap.get());
    double red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A seal red of 224, 0, 0 adds 224, and white, grey or black adds 0. An edge pixel
            // blended half with white, 240, 128, 128, adds 112, so soft edges count by their
            // share. Bluish pixels would give a negative amount and are held at 0.
            red += std::max(0, qRed(p) - (qGreen(p) + qBlue(p)) / 2);
        }
    return red;
}

// Pixels of page 0 drawn as above that are neither near white nor the seal's
// red, inside a box of the page (millimetres): what shows under a seal.
int InkUnder(XK::CDocument* document, const XK::OfdBox& box) {
    const PageBitmap bitmap = RenderOfdPageAtDpi(document, 0, 96, false, true, true, true);
    if (!bitmap) return -1;
    const QImage image = BitmapToImage(bitmap.get());
    XK::CFX_RectF visible;
    document->GetPage(0)->GetVisibleBox(visible);
    // Pixels per millimetre are taken from the drawn picture itself, about 3.78 at 96 pixels per
    // inch. The origin of the visible box is subtracted below, because a page need not start at
    // 0,0.
    const double px = image.width() / visible.width;
    const QRect area(static_cast<int>((box.x - visible.left) * px), static_cast<int>((box.y - visible.top) * px),
                     static_cast<int>(box.width * px), static_cast<int>(box.height * px));
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const bool red = qRed(p) > 180 && qGreen(p) < 110 && qBlue(p) < 110;
            // Black text counts and the full seal red does not. A pale edge pixel such as 240,
            // 128, 128 counts as ink too, since its green is too high for red and below 200; the
            // value is therefore meant for comparing two drawings of the same place.
            if (!red && (qRed(p) < 200 || qGreen(p) < 200 || qBlue(p) < 200)) ++ink;
        }
    return ink;
}

// The image objects of a page's last layer, in order.
std::vector<XK::CImageObject*> ImagesOfLastLayer(XK::CPage* page) {
    std::vector<XK::CImageObject*> images;
    // A page without layers gives an empty list. Other objects of the layer are passed over, so
    // positions in the result are not positions in the layer.
    XK::CLayer* layer = page->GetLayerCount() > 0 ? page->GetLayer(page->GetLayerCount() - 1) : nullptr;
    for (int i = 0; layer && i < layer->GetObjectCount(); ++i)
        if (auto* image = dynamic_cast<XK::CImageObject*>(layer->GetObject(i))) images.push_back(image);
    return images;
}

// What a test must remember of a stamp once the signature and its stamps are gone.
struct StampPlace {
    uint32_t pageId;
    XK::OfdBox boundary, clip;
};

TEST_F(SealTransitionTest, FlatteningDrawsEachStampAsAPageImageAndRemovesTheSignature) {
    const QString key = TranslatedPanelKey(kSignaturePanel);
    IQD_PanelMgr* panels = m_app->GetUIMgr()->GetPanelMgr();
    panels->RegisterPanelProxyFactory(key, [this, key](IQD_App*) { return new apptest::FakePanelProxy(key, &m_panelLog); });
    // Without a clip box, and with one over the seal's left half.
    for (const bool clipped : {false, true}) {
        SCOPED_TRACE(clipped);
        if (!OpenInvoice()) GTEST_SKIP() << "no corpus";
        panels->ShowPage(ActiveFrame(), key);
        m_panelLog.clear();
        XK::CDocument* model = ActiveFrame()->GetOFDDocument()->GetSdkDocument();
        std::vector<StampPlace> places;
        for (int i = 0; i < Sign()->GetStampAnnotCount(); ++i) {
            XK::CStamp* stamp = Sign()->GetStampAnnot(i);
            if (clipped) {
                const XK::OfdBox b = stamp->GetBoundary();
                // The clip box is measured from the stamp's own corner and not from the page's, so
                // the left half starts at 0,0 wherever the seal lies.
                stamp->SetClip(XK::OfdBox{0, 0, b.width / 2, b.height});
            }
            places.push_back({stamp->GetPageRef(), stamp->GetBoundary(), stamp->GetClip()});
        }
        ASSERT_FALSE(places.empty());
        // The drawings and the image count are taken while the signature is still there;
        // afterwards there is nothing left to compare with.
        const double redBefore = RedOnPage(model);
        const int inkBefore = InkUnder(model, places[0].boundary);
        const size_t imagesBefore = ImagesOfLastLayer(model->GetPage(0)).size();

        ASSERT_TRUE(Seal()->PlaceSealImages());
        EXPECT_EQ(Signs()->GetSignCount(), 0);
        EXPECT_TRUE(ActiveFrame()->GetOFDDocument()->IsModified());
        EXPECT_EQ(m_panelLog, apptest::EventLog{"update " + key.toStdString()});
        // One image per stamp at the end of its page's last layer.
        const std::vector<XK::CImageObject*> images = ImagesOfLastLayer(model->GetPage(0));
        // New images go behind those already in the layer, so places[i] matches
        // images[imagesBefore + i].
        ASSERT_EQ(images.size(), imagesBefore + places.size());
        uint32_t resource = 0;
        for (size_t i = 0; i < places.size(); ++i) {
            const XK::CImageObject* image = images[imagesBefore + i];
            const XK::OfdBox& b = places[i].boundary;
            // The test looks at page 0 only, which is enough as long as each stamp lies on it.
            EXPECT_EQ(places[i].pageId, model->GetPage(0)->GetID());
            // An image fills a unit square, and the matrix stretches it to the size of the stamp:
            // a box of 40 x 30 gives a = 40 and d = 30. The place on the page is held by the
            // boundary, so e and f stay 0.
            const XK::OfdMatrix ctm = image->GetCTM();
            EXPECT_EQ(ctm.a, b.width);
            EXPECT_EQ(ctm.b, 0);
            EXPECT_EQ(ctm.c, 0);
            EXPECT_EQ(ctm.d, b.height);
            EXPECT_EQ(ctm.e, 0);
            EXPECT_EQ(ctm.f, 0);
            const XK::OfdBox shown = image->GetBoundary();
            EXPECT_EQ(shown.x, b.x);
            EXPECT_EQ(shown.y, b.y);
            EXPECT_EQ(shown.width, b.width);
            EXPECT_EQ(shown.height, b.height);
            EXPECT_EQ(image->GetAlpha(), 255);
            // One resource serves every stamp of the signature.
            if (i == 0) resource = image->GetResourceID();
            EXPECT_EQ(image->GetResourceID(), resource);
            const XK::CClips* clips = image->GetClips();
            if (!clipped) {
                // Without a clip box the image must carry no clip at all, not one as large as the
                // stamp.
                EXPECT_EQ(clips, nullptr);
                continue;
            }
            ASSERT_NE(clips, nullptr);
            // With the flag off, the clip is not put through the image's matrix. Its path is
            // therefore in the units of the boundary, not in those of the unit square, which would
            // stretch it a second time.
            EXPECT_FALSE(clips->GetTransFlag());
            ASSERT_EQ(clips->GetClipCount(), 1);
            ASSERT_EQ(clips->GetClip(0)->GetAreaCount(), 1);
            const XK::CPathObject* path = clips->GetClip(0)->GetArea(0)->GetPath();
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(path->GetBoundary().width, b.width);
            // The area inside the path is what shows, so it has to be filled; a stroke would add
            // the width of a line to it.
            EXPECT_TRUE(path->IsFill());
            EXPECT_FALSE(path->IsStroke());
            const XK::CPathData* data = path->GetPathData();
            ASSERT_NE(data, nullptr);
            ASSERT_GE(data->GetPointCount(), 4u);
            // In a rectangle drawn from its origin, the point with index 2 is the opposite corner,
            // so its coordinates are the clip's width and height.
            EXPECT_EQ(data->GetPoint(2)->x, places[i].clip.width);
            EXPECT_EQ(data->GetPoint(2)->y, places[i].clip.height);
        }
        auto media = std::dynamic_pointer_cast<XK::CMultimedia>(model->GetResources()->GetResourceByID(resource));
        ASSERT_TRUE(media);
        EXPECT_EQ(media->GetMediaType(), L"Image");
        EXPECT_TRUE(QString::fromStdWString(media->GetMediaFileName()).endsWith(".png"));
        std::string bytes;
        // The bytes are read through the resource and decoded as PNG, so the file name's ending
        // and the content are both checked.
        ASSERT_TRUE(XK::ReadWholeStream(media->GetMediaFileStream().Get(), bytes));
        EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(bytes), "PNG").isNull());
        if (!clipped) {
            // The seal's red is still there, now drawn by the page.
            const double redAfter = RedOnPage(model);
            // The lower limit also rules out the -1 of a page that could not be drawn. The amounts
            // of red may then differ by one percent: 2000 for a sum of 200000.
            ASSERT_GT(redBefore, 100000);
            EXPECT_NEAR(redAfter, redBefore, redBefore / 100.0);
            // What lies under the seal still shows through its picture.
            EXPECT_GT(InkUnder(model, places[0].boundary), inkBefore * 9 / 10) << inkBefore;
            // Saved and read again: the images stay, no signature.
            QByteArray saved;
            ASSERT_TRUE(ActiveFrame()->GetOFDDocument()->SaveToBuffer(saved));
            // The saved bytes are opened by a parser of their own, so what follows comes from the
            // written package and not from the document in memory.
            std::unique_ptr<XK::CParser> parser = XK::test::OpenPackage(saved.toStdString());
            ASSERT_TRUE(parser);
            XK::CDocument* reread = parser->GetDocument(XK::DocRef{0, -1});
            ASSERT_NE(reread, nullptr);
            // A document without a signature list and one with an empty list are both accepted.
            EXPECT_TRUE(!reread->GetSignatures() || reread->GetSignatures()->GetSignCount() == 0);
            EXPECT_EQ(ImagesOfLastLayer(reread->GetPage(0)).size(), imagesBefore + places.size());
            EXPECT_NEAR(RedOnPage(reread), redBefore, redBefore / 100.0);
        }
        m_window->CloseAllChildFrames();
    }
}

TEST_F(SealTransitionTest, FlatteningKeepsASignatureWhosePictureCannotBeHad) {
    ASSERT_TRUE(Open("Doc_0/Signs/Sign_0/SignedValue.dat", [](std::string& d) { d.clear(); }));
    XK::CDocument* model = ActiveFrame()->GetOFDDocument()->GetSdkDocument();
    const size_t imagesBefore = ImagesOfLastLayer(model->GetPage(0)).size();
    // True is returned although no image was placed, so the return value does not prove that the
    // page changed; the checks below do. Removing the signature without its picture would lose the
    // seal from the page.
    EXPECT_TRUE(Seal()->PlaceSealImages());
    EXPECT_EQ(Signs()->GetSignCount(), 1);
    EXPECT_EQ(ImagesOfLastLayer(model->GetPage(0)).size(), imagesBefore);
    // With nothing placed or removed, the document must not count as changed.
    EXPECT_FALSE(ActiveFrame()->GetOFDDocument()->IsModified());
}

// A seal whose picture is an OFD package of 40 x 40 mm: its first page at
// 96 pixels per inch, 151 x 151, as PNG.
TEST(SealPictureBytes, AnOfdPackagePictureIsDrawnAtNinetySixPixelsPerInch) {
    namespace t = XK::test;
    // A red square of 20 mm in the middle of the page, so that the inner package has something to
    // draw.
    const std::string page =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Content>"
        "<ofd:Layer ID=\"2\"><ofd:PathObject ID=\"3\" Boundary=\"10 10 20 20\" Fill=\"true\"><ofd:FillColor "
        "Value=\"224 0 0\"/><ofd:AbbreviatedData>M 0 0 L 20 0 L 20 20 L 0 20 C</ofd:AbbreviatedData></ofd:PathObject>"
        "</ofd:Layer></ofd:Content></ofd:Page>";
    // A complete one-page document is built in memory. Its page area of 40 x 40 mm decides the
    // size of the picture.
    const std::string package = t::MakePackage(
        {{"OFD.xml", t::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml", t::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 40 "
                                               "40</ofd:PhysicalBox></ofd:PageArea>",
                                               "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
         {"Doc_0/Pages/Page_0/Content.xml", page}});
    sealtest::SignedPackageSpec spec;
    // The signed value needs the digest of the signature's XML, which exists only when the outer
    // package is put together; hence a function and not finished bytes. It holds the inner package
    // by reference, so that string must live until SignedPackage has run.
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
    // The suffix describes the bytes returned, not the type named in the seal: ofd goes in and png
    // comes out.
    EXPECT_EQ(suffix, "png");
    const QImage image = QImage::fromData(bytes, "PNG");
    // 40 mm / 25.4 x 96 is 151.18, which gives 151 whole pixels on each side.
    EXPECT_EQ(image.size(), QSize(151, 151));
}

}  // namespace
