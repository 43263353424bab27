// The document's weighted glyph-outline cache (CGlyphCache).
//
//   OutlineCacheHit   5,000 glyphs of an installed CJK font at weights 400
//                     and 700, loaded once before timing; each iteration
//                     looks all 10,000 up again. The time per glyph
//                     (counter time_per_glyph) should stay under 2 us.
//   OutlineLoad       the same glyphs loaded and emboldened without cache,
//                     for comparison (per glyph).
// Skipped when no installed font answers SimSun's stand-in.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <memory>

#include "ofd/font/FontLookup.h"
#include "ofd/pdfext/CGlyphCache.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/WeightedGlyph.h"

namespace {

constexpr uint32_t kGlyphs = 5000;
constexpr int kWeights[] = {400, 700};

std::unique_ptr<XK::Font> CjkFont() { return XK::LoadFamilyFont("宋体", 0, 134); }

void OutlineCacheHit(benchmark::State& state) {
    std::unique_ptr<XK::Font> font = CjkFont();
    if (!font) {
        state.SkipWithError("no CJK font installed");
        return;
    }
    XK::CGlyphCache cache;
    for (int weight : kWeights)
        for (uint32_t g = 1; g <= kGlyphs; ++g) cache.LoadGlyphPath(*font, g, weight);
    size_t found = 0;
    for (auto _ : state) {
        for (int weight : kWeights)
            for (uint32_t g = 1; g <= kGlyphs; ++g) found += cache.LoadGlyphPath(*font, g, weight) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    // Seconds per lookup (shown with an SI prefix, e.g. "80n").
    const double perIteration = static_cast<double>(kGlyphs) * std::size(kWeights);
    state.counters["time_per_glyph"] = benchmark::Counter(
        perIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["outlines"] = static_cast<double>(cache.GetOutlineCount());
}

void OutlineLoad(benchmark::State& state) {
    std::unique_ptr<XK::Font> font = CjkFont();
    if (!font) {
        state.SkipWithError("no CJK font installed");
        return;
    }
    uint32_t g = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(XK::LoadWeightedGlyphPath(*font, g, 700));
        g = g % kGlyphs + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(OutlineCacheHit)->Unit(benchmark::kMillisecond);
BENCHMARK(OutlineLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
