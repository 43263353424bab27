// Drawing annotations as a user waits for them, in the reader's main window
// shown offscreen over a generated one-page package at 100 %:
//
//   PencilMoveAt10000   the pencil tool's move that appends the 10,000th
//                       point of a stroke and the repaint of the rubber
//                       stroke it asks for. Counter ms per move.
//   PencilRelease10000  the release of a 10,000-point stroke that starts
//                       an annotation (AppendPencilStroke and the kind-0
//                       snapshot), and of one that continues it (the two
//                       kind-4 snapshots). Counters new_ms, continued_ms.
//   SaveWithStroke      a save of the document holding a 10,000-point
//                       pencil annotation, and of the same document
//                       without it. Counters with_ms, without_ms, extra_ms.
//   HitAndHover         the pencil handler's HitTest and OnMouseHover on
//                       that annotation at a point off its strokes (every
//                       segment tried). Counter ms.
//   Cloud100            AppendCloudPath and ComputeCloudArcs of a
//                       100-vertex polygon (800 samples), with logging off
//                       and on. Counters off_ms, on_ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QApplication>
#include <QFile>

#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_BA_Instance.h"
#include "annot/graphic/CQD_Pencil_AnnotHandler.h"
#include "annot/graphic/CQD_Pencil_ToolHandler.h"
#include "annot/graphic/DrawingGeometry.h"
#include "annot/graphic/GraphicRoutines.h"
#include "app/helpers/AppLog.h"
#include "bench/BenchFiles.h"
#include "bench/DocumentWindow.h"
#include "ofd/page/CPathData.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using benchchildren::Ms;

// The run's folder.
fs::path Folder() { return windowbench::RunFolder(); }

// A one-page A4 package.
fs::path PagePackage() {
    return windowbench::RunFile("page.ofd", [] { return windowbench::StreamText(benchfiles::BlankA4Package()); });
}

// The window with the package open at 100 % and the pencil current.
struct Window : windowbench::DocumentWindow {
    Window() : DocumentWindow(PagePackage()) {
        provider->SetCurrentTool(QStringLiteral("Pencil"));
        pencil = dynamic_cast<CQD_Pencil_ToolHandler*>(provider->GetToolHandler(QStringLiteral("Pencil")));
    }
    // The i-th point of a zigzag inside the page's top-left 600 × 600 pixels.
    QPoint Point(int i) const {
        const XK::CFX_RectF r = page->GetPageRect();
        const int row = (i / 300) % 30, col = i % 300;
        return QPoint(static_cast<int>(r.left) + 20 + (row % 2 ? 299 - col : col) * 2,
                      static_cast<int>(r.top) + 20 + row * 20 + (col % 2));
    }
    // A stroke of count points, released.
    void Stroke(int count, int offset = 0) {
        pencil->OnLButtonDown(page, Point(offset));
        for (int i = 1; i < count; ++i) pencil->OnMouseMove(page, Point(offset + i));
        pencil->OnLButtonUp(page, Point(offset + count - 1));
    }

    CQD_Pencil_ToolHandler* pencil = nullptr;
};

void PencilMoveAt10000(benchmark::State& state) {
    Window w;
    if (!w.pencil || !w.page) {
        state.SkipWithError("no window");
        return;
    }
    w.pencil->OnLButtonDown(w.page, w.Point(0));
    for (int i = 1; i < 9999; ++i) w.pencil->OnMouseMove(w.page, w.Point(i));
    int next = 9999;
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        w.pencil->OnMouseMove(w.page, w.Point(next++));
        w.view->repaint();
        total += Ms(start, Clock::now());
    }
    state.counters["ms"] = total / static_cast<double>(state.iterations());
    state.counters["points"] = static_cast<double>(w.pencil->PointCount());
    w.pencil->OnLButtonUp(w.page, w.Point(next));
}

