// Image XObjects set from bitmaps, read back through MuPDF (dictionary and
// decoded samples) and drawn back by mutool.
#include "ofd/pdfext/PdfImageSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "PdfTools.h"
#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CPDF_ContentWriter.h"
#include "ofd/pdfext/CPDF_Creator.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Image.h"
#include "ofd/pdfext/CPDF_ImageObject.h"
#include "ofd/pdfext/CPDF_Page.h"

namespace XK {
namespace {

// The same two numbers serve as bitmap size in pixels and page size in points, so at 72 dpi one
// bitmap pixel lands on one drawn pixel. They also keep the test patterns within a byte: x * 16 +
// y peaks at 15 * 16 + 7 = 247, x * 15 at 225 and y * 30 at 210. A larger size would make those
// patterns wrap.
constexpr int kW = 16, kH = 8;

using Rgb = std::array<uint8_t, 3>;

// The fill gets a pointer to the first byte of pixel (x, y) and writes that pixel's own bytes: one
// for kGray and kMask, p[0] to p[2] for kBgr, p[0] to p[3] for kBgra. Going through GetScanline
// for each row keeps the fills independent of any padding between rows.
std::unique_ptr<CFX_DIBitmap> Bitmap(DibFormat format, const std::function<void(uint8_t*, int, int)>& fill) {
    auto bitmap = CFX_DIBitmap::Create(kW, kH, format);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) fill(bitmap->GetScanline(y) + x * bitmap->GetBytesPerPixel(), x, y);
    }
    return bitmap;
}

// One page of kW x kH points showing the image pixel for pixel at 72 dpi.
struct ImagePage {
    // The document is declared before the image because members are initialised in order and the
    // image is built on doc.get(). Destruction runs the other way, so this struct's hold on the
    // image ends while the document still exists.
    std::unique_ptr<CPDF_Document> doc = CPDF_Document::CreateNew();
    std::shared_ptr<CPDF_Image> image = std::make_shared<CPDF_Image>(doc.get());

    // Call this after SetImageBitmap: it puts the image on a new page, saves the whole document to
    // memory, checks the bytes with qpdf and has mutool draw the first page. Failures inside are
    // EXPECTs and do not stop the test, so callers assert the drawn width before they read pixels.
    test::RgbImage Draw() {
        CPDF_Page page(doc.get(), doc->CreateNewPage(-1, {0, 0, kW, kH}));
        auto object = std::make_unique<CPDF_ImageObject>();
        object->m_pImage = image;
        // PDF paints an image into the unit square, so this matrix stretches it to 16 x 8 points
        // with its corner at the origin, which covers the page exactly.
        object->m_Matrix = CFX_Matrix(kW, 0, 0, kH, 0, 0);
        page.AppendPageObject(std::move(object));
        CPDF_ContentWriter writer;
        std::string content;
        // The content is generated only after the object has been appended, and set on the page
        // before the creator writes the file. In another order the saved page would not show the
        // image.
        writer.GeneratePageContent(content, &page);
        EXPECT_TRUE(page.SetContentBytes(content));
        CStreamRef out = CreateNamedMemoryStreamShared(L"image.pdf");
        CPDF_Creator creator(doc.get(), out.Get());
        EXPECT_TRUE(creator.Create()) << creator.GetErrorText();
        std::string bytes;
        ReadWholeStream(out.Get(), bytes);
        EXPECT_EQ(test::QpdfCheckProblems(bytes), "");
        return test::MutoolDraw(bytes, 1, 72);
    }
    CPDF_Dictionary Dict() const { return image->GetStream().GetDict(); }
};

// The one filter of a stream, named directly or in an array.
std::string FilterOf(const CPDF_Dictionary& dict) {
    // An array with more than one filter gives an empty string, so a chain of filters fails the
    // comparison in the tests instead of passing on its first name.
    if (CPDF_Array filters = dict.GetArrayFor("Filter")) return filters.GetCount() == 1 ? filters.GetNameAt(0) : "";
    return dict.GetNameFor("Filter");
}

// Copies the three bytes in red, green, blue order into an array, so that whole colours compare
// with == and print in one failure. The coordinates are not checked here.
Rgb Pixel(const test::RgbImage& image, int x, int y) {
    const uint8_t* p = image.At(x, y);
    return {p[0], p[1], p[2]};
}

