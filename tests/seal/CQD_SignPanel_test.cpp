// The signature panel and its tree in the reader's real window on the
// offscreen platform, over generated packages, a sealed PDF and the signed
// invoice of the corpus, checked by the real verifier.
#include "seal/CQD_SignPanelWidget.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include "app/IQD_PanelMgr.h"
#include "app/ui/UiCommandSet.h"
#include "app/IQD_UIMgr.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CDest.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/seal/Oes.h"
#include "panels/CQD_PanelActionsMgr.h"
#include "panels/CQD_PanelProxyBase.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CQD_SignPanelProxy.h"
#include "seal/CQD_SignTreeWidget.h"
#include "seal/CSeal_CertInfoDlg.h"
#include "seal/CSeal_Verify.h"
#include "seal/CSeal_VerifyResultDlg.h"
#include "seal/TrustedCertStore.h"
#include "tests/app/AppFakes.h"
#include "tests/seal/SealWindowFixture.h"
#include "tests/seal/SealDocuments.h"
#include "tests/seal/SealTestSupport.h"
#include "tests/seal/SignaturePackages.h"
#include "tests/seal/SignedPackageFixture.h"
#include "tests/support/PdfSealFixture.h"
#include "support/OpgFixture.h"

namespace {

// A line of a valid result: plain success, or the warning of a signer not
// established.
bool IsValidLine(const QString& line) {
    // Compares only the start, so "验证成功，签名应用后文档被修改" counts as valid too. The result must open the
    // string: an OFD line can be passed whole, while for a PDF field, whose line opens with the
    // signer, callers cut out the second part first.
    return line.startsWith(QStringLiteral("验证成功")) || line.startsWith(QStringLiteral("警告：签名数据有效"));
}

using sealtest::EnvScope;
using sealtest::PackageSpec;
using sealtest::SignatureSpec;

// Relative to the corpus folder. Where the corpus is absent, ReadCorpus gives no value and the
// test is skipped rather than failed.
const char k999[] = "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
// Anchored at both ends, so "验证时间：未知" does not match and nothing may follow the seconds. Capture 1
// is the bare time, which ExpectVerifiedLine parses.
const QRegularExpression kVerifiedAt(QStringLiteral("^验证时间：(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)$"));

// A panel without a menu gives an empty list, so the comparison in the test fails with a readable
// difference instead of a crash.
QStringList MenuTexts(CQD_SignPanelWidget* panel) {
    QStringList texts;
    if (QMenu* menu = panel->Actions()->GetMenu())
        for (QAction* action : menu->actions()) texts << action->text();
    return texts;
}

// Drives the panel as the reader does: Open loads bytes into the window, Panel shows the page and
// returns its widget, Act runs an action on a row, and Line reads back the status text. Tree rows
// and signature indexes are two separate numberings, because signatures without a row still count
// for Sign.
class SignPanelTest : public sealtest::SealWindowTest {
protected:
    // The window is torn down first and the issuer sets are reset after it, so the reset is the
    // last word and the next test does not start from sets left by this one.
    void TearDown() override {
        SealWindowTest::TearDown();
        XK::ResetIssuerSetsForTesting();
    }
    // The counter gives each document of a test its own file name, such as doc1.ofd and then
    // doc2.pdf. The suffix has to fit the bytes. A failure is already reported here with the
    // collected messages; callers still assert on the return value, because the rest of a test
    // needs an active document.
    bool Open(const std::string& bytes, const char* suffix = ".ofd") {
        const QString path = Write(QStringLiteral("doc%1%2").arg(++m_opened).arg(QLatin1String(suffix)), bytes);
        // Set before the document is opened, so that the view is created with this layout already
        // in place.
        m_settings->SetValue("PageLayout", 1, "prefersetting");
        const bool opened = m_window->OpenDocument(path);
        EXPECT_TRUE(opened) << m_messages.join('\n').toStdString();
        return opened;
    }
    // The signature panel of the active window, shown.
    CQD_SignPanelWidget* Panel() {
        // ShowPage comes before FindPageWidget, so the lookup is made for a page that has been
        // shown. The cast gives nullptr when there is no such page or it is another widget, hence
        // the ASSERT_NE in the tests.
        IQD_PanelMgr* panels = m_app->GetUIMgr()->GetPanelMgr();
        const QString key = TranslatedPanelKey(kSignaturePanel);
        panels->ShowPage(m_window->GetActiveChildFrame(), key);
        return dynamic_cast<CQD_SignPanelWidget*>(panels->FindPageWidget(m_window->GetActiveChildFrame(), key));
    }
    CSeal_Verify* Verify() { return CQD_Seal_Instance::From(m_app.get())->GetSealVerify(); }
    IQD_Base_Document* Document() { return m_app->GetActiveDocument(); }
    // The index runs over the signatures of the file, including those the tree leaves out. Use it
    // only while the active document is an OFD file with signatures, because neither the cast nor
    // the list is checked.
    XK::CSign* Sign(int i) {
        auto* ofd = dynamic_cast<IQD_OFD_Document*>(Document());
        return ofd->GetSdkDocument()->GetSignatures()->GetSign(i);
    }
    static QStringList TopTexts(CQD_SignTreeWidget* tree) {
        QStringList texts;
        for (int i = 0; i < tree->GetTopLevelCount(); ++i) texts << tree->GetTopLevelItem(i)->text();
        return texts;
    }
    // The status text sits in the first child of the top-level item. A row without an item or
    // without a child gives an empty string, which fails the comparisons instead of crashing.
    static QString Line(CQD_SignTreeWidget* tree, int row) {
        QStandardItem* item = tree->GetTopLevelItem(row);
        return item && item->hasChildren() ? item->child(0)->text() : QString();
    }
    // Runs a panel action on the top-level row, counting the dialogs shown.
    int Act(CQD_SignPanelWidget* panel, int row, int action) {
        // Must exist before the action runs, because it records the dialogs opened meanwhile, and
        // they open inside the call to OnPanelAction.
        sealtest::ModalScript script;
        // The action has no row argument: it works on the current item of the tree, so the row is
        // made current first.
        panel->Tree()->SetCurrentItem(panel->Tree()->GetTopLevelItem(row));
        panel->OnPanelAction(action);
        // Copied out because the script ends with this function. Each call replaces the boxes of
        // the one before.
        m_boxes = script.boxes;
        return static_cast<int>(script.boxes.size());
    }
    // The two lines of a verified OFD status line: the result and a time of
    // now.
    static void ExpectVerifiedLine(const QString& line, const QString& result) {
        const QStringList lines = line.split(QLatin1Char('\n'));
        // In a helper this assertion only returns from the helper. The calling test goes on, but
        // is marked as failed.
        ASSERT_EQ(lines.size(), 2) << line.toStdString();
        EXPECT_EQ(lines[0], result);
        const QRegularExpressionMatch time = kVerifiedAt.match(lines[1]);
        ASSERT_TRUE(time.hasMatch()) << lines[1].toStdString();
        // The text carries no zone, so it is read as local time, the same as currentDateTime
        // below.
        const QDateTime at = QDateTime::fromString(time.captured(1), QStringLiteral("yyyy-MM-ddThh:mm:ss"));
        // secsTo is negative for a time ahead of now, so the absolute value bounds both
        // directions. A minute leaves room for a slow run and still rules out a time taken from
        // the document.
        EXPECT_LE(std::abs(at.secsTo(QDateTime::currentDateTime())), 60);
    }

