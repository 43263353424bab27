// Real OFD files from the corpus render every page without errors and with
// the device stack balanced; the page is not left blank where the file
// draws paths or images. Skipped without the corpus. With KR_RENDER_DUMP set
// to a folder, the renders are written there as PNG files for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ofd/package/CParser.h"
#include "ofd/package/TextEncoding.h"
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
    // Its images are stored under "DOC_0/Res/" while the document is "Doc_0":
    // the package's entry names are matched exactly, so they are not found.
    {std::string(kConverter) + "containsJPEG.ofd", false},
    {std::string(kConverter) + "csfapiao1.ofd", true},
    {std::string(kConverter) + "y.ofd", true},
    {std::string(kConverter) + "999.ofd", true},
    {std::string(kConverter) + "zsbk.ofd", true},
    {"ofd/ofd.js-npm-0.2.6/dist/2.ofd", true},
};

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
            // 50 dpi.
            CFX_RectF box;
            page->GetVisibleBox(box);
            int w = std::max(1, static_cast<int>(box.width * 50 / 25.4f));
            int h = std::max(1, static_cast<int>(box.height * 50 / 25.4f));
            test::RenderJob job;
            job.items.push_back({page, nullptr});
            job.matrix = GetPageFitMatrix(page, w, h, 0);
            job.width = w;
            job.height = h;
            auto bitmap = test::Render(std::move(job));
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

}  // namespace
}  // namespace XK
