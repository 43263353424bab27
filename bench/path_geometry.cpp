// Path geometry: reading AbbreviatedData into an outline, and the union of
// a clip's areas.
//
//   ParseAndOutline100k   ParseAbbreviatedData of a 100,000-command text
//                         (moves, lines, quadratic and cubic curves, arcs,
//                         closes) into a path data and its outline.
//   UnionTwoAreas1000     a clipper at scale 8 given two overlapping
//                         1,000-vertex areas, each limited to the page box,
//                         and their union.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "ofd/page/CPathData.h"
#include "ofd/pdfext/CFX_PathClipper.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/CFX_RectF.h"

namespace {

constexpr int kCommandCount = 100000;

// Ten commands per figure, with fractional coordinates as producers write them.
std::wstring MakeAbbreviatedData() {
    std::wstring text;
    text.reserve(static_cast<size_t>(kCommandCount) * 24);
    for (int i = 0; i < kCommandCount / 10; ++i) {
        const int x = (i * 37) % 500;
        const int y = (i * 91) % 700;
        const std::wstring X = std::to_wstring(x);
        const std::wstring Y = std::to_wstring(y);
        text += L"M " + X + L".25 " + Y + L".5";
        text += L" L " + std::to_wstring(x + 10) + L".125 " + Y;
        text += L" Q " + std::to_wstring(x + 15) + L" " + std::to_wstring(y + 5) + L" " + std::to_wstring(x + 20) +
                L".75 " + std::to_wstring(y + 10);
        text += L" B " + std::to_wstring(x + 22) + L" " + std::to_wstring(y + 14) + L" " + std::to_wstring(x + 18) +
                L" " + std::to_wstring(y + 20) + L" " + std::to_wstring(x + 12) + L".5 " + std::to_wstring(y + 22);
        text += L" A 6 4 30 0 1 " + std::to_wstring(x + 4) + L" " + std::to_wstring(y + 18);
        text += L" L " + std::to_wstring(x + 2) + L" " + std::to_wstring(y + 12) + L".333";
        text += L" L " + X + L".5 " + std::to_wstring(y + 6);
        text += L" A 3 3 0 1 0 " + X + L".25 " + Y + L".5";
        text += L" L " + std::to_wstring(x + 1) + L" " + std::to_wstring(y + 1);
        text += L" C ";
    }
    return text;
}

void ParseAndOutline100k(benchmark::State& state) {
    const std::wstring text = MakeAbbreviatedData();
    size_t points = 0;
    for (auto _ : state) {
        XK::CPathData path;
        XK::CFX_PathData outline;
        XK::CPathData::ParseAbbreviatedData(&path, &outline, text);
        points = outline.GetPointCount();
        benchmark::DoNotOptimize(points);
    }
    state.counters["outline_points"] = static_cast<double>(points);
    state.counters["text_chars"] = static_cast<double>(text.size());
}
BENCHMARK(ParseAndOutline100k)->Unit(benchmark::kMillisecond);

// A wavy ring of 1,000 vertices about (cx, cy), in device units.
XK::CFX_PathData MakeArea(float cx, float cy) {
    XK::CFX_PathData path;
    constexpr int kVertices = 1000;
    for (int i = 0; i < kVertices; ++i) {
        const double angle = 2.0 * 3.141592653589793 * i / kVertices;
        const double radius = 200.0 + 20.0 * std::sin(angle * 25.0);
        int flag = i == 0 ? XK::CFX_PathData::kMoveTo : XK::CFX_PathData::kLineTo;
        if (i + 1 == kVertices) flag |= XK::CFX_PathData::kCloseFigure;
        path.AppendPoint(static_cast<float>(cx + radius * std::cos(angle)),
                         static_cast<float>(cy + radius * std::sin(angle)), flag);
    }
    return path;
}

void UnionTwoAreas1000(benchmark::State& state) {
    const XK::CFX_PathData first = MakeArea(300, 400);
    const XK::CFX_PathData second = MakeArea(480, 420);
    const XK::CFX_RectF page{0, 0, 800, 1100};
    size_t points = 0;
    for (auto _ : state) {
        XK::CFX_PathClipper clipper(3);
        clipper.AddFillPath(first, nullptr, false, page);
        clipper.AddFillPath(second, nullptr, false, page);
        XK::CFX_PathData result;
        clipper.GetResult(result);
        points = result.GetPointCount();
        benchmark::DoNotOptimize(points);
    }
    state.counters["result_points"] = static_cast<double>(points);
}
BENCHMARK(UnionTwoAreas1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
