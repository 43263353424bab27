// Saving a large package in which one page changed.
//
//   SaveOneChangedPage  a generated package of 500 pages (about 50 MB, stored
//                       entries) is opened, one page's content is replaced
//                       and the package is saved to a new file through the
//                       read creator (Start, Continue, Close). Only the save
//                       is timed. Counters: the package size, the changed
//                       part's size, and the peak resident memory the save
//                       added above what the process held before it (from
//                       VmHWM after trimming the heap and resetting the peak
//                       through clear_refs; -1 when the kernel does not allow
//                       the reset).
//   CalcMaxUsedIDThousandPages  CalcMaxUsedID over a generated package of
//                       1,000 pages of 50 KB; counters: the ID found and the
//                       peak extra resident memory, which should stay flat
//                       (about one page) rather than grow with the pages.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadCreator.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/Library.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/page/CPage.h"

namespace {

using Clock = std::chrono::steady_clock;

// With 100 KB a page this gives 500 * 102,400 = 51,200,000 bytes of page content, the package's 50
// MB.
constexpr int kPageCount = 500;
constexpr size_t kPageContentSize = 100 * 1024;
// Zero-based index 250, in the middle of the package. The same page has ID 251 in Document.xml and
// its content in Page_250.
constexpr int kChangedPage = kPageCount / 2;

const char kNs[] = "http://www.ofdspec.org/2016";

// DocRoot has to match the entry name MakeLargePackage gives the document part.
std::string EntryFileXml() {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD xmlns:ofd=\"") + kNs +
           "\" Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo>"
           "<ofd:DocID>0123456789abcdef0123456789abcdef</ofd:DocID></ofd:DocInfo>"
           "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
}

// BaseLoc is relative to the document's folder: "Pages/Page_0/Content.xml" is the entry
// "Doc_0/Pages/Page_0/Content.xml". IDs count from 1 while the folder numbers count from 0.
std::string DocumentXml(int pageCount) {
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Document xmlns:ofd=\"") +
                      kNs + "\"><ofd:CommonData><ofd:MaxUnitID>" +
                      std::to_string(pageCount + 1) +
                      "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                      "</ofd:PhysicalBox></ofd:PageArea></ofd:CommonData><ofd:Pages>";
    for (int i = 0; i < pageCount; ++i)
        xml += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" +
               std::to_string(i) + "/Content.xml\"/>";
    xml += "</ofd:Pages></ofd:Document>";
    return xml;
}

// The note goes into an XML comment, so "original" and "changed" give texts that differ while the
// drawn objects stay the same.
std::string PageContentXml(int page, const char* note, size_t size = kPageContentSize) {
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"") +
                      kNs + "\"><!-- page " + std::to_string(page) + " " + note +
                      " --><ofd:Content><ofd:Layer ID=\"" + std::to_string(100000 + page) + "\">";
    int id = 0;
    // Objects are added until fewer than 200 bytes remain. One object takes about 133 bytes and
    // the closing tags 37, so the text ends slightly below size and does not exceed it.
    while (xml.size() + 200 < size) {
        // A page has a block of 1,000 IDs. A 100 KB page uses about 770 of them, so pages do not
        // overlap; larger pages would need a wider block. Layer IDs start at 100000 and stay below
        // these for the page counts used here.
        xml += "<ofd:PathObject ID=\"" + std::to_string(200000 + page * 1000 + id++) +
               "\" Boundary=\"10 10 50 50\"><ofd:AbbreviatedData>M 0 0 L 50 50 L 0 50 C"
               "</ofd:AbbreviatedData></ofd:PathObject>";
    }
    xml += "</ofd:Layer></ofd:Content></ofd:Page>";
    return xml;
}

bool AddText(XK::ZipWriterHandle* writer, const std::string& name, const std::string& text) {
    XK::CStreamRef input = XK::CreateMemoryStreamCopy(text.data(), text.size());
    return input && XK::ZipAddEntryA(writer, input.Get(), name, XK::kZipMethodStore);
}

