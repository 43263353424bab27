// OPG packages and packages of several documents in the reader's window,
// offscreen, as a user waits for them. A generated OPG of 20 stored
// components (10 OFD packages of 20 pages and 10 PDFs of 20 pages, each
// carrying about 10 MB of incompressible data it does not draw: 200 MB of
// components) signed over all 20 with SHA-256 references.
//
//   OpenToLastThumbnail   a fresh process per run with the main window
//                         shown: from OpenDocument of the OPG to the list
//                         holding its last thumbnail, painted (ms), the
//                         resident memory the open added (rss_kb) against
//                         the component bytes (rss_share), and in the
//                         merged view the median time of a 120-pixel wheel
//                         step given to the window, until the repaints it
//                         caused are done (wheel_median_ms).
//   VerifySignature       OpgVerifySignature of the package (20 references
//                         and the signed value), package open included.
//   ThreeDocumentList     a fresh process per run: OpenDocument of an OFD
//                         package of three documents to its painted list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <QListView>
#include <QStandardItemModel>
#include <QWheelEvent>
#include <QWindow>

#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "bench/BenchFiles.h"
#include "bench/WindowBench.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/multidoc/CQD_MultiDoc_ChildFrame.h"
#include "docview/opg/CQD_OPG_ChildFrame.h"
#include "docview/opg/CQD_OPG_DisplayView.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/Library.h"
#include "ofd/package/OpgPackage.h"
#include "ofd/package/ZipArchive.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"
#include "tests/support/OpgFixture.h"
#include "tests/support/TextPackageFixture.h"

namespace {

namespace fs = std::filesystem;
using windowbench::Clock;
using windowbench::Ms;

constexpr size_t kPadding = size_t{10} << 20;
constexpr int kPages = 20;

// A 20-page text package with a stored part of noise nobody draws.
std::string PaddedOfd(uint32_t seed) {
    XK::test::PageLines pages;
    for (int i = 0; i < kPages; ++i) pages.push_back({"Page " + std::to_string(i + 1), "The quick brown fox."});
    const std::string text = XK::test::MakeTextPackage(pages);
    XK::CStreamRef in = XK::CreateMemoryStreamCopy(text.data(), text.size());
    XK::ZipWriterHandle* writer = XK::ZipOpenForUpdate(in.Get());
    XK::CStreamRef out = XK::CreateNamedMemoryStreamShared(L"padded.ofd");
    const std::string noise = benchfiles::Noise(kPadding, seed);
    XK::CStreamRef part = XK::CreateMemoryStreamCopy(noise.data(), noise.size());
    if (!writer || !XK::ZipAddEntry(writer, part.Get(), L"Doc_0/Res/padding.bin", XK::kZipMethodStore) ||
        !XK::ZipSetOutput(writer, out.Get()) || !XK::ZipCommit(writer)) {
        return {};
    }
    std::string bytes;
    XK::ReadWholeStream(out.Get(), bytes);
    return bytes;
}

// 20 pages of text and an unreferenced stream of noise.
std::string PaddedPdf(uint32_t seed) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (int i = 0; i < kPages; ++i) {
        const size_t page = objects.size() + 1;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> "
                          ">> /Contents " +
                          std::to_string(page + 1) + " 0 R >>");
        objects.push_back(XK::test::PdfStreamObject(
            "", "BT /F1 24 Tf 72 760 Td (Page " + std::to_string(i + 1) + ") Tj ET"));
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>";
    objects.push_back(XK::test::PdfStreamObject("", benchfiles::Noise(kPadding, seed)));
    return XK::test::BuildPdfText(objects);
}

uint64_t g_componentBytes = 0;

fs::path OpgFile() {
    return windowbench::RunFile("package.opg", [] {
        std::vector<XK::test::OpgComponentSpec> components;
        for (int i = 0; i < 10; ++i) {
            components.push_back(
                {"Components/ofd_" + std::to_string(i) + ".ofd", PaddedOfd(static_cast<uint32_t>(i + 1))});
            components.push_back(
                {"Components/pdf_" + std::to_string(i) + ".pdf", PaddedPdf(static_cast<uint32_t>(i + 100))});
        }
        g_componentBytes = 0;
        for (const auto& c : components) g_componentBytes += c.bytes.size();
        XK::test::OpgSignSpec sign;
        return XK::test::MakeOpg(components, &sign);
    });
}

fs::path ThreeDocumentFile() {
    return windowbench::RunFile("three.ofd", [] {
        std::vector<std::string> documents;
        for (int n : {3, 5, 2}) {
            XK::test::PageLines pages;
            for (int i = 0; i < n; ++i) pages.push_back({"Page " + std::to_string(i + 1)});
            documents.push_back(XK::test::MakeTextPackage(pages));
        }
        return XK::test::MergeOfdPackages(documents);
    });
}

// ---- the children ------------------------------------------------------------------------------

void PaintNow(QWidget* widget) {
    widget->repaint();
    QApplication::processEvents();
}

