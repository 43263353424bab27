/*
 * Tests the printer control and the print engine against a private CUPS server, a private IPP
 * printer found through DNS-SD, and the reader program run as a process. The engine's job tests
 * share one path: write a document to a temporary folder, open it, lay it out on the printer's
 * device, print it, then judge the job by the attributes and the PDF the printer kept. Printers
 * and kept files may appear late, so both are polled for with a limit. Tests on the two fixtures
 * are skipped unless the environment turns them on.
 */
#include "print/CQD_PrinterControl_win.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>

#include <QDir>
#include <QMessageBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfTestWriter.h"

#include "print/CQD_OFD_PrintEngine_win.h"
#include "print/CQD_PrintDocControl.h"
#include "print/DnssdResolve.h"
#include "print/PrintJobSettings.h"
#include "support/PrintServers.h"
#include "support/TextPackageFixture.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ModalDriver.h"

namespace {

// The printer tests start daemons of their own; they run one at a time in
// CTests of their own (print_printers, print_ipp_duplex, print_ipp_simplex,
// print_ipp_job, print_ipp_cmdline, print_ipp_booklet, print_ipp_paper),
// which set KR_PRINTER_TESTS.
bool PrinterTestsOn() { return qEnvironmentVariableIsSet("KR_PRINTER_TESTS"); }

// Gives each test a server of its own with two queues, kr-test being the default. They are added
// as kr-test, then kr-a, so that a sorted list differs from the order they were made in. A skip or
// a failed ASSERT in SetUp() keeps the test's body from running.
class PrinterServerTest : public testing::Test {
protected:
    void SetUp() override {
        if (!PrinterTestsOn()) GTEST_SKIP() << "run by the CTest print_printers";
        ASSERT_TRUE(m_server.Start()) << m_server.Error().toStdString();
        ASSERT_TRUE(m_server.AddQueue("kr-test")) << m_server.Error().toStdString();
        ASSERT_TRUE(m_server.AddQueue("kr-a")) << m_server.Error().toStdString();
        ASSERT_TRUE(m_server.Admin("lpadmin", {"-d", "kr-test"})) << m_server.Error().toStdString();
    }
    // The private server's queues, in the order the control lists them.
    QStringList OurQueues(CQD_PrinterControl_win& control) {
        QStringList names, ours;
        control.GetPrinterNames(names);
        // The prefix leaves out other printers the control may list, so the comparisons hold on a
        // machine that has some.
        for (const QString& name : names)
            if (name.startsWith("kr-")) ours.append(name);
        return ours;
    }

    printtest::PrivateCupsServer m_server;
};

TEST_F(PrinterServerTest, QueuesListedSortedWithTheDefault) {
    CQD_PrinterControl_win control;
    // Asked before LoadPrinters(), so the answer can't depend on the test having loaded a list.
    EXPECT_TRUE(control.HasPrinter());
    ASSERT_TRUE(control.LoadPrinters());
    EXPECT_EQ(OurQueues(control), (QStringList{"kr-a", "kr-test"}));
    EXPECT_EQ(control.GetDefaultPrinterName(), "kr-test");
    EXPECT_EQ(control.GetPrinterStatusText("kr-test"), QStringLiteral("就绪"));
}

TEST_F(PrinterServerTest, StateFollowsTheQueue) {
    CQD_PrinterControl_win control;
    ASSERT_TRUE(m_server.Admin("cupsdisable", {"kr-test"})) << m_server.Error().toStdString();
    // The list is loaded again after each change on the server, so the test says nothing about a
    // status read from an older list.
    ASSERT_TRUE(control.LoadPrinters());
    EXPECT_EQ(control.GetPrinterStatusText("kr-test"), QStringLiteral("暂停"));
    EXPECT_EQ(control.GetPrinterStatusText("kr-a"), QStringLiteral("就绪"));
    ASSERT_TRUE(m_server.Admin("cupsenable", {"kr-test"})) << m_server.Error().toStdString();
    ASSERT_TRUE(control.LoadPrinters());
    EXPECT_EQ(control.GetPrinterStatusText("kr-test"), QStringLiteral("就绪"));

    // A removed queue is gone from a fresh list.
    ASSERT_TRUE(m_server.Admin("lpadmin", {"-x", "kr-a"})) << m_server.Error().toStdString();
    ASSERT_TRUE(control.LoadPrinters());
    EXPECT_EQ(OurQueues(control), QStringList{"kr-test"});
    // A removed queue answers like a name that was never there: with an empty text, not with a
    // last known status.
    EXPECT_EQ(control.GetPrinterStatusText("kr-a"), QString());
}

TEST_F(PrinterServerTest, RecordsMetricsAndUnknownNames) {
    CQD_PrinterControl_win control;
    ASSERT_TRUE(control.LoadPrinters());
    // An unknown printer: no status, no record, and the message.
    EXPECT_EQ(control.GetPrinterStatusText("kr-none"), QString());
    int copies = 2;
    // With true as its last argument Copies() sets the count, with false it reads it. An unknown
    // name and an empty one both have to give false.
    EXPECT_FALSE(control.Copies("kr-none", copies, true));
    EXPECT_FALSE(control.Copies("", copies, true));
    QString shown;
    // Set up before the call below: the message box is modal, so CreatePrinterDC() can't return
    // until something accepts it.
    apptest::WhenModal([&](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            shown = message->text();
            message->accept();
        }
    });
    EXPECT_EQ(control.CreatePrinterDC("kr-none", -1), nullptr);
    EXPECT_EQ(shown, QStringLiteral("无法获取打印机信息。"));

