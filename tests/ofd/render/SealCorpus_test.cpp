// Real signed and annotated OFD files render with their annotations and
// seals: every page with the device stack balanced, the seal pictures
// found through the signatures' seal data, and the seal's red inside the
// stamp boxes. Skipped without the corpus. With KR_RENDER_DUMP set to a
// folder, the renders are written there as PNG files for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "RenderFixture.h"
#include "SealFixture.h"
#include "SheetFixture.h"
#include "ofd/package/CParser.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/render/CSealRip.h"
#include "ofd/render/RenderPage.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

const char* const kConverter = "ofd/ofdrw/ofdrw-converter/src/test/resources/";

bool IsSealRed(uint32_t argb) {
    int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r > 150 && g < 120 && b < 120;
}

struct OpenedFile {
    test::StoredSealProxy proxy;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

std::unique_ptr<OpenedFile> OpenCorpusFile(const std::string& name) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / kConverter / fs::path(name);
    if (!fs::exists(path)) return nullptr;
    auto file = std::make_unique<OpenedFile>();
    file->parser.reset(CreateParser(Utf8ToWide(path.string()), &file->proxy));
    if (file->parser) file->document = file->parser->GetDocument(DocRef{0, -1});
    return file;
}

// The page at dpi, through the render helper (which checks the balance).
std::unique_ptr<CFX_DIBitmap> RenderAt(CPage* page, float dpi, CFX_Matrix& matrix) {
    CFX_RectF box;
    page->GetVisibleBox(box);
    test::RenderJob job;
    job.width = std::max(1, static_cast<int>(box.width * dpi / 25.4f));
    job.height = std::max(1, static_cast<int>(box.height * dpi / 25.4f));
    job.matrix = matrix = GetPageFitMatrix(page, job.width, job.height, 0);
    job.items.push_back({page, nullptr});
    return test::Render(std::move(job));
}

void Dump(const CFX_DIBitmap& bitmap, const std::string& name) {
    const char* dump = std::getenv("KR_RENDER_DUMP");
    if (!dump) return;
    std::ofstream(fs::path(dump) / fs::path(name), std::ios::binary)
        << test::EncodePng(bitmap.GetWidth(), bitmap.GetHeight(), 4,
                           [&](int x, int y) { return bitmap.GetPixel(x, y); });
}

// Red pixels inside the device box of a page rectangle (millimetres).
int CountRed(const CFX_DIBitmap& bitmap, const CFX_Matrix& matrix, const CFX_RectF& rect, int& total) {
    CFX_RectF device = matrix.TransformRect(rect);
    int red = 0;
    total = 0;
    int x0 = std::max(0, static_cast<int>(device.left)), y0 = std::max(0, static_cast<int>(device.top));
    int x1 = std::min(bitmap.GetWidth(), static_cast<int>(device.right()));
    int y1 = std::min(bitmap.GetHeight(), static_cast<int>(device.bottom()));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++total) red += IsSealRed(bitmap.GetPixel(x, y)) ? 1 : 0;
    return red;
}

