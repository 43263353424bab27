// Protected documents opened in the reader's real main window on the
// offscreen platform: the prompts that the open asks, what a wrong and a
// right answer do, that a cancel ends the open without the failure message,
// and that the opened pages draw as the unprotected copies do.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/helpers/AppLog.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/pdf/CQD_PDF_ChildFrame.h"
#include "docview/pdf/CQD_PDF_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/render/RenderPage.h"
#include "support/PfxFixture.h"
#include "support/ProtectionFixtures.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/ReaderWindowFixture.h"

namespace {

namespace fs = std::filesystem;

// Compared through QString::fromUtf8, so the literal must stay UTF-8 and match the window's
// message character for character.
const char* const kFailure = "文档打开失败！文档可能不存在或已损坏。";

// A missing file gives an empty QString instead of a path. The tests check isEmpty() and skip, so
// a machine without the corpus reports skips, not failures.
QString Corpus(const std::string& relative) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / relative;
    return fs::exists(path) ? QString::fromStdString(path.string()) : QString();
}
QString GmtFile(const std::string& name) { return Corpus("ofd/generated-by-ofdrw-2.4.0/" + name); }

// Reads without text translation, so two results can be compared byte for byte. A file that cannot
// be opened gives the same empty string as an empty file.
std::string ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

// One answer to a prompt: the texts for its edits, OK (or Cancel when
// cancel is set), and the message that the click showed.
struct Answer {
    // Pairs of a QLineEdit's object name and the text to put in it. The name must exist in the
    // prompt. Edits that are not listed are left as they stand, so a second answer can change the
    // password alone and keep the certificate path typed by the first.
    std::vector<std::pair<const char*, QString>> texts;
    bool cancel = false;
};

// What the prompt looked like and what it said.
struct PromptRecord {
    QString title;
    QString prompt;
    // In click order, with silent clicks left out: a wrong answer followed by a right one leaves
    // exactly one entry.
    QStringList messages;
};

// Answers the next modal prompt with each answer in turn; the last one
// should close it.
void Answer(PromptRecord& record, const std::vector<struct Answer>& answers) {
    // Has to be called before the open, because the handler runs later, while the open waits in
    // its prompt. For the same reason record is held by reference and must outlive the open, while
    // answers is copied, since callers pass a temporary. The function hides the struct of the same
    // name, so the type is spelled "struct Answer" from here on.
    apptest::WhenModal([&record, answers](QWidget* modal) {
        record.title = modal->windowTitle();
        // The label is optional: in a prompt without one, record.prompt stays empty.
        if (auto* label = modal->findChild<QLabel*>("label_2")) record.prompt = label->text();
        for (const struct Answer& answer : answers) {
            for (const auto& [name, text] : answer.texts) modal->findChild<QLineEdit*>(name)->setText(text);
            auto* button = modal->findChild<QToolButton*>(answer.cancel ? "toolButton_Cancel" : "toolButton_Ok");
            const QString message = apptest::ClickAndReadMessage(button);
            if (!message.isEmpty()) record.messages.append(message);
        }
    });
}

// Gives null when the document or the page is absent, which SamePixels then counts as a
// difference. The size and the opaque white background are fixed, so bitmaps from two documents
// can be compared directly.
std::unique_ptr<XK::CFX_DIBitmap> DrawPage(XK::CDocument* document, int index) {
    XK::CPage* page = document ? document->GetPage(index) : nullptr;
    if (!page) return nullptr;
    constexpr int kWidth = 420;
    constexpr int kHeight = 594;
    return XK::RenderPageToNewBitmap(page, XK::GetPageFitMatrix(page, kWidth, kHeight, 0), kWidth, kHeight,
                                     0xFFFFFFFF, nullptr);
}

// Null on either side is false, so two failed draws never pass as equal. Rows are compared one at
// a time over their visible bytes, which keeps any padding at the row ends out of the result. Both
// bitmaps must use 4 bytes per pixel: a width of 420 compares 1680 bytes per row.
bool SamePixels(const XK::CFX_DIBitmap* a, const XK::CFX_DIBitmap* b) {
    if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return false;
    const size_t rowBytes = static_cast<size_t>(a->GetWidth()) * 4;
    for (int y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(a->GetScanline(y), b->GetScanline(y), rowBytes) != 0) return false;
    return true;
}

class ProtectedWindowTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Answers filed by an earlier open would pass without a prompt.
        CQD_OFD_Document::ForgetRememberedAnswers();
        ReaderWindowTest::SetUp();
    }
    // The answers are held by the class, not by one document, so those given in this test would
    // otherwise reach the next test in the same process.
    void TearDown() override {
        ReaderWindowTest::TearDown();
        CQD_OFD_Document::ForgetRememberedAnswers();
    }
    // Page index of the file opened in the window as the user opens it,
    // drawn as DrawPage draws it; the window is closed again.
    std::unique_ptr<XK::CFX_DIBitmap> DrawOpenedPage(const QString& path, int index) {
        if (!m_window->OpenDocument(path)) return nullptr;
        // Drawn before the frames close, because the document is reached through the active frame.
        // The bitmap owns its pixels and outlives the close.
        auto bitmap = DrawPage(ActiveSdkDocument(), index);
        m_window->CloseAllChildFrames();
        return bitmap;
    }
    // Null when no frame is active or when its document is not a CQD_OFD_Document. The pointer is
    // borrowed from the open frame, so callers finish with it before closing.
    XK::CDocument* ActiveSdkDocument() {
        CQD_OFD_ChildFrame* frame = ActiveFrame();
        auto* document = frame ? dynamic_cast<CQD_OFD_Document*>(frame->GetDocument()) : nullptr;
        return document ? document->GetSdkDocument() : nullptr;
    }
    // Replaces a file of the same name. The QFile closes when the function returns, so the bytes
    // are on disk before the caller opens the path. EXPECT is used because ASSERT cannot return
    // from a function that yields a value.
    QString Write(const QString& name, const std::string& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    // Clearing the messages as well lets the next open in the same test be checked from an empty
    // list.
    void CloseAll() {
        m_window->CloseAllChildFrames();
        m_messages.clear();
    }

    // Removed with its contents when the fixture is destroyed, which is after TearDown has closed
    // the window.
    QTemporaryDir m_dir;
};

TEST_F(ProtectedWindowTest, PasswordPackageAsksUntilRightAndDrawsLikeItsDecryptedCopy) {
    const QString corpusFile = GmtFile("hello-enc-password.ofd");
    const QString decrypted = GmtFile("hello-enc-password.decrypted.ofd");
    if (corpusFile.isEmpty() || decrypted.isEmpty()) GTEST_SKIP() << "the ofdrw protected files are missing";
    // A copy of our own, which the save below may try to write.
    const QString file = Write("hello-enc-password.ofd", ReadBytes(corpusFile));
    // Every category of the log on: no password may reach it.
    const QString config = Write("config.ini",
                                 "[log]\nWriteLog=1\nOFD_General=1\nOFD_Seal=1\nAction=1\nAttachment=1\n"
                                 "Doc_Encrypt=1\nOFD_Provider=1\n");
    const QString logFile = m_dir.filePath("log/reader.log");
    SetupLog(config, logFile);
    PromptRecord prompt;
    Answer(prompt, {{{{"lineEdit_Pwd", "1234567"}}}, {{{"lineEdit_Pwd", "12345678"}}}});
    const bool opened = m_window->OpenDocument(file);
    // Ends logging before the file is read, and before the ASSERT below, which would leave the
    // test with the log still running.
    ShutdownLog();
    const std::string log = ReadBytes(logFile);
    // Shows that the log was really written; with an empty log the password search below would
    // pass without proving anything.
    EXPECT_NE(log.find("OpenDocument"), std::string::npos);
    // The wrong password is the first seven characters of the right one, so this single search
    // finds either of them.
    EXPECT_EQ(log.find("1234567"), std::string::npos);
    ASSERT_TRUE(opened) << m_messages.join('\n').toStdString();
    EXPECT_EQ(prompt.title, QStringLiteral("密码"));
    EXPECT_EQ(prompt.prompt, QStringLiteral("本文档是密码加密保护的文档，请输入密码以打开该文档。"));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("密码错误，请重新输入。")});
    EXPECT_TRUE(m_messages.isEmpty());
    XK::CDocument* document = ActiveSdkDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetPageCount(), 2);

    // Page 1 drawn from the protected parts is the decrypted copy's page 1.
    auto shown = DrawPage(document, 0);
    ASSERT_TRUE(shown);
    // The window shows it as the program exports the decrypted copy.
    QApplication::processEvents();
    apptest::ExpectPageMatches(ActiveView(), 0, apptest::ExportedPage(decrypted, 0, m_dir.filePath("out")));

    // The built-in cipher writes nothing: saving is refused and the file
    // stays as it was.
    auto* shownDocument = dynamic_cast<CQD_OFD_Document*>(ActiveFrame()->GetDocument());
    ASSERT_NE(shownDocument, nullptr);
    QStringList saveMessages;
    // The lambda refers to a local list, so the document must be gone before the test body ends;
    // closing the frames below sees to that.
    shownDocument->SetMessageSink([&saveMessages](const QString& text) { saveMessages.append(text); });
    const std::string before = ReadBytes(file);
    QString chosen;
    EXPECT_FALSE(shownDocument->Save(chosen));
    EXPECT_EQ(saveMessages, QStringList{QStringLiteral("文档保存失败！")});
    EXPECT_EQ(ReadBytes(file), before);

    m_window->CloseAllChildFrames();
    EXPECT_TRUE(SamePixels(shown.get(), DrawOpenedPage(decrypted, 0).get()));
}

