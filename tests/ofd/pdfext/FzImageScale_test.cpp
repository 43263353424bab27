// Image scaling in strips: every strip count gives the pixels a draw device
// paints when it draws the whole image onto its target at once (the way
// images were scaled before strips), for every bitmap format, odd sizes and
// one-pixel images. And the helpers that take the strips: each piece runs
// once, from many callers at a time, across a stop.
#include "ofd/pdfext/FzImageScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ofd/pdfext/IdleWorkers.h"
#include "ofd/pdfext/RenderDevice.h"

namespace XK {
namespace {

// Pixels of a fixed noise, so that any change of a filter weight shows.
std::unique_ptr<CFX_DIBitmap> Noise(int width, int height, DibFormat format) {
    auto bitmap = CFX_DIBitmap::Create(width, height, format);
    uint32_t state = 0x2545F491u ^ static_cast<uint32_t>(width * 31 + height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap->GetScanline(y);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < bitmap->GetBytesPerPixel(); ++c) {
                state ^= state << 13, state ^= state >> 17, state ^= state << 5;
                row[x * bitmap->GetBytesPerPixel() + c] = static_cast<uint8_t>(state >> 24);
            }
            if (format == DibFormat::kBgra) {  // premultiplied: no channel above the alpha
                uint8_t* px = row + 4 * x;
                for (int c = 0; c < 3; ++c) px[c] = std::min(px[c], px[3]);
            }
        }
    }
    return bitmap;
}

// The whole image painted by one draw device onto a transparent kBgra
// target of the size, read back in the source's format.
std::unique_ptr<CFX_DIBitmap> PaintedWhole(const CFX_DIBitmap& source, int width, int height) {
    auto target = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    {
        auto device = RenderDevice::Create(target.get());
        CFX_Matrix fill(static_cast<float>(width), 0, 0, static_cast<float>(height), 0, 0);
        EXPECT_TRUE(device->DrawBitmap(source, 255, 0xFF000000, fill));
    }
    if (source.GetFormat() != DibFormat::kMask) return target->CloneConvert(source.GetFormat());
    auto mask = CFX_DIBitmap::Create(width, height, DibFormat::kMask);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) mask->GetScanline(y)[x] = target->GetScanline(y)[4 * x + 3];
    return mask;
}

// The first differing row, or -1.
int FirstDifferentRow(const CFX_DIBitmap& a, const CFX_DIBitmap& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetFormat() != b.GetFormat()) return 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.GetScanline(y), b.GetScanline(y), static_cast<size_t>(a.GetPitch())) != 0) return y;
    return -1;
}

struct ScaleCase {
    const char* name;
    int sourceWidth, sourceHeight, width, height;
};

const ScaleCase kCases[] = {
    {"odd shrink", 1201, 977, 343, 251},
    {"strong shrink", 2048, 1536, 97, 61},
    {"slight shrink", 641, 479, 637, 475},
    {"one row", 997, 1, 101, 1},
    {"one column", 1, 833, 1, 77},
    {"one pixel", 1, 1, 1, 1},
    {"one pixel stretched", 1, 1, 37, 29},
    {"grow", 63, 41, 250, 173},
    {"shrink one way", 1001, 40, 99, 401},
};

TEST(ScaleBitmapInStrips, EveryStripCountPaintsThePixelsOfOneWholeDraw) {
    for (DibFormat format : {DibFormat::kBgr, DibFormat::kBgra, DibFormat::kGray, DibFormat::kMask}) {
        for (const ScaleCase& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + ", format " + std::to_string(static_cast<int>(format)));
            auto source = Noise(c.sourceWidth, c.sourceHeight, format);
            auto whole = PaintedWhole(*source, c.width, c.height);
            ASSERT_TRUE(whole);
            for (int strips : {1, 2, 3, 7, c.height, c.height + 5}) {
                auto scaled = ScaleBitmapInStrips(*source, c.width, c.height, strips);
                ASSERT_TRUE(scaled) << strips << " strips";
                EXPECT_EQ(scaled->GetFormat(), format);
                EXPECT_EQ(FirstDifferentRow(*scaled, *whole), -1) << strips << " strips";
            }
            auto automatic = ScaleBitmap(*source, c.width, c.height);
            ASSERT_TRUE(automatic);
            EXPECT_EQ(FirstDifferentRow(*automatic, *whole), -1) << "ScaleBitmap";
        }
    }
}

TEST(ScaleBitmapInStrips, SizesThatAreNotPositiveGiveNothing) {
    auto source = Noise(8, 8, DibFormat::kBgr);
    EXPECT_FALSE(ScaleBitmapInStrips(*source, 0, 4, 2));
    EXPECT_FALSE(ScaleBitmapInStrips(*source, 4, -1, 2));
    EXPECT_FALSE(ScaleBitmap(*source, 0, 0));
}

TEST(IdleWorkers, EveryPieceRunsOnceForManyCallersAtATime) {
    constexpr int kCallers = 8, kPieces = 57;
    std::vector<std::vector<std::atomic<int>>> runs(kCallers);
    for (auto& list : runs) list = std::vector<std::atomic<int>>(kPieces);
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t)
        callers.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                RunOnIdleWorkers(kPieces, [&](int i) { runs[t][i].fetch_add(1); });
        });
    for (std::thread& caller : callers) caller.join();
    for (int t = 0; t < kCallers; ++t)
        for (int i = 0; i < kPieces; ++i) EXPECT_EQ(runs[t][i].load(), 20) << "caller " << t << " piece " << i;
}

TEST(IdleWorkers, NoPieceForNoCountAndWorkAgainAfterAStop) {
    int calls = 0;
    RunOnIdleWorkers(0, [&](int) { ++calls; });
    RunOnIdleWorkers(-3, [&](int) { ++calls; });
    EXPECT_EQ(calls, 0);
    std::atomic<int> sum{0};
    RunOnIdleWorkers(10, [&](int i) { sum += i; });
    StopIdleWorkers();
    RunOnIdleWorkers(10, [&](int i) { sum += i; });
    EXPECT_EQ(sum.load(), 90);
}

// Row pieces cover every row once, none shorter than asked unless the rows
// are fewer, and nothing runs for no rows.
TEST(IdleWorkers, RowPiecesCoverEveryRowOnce) {
    const struct {
        int height;
        int minRows;
    } kCases[] = {{0, 64}, {-5, 1}, {1, 64}, {63, 64}, {64, 64}, {129, 64}, {1067, 64}, {1000, 1}, {7, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.height) + " rows, pieces of " + std::to_string(c.minRows));
        std::vector<std::atomic<int>> covered(static_cast<size_t>(std::max(c.height, 0)));
        std::atomic<int> shortPieces{0};
        RunRowsOnIdleWorkers(c.height, c.minRows, [&](int top, int bottom) {
            if (bottom - top < c.minRows && bottom - top < c.height) ++shortPieces;
            for (int y = top; y < bottom; ++y) covered[static_cast<size_t>(y)].fetch_add(1);
        });
        for (size_t y = 0; y < covered.size(); ++y) EXPECT_EQ(covered[y].load(), 1) << "row " << y;
        EXPECT_EQ(shortPieces.load(), 0);
    }
}

}  // namespace
}  // namespace XK
