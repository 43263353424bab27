// The document font cache.
//
//   TextObjectFontHit       1,000,000 GetTextObjectFont calls for a font that
//                           is cached; the time per call (should stay well
//                           under 1 us).
//   FirstLookup15MBProgram  the first lookup of a 15 MB font program: read
//                           once, checksummed once, loaded once; the cache
//                           entry is forgotten between iterations.
//   Checksum15MB            the checksum over the same 15 MB alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/font/CDocFontCache.h"
#include "ofd/font/FontLookup.h"
#include "ofd/package/Library.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/Font.h"
#include "tests/ofd/font/FontFixture.h"
#include "tests/ofd/font/TinyFont.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kLargeProgram = 15u * 1024 * 1024;

// A valid tiny font followed by padding up to 15 MB (readers ignore bytes
// no table names).
std::string LargeProgram() {
    std::string program = XK::test::MakeTinyFont(XK::test::TinyFontRecipe{});
    program.resize(kLargeProgram, '\x5A');
    return program;
}

XK::test::FontPackage OpenPackage(const std::string& program) {
    return XK::test::OpenFontPackage(
        "<ofd:Fonts>" + XK::test::FontXml("10", "Bench", "f.ttf") + "</ofd:Fonts>", {{"f.ttf", program}});
}

std::unique_ptr<XK::CTextObject> TextIn(uint32_t fontId) {
    auto text = std::make_unique<XK::CTextObject>();
    text->SetFontID(fontId);
    return text;
}

void TextObjectFontHit(benchmark::State& state) {
    XK::test::FontPackage package = OpenPackage(XK::test::MakeTinyFont(XK::test::TinyFontRecipe{}));
    auto text = TextIn(10);
    if (!package.page || !XK::GetTextObjectFont(package.page, text.get())) {
        state.SkipWithError("the font does not load");
        return;
    }
    constexpr int kCalls = 1000000;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(XK::GetTextObjectFont(package.page, text.get()));
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        state.SetIterationTime(elapsed.count());
        state.counters["ns_per_call"] = elapsed.count() * 1e9 / kCalls;
    }
}
BENCHMARK(TextObjectFontHit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void FirstLookup15MBProgram(benchmark::State& state) {
    XK::test::FontPackage package = OpenPackage(LargeProgram());
    auto text = TextIn(10);
    if (!package.page) {
        state.SkipWithError("the package does not open");
        return;
    }
    const std::string key = package.document->GetDocumentKey();
    for (auto _ : state) {
        XK::ForgetDocumentFont(key, "10");
        const auto start = Clock::now();
        XK::Font* font = XK::GetTextObjectFont(package.page, text.get());
        // The second lookup finds the cached font: no second read or checksum.
        XK::Font* again = XK::GetTextObjectFont(package.page, text.get());
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        if (!font || font != again) {
            state.SkipWithError("the font is not cached");
            return;
        }
        state.SetIterationTime(elapsed.count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargeProgram));
}
BENCHMARK(FirstLookup15MBProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void Checksum15MB(benchmark::State& state) {
    const std::string program = LargeProgram();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            XK::CDocFontCache::Checksum(reinterpret_cast<const uint8_t*>(program.data()), program.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(program.size()));
}
BENCHMARK(Checksum15MB)->Unit(benchmark::kMillisecond);

}  // namespace
