// The layers panel over a generated 5,000-page OFD (two layers and one
// template per page) in the reader's window, offscreen, in a fresh process
// per run, as a user waits for it:
//
//   LayersPanel5000   sync_ms: the side bar's "图层面板" shown, its tree
//                     filled with 5,000 page rows and the first 20 pages
//                     examined (the part the user waits for);
//                     all_ms: from the same start until the loader thread
//                     has examined every page and the GUI thread has its
//                     rows; gap_ms: the longest wait of a 10-ms GUI timer
//                     meanwhile; kept_pages and shown_pages: the pages
//                     whose content stays read afterwards, and those the
//                     view shows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include <QApplication>

#include "app/CQD_PanelMgr.h"
#include "bench/BenchChildren.h"
#include "bench/WindowBench.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_RenderEngine.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "panels/layers/CQD_LayerPanel.h"
#include "tests/panels/StructureFixtures.h"

namespace {

namespace fs = std::filesystem;
using benchchildren::Clock;
using benchchildren::Ms;

constexpr int kPages = 5000;

fs::path PackageFile() {
    return windowbench::RunFile("layers.ofd", [] { return apptest::LayeredPackage(kPages); });
}

int ChildLayers(const char* path) {
    windowbench::ReaderWindow reader(1920, 1080);
    CQD_MainWindow& window = reader.window;
    if (!window.OpenDocument(QString::fromLocal8Bit(path))) return 1;
    auto* frame = dynamic_cast<CQD_OFD_ChildFrame*>(window.GetActiveChildFrame());
    if (!frame || !windowbench::WaitForPaint(frame->GetOFDDisplayView())) return 2;
    CQD_PanelMgr* panels = window.PanelMgr();
    const QString key = QStringLiteral("LayerPanel");

    // Every 10 ms the GUI thread is asked for a tick; the longest wait
    // between two ticks is what the loader costs the user.
    windowbench::TimerWatch ticks;

    const Clock::time_point start = Clock::now();
    panels->SetPanelVisible(frame, true);
    panels->ShowPage(frame, key);
    const double syncMs = Ms(start, Clock::now());
    auto* page = dynamic_cast<CQD_LayerPanelWidget*>(panels->FindPageWidget(frame, key));
    CQD_LayerTreeWidget* tree = page ? page->Tree() : nullptr;
    if (!tree || tree->GetTopLevelCount() != kPages) return 3;

    ticks.Start();
    const Clock::time_point until = Clock::now() + std::chrono::seconds(120);
    auto filled = [&] {
        for (int i = kPages - 1; i >= 0; --i)
            if (!tree->IsPageFilled(i)) return false;
        return true;
    };
    while ((tree->IsLoaderRunning() || !filled()) && Clock::now() < until)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double allMs = Ms(start, Clock::now());
    ticks.Stop();
    if (!filled()) return 4;

    XK::CDocument* model = frame->GetOFDDocument()->GetSdkDocument();
    IQD_RenderEngine* engine = frame->GetOFDDisplayView()->GetEngine();
    int kept = 0;
    int shown = 0;
    for (int i = 0; i < model->GetPageCount(); ++i) {
        kept += model->GetPage(i)->IsParsed() ? 1 : 0;
        shown += engine->IsPageVisible(i) ? 1 : 0;
    }
    std::printf("%f %f %f %d %d\n", syncMs, allMs, ticks.Longest(), kept, shown);
    return 0;
}

void LayersPanel5000(benchmark::State& state) {
    double bestSync = 1e30;
    double bestAll = 1e30;
    double worstGap = 0;
    double kept = 0;
    double shown = 0;
    // sync, all, gap, kept, shown
    const bool ran = benchchildren::ForEachChildRun(
        state, "--layers", PackageFile(), "the child did not fill the panel", [&](const std::vector<double>& run) {
            if (run.size() < 5) return false;
            state.SetIterationTime(run[1] / 1000.0);
            bestSync = std::min(bestSync, run[0]);
            bestAll = std::min(bestAll, run[1]);
            worstGap = std::max(worstGap, run[2]);
            kept = run[3];
            shown = run[4];
            return true;
        });
    if (!ran) return;
    state.counters["sync_ms"] = bestSync;
    state.counters["all_ms"] = bestAll;
    state.counters["gap_ms"] = worstGap;
    state.counters["kept_pages"] = kept;
    state.counters["shown_pages"] = shown;
}
BENCHMARK(LayersPanel5000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return windowbench::WindowBenchMain(argc, argv, "kr_bench_layers", {{"--layers", ChildLayers}});
}
