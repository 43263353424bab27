// The annotation list in the reader's window, offscreen, as a user waits for
// it, over a generated 2,000-page package with 25 annotations on every page
// (links of five creators and dates). Each run is a fresh process (this
// program started again) with the document's first page on screen.
//
//   Generated2000  first_groups_ms  from the side bar's annotation page
//                                   opening to its first 51 groups shown
//                                   (the gathering of every page's list
//                                   included);
//                  all_groups_ms    to the last of the 2,000 groups;
//                  timer_max_wait_ms the longest wait of a 10-ms GUI timer
//                                   while the groups arrive;
//                  groups           groups shown at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>

#include "app/CQD_PanelMgr.h"
#include "bench/BenchChildren.h"
#include "bench/GeneratedViewPackage.h"
#include "bench/WindowBench.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "panels/annots/CQD_AnnotsPanel.h"
#include "panels/annots/CQD_AnnotsTreeWidget.h"

namespace {

namespace fs = std::filesystem;
using benchchildren::Clock;
using benchchildren::Ms;

constexpr int kPages = 2000;
// With kPages this makes 50,000 annotations. They stand 10 mm apart from 20 mm down, so the last
// one ends at 20 + 24 * 10 + 8 = 268 mm; 27 would still fit the 297 mm page, 28 would not.
constexpr int kAnnotsPerPage = 25;

// A package of A4 pages with a few lines of text, each page with its
// annotation part of 25 links.
XK::CStreamRef MakeAnnotatedPackage() {
    // Builds the package part by part into a memory stream: the fixed parts, then the document and
    // annotation indexes, then each page's content and annotation part. IDs come from separate
    // ranges: pages from 10, annotations and their paths from 100000, text objects from 5000000,
    // all below the declared maximum of 10000000.
    XK::CStreamRef out = XK::CreateNamedMemoryStreamShared(L"annots.ofd");
    XK::ZipWriterHandle* zip = XK::ZipCreateArchive(out.Get());
    const std::string ns = kViewBenchNs;
    AddViewBenchPart(zip, L"OFD.xml",
                     kViewBenchHead + "<ofd:OFD xmlns:ofd=\"" + ns +
                         "\" Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml"
                         "</ofd:DocRoot></ofd:DocBody></ofd:OFD>");
    AddViewBenchPart(zip, L"Doc_0/PublicRes.xml",
                     kViewBenchHead + "<ofd:Res xmlns:ofd=\"" + ns +
                         "\" BaseLoc=\"Res\"><ofd:Fonts><ofd:Font ID=\"2\" FontName=\"Noto Serif CJK SC\"/>"
                         "</ofd:Fonts></ofd:Res>");
    std::string pages;
    std::string annotations;
    for (int i = 0; i < kPages; ++i) {
        // One ID goes into both indexes, and that is what ties an annotation part to its page: for
        // i = 3, page 13 has its content and its annotations under Pages/Page_3.
        const std::string id = std::to_string(10 + i);
        pages += "<ofd:Page ID=\"" + id + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) + "/Content.xml\"/>";
        annotations += "<ofd:Page PageID=\"" + id + "\"><ofd:FileLoc>Pages/Page_" + std::to_string(i) +
                       "/Annotation.xml</ofd:FileLoc></ofd:Page>";
    }
    AddViewBenchPart(zip, L"Doc_0/Document.xml",
                     kViewBenchHead + "<ofd:Document xmlns:ofd=\"" + ns + "\"><ofd:CommonData><ofd:MaxUnitID>" +
                         std::to_string(10000000) +
                         "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
                         "</ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes></ofd:CommonData><ofd:Pages>" +
                         pages + "</ofd:Pages><ofd:Annotations>Annotations.xml</ofd:Annotations></ofd:Document>");
    AddViewBenchPart(zip, L"Doc_0/Annotations.xml",
                     kViewBenchHead + "<ofd:Annotations xmlns:ofd=\"" + ns + "\">" + annotations +
                         "</ofd:Annotations>");
    // The text is the same on each page, so it is built once, outside the page loop.
    std::string text;
    for (int line = 0; line < 5; ++line)
        text += "<ofd:TextObject ID=\"" + std::to_string(5000000 + line) + "\" Boundary=\"15 " +
                std::to_string(20 + line * 10) +
                " 180 6\" Font=\"2\" Size=\"4.2\"><ofd:TextCode X=\"0\" Y=\"4.5\">annotated page</ofd:TextCode>"
                "</ofd:TextObject>";
    // Runs on across the pages and is taken twice per annotation, so page 0 uses 100000 to 100049,
    // page 1 starts at 100050, and the last ID is 199999.
    uint32_t annotId = 100000;
    for (int i = 0; i < kPages; ++i) {
        AddViewBenchPart(zip, L"Doc_0/Pages/Page_" + std::to_wstring(i) + L"/Content.xml",
                         kViewBenchHead + "<ofd:Page xmlns:ofd=\"" + ns +
                             "\"><ofd:Content><ofd:Layer ID=\"5\">" + text + "</ofd:Layer></ofd:Content></ofd:Page>");
        std::string annots;
        for (int a = 0; a < kAnnotsPerPage; ++a) {
            const std::string top = std::to_string(20 + a * 10);
            const std::string annotText = std::to_string(annotId++);
            const std::string pathText = std::to_string(annotId++);
            // The creator repeats after five annotations and the month after nine, so the 25 pairs
            // on a page all differ; a = 24 gives creator 4 and month 07. The month stays one
            // digit, as the 0 before it is part of the text.
            annots += "<ofd:Annot Type=\"Link\" ID=\"" + annotText + "\" Creator=\"作者" +
                      std::to_string(a % 5) + "\" LastModDate=\"2020-0" + std::to_string(1 + a % 9) +
                      "-15T10:20:30\"><ofd:Appearance Boundary=\"20 " + top + " 100 8\"><ofd:PathObject ID=\"" +
                      pathText +
                      "\" Boundary=\"0 0 100 8\"><ofd:AbbreviatedData>M 0 0 L 100 0 L 100 8 L 0 8 C"
                      "</ofd:AbbreviatedData></ofd:PathObject></ofd:Appearance></ofd:Annot>";
        }
        AddViewBenchPart(zip, L"Doc_0/Pages/Page_" + std::to_wstring(i) + L"/Annotation.xml",
                         kViewBenchHead + "<ofd:PageAnnot xmlns:ofd=\"" + ns + "\">" + annots + "</ofd:PageAnnot>");
    }
    // The archive has to be finished before the stream is handed out, because a zip's directory is
    // written at its end.
    XK::ZipCommit(zip);
    return out;
}