    // The device of a queue: 600 dpi, A4 by paper code 9.
    PrinterDevice* device = control.CreatePrinterDC("kr-test", 9);
    ASSERT_NE(device, nullptr);
    // The device returned is also the one the control holds as current, and the test doesn't
    // release it.
    EXPECT_EQ(control.GetDC(), device);
    PrintJobSettings settings;
    control.QueryDeviceMetrics(settings);
    EXPECT_EQ(settings.printerDpiX, 600);
    // A4 at 600 dpi: 210 / 25.4 * 600 = 4960.6, rounded to 4961, and 297 / 25.4 * 600 = 7015.7,
    // rounded to 7016.
    EXPECT_EQ(settings.paperWidth, 4961);
    EXPECT_EQ(settings.paperHeight, 7016);
    // Orientation toggles, twice back; landscape turns the sheet.
    control.SetOrientation("kr-test", -1);
    control.QueryDeviceMetrics(settings);
    EXPECT_EQ(settings.paperWidth, 7016);
    control.SetOrientation("kr-test", -1);
    control.QueryDeviceMetrics(settings);
    EXPECT_EQ(settings.paperWidth, 4961);
    // Once committed, the record can be read back. After two toggles it is at orientation 1 again,
    // with the paper code 9 that was given to CreatePrinterDC().
    control.CommitDevMode("kr-test");
    CQD_PrinterControl_win::DeviceRecord record;
    ASSERT_TRUE(control.CommittedRecord("kr-test", record));
    EXPECT_EQ(record.orientation, 1);
    EXPECT_EQ(record.paperCode, 9);
}

TEST(PrinterControlTest, PaperCodesAndMediaNames) {
    struct Case {
        int code;
        const char* media;
    };
    const Case cases[] = {{9, "iso_a4_210x297mm"}, {8, "iso_a3_297x420mm"}, {11, "iso_a5_148x210mm"},
                          {1, "na_letter_8.5x11in"}, {5, "na_legal_8.5x14in"}};
    for (const Case& c : cases) {
        // Each row is checked both ways, so a code and its media name have to lead back to each
        // other.
        EXPECT_EQ(CQD_PrinterControl_win::MediaForPaperCode(c.code), c.media);
        EXPECT_EQ(CQD_PrinterControl_win::PaperCodeForMedia(c.media), c.code);
    }
    // What has no counterpart isn't an error: a medium without a code gives 0, and a code without
    // a medium gives an empty name.
    EXPECT_EQ(CQD_PrinterControl_win::PaperCodeForMedia("om_small-photo_100x150mm"), 0);
    EXPECT_TRUE(CQD_PrinterControl_win::MediaForPaperCode(300).isEmpty());
}

}  // namespace