    // The dialogs of the latest Act call only; read them before the next one.
    std::vector<sealtest::ModalScript::Box> m_boxes;
};

}  // namespace

TEST_F(SignPanelTest, ListsOfdSignaturesByTheirStampsAndKinds) {
    PackageSpec spec;
    spec.pages = 3;
    // The third value of a signature below is the page of its own stamp, counted from 1, and 0
    // gives it none. This list adds a stamp on page 2, which only the first signature picks up.
    spec.signatureInFilePages = {2};
    spec.signatures = {
        {"Seal", "TestOES", 0},               // placed by the "SignatureInFile" stamp: page 2
        {"Seal", "TestOES", 0},               // no stamp: not listed
        {"Sign", "Quenlark_digitalsign", 0},  // certificate signature without page
        {"Cert", "Other", 1},
        {"Seal", "TestOES", 3},
    };
    ASSERT_TRUE(Open(sealtest::SignaturesPackage(spec)));
    CQD_SignPanelWidget* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // The layout is looked up by its object name and must be the one installed on the panel, not a
    // nested one.
    EXPECT_EQ(panel->findChild<QLayout*>(QStringLiteral("vBoxLayout")), panel->layout());
    EXPECT_EQ(MenuTexts(panel), (QStringList{"验证", "查看属性"}));
    CQD_SignTreeWidget* tree = panel->Tree();
    // Five signatures make four rows: index 0 is row 0, index 1 has no row, and indexes 2, 3 and 4
    // become rows 1, 2 and 3. The order of the file is kept.
    EXPECT_EQ(TopTexts(tree), (QStringList{"电子签章在第2页上", "数字签名", "数字签名在第1页上", "电子签章在第3页上"}));
    EXPECT_EQ(Line(tree, 0), QStringLiteral("签章未验证\n验证时间：未知"));
    EXPECT_EQ(Line(tree, 1), QStringLiteral("签名未验证\n验证时间：未知"));
    // The title and the status line choose their words separately: the "Cert" signature has the
    // title of a "数字签名", yet its line speaks of a "签章".
    EXPECT_EQ(Line(tree, 2), QStringLiteral("签章未验证\n验证时间：未知"));
    for (int row = 0; row < tree->GetTopLevelCount(); ++row) {
        EXPECT_EQ(CQD_SignTreeWidget::KindOf(tree->GetTopLevelItem(row)), kSignItemOfd);
        // The status line carries the kind as well as its parent, so code that starts from either
        // item gets the same answer.
        EXPECT_EQ(CQD_SignTreeWidget::KindOf(tree->GetTopLevelItem(row)->child(0)), kSignItemOfd);
    }
    // Row 3 belongs to index 4, which shows that rows hold their signature and that it cannot be
    // worked out from the row number.
    EXPECT_EQ(CQD_SignTreeWidget::ObjectOf(tree->GetTopLevelItem(3)), Sign(4));

    // A result for a signature without an item changes nothing; one for a
    // listed signature rewrites its line.
    panel->UpdateOFDSignatureItem(Sign(1), true, 0);
    EXPECT_EQ(TopTexts(tree).size(), 4);
    for (int row = 0; row < 4; ++row) EXPECT_TRUE(Line(tree, row).endsWith(QStringLiteral("验证时间：未知"))) << row;
    // One verifier result and the text expected for it. The flag and the status go together: 0, 4
    // and 5 come with a valid signature, 1, 2 and 3 with an invalid one, and 2 and 3 share a text.
    struct Case {
        bool valid;
        int status;
        const char* result;
    };
    for (const Case& c : {Case{true, 0, "验证成功，文档未修改"}, Case{true, 4, "警告：签名数据有效，但签名者及印章制作者的身份未知"},
                          Case{true, 5, "验证成功，签名应用后文档被修改"},
                          Case{false, 1, "验证失败，文档有修改"}, Case{false, 2, "验证失败，签名数据存在异常，文档状态未知"},
                          Case{false, 3, "验证失败，签名数据存在异常，文档状态未知"}}) {
        SCOPED_TRACE(c.status);
        // Only good until the update below, which replaces this item. It is made current so that
        // the last check of the loop has a selection to lose.
        QStandardItem* old = tree->GetTopLevelItem(3)->child(0);
        tree->SetCurrentItem(old);
        panel->UpdateOFDSignatureItem(Sign(4), c.valid, c.status);
        // The texts are plain char literals in the table, so they are decoded as UTF-8 here.
        ExpectVerifiedLine(Line(tree, 3), QString::fromUtf8(c.result));
        // The line is a new item: the selection on the old one is gone.
        EXPECT_EQ(tree->GetTopLevelItem(3)->rowCount(), 1);
        // Compared with the new child and not with the old pointer, which may no longer point to a
        // live item after the update.
        EXPECT_NE(tree->GetCurrentItem(), tree->GetTopLevelItem(3)->child(0));
    }
}