TEST_F(ProtectedWindowTest, CertificatePackagesOpenWithTheirKeyFile) {
    const std::string keys = "keys/ofdrw/ofdrw-crypto/src/test/resources/";
    const QString certificate = Corpus(keys + "sign_cert.pem");
    const QString key = Corpus(keys + "sign_key.pem");
    if (certificate.isEmpty() || key.isEmpty()) GTEST_SKIP() << "the ofdrw keys are missing";
    const QString pfx = Write("sign.p12", XK::test::PfxFromPem(ReadBytes(certificate), ReadBytes(key), "p12-pass"));

    struct Case {
        const char* name;
        int pages;
    };
    for (const Case& c : {Case{"999", 5}, Case{"hello", 2}}) {
        SCOPED_TRACE(c.name);
        const QString file = GmtFile(std::string(c.name) + "-enc-cert.ofd");
        // The reference is the decrypted copy of the password package: hello-enc-cert.ofd is
        // compared with hello-enc-password.decrypted.ofd. This relies on both packages holding the
        // same first page.
        const QString decrypted = GmtFile(std::string(c.name) + "-enc-password.decrypted.ofd");
        // Passes over one missing pair and still runs the other case.
        if (file.isEmpty() || decrypted.isEmpty()) continue;
        PromptRecord prompt;
        Answer(prompt, {{{{"lineEdit_Cert", pfx}, {"lineEdit_CertPwd", "wrong"}}},
                        {{{"lineEdit_CertPwd", "p12-pass"}}}});
        ASSERT_TRUE(m_window->OpenDocument(file)) << m_messages.join('\n').toStdString();
        EXPECT_EQ(prompt.title, QStringLiteral("证书"));
        EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("证书密码错误或者证书错误，请确认。")});
        XK::CDocument* document = ActiveSdkDocument();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetPageCount(), c.pages);
        auto shown = DrawPage(document, 0);
        CloseAll();
        EXPECT_TRUE(SamePixels(shown.get(), DrawOpenedPage(decrypted, 0).get()));
    }
}

