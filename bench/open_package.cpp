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
//   OpenDocumentInNewProcess/N
//                        the reader's open (CQD_OFD_Document::Open) of a
//                        generated package of N A4 pages of 40 text lines,
//                        each in a new process of this program, as a user
//                        who starts the reader on a file waits for it. The
//                        time is the open itself (the page-area scan started,
//                        not awaited); the counters give the whole process
//                        (start to exit), the memory the open added (in all
//                        and per page) and the scan's time to its last
//                        record; 1 page is the base the others compare with.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/ReaderMain.h"
#include "docview/CQD_OFD_Document.h"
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

// With the content size below, 1,000 parts of at most 51,200 bytes come to about 51 MB.
constexpr int kPageCount = 1000;
constexpr size_t kPageContentSize = 50 * 1024;

const char kNs[] = "http://www.ofdspec.org/2016";

// Both generated packages use this entry part, so both must store their document as
// Doc_0/Document.xml.
std::string EntryFileXml() {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD xmlns:ofd=\"") + kNs +
           "\" Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo>"
           "<ofd:DocID>0123456789abcdef0123456789abcdef</ofd:DocID></ofd:DocInfo>"
           "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
}

// Page i gets ID i + 1 and the location Pages/Page_i/Content.xml, relative to Doc_0.
// MakeLargePackage has to store the parts under the same names, or the pages would point at
// nothing.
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
    // Each page has 1,000 object IDs to itself, page 0 from 200000 and page 1 from 201000. A page
    // holds fewer than 400 objects, so the ranges do not meet.
    int id = 0;
    // An object takes about 133 bytes and the closing tags 37, so a reserve of 200 keeps the
    // finished part below kPageContentSize.
    while (xml.size() + 200 < kPageContentSize) {
        xml += "<ofd:PathObject ID=\"" + std::to_string(200000 + page * 1000 + id++) +
               "\" Boundary=\"10 10 50 50\"><ofd:AbbreviatedData>M 0 0 L 50 50 L 0 50 C"
               "</ofd:AbbreviatedData></ofd:PathObject>";
    }
    xml += "</ofd:Layer></ofd:Content></ofd:Page>";
    return xml;
}

// A half-open span of file offsets: end is the first byte after it, so end - begin is the length.
struct Range {
    int64_t begin;
    int64_t end;
};

// The generated package: its file and where each page content part lies in
// it (the entries are stored, so their bytes appear verbatim).
struct LargePackage {
    // On a failure the package is returned early with ok still false, and the other fields may be
    // filled only in part. Readers have to test ok first.
    std::filesystem::path path;
    int64_t size = 0;
    std::vector<Range> pageContent;  // sorted by offset
    bool ok = false;
};

// Stores the text uncompressed, which is what lets MakeLargePackage find the page bytes again in
// the finished file. False when the memory stream or the entry could not be made.
bool AddText(XK::ZipWriterHandle* writer, const std::string& name, const std::string& text) {
    XK::CStreamRef input = XK::CreateMemoryStreamCopy(text.data(), text.size());
    return input && XK::ZipAddEntryA(writer, input.Get(), name, XK::kZipMethodStore);
}

// Writes the archive, then reads it back and searches it for each page's text. The offsets thus
// come from the real file and need no knowledge of the ZIP headers.
LargePackage MakeLargePackage() {
    LargePackage package;
    package.path = std::filesystem::temp_directory_path() /
                   ("kr_bench_open_package_" + std::to_string(getpid()) + ".ofd");
    // The texts are kept because they are needed twice, once to write the entries and once to
    // search for them.
    std::vector<std::string> pages;
    pages.reserve(kPageCount);
    for (int i = 0; i < kPageCount; ++i) pages.push_back(PageContentXml(i));
    {
        // The block ends the writing stream's life before the file is opened again for reading.
        XK::IFileStream* output = XK::OpenFileStream(package.path.wstring(), XK::kFileCreateTruncate);
        XK::CStreamRef held = XK::CStreamRef::Adopt(output);
        if (!held) return package;
        XK::ZipWriterHandle* writer = XK::ZipCreateArchive(held.Get());
        if (!writer) return package;
        bool ok = AddText(writer, "OFD.xml", EntryFileXml()) &&
                  AddText(writer, "Doc_0/Document.xml", DocumentXml());
        for (int i = 0; ok && i < kPageCount; ++i)
            ok = AddText(writer, "Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", pages[i]);
        // The commit stands first in the condition, so it also runs when an entry could not be
        // added; only then is the failure returned.
        if (!XK::ZipCommit(writer) || !ok) return package;
        held->Flush();
    }
    // Locate every page's bytes in the written file.
    XK::CStreamRef file = XK::CStreamRef::Adopt(XK::OpenFileStream(package.path.wstring(), XK::kFileReadOnly));
    std::string bytes;
    if (!file || !XK::ReadWholeStream(file.Get(), bytes)) return package;
    package.size = static_cast<int64_t>(bytes.size());
    // Entries lie in the order they were added, so each search can start where the last page
    // ended. This keeps the work to about one pass over the 50 MB.
    size_t from = 0;
    for (const std::string& page : pages) {
        size_t at = bytes.find(page, from);
        // A page that is not found verbatim makes the whole package unusable, since its reads
        // could not be counted.
        if (at == std::string::npos) return package;
        package.pageContent.push_back({static_cast<int64_t>(at), static_cast<int64_t>(at + page.size())});
        from = at + page.size();
    }
    // OverlapWithPages does a binary search and depends on this order.
    std::sort(package.pageContent.begin(), package.pageContent.end(),
              [](const Range& a, const Range& b) { return a.begin < b.begin; });
    package.ok = true;
    return package;
}

