// The protection prompts: the four dialogs driven offscreen through QTest
// (their checks, messages and ways out), the prompt service's kept answers,
// and the module "Doc_Encrypt".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/CQD_App.h"
#include "app/CQD_InstanceFactory.h"
#include "app/CQD_MainWindow.h"
#include "app/helpers/TextHelpers.h"
#include "ofd/package/CEncrypter.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CipherProvider.h"
#include "seal/protect/CCertDlg.h"
#include "seal/protect/CEncryptMgr.h"
#include "seal/protect/CEnvelopeCertDlg.h"
#include "seal/protect/CEnvelopePwdDlg.h"
#include "seal/protect/CPasswordDlg.h"
#include "seal/protect/CQD_Encrypt_Instance.h"
#include "support/EncryptProviderFixture.h"
#include "support/OfdFixture.h"
#include "support/PfxFixture.h"
#include "support/ProtectionFixtures.h"
#include "tests/app/AppFakes.h"
#include "tests/app/ModalDriver.h"

namespace {

using apptest::FakeApp;

// Looks through the whole child tree by object name and gives null when no QToolButton there has
// it. The tests use the result unchecked, so a widget renamed in a dialog has to be renamed here
// too.
QToolButton* Button(QWidget* dialog, const char* name) { return dialog->findChild<QToolButton*>(name); }
QLineEdit* Edit(QWidget* dialog, const char* name) { return dialog->findChild<QLineEdit*>(name); }
QString LabelText(QWidget* dialog, const char* name) {
    auto* label = dialog->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// Clicks OK and gives the text of the message box the click raised; the tests take an empty text
// to mean that none was shown. Events still queued by the click run before the return, so the
// dialog's result and visibility can be checked straight away.
QString ClickOk(QWidget* dialog) {
    const QString message = apptest::ClickAndReadMessage(Button(dialog, "toolButton_Ok"));
    QApplication::processEvents();
    return message;
}

// Copies the bytes unformatted, so whitespace and zero bytes survive. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string SamplePackage() { return ReadBytes(KR_SAMPLE_HELLO); }

// A package protected with the tests' provider in one of its modes, opened
// and its provider initialised, for the dialogs to check against.
struct ProviderPackage {
    // Each step runs only if the one before it worked. A failure leaves encrypter null or answer
    // at -1, which is why tests assert on one of these before they drive a dialog.
    explicit ProviderPackage(const std::string& mode) {
        if (!folder.Ok()) return;
        parser = XK::test::OpenPackage(XK::test::ProtectedPackage(SamplePackage(), folder, mode));
        encrypter = parser ? parser->GetEncrypterMgr()->GetDefaultEncrypter() : nullptr;
        if (encrypter && encrypter->LoadProviderFromFolder(folder.Root())) answer = encrypter->InitProvider();
    }
    // Members are destroyed in reverse order, so the parser goes before the folder its provider
    // was loaded from. Keep the folder declared first.
    XK::test::CProviderFolder folder;
    std::unique_ptr<XK::CParser> parser;
    // Borrowed from the parser's encrypter manager, never deleted here. Tests declare the package
    // before the dialogs that take this pointer, so the dialogs are destroyed first.
    XK::CEncrypter* encrypter = nullptr;
    // What InitProvider returned, compared with the kProviderNeeds constants; still -1 if the
    // provider was never initialised.
    int answer = -1;
};

// Every test gets its own app and temporary folder, so a message flag cleared or a file written in
// one test does not reach the next. Both outlive the dialogs, which are locals of the test body
// and hold a pointer to the app.
class PromptTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes into a folder that
    // was not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The QFile closes when the function returns, so the bytes are on disk before a dialog opens
    // the path. Writing the same name again replaces the content, which the loop over key kinds
    // relies on. A failed open is reported, but the path is still returned.
    QString Write(const QString& name, const std::string& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    FakeApp app;
    QTemporaryDir dir;
};

// Compares exact texts and pixel sizes, so a change to a form's wording or layout has to be made
// here as well. No document or encrypter is needed: the dialogs get null or a path that leads
// nowhere.
TEST_F(PromptTest, FormsHaveTheirTitlesTextsAndSizes) {
    CPasswordDlg user(&app, nullptr, false);
    EXPECT_EQ(user.windowTitle(), QStringLiteral("密码"));
    EXPECT_EQ(user.size(), QSize(482, 130));
    EXPECT_EQ(LabelText(&user, "label_2"), QStringLiteral("本文档是密码加密保护的文档，请输入密码以打开该文档。"));
    EXPECT_EQ(LabelText(&user, "label"), QStringLiteral("密码:  "));
    EXPECT_EQ(Edit(&user, "lineEdit_Pwd")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Button(&user, "toolButton_Ok")->text(), QStringLiteral("确定"));
    EXPECT_EQ(Button(&user, "toolButton_Cancel")->text(), QStringLiteral("取消"));
    EXPECT_FALSE(user.windowFlags() & Qt::WindowContextHelpButtonHint);
    CPasswordDlg owner(&app, nullptr, true);
    EXPECT_EQ(LabelText(&owner, "label_2"), QStringLiteral("本文档是密码加密保护的文档，请输入所有者密码。"));

    CCertDlg certificate(&app, nullptr);
    EXPECT_EQ(certificate.windowTitle(), QStringLiteral("证书"));
    EXPECT_EQ(certificate.size(), QSize(616, 199));
    EXPECT_EQ(LabelText(&certificate, "label_2"), QStringLiteral("请选择对应证书和证书密码以打开该文档。"));
    EXPECT_EQ(LabelText(&certificate, "label_3"), QStringLiteral("选择证书："));
    EXPECT_EQ(LabelText(&certificate, "label"), QStringLiteral("证书密码："));
    EXPECT_EQ(Button(&certificate, "toolButton_Selectcert")->text(), QStringLiteral("浏览"));
    // A disabled edit takes no typing, so the path comes from the browse button. The tests below
    // put it in with setText instead of key clicks.
    EXPECT_FALSE(Edit(&certificate, "lineEdit_Cert")->isEnabled());
    EXPECT_EQ(Edit(&certificate, "lineEdit_CertPwd")->echoMode(), QLineEdit::Password);

    CEnvelopePwdDlg envelope(&app, QStringLiteral("/nowhere.ofd"));
    EXPECT_EQ(envelope.windowTitle(), QStringLiteral("密码"));
    EXPECT_EQ(envelope.size(), QSize(426, 129));
    EXPECT_EQ(LabelText(&envelope, "label_2"), QStringLiteral("本文档是信封加密保护的文档，请输入密码以打开该文档。"));
    CEnvelopeCertDlg envelopeCertificate(&app, QStringLiteral("/nowhere.ofd"));
    EXPECT_EQ(envelopeCertificate.windowTitle(), QStringLiteral("证书"));
    EXPECT_EQ(envelopeCertificate.size(), QSize(508, 191));
    EXPECT_EQ(LabelText(&envelopeCertificate, "label"), QStringLiteral("选择证书："));
    EXPECT_EQ(LabelText(&envelopeCertificate, "label_3"), QStringLiteral("证书密码："));
    EXPECT_FALSE(Edit(&envelopeCertificate, "lineEdit_Cert")->isEnabled());
}

TEST_F(PromptTest, PasswordDialogChecksThroughTheEncrypter) {
    ProviderPackage password("password");
    ProviderPackage noExport("no-export");
    // Only the first package has to ask for a password. The second is needed just for its
    // encrypter, which the owner case checks against.
    ASSERT_EQ(password.answer, XK::kProviderNeedsPassword);
    ASSERT_TRUE(noExport.encrypter);
    struct Case {
        const char* name;
        XK::CEncrypter* encrypter;
        bool owner;
        QString typed;
        QString message;
        bool accepted;
        QString left;  // the edit afterwards, when still open
    };
    // With no encrypter, any text that is not empty is accepted. "wrong" is refused, the edit is
    // emptied and GetPassword stays empty, while "secret" closes the dialog and is returned. The
    // wrong row comes before the right one because they share an encrypter that the right password
    // unlocks. In owner mode "secret" is refused on the package without export.
    const Case cases[] = {
        {"nothing typed", nullptr, false, "", "请输入密码。", false, ""},
        {"no checker", nullptr, false, "x", "", true, ""},
        {"wrong password", password.encrypter, false, "wrong", "密码错误，请重新输入。", false, ""},
        {"right password", password.encrypter, false, "secret", "", true, ""},
        {"owner mode without export", noExport.encrypter, true, "secret", "密码错误，请重新输入。", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPasswordDlg dialog(&app, c.encrypter, c.owner);
        dialog.show();
        QTest::keyClicks(Edit(&dialog, "lineEdit_Pwd"), c.typed);
        EXPECT_EQ(ClickOk(&dialog), c.message);
        // A QDialog's result is already Rejected before it has finished, so the result alone
        // cannot tell a refused answer from a closed dialog. The visibility check below settles
        // that.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dialog.GetPassword(), c.typed);
        } else {
            EXPECT_EQ(Edit(&dialog, "lineEdit_Pwd")->text(), c.left);
            EXPECT_TRUE(dialog.GetPassword().isEmpty());
        }
    }
    // The right password unlocked the encrypter: its entries map is loaded.
    EXPECT_FALSE(password.encrypter->GetEntries().empty());
}

// The fields are checked in a fixed order: file, then password, then the pair through the
// encrypter. With both empty, only the message about the file appears.
TEST_F(PromptTest, CertificateDialogChecksFileThenPasswordThenBoth) {
    ProviderPackage certificate("certificate");
    ASSERT_EQ(certificate.answer, XK::kProviderNeedsCertificate);
    struct Case {
        const char* name;
        QString file;
        QString typed;
        QString message;
        bool accepted;
    };
    // The test writes nothing to /keys/user.pfx, yet the last row must be accepted. A dialog that
    // insisted on the file being there would fail it; the path has to go on to the encrypter as it
    // is.
    const Case cases[] = {
        {"both empty", "", "", "请选择证书文件。", false},
        {"no password", "/keys/user.pfx", "", "证书密码不能为空。", false},
        {"no file", "", "secret", "请选择证书文件。", false},
        {"wrong password", "/keys/user.pfx", "wrong", "证书密码错误或者证书错误，请确认。", false},
        {"right password", "/keys/user.pfx", "secret", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCertDlg dialog(&app, certificate.encrypter);
        dialog.show();
        Edit(&dialog, "lineEdit_Cert")->setText(c.file);
        QTest::keyClicks(Edit(&dialog, "lineEdit_CertPwd"), c.typed);
        EXPECT_EQ(ClickOk(&dialog), c.message);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dialog.GetCertificateFile(), c.file);
            EXPECT_EQ(dialog.GetCertificatePassword(), c.typed);
        } else {
            EXPECT_TRUE(dialog.isVisible());
            // Both texts stay for the user to correct.
            EXPECT_EQ(Edit(&dialog, "lineEdit_Cert")->text(), c.file);
            EXPECT_EQ(Edit(&dialog, "lineEdit_CertPwd")->text(), c.typed);
        }
    }
}

// Runs the same checks through both constructors, one taking a path and one taking a stream, since
// the dialog has to open the envelope itself to try a password.
TEST_F(PromptTest, EnvelopePasswordDialogChecksOnItsOwnParser) {
    const std::string envelope = XK::test::PasswordEnvelopeOf(SamplePackage(), "open sesame");
    ASSERT_FALSE(envelope.empty());
    const QString path = Write("envelope.ofd", envelope);
    // Lives until the test ends because the dialogs get only its raw pointer. In the stream round
    // the wrong and the right dialog share it, so a failed attempt must leave it fit to be read
    // again.
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(envelope.data(), envelope.size());
    for (bool byPath : {true, false}) {
        SCOPED_TRACE(byPath ? "by path" : "by stream");
        // Gives a new dialog on each call, so the right password is tried without anything left
        // over from the wrong one.
        auto make = [&] {
            return byPath ? std::make_unique<CEnvelopePwdDlg>(&app, path)
                          : std::make_unique<CEnvelopePwdDlg>(&app, stream.Get());
        };
        auto wrong = make();
        wrong->show();
        EXPECT_EQ(ClickOk(wrong.get()), QStringLiteral("请输入密码。"));
        QTest::keyClicks(Edit(wrong.get(), "lineEdit_Pwd"), "wrong");
        EXPECT_EQ(ClickOk(wrong.get()), QStringLiteral("密码错误，请确认。"));
        EXPECT_TRUE(wrong->isVisible());
        // The refused text stays here, whereas CPasswordDlg empties its edit after a wrong
        // password.
        EXPECT_EQ(Edit(wrong.get(), "lineEdit_Pwd")->text(), QStringLiteral("wrong"));
        auto right = make();
        right->show();
        QTest::keyClicks(Edit(right.get(), "lineEdit_Pwd"), "open sesame");
        EXPECT_EQ(ClickOk(right.get()), QString());
        EXPECT_EQ(right->result(), QDialog::Accepted);
        EXPECT_EQ(right->GetPassword(), QStringLiteral("open sesame"));
    }
    // Neither refused nor accepted answers may clear the app's message flag.
    EXPECT_TRUE(app.showMessages);
}

// The envelope's file gone while the dialog is open: no answer could pass,
// so the dialog says the document does not open and rejects.
TEST_F(PromptTest, EnvelopeDialogsRejectADocumentThatNoLongerOpens) {
    const std::string envelope = XK::test::PasswordEnvelopeOf(SamplePackage(), "open sesame");
    const QString path = Write("moved.ofd", envelope);
    CEnvelopePwdDlg dialog(&app, path);
    dialog.show();
    QTest::keyClicks(Edit(&dialog, "lineEdit_Pwd"), "open sesame");
    // The file goes after the dialog was made and the correct password typed, so the only thing
    // that can fail is opening the document at the click on OK.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(ClickOk(&dialog), QStringLiteral("文档打开失败！文档可能不存在或已损坏。"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.GetPassword().isEmpty());

    // A plain package in its place is no certificate envelope either.
    const QString plain = Write("plain.ofd", SamplePackage());
    CEnvelopeCertDlg certificate(&app, plain);
    certificate.show();
    // Both fields are filled so that the empty-field checks pass and the click gets as far as
    // opening the document. The message expected is the document's, not the one for a bad
    // certificate.
    Edit(&certificate, "lineEdit_Cert")->setText(QStringLiteral("/keys/user.pfx"));
    QTest::keyClicks(Edit(&certificate, "lineEdit_CertPwd"), "secret");
    EXPECT_EQ(ClickOk(&certificate), QStringLiteral("文档打开失败！文档可能不存在或已损坏。"));
    EXPECT_FALSE(certificate.isVisible());
}

// Runs once with an RSA and once with an SM2 identity. The failing dialog reads the envelope from
// a stream and the succeeding one from a path, so each key kind covers both constructors.
TEST_F(PromptTest, EnvelopeCertificateDialogOpensWithTheHoldersKeyOnly) {
    for (XK::test::KeyKind kind : {XK::test::KeyKind::kRsa, XK::test::KeyKind::kSm2}) {
        SCOPED_TRACE(kind == XK::test::KeyKind::kRsa ? "RSA" : "SM2");
        const XK::test::TestIdentity& identity = XK::test::Identity(kind);
        const std::string envelope =
            XK::test::CertificateEnvelopeOf(SamplePackage(), identity.pfx, XK::test::kPfxPassword);
        ASSERT_FALSE(envelope.empty());
        const QString path = Write("cert.ofd", envelope);
        const QString pfx = Write("holder.p12", identity.pfx);
        XK::CStreamRef stream = XK::CreateMemoryStreamCopy(envelope.data(), envelope.size());
        CEnvelopeCertDlg wrong(&app, stream.Get());
        wrong.show();
        Edit(&wrong, "lineEdit_Cert")->setText(pfx);
        // The path is set but no password typed, so the password message is due. The same dialog
        // then goes on to the wrong password, which shows that a refusal leaves it usable.
        EXPECT_EQ(ClickOk(&wrong), QStringLiteral("证书密码不能为空。"));
        QTest::keyClicks(Edit(&wrong, "lineEdit_CertPwd"), "wrong");
        EXPECT_EQ(ClickOk(&wrong), QStringLiteral("证书密码错误或者证书错误，请确认。"));
        EXPECT_TRUE(wrong.isVisible());
        // Marker texts: before an answer is accepted, GetCertificate must leave the caller's file
        // text alone instead of emptying it. The accepted dialog below then has to overwrite both.
        QString file = QStringLiteral("before");
        QString password = QStringLiteral("before");
        wrong.GetCertificate(file, password);
        EXPECT_EQ(file, QStringLiteral("before"));

        CEnvelopeCertDlg right(&app, path);
        right.show();
        Edit(&right, "lineEdit_Cert")->setText(pfx);
        QTest::keyClicks(Edit(&right, "lineEdit_CertPwd"), XK::test::kPfxPassword);
        EXPECT_EQ(ClickOk(&right), QString());
        EXPECT_EQ(right.result(), QDialog::Accepted);
        right.GetCertificate(file, password);
        EXPECT_EQ(file, pfx);
        EXPECT_EQ(password, QString::fromLatin1(XK::test::kPfxPassword));
    }
}

// Takes all four dialogs through three ways out. Each must forget what was typed; they differ in
// the app's message flag, which the password and certificate dialogs clear and the envelope
// dialogs leave set.
TEST_F(PromptTest, CancelEscAndCloseEmptyTheAnswerAndSilenceTheFailureMessage) {
    ProviderPackage certificate("certificate");
    const std::string envelope = XK::test::PasswordEnvelopeOf(SamplePackage(), "pw");
    const QString path = Write("envelope.ofd", envelope);
    // Cancel button, Esc sent to the dialog, and closing the window. The trace number in a failure
    // is the index here, so 1 means Esc.
    const std::function<void(QDialog*)> ways[] = {
        [](QDialog* d) { QTest::mouseClick(Button(d, "toolButton_Cancel"), Qt::LeftButton); },
        [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](QDialog* d) { d->close(); },
    };
    int way = 0;
    for (const auto& leave : ways) {
        SCOPED_TRACE(way++);
        app.showMessages = true;
        CPasswordDlg password(&app, nullptr, false);
        password.show();
        QTest::keyClicks(Edit(&password, "lineEdit_Pwd"), "typed");
        leave(&password);
        EXPECT_EQ(password.result(), QDialog::Rejected);
        EXPECT_FALSE(password.isVisible());
        EXPECT_TRUE(password.GetPassword().isEmpty());
        EXPECT_FALSE(app.GetShowMessagesFlag());

        // The password dialog has just cleared the flag. Without setting it again, the check after
        // this dialog would pass even if CCertDlg did nothing.
        app.showMessages = true;
        CCertDlg cert(&app, certificate.encrypter);
        cert.show();
        Edit(&cert, "lineEdit_Cert")->setText(QStringLiteral("/keys/user.pfx"));
        QTest::keyClicks(Edit(&cert, "lineEdit_CertPwd"), "typed");
        leave(&cert);
        EXPECT_FALSE(cert.isVisible());
        EXPECT_TRUE(cert.GetCertificateFile().isEmpty());
        EXPECT_TRUE(cert.GetCertificatePassword().isEmpty());
        EXPECT_FALSE(app.GetShowMessagesFlag());

        // The envelope dialogs leave the flag to their callers.
        app.showMessages = true;
        CEnvelopePwdDlg envelopePassword(&app, path);
        envelopePassword.show();
        QTest::keyClicks(Edit(&envelopePassword, "lineEdit_Pwd"), "typed");
        leave(&envelopePassword);
        EXPECT_FALSE(envelopePassword.isVisible());
        EXPECT_TRUE(envelopePassword.GetPassword().isEmpty());
        // Gets the password envelope although it asks for a certificate; the kind is of no matter,
        // since leaving the dialog tries no answer. The flag check below covers both envelope
        // dialogs at once.
        CEnvelopeCertDlg envelopeCertificate(&app, path);
        envelopeCertificate.show();
        leave(&envelopeCertificate);
        EXPECT_FALSE(envelopeCertificate.isVisible());
        EXPECT_TRUE(app.GetShowMessagesFlag());
    }
}

// Return and Enter in a password edit act as OK, a wrong answer included
// (its message shows and the dialog stays); Esc in the edit cancels.
TEST_F(PromptTest, ReturnAndEnterInThePasswordEditRunOkAndEscCancels) {
    ProviderPackage password("password");
    ProviderPackage certificate("certificate");
    ASSERT_TRUE(password.encrypter);
    ASSERT_TRUE(certificate.encrypter);
    const std::string envelope = XK::test::PasswordEnvelopeOf(SamplePackage(), "open sesame");
    const QString path = Write("envelope.ofd", envelope);
    // Types into the edit and presses the key there; the text of a message
    // box the key shows (dismissed at once), else empty.
    auto press = [](QLineEdit* edit, const QString& typed, Qt::Key key) {
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        // Shared with the timer's lambda, so the text stays valid whichever of the two finishes
        // last.
        auto seen = std::make_shared<QString>();
        // Queued before the key is pressed because a message box runs its own event loop inside
        // keyClick. The timer fires in that loop, reads the text and closes the box; queued
        // afterwards, it would never get its turn.
        QTimer::singleShot(0, [seen] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *seen = box->text();
                box->accept();
            }
        });
        QTest::keyClick(edit, key);
        // When no box appeared, the timer is still waiting. Running it now finds nothing to close
        // and keeps it from dismissing a box that belongs to a later press.
        QApplication::processEvents();
        return *seen;
    };
    // Qt reports the main Return key and the keypad's Enter as different keys, so a handler for
    // one does not cover the other.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
        // In the Enter round this encrypter has already accepted "secret" in the Return round, and
        // "wrong" must still be refused.
        CPasswordDlg wrong(&app, password.encrypter, false);
        wrong.show();
        EXPECT_EQ(press(Edit(&wrong, "lineEdit_Pwd"), "wrong", key), QStringLiteral("密码错误，请重新输入。"));
        EXPECT_TRUE(wrong.isVisible());
        CPasswordDlg right(&app, password.encrypter, false);
        right.show();
        EXPECT_EQ(press(Edit(&right, "lineEdit_Pwd"), "secret", key), QString());
        EXPECT_EQ(right.result(), QDialog::Accepted);
        EXPECT_EQ(right.GetPassword(), QStringLiteral("secret"));

        CCertDlg cert(&app, certificate.encrypter);
        cert.show();
        Edit(&cert, "lineEdit_Cert")->setText(QStringLiteral("/keys/user.pfx"));
        EXPECT_EQ(press(Edit(&cert, "lineEdit_CertPwd"), "secret", key), QString());
        EXPECT_EQ(cert.result(), QDialog::Accepted);

        CEnvelopePwdDlg envelopePassword(&app, path);
        envelopePassword.show();
        EXPECT_EQ(press(Edit(&envelopePassword, "lineEdit_Pwd"), "open sesame", key), QString());
        EXPECT_EQ(envelopePassword.result(), QDialog::Accepted);

        // The envelope's certificate prompt checks its fields first: the key
        // reaches that check.
        CEnvelopeCertDlg envelopeCertificate(&app, path);
        envelopeCertificate.show();
        EXPECT_EQ(press(Edit(&envelopeCertificate, "lineEdit_CertPwd"), "secret", key),
                  QStringLiteral("请选择证书文件。"));
        EXPECT_TRUE(envelopeCertificate.isVisible());
    }
    // The password typed is the right one, so Esc acting as OK would show up as an accepted
    // dialog.
    CPasswordDlg escaped(&app, password.encrypter, false);
    escaped.show();
    EXPECT_EQ(press(Edit(&escaped, "lineEdit_Pwd"), "secret", Qt::Key_Escape), QString());
    EXPECT_EQ(escaped.result(), QDialog::Rejected);
    EXPECT_FALSE(escaped.isVisible());
    EXPECT_TRUE(escaped.GetPassword().isEmpty());
}

