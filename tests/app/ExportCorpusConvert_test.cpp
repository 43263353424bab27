// The window's conversions on documents of the sample corpus: an OFD into
// PDF read back by mutool (page count and page sizes), a PDF into OFD opened
// again by the OFD library and drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/COFDExport_Instance.h"
#include "app/CQD_OFD_ExportMgr.h"
#include "app/ExportRuns.h"
#include "docview/IQD_OFD_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CPage.h"
#include "tests/app/ReaderWindowFixture.h"

namespace {

namespace fs = std::filesystem;

fs::path Corpus(const char* relative) { return fs::path(KR_CORPUS_DIR) / relative; }

class ExportCorpusTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        // The base class must run first: it provides the application and window that the lines
        // below rely on.
        apptest::ReaderWindowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_module = COFDExport_Instance::Get(m_app.get());
        ASSERT_NE(m_module, nullptr);
        // Collects the texts instead of showing them, so the conversion cannot stop at a message
        // and the tests can compare what was said.
        m_module->Prompts().message = [this](const QString& text, int) { m_shown.append(text); };
    }
    // Covers the whole active document, so one must be open before the call. Pages count from 1
    // and the last one is included: three pages give 1 to 3.
    ExportChoice All(int format) {
        ExportChoice choice;
        choice.formatCode = format;
        choice.firstPage = 1;
        choice.lastPage = m_app->GetActiveDocument()->GetPageCount();
        choice.folder = m_dir.path();
        return choice;
    }

    QTemporaryDir m_dir;
    COFDExport_Instance* m_module = nullptr;
    QStringList m_shown;
};

TEST_F(ExportCorpusTest, AnOfdBecomesAPdfOfItsPagesAndSizes) {
    const fs::path source = Corpus("ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd");
    if (!fs::exists(source)) GTEST_SKIP() << "corpus not present";
    ASSERT_TRUE(m_window->OpenDocument(QString::fromStdString(source.string())));
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument());
    ASSERT_NE(ofd, nullptr);
    ASSERT_TRUE(ExportOfdToPdf(m_app.get(), All(kExportPdf), m_module->Prompts()));
    // Exactly one message, the one for success; an extra warning would fail the comparison.
    EXPECT_EQ(m_shown, QStringList{"转换成功"});

    QProcess mutool;
    mutool.start("mutool", {"info", m_dir.filePath("999.pdf")});
    // Also false when mutool cannot be started, so this test needs the tool installed. The limit
    // is 60 seconds.
    ASSERT_TRUE(mutool.waitForFinished(60000));
    const QString info = QString::fromUtf8(mutool.readAllStandardOutput());
    XK::CDocument* document = ofd->GetSdkDocument();
    EXPECT_TRUE(info.contains(QString("Pages: %1").arg(document->GetPageCount()))) << info.toStdString();
    // Every page's MediaBox is its physical box at 72 / 25.4 points per mm.
    const QRegularExpression box(R"(\[ 0 0 ([0-9.]+) ([0-9.]+) \])");
    auto match = box.globalMatch(info);
    ASSERT_TRUE(match.hasNext()) << info.toStdString();
    const auto first = match.next();
    XK::CFX_RectF physical;
    document->GetPage(0)->GetBox(physical, 0);
    // A page 210 mm wide should give 210 * 72 / 25.4 = 595.28 points. Half a point of difference
    // is allowed for rounding in the PDF's numbers.
    EXPECT_NEAR(first.captured(1).toDouble(), physical.width * 72.0 / 25.4, 0.5);
    EXPECT_NEAR(first.captured(2).toDouble(), physical.height * 72.0 / 25.4, 0.5);
}

TEST_F(ExportCorpusTest, APdfBecomesAnOfdThatOpensAndDraws) {
    const fs::path source = Corpus("pdf/pdfsign/testdoc/hello.pdf");
    if (!fs::exists(source)) GTEST_SKIP() << "corpus not present";
    ASSERT_TRUE(m_window->OpenDocument(QString::fromStdString(source.string())));
    // Read from the open PDF before the export, to be compared with what the OFD library counts in
    // the result.
    const int pages = m_app->GetActiveDocument()->GetPageCount();
    ASSERT_TRUE(ExportPdfToOfd(m_app.get(), All(kExportOfd), m_module->Prompts()));
    EXPECT_EQ(m_shown, QStringList{"转换成功"});
    std::unique_ptr<XK::CParser> parser(XK::CreateParser(m_dir.filePath("hello.ofd").toStdWString()));
    ASSERT_NE(parser, nullptr);
    XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetPageCount(), pages);
    // A matching page count does not show that the pages have usable content, so the first page
    // must also produce a bitmap.
    EXPECT_NE(RenderOfdPageAtDpi(document, 0, 72, true, true, true, true), nullptr);
}

}  // namespace