int ChildOpen(const char* path) {
    windowbench::ReaderWindow reader(1920, 1080);
    CQD_MainWindow& window = reader.window;
    const double before = windowbench::ResidentKb();
    const Clock::time_point start = Clock::now();
    if (!window.OpenDocument(QString::fromLocal8Bit(path))) return 1;
    auto* frame = dynamic_cast<CQD_OPG_ChildFrame*>(window.GetActiveChildFrame());
    if (!frame || frame->GetListModel()->rowCount() != 20) return 2;
    QListView* list = frame->GetListView();
    list->scrollTo(frame->GetListModel()->index(19, 0));
    PaintNow(list->viewport());
    const double ms = Ms(start, Clock::now());
    const double kb = windowbench::ResidentKb() - before;
    frame->SwitchMode();
    CQD_OPG_DisplayView* view = frame->GetOPGDisplayView();
    if (!windowbench::WaitForPaint(view)) return 3;
    // A wheel step as the user waits for it: the event goes to the window,
    // which hands it to the widget under the pointer, and the step ends once
    // the events it caused have run: the view's repaint, the scroll bars',
    // the status bar's and the window's flush.
    QWindow* handle = window.windowHandle();
    CQD_RenderEngine* engine = view->GetEngine();
    if (!handle || !engine) return 4;
    int paints = 0;
    QObject::connect(view, &CQD_DisplayViewBase::Painted, [&paints] { ++paints; });
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    const QPointF inWindow = view->mapTo(&window, at);
    std::vector<double> steps;
    for (int i = 0; i < 60; ++i) {
        const int before = engine->GetScrollPos().second;
        const int paintsBefore = paints;
        QWheelEvent wheel(inWindow, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        const Clock::time_point a = Clock::now();
        QApplication::sendEvent(handle, &wheel);
        QApplication::processEvents();
        steps.push_back(Ms(a, Clock::now()));
        if (engine->GetScrollPos().second != before + 120 || paints == paintsBefore) return 5;
    }
    std::sort(steps.begin(), steps.end());
    std::printf("%f %f %f\n", ms, kb, steps[steps.size() / 2]);
    return 0;
}

int ChildMulti(const char* path) {
    windowbench::ReaderWindow reader(1920, 1080);
    CQD_MainWindow& window = reader.window;
    const Clock::time_point start = Clock::now();
    if (!window.OpenDocument(QString::fromLocal8Bit(path))) return 1;
    auto* frame = dynamic_cast<CQD_Multidoc_ChildFrame*>(window.GetActiveChildFrame());
    if (!frame || frame->GetListModel()->rowCount() != 3) return 2;
    PaintNow(frame->GetListView()->viewport());
    std::printf("%f\n", Ms(start, Clock::now()));
    return 0;
}

// ---- the benchmarks -----------------------------------------------------------------------------

void OpenToLastThumbnail(benchmark::State& state) {
    const fs::path path = OpgFile();
    double best = 1e30;
    double kb = 0;
    double wheel = 0;
    // ms, rss, wheel step
    const bool ran = benchchildren::ForEachChildRun(
        state, "--open", path, "the child did not show the list", [&](const std::vector<double>& run) {
            if (run.size() < 3) return false;
            state.SetIterationTime(run[0] / 1000.0);
            if (run[0] < best) {
                best = run[0];
                kb = run[1];
            }
            wheel = std::max(wheel, run[2]);
            return true;
        });
    if (!ran) return;
    state.counters["ms"] = best;
    state.counters["rss_kb"] = kb;
    state.counters["component_mb"] = static_cast<double>(g_componentBytes) / 1048576.0;
    state.counters["rss_share"] = g_componentBytes ? kb * 1024.0 / static_cast<double>(g_componentBytes) : 0.0;
    state.counters["wheel_median_ms"] = wheel;
}
BENCHMARK(OpenToLastThumbnail)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void VerifySignature(benchmark::State& state) {
    const fs::path path = OpgFile();
    X509_STORE* trust = XK::test::TestOpgTrust();
    int result = -100;
    for (auto _ : state) {
        XK::OpgPackagePtr package = XK::OpgOpenPackage(XK::OpenFileStream(path.wstring(), XK::kFileReadOnly));
        XK::OpgVerifyOptions options;
        options.trust = trust;
        result = package ? XK::OpgVerifySignature(package.get(), XK::OpgLoadSignature(package.get(), 0), options) : -100;
    }
    X509_STORE_free(trust);
    if (result != 0) state.SkipWithError("the signature did not verify");
    state.counters["references"] = 20;
}
BENCHMARK(VerifySignature)->Iterations(5)->Unit(benchmark::kMillisecond);

void ThreeDocumentList(benchmark::State& state) {
    const fs::path path = ThreeDocumentFile();
    std::vector<double> best;
    if (!benchchildren::TimeChildRuns(state, benchchildren::SelfPath(), "--multi", path, "the child did not show the list",
                                      best))
        return;
    state.counters["ms"] = best[0];
}
BENCHMARK(ThreeDocumentList)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return windowbench::WindowBenchMain(argc, argv, "kr_bench_opg_open", {{"--open", ChildOpen}, {"--multi", ChildMulti}});
}