TEST(SealCorpus, SignedAndAnnotatedFilesRender) {
    if (!fs::exists(fs::path(KR_CORPUS_DIR) / kConverter)) GTEST_SKIP() << "corpus not present";
    struct Case {
        const char* name;
        int stampedPages;  // pages with at least one seal stamp
    };
    const Case cases[] = {
        {"999.ofd", 1},  {"ano.ofd", 0},       {"发票监制章-数科.ofd", 0},
        {"signout.ofd", 0}, {"V4RideRight.ofd", 5}, {"zsbk.ofd", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<OpenedFile> file = OpenCorpusFile(c.name);
        if (!file) continue;
        ASSERT_TRUE(file->document);
        int stamped = 0;
        for (int i = 0; i < file->document->GetPageCount(); ++i) {
            CPage* page = file->document->GetPage(i);
            ASSERT_TRUE(page);
            CFX_Matrix matrix;
            auto bitmap = RenderAt(page, 72, matrix);
            ASSERT_TRUE(bitmap);
            Dump(*bitmap, fs::path(c.name).stem().string() + "_" + std::to_string(i) + ".png");
            if ((page->StampsEnd() - page->StampsBegin()) == 0) continue;
            ++stamped;
            // Each stamp shows seal ink inside its clip.
            for (int k = 0; k < (page->StampsEnd() - page->StampsBegin()); ++k) {
                CStamp* stamp = page->StampsBegin()[k];
                int total = 0;
                CFX_RectF clip = CSealRip::GetClipRect(stamp->GetBoundary(), stamp->GetClip());
                int red = CountRed(*bitmap, matrix, clip, total);
                EXPECT_GT(red, 0) << "page " << i << ", stamp " << k << " of " << total << " pixels";
            }
        }
        EXPECT_EQ(stamped, c.stampedPages);
    }
}

// 999.ofd's seal stamp (Boundary 90 8 30 20 on its first page) holds the
// seal's red, blended over the page.
TEST(SealCorpus, SealRedInsideTheStampOf999) {
    if (!fs::exists(fs::path(KR_CORPUS_DIR) / kConverter)) GTEST_SKIP() << "corpus not present";
    std::unique_ptr<OpenedFile> file = OpenCorpusFile("999.ofd");
    if (!file) GTEST_SKIP() << "999.ofd not present";
    ASSERT_TRUE(file->document);
    CPage* page = file->document->GetPage(0);
    ASSERT_TRUE(page);
    ASSERT_EQ((page->StampsEnd() - page->StampsBegin()), 1);
    CStamp* stamp = page->StampsBegin()[0];
    // Its seal picture is an OFD document.
    ASSERT_TRUE(stamp->GetSealBitmap() || stamp->GetRawSealImage());
    CFX_Matrix matrix;
    auto bitmap = RenderAt(page, 150, matrix);
    ASSERT_TRUE(bitmap);
    Dump(*bitmap, "999_seal.png");
    int total = 0;
    int red = CountRed(*bitmap, matrix, {90, 8, 30, 20}, total);
    ASSERT_GT(total, 0);
    // A seal ring and its text: a clear share of the box, far more than the
    // page itself has there.
    EXPECT_GT(red * 20, total) << red << " red of " << total;
    test::RenderJob plain;
    plain.width = bitmap->GetWidth();
    plain.height = bitmap->GetHeight();
    plain.matrix = matrix;
    plain.options = test::Options(RIP_NO_SEALS);
    plain.items.push_back({page, nullptr});
    auto withoutSeal = test::Render(std::move(plain));
    int plainTotal = 0;
    EXPECT_LT(CountRed(*withoutSeal, matrix, {90, 8, 30, 20}, plainTotal) * 4, red);
}

// The signed invoice printed onto a sheet shows its stamp box as the
// screen does: the seal red, the title under it visible through the seal
// (darker than on the bare page, never covered by the seal's paper).
TEST(SealCorpus, APrintedInvoiceShowsItsSealAsTheScreenDoes) {
    if (!fs::exists(fs::path(KR_CORPUS_DIR) / kConverter)) GTEST_SKIP() << "corpus not present";
    std::unique_ptr<OpenedFile> file = OpenCorpusFile("999.ofd");
    if (!file) GTEST_SKIP() << "999.ofd not present";
    ASSERT_TRUE(file->document);
    CPage* page = file->document->GetPage(0);
    ASSERT_TRUE(page);
    CFX_Matrix screen;
    auto onScreen = RenderAt(page, 150, screen);
    ASSERT_TRUE(onScreen);
    test::RenderJob plain;
    plain.width = onScreen->GetWidth();
    plain.height = onScreen->GetHeight();
    plain.matrix = screen;
    plain.options = test::Options(RIP_NO_SEALS);
    plain.items.push_back({page, nullptr});
    auto withoutSeal = test::Render(std::move(plain));
    // The page on a 600-dpi sheet, drawn again at 150 dpi.
    const int width = onScreen->GetWidth() * 4, height = onScreen->GetHeight() * 4;
    auto printed = test::PrintAndDrawAgain(page, nullptr, GetPageFitMatrix(page, width, height, 0), width, height, 150);
    ASSERT_TRUE(printed);
    ASSERT_EQ(printed->GetWidth(), onScreen->GetWidth());
    ASSERT_EQ(printed->GetHeight(), onScreen->GetHeight());
    Dump(*printed, "999_printed.png");
    const CFX_RectF stampBox{90, 8, 30, 20};
    int total = 0;
    const int red = CountRed(*printed, screen, stampBox, total);
    ASSERT_GT(total, 0);
    EXPECT_GT(red * 20, total) << red << " red of " << total;
    auto gray = [](uint32_t argb) {
        return (30 * static_cast<int>((argb >> 16) & 0xFF) + 59 * static_cast<int>((argb >> 8) & 0xFF) +
                11 * static_cast<int>(argb & 0xFF)) /
               100;
    };
    const CFX_RectF device = screen.TransformRect(stampBox);
    int text = 0, shown = 0, sealOverText = 0, darker = 0;
    for (int y = static_cast<int>(device.top); y < static_cast<int>(device.bottom()); ++y)
        for (int x = static_cast<int>(device.left); x < static_cast<int>(device.right()); ++x) {
            const int print = gray(printed->GetPixel(x, y)), bare = gray(withoutSeal->GetPixel(x, y));
            if (bare > 160) continue;
            // The page's own drawing under the box: not covered by the
            // seal's paper, and where the seal lies over it (as the screen
            // shows) no lighter than on the bare page, up to the edges
            // that vector and picture drawing put a little apart.
            ++text;
            if (print < 200) ++shown;
            if (IsSealRed(onScreen->GetPixel(x, y)) || gray(onScreen->GetPixel(x, y)) < bare) {
                ++sealOverText;
                if (print < bare + 8) ++darker;
            }
        }
    ASSERT_GT(text, 100) << "no page drawing under the seal";
    EXPECT_GT(shown * 10, text * 9) << shown << " of " << text << " shown";
    ASSERT_GT(sealOverText, 50);
    EXPECT_GT(darker * 10, sealOverText * 8) << darker << " of " << sealOverText;
}

}  // namespace
}  // namespace XK
