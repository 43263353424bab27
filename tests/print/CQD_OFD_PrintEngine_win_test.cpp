#include "print/CQD_OFD_PrintEngine_win.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include "ofd/package/CFileStream.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfTestWriter.h"
#include "print/CQD_PrintDocControl.h"
#include "print/CQD_PrintProgressEvent.h"
#include "print/PrintJobSettings.h"
#include "support/TextPackageFixture.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Asks the job to stop once the sheet of the given index is done.
class CancelAfter : public CQD_PrintProgressEvent {
public:
    CancelAfter(CQD_PrintEngine* engine, int sheet) : m_engine(engine), m_sheet(sheet) {}
    void SetProgress(int index, int) override {
        ++reports;
        if (index == m_sheet) m_engine->RequestCancel();
    }
    void EndPrint() override { ++ends; }
    int reports = 0;
    int ends = 0;

private:
    CQD_PrintEngine* m_engine;
    int m_sheet;
};

class OfdPrintEngineTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // An OFD of pages of one line each, opened for printing.
    void Open(int pages) {
        XK::test::PageLines lines;
        for (int i = 0; i < pages; ++i) lines.push_back({"Page " + std::to_string(i + 1)});
        XK::test::TextPackageExtras extras;
        extras.fontName = "DejaVu Sans";
        const QString path = m_dir.filePath("report.ofd");
        ASSERT_TRUE(apptest::WriteFile(path, XK::test::MakeTextPackage(lines, extras)));
        m_document = CreatePrintDocControlForFile(nullptr, path);
        ASSERT_NE(m_document, nullptr);
        m_document->SetFilePath(path);
        ASSERT_TRUE(m_document->OpenFile(path));
    }
    void OpenPdf(const std::string& bytes) {
        const QString path = m_dir.filePath("report.pdf");
        ASSERT_TRUE(apptest::WriteFile(path, bytes));
        m_document = CreatePrintDocControlForFile(nullptr, path);
        ASSERT_NE(m_document, nullptr);
        ASSERT_TRUE(m_document->OpenFile(path));
    }
    // A4 at 600 dpi, every page of the document in slots, laid out.
    void Layout(int printType, int pages) {
        m_settings.printerDpiX = m_settings.printerDpiY = 600;
        m_settings.paperWidth = 4961;
        m_settings.paperHeight = 7016;
        m_settings.printableOffsetX = m_settings.printableOffsetY = 100;
        m_settings.SetPrintType(printType);
        m_engine.Init(&m_settings, m_document.get(), nullptr);
        m_engine.SetOutputFileForTesting(Output());
        for (int i = 0; i < pages; ++i) m_engine.AddPage(i);
        m_engine.PrepareSheets();
        m_engine.LoadSlotGeometry();
        m_engine.ApplyAutoRotate();
        m_engine.CalcAllTiles();
        m_engine.UpdatePrintScales();
    }
    QString Output() const { return m_dir.filePath("job.pdf"); }
    int OutputPages() {
        XK::CStreamRef stream = XK::CStreamRef::Adopt(XK::OpenFileStream(Output().toStdWString(), 1));
        std::unique_ptr<XK::PdfDocument> pdf = stream ? XK::PdfDocument::Open(stream.Get()) : nullptr;
        return pdf ? pdf->GetPageCount() : -1;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CQD_PrintDocControl> m_document;
    PrintJobSettings m_settings;
    CQD_OFD_PrintEngine_win m_engine{nullptr};
};

TEST_F(OfdPrintEngineTest, ACancelAfterTheSecondOfFiveSheetsSendsTwo) {
    ASSERT_NO_FATAL_FAILURE(Open(5));
    Layout(FitPrintMargin, 5);
    CancelAfter cancel(&m_engine, 1);
    m_engine.SetProgressReceiver(&cancel);
    EXPECT_TRUE(m_engine.Print()) << m_engine.GetJobError().toStdString();
    m_engine.ClearProgressReceiver(&cancel);
    EXPECT_EQ(cancel.reports, 2);
    EXPECT_EQ(cancel.ends, 1);
    EXPECT_EQ(m_engine.GetSheetsDrawn(), 2);
    EXPECT_EQ(OutputPages(), 2);
}

