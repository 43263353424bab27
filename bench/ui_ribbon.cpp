// The reader's ribbon on the offscreen platform: one state-timer tick over
// every proxy of the shipped description, and reading the description and
// building the ribbon into a window. The first build of the process (Qt's
// style and fonts warm up in it, as at the reader's start) is reported as
// the counter "first_build_ms".
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include "app/CQD_App.h"
#include "app/ui/AppCommands.h"
#include "app/ui/CQD_ActionProxy.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_UI_Engine.h"
#include "ofd/package/Library.h"

namespace {

double g_firstBuildMs = 0;

struct Built {
    QWidget window;
    CQD_RibbonBar* bar;
    CQD_UI_Engine engine;
    explicit Built(IQD_App* app) : bar(new CQD_RibbonBar(&window)), engine(app) {
        (new QVBoxLayout(&window))->addWidget(bar);
        engine.Load(QStringLiteral(":/res/ui_data_reader.xml"));
        engine.BuildRibbon(bar, &window);
        engine.GetTimer()->Stop();
    }
};

void BM_StateTick(benchmark::State& state) {
    CQD_App app;
    Built built(&app);
    CQD_ActionProxyTimer* timer = built.engine.GetTimer();
    for (auto _ : state) benchmark::DoNotOptimize(timer->Tick());
    state.counters["proxies"] = static_cast<double>(built.engine.Proxies().size());
}
BENCHMARK(BM_StateTick)->Unit(benchmark::kMicrosecond);

void BM_ParseAndBuild(benchmark::State& state) {
    CQD_App app;
    for (auto _ : state) {
        auto built = std::make_unique<Built>(&app);
        benchmark::DoNotOptimize(built->bar);
    }
    state.counters["first_build_ms"] = g_firstBuildMs;
}
BENCHMARK(BM_ParseAndBuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!XK::InitLibrary()) return 1;
    RegisterShellCommandSets();
    {
        CQD_App app;
        const auto start = std::chrono::steady_clock::now();
        Built first(&app);
        g_firstBuildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XK::DestroyLibrary();
    return 0;
}