// Kept until the program ends; main removes its file when this is set.
std::unique_ptr<LargePackage> g_package;  // made by the first benchmark that needs it

const LargePackage& GetLargePackage() {
    // A failed attempt is kept as well, with ok false, so later calls do not try again.
    if (!g_package) g_package = std::make_unique<LargePackage>(MakeLargePackage());
    return *g_package;
}

// Forwards to a file stream and keeps every range read.
class CCountingStream final : public XK::IFileStream {
public:
    // Takes over the caller's reference to the inner stream and holds it as long as this object
    // lives.
    explicit CCountingStream(XK::CStreamRef inner) : m_inner(std::move(inner)) {}

    using XK::IFileStream::ReadBlock;
    bool IsEOF() override { return m_inner->IsEOF(); }
    XK::FileSize GetPosition() override { return m_inner->GetPosition(); }
    XK::FileSize GetSize() override { return m_inner->GetSize(); }
    // The sequential read moves the position, so the offset has to be fetched before it.
    // Afterwards it would name the end of the range.
    size_t ReadBlock(void* buffer, size_t size) override {
        XK::FileSize at = m_inner->GetPosition();
        size_t got = m_inner->ReadBlock(buffer, size);
        Note(at, got);
        return got;
    }
    // The inner stream reports into a local count, so the range is known even when the caller
    // passes no bytesRead. A failed read is not recorded.
    bool ReadBlock(void* buffer, XK::FileSize offset, size_t size, size_t* bytesRead) override {
        size_t got = 0;
        bool ok = m_inner->ReadBlock(buffer, offset, size, &got);
        if (ok) Note(offset, got);
        if (bytesRead) *bytesRead = got;
        return ok;
    }
    void* GetInnerStream() override { return m_inner.Get(); }

    // Returns a copy made under the lock, so the caller can walk it while further reads are being
    // recorded.
    std::vector<Range> Reads() {
        std::lock_guard lock(m_mutex);
        return m_reads;
    }

private:
    // Private, so that the object cannot be put on the stack or deleted through this type; its
    // life ends through Release.
    ~CCountingStream() override = default;
    // Ranges are kept as they come, without merging: bytes read twice count twice. Reads of
    // nothing are left out, so no stored range is empty. The lock allows reads from several
    // threads.
    void Note(XK::FileSize offset, size_t count) {
        if (count == 0) return;
        std::lock_guard lock(m_mutex);
        m_reads.push_back({offset, offset + static_cast<int64_t>(count)});
    }

    XK::CStreamRef m_inner;
    std::mutex m_mutex;
    std::vector<Range> m_reads;
};

// Counts the bytes of the reads that fall into page parts; pages must be sorted and must not
// overlap. With pages [100, 200) and [300, 400), a read of [150, 350) gives 50 + 50 = 100.
int64_t OverlapWithPages(const std::vector<Range>& reads, const std::vector<Range>& pages) {
    int64_t total = 0;
    for (const Range& read : reads) {
        // Finds the first page that begins after the read's start. The read may start inside the
        // page before it, hence the step back; in the example the search lands on 300 and steps
        // back to 100.
        auto it = std::upper_bound(pages.begin(), pages.end(), read.begin,
                                   [](int64_t value, const Range& r) { return value < r.begin; });
        if (it != pages.begin()) --it;
        for (; it != pages.end() && it->begin < read.end; ++it) {
            int64_t lo = std::max(read.begin, it->begin);
            // A page that ends before the read begins makes hi no larger than lo and adds nothing.
            int64_t hi = std::min(read.end, it->end);
            if (hi > lo) total += hi - lo;
        }
    }
    return total;
}