namespace {

// SetUp() starts nothing here, because each test picks a duplex or a simplex printer through
// Start(). The calls are wrapped in ASSERT_NO_FATAL_FAILURE, since an ASSERT inside a helper
// returns from that helper only and the test would go on without a printer.
class IppPrinterTest : public testing::Test {
protected:
    void SetUp() override {
        if (!PrinterTestsOn())
            GTEST_SKIP() << "run by the CTests print_ipp_duplex, print_ipp_simplex, print_ipp_job, "
                            "print_ipp_cmdline, print_ipp_booklet and print_ipp_paper";
    }
    void Start(bool duplex) { ASSERT_TRUE(m_printer.Start(duplex)) << m_printer.Error().toStdString(); }
    // Lists the printers until DNS-SD has announced ours (its first
    // announcement may come after the first browse).
    bool Listed(CQD_PrinterControl_win& control) {
        // Up to 40 loads with 39 pauses of 200 ms, so 7.8 s of waiting plus the time the loads
        // take. The result of LoadPrinters() is ignored, as a load that finds nothing is simply
        // tried again.
        for (int attempt = 0; attempt < 40; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            control.LoadPrinters();
            QStringList names;
            control.GetPrinterNames(names);
            if (names.contains(printtest::PrivateIppPrinter::DestName())) return true;
        }
        return false;
    }

    printtest::PrivateIppPrinter m_printer;
};

TEST_F(IppPrinterTest, ADuplexColourPrinterFoundThroughDnsSd) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    CQD_PrinterControl_win control;
    ASSERT_TRUE(Listed(control));
    const QString name = printtest::PrivateIppPrinter::DestName();
    EXPECT_TRUE(control.HasPrinter());
    // avahi-daemon gives the printer's own address for the name DNS-SD
    // lists it by, which the control connects to.
    const QUrl resolved(ResolveDnssdPrinterUri(QStringLiteral("ipps://kr-ipp._ipps._tcp.local/"), 1000));
    EXPECT_EQ(resolved.host(), "127.0.0.1");
    // The DNS-SD name carries no port, so a match with the printer's own URI shows that the port
    // came from resolving it.
    EXPECT_EQ(resolved.port(), QUrl(m_printer.Uri()).port());
    EXPECT_EQ(resolved.path(), "/ipp/print");
    EXPECT_EQ(control.GetPrinterStatusText(name), QStringLiteral("就绪"));
    int duplex = 0;
    // The last argument chooses the direction: false overwrites duplex with the current mode, here
    // 1, and true passes the 3 in.
    EXPECT_TRUE(control.Duplex(name, duplex, false));
    EXPECT_EQ(duplex, 1);
    duplex = 3;
    EXPECT_TRUE(control.Duplex(name, duplex, true));
    EXPECT_TRUE(control.SupportsColor(name));
    int lowest = 0, highest = 0;
    ASSERT_TRUE(control.CopiesRange(name, lowest, highest));
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 999);
    EXPECT_TRUE(control.MediaNames(name).contains("iso_a4_210x297mm"));
    int code = 0;
    EXPECT_TRUE(control.PaperSize(name, code, false));

    // A4 with the printer's own margins, at 600 dpi.
    PrinterDevice* device = control.CreatePrinterDC(name, 9);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->paperWidth, 4961);
    EXPECT_EQ(device->paperHeight, 7016);
    // The size of the margins is up to the printer, so the checks ask only that they exist and
    // that left equals right. The numbers go to the output for whoever reads the log.
    EXPECT_GT(device->offsetX, 0);
    EXPECT_GT(device->offsetY, 0);
    EXPECT_EQ(device->offsetX, device->rightMargin);
    std::cout << "A4 margins (px at 600 dpi): " << device->offsetX << " " << device->offsetY << " "
              << device->rightMargin << " " << device->bottomMargin << "\n";

    // A job the printer is working on shows as printing.
    const QString pdf = QDir::temp().filePath(QStringLiteral("kr-ipp-job-%1.pdf").arg(::getpid()));
    // The process id in the name keeps two test programs running at once from sharing the file.
    ASSERT_TRUE(apptest::WriteFile(pdf, XK::test::SimplePdf({{595, 842}})));
    QString error;
    // The job goes straight to the printer by ipptool and not through the control, so the status
    // read below has to come from the printer.
    ASSERT_TRUE(printtest::RunTool("ipptool", {"-f", pdf, m_printer.Uri(), "print-job.test"}, &error))
        << error.toStdString();
    QFile::remove(pdf);
    ASSERT_TRUE(control.LoadPrinters());
    EXPECT_EQ(control.GetPrinterStatusText(name), QStringLiteral("打印中"));
}

