// Certificate signatures of OFD documents in the reader's real window on
// the offscreen platform: signing copies of the corpus invoice with
// PKCS#12 files made by the test and the project's keystore, and checking
// them again.
#include "seal/CDigitalSign_OFD_ToolHandler.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "app/IQD_PanelMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_OFD_Provider.h"
#include "panels/CQD_PanelProxyBase.h"
#include "docview/CQD_OFD_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSignRef.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/SafeSave.h"
#include "ofd/seal/Oes.h"
#include "seal/CDigitalSign_SignProxy.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CQD_SignPanelWidget.h"
#include "seal/CQD_SignTreeWidget.h"
#include "seal/CSeal_Sign.h"
#include "seal/CSeal_Verify.h"
#include "seal/CSelectCertDlg.h"
#include "seal/TrustedCertStore.h"
#include "support/OfdFixture.h"
#include "support/PfxFixture.h"
#include "tests/seal/SealWindowFixture.h"
#include "tests/seal/SealDocuments.h"
#include "tests/seal/SealTestSupport.h"

namespace {

using sealtest::EnvScope;

const char k999[] = "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";

// Answers the certificate dialog step by step (each step acts on the
// dialog once it shows again) and records every message box.
class CertScript : public QObject {
public:
    using Step = std::function<void(CSelectCertDlg*)>;
    // The timer runs from construction, so a script must exist before the call that opens a modal
    // window. That call blocks in its own event loop, where the timer still fires; without a
    // script it would wait for a user.
    explicit CertScript(std::vector<Step> steps) : m_steps(std::move(steps)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start();
    }
    QStringList boxes;
    // Counts different dialogs, not steps: a dialog that stays open after a refused entry is still
    // the same pointer as m_last, so three steps on it count as 1.
    int dialogs = 0;

private:
    // Handles at most one modal window per tick. A message box is answered first because it lies
    // over the dialog that opened it; the dialog becomes the active modal window again once the
    // box is closed.
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || m_busy) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            box->done(QMessageBox::Ok);
            return;
        }
        auto* dialog = qobject_cast<CSelectCertDlg*>(modal);
        if (!dialog) {
            if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
            return;
        }
        if (dialog != m_last) ++dialogs;
        m_last = dialog;
        // With the steps used up the dialog is cancelled, so an empty script means a user who
        // cancels at once, and a refused last step ends the same way.
        if (m_next >= m_steps.size()) {
            dialog->reject();
            return;
        }
        // The step runs from the event loop, so that the boxes it opens are
        // answered by this timer.
        m_busy = true;
        // Copies the step and moves on before it runs, so the queued call owns what it needs and
        // the next tick with this dialog takes the following step.
        Step step = m_steps[m_next++];
        QTimer::singleShot(0, dialog, [this, dialog, step] {
            // Cleared before the step and not after it: the click inside may block on a message
            // box, and Poll would ignore that box while m_busy is set.
            m_busy = false;
            step(dialog);
        });
    }
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_busy = false;
    QWidget* m_last = nullptr;
    QTimer m_timer;
};

// Takes both strings by value, since the step runs after Fill has returned. setText works on the
// certificate field although it is disabled for the user, and click() runs the dialog's handler
// before the step returns.
CertScript::Step Fill(const QString& cert, const QString& password) {
    return [cert, password](CSelectCertDlg* dialog) {
        dialog->findChild<QLineEdit*>("lineEdit_Cert")->setText(cert);
        dialog->findChild<QLineEdit*>("lineEdit_Pwd")->setText(password);
        dialog->findChild<QToolButton*>("toolButton_Ok")->click();
    };
}

