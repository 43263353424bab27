// Saving a package with a new protection: a generated package of about
// 50 MB (300 pages of 100 KB and ten images of 2 MB that do not compress,
// which no part writer rewrites) is opened and saved to a new file through
// the read creator with a new encrypter of the identity cipher provider
// (tests/support/EncryptTestProvider.cpp, loaded like the real one from
// "<folder>/oec/x86_64/liboeclibrary.so"). Every part is deflated and passed
// through the provider, the cover document and both descriptors are
// written. Only the save is timed; the target is below 3 s. Counters: the
// package size and the protected output's size.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "ofd/document/CDocument.h"
#include "ofd/package/CEncrypter.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadCreator.h"
#include "ofd/package/Library.h"
#include "ofd/package/ZipArchive.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The page and image parts together come to just under 300 × 102,400 + 10 × 2,097,152 = 51,691,520
// bytes.
constexpr int kPageCount = 300;
constexpr int kImageCount = 10;
constexpr size_t kImageSize = 2u << 20;
constexpr size_t kPageContentSize = 100 * 1024;
const char kNs[] = "http://www.ofdspec.org/2016";

fs::path Scratch() {
    static const fs::path folder = [] {
        // The process id in the name keeps two runs at the same time out of each other's folder.
        // The lambda runs on the first call only, so later calls return the same path.
        fs::path path =
            fs::temp_directory_path() / ("kr_bench_encrypt_save_" + std::to_string(getpid()));
        fs::create_directories(path / "oec" / "x86_64");
        ::chmod(path.c_str(), 0700);
        return path;
    }();
    return folder;
}

// The provider library under the scratch folder, as under a program folder.
bool InstallProvider() {
    std::error_code ec;
    const fs::path target = Scratch() / "oec" / "x86_64" / "liboeclibrary.so";
    // Overwriting lets the benchmark function run more than once in a process: a second copy onto
    // the same target is not an error.
    fs::copy_file(KR_BENCH_CIPHER_PROVIDER, target, fs::copy_options::overwrite_existing, ec);
    return !ec && ::chmod(target.c_str(), 0755) == 0;
}

std::string PageContentXml(int page) {
    std::string xml =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"") + kNs +
        "\"><ofd:Content><ofd:Layer ID=\"" + std::to_string(100000 + page) + "\">";
    int id = 0;
    // The 200 bytes held back leave room for one more object (133 bytes) and the three closing
    // tags (37 bytes), so the finished part stays below kPageContentSize.
    while (xml.size() + 200 < kPageContentSize) {
        // Each page has a block of 1,000 object IDs and uses fewer than 800 of them, so IDs do not
        // repeat across pages: page 7 starts at 207000, page 8 at 208000. A much larger page size
        // would make the blocks overlap.
        xml += "<ofd:PathObject ID=\"" + std::to_string(200000 + page * 1000 + id++) +
               "\" Boundary=\"10 10 50 50\"><ofd:AbbreviatedData>M 0 0 L 50 50 L 0 50 C"
               "</ofd:AbbreviatedData></ofd:PathObject>";
    }
    return xml + "</ofd:Layer></ofd:Content></ofd:Page>";
}

// Entries are stored, not deflated, so the source package is about as large as its parts and the
// deflating is left to the timed save.
bool AddText(XK::ZipWriterHandle* writer, const std::string& name, const std::string& text) {
    XK::CStreamRef input = XK::CreateMemoryStreamCopy(text.data(), text.size());
    return input && XK::ZipAddEntryA(writer, input.Get(), name, XK::kZipMethodStore);
}

struct Package {
    fs::path path;
    int64_t size = 0;
    bool ok = false;
};

// Writes the source package entry by entry. Any early return leaves ok false, which the caller
// must check before it uses the path or the size.
Package MakePackage() {
    Package package;
    package.path = Scratch() / "source.ofd";
    XK::CStreamRef output =
        XK::CStreamRef::Adopt(XK::OpenFileStream(package.path.wstring(), XK::kFileCreateTruncate));
    XK::ZipWriterHandle* writer = output ? XK::ZipCreateArchive(output.Get()) : nullptr;
    if (!writer) return package;
    std::string document =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Document xmlns:ofd=\"") +
        kNs + "\"><ofd:CommonData><ofd:MaxUnitID>" + std::to_string(kPageCount + 1) +
        "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
        "</ofd:PageArea></ofd:CommonData><ofd:Pages>";
    // Page IDs count from 1 and folders from 0: the page with ID 8 lies in Pages/Page_7. The entry
    // names written below must follow the same numbering.
    for (int i = 0; i < kPageCount; ++i)
        document += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" +
                    std::to_string(i) + "/Content.xml\"/>";
    document += "</ofd:Pages></ofd:Document>";
    bool ok =
        AddText(writer, "OFD.xml",
                std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD xmlns:ofd=\"") +
                    kNs +
                    "\" Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo>"
                    "<ofd:DocID>0123456789abcdef0123456789abcdef</ofd:DocID></ofd:DocInfo>"
                    "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>") &&
        AddText(writer, "Doc_0/Document.xml", document);
    for (int i = 0; ok && i < kPageCount; ++i)
        ok = AddText(writer, "Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml",
                     PageContentXml(i));
    // A fixed seed gives the same bytes in every run. It must not be zero, because the shifts and
    // XORs below would then yield only zeros, which compress to almost nothing. The state runs on
    // from one image to the next, so the ten images differ.
    uint32_t seed = 2463534242u;
    for (int i = 0; ok && i < kImageCount; ++i) {
        std::string image(kImageSize, '\0');
        for (char& c : image) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            c = static_cast<char>(seed);
        }
        ok = AddText(writer, "Doc_0/Res/image_" + std::to_string(i) + ".png", image);
    }
    // The commit stands first in the condition, so it runs even when an entry failed. The size is
    // taken after it, when the archive is complete.
    if (!XK::ZipCommit(writer) || !ok) return package;
    package.size = output->GetSize();
    package.ok = true;
    return package;
}

