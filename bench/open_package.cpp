// Opening a large package, looking documents up from several threads, and
// trimming the bitmap cache.
//
//   OpenLargePackage     CreateParser + GetDocument(0) on a generated package
//                        of 1,000 pages (about 50 MB, stored entries); the
//                        counters say how many bytes were read and how many
//                        of them belong to page content parts (should be 0).
//   FindFromFourThreads  4 threads x 1,000,000 registry Find calls, each
//                        thread timed on its own, so that a starved thread
//                        shows as a low minimum.
//   TrimThousandBitmaps  one trim over 1,000 cached bitmaps above the budget.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CWrapBitmap.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/Library.h"
#include "ofd/package/ZipArchive.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPageCount = 1000;
constexpr size_t kPageContentSize = 50 * 1024;

const char kNs[] = "http://www.ofdspec.org/2016";

std::string EntryFileXml() {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD xmlns:ofd=\"") + kNs +
           "\" Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo>"
           "<ofd:DocID>0123456789abcdef0123456789abcdef</ofd:DocID></ofd:DocInfo>"
           "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
}

std::string DocumentXml() {
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Document xmlns:ofd=\"") +
                      kNs +
                      "\"><ofd:CommonData><ofd:MaxUnitID>" + std::to_string(kPageCount + 1) +
                      "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                      "</ofd:PhysicalBox></ofd:PageArea></ofd:CommonData><ofd:Pages>";
    for (int i = 0; i < kPageCount; ++i)
        xml += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" +
               std::to_string(i) + "/Content.xml\"/>";
    xml += "</ofd:Pages></ofd:Document>";
    return xml;
}

// A page content part of about kPageContentSize bytes, unique per page so
// that its bytes can be located in the stored package.
std::string PageContentXml(int page) {
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"") +
                      kNs + "\"><!-- page " + std::to_string(page) +
                      " --><ofd:Content><ofd:Layer ID=\"" + std::to_string(100000 + page) + "\">";
    int id = 0;
    while (xml.size() + 200 < kPageContentSize) {
        xml += "<ofd:PathObject ID=\"" + std::to_string(200000 + page * 1000 + id++) +
               "\" Boundary=\"10 10 50 50\"><ofd:AbbreviatedData>M 0 0 L 50 50 L 0 50 C"
               "</ofd:AbbreviatedData></ofd:PathObject>";
    }
    xml += "</ofd:Layer></ofd:Content></ofd:Page>";
    return xml;
}

struct Range {
    int64_t begin;
    int64_t end;
};

// The generated package: its file and where each page content part lies in
// it (the entries are stored, so their bytes appear verbatim).
struct LargePackage {
    std::filesystem::path path;
    int64_t size = 0;
    std::vector<Range> pageContent;  // sorted by offset
    bool ok = false;
};

bool AddText(XK::ZipWriterHandle* writer, const std::string& name, const std::string& text) {
    XK::CStreamRef input = XK::CreateMemoryStreamCopy(text.data(), text.size());
    return input && XK::ZipAddEntryA(writer, input.Get(), name, XK::kZipMethodStore);
}

LargePackage MakeLargePackage() {
    LargePackage package;
    package.path = std::filesystem::temp_directory_path() /
                   ("kr_bench_open_package_" + std::to_string(getpid()) + ".ofd");
    std::vector<std::string> pages;
    pages.reserve(kPageCount);
    for (int i = 0; i < kPageCount; ++i) pages.push_back(PageContentXml(i));
    {
        XK::IFileStream* output = XK::OpenFileStream(package.path.wstring(), XK::kFileCreateTruncate);
        XK::CStreamRef held = XK::CStreamRef::Adopt(output);
        if (!held) return package;
        XK::ZipWriterHandle* writer = XK::ZipCreateArchive(held.Get());
        if (!writer) return package;
        bool ok = AddText(writer, "OFD.xml", EntryFileXml()) &&
                  AddText(writer, "Doc_0/Document.xml", DocumentXml());
        for (int i = 0; ok && i < kPageCount; ++i)
            ok = AddText(writer, "Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", pages[i]);
        if (!XK::ZipCommit(writer) || !ok) return package;
        held->Flush();
    }
    // Locate every page's bytes in the written file.
    XK::CStreamRef file = XK::CStreamRef::Adopt(XK::OpenFileStream(package.path.wstring(), XK::kFileReadOnly));
    std::string bytes;
    if (!file || !XK::ReadWholeStream(file.Get(), bytes)) return package;
    package.size = static_cast<int64_t>(bytes.size());
    size_t from = 0;
    for (const std::string& page : pages) {
        size_t at = bytes.find(page, from);
        if (at == std::string::npos) return package;
        package.pageContent.push_back({static_cast<int64_t>(at), static_cast<int64_t>(at + page.size())});
        from = at + page.size();
    }
    std::sort(package.pageContent.begin(), package.pageContent.end(),
              [](const Range& a, const Range& b) { return a.begin < b.begin; });
    package.ok = true;
    return package;
}

