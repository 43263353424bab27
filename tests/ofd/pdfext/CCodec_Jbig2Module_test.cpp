/*
 * Encodes 1-bit pictures to JBIG2 and checks the result in two independent ways: byte by byte
 * against the expected segment headers, and pixel by pixel after decoding with libjbig2dec.
 * Picture supplies the input and also the expected pixels, so a mistake in the encoder cannot hide
 * in its own reader. Both the embedded form and the standalone file form are covered; they differ
 * in a 13-byte file header and 22 bytes of end segments. Further tests cover the compression of
 * repeated rows, the threshold for mask bitmaps and the inputs that Encode must refuse.
 */
#include "ofd/pdfext/CCodec_Jbig2Module.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <jbig2.h>
}
// jbig2.h defines inline away for old C compilers.
#undef inline

#include "ofd/pdfext/CFX_DIBitmap.h"

namespace XK {
namespace {

// A 1-bit picture built pixel by pixel (1 = black), with a stride of its own
// and garbage in the bits past the width, which the encoder must ignore.
struct Picture {
    int width = 0;
    int height = 0;
    size_t stride = 0;
    std::vector<uint8_t> bits;

    Picture(int w, int h, const std::function<bool(int, int)>& black) : width(w), height(h) {
        // Rounds up to whole bytes and adds three spare ones: width 100 gives 13 + 3 = 16. An
        // encoder that derived the row step from the width would read the wrong rows.
        stride = (static_cast<size_t>(w) + 7) / 8 + 3;
        bits.assign(stride * static_cast<size_t>(h), 0);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = bits.data() + static_cast<size_t>(y) * stride;
            // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
            for (int x = 0; x < w; ++x)
                if (black(x, y)) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            // The filler depends on y, so rows with equal pixels still differ in their padding. An
            // encoder that compared whole bytes would miss that such rows are equal.
            for (int x = w; x < static_cast<int>(stride * 8); ++x)
                if ((x * 7 + y) % 3 == 0) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
    // The plane borrows the bits, so it is valid only as long as this Picture lives.
    Jbig2Plane Plane() const { return Jbig2Plane{width, height, stride, bits.data()}; }
    bool At(int x, int y) const { return (bits[static_cast<size_t>(y) * stride + (x >> 3)] >> (7 - (x & 7))) & 1; }
};

struct Decoded {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<bool> pixels;  // row by row, true for black
    int errors = 0;
};

// The data pointer is the error counter handed to jbig2_ctx_new. Warnings count as much as fatal
// errors, so a stream that decodes with complaints still fails; informational messages are
// ignored.
void CountErrors(void* data, const char*, Jbig2Severity severity, uint32_t) {
    if (severity == JBIG2_SEVERITY_FATAL || severity == JBIG2_SEVERITY_WARNING) ++*static_cast<int*>(data);
}

// Decodes through libjbig2dec, the independent reader.
std::optional<Decoded> DecodeJbig2(const std::vector<uint8_t>& data, bool embedded) {
    // Declared before the context, which keeps the address of out.errors and writes to it while
    // decoding.
    Decoded out;
    Jbig2Ctx* ctx = jbig2_ctx_new(nullptr, embedded ? JBIG2_OPTIONS_EMBEDDED : static_cast<Jbig2Options>(0),
                                  nullptr, &CountErrors, &out.errors);
    if (!ctx) return std::nullopt;
    std::optional<Decoded> result;
    if (jbig2_data_in(ctx, data.data(), data.size()) == 0) {
        // The embedded form carries no end-of-page segment, so the decoder has to be told that the
        // page is complete before it hands it out.
        if (embedded) jbig2_complete_page(ctx);
        if (Jbig2Image* image = jbig2_page_out(ctx)) {
            out.width = image->width;
            out.height = image->height;
            out.pixels.resize(static_cast<size_t>(image->width) * image->height);
            for (uint32_t y = 0; y < image->height; ++y)
                for (uint32_t x = 0; x < image->width; ++x)
                    out.pixels[static_cast<size_t>(y) * image->width + x] =
                        (image->data[y * image->stride + (x >> 3)] >> (7 - (x & 7))) & 1;
            // The image belongs to the decoder, so it is released only after its pixels are copied
            // and before the context is freed.
            jbig2_release_page(ctx, image);
            result = std::move(out);
        }
    }
    jbig2_ctx_free(ctx);
    return result;
}

// Reads a big-endian number; the caller makes sure that at + 3 is inside the data. Widening before
// the shift matters, as a byte of 0x80 or more shifted by 24 would not fit an int.
uint32_t U32At(const std::vector<uint8_t>& d, size_t at) {
    return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
}

void ExpectDecodesExactly(const Picture& picture, const std::vector<uint8_t>& coded, bool embedded) {
    std::optional<Decoded> decoded = DecodeJbig2(coded, embedded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->errors, 0);
    // The sizes are fatal checks because the loop below uses the picture's dimensions to index the
    // decoded pixels.
    ASSERT_EQ(decoded->width, static_cast<uint32_t>(picture.width));
    ASSERT_EQ(decoded->height, static_cast<uint32_t>(picture.height));
    // Differences are summed into one check, since the A4 case alone has 2480 x 3508, about 8.7
    // million pixels.
    size_t wrong = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            wrong += decoded->pixels[static_cast<size_t>(y) * decoded->width + x] != picture.At(x, y);
    EXPECT_EQ(wrong, 0u);
}

// The fixed bytes of both forms, checked as bytes: segment headers, page
// information, region header with the adaptive pixels, the end segments.
void ExpectHeaders(const std::vector<uint8_t>& coded, bool embedded, int width, int height) {
    // Offsets below are relative to the first segment, which in the file form follows the 13 bytes
    // of signature, flags and page count.
    const size_t at = embedded ? 0 : 13;
    if (!embedded) {
        const std::vector<uint8_t> file = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A, 0x01, 0, 0, 0, 1};
        ASSERT_GE(coded.size(), file.size());
        EXPECT_EQ(std::vector<uint8_t>(coded.begin(), coded.begin() + 13), file);
    }
    // 67 bytes precede the coded data: an 11-byte segment header and 19 bytes of page information,
    // then another 11-byte header and 26 bytes of region fields.
    ASSERT_GE(coded.size(), at + 67);
    // Segment 0, type 0x30 (page information), on page 1, with 19 bytes of data.
    const std::vector<uint8_t> page = {0, 0, 0, 0, 0x30, 0, 1, 0, 0, 0, 19};
    EXPECT_EQ(std::vector<uint8_t>(coded.begin() + at, coded.begin() + at + 11), page);
    EXPECT_EQ(U32At(coded, at + 11), static_cast<uint32_t>(width));
    EXPECT_EQ(U32At(coded, at + 15), static_cast<uint32_t>(height));
    EXPECT_EQ(U32At(coded, at + 19), 0u);
    EXPECT_EQ(U32At(coded, at + 23), 0u);
    EXPECT_EQ(coded[at + 27], 0x01);
    EXPECT_EQ(coded[at + 28], 0);
    EXPECT_EQ(coded[at + 29], 0);
    // Segment 1, type 0x26 (immediate generic region), on page 1; its length field follows and is
    // checked separately.
    const std::vector<uint8_t> region = {0, 0, 0, 1, 0x26, 0, 1};
    EXPECT_EQ(std::vector<uint8_t>(coded.begin() + at + 30, coded.begin() + at + 37), region);
    // The file form ends with two segments that are bare 11-byte headers: end of page and end of
    // file.
    const size_t trailer = embedded ? 0 : 22;
    const size_t codedLength = coded.size() - at - 67 - trailer;
    // The region's length covers its 26 bytes of fields plus the coded data, end marker included.
    // It can only be known after coding, so a wrong value here would break the walk to the next
    // segment.
    EXPECT_EQ(U32At(coded, at + 37), 26 + codedLength);
    EXPECT_EQ(U32At(coded, at + 41), static_cast<uint32_t>(width));
    EXPECT_EQ(U32At(coded, at + 45), static_cast<uint32_t>(height));
    EXPECT_EQ(U32At(coded, at + 49), 0u);
    EXPECT_EQ(U32At(coded, at + 53), 0u);
    // 0x08 turns on typical prediction with template 0. The last eight bytes are signed x, y pairs
    // for the adaptive pixels: (3, -1), (-3, -1), (2, -2) and (-2, -2).
    const std::vector<uint8_t> flags = {0x00, 0x08, 3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE};
    EXPECT_EQ(std::vector<uint8_t>(coded.begin() + at + 57, coded.begin() + at + 67), flags);
    // The coded data ends with the marker.
    const size_t end = coded.size() - trailer;
    EXPECT_EQ(coded[end - 2], 0xFF);
    EXPECT_EQ(coded[end - 1], 0xAC);
    if (!embedded) {
        const std::vector<uint8_t> tail = {0, 0, 0, 2, 0x31, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0x33, 0, 1, 0, 0, 0, 0};
        EXPECT_EQ(std::vector<uint8_t>(coded.end() - 22, coded.end()), tail);
    }
}

TEST(CCodec_Jbig2Module, DecodesExactlyInBothForms) {
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(20261229);
    std::vector<uint8_t> noise(64 * 1024);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    // Each row starts 977 bytes further into the noise than the one above, wrapping at 65536, so
    // neighbouring rows differ.
    auto noisy = [&](int x, int y) { return (noise[(static_cast<size_t>(y) * 977 + x) % noise.size()] & 1) != 0; };
    struct Case {
        const char* name;
        int width, height;
        std::function<bool(int, int)> black;
    };
    // Widths 31, 32 and 33 straddle a 32-bit boundary, and widths 1 and 1 x 1 leave almost no
    // neighbours to predict from. The mixed-row cases switch between repeated and changing rows
    // within a picture.
    const Case cases[] = {
        {"all white", 100, 100, [](int, int) { return false; }},
        {"all black", 100, 100, [](int, int) { return true; }},
        {"equal rows", 100, 100, [](int x, int) { return x % 7 < 3; }},
        {"random bits", 200, 150, noisy},
        {"width 1", 1, 64, [](int, int y) { return y % 3 == 0; }},
        {"width 31", 31, 40, noisy},
        {"width 32", 32, 40, noisy},
        {"width 33", 33, 40, noisy},
        {"one pixel", 1, 1, [](int, int) { return true; }},
        {"runs of equal and unequal rows", 70, 90, [](int x, int y) { return (y / 10) % 2 ? x == y % 70 : x % 5 == 0; }},
        {"a 300 dpi A4 page of dense hatching", 2480, 3508,
         [](int x, int y) { return (y / 40) % 3 != 2 && (x / 12) % 5 != 4 && ((x * 31 + y * 17) % 11) < 4; }},
        {"white runs beside single pixels", 80, 12, [](int x, int y) { return (x == 8 * y + 3) || x == 79; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture(c.width, c.height, c.black);
        for (const bool embedded : {true, false}) {
            SCOPED_TRACE(embedded ? "embedded" : "file");
            std::vector<uint8_t> coded;
            ASSERT_TRUE(CCodec_Jbig2Module::Encode(picture.Plane(), coded, embedded));
            ExpectHeaders(coded, embedded, c.width, c.height);
            ExpectDecodesExactly(picture, coded, embedded);
        }
    }
}

// Rows equal to the row above cost one prediction bit each: a page of equal
// rows codes to about what its first row takes.
TEST(CCodec_Jbig2Module, EqualRowsCodeAsOnePredictionBitEach) {
    const Picture oneRow(100, 1, [](int x, int) { return x % 3 == 0; });
    const Picture manyRows(100, 1000, [](int x, int) { return x % 3 == 0; });
    std::vector<uint8_t> first, all;
    ASSERT_TRUE(CCodec_Jbig2Module::Encode(oneRow.Plane(), first, true));
    ASSERT_TRUE(CCodec_Jbig2Module::Encode(manyRows.Plane(), all, true));
    // The 999 extra rows may add at most 15 bytes. Even one uncompressed bit per row would take
    // 125, so the prediction bits themselves must compress well.
    EXPECT_LT(all.size(), first.size() + 16);
    const std::vector<uint8_t> start = {0, 0, 0, 0, 0x30, 0, 1};
    EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.begin() + 7), start);
}

TEST(CCodec_Jbig2Module, MaskBitmapsAndRefusals) {
    std::unique_ptr<CFX_DIBitmap> mask = CFX_DIBitmap::Create(40, 30, DibFormat::kMask);
    ASSERT_TRUE(mask);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) mask->GetScanline(y)[x] = (x >= 10 && x < 30 && y >= 5 && y < 25) ? 255 : 0;
    // These two pixels lie outside the black square and straddle the threshold, so the expected
    // picture gains only the pixel at (1, 0).
    mask->GetScanline(0)[0] = 127;  // below half: white
    mask->GetScanline(0)[1] = 128;  // half: black
    std::vector<uint8_t> coded;
    ASSERT_TRUE(CCodec_Jbig2Module::Encode(*mask, coded, true));
    const Picture want(40, 30, [](int x, int y) { return (x >= 10 && x < 30 && y >= 5 && y < 25) || (x == 1 && y == 0); });
    ExpectDecodesExactly(want, coded, true);