TEST_F(SignPanelTest, VerifyShowsTheDialogOnlyWhenAskedAndResultsReachTheTree) {
    const std::optional<std::string> corpus = sealtest::ReadCorpus(k999);
    if (!corpus) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(Open(*corpus));
    CQD_SignPanelWidget* panel = Panel();
    ASSERT_NE(panel, nullptr);
    CQD_SignTreeWidget* tree = panel->Tree();
    ASSERT_EQ(tree->GetTopLevelCount(), 1);
    EXPECT_TRUE(tree->GetTopLevelItem(0)->text().startsWith(QStringLiteral("电子签章在第")));
    // "验证" without the preference: no dialog, the line shows the result.
    EXPECT_EQ(Act(panel, 0, kSignPanelVerify), 0);
    // An OFD signature is keyed by its address, passed as const void*, while PDF fields use a
    // PdfObjectId. The cast selects that form of GetStatus.
    const int status = Verify()->GetStatus(static_cast<const void*>(Sign(0)));
    // Whether the signer counts as known is not fixed by this test, so both statuses are accepted
    // and the texts expected below are chosen from the one found.
    ASSERT_TRUE(status == kSealVerified || status == kSealSignerUnknown) << status;
    ExpectVerifiedLine(Line(tree, 0), status == kSealVerified ? QStringLiteral("验证成功，文档未修改")
                                                             : QStringLiteral("警告：签名数据有效，但签名者及印章制作者的身份未知"));
    // The row is opened by the verification, since the result is in the child line and would stay
    // hidden under a closed row.
    EXPECT_TRUE(tree->isExpanded(tree->IndexFromItem(tree->GetTopLevelItem(0))));
    // "查看属性" always shows it; "验证" too once the preference is on.
    EXPECT_EQ(Act(panel, 0, kSignPanelProperties), 1);
    // Without a known signer the dialog repeats the warning of the tree line; with one it has a
    // text of its own.
    EXPECT_EQ(m_boxes[0].text, status == kSealVerified ? QStringLiteral("签章有效\n\n-文档在签章后并未进行修改")
                                                       : QStringLiteral("警告：签名数据有效，但签名者及印章制作者的身份未知"));
    m_settings->SetValue("bShowVerifySealDlg", true, "prefersetting");
    EXPECT_EQ(Act(panel, 0, kSignPanelVerify), 1);

    // The verify command's results reach the panel through the verifier.
    m_settings->SetValue("bShowVerifySealDlg", false, "prefersetting");
    // The tree is filled anew, so the line can only show a result if the status was kept outside
    // the tree, by the verifier.
    panel->UpdatePanel(Document());
    EXPECT_TRUE(IsValidLine(Line(tree, 0)));  // the kept result
    {
        // Placed in its own block so that it covers just the command: a dialog opened by it would
        // otherwise wait for a user who is not there.
        sealtest::ModalScript script;
        EXPECT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_Seal", kCmdSealVerifyAll));
    }
    EXPECT_TRUE(IsValidLine(Line(tree, 0)));
}

