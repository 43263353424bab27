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
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>
#include <QTimer>

#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/CQD_PanelMgr.h"
#include "app/ReaderMain.h"
#include "bench/BenchChildren.h"
#include "bench/WindowBench.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_RenderEngine.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/Library.h"
#include "ofd/page/CPage.h"
#include "panels/layers/CQD_LayerPanel.h"
#include "tests/panels/StructureFixtures.h"

namespace {

namespace fs = std::filesystem;
using benchchildren::Clock;
using benchchildren::Ms;

constexpr int kPages = 5000;
std::string g_self;

fs::path PackageFile() {
    const fs::path path = fs::temp_directory_path() / ("kr_bench_layers_" + std::to_string(getpid()) + ".ofd");
    if (fs::exists(path)) return path;
    const std::string bytes = apptest::LayeredPackage(kPages);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

int ChildLayers(const char* path) {
    CQD_App app;
    CQD_MainWindow window(&app);
    window.InitMainFrame();
    window.resize(1920, 1080);
    window.show();
    QApplication::processEvents();
    if (!window.OpenDocument(QString::fromLocal8Bit(path))) return 1;
    auto* frame = dynamic_cast<CQD_OFD_ChildFrame*>(window.GetActiveChildFrame());
    if (!frame || !windowbench::WaitForPaint(frame->GetOFDDisplayView())) return 2;
    CQD_PanelMgr* panels = window.PanelMgr();
    const QString key = QStringLiteral("LayerPanel");

    // Every 10 ms the GUI thread is asked for a tick; the longest wait
    // between two ticks is what the loader costs the user.
    Clock::time_point lastTick = Clock::now();
    double gap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        gap = std::max(gap, Ms(lastTick, now));
        lastTick = now;
    });

    const Clock::time_point start = Clock::now();
    panels->SetPanelVisible(frame, true);
    panels->ShowPage(frame, key);
    const double syncMs = Ms(start, Clock::now());
    auto* page = dynamic_cast<CQD_LayerPanelWidget*>(panels->FindPageWidget(frame, key));
    CQD_LayerTreeWidget* tree = page ? page->Tree() : nullptr;
    if (!tree || tree->GetTopLevelCount() != kPages) return 3;

    lastTick = Clock::now();
    ticks.start(10);
    const Clock::time_point until = Clock::now() + std::chrono::seconds(120);
    auto filled = [&] {
        for (int i = kPages - 1; i >= 0; --i)
            if (!tree->IsPageFilled(i)) return false;
        return true;
    };
    while ((tree->IsLoaderRunning() || !filled()) && Clock::now() < until)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double allMs = Ms(start, Clock::now());
    ticks.stop();
    if (!filled()) return 4;

    XK::CDocument* model = frame->GetOFDDocument()->GetSdkDocument();
    IQD_RenderEngine* engine = frame->GetOFDDisplayView()->GetEngine();
    int kept = 0;
    int shown = 0;
    for (int i = 0; i < model->GetPageCount(); ++i) {
        kept += model->GetPage(i)->IsParsed() ? 1 : 0;
        shown += engine->IsPageVisible(i) ? 1 : 0;
    }
    std::printf("%f %f %f %d %d\n", syncMs, allMs, gap, kept, shown);
    window.CloseAllChildFrames();
    return 0;
}

void LayersPanel5000(benchmark::State& state) {
    const fs::path path = PackageFile();
    double bestSync = 1e30;
    double bestAll = 1e30;
    double worstGap = 0;
    int kept = 0;
    int shown = 0;
    for (auto _ : state) {
        std::string line;
        if (!benchchildren::RunChild(g_self, "--layers", path, line)) {
            state.SkipWithError("the child did not fill the panel");
            return;
        }
        double sync = 0;
        double all = 0;
        double gap = 0;
        std::sscanf(line.c_str(), "%lf %lf %lf %d %d", &sync, &all, &gap, &kept, &shown);
        state.SetIterationTime(all / 1000.0);
        bestSync = std::min(bestSync, sync);
        bestAll = std::min(bestAll, all);
        worstGap = std::max(worstGap, gap);
    }
    state.counters["sync_ms"] = bestSync;
    state.counters["all_ms"] = bestAll;
    state.counters["gap_ms"] = worstGap;
    state.counters["kept_pages"] = kept;
    state.counters["shown_pages"] = shown;
}
BENCHMARK(LayersPanel5000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    PinLocalTimeZone();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    windowbench::UseRunHome("kr_bench_layers");
    QApplication qt(argc, argv);
    if (!XK::InitLibrary()) return 1;
    int code = -1;
    if (argc == 3 && std::strcmp(argv[1], "--layers") == 0) code = ChildLayers(argv[2]);
    if (code < 0) {
        g_self = benchchildren::SelfPath();
        code = benchchildren::RunBenchmarks(argc, argv);
        std::error_code ignored;
        fs::remove(fs::temp_directory_path() / ("kr_bench_layers_" + std::to_string(getpid()) + ".ofd"), ignored);
        fs::remove_all(qEnvironmentVariable("KR_BENCH_HOME").toStdString(), ignored);
    }
    XK::DestroyLibrary();
    return code;
}
