// One open document drawn from eight threads at once: every page of two
// corpus documents (999.ofd with its seals and templates, zsbk.ofd with its
// embedded fonts and large JPEG images), twice on every thread, starting
// from a document nothing was read from. Lazy page loading, the use count
// and the document's font, glyph and image caches are shared by all
// threads; every drawing must equal the one drawn on a single thread from a
// document of its own. Meant for the ThreadSanitizer build (filter
// RenderThreads*); skipped without the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RenderFixture.h"
#include "SealFixture.h"
#include "ofd/package/CParser.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/render/RenderPage.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

struct OpenedCorpusFile {
    test::StoredSealProxy proxy;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

std::unique_ptr<OpenedCorpusFile> OpenConverterFile(const std::string& name) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources" / name;
    if (!fs::exists(path)) return nullptr;
    auto file = std::make_unique<OpenedCorpusFile>();
    file->parser.reset(CreateParser(Utf8ToWide(path.string()), &file->proxy));
    if (file->parser) file->document = file->parser->GetDocument(DocRef{0, -1});
    return file;
}

// The page at a low resolution (the drawing's work, not its pixel count, is
// what the threads share).
std::unique_ptr<CFX_DIBitmap> DrawAt(CPage* page) {
    constexpr float kDpi = 36.0f;
    CFX_RectF box;
    page->GetVisibleBox(box);
    const int width = std::max(1, static_cast<int>(box.width * kDpi / 25.4f));
    const int height = std::max(1, static_cast<int>(box.height * kDpi / 25.4f));
    return RenderPageToNewBitmap(page, GetPageFitMatrix(page, width, height, 0), width, height, 0xFFFFFFFF,
                                 nullptr);
}

bool SamePixels(const CFX_DIBitmap& a, const CFX_DIBitmap& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    const size_t rowBytes = static_cast<size_t>(a.GetWidth()) * 4;
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.GetScanline(y), b.GetScanline(y), rowBytes) != 0) return false;
    return true;
}

class RenderThreadsCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(RenderThreadsCorpus, EightThreadsDrawEveryPageOfOneDocumentTwice) {
    std::unique_ptr<OpenedCorpusFile> single = OpenConverterFile(GetParam());
    if (!single) GTEST_SKIP() << "corpus not present";
    ASSERT_TRUE(single->document);
    const int pages = single->document->GetPageCount();
    ASSERT_GT(pages, 0);
    std::vector<std::unique_ptr<CFX_DIBitmap>> reference;
    for (int i = 0; i < pages; ++i) {
        reference.push_back(DrawAt(single->document->GetPage(i)));
        ASSERT_TRUE(reference.back()) << "page " << i + 1;
    }

    std::unique_ptr<OpenedCorpusFile> shared = OpenConverterFile(GetParam());
    ASSERT_TRUE(shared && shared->document);
    ASSERT_EQ(shared->document->GetPageCount(), pages);
    constexpr int kThreads = 8;
    constexpr int kRounds = 2;
    std::atomic<int> ready{0};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round)
                for (int n = 0; n < pages; ++n) {
                    // Each thread starts at a page of its own, so that first
                    // loads meet both on the same page and on different ones.
                    const int i = (n + t) % pages;
                    std::unique_ptr<CFX_DIBitmap> bitmap = DrawAt(shared->document->GetPage(i));
                    if (!bitmap || !SamePixels(*bitmap, *reference[static_cast<size_t>(i)])) ++mismatches;
                }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, RenderThreadsCorpus, ::testing::Values("999.ofd", "zsbk.ofd"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("ofd999") : std::string("zsbk");
                         });

}  // namespace
}  // namespace XK
