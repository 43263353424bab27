// The signature panel and certificate signatures in the reader's window,
// offscreen, each run in a fresh process (this program started again), as
// a user waits for them:
//
//   SignaturePanelFill100   a generated 100-page OFD with 100 seal
//                           signatures (one stamp each, on pages 1..100);
//                           the side bar's "数字签名面板" shown for the
//                           first time: the panel made and its tree filled
//                           with the 100 signatures and their status lines
//                           (the iteration's time). Counter refresh_ms: the
//                           shown panel filled again (UpdatePanel, as after
//                           a signing).
//   VerifyDigitalSign50MB   a generated 50 MB OFD (50 pages, each content
//                           part 1 MB, stored) signed by the certificate tool
//                           with a test PKCS#12 file; the document opened,
//                           then VerifyDigitalSign of its signature: every
//                           Reference through SM3, the PKCS#7 value, the
//                           signer looked up in the trusted certificates
//                           (the iteration's time). Counter references: the
//                           parts the signature covers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>

#include "app/CQD_PanelMgr.h"
#include "bench/BenchChildren.h"
#include "bench/WindowBench.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "panels/CQD_PanelProxyBase.h"
#include "seal/CDigitalSign_OFD_ToolHandler.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CQD_SignPanelWidget.h"
#include "seal/CQD_SignTreeWidget.h"
#include "support/OfdFixture.h"
#include "support/PfxFixture.h"
#include "support/ZipFixture.h"
#include "tests/seal/SignaturePackages.h"

namespace {

namespace fs = std::filesystem;
using benchchildren::Clock;
using benchchildren::Ms;

constexpr int kSignatures = 100;
constexpr int kBigPages = 50;
constexpr size_t kBigPageSize = size_t{1} << 20;

fs::path SignaturesFile() {
    return windowbench::RunFile("signatures.ofd", [] {
        sealtest::PackageSpec spec;
        spec.pages = kSignatures;
        for (int i = 0; i < kSignatures; ++i) {
            sealtest::SignatureSpec signature;
            signature.stampPage = i + 1;
            spec.signatures.push_back(signature);
        }
        return sealtest::SignaturesPackage(spec);
    });
}

// 50 pages, each content part about 1 MB (a layer with a grey square and a
// comment of random letters), stored as scanned pages' pictures are; not
// yet signed.
fs::path UnsignedBigFile() {
    return windowbench::RunFile("big.ofd", [] {
        std::vector<XK::test::FixtureEntry> entries;
        std::string pages;
        for (int i = 0; i < kBigPages; ++i) {
            pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
                     "/Content.xml\"/>";
            std::string filler = XK::test::Pattern(kBigPageSize, static_cast<uint32_t>(i + 1));
            for (char& c : filler) c = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
            entries.push_back({"Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page "
                               "xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Content><ofd:Layer ID=\"" +
                                   std::to_string(1000 + i) + "\"><!--" + filler +
                                   "--><ofd:PathObject ID=\"" + std::to_string(2000 + i) +
                                   "\" Boundary=\"20 20 30 30\" Fill=\"true\"><ofd:FillColor Value=\"128 128 128\"/>"
                                   "<ofd:AbbreviatedData>M 0 0 L 30 0 L 30 30 L 0 30 C</ofd:AbbreviatedData>"
                                   "</ofd:PathObject></ofd:Layer></ofd:Content></ofd:Page>",
                               ZIP_CM_STORE});
        }
        entries.insert(entries.begin(),
                       {"Doc_0/Document.xml",
                        XK::test::DocumentXml("<ofd:MaxUnitID>3000</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 "
                                              "210 297</ofd:PhysicalBox></ofd:PageArea>",
                                              pages),
                        ZIP_CM_DEFLATE});
        entries.insert(entries.begin(), {"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"}), ZIP_CM_DEFLATE});
        return XK::test::MakeZip(entries);
    });
}

fs::path PfxFile() {
    return windowbench::RunFile("signer.pfx", [] { return XK::test::Identity(XK::test::KeyKind::kRsa).pfx; });
}

// The window with the document at path open and painted; null otherwise.
CQD_OFD_ChildFrame* OpenInWindow(windowbench::ReaderWindow& reader, const char* path) {
    if (!reader.window.OpenDocument(QString::fromLocal8Bit(path))) return nullptr;
    auto* frame = dynamic_cast<CQD_OFD_ChildFrame*>(reader.window.GetActiveChildFrame());
    return frame && windowbench::WaitForPaint(frame->GetOFDDisplayView()) ? frame : nullptr;
}

// ---- the children's runs ----------------------------------------------------