// Opens the file chooser twice for each certificate dialog: cancelled first, which must keep the
// earlier path, then answered with a file, which must replace it.
TEST_F(PromptTest, BrowseStartsOnTheDesktopAndACancelKeepsTheFile) {
    ProviderPackage certificate("certificate");
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // A file dialog shown a missing folder starts elsewhere.
    ASSERT_TRUE(QDir().mkpath(desktop));
    // The content is no certificate and the path is still taken over: browsing only fills in the
    // edit, and the check waits for OK.
    const QString chosen = Write("chosen.pfx", "not really");
    struct Case {
        QDialog* dialog;
        QString filter;
    };
    CCertDlg packageDialog(&app, certificate.encrypter);
    CEnvelopeCertDlg envelopeDialog(&app, QStringLiteral("/nowhere.ofd"));
    // The two filters differ: the package dialog offers *.crt as well, the envelope dialog only
    // the two formats that can carry a private key.
    for (const Case& c : {Case{&packageDialog, "所有文件 (*.pfx *.p12 *.crt)"},
                          Case{&envelopeDialog, "所有文件 (*.pfx *.p12)"}}) {
        SCOPED_TRACE(c.filter.toStdString());
        c.dialog->show();
        QLineEdit* edit = Edit(c.dialog, "lineEdit_Cert");
        edit->setText(QStringLiteral("/earlier.pfx"));
        QString folder;
        QStringList filters;
        QString caption;
        // Set up before the click, because the click does not return until the file dialog has
        // closed. Capturing by reference works for the same reason: the locals are filled by the
        // time they are compared.
        apptest::WhenModal([&](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(files, nullptr);
            folder = files->directory().absolutePath();
            filters = files->nameFilters();
            caption = files->windowTitle();
            files->reject();
        });
        QTest::mouseClick(Button(c.dialog, "toolButton_Selectcert"), Qt::LeftButton);
        // Compared as QDir, not as strings, so two spellings of the same folder count as equal.
        EXPECT_EQ(QDir(folder), QDir(desktop));
        EXPECT_EQ(filters, QStringList{c.filter});
        EXPECT_EQ(caption, QStringLiteral("选择证书文件"));
        EXPECT_EQ(edit->text(), QStringLiteral("/earlier.pfx"));

        apptest::WhenModal([&](QWidget* modal) { apptest::TypeAndEnter(modal, chosen); });
        QTest::mouseClick(Button(c.dialog, "toolButton_Selectcert"), Qt::LeftButton);
        EXPECT_EQ(edit->text(), chosen);
    }
}

