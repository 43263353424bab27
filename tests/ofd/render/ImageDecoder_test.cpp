// Image decoding: every format OFD images use decodes with its first row at
// the top, large JPEG 2000 images decode reduced, sizes from file data are
// capped, and data no decoder knows gives its own status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofd/pdfext/ImageDecoder.h"
#include "tests/ofd/render/RenderFixture.h"

namespace XK {
namespace {

using test::kBlue;
using test::kRed;

// Red first row, blue second row, 4 wide.
uint32_t RedOverBlue(int, int y) { return y == 0 ? kRed : kBlue; }

int Decode(const std::string& bytes, ImageInfo& info, std::unique_ptr<CFX_DIBitmap>& out, int reduction = 0) {
    auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    int status = ReadImageInfo(data, bytes.size(), info);
    if (status != kDecodeFinished) return status;
    return DecodeImage(data, bytes.size(), info, reduction, out);
}

TEST(ImageDecoder, EveryFormatDecodesWithItsFirstRowOnTop) {
    struct Case {
        const char* name;
        std::string bytes;
        int type;
        int tolerance;
    };
    const Case cases[] = {
        {"png rgb", test::EncodePng(4, 2, 3, RedOverBlue), kImagePng, 0},
        {"png rgba", test::EncodePng(4, 2, 4, RedOverBlue), kImagePng, 0},
        {"jpeg", test::EncodeJpeg(16, 16, [](int, int y) { return y < 8 ? kRed : kBlue; }), kImageJpeg, 24},
        {"tiff", test::EncodeTiff(4, 2, RedOverBlue), kImageTiff, 0},
        {"bmp", test::EncodeBmp(4, 2, RedOverBlue), kImageBmp, 0},
        {"gif", test::EncodeGif(4, 2, RedOverBlue), kImageGif, 0},
        {"jpx", test::EncodeJpx(32, 32, 3, [](int, int y) { return y < 16 ? kRed : kBlue; }), kImageJpx, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        ImageInfo info;
        std::unique_ptr<CFX_DIBitmap> bitmap;
        ASSERT_EQ(Decode(c.bytes, info, bitmap), kDecodeFinished);
        EXPECT_EQ(info.type, c.type);
        ASSERT_TRUE(bitmap);
        int last = bitmap->GetHeight() - 1;
        EXPECT_TRUE(test::Near(bitmap->GetPixel(1, 0), kRed, c.tolerance)) << test::Hex(bitmap->GetPixel(1, 0));
        EXPECT_TRUE(test::Near(bitmap->GetPixel(1, last), kBlue, c.tolerance)) << test::Hex(bitmap->GetPixel(1, last));
    }
}

TEST(ImageDecoder, AlphaAndGreyKeepTheirForm) {
    struct Case {
        const char* name;
        std::string bytes;
        DibFormat format;
        uint32_t want;  // pixel (0, 0), straight ARGB
    };
    const Case cases[] = {
        {"rgba half", test::EncodePng(2, 2, 4, [](int, int) { return 0x80FF0000u; }), DibFormat::kBgra, 0x80FF0000u},
        {"grey", test::EncodePng(2, 2, 1, [](int, int) { return 0xFF404040u; }), DibFormat::kGray, 0xFF404040u},
        {"grey alpha", test::EncodePng(2, 2, 2, [](int, int) { return 0x40FFFFFFu; }), DibFormat::kBgra, 0x40FFFFFFu},
        {"1 bit", test::EncodePng(9, 2, 1, [](int x, int) { return x == 0 ? 0xFFFFFFFFu : 0xFF000000u; }, 1),
         DibFormat::kGray, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info;
        std::unique_ptr<CFX_DIBitmap> bitmap;
        ASSERT_EQ(Decode(c.bytes, info, bitmap), kDecodeFinished);
        EXPECT_EQ(bitmap->GetFormat(), c.format);
        EXPECT_PIXEL(*bitmap, 0, 0, c.want);
    }
}

// The decoder works on a region's whole declared size before clipping it to
// the page: a region larger than its page is refused before decoding (a few
// bytes declaring 16 253 028 x 100 pixels on a 100 x 100 page took minutes).
TEST(ImageDecoder, Jbig2RegionsLargerThanThePageAreRefused) {
    struct Case {
        uint32_t width, height;
        int status;
    };
    for (const Case& c : {Case{8, 2, kDecodeFinished}, Case{16253028, 2, kDecodeFailed}, Case{8, 3, kDecodeFailed},
                          Case{0xFFFFFFFF, 0xFFFFFFFF, kDecodeFailed}}) {
        const std::string file = test::Jbig2LeftHalfBlack(c.width, c.height);
        ImageInfo info;
        EXPECT_EQ(ReadImageInfo(reinterpret_cast<const uint8_t*>(file.data()), file.size(), info), c.status)
            << c.width << " x " << c.height;
    }
}

// The same for a GIF frame larger than its logical screen (the decoder fills
// the frame's declared size first): fifty bytes declaring 65 534 x 32 767.
TEST(ImageDecoder, GifFramesLargerThanTheScreenAreRefused) {
    auto gif = [](uint16_t frameWidth, uint16_t frameHeight) {
        auto le16 = [](uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
        std::string file = "GIF89a" + le16(1) + le16(1) + std::string("\x80\0\0", 3) + std::string(6, '\0');
        file += "," + le16(0) + le16(0) + le16(frameWidth) + le16(frameHeight) + std::string(1, '\0');
        file += std::string("\x02\x02\x4C\x01\0;", 6);
        return file;
    };
    ImageInfo info;
    const std::string small = gif(1, 1), large = gif(65534, 32767);
    EXPECT_EQ(ReadImageInfo(reinterpret_cast<const uint8_t*>(small.data()), small.size(), info), kDecodeFinished);
    EXPECT_EQ(ReadImageInfo(reinterpret_cast<const uint8_t*>(large.data()), large.size(), info), kDecodeFailed);
}

TEST(ImageDecoder, Jbig2DecodesAsAMaskOfTheBlackPixels) {
    std::string file = test::Jbig2LeftHalfBlack();
    ImageInfo info;
    std::unique_ptr<CFX_DIBitmap> bitmap;
    ASSERT_EQ(Decode(file, info, bitmap), kDecodeFinished);
    EXPECT_EQ(info.type, kImageJbig2);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetFormat(), DibFormat::kMask);
    EXPECT_EQ(bitmap->GetWidth(), 8);
    EXPECT_EQ(bitmap->GetHeight(), 2);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(bitmap->GetScanline(y)[1], 255) << y;
        EXPECT_EQ(bitmap->GetScanline(y)[6], 0) << y;
    }
    // The same data without the file header is not recognised.
    ImageInfo bare;
    EXPECT_EQ(ReadImageInfo(reinterpret_cast<const uint8_t*>(file.data()) + 8, file.size() - 8, bare),
              kDecodeUnknownFormat);
}

TEST(ImageDecoder, UnknownEmptyAndOversizedData) {
    ImageInfo info;
    std::string text = "this is a video file, not a picture";
    EXPECT_EQ(ReadImageInfo(reinterpret_cast<const uint8_t*>(text.data()), text.size(), info), kDecodeUnknownFormat);
    EXPECT_EQ(ReadImageInfo(nullptr, 0, info), kDecodeNoData);
    // A PNG header claiming 100000 x 100000 pixels: read, but not decoded.
    std::string bomb = test::PngHeaderOnly(100000, 100000);
    std::unique_ptr<CFX_DIBitmap> bitmap;
    ASSERT_EQ(ReadImageInfo(reinterpret_cast<const uint8_t*>(bomb.data()), bomb.size(), info), kDecodeFinished);
    EXPECT_EQ(info.width, 100000);
    EXPECT_EQ(DecodeImage(reinterpret_cast<const uint8_t*>(bomb.data()), bomb.size(), info, 0, bitmap), kDecodeFailed);
    EXPECT_FALSE(bitmap);
}

TEST(ImageDecoder, LargeJpeg2000DecodesAtAnEighth) {
    struct Case {
        int w, h;
        int reduction;
        int outW, outH;
    };
    // Both sides above 4000: reduction 3, sizes rounded up; otherwise full size.
    for (Case c : {Case{5000, 5001, 3, 625, 626}, Case{3000, 5000, 0, 3000, 5000}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        std::string bytes = test::EncodeJpx(c.w, c.h, 1, [](int x, int) { return x < 2500 ? 0xFF000000u : 0xFFFFFFFFu; });
        ASSERT_FALSE(bytes.empty());
        ImageInfo info;
        ASSERT_EQ(ReadImageInfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info), kDecodeFinished);
        EXPECT_EQ(info.width, c.w);
        EXPECT_EQ(info.height, c.h);
        EXPECT_EQ(ChooseJpxReduction(info), c.reduction);
        std::unique_ptr<CFX_DIBitmap> bitmap;
        ASSERT_EQ(DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info,
                              ChooseJpxReduction(info), bitmap),
                  kDecodeFinished);
        EXPECT_EQ(bitmap->GetWidth(), c.outW);
        EXPECT_EQ(bitmap->GetHeight(), c.outH);
    }
}

}  // namespace
}  // namespace XK
