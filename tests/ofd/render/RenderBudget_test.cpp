// The page drawing's work budget on the hostile packages of the corpus:
// each finding stops at its limit with the reason named, what was drawn
// stays, and ordinary pages are drawn whole. Text extraction shares the
// budget. Skipped without the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "ofd/render/CDataManager.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RenderPage.h"
#include "tests/ofd/render/RenderFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

fs::path Hostile(const char* name) { return fs::path(KR_CORPUS_DIR) / "hostile" / name; }

struct Opened {
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

Opened Open(const fs::path& path) {
    Opened opened;
    opened.parser.reset(CreateParser(Utf8ToWide(path.string())));
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    return opened;
}

// Page 1 at 48 dpi; the outcome of the drawing.
RenderOutcome DrawFirstPage(CDocument* document) {
    RenderOutcome outcome;
    CPage* page = document->GetPage(0);
    if (!page) return outcome;
    CFX_RectF box;
    page->GetVisibleBox(box);
    const int w = std::clamp(static_cast<int>(box.width * 48 / 25.4f), 1, 2000);
    const int h = std::clamp(static_cast<int>(box.height * 48 / 25.4f), 1, 2000);
    auto bitmap = CFX_DIBitmap::Create(w, h, DibFormat::kBgra);
    bitmap->Clear(0xFFFFFFFF);
    EXPECT_TRUE(RenderPageToBitmap(page, GetPageFitMatrix(page, w, h, 0), bitmap.get(), nullptr, nullptr,
                                   kDeviceBitmap, &outcome));
    return outcome;
}

TEST(RenderBudget, ThousandsOfClipsOnOneObjectStopWithTheReason) {
    std::string clip = "<ofd:Clip><ofd:Area><ofd:Path Boundary=\"0 0 200 200\" Fill=\"true\">"
                       "<ofd:AbbreviatedData>M 0 0 L 200 0 L 200 200 L 0 190 C</ofd:AbbreviatedData>"
                       "</ofd:Path></ofd:Area></ofd:Clip>";  // not a rectangle: a mask per clip
    for (int count : {1, 2, 2000}) {
        SCOPED_TRACE(count);
        std::string clips;
        for (int i = 0; i < count; ++i) clips += clip;
        test::DocSpec spec;
        // The object as large as the page, so that each clip's layer is.
        spec.pageArea = "<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>";
        spec.pages = {"<ofd:Content><ofd:Layer ID=\"900\"><ofd:PathObject ID=\"5\" Boundary=\"0 0 210 297\" "
                      "Fill=\"true\"><ofd:Clips>" + clips + "</ofd:Clips><ofd:FillColor Value=\"255 0 0\"/>"
                      "<ofd:AbbreviatedData>M 0 0 L 100 0 L 100 100 L 0 100 C</ofd:AbbreviatedData>"
                      "</ofd:PathObject></ofd:Layer></ofd:Content>"};
        test::RenderDoc doc = test::OpenDoc(spec);
        ASSERT_TRUE(doc.document);
        RenderOutcome outcome = DrawFirstPage(doc.document);
        // A few clips draw whole; thousands end with the reason, never a
        // blank page reported as drawn.
        if (count > 2)
            EXPECT_NE(outcome.problem.find("clip layers"), std::string::npos) << outcome.problem;
        else
            EXPECT_EQ(outcome.problem, "");
    }
}

// Paths cost by the device area they span: thousands that each fill the
// page, or cross it as a line, stop at the coverage limit long before the
// object limit, while a few hundred, and small fills in any number the
// object limit allows, draw whole.
TEST(RenderBudget, PathsSpanningThePageManyTimesStopByTheirArea) {
    const std::string full = "<ofd:PathObject ID=\"5\" Boundary=\"0 0 210 297\" Fill=\"true\">"
                             "<ofd:FillColor Value=\"200 0 0\"/>"
                             "<ofd:AbbreviatedData>M 0 0 L 210 0 L 210 297 L 0 297 C</ofd:AbbreviatedData>"
                             "</ofd:PathObject>";
    // A line across the page is rasterised row by row like a fill; a small
    // fill in the same page-sized Boundary costs little.
    const std::string line = "<ofd:PathObject ID=\"6\" Boundary=\"0 0 210 297\" Stroke=\"true\" Fill=\"false\">"
                             "<ofd:AbbreviatedData>M 0 0 L 210 297</ofd:AbbreviatedData></ofd:PathObject>";
    const std::string small = "<ofd:PathObject ID=\"7\" Boundary=\"0 0 210 297\" Fill=\"true\">"
                              "<ofd:AbbreviatedData>M 0 0 L 5 0 L 5 5 L 0 5 C</ofd:AbbreviatedData></ofd:PathObject>";
    const struct {
        const std::string* object;
        int count;
        bool stops;
    } cases[] = {{&full, 300, false}, {&full, 3000, true}, {&line, 3000, true}, {&small, 10000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " of " + c.object->substr(0, 30));
        std::string objects;
        for (int i = 0; i < c.count; ++i) objects += *c.object;
        test::DocSpec spec;
        spec.pageArea = "<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>";
        spec.pages = {"<ofd:Content><ofd:Layer ID=\"900\">" + objects + "</ofd:Layer></ofd:Content>"};
        test::RenderDoc doc = test::OpenDoc(spec);
        ASSERT_TRUE(doc.document);
        const RenderOutcome outcome = DrawFirstPage(doc.document);
        if (c.stops) {
            EXPECT_NE(outcome.problem.find("page areas covered by paths and images"), std::string::npos)
                << outcome.problem;
            EXPECT_GT(outcome.used[kWorkCoverage], RenderWorkLimit(kWorkCoverage));
            EXPECT_LT(outcome.used[kWorkObjects], uint64_t(c.count));
        } else {
            EXPECT_EQ(outcome.problem, "");
            EXPECT_EQ(outcome.used[kWorkObjects], uint64_t(c.count));
        }
    }
}

TEST(RenderBudget, HostilePagesStopAtTheirLimitWithTheReason) {
    if (!fs::is_directory(Hostile(""))) GTEST_SKIP() << "corpus not present";
    const struct {
        const char* file;
        const char* reason;  // in the problem text; "" for a page drawn whole
        RenderWorkKind kind;
    } cases[] = {
        {"base.ofd", "", kWorkObjects},
        {"ref_composite_fanout_4pow16.ofd", "objects", kWorkObjects},
        {"ref_template_dag_34.ofd", "objects", kWorkObjects},
        {"templates_5001_on_one_page.ofd", "", kWorkObjects},  // stops on one of its kinds
        {"geo_path_1M_points_full_page.ofd", "path points", kWorkPathPoints},
        {"xml_huge_textcode_9MB.ofd", "glyph positions", kWorkGlyphs},
        {"img_png_16000x16000_rgba_drawn10.ofd", "16000 x 16000", kWorkPixels},
        {"img_jpeg_65500_x5.ofd", "65500 x 65500", kWorkPixels},
        {"stamps_5001_on_one_page.ofd", "", kWorkObjects},
        {"sig_png4096_seal_100_signatures.ofd", "", kWorkObjects},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Opened opened = Open(Hostile(c.file));
        ASSERT_TRUE(opened.document);
        const RenderOutcome outcome = DrawFirstPage(opened.document);
        const std::string reason = c.reason;
        if (std::string(c.file) == "templates_5001_on_one_page.ofd") {
            EXPECT_FALSE(outcome.problem.empty());
        } else if (reason.empty()) {
            EXPECT_EQ(outcome.problem, "");
        } else {
            EXPECT_NE(outcome.problem.find(reason), std::string::npos) << outcome.problem;
        }
        // A stop is recorded in the package's diagnostics as an error.
        if (outcome.problem.find("drawing stopped there") != std::string::npos) {
            const std::vector<Diagnostic> entries = opened.parser->GetDiagnostics()->Entries();
            EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const Diagnostic& e) {
                return e.severity == DiagnosticSeverity::kError && e.message == outcome.problem && !e.part.empty();
            })) << outcome.problem;
        }
        // The drawing stops at the first count past its limit: no other
        // count runs past its own.
        int past = 0;
        for (int k = 0; k < kWorkKindCount; ++k)
            past += outcome.used[k] > RenderWorkLimit(static_cast<RenderWorkKind>(k)) ? 1 : 0;
        EXPECT_LE(past, 1);
        if (c.kind != kWorkObjects) {
            EXPECT_TRUE(outcome.problem.empty() ||
                        outcome.used[c.kind] > RenderWorkLimit(c.kind) || c.kind == kWorkPixels);
        }
    }
}