// Times plain opens first, then does one untimed open through the recording stream, so the
// recording does not weigh on the measured time.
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
        // The clock has already stopped here, so the check and the page count below are not part
        // of the result.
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
    // The object is counted by reference: the extra Retain keeps it alive after the parser has
    // gone, and the Release below gives that reference back.
    auto* counting = new CCountingStream(std::move(file));
    counting->Retain();  // ours, to read the ranges afterwards
    std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(counting));
    XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    // Taken before the parser is destroyed, so that anything read while closing does not count as
    // part of the open.
    std::vector<Range> reads = counting->Reads();
    parser.reset();
    counting->Release();
    // Repeated reads are added each time, so this can be more than the number of different bytes
    // touched.
    int64_t readBytes = 0;
    for (const Range& r : reads) readBytes += r.end - r.begin;
    int64_t pageBytes = OverlapWithPages(reads, package.pageContent);

    state.counters["package_MB"] = static_cast<double>(package.size) / 1e6;
    state.counters["pages"] = pages;
    state.counters["bytes_read"] = static_cast<double>(readBytes);
    state.counters["page_content_bytes_read"] = static_cast<double>(pageBytes);
    // The parser has been destroyed by now, so document is only tested for null and must not be
    // dereferenced.
    if (!document) state.SkipWithError("the counted open failed");
    else if (pageBytes != 0) state.SkipWithError("page content was read while opening");
}
BENCHMARK(OpenLargePackage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

constexpr int kFindThreads = 4;
constexpr int kFindsPerThread = 1'000'000;

// Lets four threads look up registered keys in one registry at the same time. Each thread measures
// its own loop, while the iteration's time runs from the common start to the last join.
void FindFromFourThreads(benchmark::State& state) {
    XK::CDocumentRegistry registry;
    std::vector<std::string> keys;
    // 64 keys, each with a document of its own, are registered before any thread starts; during
    // the measurement the registry is only read by Find.
    for (int i = 0; i < 64; ++i) {
        keys.push_back(registry.NewDocumentKey());
        registry.Register(keys.back(), std::make_shared<XK::CDocument>());
    }
    std::vector<double> perThreadSeconds(kFindThreads);
    for (auto _ : state) {
        // A starting gate: the threads report in ready and spin on go, so the cost of creating
        // them stays out of the times and they begin nearly together.
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        std::vector<size_t> found(kFindThreads);
        for (int t = 0; t < kFindThreads; ++t) {
            // t is captured by value because the loop changes it while the thread runs; the rest
            // is shared by reference and outlives the threads, which are joined below.
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
                auto start = Clock::now();
                // Counted in a local and stored once at the end, so the threads do not write to
                // neighbouring vector elements during the loop.
                size_t hits = 0;
                for (int i = 0; i < kFindsPerThread; ++i)
                    hits += registry.Find(keys[static_cast<size_t>(i + t) % keys.size()]) != nullptr;
                perThreadSeconds[t] = std::chrono::duration<double>(Clock::now() - start).count();
                found[t] = hits;
            });
        }
        while (ready.load() < kFindThreads) std::this_thread::yield();
        auto start = Clock::now();
        // The release store pairs with the acquire load in the threads.
        go.store(true, std::memory_order_release);
        for (std::thread& thread : threads) thread.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // The joins above make the results of the threads visible here. Each key is registered, so
        // a lower count means that a lookup returned null.
        for (size_t hits : found)
            if (hits != static_cast<size_t>(kFindsPerThread)) state.SkipWithError("a Find missed");
    }
    // perThreadSeconds is overwritten in each iteration, so the counters below describe the last
    // one.
    double slowest = 0;
    double fastest = 1e300;
    for (int t = 0; t < kFindThreads; ++t) {
        // For example, 1,000,000 finds in 0.1 s are reported as 10 Mfind/s.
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

// Fills the cache before each trim and times the trim alone; adding and clearing the bitmaps stay
// outside the clock.
void TrimThousandBitmaps(benchmark::State& state) {
    XK::CDocumentRegistry registry;
    // A fixed memory size makes the budget the same on each machine. The 1,000 bitmaps come to
    // 1,000,000,000 bytes, 78,400,000 above it, so there is something to remove.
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
        // Each bitmap counts as 1,000,000 bytes, so the division turns the freed bytes into a
        // number of bitmaps. The counter shows the last iteration's value.
        removed = (before - registry.GetBitmapBytes()) / 1'000'000;
        // Empties what the trim left, so that the next iteration starts from the same state and
        // can use the IDs 1 to 1000 again.
        registry.ClearBitmaps(key);
    }
    state.counters["bitmaps_removed"] = static_cast<double>(removed);
}
BENCHMARK(TrimThousandBitmaps)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// ---- the reader's open, one new process per open -----------------------------------