// The saved package opens through the provider and holds the pages.
bool CheckProtected(const fs::path& path) {
    std::unique_ptr<XK::CParser> parser(XK::CreateParser(path.wstring()));
    XK::CEncrypter* encrypter = parser ? parser->GetEncrypterMgr()->GetDefaultEncrypter() : nullptr;
    // The order matters: the provider is loaded, then initialised (0 is success), and only then is
    // the entry file read through it.
    if (!encrypter || !encrypter->LoadProviderFromFolder(Scratch().wstring()) ||
        encrypter->InitProvider() != 0 || !parser->LoadEntryFileDecrypted())
        return false;
    XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
    if (!document || document->GetPageCount() != kPageCount) return false;
    // Parts are looked up by their name in the source package; FindEntry gives the name under
    // which the archive holds them.
    const std::wstring stored = encrypter->FindEntry(L"Doc_0/Pages/Page_7/Content.xml");
    XK::CStreamRef page = XK::CStreamRef::Adopt(parser->GetArchive()->OpenEntry(stored));
    std::string text;
    // This is the layer ID that PageContentXml(7) writes, 100000 + 7. Object IDs start at 200000,
    // so no path object can match it.
    if (!page || !XK::ReadWholeStream(page.Get(), text) ||
        text.find("ID=\"100007\"") == std::string::npos)
        return false;
    const std::wstring image = encrypter->FindEntry(L"Doc_0/Res/image_9.png");
    XK::CStreamRef picture = XK::CStreamRef::Adopt(parser->GetArchive()->OpenEntry(image));
    // The image is checked by its length alone, which must be exactly 2,097,152 bytes; its content
    // is not compared.
    return picture && picture->GetSize() == static_cast<XK::FileSize>(kImageSize);
}

void EncryptingSave(benchmark::State& state) {
    // Being static, the package is generated once, however often the library calls this function.
    static const Package package = MakePackage();
    if (!package.ok || !InstallProvider()) {
        state.SkipWithError("could not set up the package or the provider");
        return;
    }
    const fs::path outputPath = Scratch() / "protected.ofd";
    int64_t outputSize = 0;
    for (auto _ : state) {
        // Each iteration starts from a newly opened package and a new encrypter, so no save gains
        // from the one before. All this setup happens before the clock starts.
        std::unique_ptr<XK::CParser> parser(XK::CreateParser(package.path.wstring()));
        XK::CEncrypter* encrypter =
            parser ? parser->GetEncrypterMgr()->NewDefaultEncrypter() : nullptr;
        if (!encrypter || !encrypter->LoadProviderFromFolder(Scratch().wstring())) {
            state.SkipWithError("the package or the provider did not open");
            return;
        }
        XK::SaveOptions options;
        options.encrypter = encrypter;
        XK::CStreamRef output = XK::CStreamRef::Adopt(
            XK::OpenFileStream(outputPath.wstring(), XK::kFileCreateTruncate));
        // Declared after the parser and the output stream, the creator is destroyed before both at
        // the end of the iteration.
        std::unique_ptr<XK::CReadCreator> creator(XK::CreateReadCreator(parser.get()));
        const auto start = Clock::now();
        // The three steps must run in this order, and the chain stops at the first one that does
        // not return its expected state.
        const bool ok = creator->Start(output.Get(), options) == XK::kCreatorStarted &&
                        creator->Continue() == XK::kCreatorDone &&
                        creator->Close() == XK::kCreatorDone;
        const auto stop = Clock::now();
        // With UseManualTime the library reports this value, in seconds, and not its own measure
        // of the loop body.
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        if (!ok) {
            state.SkipWithError("the save failed");
            return;
        }
        outputSize = output->GetSize();
    }
    // Each iteration overwrites the same file, so this checks the last save, outside the timed
    // part.
    if (!CheckProtected(outputPath)) state.SkipWithError("the protected package does not open");
    // Megabytes are decimal here: the ten images alone count as 20.97.
    state.counters["package_MB"] = static_cast<double>(package.size) / 1e6;
    state.counters["output_MB"] = static_cast<double>(outputSize) / 1e6;
}
BENCHMARK(EncryptingSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // Initialize takes the benchmark flags out of argv; whatever is left is unknown and ends the
    // run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!XK::InitLibrary()) {
        std::fprintf(stderr, "OFD library did not start: %s\n", XK::GetLibraryStartError().c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // If a filter kept the benchmark from running, this call creates the folder and removes it at
    // once. With the error code passed, a failed removal does not throw.
    fs::remove_all(Scratch(), ec);
    XK::DestroyLibrary();
    return 0;
}
