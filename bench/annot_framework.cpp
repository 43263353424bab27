// The annotation framework in the reader's window, offscreen:
//
//   DrawThousand       the handler manager's Draw over the 1000 annotation
//                      objects of a page, 10 of them selected, into a
//                      window-sized image: one paint's annotation marks.
//   HoverThousand      a pointer move over the same page: the page view's
//                      annotation under the point and the manager's move.
//   SnapshotRestore    a change item of a path annotation of 10 000 points:
//                      its XML taken before and after, then undone.
//   ExchangeThousand   export into an .ffd and import of a generated
//                      1000-page document with 10 000 annotations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "annot/CBA_Undo.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_BA_Instance.h"
#include "bench/DocumentWindow.h"
#include "bench/GeneratedViewPackage.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CAnnotExchange.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Library.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/XmlLayer.h"
#include "tests/annot/support/TestBoxHandler.h"

namespace {

namespace fs = std::filesystem;

std::string BoxXml(int i, float x, float y, const std::string& path = {}) {
    const std::string data = path.empty() ? "M 0 0 L 8 0 L 8 6 L 0 6 C" : path;
    return "<ofd:Annot xmlns:ofd=\"http://www.ofdspec.org/2016\" Type=\"Path\" Subtype=\"TestBox\" Creator=\"b" +
           std::to_string(i) + "\"><ofd:Appearance Boundary=\"" + std::to_string(x) + " " + std::to_string(y) +
           " 8 6\"><ofd:PathObject Boundary=\"0 0 8 6\" LineWidth=\"0.3\"><ofd:StrokeColor Value=\"255 0 0\"/>"
           "<ofd:AbbreviatedData>" + data + "</ofd:AbbreviatedData></ofd:PathObject></ofd:Appearance></ofd:Annot>";
}

// A one-page generated document, as a file of the run.
fs::path PagePackage() {
    return windowbench::RunFile("annot.ofd", [] { return windowbench::StreamText(MakeViewBenchPackage(1)); });
}

// The reader with a one-page generated document open at 100 % and the test
// box handler filed, ready for 1000 boxes.
struct Window : windowbench::DocumentWindow {
    Window() : DocumentWindow(PagePackage(), windowbench::kActualSize, 1024, 768) {
        view->repaint();
        manager = FindAnnotModule(&app)->GetHandlerMgr();
        manager->RegisterHandler(new annottest::TestBoxHandler);
        document = Document();
    }
    XK::CAnnot* Add(const std::string& xml) {
        XK::XmlDocumentPtr parsed(XK::XmlParseMemory(xml.data(), xml.size()));
        return page->CreateSdkAnnot(XK::XmlGetRootElement(parsed.get()), 1, L"TestBox");
    }
    void AddThousand() {
        for (int i = 0; i < 1000; ++i) Add(BoxXml(i, 5.0f + (i % 25) * 8.0f, 5.0f + (i / 25) * 7.0f));
        document->ClearAnnotSelection();
        const auto& objects = page->GetAnnotObjects();
        for (int i = 0; i < 10; ++i) document->AddSelectedAnnot(objects[static_cast<size_t>(i * 97)]);
        document->SetCurrentAnnot(objects[0]);
    }

