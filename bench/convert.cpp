// Conversion: the JBIG2 encoding of a whole 1-bit page, kr_convert run as a
// fresh process that finds its type's slot empty (what a caller waits for
// before it learns a type has no converter) and converting 999.ofd to PDF
// (start to exit, with its peak memory), the pages of 2.ofd to PDF per
// second in this process, and a page of 5 000 distinct CJK characters, whose
// time is mostly the font subset made after the last page; 999.ofd through
// page objects (type 4) as a whole process, and type 4's picture of a page
// of 16 objects that need pictures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ofd/convert/ConvertEntry.h"
#include "ofd/convert/ConvertOptions.h"
#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CCodec_Jbig2Module.h"
#include "support/OfdFixture.h"

extern char** environ;

namespace {

// An A4 page at 300 dpi.
constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

// A page of small print: lines of glyphs from a made-up 5 x 7 dot font, each
// dot 4 x 4 pixels (20 x 28 px glyphs, 24 px advance, 48 px lines, one
// glyph in eight a space), inside margins of 180 and 200 px.
bool TextPixel(int x, int y) {
    if (x < 180 || x >= kWidth - 180 || y < 200 || y >= kHeight - 200) return false;
    const int ly = (y - 200) % 48, lx = (x - 180) % 24;
    if (ly >= 28 || lx >= 20) return false;
    const auto line = static_cast<uint32_t>((y - 200) / 48), column = static_cast<uint32_t>((x - 180) / 24);
    const uint32_t glyph = (((line * 7919u + column * 104729u) * 2654435761u) >> 7) % 61u;
    if (glyph < 8) return false;
    uint32_t dot = glyph * 2246822519u + static_cast<uint32_t>((ly / 4) * 5 + lx / 4) * 3266489917u;
    dot ^= dot >> 15;
    dot *= 2654435761u;
    dot ^= dot >> 13;
    return (dot & 3) == 0;
}

std::vector<uint8_t> TextPage(size_t stride) {
    std::vector<uint8_t> bits(stride * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (TextPixel(x, y)) bits[static_cast<size_t>(y) * stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    return bits;
}

// Dense hatching over the whole text block: few white bytes, every pixel
// coded one by one.
std::vector<uint8_t> HatchedPage(size_t stride) {
    std::vector<uint8_t> bits(stride * kHeight, 0);
    for (int y = 200; y < kHeight - 200; ++y)
        for (int x = 180; x < kWidth - 180; ++x)
            if ((y / 40) % 3 != 2 && (x / 12) % 5 != 4 && ((x * 31 + y * 17) % 11) < 4)
                bits[static_cast<size_t>(y) * stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    return bits;
}

std::vector<uint8_t> NoisePage(size_t stride) {
    std::mt19937 random(7);
    std::vector<uint8_t> bits(stride * kHeight);
    for (uint8_t& b : bits) b = static_cast<uint8_t>(random());
    return bits;
}

void Encode(benchmark::State& state, const std::vector<uint8_t>& bits, size_t stride) {
    const XK::Jbig2Plane plane{kWidth, kHeight, stride, bits.data()};
    std::vector<uint8_t> coded;
    for (auto _ : state) {
        XK::CCodec_Jbig2Module::Encode(plane, coded, true);
        benchmark::DoNotOptimize(coded.data());
    }
    state.counters["coded_kb"] = static_cast<double>(coded.size()) / 1024.0;
}

void Jbig2EncodeTextPage(benchmark::State& state) {
    const size_t stride = (kWidth + 7) / 8;
    Encode(state, TextPage(stride), stride);
}
BENCHMARK(Jbig2EncodeTextPage)->Unit(benchmark::kMillisecond);

void Jbig2EncodeHatchedPage(benchmark::State& state) {
    const size_t stride = (kWidth + 7) / 8;
    Encode(state, HatchedPage(stride), stride);
}
BENCHMARK(Jbig2EncodeHatchedPage)->Unit(benchmark::kMillisecond);

// The worst case: every pixel random, nothing predicted.
void Jbig2EncodeNoisePage(benchmark::State& state) {
    const size_t stride = (kWidth + 7) / 8;
    Encode(state, NoisePage(stride), stride);
}
BENCHMARK(Jbig2EncodeNoisePage)->Unit(benchmark::kMillisecond);

// Start to exit of kr_convert on type 3, wall clock, one process per
// iteration.
void KrConvertEmptySlot(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string input = (folder / "kr-convert-bench-in.ofd").string();
    const std::string output = (folder / "kr-convert-bench-out.pdf").string();
    std::vector<std::string> args = {KR_CONVERT_PROGRAM, "--type", "3", input, output};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its message goes nowhere; the exit code is checked.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 1) {
            state.SkipWithError("kr_convert did not answer 1 for an empty slot");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(KrConvertEmptySlot)->UseManualTime()->Unit(benchmark::kMillisecond);


// 999.ofd (5 pages) to PDF by kr_convert of the type, start to exit, one
// process per iteration; the child's peak resident memory is a counter.
void RunKrConvert999(benchmark::State& state, const char* type) {
    const std::filesystem::path input =
        std::filesystem::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
    if (!std::filesystem::is_regular_file(input)) {
        state.SkipWithError("corpus file 999.ofd missing");
        return;
    }
    const std::string output = (std::filesystem::temp_directory_path() / "kr-convert-bench-999.pdf").string();
    std::vector<std::string> args = {KR_CONVERT_PROGRAM, "--type", type, input.string(), output};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    long peakKb = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int status = 0;
        struct rusage usage {};
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
            wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("kr_convert did not convert 999.ofd");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["peak_rss_mb"] = static_cast<double>(peakKb) / 1024.0;
    std::filesystem::remove(output);
}

// Through content streams (type 7).
void KrConvertOfdToPdf(benchmark::State& state) { RunKrConvert999(state, "7"); }
BENCHMARK(KrConvertOfdToPdf)->UseManualTime()->Unit(benchmark::kMillisecond);

// Through page objects (type 4).
void KrConvertOfdToPdfObjects(benchmark::State& state) { RunKrConvert999(state, "4"); }
BENCHMARK(KrConvertOfdToPdfObjects)->UseManualTime()->Unit(benchmark::kMillisecond);

std::string ReadBytes(const std::filesystem::path& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

bool ConvertInProcess(const std::string& ofd, std::string& pdf) {
    XK::ConvertOptions options;
    options.Type = XK::kConvertOfdToPdf;
    XK::CStreamRef input = XK::CreateMemoryStreamCopy(ofd.data(), ofd.size());
    XK::CStreamRef output = XK::CreateNamedMemoryStreamShared(L"bench.pdf");
    const bool converted = XK::ConvertStreams(input.Get(), output.Get(), &options, false);
    pdf.clear();
    if (converted) XK::ReadWholeStream(output.Get(), pdf);
    return converted;
}

// The 89 pages of 2.ofd (text, 8 embedded fonts, JPEG and JBIG2 images) to
// PDF in this process, on one core: pages per second.
void OfdToPdfPagesOf2Ofd(benchmark::State& state) {
    const std::string ofd = ReadBytes(std::filesystem::path(KR_CORPUS_DIR) / "ofd/ofd.js-npm-0.2.6/dist/2.ofd");
    if (ofd.empty()) {
        state.SkipWithError("corpus file 2.ofd missing");
        return;
    }
    std::string pdf;
    for (auto _ : state) {
        if (!ConvertInProcess(ofd, pdf)) {
            state.SkipWithError("2.ofd did not convert");
            break;
        }
    }
    state.counters["pages_per_s"] = benchmark::Counter(89.0 * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    state.counters["pdf_mb"] = static_cast<double>(pdf.size()) / (1024.0 * 1024.0);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(OfdToPdfPagesOf2Ofd)->Unit(benchmark::kMillisecond);

// One page of 5 000 distinct CJK characters (100 text objects of 50) in an
// installed TrueType CJK family: the conversion of the page and the subset
// of some 5 000 glyphs made after it.
void OfdToPdfCjkSubset(benchmark::State& state) {
    std::string objects;
    char32_t next = 0x4E00;
    for (int line = 0; line < 100; ++line) {
        std::string text;
        for (int i = 0; i < 50; ++i, ++next) {
            const char32_t c = next;
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
        objects += "<ofd:TextObject ID=\"" + std::to_string(100 + line) + "\" Boundary=\"5 " +
                   std::to_string(2 + line * 2.9) + " 200 3\" Font=\"70\" Size=\"2.5\"><ofd:FillColor Value=\"0 0 0\"/>"
                   "<ofd:TextCode X=\"0\" Y=\"2.5\" DeltaX=\"g 49 4\">" + text + "</ofd:TextCode></ofd:TextObject>";
    }
    const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    const std::string page = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page " + ns +
                             "><ofd:Content><ofd:Layer ID=\"9\">" + objects + "</ofd:Layer></ofd:Content></ofd:Page>";
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Document " + ns +
        "><ofd:CommonData><ofd:MaxUnitID>500</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
        "</ofd:PhysicalBox></ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes></ofd:CommonData>"
        "<ofd:Pages><ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/></ofd:Pages></ofd:Document>";
    const std::string res = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res " + ns +
                            " BaseLoc=\"Res\"><ofd:Fonts><ofd:Font ID=\"70\" FontName=\"WenQuanYi Zen Hei\" "
                            "FamilyName=\"WenQuanYi Zen Hei\"/></ofd:Fonts></ofd:Res>";
    const std::string ofdXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD " + ns +
                               " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>0</ofd:DocID>"
                               "</ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
    const std::string ofd = XK::test::MakePackage({{"OFD.xml", ofdXml},
                                                 {"Doc_0/Document.xml", document},
                                                 {"Doc_0/PublicRes.xml", res},
                                                 {"Doc_0/Pages/Page_0/Content.xml", page}});
    std::string pdf;
    for (auto _ : state) {
        if (!ConvertInProcess(ofd, pdf)) {
            state.SkipWithError("the CJK page did not convert");
            break;
        }
    }
    state.counters["pdf_kb"] = static_cast<double>(pdf.size()) / 1024.0;
}
BENCHMARK(OfdToPdfCjkSubset)->Unit(benchmark::kMillisecond);

// The raster fallback of type 4: a page of 16 objects that need pictures
// (paths filled with an axial shading) becomes one picture of the page at
// 192 dpi, its rows Flate-coded after PNG filters; the page's conversion
// in this process.
void PdfMakerRasterFallback(benchmark::State& state) {
    std::string objects;
    for (int i = 0; i < 16; ++i)
        objects += "<ofd:PathObject ID=\"" + std::to_string(100 + i) + "\" Boundary=\"" + std::to_string(10 + (i % 4) * 45) +
                   " " + std::to_string(10 + (i / 4) * 60) +
                   " 40 40\" Fill=\"true\" Stroke=\"false\"><ofd:FillColor><ofd:AxialShd StartPoint=\"0 0\" "
                   "EndPoint=\"40 0\"><ofd:Segment Position=\"0\"><ofd:Color Value=\"255 0 0\"/></ofd:Segment>"
                   "<ofd:Segment Position=\"1\"><ofd:Color Value=\"0 0 255\"/></ofd:Segment></ofd:AxialShd></ofd:FillColor>"
                   "<ofd:AbbreviatedData>M 0 0 L 40 0 L 40 40 L 0 40 C</ofd:AbbreviatedData></ofd:PathObject>";
    const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    const std::string page = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page " + ns +
                             "><ofd:Content><ofd:Layer ID=\"9\">" + objects + "</ofd:Layer></ofd:Content></ofd:Page>";
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Document " + ns +
        "><ofd:CommonData><ofd:MaxUnitID>500</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
        "</ofd:PhysicalBox></ofd:PageArea></ofd:CommonData>"
        "<ofd:Pages><ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/></ofd:Pages></ofd:Document>";
    const std::string ofdXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD " + ns +
                               " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>0</ofd:DocID>"
                               "</ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
    const std::string ofd = XK::test::MakePackage(
        {{"OFD.xml", ofdXml}, {"Doc_0/Document.xml", document}, {"Doc_0/Pages/Page_0/Content.xml", page}});
    std::string pdf;
    for (auto _ : state) {
        XK::ConvertOptions options;
        options.Type = XK::kConvertOfdToPdfObjects;
        XK::CStreamRef input = XK::CreateMemoryStreamCopy(ofd.data(), ofd.size());
        XK::CStreamRef output = XK::CreateNamedMemoryStreamShared(L"bench.pdf");
        if (!XK::ConvertStreams(input.Get(), output.Get(), &options, false)) {
            state.SkipWithError("the page did not convert");
            break;
        }
        XK::ReadWholeStream(output.Get(), pdf);
    }
    state.counters["pdf_kb"] = static_cast<double>(pdf.size()) / 1024.0;
}
BENCHMARK(PdfMakerRasterFallback)->Unit(benchmark::kMillisecond);

}  // namespace
