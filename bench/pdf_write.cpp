// The PDF writing core: the content text of a full page of objects, and an
// A4 page picture at 150 dpi set as an image XObject with its soft mask.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CPDF_ContentWriter.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Image.h"
#include "ofd/pdfext/CPDF_Page.h"
#include "ofd/pdfext/CPDF_PathObject.h"
#include "ofd/pdfext/CPDF_TextObject.h"
#include "ofd/pdfext/PdfImageSource.h"

namespace {

using namespace XK;

// 2,500 filled and stroked polygons and 2,500 lines of kerned text, as a
// dense converted page holds them, with the state parts shared in runs.
void BM_GeneratePageContent(benchmark::State& state) {
    // The document, the page and all 5,000 objects are built once before the loop, so only the
    // writer's work is timed.
    auto doc = CPDF_Document::CreateNew();
    CPDF_Page page(doc.get(), doc->CreateNewPage(-1, {0, 0, 595, 842}));
    CPDF_Dictionary fontDict = doc->NewDictionary();
    fontDict.SetNameFor("Type", "Font");
    fontDict.SetNameFor("Subtype", "Type1");
    fontDict.SetNameFor("BaseFont", "Helvetica");
    doc->AddIndirectObject(fontDict);
    auto font = std::make_shared<CPDF_Font>(fontDict, 1);
    // A fixed seed places the objects alike in each run, which keeps the times and the bytes
    // counter comparable.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0.0f, 595.0f);
    CPDF_PathObject* shared = nullptr;
    for (int i = 0; i < 2500; ++i) {
        auto path = std::make_unique<CPDF_PathObject>();
        // Each run of ten paths has one set of states: path 0 sets its own and paths 1 to 9 copy
        // them, path 10 starts the next run, giving 250 runs in all. The null test matters only
        // until the first path is added.
        if (shared && i % 10 != 0) {
            path->CopyStates(*shared);
        } else {
            path->m_ColorState.SetFillColor(CPDF_Color(CPDF_Color::kDeviceRGB, {0.2f, 0.4f, 0.6f}));
            path->m_ColorState.SetStrokeColor(CPDF_Color(CPDF_Color::kDeviceGray, {0.1f}));
            path->m_GraphState.SetLineWidth(0.75f);
        }
        const float x = coordinate(random), y = coordinate(random);
        path->m_Path.AppendPoint(x, y, CFX_PathData::kMoveTo);
        path->m_Path.AppendPoint(x + 12.5f, y + 3.25f, CFX_PathData::kLineTo);
        path->m_Path.AppendPoint(x + 20.125f, y - 7.5f, CFX_PathData::kLineTo);
        // The close flag on the fourth point joins it back to the first, so no fifth point is
        // added.
        path->m_Path.AppendPoint(x + 4.0625f, y - 11.0f, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
        path->m_FillType = CPDF_PathObject::kFillWinding;
        path->m_bStroke = true;
        CPDF_PathObject* added = page.AppendPageObject(std::move(path));
        // path was moved from by the append, so the pointer it returned is kept instead. It must
        // stay usable for the next nine copies, which means the page may not drop the object
        // meanwhile.
        if (i % 10 == 0) shared = added;
    }
    for (int i = 0; i < 2500; ++i) {
        auto text = std::make_unique<CPDF_TextObject>();
        text->m_TextState.SetFont(font);
        text->m_TextState.SetFontSize(10.5f);
        text->m_TextState.SetMatrix(1, 0, 0, 1);
        text->SetPosition(coordinate(random), coordinate(random));
        // Three segments take two kerning values, one for each gap: -120 between "Kelv" and "ane",
        // 35 between "ane" and " Reader".
        text->SetSegments({{'K', 'e', 'l', 'v'}, {'a', 'n', 'e'}, {' ', 'R', 'e', 'a', 'd', 'e', 'r'}}, {-120, 35});
        page.AppendPageObject(std::move(text));
    }
    CPDF_ContentWriter writer;
    std::string content;
    for (auto _ : state) {
        // Emptied before each pass so that the bytes counter below gives the size of one page's
        // content, not a sum over the iterations.
        content.clear();
        writer.GeneratePageContent(content, &page);
        benchmark::DoNotOptimize(content.data());
    }
    state.counters["objects"] = static_cast<double>(page.GetPageObjectCount());
    state.counters["bytes"] = static_cast<double>(content.size());
}
BENCHMARK(BM_GeneratePageContent)->Unit(benchmark::kMillisecond);

// A page picture: white paper, grey text-like strokes, a coloured photo
// block, a transparent margin and a half-transparent stamp.
std::unique_ptr<CFX_DIBitmap> A4Picture() {
    // 210 mm / 25.4 * 150 gives 1240 and 297 mm gives 1754, both rounded.
    constexpr int kWidth = 1240, kHeight = 1754;  // A4 at 150 dpi
    auto bitmap = CFX_DIBitmap::Create(kWidth, kHeight, DibFormat::kBgra);
    std::mt19937 random(11);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = bitmap->GetScanline(y);
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = row + x * 4;
            uint32_t argb = 0xFFFFFFFFu;
            if (x < 40 || x >= kWidth - 40) argb = 0;
            else if (y > 200 && y < 700 && x > 150 && x < 1090)
                argb = 0xFF000000u | ((x * 255 / kWidth) << 16) | ((y * 255 / kHeight) << 8) | (random() & 0x3F);
            else if (y % 24 < 12 && (random() & 7) == 0) argb = 0xFF202020u;
            // A separate test, not part of the chain above: the stamp replaces whatever was chosen
            // for the pixel and is not blended over it.
            if (y > 1300 && y < 1600 && x > 800 && x < 1100) argb = 0x80E00000u;
            // argb holds straight alpha up to here. The stamp's red of 224 at alpha 128 comes to
            // about 112 once premultiplied.
            PremultiplyArgb(argb, p);
        }
    }
    return bitmap;
}

void BM_SetImageBitmapA4Bgra(benchmark::State& state) {
    const auto bitmap = A4Picture();
    size_t bytes = 0;
    for (auto _ : state) {
        // Making the document and tearing it down are kept off the clock, as each iteration needs
        // a new one to set the image in.
        state.PauseTiming();
        auto doc = CPDF_Document::CreateNew();
        CPDF_Image image(doc.get());
        state.ResumeTiming();
        if (!SetImageBitmap(image, {bitmap.get(), {}, false}, kImageLossless)) state.SkipWithError("refused");
        state.PauseTiming();
        std::string data;
        image.GetStream().GetRawData(data);
        bytes = data.size();
        // The image outlives the document by a few lines, so it gives up its stream before the
        // document goes.
        image.SetStream({});
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["image_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SetImageBitmapA4Bgra)->Unit(benchmark::kMillisecond);

}  // namespace
