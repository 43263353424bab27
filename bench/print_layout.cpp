// The print layout as the print dialog's refresh runs it, and the page
// sizes a job reads before anything is drawn.
//
// BM_LayoutPass/FourUp and /Booklet: 10,000 slots on A4 at 600 dpi laid out
// (the layout steps), counted into sheets and every slot's rectangle asked
// for, each iteration from a fresh slot list (the list is built untimed).
// BM_PageSizes/Ofd5000 and /Pdf1000: a generated 5,000-page OFD package and
// a 1,000-page PDF opened by the document access and every page's size
// read, as a user waits for it: the open is timed too; no page content is
// parsed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ofd/package/CFileStream.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/package/Library.h"
#include "print/CQD_PrintDocControl.h"
#include "print/CQD_PrintEngine.h"
#include "print/PrintJobSettings.h"

namespace {

// Both the page count of the document and the number of slots: slot i shows page i, with no page
// repeated.
constexpr int kSlots = 10000;

// A document of page sizes alone. It opens no file and hands out empty page handles, so the layout
// is measured without any parsing or drawing, and ReleasePage has nothing to free.
class SizedPages : public CQD_PrintDocControl {
public:
    explicit SizedPages(int count) : CQD_PrintDocControl(nullptr) { m_pageCount = count; }
    PrintPageHandle GetPage(int) override { return {}; }
    void ReleasePage(int) override {}
    bool IsOfdDocument() override { return true; }

protected:
    // A4, every seventh page landscape.
    bool PageSize(int index, float& width, float& height) override {
        // Sizes are in points (595.28 is 210 mm). Pages 0, 7, 14 and so on lie across, so the
        // rotation step meets both orientations.
        width = index % 7 == 0 ? 841.89f : 595.28f;
        height = index % 7 == 0 ? 595.28f : 841.89f;
        return true;
    }
};

void BM_LayoutPass(benchmark::State& state) {
    const bool booklet = state.range(0) == 1;
    SizedPages pages(kSlots);
    PrintJobSettings settings;
    settings.printerDpiX = settings.printerDpiY = 600;
    // A4 in printer dots: 210 / 25.4 * 600 = 4961 and 297 / 25.4 * 600 = 7016, rounded. A change
    // of the dpi above needs new values here.
    settings.paperWidth = 4961;
    settings.paperHeight = 7016;
    settings.printableOffsetX = settings.printableOffsetY = 100;
    settings.screenDpiX = settings.screenDpiY = 96;
    CQD_PrintEngine engine(nullptr);
    long long area = 0;
    for (auto _ : state) {
        // Slots and settings are put back before each pass, off the clock, so that no pass starts
        // from slots the last one has already arranged.
        state.PauseTiming();
        engine.Init(&settings, &pages, nullptr);
        engine.ClearSlots();
        for (int i = 0; i < kSlots; ++i) engine.AddPage(i);
        settings.SetPrintType(booklet ? Booklet : MultiPages);
        // The counts are assigned after SetPrintType, so these values stand whatever that call
        // sets. Four-up is 2 x 2, so 10,000 slots need 2,500 sheets; the booklet puts 2 x 1 pages
        // side by side.
        settings.severalPagesPerSheet = 1;
        settings.horizPageCount = 2;
        settings.vertPageCount = booklet ? 1 : 2;
        state.ResumeTiming();
        // The booklet order has to be settled before the sheets are prepared from the slots; the
        // later steps then work on those sheets.
        if (booklet) engine.ArrangeBooklet();
        engine.PrepareSheets();
        engine.LoadSlotGeometry();
        engine.ApplyAutoRotate();
        engine.CalcAllTiles();
        engine.UpdatePrintScales();
        const int sheets = engine.SheetCount();
        // The bound is the engine's own count, not kSlots, so it holds even where the arrangement
        // changes the number of slots. The sum only gives the rectangles a use, so that the calls
        // cannot be optimised away.
        for (int i = 0; i < engine.SlotCount(); ++i) area += engine.SlotRect(engine.Slot(i)).width();
        benchmark::DoNotOptimize(sheets);
    }
    benchmark::DoNotOptimize(area);
}
BENCHMARK(BM_LayoutPass)->Arg(0)->Arg(1)->ArgNames({"booklet"})->Unit(benchmark::kMillisecond);

// Builds the package in memory: OFD.xml points to Document.xml, which lists the pages, and each
// page is a part of its own with an empty layer.
std::string OfdPackage(int pages) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string ns = "http://www.ofdspec.org/2016";
    std::vector<std::pair<std::string, std::string>> parts;
    parts.push_back({"OFD.xml", head + "<ofd:OFD xmlns:ofd=\"" + ns +
                                    "\" Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocRoot>"
                                    "Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>"});
    std::string list;
    // BaseLoc is relative to Doc_0, so these paths must match the part names written below: page 0
    // has ID 1 and lies in Doc_0/Pages/Page_0/Content.xml.
    for (int i = 0; i < pages; ++i)
        list += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
                "/Content.xml\"/>";
    parts.push_back({"Doc_0/Document.xml",
                     head + "<ofd:Document xmlns:ofd=\"" + ns + "\"><ofd:CommonData><ofd:MaxUnitID>" +
                         std::to_string(pages + 10) +
                         "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
                         "</ofd:PageArea></ofd:CommonData><ofd:Pages>" + list + "</ofd:Pages></ofd:Document>"});
    // Each page states its own box, 200 to 219 mm wide (page 25 is 205), beside the document's
    // default of 210, so a right size has to come from the page's part.
    for (int i = 0; i < pages; ++i)
        parts.push_back({"Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml",
                         head + "<ofd:Page xmlns:ofd=\"" + ns + "\"><ofd:Area><ofd:PhysicalBox>0 0 " +
                             std::to_string(200 + i % 20) + " 297</ofd:PhysicalBox></ofd:Area><ofd:Content>"
                             "<ofd:Layer ID=\"9\"/></ofd:Content></ofd:Page>"});
    XK::CStreamRef out = XK::CreateNamedMemoryStreamShared(L"sizes.ofd");
    XK::ZipWriterHandle* zip = XK::ZipCreateArchive(out.Get());
    for (const auto& [name, text] : parts) {
        XK::CStreamRef part = XK::CreateMemoryStreamCopy(text.data(), text.size());
        XK::ZipAddEntryA(zip, part.Get(), name, XK::kZipMethodDefault);
    }
    // The archive is finished before its size is taken, since a zip ends with its directory of
    // entries.
    XK::ZipCommit(zip);
    std::string bytes(static_cast<size_t>(out->GetSize()), '\0');
    out->ReadBlock(bytes.data(), 0, bytes.size());
    return bytes;
}

