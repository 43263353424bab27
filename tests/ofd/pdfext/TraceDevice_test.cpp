// Drawing a PDF page that carries a trace collector: the replaced glyphs
// draw as the same page with those glyphs set in the trace font by hand,
// every other glyph draws byte for byte as without the collector (a trace
// font the sink does not give leaves its glyphs too), and a page that is
// one image goes through the sink when printed and not when viewed.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Page.h"
#include "ofd/pdfext/RenderDevice.h"
#include "support/FakeTraceSink.h"
#include "support/Fidelity.h"
#include "support/TraceFixturePdf.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace XK::test {
namespace {

constexpr int kDpi = 96;

std::unique_ptr<CPDF_Document> Open(const std::string& bytes) {
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    return CPDF_Document::OpenForRewrite(stream.Get());
}

// A 400 x 300 pt page at kDpi on white, as RGB; nullopt when it fails.
std::optional<RgbImage> Draw(const CPDF_Page& page, int deviceClass) {
    const float s = kDpi / 72.0f;
    const int width = static_cast<int>(400 * s + 0.5f), height = static_cast<int>(300 * s + 0.5f);
    std::unique_ptr<CFX_DIBitmap> bitmap = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    if (!bitmap) return std::nullopt;
    std::memset(bitmap->GetBuffer(), 0xFF, bitmap->GetMemoryUsage());
    if (!page.Render(CFX_Matrix(s, 0, 0, -s, 0, 300 * s), bitmap.get(), deviceClass)) return std::nullopt;
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = bitmap->GetScanline(y) + x * 4;
            uint8_t* out = image.At(x, y);
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
    return image;
}

bool Attach(CPDF_Page& page, FakeTraceSink& sink) {
    return page.AttachTraceCollector(&sink, reinterpret_cast<const uint8_t*>("abc"), 3, nullptr, 0, nullptr, 0, 1);
}

TEST(TraceDevice, ReplacedGlyphsDrawAsTheTraceFontSetByHand) {
    std::optional<TraceFixture> fixture = MakeTraceFixture();
    FakeTraceSink sink;
    if (!fixture || !sink.UseDejaVuTraceFonts()) GTEST_SKIP() << "the DejaVu faces are not installed";
    sink.map = ReplaceEveryThirdLetter();
    std::unique_ptr<CPDF_Document> source = Open(fixture->source), hand = Open(fixture->handSwapped);
    ASSERT_TRUE(source && hand);
    CPDF_Page plain(source.get(), source->GetPageDictionary(0));
    CPDF_Page traced(source.get(), source->GetPageDictionary(0));
    CPDF_Page byHand(hand.get(), hand->GetPageDictionary(0));
    ASSERT_TRUE(traced.ParseContent());
    ASSERT_TRUE(Attach(traced, sink));
    ASSERT_TRUE(traced.RunTrace());
    for (int deviceClass : {kDeviceDisplay, kDevicePrinter}) {
        SCOPED_TRACE(deviceClass);
        std::optional<RgbImage> was = Draw(plain, deviceClass), is = Draw(traced, deviceClass),
                                expected = Draw(byHand, deviceClass);
        ASSERT_TRUE(was && is && expected);
        const FidelityFigures figures = CompareDrawings(*expected, *is);
        EXPECT_LE(figures.differingPercent, 0.01) << FormatFigures("against the hand-set page", figures);
        EXPECT_LE(figures.meanAbsDifference, 0.05) << FormatFigures("against the hand-set page", figures);
        std::cout << FormatFigures("traced against the hand-set page", figures) << "\n";
        // The replaced glyphs do draw otherwise, and outside their lines
        // (the Helvetica line among them) every byte is as without the
        // collector.
        const std::vector<PixelRect> boxes = TraceFixtureTextBoxes(kDpi);
        EXPECT_GT(DifferingInside(CompareDrawings(*was, *is), boxes, is->width, is->height), 2.0);
        int64_t changedOutside = 0;
        for (int y = 0; y < is->height; ++y)
            for (int x = 0; x < is->width; ++x) {
                bool in = false;
                for (const PixelRect& b : boxes) in = in || b.Contains(x, y);
                if (!in) changedOutside += std::memcmp(is->At(x, y), was->At(x, y), 3) != 0;
            }
        EXPECT_EQ(changedOutside, 0);
    }
}

TEST(TraceDevice, TraceFontTheSinkDoesNotGiveLeavesTheGlyphs) {
    std::optional<TraceFixture> fixture = MakeTraceFixture();
    if (!fixture) GTEST_SKIP() << "the DejaVu faces are not installed";
    FakeTraceSink sink;  // no fonts at all
    sink.map = ReplaceEveryThirdLetter();
    std::unique_ptr<CPDF_Document> source = Open(fixture->source);
    ASSERT_TRUE(source);
    CPDF_Page plain(source.get(), source->GetPageDictionary(0));
    CPDF_Page traced(source.get(), source->GetPageDictionary(0));
    ASSERT_TRUE(traced.ParseContent());
    ASSERT_TRUE(Attach(traced, sink));
    ASSERT_TRUE(traced.RunTrace());
    std::optional<RgbImage> was = Draw(plain, kDeviceDisplay), is = Draw(traced, kDeviceDisplay);
    ASSERT_TRUE(was && is);
    EXPECT_EQ(is->rgb, was->rgb);
    EXPECT_EQ(sink.Count("FindFont"), 1);  // asked once per drawing, not per glyph
}

// One 400 x 300 pt page showing a 2 x 1 RGB image (red, blue) over all of it.
std::string SingleImagePdf() {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R "
        ">> >> >>",
        PdfStreamObject("", "q 400 0 0 300 0 0 cm /Im0 Do Q"),
        PdfStreamObject("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                        std::string("\xff\x00\x00\x00\x00\xff", 6)),
    };
    return RewritePdf(BuildPdfText(objects));
}

TEST(TraceDevice, SingleImagePagePrintsThroughTheSinkAndViewsWithout) {
    const std::string pdf = SingleImagePdf();
    ASSERT_FALSE(pdf.empty());
    struct Case {
        const char* note;
        int deviceClass;
        int startResult;
        int imageResult;
        std::vector<std::string> calls;
        // The left half's colour: the image's, the sink's inverted picture,
        // or white when the image is left out.
        uint8_t red, green, blue;
    };
    const Case cases[] = {
        {"viewing", kDeviceDisplay, 0, 0, {}, 255, 0, 0},
        {"as a bitmap", kDeviceBitmap, 0, 0, {}, 255, 0, 0},
        {"printing", kDevicePrinter, 0, 0, {"Start", "ImageBits", "FreeData", "End"}, 0, 255, 255},
        {"printing, start refused", kDevicePrinter, -1, 0, {"Start"}, 255, 255, 255},
        {"printing, the sink fails", kDevicePrinter, 0, -1, {"Start", "ImageBits", "End"}, 255, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        std::unique_ptr<CPDF_Document> doc = Open(pdf);
        ASSERT_TRUE(doc);
        CPDF_Page page(doc.get(), doc->GetPageDictionary(0));
        ASSERT_TRUE(page.ParseContent());
        FakeTraceSink sink;
        sink.startResult = c.startResult;
        sink.imageResult = c.imageResult;
        ASSERT_TRUE(Attach(page, sink));
        ASSERT_TRUE(page.RunTrace());
        EXPECT_TRUE(sink.calls.empty());
        std::optional<RgbImage> drawn = Draw(page, c.deviceClass);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(sink.calls, c.calls);
        EXPECT_EQ(sink.outstanding, 0);
        if (!sink.images.empty()) {
            EXPECT_EQ(sink.images[0].width, 2);
            EXPECT_EQ(sink.images[0].height, 1);
            EXPECT_EQ(sink.images[0].bits, 24);
            EXPECT_EQ(sink.images[0].dpi, 600);
        }
        const uint8_t* left = drawn->At(drawn->width / 4, drawn->height / 2);
        EXPECT_NEAR(left[0], c.red, 2);
        EXPECT_NEAR(left[1], c.green, 2);
        EXPECT_NEAR(left[2], c.blue, 2);
    }
}

}  // namespace
}  // namespace XK::test
