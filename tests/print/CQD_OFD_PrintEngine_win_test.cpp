/*
 * Runs print jobs into a PDF file instead of a printer and judges the result by its page count, by
 * what outside tools find in it, and by the colour of single pixels of a drawn sheet. A test
 * typically opens a generated document, sets its options, calls Layout to turn pages into slots
 * and sheets, and then prints. Options belong before Layout, which hands the settings to the
 * engine and computes from them. The engine receives raw pointers to the fixture's settings and
 * document, so both must stay alive while it works. Pixel checks go from a page position through
 * the slot's rectangle at 600 dpi to a drawing at 100 dpi.
 */
#include "print/CQD_OFD_PrintEngine_win.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include "ofd/package/CFileStream.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/PdfTestWriter.h"
#include "print/CQD_PrintDocControl.h"
#include "print/CQD_PrintProgressEvent.h"
#include "print/PrintJobSettings.h"
#include "ofd/render/SealFixture.h"
#include "support/TextPackageFixture.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Asks the job to stop once the sheet of the given index is done.
class CancelAfter : public CQD_PrintProgressEvent {
public:
    // The sheet index counts from zero, so 1 means the second sheet. Tests that only want the
    // counters pass -1, which matches no sheet.
    CancelAfter(CQD_PrintEngine* engine, int sheet) : m_engine(engine), m_sheet(sheet) {}
    void SetProgress(int index, int) override {
        // Counted before the cancel is asked for, so the sheet that triggers it is included in the
        // total.
        ++reports;
        if (index == m_sheet) m_engine->RequestCancel();
    }
    // Counts the calls instead of setting a flag, so a test can tell one end report from two.
    void EndPrint() override { ++ends; }
    int reports = 0;
    int ends = 0;

private:
    // Not owned. The tests take the receiver off the engine again before it goes out of scope.
    CQD_PrintEngine* m_engine;
    int m_sheet;
};

// Holds one document, one set of settings and one engine for each test. Open or OpenPdf comes
// first, then changes to m_settings, then Layout, then Print; OutputPages reads the finished file
// back.
class OfdPrintEngineTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works without its folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // An OFD of pages of one line each, opened for printing.
    void Open(int pages) {
        // Every page carries its own number as text, "Page 1", "Page 2" and so on, which lets a
        // test check the order of the printed pages.
        XK::test::PageLines lines;
        for (int i = 0; i < pages; ++i) lines.push_back({"Page " + std::to_string(i + 1)});
        XK::test::TextPackageExtras extras;
        extras.fontName = "DejaVu Sans";
        const QString path = m_dir.filePath("report.ofd");
        // A failed ASSERT leaves only this helper, not the test that called it. The callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with no open
        // document.
        ASSERT_TRUE(apptest::WriteFile(path, XK::test::MakeTextPackage(lines, extras)));
        m_document = CreatePrintDocControlForFile(nullptr, path);
        ASSERT_NE(m_document, nullptr);
        // The job's name is taken from this path, as TheJobIsNamedByTheFile shows by changing it.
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
        // The paper is A4 in printer pixels: 210 / 25.4 * 600 is about 4961 and 297 / 25.4 * 600
        // about 7016. The offset of 100 pixels is about 4.2 mm.
        m_settings.printerDpiX = m_settings.printerDpiY = 600;
        m_settings.paperWidth = 4961;
        m_settings.paperHeight = 7016;
        m_settings.printableOffsetX = m_settings.printableOffsetY = 100;
        m_settings.SetPrintType(printType);
        // Init passes on the addresses of the settings and the document. After the document is
        // replaced, Layout must run again so that the engine gets the new one.
        m_engine.Init(&m_settings, m_document.get(), nullptr);
        // Sends the job to a file in the temporary folder, so the tests need no printer.
        m_engine.SetOutputFileForTesting(Output());
        // Zero pages add no slot, which is how NoSlotsWriteNothing gets its empty job. The steps
        // below build on these slots: sheets first, then page sizes, rotation, tiles and scales.
        for (int i = 0; i < pages; ++i) m_engine.AddPage(i);
        m_engine.PrepareSheets();
        m_engine.LoadSlotGeometry();
        m_engine.ApplyAutoRotate();
        m_engine.CalcAllTiles();
        m_engine.UpdatePrintScales();
    }
    QString Output() const { return m_dir.filePath("job.pdf"); }
    // Answers -1 when the file is missing or cannot be opened as a PDF, so a failed job is not
    // mistaken for one of zero pages.
    int OutputPages() {
        XK::CStreamRef stream = XK::CStreamRef::Adopt(XK::OpenFileStream(Output().toStdWString(), 1));
        std::unique_ptr<XK::PdfDocument> pdf = stream ? XK::PdfDocument::Open(stream.Get()) : nullptr;
        return pdf ? pdf->GetPageCount() : -1;
    }

    // Members are destroyed in reverse order: the engine goes first, then the settings and the
    // document it was given, and the folder with the files last.
    QTemporaryDir m_dir;
    std::unique_ptr<CQD_PrintDocControl> m_document;
    PrintJobSettings m_settings;
    CQD_OFD_PrintEngine_win m_engine{nullptr};
};

