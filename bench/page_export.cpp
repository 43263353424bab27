// The export's costs as a user meets them.
//
//   PngEncode/<doc>     the PNG writer on one thread over the pages of a
//                       corpus document drawn at 200 dpi: ms_per_mp is the
//                       time per megapixel, bytes_vs_qt the file size against
//                       Qt's PNG writer (zlib level 6, adaptive filters) on the
//                       same pixels.
//   OpenPages/<n>       CreateParser + GetDocument(0) of a generated package
//                       of n pages (one small content part each); rss_mb is
//                       the resident memory the open document adds. 80,000
//                       pages take eight times as long as 10,000 when the
//                       open is linear in the page count.
//   FirstPageFresh/<doc> a fresh process per run (this program started again)
//                       that starts the library, opens the package and draws
//                       its first page at 200 dpi: what a user waits for
//                       before the first page shows (fonts and caches cold),
//                       in a program linked with Qt and the reader.
//   FirstPageFreshLibrary/<doc> the same through the library alone: the
//                       child is first_page_child, which links no Qt.
//                       Before the timed runs one child runs untimed, so the
//                       font answers of an earlier run are on disk, as for a
//                       user who has run the reader before.
//   FirstPageFreshLibraryNoAnswers/<doc> the same with an empty cache folder
//                       for every child: fontconfig answers every font
//                       request, as in the first run on a machine.
//   PngPagesFresh/cores:N a fresh reader process per run
//                       (KelvaneReaderPer <doc> /e dpi=300 format=png dir=...)
//                       over a generated document of 100 A4 pages of text:
//                       from the start of the export to the last page image
//                       written, on N cores (the child's affinity; the export
//                       pool starts one worker per core it may run on).
//                       per_page is the time of one page (target 0.5 s on one
//                       core), scaling with the cores.
// Corpus cases skip cleanly without the corpus.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "app/BitmapWriter.h"
#include "app/ExportRendering.h"
#include "app/ReaderMain.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Library.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/FontAnswerCache.h"
#include "tests/support/TextPackageFixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kConverter = "ofd/ofdrw/ofdrw-converter/src/test/resources/";
std::string g_self;  // this program, for the fresh-process cases

fs::path CorpusFile(const std::string& name) { return fs::path(KR_CORPUS_DIR) / kConverter / name; }

struct OpenedPackage {
    std::unique_ptr<XK::CParser> parser;
    XK::CDocument* document = nullptr;
};

OpenedPackage Open(const fs::path& path) {
    OpenedPackage opened;
    opened.parser.reset(XK::CreateParser(XK::Utf8ToWide(path.string())));
    if (opened.parser) opened.document = opened.parser->GetDocument(XK::DocRef{0, -1});
    return opened;
}

// ---- PNG encoding ----------------------------------------------------------------

QByteArray EncodeWithQt(const XK::CFX_DIBitmap& bitmap) {
    const QImage image(bitmap.GetBuffer(), bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetPitch(),
                       QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

void PngEncode(benchmark::State& state, const char* name) {
    const fs::path path = CorpusFile(name);
    if (!fs::exists(path)) {
        state.SkipWithError("corpus file not present");
        return;
    }
    OpenedPackage opened = Open(path);
    if (!opened.document) {
        state.SkipWithError("the document did not open");
        return;
    }
    std::vector<PageBitmap> pages;
    double pixels = 0;
    for (int i = 0; i < opened.document->GetPageCount(); ++i) {
        PageBitmap bitmap = RenderOfdPageAtDpi(opened.document, i, 200, true, true, true, true);
        if (!bitmap) continue;
        pixels += static_cast<double>(bitmap->GetWidth()) * bitmap->GetHeight();
        pages.push_back(std::move(bitmap));
    }
    if (pages.empty()) {
        state.SkipWithError("no page was drawn");
        return;
    }
    double ours = 0, qt = 0;
    for (const PageBitmap& page : pages) {
        QByteArray bytes;
        EncodeBitmap(*page, ImageFileFormat::kPng, bytes);
        ours += static_cast<double>(bytes.size());
        qt += static_cast<double>(EncodeWithQt(*page).size());
    }
    for (auto _ : state) {
        for (const PageBitmap& page : pages) {
            QByteArray bytes;
            benchmark::DoNotOptimize(EncodeBitmap(*page, ImageFileFormat::kPng, bytes));
        }
    }
    // Inverted rate: seconds per unit, with the unit a thousandth of a
    // megapixel, reads as milliseconds per megapixel.
    state.counters["ms_per_mp"] = benchmark::Counter(static_cast<double>(state.iterations()) * pixels / 1e9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_vs_qt"] = ours / qt;
}

BENCHMARK_CAPTURE(PngEncode, ofd999, "999.ofd")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PngEncode, zsbk, "zsbk.ofd")->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- open ---------------------------------------------------------------------------

std::string OfdXml() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\" "
           "Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>0123456789abcdef0123456789abcdef"
           "</ofd:DocID></ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
}

// A package of n pages, each with a small content part; its path.
fs::path MakePackage(int pages) {
    const fs::path path = fs::temp_directory_path() /
                          ("kr_bench_page_export_" + std::to_string(getpid()) + "_" + std::to_string(pages) + ".ofd");
    if (fs::exists(path)) return path;
    std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Document xmlns:ofd=\"http://www.ofdspec.org/2016\">"
        "<ofd:CommonData><ofd:MaxUnitID>" + std::to_string(pages * 10 + 10) +
        "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>"
        "</ofd:CommonData><ofd:Pages>";
    for (int i = 0; i < pages; ++i)
        document += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
                    "/Content.xml\"/>";
    document += "</ofd:Pages></ofd:Document>";
    XK::CStreamRef output = XK::CStreamRef::Adopt(XK::OpenFileStream(path.wstring(), XK::kFileCreateTruncate));
    XK::ZipWriterHandle* writer = output ? XK::ZipCreateArchive(output.Get()) : nullptr;
    if (!writer) return {};
    auto add = [&](const std::string& name, const std::string& text) {
        XK::CStreamRef input = XK::CreateMemoryStreamCopy(text.data(), text.size());
        return input && XK::ZipAddEntryA(writer, input.Get(), name, XK::kZipMethodDeflate);
    };
    bool ok = add("OFD.xml", OfdXml()) && add("Doc_0/Document.xml", document);
    for (int i = 0; ok && i < pages; ++i)
        ok = add("Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">"
                 "<ofd:Content><ofd:Layer ID=\"" + std::to_string(pages + 1 + i) +
                 "\"><ofd:PathObject ID=\"" + std::to_string(pages * 2 + 1 + i) +
                 "\" Boundary=\"10 10 100 100\" Fill=\"true\"><ofd:AbbreviatedData>M 0 0 L 100 0 L 100 100 C"
                 "</ofd:AbbreviatedData></ofd:PathObject></ofd:Layer></ofd:Content></ofd:Page>");
    if (!XK::ZipCommit(writer) || !ok) return {};
    output->Flush();
    return path;
}

double ResidentMb() {
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void OpenPages(benchmark::State& state) {
    const fs::path path = MakePackage(static_cast<int>(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("the package could not be made");
        return;
    }
    double added = 0;
    for (auto _ : state) {
        const double before = ResidentMb();
        OpenedPackage opened = Open(path);
        if (!opened.document) {
            state.SkipWithError("the package did not open");
            break;
        }
        // The first open shows it; later ones reuse the memory freed before.
        added = std::max(added, ResidentMb() - before);
        state.PauseTiming();
        opened = OpenedPackage{};
        state.ResumeTiming();
    }
    state.counters["rss_mb"] = added;
}

// 80,000 pages against 10,000: linear when the time per page stays the same.
BENCHMARK(OpenPages)->Arg(1)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- first page in a fresh process ------------------------------------------------

// The child's work: start, open, draw the first page, stop. 0 when drawn.
int DrawFirstPage(const char* path) {
    if (!XK::InitLibrary()) return 3;
    // The font answers kept on disk, as the reader keeps them.
    XK::SetFontAnswerFile(XK::DefaultFontAnswerFile());
    int code = 1;
    {
        OpenedPackage opened = Open(path);
        if (opened.document && RenderOfdPageAtDpi(opened.document, 0, 200, true, true, true, true)) code = 0;
    }
    XK::DestroyLibrary();
    return code;
}

// Runs program [mode] path once; true when it drew the page. With a cache
// folder, the child's XDG_CACHE_HOME is that folder.
bool RunChild(std::string program, const char* mode, const fs::path& path, const std::string& cacheFolder) {
    // posix_spawn, not fork: this process holds the generated packages, and
    // copying its page tables would be timed as the child's start.
    std::string modeText = mode ? mode : "";
    std::string file = path.string();
    std::vector<char*> arguments = {program.data()};
    if (mode) arguments.push_back(modeText.data());
    arguments.push_back(file.data());
    arguments.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        if (cacheFolder.empty() || std::strncmp(*variable, "XDG_CACHE_HOME=", 15) != 0)
            variables.emplace_back(*variable);
    if (!cacheFolder.empty()) variables.push_back("XDG_CACHE_HOME=" + cacheFolder);
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments.data(), environment.data()) != 0)
        return false;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One child per run: program [mode] path. Without answers each child gets an
// empty cache folder of its own.
void RunFirstPageChildren(benchmark::State& state, const std::string& program, const char* mode,
                          const fs::path& path, bool withoutAnswers = false) {
    if (path.empty() || !fs::exists(path)) {
        state.SkipWithError("the package is not there");
        return;
    }
    const fs::path folders = fs::temp_directory_path() / ("kr_bench_first_page_" + std::to_string(getpid()));
    if (!withoutAnswers && !RunChild(program, mode, path, {})) {
        state.SkipWithError("the child did not draw the page");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        std::string cacheFolder;
        if (withoutAnswers) {
            state.PauseTiming();
            cacheFolder = (folders / std::to_string(run++)).string();
            fs::create_directories(cacheFolder);
            state.ResumeTiming();
        }
        const Clock::time_point start = Clock::now();
        const bool drawn = RunChild(program, mode, path, cacheFolder);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!drawn) {
            state.SkipWithError("the child did not draw the page");
            break;
        }
    }
    std::error_code ignored;
    fs::remove_all(folders, ignored);
}

void FirstPageFresh(benchmark::State& state, const fs::path& path) {
    RunFirstPageChildren(state, g_self, "--draw-first-page", path);
}

void FirstPageFreshLibrary(benchmark::State& state, const fs::path& path) {
    RunFirstPageChildren(state, KR_FIRST_PAGE_CHILD, nullptr, path);
}

void FirstPageFreshLibraryNoAnswers(benchmark::State& state, const fs::path& path) {
    RunFirstPageChildren(state, KR_FIRST_PAGE_CHILD, nullptr, path, true);
}

// ---- page images of a fresh reader --------------------------------------------------

// The reader exports the document's pages at 300 dpi into folder, on the
// first cores of this process's set; true when it exited with 0.
bool RunReaderExport(const fs::path& document, const fs::path& folder, int cores) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof mine, &mine) != 0) return false;
    cpu_set_t child;
    CPU_ZERO(&child);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
        if (CPU_ISSET(cpu, &mine)) {
            CPU_SET(cpu, &child);
            ++taken;
        }
    // The child inherits the affinity of the thread that starts it.
    if (sched_setaffinity(0, sizeof child, &child) != 0) return false;
    std::string program = KR_READER_PROGRAM;
    std::string file = document.string();
    std::string verb = "/e", dpi = "dpi=300", format = "format=png", dir = "dir=" + (folder / "out").string();
    std::vector<char*> arguments = {program.data(), file.data(), verb.data(), dpi.data(), format.data(), dir.data(),
                                    nullptr};
    std::vector<std::string> variables;
    // The child's settings, data and log in the run's folder, not the user's.
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*variable, "XDG_DATA_HOME=", 14) != 0 &&
            std::strncmp(*variable, "XDG_CONFIG_HOME=", 16) != 0)
            variables.emplace_back(*variable);
    variables.push_back("QT_QPA_PLATFORM=offscreen");
    variables.push_back("XDG_DATA_HOME=" + (folder / "data").string());
    variables.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments.data(), environment.data()) == 0;
    sched_setaffinity(0, sizeof mine, &mine);
    if (!started) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PngPagesFresh(benchmark::State& state, const fs::path& document, int cores) {
    if (document.empty()) {
        state.SkipWithError("the document could not be made");
        return;
    }
    const fs::path folder = fs::temp_directory_path() / ("kr_bench_png_pages_" + std::to_string(getpid()));
    for (auto _ : state) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
        const Clock::time_point start = Clock::now();
        const bool done = RunReaderExport(document, folder, cores);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!done || !fs::exists(folder / "out" / "Page_100.png")) {
            state.SkipWithError("the reader did not write the pages");
            break;
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    state.counters["per_page"] = benchmark::Counter(100.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cores"] = cores;
}

// 100 A4 pages of 40 lines of Latin and CJK text.
fs::path MakeTextPages() {
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back("Line " + std::to_string(i) + " of the page image benchmark 页面图片基准的第" + std::to_string(i) + "行");
    const std::string bytes = XK::test::MakeTextPackage(XK::test::PageLines(100, lines));
    const fs::path path = fs::temp_directory_path() / ("kr_bench_png_pages_" + std::to_string(getpid()) + ".ofd");
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes.empty() ? fs::path() : path;
}

}  // namespace

