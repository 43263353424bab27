// PDF to OFD as page images on the corpus: every page one picture of the
// page size the conversion gives it, which shows the page as the reader
// draws the PDF and as `mutool draw -w -h` draws it, outside the signature
// widgets, whose seals the reader blends into the page and MuPDF does not
// (JPEG 75 is the only loss allowed: differing <= 1.0 %, mean channel
// difference <= 2.5).
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ofd/convert/ConvertEntry.h"
#include "ofd/convert/ConvertOptions.h"
#include "ofd/convert/PdfToOfdImages.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/pdfext/ImageDecoder.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfSignatures.h"
#include "support/Fidelity.h"
#include "tests/ofd/convert/ConvertTestSupport.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

// Blends each pixel over white, so that the decoded picture and the fresh drawing are compared as
// plain RGB. Colour 200 at alpha 128 gives (25600 + 32385 + 127) / 255 = 227; at alpha 255 the
// colour is unchanged.
test::RgbImage OverWhite(const CFX_DIBitmap& bitmap) {
    test::RgbImage image;
    image.width = bitmap.GetWidth();
    image.height = bitmap.GetHeight();
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t argb = bitmap.GetPixel(x, y);
            const uint32_t a = argb >> 24;
            uint8_t* out = image.At(x, y);
            for (int k = 0; k < 3; ++k) {
                const uint32_t c = (argb >> (16 - 8 * k)) & 0xFF;
                out[k] = static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
            }
        }
    return image;
}

// "file<TAB>page" of the pages listed as the kind in the exceptions list.
std::vector<std::string> ImageExceptions(const std::string& wanted) {
    std::vector<std::string> keys;
    // A list that cannot be opened yields no keys, and then no page is excused.
    std::ifstream in(fs::path(KR_SOURCE_DIR) / "tests/convert/fidelity/exceptions-pdf.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file, page, kind;
        std::getline(fields, file, '\t');
        std::getline(fields, page, '\t');
        std::getline(fields, kind, '\t');
        // The kind must match as a whole: asking for "images" does not return the "images-mutool"
        // lines.
        if (kind == wanted) keys.push_back(file + "\t" + page);
    }
    return keys;
}

