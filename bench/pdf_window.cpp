// PDF documents in the reader's window, offscreen, as a user waits for them.
//
//   FirstPageOnScreen/<n>  a fresh process per run (this program started
//                          again) with the reader's main window shown: from
//                          OpenDocument of a generated n-page PDF to the
//                          display view's first paint holding page 1
//                          (ms), the resident memory the open added
//                          (rss_kb), from OpenDocument until every page's
//                          size is known (sizes_ms), and while the sizing
//                          thread works, the longest the GUI thread waited
//                          for the engine (gui_wait_max_ms) against the
//                          sizing time per page (sizing_ms_per_page) and
//                          the longest pause of the same asks with no thread
//                          running (gui_pause_idle_max_ms: the machine's own).
//   FirstPagePerPage       the 10,000-page figures above the 100-page ones,
//                          per page: ms_per_page and kb_per_page.
//   MutoolFirstPage        `mutool draw -r 96` of page 1 of the 10,000-page
//                          file, the whole process (skipped without mutool).
//
// The generated pages are US Letter with a few lines of Helvetica text,
// under a page tree of 100 pages a node.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/CQD_MainWindow.h"
#include "bench/WindowBench.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/pdf/CQD_PDF_ChildFrame.h"
#include "docview/pdf/CQD_PDF_DisplayView.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace {

namespace fs = std::filesystem;
using windowbench::Clock;
using windowbench::Ms;

// n pages under Pages nodes of 100 kids each (the catalogue, the root, the
// font, then the nodes, each followed by its pages and their contents).
std::string GeneratedPdf(int pages) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string nodes;
    for (int first = 0; first < pages; first += 100) {
        const int count = std::min(100, pages - first);
        const size_t node = objects.size() + 1;
        nodes += std::to_string(node) + " 0 R ";
        objects.emplace_back();
        std::string kids;
        for (int i = first; i < first + count; ++i) {
            const size_t page = objects.size() + 1;
            kids += std::to_string(page) + " 0 R ";
            objects.push_back("<< /Type /Page /Parent " + std::to_string(node) +
                              " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                              std::to_string(page + 1) + " 0 R >>");
            objects.push_back(XK::test::PdfStreamObject(
                "", "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(i + 1) +
                        ") Tj /F1 12 Tf 0 -40 Td 16 TL (The quick brown fox jumps over the lazy dog.) Tj "
                        "T* (Pack my box with five dozen liquor jugs.) Tj T* (Sphinx of black quartz, judge my vow.) Tj ET"));
        }
        objects[node - 1] = "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
    }
    objects[1] = "<< /Type /Pages /Kids [" + nodes + "] /Count " + std::to_string(pages) + " >>";
    return XK::test::BuildPdfText(objects);
}

fs::path PdfFile(int pages) {
    return windowbench::RunFile("pages" + std::to_string(pages) + ".pdf", [pages] { return GeneratedPdf(pages); });
}

// ---- the child's run ----------------------------------------------------------------

int ChildFirstPage(const char* path) {
    windowbench::ReaderWindow reader(1920, 1080);
    CQD_MainWindow& window = reader.window;
    const double before = windowbench::ResidentKb();
    const Clock::time_point start = Clock::now();
    if (!window.OpenDocument(QString::fromLocal8Bit(path))) return 1;
    auto* frame = dynamic_cast<CQD_PDF_ChildFrame*>(window.GetActiveChildFrame());
    CQD_PDF_DisplayView* view = frame ? frame->GetPDFDisplayView() : nullptr;
    if (!windowbench::WaitForPaint(view) || !view->GetEngine()->IsPageVisible(0)) return 2;
    const double ms = Ms(start, Clock::now());
    const double kb = windowbench::ResidentKb() - before;
    // The GUI thread asks the engine while the sizes are computed.
    const Clock::time_point sizingFrom = Clock::now();
    double longest = 0.0;
    while (!view->AreAllSizesKnown() && Ms(start, Clock::now()) < 30000.0) {
        const Clock::time_point a = Clock::now();
        view->GetEngine()->GetContentSize();
        longest = std::max(longest, Ms(a, Clock::now()));
    }
    const Clock::time_point known = Clock::now();
    if (!view->AreAllSizesKnown()) return 3;
    const int sized = std::max(1, view->GetPageCount() - 100);
    const double sizingMs = Ms(sizingFrom, known);
    const double perPage = view->GetPageCount() > 100 ? sizingMs / sized : 0.0;
    // The same asks for as long again with no thread: the machine's own
    // pauses of the GUI thread, which the wait above includes.
    double idle = 0.0;
    const Clock::time_point idleFrom = Clock::now();
    while (Ms(idleFrom, Clock::now()) < std::max(sizingMs, 50.0)) {
        const Clock::time_point a = Clock::now();
        view->GetEngine()->GetContentSize();
        idle = std::max(idle, Ms(a, Clock::now()));
    }
    std::printf("%f %f %f %f %f %f\n", ms, kb, Ms(start, known), longest, perPage, idle);
    return 0;
}

