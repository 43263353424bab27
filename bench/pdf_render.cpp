// PDF pages drawn whole through the PDF render page, against mutool draw,
// both as whole processes writing the same output (one PAM file of RGBA
// pixels per page, into /dev/shm where there is one). Pages 1-5 of the
// corpus' Test.pdf at 96 and 200 dpi:
//
//   cold  a fresh process: start, open, draw and write pages 1-5, end; its
//         wall time (this program started again with --draw, against
//         `mutool draw -r <dpi> -c rgba -o <dir>/m%d.pam Test.pdf 1-5`);
//   warm  the same pages drawn and written again by that process, from the
//         display lists it recorded (the second pass of --draw, against the
//         second pass of `mutool draw -s t ... Test.pdf 1-5,1-5` as its
//         page times report it).
//
// Counters: ms (ours), mutool_ms and ratio (ours / mutool's), each the best
// of the runs. Skips cleanly without the corpus or without mutool.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "bench/BenchChildren.h"
#include "docview/CQD_PDF_RenderProxy.h"
#include "docview/CQD_RenderEngine.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/Library.h"
#include "ofd/pdfext/PdfDocument.h"

namespace {

namespace fs = std::filesystem;
using benchchildren::Clock;
using benchchildren::Ms;

const fs::path kTestPdf = fs::path(KR_CORPUS_DIR) / "pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf";
std::string g_self;

struct Host : IQD_PDF_RenderHost {
    std::unique_ptr<XK::PdfDocument> document;
    std::map<int, std::unique_ptr<XK::PdfPage>> pages;
    XK::PdfDocument* GetPdfDocument() override { return document.get(); }
    XK::PdfPage* GetPdfPage(int index) override {
        auto& slot = pages[index];
        if (!slot) slot = document->LoadPage(index);
        return slot.get();
    }
    void SetPageVisible(int, bool) override {}
};

// The strip as a PAM file of RGBA pixels, as mutool writes them: the file
// made in memory, then written at once.
bool WritePam(const XK::CFX_DIBitmap& bitmap, const fs::path& path) {
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    char text[128];
    const int length =
        std::snprintf(text, sizeof text, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", w, h);
    const std::string header(text, static_cast<size_t>(std::max(length, 0)));
    std::vector<uint8_t> file(header.size() + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    std::copy(header.begin(), header.end(), file.begin());
    uint8_t* out = file.data() + header.size();
    for (int y = 0; y < h; ++y) {
        const uint8_t* line = bitmap.GetScanline(y);
        for (int x = 0; x < w; ++x, out += 4, line += 4) {
            out[0] = line[2];
            out[1] = line[1];
            out[2] = line[0];
            out[3] = line[3];
        }
    }
    FILE* target = std::fopen(path.c_str(), "wb");
    if (!target) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), target) == file.size();
    return std::fclose(target) == 0 && written;
}

// The child: pages 1-5 drawn whole through their render pages and written,
// passes times; prints each pass's ms.
int ChildDraw(int dpi, const fs::path& folder, int passes) {
    Host host;
    XK::CStreamRef stream = XK::CStreamRef::Adopt(XK::OpenFileStream(kTestPdf.wstring(), XK::kFileReadOnly));
    host.document = XK::PdfDocument::Open(stream.Get());
    if (!host.document || host.document->GetPageCount() < 5) return 1;
    CQD_PDF_RenderProxy proxy(nullptr, &host);
    // The engine's pixel sizes follow its DPI: dpi / 96 of the desktop's.
    CQD_RenderEngine engine(&proxy, 0, static_cast<float>(dpi));
    engine.SetViewportSize(4000, 4000);
    for (int pass = 0; pass < passes; ++pass) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < 5; ++i) {
            CQD_RenderPage* page = engine.GetRenderPage(i);
            const RenderRect rect = engine.GetPageViewRect(i);
            const int l = static_cast<int>(rect.left), t = static_cast<int>(rect.top);
            const XK::CFX_DIBitmap* strip =
                page->Render(l, t, l + static_cast<int>(rect.width), t + static_cast<int>(rect.height));
            if (!strip || !WritePam(*strip, folder / ("o" + std::to_string(i + 1) + ".pam"))) return 2;
            page->FreeStripBitmaps();
        }
        std::printf("%f\n", Ms(start, Clock::now()));
    }
    return 0;
}

