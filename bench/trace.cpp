// The trace pass over a PDF page: the collector's run (records, grouping
// into lines, one sink call per glyph) over 5 000 glyphs of SimSun text in
// 200 lines, the objects given in an order that puts every line's glyphs
// in random x order, and over one line of 5 000 glyphs given right to
// left, the worst order for keeping a line in ascending x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Font.h"
#include "ofd/pdfext/CPDF_Page.h"
#include "ofd/pdfext/CPDF_TextObject.h"
#include "ofd/pdfext/IPDF_TraceSink.h"

namespace {

// Answers every glyph with itself in one trace font.
class ReplacingSink final : public XK::IPDF_TraceSink {
public:
    int Start(const uint8_t*, int, int, int, int, const uint8_t*, int, int) override { return 0; }
    int End(int, int*) override { return 0; }
    int MapGlyphs(const wchar_t* text, const wchar_t*, int, wchar_t* codes, size_t capacity, wchar_t* name,
                  size_t nameCapacity, int) override {
        if (capacity > 1) codes[0] = text[0];
        const wchar_t trace[] = L"sysfST";
        for (size_t i = 0; i + 1 < nameCapacity && trace[i]; ++i) name[i] = trace[i];
        return 1;
    }
    void* FindFont(const wchar_t*) override { return nullptr; }
    int ImageBits(const uint8_t*, int, int, int, int, void**, int, int, int, int, int) override { return -1; }
    void FreeData(void*) override {}
};

struct TextPage {
    std::unique_ptr<XK::CPDF_Document> doc = XK::CPDF_Document::CreateNew();
    std::unique_ptr<XK::CPDF_Page> page;
};

// objects x glyphs characters: object o on line o % lines, placed at
// column (o / lines) of its line.
std::unique_ptr<TextPage> MakePage(int lines, int objectsPerLine, int glyphs, bool rightToLeft) {
    auto made = std::make_unique<TextPage>();
    made->page = std::make_unique<XK::CPDF_Page>(made->doc.get(), made->doc->CreateNewPage(-1, {0, 0, 595, 842}));
    XK::CPDF_Dictionary dict = made->doc->NewDictionary();
    dict.SetNameFor("BaseFont", "SimSun");
    auto font = std::make_shared<XK::CPDF_Font>(dict, 2);
    std::vector<int> order(static_cast<size_t>(lines * objectsPerLine));
    std::iota(order.begin(), order.end(), 0);
    if (rightToLeft)
        std::reverse(order.begin(), order.end());
    else
        std::shuffle(order.begin(), order.end(), std::mt19937(5));
    const float lineGap = lines > 1 ? 800.0f / static_cast<float>(lines) : 0;
    for (int o : order) {
        const int line = o % lines, column = o / lines;
        auto text = std::make_unique<XK::CPDF_TextObject>();
        text->m_TextState.SetFont(font);
        text->m_TextState.SetFontSize(3);
        for (int g = 0; g < glyphs; ++g) {
            XK::CPDF_TextObject::CharInfo ch;
            ch.code = static_cast<uint32_t>(0x4E00 + (o * glyphs + g) % 20000);
            ch.unicode = std::u32string(1, static_cast<char32_t>(ch.code));
            ch.x = 10.0f + 0.1f * static_cast<float>(column * glyphs + g);
            ch.y = 820.0f - lineGap * static_cast<float>(line);
            text->m_Chars.push_back(ch);
        }
        made->page->AppendPageObject(std::move(text));
    }
    return made;
}

void Run(benchmark::State& state, int lines, int objectsPerLine, int glyphs, bool rightToLeft) {
    std::unique_ptr<TextPage> made = MakePage(lines, objectsPerLine, glyphs, rightToLeft);
    ReplacingSink sink;
    for (auto _ : state) {
        made->page->AttachTraceCollector(&sink, reinterpret_cast<const uint8_t*>("a"), 1, nullptr, 0, nullptr, 0, 1);
        if (!made->page->RunTrace()) {
            state.SkipWithError("the pass replaced nothing");
            return;
        }
    }
    state.counters["glyphs"] = lines * objectsPerLine * glyphs;
    state.counters["groups"] = static_cast<double>(made->page->GetTraceCollector()->GetGroups().size());
}

// 200 lines of five objects of five glyphs.
void TraceCollector_5000GlyphsIn200Lines(benchmark::State& state) { Run(state, 200, 5, 5, false); }
// One line of 5 000 one-glyph objects, given right to left.
void TraceCollector_5000GlyphsInOneLineRightToLeft(benchmark::State& state) { Run(state, 1, 5000, 1, true); }

BENCHMARK(TraceCollector_5000GlyphsIn200Lines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TraceCollector_5000GlyphsInOneLineRightToLeft)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