const char kChildFlag[] = "--open-document-child";

// The lines stand 6 mm apart, from y 20 to y 254, and so fit the 297 mm page. Each page takes 40
// text IDs: page 0 uses 2000000 to 2000039, page 1 starts at 2000040.
std::string TextPageXml(int page) {
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"") + kNs +
                      "\"><ofd:Content><ofd:Layer ID=\"" + std::to_string(1000000 + page) + "\">";
    for (int line = 0; line < 40; ++line) {
        const std::string y = std::to_string(20 + line * 6);
        xml += "<ofd:TextObject ID=\"" + std::to_string(2000000 + page * 40 + line) + "\" Boundary=\"20 " + y +
               " 170 6\" Font=\"1\" Size=\"4.2\"><ofd:TextCode X=\"0\" Y=\"4.5\" DeltaX=\"g 39 4.2\">"
               "The quick brown fox jumps over the lazy dog 0123</ofd:TextCode></ofd:TextObject>";
    }
    xml += "</ofd:Layer></ofd:Content></ofd:Page>";
    return xml;
}

// A deflated package of count A4 text pages, made once per count.
std::filesystem::path TextPackage(int count) {
    // Only successful packages are remembered; after a failure the next call tries again.
    static std::map<int, std::filesystem::path> made;
    auto found = made.find(count);
    if (found != made.end()) return found->second;
    // main builds the same name again to remove the file, so a change to the pattern has to be
    // made in both places.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("kr_bench_open_document_" + std::to_string(getpid()) + "_" +
                                        std::to_string(count) + ".ofd");
    // The maximum ID of 3000000 lies above the IDs in use: with 10,000 pages the last text object
    // has 2399999.
    std::string document = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Document xmlns:ofd=\"") +
                           kNs + "\"><ofd:CommonData><ofd:MaxUnitID>" + std::to_string(3000000) +
                           "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
                           "</ofd:PageArea></ofd:CommonData><ofd:Pages>";
    for (int i = 0; i < count; ++i)
        document += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
                    "/Content.xml\"/>";
    document += "</ofd:Pages></ofd:Document>";
    {
        // The block closes the output before the path is handed to anyone who opens the file.
        XK::CStreamRef output =
            XK::CStreamRef::Adopt(XK::OpenFileStream(path.wstring(), XK::kFileCreateTruncate));
        XK::ZipWriterHandle* writer = output ? XK::ZipCreateArchive(output.Get()) : nullptr;
        if (!writer) return {};
        auto add = [&](const std::string& name, const std::string& text) {
            XK::CStreamRef input = XK::CreateMemoryStreamCopy(text.data(), text.size());
            return input && XK::ZipAddEntryA(writer, input.Get(), name, XK::kZipMethodDefault);
        };
        bool ok = add("OFD.xml", EntryFileXml()) && add("Doc_0/Document.xml", document);
        for (int i = 0; ok && i < count; ++i)
            ok = add("Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", TextPageXml(i));
        // As with the large package, the archive is committed even after a failed entry, and the
        // empty path then tells the caller.
        if (!XK::ZipCommit(writer) || !ok) return {};
        output->Flush();
    }
    made[count] = path;
    return path;
}

// The resident memory of this process in kilobytes.
long ResidentKilobytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The child: opens the package as the reader does and prints the open's
// microseconds, the kilobytes it added and the scan's microseconds to its
// last record.
int RunChild(const char* path) {
    PinLocalTimeZone();  // as the reader's start does
    if (!XK::InitLibrary()) return 2;
    // Stays 1 until the open and the scan have both succeeded. The block below destroys the
    // document before DestroyLibrary runs.
    int result = 1;
    {
        const long before = ResidentKilobytes();
        CQD_OFD_Document document(nullptr);
        document.SetMessageSink([](const QString&) {});
        const auto start = Clock::now();
        const bool opened = document.Open(QString::fromLocal8Bit(path));
        const auto openedAt = Clock::now();
        // Read before the wait for the scan, so memory that the scan takes during the wait is not
        // counted.
        const long added = ResidentKilobytes() - before;
        while (opened && !document.IsPageAreaScanDone()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto scanned = Clock::now();
        // Nothing is printed unless there is one record per page; the parent then sees the exit
        // code 1. The scan's time starts with the open, so it includes it.
        if (opened && document.GetPageAreaRecordCount() == document.GetPageCount()) {
            auto us = [](auto d) { return static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(d).count()); };
            std::printf("%lld %ld %lld\n", us(openedAt - start), added, us(scanned - start));
            result = 0;
        }
    }
    XK::DestroyLibrary();
    return result;
}