    CQD_AnnotHandlerMgr* manager = nullptr;
    CQD_OFD_Document* document = nullptr;
};

void DrawThousand(benchmark::State& state) {
    Window w;
    w.AddThousand();
    QImage image(w.view->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        w.page->DrawAnnots(&painter, &image);
    }
    state.counters["objects"] = static_cast<double>(w.page->GetAnnotObjects().size());
}
BENCHMARK(DrawThousand)->Unit(benchmark::kMillisecond);

void HoverThousand(benchmark::State& state) {
    Window w;
    w.AddThousand();
    const QRect area = w.page->PageRectToDevice({0, 0, 210, 297});
    int step = 0;
    for (auto _ : state) {
        const QPoint p(area.left() + (step * 37) % area.width(), area.top() + (step * 53) % area.height());
        ++step;
        IQD_Annot* hit = w.page->HitTestAnnot(p);
        benchmark::DoNotOptimize(w.manager->OnMouseMove(w.page, hit, p));
    }
}
BENCHMARK(HoverThousand)->Unit(benchmark::kMicrosecond);

void SnapshotRestore(benchmark::State& state) {
    Window w;
    std::string path = "M 0 0";
    for (int i = 1; i < 10000; ++i) path += " L " + std::to_string(i % 80 * 0.1) + " " + std::to_string(i % 60 * 0.1);
    XK::CAnnot* record = w.Add(BoxXml(0, 10, 10, path));
    IQD_Annot* object = w.page->FindAnnotObject(record);
    for (auto _ : state) {
        const std::string before = AnnotXml(record);
        object->SetRemark(L"changed");
        auto* item = new CBA_Undo(&w.app, object, before, AnnotXml(record), CBA_Undo::kChanged);
        item->Undo();
        item->Release();
    }
}
BENCHMARK(SnapshotRestore)->Unit(benchmark::kMillisecond);

// A 1000-page package with 10 annotations a page, in memory.
XK::CStreamRef AnnotatedPackage() {
    XK::CStreamRef plain = MakeViewBenchPackage(1000);
    std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(plain.Get()->Retain()));
    XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
    XK::CAnnotations* index = document->CreateAnnotations();
    for (int p = 0; p < 1000; ++p) {
        XK::CAnnots* list = index->AddPageAnnots(p);
        for (int i = 0; i < 10; ++i) {
            XK::CAnnot* annot = list->InsertAnnot(XK::kAnnotPath, -1);
            const uint32_t id = annot->GetID();
            annot->FromXmlText(BoxXml(i, 10.0f + i * 15.0f, 20.0f), true);
            annot->SetID(id);
        }
    }
    return XK::SavePackageToMemory(parser.get(), XK::SaveOptions{});
}

// As the user waits for the two commands: the open document's copy in
// memory, the export from it, then the import into another open document.
void ExchangeThousand(benchmark::State& state) {
    const XK::CStreamRef annotated = AnnotatedPackage();
    const XK::CStreamRef plain = MakeViewBenchPackage(1000);
    std::unique_ptr<XK::CParser> source(XK::CreateParserFromStream(annotated.Get()->Retain()));
    if (!source || !source->GetDocument(XK::DocRef{0, -1})) {
        state.SkipWithError("no source document");
        return;
    }
    size_t imported = 0;
    double copySeconds = 0, importSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<XK::CParser> target(XK::CreateParserFromStream(plain.Get()->Retain()));
        XK::CDocument* document = target->GetDocument(XK::DocRef{0, -1});
        XK::CStreamRef ffd = XK::CreateNamedMemoryStreamShared(L"bench.ffd");
        state.ResumeTiming();
        const auto copyStart = std::chrono::steady_clock::now();
        XK::CStreamRef copy = XK::SavePlainCopyToMemory(source.get());
        copySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - copyStart).count();
        const int exportCode =
            copy ? XK::CAnnotExchange().ExportAnnotations(copy.Get()->Retain(), XK::DocRef{0, -1}, ffd.Get(), nullptr)
                 : -1;
        const auto importStart = std::chrono::steady_clock::now();
        const int importCode = XK::CAnnotExchange().ImportAnnotations(document, ffd.Get()->Retain());
        importSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - importStart).count();
        state.PauseTiming();
        if (exportCode != 0 || importCode != 0) state.SkipWithError("exchange failed");
        imported = 0;
        for (int p = 0; p < document->GetPageCount(); ++p)
            for (XK::CAnnots* list : document->GetPageAnnotLists(document->GetPage(p)))
                imported += static_cast<size_t>(list->GetAnnotCount());
        state.ResumeTiming();
    }
    state.counters["imported"] = static_cast<double>(imported);
    // The shares of the document's copy and of the import, per iteration.
    state.counters["copy_ms"] = benchmark::Counter(copySeconds * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["import_ms"] = benchmark::Counter(importSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(ExchangeThousand)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return windowbench::WindowBenchMain(argc, argv, "kr_bench_annot", {}); }
