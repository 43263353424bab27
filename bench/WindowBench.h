// What the window benchmarks share besides the children's helpers: the
// process's resident memory, waiting for a display view's first paint, a
// folder of the run for the reader's settings and generated files, the
// reader's main window as a user starts it, a GUI timer's longest wait,
// and the main that runs a child's mode or the benchmarks.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>

#include <QApplication>
#include <QObject>
#include <QTimer>

#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/ReaderMain.h"
#include "bench/BenchChildren.h"
#include "docview/CQD_DisplayViewBase.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/Library.h"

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

// A file of the run's folder (UseRunHome), written from make() when it is
// not there yet; the folder goes, with the file, when the run ends.
inline std::filesystem::path RunFile(const std::string& name, const std::function<std::string()>& make) {
    const std::filesystem::path home = qEnvironmentVariable("KR_BENCH_HOME").toStdString();
    const std::filesystem::path path = home / name;
    if (std::filesystem::exists(path)) return path;
    std::error_code ignored;
    std::filesystem::create_directories(home, ignored);
    const std::string bytes = make();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The bytes of a stream (a package made in memory), for RunFile.
inline std::string StreamText(const XK::CStreamRef& stream) {
    std::string bytes(static_cast<size_t>(stream.Get()->GetSize()), '\0');
    if (!XK::ReadExact(stream.Get(), bytes.data(), 0, bytes.size())) return {};
    return bytes;
}

// The reader's main window at the size, shown, its events run once; the
// child frames are closed when it goes.
struct ReaderWindow {
    ReaderWindow(int width, int height) : window(&app) {
        window.InitMainFrame();
        window.resize(width, height);
        window.show();
        QApplication::processEvents();
    }
    ~ReaderWindow() { window.CloseAllChildFrames(); }
    ReaderWindow(const ReaderWindow&) = delete;
    ReaderWindow& operator=(const ReaderWindow&) = delete;

    CQD_App app;
    CQD_MainWindow window;
};

// A timer of the GUI thread and the longest time between two of its ticks
// (or from Start to the first) while it runs: how long the GUI thread kept
// a user waiting.
class TimerWatch {
public:
    explicit TimerWatch(int intervalMs = 10) {
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            m_longest = std::max(m_longest, Ms(m_last, now));
            m_last = now;
        });
    }
    void Start() {
        m_last = Clock::now();
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    double Longest() const { return m_longest; }

private:
    QTimer m_timer;
    Clock::time_point m_last = Clock::now();
    double m_longest = 0;
};

// A mode of the program run as a child: its switch and what it runs with
// the path that follows (0 for success).
struct ChildMode {
    const char* flag;
    int (*run)(const char* path);
};

// The main of a window benchmark: the offscreen platform, the time zone
// pinned as the reader's start does, the reader's settings in a folder of
// the run (name), Qt and the library. Started with a child's switch and a
// path it runs that child; otherwise the benchmarks of the command line,
// then the run's folder goes.
inline int WindowBenchMain(int argc, char** argv, const std::string& name, std::initializer_list<ChildMode> children) {
    PinLocalTimeZone();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::filesystem::path home = UseRunHome(name);
    QApplication qt(argc, argv);
    if (!XK::InitLibrary()) return 1;
    int code = -1;
    for (const ChildMode& child : children)
        if (argc == 3 && std::strcmp(argv[1], child.flag) == 0) code = child.run(argv[2]);
    if (code < 0) {
        code = benchchildren::RunBenchmarks(argc, argv);
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    XK::DestroyLibrary();
    return code;
}

}  // namespace windowbench
