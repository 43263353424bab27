/*
 * Encodes bitmaps with known pixels into temporary folders or byte arrays, decodes the result and
 * compares sizes and colours. The decode helpers turn a file into a Decoded, a row-by-row pixel
 * list that keeps width 0 when the file cannot be opened, so a test checks the size before it
 * looks at a pixel. Near allows for lossy formats, while two PNG tests compare complete pixel
 * lists. The remaining tests cover refused input, what is on disk after success or failure, and
 * how suffixes and numeric codes map to formats.
 */
#include "app/BitmapWriter.h"

#include <gtest/gtest.h>

// The read-back uses decoders other than the writers': libpng, libjpeg,
// libtiff, and Qt's readers for BMP and GIF.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include "tests/app/AppTestSupport.h"

namespace {

constexpr int kWidth = 37;
constexpr int kHeight = 23;
// ARGB with red 0xE0, green 0x20 and blue 0x10. Red and blue lie 208 apart, far beyond the largest
// tolerance of 40, so a writer that swaps them cannot pass.
constexpr uint32_t kRed = 0xFFE02010;

// White with a red block at (10..19, 5..14) and a transparent pixel at
// (0, 22), which is written as white.
std::unique_ptr<XK::CFX_DIBitmap> TestBitmap() {
    auto bitmap = XK::CFX_DIBitmap::Create(kWidth, kHeight, XK::DibFormat::kBgra);
    bitmap->Clear(0xFFFFFFFF);
    for (int y = 5; y < 15; ++y)
        for (int x = 10; x < 20; ++x) bitmap->SetPixel(x, y, kRed);
    bitmap->SetPixel(0, kHeight - 1, 0x00000000);
    return bitmap;
}

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB per pixel
    // Rows run from the top: pixel (14, 9) of a picture 37 wide is entry 9 * 37 + 14 = 347. There
    // is no bounds check.
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

Decoded DecodePng(const QString& path) {
    Decoded out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.toUtf8().constData())) return out;
    // Asking for RGB drops any alpha. With a null background in the finishing call, libpng
    // composes onto what the buffer already holds, here zeros, so a pixel left transparent in the
    // file would come back black and not white.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    for (size_t i = 0; i + 2 < pixels.size(); i += 3)
        out.rgb.push_back((uint32_t{pixels[i]} << 16) | (uint32_t{pixels[i + 1]} << 8) | pixels[i + 2]);
    return out;
}

// Also gives the first two luminance quantisation values (natural order).
Decoded DecodeJpeg(const QString& path, int& q0, int& q1) {
    Decoded out;
    FILE* file = std::fopen(path.toUtf8().constData(), "rb");
    if (!file) return out;
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // The tables are known once the header is read. A missing first table is reported as -1, which
    // no table can hold.
    q0 = info.quant_tbl_ptrs[0] ? info.quant_tbl_ptrs[0]->quantval[0] : -1;
    q1 = info.quant_tbl_ptrs[0] ? info.quant_tbl_ptrs[0]->quantval[1] : -1;
    // Reading the header sets a default output colour space, so RGB has to be requested after it
    // and before jpeg_start_decompress, which settles the output size.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    std::vector<uint8_t> row(static_cast<size_t>(out.width) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (size_t i = 0; i < row.size(); i += 3)
            out.rgb.push_back((uint32_t{row[i]} << 16) | (uint32_t{row[i + 1]} << 8) | row[i + 2]);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return out;
}

Decoded DecodeTiff(const QString& path) {
    Decoded out;
    TIFF* tiff = TIFFOpen(path.toUtf8().constData(), "r");
    if (!tiff) return out;
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
    // The plain RGBA call of libtiff puts the bottom row first; the top-left origin keeps At(x, y)
    // the same as for the other decoders. The size is filled in only on success, so a failed read
    // leaves width 0.
    if (TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        out.width = static_cast<int>(width);
        out.height = static_cast<int>(height);
        for (uint32_t p : raster)
            out.rgb.push_back((TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p));
    }
    TIFFClose(tiff);
    return out;
}

