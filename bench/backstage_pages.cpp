// The preferences dialog and the document-properties page in the reader's
// window, offscreen, each run in a fresh process (this program started
// again) with the document open, as a user waits for them:
//
//   PropertiesPage500Fonts  a generated one-page OFD with 500 font
//                           resources (no programs: the installed font each
//                           names is typed); Ctrl+D to the properties page
//                           drawn with its tabs loaded, the first 40 fonts
//                           typed (the iteration's time). Counter tick_ms:
//                           one write-back tick with nothing changed (the
//                           mean of 50).
//   PreferencesDialogShown  Ctrl+K to "偏好设置" shown with every page
//                           loaded (the iteration's time).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>

#include "app/ui/CQD_RibbonBackstageView.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_UIMgr.h"
#include "bench/BenchChildren.h"
#include "bench/WindowBench.h"
#include "dialogs/CQD_DocPropertyBackstagePage.h"
#include "dialogs/CSettingDlg.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/IQD_Base_Document.h"
#include "support/OfdFixture.h"

namespace {

namespace fs = std::filesystem;
using benchchildren::Clock;
using benchchildren::Ms;

// Used twice: FontsFile writes this many font resources, and ChildProperties fails unless the
// page's font tree holds exactly this many rows.
constexpr int kFonts = 500;

fs::path FontsFile() {
    return windowbench::RunFile("fonts500.ofd", [] {
        std::string fonts;
        // IDs run from 1000 to 1499 and the two families alternate: i = 3 gives ID 1003, "Font3"
        // in DejaVu Sans, i = 4 gives ID 1004 in SimSun.
        for (int i = 0; i < kFonts; ++i)
            fonts += "<ofd:Font ID=\"" + std::to_string(1000 + i) + "\" FontName=\"Font" + std::to_string(i) +
                     "\" FamilyName=\"" + (i % 2 ? "DejaVu Sans" : "SimSun") + "\"/>";
        // MaxUnitID 5000 has to stay at or above the highest font ID, so kFonts can grow to 4001
        // before it must be raised too.
        return XK::test::MakePackage(
            {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
             {"Doc_0/Document.xml",
              XK::test::DocumentXml("<ofd:MaxUnitID>5000</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                                    "</ofd:PhysicalBox></ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes>",
                                    "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
             {"Doc_0/PublicRes.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res "
                                     "xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\"><ofd:Fonts>" +
                                         fonts + "</ofd:Fonts></ofd:Res>"},
             {"Doc_0/Pages/Page_0/Content.xml", XK::test::PageXml()}});
    });
}

// sendEvent delivers before it returns, so whatever the shortcut's handler does directly, even
// running a modal dialog, is over when this returns. Both children's timings rest on that.
void PressCtrl(QWidget* window, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
    QApplication::sendEvent(window, &release);
}

// ---- the children's runs ----------------------------------------------------

int ChildProperties(const char* path) {
    // Each failing step has its own exit code, 1 to 5, which tells how far the child got.
    windowbench::ReaderWindow reader(1280, 900);
    if (!reader.window.OpenDocument(QString::fromLocal8Bit(path))) return 1;
    auto* frame = dynamic_cast<CQD_OFD_ChildFrame*>(reader.window.GetActiveChildFrame());
    // The document's first paint is waited for here, before the clock starts, so that it does not
    // count towards the page's time.
    if (!frame || !windowbench::WaitForPaint(frame->GetOFDDisplayView())) return 2;
    CQD_RibbonBackstageView* backstage = reader.window.UIMgr()->GetRibbonBar()->GetBackstageView();
    const Clock::time_point start = Clock::now();
    PressCtrl(&reader.window, Qt::Key_D);
    auto* page = dynamic_cast<CQD_DocPropertyBackstagePage*>(backstage->GetCurrentPage());
    if (!page || !backstage->isVisible()) return 3;
    // repaint() paints at once, where update() would only queue the work and leave the drawing out
    // of shownMs.
    backstage->repaint();
    const double shownMs = Ms(start, Clock::now());
    auto* tree = page->findChild<QTreeWidget*>(QStringLiteral("treeWidget_font"));
    if (!tree || tree->topLevelItemCount() != kFonts) return 4;
    constexpr int kTicks = 50;
    const Clock::time_point ticks = Clock::now();
    for (int i = 0; i < kTicks; ++i) page->UpdateModifyFlag();
    const double tickMs = Ms(ticks, Clock::now()) / kTicks;
    // The ticks count only if they changed nothing; a document marked modified would mean they
    // measured a real write-back.
    if (frame->GetDocument()->IsModified()) return 5;
    // PropertiesPage500Fonts reads these by position: run[0] is the shown time, run[1] the tick,
    // both in milliseconds.
    std::printf("%f %f\n", shownMs, tickMs);
    return 0;
}

int ChildPreferences(const char* /*path*/) {
    windowbench::ReaderWindow reader(1280, 900);
    // Stays negative unless the timer finds the dialog visible, which is how the failure is told
    // apart below.
    double shownMs = -1;
    Clock::time_point start;
    // The first turn of the dialog's own event loop: it is shown.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CSettingDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        shownMs = Ms(start, Clock::now());
        // Ends the dialog's event loop; without it PressCtrl below would not return.
        dialog->reject();
    });
    // Set after the timer is armed, yet in time: the callback holds start by reference and cannot
    // run until an event loop turns, inside PressCtrl.
    start = Clock::now();
    PressCtrl(&reader.window, Qt::Key_K);
    if (shownMs < 0) return 1;
    std::printf("%f\n", shownMs);
    return 0;
}

// ---- the benchmarks -----------------------------------------------------------

void PropertiesPage500Fonts(benchmark::State& state) {
    // A start above any real tick, so the first run replaces it; the counter then keeps the
    // fastest run, not the mean.
    double tick = 1e30;
    const bool ran = benchchildren::ForEachChildRun(
        state, "--properties", FontsFile(), "the child did not show the page", [&](const std::vector<double>& run) {
            if (run.size() < 2) return false;
            // The child reports milliseconds and the library takes seconds: 250 becomes 0.25.
            state.SetIterationTime(run[0] / 1000.0);
            tick = std::min(tick, run[1]);
            return true;
        });
    if (ran) state.counters["tick_ms"] = tick;
}
// Manual time makes the child's own figure the result, leaving out process start and opening the
// document.
BENCHMARK(PropertiesPage500Fonts)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void PreferencesDialogShown(benchmark::State& state) {
    // The file is passed for the shared calling form only; ChildPreferences ignores its path.
    benchchildren::ForEachChildRun(state, "--preferences", FontsFile(), "the child did not show the dialog",
                                   [&](const std::vector<double>& run) {
                                       state.SetIterationTime(run[0] / 1000.0);
                                       return true;
                                   });
}
BENCHMARK(PreferencesDialogShown)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // These flags must match the strings the two benchmarks hand to ForEachChildRun.
    return windowbench::WindowBenchMain(argc, argv, "kr_bench_backstage_pages",
                                        {{"--properties", ChildProperties}, {"--preferences", ChildPreferences}});
}
