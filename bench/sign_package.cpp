// Signing a large package.
//
//   SignPackage  a generated package of 500 pages (about 50 MB, stored
//                entries) is opened, a seal with one stamp is added and the
//                package is signed into a new file through CReadSignMaker
//                with a sign proxy that digests every part with SHA-256
//                (OpenSSL) and signs Signature.xml the same way. Only the
//                signing (Start, Continue, Close) is timed; the target is
//                below 2 s. Counters: the package size, the References
//                written and the digested megabytes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadSignMaker.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/ISignProxy.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/Library.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/ZipArchive.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPageCount = 500;
// The limit for one content part: 500 pages of at most 102,400 bytes come to about 51 MB.
constexpr size_t kPageContentSize = 100 * 1024;

const char kNs[] = "http://www.ofdspec.org/2016";

// SHA-256 over the stream in 1 MB blocks, as base64.
class Sha256Proxy : public XK::ISignProxy {
public:
    // The value is the base64 text of the file's digest as UTF-8 bytes; no key takes part. An
    // empty digest means that the reading or hashing failed, and is passed on as false.
    bool SignSignatureFile(XK::CSign*, XK::IFileStream* file,
                           std::vector<uint8_t>& value) override {
        const std::wstring digest = Digest(file);
        if (digest.empty()) return false;
        const std::string text = XK::WideToUtf8(digest);
        value.assign(text.begin(), text.end());
        return true;
    }
    std::wstring ComputeDigest(XK::CSign*, XK::IFileStream* part) override {
        return Digest(part);
    }
    bool CheckDigest(XK::CSign*, XK::IFileStream* part, const std::wstring& value) override {
        return Digest(part) == value;
    }
    // Grows with every block that Digest hashes, whichever method asked for it, so Signature.xml
    // is counted along with the parts. SignPackage makes a new proxy for each iteration, which
    // keeps the figure to one signing.
    uint64_t bytes = 0;

private:
    // Returns an empty string on any failure, which SignSignatureFile relies on to tell failure
    // from a digest. The unique_ptr frees the context on each of the early returns.
    std::wstring Digest(XK::IFileStream* stream) {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                         EVP_MD_CTX_free);
        if (!stream || !context || !EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr))
            return {};
        std::vector<unsigned char> block(1 << 20);
        const XK::FileSize size = stream->GetSize();
        for (XK::FileSize offset = 0; offset < size;) {
            size_t read = 0;
            // The offset advances by what was really read, so short reads are fine. A read of 0
            // bytes before the end counts as a failure; without that test the loop would never
            // finish.
            if (!stream->ReadBlock(block.data(), offset, block.size(), &read) || read == 0)
                return {};
            if (!EVP_DigestUpdate(context.get(), block.data(), read)) return {};
            offset += static_cast<XK::FileSize>(read);
            bytes += read;
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!EVP_DigestFinal_ex(context.get(), digest, &length)) return {};
        std::wstring text;
        // The 32 digest bytes become 44 base64 characters.
        XK::Base64EncodeWString(digest, length, text);
        return text;
    }
};

std::string EntryFileXml() {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD xmlns:ofd=\"") + kNs +
           "\" Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo>"
           "<ofd:DocID>0123456789abcdef0123456789abcdef</ofd:DocID></ofd:DocInfo>"
           "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
}

// IDs count from 1 and folders from 0: the first page has ID 1 and lies in Pages/Page_0. The
// folder names must stay in step with the entries MakeLargePackage writes under Doc_0.
std::string DocumentXml(int pageCount) {
    std::string xml =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Document xmlns:ofd=\"") +
        kNs + "\"><ofd:CommonData><ofd:MaxUnitID>" + std::to_string(pageCount + 1) +
        "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
        "</ofd:PhysicalBox></ofd:PageArea></ofd:CommonData><ofd:Pages>";
    for (int i = 0; i < pageCount; ++i)
        xml += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" +
               std::to_string(i) + "/Content.xml\"/>";
    return xml + "</ofd:Pages></ofd:Document>";
}

std::string PageContentXml(int page) {
    std::string xml =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"") + kNs +
        "\"><ofd:Content><ofd:Layer ID=\"" + std::to_string(100000 + page) + "\">";
    int id = 0;
    // The 200 spare bytes hold one more object (133 bytes) and the closing tags (37), so the part
    // stays below kPageContentSize. That gives about 768 objects a page, which fits the step of
    // 1,000 between the pages' IDs: page 2 starts at 202000, after page 1 ended near 201767.
    while (xml.size() + 200 < kPageContentSize) {
        xml += "<ofd:PathObject ID=\"" + std::to_string(200000 + page * 1000 + id++) +
               "\" Boundary=\"10 10 50 50\"><ofd:AbbreviatedData>M 0 0 L 50 50 L 0 50 C"
               "</ofd:AbbreviatedData></ofd:PathObject>";
    }
    return xml + "</ofd:Layer></ofd:Content></ofd:Page>";
}

bool AddText(XK::ZipWriterHandle* writer, const std::string& name, const std::string& text) {
    XK::CStreamRef input = XK::CreateMemoryStreamCopy(text.data(), text.size());
    // Stored without compression, so the repetitive XML keeps its full size in the package.
    return input && XK::ZipAddEntryA(writer, input.Get(), name, XK::kZipMethodStore);
}

// The process id keeps two runs at the same time apart, and lets main work out the name of the
// source package again to remove it.
std::filesystem::path TempPath(const char* what) {
    return std::filesystem::temp_directory_path() /
           ("kr_bench_sign_package_" + std::to_string(getpid()) + "_" + what + ".ofd");
}

// Holds no library object, so the static copy in SignPackage may outlive DestroyLibrary.
struct LargePackage {
    std::filesystem::path path;
    int64_t size = 0;
    bool ok = false;
};

// ok stays false on every early return, and the size is taken only after the commit, when the
// archive has been written.
LargePackage MakeLargePackage() {
    LargePackage package;
    package.path = TempPath("source");
    XK::CStreamRef output =
        XK::CStreamRef::Adopt(XK::OpenFileStream(package.path.wstring(), XK::kFileCreateTruncate));
    XK::ZipWriterHandle* writer = output ? XK::ZipCreateArchive(output.Get()) : nullptr;
    if (!writer) return package;
    bool ok = AddText(writer, "OFD.xml", EntryFileXml()) &&
              AddText(writer, "Doc_0/Document.xml", DocumentXml(kPageCount));
    for (int i = 0; ok && i < kPageCount; ++i)
        ok = AddText(writer, "Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml",
                     PageContentXml(i));
    // ZipCommit stands first so that it also runs after a failed entry; with the operands swapped,
    // such a failure would skip it.
    if (!XK::ZipCommit(writer) || !ok) return package;
    package.size = output->GetSize();
    package.ok = true;
    return package;
}

void SignPackage(benchmark::State& state) {
    // Generated on the first call and reused whenever the library calls this function again; main
    // removes the file.
    static const LargePackage package = MakeLargePackage();
    if (!package.ok) {
        state.SkipWithError("could not generate the package");
        return;
    }
    const std::filesystem::path outputPath = TempPath("output");
    int references = 0;
    double digestedMb = 0;
    for (auto _ : state) {
        // Each iteration opens the package anew, so every signing starts from a document without
        // the signature added by the one before. A null at any step falls through to the single
        // check of sign.
        std::unique_ptr<XK::CParser> parser(XK::CreateParser(package.path.wstring()));
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        XK::CSigns* list = document ? document->CreateSignatures() : nullptr;
        XK::CSign* sign = list ? list->AddSign(-1) : nullptr;
        if (!sign) {
            state.SkipWithError("the package did not open");
            return;
        }
        sign->SetProviderName(L"bench");
        sign->SetCheckMethod(L"2.16.840.1.101.3.4.2.1");
        const std::string seal(64 * 1024, 's');
        sign->SetSealFile(XK::CreateMemoryStreamCopy(seal.data(), seal.size()));
        if (XK::CStamp* stamp = sign->AddStampAnnot(1, -1)) stamp->SetBoundary({10, 10, 40, 40});
        // Truncates the output of the previous iteration, so each signing writes into an empty
        // file.
        XK::CStreamRef output = XK::CStreamRef::Adopt(
            XK::OpenFileStream(outputPath.wstring(), XK::kFileCreateTruncate));
        Sha256Proxy proxy;
        // The maker gets a plain pointer to the parser; declared later, it is destroyed first.
        std::unique_ptr<XK::CReadSignMaker> maker(XK::CreateReadSignMaker(parser.get()));

        const auto start = Clock::now();
        // Each step returns 0 on success, and the first other result skips the steps after it.
        // Close belongs to the timed part.
        const bool ok = maker->Start(output.Get(), sign, &proxy) == 0 && maker->Continue() == 0 &&
                        maker->Close() == 0;
        const auto stop = Clock::now();
        // UseManualTime takes this value, in seconds, as the iteration's time; opening the package
        // and preparing the seal stay out of it.
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        if (!ok || !sign->IsSigned()) {
            state.SkipWithError("the signing failed");
            return;
        }
        references = sign->GetReferenceCount();
        digestedMb = static_cast<double>(proxy.bytes) / 1e6;
    }
    // Every page, Document.xml, OFD.xml and the seal file.
    if (references != kPageCount + 3) state.SkipWithError("the signature misses parts");
    state.counters["package_MB"] = static_cast<double>(package.size) / 1e6;
    state.counters["references"] = references;
    state.counters["digested_MB"] = digestedMb;
    std::error_code ec;
    // The error_code form does not throw when the file cannot be removed.
    std::filesystem::remove(outputPath, ec);
}
BENCHMARK(SignPackage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The library must be started before any benchmark opens a package and is shut down after the last
// one. The source package is removed only after all runs, since they share it; if a filter left
// SignPackage out, there is no file and the removal does nothing.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!XK::InitLibrary()) {
        std::fprintf(stderr, "OFD library did not start: %s\n", XK::GetLibraryStartError().c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove(TempPath("source"), ec);
    XK::DestroyLibrary();
    return 0;
}
