// The trace oracle: pages drawn through MuPDF's trace device, whose text
// names every call the render device passed on, in order. Whatever a page
// holds, its elements nest, and its clips (masks included) are popped as
// often as they were pushed, never more; that catches balance and order
// faults that pixels hide. For a few corpus pages the calls, by name, must
// match the traces kept in traces/ beside this file (KR_UPDATE_TRACES=1
// writes them anew). Corpus cases skip without the corpus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/IRipEngine.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RenderPage.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

// The elements inside a call that describe its path, text or stroke.
bool IsCallDetail(const std::string& name) {
    static const char* const kDetails[] = {"moveto", "lineto", "curveto", "closepath", "span", "g", "dash"};
    for (const char* detail : kDetails)
        if (name == detail) return true;
    return false;
}

// Why a trace does not balance; empty when it does. calls receives the
// name of every call, in order, indented by its nesting in groups, masks
// and tiles.
std::string CheckBalance(const std::string& trace, std::vector<std::string>* calls = nullptr) {
    static const std::regex kTag("<(/?)([A-Za-z_]+)[^>]*?(/?)>");
    std::vector<std::string> open;  // elements
    int clips = 0;                  // clips and masks pushed and not popped
    for (std::sregex_iterator it(trace.begin(), trace.end(), kTag), end; it != end; ++it) {
        const bool closing = (*it)[1].matched && (*it)[1].length() > 0;
        const bool empty = (*it)[3].length() > 0;
        const std::string name = (*it)[2];
        if (closing) {
            if (open.empty() || open.back() != name) return "</" + name + "> closes nothing open";
            open.pop_back();
            // A mask, once ended, clips until it is popped.
            if (name == "mask") ++clips;
            continue;
        }
        if (calls && !IsCallDetail(name)) calls->push_back(std::string(2 * open.size(), ' ') + name);
        if (name.rfind("clip_", 0) == 0) ++clips;
        if (name == "pop_clip" && --clips < 0) return "a clip popped that was never pushed";
        if (!empty) open.push_back(name);
    }
    if (!open.empty()) return "<" + open.back() + "> never closed";
    if (clips != 0) return std::to_string(clips) + " clips left open";
    return {};
}

// The trace of a page drawn to fit 200 x 200 pixels.
std::string TracePage(CPage* page) {
    auto bitmap = CFX_DIBitmap::Create(200, 200, DibFormat::kBgra);
    bitmap->Clear(0xFFFFFFFF);
    std::string trace;
    {
        CRenderBudgetScope budget;
        std::unique_ptr<CRipContext> context;
        CreateRipContext(RenderDevice::CreateTrace(bitmap.get(), &trace), context);
        if (!context) return {};
        context->AddItem(page, nullptr);
        context->SetMatrix(GetPageFitMatrix(page, 200, 200, 0));
        CreateRipEngine()->Render(std::move(context));
    }
    return trace;
}