// The process ID keeps parallel runs apart. The same name gives the same path for the whole
// process, which main relies on to remove the source package.
std::filesystem::path TempPath(const char* what) {
    return std::filesystem::temp_directory_path() /
           ("kr_bench_save_changed_" + std::to_string(getpid()) + "_" + what + ".ofd");
}

// Holds plain values and no library object, so a static instance can outlive DestroyLibrary. ok
// stays false until the archive is committed, and size means something only when ok is true.
struct LargePackage {
    std::filesystem::path path;
    int64_t size = 0;
    bool ok = false;
};

LargePackage MakeLargePackage(int pageCount, size_t pageSize, const char* what) {
    LargePackage package;
    package.path = TempPath(what);
    // The writer works on this stream by raw pointer, so the stream is declared first and held
    // until after the commit.
    XK::CStreamRef output =
        XK::CStreamRef::Adopt(XK::OpenFileStream(package.path.wstring(), XK::kFileCreateTruncate));
    if (!output) return package;
    XK::ZipWriterHandle* writer = XK::ZipCreateArchive(output.Get());
    if (!writer) return package;
    bool ok = AddText(writer, "OFD.xml", EntryFileXml()) &&
              AddText(writer, "Doc_0/Document.xml", DocumentXml(pageCount));
    // The first entry that fails ends the loop, and ok carries the failure to the check after the
    // commit.
    for (int i = 0; ok && i < pageCount; ++i)
        ok = AddText(writer, "Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml",
                     PageContentXml(i, "original", pageSize));
    // ZipCommit is the left operand so that it runs even when an entry failed. The size is read
    // afterwards because a ZIP's directory is written at the end.
    if (!XK::ZipCommit(writer) || !ok) return package;
    package.size = output->GetSize();
    package.ok = true;
    return package;
}

// A field of /proc/self/status in kB; -1 when absent.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon makes the whole field name match. For "VmHWM:   51200 kB", stol skips the blanks,
    // stops at the unit and gives 51200.
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

// Resets the peak resident size to the current one.
bool ResetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The write is buffered until here. Without the flush, a refusal by the kernel would not yet
    // show in the stream state returned below.
    clear.flush();
    return static_cast<bool>(clear);
}

