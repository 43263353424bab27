#include "ofd/pdfext/PrintSheetWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/PdfDocument.h"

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

TEST_F(PrintSheetWriterTest, AFileThereIsNeverWrittenThrough) {
    std::ofstream(m_path) << "kept";
    EXPECT_EQ(PrintSheetWriter::Create(m_path), nullptr);
    std::ifstream in(m_path);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");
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
}  // namespace XK