Decoded DecodeWithQt(const QString& path, const char* format) {
    Decoded out;
    QImageReader reader(path, format);
    const QImage image = reader.read();
    if (image.isNull()) return out;
    out.width = image.width();
    out.height = image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) out.rgb.push_back(image.pixel(x, y) & 0xFFFFFF);
    return out;
}

// Compares blue, green and red separately, the tolerance included. For 0xE02010 and 0xDC2410 the
// differences are 4, 4 and 0, which passes at 8 and fails at 0.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

TEST(BitmapWriter, EachFormatReadsBackAtTheSameSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto bitmap = TestBitmap();
    struct Case {
        const char* suffix;
        int tolerance;  // lossy formats change colours a little
    };
    const Case cases[] = {{"png", 0}, {"jpg", 40}, {"bmp", 0}, {"gif", 8}, {"tiff", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        const std::optional<ImageFileFormat> format = ImageFileFormatFromSuffix(c.suffix);
        ASSERT_TRUE(format);
        const QString path = dir.filePath(QString("page.") + c.suffix);
        ASSERT_TRUE(WriteBitmapFile(*bitmap, *format, path));

        Decoded decoded;
        int q0 = 0, q1 = 0;
        switch (*format) {
            case ImageFileFormat::kPng: decoded = DecodePng(path); break;
            case ImageFileFormat::kJpeg: decoded = DecodeJpeg(path, q0, q1); break;
            case ImageFileFormat::kBmp: decoded = DecodeWithQt(path, "bmp"); break;
            case ImageFileFormat::kGif: decoded = DecodeWithQt(path, "gif"); break;
            case ImageFileFormat::kTiff: decoded = DecodeTiff(path); break;
        }
        // The size checks must stop the test, because the samples below index straight into a
        // pixel list that is empty or too short when decoding failed.
        ASSERT_EQ(decoded.width, kWidth);
        ASSERT_EQ(decoded.height, kHeight);
        EXPECT_TRUE(Near(decoded.At(14, 9), kRed & 0xFFFFFF, c.tolerance)) << std::hex << decoded.At(14, 9);
        EXPECT_TRUE(Near(decoded.At(30, 2), 0xFFFFFF, c.tolerance)) << std::hex << decoded.At(30, 2);
        EXPECT_TRUE(Near(decoded.At(0, kHeight - 1), 0xFFFFFF, c.tolerance));
        if (*format == ImageFileFormat::kJpeg) {
            // Quality 75 scales the standard luminance table (16, 11, ...)
            // by one half.
            EXPECT_EQ(q0, 8);
            // Scaling rounds to the nearest value: (11 * 50 + 50) / 100 = 6, and for 16 it is (800
            // + 50) / 100 = 8.
            EXPECT_EQ(q1, 6);
        }
    }
}

// The PNG writer's output decodes to exactly the pixels it was given, for
// each source format: premultiplied BGRA composed over white, BGR, gray.
// The bitmaps span several strips of rows, and noise that does not deflate
// makes the stream outgrow its first buffer.
TEST(BitmapWriter, PngHoldsExactlyThePixelsOfEverySourceFormat) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int kW = 301;
    constexpr int kH = 157;
    uint32_t seed = 12345;
    // The fixed seed gives the same noise in each run, and unsigned arithmetic wraps at 2^32 by
    // definition. The top byte is taken because the low bits of such a generator repeat after
    // short periods.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<uint8_t>(seed >> 24);
    };
    const struct {
        XK::DibFormat format;
        int bytes;
    } cases[] = {{XK::DibFormat::kBgra, 4}, {XK::DibFormat::kBgr, 3}, {XK::DibFormat::kGray, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        auto bitmap = XK::CFX_DIBitmap::Create(kW, kH, c.format);
        ASSERT_TRUE(bitmap);
        std::vector<uint32_t> want;
        for (int y = 0; y < kH; ++y) {
            uint8_t* row = bitmap->GetScanline(y);
            for (int x = 0; x < kW; ++x) {
                uint8_t* p = row + static_cast<size_t>(x) * c.bytes;
                // The upper half is noise, the lower half smooth (it
                // deflates) in runs of equal rows, each run unlike the last.
                for (int i = 0; i < c.bytes; ++i)
                    p[i] = y < kH / 2 ? next() : static_cast<uint8_t>(x + i * 40 + y / 7 * 3);
                if (c.format == XK::DibFormat::kBgra) {
                    // Premultiplied: no channel above alpha; some pixels opaque.
                    if (x % 3 == 0) p[3] = 255;
                    // Has to follow the setting of alpha, which it uses as the limit. It keeps the
                    // sums below at 255 or less; a larger one would carry into the neighbouring
                    // channel of the packed value.
                    for (int i = 0; i < 3; ++i) p[i] = std::min(p[i], p[3]);
                    // A premultiplied channel over white is c + (255 - alpha): 100 at alpha 128
                    // becomes 100 + 127 = 227, and a clear pixel becomes 255.
                    const int lift = 255 - p[3];
                    want.push_back((uint32_t(p[2] + lift) << 16) | (uint32_t(p[1] + lift) << 8) | (p[0] + lift));
                } else if (c.format == XK::DibFormat::kBgr) {
                    want.push_back((uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]);
                } else {
                    want.push_back(uint32_t{p[0]} * 0x010101u);
                }
            }
        }
        const QString path = dir.filePath(QString("exact%1.png").arg(static_cast<int>(c.format)));
        ASSERT_TRUE(WriteBitmapFile(*bitmap, ImageFileFormat::kPng, path));
        const Decoded decoded = DecodePng(path);
        ASSERT_EQ(decoded.width, kW);
        ASSERT_EQ(decoded.height, kH);
        EXPECT_EQ(decoded.rgb, want);
        // The same file again, with the thread's buffers already used by a
        // larger image.
        QByteArray first;
        QByteArray second;
        ASSERT_TRUE(EncodeBitmap(*bitmap, ImageFileFormat::kPng, first));
        // The small picture is encoded into the same array in between. Equal bytes afterwards show
        // that the output is replaced, not appended to, and that nothing of the small picture
        // carries over into the next encoding.
        ASSERT_TRUE(EncodeBitmap(*TestBitmap(), ImageFileFormat::kPng, second));
        ASSERT_TRUE(EncodeBitmap(*bitmap, ImageFileFormat::kPng, second));
        EXPECT_EQ(first, second);
    }
}

