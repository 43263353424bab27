// The soft pen as a user waits for it, in the reader's main window shown
// offscreen over a generated one-page A4 package at 400 %:
//
//   SoftPenMove     one pointer move of a stroke under way: the tool's
//                   AddStrokePoint into the canvas and the paint it asks for
//                   (the new segments' part of the view), run at once, with
//                   a pointer event every 8 ms. Counters ms per move, paints
//                   per move, painting_ms (the moves that added segments).
//   SoftPenCommit   the commit of a drawing that covers the whole page
//                   (zigzag strokes from corner to corner): TakeBitmap, the
//                   PNG made in memory and the annotation with its
//                   resource. Counters ms, canvas_mb (the canvas bitmap),
//                   qt_png_ms (the same canvas made straight ARGB and encoded
//                   by Qt's PNG writer, for comparison).
//   StampPlace      the stamp service laying a 600 × 200-pixel PNG on the
//                   page (decode check, annotation, resource). Counter ms.
//   EraserMove      one pointer move of an eraser drag across 20 pencil
//                   annotations of 10 000 points each at 100 %: the points
//                   under the square taken out, and the paint it asks for
//                   (the page drawn again where points went). Counters ms,
//                   erase_ms (the tool's move alone), hits (the moves that
//                   took points out), hit_ms (such a move with its paint),
//                   hit_erase_ms (the tool's part of it),
//                   max_ms (the slowest move with its paint).
//   EraserApply     the release of an eraser drag over a soft-pen picture of
//                   3000 × 4500 pixels: the edited picture made a PNG in a
//                   new resource, the undo step. Counters ms, decode_ms (the
//                   picture decoded at the drag's first touch), move_ms (a
//                   move of the drag with its paint: the page drawn again
//                   with the edited picture over it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include "annot/AnnotToolStyle.h"
#include "annot/CBA_Undo.h"
#include "annot/graphic/CQD_EraserToolHandler.h"
#include "annot/graphic/CQD_Pencil_ToolHandler.h"
#include "annot/graphic/CQD_SoftPen_ToolHandler.h"
#include "bench/BenchFiles.h"
#include "bench/DocumentWindow.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_StampAnnot.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/render/CInkCanvas.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using benchchildren::Ms;

fs::path PagePackage() {
    return windowbench::RunFile("page.ofd", [] { return windowbench::StreamText(benchfiles::BlankA4Package()); });
}

// The window with the package open at the zoom factor and the soft pen
// current, on a clock of the benchmark's.
struct Window : windowbench::DocumentWindow {
    explicit Window(float zoom) : DocumentWindow(PagePackage(), {0, zoom}) {
        provider->SetCurrentTool(QStringLiteral("SoftPen"));
        pen = dynamic_cast<CQD_SoftPen_ToolHandler*>(provider->GetToolHandler(QStringLiteral("SoftPen")));
        if (pen) pen->SetClock([this] { return clock; });
    }
    // A device point of the page's visible part at (u, v) in 0..1.
    QPoint Visible(double u, double v) const {
        XK::CFX_RectF area;
        page->GetVisibleArea(area);
        const QRect r = page->PageRectToDevice(area);
        return QPoint(r.left() + 2 + static_cast<int>(u * (r.width() - 4)),
                      r.top() + 2 + static_cast<int>(v * (r.height() - 4)));
    }
    // The paints asked for so far, now: the window's update request paints
    // what is dirty, and only that.
    void PaintNow() {
        QEvent request(QEvent::UpdateRequest);
        QApplication::sendEvent(&window, &request);
    }

    int64_t clock = 1000;
    CQD_SoftPen_ToolHandler* pen = nullptr;
};

void SoftPenMove(benchmark::State& state) {
    Window w(4.0f);
    if (!w.pen || !w.page) {
        state.SkipWithError("no window");
        return;
    }
    w.pen->OnLButtonDown(w.page, w.Visible(0, 0.5));
    QApplication::processEvents();
    int paints = 0;
    QObject::connect(w.view, &CQD_OFD_DisplayView::Painted, [&paints] { ++paints; });
    int i = 0;
    double total = 0, painting = 0;
    for (auto _ : state) {
        w.clock += 8;
        const QPoint at = w.Visible((i % 400) / 400.0, 0.5 + 0.3 * ((i / 400) % 2 ? -1 : 1) * (i % 400) / 400.0);
        ++i;
        const int before = paints;
        const Clock::time_point start = Clock::now();
        w.pen->OnMouseMove(w.page, at);
        w.PaintNow();
        const double ms = Ms(start, Clock::now());
        total += ms;
        if (paints > before) painting += ms;
    }
    state.counters["ms"] = total / static_cast<double>(state.iterations());
    state.counters["paints"] = static_cast<double>(paints) / static_cast<double>(state.iterations());
    // The moves that added segments (the pen keeps a point per 50 ms).
    state.counters["painting_ms"] = paints ? painting / paints : 0.0;
    w.pen->OnLButtonUp(w.page, w.Visible(0.5, 0.5));
}