void SaveOneChangedPage(benchmark::State& state) {
    // Generated on the first call and reused if the benchmark library calls the function again, so
    // the file is left for main to remove.
    static const LargePackage package = MakeLargePackage(kPageCount, kPageContentSize, "source");
    if (!package.ok) {
        state.SkipWithError("could not generate the package");
        return;
    }
    const std::string changed = PageContentXml(kChangedPage, "changed");
    const std::filesystem::path outputPath = TempPath("output");
    double peakExtraMb = -1;
    for (auto _ : state) {
        // A new parser for each iteration starts again from the unchanged source, so an earlier
        // replacement does not carry over.
        std::unique_ptr<XK::CParser> parser(XK::CreateParser(package.path.wstring()));
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        XK::CPage* page = document ? document->GetPage(kChangedPage) : nullptr;
        if (!page) {
            state.SkipWithError("the package did not open");
            return;
        }
        page->SetContentXml(changed);
        page->SetModified(true, false);
        XK::CStreamRef output =
            XK::CStreamRef::Adopt(XK::OpenFileStream(outputPath.wstring(), XK::kFileCreateTruncate));
        // The creator takes raw pointers to the parser and the output. Declared last, it is
        // destroyed before both.
        std::unique_ptr<XK::CReadCreator> creator(XK::CreateReadCreator(parser.get()));

        // Freed heap pages go back first, so that the resident size before
        // the save is what the process really holds.
        malloc_trim(0);
        // The reset must come after opening and editing, or their peak would be counted as the
        // save's.
        const bool peakReset = ResetPeakRss();
        const long before = StatusKb("VmRSS");
        const auto start = Clock::now();
        // A later step runs only if the one before gave the expected status. One Continue call has
        // to finish the save; a different status counts as failure.
        const bool ok = creator->Start(output.Get(), {}) == XK::kCreatorStarted &&
                        creator->Continue() == XK::kCreatorDone &&
                        creator->Close() == XK::kCreatorDone;
        const auto stop = Clock::now();
        // Read after the clock stops, so parsing the status file is not timed.
        const long peak = StatusKb("VmHWM");
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        if (!ok) {
            state.SkipWithError("the save failed");
            return;
        }
        // The value is in kB: 80,000 before and a peak of 82,048 give 2.0. The last iteration that
        // could be measured sets the counter; it is not a mean or a maximum.
        if (peakReset && before >= 0 && peak >= 0) peakExtraMb = (peak - before) / 1024.0;
    }

    // The output holds the changed page and the others unchanged.
    std::unique_ptr<XK::CParser> saved(XK::CreateParser(outputPath.wstring()));
    XK::CDocument* document = saved ? saved->GetDocument(XK::DocRef{0, -1}) : nullptr;
    XK::CStreamRef part =
        document ? document->OpenPartStream(L"Doc_0/Pages/Page_" + std::to_wstring(kChangedPage) +
                                            L"/Content.xml")
                 : XK::CStreamRef();
    std::string text;
    // A non-null part implies a non-null document, so the page count can be read last. The check
    // runs once, on the file the last iteration left.
    if (!part || !XK::ReadWholeStream(part.Get(), text) || text != changed ||
        document->GetPageCount() != kPageCount)
        state.SkipWithError("the saved package does not hold the change");

    // Units differ: package_MB divides by 1,000,000, while the other two counters are based on
    // 1,024.
    state.counters["package_MB"] = static_cast<double>(package.size) / 1e6;
    state.counters["changed_part_KB"] = static_cast<double>(changed.size()) / 1024.0;
    state.counters["peak_extra_MB"] = peakExtraMb;
    saved.reset();
    std::error_code ec;
    std::filesystem::remove(outputPath, ec);
}
BENCHMARK(SaveOneChangedPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void CalcMaxUsedIDThousandPages(benchmark::State& state) {
    // The same 51,200,000 bytes of content as the other package, in twice as many pages. Holding
    // all of it would show as at least 49 MB of extra memory.
    static const LargePackage package = MakeLargePackage(1000, 50 * 1024, "ids");
    if (!package.ok) {
        state.SkipWithError("could not generate the package");
        return;
    }
    double peakExtraMb = -1;
    uint32_t found = 0;
    for (auto _ : state) {
        std::unique_ptr<XK::CParser> parser(XK::CreateParser(package.path.wstring()));
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        if (!document) {
            state.SkipWithError("the package did not open");
            return;
        }
        malloc_trim(0);
        const bool peakReset = ResetPeakRss();
        const long before = StatusKb("VmRSS");
        const auto start = Clock::now();
        // The largest ID is in the last page's content, at 1,199,000 plus that page's object count
        // less one, so finding it means reading to the end of the package.
        found = document->CalcMaxUsedID();
        const auto stop = Clock::now();
        const long peak = StatusKb("VmHWM");
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        if (peakReset && before >= 0 && peak >= 0) peakExtraMb = (peak - before) / 1024.0;
    }
    state.counters["max_used_id"] = found;
    state.counters["peak_extra_MB"] = peakExtraMb;
    std::error_code ec;
    std::filesystem::remove(package.path, ec);
}
BENCHMARK(CalcMaxUsedIDThousandPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!XK::InitLibrary()) {
        std::fprintf(stderr, "OFD library did not start: %s\n", XK::GetLibraryStartError().c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // Rebuilds the source package's path from the process ID. If a filter skipped that benchmark,
    // the file is absent and remove simply returns false.
    std::filesystem::remove(TempPath("source"), ec);
    XK::DestroyLibrary();
    return 0;
}