// ---- the benchmarks ------------------------------------------------------------------

struct Figures {
    double ms = 1e30, kb = 0, sizesMs = 0, waitMs = 0, perPageMs = 0, idleWaitMs = 0;
};
std::map<int, Figures> g_firstPage;

void FirstPageOnScreen(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const fs::path path = PdfFile(pages);
    Figures best;
    double longestWait = 0;
    double longestIdle = 0;
    double slowestSizes = 0;
    const bool ran = benchchildren::ForEachChildRun(
        state, "--first-page", path, "the child did not show the page", [&](const std::vector<double>& numbers) {
            if (numbers.size() < 6) return false;
            const Figures run{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
            state.SetIterationTime(run.ms / 1000.0);
            longestWait = std::max(longestWait, run.waitMs);
            longestIdle = std::max(longestIdle, run.idleWaitMs);
            slowestSizes = std::max(slowestSizes, run.sizesMs);
            if (run.ms < best.ms) best = run;
            return true;
        });
    if (!ran) return;
    state.counters["ms"] = best.ms;
    state.counters["rss_kb"] = best.kb;
    state.counters["sizes_ms"] = slowestSizes;
    state.counters["gui_wait_max_ms"] = longestWait;
    state.counters["gui_pause_idle_max_ms"] = longestIdle;
    state.counters["sizing_ms_per_page"] = best.perPageMs;
    g_firstPage[pages] = best;
}
BENCHMARK(FirstPageOnScreen)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void FirstPagePerPage(benchmark::State& state) {
    for (auto _ : state) {
    }
    if (!g_firstPage.count(100) || !g_firstPage.count(10000)) {
        state.SkipWithError("run FirstPageOnScreen/100 and /10000 first");
        return;
    }
    const Figures& small = g_firstPage[100];
    const Figures& large = g_firstPage[10000];
    state.counters["ms_per_page"] = (large.ms - small.ms) / 9900.0;
    state.counters["kb_per_page"] = (large.kb - small.kb) / 9900.0;
    state.counters["ms_10000_over_100"] = large.ms - small.ms;
    state.counters["kb_10000_over_100"] = large.kb - small.kb;
}
BENCHMARK(FirstPagePerPage)->Iterations(1);

void MutoolFirstPage(benchmark::State& state) {
    const fs::path path = PdfFile(10000);
    const fs::path out = PdfFile(10000).parent_path() / "first.pam";
    const std::string command = "exec mutool draw -r 96 -c rgb -o '" + out.string() + "' '" + path.string() + "' 1 2>/dev/null";
    double best = 1e30;
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("mutool draw did not run");
            return;
        }
        const double ms = Ms(a, Clock::now());
        state.SetIterationTime(ms / 1000.0);
        best = std::min(best, ms);
    }
    state.counters["ms"] = best;
}
BENCHMARK(MutoolFirstPage)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return windowbench::WindowBenchMain(argc, argv, "kr_bench_pdf_window", {{"--first-page", ChildFirstPage}});
}