TEST_F(ProtectedWindowTest, ACancelledPromptEndsTheOpenWithoutTheFailureMessage) {
    const QString file = GmtFile("hello-enc-password.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "the ofdrw protected files are missing";
    // Three ways to dismiss the prompt: 0 clicks Cancel, 1 presses Escape, 2 closes the window.
    // Each must leave no frame and no message.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        apptest::WhenModal([way](QWidget* modal) {
            if (way == 0) QTest::mouseClick(modal->findChild<QToolButton*>("toolButton_Cancel"), Qt::LeftButton);
            if (way == 1) QTest::keyClick(modal, Qt::Key_Escape);
            if (way == 2) modal->close();
        });
        EXPECT_FALSE(m_window->OpenDocument(file));
        EXPECT_EQ(m_window->GetChildFrameCount(), 0);
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
        // The next failure is reported again.
        EXPECT_FALSE(m_window->OpenDocument(Write("not.ofd", "no package at all")));
        EXPECT_EQ(m_messages, QStringList{QString::fromUtf8(kFailure)});
        m_messages.clear();
    }
}

// The package's document count, as the multi-document paths ask for it:
// through the same prompt, and -1 after a cancel.
TEST_F(ProtectedWindowTest, PackageDocumentCountAsksForThePassword) {
    const QString file = GmtFile("999-enc-password.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "the ofdrw protected files are missing";
    PromptRecord prompt;
    Answer(prompt, {{{{"lineEdit_Pwd", "12345678"}}}});
    EXPECT_EQ(CQD_OFD_Document::CountPackageDocuments(m_app.get(), file, QString()), 1);
    EXPECT_EQ(prompt.title, QStringLiteral("密码"));
    // Without this the count below would be answered from the password just given, and no prompt
    // would appear to cancel.
    CQD_OFD_Document::ForgetRememberedAnswers();
    apptest::WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(CQD_OFD_Document::CountPackageDocuments(m_app.get(), file, QString()), -1);
    // Leaves the flag on for teardown, whatever the cancelled count set it to.
    m_app->SetShowMessagesFlag(true);
}

TEST_F(ProtectedWindowTest, EnvelopesOfAPackageOpenByPathAndFromMemory) {
    const QString source = Corpus("ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd");
    if (source.isEmpty()) GTEST_SKIP() << "999.ofd is not in the corpus";
    const std::string inner = ReadBytes(source);
    const XK::test::TestIdentity& identity = XK::test::Identity(XK::test::KeyKind::kSm2);
    const QString pfx = Write("holder.pfx", identity.pfx);
    const std::string byPassword = XK::test::PasswordEnvelopeOf(inner, "envelope-pw");
    const std::string byCertificate = XK::test::CertificateEnvelopeOf(inner, identity.pfx, XK::test::kPfxPassword);
    ASSERT_FALSE(byPassword.empty());
    ASSERT_FALSE(byCertificate.empty());
    struct Case {
        const char* name;
        // Points at the strings above, which outlive the table, so the packages are not copied
        // into each case.
        const std::string* bytes;
        std::vector<struct Answer> answers;
        QString message;
    };
    const Case cases[] = {
        {"password", &byPassword,
         {{{{"lineEdit_Pwd", "wrong"}}}, {{{"lineEdit_Pwd", "envelope-pw"}}}},
         QStringLiteral("密码错误，请确认。")},
        {"certificate", &byCertificate,
         {{{{"lineEdit_Cert", pfx}, {"lineEdit_CertPwd", "wrong"}}},
          {{{"lineEdit_CertPwd", QString::fromLatin1(XK::test::kPfxPassword)}}}},
         QStringLiteral("证书密码错误或者证书错误，请确认。")},
    };
    for (const Case& c : cases) {
        // Two envelopes opened two ways make four runs. Answers are not forgotten between them,
        // yet each run expects its wrong-password message, so an answer reused from an earlier run
        // would show up as an empty list.
        for (bool fromMemory : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromMemory ? " from memory" : " by path"));
            PromptRecord prompt;
            Answer(prompt, c.answers);
            if (fromMemory) {
                ASSERT_TRUE(m_app->OpenDocumentFromBuffer(c.bytes->data(), static_cast<qint64>(c.bytes->size()),
                                                          QStringLiteral("envelope.ofd")))
                    << m_messages.join('\n').toStdString();
            } else {
                ASSERT_TRUE(m_window->OpenDocument(Write(QString::fromLatin1(c.name) + ".ofd", *c.bytes)))
                    << m_messages.join('\n').toStdString();
            }
            EXPECT_EQ(prompt.messages, QStringList{c.message});
            XK::CDocument* document = ActiveSdkDocument();
            ASSERT_NE(document, nullptr);
            EXPECT_GT(document->GetPageCount(), 0);
            CloseAll();
        }
    }
}