TEST_F(OfdPrintEngineTest, PdfPagesPrintAsVectorText) {
    ASSERT_NO_FATAL_FAILURE(OpenPdf(XK::test::SimplePdf({{595, 842}, {842, 595}}, {"Printed text"})));
    Layout(FitPrintMargin, 2);
    EXPECT_TRUE(m_engine.Print()) << m_engine.GetJobError().toStdString();
    ASSERT_EQ(OutputPages(), 2);
    QProcess text;
    text.start("mutool", {"draw", "-F", "txt", "-o", "-", Output()});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(text.readAllStandardOutput()).count("Printed text"), 2);
    QProcess images;
    images.setProcessChannelMode(QProcess::MergedChannels);
    images.start("mutool", {"info", "-I", Output()});
    ASSERT_TRUE(images.waitForFinished(30000));
    EXPECT_FALSE(QString::fromUtf8(images.readAll()).contains("Images (")) << "the job holds images";
}

TEST_F(OfdPrintEngineTest, FourPagesTwoByTwoOnOneSheet) {
    ASSERT_NO_FATAL_FAILURE(Open(4));
    m_settings.horizPageCount = m_settings.vertPageCount = 2;
    m_settings.printBorder = true;
    Layout(MultiPages, 4);
    EXPECT_TRUE(m_engine.Print()) << m_engine.GetJobError().toStdString();
    EXPECT_EQ(OutputPages(), 1);
}

TEST_F(OfdPrintEngineTest, NoSlotsWriteNothing) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    Layout(FitPrintMargin, 0);
    CancelAfter progress(&m_engine, -1);
    m_engine.SetProgressReceiver(&progress);
    m_engine.Print();
    m_engine.ClearProgressReceiver(&progress);
    EXPECT_EQ(m_engine.GetSheetsDrawn(), 0);
    EXPECT_EQ(m_engine.GetJobId(), 0);
    EXPECT_FALSE(QFile::exists(Output()));
    EXPECT_EQ(progress.ends, 1);
}

TEST_F(OfdPrintEngineTest, TheJobIsNamedByTheFile) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    m_engine.Init(&m_settings, m_document.get(), nullptr);
    EXPECT_EQ(m_engine.JobName(), "report.ofd");
    m_document->SetFilePath(QString());
    EXPECT_EQ(m_engine.JobName(), QStringLiteral("打印文档"));
    m_document->SetFilePath("/tmp/" + QString(300, QLatin1Char('a')) + ".ofd");
    EXPECT_EQ(m_engine.JobName().size(), 259);
}

// The event's parameters, name to text, in order.
std::vector<std::pair<std::string, std::string>> Parameters(XK::XmlNodeTag* event) {
    std::vector<std::pair<std::string, std::string>> out;
    for (XK::XmlNodePtr child = XK::XmlFirstChildElement(event, "parameter"); child;
         child = XK::XmlNextSiblingElement(child, "parameter")) {
        const std::string text = XK::XmlNodeToString(child);
        const size_t nameAt = text.find("name=\"") + 6;
        const std::string name = text.substr(nameAt, text.find('"', nameAt) - nameAt);
        out.push_back({name, QString::fromStdWString(XK::XmlGetText(child)).toStdString()});
    }
    return out;
}

TEST_F(OfdPrintEngineTest, TheEventRecordOfAJob) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    m_settings.copies = 2;
    Layout(FitPrintMargin, 3);
    XK::XmlNodeTag* event = m_engine.BuildPrintEvent(true);
    ASSERT_NE(event, nullptr);
    const std::string text = XK::XmlNodeToString(event);
    EXPECT_NE(text.find("name=\"print\""), std::string::npos) << text;
    EXPECT_NE(text.find("sender=\"KelvaneReader\""), std::string::npos) << text;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"result", "1"}, {"pages", "1-3"}, {"printer", ""}, {"PrinterStatus", ""}, {"copies", "2"}};
    EXPECT_EQ(Parameters(event), expected);
    XK::XmlFreeNode(event);

    // No slot: "0-0", and a failed job "0".
    m_engine.ClearSlots();
    event = m_engine.BuildPrintEvent(false);
    const auto none = Parameters(event);
    ASSERT_EQ(none.size(), 5u);
    EXPECT_EQ(none[0].second, "0");
    EXPECT_EQ(none[1].second, "0-0");
    XK::XmlFreeNode(event);
}

TEST_F(OfdPrintEngineTest, AJobOnThePrintThread) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    Layout(FitPrintMargin, 3);
    CancelAfter progress(&m_engine, -1);
    m_engine.SetProgressReceiver(&progress);
    m_engine.StartPrintThread();
    ASSERT_NE(m_engine.GetThread(), nullptr);
    ASSERT_TRUE(m_engine.GetThread()->wait(60000));
    m_engine.ClearProgressReceiver(&progress);
    EXPECT_EQ(progress.reports, 3);
    EXPECT_EQ(progress.ends, 1);
    EXPECT_EQ(OutputPages(), 3);
}

}  // namespace
