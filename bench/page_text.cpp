// Page text extraction and find.
//
//   ExtractPage5000Chars  CreateDataManager + GetPageText of a page of 5,000
//                         characters (100 lines of 50, Latin and CJK) whose
//                         content is loaded; should stay under 20 ms.
//   FindAll1000Pages      find-all of a pattern over 1,000 pages whose data
//                         is made once beforehand (as the page views keep
//                         it): per page a search, every match with its
//                         rectangles and context; should stay under 1 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/Library.h"
#include "ofd/page/CPage.h"
#include "ofd/render/CDataManager.h"
#include "ofd/render/CTextSearch.h"
#include "tests/ofd/render/PageTextFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// A line of 50 characters: Latin words and a few ideographs.
std::string LineText(int line) {
    static const char* const kWords[] = {"alpha ", "beta ", "第一页 ", "gamma ", "delta ", "文字 "};
    std::string text;
    int count = 0;
    for (int i = line; count < 50; ++i) {
        const std::string word = kWords[i % 6];
        for (size_t at = 0; at < word.size() && count < 50;) {
            const auto lead = static_cast<unsigned char>(word[at]);
            const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
            text += word.substr(at, length);
            at += length;
            ++count;
        }
    }
    return text;
}

// 10 + 2.5 i as text (no locale).
std::string Baseline(int i) { return std::to_string(10 + i * 5 / 2) + (i % 2 ? ".5" : ""); }

// A page of lines x 50 characters, one text object per line, 2.5 mm apart
// at Size 3.5 on 5 mm baselines.
std::string PageContent(int lines) {
    std::string objects;
    for (int i = 0; i < lines; ++i)
        objects += XK::test::TextObj(10 + i, XK::test::Code(LineText(i), "10", Baseline(i), "g 49 3.6"),
                                     " Size=\"3.5\"");
    return XK::test::BodyLayer(objects);
}

XK::test::TextDoc MakeDocument(int pages, int linesPerPage) {
    XK::test::TextDocSpec spec;
    XK::test::TextPageSpec page;
    page.content = PageContent(linesPerPage);
    spec.pages.assign(static_cast<size_t>(pages), page);
    return XK::test::OpenTextDoc(spec);
}

void ExtractPage5000Chars(benchmark::State& state) {
    XK::test::TextDoc doc = MakeDocument(1, 100);
    XK::CPage* page = doc.Page(0);
    if (!page) {
        state.SkipWithError("the document does not open");
        return;
    }
    page->LoadContent();
    size_t units = 0;
    for (auto _ : state) {
        std::shared_ptr<XK::CDataManager> data = XK::CreateDataManager(page);
        units = data->GetPageText().size();
        benchmark::DoNotOptimize(units);
    }
    if (units < 5000) state.SkipWithError("the page text is short");
    state.counters["units"] = static_cast<double>(units);
}
BENCHMARK(ExtractPage5000Chars)->Unit(benchmark::kMillisecond);

void FindAll1000Pages(benchmark::State& state) {
    XK::test::TextDoc doc = MakeDocument(1000, 20);
    if (!doc.document || doc.document->GetPageCount() != 1000) {
        state.SkipWithError("the document does not open");
        return;
    }
    std::vector<std::shared_ptr<XK::CDataManager>> pages;
    for (int i = 0; i < 1000; ++i) pages.push_back(XK::CreateDataManager(doc.Page(i)));
    size_t matches = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        matches = 0;
        std::vector<XK::CFX_RectF> rects;
        for (const auto& data : pages) {
            std::unique_ptr<XK::CTextSearch> search = XK::CreateTextSearch(data);
            if (!search || search->SetPattern(XK::kSearchWholeWord, L"GAMMA") != 0) continue;
            while (search->FindNext() >= 0) {
                rects.clear();
                search->GetMatchRects(rects);
                benchmark::DoNotOptimize(search->GetContext());
                ++matches;
            }
        }
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }
    if (matches == 0) state.SkipWithError("nothing found");
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(FindAll1000Pages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
