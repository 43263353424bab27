// Image decoding: every format OFD images use decodes with its first row at
// the top, large JPEG 2000 images decode reduced, sizes from file data are
// capped, and data no decoder knows gives its own status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofd/package/Diagnostics.h"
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

// The other JBIG2 segments that allocate before they read their data, and
// segments the decoder reads on into after a random-access file's last body
// (a 267-byte fuzz input once asked for 2 GB, then 16.8 GB): each is refused
// before MuPDF sees it, and the small forms of each still decode.
TEST(ImageDecoder, Jbig2SegmentsThatAllocateAreBounded) {
    auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto segment = [&](uint32_t number, uint8_t type, const std::string& body) {
        return u32(number) + static_cast<char>(type) + '\0' + '\x01' + u32(static_cast<uint32_t>(body.size())) +
               body;
    };
    auto pageInfo = [&](uint32_t width, uint32_t height) {
        return segment(0, 48, u32(width) + u32(height) + u32(0) + u32(0) + '\0' +
                                  std::string(height == 0xFFFFFFFF ? "\x80\x10" : "\0\0", 2));
    };
    auto sequential = [&](const std::string& segments) {
        return std::string("\x97JB2\r\n\x1A\n") + '\x01' + u32(1) + segments;
    };
    // A symbol dictionary of arithmetic coding, template 0, with its counts.
    auto symbols = [&](uint32_t exported, uint32_t added) {
        return segment(1, 0, std::string(2, '\0') + std::string(8, '\0') + u32(exported) + u32(added));
    };
    const std::string endOfFile = u32(9) + '\x33' + '\0' + '\x01' + u32(0);
    auto randomAccess = [&](const std::string& after) {
        // Only the end-of-file header; then the bytes the decoder reads on into.
        return std::string("\x97JB2\r\n\x1A\n") + '\0' + u32(1) + endOfFile + after;
    };
    auto pattern = [&](uint8_t width, uint8_t height, uint32_t grayMax) {
        return segment(1, 16, std::string(1, '\0') + static_cast<char>(width) + static_cast<char>(height) + u32(grayMax));
    };
    auto halftone = [&](uint32_t gridWidth, uint32_t gridHeight) {
        return segment(2, 22, u32(8) + u32(2) + u32(0) + u32(0) + '\0' + '\0' + u32(gridWidth) + u32(gridHeight) +
                                  u32(0) + u32(0) + std::string(4, '\0'));
    };
    auto endOfStripe = [&](uint32_t row) { return segment(3, 50, u32(row)); };
    auto hexBytes = [](const std::string& hex) {
        std::string bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return bytes;
    };
    const std::string fuzzInput = hexBytes(
        "974a42320d0a1a0a000000040100000001f356000000000000000000000000130000006400000064000000ffffff031211c3cd7e"
        "b9be7d8f88e1def2673ed34cb9c910d2d7a1512947cffb91965c1f4ecc6a269c451b67ffac000000023100010000000000000000"
        "0000000000000000000000000000000000000000000000673ed34cb9c910d2d7a1512947cffb91965c1f4ecc6a269c451b67ffac"
        "00000002310001000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000fc02"
        "32000100000000");
    // A later fuzz input: a symbol dictionary of unknown length, whose data
    // the decoder took from wherever it stood (5 GB asked for).
    const std::string unknownLength = hexBytes(
        "974a42320d0a1a0a0000010e00040100000001fffffffffffffffff3560000000000000000000000001300000064000000640000"
        "00ffff03ff260000939393939393939393939393939393939393939393939393330001000003000000000000000000ffff49492aff0000fcfccc000100000000");
    struct Case {
        const char* note;
        std::string file;
        bool refused;
    };
    const Case cases[] = {
        {"the fuzz input", fuzzInput, true},
        {"a symbol dictionary of unknown length", unknownLength, true},
        {"symbols of unknown length, sequential", sequential(segment(1, 0, "").substr(0, 7) + u32(0xFFFFFFFF) +
                                                              std::string(2, '\0') + std::string(8, '\0') + u32(1) + u32(1)),
         true},
        {"symbols past the bound after the end-of-file segment", randomAccess(symbols(0x7FFFFFFF, 0x7FFFFFFF)), true},
        {"symbols past the bound, sequential", sequential(symbols(0x7FFFFFFF, 0x7FFFFFFF)), true},
        {"a pattern dictionary of 2^32 patterns", sequential(pageInfo(8, 2) + pattern(255, 255, 0xFFFFFFFF)), true},
        {"a halftone grid of 2^64 grey values", sequential(pageInfo(8, 2) + halftone(0xFFFFFFFF, 0xFFFFFFFF)), true},
        {"a striped page grown past any bitmap", sequential(pageInfo(1 << 14, 0xFFFFFFFF) + endOfStripe(1u << 30)),
         true},
        {"a small pattern dictionary", sequential(pageInfo(8, 2) + pattern(4, 4, 3)), false},
        {"a small halftone grid", sequential(pageInfo(8, 2) + halftone(2, 2)), false},
        {"a striped page of a few rows", sequential(pageInfo(8, 0xFFFFFFFF) + endOfStripe(1)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const auto* data = reinterpret_cast<const uint8_t*>(c.file.data());
        EXPECT_EQ(Jbig2SegmentsWithinBounds(data, c.file.size()), !c.refused);
        ImageInfo info;
        if (c.refused) {
            EXPECT_EQ(ReadImageInfo(data, c.file.size(), info), kDecodeFailed);
        }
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

// A progressive JPEG whose last scan is repeated: libjpeg takes every scan
// before the first row, so past a few hundred the image is not decoded and
// the diagnostics say why.
TEST(ImageDecoder, JpegsOfEndlessScansAreRefused) {
    const std::string plain = test::EncodeJpeg(16, 16, RedOverBlue, 90, true);
    const size_t lastScan = plain.rfind("\xFF\xDA");
    const size_t end = plain.rfind("\xFF\xD9");
    ASSERT_NE(lastScan, std::string::npos);
    ASSERT_EQ(end, plain.size() - 2);
    const std::string scan = plain.substr(lastScan, end - lastScan);
    struct Case {
        int repeats;
        int status;
    };
    for (const Case& c : {Case{0, kDecodeFinished}, Case{400, kDecodeFinished}, Case{30'000, kDecodeFailed}}) {
        SCOPED_TRACE(c.repeats);
        std::string file = plain.substr(0, end);
        for (int i = 0; i < c.repeats; ++i) file += scan;
        file += "\xFF\xD9";
        auto record = std::make_shared<CDiagnostics>();
        CDiagnosticsScope scope(record, "Doc_0/Res/image.jpg");
        ImageInfo info;
        std::unique_ptr<CFX_DIBitmap> bitmap;
        EXPECT_EQ(Decode(file, info, bitmap), c.status);
        EXPECT_EQ(bitmap != nullptr, c.status == kDecodeFinished);
        bool said = false;
        for (const Diagnostic& entry : record->Entries())
            said = said || entry.message.find("more than 500 progressive scans") != std::string::npos;
        EXPECT_EQ(said, c.status == kDecodeFailed);
    }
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
