// PDF pages drawn whole through the PDF render page, against mutool draw.
// Pages 1-5 of the corpus' Test.pdf at 96 and 200 dpi: cold (a fresh
// document: pages loaded, recorded and drawn) and warm (the same pages drawn
// again from their display lists), each summed over the five pages. The same
// machine runs `mutool draw -s t -r <dpi> -c rgba Test.pdf 1-5,1-5`, whose
// first pass is the cold and second the warm figure. Counters: ms (ours),
// mutool_ms and ratio (ours / mutool's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "docview/CQD_PDF_RenderProxy.h"
#include "docview/CQD_RenderEngine.h"
#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/PdfDocument.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::filesystem::path kTestPdf =
    std::filesystem::path(KR_CORPUS_DIR) / "pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf";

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

// mutool's per-page times of both passes, in ms: {cold, warm}.
std::pair<double, double> MutoolTimes(int dpi) {
    const std::string command = "mutool draw -s t -r " + std::to_string(dpi) + " -c rgba -o /dev/null '" +
                                kTestPdf.string() + "' 1-5,1-5 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {0, 0};
    std::vector<double> times;
    char line[4096];
    const std::regex page(R"(^page .* (\d+)ms)");
    while (std::fgets(line, sizeof line, pipe)) {
        std::cmatch m;
        if (std::regex_search(line, m, page)) times.push_back(std::stod(m[1].str()));
    }
    pclose(pipe);
    if (times.size() != 10) return {0, 0};
    double cold = 0, warm = 0;
    for (int i = 0; i < 5; ++i) cold += times[static_cast<size_t>(i)], warm += times[static_cast<size_t>(i) + 5];
    return {cold, warm};
}

// Pages 1-5 drawn whole, each into its own strip, summed.
double DrawPages(CQD_RenderEngine& engine) {
    const auto start = Clock::now();
    for (int i = 0; i < 5; ++i) {
        CQD_RenderPage* page = engine.GetRenderPage(i);
        const RenderRect rect = engine.GetPageViewRect(i);
        const int l = static_cast<int>(rect.left), t = static_cast<int>(rect.top);
        benchmark::DoNotOptimize(page->Render(l, t, l + static_cast<int>(rect.width), t + static_cast<int>(rect.height)));
        page->FreeStripBitmaps();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void PdfRender(benchmark::State& state) {
    const int dpi = static_cast<int>(state.range(0));
    const bool warm = state.range(1) != 0;
    if (!std::filesystem::exists(kTestPdf)) {
        state.SkipWithError("corpus not present");
        return;
    }
    double ours = 0;
    int runs = 0;
    for (auto _ : state) {
        Host host;
        XK::CStreamRef stream = XK::CStreamRef::Adopt(XK::OpenFileStream(kTestPdf.wstring(), XK::kFileReadOnly));
        host.document = XK::PdfDocument::Open(stream.Get());
        CQD_PDF_RenderProxy proxy(nullptr, &host);
        // The engine's pixel sizes follow its DPI: dpi / 96 of the desktop's.
        CQD_RenderEngine engine(&proxy, 0, static_cast<float>(dpi));
        engine.SetViewportSize(4000, 4000);
        const double cold = DrawPages(engine);
        ours += warm ? DrawPages(engine) : cold;
        ++runs;
    }
    const auto [mutoolCold, mutoolWarm] = MutoolTimes(dpi);
    const double mutool = warm ? mutoolWarm : mutoolCold;
    state.counters["ms"] = ours / runs;
    state.counters["mutool_ms"] = mutool;
    state.counters["ratio"] = mutool > 0 ? ours / runs / mutool : 0;
}
BENCHMARK(PdfRender)
    ->ArgsProduct({{96, 200}, {0, 1}})
    ->ArgNames({"dpi", "warm"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
