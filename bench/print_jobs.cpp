// Print jobs as a user waits for them.
// - BM_OkToJobAccepted: a fresh process prints the corpus invoice
//   (ofd/fapiao-print/sample.ofd) on an IPP Everywhere printer of the
//   benchmark's own (ippeveprinter over a private system bus and
//   avahi-daemon): the time from OK (layout, drawing the vector PDF,
//   sending it) until the printer accepted the job, measured in the child,
//   whose first job it is. Runs as root (avahi).
// - BM_JobPdfWritten: the job's PDF of N sheets of that invoice written to
//   a file, time per sheet; counters rss_growth_kb: the growth of the peak
//   resident memory during the run, and rss_after_10_sheets_kb: its growth
//   from the end of the tenth sheet to the end of the job, which leaves out
//   what the first sheets load once (fonts, pictures): near 0 when the job
//   keeps no sheet.
// - BM_DialogOpenToFirstPreview: the print dialog made and set up over an
//   open 1000-page PDF or 5000-page OFD until its preview has drawn the
//   first sheet.
// - BM_RefreshPreview / BM_PaintWithoutRefresh: one A4 sheet redrawn
//   after a refresh, and a paint that only copies the tiles.
// Everything runs offscreen.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include "ofd/package/Library.h"
#include "ofd/pdfext/PdfTestWriter.h"
#include "print/CQD_OFD_PrintEngine_win.h"
#include "print/CQD_PrintDocControl.h"
#include "print/CQD_PrintPreview.h"
#include "print/CQD_PrintProgressEvent.h"
#include "print/CQD_PrinterControl_win.h"
#include "print/PrintJobSettings.h"
#include "print/PrinterDialog.h"
#include "support/PrintServers.h"
#include "support/TextPackageFixture.h"
#include "print/PrintTestSupport.h"

