// Reading the page sizes of a generated 4,000-page package: every page's
// PhysicalBox from the head of its part, without parsing the pages. Each
// iteration opens the package anew (not timed), so that no page has read its
// Area before; counter sec_per_page (seconds per page).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Library.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/page/CPage.h"

namespace {

// Shared by the package generator, the page count check, the timed loop and the counters, so the
// four stay in step when it changes.
constexpr int kPages = 4000;
const char kNs[] = "http://www.ofdspec.org/2016";

void Add(XK::ZipWriterHandle* zip, const std::wstring& name, const std::string& text) {
    XK::CStreamRef part = XK::CreateMemoryStreamCopy(text.data(), text.size());
    XK::ZipAddEntry(zip, part.Get(), name, XK::kZipMethodDefault);
}

// Pages with a template reference, an Area and a content of 40 text
// objects, so that a page part is well beyond the 4,096 bytes read.
XK::CStreamRef MakePackage() {
    XK::CStreamRef out = XK::CreateNamedMemoryStreamShared(L"sizes.ofd");
    XK::ZipWriterHandle* zip = XK::ZipCreateArchive(out.Get());
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    Add(zip, L"OFD.xml",
        head + "<ofd:OFD xmlns:ofd=\"" + kNs +
            "\" Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml"
            "</ofd:DocRoot></ofd:DocBody></ofd:OFD>");
    std::string pages;
    // IDs count from 1 but folders from 0: i = 0 gives ID 1 at Pages/Page_0/Content.xml. The paths
    // are relative to Doc_0 and must match the part names added below.
    for (int i = 0; i < kPages; ++i)
        pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
                 "/Content.xml\"/>";
    Add(zip, L"Doc_0/Document.xml",
        head + "<ofd:Document xmlns:ofd=\"" + kNs + "\"><ofd:CommonData><ofd:MaxUnitID>" +
            std::to_string(kPages * 50) +
            "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
            "</ofd:PageArea></ofd:CommonData><ofd:Pages>" + pages + "</ofd:Pages></ofd:Document>");
    // Built once and shared by the pages. Each object is 190 bytes, so 40 of them add 7,600 bytes
    // after the Area.
    std::string objects;
    for (int k = 0; k < 40; ++k)
        objects += "<ofd:TextObject ID=\"" + std::to_string(100 + k) +
                   "\" Boundary=\"10 10 100 8\" Font=\"3\" Size=\"4.2\"><ofd:FillColor Value=\"0 0 0\"/>"
                   "<ofd:TextCode X=\"0\" Y=\"6\" DeltaX=\"g 9 4.2\">Line of page text</ofd:TextCode>"
                   "</ofd:TextObject>";
    // Widths cycle through 200 to 219: page 19 is 219 wide and page 20 is 200 again, so most
    // differ from the document's default of 210.
    for (int i = 0; i < kPages; ++i)
        Add(zip, L"Doc_0/Pages/Page_" + std::to_wstring(i) + L"/Content.xml",
            head + "<ofd:Page xmlns:ofd=\"" + kNs + "\"><ofd:Template TemplateID=\"1\" ZOrder=\"Background\"/>"
                   "<ofd:Area><ofd:PhysicalBox>0 0 " + std::to_string(200 + i % 20) +
                   " 297</ofd:PhysicalBox></ofd:Area><ofd:Content><ofd:Layer ID=\"99\">" + objects +
                   "</ofd:Layer></ofd:Content></ofd:Page>");
    XK::ZipCommit(zip);
    return out;
}

void ReadFourThousandPageSizes(benchmark::State& state) {
    XK::InitLibrary();
    XK::CStreamRef package = MakePackage();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Retain gives the parser a reference of its own; package keeps the stream alive for the
        // next iteration.
        std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(package->Retain()));
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        // The timed loop uses GetPage(i) without a null check, so the page count is confirmed
        // first.
        if (!document || document->GetPageCount() != kPages) {
            state.SkipWithError("the generated package did not open");
            return;
        }
        state.ResumeTiming();
        // Summing the widths gives every box read a use; DoNotOptimize then keeps the compiler
        // from dropping the loop.
        for (int i = 0; i < kPages; ++i) total += document->GetPage(i)->GetBox(0).width;
        benchmark::DoNotOptimize(total);
        // Tearing down the parser stays out of the measured time. The timer must run again before
        // the iteration ends, because the next one begins by pausing it.
        state.PauseTiming();
        parser.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = kPages;
    // The rate is kPages times the iterations over the elapsed time, and kInvert flips it:
    // iterations of 20 ms give 0.02 / 4000 = 5 microseconds per page.
    state.counters["sec_per_page"] =
        benchmark::Counter(static_cast<double>(kPages), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(ReadFourThousandPageSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