// A PDF encrypted with qpdf: "usr" asks again, "user" opens it and it draws
// as the plain file does; a cancel ends the open without a failure.
TEST_F(ProtectedWindowTest, PasswordPdfAsksAgainUntilRight) {
    const QString plain = Corpus("pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf");
    if (plain.isEmpty()) GTEST_SKIP() << "Test.pdf is not in the corpus";
    if (QStandardPaths::findExecutable("qpdf").isEmpty()) GTEST_SKIP() << "qpdf is not installed";
    const QString encrypted = m_dir.filePath("locked.pdf");
    // The arguments are the user password, the owner password and the key length in bits. Zero is
    // qpdf's exit code for success.
    ASSERT_EQ(QProcess::execute("qpdf", {"--encrypt", "user", "owner", "256", "--", plain, encrypted}), 0);

    // The prompt checks nothing: "usr" closes it and the open asks again.
    PromptRecord first;
    PromptRecord second;
    // Answer() does not fit here, as it gives all its answers to one prompt. The handler for the
    // second prompt is set before the click that leads to it, because OpenDocument does not return
    // between the two.
    apptest::WhenModal([&](QWidget* modal) {
        first.title = modal->windowTitle();
        modal->findChild<QLineEdit*>("lineEdit_Pwd")->setText("usr");
        apptest::WhenModal([&](QWidget* next) {
            second.title = next->windowTitle();
            next->findChild<QLineEdit*>("lineEdit_Pwd")->setText("user");
            QTest::mouseClick(next->findChild<QToolButton*>("toolButton_Ok"), Qt::LeftButton);
        });
        QTest::mouseClick(modal->findChild<QToolButton*>("toolButton_Ok"), Qt::LeftButton);
    });
    ASSERT_TRUE(m_window->OpenDocument(encrypted)) << m_messages.join('\n').toStdString();
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(first.title, QStringLiteral("密码"));
    EXPECT_EQ(second.title, QStringLiteral("密码"));
    auto* frame = dynamic_cast<CQD_PDF_ChildFrame*>(m_window->GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    CQD_PDF_Document& document = *frame->GetPDFDocument();
    ASSERT_GT(document.GetPageCount(), 0);
    // Declared before the reference document that reads from it, so it is destroyed after it.
    XK::CStreamRef plainStream = XK::CStreamRef::Adopt(XK::OpenFileStream(plain.toStdWString(), XK::kFileReadOnly));
    std::unique_ptr<XK::PdfDocument> reference = XK::PdfDocument::Open(plainStream.Get());
    ASSERT_TRUE(reference && document.GetPdfDocument());
    // Both documents go through the same size, background and page matrix, so only their content
    // can differ. A failed load or render returns null, written as decltype(bitmap)() so that both
    // returns have one type.
    auto draw = [](XK::PdfDocument* pdf) {
        std::unique_ptr<XK::PdfPage> page = pdf->LoadPage(0);
        auto bitmap = XK::CFX_DIBitmap::Create(300, 400, XK::DibFormat::kBgra);
        bitmap->Clear(0xFFFFFFFF);
        if (!page || !page->Render(page->GetGeometry().userToPage, bitmap.get())) return decltype(bitmap)();
        return bitmap;
    };
    EXPECT_TRUE(SamePixels(draw(document.GetPdfDocument()).get(), draw(reference.get()).get()));

    apptest::WhenModal([](QWidget* modal) {
        QTest::mouseClick(modal->findChild<QToolButton*>("toolButton_Cancel"), Qt::LeftButton);
    });
    CloseAll();
    // The password accepted earlier must not be reused: if it were, this open would succeed
    // without a prompt.
    EXPECT_FALSE(m_window->OpenDocument(encrypted));
    EXPECT_EQ(m_window->GetChildFrameCount(), 0);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    // A cancelled open must leave message display switched on, or later failures would go
    // unreported.
    EXPECT_TRUE(m_app->GetShowMessagesFlag());
}

}  // namespace
