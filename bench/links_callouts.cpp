// Links and callouts as a user waits for them, in the reader's main window
// shown offscreen:
//
//   PreviewPaintKept    a paint of "设置跳转位置" over helloworld.ofd while
//                       the preview bitmap is kept (the marker moved by a
//                       tracked mouse move). Counter ms.
//   PreviewPageRender   the paint that renders page 1 of ofd.js's 2.ofd
//                       into the preview, as after a page change. Counter
//                       ms.
//   CalloutLayout       LayoutCallout plus ComputeArrowHead at 100 %.
//                       Counter us.
//   LinkHitTest1000     the link handler's hit test over 1000 links of one
//                       page at a point none of them holds (each tried).
//                       Counter ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_BA_Instance.h"
#include "annot/special/link/ViewDocDlg.h"
#include "annot/special/textbox/CalloutGeometry.h"
#include "bench/DocumentWindow.h"
#include "docview/IQD_AnnotHandler.h"
#include "ofd/package/XmlLayer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using benchchildren::Ms;

// Joins a path below the corpus root, which the build fixes in KR_CORPUS_DIR. It does not look
// whether the file is there; the callers test that and skip their benchmark.
fs::path Corpus(const char* relative) { return fs::path(KR_CORPUS_DIR) / relative; }

// The window with a copy of file open at 100 %.
using Window = windowbench::DocumentWindow;