std::unique_ptr<LargePackage> g_package;  // made by the first benchmark that needs it

const LargePackage& GetLargePackage() {
    if (!g_package) g_package = std::make_unique<LargePackage>(MakeLargePackage());
    return *g_package;
}

// Forwards to a file stream and keeps every range read.
class CCountingStream final : public XK::IFileStream {
public:
    explicit CCountingStream(XK::CStreamRef inner) : m_inner(std::move(inner)) {}

    using XK::IFileStream::ReadBlock;
    bool IsEOF() override { return m_inner->IsEOF(); }
    XK::FileSize GetPosition() override { return m_inner->GetPosition(); }
    XK::FileSize GetSize() override { return m_inner->GetSize(); }
    size_t ReadBlock(void* buffer, size_t size) override {
        XK::FileSize at = m_inner->GetPosition();
        size_t got = m_inner->ReadBlock(buffer, size);
        Note(at, got);
        return got;
    }
    bool ReadBlock(void* buffer, XK::FileSize offset, size_t size, size_t* bytesRead) override {
        size_t got = 0;
        bool ok = m_inner->ReadBlock(buffer, offset, size, &got);
        if (ok) Note(offset, got);
        if (bytesRead) *bytesRead = got;
        return ok;
    }
    void* GetInnerStream() override { return m_inner.Get(); }

    std::vector<Range> Reads() {
        std::lock_guard lock(m_mutex);
        return m_reads;
    }

private:
    ~CCountingStream() override = default;
    void Note(XK::FileSize offset, size_t count) {
        if (count == 0) return;
        std::lock_guard lock(m_mutex);
        m_reads.push_back({offset, offset + static_cast<int64_t>(count)});
    }

    XK::CStreamRef m_inner;
    std::mutex m_mutex;
    std::vector<Range> m_reads;
};

int64_t OverlapWithPages(const std::vector<Range>& reads, const std::vector<Range>& pages) {
    int64_t total = 0;
    for (const Range& read : reads) {
        auto it = std::upper_bound(pages.begin(), pages.end(), read.begin,
                                   [](int64_t value, const Range& r) { return value < r.begin; });
        if (it != pages.begin()) --it;
        for (; it != pages.end() && it->begin < read.end; ++it) {
            int64_t lo = std::max(read.begin, it->begin);
            int64_t hi = std::min(read.end, it->end);
            if (hi > lo) total += hi - lo;
        }
    }
    return total;
}

