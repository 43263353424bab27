// The window's exports of many pages, as a user waits for them, over
// generated A4 pages of text (40 lines of Latin and CJK text each, in an
// installed font):
//
//   TiffPages/200       every page of a 200-page document at 96 dpi into one
//                       multi-page TIFF on the export worker
//                       (CConverToTiffThread), each page written as it is
//                       drawn: per_page is the time of one page (target
//                       0.2 s); peak_mb the resident memory the run adds at
//                       its peak, frame_mb one page's bitmap (the target is
//                       one frame, not the document's frames).
//   TextPages/1000      the text of a 1000-page document into one file
//                       through the export manager (open, extract, write):
//                       the whole run, target 2 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "app/CConvert2Img.h"
#include "app/CQD_OFD_ExportMgr.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Library.h"
#include "ofd/package/TextEncoding.h"
#include "tests/support/TextPackageFixture.h"

namespace {

namespace fs = std::filesystem;

// The resident memory of the process at its peak since the last reset,
// in MB.
double PeakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
// Sets the peak back to the resident memory of now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

fs::path WritePages(int pages, const QTemporaryDir& folder) {
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back("Line " + std::to_string(i) + " of the export benchmark 导出基准的第" + std::to_string(i) + "行文字");
    const std::string bytes = XK::test::MakeTextPackage(XK::test::PageLines(static_cast<size_t>(pages), lines));
    const fs::path path = fs::path(folder.path().toStdString()) / ("pages" + std::to_string(pages) + ".ofd");
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes.empty() ? fs::path() : path;
}

void TiffPages(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const fs::path path = WritePages(pages, folder);
    std::unique_ptr<XK::CParser> parser(path.empty() ? nullptr : XK::CreateParser(XK::Utf8ToWide(path.string())));
    XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    if (!document) {
        state.SkipWithError("the document did not open");
        return;
    }
    double peak = 0;
    CConvert2Img relay(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = folder.filePath("out.tif");
        ResetPeak();
        const double before = ResidentMb();
        state.ResumeTiming();
        ExportWorkerJob job;
        job.document = document;
        job.onScreen.assign(static_cast<size_t>(pages), 0);
        CConverToTiffThread worker(&relay, std::move(job), target);
        worker.start();
        worker.wait();
        if (!worker.Written()) {
            state.SkipWithError("the TIFF was not written");
            break;
        }
        state.PauseTiming();
        peak = std::max(peak, PeakResidentMb() - before);
        state.ResumeTiming();
    }
    state.counters["per_page"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_mb"] = peak;
    state.counters["frame_mb"] = 794.0 * 1123.0 * 4.0 / (1024.0 * 1024.0);
}
BENCHMARK(TiffPages)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void TextPages(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const fs::path path = WritePages(pages, folder);
    if (path.empty()) {
        state.SkipWithError("the package could not be made");
        return;
    }
    std::unique_ptr<CQD_OFD_ExportMgr> manager = CQD_OFD_ExportMgr::CreateReaderMgr();
    for (auto _ : state) {
        ExportReport report;
        if (!manager->ExportFileText(QString::fromStdString(path.string()), folder.filePath("out.txt"), &report)) {
            state.SkipWithError("the text export failed");
            break;
        }
    }
}
BENCHMARK(TextPages)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!XK::InitLibrary()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XK::DestroyLibrary();
    return 0;
}