class DigitalSignTest : public sealtest::SealWindowTest {
protected:
    // Clears the rename hook even when a test ended early; it is set through a free function, so
    // it does not go away with the fixture.
    void TearDown() override {
        SealWindowTest::TearDown();
        XK::SetRenameFunctionForTesting(nullptr);
    }
    // A copy of the corpus invoice, open; empty without the corpus.
    QString OpenInvoice() {
        const std::optional<std::string> bytes = sealtest::ReadCorpus(k999);
        if (!bytes) return {};
        // The counter gives each copy its own file, invoice1.ofd then invoice2.ofd, so a second
        // copy does not overwrite one that is already open. EXPECT is used below because ASSERT
        // cannot return from a function with a result.
        const QString path = Write(QStringLiteral("invoice%1.ofd").arg(++m_opened), *bytes);
        EXPECT_TRUE(m_window->OpenDocument(path)) << m_messages.join('\n').toStdString();
        return path;
    }
    CQD_OFD_Document* Document() { return dynamic_cast<CQD_OFD_Document*>(m_app->GetActiveDocument()); }
    XK::CSigns* Signs() { return Document()->GetSdkDocument()->GetSignatures(); }
    // Needs at least one signature. A new one goes to the end of the list, so after signing this
    // is the one just added: with 2 signatures, index 1.
    XK::CSign* Last() { return Signs()->GetSign(Signs()->GetSignCount() - 1); }
    CQD_Seal_Instance* Module() { return CQD_Seal_Instance::From(m_app.get()); }
    // Signs through command 11076 with the script's answers.
    bool SignBy(const std::vector<CertScript::Step>& steps, QStringList* boxes = nullptr, int* dialogs = nullptr) {
        CertScript script(steps);
        CDigitalSign_OFD_ToolHandler tool(m_app.get(), Module());
        const bool signedOk = tool.AddDigitalSign();
        // Assigned, not appended, so a list reused for a second call holds the boxes of that call
        // alone.
        if (boxes) *boxes = script.boxes;
        if (dialogs) *dialogs = script.dialogs;
        return signedOk;
    }
    // The result and the status answer different questions. An intact signature by an unknown
    // signer returns true with kDigitalSignSignerUnknown, while a modified document returns false
    // with kDigitalSignModified.
    bool Verify(XK::CSign* sign, int& status) {
        CDigitalSign_OFD_ToolHandler tool(m_app.get(), Module());
        return tool.VerifyDigitalSign(sign, status, false);
    }
    static std::string FileBytes(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll().toStdString();
    }

};

}  // namespace

// Each step draws one refusal, in the order the fields are checked: no certificate, no password,
// then a password that does not open the file. The steps are then used up, Poll cancels the dialog
// and SignBy returns false.
TEST_F(DigitalSignTest, TheDialogChecksItsFieldsAndThePassword) {
    if (OpenInvoice().isEmpty()) GTEST_SKIP() << "no corpus";
    const QString pfx = Write("rsa.pfx", XK::test::Identity(XK::test::KeyKind::kRsa).pfx);
    const int before = Signs()->GetSignCount();
    QStringList boxes;
    int dialogs = 0;
    // Empty fields, then a wrong password: the dialog stays open; then it
    // is cancelled.
    EXPECT_FALSE(SignBy({Fill(QString(), QString()), Fill(pfx, QString()), Fill(pfx, QStringLiteral("wrong"))}, &boxes,
                        &dialogs));
    EXPECT_EQ(boxes, (QStringList{"请选择一个证书", "密码不能为空", "密码错误或证书错误"}));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Signs()->GetSignCount(), before);
    CSelectCertDlg dialog(m_app.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择证书"));
    EXPECT_EQ(dialog.size(), QSize(373, 160));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit_Pwd")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("lineEdit_Cert")->isEnabled());
}

