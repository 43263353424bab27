// The window's first frame as a user sees it: a fresh reader process started
// on an X server of the benchmark's own (Xvfb on a free display, 1600 x 1000,
// stopped by its pid when the run ends), timed from just before its exec
// until the first frame on the server that holds what the user waits for,
// read back from the root window:
//
//   FirstPage/0   999.ofd (corpus): its first page on screen
//   FirstPage/1   a generated package of 10 000 pages: its first page
//   EmptyWindow   no document: the empty main window
//
// What "holds the page" means is taken from the reader itself: before the
// timed runs, one run of each case is left to settle (no change on screen
// for a second) and read back, as is the empty window; the pixels where the
// settled document differs from the empty window (or, for the empty window,
// from the bare screen) are the ones the user waits for, and a frame holds
// the page once 97 % of them show their settled values. The screen is read
// without pause, 32 rows spread over those pixels at a time (a read costs the
// server, which also serves the reader, little), so a figure is good to
// about one read.
//
// The reader's settings, data and caches live in a folder of the run (its
// font answers warmed by the settling runs), its session bus is none.
// KR_FIRST_FRAME_READER names another build of the reader to time instead.
// KR_FIRST_FRAME_BASELINE names a second build to time against it in the
// same run, the two started in turn (A B, B A, ...) so that a drift of the
// machine's speed falls on both: base_median_ms is its median, ratio the
// median of the pairs' ratios A / B.
//
//   first_frame [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/GeneratedViewPackage.h"
#include "ofd/package/Library.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Xvfb on a display it picks itself, and a connection to it.
class PrivateServer {
public:
    ~PrivateServer() { Stop(); }

    bool Start() {
        int ends[2];
        if (pipe(ends) != 0) return false;
        const std::string fd = std::to_string(ends[1]);
        const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        if (spawned != 0) {
            close(ends[0]);
            m_pid = 0;
            return false;
        }
        char number[32] = {};
        ssize_t got = 0;
        for (ssize_t n; got < static_cast<ssize_t>(sizeof number) - 1 && (n = read(ends[0], number + got, 1)) > 0;) {
            if (number[got] == '\n') break;
            ++got;
        }
        close(ends[0]);
        number[got] = 0;
        if (got == 0) return false;
        m_display = std::string(":") + number;
        m_connection = xcb_connect(m_display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection)) return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        return true;
    }

    void Stop() {
        if (m_connection) xcb_disconnect(m_connection);
        m_connection = nullptr;
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = 0;
    }

    const std::string& Display() const { return m_display; }

    // The area of the root window as 32-bit pixels, row by row.
    bool Read(const Rect& area, std::vector<uint32_t>& pixels) {
        xcb_get_image_cookie_t cookie =
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<int16_t>(area.x),
                          static_cast<int16_t>(area.y), static_cast<uint16_t>(area.width),
                          static_cast<uint16_t>(area.height), ~0u);
        xcb_get_image_reply_t* reply = xcb_get_image_reply(m_connection, cookie, nullptr);
        if (!reply) return false;
        const size_t count = static_cast<size_t>(area.width) * area.height;
        const bool whole = static_cast<size_t>(xcb_get_image_data_length(reply)) >= count * 4;
        if (whole) {
            pixels.resize(count);
            std::memcpy(pixels.data(), xcb_get_image_data(reply), count * 4);
            for (uint32_t& p : pixels) p &= 0xFFFFFF;
        }
        std::free(reply);
        return whole;
    }

    // Rows of the root window from x, width pixels each, the requests sent
    // together: a few rows cost the server little while it serves the
    // reader.
    bool ReadRows(int x, int width, const std::vector<int>& rows, std::vector<uint32_t>& pixels) {
        std::vector<xcb_get_image_cookie_t> cookies;
        for (int y : rows)
            cookies.push_back(xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<int16_t>(x),
                                            static_cast<int16_t>(y), static_cast<uint16_t>(width), 1, ~0u));
        pixels.resize(rows.size() * static_cast<size_t>(width));
        bool whole = true;
        for (size_t r = 0; r < cookies.size(); ++r) {
            xcb_get_image_reply_t* reply = xcb_get_image_reply(m_connection, cookies[r], nullptr);
            if (!reply) {
                whole = false;
                continue;
            }
            if (static_cast<size_t>(xcb_get_image_data_length(reply)) >= static_cast<size_t>(width) * 4)
                std::memcpy(pixels.data() + r * width, xcb_get_image_data(reply), static_cast<size_t>(width) * 4);
            else
                whole = false;
            std::free(reply);
        }
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
        return whole;
    }