// A PDF of pages pages, each with its own MediaBox, written with a correct
// cross-reference table.
std::string PdfDocumentText(int pages) {
    // An object's number is its index here plus one: 1 the catalogue, 2 the page tree, then page i
    // at 3 + 2i and its contents at 4 + 2i. The kids are numbered by this rule before the pages
    // exist, so the order of the pushes must not change.
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(500 + i % 100) +
                          " 800] /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
        objects.push_back("<< /Length 0 >>\nstream\n\nendstream");
    }
    std::string text = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte where "N 0 obj" starts: 9 for the
        // first object, right after the header line.
        offsets.push_back(text.size());
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = text.size();
    // One entry more than there are objects, for the free entry 0: 1,000 pages make 2,002 objects
    // and a size of 2,003, as in the trailer.
    text += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        // An entry must be exactly 20 bytes, as readers find it by its position; the space before
        // the newline makes up the count.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        text += line;
    }
    text += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return text;
}

void BM_PageSizes(benchmark::State& state) {
    const bool pdf = state.range(0) == 1;
    const int pages = pdf ? 1000 : 5000;
    QTemporaryDir dir;
    const QString path = dir.filePath(pdf ? "sizes.pdf" : "sizes.ofd");
    const std::string bytes = pdf ? PdfDocumentText(pages) : OfdPackage(pages);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) <= 0) {
        state.SkipWithError("cannot write the document");
        return;
    }
    // Closing flushes the buffered bytes, so the file is complete on disk before it is opened by
    // its path.
    file.close();
    double total = 0;
    for (auto _ : state) {
        // A new access object per iteration, so no sizes kept from an earlier pass are read. Its
        // destruction at the end of the body is timed as well.
        std::unique_ptr<CQD_PrintDocControl> access = CreatePrintDocControl(nullptr, !pdf);
        // The page count is checked too, so a document read only in part cannot pass as a fast
        // run.
        if (!access->OpenFile(path) || access->GetPageCount() != pages) {
            state.SkipWithError("the document does not open");
            return;
        }
        for (int i = 0; i < pages; ++i) total += access->GetPageWidth(i) + access->GetPageHeight(i);
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_PageSizes)->Arg(0)->Arg(1)->ArgNames({"pdf"})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has taken its own flags out of argv, so whatever is left is unknown. This return
    // comes before InitLibrary and so needs no DestroyLibrary.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!XK::InitLibrary()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XK::DestroyLibrary();
    return 0;
}
