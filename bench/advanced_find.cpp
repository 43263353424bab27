// The advanced find's worker, as the dialog runs it:
//
//   CurrentDocument500  the current-document search of the generated
//                       500-page OFD (40 lines of 50 characters a page):
//                       ms to the last record.
//   Folder              a folder of 100 generated 10-page OFD files and 20
//                       copies of the corpus's Test.pdf: ms to the last
//                       record (skipped without the corpus).
//   StopLatency         the stop flag set while the folder search runs: ms
//                       until the worker has ended.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <QCoreApplication>
#include <QString>

#include "bench/FindBenchDocuments.h"
#include "docview/find/AdvancedSearch.h"
#include "docview/find/CQD_FindThread.h"
#include "ofd/package/Library.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The static is filled by the first call, so FolderSearch and StopLatency search one folder that
// is built once. The process id in the name lets main work out the same path again when it cleans
// up.
fs::path Folder() {
    static const fs::path folder = [] {
        const fs::path root = fs::temp_directory_path() / ("kr_bench_advfind_" + std::to_string(getpid()));
        fs::create_directories(root);
        const fs::path ten = FindBenchPackage(10, "folder");
        for (int i = 0; i < 100; ++i) fs::copy_file(ten, root / ("doc" + std::to_string(i) + ".ofd"));
        const fs::path pdf = fs::path(KR_CORPUS_DIR) / "pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf";
        // Without the corpus the folder holds just the 100 OFD copies, which is still enough for
        // StopLatency; FolderSearch checks for the same PDF itself.
        if (fs::exists(pdf))
            for (int i = 0; i < 20; ++i) fs::copy_file(pdf, root / ("test" + std::to_string(i) + ".pdf"));
        return root;
    }();
    return folder;
}

// Scope 1 is paired with a path here, scope 0 with a folder in the two benchmarks below. The
// package is generated before the loop, so making it is not timed.
void CurrentDocument500(benchmark::State& state) {
    AdvSearchJob job;
    job.scope = 1;
    job.kind = 2;
    job.path = QString::fromStdString(FindBenchPackage(500, "current").string());
    job.text = L"Kelvane";
    std::atomic<bool> stop{false};
    double ms = 0;
    int matches = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // Starting from the same instant gives 0 ms when no record arrives at all.
        Clock::time_point last = start;
        RunAdvancedSearch(job, stop, [&](AdvFindRecord record) {
            last = Clock::now();
            // Each record overwrites the count, so the counter shows that of the last one, and 0
            // when that record is null.
            matches = record ? record->matchCount : 0;
        });
        // The time ends at the last record, not at the return, so work the search does after
        // reporting it is left out.
        ms = Ms(start, last);
    }
    state.counters["ms"] = ms;
    state.counters["matches"] = matches;
}
BENCHMARK(CurrentDocument500)->Unit(benchmark::kMillisecond)->Iterations(1);

void FolderSearch(benchmark::State& state) {
    // Checked before Folder() is called, so a skipped run does not pay for building it.
    if (!fs::exists(fs::path(KR_CORPUS_DIR) / "pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf")) {
        state.SkipWithError("no corpus");
        return;
    }
    AdvSearchJob job;
    job.scope = 0;
    job.folder = QString::fromStdString(Folder().string());
    job.text = L"神甫";
    std::atomic<bool> stop{false};
    double ms = 0;
    int records = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the counter tells the records of one search and not a sum.
        records = 0;
        const Clock::time_point start = Clock::now();
        Clock::time_point last = start;
        RunAdvancedSearch(job, stop, [&](AdvFindRecord) {
            last = Clock::now();
            ++records;
        });
        ms = Ms(start, last);
    }
    state.counters["ms"] = ms;
    state.counters["records"] = records;
}
BENCHMARK(FolderSearch)->Unit(benchmark::kMillisecond)->Iterations(1);

void StopLatency(benchmark::State& state) {
    AdvSearchJob job;
    job.scope = 0;
    job.folder = QString::fromStdString(Folder().string());
    job.text = L"Kelvane";
    double worst = 0;
    for (auto _ : state) {
        // A new flag for each worker, since the round before left its own set. It is declared
        // before the worker, which holds its address, and so outlives it.
        std::atomic<bool> stop{false};
        CQD_FindThread worker(job, 1, &stop);
        worker.start();
        // Gives the worker time to get into the folder search, so that the flag interrupts running
        // work and not the thread's start.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const Clock::time_point set = Clock::now();
        stop = true;
        worker.wait();
        // The slowest of the five stops is kept. The benchmark's own wall time also contains the
        // 200 ms sleep, so the counter is the figure to read.
        worst = std::max(worst, Ms(set, Clock::now()));
    }
    state.counters["ms"] = worst;
}
BENCHMARK(StopLatency)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication qt(argc, argv);
    if (!XK::InitLibrary()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    // The path is put together again because calling Folder() here would build the folder when no
    // benchmark had used it. The error code keeps a failed removal from throwing.
    fs::remove_all(fs::temp_directory_path() / ("kr_bench_advfind_" + std::to_string(getpid())), ignored);
    fs::remove(FindBenchPackage(500, "current"), ignored);
    fs::remove(FindBenchPackage(10, "folder"), ignored);
    XK::DestroyLibrary();
    return 0;
}