TEST(BitmapWriter, AlphaPngHoldsTheStraightPixelsWithTheirAlpha) {
    constexpr int kW = 203;
    constexpr int kH = 91;
    auto bitmap = XK::CFX_DIBitmap::Create(kW, kH, XK::DibFormat::kBgra);
    ASSERT_TRUE(bitmap);
    std::vector<uint8_t> want;
    uint32_t seed = 777;
    for (int y = 0; y < kH; ++y) {
        uint8_t* row = bitmap->GetScanline(y);
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = row + static_cast<size_t>(x) * 4;
            seed = seed * 1664525u + 1013904223u;
            // Clear, opaque and partly covered pixels, premultiplied.
            const int kind = x % 3;
            // Alpha goes by column: 0, then 255, then 1 + n % 254, which runs from 1 to 254 and so
            // reaches neither end.
            p[3] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(1 + (seed >> 24) % 254);
            for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(((seed >> (8 * i)) & 0xFF) * p[3] / 255);
            // Premultiplying rounds down and loses colour: 200 at alpha 1 gives 200 / 255 = 0. The
            // original colour cannot be expected back, so the expected values come from
            // UnpremultiplyBgra on the stored pixel, laid out as R, G, B, A.
            const uint32_t argb = XK::UnpremultiplyBgra(p);
            want.insert(want.end(), {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                     static_cast<uint8_t>(argb), p[3]});
        }
    }
    QByteArray png;
    ASSERT_TRUE(EncodeAlphaPng(*bitmap, png));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.constData(), static_cast<size_t>(png.size())));
    // Here format still describes the file itself. The next line overwrites it with the wanted
    // output format, after which this check would prove nothing.
    EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_ALPHA);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    ASSERT_EQ(image.width, static_cast<unsigned>(kW));
    ASSERT_EQ(image.height, static_cast<unsigned>(kH));
    EXPECT_EQ(pixels, want);
    // Only kBgra pictures, with pixels.
    auto rgb = XK::CFX_DIBitmap::Create(4, 4, XK::DibFormat::kBgr);
    // The array still holds the PNG from above, so finding it empty afterwards shows that a
    // refusal clears the output.
    EXPECT_FALSE(EncodeAlphaPng(*rgb, png));
    EXPECT_TRUE(png.isEmpty());
}

