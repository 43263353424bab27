// Real OFD files from the corpus render every page without errors and with
// the device stack balanced; the page is not left blank where the file
// draws paths or images. Skipped without the corpus. With KR_RENDER_DUMP set
// to a folder, the renders are written there as PNG files for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/CParser.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CTemplatePage.h"
#include "ofd/pdfext/FzImageScale.h"
#include "ofd/render/CRipPageState.h"
#include "ofd/render/RenderPage.h"
#include "tests/ofd/render/RenderFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

const char* const kConverter = "ofd/ofdrw/ofdrw-converter/src/test/resources/";

struct CorpusFile {
    std::string path;  // under the corpus folder
    bool drawsSomething;  // paths or images outside text
};

const CorpusFile kFiles[] = {
    {std::string(kConverter) + "testPathClip.ofd", true},
    {std::string(kConverter) + "testPathFillOpacity.ofd", true},
    {std::string(kConverter) + "pattern类型.ofd", false},  // text only, drawn by the text drawing
    {std::string(kConverter) + "rotate.ofd", true},
    // Its images are stored under "DOC_0/Res/" while the document is "Doc_0".
    {std::string(kConverter) + "containsJPEG.ofd", true},
    {std::string(kConverter) + "csfapiao1.ofd", true},
    {std::string(kConverter) + "y.ofd", true},
    {std::string(kConverter) + "999.ofd", true},
    {std::string(kConverter) + "zsbk.ofd", true},
    {"ofd/ofd.js-npm-0.2.6/dist/2.ofd", true},
};

// The page fitted at the resolution (50 dpi unless given).
std::unique_ptr<CFX_DIBitmap> RenderAt50Dpi(CPage* page, float dpi = 50) {
    CFX_RectF box;
    page->GetVisibleBox(box);
    const int w = std::max(1, static_cast<int>(box.width * dpi / 25.4f));
    const int h = std::max(1, static_cast<int>(box.height * dpi / 25.4f));
    test::RenderJob job;
    job.items.push_back({page, nullptr});
    job.matrix = GetPageFitMatrix(page, w, h, 0);
    job.width = w;
    job.height = h;
    return test::Render(std::move(job));
}

TEST(RenderCorpus, PagesRenderWithTheStackBalanced) {
    const fs::path corpus = KR_CORPUS_DIR;
    if (!fs::exists(corpus / kConverter)) GTEST_SKIP() << "corpus not present";
    const char* dump = std::getenv("KR_RENDER_DUMP");
    for (const CorpusFile& file : kFiles) {
        SCOPED_TRACE(file.path);
        const fs::path path = corpus / file.path;
        if (!fs::exists(path)) continue;
        std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(path.string())));
        ASSERT_TRUE(parser);
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_TRUE(document);
        bool anyInk = false;
        for (int i = 0; i < document->GetPageCount(); ++i) {
            CPage* page = document->GetPage(i);
            ASSERT_TRUE(page);
            auto bitmap = RenderAt50Dpi(page);
            const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
            for (int y = 0; y < h && !anyInk; y += 2)
                for (int x = 0; x < w && !anyInk; x += 2) anyInk = bitmap->GetPixel(x, y) != test::kWhite;
            if (dump) {
                std::string name = fs::path(file.path).stem().string() + "_" + std::to_string(i) + ".png";
                std::ofstream(fs::path(dump) / name, std::ios::binary)
                    << test::EncodePng(w, h, 4, [&](int x, int y) { return bitmap->GetPixel(x, y); });
            }
        }
        if (file.drawsSomething) {
            EXPECT_TRUE(anyInk) << "every page came out blank";
        }
    }
}

// The share of a page's pixels at 50 dpi that are not white.
double InkShare(CPage* page) {
    auto bitmap = RenderAt50Dpi(page);
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    long ink = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ink += bitmap->GetPixel(x, y) != test::kWhite;
    return static_cast<double>(ink) / (static_cast<double>(w) * h);
}

TEST(RenderCorpus, PartsNamedInAnotherLetterCaseAreFound) {
    // containsJPEG.ofd refers to "Doc_0/Res/..." for images stored under
    // "DOC_0/Res/"; v4signed.ofd to the template "TPLS/Tpl_0/Content.xml"
    // stored as "Tpls/Tpl_0/Content.xml".
    const fs::path corpus = KR_CORPUS_DIR;
    const fs::path photos = corpus / kConverter / "containsJPEG.ofd";
    const fs::path invoice = corpus / "ofd/ofdrw/ofdrw-sign/src/test/resources/v4signed.ofd";
    if (!fs::exists(photos) || !fs::exists(invoice)) GTEST_SKIP() << "corpus not present";

    std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(photos.string())));
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    ASSERT_EQ(document->GetPageCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_GT(InkShare(document->GetPage(i)), 0.2) << "page " << i << " lacks its photo";

    parser.reset(CreateParser(Utf8ToWide(invoice.string())));
    ASSERT_TRUE(parser);
    document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    CPage* page = document->GetPage(0);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->GetTemplateCount(), 1u);
    CTemplatePage* tpl = page->GetTemplatePage(0);
    ASSERT_TRUE(tpl);
    tpl->LoadContent();
    ASSERT_GT(tpl->GetLayerCount(), 0);
    EXPECT_GT(tpl->GetLayer(0)->GetObjectCount(), 10) << "the invoice form";
}

// Every page of every corpus OFD file at 96 dpi, and the photo documents at
// 200 dpi, drawn with large images scaled in strips on the helpers and
// scaled in one piece on the drawing thread: byte for byte the same. Each
// way opens the file on its own, so no scaled form is shared.
TEST(RenderCorpus, EveryPageDrawsTheSameWithImagesScaledInStrips) {
    const fs::path corpus = KR_CORPUS_DIR;
    if (!fs::exists(corpus / "ofd")) GTEST_SKIP() << "corpus not present";
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(corpus / "ofd"))
        if (entry.is_regular_file() && entry.path().extension() == ".ofd") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    int pagesCompared = 0;
    auto drawAll = [](const fs::path& path, float dpi, int strips) {
        std::vector<std::unique_ptr<CFX_DIBitmap>> pages;
        std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(path.string())));
        CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
        if (!document) return pages;
        SetScaleStripsForTesting(strips);
        for (int i = 0; i < document->GetPageCount(); ++i)
            if (CPage* page = document->GetPage(i)) pages.push_back(RenderAt50Dpi(page, dpi));
        SetScaleStripsForTesting(0);
        return pages;
    };
    for (const fs::path& path : files) {
        const std::string name = path.filename().string();
        for (float dpi : {96.0f, 200.0f}) {
            if (dpi == 200 && name != "zsbk.ofd" && name != "containsJPEG.ofd") continue;
            SCOPED_TRACE(path.string() + " at " + std::to_string(static_cast<int>(dpi)) + " dpi");
            auto single = drawAll(path, dpi, 1);
            auto striped = drawAll(path, dpi, 0);
            ASSERT_EQ(single.size(), striped.size());
            for (size_t i = 0; i < single.size(); ++i) {
                ASSERT_EQ(single[i]->GetHeight(), striped[i]->GetHeight());
                int differing = 0;
                for (int y = 0; y < single[i]->GetHeight(); ++y)
                    differing += std::memcmp(single[i]->GetScanline(y), striped[i]->GetScanline(y),
                                             static_cast<size_t>(single[i]->GetPitch())) != 0;
                EXPECT_EQ(differing, 0) << "page " << i + 1 << ": rows that differ";
                ++pagesCompared;
            }
        }
    }
    EXPECT_GT(pagesCompared, 100);
}

}  // namespace
}  // namespace XK
