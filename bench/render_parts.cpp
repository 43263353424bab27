// The costly pieces of the render core on their own: a radial shading over
// 2000 x 2000 pixels, an A4 page filled with a 5 mm pattern cell at 150 dpi,
// a 4000 x 3000 JPEG decoded (and cached), a 5000 x 5000 JPEG 2000 image
// decoded at reduction 3, and an 8.4-megapixel photo shrunk to its page.
#include <benchmark/benchmark.h>


#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "tests/ofd/render/ImageFiles.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Library.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CShading.h"
#include "ofd/pdfext/FzImageScale.h"
#include "ofd/pdfext/IdleWorkers.h"
#include "ofd/render/CArgbBuffer.h"
#include "ofd/render/CDecodedImage.h"
#include "ofd/render/RenderPage.h"
#include "ofd/render/ShadingFill.h"

namespace {

// Goes into the root element of each XML text built below, to bind the ofd prefix that its
// elements use.
const char kNs[] = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// The static makes the library start on the first call only, whichever benchmark a filter lets run
// first.
bool Start() {
    static bool started = XK::InitLibrary();
    return started;
}

// Builds the shading from XML as a document would give it, red to green to blue over three
// segments. Parsing stays outside the loop, so only the drawing is timed.
void RadialShading2000(benchmark::State& state) {
    Start();
    std::string text = std::string("<ofd:FillColor ") + kNs +
                       "><ofd:RadialShd StartPoint=\"800 900\" EndPoint=\"1000 1000\" StartRadius=\"50\" "
                       "EndRadius=\"1200\" Extend=\"3\" Eccentricity=\"0.3\" Angle=\"20\"><ofd:Segment Position=\"0\">"
                       "<ofd:Color Value=\"255 0 0\"/></ofd:Segment><ofd:Segment Position=\"0.5\"><ofd:Color "
                       "Value=\"0 255 0\"/></ofd:Segment><ofd:Segment Position=\"1\"><ofd:Color Value=\"0 0 255\"/>"
                       "</ofd:Segment></ofd:RadialShd></ofd:FillColor>";
    // Declared before the colour read from it, so the XML tree is destroyed after the colour.
    XK::XmlDocumentPtr doc(XK::XmlParseMemory(text.data(), text.size()));
    std::unique_ptr<XK::CColor> color = XK::ReadColor(XK::XmlGetRootElement(doc.get()), false);
    auto buffer = XK::CArgbBuffer::Create(2000, 2000);
    for (auto _ : state) {
        // The cast is unchecked and relies on the RadialShd element in the text above; another
        // kind of shading there needs another cast and another draw call. The buffer is not
        // cleared between rounds, so later rounds draw over the first result.
        XK::DrawRadialShading(XK::CFX_Matrix(), false, *buffer, static_cast<XK::CRadiaShading*>(color.get()));
        benchmark::DoNotOptimize(buffer->GetRow(1000)[1000]);
    }
}
BENCHMARK(RadialShading2000)->Unit(benchmark::kMillisecond);

// Writes one text as one entry of the archive. Call it between ZipCreateArchive and ZipCommit.
void Add(XK::ZipWriterHandle* zip, const std::wstring& name, const std::string& text) {
    XK::CStreamRef part = XK::CreateMemoryStreamCopy(text.data(), text.size());
    XK::ZipAddEntry(zip, part.Get(), name, XK::kZipMethodDefault);
}

// Writes a three-part package into memory, opens it through the ordinary parser and draws its only
// page, so the pattern takes the same path as one in a file.
void PatternCellOverA4(benchmark::State& state) {
    Start();
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    XK::CStreamRef out = XK::CreateNamedMemoryStreamShared(L"pattern.ofd");
    XK::ZipWriterHandle* zip = XK::ZipCreateArchive(out.Get());
    // The parts find each other by path: this one names Doc_0/Document.xml, which names the page
    // content relative to its own folder. Renaming an entry means changing the reference to it as
    // well.
    Add(zip, L"OFD.xml",
        head + "<ofd:OFD " + kNs + " Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml"
                                   "</ofd:DocRoot></ofd:DocBody></ofd:OFD>");
    Add(zip, L"Doc_0/Document.xml",
        head + "<ofd:Document " + kNs + "><ofd:CommonData><ofd:MaxUnitID>20</ofd:MaxUnitID><ofd:PageArea>"
                                        "<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea></ofd:CommonData>"
                                        "<ofd:Pages><ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/></ofd:Pages>"
                                        "</ofd:Document>");
    // The 5 mm cell repeats over 210 x 297 mm, which is 42 columns and 60 rows, the last row cut:
    // 2520 cells. Each paints a 2.5 mm square, a quarter of its area, in one corner.
    Add(zip, L"Doc_0/Pages/Page_0/Content.xml",
        head + "<ofd:Page " + kNs +
            "><ofd:Content><ofd:Layer ID=\"2\"><ofd:PathObject ID=\"3\" Boundary=\"0 0 210 297\" Fill=\"true\" "
            "Stroke=\"false\"><ofd:FillColor><ofd:Pattern Width=\"5\" Height=\"5\"><ofd:CellContent><ofd:PathObject "
            "ID=\"4\" Boundary=\"0 0 5 5\" Fill=\"true\"><ofd:FillColor Value=\"200 30 30\"/><ofd:AbbreviatedData>"
            "M 0 0 L 2.5 0 L 2.5 2.5 L 0 2.5 C</ofd:AbbreviatedData></ofd:PathObject></ofd:CellContent></ofd:Pattern>"
            "</ofd:FillColor><ofd:AbbreviatedData>M 0 0 L 210 0 L 210 297 L 0 297 C</ofd:AbbreviatedData>"
            "</ofd:PathObject></ofd:Layer></ofd:Content></ofd:Page>");
    // A ZIP archive's directory is written at its end, so the archive has to be finished before
    // the parser reads the same stream.
    XK::ZipCommit(zip);
    std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(out->Retain()));
    XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    if (!document) {
        state.SkipWithError("the generated package did not open");
        return;
    }
    XK::CPage* page = document->GetPage(0);
    // 210 * 150 / 25.4 is 1240.2 and 297 * 150 / 25.4 is 1753.9. A cell is then about 29.5 pixels
    // wide, so neighbouring cells do not start at the same fraction of a pixel.
    const int w = 1240, h = 1754;  // A4 at 150 dpi
    auto bitmap = XK::CFX_DIBitmap::Create(w, h, XK::DibFormat::kBgra);
    XK::CFX_Matrix matrix = XK::GetPageFitMatrix(page, w, h, 0);
    for (auto _ : state) {
        bitmap->Clear(0xFFFFFFFF);
        XK::RenderPageToBitmap(page, matrix, bitmap.get(), nullptr);
    }
}
BENCHMARK(PatternCellOverA4)->Unit(benchmark::kMillisecond);

