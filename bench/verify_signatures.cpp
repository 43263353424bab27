// Signature verification as a user waits for it, on one thread, each run in
// a fresh process (this program started again) over a file it wrote:
//
//   AllOfdSignatures50MB  a generated 50 MB package with 10 seal
//                         signatures, each over 100 parts of 50 KB; the
//                         package opened, then every signature verified by
//                         the built-in route (References through SM3, the
//                         seal signature). Counter ms: the verification.
//   PdfSealBuiltIn100MB   a generated 100 MB PDF with one GM seal field
//                         framing the whole file; the document opened, then
//                         the built-in check of the field. Counters ms and
//                         peak_growth_mib (the peak resident memory the
//                         check added, from VmHWM reset before it).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchChildren.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/Library.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfSignatures.h"
#include "seal/CSeal_Verify.h"
#include "support/OfdFixture.h"
#include "support/PdfSealFixture.h"
#include "support/ZipFixture.h"
#include "tests/seal/SignedPackageFixture.h"

namespace {

namespace fs = std::filesystem;
using benchchildren::Clock;
using benchchildren::Ms;

// Ten signatures over 100 parts of 51,200 bytes make 51,200,000 bytes of signed data, the 50 MB of
// the package's name. ChildOfd compares the opened package's signature count with kSignatures, so
// the package and the check change together.
constexpr int kSignatures = 10;
constexpr int kPartsPerSignature = 100;
constexpr size_t kPartSize = 50 * 1024;
constexpr size_t kPdfSize = size_t{100} << 20;

// Set first thing in main; both benchmarks pass it on as the program to start for their child
// runs.
std::string g_self;

// Reads the number behind a label that starts a line. The label must include its colon, since atof
// starts right after it, skips the blanks and stops at the unit: "VmRSS:   20480 kB" gives 20480.
// A missing label or unreadable file gives 0.
double StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field));
    return 0;
}

// The process id keeps two benches running at once apart. A child has another id, so it is handed
// the finished path as an argument and doesn't call this.
fs::path BenchFile(const char* name) {
    return fs::temp_directory_path() / ("kr_bench_verify_" + std::to_string(getpid()) + "_" + name);
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. Only then does the size on disk below tell whether every byte was written.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return fs::exists(path) && fs::file_size(path) == bytes.size();
}

std::string Base64Sm3(const std::string& data) { return sealtest::Base64Of(sealtest::DigestOf(EVP_sm3(), data)); }

