// The reader's PDF documents over the corpus: every PDF opens, its pages
// have geometry from the page tree matching the loaded page, page 1 draws,
// and the document yields text.
#include "ofd/pdfext/PdfDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "ofd/package/CFileStream.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

TEST(PdfDocumentCorpus, EveryPdfOpensDrawsAndYieldsText) {
    const fs::path root = fs::path(KR_CORPUS_DIR) / "pdf";
    if (!fs::exists(root)) GTEST_SKIP() << "corpus not present";
    std::map<std::string, int> pages;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".pdf") continue;
        SCOPED_TRACE(entry.path().string());
        CStreamRef stream = CStreamRef::Adopt(OpenFileStream(entry.path().wstring(), kFileReadOnly));
        ASSERT_TRUE(stream);
        std::unique_ptr<PdfDocument> document = PdfDocument::Open(stream.Get());
        ASSERT_NE(document, nullptr);
        ASSERT_FALSE(document->IsLocked());
        const int count = document->GetPageCount();
        ASSERT_GT(count, 0);
        pages[entry.path().filename().string()] = count;

        std::unique_ptr<PdfPage> first = document->LoadPage(0);
        ASSERT_NE(first, nullptr);
        PdfPageGeometry tree;
        ASSERT_TRUE(document->GetPageGeometry(0, tree));
        EXPECT_FLOAT_EQ(tree.width, first->GetGeometry().width);
        const int w = static_cast<int>(tree.width * 96 / 72);
        const int h = static_cast<int>(tree.height * 96 / 72);
        auto bitmap = CFX_DIBitmap::Create(w, h, DibFormat::kBgra);
        ASSERT_NE(bitmap, nullptr);
        bitmap->Clear(0xFFFFFFFF);
        ASSERT_TRUE(first->Render(PdfDisplayMatrix(tree, 0, 0, w, h, 0), bitmap.get()));
        int inked = 0;
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2) inked += bitmap->GetPixel(x, y) != 0xFFFFFFFF ? 1 : 0;
        EXPECT_GT(inked, 0);

        int characters = 0;
        for (int i = 0; i < count && characters == 0; ++i) {
            std::unique_ptr<PdfPage> page = i == 0 ? std::move(first) : document->LoadPage(i);
            ASSERT_NE(page, nullptr);
            const PdfTextPage* text = page->GetTextPage();
            ASSERT_NE(text, nullptr);
            for (const PdfTextChar& ch : text->GetChars()) characters += ch.generated ? 0 : 1;
        }
        EXPECT_GT(characters, 0);
    }
    if (pages.count("testfile16.pdf")) {
        EXPECT_EQ(pages["testfile16.pdf"], 14);
    }
    EXPECT_FALSE(pages.empty());
}

}  // namespace
}  // namespace XK
