// PDF to OFD as a user waits for it, on PDFs the benchmark makes once per
// run (a US Letter page of 40 lines of Helvetica text, 24 filled and
// stroked paths, a JPEG logo and a second picture, both shared by every
// page):
//
//   Objects/100           the 100-page PDF converted as objects (type 0) in
//                         this process, read to package written (target
//                         2 s); media is the count of image resources the
//                         package holds (the two pictures stored once),
//                         peak_rss_mb the process's resident peak.
//   Objects/200           the same over 200 pages: pages_per_s (target 10)
//                         with rasterised the objects drawn as pictures
//                         (0: the pages convert natively).
//   RasterisedObjects/200 a page of 200 paths filled with a tiling pattern,
//                         each drawn as a picture: ms_per_object.
//   PageImagesA4/10       ten A4 pages as page images (type 1), each drawn at
//                         150 dpi and encoded as JPEG: ms_per_page (target
//                         150 ms).
//   SaveAsOfdWindow       a fresh process per run (this program started
//                         again) with the reader's window shown and
//                         aatl-datasheet.pdf of the corpus open: Save As
//                         "x.ofd" from the press to the file in place and its
//                         window open (target 1 s); skipped without the
//                         corpus.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "app/CQD_MainWindow.h"
#include "bench/WindowBench.h"
#include "ofd/convert/CConvert_PDFToOFD.h"
#include "ofd/convert/ConvertEntry.h"
#include "ofd/convert/ConvertOptions.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CResources.h"
#include "ofd/pdfext/PdfImageSource.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace {

namespace fs = std::filesystem;
using windowbench::Clock;
using windowbench::Ms;

double PeakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The page's content: 40 lines of text, 24 paths and the two pictures.
std::string PageContent(int page) {
    std::string content = "BT /F1 10 Tf 12 TL 54 740 Td";
    for (int line = 0; line < 40; ++line)
        content += " (Page " + std::to_string(page + 1) + ", line " + std::to_string(line + 1) +
                   ": the quick brown fox jumps over the lazy dog 0123456789) '";
    content += " ET";
    for (int i = 0; i < 24; ++i) {
        const int x = 40 + (i % 6) * 90, y = 60 + (i / 6) * 30;
        content += " " + Number(0.1 + 0.03 * i) + " 0.4 " + Number(0.9 - 0.03 * i) + " rg 0 0 0.5 RG 1.5 w " +
                   std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + 30) + " " +
                   std::to_string(y + 25) + " " + std::to_string(x + 60) + " " + std::to_string(y - 5) + " " +
                   std::to_string(x + 80) + " " + std::to_string(y + 15) + " c " + std::to_string(x + 80) + " " +
                   std::to_string(y) + " l h B";
    }
    content += " q 72 0 0 36 470 700 cm /Logo Do Q q 120 0 0 90 430 200 cm /Photo Do Q";
    return content;
}

std::string Jpeg(int width, int height, int seed) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>((x * 255) / width);
            p[1] = static_cast<uint8_t>((y * 255) / height);
            p[2] = static_cast<uint8_t>((x * y + seed) & 0xFF);
        }
    std::string jpeg;
    XK::EncodeJpeg(rgb.data(), width, height, 3, 85, jpeg);
    return jpeg;
}

// A PDF of n such pages; the font and the pictures are shared objects.
std::string GeneratedPdf(int pages) {
    const std::string jpegDict = "/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                                 "/Filter /DCTDecode ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        XK::test::PdfStreamObject(jpegDict + "/Width 64 /Height 32", Jpeg(64, 32, 1)),
        XK::test::PdfStreamObject(jpegDict + "/Width 320 /Height 240", Jpeg(320, 240, 7))};
    std::string kids;
    for (int i = 0; i < pages; ++i) {
        const size_t number = objects.size() + 1;
        kids += std::to_string(number) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                          "/XObject << /Logo 4 0 R /Photo 5 0 R >> >> /Contents " +
                          std::to_string(number + 1) + " 0 R >>");
        objects.push_back(XK::test::PdfStreamObject("", PageContent(i)));
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return XK::test::RewritePdf(XK::test::BuildPdfText(objects));
}

// One page of n paths, each filled with a coloured tiling pattern.
std::string PatternPdf(int paths) {
    std::string content = "/Pattern cs /P1 scn";
    for (int i = 0; i < paths; ++i)
        content += " " + std::to_string(20 + (i % 20) * 28) + " " + std::to_string(20 + (i / 20) * 70) + " 24 60 re f";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Pattern << /P1 5 0 R >> >> /Contents 4 0 R >>",
        XK::test::PdfStreamObject("", content),
        XK::test::PdfStreamObject("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] /XStep 8 "
                                  "/YStep 8 /Resources << >>",
                                  "1 0 0 rg 0 0 4 4 re f 0 0 1 rg 4 4 4 4 re f")};
    return XK::test::RewritePdf(XK::test::BuildPdfText(objects));
}

// The PDFs of this process, each made on first use.
const std::string& CachedPdf(int kind, int count) {
    static std::map<std::pair<int, int>, std::string> made;
    std::string& bytes = made[{kind, count}];
    if (bytes.empty()) {
        if (kind == 0) bytes = GeneratedPdf(count);
        else if (kind == 1) bytes = PatternPdf(count);
        else bytes = XK::test::SimplePdf(std::vector<std::pair<float, float>>(static_cast<size_t>(count), {595, 842}),
                                         {"page images of A4 pages", "a second line of text"});
    }
    return bytes;
}