TEST_F(SignPanelTest, TypeSignIsACertificateSignatureOnlyWithItsProvider) {
    PackageSpec spec;
    // Both entries have the type "Sign" and a stamp on page 1 and differ only in the provider, so
    // any difference in behaviour below comes from the provider.
    spec.signatures = {{"Sign", "TestOES", 1}, {"Sign", "Quenlark_digitalsign", 1}};
    ASSERT_TRUE(Open(sealtest::SignaturesPackage(spec)));
    // Switched on so that the missing dialog of the second row is caused by its route and not by
    // the preference.
    m_settings->SetValue("bShowVerifySealDlg", true, "prefersetting");
    CQD_SignPanelWidget* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // The titles are the same for both: the title follows the type, and the provider only matters
    // when the signature is verified.
    ASSERT_EQ(TopTexts(panel->Tree()), (QStringList{"数字签名在第1页上", "数字签名在第1页上"}));
    EXPECT_EQ(Line(panel->Tree(), 0), QStringLiteral("签名未验证\n验证时间：未知"));
    // The seal route shows its result by the preference and greys the
    // stamps of a failure; the certificate route does neither.
    EXPECT_EQ(Act(panel, 0, kSignPanelVerify), 1);
    // Stamps are greyed as a side effect of a failed check, so this has to be read after Act has
    // run on the row.
    EXPECT_TRUE(Sign(0)->GetStampAnnot(0)->IsGrey());
    EXPECT_EQ(Act(panel, 1, kSignPanelVerify), 0);
    EXPECT_FALSE(Sign(1)->GetStampAnnot(0)->IsGrey());
    // Both checks fail. The different dialogs and greying above therefore do not come from
    // different results.
    for (int row : {0, 1}) EXPECT_TRUE(Line(panel->Tree(), row).startsWith(QStringLiteral("验证失败"))) << row;
}