// Text extraction walks the same shared templates under the same budget.
TEST(RenderBudget, TextExtractionOfSharedTemplatesStops) {
    if (!fs::is_directory(Hostile(""))) GTEST_SKIP() << "corpus not present";
    for (const char* file : {"ref_template_dag_34.ofd", "templates_5001_on_one_page.ofd"}) {
        SCOPED_TRACE(file);
        Opened opened = Open(Hostile(file));
        ASSERT_TRUE(opened.document);
        std::shared_ptr<CDataManager> data = CreateDataManager(opened.document->GetPage(0));
        ASSERT_TRUE(data);
        EXPECT_NE(data->GetProblem().find("objects"), std::string::npos) << data->GetProblem();
    }
    Opened base = Open(Hostile("base.ofd"));
    ASSERT_TRUE(base.document);
    EXPECT_EQ(CreateDataManager(base.document->GetPage(0))->GetProblem(), "");
}

// "g 2000000000 1" on a short text is not expanded to millions of entries.
TEST(RenderBudget, RepeatedDeltasAreSizedByTheText) {
    if (!fs::is_directory(Hostile(""))) GTEST_SKIP() << "corpus not present";
    Opened opened = Open(Hostile("mem_deltax_g_1000objs.ofd"));
    ASSERT_TRUE(opened.document);
    CPage* page = opened.document->GetPage(0);
    ASSERT_TRUE(page);
    page->LoadContent();
    int codes = 0;
    for (int l = 0; l < page->GetLayerCount(); ++l) {
        CLayer* layer = page->GetLayer(l);
        for (int i = 0; layer && i < layer->GetObjectCount(); ++i) {
            auto* text = dynamic_cast<CTextObject*>(layer->GetObject(i));
            if (!text) continue;
            for (int g = 0; g < text->GetTextCodeGroupCount(); ++g) {
                const CTextCode* code = text->GetTextCodeGroup(g)->GetTextCode();
                if (!code) continue;
                ++codes;
                EXPECT_LE(code->GetDeltaXCount(), 4096);
            }
        }
    }
    EXPECT_EQ(codes, 1000);
    EXPECT_EQ(DrawFirstPage(opened.document).problem, "");
}

