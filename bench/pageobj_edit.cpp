// Page-content editing in the reader's window, offscreen, on a generated
// page of 10 000 path objects (a 100 x 100 grid of 1.8 mm squares) with the
// tool "PageObjects" current:
//
//   WrapAndHitFirst   the first hit test of the page, which wraps every
//                     object (the page views dropped before each run).
//   HitPerMove        a hit test per pointer move once the wrappers exist.
//   DrawSelected500   the manager's Draw over the page's objects with 500
//                     of them selected, into a window-sized image: one
//                     paint's selection frames.
//   DragRelease500    the release of a drag of 500 selected objects: their
//                     1 000 snapshots, the moves and the undo step.
//   DragUndo500       the undo of that step.
//   DeleteSelected500 the Delete key over 500 selected objects: 500 undo
//                     items, the objects taken out and the page reloaded.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "bench/DocumentWindow.h"
#include "bench/PageObjectGrid.h"
#include "docview/IQD_PageObject.h"
#include "ofd/page/CGraphicObject.h"
#include "pageobj/CQD_POO_Instance.h"
#include "pageobj/CQD_PageObjectHandlerMgr.h"

namespace {

namespace fs = std::filesystem;

struct Window : windowbench::DocumentWindow {
    Window() : DocumentWindow(windowbench::PageObjectGridPackage(), windowbench::kActualSize, 1024, 768) {
        provider->SetCurrentTool(QStringLiteral("PageObjects"));
        view->repaint();
        manager = FindPageObjectModule(&app)->GetHandlerMgr();
        document = Document();
    }
    QPoint Cell(int i) { return windowbench::PageObjectGridCell(page, i); }
    // Selects cells 0 .. count - 1 of the first rows (500: five rows).
    void SelectFirst(int count) {
        page->GetPageObjectAtPoint(QPoint(-1, -1));
        std::vector<IQD_PageObject*> objects;
        page->GetPageObjects(objects);
        document->ClearPageObjectSelection();
        for (IQD_PageObject* object : objects) {
            const uint32_t id = object->GetXKObject()->GetID();
            if (id >= 100000 && id < 100000u + static_cast<uint32_t>(count)) document->AddSelectedPageObject(object);
        }
        document->SetCurrentPageObject(document->GetSelectedPageObject(0));
    }

    CQD_PageObjectHandlerMgr* manager = nullptr;
    CQD_OFD_Document* document = nullptr;
};

void WrapAndHitFirst(benchmark::State& state) {
    Window w;
    size_t wrapped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.view->OnPagesChanged(0, 0, 0);
        w.page = w.view->GetPageView(0);
        w.page->GetSdkPage();
        state.ResumeTiming();
        benchmark::DoNotOptimize(w.page->GetPageObjectAtPoint(w.Cell(5050)));
    }
    std::vector<IQD_PageObject*> objects;
    w.page->GetPageObjects(objects);
    wrapped = objects.size();
    state.counters["wrapped"] = static_cast<double>(wrapped);
}
BENCHMARK(WrapAndHitFirst)->Unit(benchmark::kMillisecond);

void HitPerMove(benchmark::State& state) {
    Window w;
    w.page->GetPageObjectAtPoint(QPoint(-1, -1));
    int step = 0;
    for (auto _ : state) benchmark::DoNotOptimize(w.page->GetPageObjectAtPoint(w.Cell((step++ * 37) % 10000)));
}
BENCHMARK(HitPerMove)->Unit(benchmark::kMillisecond);

void DrawSelected500(benchmark::State& state) {
    Window w;
    w.SelectFirst(500);
    QImage image(w.view->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        w.page->DrawPageObjects(&painter, &image);
    }
    state.counters["selected"] = w.document->GetSelectedPageObjectCount();
}
BENCHMARK(DrawSelected500)->Unit(benchmark::kMillisecond);

// Press on a selected object that is not the current one (no handle) and a
// move of 40 pixels down.
void StartDrag(Window& w) {
    const QPoint from = w.Cell(1);
    IQD_PageObject* object = w.document->GetSelectedPageObject(1);
    w.manager->OnLButtonDown(w.page, object, from);
    w.manager->OnMouseMove(w.page, w.document->GetCurrentPageObject(), from + QPoint(0, 40));
}

void DragRelease500(benchmark::State& state) {
    Window w;
    w.SelectFirst(500);
    IUndoMgr* undo = w.app.GetUndoMgr();
    for (auto _ : state) {
        state.PauseTiming();
        StartDrag(w);
        state.ResumeTiming();
        w.manager->OnLButtonUp(w.page, w.document->GetCurrentPageObject(), w.Cell(1) + QPoint(0, 40));
        state.PauseTiming();
        undo->Undo(w.document);
        state.ResumeTiming();
    }
    state.counters["selected"] = w.document->GetSelectedPageObjectCount();
}
BENCHMARK(DragRelease500)->Unit(benchmark::kMillisecond);

void DragUndo500(benchmark::State& state) {
    Window w;
    w.SelectFirst(500);
    IUndoMgr* undo = w.app.GetUndoMgr();
    for (auto _ : state) {
        state.PauseTiming();
        StartDrag(w);
        w.manager->OnLButtonUp(w.page, w.document->GetCurrentPageObject(), w.Cell(1) + QPoint(0, 40));
        state.ResumeTiming();
        undo->Undo(w.document);
    }
}
BENCHMARK(DragUndo500)->Unit(benchmark::kMillisecond);

void DeleteSelected500(benchmark::State& state) {
    Window w;
    IUndoMgr* undo = w.app.GetUndoMgr();
    for (auto _ : state) {
        state.PauseTiming();
        w.SelectFirst(500);
        state.ResumeTiming();
        w.manager->DeleteSelection(w.document);
        state.PauseTiming();
        undo->Undo(w.document);
        state.ResumeTiming();
    }
}
BENCHMARK(DeleteSelected500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return windowbench::WindowBenchMain(argc, argv, "kr_bench_pageobj", {}); }