void PencilRelease10000(benchmark::State& state) {
    double made = 0, continued = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Window w;
        w.pencil->OnLButtonDown(w.page, w.Point(0));
        for (int i = 1; i < 10000; ++i) w.pencil->OnMouseMove(w.page, w.Point(i));
        state.ResumeTiming();
        Clock::time_point start = Clock::now();
        w.pencil->OnLButtonUp(w.page, w.Point(9999));
        made += Ms(start, Clock::now());
        state.PauseTiming();
        w.pencil->OnLButtonDown(w.page, w.Point(3));
        for (int i = 1; i < 10000; ++i) w.pencil->OnMouseMove(w.page, w.Point(i + 3));
        state.ResumeTiming();
        start = Clock::now();
        w.pencil->OnLButtonUp(w.page, w.Point(10002));
        continued += Ms(start, Clock::now());
        state.PauseTiming();
        const bool joined = w.page->GetAnnotObjects().size() == 1;
        state.ResumeTiming();
        if (!joined) state.SkipWithError("the second stroke did not continue the annotation");
    }
    state.counters["new_ms"] = made / static_cast<double>(state.iterations());
    state.counters["continued_ms"] = continued / static_cast<double>(state.iterations());
}

void SaveWithStroke(benchmark::State& state) {
    double with = 0, without = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Window plain;
        const QString a = QString::fromStdString((Folder() / "without.ofd").string());
        plain.Document()->SetModified(true);
        state.ResumeTiming();
        Clock::time_point start = Clock::now();
        plain.Document()->SaveAs(a);
        without += Ms(start, Clock::now());
        state.PauseTiming();
        Window drawn;
        drawn.Stroke(10000);
        const QString b = QString::fromStdString((Folder() / "with.ofd").string());
        state.ResumeTiming();
        start = Clock::now();
        drawn.Document()->SaveAs(b);
        with += Ms(start, Clock::now());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["with_ms"] = with / n;
    state.counters["without_ms"] = without / n;
    state.counters["extra_ms"] = (with - without) / n;
}

void HitAndHover(benchmark::State& state) {
    Window w;
    w.Stroke(10000);
    IQD_Annot* annot = w.page->GetAnnotObjects().empty() ? nullptr : w.page->GetAnnotObjects().back();
    auto* module = FindAnnotModule(&w.app);
    IQD_AnnotHandler* handler = module ? module->GetHandlerMgr()->FindHandler(QStringLiteral("Pencil")) : nullptr;
    if (!annot || !handler) {
        state.SkipWithError("no annotation");
        return;
    }
    // Between two rows of the zigzag: near no segment, inside the box.
    const QPoint probe = w.Point(150) + QPoint(0, 10);
    double total = 0;
    bool hit = false;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        hit = handler->HitTest(w.page, annot, probe);
        handler->OnMouseHover(w.page, annot, probe);
        total += Ms(start, Clock::now());
    }
    state.counters["ms"] = total / static_cast<double>(state.iterations());
    state.counters["hit"] = hit ? 1 : 0;
}

void Cloud100(benchmark::State& state) {
    Window w;
    std::vector<QPoint> device;
    std::vector<QPointF> page;
    for (int i = 0; i < 100; ++i) {
        const double a = i * 2 * 3.14159265358979 / 100;
        device.emplace_back(300 + static_cast<int>(200 * std::cos(a)), 300 + static_cast<int>(150 * std::sin(a)));
        page.push_back(w.page->DevicePointToPage(device.back().x(), device.back().y()));
    }
    const fs::path config = Folder() / "config.ini";
    const QString log = QString::fromStdString((Folder() / "bench.log").string());
    double off = 0, on = 0;
    for (auto _ : state) {
        for (const bool logging : {false, true}) {
            {
                std::ofstream(config) << "[log]\nWriteLog=" << (logging ? "true" : "false") << "\nOFD_General=true\n";
            }
            SetupLog(QString::fromStdString(config.string()), log);
            const Clock::time_point start = Clock::now();
            XK::CPathData outline;
            AppendCloudPath(page, &outline);
            const auto arcs = ComputeCloudArcs(device, w.page, true);
            benchmark::DoNotOptimize(arcs.size());
            (logging ? on : off) += Ms(start, Clock::now());
        }
    }
    ShutdownLog();
    const double n = static_cast<double>(state.iterations());
    state.counters["off_ms"] = off / n;
    state.counters["on_ms"] = on / n;
}

BENCHMARK(PencilMoveAt10000)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(PencilRelease10000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveWithStroke)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(HitAndHover)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(Cloud100)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return windowbench::WindowBenchMain(argc, argv, "kr_bench_drawing", {}); }