// Lays a job out on the named printer as the dialog does before it prints:
// every page (a booklet orders them into its sheets), sheets, geometry,
// turns, tiles and scales.
void LayOutJob(CQD_OFD_PrintEngine_win& engine, PrintJobSettings& settings, CQD_PrintDocControl& document,
               CQD_PrinterControl_win& control, const QString& name, bool booklet = false) {
    control.SetPrinterName(name);
    // The device has to exist before QueryDeviceMetrics(), which puts its resolution and paper
    // size into the settings. A failed ASSERT leaves only this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(control.CreatePrinterDC(name, settings.paperSize), nullptr);
    control.QueryDeviceMetrics(settings);
    // Print() is called after this function has returned and takes no arguments, so settings,
    // document and control have to live as long as the engine. The tests declare them before it,
    // and they are destroyed after it.
    engine.Init(&settings, &document, &control);
    for (int i = 0; i < document.GetPageCount(); ++i) engine.AddPage(i);
    // Goes between adding the pages and making the sheets: it needs the whole page list, and its
    // folding order has to be there before sheets are made.
    if (booklet) engine.PrepareBooklet(name);
    engine.PrepareSheets();
    engine.LoadSlotGeometry();
    engine.ApplyAutoRotate();
    engine.CalcAllTiles();
    engine.UpdatePrintScales();
}

// The job's attributes as the printer keeps them (ipptool -tv).
QString JobAttributes(const QString& printerUri, int jobId, const QString& folder) {
    const QString test = folder + QStringLiteral("/get-job.test");
    printtest::WriteText(test,
                         "{\nNAME \"job\"\nOPERATION Get-Job-Attributes\nGROUP operation-attributes-tag\n"
                         "ATTR charset attributes-charset utf-8\nATTR naturalLanguage attributes-natural-language en\n"
                         "ATTR uri printer-uri $uri\nATTR integer job-id $job_id\n"
                         "ATTR keyword requested-attributes all\nSTATUS successful-ok\n}\n");
    QProcess tool;
    // Both channels are read as one text, so a message from ipptool can be seen where a failed
    // check prints the attributes.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // ipptool fills $uri in the test file from the printer URI given here, and $job_id from the -d
    // option.
    tool.start("ipptool", {"-tv", "-d", QStringLiteral("job_id=%1").arg(jobId), printerUri, test});
    // The result of the wait isn't looked at: a tool that is missing or takes over 30 s gives an
    // empty or cut text, not an error.
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAll());
}

// The document the printer kept for the job, once it has it.
QString KeptDocument(const QString& spool, int jobId) {
    // Print() may return before the printer has stored the file, so this looks 100 times, 100 ms
    // apart, for about 10 s. An empty string means that it never came.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The dash ends the number in the pattern: job 1 matches 1-report.pdf but not
        // 10-report.pdf.
        QDirIterator it(spool, {QStringLiteral("%1-*.pdf").arg(jobId)}, QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext()) return it.next();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return QString();
}

QString MutoolInfo(const QString& pdf) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // Without page numbers mutool covers the whole file and gives the page count and the distinct
    // page boxes, which the tests search for.
    tool.start("mutool", {"info", pdf});
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAll());
}

