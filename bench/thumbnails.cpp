// The thumbnail panel in the reader's window, offscreen, as a user waits for
// it. Each case runs in a fresh process (this program started again) with
// the reader's main window shown and the document's first page on screen,
// the side panel 200 pixels wide (grid and bar) and its page 800 high.
//
//   Generated1000  a generated 1,000-page package (A4, 40 lines of text,
//                  20 paths and a shared JPEG per page):
//                  first_paint_ms  from the side bar's button to the grid's
//                                  first paint;
//                  median_ms, max_ms  the wheel's 120-pixel steps from the
//                                  top of the grid to its bottom, each to
//                                  its repaint;
//                  view_max_ms     the document view's longest repaint of a
//                                  wheel step with the grid open;
//                  loaded_pages    pages holding content at the end;
//                  allowed_pages   the pictures on screen, one neighbour on
//                                  either side, the first and the last page.
//   TwoOfd         the corpus' 2.ofd (89 pages with images), the same
//                  figures.
// The corpus case skips cleanly without the corpus.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QSplitter>
#include <QWheelEvent>

#include "app/CQD_PanelMgr.h"
#include "bench/BenchChildren.h"
#include "bench/GeneratedViewPackage.h"
#include "bench/WindowBench.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_RenderEngine.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "panels/thumbnails/CQD_ThumbnailPanel.h"
#include "panels/thumbnails/CQD_ThumbnailWidget.h"

namespace {

namespace fs = std::filesystem;
using benchchildren::Clock;
using benchchildren::Ms;

fs::path PackageFile(int pages) {
    return windowbench::RunFile("pages" + std::to_string(pages) + ".ofd",
                                [pages] { return windowbench::StreamText(MakeViewBenchPackage(pages)); });
}

void Wheel(QWidget* widget, int delta) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The child: opens the file, gives the side panel its size, opens the
// thumbnail page and scrolls it; one line of figures.
int ChildRun(const char* path) {
    windowbench::ReaderWindow reader(1280, 1000);
    CQD_MainWindow& window = reader.window;
    if (!window.OpenDocument(QString::fromLocal8Bit(path))) return 1;
    auto* frame = dynamic_cast<CQD_OFD_ChildFrame*>(window.GetActiveChildFrame());
    CQD_OFD_DisplayView* view = frame ? frame->GetOFDDisplayView() : nullptr;
    if (!windowbench::WaitForPaint(view)) return 2;
    auto* panel = dynamic_cast<CQD_Panel*>(window.PanelMgr()->FindPanel(frame));
    if (!panel) return 3;

    // The panel's button, then the events until the grid has painted.
    const Clock::time_point open = Clock::now();
    panel->ShowPage(QStringLiteral("ThumbnailPanel"));
    auto* page = dynamic_cast<CQD_ThumbnailPanelWidget*>(panel->FindPageWidget(QStringLiteral("ThumbnailPanel")));
    if (!page || !page->Grid()) return 4;
    CQD_ThumbnailWidget* grid = page->Grid();
    bool painted = false;
    QObject::connect(grid, &CQD_ThumbnailWidget::Painted, [&painted] { painted = true; });
    const Clock::time_point until = Clock::now() + std::chrono::seconds(30);
    while (!painted && Clock::now() < until) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double firstPaint = Ms(open, Clock::now());
    if (!painted) return 5;

    // 200 x 800: the page widget's width (grid and bar) and height.
    if (auto* splitter = frame->findChild<QSplitter*>()) {
        const QList<int> sizes = splitter->sizes();
        if (sizes.size() == 2) {
            const int grow = 200 - page->width();
            splitter->setSizes({sizes[0] + grow, sizes[1] - grow});
        }
    }
    window.resize(window.width(), window.height() + 800 - page->height());
    QApplication::processEvents();
    grid->repaint();

    std::vector<double> steps;
    const int last = grid->GetItemCount() - 1;
    for (int guard = 0; guard < 100000; ++guard) {
        const int before = grid->GetEngine()->GetScrollPos().second;
        const Clock::time_point a = Clock::now();
        Wheel(grid, -120);
        QApplication::processEvents();
        const double ms = Ms(a, Clock::now());
        if (grid->GetEngine()->GetScrollPos().second == before) break;
        steps.push_back(ms);
    }
    if (!grid->GetItem(last)->IsLoaded()) return 6;

    // The document view's wheel steps with the grid open and following.
    double viewMax = 0;
    for (int i = 0; i < 40; ++i) {
        const Clock::time_point a = Clock::now();
        Wheel(view, -120);
        view->repaint();
        QApplication::processEvents();
        viewMax = std::max(viewMax, Ms(a, Clock::now()));
    }
    // Back to the grid's end, then count the pages that hold content; the
    // document view's own pages and their neighbours count as allowed.
    for (int i = 0; i < 200; ++i) Wheel(grid, -120);
    QApplication::processEvents();
    XK::CDocument* document = frame->GetOFDDocument()->GetSdkDocument();
    std::set<int> allowed{0, last};
    for (int i = 0; i <= last; ++i)
        if (grid->GetItem(i)->IsLoaded() || view->GetEngine()->IsPageVisible(i))
            for (int near : {i - 1, i, i + 1})
                if (near >= 0 && near <= last) allowed.insert(near);
    int loaded = 0;
    int outside = 0;
    for (int i = 0; i <= last; ++i) {
        if (!document->GetPage(i)->IsParsed()) continue;
        ++loaded;
        if (!allowed.count(i)) ++outside;
    }
    std::printf("%f %f %f %f %d %d %d %d %d\n", firstPaint, Median(steps),
                steps.empty() ? 0.0 : *std::max_element(steps.begin(), steps.end()), viewMax, loaded,
                static_cast<int>(allowed.size()), outside, page->width(), page->height());
    return 0;
}

void Report(benchmark::State& state, const fs::path& path) {
    static const char* const kNames[] = {"first_paint_ms", "median_ms",    "max_ms",        "view_max_ms", "loaded_pages",
                                         "allowed_pages",  "loaded_outside", "panel_w", "panel_h"};
    benchchildren::ForEachChildRun(state, "--run", path, "the child did not finish", [&](const std::vector<double>& run) {
        if (run.size() < std::size(kNames)) return false;
        for (size_t i = 0; i < std::size(kNames); ++i) state.counters[kNames[i]] = run[i];
        return true;
    });
}

void Generated1000(benchmark::State& state) {
    Report(state, PackageFile(1000));
}
BENCHMARK(Generated1000)->Iterations(1)->Unit(benchmark::kMillisecond);

void TwoOfd(benchmark::State& state) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / "ofd/ofd.js-npm-0.2.6/dist/2.ofd";
    if (!fs::exists(path)) {
        state.SkipWithError("corpus not present");
        return;
    }
    Report(state, path);
}
BENCHMARK(TwoOfd)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return windowbench::WindowBenchMain(argc, argv, "kr_bench_thumbnails", {{"--run", ChildRun}});
}
