// Listing the printers as a print dialog does when it opens, in a fresh
// process as a user waits for it: LoadPrinters (the CUPS server's queues and
// the IPP Everywhere printers DNS-SD finds in 250 ms), then every printer's
// status text, paper and device (its media with margins). The benchmark
// starts a private CUPS server with 20 raw queues and one IPP Everywhere
// printer (ippeveprinter over a private system bus and avahi-daemon), then
// times a child process of itself that does the listing and exits.
// Counter printers: the printers the child listed. Runs as root (avahi).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include "print/CQD_PrinterControl_win.h"
#include "print/PrintJobSettings.h"
#include "support/PrintServers.h"

namespace {

constexpr int kQueues = 20;
QString g_program;

// The child's work: the number of printers listed with a device made.
int ListPrinters() {
    CQD_PrinterControl_win control;
    control.LoadPrinters();
    QStringList names;
    control.GetPrinterNames(names);
    int ready = 0;
    for (const QString& name : names) {
        const QString status = control.GetPrinterStatusText(name);
        int code = 9;
        control.PaperSize(name, code, false);
        PrintJobSettings settings;
        if (!status.isEmpty() && control.CreatePrinterDC(name, -1)) {
            control.QueryDeviceMetrics(settings);
            if (settings.paperWidth > 0) ++ready;
        }
    }
    return ready;
}

void BM_LoadPrinters(benchmark::State& state) {
    printtest::PrivateIppPrinter ipp;
    if (!ipp.Start(true)) {
        state.SkipWithError(ipp.Error().toUtf8().constData());
        return;
    }
    printtest::PrivateCupsServer server;
    if (!server.Start()) {
        state.SkipWithError(server.Error().toUtf8().constData());
        return;
    }
    for (int i = 0; i < kQueues; ++i) {
        if (!server.AddQueue(QStringLiteral("kr-queue-%1").arg(i, 2, 10, QLatin1Char('0')))) {
            state.SkipWithError(server.Error().toUtf8().constData());
            return;
        }
    }
    // Wait until DNS-SD has announced the printer once.
    for (int attempt = 0; attempt < 40; ++attempt) {
        CQD_PrinterControl_win control;
        control.LoadPrinters();
        QStringList names;
        control.GetPrinterNames(names);
        if (names.contains(printtest::PrivateIppPrinter::DestName())) break;
    }
    int listed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess child;
        child.start(g_program, {"--list-printers"});
        child.waitForFinished(30000);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        listed = child.exitCode();
    }
    state.counters["printers"] = listed;
}
BENCHMARK(BM_LoadPrinters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // The child lists as the reader does, inside its application object.
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--list-printers") == 0) return ListPrinters();
    g_program = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