// A template page whose part cannot be read leaves the page incomplete in
// both the drawing and the text, with the part named; the page's own
// content is still drawn.
TEST(RenderBudget, UnreadableTemplatePageIsAPageFailure) {
    test::DocSpec spec;
    spec.templates = {{7, "", "<ofd:Content><ofd:Layer ID=\"3\">"}};  // never closed
    spec.pages = {"<ofd:Template TemplateID=\"7\"/>" +
                  test::Content(test::Layer("<ofd:PathObject ID=\"20\" Boundary=\"0 0 64 64\" Fill=\"true\">"
                                            "<ofd:FillColor Value=\"0 0 0\"/><ofd:AbbreviatedData>M 0 0 L 64 0 L 64 64 L 0 64 C</ofd:AbbreviatedData>"
                                            "</ofd:PathObject>"))};
    test::RenderDoc doc = test::OpenDoc(spec);
    ASSERT_TRUE(doc.document);
    CPage* page = doc.Page(0);
    ASSERT_TRUE(page);
    auto bitmap = CFX_DIBitmap::Create(64, 64, DibFormat::kBgra);
    bitmap->Clear(0xFFFFFFFF);
    RenderOutcome outcome;
    ASSERT_TRUE(RenderPageToBitmap(page, GetPageFitMatrix(page, 64, 64, 0), bitmap.get(), nullptr, nullptr,
                                   kDeviceBitmap, &outcome));
    EXPECT_NE(outcome.problem.find("template page"), std::string::npos) << outcome.problem;
    EXPECT_NE(outcome.problem.find("Tpls/Tpl_0/Content.xml"), std::string::npos) << outcome.problem;
    EXPECT_NE(bitmap->GetPixel(32, 32), 0xFFFFFFFFu);  // the page's own path is drawn
    std::shared_ptr<CDataManager> data = CreateDataManager(page);
    ASSERT_TRUE(data);
    EXPECT_NE(data->GetProblem().find("Tpls/Tpl_0/Content.xml"), std::string::npos) << data->GetProblem();

    // The same page with a readable template is whole.
    spec.templates[0].inner = "<ofd:Content><ofd:Layer ID=\"3\"/></ofd:Content>";
    test::RenderDoc whole = test::OpenDoc(spec);
    ASSERT_TRUE(whole.Page(0));
    RenderOutcome fine;
    ASSERT_TRUE(RenderPageToBitmap(whole.Page(0), GetPageFitMatrix(whole.Page(0), 64, 64, 0), bitmap.get(), nullptr,
                                   nullptr, kDeviceBitmap, &fine));
    EXPECT_EQ(fine.problem, "");
    EXPECT_EQ(CreateDataManager(whole.Page(0))->GetProblem(), "");
}

}  // namespace
}  // namespace XK