TEST(SetImageBitmap, LosslessTableDrawsBackExactly) {
    // Each row pairs a way to fill the bitmap with the colour expected at every drawn pixel and
    // with checks on the image dictionary. The palette holds 0xAARRGGBB values. The oneBit flag
    // asks for one bit per pixel in the PDF although the source bitmap spends a byte on each.
    struct Case {
        const char* name;
        DibFormat format;
        std::vector<uint32_t> palette;
        bool oneBit;
        std::function<void(uint8_t*, int, int)> fill;
        std::function<Rgb(int, int)> expected;
        std::function<void(const CPDF_Dictionary&)> check;
    };
    // Even sums of x and y are the set pixels. Pixel (0, 0) is filled with 255 and takes palette
    // entry 1, yellow; pixel (1, 0) is filled with 0 and takes entry 0, blue. In the mask case the
    // same pixels come out black and white.
    auto checker = [](int x, int y) { return (x + y) % 2 == 0; };
    const Case cases[] = {
        {"1-bit palette: Indexed", DibFormat::kGray, {0xFF0000FFu, 0xFFFFFF00u}, true,
         [&](uint8_t* p, int x, int y) { p[0] = checker(x, y) ? 255 : 0; },
         [&](int x, int y) { return checker(x, y) ? Rgb{255, 255, 0} : Rgb{0, 0, 255}; },
         [](const CPDF_Dictionary& d) {
             CPDF_Array space = d.GetArrayFor("ColorSpace");
             // An Indexed space has four parts: its name, the base space, the highest index and
             // the lookup table. The third is the last valid index and not the number of colours,
             // so two colours give 1.
             ASSERT_EQ(space.GetCount(), 4u);
             EXPECT_EQ(space.GetNameAt(0), "Indexed");
             EXPECT_EQ(space.GetNameAt(1), "DeviceRGB");
             EXPECT_EQ(space.GetIntegerAt(2), 1);
             // Two RGB entries of three bytes, blue and then yellow, with the palette's alpha
             // dropped. The length 6 is spelled out because the literal begins with a zero byte
             // and would otherwise give an empty string.
             EXPECT_EQ(space.GetDirectObjectAt(3).GetString(), std::string("\x00\x00\xFF\xFF\xFF\x00", 6));
             EXPECT_EQ(d.GetIntegerFor("BitsPerComponent"), 1);
         }},
        {"1-bit mask: ImageMask with Decode", DibFormat::kMask, {}, true,
         [&](uint8_t* p, int x, int y) { p[0] = checker(x, y) ? 255 : 0; },
         [&](int x, int y) { return checker(x, y) ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; },
         [](const CPDF_Dictionary& d) {
             // An image mask paints with the current fill colour, black by default, where a sample
             // decodes to 0. Set pixels are stored as 1, so Decode [1 0] is needed to turn them
             // into the painted ones; without it the checkerboard would come out inverted.
             EXPECT_TRUE(d.GetBooleanFor("ImageMask"));
             CPDF_Array decode = d.GetArrayFor("Decode");
             ASSERT_EQ(decode.GetCount(), 2u);
             EXPECT_EQ(decode.GetIntegerAt(0), 1);
             EXPECT_EQ(decode.GetIntegerAt(1), 0);
             // PDF does not allow a colour space on an image mask, since the colour comes from the
             // graphics state.
             EXPECT_FALSE(d.KeyExist("ColorSpace"));
         }},
        {"8-bit grey", DibFormat::kGray, {}, false,
         [](uint8_t* p, int x, int y) { p[0] = static_cast<uint8_t>(x * 16 + y); },
         [](int x, int y) { const auto v = static_cast<uint8_t>(x * 16 + y); return Rgb{v, v, v}; },
         [](const CPDF_Dictionary& d) {
             EXPECT_EQ(d.GetNameFor("ColorSpace"), "DeviceGray");
             EXPECT_EQ(d.GetIntegerFor("BitsPerComponent"), 8);
         }},
        {"8-bit palette: indirect lookup", DibFormat::kGray, {0xFF102030u, 0xFFA0B0C0u, 0xFF00FF00u}, false,
         [](uint8_t* p, int x, int) { p[0] = static_cast<uint8_t>(x % 3); },
         [](int x, int) {
             const Rgb colours[] = {{0x10, 0x20, 0x30}, {0xA0, 0xB0, 0xC0}, {0x00, 0xFF, 0x00}};
             return colours[x % 3];
         },
         [](const CPDF_Dictionary& d) {
             // GetObjectFor shows the entry as it is stored, here a reference, while GetArrayFor
             // on the next line follows it to the array. Both are used because the test cares that
             // the colour space is an object of its own as well as what it holds.
             EXPECT_TRUE(d.GetObjectFor("ColorSpace").IsReference());
             CPDF_Array space = d.GetArrayFor("ColorSpace");
             ASSERT_EQ(space.GetCount(), 4u);
             EXPECT_EQ(space.GetIntegerAt(2), 2);
             EXPECT_TRUE(space.GetObjectAt(3).IsReference());
             std::string lookup;
             ASSERT_TRUE(space.GetDirectObjectAt(3).AsStream().GetData(lookup));
             // Three colours give a highest index of 2 and a table of 3 * 3 = 9 bytes. Column x =
             // 5 has index 5 % 3 = 2 and so draws as the last entry, pure green.
             EXPECT_EQ(lookup, std::string("\x10\x20\x30\xA0\xB0\xC0\x00\xFF\x00", 9));
         }},
        {"BGR: RGB", DibFormat::kBgr, {}, false,
         [](uint8_t* p, int x, int y) {
             p[0] = static_cast<uint8_t>(y * 30);  // blue first
             p[1] = 0x55;
             p[2] = static_cast<uint8_t>(x * 15);
         },
         [](int x, int y) { return Rgb{static_cast<uint8_t>(x * 15), 0x55, static_cast<uint8_t>(y * 30)}; },
         [](const CPDF_Dictionary& d) { EXPECT_EQ(d.GetNameFor("ColorSpace"), "DeviceRGB"); }},
    };
    for (const Case& c : cases) {
      // 1-bit data is lossless either way: deflated, or JBIG2-coded.
      for (int compression : {kImageLossless, kImageLossy}) {
        // The 8-bit and colour cases would be JPEG-coded under kImageLossy, and an exact
        // comparison of pixels could not hold for them.
        if (compression == kImageLossy && !c.oneBit) continue;
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(compression);
        ImagePage page;
        auto bitmap = Bitmap(c.format, c.fill);
        ASSERT_TRUE(SetImageBitmap(*page.image, {bitmap.get(), c.palette, c.oneBit}, compression));
        CPDF_Dictionary dict = page.Dict();
        EXPECT_EQ(FilterOf(dict), compression == kImageLossy ? "JBIG2Decode" : "FlateDecode");
        // FilterOf accepts a bare name as well, so this line pins down that the JBIG2 filter is
        // written in an array.
        if (compression == kImageLossy) EXPECT_TRUE(dict.GetArrayFor("Filter"));
        EXPECT_EQ(dict.GetNameFor("Subtype"), "Image");
        EXPECT_EQ(dict.GetIntegerFor("Width"), kW);
        EXPECT_EQ(dict.GetIntegerFor("Height"), kH);
        EXPECT_FALSE(dict.KeyExist("SMask"));
        c.check(dict);
        const test::RgbImage drawn = page.Draw();
        ASSERT_EQ(drawn.width, kW);
        ASSERT_EQ(drawn.height, kH);
        int wrong = 0;
        // Mismatches are counted over the 16 * 8 = 128 pixels and reported once, so a broken case
        // gives one failure line and not up to 128.
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) wrong += Pixel(drawn, x, y) != c.expected(x, y);
        }
        EXPECT_EQ(wrong, 0);
      }
    }
}

