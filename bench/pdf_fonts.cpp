// Fonts of the PDFs the library writes: AddType0FontWithToUnicode of a whole
// CJK TrueType face of more than 10 MB (a face of an installed collection,
// written as a TrueType font of its own, with the widths of every glyph and
// a ToUnicode map of every mapped glyph), into a new document each time, as
// a caller waits for it, and the same with the document written out.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "ofd/convert/PdfFontWriter.h"
#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CPDF_Creator.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/FontCatalog.h"

namespace {

// Face 0 of the installed file, loaded once; null when it is missing.
const XK::Font* InstalledFace(const std::string& fileName) {
    static std::map<std::string, std::unique_ptr<XK::Font>> fonts;
    auto& font = fonts[fileName];
    if (!font) {
        for (const XK::InstalledFace& face : *XK::GetInstalledFaces()) {
            if (std::filesystem::path(face.file).filename() != fileName || face.index != 0) continue;
            auto loaded = std::make_unique<XK::Font>();
            if (loaded->LoadInstalled(face.file, 0)) font = std::move(loaded);
            break;
        }
    }
    return font.get();
}

void AddWholeCjkFace(benchmark::State& state, const std::string& fileName, bool save) {
    const XK::Font* font = InstalledFace(fileName);
    if (!font) {
        state.SkipWithError((fileName + " is not installed").c_str());
        return;
    }
    size_t written = 0;
    for (auto _ : state) {
        std::unique_ptr<XK::CPDF_Document> doc = XK::CPDF_Document::CreateNew();
        XK::CPDF_Dictionary type0 = XK::AddType0FontWithToUnicode(*doc, *font);
        if (!type0) {
            state.SkipWithError("no font was made");
            return;
        }
        if (save) {
            XK::CPDF_Dictionary page = doc->CreateNewPage(-1, {0, 0, 595, 842});
            page.SetNewDictFor("Resources").SetNewDictFor("Font").SetReferenceFor("F1", type0);
            XK::CStreamRef out = XK::CreateNamedMemoryStreamShared(L"out.pdf");
            if (!XK::CPDF_Creator(doc.get(), out.Get()).Create()) {
                state.SkipWithError("the PDF was not written");
                return;
            }
            written = static_cast<size_t>(out->GetSize());
        }
        benchmark::DoNotOptimize(type0);
    }
    state.counters["program MB"] = static_cast<double>(font->GetProgramSize()) / 1e6;
    state.counters["glyphs"] = font->GetGlyphCount();
    if (save) state.counters["PDF MB"] = static_cast<double>(written) / 1e6;
}

void AddType0FontWithToUnicode_WenQuanYiZenHei(benchmark::State& state) {
    AddWholeCjkFace(state, "wqy-zenhei.ttc", false);
}
void AddType0FontWithToUnicode_ArPlUMing(benchmark::State& state) { AddWholeCjkFace(state, "uming.ttc", false); }
void AddType0FontWithToUnicode_WenQuanYiZenHeiSaved(benchmark::State& state) {
    AddWholeCjkFace(state, "wqy-zenhei.ttc", true);
}

BENCHMARK(AddType0FontWithToUnicode_WenQuanYiZenHei)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AddType0FontWithToUnicode_ArPlUMing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AddType0FontWithToUnicode_WenQuanYiZenHeiSaved)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