TEST_F(IppPrinterTest, AJobOfThreePagesInGrayWithCopiesOnBothSides) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    CQD_PrinterControl_win control;
    ASSERT_TRUE(Listed(control));
    const QString name = printtest::PrivateIppPrinter::DestName();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("report.ofd");
    // A TrueType face, which the job's PDF embeds, so its text extracts.
    XK::test::TextPackageExtras extras;
    extras.fontName = "DejaVu Sans";
    ASSERT_TRUE(apptest::WriteFile(
        path, XK::test::MakeTextPackage({{"Page one"}, {"Page two"}, {"Page three"}}, extras)));
    std::unique_ptr<CQD_PrintDocControl> document = CreatePrintDocControlForFile(nullptr, path);
    ASSERT_NE(document, nullptr);
    document->SetFilePath(path);
    ASSERT_TRUE(document->OpenFile(path));

    PrintJobSettings settings;
    // Each setting is looked for in the job's attributes below: copies as 2, collate as
    // separate-documents-collated-copies, duplexMode 2 as two-sided-long-edge, gray as monochrome
    // and paperSize 9 as iso_a4_210x297mm.
    settings.copies = 2;
    settings.collate = 1;
    settings.duplexMode = 2;
    settings.gray = true;
    settings.paperSize = 9;
    CQD_OFD_PrintEngine_win engine(nullptr);
    ASSERT_NO_FATAL_FAILURE(LayOutJob(engine, settings, *document, control, name));
    ASSERT_TRUE(engine.Print()) << engine.GetJobError().toStdString();
    // Three, although two copies on both sides are asked for: a side counts as a sheet, and the
    // copies travel as an attribute for the printer to make. The kept PDF has three pages and not
    // six for the same reason.
    EXPECT_EQ(engine.GetSheetsDrawn(), 3);
    // The id is needed twice below, to ask for the attributes and to find the kept file.
    ASSERT_GT(engine.GetJobId(), 0);

    const QString attributes = JobAttributes(m_printer.Uri(), engine.GetJobId(), dir.path());
    // The job carries the file's name without its folder.
    EXPECT_TRUE(attributes.contains(QRegularExpression("job-name \\(.*\\) = report\\.ofd"))) << attributes.toStdString();
    EXPECT_TRUE(attributes.contains(QRegularExpression("copies \\(integer\\) = 2"))) << attributes.toStdString();
    EXPECT_TRUE(attributes.contains("separate-documents-collated-copies")) << attributes.toStdString();
    EXPECT_TRUE(attributes.contains(QRegularExpression("sides \\(keyword\\) = two-sided-long-edge")));
    EXPECT_TRUE(attributes.contains(QRegularExpression("print-color-mode \\(keyword\\) = monochrome")));
    EXPECT_TRUE(attributes.contains("iso_a4_210x297mm"));

    // The printer has the PDF: three A4 pages in order, the text as text.
    const QString kept = KeptDocument(m_printer.SpoolDir(), engine.GetJobId());
    ASSERT_FALSE(kept.isEmpty());
    const QString info = MutoolInfo(kept);
    EXPECT_TRUE(info.contains("Pages: 3")) << info.toStdString();
    QProcess text;
    text.start("mutool", {"draw", "-F", "txt", "-o", "-", kept});
    ASSERT_TRUE(text.waitForFinished(30000));
    // (The fixture sets its characters 4.2 mm apart, so MuPDF reads gaps
    // between them.)
    const QString extracted = QString::fromUtf8(text.readAllStandardOutput()).remove(QRegularExpression("\\s"));
    const qsizetype one = extracted.indexOf("Pageone"), two = extracted.indexOf("Pagetwo"),
                    three = extracted.indexOf("Pagethree");
    // indexOf() gives -1 for a missing text. With the first at 0 or later and each next one
    // greater, all three are there and in order.
    EXPECT_GE(one, 0) << extracted.toStdString();
    EXPECT_GT(two, one);
    EXPECT_GT(three, two);
    QProcess images;
    images.setProcessChannelMode(QProcess::MergedChannels);
    images.start("mutool", {"info", "-I", kept});
    ASSERT_TRUE(images.waitForFinished(30000));
    // mutool writes this heading only when the file holds images, so its absence shows that the
    // pages weren't sent as pictures.
    EXPECT_FALSE(QString::fromUtf8(images.readAll()).contains("Images (")) << "the job holds images";
}

