// The in-place text editor as a user waits for it, in the reader's main
// window shown offscreen over helloworld.ofd at 100 %, with a text box of
// 2000 characters in 40 lines (one text object per line, mixed Chinese and
// Latin, 宋体 at 3 mm) hosted by a tool of the benchmark's own, so that the
// display view paints the editor as it paints a text tool's:
//
//   OpenAndWrite2000   the editor opened over the box (state, text,
//                      layout) and the text written back (every text
//                      object removed and one written per line run).
//                      Counters ms (each run), open_ms (its opening part),
//                      first_ms (the first of the process), tool_ms (the
//                      text box tool made current before it, as a user
//                      picks "文本框" before dragging the first box).
//   Keystroke2000      one typed character in the middle of the text, the
//                      relayout and the display view's repaint (every
//                      other keystroke a Backspace). Counter ms.
//   ImeCommit10        a QInputMethodEvent committing ten Chinese
//                      characters, relayout and repaint (the ten taken out
//                      again, untimed). Counter ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QInputMethodEvent>

#include "annot/special/textbox/CQD_TextBox.h"
#include "annot/special/textbox/CQD_TextBoxEdit.h"
#include "app/helpers/DocHelpers.h"
#include "app/ui/UiCommandSet.h"
#include "bench/DocumentWindow.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/XmlLayer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using benchchildren::Ms;

fs::path Corpus(const char* relative) { return fs::path(KR_CORPUS_DIR) / relative; }

// A tool that only hosts the editor and draws it, as the text tools do.
struct EditHostTool : IQD_ToolHandler {
    explicit EditHostTool(IQD_App* app) : host(app) {}
    QString GetName() override { return QStringLiteral("BenchInplaceEdit"); }
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override {
        return host.Draw(view, painter, device);
    }
    CQD_TextBox host;
};

// The window with a copy of file open at 100 % and the hosting tool current.
struct Window : windowbench::DocumentWindow {
    explicit Window(const fs::path& file) : DocumentWindow(file) {
        tool = new EditHostTool(&app);
        provider->RegisterToolHandler(tool);
        provider->SetCurrentTool(tool->GetName());
    }

    // The text box of 40 lines of 50 characters each.
    IQD_Annot* AddBox() {
        auto* document = dynamic_cast<CQD_OFD_Document*>(page->GetDocument());
        const uint32_t font = GetFontResourceId(document->GetSdkDocument()->GetResources(), QStringLiteral("宋体"));
        std::string texts;
        for (int line = 0; line < 40; ++line) {
            std::string text;
            for (int i = 0; i < 25; ++i) text += (i % 2) ? "文" : "a";
            for (int i = 0; i < 25; ++i) text += (i % 3) ? "b" : "字";
            texts += "<ofd:TextObject Boundary=\"3 " + std::to_string(3 + line * 4) + " 180 4\" Font=\"" +
                     std::to_string(font) + "\" Size=\"3\"><ofd:FillColor Value=\"0 0 0\"/><ofd:TextCode X=\"0\" Y=\"3\">" +
                     text + "</ofd:TextCode></ofd:TextObject>";
        }
        const std::string xml =
            "<ofd:Annot xmlns:ofd=\"http://www.ofdspec.org/2016\" Type=\"Path\" Subtype=\"TextBox\" Creator=\"b\" "
            "LastModDate=\"2024-01-01T00:00:00\"><ofd:Appearance Boundary=\"7 7 196 176\"><ofd:PathObject "
            "Boundary=\"0 0 196 176\"><ofd:AbbreviatedData>M 3 3 L 193 3 L 193 173 L 3 173 C</ofd:AbbreviatedData>"
            "</ofd:PathObject>" +
            texts + "</ofd:Appearance></ofd:Annot>";
        XK::XmlDocumentPtr parsed(XK::XmlParseMemory(xml.data(), xml.size()));
        XK::CAnnot* annot = page->CreateSdkAnnot(XK::XmlGetRootElement(parsed.get()), 1, L"TextBox");
        return annot ? page->FindAnnotObject(annot) : nullptr;
    }
    void Repaint() { view->repaint(); }
    // The editor opened over a new box with the caret in the middle of the
    // text, painted; null when the box or the editor was not made.
    CQD_TextBoxEdit* EditBox() {
        IQD_Annot* box = page ? AddBox() : nullptr;
        if (!box || !tool->host.BeginEdit(box, page)) return nullptr;
        CQD_TextBoxEdit* edit = tool->host.GetEdit();
        edit->SetCaret(1000);
        Repaint();
        return edit;
    }