void OpenLargePackage(benchmark::State& state) {
    const LargePackage& package = GetLargePackage();
    if (!package.ok) {
        state.SkipWithError("could not generate the package");
        return;
    }
    int pages = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::unique_ptr<XK::CParser> parser(XK::CreateParser(package.path.wstring()));
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        auto stop = Clock::now();
        if (!document) {
            state.SkipWithError("the package did not open");
            return;
        }
        pages = document->GetPageCount();
        benchmark::DoNotOptimize(pages);
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        parser.reset();  // untimed: closing unregisters the document
    }

    // One more open over a stream that records what is read.
    XK::CStreamRef file = XK::CStreamRef::Adopt(XK::OpenFileStream(package.path.wstring(), XK::kFileReadOnly));
    auto* counting = new CCountingStream(std::move(file));
    counting->Retain();  // ours, to read the ranges afterwards
    std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(counting));
    XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    std::vector<Range> reads = counting->Reads();
    parser.reset();
    counting->Release();
    int64_t readBytes = 0;
    for (const Range& r : reads) readBytes += r.end - r.begin;
    int64_t pageBytes = OverlapWithPages(reads, package.pageContent);

    state.counters["package_MB"] = static_cast<double>(package.size) / 1e6;
    state.counters["pages"] = pages;
    state.counters["bytes_read"] = static_cast<double>(readBytes);
    state.counters["page_content_bytes_read"] = static_cast<double>(pageBytes);
    if (!document) state.SkipWithError("the counted open failed");
    else if (pageBytes != 0) state.SkipWithError("page content was read while opening");
}
BENCHMARK(OpenLargePackage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

constexpr int kFindThreads = 4;
constexpr int kFindsPerThread = 1'000'000;

void FindFromFourThreads(benchmark::State& state) {
    XK::CDocumentRegistry registry;
    std::vector<std::string> keys;
    for (int i = 0; i < 64; ++i) {
        keys.push_back(registry.NewDocumentKey());
        registry.Register(keys.back(), std::make_shared<XK::CDocument>());
    }
    std::vector<double> perThreadSeconds(kFindThreads);
    for (auto _ : state) {
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        std::vector<size_t> found(kFindThreads);
        for (int t = 0; t < kFindThreads; ++t) {
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
                auto start = Clock::now();
                size_t hits = 0;
                for (int i = 0; i < kFindsPerThread; ++i)
                    hits += registry.Find(keys[static_cast<size_t>(i + t) % keys.size()]) != nullptr;
                perThreadSeconds[t] = std::chrono::duration<double>(Clock::now() - start).count();
                found[t] = hits;
            });
        }
        while (ready.load() < kFindThreads) std::this_thread::yield();
        auto start = Clock::now();
        go.store(true, std::memory_order_release);
        for (std::thread& thread : threads) thread.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        for (size_t hits : found)
            if (hits != static_cast<size_t>(kFindsPerThread)) state.SkipWithError("a Find missed");
    }
    double slowest = 0;
    double fastest = 1e300;
    for (int t = 0; t < kFindThreads; ++t) {
        double rate = kFindsPerThread / perThreadSeconds[t];
        state.counters["thread" + std::to_string(t) + "_Mfind_per_s"] = rate / 1e6;
        slowest = std::max(slowest, perThreadSeconds[t]);
        fastest = std::min(fastest, perThreadSeconds[t]);
    }
    // 1.0 when every thread needed the same time; a starved thread makes it
    // large.
    state.counters["slowest_over_fastest"] = slowest / fastest;
    state.counters["finds"] = static_cast<double>(kFindThreads) * kFindsPerThread;
}
BENCHMARK(FindFromFourThreads)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void TrimThousandBitmaps(benchmark::State& state) {
    XK::CDocumentRegistry registry;
    registry.SetPhysicalMemoryForTest(8ull << 30);  // budget 921,600,000
    const std::string key = registry.NewDocumentKey();
    registry.Register(key, std::make_shared<XK::CDocument>());
    uint64_t removed = 0;
    for (auto _ : state) {
        // 1,000 bitmaps of 1,000,000 bytes: above the budget. The wrapper
        // records only the geometry, so no pixels are allocated.
        for (uint32_t id = 1; id <= 1000; ++id)
            registry.AddBitmap(key, id, std::make_shared<XK::CWrapBitmap>(1000, 1000));
        uint64_t before = registry.GetBitmapBytes();
        auto start = Clock::now();
        registry.TrimBitmapCache(key);
        auto stop = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        removed = (before - registry.GetBitmapBytes()) / 1'000'000;
        registry.ClearBitmaps(key);
    }
    state.counters["bitmaps_removed"] = static_cast<double>(removed);
}
BENCHMARK(TrimThousandBitmaps)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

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
    if (g_package) {
        std::error_code ec;
        std::filesystem::remove(g_package->path, ec);
    }
    XK::DestroyLibrary();
    return 0;
}