TEST(SetImageBitmap, PremultipliedAlphaBecomesStraightColourAndSoftMask) {
    ImagePage page;
    // Premultiplied red at alpha 128 is stored as 128. Straight colour is 128 * 255 / 128 = 255,
    // so the samples must hold full red while the soft mask holds 0x80. Writing the stored 128
    // unchanged would darken the red a second time when the mask is applied.
    auto bitmap = Bitmap(DibFormat::kBgra, [](uint8_t* p, int x, int) {
        if (x < kW / 2) {  // 50 % red, premultiplied
            p[0] = 0, p[1] = 0, p[2] = 128, p[3] = 128;
        } else {  // opaque blue
            p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
        }
    });
    ASSERT_TRUE(SetImageBitmap(*page.image, {bitmap.get(), {}, false}, kImageLossless));
    CPDF_Dictionary dict = page.Dict();
    EXPECT_EQ(dict.GetNameFor("ColorSpace"), "DeviceRGB");
    std::string samples, alpha;
    ASSERT_TRUE(page.image->GetStream().GetData(samples));
    ASSERT_EQ(samples.size(), size_t{kW} * kH * 3);
    EXPECT_EQ(samples.substr(0, 3), std::string("\xFF\x00\x00", 3));
    // The last pixel of the first row begins at byte 15 * 3 = 45, as rows of samples follow each
    // other without padding. The source order is blue first, the PDF order red first.
    EXPECT_EQ(samples.substr((kW - 1) * 3, 3), std::string("\x00\x00\xFF", 3));
    CPDF_Stream mask = dict.GetStreamFor("SMask");
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask.GetDict().GetNameFor("ColorSpace"), "DeviceGray");
    EXPECT_EQ(mask.GetDict().GetIntegerFor("BitsPerComponent"), 8);
    ASSERT_TRUE(mask.GetData(alpha));
    ASSERT_EQ(alpha.size(), size_t{kW} * kH);
    EXPECT_EQ(static_cast<uint8_t>(alpha[0]), 0x80);
    EXPECT_EQ(static_cast<uint8_t>(alpha[kW - 1]), 0xFF);
    const test::RgbImage drawn = page.Draw();
    ASSERT_EQ(drawn.width, kW);
    const Rgb half = Pixel(drawn, 1, 1), blue = Pixel(drawn, kW - 1, 1);
    // Alpha 128 over the white page leaves 255 * (1 - 128 / 255) = 127 of green and blue, while
    // red is 255 in both layers. The tolerance of 2 leaves room for the renderer's rounding.
    EXPECT_EQ(half[0], 255);  // red over white
    EXPECT_NEAR(half[1], 127, 2);
    EXPECT_NEAR(half[2], 127, 2);
    EXPECT_EQ(blue, (Rgb{0, 0, 255}));
}