int main(int argc, char** argv) {
    // As the reader's start does: without it glibc reads the time zone file
    // again for every zip entry's date while a package opens.
    PinLocalTimeZone();
    if (argc == 3 && std::strcmp(argv[1], "--draw-first-page") == 0) return DrawFirstPage(argv[2]);
    g_self = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!XK::InitLibrary()) return 1;
    const fs::path many = MakePackage(10000);
    benchmark::RegisterBenchmark("FirstPageFresh/ofd999", FirstPageFresh, CorpusFile("999.ofd"))
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("FirstPageFresh/pages10000", FirstPageFresh, many)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("FirstPageFreshLibrary/ofd999", FirstPageFreshLibrary, CorpusFile("999.ofd"))
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("FirstPageFreshLibraryNoAnswers/ofd999", FirstPageFreshLibraryNoAnswers,
                                 CorpusFile("999.ofd"))
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("FirstPageFreshLibrary/pages10000", FirstPageFreshLibrary, many)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    const fs::path textPages = MakeTextPages();
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int allCores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    for (int cores : {1, allCores})
        benchmark::RegisterBenchmark(("PngPagesFresh/cores:" + std::to_string(cores)).c_str(), PngPagesFresh,
                                     textPages, cores)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    const fs::path most = MakePackage(80000);
    benchmark::RegisterBenchmark("FirstPageFresh/pages80000", FirstPageFresh, most)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    for (int pages : {1, 10000, 80000})
        fs::remove(fs::temp_directory_path() /
                       ("kr_bench_page_export_" + std::to_string(getpid()) + "_" + std::to_string(pages) + ".ofd"),
                   ignored);
    fs::remove(textPages, ignored);
    XK::DestroyLibrary();
    return 0;
}
