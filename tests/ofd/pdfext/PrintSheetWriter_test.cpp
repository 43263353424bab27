#include "ofd/pdfext/PrintSheetWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfTestWriter.h"

namespace XK {
namespace {

class PrintSheetWriterTest : public testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/kr-sheets-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_folder = folder;
        m_path = m_folder + "/job.pdf";
    }
    void TearDown() override {
        std::remove(m_path.c_str());
        ::rmdir(m_folder.c_str());
    }
    std::unique_ptr<PdfDocument> Read() {
        CStreamRef stream = CStreamRef::Adopt(OpenFileStream(std::wstring(m_path.begin(), m_path.end()), 1));
        return stream ? PdfDocument::Open(stream.Get()) : nullptr;
    }
    // The job file's first sheet drawn on white at width x height pixels,
    // or nothing when the file or its sheet cannot be read.
    std::unique_ptr<CFX_DIBitmap> DrawFirstSheet(int width, int height) {
        std::unique_ptr<PdfDocument> pdf = Read();
        std::unique_ptr<PdfPage> sheet = pdf ? pdf->LoadPage(0) : nullptr;
        if (!sheet) return nullptr;
        auto drawn = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
        drawn->Clear(0xFFFFFFFF);
        sheet->Render(sheet->GetGeometry().userToPage, drawn.get());
        return drawn;
    }

    std::string m_folder;
    std::string m_path;
};

TEST_F(PrintSheetWriterTest, SheetsBecomePagesOfThePapersSize) {
    std::unique_ptr<PrintSheetWriter> writer = PrintSheetWriter::Create(m_path);
    ASSERT_NE(writer, nullptr);
    struct stat info {};
    ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A4 portrait and landscape at 600 dpi, 100-pixel margins.
    const int sizes[][2] = {{4961, 7016}, {7016, 4961}};
    for (const auto& size : sizes) {
        ASSERT_TRUE(writer->BeginSheet(size[0], size[1], 100, 100));
        std::unique_ptr<RenderDevice> device = writer->CreateSheetDevice();
        ASSERT_NE(device, nullptr);
        // The sheet's device writes vector output and reads nothing back.
        EXPECT_TRUE(device->IsVectorDriver());
        EXPECT_EQ(device->GetBitmap(), nullptr);
        EXPECT_EQ(device->GetWidth(), size[0]);
        auto probe = CFX_DIBitmap::Create(4, 4, DibFormat::kBgra);
        EXPECT_FALSE(device->GetDIBits(probe.get(), 0, 0));
        CFX_PathData path;
        path.AppendPoint(0, 0, CFX_PathData::kMoveTo);
        path.AppendPoint(600, 0, CFX_PathData::kLineTo);
        path.AppendPoint(600, 600, CFX_PathData::kLineTo);
        EXPECT_TRUE(device->DrawPath(path, nullptr, nullptr, 0xFFFF0000, 0, kFillWinding));
        device.reset();
        ASSERT_TRUE(writer->EndSheet());
    }
    EXPECT_EQ(writer->GetSheetCount(), 2);
    ASSERT_TRUE(writer->Finish()) << writer->GetError();

    std::unique_ptr<PdfDocument> pdf = Read();
    ASSERT_NE(pdf, nullptr);
    ASSERT_EQ(pdf->GetPageCount(), 2);
    PdfPageGeometry geometry;
    ASSERT_TRUE(pdf->GetPageGeometry(0, geometry));
    EXPECT_NEAR(geometry.width, 595.3f, 0.1f);
    EXPECT_NEAR(geometry.height, 841.9f, 0.1f);
    ASSERT_TRUE(pdf->GetPageGeometry(1, geometry));
    EXPECT_NEAR(geometry.width, 841.9f, 0.1f);
}

