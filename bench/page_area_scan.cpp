// The page-area scan of a generated 5,000-page package: the time until every
// page has been reported, and (counter first100_ms) until the first 100
// reports arrived.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "ofd/document/CDocument.h"
#include "ofd/document/getPageAreadata.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Library.h"
#include "ofd/package/ZipArchive.h"

namespace {

using Clock = std::chrono::steady_clock;

// Both the number of pages built and the number of reports waited for, so the package and the wait
// in the benchmark stay in step.
constexpr int kPages = 5000;
const char kNs[] = "http://www.ofdspec.org/2016";

void Add(XK::ZipWriterHandle* zip, const std::wstring& name, const std::string& text) {
    XK::CStreamRef part = XK::CreateMemoryStreamCopy(text.data(), text.size());
    XK::ZipAddEntry(zip, part.Get(), name, XK::kZipMethodDefault);
}

XK::CStreamRef MakePackage() {
    XK::CStreamRef out = XK::CreateNamedMemoryStreamShared(L"scan.ofd");
    XK::ZipWriterHandle* zip = XK::ZipCreateArchive(out.Get());
    const std::string head = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    Add(zip, L"OFD.xml",
        head + "<ofd:OFD xmlns:ofd=\"" + kNs +
            "\" Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml"
            "</ofd:DocRoot></ofd:DocBody></ofd:OFD>");
    std::string pages;
    // IDs start at 1 while the part names start at 0: i = 0 gives ID 1 at
    // Pages/Page_0/Content.xml. The IDs end at 5000, below the declared MaxUnitID of 5010.
    for (int i = 0; i < kPages; ++i)
        pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" +
                 std::to_string(i) + "/Content.xml\"/>";
    Add(zip, L"Doc_0/Document.xml",
        head + "<ofd:Document xmlns:ofd=\"" + kNs + "\"><ofd:CommonData><ofd:MaxUnitID>" +
            std::to_string(kPages + 10) +
            "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
            "</ofd:PageArea></ofd:CommonData><ofd:Pages>" + pages + "</ofd:Pages></ofd:Document>");
    // Each page states its own PhysicalBox, with widths cycling from 200 to 219 (page 19 has 219,
    // page 20 has 200 again), so most differ from the 210 of the document's PageArea.
    for (int i = 0; i < kPages; ++i)
        Add(zip, L"Doc_0/Pages/Page_" + std::to_wstring(i) + L"/Content.xml",
            head + "<ofd:Page xmlns:ofd=\"" + kNs + "\"><ofd:Area><ofd:PhysicalBox>0 0 " +
                std::to_string(200 + i % 20) +
                " 297</ofd:PhysicalBox></ofd:Area><ofd:Content><ofd:Layer ID=\"" +
                std::to_string(kPages + 1) + "\"/></ofd:Content></ofd:Page>");
    XK::ZipCommit(zip);
    return out;
}

// Shared by the waiting benchmark and the scan's callbacks; reports and first100 are read and
// written under the mutex.
struct Progress {
    std::mutex mutex;
    std::condition_variable done;
    int reports = 0;
    Clock::time_point first100;
};

// Holds a plain pointer to the Progress, which has to outlive every callback.
class CCounter final : public XK::getPageAreadata {
public:
    explicit CCounter(Progress* progress) : m_progress(progress) {}
    int OnPageArea(const std::string&, int, std::unique_ptr<XK::CPageArea>, float, float, float,
                   float) override {
        std::lock_guard lock(m_progress->mutex);
        // The test for equality takes the time once, at the hundredth report, and not again for
        // the later ones.
        if (++m_progress->reports == 100) m_progress->first100 = Clock::now();
        if (m_progress->reports == kPages) m_progress->done.notify_all();
        return 0;
    }

private:
    Progress* m_progress;
};

void ScanFiveThousandPages(benchmark::State& state) {
    XK::InitLibrary();
    // Building and opening the package happen before the loop, so neither is part of the measured
    // time.
    XK::CStreamRef package = MakePackage();
    std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(package->Retain()));
    XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    if (!document) {
        state.SkipWithError("the generated package did not open");
        return;
    }
    double first100Ms = 0;
    for (auto _ : state) {
        Progress progress;
        const Clock::time_point start = Clock::now();
        if (!document->StartPageAreaScan(package->Retain(), std::make_unique<CCounter>(&progress))) {
            state.SkipWithError("the scan did not start");
            return;
        }
        std::unique_lock lock(progress.mutex);
        // Reports may arrive before this thread gets the mutex; the predicate is checked first, so
        // a scan that has already finished does not leave it waiting for a missed notification.
        progress.done.wait(lock, [&] { return progress.reports == kPages; });
        first100Ms = std::chrono::duration<double, std::milli>(progress.first100 - start).count();
        // Released before the stop, so that a callback still needing the mutex is not blocked by
        // this thread.
        lock.unlock();
        // Runs while progress is still in scope, since the counter points to it; its time counts
        // towards the iteration.
        document->StopPageAreaScans();
    }
    // The value of the last iteration, not a mean or a minimum.
    state.counters["first100_ms"] = first100Ms;
    state.counters["pages"] = kPages;
}
// Real time is used because this thread mostly sleeps in the wait, which its CPU time would not
// show.
BENCHMARK(ScanFiveThousandPages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