// Renders the preview once before the loop, then times mouse moves that should only redraw the
// kept bitmap. The render count, compared before and after, proves that no iteration paid for a
// page render.
void PreviewPaintKept(benchmark::State& state) {
    const fs::path file = Corpus("ofd/ofdrw/ofdrw-reader/src/test/resources/helloworld.ofd");
    if (!fs::exists(file)) return state.SkipWithError("the corpus is not there");
    Window w(file);
    ViewDocDlg dialog(&w.app, nullptr);
    dialog.show();
    // Waits for the window system to expose the dialog. The 200 rounds bound the wait, so a window
    // that is not exposed ends in the check below instead of a hang.
    for (int i = 0; i < 200 && !(dialog.windowHandle() && dialog.windowHandle()->isExposed()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    dialog.repaint();
    const QRect image = dialog.GetImageRect();
    if (dialog.GetRenderCount() != 1 || image.width() <= 1) return state.SkipWithError("the preview was not drawn");
    // The press starts the tracking that the moves continue. The baseline count is read after it,
    // so a render caused by the press itself would not be taken for one in the loop.
    QMouseEvent press(QEvent::MouseButtonPress, image.center(), image.center(), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&dialog, &press);
    const int renders = dialog.GetRenderCount();
    double total = 0;
    int step = 0;
    for (auto _ : state) {
        // The point differs at each step and stays 5 to 204 pixels right of the image's left edge
        // and 5 to 154 below its top. Step 200 gives offsets 5 and 55; the pattern repeats after
        // 600 steps.
        const QPointF at(image.left() + 5 + (step % 200), image.top() + 5 + (step % 150));
        ++step;
        // No button changes during a move, but the left one is held, which is how Qt describes a
        // drag.
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, {});
        const Clock::time_point start = Clock::now();
        QApplication::sendEvent(&dialog, &move);
        // repaint() paints before it returns, so the paint falls inside the timed span; update()
        // would only queue it.
        dialog.repaint();
        total += Ms(start, Clock::now());
    }
    if (dialog.GetRenderCount() != renders) state.SkipWithError("the preview was rendered again");
    state.counters["ms"] = total / static_cast<double>(state.iterations());
}

// Each iteration needs a new dialog, since one that has drawn page 1 would show its kept bitmap.
// Building, showing and destroying it happen while the timer is paused.
void PreviewPageRender(benchmark::State& state) {
    const fs::path file = Corpus("ofd/ofd.js-npm-0.2.6/dist/2.ofd");
    if (!fs::exists(file)) return state.SkipWithError("the corpus is not there");
    Window w(file);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<ViewDocDlg>(&w.app, nullptr);
        dialog->show();
        QApplication::processEvents();
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        dialog->repaint();
        total += Ms(start, Clock::now());
        state.PauseTiming();
        if (dialog->GetRenderCount() != 1) state.SkipWithError("page 1 was not rendered");
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["ms"] = total / static_cast<double>(state.iterations());
}

void CalloutLayout(benchmark::State& state) {
    // Pixels per millimetre at 96 dpi, about 3.78, so the 210 x 297 mm page measures about 794 x
    // 1123 pixels.
    constexpr float k = 96.0f / 25.4f;
    CalloutMetrics metrics;
    metrics.pageRect = {10, 20, 210 * k, 297 * k};
    // Adding 0.5 before the cast rounds non-negative values to the nearest pixel. QRect's
    // two-point constructor includes the bottom right point, hence the minus 1: a 10 mm width
    // gives 38 pixels, from left to left + 37.
    metrics.pageRectToDevice = [](const XK::CFX_RectF& box) {
        const int left = static_cast<int>(box.left * k + 0.5f), top = static_cast<int>(box.top * k + 0.5f);
        return QRect(QPoint(left, top), QPoint(left + static_cast<int>(box.width * k + 0.5f) - 1,
                                               top + static_cast<int>(box.height * k + 0.5f) - 1));
    };
    int i = 0;
    for (auto _ : state) {
        // The anchor runs over x 100 to 399 and y 300 to 396, and the other point over x 400 down
        // to 151, so the layout does not see the same input each time.
        QPoint anchor(100 + (i % 300), 300 + (i % 97)), knee, attach;
        QRect frame;
        QPointF p1, p2;
        LayoutCallout(metrics, anchor, QPoint(400 - (i % 250), 500), knee, attach, frame);
        benchmark::DoNotOptimize(ComputeArrowHead(metrics, 1.0f, knee, anchor, p1, p2));
        benchmark::DoNotOptimize(p1);
        ++i;
    }
    // The rate divides millions of iterations by the measured seconds, and the inversion turns
    // that into microseconds per iteration: 1,000,000 iterations in 2 s give 0.5, inverted 2 us.
    state.counters["us"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void LinkHitTest1000(benchmark::State& state) {
    const fs::path file = Corpus("ofd/ofdrw/ofdrw-reader/src/test/resources/helloworld.ofd");
    if (!fs::exists(file)) return state.SkipWithError("the corpus is not there");
    Window w(file);
    if (!w.page) return state.SkipWithError("no window");
    // 1000 links of 4 x 3 mm in a grid over the page.
    for (int i = 0; i < 1000; ++i) {
        // 40 columns and 25 rows: link 999 starts at x 200, y 101. The path begins 3 mm inside a
        // box that itself starts 3 mm earlier, so the drawn rectangle lies at x, y.
        const float x = 5 + (i % 40) * 5.0f, y = 5 + (i / 40) * 4.0f;
        const std::string xml =
            "<ofd:Annot xmlns:ofd=\"http://www.ofdspec.org/2016\" Type=\"Link\" Subtype=\"Link\" Creator=\"b\" "
            "LastModDate=\"2024-01-01T00:00:00\"><ofd:Appearance Boundary=\"" +
            std::to_string(x - 3) + " " + std::to_string(y - 3) +
            " 10 9\"><ofd:PathObject Boundary=\"0 0 10 9\"><ofd:AbbreviatedData>M 3 3 L 7 3 L 7 6 L 3 6 C"
            "</ofd:AbbreviatedData></ofd:PathObject></ofd:Appearance></ofd:Annot>";
        // The root element belongs to the parsed document, so parsed has to outlive the call
        // below.
        XK::XmlDocumentPtr parsed(XK::XmlParseMemory(xml.data(), xml.size()));
        w.page->CreateSdkAnnot(XK::XmlGetRootElement(parsed.get()), 0, L"Link");
    }
    CQD_AnnotHandlerMgr* manager = FindAnnotModule(&w.app)->GetHandlerMgr();
    IQD_AnnotHandler* handler = manager->FindHandler(QStringLiteral("Link"));
    // The list may also hold annotations that came with the file, so the check asks for at least
    // 1000 and the counter reports the real number.
    const std::vector<IQD_Annot*>& links = w.page->GetAnnotObjects();
    if (!handler || links.size() < 1000) return state.SkipWithError("the links were not made");
    // Between the grid's cells, away from every handle square.
    const QPointF far = w.page->PagePointToDevice(250, 280);
    const QPoint at(static_cast<int>(far.x()), static_cast<int>(far.y()));
    double total = 0;
    int hits = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // One iteration is a sweep over the whole list, so the ms counter is the cost of all the
        // links together.
        for (IQD_Annot* link : links) hits += handler->HitTest(w.page, link, at) ? 1 : 0;
        total += Ms(start, Clock::now());
    }
    if (hits) state.SkipWithError("a link was hit");
    state.counters["ms"] = total / static_cast<double>(state.iterations());
    state.counters["links"] = static_cast<double>(links.size());
}

BENCHMARK(PreviewPaintKept)->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewPageRender)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(CalloutLayout);
BENCHMARK(LinkHitTest1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return windowbench::WindowBenchMain(argc, argv, "kr_bench_links", {}); }
