// The JBIG2 encoder's output inside PDF images, drawn by mutool: a set
// (black) JBIG2 pixel reads back as sample 0, so a black square paints as
// an ImageMask with the default Decode and shows entry 0 of an Indexed
// palette.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ofd/pdfext/CCodec_Jbig2Module.h"
#include "support/Fidelity.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

// A 100 x 100 pt page showing the 100 x 100 pixel image over all of it.
std::string ImagePagePdf(const std::string& imageDictionary, const std::vector<uint8_t>& data) {
    // Images fill the unit square, so the matrix stretches it to 100 x 100 pt. No colour is set,
    // which leaves the initial black fill for the ImageMask case to paint with.
    const std::string content = "q 100 0 0 100 0 0 cm /Im Do Q\n";
    return test::BuildPdfText({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /Im 5 0 R >> >> "
        "/Contents 4 0 R >>",
        test::PdfStreamObject("", content),
        test::PdfStreamObject(imageDictionary, std::string(data.begin(), data.end())),
    });
}

TEST(Jbig2Pdf, ABlackSquareDrawsBlackAsImageMaskAndAsIndexed) {
    // Without mutool the test fails instead of being skipped.
    ASSERT_TRUE(test::HaveTool("mutool"));
    constexpr int kSize = 100;
    // Rows are padded to whole bytes: (100 + 7) / 8 = 13 bytes, the last 4 bits unused.
    const size_t stride = (kSize + 7) / 8;
    std::vector<uint8_t> bits(stride * kSize, 0);
    // The leftmost pixel of a byte is its highest bit: x = 30 is byte 3 of the row, mask 0x80 >> 6
    // = 0x02. The square covers 30 to 69 both ways.
    for (int y = 30; y < 70; ++y)
        for (int x = 30; x < 70; ++x) bits[static_cast<size_t>(y) * stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    std::vector<uint8_t> coded;
    ASSERT_TRUE(CCodec_Jbig2Module::Encode(Jbig2Plane{kSize, kSize, stride, bits.data()}, coded, true));

    const std::string common = "/Type /XObject /Subtype /Image /Width 100 /Height 100 /BitsPerComponent 1 "
                               "/Filter [/JBIG2Decode]";
    const struct {
        const char* name;
        std::string dictionary;
    } cases[] = {
        {"ImageMask", common + " /ImageMask true"},
        {"Indexed", common + " /ColorSpace [/Indexed /DeviceRGB 1 <000000FFFFFF>]"},
    };
    const fs::path folder = fs::temp_directory_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = test::RewritePdf(ImagePagePdf(c.dictionary, coded));
        ASSERT_FALSE(pdf.empty());
        // The case name and process id keep test processes running at the same time from writing
        // to each other's file.
        const fs::path path = folder / ("kr-jbig2-" + std::string(c.name) + "-" + std::to_string(::getpid()) + ".pdf");
        {
            // The inner block closes the stream, so the whole file is on disk before the tools
            // read it.
            std::ofstream out(path, std::ios::binary);
            out << pdf;
        }
        // At 72 dpi one point is one pixel, so image pixels and page pixels coincide and the
        // coordinates below can be read off the bitmap.
        std::optional<test::RgbImage> page = test::DrawPdfPage(path, 1, 72);
        const test::QpdfCheck check = test::CheckWithQpdf(path);
        // Removed before the assertions, which would leave the test early and the file behind.
        fs::remove(path);
        EXPECT_TRUE(check.passed) << check.output;
        ASSERT_TRUE(page);
        ASSERT_EQ(page->width, kSize);
        ASSERT_EQ(page->height, kSize);
        // The centre and two points just inside opposite corners of the square; the limit allows
        // an average of 40 per channel.
        for (const auto& [x, y] : {std::pair{50, 50}, std::pair{32, 32}, std::pair{67, 67}}) {
            const uint8_t* p = page->At(x, y);
            EXPECT_LT(p[0] + p[1] + p[2], 3 * 40) << x << "," << y;  // black
        }
        // Points outside the square on different sides, each averaging above 215 per channel.
        for (const auto& [x, y] : {std::pair{10, 10}, std::pair{90, 50}, std::pair{50, 90}}) {
            const uint8_t* p = page->At(x, y);
            EXPECT_GT(p[0] + p[1] + p[2], 3 * 215) << x << "," << y;  // white
        }
    }
}

}  // namespace
}  // namespace XK