// A booklet of 8 pages: two sheets of paper, four landscape sides with two
// pages each in folding order, flipped on the short edge.
TEST_F(IppPrinterTest, ABookletOfEightPagesOnFourLandscapeSides) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    CQD_PrinterControl_win control;
    ASSERT_TRUE(Listed(control));
    const QString name = printtest::PrivateIppPrinter::DestName();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("booklet.ofd");
    XK::test::TextPackageExtras extras;
    extras.fontName = "DejaVu Sans";
    XK::test::PageLines pages;
    for (int i = 1; i <= 8; ++i) pages.push_back({"Page " + std::to_string(i)});
    ASSERT_TRUE(apptest::WriteFile(path, XK::test::MakeTextPackage(pages, extras)));
    std::unique_ptr<CQD_PrintDocControl> document = CreatePrintDocControlForFile(nullptr, path);
    ASSERT_NE(document, nullptr);
    document->SetFilePath(path);
    ASSERT_TRUE(document->OpenFile(path));

    PrintJobSettings settings;
    settings.SetPrintType(Booklet);
    settings.paperSize = 9;
    CQD_OFD_PrintEngine_win engine(nullptr);
    // The true adds the PrepareBooklet() step, which LayOutJob() doesn't derive from the print
    // type.
    ASSERT_NO_FATAL_FAILURE(LayOutJob(engine, settings, *document, control, name, true));
    ASSERT_TRUE(engine.Print()) << engine.GetJobError().toStdString();
    // Two pages to a side: 8 / 2 = 4 sides drawn, which fill two sheets of paper.
    EXPECT_EQ(engine.GetSheetsDrawn(), 4);
    ASSERT_GT(engine.GetJobId(), 0);

    const QString attributes = JobAttributes(m_printer.Uri(), engine.GetJobId(), dir.path());
    // The test sets no duplexMode, so the short edge comes with the booklet. Flipped on the long
    // edge, the backs of landscape sides would stand upside down once folded.
    EXPECT_TRUE(attributes.contains(QRegularExpression("sides \\(keyword\\) = two-sided-short-edge")))
        << attributes.toStdString();
    const QString kept = KeptDocument(m_printer.SpoolDir(), engine.GetJobId());
    ASSERT_FALSE(kept.isEmpty());
    const QString info = MutoolInfo(kept);
    EXPECT_TRUE(info.contains("Pages: 4")) << info.toStdString();
    // Every side is landscape A4.
    const QRegularExpression landscapeA4(
        "Mediaboxes \\(1\\):\\s+1\\s+\\(\\d+ 0 R\\):\\s+\\[ 0 0 841\\.\\d+ 595\\.\\d+ \\]");
    // The 1 in brackets says that the four sides share a single box, so one match covers them all.
    // In points A4 is 297 / 25.4 * 72 = 841.9 by 210 / 25.4 * 72 = 595.3, here with the long side
    // as the width.
    EXPECT_TRUE(info.contains(landscapeA4))
        << info.toStdString();
    // The first side holds the last page and the first, the second the
    // second and the one before last.
    auto sideText = [&](int side) {
        QProcess text;
        // mutool counts pages from 1, so side 1 is the outer front of the folded booklet.
        text.start("mutool", {"draw", "-F", "txt", "-o", "-", kept, QString::number(side)});
        text.waitForFinished(30000);
        return QString::fromUtf8(text.readAllStandardOutput()).remove(QRegularExpression("\\s"));
    };
    // The two page numbers on a side add up to 9 in a booklet of eight: 8 and 1, then 2 and 7. The
    // checks don't tell left from right.
    const QString first = sideText(1), second = sideText(2);
    EXPECT_TRUE(first.contains("Page8") && first.contains("Page1")) << first.toStdString();
    EXPECT_TRUE(second.contains("Page2") && second.contains("Page7")) << second.toStdString();
}