    EditHostTool* tool = nullptr;
};

const fs::path kHello = "ofd/ofdrw/ofdrw-reader/src/test/resources/helloworld.ofd";

void OpenAndWrite2000(benchmark::State& state) {
    const fs::path file = Corpus(kHello.c_str());
    if (!fs::exists(file)) return state.SkipWithError("the corpus is not there");
    Window w(file);
    IQD_Annot* box = w.page ? w.AddBox() : nullptr;
    if (!box) return state.SkipWithError("the box was not made");
    const Clock::time_point pick = Clock::now();
    if (!DispatchUiTrigger(&w.app, QStringLiteral("OFD_TextAnnot"), 10518))
        return state.SkipWithError("no text box tool");
    const double toolMs = Ms(pick, Clock::now());
    double total = 0, first = -1, openMs = 0;
    int length = 0, written = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        CQD_TextBoxEdit edit(&w.app, w.page, box);
        const Clock::time_point opened = Clock::now();
        written = edit.WriteBack();
        openMs += Ms(start, opened);
        const double ms = Ms(start, Clock::now());
        if (first < 0) first = ms;
        total += ms;
        length = edit.GetLength() - 1;
    }
    if (length < 2000 || written != 40) state.SkipWithError("the box did not hold 40 lines of 2000 characters");
    state.counters["ms"] = total / static_cast<double>(state.iterations());
    state.counters["first_ms"] = first;
    state.counters["tool_ms"] = toolMs;
    state.counters["objects"] = written;
    state.counters["open_ms"] = openMs / static_cast<double>(state.iterations());
}

void Keystroke2000(benchmark::State& state) {
    const fs::path file = Corpus(kHello.c_str());
    if (!fs::exists(file)) return state.SkipWithError("the corpus is not there");
    Window w(file);
    CQD_TextBoxEdit* edit = w.EditBox();
    if (!edit) return state.SkipWithError("no editor");
    double total = 0;
    bool type = true;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (type) w.tool->host.OnChar(U'字');
        else w.tool->host.OnKeyDown(Qt::Key_Backspace, {});
        w.Repaint();
        total += Ms(start, Clock::now());
        type = !type;
    }
    if (edit->GetLength() < 2000) state.SkipWithError("the text shrank");
    state.counters["ms"] = total / static_cast<double>(state.iterations());
    w.tool->host.Discard();
}

void ImeCommit10(benchmark::State& state) {
    const fs::path file = Corpus(kHello.c_str());
    if (!fs::exists(file)) return state.SkipWithError("the corpus is not there");
    Window w(file);
    CQD_TextBoxEdit* edit = w.EditBox();
    if (!edit) return state.SkipWithError("no editor");
    QInputMethodEvent preedit(QStringLiteral("zhongwen"), {});
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中文输入法测试一二三"));
    double total = 0;
    const int length = edit->GetLength();
    for (auto _ : state) {
        w.tool->host.OnInputMethod(preedit);
        w.Repaint();
        const Clock::time_point start = Clock::now();
        w.tool->host.OnInputMethod(commit);
        w.Repaint();
        total += Ms(start, Clock::now());
        edit->SetSelection(edit->GetCaret() - 10, edit->GetCaret());
        edit->DeleteSelection();
    }
    if (edit->GetLength() != length) state.SkipWithError("the commit was not inserted as ten characters");
    state.counters["ms"] = total / static_cast<double>(state.iterations());
    w.tool->host.Discard();
}

BENCHMARK(OpenAndWrite2000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Keystroke2000)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(ImeCommit10)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

int main(int argc, char** argv) { return windowbench::WindowBenchMain(argc, argv, "kr_bench_inplace", {}); }