void SoftPenCommit(benchmark::State& state) {
    double total = 0, canvasMb = 0, qtPng = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Window w(4.0f);
        if (!w.pen || !w.page) {
            state.SkipWithError("no window");
            return;
        }
        // Strokes drawn in page millimetres straight into the canvas over
        // the whole A4 page (the view shows only part of it at 400 %).
        w.pen->OnLButtonDown(w.page, w.Visible(0.5, 0.5));
        for (int k = 1; k <= 10; ++k) {
            w.clock += 8;
            w.pen->OnMouseMove(w.page, w.Visible(0.5 + k * 0.02, 0.5));
        }
        auto* canvas = const_cast<XK::CInkCanvas*>(w.pen->Canvas());
        std::vector<XK::InkPoint> added;
        for (int row = 0; row < 40; ++row) {
            const float y = 3 + row * 7.3f;
            canvas->BeginStroke({2, y});
            for (int k = 1; k <= 100; ++k) canvas->AddStrokePoint({2 + k * 2.06f, y + (k % 2) * 3.0f}, added);
            canvas->EndStroke({208, y}, added);
        }
        w.pen->OnLButtonUp(w.page, w.Visible(0.5, 0.5));
        const XK::CFX_DIBitmap* bitmap = canvas->GetBitmap();
        canvasMb += bitmap ? static_cast<double>(bitmap->GetPitch()) * bitmap->GetHeight() / (1024.0 * 1024.0) : 0;
        if (bitmap) {
            // For comparison: the same canvas through straight ARGB words
            // and Qt's PNG writer, as the commit encoded it before.
            const Clock::time_point qtStart = Clock::now();
            std::vector<uint32_t> pixels = XK::CInkCanvas::GetStraightArgb(*bitmap);
            const QImage image(reinterpret_cast<const uchar*>(pixels.data()), bitmap->GetWidth(), bitmap->GetHeight(),
                               bitmap->GetWidth() * 4, QImage::Format_ARGB32);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            qtPng += Ms(qtStart, Clock::now());
        }
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        w.pen->CommitStroke();
        total += Ms(start, Clock::now());
        state.PauseTiming();
        const bool made = w.page->GetAnnotObjects().size() == 1;
        state.ResumeTiming();
        if (!made) state.SkipWithError("no soft-pen annotation");
    }
    state.counters["ms"] = total / static_cast<double>(state.iterations());
    state.counters["canvas_mb"] = canvasMb / static_cast<double>(state.iterations());
    state.counters["qt_png_ms"] = qtPng / static_cast<double>(state.iterations());
}