private:
    pid_t m_pid = 0;
    std::string m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// The run's folder: settings, data, caches and the generated package.
const fs::path& RunFolder() {
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / ("first_frame_" + std::to_string(getpid()));
        fs::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::temp_directory_path() / ("first_frame_" + std::to_string(getpid())), ignored);
        });
        return path;
    }();
    return folder;
}

// The reader on the server, with the document when one is given.
std::string ReaderProgram() {
    const char* other = std::getenv("KR_FIRST_FRAME_READER");
    return other && *other ? other : KR_READER_PROGRAM;
}

std::string BaselineProgram() {
    const char* baseline = std::getenv("KR_FIRST_FRAME_BASELINE");
    return baseline && *baseline ? baseline : std::string();
}

pid_t StartReader(const PrivateServer& server, const std::string& document,
                  const std::string& reader = ReaderProgram()) {
    const fs::path home = RunFolder();
    std::vector<std::string> env = {
        "DISPLAY=" + server.Display(),
        "QT_QPA_PLATFORM=xcb",
        "HOME=" + home.string(),
        "XDG_CONFIG_HOME=" + (home / "config").string(),
        "XDG_DATA_HOME=" + (home / "data").string(),
        "XDG_CACHE_HOME=" + (home / "cache").string(),
        "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
        "DBUS_SESSION_BUS_ADDRESS=disabled:",
        "LANG=C.UTF-8",
    };
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = reader;
    std::string file = document;
    std::vector<char*> argv = {program.data()};
    if (!file.empty()) argv.push_back(file.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

void StopReader(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

const Rect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};

// The screen once it has not changed for a second (20 s at most).
std::optional<std::vector<uint32_t>> SettledScreen(PrivateServer& server) {
    std::vector<uint32_t> last, now;
    Clock::time_point since = Clock::now();
    const Clock::time_point until = since + std::chrono::seconds(20);
    while (Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!server.Read(kWholeScreen, now)) return std::nullopt;
        if (now != last) {
            last.swap(now);
            since = Clock::now();
        } else if (Ms(since, Clock::now()) > 1000) {
            return last;
        }
    }
    return std::nullopt;
}

// What a timed run waits for: the pixels where the settled screen differs
// from the one before it, on 32 rows spread over the area they cover, with
// their settled values.
struct Target {
    int x = 0, width = 0;
    std::vector<int> rows;
    std::vector<uint32_t> settled;  // the rows of the settled screen
    std::vector<uint8_t> waited;    // per pixel of the rows: one the user waits for
    size_t count = 0;
};

constexpr int kSampledRows = 32;

std::optional<Target> MakeTarget(const std::vector<uint32_t>& before, const std::vector<uint32_t>& settled) {
    int x0 = kScreenWidth, y0 = kScreenHeight, x1 = -1, y1 = -1;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kScreenWidth + x;
            if (before[i] == settled[i]) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < 0) return std::nullopt;
    Target target;
    target.x = x0;
    target.width = x1 - x0 + 1;
    for (int r = 0; r < kSampledRows; ++r) {
        const int y = y0 + (y1 - y0) * r / (kSampledRows - 1);
        if (!target.rows.empty() && target.rows.back() == y) continue;
        target.rows.push_back(y);
        for (int x = x0; x <= x1; ++x) {
            const size_t i = static_cast<size_t>(y) * kScreenWidth + x;
            target.settled.push_back(settled[i]);
            target.waited.push_back(before[i] != settled[i]);
            target.count += before[i] != settled[i];
        }
    }
    if (target.count == 0) return std::nullopt;
    return target;
}

bool Holds(const Target& target, const std::vector<uint32_t>& frame) {
    size_t same = 0;
    for (size_t i = 0; i < frame.size(); ++i) same += target.waited[i] && frame[i] == target.settled[i];
    return same * 100 >= target.count * 97;
}

