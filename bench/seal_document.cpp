// Sealing documents as a user waits for it, through the test seal provider
// (tests/support/SealTestProvider.cpp, built here as kr_bench_oes) loaded
// from a scratch folder, on files this program generates:
//
//   SealOfd100MB       a fresh process per run with the reader's window
//                      shown offscreen over a generated 100 MB OFD (one
//                      page and 100 stored parts of 1 MB that the seal's
//                      References cover): from the seal tool's left
//                      release on the page to the view painted again, the
//                      signing, the signed copy written beside the file,
//                      the rename and the reopen included (goal: at most
//                      5 s). Counters ms (release to repaint), seal_ms (the
//                      release handler alone), file_mib.
//   CrossPageLayout500 the cross-page layout of one seal over a generated
//                      500-page document just opened (page boxes read on
//                      first use): LayoutPageSeal into a new signature
//                      (goal: at most 50 ms). Counters ms, stamps.
//   SealPdf50MB        a fresh process per run with the window over a
//                      generated 50 MB PDF (one page and a 50 MB stream of
//                      noise): from the PDF seal tool's left release to the
//                      view painted again, the GM field written, signed,
//                      put in place of the file and the document read
//                      again (goal: at most 2 s). Counters as for OFD.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>

#include "app/CQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "bench/BenchFiles.h"
#include "bench/WindowBench.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/pdf/CQD_PDF_ChildFrame.h"
#include "docview/pdf/CQD_PDF_DisplayView.h"
#include "docview/pdf/CQD_PDF_Document.h"
#include "docview/pdf/IQD_PDF_Provider.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/TextEncoding.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CQD_Seal_OFD_ToolHandler.h"
#include "seal/CQD_Seal_PDF_ToolHandler.h"
#include "seal/CSeal_Sign.h"
#include "support/OfdFixture.h"
#include "support/SealProviderFixture.h"
#include "support/ZipFixture.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"
#include "tests/seal/SealPlacementFixture.h"

namespace {

namespace fs = std::filesystem;
using windowbench::Clock;
using windowbench::Ms;

const QString kProvider = QStringLiteral("TestSealCo");
const QString kSealName = QStringLiteral("测试章一");
constexpr int kOfdParts = 100;
constexpr size_t kPartSize = size_t{1} << 20;
constexpr size_t kPdfNoise = size_t{50} << 20;
constexpr int kLayoutPages = 500;

// The scratch folder with the provider library as "p/liboes.so"; made once
// per process and named by OES_HOME for the children too.
XK::test::CSealProviderFolder& ProviderFolder() {
    static XK::test::CSealProviderFolder folder;
    static const bool added = folder.Add("p");
    (void)added;
    return folder;
}

// One A4 page with a grey square and 100 stored parts of noise.
std::string LargeOfd() {
    const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    std::vector<XK::test::FixtureEntry> entries;
    entries.push_back({"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"}), ZIP_CM_DEFLATE});
    entries.push_back({"Doc_0/Document.xml",
                       XK::test::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 "
                                             "297</ofd:PhysicalBox></ofd:PageArea>",
                                             "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>"),
                       ZIP_CM_DEFLATE});
    entries.push_back({"Doc_0/Pages/Page_0/Content.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page " + ns +
                           "><ofd:Content><ofd:Layer ID=\"2\"><ofd:PathObject ID=\"3\" Boundary=\"20 20 30 30\" "
                           "Fill=\"true\"><ofd:FillColor Value=\"128 128 128\"/><ofd:AbbreviatedData>M 0 0 L 30 0 L "
                           "30 30 L 0 30 C</ofd:AbbreviatedData></ofd:PathObject></ofd:Layer></ofd:Content></ofd:Page>",
                       ZIP_CM_DEFLATE});
    for (int i = 0; i < kOfdParts; ++i)
        entries.push_back({"Doc_0/Res/part_" + std::to_string(i) + ".bin",
                           benchfiles::Noise(kPartSize, static_cast<uint32_t>(i + 1)), ZIP_CM_STORE});
    return XK::test::MakeZip(entries);
}

// A PDF of one A4 page and a stream of 50 MB of noise that nothing draws.
std::string LargePdf() {
    return XK::test::BuildPdfText({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << >> >>",
        XK::test::PdfStreamObject("", "0.5 g 100 100 200 200 re f\n"),
        XK::test::PdfStreamObject("", benchfiles::Noise(kPdfNoise, 7)),
    });
}