// A cancel is not a failure: Print still answers true, and the sheets already done stay in the
// file. The request comes during the report of sheet index 1, so sheets 0 and 1 are there and the
// other three are not.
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

// One portrait and one landscape page, each expected to show the same text once, hence the count
// of two. Text that had been printed as a picture would not turn up in the extraction.
TEST_F(OfdPrintEngineTest, PdfPagesPrintAsVectorText) {
    ASSERT_NO_FATAL_FAILURE(OpenPdf(XK::test::SimplePdf({{595, 842}, {842, 595}}, {"Printed text"})));
    Layout(FitPrintMargin, 2);
    EXPECT_TRUE(m_engine.Print()) << m_engine.GetJobError().toStdString();
    ASSERT_EQ(OutputPages(), 2);
    QProcess text;
    text.start("mutool", {"draw", "-F", "txt", "-o", "-", Output()});
    // Also false when mutool cannot be started, so a machine without it fails the test rather than
    // skipping it.
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(text.readAllStandardOutput()).count("Printed text"), 2);
    QProcess images;
    // Merges both output streams, so the search below sees the listing whichever one the tool
    // writes to.
    images.setProcessChannelMode(QProcess::MergedChannels);
    images.start("mutool", {"info", "-I", Output()});
    ASSERT_TRUE(images.waitForFinished(30000));
    EXPECT_FALSE(QString::fromUtf8(images.readAll()).contains("Images (")) << "the job holds images";
}

// The same check as for PDF pages, here for pages that start as OFD, with the page order and the
// soundness of the file added.
TEST_F(OfdPrintEngineTest, OfdTextPagesPrintAsVectorText) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    Layout(FitPrintMargin, 3);
    EXPECT_TRUE(m_engine.Print()) << m_engine.GetJobError().toStdString();
    ASSERT_EQ(OutputPages(), 3);
    QProcess text;
    text.start("mutool", {"draw", "-F", "txt", "-o", "-", Output()});
    ASSERT_TRUE(text.waitForFinished(30000));
    // The fixture sets every glyph 4.2 mm apart, wider than the font's own
    // advance, so the extraction puts spaces between them.
    const QString extracted = QString::fromUtf8(text.readAllStandardOutput()).remove(' ');
    // In page order.
    const qsizetype first = extracted.indexOf("Page1"), second = extracted.indexOf("Page2"),
                    third = extracted.indexOf("Page3");
    // Position 0 is a valid find and -1 means absent. The two comparisons after it also fail for a
    // missing page, because -1 is never greater than a position that was found.
    EXPECT_GE(first, 0) << extracted.toStdString();
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);
    QProcess images;
    images.setProcessChannelMode(QProcess::MergedChannels);
    images.start("mutool", {"info", "-I", Output()});
    ASSERT_TRUE(images.waitForFinished(30000));
    EXPECT_FALSE(QString::fromUtf8(images.readAll()).contains("Images (")) << "the job holds images";
    // The file as the writer put it together sheet by sheet is whole.
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start("qpdf", {"--check", Output()});
    ASSERT_TRUE(check.waitForFinished(30000));
    // qpdf ends with 0 only when it finds neither errors nor warnings; its report becomes the
    // failure message.
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

