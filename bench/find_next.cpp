// Find next in the reader's window, offscreen, over a generated 500-page
// OFD (40 lines of 50 characters a page, one text object per line):
//
//   NoMatch500        Find Next of a text on no page, from page 1 through
//                     the wrap to the message: ms.
//   TimerWhileSearching  with the progress window up (the clock past one
//                     second from the start), the longest wait of a 10-ms
//                     GUI timer while the search runs: max_wait_ms.
//   CancelPages       Cancel pressed in the progress window: the pages
//                     searched after it (pages_after_cancel, at most 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "bench/WindowBench.h"
#include "bench/FindBenchDocuments.h"
#include "docview/find/CQD_Find_Instance.h"
#include "docview/find/CQD_OFD_FindEngine.h"

namespace {

using windowbench::Clock;

struct Reader {
    Reader() {
        shown.window.OpenDocument(QString::fromStdString(FindBenchPackage(500, "next").string()));
        QApplication::processEvents();
        module = CQD_Find_Instance::Get(&app);
    }
    windowbench::ReaderWindow shown{1280, 900};
    CQD_App& app = shown.app;
    CQD_Find_Instance* module = nullptr;
};

// Closes every message box as soon as it shows; the time it showed.
struct BoxCloser {
    BoxCloser() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (!shown) shown = Clock::now();
                box->done(QMessageBox::Ok);
            }
        });
        timer.start(1);
    }
    QTimer timer;
    std::optional<Clock::time_point> shown;
};

void NoMatch500(benchmark::State& state) {
    Reader reader;
    CQD_FindEngine* engine = reader.module ? reader.module->GetEngine() : nullptr;
    if (!engine) {
        state.SkipWithError("no document");
        return;
    }
    engine->SetSearchText(QStringLiteral("nowhere-to-be-found"));
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        BoxCloser closer;
        const Clock::time_point start = Clock::now();
        engine->FindNext(0);
        const Clock::time_point end = closer.shown.value_or(Clock::now());
        total += std::chrono::duration<double, std::milli>(end - start).count();
        ++runs;
    }
    state.counters["ms"] = total / std::max(runs, 1);
}
BENCHMARK(NoMatch500)->Unit(benchmark::kMillisecond)->Iterations(3);

void TimerWhileSearching(benchmark::State& state) {
    Reader reader;
    CQD_FindEngine* engine = reader.module ? reader.module->GetEngine() : nullptr;
    if (!engine) {
        state.SkipWithError("no document");
        return;
    }
    engine->SetSearchText(QStringLiteral("nowhere-to-be-found"));
    qint64 fake = 0;
    engine->SetClock([&fake] { return fake += 2000; });
    double worst = 0;
    for (auto _ : state) {
        BoxCloser closer;
        QElapsedTimer since;
        since.start();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (closer.shown) return;
            worst = std::max(worst, static_cast<double>(since.restart()));
        });
        tick.start(10);
        since.restart();
        engine->FindNext(0);
    }
    state.counters["max_wait_ms"] = worst;
}
BENCHMARK(TimerWhileSearching)->Unit(benchmark::kMillisecond)->Iterations(1);

void CancelPages(benchmark::State& state) {
    Reader reader;
    auto* engine = reader.module ? reader.module->GetOFDEngine() : nullptr;
    if (!engine) {
        state.SkipWithError("no document");
        return;
    }
    engine->SetSearchText(QStringLiteral("nowhere-to-be-found"));
    qint64 fake = 0;
    engine->SetClock([&fake] { return fake += 2000; });
    int after = 0;
    for (auto _ : state) {
        BoxCloser closer;
        IQD_Base_Document* document = reader.app.GetActiveDocument();
        int atCancel = -1;
        QTimer cancel;
        cancel.setSingleShot(true);
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            const FindState* found = engine->GetFindState(document);
            atCancel = found ? found->wrapCount : 0;
            // As the user does: the dialog's Cancel button.
            for (QPushButton* button : engine->GetProgressDialog()->findChildren<QPushButton*>()) button->click();
        });
        cancel.start(100);
        engine->FindNext(0);
        const FindState* found = engine->GetFindState(document);
        if (found && atCancel >= 0) after = std::max(after, found->wrapCount - atCancel);
        engine->ForgetDocument(document);
    }
    state.counters["pages_after_cancel"] = after;
}
BENCHMARK(CancelPages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    const int code = windowbench::WindowBenchMain(argc, argv, "kr_bench_find_next", {});
    std::error_code ignored;
    std::filesystem::remove(FindBenchPackage(500, "next"), ignored);
    return code;
}