// The current seal of the seal module chosen as the seal command leaves it.
CSeal_Sign* ChooseSeal(CQD_App& app) {
    CQD_Seal_Instance* module = CQD_Seal_Instance::From(&app);
    CSeal_Sign* sign = module ? module->GetSealSign() : nullptr;
    if (!sign) return nullptr;
    sign->SetProvider(kProvider, QString());
    return sign->SelectSeal(kSealName) ? sign : nullptr;
}

// A copy of the file beside it, so that every run seals an unsealed file;
// removed when the run ends, also when it fails early.
struct WorkingCopy {
    explicit WorkingCopy(const char* path)
        : copy(fs::path(path).string() + ".run" + std::to_string(getpid()) + fs::path(path).extension().string()) {
        std::error_code ec;
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec);
        if (ec) copy.clear();
    }
    ~WorkingCopy() {
        std::error_code ec;
        if (!copy.empty()) fs::remove(copy, ec);
    }
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;
    fs::path copy;
};

// ---- the children's runs --------------------------------------------------------

// What a child's run does by the kind of document.
struct SealKind {
    // The display view of the window's active frame; null without one.
    std::function<CQD_DisplayViewBase*(CQD_MainWindow&)> view;
    // Makes the kind's seal tool current: the tool and the first page's
    // view, null without them.
    std::function<std::pair<IQD_ToolHandler*, IQD_PageView*>(windowbench::ReaderWindow&)> arm;
    // Whether the release left the seal in the document (copy: its file).
    std::function<bool(windowbench::ReaderWindow&, const fs::path& copy)> sealed;
};

// A child's run: a working copy of the file at path opened in the reader's
// window and painted, the seal chosen, the kind's tool current and the
// pointer moved to the middle of the first page; then the left release is
// timed to the view's next paint. Prints the milliseconds to the paint and
// those of the release handler; 0 when sealed, else the failed step.
int TimeSealRelease(const char* path, const SealKind& kind) {
    const WorkingCopy working(path);
    const fs::path& copy = working.copy;
    if (copy.empty()) return 1;
    windowbench::ReaderWindow w(1280, 900);
    if (!w.window.OpenDocument(QString::fromStdString(copy.string()))) return 2;
    if (!windowbench::WaitForPaint(kind.view(w.window))) return 3;
    if (!ChooseSeal(w.app)) return 4;
    const auto [tool, page] = kind.arm(w);
    if (!tool || !page) return 5;
    const XK::CFX_RectF r = page->GetPageRect();
    const QPoint at(static_cast<int>(r.left + r.width / 2), static_cast<int>(r.top + r.height / 2));
    tool->OnMouseMove(page, at);
    const Clock::time_point start = Clock::now();
    const bool sealed = tool->OnLButtonUp(page, at);
    const double sealMs = Ms(start, Clock::now());
    const bool painted = windowbench::WaitForPaint(kind.view(w.window));
    const double ms = Ms(start, Clock::now());
    if (!sealed || !painted || !kind.sealed(w, copy)) return 6;
    std::printf("%f %f\n", ms, sealMs);
    return 0;
}

int ChildOfd(const char* path) {
    SealKind ofd;
    ofd.view = [](CQD_MainWindow& window) -> CQD_DisplayViewBase* {
        auto* frame = dynamic_cast<CQD_OFD_ChildFrame*>(window.GetActiveChildFrame());
        return frame ? frame->GetOFDDisplayView() : nullptr;
    };
    ofd.arm = [](windowbench::ReaderWindow& w) -> std::pair<IQD_ToolHandler*, IQD_PageView*> {
        IQD_OFD_Provider* provider = w.app.GetProviderMgr()->GetOFDProvider();
        auto* frame = dynamic_cast<CQD_OFD_ChildFrame*>(w.window.GetActiveChildFrame());
        if (!provider || !frame) return {};
        provider->SetCurrentTool(QStringLiteral("Seal Tool"));
        return {dynamic_cast<CQD_Seal_OFD_ToolHandler*>(provider->GetToolHandler(QStringLiteral("Seal Tool"))),
                frame->GetOFDDisplayView()->GetPageView(0)};
    };
    ofd.sealed = [](windowbench::ReaderWindow& w, const fs::path&) {
        auto* document = dynamic_cast<CQD_OFD_Document*>(w.app.GetActiveDocument());
        XK::CSigns* signs = document ? document->GetSdkDocument()->GetSignatures() : nullptr;
        return signs && signs->GetSignCount() == 1;
    };
    return TimeSealRelease(path, ofd);
}