// The bytes of an encoded test image.
std::vector<uint8_t> Bytes(const std::string& file) { return std::vector<uint8_t>(file.begin(), file.end()); }

// The encoding is done once, before the loop. A round covers handing over the data, the decoding
// and the registry call.
void DecodeJpeg4000x3000(benchmark::State& state) {
    Start();
    std::vector<uint8_t> jpeg = Bytes(XK::test::EncodeJpeg(
        4000, 3000,
        [](int x, int y) {
            // Red follows x, green y and blue x ^ y, each in its low 8 bits: the pixel at (300,
            // 10) is 0xFF2C0A26. The picture varies everywhere, so the decoder gets no large flat
            // areas.
            return 0xFF000000u | (static_cast<uint32_t>(x & 0xFF) << 16) |
                   (static_cast<uint32_t>(y & 0xFF) << 8) | static_cast<uint32_t>((x ^ y) & 0xFF);
        },
        85));
    XK::CDocumentRegistry* registry = XK::GetDocumentRegistry();
    for (auto _ : state) {
        // A new object each round, so that no round can find the pixels decoded by the one before.
        auto image = std::make_shared<XK::CDecodedImage>();
        image->SetData(jpeg);
        if (image->Decode() != XK::kDecodeFinished) {
            state.SkipWithError("decode failed");
            return;
        }

        // The same key is used in each round, so after the first one the time includes how the
        // registry deals with a repeated key.
        registry->AddBitmap("bench", 1, image);
    }
}
BENCHMARK(DecodeJpeg4000x3000)->Unit(benchmark::kMillisecond);

void DecodeJpx5000Reduced(benchmark::State& state) {
    Start();
    std::vector<uint8_t> jpx = Bytes(XK::test::EncodeJpx(5000, 5000, 1, [](int x, int y) {
        // One value for red, green and blue gives a grey picture.
        const uint32_t v = static_cast<uint32_t>((x ^ y) & 0xFF);
        return 0xFF000000u | v << 16 | v << 8 | v;
    }));
    for (auto _ : state) {
        XK::CDecodedImage image;
        image.SetData(jpx);
        // The width shows that the reduction took place: 5000 halved three times is 625. If the
        // decoder chose another reduction, the benchmark would end with an error instead of
        // reporting a time for different work.
        if (image.Decode() != XK::kDecodeFinished || image.GetBitmap()->GetWidth() != 625) {
            state.SkipWithError("decode failed");
            return;
        }
    }
}
BENCHMARK(DecodeJpx5000Reduced)->Unit(benchmark::kMillisecond);

// The photo of zsbk.ofd's template (3508 x 2408, 8.4 megapixels) shrunk to
// the 2168 x 1488 pixels it covers on its page at 200 dpi: in one piece on
// the drawing thread (0) and in strips over the idle helpers (1), the time
// the drawing thread waits for it.
void ScalePhotoAt200Dpi(benchmark::State& state) {
    Start();
    auto photo = XK::CFX_DIBitmap::Create(3508, 2408, XK::DibFormat::kBgr);
    for (int y = 0; y < photo->GetHeight(); ++y) {
        uint8_t* row = photo->GetScanline(y);
        // x counts bytes over the whole pitch, not pixels, so the three channels of a pixel
        // differ. Byte 10 of row 2 is (70 + 26) ^ 1 = 97; larger sums keep their low 8 bits.
        for (int x = 0; x < photo->GetPitch(); ++x) row[x] = static_cast<uint8_t>((x * 7 + y * 13) ^ (x >> 3));
    }
    const bool strips = state.range(0) != 0;
    for (auto _ : state) {
        // Both ways make the same size, about 0.618 of each side. The last argument of 1 keeps the
        // work in a single strip, the baseline for the other run.
        auto scaled = strips ? XK::ScaleBitmap(*photo, 2168, 1488) : XK::ScaleBitmapInStrips(*photo, 2168, 1488, 1);
        if (!scaled) {
            state.SkipWithError("scale failed");
            return;
        }
        benchmark::DoNotOptimize(scaled->GetBuffer());
    }
    // Recorded because the gain from strips depends on how many helpers the machine offers; the
    // single-piece run reports 0.
    state.counters["helpers"] = strips ? XK::IdleWorkerCount() : 0;
}
// Wall-clock time is needed: the CPU time of the drawing thread would leave out what the helpers
// do while it waits, and make the strips look cheaper than they are.
BENCHMARK(ScalePhotoAt200Dpi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
