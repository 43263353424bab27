// Whole pages of corpus documents rendered at 200 dpi into BGRA bitmaps on
// one thread: the time per page over repeated renders (the document's
// caches warm after the first), and the cold first render of every page
// (counter cold_ms_per_page). Skipped without the corpus.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Library.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/render/RenderPage.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// At this resolution an A4 page becomes 1654 x 2339 pixels.
constexpr float kDpi = 200.0f;

// What one render needs, prepared before the timing. The page is a plain pointer that is not
// deleted here; the bitmap is owned, which makes the struct movable but not copyable.
struct PageTarget {
    XK::CPage* page = nullptr;
    XK::CFX_Matrix matrix;
    std::unique_ptr<XK::CFX_DIBitmap> bitmap;
};

// Clears to opaque white first, so each render starts from the same pixels and not from the last
// result. The clearing is part of the measured time. The bitmap must exist.
void RenderOnce(PageTarget& target) {
    target.bitmap->Clear(0xFFFFFFFF);
    XK::RenderPageToBitmap(target.page, target.matrix, target.bitmap.get(), nullptr);
}

void RenderCorpusPages(benchmark::State& state, const char* relative) {
    // Runs once for all the documents registered below, and later calls reuse the result.
    static bool started = XK::InitLibrary();
    const fs::path path = fs::path(KR_CORPUS_DIR) / relative;
    if (!started || !fs::exists(path)) {
        state.SkipWithError("corpus file not present");
        return;
    }
    std::unique_ptr<XK::CParser> parser(XK::CreateParser(XK::Utf8ToWide(path.string())));
    XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    // An empty document must stop here: the round robin below takes a remainder by the number of
    // pages, and the size counters read the first one.
    if (!document || document->GetPageCount() == 0) {
        state.SkipWithError("document did not open");
        return;
    }
    std::vector<PageTarget> pages;
    for (int i = 0; i < document->GetPageCount(); ++i) {
        PageTarget target;
        target.page = document->GetPage(i);
        XK::CFX_RectF box;
        target.page->GetVisibleBox(box);
        int w = static_cast<int>(box.width * kDpi / 25.4f + 0.5f);
        int h = static_cast<int>(box.height * kDpi / 25.4f + 0.5f);
        target.matrix = XK::GetPageFitMatrix(target.page, w, h, 0);
        target.bitmap = XK::CFX_DIBitmap::Create(w, h, XK::DibFormat::kBgra);
        if (!target.bitmap) {
            state.SkipWithError("no memory for the page bitmap");
            return;
        }
        pages.push_back(std::move(target));
    }
    // The first render of every page: content, resources and images are read.
    const Clock::time_point coldStart = Clock::now();
    // Must come before the benchmark loop, or the caches would already be warm. It has its own
    // clock because the library times only the loop.
    for (PageTarget& target : pages) RenderOnce(target);
    const double coldMs = std::chrono::duration<double, std::milli>(Clock::now() - coldStart).count();
    size_t next = 0;
    for (auto _ : state) {
        // One iteration draws one page, in turn: with 3 pages the order is 0, 1, 2, 0. The
        // reported time is therefore a mean over the pages, not the time of the whole document.
        RenderOnce(pages[next]);
        next = (next + 1) % pages.size();
    }
    state.counters["cold_ms_per_page"] = coldMs / static_cast<double>(pages.size());
    state.counters["pages"] = static_cast<double>(pages.size());
    // The size of the first page only; other pages may differ.
    state.counters["width_px"] = pages[0].bitmap->GetWidth();
    state.counters["height_px"] = pages[0].bitmap->GetHeight();
}

// The second argument becomes the suffix of the benchmark's name, RenderCorpusPages/ofd999, and
// the third is passed as the path below the corpus directory.
BENCHMARK_CAPTURE(RenderCorpusPages, ofd999, "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderCorpusPages, zsbk, "ofd/ofdrw/ofdrw-converter/src/test/resources/zsbk.ofd")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderCorpusPages, ofdjs2, "ofd/ofd.js-npm-0.2.6/dist/2.ofd")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
