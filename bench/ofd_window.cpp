// OFD documents in the reader's window, offscreen, as a user waits for them.
//
//   FirstPageOnScreen/<n>  a fresh process per run (this program started
//                          again) with the reader's main window shown: from
//                          OpenDocument of a generated n-page package (the
//                          view benchmarks' pages) to the display view's
//                          first paint holding page 1; counters ms and
//                          rss_kb (the resident memory the open added), and
//                          gui_cpu_ms, the GUI thread's processor time over
//                          the same span (steadier than ms on a busy
//                          machine).
//   FirstPagePerPage       the 10,000-page figures above the 100-page ones,
//                          per page: ms_per_page and kb_per_page; the
//                          growth itself: ms_10000_over_100 and
//                          gui_cpu_ms_10000_over_100.
//   PageDrawn999           999.ofd at 100 % in a 1920 x 1080 view, a scroll
//                          of one page height and its repaint: cold_ms (the
//                          first step) and median_ms (steps of later
//                          rounds, warm).
//   ScrollMemory10000      a fresh process scrolls page by page (Page Down)
//                          from the first to the last page of the 10,000-page
//                          package: peak_over_first_mb, the peak resident
//                          memory above that after the first page.
// Corpus cases skip cleanly without the corpus.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>

#include "bench/GeneratedViewPackage.h"
#include "bench/WindowBench.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_RenderEngine.h"

namespace {

namespace fs = std::filesystem;
using windowbench::Clock;
using windowbench::Ms;
using windowbench::ResidentKb;

fs::path CorpusFile(const char* name) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources" / name;
    return fs::exists(path) ? path : fs::path();
}

// The generated package of n pages as a file of the run (made once).
fs::path PackageFile(int pages) {
    return windowbench::RunFile("pages_" + std::to_string(pages) + ".ofd",
                                [pages] { return windowbench::StreamText(MakeViewBenchPackage(pages)); });
}

// The reader as the program runs it, its main window shown offscreen.
struct Reader : windowbench::ReaderWindow {
    Reader() : ReaderWindow(1920, 1080) {}
    CQD_OFD_DisplayView* View() {
        auto* frame = dynamic_cast<CQD_OFD_ChildFrame*>(window.GetActiveChildFrame());
        return frame ? frame->GetOFDDisplayView() : nullptr;
    }
    // Opens the file and lets the events run until the view has painted
    // with its engine; false when it did not open or paint.
    bool OpenAndPaint(const QString& path) {
        if (!window.OpenDocument(path)) return false;
        CQD_OFD_DisplayView* view = View();
        return windowbench::WaitForPaint(view) && view->GetEngine() && view->GetEngine()->IsPageVisible(0);
    }
};

// ---- the child's runs -------------------------------------------------------------

// The calling thread's processor time in milliseconds.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

int ChildFirstPage(const char* path) {
    Reader reader;
    const double before = ResidentKb();
    const double cpuBefore = ThreadCpuMs();
    const Clock::time_point start = Clock::now();
    if (!reader.OpenAndPaint(QString::fromLocal8Bit(path))) return 1;
    const double ms = Ms(start, Clock::now());
    std::printf("%f %f %f\n", ms, ResidentKb() - before, ThreadCpuMs() - cpuBefore);
    return 0;
}

int ChildScrollMemory(const char* path) {
    Reader reader;
    if (!reader.OpenAndPaint(QString::fromLocal8Bit(path))) return 1;
    CQD_OFD_DisplayView* view = reader.View();
    const double first = ResidentKb();
    double peak = first;
    const int last = view->GetPageCount() - 1;
    for (int guard = 0; view->GetCurrentPage() < last && guard <= last + 10; ++guard) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(view, &key);
        view->repaint();
        peak = std::max(peak, ResidentKb());
    }
    if (view->GetCurrentPage() != last) return 2;
    std::printf("%f\n", (peak - first) / 1024.0);
    return 0;
}

// ---- the benchmarks ------------------------------------------------------------------

// Runs this program again with the arguments; its first line of output.
bool RunChild(const std::string& mode, const fs::path& path, std::string& line) {
    return benchchildren::RunChild(benchchildren::SelfPath(), mode, path, line);
}

