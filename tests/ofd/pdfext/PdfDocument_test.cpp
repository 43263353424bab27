// The reader's PDF documents over the corpus: every PDF opens, its pages
// have geometry from the page tree matching the loaded page, page 1 draws,
// and the document yields text.
#include "ofd/pdfext/PdfDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "ofd/package/CFileStream.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"
#include "tests/ofd/pdfext/PdfTools.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

// A page's pixel size is MuPDF's: what mutool draws at each resolution,
// sides where rounding to the nearest and truncating both miss it among them.
TEST(PdfPixelExtent, IsTheSizeMutoolDraws) {
    struct Case {
        float width, height;
        int dpi;
    };
    const Case kCases[] = {{595.32f, 841.92f, 200}, {595.32f, 841.92f, 96}, {595.0f, 842.0f, 100},
                           {612.0f, 792.0f, 150},   {300.3f, 400.01f, 72},  {100.0f, 50.0f, 300}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " + std::to_string(c.dpi));
        const test::RgbImage drawn = test::MutoolDraw(test::SimplePdf({{c.width, c.height}}), 1, c.dpi);
        // An empty image means the tool gave no drawing. The skip leaves the whole test, including
        // the fixed values after the loop.
        if (drawn.width == 0) GTEST_SKIP() << "mutool did not draw";
        EXPECT_EQ(PdfPixelExtent(c.width, static_cast<float>(c.dpi)), drawn.width);
        EXPECT_EQ(PdfPixelExtent(c.height, static_cast<float>(c.dpi)), drawn.height);
    }
    // 595.32 * 200 / 72 is 1653.67, so the last partly covered pixel counts here.
    EXPECT_EQ(PdfPixelExtent(595.32f, 200.0f), 1654);  // Test.pdf at 200 dpi
    EXPECT_EQ(PdfPixelExtent(720.0f, 72.0f), 720);     // whole sides stay whole
    // Zero, negative, NaN and sides too large for an int all give 0, as does a resolution of 0
    // below.
    for (const float bad : {0.0f, -5.0f, std::nanf(""), 1e38f}) EXPECT_EQ(PdfPixelExtent(bad, 96.0f), 0);
    EXPECT_EQ(PdfPixelExtent(595.0f, 0.0f), 0);
}

TEST(PdfDocumentCorpus, EveryPdfOpensDrawsAndYieldsText) {
    const fs::path root = fs::path(KR_CORPUS_DIR) / "pdf";
    if (!fs::exists(root)) GTEST_SKIP() << "corpus not present";
    std::map<std::string, int> pages;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The extension is compared with its case, so a file ending in ".PDF" is passed over.
        if (!entry.is_regular_file() || entry.path().extension() != ".pdf") continue;
        SCOPED_TRACE(entry.path().string());
        CStreamRef stream = CStreamRef::Adopt(OpenFileStream(entry.path().wstring(), kFileReadOnly));
        ASSERT_TRUE(stream);
        std::unique_ptr<PdfDocument> document = PdfDocument::Open(stream.Get());
        ASSERT_NE(document, nullptr);
        ASSERT_FALSE(document->IsLocked());
        const int count = document->GetPageCount();
        ASSERT_GT(count, 0);
        // Keyed by bare file name: of two files with the same name in different folders, the later
        // one visited stays.
        pages[entry.path().filename().string()] = count;

        std::unique_ptr<PdfPage> first = document->LoadPage(0);
        ASSERT_NE(first, nullptr);
        PdfPageGeometry tree;
        ASSERT_TRUE(document->GetPageGeometry(0, tree));
        EXPECT_FLOAT_EQ(tree.width, first->GetGeometry().width);
        // Points to pixels at 96 dpi, cut to whole pixels: 595.32 pt gives 793.76, so 793.
        const int w = static_cast<int>(tree.width * 96 / 72);
        const int h = static_cast<int>(tree.height * 96 / 72);
        auto bitmap = CFX_DIBitmap::Create(w, h, DibFormat::kBgra);
        ASSERT_NE(bitmap, nullptr);
        // The white ground comes first because the count below takes every pixel that is not
        // opaque white as ink.
        bitmap->Clear(0xFFFFFFFF);
        ASSERT_TRUE(first->Render(PdfDisplayMatrix(tree, 0, 0, w, h, 0), bitmap.get()));
        int inked = 0;
        // Every second pixel of every second row is enough to find ink and reads about a quarter
        // of the bitmap.
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2) inked += bitmap->GetPixel(x, y) != 0xFFFFFFFF ? 1 : 0;
        EXPECT_GT(inked, 0);

        int characters = 0;
        // Stops after the first page with characters, so a scanned first page does not fail a
        // document that has text further on.
        for (int i = 0; i < count && characters == 0; ++i) {
            // Page 1 is already loaded and is moved in, not loaded again; first is null from here
            // on.
            std::unique_ptr<PdfPage> page = i == 0 ? std::move(first) : document->LoadPage(i);
            ASSERT_NE(page, nullptr);
            const PdfTextPage* text = page->GetTextPage();
            ASSERT_NE(text, nullptr);
            // Characters marked as generated do not count, so a page holding only those sends the
            // loop to the next one.
            for (const PdfTextChar& ch : text->GetChars()) characters += ch.generated ? 0 : 1;
        }
        EXPECT_GT(characters, 0);
    }
    // Asked with count first, since operator[] would insert a missing name with 0 pages, and the
    // map would then never be empty for the last check.
    if (pages.count("testfile16.pdf")) {
        EXPECT_EQ(pages["testfile16.pdf"], 14);
    }
    // A corpus folder that exists but holds no PDF fails here instead of passing with nothing
    // tested.
    EXPECT_FALSE(pages.empty());
}

}  // namespace
}  // namespace XK