// The job's first sheet drawn at 100 dpi on white.
std::unique_ptr<XK::CFX_DIBitmap> DrawJobSheet(const QString& job) {
    // Each step passes a null on to the next, so a missing file, an unreadable PDF or a missing
    // first page all end in the null return below.
    XK::CStreamRef stream = XK::CStreamRef::Adopt(XK::OpenFileStream(job.toStdWString(), 1));
    std::unique_ptr<XK::PdfDocument> pdf = stream ? XK::PdfDocument::Open(stream.Get()) : nullptr;
    std::unique_ptr<XK::PdfPage> sheet = pdf ? pdf->LoadPage(0) : nullptr;
    if (!sheet) return nullptr;
    const XK::PdfPageGeometry& geometry = sheet->GetGeometry();
    // PDF sizes are in points, 72 to the inch: a width of 595 points becomes 595 * 100 / 72, cut
    // to 826 pixels.
    auto bitmap = XK::CFX_DIBitmap::Create(static_cast<int>(geometry.width * 100 / 72),
                                           static_cast<int>(geometry.height * 100 / 72), XK::DibFormat::kBgra);
    // Opaque white stands for bare paper. The tests compare with exactly this colour where nothing
    // should be printed.
    bitmap->Clear(0xFFFFFFFF);
    const float k = 100.0f / 72.0f;
    // The page's own matrix is applied first and the scale to 100 dpi after it; in the other order
    // the page's offsets would not be scaled.
    sheet->Render(XK::CFX_Matrix::Concat(geometry.userToPage, XK::CFX_Matrix(k, 0, 0, k, 0, 0)), bitmap.get());
    return bitmap;
}

// A 100 x 100 mm page whose template, body, annotation and seal each fill
// a 20 mm square of their own colour.
constexpr uint32_t kTemplateGreen = 0xFF00C000, kBodyBlue = 0xFF0000FF, kAnnotMagenta = 0xFFFF00FF,
                   kSealRed = 0xFFFF0000;
struct Part {
    const char* name;
    int x, y;  // the square's centre, millimetres
    uint32_t colour;
    int bit;  // the content bit that prints it (the body always prints)
};
// Each centre must agree with the geometry in FourPartsPackage or AddStamp: the template square
// starts at (10, 10) and is 20 mm wide, so its centre is (20, 20). The squares lie 10 mm apart, so
// a sample never lands on a neighbour.
const Part kParts[] = {
    {"template", 20, 20, kTemplateGreen, kPrintContentTemplates},
    {"body", 50, 20, kBodyBlue, 0},
    {"annotation", 20, 50, kAnnotMagenta, kPrintContentAnnotations},
    {"seal", 50, 50, kSealRed, kPrintContentSeals},
};

