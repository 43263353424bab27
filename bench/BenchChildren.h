// What the benchmarks that time fresh processes share: wall-clock
// milliseconds, this program (or another) run as a child with its first
// line of output, one such run per iteration with its numbers, and running
// the registered benchmarks from main.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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

// One child run per iteration (program with the mode and the path), the
// numbers of its first line handed to each; false, the benchmark skipped
// with failure, when a child fails, prints no number or each refuses its
// numbers.
template <class Each>
bool ForEachChildRun(benchmark::State& state, const std::string& program, const std::string& mode,
                     const std::filesystem::path& path, const char* failure, Each each) {
    for (auto _ : state) {
        std::string line;
        std::vector<double> numbers;
        if (RunChild(program, mode, path, line)) {
            std::istringstream in(line);
            for (double value = 0; in >> value;) numbers.push_back(value);
        }
        if (numbers.empty() || !each(numbers)) {
            state.SkipWithError(failure);
            return false;
        }
    }
    return true;
}

// The same with this program as the child.
template <class Each>
bool ForEachChildRun(benchmark::State& state, const std::string& mode, const std::filesystem::path& path,
                     const char* failure, Each each) {
    return ForEachChildRun(state, SelfPath(), mode, path, failure, each);
}

// One child run per iteration (program with the mode and the path), its
// first line read as numbers of which the first is the milliseconds the
// user waited: that is the iteration's time, and best receives the numbers
// of the fastest run. False, the benchmark skipped with failure, when a
// child fails.
inline bool TimeChildRuns(benchmark::State& state, const std::string& program, const std::string& mode,
                          const std::filesystem::path& path, const char* failure, std::vector<double>& best) {
    best.clear();
    return ForEachChildRun(state, program, mode, path, failure, [&](const std::vector<double>& numbers) {
        state.SetIterationTime(numbers[0] / 1000.0);
        if (best.empty() || numbers[0] < best[0]) best = numbers;
        return true;
    });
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
