/*
 * Runs page area scans in the background and checks what they report, when they refuse to start
 * and how they are stopped. Most tests build a small package in memory, hand its bytes to the
 * document as a stream and pass a callback that copies each report into a Reports object shared
 * with the test. The destruction of the callback marks the end of a scan, so a test waits for it,
 * or for the call that stops the scan, before it judges the list. The list is filled on another
 * thread and is read under the mutex. The later tests need a large package from the corpus and
 * skip when it is absent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ofd/document/CDocument.h"
#include "ofd/document/CPageAreaScans.h"
#include "ofd/document/getPageAreadata.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Library.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// One call of OnPageArea, kept by value. The four floats are the visible rectangle, which can be
// smaller than the PhysicalBox in area.
struct Report {
    int index;
    CPageArea area;
    float x, y, width, height;
};

// What a scan reported; shared with the callback, which may outlive the test
// body's view of it only until the scan is joined.
struct Reports {
    // Guards list and destroyed, which the callback writes while the test may be waiting on them.
    // stopAt is read without the lock, so it has to be set before the scan starts.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Report> list;
    bool destroyed = false;
    // No page has index -1, so by default the scan is never asked to stop.
    int stopAt = -1;  // answer 2 at this index

    // The predicate makes this return at once when the callback is already gone, and keeps a
    // spurious wake-up from ending the wait early. There is no time limit: a scan that kept its
    // callback would block the test here.
    void WaitDestroyed() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return destroyed; });
    }
    // Destruction ends the wait as well, so a scan that finishes without reporting a page does not
    // block the test.
    void WaitFirst() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !list.empty() || destroyed; });
    }
};

class RecordingCallback : public getPageAreadata {
public:
    // The tag goes to the base class and has to come back with each report. A pause makes the scan
    // last long enough to be interrupted; the default of zero means no sleep.
    RecordingCallback(std::shared_ptr<Reports> reports, std::chrono::milliseconds pause = {})
        : getPageAreadata("tag"), m_reports(std::move(reports)), m_pause(pause) {}
    // Notifies while holding the lock, and the members are destroyed after this body has released
    // it. The callback's own shared_ptr thus keeps the mutex alive until it is unlocked, even if
    // the test has dropped its reference.
    ~RecordingCallback() override {
        std::lock_guard lock(m_reports->mutex);
        m_reports->destroyed = true;
        m_reports->changed.notify_all();
    }
    int OnPageArea(const std::string& tag, int index, std::unique_ptr<CPageArea> area, float x,
                   float y, float width, float height) override {
        EXPECT_EQ(tag, "tag");
        {
            std::lock_guard lock(m_reports->mutex);
            // The area is owned by this call and freed when it returns, so a copy goes into the
            // list.
            m_reports->list.push_back({index, *area, x, y, width, height});
            m_reports->changed.notify_all();
        }
        // Sleeps after the lock is released, so that a test woken by WaitFirst can take the mutex
        // during the pause.
        if (m_pause.count() > 0) std::this_thread::sleep_for(m_pause);
        return index == m_reports->stopAt ? kPageAreaScanStop : 0;
    }

private:
    std::shared_ptr<Reports> m_reports;
    std::chrono::milliseconds m_pause;
};

const char kNs[] = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// A page part whose head holds the given Area text.
std::string PageWithArea(const std::string& area) {
    // The text lands before Content, where the scan looks for an Area. A caller may pass other
    // markup too: FallbacksAndSkips adds a Content of its own to push the Area behind it.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page ") + kNs + ">" + area +
           "<ofd:Content/></ofd:Page>";
}

// document belongs to parser and is valid only as long as the parser keeps it open. The bytes are
// kept so that a test can give the scan a second stream over the very same package.
struct Package {
    std::string bytes;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

// A package with the document PageArea and one page part per text (Page_i);
// a null entry in absent leaves that page's part out.
// storedFolder: the folder the page parts are stored in, when it differs
// from the "Pages" of their BaseLoc.
Package MakeScanPackage(const std::string& documentArea, const std::vector<std::string>& pages,
                        const std::vector<bool>& absent = {}, const std::string& storedFolder = "Pages") {
    std::string records;
    std::vector<test::PartText> parts;
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string loc = "Pages/Page_" + std::to_string(i) + "/Content.xml";
        // Page IDs start at 1 while report indexes start at 0, so Page_0 has ID 1.
        records += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"" + loc + "\"/>";
        // The page keeps its record in Document.xml and only its part is left out. Pages beyond
        // the end of absent count as present, so an empty vector stores them all.
        if (i < absent.size() && absent[i]) continue;
        // substr(5) cuts the five letters of "Pages" off: "Pages/Page_0/Content.xml" becomes
        // "/Page_0/Content.xml", and with "PAGES" the part is stored as
        // "Doc_0/PAGES/Page_0/Content.xml".
        parts.push_back({"Doc_0/" + storedFolder + loc.substr(5), pages[i]});
    }
    // Done after the loop because Document.xml needs the finished page records; inserting at the
    // front still puts the two parts ahead of the pages.
    parts.insert(parts.begin(),
                 {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
                  {"Doc_0/Document.xml",
                   test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID><ofd:PageArea>" +
                                         documentArea + "</ofd:PageArea>",
                                     records)}});
    Package package;
    package.bytes = test::MakePackage(parts);
    package.parser = test::OpenPackage(package.bytes);
    // If the package does not open, document stays null, and the tests that check it stop there.
    if (package.parser) package.document = package.parser->GetDocument(DocRef{0, -1});
    return package;
}

// Detach gives up the reference without releasing it, so responsibility for the stream passes on
// with the raw pointer to whatever receives it.
IFileStream* StreamOf(const std::string& bytes) {
    return CreateMemoryStreamCopy(bytes.data(), bytes.size()).Detach();
}

// Runs one scan to its end and returns a copy of its reports. A refused start does not block the
// wait, because the callback is destroyed in that case too.
std::vector<Report> Scan(Package& package) {
    auto reports = std::make_shared<Reports>();
    EXPECT_TRUE(package.document->StartPageAreaScan(
        StreamOf(package.bytes), std::make_unique<RecordingCallback>(reports)));
    reports->WaitDestroyed();
    std::lock_guard lock(reports->mutex);
    return reports->list;
}

OfdBox Box(const CPageArea& area, int index) {
    OfdBox box;
    area.GetBox(index, box);
    return box;
}

void ExpectBox(const OfdBox& box, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(box.x, x);
    EXPECT_FLOAT_EQ(box.y, y);
    EXPECT_FLOAT_EQ(box.width, w);
    EXPECT_FLOAT_EQ(box.height, h);
}

// The four boxes all have different numbers, and the pages below use other sizes, so a value in a
// report reveals whether it came from the document or from the page.
const char kDocArea[] =
    "<ofd:PhysicalBox>0 0 211 298</ofd:PhysicalBox>"
    "<ofd:ApplicationBox>1 1 200 280</ofd:ApplicationBox>"
    "<ofd:ContentBox>2 2 190 270</ofd:ContentBox>"
    "<ofd:BleedBox>3 3 180 260</ofd:BleedBox>";

// The second page has neither a prefix nor a namespace declaration, so its elements can be
// recognised by their local names alone.
TEST(PageAreaScanTest, ReadsAreasWithAndWithoutPrefix) {
    Package package = MakeScanPackage(
        kDocArea, {PageWithArea("<ofd:Area><ofd:PhysicalBox>0 0 100 50</ofd:PhysicalBox></ofd:Area>"),
                   std::string("<Page><Area><PhysicalBox>0 0 80 40</PhysicalBox></Area>"
                               "<Content/></Page>"),
                   PageWithArea("<ofd:Area><ofd:PhysicalBox>0 0 300 400</ofd:PhysicalBox>"
                                "<ofd:CropBox>10 20 50 60</ofd:CropBox></ofd:Area>")});
    ASSERT_NE(package.document, nullptr);
    std::vector<Report> reports = Scan(package);
    ASSERT_EQ(reports.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(reports[i].index, i);
    ExpectBox(Box(reports[0].area, kPhysicalBox), 0, 0, 100, 50);
    EXPECT_FLOAT_EQ(reports[0].width, 100);
    EXPECT_FLOAT_EQ(reports[0].height, 50);
    ExpectBox(Box(reports[1].area, kPhysicalBox), 0, 0, 80, 40);
    // The visible rectangle is PhysicalBox ∩ CropBox.
    EXPECT_FLOAT_EQ(reports[2].x, 10);
    // The crop 10 20 50 60 lies wholly inside the 300 by 400 page, so the intersection is the crop
    // itself.
    EXPECT_FLOAT_EQ(reports[2].y, 20);
    EXPECT_FLOAT_EQ(reports[2].width, 50);
    EXPECT_FLOAT_EQ(reports[2].height, 60);
}

TEST(PageAreaScanTest, PartStoredInAnotherLetterCaseIsRead) {
    Package package = MakeScanPackage(
        kDocArea, {PageWithArea("<ofd:Area><ofd:PhysicalBox>0 0 100 50</ofd:PhysicalBox></ofd:Area>")}, {}, "PAGES");
    ASSERT_NE(package.document, nullptr);
    std::vector<Report> reports = Scan(package);
    ASSERT_EQ(reports.size(), 1u);
    // If the part were not found under its other spelling, the document's 211 by 298 would be
    // reported here; 100 by 50 shows that the page was read.
    ExpectBox(Box(reports[0].area, kPhysicalBox), 0, 0, 100, 50);
}

// Boxes are inherited one by one: an Area that gives a PhysicalBox still takes the boxes it lacks
// from the document's PageArea.
TEST(PageAreaScanTest, PhysicalBoxOnlyGetsTheDocumentsOtherBoxes) {
    Package package = MakeScanPackage(
        kDocArea, {PageWithArea("<ofd:Area><ofd:PhysicalBox>0 0 100 50</ofd:PhysicalBox></ofd:Area>")});
    std::vector<Report> reports = Scan(package);
    ASSERT_EQ(reports.size(), 1u);
    const CPageArea& area = reports[0].area;
    EXPECT_TRUE(area.HasAttribute(2 | 4 | 8));
    ExpectBox(Box(area, kApplicationBox), 1, 1, 200, 280);
    ExpectBox(Box(area, kContentBox), 2, 2, 190, 270);
    ExpectBox(Box(area, kBleedBox), 3, 3, 180, 260);
    // Filling in the missing boxes must not replace the box the page has itself, which would turn
    // 100 by 50 into 211 by 298.
    ExpectBox(Box(area, kPhysicalBox), 0, 0, 100, 50);
}

// A CropBox without any extent counts as no crop. Taken literally, its intersection with 5 6 100
// 50 would leave an empty rectangle instead of the whole page.
TEST(PageAreaScanTest, ZeroCropBoxGivesThePhysicalBox) {
    Package package = MakeScanPackage(
        kDocArea, {PageWithArea("<ofd:Area><ofd:PhysicalBox>5 6 100 50</ofd:PhysicalBox>"
                                "<ofd:CropBox>0 0 0 0</ofd:CropBox></ofd:Area>")});
    std::vector<Report> reports = Scan(package);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FLOAT_EQ(reports[0].x, 5);
    EXPECT_FLOAT_EQ(reports[0].y, 6);
    EXPECT_FLOAT_EQ(reports[0].width, 100);
    EXPECT_FLOAT_EQ(reports[0].height, 50);
}

TEST(PageAreaScanTest, FallbacksAndSkips) {
    // The 4200 letters in the comment push the Area beyond the first 4096 bytes. The page is then
    // treated as one without an Area and gets the document's boxes, not its own 10 by 10.
    const std::string farArea =
        std::string("<?xml version=\"1.0\"?>\n<ofd:Page ") + kNs + "><!--" + std::string(4200, 'x') +
        "--><ofd:Area><ofd:PhysicalBox>0 0 10 10</ofd:PhysicalBox></ofd:Area><ofd:Content/></ofd:Page>";
    Package package = MakeScanPackage(
        kDocArea,
        {farArea,                                                                   // 0: past 4096
         PageWithArea("<ofd:Area><ofd:PhysicalBox>0 0 10 10</ofd:PhysicalBox>"),  // 1: no close
         PageWithArea("<ofd:Area><ofd:PhysicalBox>0 0 20 20</ofd:PhysicalBox></ofd:Area>"),
         test::PageXml(),  // 3: absent
         PageWithArea("<ofd:Area><ofd:PhysicalBox>1 2 3</ofd:Area>"),  // 4: does not parse
         PageWithArea("<ofd:Content></ofd:Content><ofd:Area><ofd:PhysicalBox>0 0 9 9</ofd:PhysicalBox>"
                      "</ofd:Area>")},  // 5: after Content
        {false, false, false, true, false, false});
    ASSERT_NE(package.document, nullptr);
    std::vector<Report> reports = Scan(package);
    // Skipped pages leave gaps in the indexes and later pages are not renumbered, so a receiver
    // has to go by the index and not by the count of calls.
    std::vector<int> indexes;
    for (const Report& r : reports) indexes.push_back(r.index);
    // Page 1 (no closing tag) is not reported; the scan goes on.
    // Pages 1 (no closing tag) and 4 (no XML) are not reported; the scan
    // goes on. Page 5's Area lies after Content: the document PageArea.
    ASSERT_EQ(indexes, (std::vector<int>{0, 2, 3, 5}));
    // From here on the position in reports is not the page index: positions 0, 1, 2 and 3 hold
    // pages 0, 2, 3 and 5.
    ExpectBox(Box(reports[0].area, kPhysicalBox), 0, 0, 211, 298);
    EXPECT_FLOAT_EQ(reports[0].width, 211);
    ExpectBox(Box(reports[1].area, kPhysicalBox), 0, 0, 20, 20);
    // A missing part: the document PageArea, PhysicalBox marked present.
    EXPECT_TRUE(reports[2].area.HasAttribute(1));
    ExpectBox(Box(reports[2].area, kPhysicalBox), 0, 0, 211, 298);
    EXPECT_FLOAT_EQ(reports[2].height, 298);
    // The 9 by 9 box behind Content must not show up here.
    ExpectBox(Box(reports[3].area, kPhysicalBox), 0, 0, 211, 298);
}

TEST(PageAreaScanTest, AnsweringStopAtPageZeroEndsTheCalls) {
    Package package = MakeScanPackage(kDocArea, {test::PageXml(), test::PageXml(), test::PageXml()});
    auto reports = std::make_shared<Reports>();
    // Set before the scan starts, because the callback reads it on the scan's side without taking
    // the lock.
    reports->stopAt = 0;
    ASSERT_TRUE(package.document->StartPageAreaScan(StreamOf(package.bytes),
                                                    std::make_unique<RecordingCallback>(reports)));
    reports->WaitDestroyed();
    std::lock_guard lock(reports->mutex);
    // Three pages are there but one report arrived. That the wait above returned shows that the
    // callback was also destroyed after its stop answer.
    ASSERT_EQ(reports->list.size(), 1u);
    EXPECT_EQ(reports->list[0].index, 0);
}

// Passes streams and paths through unchanged and calls itself not activated. When a start is
// refused with this filter set, the reason can only be that a filter is present, not what it does.
class NullFilter : public CEncrypter {
public:
    IFileStream* DecryptEntry(IFileStream* entry) override { return entry; }
    IFileStream* EncryptEntry(IFileStream* part) override { return part; }
    std::wstring FindEntry(const std::wstring& path) override { return path; }
    void AddEntry(const std::wstring&, const std::wstring&, const std::string&) override {}
    bool IsActivated() const override { return false; }
};

// A stream over bytes that reads only runs ending at its end (the end
// records a zip reader looks at first): nothing of a package's directory or
// parts can be read through it.
class CTailOnlyStream final : public IFileStream {
public:
    explicit CTailOnlyStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    using IFileStream::ReadBlock;
    bool IsEOF() override { return true; }
    FileSize GetPosition() override { return 0; }
    FileSize GetSize() override { return static_cast<FileSize>(m_bytes.size()); }
    // Sequential reads deliver nothing, so the overload with an offset is the one way to get bytes
    // out of this stream.
    size_t ReadBlock(void*, size_t) override { return 0; }
    bool ReadBlock(void* buffer, FileSize offset, size_t size, size_t* bytesRead) override {
        // Accepts a run only if it ends exactly at the last byte. Of 1000 bytes, 100 from offset
        // 900 are readable, but 50 from offset 900 are not. The negative offset is refused before
        // the cast, which would turn it into a huge number.
        if (!buffer || offset < 0 || static_cast<size_t>(offset) + size != m_bytes.size()) return false;
        std::memcpy(buffer, m_bytes.data() + offset, size);
        if (bytesRead) *bytesRead = size;
        return true;
    }
    void* GetInnerStream() override { return nullptr; }

private:
    std::string m_bytes;
};

// Given the document's own package, the scan reads through the document's
// open zip and needs nothing of the stream but its end; given another
// package of the same size, it reads that one (and here cannot).
TEST(PageAreaScanTest, TheDocumentsOwnPackageIsReadThroughItsOpenZip) {
    Package package = MakeScanPackage(
        kDocArea, {PageWithArea("<ofd:Area><ofd:PhysicalBox>0 0 100 50</ofd:PhysicalBox></ofd:Area>")});
    ASSERT_NE(package.document, nullptr);
    auto reports = std::make_shared<Reports>();
    ASSERT_TRUE(package.document->StartPageAreaScan(new CTailOnlyStream(package.bytes),
                                                    std::make_unique<RecordingCallback>(reports)));
    reports->WaitDestroyed();
    {
        // The lock needs its own block: reports is replaced below, which may destroy the Reports
        // object, and a mutex must not be destroyed while it is held.
        std::lock_guard lock(reports->mutex);
        ASSERT_EQ(reports->list.size(), 1u);
        // The stream refuses everything but its tail, so the page's 100 by 50 must have come
        // through the zip that the document already holds open.
        ExpectBox(Box(reports->list[0].area, kPhysicalBox), 0, 0, 100, 50);
    }

    std::string other = package.bytes;
    // The end record of a zip without an archive comment takes 22 bytes, so the byte 30 before the
    // end belongs to the directory ahead of it. One flipped bit leaves the size unchanged, so the
    // size alone cannot tell the packages apart.
    other[other.size() - 30] ^= 1;  // another directory: not the document's package
    reports = std::make_shared<Reports>();
    ASSERT_TRUE(package.document->StartPageAreaScan(new CTailOnlyStream(other),
                                                    std::make_unique<RecordingCallback>(reports)));
    reports->WaitDestroyed();
    std::lock_guard lock(reports->mutex);
    // The start still succeeds, since it gets by with the tail of the stream. The scan then cannot
    // read the pages and ends without a report, and not with pages of the wrong package.
    EXPECT_TRUE(reports->list.empty());
}

// A refused start must have destroyed its callback by the time it returns, so destroyed is read
// directly, with neither a wait nor a lock. Each attempt gets a fresh Reports, because the flag is
// never reset and would make the next check pass by itself.
TEST(PageAreaScanTest, StartFailuresDestroyTheCallback) {
    Package package = MakeScanPackage(kDocArea, {test::PageXml()});
    ASSERT_NE(package.document, nullptr);

    // A document without a parser.
    CDocument loose;
    auto reports = std::make_shared<Reports>();
    CStreamRef stream = CreateMemoryStreamCopy(package.bytes.data(), package.bytes.size());
    EXPECT_FALSE(loose.StartPageAreaScan(stream.Get(), std::make_unique<RecordingCallback>(reports)));
    EXPECT_TRUE(reports->destroyed);

    // No stream; a stream that is no zip (released by the call); no path.
    reports = std::make_shared<Reports>();
    EXPECT_FALSE(package.document->StartPageAreaScan(nullptr,
                                                     std::make_unique<RecordingCallback>(reports)));
    EXPECT_TRUE(reports->destroyed);
    const std::string junk = "not a zip archive at all";
    reports = std::make_shared<Reports>();
    // This attempt gets further than the one with a null stream: the bytes can be read and are
    // refused for what they contain.
    EXPECT_FALSE(package.document->StartPageAreaScan(StreamOf(junk),
                                                     std::make_unique<RecordingCallback>(reports)));
    EXPECT_TRUE(reports->destroyed);
    reports = std::make_shared<Reports>();
    EXPECT_FALSE(package.document->StartPageAreaScanFromFile(
        L"", std::make_unique<RecordingCallback>(reports)));
    EXPECT_TRUE(reports->destroyed);
    reports = std::make_shared<Reports>();
    // The file form has to fail in the same way when the path is present but cannot be opened.
    EXPECT_FALSE(package.document->StartPageAreaScanFromFile(
        L"/nonexistent/kr-scan.ofd", std::make_unique<RecordingCallback>(reports)));
    EXPECT_TRUE(reports->destroyed);
    // A null callback is refused as well; with nobody to report to, no scan is started.
    EXPECT_FALSE(package.document->StartPageAreaScan(stream.Get(), nullptr));

    // A protected package: its raw zip would miss the enciphered pages.
    NullFilter filter;
    package.document->GetPackageArchive()->SetFilter(&filter);
    reports = std::make_shared<Reports>();
    // The same bytes gave the document its pages, so the filter set on the archive is what makes
    // this start fail.
    EXPECT_FALSE(package.document->StartPageAreaScan(stream.Get(),
                                                     std::make_unique<RecordingCallback>(reports)));
    // The filter is a local declared after package and is destroyed before it, which is why it is
    // taken off the archive right after this check.
    EXPECT_TRUE(reports->destroyed);
    package.document->GetPackageArchive()->SetFilter(nullptr);
    // None of the refused starts may leave an entry among the running scans.
    EXPECT_EQ(GetRunningPageAreaScanCount(), 0u);
}

TEST(PageAreaScanTest, FileFormReadsThePackageByPath) {
    Package package = MakeScanPackage(
        kDocArea, {PageWithArea("<ofd:Area><ofd:PhysicalBox>0 0 70 30</ofd:PhysicalBox></ofd:Area>"),
                   test::PageXml()});
    // A non-ASCII name: the file form opens its path as UTF-8.
    const std::string dir = std::filesystem::temp_directory_path().string();
    // Keeps test runs at the same time from using the same file.
    const std::string pid = std::to_string(::getpid());
    const std::string path = dir + "/kr_scan_\xe9\xa1\xb5_" + pid + ".ofd";
    // Copying char by char widens ASCII correctly, so this relies on a temporary directory with an
    // ASCII path; the digits of the process ID meet that by nature.
    const std::wstring widePath =
        std::wstring(dir.begin(), dir.end()) + L"/kr_scan_\u9875_" + std::wstring(pid.begin(), pid.end()) + L".ofd";
    {
        // The block closes the stream, and so flushes the file, before the scan opens it.
        std::ofstream out(path, std::ios::binary);
        out << package.bytes;
    }
    auto reports = std::make_shared<Reports>();
    ASSERT_TRUE(package.document->StartPageAreaScanFromFile(
        widePath, std::make_unique<RecordingCallback>(reports)));
    reports->WaitDestroyed();
    // Comes after the scan has ended, because the scan reads from this file, and before the ASSERT
    // below, whose early return would leave the file behind.
    std::filesystem::remove(path);
    std::lock_guard lock(reports->mutex);
    ASSERT_EQ(reports->list.size(), 2u);
    ExpectBox(Box(reports->list[0].area, kPhysicalBox), 0, 0, 70, 30);
}

// A file that cannot be opened gives an empty string, which the callers turn into a skipped test.
std::string ReadCorpusFile(const std::string& relative) {
    std::ifstream in(std::filesystem::path(KR_CORPUS_DIR) / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PageAreaScanTest, CorpusPackageReportsEveryPage) {
    const std::string bytes = ReadCorpusFile("ofd/ofd.js-npm-0.2.6/dist/2.ofd");
    if (bytes.empty()) GTEST_SKIP() << "corpus file not present";
    std::unique_ptr<CParser> parser = test::OpenPackage(bytes);
    ASSERT_NE(parser, nullptr);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    auto reports = std::make_shared<Reports>();
    ASSERT_TRUE(document->StartPageAreaScan(StreamOf(bytes),
                                            std::make_unique<RecordingCallback>(reports)));
    reports->WaitDestroyed();
    std::lock_guard lock(reports->mutex);
    ASSERT_EQ(reports->list.size(), 89u);
    // Reports come in page order without gaps, even for a package of this size.
    for (int i = 0; i < 89; ++i) EXPECT_EQ(reports->list[i].index, i);
}

// The scan is slowed down by its callback (25 ms a page, so 89 pages take
// over 2 s); closing the document right after the first report must stop the
// scan and join it: the callback is gone when the call returns, so nothing
// can call it later.
TEST(PageAreaScanTest, ClosingTheDocumentStopsAndJoinsTheScan) {
    const std::string bytes = ReadCorpusFile("ofd/ofd.js-npm-0.2.6/dist/2.ofd");
    if (bytes.empty()) GTEST_SKIP() << "corpus file not present";
    std::unique_ptr<CParser> parser = test::OpenPackage(bytes);
    ASSERT_NE(parser, nullptr);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    auto reports = std::make_shared<Reports>();
    ASSERT_TRUE(document->StartPageAreaScan(
        StreamOf(bytes),
        std::make_unique<RecordingCallback>(reports, std::chrono::milliseconds(25))));
    // Makes sure that the scan is at work when the document is closed; otherwise the close might
    // come before the first page and show less.
    reports->WaitFirst();
    parser->CloseDocument(document);
    std::lock_guard lock(reports->mutex);
    // Checked without waiting: closing has to return after the callback is gone, not just after
    // asking the scan to stop.
    EXPECT_TRUE(reports->destroyed);
    // With fewer than 89 reports the scan was cut short; a close that merely waited for it to
    // finish would show all of them.
    EXPECT_LT(reports->list.size(), 89u);
    EXPECT_EQ(GetRunningPageAreaScanCount(), 0u);
}

TEST(PageAreaScanTest, LibraryStopJoinsEveryScan) {
    const std::string bytes = ReadCorpusFile("ofd/ofd.js-npm-0.2.6/dist/2.ofd");
    if (bytes.empty()) GTEST_SKIP() << "corpus file not present";
    std::unique_ptr<CParser> parser = test::OpenPackage(bytes);
    ASSERT_NE(parser, nullptr);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    std::vector<std::shared_ptr<Reports>> all;
    // Three scans of one document run side by side, each with its own Reports, so the end of each
    // can be checked separately. At 5 ms a page, one scan takes at least 445 ms for 89 pages.
    for (int i = 0; i < 3; ++i) {
        all.push_back(std::make_shared<Reports>());
        ASSERT_TRUE(document->StartPageAreaScan(
            StreamOf(bytes),
            std::make_unique<RecordingCallback>(all.back(), std::chrono::milliseconds(5))));
    }
    // Waits for the first scan alone. The other two may be at any stage, even before their first
    // report, and the stop has to deal with that as well.
    all[0]->WaitFirst();
    DestroyLibrary();
    for (const auto& reports : all) {
        // No wait is needed here: when DestroyLibrary has returned, the callbacks of all three
        // scans must be gone.
        std::lock_guard lock(reports->mutex);
        EXPECT_TRUE(reports->destroyed);
    }
    EXPECT_EQ(GetRunningPageAreaScanCount(), 0u);
    parser.reset();
    // The library is shared by the whole test process, so it has to be started again for the tests
    // that run after this one. The parser from before the stop is released first.
    ASSERT_TRUE(InitLibrary());
}

}  // namespace
}  // namespace XK
