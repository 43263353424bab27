// Adding content and pictures to a page, in the reader's window offscreen
// at 100 %:
//
//   AddContent5000   the copy of a source page of 5 000 path objects (over
//                    100 colour spaces) and 20 annotations into a box of
//                    the target page, scaled to the box, from the dialog's
//                    OK to the repainted view. Each run adds another layer
//                    to the same target. Counters objects, annots.
//   PreviewRender    one render of the add-content preview (460 x 587
//                    dialog) of that source page, the mode switched.
//   AddImage20MP     a drag, the picker's answer (a 5472 x 3648 JPEG) and
//                    the image object made, to the repainted view.
//
// The sources are generated once into the run's folder.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <QBuffer>
#include <QDialog>
#include <QImage>

#include "app/IQD_App.h"
#include "bench/DocumentWindow.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/ZipArchive.h"
#include "pageobj/CQD_POO_Instance.h"
#include "pageobj/addcontent/CQD_AddContentToolHandler.h"
#include "pageobj/addcontent/CQD_POO_Preview.h"
#include "pageobj/tools/CQD_AddImageObjectToolHandler.h"
#include "tests/support/TextPackageFixture.h"

namespace {

// Every XML part built below starts with kHead and declares the ofd prefix through kNs in its root
// element. A part without the declaration would use an unbound prefix and not be well-formed for a
// namespace-aware parser.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// One A4 page of 5 000 filled squares (each of one of 100 colour spaces)
// and 20 rectangle annotations.
std::string SourcePackage() {
    // The ID ranges must not meet: the page is 1, the layer 2, colour spaces 10 to 109, squares
    // 1000 to 5999, annotations 9000 to 9019 and their paths 9500 to 9519. All stay below the
    // MaxUnitID of 20000 declared in Document.xml, so raising a count means checking both.
    std::string spaces, objects, annots;
    for (int i = 0; i < 100; ++i) spaces += "<ofd:ColorSpace ID=\"" + std::to_string(10 + i) + "\" Type=\"RGB\"/>";
    for (int i = 0; i < 5000; ++i) {
        // 100 columns by 50 rows. Object 0 lies at (5, 20) and object 4999 at (5 + 99 * 2, 20 + 49
        // * 5) = (203, 265). With a size of 1.8 x 4 the last one ends at (204.8, 269), inside the
        // 210 x 297 page, and neighbours never overlap.
        const float x = 5.0f + (i % 100) * 2.0f, y = 20.0f + (i / 100) * 5.0f;
        // The colour space follows the column, so neighbours in a row always differ and each space
        // is used by 50 squares, one per row. Object 205, for instance, is in column 5 and takes
        // ColorSpace 15.
        objects += "<ofd:PathObject ID=\"" + std::to_string(1000 + i) + "\" Boundary=\"" + std::to_string(x) + " " +
                   std::to_string(y) + " 1.8 4\" Fill=\"true\"><ofd:FillColor Value=\"40 90 200\" ColorSpace=\"" +
                   std::to_string(10 + i % 100) +
                   "\"/><ofd:AbbreviatedData>M 0 0 L 1.8 0 L 1.8 4 L 0 4 C</ofd:AbbreviatedData></ofd:PathObject>";
    }
    // One row below the squares: y runs from 270 to 278 while the last squares end at 269. x goes
    // from 10 to 181 in steps of 9, which leaves a gap of 1 between boxes 8 wide.
    for (int i = 0; i < 20; ++i)
        annots += "<ofd:Annot ID=\"" + std::to_string(9000 + i) + "\" Type=\"Path\" Subtype=\"Square\" Boundary=\"" +
                  std::to_string(10 + i * 9) + " 270 8 8\"><ofd:Appearance Boundary=\"0 0 8 8\"><ofd:PathObject ID=\"" +
                  std::to_string(9500 + i) + "\" Boundary=\"0 0 8 8\"><ofd:StrokeColor Value=\"200 0 0\"/>"
                  "<ofd:AbbreviatedData>M 0 0 L 8 0 L 8 8 L 0 8 C</ofd:AbbreviatedData></ofd:PathObject>"
                  "</ofd:Appearance></ofd:Annot>";
    // The entry names have to match the references inside the parts, each taken relative to the
    // folder of the part that holds it. Annotations.xml, for example, names Page_0/Annotation.xml,
    // which is stored as Doc_0/Annots/Page_0/Annotation.xml. PageID 1 ties the annotations to the
    // page listed in Document.xml.
    const std::pair<const char*, std::string> parts[] = {
        {"OFD.xml", kHead + "<ofd:OFD " + kNs +
                        " Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>bench</ofd:DocID>"
                        "</ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>"},
        {"Doc_0/Document.xml",
         kHead + "<ofd:Document " + kNs +
             "><ofd:CommonData><ofd:MaxUnitID>20000</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
             "</ofd:PhysicalBox></ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes></ofd:CommonData>"
             "<ofd:Pages><ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/></ofd:Pages><ofd:Annotations>"
             "Annots/Annotations.xml</ofd:Annotations></ofd:Document>"},
        {"Doc_0/PublicRes.xml", kHead + "<ofd:Res " + kNs + " BaseLoc=\"Res\"><ofd:ColorSpaces>" + spaces +
                                    "</ofd:ColorSpaces></ofd:Res>"},
        {"Doc_0/Pages/Page_0/Content.xml", kHead + "<ofd:Page " + kNs +
                                               "><ofd:Content><ofd:Layer ID=\"2\">" + objects +
                                               "</ofd:Layer></ofd:Content></ofd:Page>"},
        {"Doc_0/Annots/Annotations.xml",
         kHead + "<ofd:Annotations " + kNs +
             "><ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml</ofd:FileLoc></ofd:Page></ofd:Annotations>"},
        {"Doc_0/Annots/Page_0/Annotation.xml", kHead + "<ofd:PageAnnot " + kNs + ">" + annots + "</ofd:PageAnnot>"},
    };
    XK::CStreamRef out = XK::CreateNamedMemoryStreamShared(L"source.ofd");
    XK::ZipWriterHandle* zip = XK::ZipCreateArchive(out.Get());
    for (const auto& [name, bytes] : parts)
        XK::ZipAddEntryA(zip, XK::CreateMemoryStreamCopy(bytes.data(), bytes.size()).Get(), name,
                         XK::kZipMethodDefault);
    // The stream is measured and read only after the commit, when the archive is complete. A
    // failed commit gives an empty string.
    if (!XK::ZipCommit(zip)) return {};
    std::string bytes(static_cast<size_t>(out->GetSize()), '\0');
    out->ReadBlock(bytes.data(), 0, bytes.size());
    return bytes;
}

std::filesystem::path Source() { return windowbench::RunFile("source5000.ofd", SourcePackage); }

std::filesystem::path Target() {
    return windowbench::RunFile("target.ofd", [] { return XK::test::MakeTextPackage({{"target page"}}); });
}

// Keeps the parser together with the document obtained from it, so an instance has to outlive
// every use of the raw pointer. parser is declared first and is therefore set before the
// constructor body uses it. If no parser could be created, document stays null.
struct SourceDocument {
    SourceDocument() : parser(XK::CreateParser(Source().wstring())) {
        document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    }
    std::unique_ptr<XK::CParser> parser;
    XK::CDocument* document = nullptr;
};

void AddContent5000(benchmark::State& state) {
    windowbench::DocumentWindow w(Target(), windowbench::kActualSize, 1024, 768);
    SourceDocument source;
    CQD_POO_Instance* module = FindPageObjectModule(&w.app);
    if (!module || !source.document) {
        state.SkipWithError("no module or source");
        return;
    }
    // Answers the tool's dialog at once with Rejected. It has to be in place before the drag
    // below, because a real modal dialog would wait for a user who is not there.
    module->Seams().exec = [](QDialog*) { return static_cast<int>(QDialog::Rejected); };
    w.provider->SetCurrentTool(QStringLiteral("AddContent"));
    auto* tool = dynamic_cast<CQD_AddContentToolHandler*>(w.provider->GetCurrentToolHandler());
    // The box: a drag whose dialog is turned down.
    const QPoint from = w.page->PagePointToDevice(20, 40).toPoint();
    // The handlers take device pixels, so both corners are converted from page coordinates. The
    // box spans 170 x 160 page units.
    const QPoint to = w.page->PagePointToDevice(190, 200).toPoint();
    tool->OnLButtonDown(w.page, from);
    tool->OnMouseMove(w.page, to);
    tool->OnLButtonUp(w.page, to);
    ContentCopyResult result;
    for (auto _ : state) {
        result = tool->AddContent(source.document, 0, kCopyScaleToBox);
        // repaint() paints before it returns, which keeps the drawing inside the timed run.
        // update() would only schedule it.
        w.view->repaint();
    }
    // result is overwritten by each run, so the counters describe the last copy and not a sum over
    // the runs.
    state.counters["objects"] = static_cast<double>(result.objects.size());
    state.counters["annots"] = static_cast<double>(result.annots.size());
}
// The count is fixed because the target grows with each run. Left to the library, the number of
// runs would vary, and with it the size of the page being measured.
BENCHMARK(AddContent5000)->Unit(benchmark::kMillisecond)->Iterations(5);

void PreviewRender(benchmark::State& state) {
    windowbench::ReaderWindow w(1024, 768);
    SourceDocument source;
    // Declared after the window and the source so that it is destroyed before both, since it is
    // given pointers into them.
    CQD_POO_Preview preview;
    preview.resize(448, 420);
    preview.SetDocument(&w.app, source.document, nullptr, true);
    preview.SetBox(XK::CFX_RectF{0, 0, 100, 100});
    preview.SetPage(1);
    int mode = 0;
    for (auto _ : state) {
        // Alternates 1, 0, 1 and so on, so that no call repeats the mode set by the one before.
        mode = 1 - mode;
        preview.SetMode(mode);
    }
    state.counters["renders"] = preview.RenderCount();
}
BENCHMARK(PreviewRender)->Unit(benchmark::kMillisecond);

void AddImage20MP(benchmark::State& state) {
    const std::filesystem::path picture = windowbench::RunFile("photo.jpg", [] {
        QImage image(5472, 3648, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            // Format_RGB32 stores each pixel in 32 bits, so a scan line can be written as QRgb
            // values. The pattern varies along both axes, which gives the JPEG codec real detail
            // to work on, unlike a flat fill. Pixel (300, 5) becomes (44, 5, 41).
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) row[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
        }
        // The JPEG is encoded into memory because the generator has to return the file's bytes.
        // toStdString() copies them by length, so zero bytes survive.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 85);
        return bytes.toStdString();
    });
    windowbench::DocumentWindow w(Target(), windowbench::kActualSize, 1024, 768);
    CQD_POO_Instance* module = FindPageObjectModule(&w.app);
    if (!module) {
        state.SkipWithError("no module");
        return;
    }
    const QString path = QString::fromStdString(picture.string());
    // Stands in for the file picker and returns the picture's path without showing a dialog. The
    // path is captured by value, so the callback does not depend on the local variable.
    module->Seams().openFile = [path](QWidget*, const QString&, const QString&, const QString&) { return path; };
    w.provider->SetCurrentTool(QStringLiteral("AddImageObject"));
    IQD_ToolHandler* tool = w.provider->GetCurrentToolHandler();
    const QPoint from = w.page->PagePointToDevice(20, 40).toPoint();
    const QPoint to = w.page->PagePointToDevice(120, 110).toPoint();
    // The whole gesture is repeated in each run, since the picture is requested and placed in
    // answer to these events. The press, move and release must stay in this order.
    for (auto _ : state) {
        tool->OnLButtonDown(w.page, from);
        tool->OnMouseMove(w.page, to);
        tool->OnLButtonUp(w.page, to);
        w.view->repaint();
    }
}
// Fixed for the same reason as in AddContent5000: each run leaves one more picture on the page
// that the next run repaints.
BENCHMARK(AddImage20MP)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return windowbench::WindowBenchMain(argc, argv, "kr_bench_pageobj_addcontent", {}); }