TEST_F(SignPanelTest, ActivatingASealShowsItsPage) {
    PackageSpec spec;
    spec.pages = 4;
    spec.signatures = {{"Sign", "Quenlark_digitalsign", 0}, {"Seal", "TestOES", 4}};
    ASSERT_TRUE(Open(sealtest::SignaturesPackage(spec)));
    CQD_SignPanelWidget* panel = Panel();
    ASSERT_NE(panel, nullptr);
    CQD_SignTreeWidget* tree = panel->Tree();
    ASSERT_EQ(tree->GetTopLevelCount(), 2);
    // Page indexes count from 0. With no current view the result is -1, which cannot be mistaken
    // for the first page.
    auto currentPage = [this] {
        IQD_PageView* view = Document()->GetCurrentPageView();
        return view ? view->GetPageIndex() : -1;
    };
    // Lets the layout and any pending scroll finish, so that the starting page is settled before
    // it is compared.
    QApplication::processEvents();
    ASSERT_EQ(currentPage(), 0);
    // A certificate signature's item does not scroll.
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    QTest::keyClick(tree, Qt::Key_Return);
    QApplication::processEvents();
    // The signature has no page, so the view has to stay where it was.
    EXPECT_EQ(currentPage(), 0);
    // Return on the seal's item, then a click.
    tree->SetCurrentItem(tree->GetTopLevelItem(1));
    QTest::keyClick(tree, Qt::Key_Return);
    QApplication::processEvents();
    // The stamp is on page 4 of the file, which is index 3.
    EXPECT_EQ(currentPage(), 3);
    // Back to the first page, then a click on the seal's item.
    XK::CDest top;
    top.Set(XK::kDestXYZ, {0, 0, 0, 0});
    // The destination names its page by ID, here 1, while GetPageView above takes the index 0 for
    // the same page.
    top.SetPageID(1);
    auto* firstPage = dynamic_cast<IQD_OFD_PageView*>(Document()->GetPageView(0));
    ASSERT_NE(firstPage, nullptr);
    firstPage->GoToOfdDest(top);
    QApplication::processEvents();
    // Needed for the click to prove anything: if the view were still on the seal's page, the last
    // comparison would hold without any scrolling.
    ASSERT_EQ(currentPage(), 0);
    // visualRect gives viewport coordinates, so the mouse events are sent to the viewport and not
    // to the tree itself.
    const QRect seal = tree->visualRect(tree->IndexFromItem(tree->GetTopLevelItem(1)));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, seal.center());
    QApplication::processEvents();
    EXPECT_EQ(currentPage(), 3);

    // A right press selects the item under the pointer and opens the menu.
    tree->SetCurrentItem(nullptr);
    const QRect first = tree->visualRect(tree->IndexFromItem(tree->GetTopLevelItem(0)));
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, first.center());
    // The current item was cleared before the press, so it can only have been set by the press.
    EXPECT_EQ(tree->GetCurrentItem(), tree->GetTopLevelItem(0));
    QMenu* menu = panel->Actions()->GetMenu();
    ASSERT_NE(menu, nullptr);
    // Checked between press and release, because the menu belongs to the press.
    EXPECT_TRUE(menu->isVisible());
    // Closed before the release, so that the release goes to the tree and not to an open popup.
    menu->close();
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, first.center());
}

TEST_F(SignPanelTest, PdfFieldsShowOnlyVerifyAndKeepTheirFirstLine) {
    XK::test::PdfSealSpec spec;
    spec.pages = 2;
    // The field's page counts from 0 here, so 1 gives the "第2页" of the title.
    spec.fields = {XK::test::PdfSealField{1}};
    ASSERT_TRUE(Open(XK::test::BuildSealedPdf(spec, sealtest::Pki().maker, sealtest::Pki().signer), ".pdf"));
    CQD_SignPanelWidget* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // PDF fields offer no "查看属性", so the menu is one entry shorter than for an OFD document.
    EXPECT_EQ(MenuTexts(panel), QStringList{"验证"});
    CQD_SignTreeWidget* tree = panel->Tree();
    ASSERT_EQ(TopTexts(tree), QStringList{"数字签名在第2页上"});
    EXPECT_EQ(CQD_SignTreeWidget::KindOf(tree->GetTopLevelItem(0)), kSignItemPdf);
    // A PDF line has three parts: the signer, the result and the time. OFD lines have only the
    // last two, so the positions differ by one.
    const QString before = Line(tree, 0);
    EXPECT_TRUE(before.startsWith(QStringLiteral("由"))) << before.toStdString();
    EXPECT_TRUE(before.endsWith(QStringLiteral("签名\n签名未验证\n验证时间：未知"))) << before.toStdString();
    // Kept so that the check after the verification can show that this part was left alone.
    const QString firstLine = before.section(QLatin1Char('\n'), 0, 0);

    EXPECT_EQ(Act(panel, 0, kSignPanelVerify), 0);
    const QStringList lines = Line(tree, 0).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], firstLine);  // no signer name came
    // The key is derived from the widget held by the row, and the verifier stores its status under
    // it. The same key finds the row again in UpdatePDFSignatureItem below.
    const XK::PdfObjectId key = CSeal_Verify::PdfSignatureKey(*tree->PdfWidgetOf(tree->GetTopLevelItem(0)));
    const int status = Verify()->GetStatus(key);
    EXPECT_TRUE(status == kSealVerified || status == kSealSignerUnknown) << status;
    EXPECT_EQ(lines[1], status == kSealVerified ? QStringLiteral("验证成功，文档未修改")
                                                : QStringLiteral("警告：签名数据有效，但签名者及印章制作者的身份未知"));
    EXPECT_TRUE(kVerifiedAt.match(lines[2]).hasMatch());
    // A signer name replaces the first line.
    panel->UpdatePDFSignatureItem(key, QStringLiteral("张三"), true);
    EXPECT_TRUE(Line(tree, 0).startsWith(QStringLiteral("由张三签名\n")));
    // A kept result is shown when the tree is filled again.
    panel->UpdatePanel(Document());
    // The result is the second part, and IsValidLine looks at the start of its argument, so the
    // part is cut out before the call.
    EXPECT_TRUE(IsValidLine(Line(tree, 0).section(QLatin1Char('\n'), 1, 1)));
}

