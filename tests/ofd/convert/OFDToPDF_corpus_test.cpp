// The fidelity of OFD to PDF on the corpus: every OFD that the reader draws
// without a problem converts to a PDF that qpdf finds clean, whose pages
// MuPDF draws as the reader draws the OFD (seal stamps apart, checked by
// their red), and whose text is the reader's text. Files that cannot meet
// a threshold are listed in fidelity/exceptions.tsv with their reason; the
// test prints that list and the figures of every page.
#include <gtest/gtest.h>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer allocator's count of live bytes (not every compiler ships
// the header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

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
#include "ofd/convert/CPDFMaker.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/render/CDataManager.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RipOptions.h"

namespace XK::test {
namespace {

namespace fs = std::filesystem;

constexpr int kDpi = 96;

struct Exception {
    std::string reason;
};

// "path<TAB>page<TAB>figures and reason", page 0 for the whole file.
std::map<std::pair<std::string, int>, Exception> ReadExceptions(const char* file = "exceptions.tsv") {
    std::map<std::pair<std::string, int>, Exception> out;
    std::ifstream in(fs::path(KR_SOURCE_DIR) / "tests/ofd/convert/fidelity" / file);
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

// The PDF in a file of its own for the text tools, removed at the end.
class PdfFile {
public:
    explicit PdfFile(const std::string& bytes, const std::string& tag = "content")
        : m_path(fs::temp_directory_path() /
                 ("kr-ofdtopdf-corpus-" + tag + "-" + std::to_string(::getpid()) + ".pdf")) {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    ~PdfFile() {
        std::error_code ec;
        fs::remove(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Whether the tool's text of the page holds the reader's characters;
// differences are printed under the tool's name.
bool SameCharacters(const char* tool, const std::string& expected, const std::optional<std::string>& text) {
    const TextComparison words = CompareText(expected, text ? *text : std::string());
    if (!words.sameOrder && words.sameCharacters) std::cout << "  " << tool << ": text in another order\n";
    if (!words.sameCharacters) {
        // The characters themselves (the first 40 of each), to judge the
        // difference by.
        auto some = [](const std::u32string& text) {
            return WideToUtf8(std::wstring(text.begin(), text.begin() + std::min<size_t>(text.size(), 40)));
        };
        std::cout << "  " << tool << ": text differs: missing " << words.missing.size() << " \"" << some(words.missing)
                  << "\", extra " << words.extra.size() << " \"" << some(words.extra) << "\"\n";
    }
    return words.sameCharacters;
}

// The document converted through page objects (type 4) with the pages the
// converter wrote as one picture.
ConvertedPdf ConvertObjects(CDocument* document, ConvertOptions options, std::vector<int>* whole) {
    ConvertedPdf result;
    options.Type = kConvertOfdToPdfObjects;
    CPDFMaker maker(document, options);
    CStreamRef output = CreateNamedMemoryStreamShared(L"out.pdf");
    result.converted = maker.SetOutput(output.Get()) == 0 && maker.Build() == 0;
    if (whole) *whole = maker.GetPagesRenderedWhole();
    result.converted = maker.Finish() == 0 && result.converted;
    ReadWholeStream(output.Get(), result.bytes);
    if (result.converted) {
        CStreamRef back = CreateMemoryStreamCopy(result.bytes.data(), result.bytes.size());
        result.document = CPDF_Document::OpenForRewrite(back.Get());
    }
    return result;
}

// Every clean corpus OFD through the converter of the type: qpdf, MuPDF's
// drawing against the reader's (stamp boxes apart, checked by their red
// mass), the text against the reader's; type 7 also the outline. Type 4's
// pages written as one picture are measured with their own thresholds and
// their text is not compared.
void MeasureCorpus(int32_t type) {
    const fs::path corpus = KR_CORPUS_DIR;
    if (!fs::is_regular_file(corpus / "INDEX.tsv")) GTEST_SKIP() << "corpus not present";
    if (!HaveTool("mutool") || !HaveTool("qpdf")) GTEST_SKIP() << "mutool or qpdf missing";
    const bool objects = type == kConvertOfdToPdfObjects;
    const auto exceptions = ReadExceptions(objects ? "exceptions-objects.tsv" : "exceptions.tsv");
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
        for (int i = 0; i < count && clean; ++i) {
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
        std::vector<int> whole;
        ConvertedPdf pdf = objects ? ConvertObjects(fixture.document, {}, &whole) : ConvertOfd(ofd);
        ASSERT_TRUE(pdf.converted);
        EXPECT_EQ(QpdfProblems(pdf.bytes), "");
        ASSERT_EQ(pdf.PageCount(), count);
        // The reader's text export holds the page content's text, not the
        // annotations' or seals': the text is compared on a PDF without them.
        ConvertOptions contentOnly;
        contentOnly.SetSkipFlags(kSkipAnnotations | kSkipSeals);
        ConvertedPdf content = objects ? ConvertObjects(fixture.document, contentOnly, nullptr) : ConvertOfd(ofd, contentOnly);
        ASSERT_TRUE(content.converted);
        const PdfFile contentFile(content.bytes);
        // The outline as a PDF viewer lists it: our titles, each going to
        // its page.
        {
            const PdfFile wholeFile(pdf.bytes, "whole");
            const std::optional<std::vector<PdfOutlineEntry>> outline = PdfOutline(wholeFile.Path());
            ASSERT_TRUE(outline);
            const std::vector<PdfOutlineEntry> expected = ExpectedOutline(fixture.document);
            EXPECT_EQ(*outline, expected);
            if (!expected.empty()) std::cout << name << ": outline of " << expected.size() << " entries\n";
        }
        for (int i = 0; i < count; ++i) {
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
            const bool pictured = std::find(whole.begin(), whole.end(), i) != whole.end();
            if (pictured) std::cout << "  written as one picture\n";
            bool pass = figures.comparable && figures.differingPercent <= (pictured ? 1.0 : 0.5) &&
                        figures.meanAbsDifference <= (pictured ? 3.0 : 2.5) && figures.worstTilePercent <= 45.0;
            for (const PixelRect& stamp : stamps) {
                const double ourRed = RedMass(ours, stamp), theirRed = RedMass(*drawn, stamp);
                const bool close = ourRed == 0 ? theirRed == 0 : std::abs(theirRed - ourRed) <= 0.03 * ourRed;
                std::cout << "  stamp red " << theirRed << " against " << ourRed << "\n";
                pass = pass && close;
            }
            const std::string expected = WideToUtf8(CreateDataManager(page)->GetPageText());
            // A tool that fails (a busy machine can take a child down) is
            // asked once more before its empty answer counts.
            std::optional<std::string> mutoolText = PdfPageText(contentFile.Path(), i + 1);
            if (!mutoolText) mutoolText = PdfPageText(contentFile.Path(), i + 1);
            std::optional<std::string> popplerText = PopplerPageText(contentFile.Path(), i + 1);
            if (!popplerText) popplerText = PopplerPageText(contentFile.Path(), i + 1);
            if (!mutoolText || !popplerText) std::cout << "  a text tool failed twice\n";
            if (!pictured) {
                pass = SameCharacters("mutool", expected, mutoolText) && pass;
                pass = SameCharacters("pdftotext", expected, popplerText) && pass;
            }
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

// Every page of the corpus takes minutes under the sanitizers: the tests
// run as CTests of their own (ofdtopdf_corpus, pdfmaker_corpus), beside
// the others.
TEST(OfdToPdfCorpus, CleanDocumentsConvertAsTheReaderDrawsThem) {
    if (!std::getenv("KR_OFDTOPDF_CORPUS")) GTEST_SKIP() << "runs as the CTest ofdtopdf_corpus";
    MeasureCorpus(kConvertOfdToPdf);
}

TEST(OfdToPdfCorpus, CleanDocumentsConvertThroughPageObjectsAsTheReaderDrawsThem) {
    if (!std::getenv("KR_OFDTOPDF_CORPUS")) GTEST_SKIP() << "runs as the CTest pdfmaker_corpus";
    MeasureCorpus(kConvertOfdToPdfObjects);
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

// The skip flags (1 templates, 4 annotations, 8 seals, and 13 all three)
// on 999.ofd: each page of the PDF draws as the reader draws the page
// with the matching render flags. Where seals are drawn, their stamp boxes
// are left out of the figures (their red is the corpus test's concern).
TEST(OfdToPdfCorpus, SkipFlagsDrawAsTheReaderWithTheMatchingFlags) {
    const fs::path file = fs::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
    if (!fs::is_regular_file(file)) GTEST_SKIP() << "corpus not present";
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    const std::string ofd = ReadFile(file);
    CESealProvider seals;
    CStreamRef stream = CreateMemoryStreamCopy(ofd.data(), ofd.size());
    std::unique_ptr<CParser> parser(CreateParserFromStream(stream.Detach(), &seals));
    CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
    ASSERT_TRUE(document);
    bool anyTemplate = false, anyAnnotation = false, anyStamp = false;
    for (int i = 0; i < document->GetPageCount(); ++i) {
        CPage* page = document->GetPage(i);
        anyTemplate = anyTemplate || page->GetTemplateCount() > 0;
        anyAnnotation = anyAnnotation || !document->GetPageAnnotLists(page).empty();
        anyStamp = anyStamp || page->StampsBegin() != page->StampsEnd();
    }
    // The file holds what every flag takes away.
    EXPECT_TRUE(anyTemplate && anyAnnotation && anyStamp);
    for (uint32_t flags : {kSkipTemplates, kSkipAnnotations, kSkipSeals, kSkipTemplates | kSkipAnnotations | kSkipSeals}) {
        SCOPED_TRACE(flags);
        ConvertOptions options;
        options.SetSkipFlags(flags);
        ConvertedPdf pdf = ConvertOfd(ofd, options);
        ASSERT_TRUE(pdf.converted);
        ASSERT_EQ(pdf.PageCount(), document->GetPageCount());
        RipOptions rip;
        if (flags & kSkipTemplates) rip.Flags |= RIP_NO_TEMPLATES;
        if (flags & kSkipAnnotations) rip.Flags |= RIP_NO_ANNOTATIONS;
        if (flags & kSkipSeals) rip.Flags |= RIP_NO_SEALS;
        for (int i = 0; i < pdf.PageCount(); ++i) {
            const std::string label = "999.ofd skip " + std::to_string(flags) + " page " + std::to_string(i + 1);
            std::optional<RgbImage> drawn = DrawPdfBytes(pdf.bytes, i + 1, kDpi);
            ASSERT_TRUE(drawn) << label;
            CPage* page = document->GetPage(i);
            const RgbImage ours = DrawOfdPage(page, drawn->width, drawn->height, &rip);
            std::vector<PixelRect> stamps;
            if (!(flags & kSkipSeals)) {
                const CFX_RectF box = page->GetBox(0);
                const float scale = static_cast<float>(drawn->width) / box.width;
                for (auto it = page->StampsBegin(); it != page->StampsEnd(); ++it) {
                    const OfdBox& b = (*it)->GetBoundary();
                    stamps.push_back({static_cast<int>((b.x - box.left) * scale) - 2,
                                      static_cast<int>((b.y - box.top) * scale) - 2, static_cast<int>(b.width * scale) + 4,
                                      static_cast<int>(b.height * scale) + 4});
                }
            }
            const FidelityFigures figures = CompareDrawings(ours, *drawn, stamps);
            std::cout << FormatFigures(label, figures) << "\n";
            EXPECT_TRUE(figures.comparable && figures.differingPercent <= 0.5 && figures.meanAbsDifference <= 2.5 &&
                        figures.worstTilePercent <= 45.0)
                << FormatFigures(label, figures);
            page->ReleaseContentIfUnused();
        }
    }
}

// The heap in use: the sanitizer allocator's count of live bytes, else
// malloc's.
int64_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
#endif
}

// 2.ofd (89 pages, 8 fonts, JPEG and JBIG2 images) converts with its
// content released page by page: the heap in use grows by less than 64 MB
// from the first page to the last, the PDF being built included.
TEST(OfdToPdfCorpus, ContentIsReleasedPageByPage) {
    const fs::path file = fs::path(KR_CORPUS_DIR) / "ofd/ofd.js-npm-0.2.6/dist/2.ofd";
    if (!fs::is_regular_file(file)) GTEST_SKIP() << "corpus not present";
    const std::string ofd = ReadFile(file);
    struct Samples {
        int64_t first = -1;
        int64_t peak = 0;
        int pages = 0;
    } samples;
    ConvertOptions options;
    options.UserData = &samples;
    options.Progress = [](void* data, int32_t, int32_t) {
        auto* s = static_cast<Samples*>(data);
        const int64_t live = LiveHeapBytes();
        if (s->first < 0) s->first = live;
        s->peak = std::max(s->peak, live);
        ++s->pages;
    };
    ConvertedPdf pdf = ConvertOfdWith(ofd, options);
    ASSERT_TRUE(pdf.converted);
    EXPECT_EQ(samples.pages, 89);
    const double growthMb = static_cast<double>(samples.peak - samples.first) / (1024.0 * 1024.0);
    std::cout << "2.ofd: heap in use grew " << growthMb << " MB over " << samples.pages << " pages; PDF "
              << static_cast<double>(pdf.bytes.size()) / (1024.0 * 1024.0) << " MB\n";
    EXPECT_LT(growthMb, 64.0);
}

}  // namespace
}  // namespace XK::test