// The dialog hands the password on as GB18030: "密码" reaches the provider
// as C3 DC C2 EB; and an envelope whose password is "密码" opens with it.
TEST_F(PromptTest, PasswordsReachTheChecksAsGb18030) {
    ProviderPackage recording("recording");
    ASSERT_EQ(recording.answer, XK::kProviderNeedsPassword);
    CPasswordDlg dialog(&app, recording.encrypter, false);
    dialog.show();
    Edit(&dialog, "lineEdit_Pwd")->setText(QStringLiteral("密码"));
    EXPECT_EQ(ClickOk(&dialog), QString());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    char info[XK::kProviderInfoSize];
    ASSERT_TRUE(recording.encrypter->GetProviderInfo(info));
    // The info block is a row of fixed-width fields, and this is the one at index 4, holding the
    // received bytes as hex text. Two characters make four bytes in GB18030; UTF-8 would have made
    // six.
    EXPECT_STREQ(info + 4 * XK::kProviderInfoStride, "C3 DC C2 EB");

    // The envelope is sealed with the GB18030 bytes while the dialog gets the Unicode text, so it
    // opens only if the dialog converts the text in the same way.
    const QByteArray gb = QStringToAnsi(QStringLiteral("密码"));
    const std::string envelope = XK::test::PasswordEnvelopeOf(SamplePackage(), gb.toStdString());
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(envelope.data(), envelope.size());
    CEnvelopePwdDlg envelopeDialog(&app, stream.Get());
    envelopeDialog.show();
    Edit(&envelopeDialog, "lineEdit_Pwd")->setText(QStringLiteral("密码"));
    EXPECT_EQ(ClickOk(&envelopeDialog), QString());
    EXPECT_EQ(envelopeDialog.result(), QDialog::Accepted);
}