    std::unique_ptr<CFX_DIBitmap> gray = CFX_DIBitmap::Create(4, 4, DibFormat::kGray);
    // Filled beforehand to show that a refused call empties the output instead of leaving old
    // bytes in it.
    coded = {1, 2, 3};
    EXPECT_FALSE(CCodec_Jbig2Module::Encode(*gray, coded, true));
    EXPECT_TRUE(coded.empty());
    const uint8_t bits[4] = {};
    EXPECT_FALSE(CCodec_Jbig2Module::Encode(Jbig2Plane{0, 1, 1, bits}, coded, true));
    EXPECT_FALSE(CCodec_Jbig2Module::Encode(Jbig2Plane{8, 1, 1, nullptr}, coded, true));
    // Nine pixels need two bytes per row, one more than the stride offers.
    EXPECT_FALSE(CCodec_Jbig2Module::Encode(Jbig2Plane{9, 1, 1, bits}, coded, true));  // stride too short
    // Here the stride is exact, 2^20 / 8 = 2^17 bytes, so it is the size that must be refused. The
    // plane would span 2^37 bytes while the buffer holds four, so the refusal has to come before
    // any pixel is read.
    EXPECT_FALSE(CCodec_Jbig2Module::Encode(Jbig2Plane{1 << 20, 1 << 20, size_t{1} << 17, bits}, coded, true));
}

}  // namespace
}  // namespace XK
