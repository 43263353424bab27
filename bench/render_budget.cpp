// The work of the largest pages of the corpus, against the page drawing's
// budget: every page of every OFD document of the corpus drawn at 48 dpi,
// with the largest count of each kind of work (objects, glyph positions,
// path points, decoded pixels) over all pages as counters, next to the
// limit. The limits must stay at least ten times above these figures
// (counters headroom_*). Skipped without the corpus.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RenderPage.h"

namespace {

namespace fs = std::filesystem;

// Page boxes are in millimetres, so a side in pixels is mm * 48 / 25.4: an A4 page comes to 397 x
// 561.
constexpr float kDpi = 48.0f;
// Indexed by the numeric value of RenderWorkKind, so the order must follow that enum. A kind added
// there without a name here leaves a null pointer, which the string joins at the end of the
// benchmark cannot take.
constexpr const char* kKindNames[XK::kWorkKindCount] = {"objects", "glyphs", "path_points", "pixels",
                                                        "coverage_thousandths"};

void CorpusPageWork(benchmark::State& state) {
    const fs::path root = fs::path(KR_CORPUS_DIR) / "ofd";
    if (!fs::is_directory(root)) {
        state.SkipWithError("corpus not present");
        return;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".ofd") files.push_back(entry.path());
    // Directory iteration has no fixed order. Sorting makes the page named for a tied maximum the
    // same in each run.
    std::sort(files.begin(), files.end());

    // A kind of work that no page uses stays at 0 with an empty place.
    uint64_t largest[XK::kWorkKindCount] = {};
    std::string where[XK::kWorkKindCount];
    int pages = 0;
    int incomplete = 0;
    for (auto _ : state) {
        for (const fs::path& file : files) {
            std::unique_ptr<XK::CParser> parser(XK::CreateParser(XK::Utf8ToWide(file.string())));
            XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
            // A file that does not open is passed over and appears in no counter.
            if (!document) continue;
            for (int i = 0; i < document->GetPageCount(); ++i) {
                XK::CPage* page = document->GetPage(i);
                if (!page) continue;
                XK::CFX_RectF box;
                page->GetVisibleBox(box);
                // Rounds to the nearest pixel and keeps each side between 1 and 4000. The upper
                // bound is reached at about 2117 mm, so an oversized page cannot ask for a huge
                // bitmap.
                const int w = std::clamp(static_cast<int>(box.width * kDpi / 25.4f + 0.5f), 1, 4000);
                const int h = std::clamp(static_cast<int>(box.height * kDpi / 25.4f + 0.5f), 1, 4000);
                auto bitmap = XK::CFX_DIBitmap::Create(w, h, XK::DibFormat::kBgra);
                if (!bitmap) continue;
                bitmap->Clear(0xFFFFFFFF);
                XK::RenderOutcome outcome;
                XK::RenderPageToBitmap(page, XK::GetPageFitMatrix(page, w, h, 0), bitmap.get(), nullptr,
                                       nullptr, XK::kDeviceBitmap, &outcome);
                ++pages;
                // A page with a problem still enters the maxima below, with the work counted for
                // it.
                if (!outcome.problem.empty()) ++incomplete;
                for (int k = 0; k < XK::kWorkKindCount; ++k) {
                    // Only a strictly larger figure replaces the old one, so the first page in
                    // sorted order keeps a tie.
                    if (outcome.used[k] <= largest[k]) continue;
                    largest[k] = outcome.used[k];
                    where[k] = file.lexically_relative(root).string() + " page " + std::to_string(i + 1);
                }
                // The figures are copied out by now, so the page can be unloaded before the next
                // one is drawn.
                page->Unload();
            }
        }
    }
    state.counters["pages"] = pages;
    state.counters["pages_incomplete"] = incomplete;
    for (int k = 0; k < XK::kWorkKindCount; ++k) {
        const auto kind = static_cast<XK::RenderWorkKind>(k);
        state.counters[std::string("largest_") + kKindNames[k]] = static_cast<double>(largest[k]);
        state.counters[std::string("limit_") + kKindNames[k]] = static_cast<double>(XK::RenderWorkLimit(kind));
        // Limit over largest use: a limit of 50,000 against 2,000 used gives 25. A 0 means that
        // the kind was never used, not that the limit was reached.
        state.counters[std::string("headroom_") + kKindNames[k]] =
            largest[k] ? static_cast<double>(XK::RenderWorkLimit(kind)) / static_cast<double>(largest[k]) : 0;
        std::fprintf(stderr, "largest %s: %llu (%s)\n", kKindNames[k],
                     static_cast<unsigned long long>(largest[k]), where[k].c_str());
    }
}

// One pass is enough for maxima, and the page counters are not reset between rounds: a second
// iteration would double them.
BENCHMARK(CorpusPageWork)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