// ---- the service ------------------------------------------------------------

// Answers the next modal prompt: types the texts into the named edits and
// clicks OK, or cancels when typed is empty.
void AnswerPrompt(const std::vector<std::pair<const char*, QString>>& typed) {
    // The lambda copies the answers because it runs after this function has returned, when the
    // caller's temporary list is gone. It serves one prompt, so each prompt needs its own
    // AnswerPrompt call just before it.
    apptest::WhenModal([typed](QWidget* modal) {
        if (typed.empty()) {
            QTest::mouseClick(Button(modal, "toolButton_Cancel"), Qt::LeftButton);
            return;
        }
        for (const auto& [name, text] : typed) Edit(modal, name)->setText(text);
        QTest::mouseClick(Button(modal, "toolButton_Ok"), Qt::LeftButton);
    });
}

// Follows one service through a chain of prompts, so the order matters: each step starts from what
// the step before left in the service.
TEST_F(PromptTest, ServiceHandsAnswersOverOnceAndForgetsThemOnCancel) {
    ProviderPackage certificate("certificate");
    CEncryptMgr service(&app);
    // Starting from "stale" shows that GetPassword overwrites the caller's text with an empty one
    // when nothing is kept, instead of leaving it alone.
    QString password = QStringLiteral("stale");
    QString file = QStringLiteral("stale");

    // Two password prompts in a row: the second starts empty, and its
    // cancel leaves it empty.
    AnswerPrompt({{"lineEdit_Pwd", "one"}});
    ASSERT_TRUE(service.PromptPassword());
    AnswerPrompt({});
    EXPECT_FALSE(service.PromptPassword());
    service.GetPassword(password);
    EXPECT_TRUE(password.isEmpty());

    AnswerPrompt({{"lineEdit_Pwd", "two"}});
    ASSERT_TRUE(service.PromptPassword());
    service.GetPassword(password);
    EXPECT_EQ(password, QStringLiteral("two"));
    // Handed over: the service keeps no copy.
    service.GetPassword(password);
    EXPECT_TRUE(password.isEmpty());

    // A cancelled owner prompt leaves the caller's text and the kept one.
    AnswerPrompt({{"lineEdit_Pwd", "kept"}});
    ASSERT_TRUE(service.PromptPassword());
    QString owner = QStringLiteral("before");
    AnswerPrompt({});
    // The owner prompt hands its answer straight to the caller's text, apart from the password
    // kept for GetPassword. Cancelling it must therefore disturb neither "before" nor "kept".
    EXPECT_FALSE(service.PromptOwnerPassword(certificate.encrypter, owner));
    EXPECT_EQ(owner, QStringLiteral("before"));
    service.GetPassword(password);
    EXPECT_EQ(password, QStringLiteral("kept"));

    // A cancelled certificate prompt after an accepted one gives two empty
    // texts.
    AnswerPrompt({{"lineEdit_Cert", "/keys/user.pfx"}, {"lineEdit_CertPwd", "secret"}});
    ASSERT_TRUE(service.PromptCertificate(certificate.encrypter));
    AnswerPrompt({});
    EXPECT_FALSE(service.PromptCertificate(certificate.encrypter));
    service.GetCertificate(file, password);
    EXPECT_TRUE(file.isEmpty());
    EXPECT_TRUE(password.isEmpty());
    AnswerPrompt({{"lineEdit_Cert", "/keys/user.pfx"}, {"lineEdit_CertPwd", "secret"}});
    ASSERT_TRUE(service.PromptCertificate(certificate.encrypter));
    service.GetCertificate(file, password);
    EXPECT_EQ(file, QStringLiteral("/keys/user.pfx"));
    EXPECT_EQ(password, QStringLiteral("secret"));

    // A cancelled envelope certificate prompt leaves both outs as they were.
    const std::string envelope = XK::test::CertificateEnvelopeOf(
        SamplePackage(), XK::test::Identity(XK::test::KeyKind::kSm2).pfx, XK::test::kPfxPassword);
    const QString path = Write("cert.ofd", envelope);
    file = QStringLiteral("file before");
    password = QStringLiteral("password before");
    AnswerPrompt({});
    // Gives no result to test, so the unchanged texts are how a caller sees the cancel. The
    // certificate prompt above behaves differently: there GetCertificate empties both.
    service.PromptEnvelopeCertificate(path, file, password);
    EXPECT_EQ(file, QStringLiteral("file before"));
    EXPECT_EQ(password, QStringLiteral("password before"));
    AnswerPrompt({});
    // The password prompt returns its answer directly, and an empty text stands for a cancel. That
    // cannot be mistaken for an answer, since the dialog refuses an empty password.
    EXPECT_TRUE(service.PromptEnvelopePassword(path).isEmpty());
}

