// Proof-reading marks in the reader's window (offscreen), as a user waits
// for them.
//
//   HoverOver200Marks       a pointer move over a page holding 200 far
//                           exchange marks, through the display view (every
//                           mark's hit test, the hover of the one under
//                           the pointer); on a mark and beside every mark.
//                           Should stay under 5 ms a move.
//   DragSelection50Pages    a text-marking tool's drag from the first
//                           character of page 1 to the middle of page 50 of
//                           a package of 50 pages of 3,000 characters, then
//                           moves over page 50 (the end pages selected
//                           again, the pages between kept). Should stay
//                           under 16 ms a move. Counter first_ms: the move
//                           that first reaches page 50.
//   Outline3000Lines        BuildSelectionOutline of 3,000 line boxes.
//                           Should stay under 1 ms.
//   DeleteMark200Lines      the release of the delete tool's drag over 200
//                           lines (60 on each of three pages, 20 on the
//                           fourth) to the view's repaint: four marks in one
//                           undo step. Should stay under 20 ms. Undone
//                           between rounds, outside the time.
//   HoverOver200MixedMarks  a pointer move over a text page holding 200 text
//                           marks of five kinds (insert, increase space,
//                           replace, delete, move forward), on a mark and
//                           beside them. Should stay under 5 ms a move.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QMouseEvent>

#include "annot/proofread/CQD_ExchangeToolHandler.h"
#include "annot/proofread/CQD_ProofRead_ToolHandler.h"
#include "annot/proofread/SelectionOutline.h"
#include "app/IUndoMgr.h"
#include "bench/BenchFiles.h"
#include "bench/DocumentWindow.h"
#include "bench/TextPagePackage.h"
#include "ofd/page/CPathData.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using benchchildren::Ms;

fs::path PagePackage() {
    return windowbench::RunFile("page.ofd", [] { return windowbench::StreamText(benchfiles::BlankA4Package()); });
}

// Pages of 60 lines x 50 letters on 4.5 mm baselines, one text object a
// line.
fs::path TextPackage(int pages) {
    return windowbench::RunFile("proofread_" + std::to_string(pages) + ".ofd", [pages] {
        std::vector<std::string> texts;
        for (int i = 0; i < 60; ++i) {
            std::string text;
            for (int k = 0; k < 50; ++k) text += static_cast<char>('A' + (i + k) % 8);
            texts.push_back(text);
        }
        return TextPagePackage(pages, texts, 8, 4.5, "g 49 1.75");
    });
}

QPoint Device(CQD_PageView* page, float x, float y) {
    const QPointF d = page->PagePointToDevice(x, y);
    return QPoint(static_cast<int>(d.x()), static_cast<int>(d.y()));
}