// Holds the template, the body and the annotation. The seal is not in the file; OpenFourParts adds
// it after opening.
std::string FourPartsPackage() {
    using XK::test::FilledRect;
    using XK::test::PartText;
    const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    // Wraps the content in a root element of the given name with the ofd namespace, which every
    // part needs for its prefixes.
    auto part = [&](const std::string& root, const std::string& inner) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:" + root + " " + ns + ">" + inner + "</ofd:" + root +
               ">";
    };
    // The template gets its ZOrder here, and the page part then refers to it by ID 2 alone.
    const std::string common = "<ofd:PageArea><ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox></ofd:PageArea>"
                               "<ofd:MaxUnitID>1000</ofd:MaxUnitID>"
                               "<ofd:TemplatePage ID=\"2\" BaseLoc=\"Tpls/Tpl_0/Content.xml\" ZOrder=\"Background\"/>";
    std::vector<PartText> parts = {
        {"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml",
         XK::test::DocumentXml(common, "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>",
                               "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>")},
        {"Doc_0/Tpls/Tpl_0/Content.xml",
         part("Page", "<ofd:Content><ofd:Layer ID=\"3\">" + FilledRect(4, 10, 10, 20, 20, "0 192 0") +
                          "</ofd:Layer></ofd:Content>")},
        {"Doc_0/Pages/Page_0/Content.xml",
         part("Page", "<ofd:Template TemplateID=\"2\"/><ofd:Content><ofd:Layer ID=\"5\">" +
                          FilledRect(6, 40, 10, 20, 20, "0 0 255") + "</ofd:Layer></ofd:Content>")},
        {"Doc_0/Annots/Annotations.xml",
         part("Annotations", "<ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml</ofd:FileLoc></ofd:Page>")},
        {"Doc_0/Annots/Page_0/Annotation.xml",
         part("PageAnnot", XK::test::AnnotXml("Stamp", "Boundary=\"10 40 20 20\"",
                                               FilledRect(7, 0, 0, 20, 20, "255 0 255")))},
    };
    return XK::test::MakePackage(parts);
}

// Adds the four-part page and a way to sample it. The content tests compare exact colours, while
// the gray test only asks that no colour is left and that each part is there.
class PrintContentTest : public OfdPrintEngineTest {
protected:
    void OpenFourParts() {
        // A new document each time: the last one's pages go first.
        m_engine.ClearSlots();
        // The old document is released before the file of the same name is written again.
        m_document.reset();
        const QString path = m_dir.filePath("parts.ofd");
        ASSERT_TRUE(apptest::WriteFile(path, FourPartsPackage()));
        m_document = CreatePrintDocControlForFile(nullptr, path);
        ASSERT_NE(m_document, nullptr);
        ASSERT_TRUE(m_document->OpenFile(path));
        // The seal: a signature's stamp with a red picture, added in memory
        // (a file's seal pictures come from the seal service).
        auto* ofd = static_cast<COFD_PrintDocControl*>(m_document.get());
        // The stamp goes onto the page object of the opened document, so it must be added after
        // OpenFile and before the job is printed. The static_cast above relies on the file being
        // an OFD.
        PrintPageHandle page = m_document->GetPage(0);
        ASSERT_TRUE(page && page->GetOfdPage());
        ASSERT_TRUE(XK::test::AddStamp(ofd->GetDocument(), page->GetOfdPage(), {40, 40, 20, 20}, {}, m_sealPicture));
    }
    // (x, y) millimetres of the page to pixels of the sheet's drawing
    // through the slot's rectangle.
    uint32_t At(const XK::CFX_DIBitmap& sheet, int x, int y) {
        // The sheet holds a single page, so slot 0 is the one to measure. Its rectangle counts
        // from the printable area, which is why the offset is added below.
        const QRect rect = m_engine.SlotRect(m_engine.Slot(0));
        const double px = m_settings.printableOffsetX + rect.left() + x / 100.0 * rect.width();
        const double py = m_settings.printableOffsetY + rect.top() + y / 100.0 * rect.height();
        // Printer pixels at 600 dpi become drawing pixels at 100 dpi: 1200 becomes 200.
        return sheet.GetPixel(static_cast<int>(px * 100 / 600), static_cast<int>(py * 100 / 600));
    }

    // A member rather than a local of OpenFourParts, so the picture is still there when Print
    // draws the seal after that call has returned.
    XK::test::FixedSealProxy m_sealPicture{XK::test::SolidPng(8, 8, kSealRed)};
};