// Pictures of every bitmap form go onto a sheet in their colours (a PDF
// has no BGR, so the writer takes them as RGB), transparent where the
// picture is clear.
TEST_F(PrintSheetWriterTest, PicturesKeepTheirColours) {
    struct Case {
        const char* name;
        DibFormat format;
        uint32_t colour;
        int blend = 0;
    };
    const Case cases[] = {
        {"BGR", DibFormat::kBgr, 0xFFFF0000},
        {"BGRA", DibFormat::kBgra, 0xFF0000FF},
        {"gray", DibFormat::kGray, 0xFF808080},
        // Over white paper a multiply or darken blend shows the colour.
        {"BGRA multiplied", DibFormat::kBgra, 0xFF0000FF, 1},
        {"BGR darkened", DibFormat::kBgr, 0xFFFF0000, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(m_path.c_str());
        std::unique_ptr<PrintSheetWriter> writer = PrintSheetWriter::Create(m_path);
        ASSERT_NE(writer, nullptr);
        // One inch square; the picture's left half coloured, its right
        // half clear (BGRA) or the colour too.
        ASSERT_TRUE(writer->BeginSheet(600, 600, 0, 0));
        std::unique_ptr<RenderDevice> device = writer->CreateSheetDevice();
        auto picture = CFX_DIBitmap::Create(4, 4, c.format);
        ASSERT_NE(picture, nullptr);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                picture->SetPixel(x, y, x >= 2 && c.format == DibFormat::kBgra ? 0u : c.colour);
        EXPECT_TRUE(device->DrawBitmap(*picture, 255, 0, CFX_Matrix(600, 0, 0, 600, 0, 0), c.blend));
        EXPECT_FALSE(device->HasFailed());
        device.reset();
        ASSERT_TRUE(writer->EndSheet());
        ASSERT_TRUE(writer->Finish()) << writer->GetError();

        std::unique_ptr<CFX_DIBitmap> drawn = DrawFirstSheet(72, 72);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->GetPixel(18, 36), c.colour);
        EXPECT_EQ(drawn->GetPixel(54, 36), c.format == DibFormat::kBgra ? 0xFFFFFFFFu : c.colour);
    }
}

TEST_F(PrintSheetWriterTest, AFileThereIsNeverWrittenThrough) {
    std::ofstream(m_path) << "kept";
    EXPECT_EQ(PrintSheetWriter::Create(m_path), nullptr);
    std::ifstream in(m_path);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");
}

// A picture with a blend mode (a group) inside a clip given in another
// space (a turned page's clip) prints where it is drawn.
TEST_F(PrintSheetWriterTest, AGroupInsideATurnedClipPrintsInPlace) {
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "upright");
        std::remove(m_path.c_str());
        std::unique_ptr<PrintSheetWriter> writer = PrintSheetWriter::Create(m_path);
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(writer->BeginSheet(4961, 7016, 100, 100));
        std::unique_ptr<RenderDevice> device = writer->CreateSheetDevice();
        // The clip: a 100 x 100 square of its own space, scaled 10 times
        // (and turned a quarter) onto the sheet around (2000, 3000) to
        // (3000, 4000).
        CFX_PathData square;
        square.AppendPoint(0, 0, CFX_PathData::kMoveTo);
        square.AppendPoint(100, 0, CFX_PathData::kLineTo);
        square.AppendPoint(100, 100, CFX_PathData::kLineTo);
        square.AppendPoint(0, 100, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
        const CFX_Matrix space = turned ? CFX_Matrix(0, -10, 10, 0, 2000, 4000) : CFX_Matrix(10, 0, 0, 10, 2000, 3000);
        device->SaveState();
        ASSERT_TRUE(device->SetClip_PathFill(square, &space, kFillWinding));
        auto picture = CFX_DIBitmap::Create(4, 4, DibFormat::kBgra);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) picture->SetPixel(x, y, 0xFF0000FF);
        // Darken, over the whole clip.
        EXPECT_TRUE(device->DrawBitmap(*picture, 255, 0, CFX_Matrix(1000, 0, 0, 1000, 2000, 3000), 4));
        device->RestoreState();
        device.reset();
        ASSERT_TRUE(writer->EndSheet());
        ASSERT_TRUE(writer->Finish()) << writer->GetError();

        std::unique_ptr<CFX_DIBitmap> drawn = DrawFirstSheet(596, 842);
        ASSERT_NE(drawn, nullptr);
        // The square's middle, (2600, 3600) of the printable area, in points.
        EXPECT_EQ(drawn->GetPixel(324, 444), 0xFF0000FFu);
        EXPECT_EQ(drawn->GetPixel(200, 300), 0xFFFFFFFFu);
    }
}