// Bytes added after the seal: the line says that the file changed since,
// also when the tree is filled again.
TEST_F(SignPanelTest, APdfFieldWithBytesAddedAfterItShowsTheChange) {
    // The added text is a PDF comment behind the sealed file. It leaves the signed bytes as they
    // were, so the signature still holds and only the file around it has grown.
    const std::string pdf =
        XK::test::BuildSealedPdf(XK::test::PdfSealSpec{}, sealtest::Pki().maker, sealtest::Pki().signer) +
        "% added later\n";
    ASSERT_TRUE(Open(pdf, ".pdf"));
    CQD_SignPanelWidget* panel = Panel();
    ASSERT_NE(panel, nullptr);
    CQD_SignTreeWidget* tree = panel->Tree();
    ASSERT_EQ(tree->GetTopLevelCount(), 1);
    EXPECT_EQ(Act(panel, 0, kSignPanelVerify), 0);
    // One exact text is expected, with no second form for an unknown signer as in the test above.
    EXPECT_EQ(Line(tree, 0).section(QLatin1Char('\n'), 1, 1), QStringLiteral("验证成功，签名应用后文档被修改"));
    // The refilled tree must not fall back to "验证成功，文档未修改": the later change is part of the kept
    // result.
    panel->UpdatePanel(Document());
    EXPECT_EQ(Line(tree, 0).section(QLatin1Char('\n'), 1, 1), QStringLiteral("验证成功，签名应用后文档被修改"));
}

TEST_F(SignPanelTest, ThePdfCorpusFieldsBeforeAnyCheck) {
    const std::optional<std::string> corpus = sealtest::ReadCorpus("pdf/pdfsign/testdoc/multi.pdf");
    if (!corpus) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(Open(*corpus, ".pdf"));
    CQD_SignPanelWidget* panel = Panel();
    ASSERT_NE(panel, nullptr);
    CQD_SignTreeWidget* tree = panel->Tree();
    // With a single field the test could not show that each row gets the name of its own field.
    ASSERT_GT(tree->GetTopLevelCount(), 1);
    for (int row = 0; row < tree->GetTopLevelCount(); ++row) {
        const XK::PdfSignatureWidget* widget = tree->PdfWidgetOf(tree->GetTopLevelItem(row));
        ASSERT_NE(widget, nullptr);
        // Before a check the name comes from the field itself. An empty one is shown as "未知", so
        // the line never reads "由签名".
        const QString name = widget->name.empty() ? QStringLiteral("未知") : QString::fromStdString(widget->name);
        EXPECT_EQ(Line(tree, row).section(QLatin1Char('\n'), 0, 0), QStringLiteral("由%1签名").arg(name));
    }
}