// Runs the command; its wall time in ms and its output lines (stdout and
// stderr); false when it failed.
bool Run(const std::string& command, double& ms, std::vector<std::string>& lines) {
    const Clock::time_point start = Clock::now();
    FILE* pipe = popen(("exec " + command + " 2>&1").c_str(), "r");
    if (!pipe) return false;
    char line[4096];
    lines.clear();
    while (std::fgets(line, sizeof line, pipe)) lines.emplace_back(line);
    const int status = pclose(pipe);
    ms = Ms(start, Clock::now());
    return status == 0;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Ours: the whole process of one pass (cold) and the second pass of two.
bool OurTimes(int dpi, const fs::path& folder, double& cold, double& warm) {
    std::vector<std::string> lines;
    double wall = 0;
    if (!Run(Quoted(g_self) + " --draw " + std::to_string(dpi) + " " + Quoted(folder) + " 1", wall, lines)) return false;
    cold = wall;
    if (!Run(Quoted(g_self) + " --draw " + std::to_string(dpi) + " " + Quoted(folder) + " 2", wall, lines) ||
        lines.size() < 2)
        return false;
    warm = std::atof(lines[1].c_str());
    return true;
}

// mutool's: the whole process over pages 1-5 (cold), and the sum of its
// own page times for the second pass over 1-5,1-5 (warm).
bool MutoolTimes(int dpi, const fs::path& folder, double& cold, double& warm) {
    const std::string common =
        "mutool draw -r " + std::to_string(dpi) + " -c rgba -o " + Quoted(folder / "m%d.pam") + " " + Quoted(kTestPdf);
    std::vector<std::string> lines;
    if (!Run(common + " 1-5", cold, lines)) return false;
    double wall = 0;
    const std::string timed = "mutool draw -s t -r " + std::to_string(dpi) + " -c rgba -o " +
                              Quoted(folder / "m%d.pam") + " " + Quoted(kTestPdf) + " 1-5,1-5";
    if (!Run(timed, wall, lines)) return false;
    const std::regex page(R"(^page .* (\d+)ms)");
    std::vector<double> times;
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_search(line, m, page)) times.push_back(std::stod(m[1].str()));
    }
    if (times.size() != 10) return false;
    warm = 0;
    for (size_t i = 5; i < 10; ++i) warm += times[i];
    return true;
}

void PdfRender(benchmark::State& state) {
    const int dpi = static_cast<int>(state.range(0));
    const bool warm = state.range(1) != 0;
    if (!fs::exists(kTestPdf)) {
        state.SkipWithError("corpus not present");
        return;
    }
    // Files in memory when the machine has a memory file system: the disk's
    // own delays are no part of either drawing.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path folder = base / ("kr_bench_pdf_render_" + std::to_string(getpid()));
    fs::create_directories(folder);
    double ours = 1e30;
    double theirs = 1e30;
    for (auto _ : state) {
        double cold = 0, second = 0, mutoolCold = 0, mutoolSecond = 0;
        if (!OurTimes(dpi, folder, cold, second)) {
            state.SkipWithError("the drawing process failed");
            break;
        }
        if (!MutoolTimes(dpi, folder, mutoolCold, mutoolSecond)) {
            state.SkipWithError("mutool draw did not run (mupdf-tools installed?)");
            break;
        }
        ours = std::min(ours, warm ? second : cold);
        theirs = std::min(theirs, warm ? mutoolSecond : mutoolCold);
        state.SetIterationTime((warm ? second : cold) / 1000.0);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (ours > 1e29 || theirs > 1e29) return;
    state.counters["ms"] = ours;
    state.counters["mutool_ms"] = theirs;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(PdfRender)
    ->ArgsProduct({{96, 200}, {0, 1}})
    ->ArgNames({"dpi", "warm"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (!XK::InitLibrary()) {
        std::fprintf(stderr, "OFD library did not start: %s\n", XK::GetLibraryStartError().c_str());
        return 1;
    }
    int code = -1;
    if (argc == 5 && std::strcmp(argv[1], "--draw") == 0) code = ChildDraw(std::atoi(argv[2]), argv[3], std::atoi(argv[4]));
    if (code < 0) {
        g_self = benchchildren::SelfPath();
        code = benchchildren::RunBenchmarks(argc, argv);
    }
    XK::DestroyLibrary();
    return code;
}