// The picture stored in the OFD page is decoded once and measured twice: against the reader's own
// rendering of the PDF page, then against MuPDF's. Each comparison has its own exceptions, so a
// page excused in one must still pass the other.
TEST(PdfToOfdImagesCorpus, EachPageIsThePageAsTheReaderDrawsIt) {
    std::vector<fs::path> pdfs;
    std::error_code error;
    const fs::path root = fs::path(KR_CORPUS_DIR) / "pdf";
    // With the error_code overload a missing folder simply leaves the list empty, which is handled
    // below as a skip or a failure.
    if (fs::is_directory(root, error))
        for (const auto& entry : fs::recursive_directory_iterator(root, error))
            if (entry.is_regular_file() && entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
    std::sort(pdfs.begin(), pdfs.end());
    if (pdfs.empty()) {
        const char* required = std::getenv("KR_REQUIRE_CORPUS");
        if (required && std::string(required) == "1") FAIL() << "corpus PDFs missing";
        GTEST_SKIP() << "corpus not present";
    }
    // Without the tool the whole test is skipped, including the comparison with the reader's
    // drawing, which does not use it.
    if (!test::HaveTool("mutool")) GTEST_SKIP() << "mutool is not installed";
    const std::vector<std::string> exceptions = ImageExceptions("images");
    const std::vector<std::string> mutoolExceptions = ImageExceptions("images-mutool");
    test::CTempFolder folder;
    // These maxima also take in the pages excused by the lists, so the summary can show values
    // above the limits in a passing run.
    double worstDiffering = 0, worstMean = 0, worstMutoolDiffering = 0, worstMutoolMean = 0;
    int pages = 0, widgetsLeftOut = 0;
    for (const fs::path& path : pdfs) {
        SCOPED_TRACE(path.filename().string());
        ConvertOptions options;
        options.Type = kConvertPdfToOfdImages;
        const fs::path out = folder / (path.filename().string() + ".ofd");
        ASSERT_TRUE(ConvertFile(path.wstring(), out.wstring(), &options));
        std::unique_ptr<CParser> parser(CreateParser(out.wstring()));
        ASSERT_TRUE(parser);
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_TRUE(document);
        const std::string bytes = test::ReadFile(path);
        // The PDF is opened from memory; the stream reference stays in scope for as long as the
        // document is used.
        CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
        std::unique_ptr<PdfDocument> pdf = PdfDocument::Open(stream.Get());
        ASSERT_TRUE(pdf);
        // Equal counts are required before the loop, since the same index addresses the page in
        // both documents.
        ASSERT_EQ(document->GetPageCount(), pdf->GetPageCount());
        // Lists the widgets of the whole document once; the page loop picks out its own by page
        // index.
        const std::vector<PdfSignatureWidget> widgets = ListPdfSignatureWidgets(*pdf);
        for (int i = 0; i < pdf->GetPageCount(); ++i) {
            SCOPED_TRACE(i + 1);
            ++pages;
            PdfPageGeometry geometry;
            ASSERT_TRUE(pdf->GetPageGeometry(i, geometry));
            // The expected pixel size comes from the PDF page's geometry and not from the stored
            // picture, so the size checks below really test the conversion.
            const PageImageSize size = PageImagePixels(geometry.width, geometry.height);
            CLayer* layer = document->GetPage(i)->GetLayer(0);
            // The page must hold a single object in its first layer; a null layer fails here
            // before it is dereferenced.
            ASSERT_TRUE(layer && layer->GetObjectCount() == 1);
            auto* image = dynamic_cast<CImageObject*>(layer->GetObject(0));
            ASSERT_TRUE(image);
            // The image object only names its resource by ID; the picture's bytes hang on the
            // multimedia resource found under it.
            auto media = std::dynamic_pointer_cast<CMultimedia>(
                document->GetResources()->GetResourceByID(image->GetResourceID()));
            ASSERT_TRUE(media);
            std::string jpeg;
            ASSERT_TRUE(ReadWholeStream(media->GetMediaFileStream().Get(), jpeg));
            ImageInfo info;
            const auto* data = reinterpret_cast<const uint8_t*>(jpeg.data());
            // The header is read first because the decoder takes the resulting info as input.
            ASSERT_EQ(ReadImageInfo(data, jpeg.size(), info), kDecodeFinished);
            std::unique_ptr<CFX_DIBitmap> picture;
            ASSERT_EQ(DecodeImage(data, jpeg.size(), info, 0, picture), kDecodeFinished);
            // A wrong size is recorded without stopping; the comparison below then decides whether
            // the figures can be used.
            EXPECT_EQ(picture->GetWidth(), size.width);
            EXPECT_EQ(picture->GetHeight(), size.height);
            std::unique_ptr<PdfPage> page = pdf->LoadPage(i);
            // Drawing straight at the picture's pixel size avoids any resampling, which would add
            // differences of its own.
            auto drawn = CFX_DIBitmap::Create(size.width, size.height, DibFormat::kBgra);
            ASSERT_TRUE(page && drawn);
            // The page is drawn onto opaque white, so unpainted areas come out as white paper.
            drawn->Clear(0xFFFFFFFFu);
            ASSERT_TRUE(page->Render(PdfDisplayMatrix(geometry, 0, 0, size.width, size.height, 0), drawn.get()));
            const test::FidelityFigures figures = test::CompareDrawings(OverWhite(*drawn), OverWhite(*picture));
            ASSERT_TRUE(figures.comparable);
            const bool within = figures.differingPercent <= 1.0 && figures.meanAbsDifference <= 2.5;
            const std::string key = path.filename().string() + "\t" + std::to_string(i + 1);
            // A page over a limit passes only if its "file<TAB>page" key is listed, for example
            // "a.pdf<TAB>3"; the page number counts from 1.
            if (!within)
                EXPECT_NE(std::find(exceptions.begin(), exceptions.end(), key), exceptions.end())
                    << test::FormatFigures(key, figures);
            worstDiffering = std::max(worstDiffering, figures.differingPercent);
            worstMean = std::max(worstMean, figures.meanAbsDifference);

            // MuPDF's own drawing of the page at the picture's size, the
            // rectangles of the signature widgets (a pixel more around
            // them, for their anti-aliased edges) left out.
            std::optional<test::RgbImage> mutool = test::DrawPdfPageSized(path, i + 1, size.width, size.height);
            ASSERT_TRUE(mutool);
            // Both pictures must share one pixel grid, because the rectangles left out are given
            // in its coordinates.
            ASSERT_EQ(mutool->width, size.width);
            ASSERT_EQ(mutool->height, size.height);
            std::vector<test::PixelRect> leftOut;
            // This is the matrix the reader's drawing used, so the widget rectangles land where
            // the page shows them.
            const CFX_Matrix toPixels = PdfDisplayMatrix(geometry, 0, 0, size.width, size.height, 0);
            for (const PdfSignatureWidget& widget : widgets) {
                if (widget.pageIndex != i) continue;
                // In PDF space y grows upwards, so the widget's top, the smaller y, goes in as the
                // bottom edge and top plus height as the top edge.
                const CFX_FloatRect user{widget.rect.left, widget.rect.top, widget.rect.left + widget.rect.width,
                                         widget.rect.top + widget.rect.height};
                const CFX_FloatRect device = toPixels.TransformRect(user);
                // Rounds outwards and adds the extra pixel. Edges at 10.4 and 50.2 give left = 10
                // - 1 = 9 and width = 51 + 1 - 9 = 43, which covers pixels 9 to 51.
                const int left = static_cast<int>(std::floor(device.left)) - 1;
                // In the picture y grows downwards, so the rectangle's bottom, its smaller y, is
                // the upper edge on screen.
                const int top = static_cast<int>(std::floor(device.bottom)) - 1;
                leftOut.push_back({left, top, static_cast<int>(std::ceil(device.right)) + 1 - left,
                                   static_cast<int>(std::ceil(device.top)) + 1 - top});
                ++widgetsLeftOut;
            }
            // On a page without signature widgets the list is empty and the whole picture is
            // compared.
            const test::FidelityFigures againstMutool = test::CompareDrawings(*mutool, OverWhite(*picture), leftOut);
            ASSERT_TRUE(againstMutool.comparable);
            // The limits are the same as for the reader's drawing; only the rectangles left out
            // and the exceptions list differ.
            const bool mutoolWithin = againstMutool.differingPercent <= 1.0 && againstMutool.meanAbsDifference <= 2.5;
            if (!mutoolWithin)
                EXPECT_NE(std::find(mutoolExceptions.begin(), mutoolExceptions.end(), key), mutoolExceptions.end())
                    << test::FormatFigures(key + " against mutool", againstMutool);
            worstMutoolDiffering = std::max(worstMutoolDiffering, againstMutool.differingPercent);
            worstMutoolMean = std::max(worstMutoolMean, againstMutool.meanAbsDifference);
        }
    }
    // Printed when the loop has run to its end; a failed ASSERT leaves the test before this
    // summary.
    std::cout << pages << " page images: worst " << worstDiffering << "% differing, worst mean " << worstMean
              << "; against mutool worst " << worstMutoolDiffering << "% differing, worst mean " << worstMutoolMean
              << ", " << widgetsLeftOut << " signature widgets left out\n";
}

}  // namespace
}  // namespace XK