// A write replaces the file whole and leaves no temporary file beside it.
TEST(BitmapWriter, ReplacesAnExistingFileAndLeavesNothingElse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(apptest::WriteFile(dir.filePath("page.png"), "old"));
    ASSERT_TRUE(WriteBitmapFile(*TestBitmap(), ImageFileFormat::kPng, dir.filePath("page.png")));
    EXPECT_EQ(DecodePng(dir.filePath("page.png")).width, kWidth);
    // Hidden entries are listed too, since a temporary file may have a name that starts with a
    // dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.png"});
}

TEST(BitmapWriter, WriteBitmapByFormatCode) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto bitmap = TestBitmap();
    const struct {
        int code;
        bool written;
        const char* format;
    } cases[] = {{1, true, "jpeg"}, {2, true, "bmp"}, {3, true, "png"}, {4, false, ""}, {0, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString path = dir.filePath(QString("code%1.img").arg(c.code));
        EXPECT_EQ(WriteBitmap(bitmap.get(), c.code, path), c.written);
        EXPECT_EQ(QFileInfo::exists(path), c.written);
        if (c.written) {
            // The suffix img says nothing about the format, so the reader has to recognise it from
            // the bytes that were written.
            EXPECT_EQ(QImageReader(path).format(), QByteArray(c.format));
        }
    }
    EXPECT_FALSE(WriteBitmap(nullptr, 3, dir.filePath("null.png")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("null.png")));
}

TEST(BitmapWriter, FailuresLeaveNoFileAndKeepAnExistingOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto bitmap = TestBitmap();
    ASSERT_TRUE(apptest::WriteFile(dir.filePath("plain.txt"), "x"));
    // The first path lies in a folder that does not exist, and the second uses a regular file as
    // its folder, so neither can be created.
    const QString paths[] = {dir.filePath("missing/page.png"), dir.filePath("plain.txt/page.png"), ""};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(WriteBitmapFile(*bitmap, ImageFileFormat::kPng, path));
        if (!path.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    }

    // A mask cannot be encoded: the existing file stays as it was.
    ASSERT_TRUE(apptest::WriteFile(dir.filePath("old.png"), "old"));
    const auto mask = XK::CFX_DIBitmap::Create(4, 4, XK::DibFormat::kMask);
    EXPECT_FALSE(WriteBitmapFile(*mask, ImageFileFormat::kPng, dir.filePath("old.png")));
    // The old bytes are still there, so a failed encoding does not truncate its target.
    EXPECT_EQ(apptest::ReadAll(dir.filePath("old.png")), QByteArray("old"));
    // GIF cannot hold more than 65535 pixels a side.
    const auto wide = XK::CFX_DIBitmap::Create(70000, 1, XK::DibFormat::kBgra);
    // GIF stores each side in 16 bits. Cut to that range, 70000 would become 70000 - 65536 = 4464,
    // so the writer has to refuse the picture and not store a wrong size.
    EXPECT_FALSE(WriteBitmapFile(*wide, ImageFileFormat::kGif, dir.filePath("wide.gif")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("wide.gif")));
}

// The lookup ignores case, as the second row shows, and takes the suffix without its dot. An
// unknown suffix gives nullopt, which a caller has to test before using the value.
TEST(BitmapWriter, FormatNamesByTable) {
    const struct {
        const char* name;
        std::optional<ImageFileFormat> want;
    } cases[] = {{"png", ImageFileFormat::kPng},   {"PNG", ImageFileFormat::kPng},
                 {"jpg", ImageFileFormat::kJpeg},  {"jpeg", ImageFileFormat::kJpeg},
                 {"bmp", ImageFileFormat::kBmp},   {"gif", ImageFileFormat::kGif},
                 {"tif", ImageFileFormat::kTiff},  {"tiff", ImageFileFormat::kTiff},
                 {"webp", std::nullopt},           {"", std::nullopt},
                 {".png", std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(ImageFileFormatFromSuffix(c.name), c.want) << c.name;
    }
}

}  // namespace
