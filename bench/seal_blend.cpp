// The seal blend of a 600 x 600 px seal: the blend alone (premultiplied
// seal into a page region), and the whole seal drawing of a picture of that
// size (picture drawn through the seal matrix, page pixels read, blended
// and written back).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/pdfext/SealBlend.h"
#include "ofd/render/CSealRip.h"

namespace {

constexpr int kSize = 600;

// A seal: a red ring with red lines inside on near-white paper, the corners
// transparent.
std::unique_ptr<XK::CFX_DIBitmap> MakeSeal() {
    auto seal = XK::CFX_DIBitmap::Create(kSize, kSize, XK::DibFormat::kBgra);
    const float centre = kSize / 2.0f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float r = std::hypot(x - centre, y - centre);
            uint32_t colour = 0;
            if (r < centre) colour = 0xFFFCFDFB;
            if ((r > centre - 30 && r < centre) || (r < centre && y % 40 < 6)) colour = 0xFFE0201C;
            seal->SetPixel(x, y, colour);
        }
    return seal;
}

// A page region: white with black text-like bars.
std::unique_ptr<XK::CFX_DIBitmap> MakePage(int width, int height) {
    auto page = XK::CFX_DIBitmap::Create(width, height, XK::DibFormat::kBgra);
    page->Clear(0xFFFFFFFF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (y % 24 < 12 && x % 16 < 10) page->SetPixel(x, y, 0xFF000000);
    return page;
}

void BM_SealBlendBitmap(benchmark::State& state) {
    auto seal = MakeSeal();
    auto backdrop = MakePage(kSize, kSize);
    for (auto _ : state) {
        XK::BlendSealBitmap(*seal, *backdrop, state.range(0) != 0);
        benchmark::DoNotOptimize(backdrop->GetBuffer());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_SealBlendBitmap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SealDrawPicture(benchmark::State& state) {
    auto seal = MakeSeal();
    auto page = MakePage(kSize + 100, kSize + 100);
    auto device = XK::RenderDevice::Create(page.get());
    if (!device) {
        state.SkipWithError("no device");
        return;
    }
    XK::CSealRip rip(device.get(), nullptr, {0, 0, kSize + 100.0f, kSize + 100.0f});
    const XK::CFX_Matrix matrix(kSize, 0, 0, kSize, 50, 50);
    for (auto _ : state) {
        rip.DrawPicture(*seal, matrix, {50, 50, kSize, kSize}, false, false);
        benchmark::DoNotOptimize(page->GetBuffer());
    }
}
BENCHMARK(BM_SealDrawPicture)->Unit(benchmark::kMillisecond);

}  // namespace