// With the paper chosen by page, an A4 and an A5 page each get a sheet of
// their own paper from the printer's media, and the job names no paper.
TEST_F(IppPrinterTest, APaperForEachPageFromThePrintersMedia) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    CQD_PrinterControl_win control;
    ASSERT_TRUE(Listed(control));
    const QString name = printtest::PrivateIppPrinter::DestName();
    ASSERT_TRUE(control.MediaNames(name).join(' ').contains("iso_a5_148x210mm"))
        << control.MediaNames(name).join(' ').toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("mixed.pdf");
    // The sizes are in points: A4 first, then A5, whose width is 148 / 25.4 * 72 = 419.53.
    ASSERT_TRUE(apptest::WriteFile(path, XK::test::SimplePdf({{595.28f, 841.89f}, {419.53f, 595.28f}})));
    std::unique_ptr<CQD_PrintDocControl> document = CreatePrintDocControlForFile(nullptr, path);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->OpenFile(path));

    PrintJobSettings settings;
    settings.SetPrintType(ZoomToPrintArea);
    settings.paperSizeByPage = true;
    // Still needed with the paper chosen by page, because LayOutJob() creates the device from this
    // code.
    settings.paperSize = 9;
    CQD_OFD_PrintEngine_win engine(nullptr);
    ASSERT_NO_FATAL_FAILURE(LayOutJob(engine, settings, *document, control, name));
    // Called once the sheets are laid out and before Print(), so that each sheet has its paper by
    // the time it is drawn.
    engine.PreparePagePapers(name);
    ASSERT_TRUE(engine.Print()) << engine.GetJobError().toStdString();
    ASSERT_GT(engine.GetJobId(), 0);

    const QString attributes = JobAttributes(m_printer.Uri(), engine.GetJobId(), dir.path());
    // The space and bracket after the word keep longer names such as media-col from matching; only
    // the plain media attribute has to be absent.
    EXPECT_FALSE(attributes.contains(QRegularExpression("\\bmedia \\("))) << attributes.toStdString();
    const QString kept = KeptDocument(m_printer.SpoolDir(), engine.GetJobId());
    ASSERT_FALSE(kept.isEmpty());
    // The stream is declared before the document that reads from it, so it is destroyed after it.
    XK::CStreamRef stream = XK::CStreamRef::Adopt(XK::OpenFileStream(kept.toStdWString(), 1));
    std::unique_ptr<XK::PdfDocument> pdf = stream ? XK::PdfDocument::Open(stream.Get()) : nullptr;
    ASSERT_NE(pdf, nullptr);
    ASSERT_EQ(pdf->GetPageCount(), 2);
    // A4, then A5, in points.
    const std::pair<float, float> sizes[] = {{595.3f, 841.9f}, {419.5f, 595.3f}};
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<XK::PdfPage> page = pdf->LoadPage(i);
        ASSERT_NE(page, nullptr);
        // One point is about 0.35 mm, enough for rounding but far too little to take A5 for A4,
        // whose widths are some 176 points apart.
        EXPECT_NEAR(page->GetGeometry().width, sizes[i].first, 1.0) << "sheet " << i;
        EXPECT_NEAR(page->GetGeometry().height, sizes[i].second, 1.0) << "sheet " << i;
    }
}

TEST_F(IppPrinterTest, ASimplexPrinterKeepsTheJobsDuplex) {
    ASSERT_NO_FATAL_FAILURE(Start(false));
    CQD_PrinterControl_win control;
    ASSERT_TRUE(Listed(control));
    const QString name = printtest::PrivateIppPrinter::DestName();
    PrintJobSettings settings;
    settings.duplexMode = 3;
    // Duplex() takes the mode by reference and may write to it, so it gets a copy and the job's
    // settings keep their 3.
    int duplex = settings.duplexMode;
    EXPECT_FALSE(control.Duplex(name, duplex, true));
    EXPECT_EQ(settings.duplexMode, 3);
    int copies = 4;
    EXPECT_TRUE(control.Copies(name, copies, true));
    // Cleared first, so that the 4 read back can only come from what the control kept.
    copies = 0;
    EXPECT_TRUE(control.Copies(name, copies, false));
    EXPECT_EQ(copies, 4);
}


// The program run as a user runs it, with settings and data of the test's
// own; its exit code and what it wrote.
struct ProgramRun {
    // Stays -1 when the program didn't start or finish, which can't be mistaken for the 0 and 1
    // the tests expect.
    int code = -1;
    QString out, err;
};

