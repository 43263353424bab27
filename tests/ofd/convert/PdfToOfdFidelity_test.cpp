// The PDF to OFD conversion measured on the corpus: every PDF converted as
// objects (type 0) and as page images (type 1), each page of the package
// drawn by our renderer and compared with MuPDF's drawing of the PDF page
// (`mutool draw`), and the text of each page with `mutool draw -F txt`.
// Pages that cannot meet a threshold are listed with their figures and the
// reason in tests/convert/fidelity/exceptions-pdf.tsv; the thresholds are
// the same for every file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/convert/ConvertEntry.h"
#include "ofd/convert/ConvertOptions.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "ofd/package/CParser.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "ofd/render/CDataManager.h"
#include "ofd/render/RenderPage.h"
#include "support/Fidelity.h"
#include "tests/ofd/convert/ConvertTestSupport.h"

namespace XK {
namespace {

namespace fs = std::filesystem;
using test::FidelityFigures;
using test::RgbImage;

// A page counts as within the thresholds only when all three limits hold, and each is inclusive:
// exactly 1.0 percent still passes.
constexpr double kMaxDifferingPercent = 1.0;
constexpr double kMaxMeanDifference = 3.0;
constexpr double kMaxWorstTilePercent = 45.0;

// An empty result covers both a missing folder and a folder without PDFs; the caller decides
// whether that is a skip or a failure. The extension match is case-sensitive, so a file ending in
// ".PDF" is not collected.
std::vector<fs::path> CorpusPdfs() {
    std::vector<fs::path> files;
    const fs::path root = fs::path(KR_CORPUS_DIR) / "pdf";
    std::error_code error;
    // The error_code overload reports a missing root as false instead of throwing, so a checkout
    // without the corpus gets past this line.
    if (!fs::is_directory(root, error)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root, error))
        if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
    // Directory iteration order is unspecified; sorting keeps the printed figures in the same
    // order from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// Only the exact value "1" counts; unset, "0" and "true" all leave the corpus optional.
bool CorpusRequired() {
    const char* required = std::getenv("KR_REQUIRE_CORPUS");
    // The null test must come first, since building a std::string from a null pointer is
    // undefined.
    return required && std::string(required) == "1";
}

// "file.pdf<TAB>page<TAB>kind" keys of the exceptions list.
std::map<std::string, std::string> Exceptions() {
    std::map<std::string, std::string> list;
    // If the list cannot be opened, the loop below reads nothing and the map stays empty, so each
    // page over a threshold then fails the test.
    std::ifstream in(fs::path(KR_SOURCE_DIR) / "tests/convert/fidelity/exceptions-pdf.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file, page, kind;
        // Reading stops after the third column, so "a.pdf<TAB>3<TAB>drawing<TAB>..." gives the key
        // "a.pdf<TAB>3<TAB>drawing" and whatever follows stays only in the stored line. A missing
        // column reads as an empty string.
        std::getline(fields, file, '\t');
        std::getline(fields, page, '\t');
        std::getline(fields, kind, '\t');
        // A repeated key keeps the last line; the test only asks whether a key is present.
        list[file + "\t" + page + "\t" + kind] = line;
    }
    return list;
}

// Flattens the bitmap onto white, because the comparison works on three channels without alpha.
RgbImage ToRgb(const CFX_DIBitmap& bitmap) {
    RgbImage image;
    image.width = bitmap.GetWidth();
    image.height = bitmap.GetHeight();
    // The cast comes before the multiplications so that the byte count is computed in size_t and
    // not in int.
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t argb = bitmap.GetPixel(x, y);
            const uint32_t a = argb >> 24;
            uint8_t* out = image.At(x, y);
            for (int k = 0; k < 3; ++k) {
                // k = 0, 1, 2 shifts by 16, 8 and 0 bits, which writes red, green and blue in that
                // order.
                const uint32_t c = (argb >> (16 - 8 * k)) & 0xFF;
                // Adding 127 rounds to the nearest value. Colour 100 at alpha 127 gives (12700 +
                // 32640 + 127) / 255 = 178; alpha 255 keeps the colour and alpha 0 gives white.
                out[k] = static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
            }
        }
    return image;
}

// The page at 96 dpi from its top-left corner, as mutool draws it into a
// picture whose size it rounds up (fitting the page into the picture would
// stretch it by that rounding).
CFX_Matrix At96Dpi(CPage* page, int width, int height, int turns) {
    CFX_RectF box;
    page->GetVisibleBox(box);
    // Page boxes are in millimetres, hence 25.4 to the inch.
    const float scale = 96.0f / 25.4f;
    // An odd number of quarter turns lays the page on its side, so width and height change places.
    const float shownWidth = (turns % 2 ? box.height : box.width) * scale;
    const float shownHeight = (turns % 2 ? box.width : box.height) * scale;
    CFX_Matrix fit = GetPageFitMatrix(page, width, height, turns);
    // Undoes the stretch to whole pixels. A page 210 mm wide is 793.7 pixels at 96 dpi; in a
    // picture of 794 pixels the factor is about 0.9996. The scaling follows the fit, so it acts on
    // pixel coordinates and leaves the top-left corner in place.
    fit.Concat(CFX_Matrix::Scaling(shownWidth / static_cast<float>(width), shownHeight / static_cast<float>(height)));
    return fit;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text
// cannot loop forever. The searched text must not be empty.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The two texts made comparable: glyphs mapped to no Unicode ("¤" in ours,
// U+FFFD in MuPDF's, which leaves some of them out) are not compared, and
// ligature characters count as their letters, as MuPDF's text output
// gives them.
std::string Comparable(std::string text) {
    ReplaceAll(text, "\xEF\xBF\xBD", "");
    ReplaceAll(text, "\xC2\xA4", "");
    const char* const ligatures[][2] = {{"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"},  {"\xEF\xAC\x82", "fl"},
                                        {"\xEF\xAC\x83", "ffi"}, {"\xEF\xAC\x84", "ffl"}, {"\xEF\xAC\x86", "st"}};
    // The order of the pairs does not matter: no replacement contains a character that a later
    // pair looks for.
    for (const auto& ligature : ligatures) ReplaceAll(text, ligature[0], ligature[1]);
    return text;
}

// Walks nested blocks depth first and puts a line break before each run's text, so that
// neighbouring runs do not merge. A null block adds nothing, which lets the caller pass an
// annotation's appearance unchecked.
void AppendBlockText(CPageBlockObject* block, std::wstring& text) {
    for (int i = 0; block && i < block->GetObjectCount(); ++i) {
        CGraphicObject* object = block->GetObject(i);
        if (auto* inner = dynamic_cast<CPageBlockObject*>(object)) AppendBlockText(inner, text);
        auto* run = dynamic_cast<CTextObject*>(object);
        // For an object that is not text the cast gives null and the loop body never runs.
        for (int g = 0; run && g < run->GetTextCodeGroupCount(); ++g)
            if (CTextCode* code = run->GetTextCodeGroup(g)->GetTextCode()) text += L"\n" + code->GetText();
    }
}

// The page text and the text of the page's annotation appearances (MuPDF's
// page text holds the widgets' and annotations' text).
std::string OurText(CDocument* document, CPage* page) {
    // A page without a data manager contributes empty page text, and its annotations are still
    // read.
    std::shared_ptr<CDataManager> data = CreateDataManager(page);
    std::wstring text = data ? data->GetPageText() : std::wstring();
    CAnnotations* annotations = document->GetAnnotations();
    CAnnots* list = annotations ? annotations->GetPageAnnotsByPage(page) : nullptr;
    for (int i = 0; list && i < list->GetAnnotCount(); ++i)
        if (CAnnot* annot = list->GetAnnot(i)) AppendBlockText(annot->GetAppearance(), text);
    return WideToUtf8(text);
}

// Drawing and text are judged separately, each with its own kind in the exceptions list. A failed
// ASSERT ends the run over the whole corpus, while a failed EXPECT records the page and moves on.
TEST(PdfToOfdFidelityCorpus, ObjectsDrawAsMuPdfDrawsThePdf) {
    const std::vector<fs::path> pdfs = CorpusPdfs();
    if (pdfs.empty()) {
        if (CorpusRequired()) FAIL() << "corpus PDFs missing under " << KR_CORPUS_DIR;
        GTEST_SKIP() << "corpus not present";
    }
    ASSERT_TRUE(test::HaveTool("mutool"));
    const std::map<std::string, std::string> exceptions = Exceptions();
    test::CTempFolder folder;
    int pages = 0, withinThresholds = 0, sameText = 0;
    for (const fs::path& pdf : pdfs) {
        // Just the file name, without its folder, goes into the labels, the output name and the
        // exception keys.
        const std::string name = pdf.filename().string();
        SCOPED_TRACE(name);
        ConvertOptions options;
        options.Type = kConvertPdfToOfd;
        const fs::path output = folder / (name + ".ofd");
        ASSERT_TRUE(ConvertFile(pdf.wstring(), output.wstring(), &options));
        std::unique_ptr<CParser> parser(CreateParser(output.wstring()));
        ASSERT_TRUE(parser);
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_TRUE(document);
        for (int i = 0; i < document->GetPageCount(); ++i) {
            const std::string label = name + " page " + std::to_string(i + 1);
            SCOPED_TRACE(label);
            ++pages;
            // MuPDF's drawing comes first because its size decides the size of our bitmap. Its
            // pages count from 1, ours from 0.
            std::optional<RgbImage> expected = test::DrawPdfPage(pdf, i + 1, 96);
            ASSERT_TRUE(expected);
            CPage* page = document->GetPage(i);
            // Brings any multiple of 90 into 0..3. In C++ the remainder keeps the sign, so -90
            // gives -1, then 3 after adding 4; the last remainder brings 4 back to 0.
            const int turns = ((page->GetRotate() / 90) % 4 + 4) % 4;
            auto bitmap = CFX_DIBitmap::Create(expected->width, expected->height, DibFormat::kBgra);
            ASSERT_TRUE(bitmap);
            // Starts from opaque white paper, so areas the page leaves unpainted match a white
            // background.
            bitmap->Clear(0xFFFFFFFFu);
            RenderOutcome outcome;
            ASSERT_TRUE(RenderPageToBitmap(page, At96Dpi(page, expected->width, expected->height, turns), bitmap.get(),
                                           nullptr, nullptr, kDeviceBitmap, &outcome));
            // Rendering can succeed and still report a problem; the page is marked as failed but
            // measured all the same.
            EXPECT_TRUE(outcome.problem.empty()) << outcome.problem;
            const FidelityFigures figures = test::CompareDrawings(*expected, ToRgb(*bitmap));
            ASSERT_TRUE(figures.comparable);
            // The kind is added at each lookup, as "drawing" or "text", so one page can be listed
            // for either or both.
            const std::string key = name + "\t" + std::to_string(i + 1);
            const bool within = figures.differingPercent <= kMaxDifferingPercent &&
                                figures.meanAbsDifference <= kMaxMeanDifference &&
                                figures.worstTilePercent <= kMaxWorstTilePercent;
            std::cout << test::FormatFigures(label, figures) << (within ? "" : "  (over)") << "\n";
            // The list is consulted only for pages over a limit, so an entry whose page is now
            // within them goes unreported.
            if (within) ++withinThresholds;
            else EXPECT_TRUE(exceptions.count(key + "\tdrawing")) << test::FormatFigures(label, figures);
            // With the variable set, the pictures are written for each page measured, not just for
            // failures.
            if (const char* dump = std::getenv("KR_FIDELITY_DUMP")) {
                test::WriteDiffImage(fs::path(dump) / (name + "-" + std::to_string(i + 1) + "-diff.ppm"), *expected,
                                     figures);
                test::WritePpm(fs::path(dump) / (name + "-" + std::to_string(i + 1) + "-ours.ppm"), ToRgb(*bitmap));
            }

            std::optional<std::string> text = test::PdfPageText(pdf, i + 1);
            ASSERT_TRUE(text);
            // Both sides go through the same clean-up, so a character dropped there can never
            // count as missing or extra.
            const test::TextComparison comparison =
                test::CompareText(Comparable(*text), Comparable(OurText(document, page)));
            if (comparison.sameCharacters) ++sameText;
            else
                EXPECT_TRUE(exceptions.count(key + "\ttext"))
                    << label << " text: missing \"" << WideToUtf8(std::wstring(comparison.missing.begin(), comparison.missing.end()))
                    << "\" extra \"" << WideToUtf8(std::wstring(comparison.extra.begin(), comparison.extra.end())) << "\"";
        }
    }
    std::cout << pages << " pages: " << withinThresholds << " within the drawing thresholds, " << sameText
              << " with the same characters\n";
}

}  // namespace
}  // namespace XK
