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
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/CQD_PanelMgr.h"
#include "app/ReaderMain.h"
#include "bench/BenchChildren.h"
#include "bench/GeneratedViewPackage.h"
#include "bench/WindowBench.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "ofd/package/Library.h"
#include "panels/annots/CQD_AnnotsPanel.h"
#include "panels/annots/CQD_AnnotsTreeWidget.h"

namespace {

namespace fs = std::filesystem;
using benchchildren::Clock;
using benchchildren::Ms;

constexpr int kPages = 2000;
constexpr int kAnnotsPerPage = 25;

// A package of A4 pages with a few lines of text, each page with its
// annotation part of 25 links.
XK::CStreamRef MakeAnnotatedPackage() {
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
    std::string text;
    for (int line = 0; line < 5; ++line)
        text += "<ofd:TextObject ID=\"" + std::to_string(5000000 + line) + "\" Boundary=\"15 " +
                std::to_string(20 + line * 10) +
                " 180 6\" Font=\"2\" Size=\"4.2\"><ofd:TextCode X=\"0\" Y=\"4.5\">annotated page</ofd:TextCode>"
                "</ofd:TextObject>";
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
    XK::ZipCommit(zip);
    return out;
}

fs::path PackageFile() {
    const fs::path path = fs::temp_directory_path() / ("kr_bench_annots_list_" + std::to_string(getpid()) + ".ofd");
    if (fs::exists(path)) return path;
    XK::CStreamRef package = MakeAnnotatedPackage();
    std::vector<char> bytes(static_cast<size_t>(package.Get()->GetSize()));
    if (!XK::ReadExact(package.Get(), bytes.data(), 0, bytes.size())) return {};
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

int ChildRun(const char* path) {
    CQD_App app;
    CQD_MainWindow window(&app);
    window.InitMainFrame();
    window.resize(1280, 1000);
    window.show();
    QApplication::processEvents();
    if (!window.OpenDocument(QString::fromLocal8Bit(path))) return 1;
    auto* frame = dynamic_cast<CQD_OFD_ChildFrame*>(window.GetActiveChildFrame());
    if (!windowbench::WaitForPaint(frame ? frame->GetOFDDisplayView() : nullptr)) return 2;
    auto* panel = dynamic_cast<CQD_Panel*>(window.PanelMgr()->FindPanel(frame));
    if (!panel) return 3;

    const Clock::time_point open = Clock::now();
    panel->ShowPage(QStringLiteral("AnnotsPanel"));
    auto* page = dynamic_cast<CQD_AnnotsPanelWidget*>(panel->FindPageWidget(QStringLiteral("AnnotsPanel")));
    if (!page || !page->Tree()) return 4;
    CQD_AnnotsTreeWidget* tree = page->Tree();
    const double first = Ms(open, Clock::now());
    if (tree->GetTopLevelCount() < CQD_AnnotsTreeWidget::kFirstGroups) return 5;

    // A 10-ms timer of the GUI thread, its longest wait while the rest
    // arrive.
    double longest = 0;
    Clock::time_point last = Clock::now();
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, Ms(last, now) - 10.0);
        last = now;
    });
    ticker.start();
    last = Clock::now();
    const Clock::time_point until = Clock::now() + std::chrono::seconds(60);
    while (tree->IsLoading() && Clock::now() < until) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double all = Ms(open, Clock::now());
    ticker.stop();
    std::printf("%f %f %f %d\n", first, all, longest, tree->GetTopLevelCount());
    window.CloseAllChildFrames();
    return 0;
}

void Generated2000(benchmark::State& state) {
    const fs::path path = PackageFile();
    if (path.empty()) {
        state.SkipWithError("the package could not be made");
        return;
    }
    for (auto _ : state) {
        std::string line;
        if (!benchchildren::RunChild(benchchildren::SelfPath(), "--run", path, line)) {
            state.SkipWithError("the child did not finish");
            return;
        }
        double first = 0, all = 0, longest = 0;
        int groups = 0;
        std::sscanf(line.c_str(), "%lf %lf %lf %d", &first, &all, &longest, &groups);
        state.counters["first_groups_ms"] = first;
        state.counters["all_groups_ms"] = all;
        state.counters["timer_max_wait_ms"] = longest;
        state.counters["groups"] = groups;
    }
}
BENCHMARK(Generated2000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    PinLocalTimeZone();  // as the reader's start does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    windowbench::UseRunHome("kr_bench_annots_list");
    QApplication qt(argc, argv);
    if (!XK::InitLibrary()) return 1;
    int code = -1;
    if (argc == 3 && std::strcmp(argv[1], "--run") == 0) code = ChildRun(argv[2]);
    if (code < 0) {
        code = benchchildren::RunBenchmarks(argc, argv);
        std::error_code ignored;
        fs::remove_all(qEnvironmentVariable("KR_BENCH_HOME").toStdString(), ignored);
        fs::remove(fs::temp_directory_path() / ("kr_bench_annots_list_" + std::to_string(getpid()) + ".ofd"), ignored);
    }
    XK::DestroyLibrary();
    return code;
}