// A landscape page (200 x 100 mm, a red square in its top-left corner, a
// blue one at the middle of its right edge) on portrait A4: the page is
// turned a quarter to the left (270 degrees), so its top runs up the
// sheet's left side, and its long side fills the sheet's height.
TEST_F(OfdPrintEngineTest, ALandscapePageOnPortraitPaperIsTurned270) {
    // The two squares make the direction of the turn visible; with one square in the middle, 90
    // and 270 degrees would look alike.
    XK::test::TextPackageExtras extras;
    extras.fontName = "DejaVu Sans";
    extras.physicalBox = "0 0 200 100";
    extras.objects = XK::test::FilledRect(900, 0, 0, 20, 20, "255 0 0") +
                     XK::test::FilledRect(901, 180, 40, 20, 20, "0 0 255");
    const QString path = m_dir.filePath("wide.ofd");
    ASSERT_TRUE(apptest::WriteFile(path, XK::test::MakeTextPackage({{}}, extras)));
    m_document = CreatePrintDocControlForFile(nullptr, path);
    ASSERT_NE(m_document, nullptr);
    ASSERT_TRUE(m_document->OpenFile(path));
    // Set before Layout, because the rotation is decided there by ApplyAutoRotate.
    m_settings.autoRotate = true;
    Layout(FitPrintMargin, 1);
    EXPECT_EQ(m_engine.Slot(0)->rotation, 270);
    ASSERT_TRUE(m_engine.Print()) << m_engine.GetJobError().toStdString();
    std::unique_ptr<XK::CFX_DIBitmap> sheet = DrawJobSheet(Output());
    ASSERT_TRUE(sheet);
    // Portrait A4 at 100 dpi.
    EXPECT_LT(sheet->GetWidth(), sheet->GetHeight());
    const QRect rect = m_engine.SlotRect(m_engine.Slot(0));
    // The turned page is twice as high as wide, and 1.9 leaves room for rounding. Filling the
    // printable height of 6816 pixels takes a width of about 3408, well within the 4761 available,
    // so height is the limit.
    EXPECT_GT(rect.height(), rect.width() * 19 / 10);
    // The height is what limits it: nearly the printable height.
    EXPECT_GT(rect.height(), (m_settings.paperHeight - 2 * m_settings.printableOffsetY) * 98 / 100);
    // Sheet pixels at 100 dpi of a point of the slot given in fractions of
    // its width and height.
    auto at = [&](double fx, double fy) {
        // The fractions refer to the slot as it lies on the sheet, after the turn. A page point
        // (x, y) is found at (y / 100, 1 - x / 200), so the red centre (10, 10) is at (0.1, 0.95).
        const double px = m_settings.printableOffsetX + rect.left() + fx * rect.width();
        const double py = m_settings.printableOffsetY + rect.top() + fy * rect.height();
        return sheet->GetPixel(static_cast<int>(px * 100 / 600), static_cast<int>(py * 100 / 600));
    };
    // The page's top-left corner at the sheet's bottom-left, the middle of
    // its right edge at the middle of the sheet's top.
    EXPECT_TRUE(XK::test::Near(at(0.1, 0.95), 0xFFFF0000, 3)) << XK::test::Hex(at(0.1, 0.95));
    // The blue square's centre (190, 50) on the page gives 50 / 100 and 1 - 190 / 200, that is
    // (0.5, 0.05).
    EXPECT_TRUE(XK::test::Near(at(0.5, 0.05), 0xFF0000FF, 3)) << XK::test::Hex(at(0.5, 0.05));
    // The red square would be here after a turn of 90 degrees, and at the next point if the turned
    // page were mirrored. Both must be bare paper.
    EXPECT_TRUE(XK::test::Near(at(0.9, 0.05), 0xFFFFFFFF, 3)) << XK::test::Hex(at(0.9, 0.05));
    EXPECT_TRUE(XK::test::Near(at(0.1, 0.05), 0xFFFFFFFF, 3)) << XK::test::Hex(at(0.1, 0.05));
}

