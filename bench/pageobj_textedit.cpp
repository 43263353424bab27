// Text added to a page and box selection, in the reader's window offscreen
// at 100 %:
//
//   WriteTextObjects5000  an add-text edit of 5 000 characters in 50 lines,
//                         宋体 and 楷体 every 20 characters, written as text
//                         objects (the written objects taken out again,
//                         untimed). Counter objects.
//   Keystroke5000         one typed character in the middle of that edit,
//                         its relayout and the display view's repaint
//                         (every other keystroke a Backspace).
//   BoxSelect10000        a box drawn with the tool "PageObjects" over a
//                         page of 10 000 objects, from the press to the
//                         release that selects them all. Counter selected.
//
// The edit's faces are made ready first, as the text tools do when they
// become current.
#include <benchmark/benchmark.h>

#include <vector>

#include <QApplication>
#include <QString>

#include "app/IQD_App.h"
#include "bench/DocumentWindow.h"
#include "bench/PageObjectGrid.h"
#include "docview/richedit/CQD_RichEdit.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTextObject.h"
#include "pageobj/textedit/CQD_Edit.h"
#include "pageobj/textedit/CQD_EditTextObjectToolHandler.h"
#include "pageobj/tools/CQD_AddTextObjectToolHandler.h"
#include "pageobj/tools/CQD_PageObjectToolHandler.h"

namespace {

void PrepareFaces(IQD_App* app) {
    CQD_RichEdit sample(app);
    sample.SetArea(100, 20);
    sample.InsertText(QStringLiteral("文字Ab"));
    sample.GetLaidOutChars();
}

// An add-text edit of 5 000 characters open at the top left of the page.
struct TextWindow : windowbench::DocumentWindow {
    TextWindow() : DocumentWindow(windowbench::PageObjectGridPackage(), windowbench::kActualSize, 1024, 768) {
        PrepareFaces(&app);
        provider->SetCurrentTool(QStringLiteral("AddTextObject"));
        tool = dynamic_cast<CQD_AddTextObjectToolHandler*>(provider->GetCurrentToolHandler());
        const QPointF at = page->PagePointToDevice(5, 12);
        tool->OnLButtonDown(page, at.toPoint());
        edit = tool->GetEditor()->GetEdit();
        RichCharFormat song = edit->GetCurrentFormat();
        song.size = 3.0f;
        RichCharFormat kai = song;
        kai.fontName = QStringLiteral("楷体");
        edit->SetFontSize(3.0f);
        const QString words = QStringLiteral("页面文字Text编辑");
        for (int line = 0; line < 50; ++line) {
            if (line > 0) edit->InsertReturn();
            for (int part = 0; part < 5; ++part) {
                QString chunk;
                while (chunk.size() < 20) chunk += words;
                chunk.truncate(line == 49 && part == 4 ? 19 : 20);
                edit->InsertText(chunk, part % 2 ? kai : song);
            }
        }
        layer = page->GetSdkPage()->GetLayer(0);
        view->repaint();
    }
    CQD_AddTextObjectToolHandler* tool = nullptr;
    CQD_Edit* edit = nullptr;
    XK::CLayer* layer = nullptr;
};

void WriteTextObjects5000(benchmark::State& state) {
    TextWindow w;
    size_t written = 0;
    for (auto _ : state) {
        std::vector<XK::CTextObject*> objects;
        w.edit->WriteTextObjects(w.layer, objects);
        state.PauseTiming();
        written = objects.size();
        for (size_t i = 0; i < objects.size(); ++i) w.layer->RemoveObject(w.layer->GetObjectCount() - 1);
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(written);
    state.counters["characters"] = w.edit->GetLength();
}
BENCHMARK(WriteTextObjects5000)->Unit(benchmark::kMillisecond);

void Keystroke5000(benchmark::State& state) {
    TextWindow w;
    w.edit->SetCaret(w.edit->GetLength() / 2);
    bool type = true;
    for (auto _ : state) {
        if (type)
            w.edit->OnQtChar(U'字');
        else
            w.edit->OnQtKeyDown(Qt::Key_Backspace, {});
        type = !type;
        w.edit->GetLaidOutChars();
        w.view->repaint();
    }
}
BENCHMARK(Keystroke5000)->Unit(benchmark::kMillisecond);

void BoxSelect10000(benchmark::State& state) {
    windowbench::DocumentWindow w(windowbench::PageObjectGridPackage(), windowbench::kActualSize, 1024, 768);
    w.provider->SetCurrentTool(QStringLiteral("PageObjects"));
    auto* tool = dynamic_cast<CQD_PageObjectToolHandler*>(w.provider->GetCurrentToolHandler());
    const QPointF from = w.page->PagePointToDevice(3, 38);
    const QPointF to = w.page->PagePointToDevice(207, 242);
    // The page's wrappers exist, as after the pointer's first move.
    w.page->GetPageObjectAtPoint(QPoint(-1, -1));
    int selected = 0;
    for (auto _ : state) {
        tool->OnLButtonDown(w.page, from.toPoint());
        tool->OnMouseMove(w.page, to.toPoint());
        tool->OnLButtonUp(w.page, to.toPoint());
        state.PauseTiming();
        selected = w.Document()->GetSelectedPageObjectCount();
        state.ResumeTiming();
    }
    state.counters["selected"] = selected;
}
BENCHMARK(BoxSelect10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return windowbench::WindowBenchMain(argc, argv, "kr_bench_pageobj_text", {}); }