TEST_F(DigitalSignTest, SignedCopiesVerifyAfterReopening) {
    struct Key {
        const char* name;
        std::string pfx;
        const char* password;
    };
    std::string user;
    {
        QFile file(QStringLiteral(KR_SOURCE_DIR "/tests/fixtures/seal/USER.p12"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        user = file.readAll().toStdString();
    }
    const Key keys[] = {{"RSA", XK::test::Identity(XK::test::KeyKind::kRsa).pfx, XK::test::kPfxPassword},
                        {"SM2", XK::test::Identity(XK::test::KeyKind::kSm2).pfx, XK::test::kPfxPassword},
                        {"USER.p12", user, "777777"}};
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        const QString path = OpenInvoice();
        if (path.isEmpty()) GTEST_SKIP() << "no corpus";
        // Read and not taken as 0, because the invoice may bring signatures of its own. It is also
        // the index of the new signature.
        const int before = Signs()->GetSignCount();
        const QString pfx = Write(QStringLiteral("%1.pfx").arg(m_opened), key.pfx);
        QStringList boxes;
        ASSERT_TRUE(SignBy({Fill(pfx, QString::fromLatin1(key.password))}, &boxes));
        EXPECT_EQ(boxes, QStringList{"数字签名添加成功！"});
        EXPECT_FALSE(Document()->IsModified());
        // Read again from the file.
        std::unique_ptr<XK::CParser> parser = XK::test::OpenPackage(FileBytes(path));
        ASSERT_NE(parser, nullptr);
        XK::CSigns* signs = parser->GetDocument(XK::DocRef{0, -1})->GetSignatures();
        ASSERT_EQ(signs->GetSignCount(), before + 1);
        XK::CSign* sign = signs->GetSign(before);
        EXPECT_EQ(sign->GetType(), L"Sign");
        EXPECT_EQ(sign->GetProviderName(), L"Quenlark_digitalsign");
        EXPECT_EQ(sign->GetCompany(), L"Quenlark");
        EXPECT_EQ(sign->GetCheckMethod(), L"1.2.156.10197.1.401");
        EXPECT_EQ(sign->GetSignatureDateTime().size(), 19u);
        // This check gives 0 for intact content and does not judge the signer: Verify below
        // accepts the same signature but reports its signer as unknown.
        EXPECT_EQ(CDigitalSign_OFD_ToolHandler::CheckDigitalSign(parser->GetDocument(XK::DocRef{0, -1}), sign), 0);
        int status = -1;
        EXPECT_TRUE(Verify(Last(), status));
        // A signer the user does not trust: valid, identity not established.
        EXPECT_EQ(status, kDigitalSignSignerUnknown);
        // The verifier keeps that status.
        int kept = -1;
        EXPECT_TRUE(Module()->GetSealVerify()->VerifyOneSignature(Last(), kept, false));
        EXPECT_EQ(kept, kSealSignerUnknown);

        // Once the user trusts the signer's certificate, status 0.
        {
            std::vector<uint8_t> value, signer;
            Last()->GetSignedValue(value);
            // Takes the certificate out of the signature value itself, so what is trusted is the
            // one that signed.
            ASSERT_EQ(XK::GetPkcs7SignerCert(value.data(), static_cast<int>(value.size()), signer), 0);
            auto store = std::make_unique<TrustedCertStore>(m_dir.filePath(QStringLiteral("store%1.dat").arg(m_opened)));
            ASSERT_TRUE(store->Add(signer.data(), signer.size()));
            // The certificate is added before this line, because the move hands the store to the
            // module and leaves the local pointer null.
            Module()->SetCertificateHolder(std::move(store));
            EXPECT_TRUE(Verify(Last(), status));
            EXPECT_EQ(status, kDigitalSignValid);
            // Puts in a store without that certificate, so the next key starts with an untrusted
            // signer again.
            Module()->SetCertificateHolder(std::make_unique<TrustedCertStore>(m_dir.filePath("empty.dat")));
        }
        if (std::string(key.name) == "RSA") {
            // The value is a detached PKCS#7 over SM3 of Signature.xml, as
            // OpenSSL's own command sees it.
            std::vector<uint8_t> value;
            sign->GetSignedValue(value);
            // What was signed is the digest, not the XML: the digest's raw bytes are therefore
            // handed to OpenSSL as the detached content.
            const std::vector<uint8_t> digest = Sm3OfStream(sign->ReadSignatureFile().Get());
            const QString valueFile = Write("value.p7s", std::string(value.begin(), value.end()));
            const QString digestFile = Write("digest.bin", std::string(digest.begin(), digest.end()));
            QProcess openssl;
            // -binary keeps OpenSSL from translating line ends in the raw digest. -noverify skips
            // the certificate chain, which a certificate made by the test cannot satisfy; the
            // signature over the content is still checked, and exit code 0 reports success.
            openssl.start(QStringLiteral("openssl"),
                          {"smime", "-verify", "-binary", "-noverify", "-inform", "DER", "-in", valueFile, "-content",
                           digestFile, "-out", "/dev/null"});
            ASSERT_TRUE(openssl.waitForFinished(30000));
            EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        }
    }
}

TEST_F(DigitalSignTest, ChangedPartsModifiedDocumentsAndMissingReferences) {
    const QString path = OpenInvoice();
    if (path.isEmpty()) GTEST_SKIP() << "no corpus";
    const QString pfx = Write("sm2.pfx", XK::test::Identity(XK::test::KeyKind::kSm2).pfx);
    ASSERT_TRUE(SignBy({Fill(pfx, QString::fromLatin1(XK::test::kPfxPassword))}));
    // One referenced part changed: status 2, the value is not looked at.
    std::string signedBytes = FileBytes(path);
    // A separate model parsed from a copy of the bytes. The edits below stay in it, so the
    // window's document keeps its signature unchanged for the last Verify.
    std::unique_ptr<XK::CParser> parser = XK::test::OpenPackage(signedBytes);
    XK::CDocument* model = parser->GetDocument(XK::DocRef{0, -1});
    XK::CSign* sign = model->GetSignatures()->GetSign(model->GetSignatures()->GetSignCount() - 1);
    ASSERT_GT(sign->GetReferenceCount(), 1);
    XK::CSignRef* ref = sign->GetReference(0);
    std::wstring changed = ref->GetCheckValue();
    // Swaps the first character for one that surely differs and keeps the length: a value starting
    // with A gets B, another start such as Q gets A.
    changed[0] = changed[0] == L'A' ? L'B' : L'A';
    ref->SetCheckValue(changed);
    EXPECT_EQ(CDigitalSign_OFD_ToolHandler::CheckDigitalSign(model, sign), 2);
    ref->SetCheckValue(changed.substr(1));
    // A one-byte signature value would fail by itself; the answer stays 2 because the references
    // are judged first.
    sign->SetSignedValue(reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_EQ(CDigitalSign_OFD_ToolHandler::CheckDigitalSign(model, sign), 2);

    // A modified document: the warning and status 1.
    Document()->SetModified(true);
    int status = -1;
    CertScript script({});
    EXPECT_FALSE(Verify(Last(), status));
    EXPECT_EQ(status, kDigitalSignModified);
    EXPECT_EQ(script.boxes, QStringList{"警告：文档在数字签名后进行过修改。"});
    // With the flag cleared the same signature passes, so the refusal came from the document's
    // state and not from the signature.
    Document()->ClearModified();
    EXPECT_TRUE(Verify(Last(), status));
}

TEST(DigitalSignCheck, ASignatureWithoutReferencesProtectsNothing) {
    const std::optional<std::string> bytes = sealtest::ReadCorpus(k999);
    if (!bytes) GTEST_SKIP() << "no corpus";
    std::unique_ptr<XK::CParser> parser = XK::test::OpenPackage(*bytes);
    XK::CDocument* model = parser->GetDocument(XK::DocRef{0, -1});
    XK::CSign empty;
    // With no references a search for mismatches finds none, so this case needs a refusal of its
    // own. It gets the same 2 as a changed part, and so does a null model.
    EXPECT_EQ(CDigitalSign_OFD_ToolHandler::CheckDigitalSign(model, &empty), 2);
    EXPECT_EQ(CDigitalSign_OFD_ToolHandler::CheckDigitalSign(nullptr, &empty), 2);
}

TEST_F(DigitalSignTest, ALockedFileOrAFailedRenameLeavesTheOriginal) {
    const QString path = OpenInvoice();
    if (path.isEmpty()) GTEST_SKIP() << "no corpus";
    const QString pfx = Write("rsa.pfx", XK::test::Identity(XK::test::KeyKind::kRsa).pfx);
    const std::string original = FileBytes(path);
    const int before = Signs()->GetSignCount();
    // Another process holds a lock on the file: the message, no dialog.
    int ready[2];
    // The pipe tells the parent when the lock is held. Without it the signing could start before
    // the child has run, and would find the file free.
    ASSERT_EQ(pipe(ready), 0);
    // A second process is needed because these record locks belong to a process: one taken here
    // would not conflict with the tool's own access.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(path.toLocal8Bit().constData(), O_RDWR);
        // The zeroed start and length, counted from SEEK_SET, cover the whole file: length 0 means
        // up to its end.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const bool locked = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;
        char c = locked ? '1' : '0';
        (void)!write(ready[1], &c, 1);
        sleep(30);
        // _exit skips the exit handlers and static destructors copied from the parent, which must
        // not run twice.
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    QStringList boxes;
    int dialogs = 0;
    EXPECT_FALSE(SignBy({Fill(pfx, QString::fromLatin1(XK::test::kPfxPassword))}, &boxes, &dialogs));
    // Ending the child releases the lock, and waiting for it makes sure that happened before the
    // next attempt to sign.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(boxes, QStringList{"无法进行数字签名。请确认文档是否是只读或者其他应用程序正在使用。"});

    // The rename that puts the copy in place fails.
    XK::SetRenameFunctionForTesting([](const char*, const char*) { return -1; });
    EXPECT_FALSE(SignBy({Fill(pfx, QString::fromLatin1(XK::test::kPfxPassword))}, &boxes));
    EXPECT_EQ(boxes, QStringList{"由于文件权限或其他原因，导致数字签名失败！"});
    EXPECT_EQ(FileBytes(path), original);
    EXPECT_EQ(Signs()->GetSignCount(), before);
    XK::SetRenameFunctionForTesting(nullptr);
    // Hidden is in the filter because a temporary file may have a name starting with a dot, which
    // a plain listing leaves out.
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files))
        EXPECT_FALSE(name.contains(QStringLiteral("tempSign"))) << name.toStdString();
}

