// Conversion: the JBIG2 encoding of a whole 1-bit page, and kr_convert run
// as a fresh process that finds its type's slot empty (what a caller waits
// for before it learns a type has no converter).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ofd/pdfext/CCodec_Jbig2Module.h"

extern char** environ;

namespace {

// An A4 page at 300 dpi.
constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

// A page of small print: lines of glyphs from a made-up 5 x 7 dot font, each
// dot 4 x 4 pixels (20 x 28 px glyphs, 24 px advance, 48 px lines, one
// glyph in eight a space), inside margins of 180 and 200 px.
bool TextPixel(int x, int y) {
    if (x < 180 || x >= kWidth - 180 || y < 200 || y >= kHeight - 200) return false;
    const int ly = (y - 200) % 48, lx = (x - 180) % 24;
    if (ly >= 28 || lx >= 20) return false;
    const auto line = static_cast<uint32_t>((y - 200) / 48), column = static_cast<uint32_t>((x - 180) / 24);
    const uint32_t glyph = (((line * 7919u + column * 104729u) * 2654435761u) >> 7) % 61u;
    if (glyph < 8) return false;
    uint32_t dot = glyph * 2246822519u + static_cast<uint32_t>((ly / 4) * 5 + lx / 4) * 3266489917u;
    dot ^= dot >> 15;
    dot *= 2654435761u;
    dot ^= dot >> 13;
    return (dot & 3) == 0;
}

std::vector<uint8_t> TextPage(size_t stride) {
    std::vector<uint8_t> bits(stride * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (TextPixel(x, y)) bits[static_cast<size_t>(y) * stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    return bits;
}

// Dense hatching over the whole text block: few white bytes, every pixel
// coded one by one.
std::vector<uint8_t> HatchedPage(size_t stride) {
    std::vector<uint8_t> bits(stride * kHeight, 0);
    for (int y = 200; y < kHeight - 200; ++y)
        for (int x = 180; x < kWidth - 180; ++x)
            if ((y / 40) % 3 != 2 && (x / 12) % 5 != 4 && ((x * 31 + y * 17) % 11) < 4)
                bits[static_cast<size_t>(y) * stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    return bits;
}

std::vector<uint8_t> NoisePage(size_t stride) {
    std::mt19937 random(7);
    std::vector<uint8_t> bits(stride * kHeight);
    for (uint8_t& b : bits) b = static_cast<uint8_t>(random());
    return bits;
}

void Encode(benchmark::State& state, const std::vector<uint8_t>& bits, size_t stride) {
    const XK::Jbig2Plane plane{kWidth, kHeight, stride, bits.data()};
    std::vector<uint8_t> coded;
    for (auto _ : state) {
        XK::CCodec_Jbig2Module::Encode(plane, coded, true);
        benchmark::DoNotOptimize(coded.data());
    }
    state.counters["coded_kb"] = static_cast<double>(coded.size()) / 1024.0;
}

void Jbig2EncodeTextPage(benchmark::State& state) {
    const size_t stride = (kWidth + 7) / 8;
    Encode(state, TextPage(stride), stride);
}
BENCHMARK(Jbig2EncodeTextPage)->Unit(benchmark::kMillisecond);

void Jbig2EncodeHatchedPage(benchmark::State& state) {
    const size_t stride = (kWidth + 7) / 8;
    Encode(state, HatchedPage(stride), stride);
}
BENCHMARK(Jbig2EncodeHatchedPage)->Unit(benchmark::kMillisecond);

// The worst case: every pixel random, nothing predicted.
void Jbig2EncodeNoisePage(benchmark::State& state) {
    const size_t stride = (kWidth + 7) / 8;
    Encode(state, NoisePage(stride), stride);
}
BENCHMARK(Jbig2EncodeNoisePage)->Unit(benchmark::kMillisecond);

// Start to exit of kr_convert on type 3, wall clock, one process per
// iteration.
void KrConvertEmptySlot(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string input = (folder / "kr-convert-bench-in.ofd").string();
    const std::string output = (folder / "kr-convert-bench-out.pdf").string();
    std::vector<std::string> args = {KR_CONVERT_PROGRAM, "--type", "3", input, output};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its message goes nowhere; the exit code is checked.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 1) {
            state.SkipWithError("kr_convert did not answer 1 for an empty slot");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(KrConvertEmptySlot)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