// Every root element built below carries this declaration, because the ofd: prefix has to be bound
// for the XML to be read.
const std::string kNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// The package: signature s covers parts Doc_0/Res/s_p.bin, signed with the
// test keystores.
fs::path SignedPackage() {
    const fs::path path = BenchFile("signed.ofd");
    // A repeated call in the same process takes the file already there and doesn't build the
    // package again.
    if (fs::exists(path)) return path;
    std::vector<XK::test::FixtureEntry> entries;
    entries.push_back({"OFD.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:OFD " + kNs +
                           " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>0123456789abcdef"
                           "</ofd:DocID></ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot><ofd:Signatures>"
                           "/Doc_0/Signs/Signatures.xml</ofd:Signatures></ofd:DocBody></ofd:OFD>",
                       ZIP_CM_DEFLATE});
    entries.push_back({"Doc_0/Document.xml",
                       XK::test::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 "
                                             "297</ofd:PhysicalBox></ofd:PageArea>",
                                             "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>"),
                       ZIP_CM_DEFLATE});
    entries.push_back({"Doc_0/Pages/Page_0/Content.xml", XK::test::PageXml(), ZIP_CM_DEFLATE});
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Signatures " + kNs + "><ofd:MaxSignId>" +
                       std::to_string(kSignatures) + "</ofd:MaxSignId>";
    for (int s = 0; s < kSignatures; ++s) {
        const std::string folder = "Doc_0/Signs/Sign_" + std::to_string(s) + "/";
        // BaseLoc is relative to the folder of Signatures.xml, while the FileRef values below
        // start at the package root. For s = 3 the ID is 4 and "Sign_3/Signature.xml" means the
        // entry Doc_0/Signs/Sign_3/Signature.xml.
        list += "<ofd:Signature ID=\"" + std::to_string(s + 1) + "\" Type=\"Seal\" BaseLoc=\"Sign_" + std::to_string(s) +
                "/Signature.xml\"/>";
        std::string references;
        for (int p = 0; p < kPartsPerSignature; ++p) {
            const std::string name = "Doc_0/Res/" + std::to_string(s) + "_" + std::to_string(p) + ".bin";
            // The second argument differs for every part while there are at most 1,000 parts per
            // signature: s = 2, p = 5 gives 2006, and s = 3 starts at 3001.
            const std::string data = XK::test::Pattern(kPartSize, static_cast<uint32_t>(s * 1000 + p + 1));
            references += "<ofd:Reference FileRef=\"/" + name + "\"><ofd:CheckValue>" + Base64Sm3(data) +
                          "</ofd:CheckValue></ofd:Reference>";
            // Stored without compression, so the package keeps its full size and reading a part
            // involves no inflating.
            entries.push_back({name, data, ZIP_CM_STORE});
        }
        const std::string signature =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Signature " + kNs +
            "><ofd:SignedInfo><ofd:Provider ProviderName=\"BenchOES\" Company=\"BenchCo\" Version=\"1.0\"/>"
            "<ofd:SignatureMethod>1.2.156.10197.1.501</ofd:SignatureMethod><ofd:SignatureDateTime>20250101120000Z"
            "</ofd:SignatureDateTime><ofd:References CheckMethod=\"1.2.156.10197.1.401\">" +
            references + "</ofd:References></ofd:SignedInfo><ofd:SignedValue>/" + folder +
            "SignedValue.dat</ofd:SignedValue></ofd:Signature>";
        // The digest covers the exact bytes of Signature.xml, so the text must be complete here
        // and go into the package unchanged; a single altered character would break the seal
        // signature's match.
        const XK::test::Bytes digest = sealtest::DigestOf(EVP_sm3(), signature);
        XK::test::SealSpec spec;
        spec.property = "/" + folder + "Signature.xml";
        const XK::test::Bytes value =
            XK::test::BuildSignedValue(spec, XK::test::SealBuilderKey(), XK::test::UserKey(), digest);
        entries.push_back({folder + "Signature.xml", signature, ZIP_CM_DEFLATE});
        entries.push_back({folder + "SignedValue.dat", std::string(value.begin(), value.end()), ZIP_CM_STORE});
    }
    list += "</ofd:Signatures>";
    entries.push_back({"Doc_0/Signs/Signatures.xml", list, ZIP_CM_DEFLATE});
    const std::string zip = XK::test::MakeZip(entries);
    // An empty path stands for failure, of the zip or of the writing; the benchmark then skips
    // with an error.
    return !zip.empty() && WriteFile(path, zip) ? path : fs::path();
}

// The whole PDF is built in this process's memory. That doesn't disturb the memory figure, which
// the child measures on itself.
fs::path SealedPdf() {
    const fs::path path = BenchFile("sealed.pdf");
    if (fs::exists(path)) return path;
    XK::test::PdfSealSpec spec;
    spec.filler = kPdfSize;
    const std::string pdf = XK::test::BuildSealedPdf(spec, XK::test::SealBuilderKey(), XK::test::UserKey());
    return WriteFile(path, pdf) ? path : fs::path();
}

// ---- the child's runs -------------------------------------------------------------

int ChildOfd(const char* path) {
    std::unique_ptr<XK::CParser> parser(XK::CreateParser(XK::Utf8ToWide(path)));
    XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    XK::CSigns* signs = document ? document->GetSignatures() : nullptr;
    if (!signs || signs->GetSignCount() != kSignatures) return 1;
    CSeal_Verify verify(nullptr, nullptr);
    // The clock starts once the package is open and its signature list loaded, so neither counts.
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < signs->GetSignCount(); ++i) {
        QString id, message;
        // One failed signature ends the run with no figure printed, so a run cut short can't pass
        // for a fast one.
        if (verify.VerifyOfdSignature(signs->GetSign(i), id, message, false, nullptr) != 0) return 2;
    }
    std::printf("%f\n", Ms(start, Clock::now()));
    return 0;
}