std::map<int, std::pair<double, double>> g_firstPage;  // pages -> (ms, rss_kb), best of the runs
std::map<int, double> g_firstPageCpu;                  // pages -> gui_cpu_ms, least of the runs

void FirstPageOnScreen(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const fs::path path = PackageFile(pages);
    if (path.empty()) {
        state.SkipWithError("the package could not be made");
        return;
    }
    double best = 1e30;
    double bestCpu = 1e30;
    double rss = 0;
    for (auto _ : state) {
        std::string line;
        if (!RunChild("--first-page", path, line)) {
            state.SkipWithError("the child did not show the page");
            return;
        }
        double ms = 0;
        double kb = 0;
        double cpu = 0;
        std::sscanf(line.c_str(), "%lf %lf %lf", &ms, &kb, &cpu);
        state.SetIterationTime(ms / 1000.0);
        if (ms < best) {
            best = ms;
            rss = kb;
        }
        bestCpu = std::min(bestCpu, cpu);
    }
    state.counters["ms"] = best;
    state.counters["rss_kb"] = rss;
    state.counters["gui_cpu_ms"] = bestCpu;
    g_firstPage[pages] = {best, rss};
    g_firstPageCpu[pages] = bestCpu;
}
BENCHMARK(FirstPageOnScreen)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void FirstPagePerPage(benchmark::State& state) {
    for (auto _ : state) {
    }
    if (!g_firstPage.count(100) || !g_firstPage.count(10000)) {
        state.SkipWithError("run FirstPageOnScreen/100 and /10000 first");
        return;
    }
    const auto [ms100, kb100] = g_firstPage[100];
    const auto [ms10000, kb10000] = g_firstPage[10000];
    state.counters["ms_per_page"] = (ms10000 - ms100) / 9900.0;
    state.counters["kb_per_page"] = (kb10000 - kb100) / 9900.0;
    state.counters["ms_10000_over_100"] = ms10000 - ms100;
    state.counters["gui_cpu_ms_10000_over_100"] = g_firstPageCpu[10000] - g_firstPageCpu[100];
}
BENCHMARK(FirstPagePerPage)->Iterations(1);

void PageDrawn999(benchmark::State& state) {
    const fs::path path = CorpusFile("999.ofd");
    if (path.empty()) {
        state.SkipWithError("corpus not present");
        return;
    }
    for (auto _ : state) {
        Reader reader;
        if (!reader.OpenAndPaint(QString::fromStdString(path.string()))) {
            state.SkipWithError("999.ofd did not show");
            return;
        }
        CQD_OFD_DisplayView* view = reader.View();
        view->GetChildFrame()->SetLayoutMode(2);
        view->GetChildFrame()->SetZoom(4, 1.0f);
        CQD_RenderEngine* engine = view->GetEngine();
        const int step = static_cast<int>(engine->GetPageViewRect(1).top - engine->GetPageViewRect(0).top);
        std::vector<double> warm;
        double cold = 0;
        for (int round = 0; round < 4; ++round) {
            engine->SetScrollY(0);
            view->repaint();
            for (int i = 0; i + 1 < view->GetPageCount(); ++i) {
                const Clock::time_point a = Clock::now();
                engine->ScrollBy(0, step, false);
                view->repaint();
                const double ms = Ms(a, Clock::now());
                if (round == 0 && i == 0) cold = ms;
                if (round > 0) warm.push_back(ms);
            }
        }
        std::sort(warm.begin(), warm.end());
        state.counters["cold_ms"] = cold;
        state.counters["median_ms"] = warm.empty() ? 0.0 : warm[warm.size() / 2];
    }
}
BENCHMARK(PageDrawn999)->Iterations(1)->Unit(benchmark::kMillisecond);

void ScrollMemory10000(benchmark::State& state) {
    const fs::path path = PackageFile(10000);
    for (auto _ : state) {
        std::string line;
        if (path.empty() || !RunChild("--scroll-memory", path, line)) {
            state.SkipWithError("the child did not scroll to the end");
            return;
        }
        state.counters["peak_over_first_mb"] = std::atof(line.c_str());
    }
}
BENCHMARK(ScrollMemory10000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    return windowbench::WindowBenchMain(argc, argv, "kr_bench_ofd_window",
                                        {{"--first-page", ChildFirstPage}, {"--scroll-memory", ChildScrollMemory}});
}