// Goes from the page alone, through each optional part by itself, to everything. Every pass checks
// all four places, so a part that prints without its bit is caught as well as one that is missing.
TEST_F(PrintContentTest, EachContentBitPrintsItsPartInItsColour) {
    const int contents[] = {kPrintContentPage, kPrintContentPage | kPrintContentAnnotations,
                            kPrintContentPage | kPrintContentSeals, kPrintContentPage | kPrintContentTemplates,
                            kPrintContentAll};
    for (int content : contents) {
        SCOPED_TRACE(content);
        // Removes the last pass's job, so a print that writes nothing cannot be judged by the
        // older file.
        std::remove(QFile::encodeName(Output()).constData());
        ASSERT_NO_FATAL_FAILURE(OpenFourParts());
        m_settings.printContent = content;
        m_settings.gray = false;
        Layout(FitPrintMargin, 1);
        ASSERT_TRUE(m_engine.Print()) << m_engine.GetJobError().toStdString();
        std::unique_ptr<XK::CFX_DIBitmap> sheet = DrawJobSheet(Output());
        ASSERT_TRUE(sheet);
        for (const Part& part : kParts) {
            SCOPED_TRACE(part.name);
            // A bit of 0 marks the body, which no content choice switches off; testing it with &
            // would always say hidden.
            const bool shown = part.bit == 0 || (content & part.bit) != 0;
            const uint32_t got = At(*sheet, part.x, part.y);
            EXPECT_TRUE(XK::test::Near(got, shown ? part.colour : 0xFFFFFFFF, 3)) << XK::test::Hex(got);
        }
    }
}

// A PDF page of a red and a blue square, 200 pt each, printed in gray.
TEST_F(OfdPrintEngineTest, GrayPrintingOfAPdfPageLeavesNoColour) {
    // PDF measures upwards from the bottom: a square from y 592 to 792 on a page 842 high runs
    // from 50 to 250 below the top. The centres from the top-left corner are therefore (150, 150)
    // and (400, 150).
    ASSERT_NO_FATAL_FAILURE(OpenPdf(XK::test::RewritePdf(XK::test::BuildPdfText({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << >> /Contents 4 0 R >>",
        XK::test::PdfStreamObject("", "1 0 0 rg 50 592 200 200 re f 0 0 1 rg 300 592 200 200 re f"),
    }))));
    m_settings.gray = true;
    Layout(FitPrintMargin, 1);
    ASSERT_TRUE(m_engine.Print()) << m_engine.GetJobError().toStdString();
    std::unique_ptr<XK::CFX_DIBitmap> sheet = DrawJobSheet(Output());
    ASSERT_TRUE(sheet);
    const QRect rect = m_engine.SlotRect(m_engine.Slot(0));
    // Points from the page's top-left corner to the drawing's pixels.
    for (const auto& [x, y] : {std::pair{150, 150}, std::pair{400, 150}}) {
        // The divisors are floating-point on purpose; 150 / 595 in integers would be 0 and put
        // every sample at the slot's edge.
        const double px = m_settings.printableOffsetX + rect.left() + x / 595.0 * rect.width();
        const double py = m_settings.printableOffsetY + rect.top() + y / 842.0 * rect.height();
        const uint32_t got = sheet->GetPixel(static_cast<int>(px * 100 / 600), static_cast<int>(py * 100 / 600));
        const int r = (got >> 16) & 0xFF, g = (got >> 8) & 0xFF, b = got & 0xFF;
        // Gray means three equal channels; a difference of 1 is allowed for rounding.
        EXPECT_TRUE(std::abs(r - g) <= 1 && std::abs(g - b) <= 1) << XK::test::Hex(got);
        // White paper also has equal channels, so the check above would pass with no square at
        // all. This one asks for something darker than paper.
        EXPECT_LT(r, 240) << "the square is missing";
    }
}

