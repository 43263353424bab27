// What the benchmarks that time fresh processes share: wall-clock
// milliseconds, this program (or another) run as a child with its first
// line of output, and running the registered benchmarks from main.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace benchchildren {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// This program's own path, for starting it again.
inline std::string SelfPath() { return std::filesystem::canonical("/proc/self/exe").string(); }

// Runs program with the mode and the path; its first line of output.
inline bool RunChild(const std::string& program, const std::string& mode, const std::filesystem::path& path,
                     std::string& line) {
    const std::string command = "'" + program + "' " + mode + " '" + path.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char buffer[512] = {};
    const bool read = std::fgets(buffer, sizeof(buffer), pipe) != nullptr;
    const int status = pclose(pipe);
    line = buffer;
    return read && status == 0;
}

// The benchmarks of the command line; 1 for an argument it does not know.
inline int RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchchildren
