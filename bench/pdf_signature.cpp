// PDF signature fields as the seal path and the verifier meet them, on
// files read from disk as a user's files are:
//   AddPdfSignature50MB   the field written into a 50 MB PDF: the document
//                         opened, the incremental save (through its
//                         temporary file), the byte range fixed and the SM3
//                         of the ranges (goal: at most 1 s);
//   VerifyPdfSignature100MB  the GM field of a 100 MB PDF checked: the
//                         document opened, the field's record read, the
//                         ranges streamed through SM3 and the seal
//                         signature verified (goal: at most 1 s), with the
//                         peak resident growth of the check ("growth_MB",
//                         goal: at most 16 MB).
// The files are made once in the temporary folder and left there for
// later runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfSignatures.h"
#include "ofd/seal/PdfSignature.h"
#include "ofd/seal/Oes.h"
#include "ofd/seal/PdfSignatureCheck.h"
#include "tests/support/PdfSealFixture.h"
#include "tests/support/SealFixtureBuilder.h"

namespace {

namespace fs = std::filesystem;

fs::path BenchFile(const std::string& name) { return fs::temp_directory_path() / ("kr-bench-pdfsign-" + name); }

bool WriteFile(const fs::path& path, const std::string& bytes) {
    const fs::path partial = path.string() + ".part";
    {
        std::ofstream out(partial, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(partial, path, ec);
    return !ec;
}

fs::path PlainPdf(size_t megabytes) {
    const fs::path path = BenchFile(std::to_string(megabytes) + "mb.pdf");
    if (fs::exists(path)) return path;
    XK::test::PdfSealSpec spec;
    spec.filler = megabytes << 20;
    spec.fields.clear();
    return WriteFile(path, XK::test::BuildSealedPdf(spec, XK::test::SealBuilderKey(), XK::test::UserKey())) ? path
                                                                                                          : fs::path();
}

XK::CStreamRef OpenRead(const fs::path& path) {
    return XK::CStreamRef::Adopt(XK::OpenFileStream(XK::Utf8ToWide(path.string()), XK::kFileReadOnly));
}

// The 100 MB PDF with a GM field signed over its digest.
fs::path SealedPdf() {
    const fs::path path = BenchFile("100mb-sealed.pdf");
    if (fs::exists(path)) return path;
    const fs::path plain = PlainPdf(100);
    if (plain.empty()) return {};
    XK::CStreamRef input = OpenRead(plain);
    XK::CStreamRef output = XK::CreateNamedMemoryStreamShared(L"sealed.pdf");
    uint8_t digest[32] = {};
    int64_t offset = 0, length = XK::kDefaultReservedBytes;
    if (!input || XK::AddPDFSignature(input.Get(), 0, L"GM.PKILite", L"GM.eSeal", nullptr, 400, 700, 120, 120,
                                      output.Get(), digest, offset, length, 0) != XK::PdfSignStatus::kOk)
        return {};
    const XK::test::Bytes value = XK::test::BuildSignedValue(XK::test::SealSpec{}, XK::test::SealBuilderKey(),
                                                             XK::test::UserKey(), XK::test::Bytes(digest, digest + 32));
    if (XK::WriteSignatureContents(output.Get(), value.data(), value.size(), offset, length) != XK::PdfSignStatus::kOk)
        return {};
    std::string bytes;
    return XK::ReadWholeStream(output.Get(), bytes) && WriteFile(path, bytes) ? path : fs::path();
}

double StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size()));
    return 0.0;
}

void AddPdfSignature50MB(benchmark::State& state) {
    const fs::path path = PlainPdf(50);
    if (path.empty()) {
        state.SkipWithError("the PDF could not be written");
        return;
    }
    for (auto _ : state) {
        XK::CStreamRef input = OpenRead(path);
        XK::CStreamRef output = XK::CreateNamedMemoryStreamShared(L"signed.pdf");
        uint8_t digest[32] = {};
        int64_t offset = 0, length = XK::kDefaultReservedBytes;
        if (!input || XK::AddPDFSignature(input.Get(), 0, L"GM.PKILite", L"GM.eSeal", nullptr, 400, 700, 120, 120,
                                          output.Get(), digest, offset, length, 0) != XK::PdfSignStatus::kOk)
            state.SkipWithError("the field was not written");
        benchmark::DoNotOptimize(digest);
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / (1 << 20);
}
BENCHMARK(AddPdfSignature50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void VerifyPdfSignature100MB(benchmark::State& state) {
    const fs::path path = SealedPdf();
    if (path.empty()) {
        state.SkipWithError("the sealed PDF could not be written");
        return;
    }
    double growth = 0.0;
    for (auto _ : state) {
        // Only the check's own peak counts.
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = StatusKb("VmRSS:");
        XK::CStreamRef file = OpenRead(path);
        std::unique_ptr<XK::PdfDocument> document = file ? XK::PdfDocument::Open(file.Get()) : nullptr;
        const std::vector<XK::PdfSignatureWidget> widgets =
            document ? XK::ListPdfSignatureWidgets(*document) : std::vector<XK::PdfSignatureWidget>{};
        if (widgets.size() != 1) {
            state.SkipWithError("no field");
            break;
        }
        const XK::PdfSignatureValue value = XK::ReadPdfSignatureValue(*document, widgets[0]);
        std::wstring text;
        if (XK::VerifyPDFSignature(file.Get(), value, XK::kIssuerNone, nullptr, nullptr, nullptr, &text) != 1)
            state.SkipWithError("the field does not verify");
        growth = std::max(growth, (StatusKb("VmHWM:") - before) / 1024.0);
    }
    state.counters["growth_MB"] = growth;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / (1 << 20);
}
BENCHMARK(VerifyPdfSignature100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