// All content is switched on, so the template, body, annotation and seal each have to come out
// gray, whatever way each is drawn.
TEST_F(PrintContentTest, GrayPrintingLeavesNoColour) {
    ASSERT_NO_FATAL_FAILURE(OpenFourParts());
    m_settings.printContent = kPrintContentAll;
    m_settings.gray = true;
    Layout(FitPrintMargin, 1);
    ASSERT_TRUE(m_engine.Print()) << m_engine.GetJobError().toStdString();
    std::unique_ptr<XK::CFX_DIBitmap> sheet = DrawJobSheet(Output());
    ASSERT_TRUE(sheet);
    for (const Part& part : kParts) {
        SCOPED_TRACE(part.name);
        const uint32_t got = At(*sheet, part.x, part.y);
        const int r = (got >> 16) & 0xFF, g = (got >> 8) & 0xFF, b = got & 0xFF;
        EXPECT_TRUE(std::abs(r - g) <= 1 && std::abs(g - b) <= 1) << XK::test::Hex(got);
        EXPECT_LT(r, 240) << "the part is missing";
    }
}


// Two by two gives four slots on a sheet, so four pages fill exactly one. The grid is set before
// Layout, which distributes the slots.
TEST_F(OfdPrintEngineTest, FourPagesTwoByTwoOnOneSheet) {
    ASSERT_NO_FATAL_FAILURE(Open(4));
    m_settings.horizPageCount = m_settings.vertPageCount = 2;
    m_settings.printBorder = true;
    Layout(MultiPages, 4);
    EXPECT_TRUE(m_engine.Print()) << m_engine.GetJobError().toStdString();
    EXPECT_EQ(OutputPages(), 1);
}

// An empty job leaves no file, no drawn sheet and no job ID, yet the receiver still hears exactly
// one end, so whoever waits for it is released. Print's own answer is left unchecked.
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

// Only Init is needed here, as the name does not depend on slots or sheets. An empty path falls
// back to a fixed title, and a name of 304 characters, 300 letters and the extension, is cut to
// 259.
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
    // Copies names and texts into strings, so the result stays valid after the caller frees the
    // event.
    std::vector<std::pair<std::string, std::string>> out;
    for (XK::XmlNodePtr child = XK::XmlFirstChildElement(event, "parameter"); child;
         child = XK::XmlNextSiblingElement(child, "parameter")) {
        const std::string text = XK::XmlNodeToString(child);
        // Reads the name from the node's serialized text. The 6 skips the characters of name=" so
        // that the value starts right after the quote; each parameter must carry that attribute.
        const size_t nameAt = text.find("name=\"") + 6;
        const std::string name = text.substr(nameAt, text.find('"', nameAt) - nameAt);
        out.push_back({name, QString::fromStdWString(XK::XmlGetText(child)).toStdString()});
    }
    return out;
}

// Builds the record straight from the laid-out slots without printing. Page indices 0 to 2 are
// written as "1-3", counted from one, and the order of the parameters is checked too.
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
    // The caller owns the returned node and frees it once its contents have been read.
    XK::XmlFreeNode(event);

    // No slot: "0-0", and a failed job "0".
    m_engine.ClearSlots();
    event = m_engine.BuildPrintEvent(false);
    const auto none = Parameters(event);
    // A fatal check, because the lines below index into the list.
    ASSERT_EQ(none.size(), 5u);
    EXPECT_EQ(none[0].second, "0");
    EXPECT_EQ(none[1].second, "0-0");
    XK::XmlFreeNode(event);
}

// Runs the same kind of job on the engine's own thread. The counters and the file are read only
// after the thread has ended, so they need no lock.
TEST_F(OfdPrintEngineTest, AJobOnThePrintThread) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    Layout(FitPrintMargin, 3);
    CancelAfter progress(&m_engine, -1);
    m_engine.SetProgressReceiver(&progress);
    m_engine.StartPrintThread();
    ASSERT_NE(m_engine.GetThread(), nullptr);
    // A job that hangs fails the test after 60 seconds instead of blocking the whole run.
    ASSERT_TRUE(m_engine.GetThread()->wait(60000));
    m_engine.ClearProgressReceiver(&progress);
    EXPECT_EQ(progress.reports, 3);
    EXPECT_EQ(progress.ends, 1);
    EXPECT_EQ(OutputPages(), 3);
}

}  // namespace