// Clear pixels carry the colour of the nearest pixel that shows, so that a
// reader scaling colour and soft mask apart keeps the edges' colour (left
// black, a red seal's edges turn grey when drawn smaller).
TEST(SetImageBitmap, ClearPixelsTakeTheColourOfTheirNeighbours) {
    ImagePage page;
    auto bitmap = Bitmap(DibFormat::kBgra, [](uint8_t* p, int x, int y) {
        p[0] = p[1] = p[2] = p[3] = 0;  // clear
        if (x == kW / 2 && y == kH / 2) p[2] = 255, p[3] = 255;  // one opaque red pixel
    });
    ASSERT_TRUE(SetImageBitmap(*page.image, {bitmap.get(), {}, false}, kImageLossless));
    std::string samples, alpha;
    ASSERT_TRUE(page.image->GetStream().GetData(samples));
    ASSERT_TRUE(page.Dict().GetStreamFor("SMask").GetData(alpha));
    ASSERT_EQ(samples.size(), size_t{kW} * kH * 3);
    // The one opaque pixel is at (8, 4), index 4 * 16 + 8 = 72. It is the nearest visible pixel to
    // all the others, so every sample becomes red, while the mask must still be 0 everywhere
    // except at index 72. Spreading the colour may not make anything visible.
    for (size_t i = 0; i < size_t{kW} * kH; ++i) {
        EXPECT_EQ(samples.substr(3 * i, 3), std::string("\xFF\x00\x00", 3)) << i;
        EXPECT_EQ(static_cast<uint8_t>(alpha[i]), i == size_t{kH / 2} * kW + kW / 2 ? 0xFF : 0x00) << i;
    }
    // Nothing that shows: the colour stays black.
    ImagePage clear;
    auto empty = Bitmap(DibFormat::kBgra, [](uint8_t* p, int, int) { p[0] = p[1] = p[2] = p[3] = 0; });
    ASSERT_TRUE(SetImageBitmap(*clear.image, {empty.get(), {}, false}, kImageLossless));
    ASSERT_TRUE(clear.image->GetStream().GetData(samples));
    EXPECT_EQ(samples, std::string(size_t{kW} * kH * 3, '\0'));
}