TEST_F(SignPanelTest, ThePdfCorpusSignersAfterVerifyAreThoseOfPdfsig) {
    // pdfsig needs a path, while the reader is given the bytes read through ReadCorpus. Both must
    // mean the same file.
    const QString file = QStringLiteral(KR_CORPUS_DIR "/pdf/pdfsign/testdoc/multi.pdf");
    const std::optional<std::string> corpus = sealtest::ReadCorpus("pdf/pdfsign/testdoc/multi.pdf");
    if (!corpus) GTEST_SKIP() << "no corpus";
    QProcess pdfsig;
    pdfsig.start(QStringLiteral("pdfsig"), {file});
    // A machine without the program skips the test. Once it has started, not finishing in time is
    // a failure.
    if (!pdfsig.waitForStarted(10000)) GTEST_SKIP() << "no pdfsig";
    ASSERT_TRUE(pdfsig.waitForFinished(60000));
    // Common name -> whether pdfsig finds the signature valid.
    std::map<QString, bool> expected;
    QString name;
    // For each signature the name is printed before the validation line, so the name is remembered
    // until the verdict arrives and is then stored with it.
    for (const QString& line : QString::fromUtf8(pdfsig.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (text.startsWith(QStringLiteral("- Signer Certificate Common Name: ")))
            name = text.section(QStringLiteral(": "), 1);
        if (text.startsWith(QStringLiteral("- Signature Validation: ")))
            expected[name] = text.endsWith(QStringLiteral("Signature is Valid."));
    }
    // Output in another wording would leave the map empty; stopping here tells that apart from a
    // wrong tree.
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(Open(*corpus, ".pdf"));
    CQD_SignPanelWidget* panel = Panel();
    ASSERT_NE(panel, nullptr);
    CQD_SignTreeWidget* tree = panel->Tree();
    ASSERT_EQ(tree->GetTopLevelCount(), static_cast<int>(expected.size()));
    for (int row = 0; row < tree->GetTopLevelCount(); ++row) {
        SCOPED_TRACE(row);
        // The number of dialogs does not matter here, only the line that the verification leaves
        // behind.
        Act(panel, row, kSignPanelVerify);
        const QStringList lines = Line(tree, row).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3);
        ASSERT_TRUE(lines[0].startsWith(QStringLiteral("由")) && lines[0].endsWith(QStringLiteral("签名")));
        // Strips "由" in front and "签名" behind, three characters in all: "由张三签名" has size 5, and
        // mid(1, 2) leaves "张三".
        const QString signer = lines[0].mid(1, lines[0].size() - 3);
        ASSERT_EQ(expected.count(signer), 1u) << signer.toStdString();
        // Valid here includes the warning about an unknown signer and the success with later
        // changes, since pdfsig's verdict is about the signature alone.
        EXPECT_EQ(IsValidLine(lines[1]), expected[signer]) << lines[1].toStdString();
    }
}

