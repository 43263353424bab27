// Text selection and markup in the reader's window (offscreen), as a user
// waits for them.
//
//   FlowDrag50Pages      a flow selection from the first character of page
//                        1 to the middle of page 50 of a package of 50
//                        pages of 3,000 characters (60 lines of 50),
//                        recomputed from nothing on each pointer move, as
//                        the tool does; per move, should stay under 16 ms.
//   ClearAll5000Pages    clearing the selection of a 5,000-page document
//                        whose pages 10 and 4,000 hold selected text;
//                        should stay under 1 ms.
//   Markup5000Pages      highlighting that selection (two annotations, one
//                        undo step); should stay under 10 ms.
//   Merge3000Rects       the merge of the 3,000 character rectangles of one
//                        page into line rectangles; should stay under 1 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "annot/markup/MarkupGeometry.h"
#include "annot/textsel/CQD_MarkupToolHandlers.h"
#include "annot/textsel/CQD_TS_ToolHandler.h"
#include "app/IUndoMgr.h"
#include "bench/TextPagePackage.h"
#include "bench/WindowBench.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using benchchildren::Ms;

// Pages of lines x 50 letters of the tiny test font at Size 3.5 on 4 mm
// baselines, one text object per line, as a file of this run.
fs::path PackageFile(int pages, int lines) {
    return windowbench::RunFile("text_markup_" + std::to_string(pages) + ".ofd", [pages, lines] {
        std::vector<std::string> texts;
        for (int i = 0; i < lines; ++i) {
            std::string text;
            for (int k = 0; k < 50; ++k) text += static_cast<char>('A' + (i + k) % 8);
            texts.push_back(text);
        }
        return TextPagePackage(pages, texts, 8, 4.5, "g 49 1.75");
    });
}

// The reader with its main window shown offscreen and one document open.
struct Reader : windowbench::ReaderWindow {
    Reader() : ReaderWindow(1920, 1080) {}
    bool Open(const fs::path& path) {
        if (!window.OpenDocument(QString::fromStdString(path.string()))) return false;
        QApplication::processEvents();
        return View() != nullptr;
    }
    CQD_OFD_DisplayView* View() {
        auto* frame = dynamic_cast<CQD_OFD_ChildFrame*>(window.GetActiveChildFrame());
        return frame ? frame->GetOFDDisplayView() : nullptr;
    }
    CQD_OFD_Document* Document() { return dynamic_cast<CQD_OFD_Document*>(app.GetActiveDocument()); }
    QPoint CharCentre(CQD_PageView* view, size_t index) {
        std::vector<XK::CFX_RectF> boxes;
        view->GetObjectRects(boxes);
        if (index >= boxes.size()) return {};
        const XK::CFX_RectF& b = boxes[index];
        const QPointF p = view->PagePointToDevice(b.left + b.width / 2, b.top + b.height / 2);
        return QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
    }
};

// The tools with their page selection open to the benchmarks.
class SelectingTool : public CQD_MarkupToolHandler {
public:
    explicit SelectingTool(IQD_App* app) : CQD_MarkupToolHandler(app, "Highlight", "Highlight", MarkupKind::kHighlight) {}
    using CQD_TS_ToolHandler::SelectOnPage;
};

void FlowDrag50Pages(benchmark::State& state) {
    Reader reader;
    if (!reader.Open(PackageFile(50, 60))) {
        state.SkipWithError("the package does not open");
        return;
    }
    CQD_OFD_DisplayView* view = reader.View();
    CQD_PageView* first = view->GetPageView(0);
    CQD_PageView* last = view->GetPageView(49);
    SelectingTool tool(&reader.app);
    tool.OnLButtonDown(first, reader.CharCentre(first, 0));
    const QPoint a = reader.CharCentre(last, 1500);
    const QPoint b = reader.CharCentre(last, 1520) + QPoint(0, 1);
    tool.OnMouseMove(last, a);  // the pages' text data is made once, here
    size_t rects = 0;
    bool flip = false;
    for (auto _ : state) {
        const auto start = Clock::now();
        tool.OnMouseMove(last, flip ? a : b);
        state.SetIterationTime(Ms(start, Clock::now()) / 1000.0);
        flip = !flip;
    }
    std::vector<XK::CFX_RectF> selected;
    for (int i = 0; i < 50; ++i) view->GetPageView(i)->GetTextSelectionRects(selected);
    rects = selected.size();
    if (rects < 49 * 3000) state.SkipWithError("the drag did not select the pages between");
    state.counters["rects"] = static_cast<double>(rects);
    tool.OnLButtonUp(last, b);
    tool.RemoveDocument(reader.Document());
}
BENCHMARK(FlowDrag50Pages)->UseManualTime()->Unit(benchmark::kMillisecond);

struct Big {
    Reader reader;
    bool ok = false;
    Big() { ok = reader.Open(PackageFile(5000, 3)); }
};

Big& BigDocument() {
    static Big big;
    return big;
}

void SelectTwoPages(Reader& reader, SelectingTool& tool) {
    for (int page : {10, 4000}) {
        CQD_PageView* view = reader.View()->GetPageView(page);
        std::vector<XK::CFX_RectF> boxes;
        view->GetObjectRects(boxes);
        tool.SelectOnPage(view, boxes);
    }
}

void ClearAll5000Pages(benchmark::State& state) {
    Big& big = BigDocument();
    if (!big.ok) {
        state.SkipWithError("the package does not open");
        return;
    }
    SelectingTool tool(&big.reader.app);
    for (auto _ : state) {
        SelectTwoPages(big.reader, tool);
        const auto start = Clock::now();
        tool.ClearAllSelections();
        state.SetIterationTime(Ms(start, Clock::now()) / 1000.0);
    }
    tool.RemoveDocument(big.reader.Document());
}
BENCHMARK(ClearAll5000Pages)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Markup5000Pages(benchmark::State& state) {
    Big& big = BigDocument();
    if (!big.ok) {
        state.SkipWithError("the package does not open");
        return;
    }
    SelectingTool tool(&big.reader.app);
    int made = 0;
    for (auto _ : state) {
        SelectTwoPages(big.reader, tool);
        const auto start = Clock::now();
        made = tool.MarkupSelection();
        state.SetIterationTime(Ms(start, Clock::now()) / 1000.0);
        big.reader.app.GetUndoMgr()->Undo(big.reader.Document());
    }
    if (made != 2) state.SkipWithError("not two annotations");
    tool.RemoveDocument(big.reader.Document());
}
BENCHMARK(Markup5000Pages)->UseManualTime()->Unit(benchmark::kMillisecond);

void Merge3000Rects(benchmark::State& state) {
    // 60 lines of 50 touching character boxes.
    std::vector<XK::CFX_RectF> boxes;
    for (int line = 0; line < 60; ++line)
        for (int k = 0; k < 50; ++k) boxes.push_back({5.0f + 1.75f * k, 8.0f + 4.5f * line, 1.75f, 3.5f});
    size_t lines = 0;
    for (auto _ : state) {
        lines = MergeSelectionRects(boxes).size();
        benchmark::DoNotOptimize(lines);
    }
    if (lines != 60) state.SkipWithError("not 60 lines");
}
BENCHMARK(Merge3000Rects)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return windowbench::WindowBenchMain(argc, argv, "kr_bench_text_markup", {}); }
