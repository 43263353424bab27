// The fidelity of OFD to PDF on the corpus: every OFD that the reader draws
// without a problem converts to a PDF that qpdf finds clean, whose pages
// MuPDF draws as the reader draws the OFD (seal stamps apart, checked by
// their red), and whose text is the reader's text. Files that cannot meet
// a threshold are listed in fidelity/exceptions.tsv with their reason; the
// test prints that list and the figures of every page.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "ofd/convert/ConvertTestSupport.h"
#include "ofd/convert/OfdToPdfSupport.h"
#include "ofd/convert/CESealProvider.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/render/CDataManager.h"
#include "ofd/render/RenderBudget.h"

namespace XK::test {
namespace {

namespace fs = std::filesystem;

// Pages measured per document (the first ones); qpdf checks every page.
constexpr int kPagesPerDocument = 8;
constexpr int kDpi = 96;

struct Exception {
    std::string reason;
};

// "path<TAB>page<TAB>figures and reason", page 0 for the whole file.
std::map<std::pair<std::string, int>, Exception> ReadExceptions() {
    std::map<std::pair<std::string, int>, Exception> out;
    std::ifstream in(fs::path(KR_SOURCE_DIR) / "tests/ofd/convert/fidelity/exceptions.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string path, page, reason;
        std::getline(fields, path, '\t');
        std::getline(fields, page, '\t');
        std::getline(fields, reason);
        out[{path, std::atoi(page.c_str())}] = {reason};
    }
    return out;
}

std::set<std::string> EncryptedFiles(const fs::path& corpus) {
    std::set<std::string> out;
    std::ifstream in(corpus / "INDEX.tsv");
    std::string line;
    while (std::getline(in, line))
        if (line.find("ENCRYPTED") != std::string::npos) out.insert(line.substr(0, line.find('\t')));
    return out;
}

std::optional<std::string> TextOfPdf(const std::string& bytes, int page) {
    const fs::path file = fs::temp_directory_path() / ("kr-ofdtopdf-corpus-" + std::to_string(::getpid()) + ".pdf");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::optional<std::string> text = PdfPageText(file, page);
    fs::remove(file);
    return text;
}

TEST(OfdToPdfCorpus, CleanDocumentsConvertAsTheReaderDrawsThem) {
    const fs::path corpus = KR_CORPUS_DIR;
    if (!fs::is_regular_file(corpus / "INDEX.tsv")) GTEST_SKIP() << "corpus not present";
    if (!HaveTool("mutool") || !HaveTool("qpdf")) GTEST_SKIP() << "mutool or qpdf missing";
    const auto exceptions = ReadExceptions();
    const std::set<std::string> encrypted = EncryptedFiles(corpus);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(corpus / "ofd"))
        if (entry.is_regular_file() && entry.path().extension() == ".ofd") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    int documents = 0, pages = 0, excepted = 0;
    for (const fs::path& path : files) {
        const std::string name = fs::relative(path, corpus).generic_string();
        if (encrypted.count(name)) continue;
        SCOPED_TRACE(name);
        const std::string ofd = ReadFile(path);
        // Opened with seal pictures from the seal data, as the converter
        // opens it, so that our drawing shows the same seals.
        CESealProvider seals;
        CStreamRef stream = CreateMemoryStreamCopy(ofd.data(), ofd.size());
        std::unique_ptr<CParser> parser(CreateParserFromStream(stream.Detach(), &seals));
        struct {
            CDocument* document = nullptr;
        } fixture;
        fixture.document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
        if (!fixture.document) continue;
        const int count = fixture.document->GetPageCount();
        // Only documents whose every measured page the reader draws cleanly.
        bool clean = count > 0;
        for (int i = 0; i < std::min(count, kPagesPerDocument) && clean; ++i) {
            CPage* page = fixture.document->GetPage(i);
            auto bitmap = CFX_DIBitmap::Create(64, 64, DibFormat::kBgra);
            RenderOutcome outcome;
            clean = page && bitmap &&
                    RenderPageToBitmap(page, GetPageFitMatrix(page, 64, 64, 0), bitmap.get(), nullptr, nullptr,
                                       kDeviceBitmap, &outcome) &&
                    outcome.problem.empty();
        }
        if (!clean) {
            std::cout << name << ": not drawn cleanly by the reader; not measured\n";
            continue;
        }
        ++documents;
        ConvertedPdf pdf = ConvertOfd(ofd);
        ASSERT_TRUE(pdf.converted);
        EXPECT_EQ(QpdfProblems(pdf.bytes), "");
        ASSERT_EQ(pdf.PageCount(), count);
        // The reader's text export holds the page content's text, not the
        // annotations' or seals': the text is compared on a PDF without them.
        ConvertOptions contentOnly;
        contentOnly.SetSkipFlags(kSkipAnnotations | kSkipSeals);
        ConvertedPdf content = ConvertOfd(ofd, contentOnly);
        ASSERT_TRUE(content.converted);
        for (int i = 0; i < std::min(count, kPagesPerDocument); ++i) {
            ++pages;
            const std::string label = name + " page " + std::to_string(i + 1);
            std::optional<RgbImage> drawn = DrawPdfBytes(pdf.bytes, i + 1, kDpi);
            ASSERT_TRUE(drawn) << label;
            CPage* page = fixture.document->GetPage(i);
            const RgbImage ours = DrawOfdPage(page, drawn->width, drawn->height);
            // Seal stamps apart: PDF's Multiply cannot lift dark text under
            // a seal as the reader's seal blend does.
            std::vector<PixelRect> stamps;
            const CFX_RectF box = page->GetBox(0);
            const float scale = static_cast<float>(drawn->width) / box.width;
            for (auto it = page->StampsBegin(); it != page->StampsEnd(); ++it) {
                const OfdBox& b = (*it)->GetBoundary();
                stamps.push_back({static_cast<int>((b.x - box.left) * scale) - 2, static_cast<int>((b.y - box.top) * scale) - 2,
                                  static_cast<int>(b.width * scale) + 4, static_cast<int>(b.height * scale) + 4});
            }
            const FidelityFigures figures = CompareDrawings(ours, *drawn, stamps);
            std::cout << FormatFigures(label, figures) << "\n";
            if (const char* folder = std::getenv("KR_FIDELITY_DIFFS")) {
                std::string stem = name + "-" + std::to_string(i + 1);
                std::replace(stem.begin(), stem.end(), '/', '_');
                WriteDiffImage(fs::path(folder) / (stem + "-diff.ppm"), ours, figures);
                WritePpm(fs::path(folder) / (stem + "-ours.ppm"), ours);
                WritePpm(fs::path(folder) / (stem + "-pdf.ppm"), *drawn);
            }
            bool pass = figures.comparable && figures.differingPercent <= 0.5 && figures.meanAbsDifference <= 2.5 &&
                        figures.worstTilePercent <= 45.0;
            for (const PixelRect& stamp : stamps) {
                const double ourRed = RedMass(ours, stamp), theirRed = RedMass(*drawn, stamp);
                const bool close = ourRed == 0 ? theirRed == 0 : std::abs(theirRed - ourRed) <= 0.03 * ourRed;
                std::cout << "  stamp red " << theirRed << " against " << ourRed << "\n";
                pass = pass && close;
            }
            std::optional<std::string> text = TextOfPdf(content.bytes, i + 1);
            const std::string expected = WideToUtf8(CreateDataManager(page)->GetPageText());
            const TextComparison words = CompareText(expected, text ? *text : std::string());
            if (!words.sameOrder && words.sameCharacters) std::cout << "  text in another order\n";
            if (!words.sameCharacters)
                std::cout << "  text differs: missing " << words.missing.size() << ", extra " << words.extra.size() << "\n";
            pass = pass && words.sameCharacters;
            page->ReleaseContentIfUnused();
            auto exception = exceptions.find({name, i + 1});
            if (exception == exceptions.end()) exception = exceptions.find({name, 0});
            if (exception != exceptions.end()) {
                ++excepted;
                std::cout << "  listed exception: " << exception->second.reason << "\n";
                continue;
            }
            EXPECT_TRUE(pass) << label << ": " << FormatFigures(label, figures);
        }
    }
    std::cout << documents << " documents, " << pages << " pages measured, " << excepted << " listed exceptions\n";
    EXPECT_GT(documents, 0);
}

// Hostile packages convert without crashing and in bounded time: the
// reader's page budget stops a page that fans out without end.
TEST(OfdToPdfCorpus, HostilePackagesConvertInBoundedTime) {
    const fs::path hostile = fs::path(KR_CORPUS_DIR) / "hostile";
    if (!fs::is_directory(hostile)) GTEST_SKIP() << "corpus not present";
    for (const char* name : {"ref_composite_fanout_4pow16.ofd", "ref_template_dag_34.ofd", "templates_5001_on_one_page.ofd",
                             "xml_nest_10000_pageblock.ofd", "geo_box_nan.ofd", "ref_missing_content_part.ofd",
                             "ref_missing_resources.ofd", "xml_invalid_utf8_text.ofd"}) {
        SCOPED_TRACE(name);
        const std::string ofd = ReadFile(hostile / name);
        if (ofd.empty()) continue;
        const auto start = std::chrono::steady_clock::now();
        ConvertedPdf pdf = ConvertOfd(ofd);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << name << ": " << (pdf.converted ? "converted" : "refused") << " in " << seconds << " s, "
                  << pdf.bytes.size() << " bytes\n";
        EXPECT_LT(seconds, 120.0);
        if (pdf.converted) {
            EXPECT_EQ(QpdfProblems(pdf.bytes), "");
        }
    }
}

}  // namespace
}  // namespace XK::test