// The command as the ribbon's action proxy dispatches it: the certificate
// dialog, the signature in the file, the success message, the open
// signature panel listing the new signature, "Hand" current, the signing
// flag cleared.
TEST_F(DigitalSignTest, CommandSignsThroughTheUiDispatchAndRefreshesThePanel) {
    const QString path = OpenInvoice();
    if (path.isEmpty()) GTEST_SKIP() << "no corpus";
    const QString pfx = Write("sm2.pfx", XK::test::Identity(XK::test::KeyKind::kSm2).pfx);
    IQD_PanelMgr* panels = m_app->GetUIMgr()->GetPanelMgr();
    const QString key = TranslatedPanelKey(kSignaturePanel);
    panels->ShowPage(m_window->GetActiveChildFrame(), key);
    auto* panel = dynamic_cast<CQD_SignPanelWidget*>(panels->FindPageWidget(m_window->GetActiveChildFrame(), key));
    ASSERT_NE(panel, nullptr);
    const int items = panel->Tree()->GetTopLevelCount();
    const int before = Signs()->GetSignCount();
    const std::string original = FileBytes(path);
    Module()->GetSealSign()->SetSigning(false);

    {
        // The inner scope ends this script before the next one starts; two running timers would
        // both answer the same dialog.
        CertScript script({Fill(pfx, QString::fromLatin1(XK::test::kPfxPassword))});
        // True means the command was dispatched, not that something was signed: the cancelled run
        // below returns true as well.
        EXPECT_TRUE(DispatchUiTrigger(m_app.get(), QStringLiteral("OFD_Seal"), kCmdSealDigitalSign));
        EXPECT_EQ(script.dialogs, 1);
        EXPECT_EQ(script.boxes, QStringList{"数字签名添加成功！"});
    }
    ASSERT_EQ(Signs()->GetSignCount(), before + 1);
    EXPECT_EQ(Last()->GetProviderName(), L"Quenlark_digitalsign");
    EXPECT_NE(FileBytes(path), original);
    EXPECT_FALSE(Document()->IsModified());
    EXPECT_FALSE(Module()->GetSealSign()->IsSigning());
    EXPECT_EQ(m_app->GetProviderMgr()->GetOFDProvider()->GetCurrentToolName(), QStringLiteral("Hand"));
    ASSERT_EQ(panel->Tree()->GetTopLevelCount(), items + 1);
    EXPECT_EQ(panel->Tree()->GetTopLevelItem(items)->text(), QStringLiteral("数字签名"));

    // Cancelled: nothing signed, no message, the flag cleared all the same.
    CertScript cancel({});
    EXPECT_TRUE(DispatchUiTrigger(m_app.get(), QStringLiteral("OFD_Seal"), kCmdSealDigitalSign));
    EXPECT_EQ(cancel.dialogs, 1);
    EXPECT_TRUE(cancel.boxes.isEmpty());
    EXPECT_EQ(Signs()->GetSignCount(), before + 1);
    EXPECT_FALSE(Module()->GetSealSign()->IsSigning());
}

