// Pasting HTML as page content, in the reader's window offscreen at 100 %:
//
//   HtmlPaste200K  an HTML clipboard of about 200 KB (paragraphs of styled
//                  spans and tables of 4 x 4 cells) pasted at the page's top
//                  left, from the paste to the undo step that holds its
//                  objects (the objects taken out again by an undo,
//                  untimed). The font maps of its families are made by a
//                  first paste, as after the user's first. Counter objects.
//   HtmlPasteUndo200K the undo of that paste (its objects taken out of a
//                  page of 17 000, their wrappers released), the paste
//                  made again untimed. Counter objects.
//   PropertyLoad500 the property dialog, shown, loaded for 500 selected
//                  path objects of the generated grid (each object's
//                  properties read once before, as after the selection's
//                  first load): the shared position, size, line width,
//                  line type, colours and opacity worked out and shown.
//   OpacityStep500 one opacity step typed over those 500 objects: 500
//                  snapshots before and after, the alphas, one undo step of
//                  500 items and the page drawn anew at the next paint
//                  (which is timed); the step is undone untimed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QString>

#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "bench/DocumentWindow.h"
#include "bench/PageObjectGrid.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "docview/IQD_PageObject.h"
#include "ofd/page/CGraphicObject.h"
#include "pageobj/CQD_POO_Instance.h"
#include "pageobj/paste/CQD_PageObjectOperate.h"
#include "pageobj/property/CQD_PageObjectPropertyMgr.h"
#include "pageobj/property/CQD_PageObjectPropertyWidget.h"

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

void HtmlPasteUndo200K(benchmark::State& state) {
    windowbench::DocumentWindow w(windowbench::PageObjectGridPackage(), windowbench::kActualSize, 1024, 768);
    CQD_PageObjectOperate paste(&w.app);
    const QString html = LargeHtml();
    const QPoint corner = w.page->PagePointToDevice(5, 5).toPoint();
    IUndoMgr* undo = w.app.GetUndoMgr();
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int before = w.page->GetSdkPage()->GetLayer(0)->GetObjectCount();
        paste.PasteHtml(w.page, corner, html);
        objects = static_cast<size_t>(w.page->GetSdkPage()->GetLayer(0)->GetObjectCount() - before);
        state.ResumeTiming();
        undo->Undo(w.Document());
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(HtmlPasteUndo200K)->Unit(benchmark::kMillisecond);

// The first 500 cells of the grid, selected in the document.
std::vector<IQD_PageObject*> SelectFirst500(windowbench::DocumentWindow& w) {
    w.page->GetPageObjectAtPoint(QPoint(-1, -1));
    std::vector<IQD_PageObject*> objects, selected;
    w.page->GetPageObjects(objects);
    CQD_OFD_Document* document = w.Document();
    document->ClearPageObjectSelection();
    for (IQD_PageObject* object : objects) {
        const uint32_t id = object->GetXKObject()->GetID();
        if (id >= 100000 && id < 100500) {
            document->AddSelectedPageObject(object);
            selected.push_back(object);
        }
    }
    return selected;
}

void PropertyLoad500(benchmark::State& state) {
    windowbench::DocumentWindow w(windowbench::PageObjectGridPackage(), windowbench::kActualSize, 1024, 768);
    const std::vector<IQD_PageObject*> selected = SelectFirst500(w);
    CQD_PageObjectPropertyMgr* manager = FindPageObjectModule(&w.app)->GetPropertyMgr();
    manager->OpenPageObjectPropertyWidget(selected);
    QApplication::processEvents();
    for (auto _ : state) {
        manager->OpenPageObjectPropertyWidget(selected);
        QApplication::processEvents();
    }
    state.counters["objects"] = static_cast<double>(manager->GetWidget()->GetPageObjects().size());
    manager->HidePropertyWidget();
}
BENCHMARK(PropertyLoad500)->Unit(benchmark::kMillisecond);

void OpacityStep500(benchmark::State& state) {
    windowbench::DocumentWindow w(windowbench::PageObjectGridPackage(), windowbench::kActualSize, 1024, 768);
    const std::vector<IQD_PageObject*> selected = SelectFirst500(w);
    CQD_PageObjectPropertyMgr* manager = FindPageObjectModule(&w.app)->GetPropertyMgr();
    manager->OpenPageObjectPropertyWidget(selected);
    QApplication::processEvents();
    auto* field = manager->GetWidget()->findChild<QLineEdit*>(QStringLiteral("lineEdit_pathalpha"));
    IUndoMgr* undo = w.app.GetUndoMgr();
    int changed = 0;
    for (auto _ : state) {
        field->setText(QStringLiteral("40"));
        w.view->repaint();
        state.PauseTiming();
        changed = 0;
        for (IQD_PageObject* object : selected) changed += object->GetAlpha() == 102 ? 1 : 0;
        // The undo shows the selection's 100 again.
        undo->Undo(w.Document());
        w.view->repaint();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(changed);
    manager->HidePropertyWidget();
}
BENCHMARK(OpacityStep500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return windowbench::WindowBenchMain(argc, argv, "kr_bench_pageobj_paste", {}); }