void StampPlace(benchmark::State& state) {
    Window w(1.0f);
    IQD_StampAnnot* service = w.provider->GetStampService();
    if (!service || !w.page) {
        state.SkipWithError("no stamp service");
        return;
    }
    QImage image(600, 200, QImage::Format_ARGB32);
    image.fill(QColor(200, 20, 30, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const uint32_t id = w.page->GetSdkPage()->GetID();
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        service->AddStampData(id, png, QStringLiteral("png"), {20, 20, 50, 16.667f}, {}, false,
                              QStringLiteral("Stamp"));
        total += Ms(start, Clock::now());
    }
    state.counters["ms"] = total / static_cast<double>(state.iterations());
}

void EraserMove(benchmark::State& state) {
    Window w(1.0f);
    if (!w.page) {
        state.SkipWithError("no window");
        return;
    }
    // Twenty wavy strokes across the page, 10 000 points each.
    AnnotToolStyle style;
    style.LineWidth = 0.5f;
    for (int k = 0; k < 20; ++k) {
        IQD_Annot* annot = w.page->CreateAnnotObject(QStringLiteral("Pencil"));
        if (!annot) {
            state.SkipWithError("no pencil annotation");
            return;
        }
        XK::CPathData path;
        const float y = 20 + k * 13.0f;
        path.MoveTo(10, y);
        for (int i = 1; i < 10000; ++i)
            path.LineTo(10 + 190.0f * i / 9999, y + 3 * std::sin(static_cast<float>(i) * 0.05f));
        AppendPencilStroke(w.page, annot, &path, style);
    }
    w.view->repaint();
    w.provider->SetCurrentTool(QStringLiteral("Eraser"));
    auto* eraser = dynamic_cast<CQD_EraserToolHandler*>(w.provider->GetCurrentToolHandler());
    if (!eraser) {
        state.SkipWithError("no eraser");
        return;
    }
    // Down the visible part of the page in steps of 4 pixels, column after
    // column.
    XK::CFX_RectF area;
    w.page->GetVisibleArea(area);
    const QRect visible = w.page->PageRectToDevice(area);
    QPoint at(visible.left() + 20, visible.top() + 20);
    // The records left on the page: a move that takes some out is a hit.
    auto records = [&w] {
        size_t n = 0;
        for (IQD_Annot* annot : w.page->GetAnnotObjects())
            if (XK::CPageBlockObject* appearance = annot->GetAppearance())
                for (int i = 0; i < appearance->GetObjectCount(); ++i)
                    if (auto* path = dynamic_cast<XK::CPathObject*>(appearance->GetObject(i)))
                        n += path->GetPathData() ? path->GetPathData()->GetPointCount() : 0;
        return n;
    };
    eraser->OnLButtonDown(w.page, at);
    double total = 0, erasing = 0, hitting = 0, hitErasing = 0, most = 0;
    int hits = 0;
    for (auto _ : state) {
        at.ry() += 4;
        if (at.y() > visible.bottom() - 20) at = QPoint(at.x() + 30, visible.top() + 20);
        state.PauseTiming();
        const size_t before = records();
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        eraser->OnMouseMove(w.page, at);
        const Clock::time_point moved = Clock::now();
        w.PaintNow();
        const Clock::time_point end = Clock::now();
        total += Ms(start, end);
        erasing += Ms(start, moved);
        most = std::max(most, Ms(start, end));
        state.PauseTiming();
        if (records() != before) {
            ++hits;
            hitting += Ms(start, end);
            hitErasing += Ms(start, moved);
        }
        state.ResumeTiming();
    }
    eraser->OnLButtonUp(w.page, at);
    state.counters["ms"] = total / static_cast<double>(state.iterations());
    state.counters["erase_ms"] = erasing / static_cast<double>(state.iterations());
    state.counters["hits"] = hits;
    state.counters["hit_ms"] = hits ? hitting / hits : 0.0;
    state.counters["hit_erase_ms"] = hits ? hitErasing / hits : 0.0;
    state.counters["max_ms"] = most;
}

void EraserApply(benchmark::State& state) {
    double total = 0, decoding = 0, moving = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Window w(1.0f);
        if (!w.pen || !w.page) {
            state.SkipWithError("no window");
            return;
        }
        // A soft-pen picture of 3000 × 4500 pixels over the page (a drawing
        // at 400 %): bands of strokes, clear between them.
        std::unique_ptr<XK::CFX_DIBitmap> picture = XK::CFX_DIBitmap::Create(3000, 4500, XK::DibFormat::kBgra);
        for (int y = 0; y < picture->GetHeight(); ++y) {
            if (y % 60 >= 12) continue;
            uint8_t* row = picture->GetScanline(y);
            for (int x = (y * 7) % 40; x < picture->GetWidth(); x += 3) {
                row[4 * x] = 30;
                row[4 * x + 1] = 20;
                row[4 * x + 2] = 200;
                row[4 * x + 3] = 255;
            }
        }
        IQD_Annot* annot = w.pen->CreateSoftPenAnnot(w.page, *picture, XK::FX_RECT{5, 0, 205, 297});
        if (!annot) {
            state.SkipWithError("no soft-pen picture");
            return;
        }
        const std::string before = AnnotXml(annot->GetXKAnnot());
        w.view->repaint();
        w.provider->SetCurrentTool(QStringLiteral("Eraser"));
        auto* eraser = dynamic_cast<CQD_EraserToolHandler*>(w.provider->GetCurrentToolHandler());
        if (!eraser) {
            state.SkipWithError("no eraser");
            return;
        }
        const Clock::time_point touch = Clock::now();
        eraser->OnLButtonDown(w.page, w.Visible(0.3, 0.3));
        decoding += Ms(touch, Clock::now());
        const Clock::time_point moves = Clock::now();
        for (int k = 1; k <= 20; ++k) {
            eraser->OnMouseMove(w.page, w.Visible(0.3 + k * 0.02, 0.3 + k * 0.01));
            w.PaintNow();
        }
        moving += Ms(moves, Clock::now()) / 20;
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        eraser->OnLButtonUp(w.page, w.Visible(0.7, 0.5));
        total += Ms(start, Clock::now());
        state.PauseTiming();
        const bool replaced = AnnotXml(w.page->GetAnnotObjects().back()->GetXKAnnot()) != before;
        state.ResumeTiming();
        if (!replaced) state.SkipWithError("nothing erased");
    }
    state.counters["ms"] = total / static_cast<double>(state.iterations());
    state.counters["decode_ms"] = decoding / static_cast<double>(state.iterations());
    state.counters["move_ms"] = moving / static_cast<double>(state.iterations());
}

BENCHMARK(SoftPenMove)->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(SoftPenCommit)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(StampPlace)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(EraserMove)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(EraserApply)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return windowbench::WindowBenchMain(argc, argv, "kr_bench_ink", {}); }
