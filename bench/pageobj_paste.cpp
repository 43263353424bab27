// Pasting HTML as page content, in the reader's window offscreen at 100 %:
//
//   HtmlPaste200K  an HTML clipboard of about 200 KB (paragraphs of styled
//                  spans and tables of 4 x 4 cells) pasted at the page's top
//                  left, from the paste to the undo step that holds its
//                  objects (the objects taken out again by an undo,
//                  untimed). The font maps of its families are made by a
//                  first paste, as after the user's first. Counter objects.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>

#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "bench/DocumentWindow.h"
#include "bench/PageObjectGrid.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "pageobj/paste/CQD_PageObjectOperate.h"

namespace {

QString LargeHtml() {
    QString html = QStringLiteral("<html><body style=\" font-family:'Noto Sans CJK SC'; font-size:10pt;\">");
    int row = 0;
    while (html.size() < 200 * 1024) {
        html += QStringLiteral("<p><span style=\" font-size:12pt; color:#203040;\">粘贴的文字 %1 </span>"
                               "<span style=\" font-family:'Noto Serif CJK SC'; font-weight:700;\">Pasted words</span>"
                               " plain tail</p>")
                    .arg(row);
        html += QStringLiteral("<table>");
        for (int r = 0; r < 4; ++r) {
            html += QStringLiteral("<tr>");
            for (int c = 0; c < 4; ++c) html += QStringLiteral("<td><p>单元 %1-%2</p></td>").arg(r).arg(c);
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
        ++row;
    }
    return html + QStringLiteral("</body></html>");
}

void HtmlPaste200K(benchmark::State& state) {
    windowbench::DocumentWindow w(windowbench::PageObjectGridPackage(), windowbench::kActualSize, 1024, 768);
    CQD_PageObjectOperate paste(&w.app);
    const QString html = LargeHtml();
    const QPoint corner = w.page->PagePointToDevice(5, 5).toPoint();
    IUndoMgr* undo = w.app.GetUndoMgr();
    // The font maps of the families, made once.
    paste.PasteHtml(w.page, corner, html);
    undo->Undo(w.Document());
    size_t objects = 0;
    for (auto _ : state) {
        const int before = w.page->GetSdkPage()->GetLayer(0)->GetObjectCount();
        paste.PasteHtml(w.page, corner, html);
        state.PauseTiming();
        objects = static_cast<size_t>(w.page->GetSdkPage()->GetLayer(0)->GetObjectCount() - before);
        undo->Undo(w.Document());
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["bytes"] = static_cast<double>(html.toUtf8().size());
}
BENCHMARK(HtmlPaste200K)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return windowbench::WindowBenchMain(argc, argv, "kr_bench_pageobj_paste", {}); }