TEST(SetImageBitmap, SeparateEightBitMaskIsTheSoftMask) {
    ImagePage page;
    auto colour = Bitmap(DibFormat::kBgr, [](uint8_t* p, int, int) { p[0] = 0, p[1] = 0, p[2] = 0; });
    // A mask value of 0 hides the image and 255 shows it. The black picture therefore leaves the
    // left half as white page and paints the right half black.
    auto mask = Bitmap(DibFormat::kMask, [](uint8_t* p, int x, int) { p[0] = x < kW / 2 ? 0 : 255; });
    PdfImageSource maskSource{mask.get(), {}, false};
    ASSERT_TRUE(SetImageBitmap(*page.image, {colour.get(), {}, false}, kImageLossless, &maskSource));
    ASSERT_TRUE(page.Dict().GetStreamFor("SMask"));
    const test::RgbImage drawn = page.Draw();
    ASSERT_EQ(drawn.width, kW);
    EXPECT_EQ(Pixel(drawn, 0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(Pixel(drawn, kW - 1, 0), (Rgb{0, 0, 0}));
}

TEST(SetImageBitmap, OneBitMaskBecomesAJbig2SoftMaskOneBitDeep) {
    // The compression applies to the colour only: a one-bit mask is JBIG2-coded in both rounds,
    // unlike a one-bit image, which is deflated when lossless is asked for.
    for (int compression : {kImageLossless, kImageLossy}) {
        SCOPED_TRACE(compression);
        ImagePage page;
        auto colour = Bitmap(DibFormat::kBgr, [](uint8_t* p, int, int) { p[0] = 255, p[1] = 0, p[2] = 0; });
        auto mask = Bitmap(DibFormat::kMask, [](uint8_t* p, int x, int) { p[0] = x < kW / 2 ? 0 : 255; });
        PdfImageSource maskSource{mask.get(), {}, true};
        ASSERT_TRUE(SetImageBitmap(*page.image, {colour.get(), {}, false}, compression, &maskSource));
        CPDF_Stream soft = page.Dict().GetStreamFor("SMask");
        ASSERT_TRUE(soft);
        EXPECT_EQ(FilterOf(soft.GetDict()), "JBIG2Decode");
        EXPECT_EQ(soft.GetDict().GetIntegerFor("BitsPerComponent"), 1);
        EXPECT_EQ(soft.GetDict().GetNameFor("ColorSpace"), "DeviceGray");
        const test::RgbImage drawn = page.Draw();
        ASSERT_EQ(drawn.width, kW);
        if (compression == kImageLossless) {
            EXPECT_EQ(Pixel(drawn, 0, 0), (Rgb{255, 255, 255}));
            EXPECT_EQ(Pixel(drawn, kW - 1, 0), (Rgb{0, 0, 255}));
        } else {  // the colour is JPEG-coded
            // Exactly white even beside JPEG colour, because the lossless mask hides that half
            // completely and no coding error can show through.
            EXPECT_EQ(Pixel(drawn, 0, 0), (Rgb{255, 255, 255}));
            EXPECT_LE(Pixel(drawn, kW - 1, 0)[0], 8);
            EXPECT_GE(Pixel(drawn, kW - 1, 0)[2], 247);
        }
    }
}

TEST(SetImageBitmap, JpegAtQuality75StaysCloseToTheBitmap) {
    constexpr int kSize = 64;
    for (DibFormat format : {DibFormat::kBgr, DibFormat::kGray}) {
        SCOPED_TRACE(static_cast<int>(format));
        auto doc = CPDF_Document::CreateNew();
        auto image = std::make_shared<CPDF_Image>(doc.get());
        auto bitmap = CFX_DIBitmap::Create(kSize, kSize, format);
        for (int y = 0; y < kSize; ++y) {
            // Smooth ramps, which JPEG keeps well. Each channel stays within a byte: x * 4 and y *
            // 4 reach 63 * 4 = 252, and (x + y) * 2 reaches 126 * 2 = 252.
            for (int x = 0; x < kSize; ++x)
                bitmap->SetPixel(x, y, 0xFF000000u | (static_cast<uint32_t>(x * 4) << 16) |
                                           (static_cast<uint32_t>(y * 4) << 8) | static_cast<uint32_t>((x + y) * 2));
        }
        ASSERT_TRUE(SetImageBitmap(*image, {bitmap.get(), {}, false}, kImageLossy));
        EXPECT_EQ(FilterOf(image->GetStream().GetDict()), "DCTDecode");
        CPDF_Page page(doc.get(), doc->CreateNewPage(-1, {0, 0, kSize, kSize}));
        auto object = std::make_unique<CPDF_ImageObject>();
        object->m_pImage = image;
        object->m_Matrix = CFX_Matrix(kSize, 0, 0, kSize, 0, 0);
        page.AppendPageObject(std::move(object));
        CPDF_ContentWriter writer;
        std::string content;
        writer.GeneratePageContent(content, &page);
        ASSERT_TRUE(page.SetContentBytes(content));
        CStreamRef out = CreateNamedMemoryStreamShared(L"jpeg.pdf");
        CPDF_Creator creator(doc.get(), out.Get());
        ASSERT_TRUE(creator.Create());
        std::string bytes;
        ReadWholeStream(out.Get(), bytes);
        EXPECT_EQ(test::QpdfCheckProblems(bytes), "");
        const test::RgbImage drawn = test::MutoolDraw(bytes, 1, 72);
        ASSERT_EQ(drawn.width, kSize);
        double total = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // The wanted colour is read back from the bitmap and not computed from the ramps,
                // because a one-byte grey pixel cannot hold the colour given to SetPixel.
                const uint32_t want = bitmap->GetPixel(x, y);
                const uint8_t* got = drawn.At(x, y);
                total += std::abs(got[0] - static_cast<int>((want >> 16) & 0xFF)) +
                         std::abs(got[1] - static_cast<int>((want >> 8) & 0xFF)) +
                         std::abs(got[2] - static_cast<int>(want & 0xFF));
            }
        }
        // This is the mean error over 64 * 64 * 3 = 12288 channel values, so single pixels may be
        // further off as long as the sum stays within 36864.
        EXPECT_LE(total / (kSize * kSize * 3), 3.0);
    }
}

