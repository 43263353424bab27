// The resource clean-up of a generated 1,000-page package: every page draws
// text in one of ten fonts and one of ten images; the document also carries
// ten unused fonts and images and pairs of byte-identical files. Counters:
// pages_held, the pages still parsed after the clean-up (0: pages read for
// the walk were released, so memory does not grow with the page count), and
// max_rss_mb, the peak resident size of the process.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <string>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Library.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/page/CPage.h"

namespace {

constexpr int kPages = 1000;
constexpr int kUsed = 10;    // fonts and images the pages use
constexpr int kUnused = 10;  // fonts and images nothing uses
const char kNs[] = "http://www.ofdspec.org/2016";
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

void Add(XK::ZipWriterHandle* zip, const std::wstring& name, const std::string& text) {
    XK::CStreamRef part = XK::CreateMemoryStreamCopy(text.data(), text.size());
    XK::ZipAddEntry(zip, part.Get(), name, XK::kZipMethodDefault);
}

// File bytes: resources 2k and 2k+1 share their content, so that the
// clean-up has files to merge.
std::string FileBytes(const char* kind, int index) {
    return std::string(kind) + std::to_string(index / 2) + std::string(4096, 'x');
}

XK::CStreamRef MakePackage() {
    XK::CStreamRef out = XK::CreateNamedMemoryStreamShared(L"cleanup.ofd");
    XK::ZipWriterHandle* zip = XK::ZipCreateArchive(out.Get());
    Add(zip, L"OFD.xml",
        kHead + "<ofd:OFD xmlns:ofd=\"" + kNs +
            "\" Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml"
            "</ofd:DocRoot></ofd:DocBody></ofd:OFD>");

    // Fonts have IDs 1..20, images 101..120.
    std::string fonts;
    std::string media;
    for (int i = 0; i < kUsed + kUnused; ++i) {
        fonts += "<ofd:Font ID=\"" + std::to_string(1 + i) + "\" FontName=\"F\"><ofd:FontFile>f" +
                 std::to_string(i) + ".ttf</ofd:FontFile></ofd:Font>";
        media += "<ofd:MultiMedia ID=\"" + std::to_string(101 + i) + "\" Type=\"Image\"><ofd:MediaFile>m" +
                 std::to_string(i) + ".png</ofd:MediaFile></ofd:MultiMedia>";
        Add(zip, L"Doc_0/Res/f" + std::to_wstring(i) + L".ttf", FileBytes("font", i));
        Add(zip, L"Doc_0/Res/m" + std::to_wstring(i) + L".png", FileBytes("image", i));
    }
    Add(zip, L"Doc_0/PublicRes.xml",
        kHead + "<ofd:Res xmlns:ofd=\"" + kNs + "\" BaseLoc=\"Res\"><ofd:Fonts>" + fonts +
            "</ofd:Fonts></ofd:Res>");
    Add(zip, L"Doc_0/DocumentRes.xml",
        kHead + "<ofd:Res xmlns:ofd=\"" + kNs + "\" BaseLoc=\"Res\"><ofd:MultiMedias>" + media +
            "</ofd:MultiMedias></ofd:Res>");

    std::string pages;
    for (int i = 0; i < kPages; ++i)
        pages += "<ofd:Page ID=\"" + std::to_string(1000 + i) + "\" BaseLoc=\"Pages/Page_" +
                 std::to_string(i) + "/Content.xml\"/>";
    Add(zip, L"Doc_0/Document.xml",
        kHead + "<ofd:Document xmlns:ofd=\"" + kNs + "\"><ofd:CommonData><ofd:MaxUnitID>900000"
            "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
            "</ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes><ofd:DocumentRes>"
            "DocumentRes.xml</ofd:DocumentRes></ofd:CommonData><ofd:Pages>" +
            pages + "</ofd:Pages></ofd:Document>");

    for (int i = 0; i < kPages; ++i) {
        std::string objects;
        for (int line = 0; line < 20; ++line)
            objects += "<ofd:TextObject ID=\"" + std::to_string(10000 + line) +
                       "\" Boundary=\"10 " + std::to_string(10 + line * 12) + " 190 10\" Font=\"" +
                       std::to_string(1 + (i + line) % kUsed) +
                       "\" Size=\"4\"><ofd:TextCode X=\"0\" Y=\"4\">Line of text</ofd:TextCode>"
                       "</ofd:TextObject>";
        objects += "<ofd:ImageObject ID=\"10100\" Boundary=\"10 260 50 30\" CTM=\"50 0 0 30 0 0\" "
                   "ResourceID=\"" + std::to_string(101 + i % kUsed) + "\"/>";
        Add(zip, L"Doc_0/Pages/Page_" + std::to_wstring(i) + L"/Content.xml",
            kHead + "<ofd:Page xmlns:ofd=\"" + kNs + "\"><ofd:Content><ofd:Layer ID=\"9999\">" +
                objects + "</ofd:Layer></ofd:Content></ofd:Page>");
    }
    XK::ZipCommit(zip);
    return out;
}

double MaxRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void CleanUpThousandPages(benchmark::State& state) {
    XK::InitLibrary();
    XK::CStreamRef package = MakePackage();
    int held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(package->Retain()));
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        if (!document) {
            state.SkipWithError("the generated package did not open");
            return;
        }
        state.ResumeTiming();

        document->CleanUpResources();

        state.PauseTiming();
        held = 0;
        for (int i = 0; i < document->GetPageCount(); ++i)
            if (document->GetPage(i)->IsParsed()) ++held;
        parser.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = kPages;
    state.counters["pages_held"] = held;
    state.counters["max_rss_mb"] = MaxRssMb();
}
BENCHMARK(CleanUpThousandPages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