int ChildPanel(const char* path) {
    windowbench::ReaderWindow reader(1920, 1080);
    CQD_OFD_ChildFrame* frame = OpenInWindow(reader, path);
    if (!frame) return 1;
    CQD_PanelMgr* panels = reader.window.PanelMgr();
    const QString key = TranslatedPanelKey(kSignaturePanel);
    const Clock::time_point start = Clock::now();
    panels->SetPanelVisible(frame, true);
    panels->ShowPage(frame, key);
    auto* panel = dynamic_cast<CQD_SignPanelWidget*>(panels->FindPageWidget(frame, key));
    CQD_SignTreeWidget* tree = panel ? panel->Tree() : nullptr;
    const double firstMs = Ms(start, Clock::now());
    if (!tree || tree->GetTopLevelCount() != kSignatures) return 2;
    QApplication::processEvents();
    const Clock::time_point again = Clock::now();
    panel->UpdatePanel(frame->GetOFDDocument());
    const double refreshMs = Ms(again, Clock::now());
    if (tree->GetTopLevelCount() != kSignatures) return 3;
    std::printf("%f %f\n", firstMs, refreshMs);
    return 0;
}

// Signs the big file (argument: the unsigned file) into "big_signed.ofd"
// beside it with the certificate tool.
int ChildSign(const char* path) {
    windowbench::ReaderWindow reader(1280, 900);
    if (!OpenInWindow(reader, path)) return 1;
    const fs::path output = fs::path(path).parent_path() / "big_signed.ofd";
    CDigitalSign_OFD_ToolHandler tool(&reader.app, CQD_Seal_Instance::From(&reader.app));
    const int result = tool.WriteDigitalSign(QString::fromStdString(output.string()),
                                             QString::fromStdString(PfxFile().string()), XK::test::kPfxPassword,
                                             false, nullptr);
    if (result != 0) return 2;
    std::printf("0\n");
    return 0;
}

int ChildVerify(const char* path) {
    windowbench::ReaderWindow reader(1280, 900);
    CQD_OFD_ChildFrame* frame = OpenInWindow(reader, path);
    if (!frame) return 1;
    XK::CSigns* signs = frame->GetOFDDocument()->GetSdkDocument()->GetSignatures();
    XK::CSign* sign = signs && signs->GetSignCount() > 0 ? signs->GetSign(signs->GetSignCount() - 1) : nullptr;
    if (!sign) return 2;
    CDigitalSign_OFD_ToolHandler tool(&reader.app, CQD_Seal_Instance::From(&reader.app));
    int status = -1;
    const Clock::time_point start = Clock::now();
    const bool valid = tool.VerifyDigitalSign(sign, status, false);
    const double ms = Ms(start, Clock::now());
    // Valid; the test signer is in nobody's trusted certificates.
    if (!valid || status != kDigitalSignSignerUnknown) return 3;
    std::printf("%f %d\n", ms, sign->GetReferenceCount());
    return 0;
}

// ---- the benchmarks -----------------------------------------------------------

void SignaturePanelFill100(benchmark::State& state) {
    double refresh = 1e30;
    const bool ran = benchchildren::ForEachChildRun(
        state, "--panel", SignaturesFile(), "the child did not fill the panel", [&](const std::vector<double>& run) {
            if (run.size() < 2) return false;
            state.SetIterationTime(run[0] / 1000.0);
            refresh = std::min(refresh, run[1]);
            return true;
        });
    if (ran) state.counters["refresh_ms"] = refresh;
}
BENCHMARK(SignaturePanelFill100)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void VerifyDigitalSign50MB(benchmark::State& state) {
    const fs::path unsigned_ = UnsignedBigFile();
    const fs::path signed_ = unsigned_.parent_path() / "big_signed.ofd";
    std::string line;
    if (!fs::exists(signed_) && !benchchildren::RunChild(benchchildren::SelfPath(), "--sign", unsigned_, line)) {
        state.SkipWithError("the child did not sign the document");
        return;
    }
    double references = 0;
    const bool ran = benchchildren::ForEachChildRun(
        state, "--verify", signed_, "the child did not verify the signature", [&](const std::vector<double>& run) {
            if (run.size() < 2) return false;
            state.SetIterationTime(run[0] / 1000.0);
            references = run[1];
            return true;
        });
    if (ran) {
        state.counters["references"] = references;
        state.counters["size_mb"] = static_cast<double>(fs::file_size(signed_)) / (1 << 20);
    }
}
BENCHMARK(VerifyDigitalSign50MB)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return windowbench::WindowBenchMain(argc, argv, "kr_bench_signature_panel",
                                        {{"--panel", ChildPanel}, {"--sign", ChildSign}, {"--verify", ChildVerify}});
}