// Checks the module's place in the startup order, both as listed and as really asked for, and that
// the app's encrypt service comes and goes with the module.
TEST(ProtectionModule, DocEncryptIsMadeSixteenthAndTakesItsServiceAlong) {
    // The index counts from zero, so 15 is the sixteenth name.
    EXPECT_EQ(StartupInstanceNames().indexOf(QStringLiteral("Doc_Encrypt")), 15);
    QStringList asked;
    CQD_AppParts parts;
    parts.registry = [] { return std::make_unique<apptest::MemoryRegistry>(); };
    // Notes each name and passes the request on to the real factory, so the order is recorded
    // while real modules are made. The list is captured by reference and declared before the app,
    // so it outlives it.
    parts.instanceFactory = [&asked](const QString& name, IQD_App* app) {
        asked.append(name);
        return CreateInstanceByName(name, app);
    };
    auto app = std::make_unique<CQD_App>(std::move(parts));
    auto window = std::make_unique<CQD_MainWindow>(app.get());
    window->InitMainFrame();
    EXPECT_EQ(asked.indexOf(QStringLiteral("Doc_Encrypt")), 15);
    // Null both when no instance has that name and when it is of another type; the assertion
    // catches either before the pointer is used.
    auto* module = dynamic_cast<CQD_Encrypt_Instance*>(app->GetInstance(QStringLiteral("Doc_Encrypt")));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(app->GetEncryptService(), module->GetService());

    // The window was made with a pointer to the app, so it goes first. The module belongs to the
    // app's run and is not touched after this.
    window.reset();
    app.reset();

    FakeApp fake;
    IQD_Instance* own = CreateInstanceByName(QStringLiteral("Doc_Encrypt"), &fake);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(fake.GetEncryptService(), nullptr);
    // Release ends the use of this instance, and the app must then hold no service. A pointer left
    // behind would lead to a service that went with its module.
    own->Release();
    EXPECT_EQ(fake.GetEncryptService(), nullptr);
}

}  // namespace
