// The font embedding of a save.
//
//   EmbedPass/N   the embedding pass over a 100-page document whose text is
//                 drawn in one installed Noto CJK face (a CFF face of a
//                 collection), N distinct ideographs per page, none repeated
//                 across pages: pages read, glyphs collected, the subset
//                 made and stored, the text rewritten. The counters give the
//                 subset's size, which grows with the glyphs used. Target:
//                 under 2 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/Library.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CDocFontEmbedder.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CResources.h"
#include "tests/ofd/page/EmbedFixture.h"

namespace {

constexpr int kPages = 100;

std::string BenchPackage(int charsPerPage) {
    using namespace XK::test;
    std::string pages;
    for (int p = 0; p < kPages; ++p)
        pages += "<ofd:Page ID=\"" + std::to_string(1 + p) + "\" BaseLoc=\"Pages/Page_" + std::to_string(p) +
                 "/Content.xml\"/>";
    std::vector<PartText> parts = {
        {"OFD.xml", OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml",
         DocumentXml("<ofd:MaxUnitID>100000</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                     "</ofd:PhysicalBox></ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes>",
                     pages)},
        {"Doc_0/PublicRes.xml",
         XmlPart("Res", "<ofd:Fonts>" + FontEntry(3, "Noto Sans CJK SC") + "</ofd:Fonts>", " BaseLoc=\"Res\"")},
    };
    uint32_t id = 1000;
    for (int p = 0; p < kPages; ++p) {
        std::string objects;
        for (int k = 0; k < charsPerPage; k += 10) {
            std::wstring text;
            for (int c = k; c < k + 10 && c < charsPerPage; ++c)
                text += static_cast<wchar_t>(0x4E00 + (p * charsPerPage + c) % 20000);
            objects += TextObject(id++, "3", {XK::WideToUtf8(text)});
        }
        parts.push_back({"Doc_0/Pages/Page_" + std::to_string(p) + "/Content.xml",
                         XmlPart("Page", "<ofd:Content>" + Layer(objects) + "</ofd:Content>")});
    }
    return MakePackage(parts);
}

void EmbedPass(benchmark::State& state) {
    const std::string package = BenchPackage(static_cast<int>(state.range(0)));
    int64_t subsetBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        XK::test::OpenedDocument opened = XK::test::OpenEmbedDocument(package);
        if (!opened.document) {
            state.SkipWithError("the package does not open");
            return;
        }
        opened.document->SetFontEmbedMode(0);
        state.ResumeTiming();
        XK::CDocFontEmbedder(opened.document).Run();
        state.PauseTiming();
        std::shared_ptr<XK::CResourceObject> font = opened.document->GetResources()->GetResourceByID(3);
        XK::CStreamRef subset = static_cast<XK::CFont*>(font.get())->GetFontFileStream();
        if (!subset) {
            state.SkipWithError("nothing was embedded (is Noto Sans CJK SC installed?)");
            return;
        }
        subsetBytes = subset->GetSize();
        state.ResumeTiming();
    }
    state.counters["glyphs"] = static_cast<double>(state.range(0) * kPages);
    state.counters["subset_bytes"] = static_cast<double>(subsetBytes);
}
BENCHMARK(EmbedPass)->Arg(10)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
