// The seal blend pixel by pixel (straight colours), and its bitmap form on
// premultiplied pixels.
#include "ofd/pdfext/SealBlend.h"

#include <gtest/gtest.h>

#include <cstring>

#include "RenderFixture.h"
#include "ofd/pdfext/CFX_DIBitmap.h"

namespace XK {
namespace {

using test::Hex;
using test::kBlack;
using test::kRed;
using test::kWhite;

// Tests the seal blend at two levels: single straight colours through BlendSealPixel, then whole
// bitmaps through BlendSealBitmap. The table fixes the colour rules: multiplication, the lift of
// black text, and near-white or transparent seal pixels that change nothing. The bitmap tests
// reuse some of those colours to show that stored pixels reach the same results, and that a
// refused call leaves the backdrop alone.
TEST(SealBlend, PixelTable) {
    struct Case {
        const char* name;
        uint32_t seal;
        uint32_t backdrop;
        bool grey;
        uint32_t want;
    };
    // Plain multiplication works by channel: blue over yellow shares no channel and gives black.
    // At half alpha over white, green and blue keep 255 - 128 = 127 (0x7F). The grey mode results
    // over black fit a lift to half the seal's grey before multiplying: 100 gives 50 x 100 / 255 =
    // 19 (0x13), and red, grey 76, gives 38 x 76 / 255 = 11 (0x0B).
    const Case cases[] = {
        {"red over white", kRed, kWhite, false, kRed},
        // Black text under red is lifted to (127, 0, 0) and stays there.
        {"red over black text", kRed, kBlack, false, 0xFF7F0000},
        {"near-white seal pixel", 0xFFFCFDFB, kBlack, false, kBlack},
        {"near-white seal pixel over colour", 0xFFFCFDFB, 0xFF123456, false, 0xFF123456},
        {"transparent seal pixel", 0x00FF0000, kBlack, false, kBlack},
        {"unchanged keeps the backdrop alpha", 0x00FF0000, 0x80123456, false, 0x80123456},
        {"half red over white", 0x80FF0000, kWhite, false, 0xFFFF7F7F},
        {"half red over black text", 0x80FF0000, kBlack, false, 0xFF7F0000},
        // Not dark enough to count as text: plain multiplication.
        {"red over dark red", kRed, 0xFF190000, false, 0xFF190000},
        {"red over dark grey 20", kRed, 0xFF141414, false, 0xFF140000},
        // A grey seal pixel has no saturation: no lift without grey mode.
        {"grey seal over black", 0xFF646464, kBlack, false, kBlack},
        {"grey seal over black, grey mode", 0xFF646464, kBlack, true, 0xFF131313},
        {"red in grey over white", kRed, kWhite, true, 0xFF4C4C4C},
        {"red in grey over black", kRed, kBlack, true, 0xFF0B0B0B},
        {"blue over yellow", 0xFF0000FF, 0xFFFFFF00, false, kBlack},
        {"white-ish pixel in grey", 0xFFFFFFF0, kBlack, true, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t got = BlendSealPixel(c.seal, c.backdrop, c.grey);
        EXPECT_EQ(got, c.want) << Hex(got) << " want " << Hex(c.want);
    }
}

TEST(SealBlend, BitmapUnpremultipliesAndLeavesUntouchedPixels) {
    // Seal: red half transparent, near white, transparent, opaque red.
    auto seal = CFX_DIBitmap::Create(4, 1, DibFormat::kBgra);
    // The same colour as the table's half red, so the bitmap form must reach the same 0xFFFF7F7F
    // over white.
    seal->SetPixel(0, 0, 0x80FF0000);
    seal->SetPixel(1, 0, 0xFFFCFDFB);
    seal->SetPixel(2, 0, 0);
    seal->SetPixel(3, 0, kRed);
    auto backdrop = CFX_DIBitmap::Create(4, 1, DibFormat::kBgra);
    backdrop->SetPixel(0, 0, kWhite);
    backdrop->SetPixel(1, 0, 0x80000000);  // translucent black, kept as it is
    backdrop->SetPixel(2, 0, kBlack);
    backdrop->SetPixel(3, 0, 0x00000000);  // nothing drawn: white paper under the seal
    // The raw bytes of pixel 1, at offset 4 for four bytes a pixel. Comparing them instead of
    // GetPixel also catches a change in the stored form that reads back as the same colour.
    const uint8_t before1[4] = {backdrop->GetScanline(0)[4], backdrop->GetScanline(0)[5], backdrop->GetScanline(0)[6],
                                backdrop->GetScanline(0)[7]};
    ASSERT_TRUE(BlendSealBitmap(*seal, *backdrop, false));
    EXPECT_PIXEL(*backdrop, 0, 0, 0xFFFF7F7F);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(backdrop->GetScanline(0)[4 + i], before1[i]) << "byte " << i;
    EXPECT_PIXEL(*backdrop, 2, 0, kBlack);
    // Full red, not the lifted 0xFF7F0000: a backdrop pixel with zero alpha must not be taken for
    // black text, though its colour bytes are zero.
    EXPECT_EQ(backdrop->GetPixel(3, 0), kRed);

    // Without an alpha channel the black is real, so the opaque red seal pixel gives the lifted
    // 127.
    auto rgb = CFX_DIBitmap::Create(4, 1, DibFormat::kBgr);
    rgb->Clear(kBlack);
    ASSERT_TRUE(BlendSealBitmap(*seal, *rgb, false));
    EXPECT_EQ(rgb->GetPixel(3, 0), 0xFF7F0000u);
    EXPECT_EQ(rgb->GetPixel(1, 0), kBlack);
}

TEST(SealBlend, BitmapRefusesOtherSizesAndFormats) {
    auto seal = CFX_DIBitmap::Create(4, 4, DibFormat::kBgra);
    seal->Clear(kRed);
    struct Case {
        const char* name;
        int w, h;
        DibFormat sealFormat, backdropFormat;
    };
    // Each row breaks one condition only, against a 4 x 4 seal with alpha, so a refusal can be put
    // down to that condition.
    const Case cases[] = {
        {"narrower backdrop", 3, 4, DibFormat::kBgra, DibFormat::kBgra},
        {"shorter backdrop", 4, 3, DibFormat::kBgra, DibFormat::kBgra},
        {"grey backdrop", 4, 4, DibFormat::kBgra, DibFormat::kGray},
        {"mask backdrop", 4, 4, DibFormat::kBgra, DibFormat::kMask},
        {"seal without alpha", 4, 4, DibFormat::kBgr, DibFormat::kBgra},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = seal->CloneConvert(c.sealFormat);
        auto backdrop = CFX_DIBitmap::Create(c.w, c.h, c.backdropFormat);
        backdrop->Clear(kWhite);
        // Taken before the call to prove that a refusal writes nothing. Opaque red over white
        // would turn red, so even a partly done blend would show in the bytes.
        auto copy = backdrop->Clone();
        EXPECT_FALSE(BlendSealBitmap(*source, *backdrop, false));
        EXPECT_EQ(0, std::memcmp(copy->GetBuffer(), backdrop->GetBuffer(), backdrop->GetMemoryUsage()));
    }
}

}  // namespace
}  // namespace XK