TEST_F(PrintSheetWriterTest, AnUnfinishedJobLeavesNoFile) {
    {
        std::unique_ptr<PrintSheetWriter> writer = PrintSheetWriter::Create(m_path);
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(writer->BeginSheet(4961, 7016, 0, 0));
        EXPECT_FALSE(writer->BeginSheet(4961, 7016, 0, 0));
    }
    EXPECT_NE(::access(m_path.c_str(), F_OK), 0);
}

}  // namespace

// One 200 x 200 pt page of the content, with the resources given.
std::string OnePagePdf(const std::string& resources, const std::string& content,
                       const std::vector<std::string>& more = {}) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources + " /Contents 4 0 R >>",
        test::PdfStreamObject("", content),
    };
    objects.insert(objects.end(), more.begin(), more.end());
    return test::RewritePdf(test::BuildPdfText(objects));
}

std::unique_ptr<PdfDocument> OpenPdf(const std::string& bytes) {
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    return PdfDocument::Open(stream.Get());
}

// The page drawn at 72 dpi on white, as gray levels.
std::vector<int> GrayAt72Dpi(const PdfPage& page) {
    const PdfPageGeometry& geometry = page.GetGeometry();
    const int width = static_cast<int>(geometry.width + 0.5f), height = static_cast<int>(geometry.height + 0.5f);
    auto bitmap = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    bitmap->Clear(0xFFFFFFFF);
    const CFX_Matrix matrix = CFX_Matrix::Concat(geometry.userToPage, CFX_Matrix(1, 0, 0, 1, 0, 0));
    const_cast<PdfPage&>(page).Render(matrix, bitmap.get());
    std::vector<int> gray;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t argb = bitmap->GetPixel(x, y);
            gray.push_back(static_cast<int>(((argb >> 16) & 0xFF) * 30 + ((argb >> 8) & 0xFF) * 59 + (argb & 0xFF) * 11) / 100);
        }
    return gray;
}