CFX_PathData Square(float side) {
    CFX_PathData path;
    path.AppendPoint(0, 0, CFX_PathData::kMoveTo);
    path.AppendPoint(side, 0, CFX_PathData::kLineTo);
    path.AppendPoint(side, side, CFX_PathData::kLineTo);
    path.AppendPoint(0, side, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
    return path;
}

TEST(RenderTrace, TheDeviceWritesItsCallsInOrder) {
    auto bitmap = CFX_DIBitmap::Create(32, 32, DibFormat::kBgra);
    bitmap->Clear(0xFFFFFFFF);
    std::string trace;
    {
        std::unique_ptr<RenderDevice> device = RenderDevice::CreateTrace(bitmap.get(), &trace);
        ASSERT_TRUE(device);
        device->SaveState();
        CFX_Matrix half(0.5f, 0, 0, 0.5f, 0, 0);
        ASSERT_TRUE(device->SetClip_PathFill(Square(32), &half, kFillWinding));
        ASSERT_TRUE(device->DrawPath(Square(8), nullptr, nullptr, 0xFFFF0000, 0, kFillWinding));
        ASSERT_TRUE(device->RestoreState());
        // Left open: the device pops it when it goes.
        ASSERT_TRUE(device->SetClip_Rect({0, 0, 4, 4}));
    }
    std::vector<std::string> calls;
    EXPECT_EQ(CheckBalance(trace, &calls), "") << trace;
    EXPECT_EQ(calls, (std::vector<std::string>{"clip_path", "fill_path", "pop_clip", "clip_path", "pop_clip"}))
        << trace;
    EXPECT_NE(trace.find("transform=\".5 0 0 .5 0 0\""), std::string::npos) << trace;
    EXPECT_EQ(bitmap->GetScanline(0)[0], 0xFF);  // nothing drawn into the target
}

TEST(RenderTrace, TheCheckFindsUnbalancedTraces) {
    EXPECT_EQ(CheckBalance("<clip_path><moveto/></clip_path><pop_clip/>"), "");
    EXPECT_EQ(CheckBalance("<mask><fill_path></fill_path></mask><pop_clip/>"), "");
    EXPECT_NE(CheckBalance("<clip_path></clip_path>"), "");
    EXPECT_NE(CheckBalance("<pop_clip/>"), "");
    EXPECT_NE(CheckBalance("<group><fill_path></fill_path>"), "");
    EXPECT_NE(CheckBalance("<group></mask>"), "");
}

fs::path CorpusRoot() { return fs::path(KR_CORPUS_DIR) / "ofd"; }

// Every page of every corpus OFD draws balanced.
TEST(RenderTrace, EveryCorpusPageIsBalanced) {
    if (!fs::is_directory(CorpusRoot())) GTEST_SKIP() << "no corpus";
    int pages = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(CorpusRoot(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".ofd") continue;
        std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(it->path().string())));
        CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
        if (!document) continue;
        // The first pages say enough; the long documents would only slow the table.
        for (int i = 0; i < document->GetPageCount() && i < 2; ++i) {
            CPage* page = document->GetPage(i);
            if (!page) continue;
            SCOPED_TRACE(fs::relative(it->path(), CorpusRoot()).string() + " page " + std::to_string(i + 1));
            const std::string trace = TracePage(page);
            EXPECT_EQ(CheckBalance(trace), "");
            ++pages;
        }
    }
    EXPECT_GT(pages, 50);
}

// A few pages' calls, by name, against the traces kept with the tests.
TEST(RenderTrace, CorpusPagesMatchTheirTraces) {
    if (!fs::is_directory(CorpusRoot())) GTEST_SKIP() << "no corpus";
    struct Case {
        const char* file;
        int page;
        const char* trace;
    };
    const Case kCases[] = {
        {"easyofd-rust/tests/fixtures/ofdrw_gen/gen_05_canvas_drawing.ofd", 0, "gen_05_canvas_drawing.txt"},
        {"easyofd-rust/tests/fixtures/ofdrw_gen/gen_13_riding_seal.ofd", 0, "gen_13_riding_seal.txt"},
        {"fapiao-print/sample.ofd", 0, "fapiao_sample.txt"},
    };
    const fs::path folder = fs::path(KR_SOURCE_DIR) / "tests/ofd/render/traces";
    const bool update = std::getenv("KR_UPDATE_TRACES") != nullptr;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const fs::path path = CorpusRoot() / c.file;
        if (!fs::exists(path)) continue;
        std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(path.string())));
        CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
        ASSERT_TRUE(document);
        CPage* page = document->GetPage(c.page);
        ASSERT_TRUE(page);
        std::vector<std::string> calls;
        ASSERT_EQ(CheckBalance(TracePage(page), &calls), "");
        std::string text;
        for (const std::string& call : calls) text += call + "\n";
        const fs::path kept = folder / c.trace;
        if (update) {
            std::ofstream out(kept, std::ios::binary);
            out << text;
            EXPECT_TRUE(out.good()) << "cannot write " << kept;
            continue;
        }
        std::ifstream in(kept, std::ios::binary);
        ASSERT_TRUE(in) << "no trace kept at " << kept;
        std::stringstream want;
        want << in.rdbuf();
        EXPECT_EQ(text, want.str());
    }
}

}  // namespace
}  // namespace XK
