// The date and document-number stamps as a user waits for them: the
// dialog's RenderStamp after a click on the template or on OK (the
// template read from the resources and opened from memory, its texts
// replaced, the page drawn at the screen's resolution, scaled smoothly
// into the 200 × 150 preview and, for OK, made a PNG in memory), in the
// dialog shown offscreen.
//
//   DateStampRender     RenderStamp of the date dialog, warm. Counter ms.
//   NumberStampRender   the same for the document-number dialog. Counter ms.
//   DateStampFirst      the first RenderStamp of a fresh process (fonts not
//                       yet loaded), one child process per iteration.
//                       Counter ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QLabel>

#include "annot/special/stamp/CStamp_DateDlg.h"
#include "annot/special/stamp/CStamp_WenHaoDlg.h"
#include "bench/WindowBench.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchchildren::Ms;

constexpr const char* kFirstMode = "--first-date-stamp";

// Shows the dialog with the preview at 200 × 150 and times RenderStamp
// of its template (save: the PNG as well, as at OK).
template <typename Dialog>
double TimeRender(Dialog& dialog, const char* path, bool save) {
    dialog.template findChild<QLabel*>("label_preview")->setFixedSize(200, 150);
    dialog.show();
    QApplication::processEvents();
    const Clock::time_point start = Clock::now();
    dialog.RenderStamp(QLatin1String(path), save);
    return Ms(start, Clock::now());
}

template <typename Dialog>
void Render(benchmark::State& state, const char* path) {
    Dialog dialog(nullptr, nullptr, StampUiSeams::Defaults(nullptr));
    // The first one loads the fonts; DateStampFirst times that.
    TimeRender(dialog, path, false);
    double total = 0;
    int i = 0;
    for (auto _ : state) total += TimeRender(dialog, path, (i++ % 2) == 1);
    if (dialog.GetStampImageData().isEmpty()) state.SkipWithError("no picture");
    state.counters["ms"] = total / static_cast<double>(state.iterations());
}

void DateStampRender(benchmark::State& state) { Render<CStamp_DateDlg>(state, kDateStampTemplate); }
void NumberStampRender(benchmark::State& state) { Render<CStamp_WenHaoDlg>(state, kDocNumStampTemplate); }

void DateStampFirst(benchmark::State& state) {
    double total = 0;
    // The child shares the run's settings folder; the path is not used.
    benchchildren::ForEachChildRun(state, benchchildren::SelfPath(), kFirstMode,
                                   qEnvironmentVariable("KR_BENCH_HOME").toStdString(), "child failed",
                                   [&](const std::vector<double>& numbers) {
                                       total += numbers[0];
                                       return numbers[0] > 0;
                                   });
    state.counters["ms"] = total / static_cast<double>(state.iterations());
}

// The user's first date stamp of a session, in a fresh process: the dialog
// is open, the template is clicked.
int ChildFirstDateStamp(const char* /*path*/) {
    CStamp_DateDlg dialog(nullptr, nullptr, StampUiSeams::Defaults(nullptr));
    const double ms = TimeRender(dialog, kDateStampTemplate, true);
    std::printf("%.3f\n", dialog.GetStampImageData().isEmpty() ? -1.0 : ms);
    return 0;
}

BENCHMARK(DateStampRender)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(NumberStampRender)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(DateStampFirst)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return windowbench::WindowBenchMain(argc, argv, "kr_bench_date_stamps", {{kFirstMode, ChildFirstDateStamp}});
}