void Hover(QWidget* view, const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

void HoverOver200Marks(benchmark::State& state) {
    // At half size the whole page shows.
    windowbench::DocumentWindow reader(PagePackage(), windowbench::Zoom{4, 0.5f}, 1600, 1200);
    if (!reader.page) {
        state.SkipWithError("the package does not open");
        return;
    }
    reader.provider->SetCurrentTool(QStringLiteral("ProofRead_FarExchange"));
    IQD_ToolHandler* tool = reader.provider->GetCurrentToolHandler();
    // 10 columns of 20 rows of 14 x 8 mm marks.
    for (int i = 0; i < 200; ++i) {
        const float x = 10 + 19.0f * (i % 10), y = 10 + 13.5f * (i / 10);
        tool->OnLButtonDown(reader.page, Device(reader.page, x, y));
        tool->OnMouseMove(reader.page, Device(reader.page, x + 14, y + 8));
        tool->OnLButtonUp(reader.page, Device(reader.page, x + 14, y + 8));
    }
    reader.provider->SetCurrentTool(QStringLiteral("Hand"));
    QApplication::processEvents();
    if (reader.Document()->GetSelectedAnnotCount() > 0) reader.Document()->ClearAnnotSelection();
    QWidget* view = reader.view;
    // The last mark's left edge, and the gap between two rows.
    const QPoint on = Device(reader.page, 10 + 19.0f * 9, 10 + 13.5f * 19 + 4);
    const QPoint beside = Device(reader.page, 10 + 19.0f * 9 + 7, 10 + 13.5f * 19 + 4);
    double onMs = 0, besideMs = 0;
    int rounds = 0;
    bool hit = true, missed = true;
    for (auto _ : state) {
        const auto a = Clock::now();
        Hover(view, on);
        const auto b = Clock::now();
        // On a mark the handler's arrow shows, beside them the hand's own.
        hit = hit && view->cursor().shape() == Qt::ArrowCursor;
        const auto c = Clock::now();
        Hover(view, beside);
        const auto d = Clock::now();
        missed = missed && view->cursor().shape() != Qt::ArrowCursor;
        onMs += Ms(a, b);
        besideMs += Ms(c, d);
        ++rounds;
        state.SetIterationTime((Ms(a, b) + Ms(c, d)) / 2000.0);
    }
    state.counters["on_ms"] = onMs / rounds;
    state.counters["beside_ms"] = besideMs / rounds;
    if (!hit || !missed) state.SkipWithError("the pointer did not hit the mark, or hit one beside them");
}
BENCHMARK(HoverOver200Marks)->UseManualTime()->Unit(benchmark::kMillisecond);

// A text-marking tool of the base alone.
class MarkingTool : public CQD_ProofRead_ToolHandler {
public:
    using CQD_ProofRead_ToolHandler::CQD_ProofRead_ToolHandler;
    QString GetName() override { return QStringLiteral("ProofRead_Bench"); }
};

QPoint CharCentre(CQD_PageView* view, size_t index) {
    std::vector<XK::CFX_RectF> boxes;
    view->GetObjectRects(boxes);
    if (index >= boxes.size()) return {};
    const XK::CFX_RectF& b = boxes[index];
    return Device(view, b.left + b.width / 2, b.top + b.height / 2);
}

void DragSelection50Pages(benchmark::State& state) {
    windowbench::DocumentWindow reader(TextPackage(50), windowbench::Zoom{4, 1.0f}, 1920, 1080);
    if (!reader.view) {
        state.SkipWithError("the package does not open");
        return;
    }
    CQD_PageView* first = reader.view->GetPageView(0);
    CQD_PageView* last = reader.view->GetPageView(49);
    MarkingTool tool(&reader.app);
    tool.OnLButtonDown(first, CharCentre(first, 0));
    const QPoint a = CharCentre(last, 1500);
    const QPoint b = CharCentre(last, 1520) + QPoint(0, 1);
    const auto start = Clock::now();
    tool.OnMouseMove(last, a);  // the pages' text data is made once, here
    const double firstMs = Ms(start, Clock::now());
    bool flip = false;
    for (auto _ : state) {
        const auto t = Clock::now();
        tool.OnMouseMove(last, flip ? a : b);
        state.SetIterationTime(Ms(t, Clock::now()) / 1000.0);
        flip = !flip;
    }
    size_t lines = 0;
    for (const auto& [view, rects] : tool.Selection()) lines += static_cast<size_t>(rects.size());
    if (tool.Selection().size() != 50 || lines < 49 * 60) state.SkipWithError("the drag did not select the pages between");
    state.counters["first_ms"] = firstMs;
    state.counters["lines"] = static_cast<double>(lines);
    tool.OnLButtonUp(last, b);
}
BENCHMARK(DragSelection50Pages)->UseManualTime()->Unit(benchmark::kMillisecond);

void Outline3000Lines(benchmark::State& state) {
    // Lines of ragged length: most joins step on both sides.
    std::vector<XK::CFX_RectF> lines;
    for (int i = 0; i < 3000; ++i) lines.push_back({10.0f + (i % 7) * 1.5f, 8.0f + 4.5f * i, 120.0f - (i % 5) * 9, 4});
    size_t points = 0;
    for (auto _ : state) {
        std::unique_ptr<XK::CPathData> outline(BuildSelectionOutline(lines));
        points = outline->GetPointCount();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(Outline3000Lines)->Unit(benchmark::kMicrosecond);

void DeleteMark200Lines(benchmark::State& state) {
    windowbench::DocumentWindow reader(TextPackage(4), windowbench::Zoom{4, 1.0f}, 1920, 1080);
    if (!reader.view) {
        state.SkipWithError("the package does not open");
        return;
    }
    reader.provider->SetCurrentTool(QStringLiteral("ProofRead_Delete"));
    IQD_ToolHandler* tool = reader.provider->GetCurrentToolHandler();
    CQD_PageView* first = reader.view->GetPageView(0);
    CQD_PageView* last = reader.view->GetPageView(3);
    IUndoMgr* undo = reader.app.GetUndoMgr();
    // Line 20 of the fourth page, its last character: 200 lines in all.
    const QPoint end = CharCentre(last, 19 * 50 + 49);
    bool made = true;
    for (auto _ : state) {
        tool->OnLButtonDown(first, CharCentre(first, 0));
        tool->OnMouseMove(last, end);
        const auto t = Clock::now();
        tool->OnLButtonUp(last, end);
        reader.view->repaint();
        state.SetIterationTime(Ms(t, Clock::now()) / 1000.0);
        made = made && undo->CanUndo(reader.Document());
        undo->Undo(reader.Document());
    }
    if (!made) state.SkipWithError("the release made no mark");
}
BENCHMARK(DeleteMark200Lines)->UseManualTime()->Unit(benchmark::kMillisecond);

void HoverOver200MixedMarks(benchmark::State& state) {
    windowbench::DocumentWindow reader(TextPackage(1), windowbench::Zoom{4, 0.5f}, 1600, 1200);
    if (!reader.page) {
        state.SkipWithError("the package does not open");
        return;
    }
    CQD_PageView* page = reader.page;
    const char* tools[] = {"ProofRead_Insert", "ProofRead_IncreaseSpace", "ProofRead_Replace", "ProofRead_Delete",
                           "ProofRead_MoveForword"};
    // Forty marks of each kind, spread over the page's 60 lines.
    for (int i = 0; i < 200; ++i) {
        reader.provider->SetCurrentTool(QLatin1String(tools[i % 5]));
        IQD_ToolHandler* tool = reader.provider->GetCurrentToolHandler();
        const size_t line = static_cast<size_t>((i * 7) % 60), column = static_cast<size_t>(5 + (i * 11) % 40);
        const QPoint from = CharCentre(page, line * 50 + column);
        // A little lower: a selection between two points of one height takes
        // nothing.
        const QPoint to = CharCentre(page, line * 50 + column + 4) + QPoint(0, 1);
        tool->OnLButtonDown(page, from);
        tool->OnMouseMove(page, to);
        tool->OnLButtonUp(page, i % 5 == 2 || i % 5 == 3 ? to : from);
    }
    reader.provider->SetCurrentTool(QStringLiteral("Hand"));
    QApplication::processEvents();
    QWidget* view = reader.view;
    // The insert mark of the first round, at the left edge of the character
    // clicked (its middle falls into its left half at this zoom): its box
    // holds the pointer.
    std::vector<XK::CFX_RectF> boxes;
    page->GetObjectRects(boxes);
    if (boxes.size() < 6) {
        state.SkipWithError("the page has no text");
        return;
    }
    const XK::CFX_RectF c = boxes[5];
    const QPoint on = Device(page, c.left, c.bottom() - 1.0f);
    // The page's right margin, beside every mark.
    const QPoint beside = Device(page, 205, 150);
    double onMs = 0, besideMs = 0;
    int rounds = 0;
    bool hit = true, missed = true;
    for (auto _ : state) {
        const auto a = Clock::now();
        Hover(view, on);
        const auto b = Clock::now();
        hit = hit && view->cursor().shape() == Qt::ArrowCursor;
        const auto d0 = Clock::now();
        Hover(view, beside);
        const auto d = Clock::now();
        missed = missed && view->cursor().shape() != Qt::ArrowCursor;
        onMs += Ms(a, b);
        besideMs += Ms(d0, d);
        ++rounds;
        state.SetIterationTime((Ms(a, b) + Ms(d0, d)) / 2000.0);
    }
    state.counters["on_ms"] = onMs / rounds;
    state.counters["beside_ms"] = besideMs / rounds;
    if (!hit || !missed) state.SkipWithError("the pointer did not hit the mark, or hit one beside them");
}
BENCHMARK(HoverOver200MixedMarks)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return windowbench::WindowBenchMain(argc, argv, "kr_bench_proofread", {}); }