fs::path PackageFile() {
    return windowbench::RunFile("annots.ofd", [] { return windowbench::StreamText(MakeAnnotatedPackage()); });
}

// Runs in the child process. It prints one line of four numbers for the parent and returns 0, or a
// different code from 1 to 5 for the step that failed.
int ChildRun(const char* path) {
    windowbench::ReaderWindow reader(1280, 1000);
    CQD_MainWindow& window = reader.window;
    if (!window.OpenDocument(QString::fromLocal8Bit(path))) return 1;
    auto* frame = dynamic_cast<CQD_OFD_ChildFrame*>(window.GetActiveChildFrame());
    // The first paint comes before the clock starts, so opening the document and drawing its first
    // page are not counted. A missing frame is passed on as null, which the wait answers with
    // false.
    if (!windowbench::WaitForPaint(frame ? frame->GetOFDDisplayView() : nullptr)) return 2;
    auto* panel = dynamic_cast<CQD_Panel*>(window.PanelMgr()->FindPanel(frame));
    if (!panel) return 3;

    const Clock::time_point open = Clock::now();
    panel->ShowPage(QStringLiteral("AnnotsPanel"));
    auto* page = dynamic_cast<CQD_AnnotsPanelWidget*>(panel->FindPageWidget(QStringLiteral("AnnotsPanel")));
    if (!page || !page->Tree()) return 4;
    CQD_AnnotsTreeWidget* tree = page->Tree();
    // Taken straight after the page is shown, with no event loop run here in between, so it covers
    // what ShowPage does before it returns. The check that follows makes the run fail, instead of
    // reporting a short time, if the first groups are not there by then.
    const double first = Ms(open, Clock::now());
    if (tree->GetTopLevelCount() < CQD_AnnotsTreeWidget::kFirstGroups) return 5;

    // A 10-ms timer of the GUI thread, its longest wait beyond its
    // interval while the rest arrive.
    windowbench::TimerWatch ticker;
    // Started after the first groups are in, so the gathering before them does not count as a
    // wait.
    ticker.Start();
    // Keeps a load that never ends from hanging the child. After 60 s the numbers are still
    // printed, and a group count below 2,000 shows that the load was cut off.
    const Clock::time_point until = Clock::now() + std::chrono::seconds(60);
    while (tree->IsLoading() && Clock::now() < until) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double all = Ms(open, Clock::now());
    ticker.Stop();
    // The order is the one Generated2000 reads by index. The timer's interval is taken off, so a
    // longest gap of 34 ms is printed as 24; with no tick at all the difference would be -10,
    // which becomes 0.
    std::printf("%f %f %f %d\n", first, all, std::max(0.0, ticker.Longest() - 10.0), tree->GetTopLevelCount());
    return 0;
}

// PackageFile() is called in this process before a child is started, so the child finds the file
// ready and its times contain no generation.
void Generated2000(benchmark::State& state) {
    // first, all, longest wait, groups
    benchchildren::ForEachChildRun(state, "--run", PackageFile(), "the child did not finish",
                                   [&](const std::vector<double>& run) {
                                       // A line with fewer than four numbers is turned down before
                                       // the indexes below are used.
                                       if (run.size() < 4) return false;
                                       state.counters["first_groups_ms"] = run[0];
                                       state.counters["all_groups_ms"] = run[1];
                                       state.counters["timer_max_wait_ms"] = run[2];
                                       state.counters["groups"] = run[3];
                                       return true;
                                   });
}
BENCHMARK(Generated2000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The switch has to match the one Generated2000 passes, otherwise the restarted program would
    // go on to the benchmarks instead of ChildRun.
    return windowbench::WindowBenchMain(argc, argv, "kr_bench_annots_list", {{"--run", ChildRun}});
}
