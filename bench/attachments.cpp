// Attachments as a user waits for them, each in a fresh process (this
// program started again):
//
//   Extract200MB   a generated package holding a 200 MB deflated
//                  attachment, opened by the OFD library; the attachment
//                  copied into its private folder by the attachment
//                  manager, as opening it does. Counters ms and
//                  peak_growth_mib (the peak resident memory the copy
//                  added, from VmHWM reset before it).
//   PanelOf1000    the reader's main window shown offscreen with a
//                  generated package of 1,000 attachments open; from the
//                  click on the side bar's attachments button to the panel
//                  listing all of them. Counter ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>

#include "app/CQD_PanelMgr.h"
#include "bench/WindowBench.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "panels/attachments/CQD_FAA_Panel.h"
#include "panels/attachments/CQD_OFD_FileAttachmentMgr.h"
#include "support/OfdFixture.h"

namespace {

namespace fs = std::filesystem;
using windowbench::Clock;
using windowbench::Ms;

constexpr size_t kBigAttachment = size_t{200} << 20;

// A field of /proc/self/status in kB.
double StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field));
    return 0;
}

const std::string kNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// A one-page package whose attachment list holds the entries given; empty
// when it could not be zipped.
std::string AttachmentPackage(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Attachments " + kNs + ">";
    std::vector<XK::test::FixtureEntry> entries;
    entries.push_back({"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"}), ZIP_CM_DEFLATE});
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string id = std::to_string(100 + i);
        list += "<ofd:Attachment ID=\"" + id + "\" Name=\"file " + id + "\" Format=\"dat\" CreationDate=\"2024-01-02T03:04:05\" Size=\"" +
                std::to_string(static_cast<double>(files[i].second.size()) / 1024.0) + "\"><ofd:FileLoc>" +
                files[i].first + "</ofd:FileLoc></ofd:Attachment>";
    }
    list += "</ofd:Attachments>";
    entries.push_back(
        {"Doc_0/Document.xml",
         XK::test::DocumentXml("<ofd:MaxUnitID>5000</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                               "</ofd:PhysicalBox></ofd:PageArea>",
                               "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>",
                               "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>"),
         ZIP_CM_DEFLATE});
    entries.push_back({"Doc_0/Pages/Page_0/Content.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Page " + kNs +
                           "><ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:Area><ofd:Content/></ofd:Page>",
                       ZIP_CM_DEFLATE});
    entries.push_back({"Doc_0/Attachs/Attachments.xml", list, ZIP_CM_DEFLATE});
    for (const auto& [name, data] : files) entries.push_back({"Doc_0/Attachs/" + name, data, ZIP_CM_DEFLATE});
    return XK::test::MakeZip(entries);
}

// The package of the attachments files() gives as a file of the run (made
// once); empty when it could not be zipped.
template <class Files>
fs::path RunPackage(const char* name, Files files) {
    const fs::path path = windowbench::RunFile(name, [&files] { return AttachmentPackage(files()); });
    return fs::file_size(path) > 0 ? path : fs::path();
}

fs::path BigPackage() {
    return RunPackage("big.ofd", [] {
        return std::vector<std::pair<std::string, std::string>>{{"big.dat", XK::test::Pattern(kBigAttachment, 7)}};
    });
}

fs::path ManyPackage() {
    return RunPackage("many.ofd", [] {
        std::vector<std::pair<std::string, std::string>> files;
        for (int i = 0; i < 1000; ++i) files.push_back({"a" + std::to_string(i) + ".dat", XK::test::Pattern(2000, i)});
        return files;
    });
}

// ---- the child's runs -------------------------------------------------------------

int ChildExtract(const char* path) {
    std::unique_ptr<XK::CParser> parser(XK::CreateParser(QString::fromLocal8Bit(path).toStdWString()));
    XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    XK::CAttachments* list = document ? document->GetAttachments() : nullptr;
    if (!list || list->GetCount() != 1) return 1;
    CQD_OFD_FileAttachmentMgr manager(nullptr);
    // The peak so far forgotten: only the copy's own is measured.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = StatusKb("VmRSS:");
    const Clock::time_point start = Clock::now();
    const QString copy = manager.ExtractAttachmentById(document, list->GetAttachment(0)->GetID());
    const double ms = Ms(start, Clock::now());
    const double peak = StatusKb("VmHWM:");
    if (copy.isEmpty() || QFileInfo(copy).size() != static_cast<qint64>(kBigAttachment)) return 2;
    std::printf("%f %f\n", ms, (peak - before) / 1024.0);
    return 0;
}

int ChildPanel(const char* path) {
    windowbench::ReaderWindow reader(1280, 800);
    CQD_MainWindow& window = reader.window;
    if (!window.OpenDocument(QString::fromLocal8Bit(path))) return 1;
    QApplication::processEvents();
    auto* frame = dynamic_cast<CQD_OFD_ChildFrame*>(window.GetActiveChildFrame());
    CQD_Panel* panel = frame ? window.PanelMgr()->FindPanel(frame) : nullptr;
    QToolButton* button = panel ? panel->Button("FileAttachmentPanel") : nullptr;
    if (!button) return 2;
    const Clock::time_point start = Clock::now();
    QTest::mouseClick(button, Qt::LeftButton);
    auto* page = dynamic_cast<CQD_OFD_FAA_PanelWidget*>(panel->FindPageWidget("FileAttachmentPanel"));
    if (!page || !page->Tree() || page->Tree()->GetTopLevelCount() != 1000) return 3;
    page->repaint();
    const double ms = Ms(start, Clock::now());
    std::printf("%f\n", ms);
    return 0;
}

// ---- the benchmarks ------------------------------------------------------------------

// Runs this program again with the arguments; its first line of output.
bool RunChild(const std::string& mode, const fs::path& path, std::string& line) {
    return benchchildren::RunChild(benchchildren::SelfPath(), mode, path, line);
}

void Extract200MB(benchmark::State& state) {
    const fs::path path = BigPackage();
    if (path.empty()) {
        state.SkipWithError("the package could not be made");
        return;
    }
    double best = 1e30;
    double growth = 0;
    for (auto _ : state) {
        std::string line;
        if (!RunChild("--extract", path, line)) {
            state.SkipWithError("the child did not extract the attachment");
            return;
        }
        double ms = 0;
        double mib = 0;
        std::sscanf(line.c_str(), "%lf %lf", &ms, &mib);
        state.SetIterationTime(ms / 1000.0);
        if (ms < best) {
            best = ms;
            growth = mib;
        }
    }
    state.counters["ms"] = best;
    state.counters["peak_growth_mib"] = growth;
}
BENCHMARK(Extract200MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void PanelOf1000(benchmark::State& state) {
    const fs::path path = ManyPackage();
    if (path.empty()) {
        state.SkipWithError("the package could not be made");
        return;
    }
    double best = 1e30;
    for (auto _ : state) {
        std::string line;
        if (!RunChild("--panel", path, line)) {
            state.SkipWithError("the child did not list the attachments");
            return;
        }
        const double ms = std::atof(line.c_str());
        state.SetIterationTime(ms / 1000.0);
        best = std::min(best, ms);
    }
    state.counters["ms"] = best;
}
BENCHMARK(PanelOf1000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return windowbench::WindowBenchMain(argc, argv, "kr_bench_attachments",
                                        {{"--extract", ChildExtract}, {"--panel", ChildPanel}});
}