namespace {

QString g_program;

QString Invoice() {
    return QString::fromStdString((std::filesystem::path(KR_CORPUS_DIR) / "ofd/fapiao-print/sample.ofd").string());
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void LayOut(CQD_OFD_PrintEngine_win& engine, int slotCount) {
    engine.ClearSlots();
    for (int i = 0; i < slotCount; ++i) engine.AddPage(i % std::max(1, engine.GetDocControl()->GetPageCount()));
    engine.PrepareSheets();
    engine.LoadSlotGeometry();
    engine.ApplyAutoRotate();
    engine.CalcAllTiles();
    engine.UpdatePrintScales();
}

// The child of BM_OkToJobAccepted: prints the invoice on the benchmark's
// printer and writes the nanoseconds from OK to the printer's answer;
// exit 0 when the job was accepted.
int PrintInvoiceOnce() {
    CQD_PrinterControl_win printers;
    const QString name = printtest::PrivateIppPrinter::DestName();
    QStringList names;
    for (int attempt = 0; attempt < 40 && !names.contains(name); ++attempt) {
        printers.LoadPrinters();
        names.clear();
        printers.GetPrinterNames(names);
    }
    std::unique_ptr<CQD_PrintDocControl> document = CreatePrintDocControlForFile(nullptr, Invoice());
    if (!document || !document->OpenFile(Invoice())) return 2;
    document->SetFilePath(Invoice());
    PrintJobSettings settings;
    printers.SetPrinterName(name);
    if (!printers.CreatePrinterDC(name, 9)) return 3;
    printers.QueryDeviceMetrics(settings);
    CQD_OFD_PrintEngine_win engine(nullptr);
    engine.Init(&settings, document.get(), &printers);
    QElapsedTimer timer;
    timer.start();
    LayOut(engine, document->GetPageCount());
    const bool printed = engine.Print();
    std::printf("%lld\n", static_cast<long long>(timer.nsecsElapsed()));
    if (!printed) std::fprintf(stderr, "%s\n", engine.GetJobError().toLocal8Bit().constData());
    return printed && engine.GetJobId() > 0 ? 0 : 1;
}

void BM_OkToJobAccepted(benchmark::State& state) {
    if (!QFile::exists(Invoice())) {
        state.SkipWithError("the corpus invoice is missing");
        return;
    }
    printtest::PrivateIppPrinter ipp;
    if (!ipp.Start(true)) {
        state.SkipWithError(ipp.Error().toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        // The printer takes one job at a time: wait until the last is done.
        for (int attempt = 0; attempt < 300; ++attempt) {
            CQD_PrinterControl_win printers;
            printers.LoadPrinters();
            if (printers.GetPrinterStatusText(printtest::PrivateIppPrinter::DestName()) == QStringLiteral("就绪"))
                break;
            QThread::msleep(100);
        }
        QProcess child;
        child.start(g_program, {"--print-invoice"});
        child.waitForFinished(60000);
        if (child.exitCode() != 0) {
            const QString why = QStringLiteral("the job was not accepted (%1): ").arg(child.exitCode()) +
                                QString::fromLocal8Bit(child.readAllStandardError()).right(300);
            state.SkipWithError(why.toUtf8().constData());
            return;
        }
        state.SetIterationTime(QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLongLong() / 1e9);
    }
}
BENCHMARK(BM_OkToJobAccepted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Notes the peak resident memory when the tenth sheet is done.
class PeakAtTenthSheet : public CQD_PrintProgressEvent {
public:
    void SetProgress(int index, int) override {
        if (index == 9) peakKb = PeakRssKb();
    }
    void EndPrint() override {}
    long peakKb = 0;
};

void BM_JobPdfWritten(benchmark::State& state) {
    const int sheets = static_cast<int>(state.range(0));
    std::unique_ptr<CQD_PrintDocControl> document = CreatePrintDocControlForFile(nullptr, Invoice());
    if (!document || !document->OpenFile(Invoice())) {
        state.SkipWithError("the corpus invoice does not open");
        return;
    }
    QTemporaryDir dir;
    PrintJobSettings settings;
    printtest::SetA4At600(settings);
    const long before = PeakRssKb();
    for (auto _ : state) {
        CQD_OFD_PrintEngine_win engine(nullptr);
        engine.Init(&settings, document.get(), nullptr);
        engine.SetOutputFileForTesting(dir.filePath("job.pdf"));
        LayOut(engine, sheets);
        PeakAtTenthSheet tenth;
        engine.SetProgressReceiver(&tenth);
        QElapsedTimer timer;
        timer.start();
        engine.Print();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9 / sheets);
        engine.ClearProgressReceiver(&tenth);
        if (tenth.peakKb > 0) state.counters["rss_after_10_sheets_kb"] = static_cast<double>(PeakRssKb() - tenth.peakKb);
        if (engine.GetSheetsDrawn() != sheets) {
            state.SkipWithError(("not every sheet was drawn: " + engine.GetJobError()).toUtf8().constData());
            return;
        }
    }
    state.counters["rss_growth_kb"] = static_cast<double>(PeakRssKb() - before);
}
BENCHMARK(BM_JobPdfWritten)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A document written once for the dialog benchmarks.
QString LargeDocument(bool pdf) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(pdf ? "pages.pdf" : "pages.ofd");
    if (QFile::exists(path)) return path;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    if (pdf) {
        const std::string bytes = XK::test::SimplePdf(std::vector<std::pair<float, float>>(1000, {595, 842}));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    } else {
        XK::test::PageLines pages(5000, {"Page"});
        XK::test::TextPackageExtras extras;
        extras.fontName = "DejaVu Sans";
        const std::string bytes = XK::test::MakeTextPackage(pages, extras);
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    return path;
}

// A dialog over the document as the print manager sets it up.
struct DialogJob {
    explicit DialogJob(const QString& path) : printers({"kr-bench"}, QDir::tempPath()) {
        document = CreatePrintDocControlForFile(nullptr, path);
        if (document) document->OpenFile(path);
    }
    PrinterDialog* Open() {
        settings = std::make_unique<PrintJobSettings>();
        engine = std::make_unique<CQD_OFD_PrintEngine_win>(nullptr);
        engine->Init(settings.get(), document.get(), &printers);
        auto* dialog = new PrinterDialog(nullptr);
        dialog->SetPrintEngine(engine.get());
        dialog->show();
        dialog->GetPreview()->grab();
        return dialog;
    }
    printtest::RecordingPrinters printers;
    std::unique_ptr<CQD_PrintDocControl> document;
    std::unique_ptr<PrintJobSettings> settings;
    std::unique_ptr<CQD_OFD_PrintEngine_win> engine;
};

void BM_DialogOpenToFirstPreview(benchmark::State& state) {
    DialogJob job(LargeDocument(state.range(0) == 1));
    if (!job.document || job.document->GetPageCount() <= 0) {
        state.SkipWithError(job.document ? "the document does not open" : "the document is not written");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        PrinterDialog* dialog = job.Open();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.counters["pages"] = job.document->GetPageCount();
        delete dialog;
    }
}
// 1: the 1000-page PDF; 0: the 5000-page OFD.
BENCHMARK(BM_DialogOpenToFirstPreview)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefreshPreview(benchmark::State& state) {
    DialogJob job(Invoice());
    if (!job.document || job.document->GetPageCount() <= 0) {
        state.SkipWithError("the corpus invoice does not open");
        return;
    }
    PrinterDialog* dialog = job.Open();
    for (auto _ : state) {
        dialog->RefreshPreview();
        dialog->GetPreview()->grab();
    }
    delete dialog;
}
BENCHMARK(BM_RefreshPreview)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PaintWithoutRefresh(benchmark::State& state) {
    DialogJob job(Invoice());
    if (!job.document || job.document->GetPageCount() <= 0) {
        state.SkipWithError("the corpus invoice does not open");
        return;
    }
    PrinterDialog* dialog = job.Open();
    const int rendered = dialog->GetPreview()->GetPreviewEngine()->renderCount;
    for (auto _ : state) dialog->GetPreview()->grab();
    if (dialog->GetPreview()->GetPreviewEngine()->renderCount != rendered) state.SkipWithError("a paint rendered");
    delete dialog;
}
BENCHMARK(BM_PaintWithoutRefresh)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!XK::InitLibrary()) return 1;
    if (argc > 1 && std::strcmp(argv[1], "--print-invoice") == 0) {
        QCoreApplication app(argc, argv);
        const int code = PrintInvoiceOnce();
        XK::DestroyLibrary();
        return code;
    }
    int code = 0;
    {
        QApplication app(argc, argv);
        g_program = QCoreApplication::applicationFilePath();
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    XK::DestroyLibrary();
    return code;
}
