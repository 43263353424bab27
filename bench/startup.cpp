// The reader's start as a user waits for it: a fresh process from the
// program's entry (ReaderMain) until its main window is shown, with the
// modules built so far, on the offscreen platform. Each iteration forks a
// child that runs the start and reports the time and its resident memory
// through a pipe; the parent never makes a Qt application of its own.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/CQD_MainWindow.h"
#include "app/ReaderMain.h"

namespace {

struct StartFigures {
    double milliseconds = 0;
    double residentKiB = 0;
};

double ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6);
    return 0;
}

// One start in a child process; false when the child failed.
bool StartOnce(StartFigures& figures) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::close(pipeEnds[0]);
        const auto begin = std::chrono::steady_clock::now();
        StartFigures measured;
        ReaderMainHooks hooks;
        hooks.onShown = [&](CQD_App&, CQD_MainWindow&) {
            measured.milliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            measured.residentKiB = ResidentKiB();
            return false;  // end the run
        };
        char program[] = "KelvaneReaderPer";
        char* argv[] = {program, nullptr};
        ReaderMain(1, argv, hooks);
        const ssize_t written = ::write(pipeEnds[1], &measured, sizeof measured);
        ::_exit(written == static_cast<ssize_t>(sizeof measured) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    const ssize_t got = ::read(pipeEnds[0], &figures, sizeof figures);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return got == static_cast<ssize_t>(sizeof figures) && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           figures.milliseconds > 0;
}

void BM_StartToMainWindowShown(benchmark::State& state) {
    // A private runtime folder, so no running reader answers the guard.
    char folder[] = "/tmp/kr-startup-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    ::setenv("XDG_RUNTIME_DIR", folder, 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    double resident = 0;
    for (auto _ : state) {
        StartFigures figures;
        if (!StartOnce(figures)) {
            state.SkipWithError("the reader did not start");
            break;
        }
        state.SetIterationTime(figures.milliseconds / 1000.0);
        resident = figures.residentKiB;
    }
    state.counters["resident_MiB"] = resident / 1024.0;
    ::rmdir(folder);
}
BENCHMARK(BM_StartToMainWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