int ChildPdf(const char* path) {
    SealKind pdf;
    pdf.view = [](CQD_MainWindow& window) -> CQD_DisplayViewBase* {
        auto* frame = dynamic_cast<CQD_PDF_ChildFrame*>(window.GetActiveChildFrame());
        return frame ? frame->GetPDFDisplayView() : nullptr;
    };
    pdf.arm = [](windowbench::ReaderWindow& w) -> std::pair<IQD_ToolHandler*, IQD_PageView*> {
        IQD_PDF_Provider* provider = w.app.GetProviderMgr()->GetPDFProvider();
        auto* frame = dynamic_cast<CQD_PDF_ChildFrame*>(w.window.GetActiveChildFrame());
        if (!provider || !frame) return {};
        provider->SetCurrentTool(QStringLiteral("PDF Seal Tool"));
        return {dynamic_cast<CQD_Seal_PDF_ToolHandler*>(provider->GetToolHandler(QStringLiteral("PDF Seal Tool"))),
                frame->GetPDFDocument()->GetPageViewAt(0)};
    };
    pdf.sealed = [path](windowbench::ReaderWindow&, const fs::path& copy) {
        return fs::file_size(copy) > fs::file_size(path);
    };
    return TimeSealRelease(path, pdf);
}

// ---- the benchmarks -----------------------------------------------------------------

void TimeSealChild(benchmark::State& state, const char* mode, const fs::path& file) {
    if (file.empty() || !fs::exists(file)) {
        state.SkipWithError("the file could not be made");
        return;
    }
    std::vector<double> best;
    if (!benchchildren::TimeChildRuns(state, benchchildren::SelfPath(), mode, file, "the child did not seal", best))
        return;
    state.counters["ms"] = best[0];
    state.counters["seal_ms"] = best.size() > 1 ? best[1] : 0.0;
    state.counters["file_mib"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
}

void SealOfd100MB(benchmark::State& state) {
    TimeSealChild(state, "--ofd", windowbench::RunFile("large.ofd", LargeOfd));
}
BENCHMARK(SealOfd100MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void SealPdf50MB(benchmark::State& state) {
    TimeSealChild(state, "--pdf", windowbench::RunFile("large.pdf", LargePdf));
}
BENCHMARK(SealPdf50MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void CrossPageLayout500(benchmark::State& state) {
    const fs::path file = windowbench::RunFile("pages500.ofd", [] { return sealtest::PagesPackage(kLayoutPages); });
    CQD_OESLibraryMgr libraries(nullptr);
    libraries.GetOesLib(qEnvironmentVariable("OES_HOME"));
    CSeal_Sign signer(nullptr, &libraries);
    signer.SetProvider(kProvider, QString());
    if (!signer.SelectSeal(kSealName)) {
        state.SkipWithError("no seal");
        return;
    }
    const std::shared_ptr<SealInfo> seal = signer.GetCurrentSeal();
    double total = 0;
    int stamps = 0;
    for (auto _ : state) {
        std::unique_ptr<XK::CParser> parser(XK::CreateParser(XK::Utf8ToWide(file.string())));
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        XK::CSigns* signs = document ? document->CreateSignatures() : nullptr;
        XK::CSign* sign = signs ? signs->AddSign(-1) : nullptr;
        if (!sign || document->GetPageCount() != kLayoutPages) {
            state.SkipWithError("the document did not open");
            return;
        }
        signer.ClearPageSealGroups();
        const Clock::time_point start = Clock::now();
        signer.LayoutPageSeal(document, sign, *seal);
        const double ms = Ms(start, Clock::now());
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        stamps = sign->GetStampAnnotCount();
    }
    state.counters["ms"] = total / static_cast<double>(state.iterations());
    state.counters["stamps"] = stamps;
}
BENCHMARK(CrossPageLayout500)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The children use the folder of the run that started them.
    if (!qEnvironmentVariableIsSet("KR_BENCH_SEAL_OES")) {
        qputenv("KR_BENCH_SEAL_OES", "1");
        qputenv("OES_HOME", QByteArray::fromStdString(ProviderFolder().Path("p")));
        qunsetenv("OESV2_HOME");
        qunsetenv("KR_TEST_OES");
    }
    return windowbench::WindowBenchMain(argc, argv, "kr_bench_seal", {{"--ofd", ChildOfd}, {"--pdf", ChildPdf}});
}