// Set in main before the benchmarks run, as each forked child starts this program from it.
std::string g_program;

// Runs the child once per iteration and reads its three numbers through a pipe. The reported time
// is the one the child measured for its open; the parent's own clock gives only process_ms.
void OpenDocumentInNewProcess(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // Made before the loop, so generating the package is part of no measurement, and the
    // iterations open the same file.
    const std::filesystem::path path = TextPackage(count);
    if (path.empty()) {
        state.SkipWithError("could not generate the package");
        return;
    }
    double processSeconds = 0, addedKb = 0, scanSeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        // Taken before the fork, so process_ms covers starting the program, the open, the scan and
        // the exit.
        const auto start = Clock::now();
        const pid_t child = ::fork();
        // The child sends its standard output into the pipe and becomes the new program. _exit is
        // reached only when execl fails; it ends the copy without running the parent's exit
        // handlers or flushing its buffers.
        if (child == 0) {
            ::dup2(pipeEnds[1], 1);
            ::close(pipeEnds[0]);
            ::execl(g_program.c_str(), g_program.c_str(), kChildFlag, path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        std::string output;
        char buffer[256];
        // read reports the end only when no write end is open, which is why the parent closed its
        // own above. Reading to the end before waitpid also means the child cannot get stuck on a
        // full pipe.
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(got));
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        const auto stop = Clock::now();
        long long openUs = 0, scanUs = 0;
        long added = 0;
        // A child ended by a signal, a non-zero exit code, which includes 127 from a failed execl,
        // and incomplete output all count as a failed open.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            std::sscanf(output.c_str(), "%lld %ld %lld", &openUs, &added, &scanUs) != 3) {
            state.SkipWithError("the child did not open the package");
            return;
        }
        state.SetIterationTime(static_cast<double>(openUs) / 1e6);
        processSeconds += std::chrono::duration<double>(stop - start).count();
        addedKb += static_cast<double>(added);
        scanSeconds += static_cast<double>(scanUs) / 1e6;
        ++runs;
    }
    // Guards the divisions below when no iteration has run.
    if (runs == 0) return;
    state.counters["pages"] = count;
    state.counters["process_ms"] = processSeconds / runs * 1e3;
    // A mean over the runs, divided by the pages: 50,000 KB in total over 10 runs of 100 pages
    // give 50 KB per page. With one page it shows the fixed cost of an open.
    state.counters["added_KB_per_page"] = addedKb / runs / count;
    state.counters["added_MB"] = addedKb / runs / 1024;
    state.counters["scan_to_last_record_ms"] = scanSeconds / runs * 1e3;
}
// The page counts here must also stand in main's clean-up list, or their files stay in the
// temporary directory.
BENCHMARK(OpenDocumentInNewProcess)
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // The child's call is handled before the benchmark library sees the arguments. RunChild starts
    // and ends the OFD library itself.
    if (argc == 3 && std::string(argv[1]) == kChildFlag) return RunChild(argv[2]);
    // After the fork this link names the child's own executable, which is still this program, so
    // it works from any directory and however the program was started.
    g_program = "/proc/self/exe";
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!XK::InitLibrary()) {
        std::fprintf(stderr, "OFD library did not start: %s\n", XK::GetLibraryStartError().c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Set only when OpenLargePackage ran, which a benchmark filter may prevent.
    if (g_package) {
        std::error_code ec;
        std::filesystem::remove(g_package->path, ec);
    }
    // Tries each count, whether or not its package was made. With the error code, remove does not
    // throw, and a file that is not there is passed over.
    for (int count : {1, 100, 1000, 10000}) {
        std::error_code ec;
        // The process ID is the same as when TextPackage built the name, since the packages are
        // made in this process and the children only receive the path.
        std::filesystem::remove(std::filesystem::temp_directory_path() /
                                    ("kr_bench_open_document_" + std::to_string(getpid()) + "_" +
                                     std::to_string(count) + ".ofd"),
                                ec);
    }
    XK::DestroyLibrary();
    return 0;
}