ProgramRun RunReader(const QStringList& arguments, const QString& folder) {
    QProcess process;
    // Takes over the current environment and replaces three variables: data and settings go below
    // the given folder, so the user's own are left alone, and the offscreen platform needs no
    // display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", folder + "/data");
    environment.insert("XDG_CONFIG_HOME", folder + "/config");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(KR_READER_PROGRAM, arguments);
    ProgramRun run;
    // False after 180 s or when the program couldn't start. The output then stays empty, and a
    // program still running is killed as process is destroyed.
    if (!process.waitForFinished(180000)) return run;
    run.code = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST_F(IppPrinterTest, ACommandLineJobWithinTheCopiesTheDocumentAllows) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    CQD_PrinterControl_win control;
    ASSERT_TRUE(Listed(control));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("report.ofd");
    XK::test::TextPackageExtras extras;
    extras.fontName = "DejaVu Sans";
    // The document allows two copies and the command line asks for three, so the job has to reach
    // the printer with 2.
    extras.documentTail = "<ofd:Permissions><ofd:Print Printable=\"true\" Copies=\"2\"/></ofd:Permissions>";
    ASSERT_TRUE(apptest::WriteFile(path, XK::test::MakeTextPackage({{"Page one"}, {"Page two"}}, extras)));

    const ProgramRun run = RunReader({path, "/p", "printer=" + printtest::PrivateIppPrinter::DestName(), "copies=3"},
                                     dir.path());
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The job the printer kept: its number starts its file's name.
    QString kept;
    for (int attempt = 0; attempt < 100 && kept.isEmpty(); ++attempt) {
        // The program doesn't hand its job number to the test. The printer was started for this
        // test alone, so the first PDF found belongs to this job.
        QDirIterator it(m_printer.SpoolDir(), {"*.pdf"}, QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext()) kept = it.next();
        else std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(kept.isEmpty());
    // A file called 12-report.pdf gives 12. toInt() gives 0 for a name that doesn't start with a
    // number, and the next check stops there.
    const int jobId = QFileInfo(kept).fileName().section('-', 0, 0).toInt();
    ASSERT_GT(jobId, 0) << kept.toStdString();
    const QString attributes = JobAttributes(m_printer.Uri(), jobId, dir.path());
    EXPECT_TRUE(attributes.contains(QRegularExpression("copies \\(integer\\) = 2"))) << attributes.toStdString();
    EXPECT_TRUE(attributes.contains(QRegularExpression("job-name \\(.*\\) = report\\.ofd"))) << attributes.toStdString();
    EXPECT_TRUE(MutoolInfo(kept).contains("Pages: 2"));

    // A printer that is not there: nothing printed, exit 1 with the reason.
    const ProgramRun gone = RunReader({path, "/p", "printer=kr_gone"}, dir.path());
    // Getting 1 and not -1 also shows that the program ended by itself instead of waiting for a
    // user.
    EXPECT_EQ(gone.code, 1);
    EXPECT_TRUE(gone.err.contains("kr_gone is not installed")) << gone.err.toStdString();
}

// Uses no fixture, as nothing reaches a printer, and so runs without KR_PRINTER_TESTS as well.
TEST(CommandLinePrintTest, AProtectedPdfIsNotPrintedAndSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath("plain.pdf");
    ASSERT_TRUE(apptest::WriteFile(plain, XK::test::SimplePdf({{595, 842}})));
    const QString locked = dir.filePath("locked.pdf");
    QString error;
    // qpdf takes the user password, the owner password and the key length in this order. With a
    // user password set, the file can't be opened without one, and the run below gives none. If
    // qpdf fails or isn't installed, the test is skipped.
    if (!printtest::RunTool("qpdf", {"--encrypt", "user", "owner", "256", "--", plain, locked}, &error))
        GTEST_SKIP() << error.toStdString();
    const ProgramRun run = RunReader({locked, "/p"}, dir.path());
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("protected")) << run.err.toStdString();
}

}  // namespace