TEST_F(SignPanelTest, OpgMembersAndThePackageSignature) {
    // Two OFD members: the second one's seal on its second page is page 5
    // of the package.
    PackageSpec first;
    first.pages = 3;
    first.signatures = {{"Seal", "TestOES", 1}};
    PackageSpec second;
    second.pages = 2;
    // The stamp on page 2 follows the three pages of the first member, 3 + 2 = 5. The signature
    // with page 0 has no stamp and gets no row.
    second.signatures = {{"Seal", "TestOES", 2}, {"Seal", "TestOES", 0}};
    XK::test::OpgSignSpec sign;
    const std::string opg = XK::test::MakeOpg({{"c/a.ofd", sealtest::SignaturesPackage(first)},
                                               {"c/b.ofd", sealtest::SignaturesPackage(second)}},
                                              &sign);
    ASSERT_TRUE(Open(opg, ".opg"));
    CQD_SignPanelWidget* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(MenuTexts(panel), (QStringList{"验证", "查看属性"}));
    CQD_SignTreeWidget* tree = panel->Tree();
    // The signature of the package comes first, then the seals of the members in package order,
    // with pages counted through the whole package.
    ASSERT_EQ(TopTexts(tree), (QStringList{"OPG文档中的数字签名1", "电子签章在第1页上", "电子签章在第5页上"}));
    EXPECT_EQ(CQD_SignTreeWidget::KindOf(tree->GetTopLevelItem(0)), kSignItemOpgPackage);
    EXPECT_EQ(Line(tree, 0), QStringLiteral("签名未验证\n验证时间：未知"));
    EXPECT_EQ(CQD_SignTreeWidget::KindOf(tree->GetTopLevelItem(2)), kSignItemOpgOfd);

    // "查看属性": the OPG result, then on "证书属性" the signer's
    // certificate.
    QStringList shown;
    // The dialogs are modal and hold up OnPanelAction until they close, so the test has to act
    // from a timer that keeps firing inside their event loops.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // No dialog is up yet or it is not shown yet; the next tick looks again.
        if (!modal || !modal->isVisible()) return;
        if (auto* result = qobject_cast<COPG_VerifyResultDlg*>(modal)) {
            shown << result->findChild<QLabel*>("label_Describe")->text();
            // The click opens the next dialog and returns only when that closes. Made from within
            // this handler it would block the poll, as Qt does not fire a timer again while its
            // own handler runs. The zero timer lets the handler return first, and with the dialog
            // as context it is dropped if the dialog goes away.
            QTimer::singleShot(0, result, [result] {
                QTest::mouseClick(result->findChild<QPushButton*>("pushButton_CertProperty"), Qt::LeftButton);
            });
        } else if (auto* certificate = qobject_cast<CSeal_CertInfoDlg*>(modal)) {
            shown << certificate->GetRecord().subject;
            certificate->close();
        } else if (auto* other = qobject_cast<QDialog*>(modal)) {
            // An unexpected dialog is dismissed, so the test fails on the collected texts instead
            // of hanging.
            other->reject();
        }
    });
    // Has to run before the action, which does not return while a dialog is open.
    poll.start();
    tree->SetCurrentItem(tree->GetTopLevelItem(0));
    panel->OnPanelAction(kSignPanelProperties);
    // One text from each dialog. A dialog seen twice, or one that never came up, changes the
    // count, and the indexes below rely on it.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("签名"))) << shown[0].toStdString();
    EXPECT_EQ(shown[1], QStringLiteral("CN=Kelvane OPG signer"));
    // Showing the properties also verifies the package signature, so its line now has a time. For
    // this kind the line has two parts and the time is the second.
    EXPECT_TRUE(kVerifiedAt.match(Line(tree, 0).section(QLatin1Char('\n'), 1, 1)).hasMatch());
}

// The panel over a document in memory, with the documents switched.
TEST(SignPanel, UpdatePanelWithANewDocumentLeavesNoOldItem) {
    // Set before the seal module is created, so that no provider folder named by the caller's
    // environment takes part.
    EnvScope home("OES_HOME", std::nullopt);
    apptest::FakeApp app;
    auto* module = new CQD_Seal_Instance(&app);
    app.RegisterInstance(module);
    PackageSpec three;
    three.pages = 3;
    three.signatures = {{"Seal", "TestOES", 1}, {"Seal", "TestOES", 2}, {"Seal", "TestOES", 3}};
    PackageSpec one;
    one.signatures = {{"Sign", "Quenlark_digitalsign", 0}};
    // Both documents are declared before the frame and the panel that refer to them, so they are
    // destroyed after them.
    sealtest::PackageDocument first(&app, sealtest::SignaturesPackage(three));
    sealtest::PackageDocument second(&app, sealtest::SignaturesPackage(one));
    apptest::FakeChildFrame frame(&first);
    app.activeDocument = &first;
    CQD_SignPanelProxy proxy(nullptr);
    CQD_SignPanelWidget panel(&app, &proxy, nullptr);
    panel.InitPanel(&frame);
    EXPECT_EQ(proxy.GetDocument(), &first);
    ASSERT_EQ(panel.Tree()->GetTopLevelCount(), 3);
    // The active document and the argument of UpdatePanel are changed together, as in the reader,
    // so that the panel cannot get two different answers.
    app.activeDocument = &second;
    panel.UpdatePanel(&second);
    EXPECT_EQ(proxy.GetDocument(), &second);
    // Going from three rows to one shows leftovers: rows added to the old ones would make four.
    ASSERT_EQ(panel.Tree()->GetTopLevelCount(), 1);
    EXPECT_EQ(panel.Tree()->GetTopLevelItem(0)->text(), QStringLiteral("数字签名"));
    // Counted in the model as well, so an old row that is merely hidden from the tree would be
    // noticed.
    EXPECT_EQ(panel.Tree()->Model()->rowCount(), 1);
    // Nothing current: the actions do nothing.
    panel.Tree()->SetCurrentItem(nullptr);
    panel.OnPanelAction(kSignPanelVerify);
    EXPECT_EQ(panel.Tree()->GetTopLevelItem(0)->child(0)->text(), QStringLiteral("签名未验证\n验证时间：未知"));
}
