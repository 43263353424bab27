// The command line's page-image export (CQD_OFD_ExportMgr::
// ExportFilePageImages) at 200 dpi into PNG files, on four documents of
// the corpus: 999.ofd (5 invoice pages), zsbk.ofd (2 pages with large JPEG
// images and 11 embedded fonts), y.ofd (one page whose font IDs share six
// font files) and 2.ofd (89 pages). Each iteration opens
// the package, draws, encodes and writes every page; "per_page" is the time
// of one page, "pages" the pages written per run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "app/CQD_OFD_ExportMgr.h"
#include "ofd/package/Library.h"

namespace {

void ExportPages(benchmark::State& state, const char* relative) {
    const std::filesystem::path path = std::filesystem::path(KR_CORPUS_DIR) / relative;
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("corpus file not present");
        return;
    }
    QTemporaryDir folder;
    CQD_OFD_ExportMgr manager;
    int pages = 0;
    for (auto _ : state) {
        ExportReport report;
        if (!manager.ExportFilePageImages(QString::fromStdString(path.string()), folder.path(), "png",
                                          200, &report)) {
            state.SkipWithError("the export failed");
            break;
        }
        pages = report.pagesWritten;
    }
    state.counters["pages"] = pages;
    state.counters["per_page"] = benchmark::Counter(
        static_cast<double>(pages) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(ExportPages, 999, "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportPages, zsbk, "ofd/ofdrw/ofdrw-converter/src/test/resources/zsbk.ofd")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportPages, y, "ofd/ofdrw/ofdrw-converter/src/test/resources/y.ofd")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportPages, 2, "ofd/ofd.js-npm-0.2.6/dist/2.ofd")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!XK::InitLibrary()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XK::DestroyLibrary();
    return 0;
}
