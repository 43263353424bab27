// Save As ".ofd" from a PDF window of the real main window on the offscreen
// platform: the PDF is converted (objects) into the chosen file, which opens
// in a new OFD window with the PDF's pages.
#include <gtest/gtest.h>

#include <filesystem>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "docview/IQD_Base_Document.h"
#include "tests/docview/ScriptedPasswords.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace {

namespace fs = std::filesystem;

class PdfSaveAsOfdTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ReaderWindowTest::SetUp();
    }
    // The Save As dialog answers the path.
    void AnswerSaveAs(const QString& path) {
        m_window->SetSaveFileDialog(
            [path](QWidget*, const QString&, const QString&, const QStringList&) { return path; });
    }
    QTemporaryDir m_dir;
};

TEST_F(PdfSaveAsOfdTest, ACorpusPdfSavedAsOfdOpensInAnOfdWindowWithItsPages) {
    const fs::path corpus = fs::path(KR_CORPUS_DIR) / "pdf/pdfsign/testdoc/aatl-datasheet.pdf";
    if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(QString::fromStdString(corpus.string())));
    IQD_Base_Document* pdf = m_app->GetActiveDocument();
    ASSERT_NE(pdf, nullptr);
    ASSERT_EQ(pdf->GetDocType(), 3);
    const int pages = pdf->GetPageCount();
    const QString target = m_dir.filePath("x.ofd");
    AnswerSaveAs(target);
    ASSERT_TRUE(m_window->SaveDocumentAs(QString())) << m_messages.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(target));
    IQD_Base_Document* ofd = m_app->GetActiveDocument();
    ASSERT_NE(ofd, nullptr);
    EXPECT_EQ(ofd->GetDocType(), 2);
    EXPECT_EQ(ofd->GetPageCount(), pages);
    EXPECT_EQ(m_window->GetChildFrameCount(), 2);
}

TEST_F(PdfSaveAsOfdTest, AnUntitledPdfConvertsFromItsBytesAndAFailureLeavesTheTarget) {
    const std::string bytes = XK::test::SimplePdf({{200, 100}, {300, 400}}, {"untitled"});
    ASSERT_TRUE(m_app->OpenDocumentFromBuffer(bytes.data(), static_cast<qint64>(bytes.size()), QString()));
    IQD_Base_Document* pdf = m_app->GetActiveDocument();
    ASSERT_NE(pdf, nullptr);
    ASSERT_TRUE(pdf->IsUntitled());
    const QString target = m_dir.filePath("untitled.ofd");
    AnswerSaveAs(target);
    ASSERT_TRUE(m_window->SaveDocumentAs(m_dir.path())) << m_messages.join('\n').toStdString();
    IQD_Base_Document* ofd = m_app->GetActiveDocument();
    ASSERT_NE(ofd, nullptr);
    EXPECT_EQ(ofd->GetDocType(), 2);
    EXPECT_EQ(ofd->GetPageCount(), 2);

    // A target that cannot be written (a folder in its place) keeps what is
    // there and reports false.
    const QString blocked = m_dir.filePath("blocked.ofd");
    ASSERT_TRUE(QDir().mkpath(blocked + "/inside"));
    ASSERT_TRUE(m_app->OpenDocumentFromBuffer(bytes.data(), static_cast<qint64>(bytes.size()), QString()));
    AnswerSaveAs(blocked);
    m_messages.clear();
    EXPECT_FALSE(m_window->SaveDocumentAs(m_dir.path()));
    EXPECT_TRUE(QFileInfo(blocked + "/inside").isDir());
    // The user is told that nothing was saved there.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith("无法保存为此文档")) << m_messages[0].toStdString();
}

// A protected PDF, opened with its password, saved as ".ofd" and as ".pdf":
// the conversion refuses an encrypted PDF and says so; the copy is written.
TEST_F(PdfSaveAsOfdTest, AProtectedPdfThatCannotBeConvertedSaysSo) {
    const std::string locked = XK::test::RewritePdf(XK::test::SimplePdf({{300, 400}}, {"locked"}),
                                                    XK::test::PdfCipher::kAes128, "secret");
    ASSERT_FALSE(locked.empty());
    const QString source = m_dir.filePath("locked.pdf");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(locked.data(), static_cast<qint64>(locked.size()));
    file.close();
    IQD_EncryptMgr* service = m_app->GetEncryptService();
    apptest::ScriptedPasswords passwords;
    passwords.answers = {"secret"};
    m_app->SetEncryptService(&passwords);
    ASSERT_TRUE(m_window->OpenDocument(source));
    ASSERT_EQ(m_app->GetActiveDocument()->GetDocType(), 3);
    m_messages.clear();
    const QString target = m_dir.filePath("locked.ofd");
    AnswerSaveAs(target);
    EXPECT_FALSE(m_window->SaveDocumentAs(QString()));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(m_messages, QStringList{"文档保存失败！"});
    EXPECT_EQ(m_window->GetChildFrameCount(), 1);

    m_messages.clear();
    const QString copy = m_dir.filePath("copy.pdf");
    AnswerSaveAs(copy);
    EXPECT_TRUE(m_window->SaveDocumentAs(QString())) << m_messages.join('\n').toStdString();
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(copy));
    m_window->CloseAllChildFrames();
    m_app->SetEncryptService(service);
}

// The user's way: a PDF file opened in the window, Ctrl+Shift+S pressed,
// "x.ofd" answered; the OFD window that opens shows the converted page (its
// red square where the PDF has it).
TEST_F(PdfSaveAsOfdTest, CtrlShiftSOnAPdfWindowWritesAnOfdThatShowsThePage) {
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R >>",
        XK::test::PdfStreamObject("", "1 0 0 rg 0 0 300 200 re f"),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>"};
    const std::string pdf = XK::test::RewritePdf(XK::test::BuildPdfText({std::begin(objects), std::end(objects)}));
    const QString source = m_dir.filePath("red.pdf");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf.data(), static_cast<qint64>(pdf.size()));
    file.close();
    ASSERT_TRUE(m_window->OpenDocument(source));
    ASSERT_EQ(m_app->GetActiveDocument()->GetDocType(), 3);
    const QString target = m_dir.filePath("x.ofd");
    AnswerSaveAs(target);
    // The command's state follows the new window on the UI's 100 ms tick.
    QTest::qWait(300);
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QFileInfo::exists(target)) << m_messages.join('\n').toStdString();
    IQD_Base_Document* ofd = m_app->GetActiveDocument();
    ASSERT_NE(ofd, nullptr);
    EXPECT_EQ(ofd->GetDocType(), 2);
    EXPECT_EQ(ofd->GetPageCount(), 2);
    CQD_OFD_DisplayView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    const QImage shown = view->grab().toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2) {
            const QColor c = shown.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
        }
    EXPECT_GT(red, 1000);
}

}  // namespace
