// Render options (the colour mapping of the colour modes, the show/hide
// switches) and the render context's refusals.
#include <gtest/gtest.h>

#include "ofd/render/CRipContext.h"
#include "ofd/render/RenderPage.h"
#include "ofd/render/RipOptions.h"
#include "ofd/package/CFileStream.h"
#include "tests/ofd/render/RenderFixture.h"

namespace XK {
namespace {

// Pins down how options turn into colours and flags, what a render context refuses, and how a
// package's first page becomes a bitmap. The colour table runs MapColor on fresh options for each
// row, so no mode carries over to the next. The context test feeds bad input to one context and
// then a valid picture, which shows that refusals leave it usable. The last test goes the whole
// way from package bytes through a stream to pixels.
TEST(RipOptions, MapColorFollowsTheColourMode) {
    struct Case {
        int mode;
        uint32_t color;
        int kind;
        uint32_t want;
    };
    // Neither black nor white, and with three different channel bytes, so a replaced colour can't
    // pass for a kept one. Its alpha is taken too: in mode 1 a half transparent red comes out as
    // opaque fore, whereas mode 5 keeps the 0x80.
    const uint32_t fore = 0xFF123456;
    const Case cases[] = {
        {0, 0xFF000000, kRipColorPath, 0xFF000000},
        {1, 0x80FF0000, kRipColorText, fore},
        {2, 0xFF000000, kRipColorPath, fore},
        {2, 0xFFFFFFFF, kRipColorText, fore},
        {2, 0xFE000000, kRipColorPath, 0xFE000000},  // only exact black and white
        {3, 0xFF000000, kRipColorPath, fore},
        {3, 0xFF000000, kRipColorText, 0xFF000000},
        {4, 0xFF000000, kRipColorText, fore},
        {4, 0xFFFFFFFF, kRipColorPath, 0xFFFFFFFF},
        {5, 0x80FF0000, kRipColorPath, 0x804C4C4C},  // y = 30 x 255 / 100 = 76
        {6, 0xFF000000, kRipColorPath, 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + test::Hex(c.color));
        RipOptions options;
        options.ColorMode = c.mode;
        options.ForeColor = fore;
        // Compared as hex text so that a failure prints readable colours.
        EXPECT_EQ(test::Hex(options.MapColor(c.color, c.kind)), test::Hex(c.want));
    }
}

TEST(RipOptions, ShowSwitchesSetAndClearTheirFlags) {
    RipOptions options;
    options.SetShowAnnotations(false);
    options.SetShowSeals(false, true);
    // Equality on the whole word also proves that the switches set no other bit.
    EXPECT_EQ(options.Flags, uint32_t{RIP_NO_ANNOTATIONS | RIP_NO_SEALS});
    EXPECT_TRUE(options.SealGray);
    options.SetShowAnnotations(true);
    options.SetShowSeals(true, false);
    EXPECT_EQ(options.Flags, 0u);
    EXPECT_FALSE(options.SealGray);
}

// A refused call returns false and adds nothing; a missing device leaves the context pointer
// empty.
TEST(CRipContext, RefusesMissingPieces) {
    std::unique_ptr<CRipContext> none;
    CreateRipContext(nullptr, none);
    EXPECT_FALSE(none);
    auto bitmap = CFX_DIBitmap::Create(4, 4, DibFormat::kBgra);
    std::unique_ptr<CRipContext> context;
    CreateRipContext(RenderDevice::Create(bitmap.get()), context);
    ASSERT_TRUE(context);
    EXPECT_FALSE(context->AddItem(nullptr, nullptr));
    EXPECT_FALSE(context->AddFittedPage(nullptr, {0, 0, 4, 4}, 0, nullptr));
    const uint8_t junk[] = {1, 2, 3, 4};
    EXPECT_FALSE(context->AddImageOverlay(CFX_Matrix(), junk, sizeof junk, 255));
    EXPECT_FALSE(context->AddImageOverlay(CFX_Matrix(), nullptr, 0, 255));
    EXPECT_FALSE(context->AddTextOverlay(0, 0, L"", CFX_Matrix(), "SimSun", 10, 0xFF000000, 0, false, false));
    // The rectangle is left, top, width, height: 5 wide but 0 high, so there is nothing to draw.
    EXPECT_FALSE(context->AddRectOverlay({0, 0, 5, 0}, CFX_Matrix()));
    EXPECT_FALSE(context->AddPathOverlay(CFX_PathData(), CFX_Matrix(), 0, 0, 2, 1, 0, {}, 0, 0, 10));
    // Checked after all the refusals, so an overlay added despite a false return would show here.
    EXPECT_TRUE(context->GetOverlays().empty());
    std::string png = test::EncodePng(1, 1, 3, [](int, int) { return test::kRed; });
    EXPECT_TRUE(context->AddImageOverlay(CFX_Matrix(), reinterpret_cast<const uint8_t*>(png.data()), png.size(), 128));
    EXPECT_EQ(context->GetOverlays().size(), 1u);
}

TEST(RenderPackageFirstPage, FitsTheFirstPageIntoTheRoundedSize) {
    test::DocSpec spec;
    spec.pages = {test::Content(test::Layer(
        "<ofd:PathObject ID=\"1\" Boundary=\"0 0 32 64\" Fill=\"true\" Stroke=\"false\"><ofd:FillColor "
        "Value=\"255 0 0\"/><ofd:AbbreviatedData>M 0 0 L 32 0 L 32 64 L 0 64 C</ofd:AbbreviatedData></ofd:PathObject>"))};
    // The document is opened only for its package bytes; the render below parses them again from
    // the stream.
    std::string bytes = test::OpenDoc(spec).bytes;
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    // The 64 mm page into 31.5 x 31.5: 32 x 32 pixels, the left half red.
    auto bitmap = RenderPackageFirstPage(stream.Get(), 31.5f, 31.5f);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetWidth(), 32);
    // At half a pixel per millimetre the 32 mm red box ends at x = 16. Both samples lie 8 pixels
    // from that edge, clear of any smoothing.
    EXPECT_PIXEL(*bitmap, 8, 16, test::kRed);
    EXPECT_PIXEL(*bitmap, 24, 16, test::kWhite);
    std::string junk = "not a package";
    CStreamRef bad = CreateMemoryStreamCopy(junk.data(), junk.size());
    EXPECT_FALSE(RenderPackageFirstPage(bad.Get(), 10, 10));
    EXPECT_FALSE(RenderPackageFirstPage(nullptr, 10, 10));
}

}  // namespace
}  // namespace XK
