// The render device over MuPDF's draw device and the bitmap it draws into:
// premultiplied pixels, the save-state stack that pops exactly the clips of
// each state, read-back only outside non-rectangular clips, masks, blend
// groups and the knockout of a fill with a translucent stroke.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/RenderDevice.h"
#include "tests/ofd/render/RenderFixture.h"

namespace XK {
namespace {

using test::kBlue;
using test::kRed;
using test::kWhite;

CFX_PathData Rect(float x0, float y0, float x1, float y1) {
    CFX_PathData path;
    path.AppendPoint(x0, y0, CFX_PathData::kMoveTo);
    path.AppendPoint(x1, y0, CFX_PathData::kLineTo);
    path.AppendPoint(x1, y1, CFX_PathData::kLineTo);
    path.AppendPoint(x0, y1, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
    return path;
}

CFX_PathData Triangle() {
    CFX_PathData path;
    path.AppendPoint(0, 0, CFX_PathData::kMoveTo);
    path.AppendPoint(32, 0, CFX_PathData::kLineTo);
    path.AppendPoint(0, 32, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
    return path;
}

struct Surface {
    std::unique_ptr<CFX_DIBitmap> bitmap;
    std::unique_ptr<RenderDevice> device;
    explicit Surface(uint32_t background = kWhite, int size = 32) {
        bitmap = CFX_DIBitmap::Create(size, size, DibFormat::kBgra);
        bitmap->Clear(background);
        device = RenderDevice::Create(bitmap.get());
    }
};

TEST(RenderDevice, StoresPremultipliedPixels) {
    Surface s(0);  // transparent
    ASSERT_TRUE(s.device);
    EXPECT_TRUE(s.device->DrawPath(Rect(0, 0, 32, 32), nullptr, nullptr, 0x80FF0000, 0, kFillWinding));
    const uint8_t* p = s.bitmap->GetScanline(10) + 40;
    // B G R A: red scaled by its alpha, blue and green 0.
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[2], 128, 2);
    EXPECT_NEAR(p[3], 128, 2);
    EXPECT_PIXEL(*s.bitmap, 10, 10, 0x80FF0000u);
}

TEST(RenderDevice, RestoreStatePopsExactlyTheClipsOfItsState) {
    Surface s;
    s.device->SaveState();
    s.device->SetClip_PathFill(Rect(0, 0, 16, 32), nullptr, kFillWinding);
    s.device->SaveState();
    s.device->SetClip_PathFill(Triangle(), nullptr, kFillWinding);
    s.device->SetClip_PathStroke(Triangle(), nullptr, CFX_GraphStateData{});
    EXPECT_EQ(s.device->GetOpenLayerCount(), 3);
    EXPECT_TRUE(s.device->RestoreState());
    EXPECT_EQ(s.device->GetOpenLayerCount(), 1);
    EXPECT_EQ(s.device->GetClipBox(), (FX_RECT{0, 0, 16, 32}));
    // Inside the outer clip only: the right half stays white.
    s.device->FillRect({0, 0, 32, 32}, kBlue);
    EXPECT_TRUE(s.device->RestoreState());
    EXPECT_FALSE(s.device->RestoreState());
    test::ExpectBalanced(*s.device);
    EXPECT_PIXEL(*s.bitmap, 8, 20, kBlue);
    EXPECT_PIXEL(*s.bitmap, 24, 20, kWhite);
}

TEST(RenderDevice, ReadBackOnlyOutsideShapedClips) {
    Surface s;
    s.device->FillRect({0, 0, 32, 32}, kRed);
    auto back = CFX_DIBitmap::Create(4, 4, DibFormat::kBgra);
    s.device->SaveState();
    s.device->SetClip_PathFill(Rect(2, 2, 30, 30), nullptr, kFillWinding);
    EXPECT_TRUE(s.device->GetDIBits(back.get(), 10, 10));
    EXPECT_PIXEL(*back, 1, 1, kRed);
    s.device->SetClip_PathFill(Triangle(), nullptr, kFillWinding);
    EXPECT_FALSE(s.device->GetDIBits(back.get(), 10, 10));
    s.device->RestoreState();
    EXPECT_TRUE(s.device->GetDIBits(back.get(), 10, 10));
}

TEST(RenderDevice, MaskBitmapPaintsItsColourWhereItCovers) {
    Surface s;
    auto mask = CFX_DIBitmap::Create(2, 1, DibFormat::kMask);
    mask->GetBuffer()[0] = 255;  // left pixel covered, right one not
    s.device->DrawBitmap(*mask, 255, 0xFF000000, CFX_Matrix(32, 0, 0, 32, 0, 0));
    EXPECT_PIXEL(*s.bitmap, 3, 16, 0xFF000000u);
    EXPECT_PIXEL(*s.bitmap, 29, 16, kWhite);
}

TEST(RenderDevice, BitmapFirstRowLandsAtTheTopOfTheUnitSquare) {
    Surface s;
    auto image = CFX_DIBitmap::Create(1, 2, DibFormat::kBgr);
    image->SetPixel(0, 0, kRed);
    image->SetPixel(0, 1, kBlue);
    s.device->DrawBitmap(*image, 255, 0, CFX_Matrix(32, 0, 0, 32, 0, 0));
    EXPECT_PIXEL(*s.bitmap, 16, 4, kRed);
    EXPECT_PIXEL(*s.bitmap, 16, 28, kBlue);
}

TEST(RenderDevice, MultiplyBlendDarkensTheBackdrop) {
    Surface s;
    s.device->FillRect({0, 0, 32, 32}, kRed);
    auto image = CFX_DIBitmap::Create(1, 1, DibFormat::kBgr);
    image->SetPixel(0, 0, 0xFF808080);
    struct Case {
        int blend;
        uint32_t want;
    };
    // Normal paints grey; Multiply gives red times grey.
    for (Case c : {Case{1, 0xFF800000u}, Case{0, 0xFF808080u}}) {
        SCOPED_TRACE(c.blend);
        s.device->FillRect({0, 0, 32, 32}, kRed);
        s.device->DrawBitmap(*image, 255, 0, CFX_Matrix(32, 0, 0, 32, 0, 0), c.blend);
        EXPECT_PIXEL(*s.bitmap, 16, 16, c.want);
        test::ExpectBalanced(*s.device);
    }
}

TEST(RenderDevice, TranslucentStrokeDoesNotBlendOverItsOwnFill) {
    Surface s;
    CFX_GraphStateData state;
    state.lineWidth = 8;
    // Blue fill, half-transparent red stroke: inside the stroke's inner half
    // the fill is knocked out, so the white page shows through the stroke.
    s.device->DrawPath(Rect(8, 8, 24, 24), nullptr, &state, kBlue, 0x80FF0000, kFillWinding);
    EXPECT_PIXEL(*s.bitmap, 16, 16, kBlue);
    EXPECT_PIXEL(*s.bitmap, 9, 16, 0xFFFF7F7Fu);
    EXPECT_PIXEL(*s.bitmap, 6, 16, 0xFFFF7F7Fu);
}

TEST(RenderDevice, BlendCodesMapOntoMuPdfNumbers) {
    struct Case {
        int code, want;
    };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{11, 11}, Case{12, 0}, Case{21, 12}, Case{24, 15}, Case{25, 0}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(RenderDevice::MapBlendMode(c.code), c.want);
    }
}

TEST(CFX_DIBitmap, RefusesSizesAboveTheCapAndConvertsAtTheBorder) {
    EXPECT_FALSE(CFX_DIBitmap::Create(100000, 100000, DibFormat::kBgra));
    EXPECT_FALSE(CFX_DIBitmap::Create(0, 5, DibFormat::kBgra));
    auto b = CFX_DIBitmap::Create(2, 1, DibFormat::kBgra);
    ASSERT_TRUE(b);
    b->SetPixel(0, 0, 0x80FF0000);
    b->SetPixel(1, 0, 0xFF00FF00);
    b->ConvertToGray();
    // 30 % of red at half alpha; 59 % of green opaque.
    EXPECT_PIXEL(*b, 0, 0, 0x804C4C4Cu);
    EXPECT_PIXEL(*b, 1, 0, 0xFF969696u);
    auto flipped = b->Flipped(true, false);
    EXPECT_PIXEL(*flipped, 0, 0, 0xFF969696u);
}

TEST(CFX_DIBitmap, LargeBitmapsComeZeroedAndHoldEveryPixel) {
    // Below and above the size from which buffers are mapped on their own,
    // with widths that leave a part of a huge page at the end.
    struct Case {
        int width, height;
        DibFormat format;
    };
    for (const Case c : {Case{700, 700, DibFormat::kBgra}, Case{1654, 2339, DibFormat::kBgra},
                         Case{3001, 1999, DibFormat::kBgr}, Case{5003, 1001, DibFormat::kGray}}) {
        SCOPED_TRACE(c.width);
        auto bitmap = CFX_DIBitmap::Create(c.width, c.height, c.format);
        ASSERT_TRUE(bitmap);
        const size_t bytes = static_cast<size_t>(bitmap->GetPitch()) * c.height;
        const uint8_t* data = bitmap->GetBuffer();
        EXPECT_TRUE(std::all_of(data, data + bytes, [](uint8_t v) { return v == 0; }));
        bitmap->Clear(0xFFFFFFFF);
        bitmap->SetPixel(c.width - 1, c.height - 1, 0xFF102030);
        EXPECT_PIXEL(*bitmap, 0, 0, 0xFFFFFFFFu);
        auto copy = bitmap->Clone();
        ASSERT_TRUE(copy);
        EXPECT_EQ(std::memcmp(copy->GetBuffer(), data, bytes), 0);
        EXPECT_EQ(copy->GetPixel(c.width - 1, c.height - 1), bitmap->GetPixel(c.width - 1, c.height - 1));
    }
}

}  // namespace
}  // namespace XK