int MediaCount(const std::string& package) {
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(package.data(), package.size());
    std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(stream.Detach()));
    XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    XK::CResources* resources = document ? document->GetResources() : nullptr;
    if (!resources) return -1;
    int media = 0;
    for (uint32_t id = 1; id < 100000; ++id)
        if (std::dynamic_pointer_cast<XK::CMultimedia>(resources->GetResourceByID(id))) ++media;
    return media;
}

// The PDF converted as objects through the converter, so that its
// pictures are counted; the package's bytes, empty on failure.
std::string ConvertObjects(const std::string& pdf, int& rasterised, double& rasteriseSeconds) {
    XK::CStreamRef input = XK::CreateMemoryStreamCopy(pdf.data(), pdf.size());
    XK::CStreamRef output = XK::CreateNamedMemoryStreamShared(L"out.ofd");
    XK::ConvertOptions options;
    options.Type = XK::kConvertPdfToOfd;
    XK::CConvert_PDFToOFD converter(input, output, options);
    if (!converter.Open() || !converter.Convert()) return {};
    rasterised = converter.GetRasterisedCount();
    rasteriseSeconds = converter.GetRasteriseSeconds();
    if (!converter.Finish()) return {};
    std::string bytes;
    if (!XK::ReadWholeStream(output.Get(), bytes)) return {};
    return bytes;
}

void Objects(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const std::string& pdf = CachedPdf(0, pages);
    if (pdf.empty()) {
        state.SkipWithError("the PDF could not be made");
        return;
    }
    std::string package;
    int rasterised = 0;
    double ignored = 0;
    for (auto _ : state) {
        package = ConvertObjects(pdf, rasterised, ignored);
        if (package.empty()) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    state.counters["rasterised"] = rasterised;
    state.counters["media"] = MediaCount(package);
    state.counters["peak_rss_mb"] = PeakResidentMb();
}
BENCHMARK(Objects)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void RasterisedObjects(benchmark::State& state) {
    const int paths = static_cast<int>(state.range(0));
    const std::string& pdf = CachedPdf(1, paths);
    int rasterised = 0;
    double seconds = 0, total = 0;
    int64_t objects = 0;
    for (auto _ : state) {
        if (ConvertObjects(pdf, rasterised, seconds).empty() || rasterised < paths) {
            state.SkipWithError("the patterned paths were not drawn as pictures");
            return;
        }
        total += seconds;
        objects += rasterised;
    }
    state.counters["ms_per_object"] = objects ? total * 1000.0 / static_cast<double>(objects) : 0;
    state.counters["peak_rss_mb"] = PeakResidentMb();
}
BENCHMARK(RasterisedObjects)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void PageImagesA4(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const std::string& pdf = CachedPdf(2, pages);
    double ms = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        XK::CStreamRef input = XK::CreateMemoryStreamCopy(pdf.data(), pdf.size());
        XK::CStreamRef output = XK::CreateNamedMemoryStreamShared(L"out.ofd");
        XK::ConvertOptions options;
        options.Type = XK::kConvertPdfToOfdImages;
        if (!XK::ConvertStreams(input.Get(), output.Get(), &options, false)) {
            state.SkipWithError("the page images failed");
            return;
        }
        ms += Ms(start, Clock::now());
    }
    state.counters["ms_per_page"] = ms / (static_cast<double>(pages) * static_cast<double>(state.iterations()));
    state.counters["peak_rss_mb"] = PeakResidentMb();
}
BENCHMARK(PageImagesA4)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

fs::path CorpusDatasheet() { return fs::path(KR_CORPUS_DIR) / "pdf/pdfsign/testdoc/aatl-datasheet.pdf"; }

// The child: the window with the PDF open, then Save As "x.ofd" timed from
// the press to the file in place and its window open. Prints "ms rss_kb".
int SaveAsChild(const char* path) {
    windowbench::ReaderWindow reader(1280, 900);
    if (!reader.window.OpenDocument(QString::fromUtf8(path))) return 2;
    QApplication::processEvents();
    const QString target = QDir(QString::fromStdString(windowbench::UseRunHome("pdf_to_ofd").string()))
                               .filePath("x" + QString::number(QCoreApplication::applicationPid()) + ".ofd");
    QFile::remove(target);
    reader.window.SetSaveFileDialog(
        [target](QWidget*, const QString&, const QString&, const QStringList&) { return target; });
    const double before = windowbench::ResidentKb();
    const Clock::time_point start = Clock::now();
    const bool saved = reader.window.SaveDocumentAs(QString());
    const double ms = Ms(start, Clock::now());
    if (!saved || !QFileInfo::exists(target)) return 3;
    std::printf("%.3f %.0f\n", ms, windowbench::ResidentKb() - before);
    std::fflush(stdout);
    QFile::remove(target);
    return 0;
}

void SaveAsOfdWindow(benchmark::State& state) {
    const fs::path pdf = CorpusDatasheet();
    if (!fs::exists(pdf)) {
        state.SkipWithError("aatl-datasheet.pdf of the corpus is not there");
        return;
    }
    std::vector<double> best;
    if (!benchchildren::TimeChildRuns(state, benchchildren::SelfPath(), "--save-as-child", pdf,
                                      "the Save As child failed", best))
        return;
    state.counters["rss_kb"] = best.size() > 1 ? best[1] : 0;
}
BENCHMARK(SaveAsOfdWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return windowbench::WindowBenchMain(argc, argv, "pdf_to_ofd", {{"--save-as-child", SaveAsChild}});
}