// Milliseconds from the reader's start to the first frame that holds the
// target (30 s at most); negative when it never came.
double TimedRun(PrivateServer& server, const std::string& document, const Target& target,
                const std::string& reader = ReaderProgram()) {
    std::vector<uint32_t> frame;
    const Clock::time_point start = Clock::now();
    const pid_t pid = StartReader(server, document, reader);
    if (pid <= 0) return -1;
    double ms = -1;
    while (Ms(start, Clock::now()) < 30000) {
        if (!server.ReadRows(target.x, target.width, target.rows, frame)) break;
        const Clock::time_point read = Clock::now();
        if (Holds(target, frame)) {
            ms = Ms(start, read);
            break;
        }
    }
    StopReader(pid);
    return ms;
}

struct Setting {
    std::unique_ptr<PrivateServer> server;
    std::vector<uint32_t> bare;   // the screen with nothing on it
    std::vector<uint32_t> empty;  // the settled empty window
    std::string failure;
};

// The server and the empty window, made once for all cases.
Setting& TheSetting() {
    static Setting setting = [] {
        Setting s;
        s.server = std::make_unique<PrivateServer>();
        if (!s.server->Start()) {
            s.failure = "Xvfb did not start";
            return s;
        }
        if (!s.server->Read(kWholeScreen, s.bare)) {
            s.failure = "the screen cannot be read";
            return s;
        }
        const pid_t pid = StartReader(*s.server, "");
        std::optional<std::vector<uint32_t>> settled = SettledScreen(*s.server);
        StopReader(pid);
        if (!settled) s.failure = "the empty window did not settle";
        else s.empty = std::move(*settled);
        return s;
    }();
    return setting;
}

std::string DocumentOf(int index) {
    if (index == 0) {
        const fs::path path = fs::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
        return fs::exists(path) ? path.string() : std::string();
    }
    const fs::path path = RunFolder() / "ten_thousand.ofd";
    if (!fs::exists(path)) {
        static const bool started = XK::InitLibrary();
        if (!started) return {};
        XK::CStreamRef package = MakeViewBenchPackage(10000);
        if (!package) return {};
        std::vector<uint8_t> bytes(static_cast<size_t>(package->GetSize()));
        if (!XK::ReadExact(package.Get(), bytes.data(), 0, bytes.size())) return {};
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) return {};
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    return path.string();
}

void RunCase(benchmark::State& state, const std::string& document, const std::vector<uint32_t>& before) {
    Setting& setting = TheSetting();
    if (!setting.failure.empty()) {
        state.SkipWithError(setting.failure.c_str());
        return;
    }
    // The settled screen of this case, which also warms the reader's caches.
    const pid_t pid = StartReader(*setting.server, document);
    std::optional<std::vector<uint32_t>> settled = SettledScreen(*setting.server);
    StopReader(pid);
    std::optional<Target> target = settled ? MakeTarget(before, *settled) : std::nullopt;
    if (!target) {
        state.SkipWithError("the window did not settle or showed nothing new");
        return;
    }
    const std::string baseline = BaselineProgram();
    std::vector<double> times, baseTimes, ratios;
    for (auto _ : state) {
        const bool baseFirst = !baseline.empty() && times.size() % 2 == 1;
        double base = 0;
        if (baseFirst) base = TimedRun(*setting.server, document, *target, baseline);
        const double ms = TimedRun(*setting.server, document, *target);
        if (!baseline.empty() && !baseFirst) base = TimedRun(*setting.server, document, *target, baseline);
        if (ms < 0 || base < 0) {
            state.SkipWithError("the frame never came");
            return;
        }
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        if (!baseline.empty()) {
            baseTimes.push_back(base);
            ratios.push_back(ms / base);
        }
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    if (!times.empty()) state.counters["median_ms"] = median(times);
    if (!baseTimes.empty()) {
        state.counters["base_median_ms"] = median(baseTimes);
        state.counters["ratio"] = median(ratios);
    }
    state.counters["waited_pixels"] = static_cast<double>(target->count);
}

void FirstPage(benchmark::State& state) {
    const std::string document = DocumentOf(static_cast<int>(state.range(0)));
    if (document.empty()) {
        state.SkipWithError("no document (corpus absent?)");
        return;
    }
    RunCase(state, document, TheSetting().empty);
}
BENCHMARK(FirstPage)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void EmptyWindow(benchmark::State& state) { RunCase(state, "", TheSetting().bare); }
BENCHMARK(EmptyWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