TEST_F(PrintSheetWriterTest, WhatTheWriterDropsPrintsAsPicturesAndTextStaysText) {
    const std::string helvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    const std::string gradient =
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] /Extend [true true] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
    struct Case {
        const char* name;
        std::string pdf;
        bool picture;  // printed as an island
        // The mean difference allowed, in gray levels. A tiling pattern's
        // cell edges fall between the picture's pixels, which softens every
        // edge by a pixel (about 5 levels over this page); a lost pattern
        // differs by about 60.
        double limit = 2.0;
    };
    const Case cases[] = {
        {"axial shading", OnePagePdf("<< /Shading << /Sh1 5 0 R >> >>", "q 20 20 160 160 re W n /Sh1 sh Q", {gradient}),
         true},
        {"tiling pattern",
         OnePagePdf("<< /Pattern << /P1 5 0 R >> >>", "/Pattern cs /P1 scn 20 20 160 160 re f",
                    {test::PdfStreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 80 80] /XStep 80 "
                                           "/YStep 80 /Resources << >>",
                                           "1 0 0 rg 0 0 40 40 re f 0 0 1 rg 40 40 40 40 re f")}),
         true, 8.0},
        {"soft mask, then content after it",
         OnePagePdf("<< /ExtGState << /GS1 << /SMask << /S /Luminosity /G 5 0 R >> >> >> >>",
                    "q /GS1 gs 0 0 1 rg 20 20 160 160 re f Q 1 0 0 rg 150 150 30 30 re f",
                    {test::PdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 200] "
                                           "/Group << /S /Transparency /CS /DeviceRGB >>",
                                           "1 g 0 0 100 200 re f 0 g 100 0 100 200 re f")}),
         true},
        {"plain text", OnePagePdf(helvetica, "BT /F1 36 Tf 20 90 Td (Hello) Tj ET"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(m_path.c_str());
        std::unique_ptr<PdfDocument> source = OpenPdf(c.pdf);
        ASSERT_NE(source, nullptr);
        std::unique_ptr<PdfPage> page = source->LoadPage(0);
        ASSERT_NE(page, nullptr);
        // The page at 600 dpi on a sheet of its size.
        std::unique_ptr<PrintSheetWriter> writer = PrintSheetWriter::Create(m_path);
        ASSERT_NE(writer, nullptr);
        const int side = 200 * PrintSheetWriter::kDpi / 72;
        ASSERT_TRUE(writer->BeginSheet(side, side, 0, 0));
        std::unique_ptr<RenderDevice> device = writer->CreateSheetDevice();
        const float k = static_cast<float>(PrintSheetWriter::kDpi) / 72.0f;
        ASSERT_TRUE(page->RunForPrint(CFX_Matrix::Concat(page->GetGeometry().userToPage, CFX_Matrix(k, 0, 0, k, 0, 0)),
                                      *device));
        EXPECT_EQ(page->GetPrintIslandCount() > 0, c.picture);
        device.reset();
        ASSERT_TRUE(writer->EndSheet());
        ASSERT_TRUE(writer->Finish()) << writer->GetError();

        std::unique_ptr<PdfDocument> printed = Read();
        ASSERT_NE(printed, nullptr);
        std::unique_ptr<PdfPage> sheet = printed->LoadPage(0);
        ASSERT_NE(sheet, nullptr);
        const std::vector<int> expected = GrayAt72Dpi(*page), got = GrayAt72Dpi(*sheet);
        ASSERT_EQ(expected.size(), got.size());
        // Compared as 5 x 5 blocks (5 pt): a picture's edges come out a
        // pixel softer than drawn vector edges, which is no lost content
        // (MuPDF's downscaling of a 300-dpi picture also moves its edges by
        // a pixel at 36 dpi, so the comparison is at 72).
        const int width = 200;
        double difference = 0;
        int blocks = 0;
        for (int by = 0; by + 5 <= width; by += 5)
            for (int bx = 0; bx + 5 <= width; bx += 5) {
                int a = 0, b = 0;
                for (int y = by; y < by + 5; ++y)
                    for (int x = bx; x < bx + 5; ++x) {
                        a += expected[static_cast<size_t>(y * width + x)];
                        b += got[static_cast<size_t>(y * width + x)];
                    }
                difference += std::abs(a - b) / 25.0;
                ++blocks;
            }
        EXPECT_LE(difference / blocks, c.limit);
    }
}