TEST(SetImageBitmap, LossyPaletteImageIsSetAgainAsColour) {
    ImagePage page;
    // The indices 0 and 1 are neighbours but stand for red and blue. A lossy coder that shifts an
    // index by one would swap the colours, so the palette has to be resolved to RGB before JPEG
    // coding.
    auto bitmap = Bitmap(DibFormat::kGray, [](uint8_t* p, int x, int) { p[0] = static_cast<uint8_t>(x % 2); });
    ASSERT_TRUE(SetImageBitmap(*page.image, {bitmap.get(), {0xFFFF0000u, 0xFF0000FFu}, false}, kImageLossy));
    EXPECT_EQ(page.Dict().GetNameFor("ColorSpace"), "DeviceRGB");
    EXPECT_EQ(FilterOf(page.Dict()), "DCTDecode");
}

TEST(SetImageBitmap, RefusedInputLeavesTheImageAsItWas) {
    ImagePage page;
    auto grey = Bitmap(DibFormat::kGray, [](uint8_t* p, int, int) { p[0] = 7; });
    ASSERT_TRUE(SetImageBitmap(*page.image, {grey.get(), {}, false}, kImageLossless));
    const uint32_t number = page.image->GetStream().GetObjNum();
    EXPECT_FALSE(SetImageBitmap(*page.image, {nullptr, {}, false}, kImageLossless));
    // An 8-bit index reaches at most 256 entries, so a palette of 300 is refused.
    EXPECT_FALSE(SetImageBitmap(*page.image, {grey.get(), std::vector<uint32_t>(300, 0xFF000000u), false},
                                kImageLossless));
    // Still the grey image from the first call: neither refusal has touched the dictionary.
    EXPECT_EQ(page.Dict().GetNameFor("ColorSpace"), "DeviceGray");
    // Setting it again keeps the stream's number and drops the old entries.
    auto colour = Bitmap(DibFormat::kBgra, [](uint8_t* p, int, int) { p[0] = 0, p[1] = 0, p[2] = 0, p[3] = 255; });
    ASSERT_TRUE(SetImageBitmap(*page.image, {colour.get(), {}, false}, kImageLossless));
    EXPECT_EQ(page.image->GetStream().GetObjNum(), number);
    EXPECT_EQ(page.Dict().GetNameFor("ColorSpace"), "DeviceRGB");
    // The bitmap's format decides here, not its content: a kBgra source gets a soft mask even
    // though each of its pixels is opaque.
    EXPECT_TRUE(page.Dict().KeyExist("SMask"));
}

}  // namespace
}  // namespace XK