int ChildPdf(const char* path) {
    // Declared before the document, the stream is destroyed after it, and it is still needed for
    // the check itself.
    XK::CStreamRef stream = XK::CStreamRef::Adopt(XK::OpenFileStream(XK::Utf8ToWide(path), XK::kFileReadOnly));
    std::unique_ptr<XK::PdfDocument> document = stream ? XK::PdfDocument::Open(stream.Get()) : nullptr;
    if (!document) return 1;
    const std::vector<XK::PdfSignatureWidget> widgets = XK::ListPdfSignatureWidgets(*document);
    if (widgets.size() != 1) return 2;
    CSeal_Verify verify(nullptr, nullptr);
    // The peak so far forgotten: only the check's own is measured.
    std::ofstream("/proc/self/clear_refs") << "5";
    // The resident size now is the base the later peak is compared with. With 51,200 kB here and a
    // peak of 61,440 kB the growth printed is 10 MiB. The verifier is built earlier, so its own
    // memory isn't counted.
    const double before = StatusKb("VmRSS:");
    const Clock::time_point start = Clock::now();
    const bool verified = verify.VerifyPdfSealBuiltIn(stream.Get(), *document, widgets[0], false);
    const double ms = Ms(start, Clock::now());
    const double peak = StatusKb("VmHWM:");
    if (!verified) return 3;
    std::printf("%f %f\n", ms, (peak - before) / 1024.0);
    return 0;
}

// ---- the benchmarks ------------------------------------------------------------------

void AllOfdSignatures50MB(benchmark::State& state) {
    const fs::path path = SignedPackage();
    if (path.empty()) {
        state.SkipWithError("the package could not be made");
        return;
    }
    std::vector<double> best;
    if (!benchchildren::TimeChildRuns(state, g_self, "--ofd", path, "the child did not verify every signature", best))
        return;
    state.counters["ms"] = best[0];
    state.counters["file_mib"] = static_cast<double>(fs::file_size(path)) / (1 << 20);
}
// With manual time the library takes the times handed to it; its own clock would also count
// starting the child and opening the file.
BENCHMARK(AllOfdSignatures50MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void PdfSealBuiltIn100MB(benchmark::State& state) {
    const fs::path path = SealedPdf();
    if (path.empty()) {
        state.SkipWithError("the PDF could not be made");
        return;
    }
    std::vector<double> best;
    if (!benchchildren::TimeChildRuns(state, g_self, "--pdf", path, "the child did not verify the seal", best)) return;
    state.counters["ms"] = best[0];
    // The second number exists only if the child printed two, as ChildPdf does.
    state.counters["peak_growth_mib"] = best.size() > 1 ? best[1] : 0.0;
}
BENCHMARK(PdfSealBuiltIn100MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    g_self = benchchildren::SelfPath();
    // Child runs are recognised before the benchmark library sees the arguments. Exit code 9 stays
    // apart from the 1 to 3 the child functions return.
    if (argc == 3 && (std::strcmp(argv[1], "--ofd") == 0 || std::strcmp(argv[1], "--pdf") == 0)) {
        if (!XK::InitLibrary()) return 9;
        const int code = std::strcmp(argv[1], "--ofd") == 0 ? ChildOfd(argv[2]) : ChildPdf(argv[2]);
        // The child function has returned by now, so its parser, document and stream are gone
        // before the library is shut down.
        XK::DestroyLibrary();
        return code;
    }
    const int code = benchchildren::RunBenchmarks(argc, argv);
    // The names must match those in SignedPackage and SealedPdf. Removing a file that was never
    // made, as when a filter left out one benchmark, is no error.
    for (const char* name : {"signed.ofd", "sealed.pdf"}) fs::remove(BenchFile(name));
    return code;
}