// A sheet goes into the file when it ends, so a long job holds one sheet at
// a time; a font that later sheets use again is written once, and the file
// put together this way is a whole PDF.
TEST_F(PrintSheetWriterTest, SheetsGoIntoTheFileAsTheyEnd) {
    const std::string helvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    std::unique_ptr<PdfDocument> source = OpenPdf(OnePagePdf(helvetica, "BT /F1 36 Tf 20 90 Td (Hello) Tj ET"));
    ASSERT_NE(source, nullptr);
    std::unique_ptr<PdfPage> page = source->LoadPage(0);
    ASSERT_NE(page, nullptr);
    std::unique_ptr<PrintSheetWriter> writer = PrintSheetWriter::Create(m_path);
    ASSERT_NE(writer, nullptr);
    const int side = 200 * PrintSheetWriter::kDpi / 72;
    const float k = static_cast<float>(PrintSheetWriter::kDpi) / 72.0f;
    std::vector<off_t> sizes;
    for (int sheet = 0; sheet < 3; ++sheet) {
        ASSERT_TRUE(writer->BeginSheet(side, side, 0, 0));
        std::unique_ptr<RenderDevice> device = writer->CreateSheetDevice();
        ASSERT_TRUE(page->RunForPrint(CFX_Matrix::Concat(page->GetGeometry().userToPage, CFX_Matrix(k, 0, 0, k, 0, 0)),
                                      *device));
        device.reset();
        ASSERT_TRUE(writer->EndSheet());
        struct stat info {};
        ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
        sizes.push_back(info.st_size);
    }
    // What a sheet wrote is in the file before the next one begins (the
    // first with its font; the rest at least their content).
    EXPECT_GT(sizes[1], sizes[0]);
    EXPECT_GT(sizes[2], sizes[1]);
    EXPECT_LT(sizes[2] - sizes[1], sizes[0]) << "the font was written again";
    ASSERT_TRUE(writer->Finish()) << writer->GetError();

    std::ifstream in(m_path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t fonts = 0;
    for (size_t at = bytes.find("/FontFile"); at != std::string::npos; at = bytes.find("/FontFile", at + 1)) ++fonts;
    EXPECT_EQ(fonts, 1u);
    std::unique_ptr<PdfDocument> pdf = Read();
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->GetPageCount(), 3);
    const std::string command = "qpdf --check " + m_path + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "qpdf finds faults in the job's file";
}

TEST_F(PrintSheetWriterTest, GrayPrintingTurnsEveryColourGray) {
    // Red text, a blue path, a red-to-blue shading.
    const std::string pdf = OnePagePdf(
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> /Shading << /Sh1 5 0 R >> >>",
        "q 0 0 200 100 re W n /Sh1 sh Q 0 0 1 rg 20 120 60 60 re f BT 1 0 0 rg /F1 36 Tf 90 140 Td (Ab) Tj ET",
        {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] /Extend [true true] "
         "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>"});
    std::unique_ptr<PdfDocument> source = OpenPdf(pdf);
    ASSERT_NE(source, nullptr);
    std::unique_ptr<PdfPage> page = source->LoadPage(0);
    ASSERT_NE(page, nullptr);
    std::unique_ptr<PrintSheetWriter> writer = PrintSheetWriter::Create(m_path);
    ASSERT_NE(writer, nullptr);
    const int side = 200 * PrintSheetWriter::kDpi / 72;
    ASSERT_TRUE(writer->BeginSheet(side, side, 0, 0));
    std::unique_ptr<RenderDevice> device = writer->CreateSheetDevice();
    const float k = static_cast<float>(PrintSheetWriter::kDpi) / 72.0f;
    ASSERT_TRUE(page->RunForPrint(CFX_Matrix::Concat(page->GetGeometry().userToPage, CFX_Matrix(k, 0, 0, k, 0, 0)),
                                  *device, true));
    device.reset();
    ASSERT_TRUE(writer->EndSheet());
    ASSERT_TRUE(writer->Finish()) << writer->GetError();
    std::unique_ptr<PdfDocument> printed = Read();
    ASSERT_NE(printed, nullptr);
    std::unique_ptr<PdfPage> sheet = printed->LoadPage(0);
    const PdfPageGeometry& geometry = sheet->GetGeometry();
    auto bitmap = CFX_DIBitmap::Create(100, 100, DibFormat::kBgra);
    bitmap->Clear(0xFFFFFFFF);
    sheet->Render(CFX_Matrix::Concat(geometry.userToPage, CFX_Matrix(0.5f, 0, 0, 0.5f, 0, 0)), bitmap.get());
    int colourful = 0, dark = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const uint32_t argb = bitmap->GetPixel(x, y);
            const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
            if (std::abs(r - g) > 1 || std::abs(g - b) > 1) ++colourful;
            if (r < 200) ++dark;
        }
    EXPECT_EQ(colourful, 0);
    EXPECT_GT(dark, 2000);  // the shading, the square and the text printed
}

}  // namespace XK
