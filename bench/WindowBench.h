// What the window benchmarks share besides the children's helpers: the
// process's resident memory, waiting for a display view's first paint, and
// a folder of the run for the reader's settings.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>
#include <QObject>

#include "bench/BenchChildren.h"
#include "docview/CQD_DisplayViewBase.h"

namespace windowbench {

using benchchildren::Clock;
using benchchildren::Ms;

inline double ResidentKb() {
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Lets the events run until the view paints with its engine (30 s at most).
inline bool WaitForPaint(CQD_DisplayViewBase* view) {
    if (!view) return false;
    bool painted = false;
    const QMetaObject::Connection watch =
        QObject::connect(view, &CQD_DisplayViewBase::Painted, [&painted] { painted = true; });
    const Clock::time_point until = Clock::now() + std::chrono::seconds(30);
    while (!painted && Clock::now() < until) QApplication::processEvents(QEventLoop::AllEvents, 10);
    QObject::disconnect(watch);
    return painted;
}

// The reader's settings and recent lists in a folder of this run, which its
// children share; returns the folder.
inline std::filesystem::path UseRunHome(const std::string& name) {
    if (!qEnvironmentVariableIsSet("KR_BENCH_HOME")) {
        const std::filesystem::path home =
            std::filesystem::temp_directory_path() / (name + "_home_" + std::to_string(getpid()));
        qputenv("KR_BENCH_HOME", QByteArray::fromStdString(home.string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home / "data").string()));
    }
    return qEnvironmentVariable("KR_BENCH_HOME").toStdString();
}

}  // namespace windowbench