// A document held in memory (an embedding host's, without a file) is
// signed into a memory stream that the document reads from afterwards; the
// file of the window is not touched, and a certificate that cannot be read
// leaves nothing.
TEST_F(DigitalSignTest, SigningIntoMemoryReadsTheDocumentFromTheSignedCopy) {
    const QString path = OpenInvoice();
    if (path.isEmpty()) GTEST_SKIP() << "no corpus";
    const QString pfx = Write("rsa.pfx", XK::test::Identity(XK::test::KeyKind::kRsa).pfx);
    const std::string original = FileBytes(path);
    const int before = Signs()->GetSignCount();
    CDigitalSign_OFD_ToolHandler tool(m_app.get(), Module());

    XK::CStreamRef stream;
    EXPECT_EQ(tool.WriteDigitalSign(QString(), pfx, "wrong", false, &stream), -1);
    EXPECT_FALSE(stream);
    EXPECT_EQ(Signs()->GetSignCount(), before);
    EXPECT_EQ(tool.WriteDigitalSign(QString(), pfx, XK::test::kPfxPassword, false, nullptr), -1)
        << "neither a file nor a stream";

    // An empty path with a stream chooses memory as the target. No dialog takes part, so no script
    // is needed.
    ASSERT_EQ(tool.WriteDigitalSign(QString(), pfx, XK::test::kPfxPassword, false, &stream), 0);
    ASSERT_TRUE(stream);
    EXPECT_GT(stream->GetSize(), 0);
    EXPECT_EQ(FileBytes(path), original);
    ASSERT_EQ(Signs()->GetSignCount(), before + 1);
    // The copy in memory is a whole package with the new signature, and the
    // document's parts now come from it: the check reads every referenced
    // part through the document.
    std::string bytes;
    ASSERT_TRUE(XK::ReadWholeStream(stream.Get(), bytes));
    std::unique_ptr<XK::CParser> copy = XK::test::OpenPackage(bytes);
    ASSERT_NE(copy, nullptr);
    XK::CSigns* signs = copy->GetDocument(XK::DocRef{0, -1})->GetSignatures();
    ASSERT_EQ(signs->GetSignCount(), before + 1);
    EXPECT_EQ(CDigitalSign_OFD_ToolHandler::CheckDigitalSign(copy->GetDocument(XK::DocRef{0, -1}),
                                                             signs->GetSign(before)),
              0);
    EXPECT_EQ(CDigitalSign_OFD_ToolHandler::CheckDigitalSign(Document()->GetSdkDocument(), Last()), 0);
    int status = -1;
    // Verify stops at a modified document, so the flag is cleared to reach the signature itself.
    Document()->ClearModified();
    EXPECT_TRUE(Verify(Last(), status));
    EXPECT_EQ(status, kDigitalSignSignerUnknown);
}
