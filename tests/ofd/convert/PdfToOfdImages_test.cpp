// PDF to OFD as page images: each page one JPEG image object of 150 dpi over
// the whole page, drawn as the reader draws the PDF page.
#include "ofd/convert/PdfToOfdImages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ofd/convert/ConvertEntry.h"
#include "ofd/convert/ConvertOptions.h"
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
#include "support/Fidelity.h"
#include "tests/ofd/convert/ConvertTestSupport.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace XK {
namespace {

// Spells the path as a wide string, the form in which ConvertFile and CreateParser are given their
// file names here.
std::wstring Wide(const std::filesystem::path& path) { return path.wstring(); }

// The bitmap's pixels laid over white, as RGB.
test::RgbImage ToRgb(const CFX_DIBitmap& bitmap) {
    test::RgbImage image;
    image.width = bitmap.GetWidth();
    image.height = bitmap.GetHeight();
    // Three bytes a pixel; the cast comes before the multiplication so that the product is worked
    // out in size_t and not in int.
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t argb = bitmap.GetPixel(x, y);
            const uint32_t a = argb >> 24;
            uint8_t* out = image.At(x, y);
            for (int k = 0; k < 3; ++k) {
                // The shift runs 16, 8, 0 for k = 0, 1, 2, which takes red, green and blue in that
                // order out of the ARGB value.
                const uint32_t c = (argb >> (16 - 8 * k)) & 0xFF;
                // Source-over on white, with 127 added so that the division rounds to nearest.
                // Alpha 255 gives c back unchanged, alpha 0 gives 255, and black at alpha 128
                // gives (0 + 255 * 127 + 127) / 255 = 127.
                out[k] = static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
            }
        }
    return image;
}

// The picture of the page's one image object, decoded.
std::unique_ptr<CFX_DIBitmap> PagePicture(CDocument* document, CPage* page, CImageObject** imageOut = nullptr) {
    CLayer* layer = page->GetLayer(0);
    // Exactly one object is required, so a null result also tells the caller that the page was not
    // built as a single picture.
    if (!layer || layer->GetObjectCount() != 1) return nullptr;
    auto* image = dynamic_cast<CImageObject*>(layer->GetObject(0));
    if (!image) return nullptr;
    // Set before the bytes are read and decoded, so the caller may hold an image object even when
    // the result is null. The pointer is borrowed from the page.
    if (imageOut) *imageOut = image;
    // The cast gives null both for a missing resource and for one of another kind; the next line
    // handles the two alike.
    auto media = std::dynamic_pointer_cast<CMultimedia>(document->GetResources()->GetResourceByID(image->GetResourceID()));
    if (!media) return nullptr;
    std::string bytes;
    if (!ReadWholeStream(media->GetMediaFileStream().Get(), bytes)) return nullptr;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    ImageInfo info;
    // The type check is part of what the tests prove: a picture stored in any format but JPEG
    // counts as no picture.
    if (ReadImageInfo(data, bytes.size(), info) != kDecodeFinished || info.type != kImageJpeg) return nullptr;
    std::unique_ptr<CFX_DIBitmap> bitmap;
    if (DecodeImage(data, bytes.size(), info, 0, bitmap) != kDecodeFinished) return nullptr;
    return bitmap;
}

// The PDF page as the reader draws it at the picture's size, over white.
std::unique_ptr<CFX_DIBitmap> ReaderDrawing(const std::string& pdfBytes, int index, int width, int height) {
    CStreamRef stream = CreateMemoryStreamCopy(pdfBytes.data(), pdfBytes.size());
    std::unique_ptr<PdfDocument> pdf = PdfDocument::Open(stream.Get());
    PdfPageGeometry geometry;
    // The document is tested first, since the geometry call needs it; a failed open, or an index
    // whose geometry cannot be had, ends in null.
    if (!pdf || !pdf->GetPageGeometry(index, geometry)) return nullptr;
    std::unique_ptr<PdfPage> page = pdf->LoadPage(index);
    auto bitmap = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    if (!page || !bitmap) return nullptr;
    // Opaque white stands for the paper, because a PDF page need not paint its own background.
    bitmap->Clear(0xFFFFFFFFu);
    if (!page->Render(PdfDisplayMatrix(geometry, 0, 0, width, height, 0), bitmap.get())) return nullptr;
    return bitmap;
}

TEST(PdfToOfdImages, PicturePixelsFromWholePoints) {
    struct Case {
        float w, h;
        int px, py;
        float mmW, mmH;
    };
    // The numbers follow from whole points at 0.3527 mm each, then 150 pixels per 25.4 mm with the
    // fraction dropped. 842 points are 296.9734 mm, or 1753.8 pixels, kept as 1753; going straight
    // through 150 / 72 would give 1754. The last case shows that a side below one point becomes 0
    // pixels and 0 mm while the other side keeps its 208.
    const Case kCases[] = {
        {595, 842, 1239, 1753, 209.8565f, 296.9734f},
        {595.9f, 842.9f, 1239, 1753, 209.8565f, 296.9734f},  // points truncated first
        {842, 595, 1753, 1239, 296.9734f, 209.8565f},
        {0.5f, 100, 0, 208, 0.0f, 35.27f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.w);
        const PageImageSize size = PageImagePixels(c.w, c.h);
        EXPECT_EQ(size.width, c.px);
        EXPECT_EQ(size.height, c.py);
        EXPECT_NEAR(PageImageMillimetres(c.w), c.mmW, 1e-4);
        EXPECT_NEAR(PageImageMillimetres(c.h), c.mmH, 1e-4);
    }
}

TEST(PdfToOfdImages, EachPageOneJpegOverThePageDrawnAsTheReaderDraws) {
    test::CTempFolder folder;
    // Portrait, landscape and a small page, so that a size wrongly carried over from one page to
    // the next shows up.
    const std::string pdf = test::SimplePdf({{595, 842}, {842, 595}, {300, 200}},
                                            {"Kelvane page images", "second line of text"});
    test::WriteFile(folder / "in.pdf", pdf);
    ConvertOptions options;
    options.Type = kConvertPdfToOfdImages;
    options.SetPageRange(5, 1);  // read by no page-image conversion
    // Set before the conversion starts, and the call below must still succeed with all three
    // pages.
    options.Cancel = 1;
    ASSERT_TRUE(ConvertFile(Wide(folder / "in.pdf"), Wide(folder / "out.ofd"), &options));

    // The parser must outlive the document, page and image pointers used below, which are raw
    // pointers reached through it.
    std::unique_ptr<CParser> parser(CreateParser(Wide(folder / "out.ofd")));
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    ASSERT_EQ(document->GetPageCount(), 3);
    // The second page, landscape, gives the default page area.
    OfdBox area;
    document->GetPageArea(area, 0);
    EXPECT_NEAR(area.width, 296.9734f, 1e-3);
    EXPECT_NEAR(area.height, 209.8565f, 1e-3);

    // Worked out as in the test above: 300 points are 105.81 mm, or 624.9 pixels, kept as 624; 200
    // points are 70.54 mm, or 416.6 pixels, kept as 416.
    const struct {
        int px, py;
    } kSizes[] = {{1239, 1753}, {1753, 1239}, {624, 416}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CPage* page = document->GetPage(i);
        const CFX_RectF box = page->GetBox(0);
        CImageObject* image = nullptr;
        std::unique_ptr<CFX_DIBitmap> picture = PagePicture(document, page, &image);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->GetWidth(), kSizes[i].px);
        EXPECT_EQ(picture->GetHeight(), kSizes[i].py);
        // An OFD image fills a unit square that the CTM scales up. Scales equal to the page box,
        // with no turn and no shift to the right, make the picture cover the page's full width and
        // height.
        const OfdBox boundary = image->GetBoundary();
        const OfdMatrix ctm = image->GetCTM();
        EXPECT_FLOAT_EQ(boundary.width, box.width);
        EXPECT_FLOAT_EQ(boundary.height, box.height);
        EXPECT_FLOAT_EQ(ctm.a, box.width);
        EXPECT_FLOAT_EQ(ctm.d, box.height);
        EXPECT_EQ(ctm.b, 0);
        EXPECT_EQ(ctm.e, 0);

        // Drawn at the very size of the stored picture, so the two can be compared pixel by pixel
        // without resampling.
        std::unique_ptr<CFX_DIBitmap> drawn = ReaderDrawing(pdf, i, kSizes[i].px, kSizes[i].py);
        ASSERT_TRUE(drawn);
        const test::FidelityFigures figures = test::CompareDrawings(ToRgb(*drawn), ToRgb(*picture));
        ASSERT_TRUE(figures.comparable);
        // JPEG loses a little, so the limits allow small differences instead of asking for equal
        // pixels.
        EXPECT_LE(figures.differingPercent, 1.0) << test::FormatFigures("page", figures);
        EXPECT_LE(figures.meanAbsDifference, 2.5) << test::FormatFigures("page", figures);
    }
    // The first page keeps its own portrait box although the default area of the document is
    // landscape.
    EXPECT_NEAR(document->GetPage(0)->GetBox(0).width, 209.8565f, 1e-3);
    EXPECT_NEAR(document->GetPage(0)->GetBox(0).height, 296.9734f, 1e-3);
}

TEST(PdfToOfdImages, InputsThatGiveNoPackage) {
    test::CTempFolder folder;
    ConvertOptions options;
    options.Type = kConvertPdfToOfdImages;
    // Encrypted with a password that the options never supply, so the converter cannot open it.
    const std::string locked = test::RewritePdf(test::SimplePdf({{100, 100}}), test::PdfCipher::kAes128, "pw");
    // An empty result would turn this input into a second copy of the "empty" case and the locked
    // one would go untested.
    ASSERT_FALSE(locked.empty());
    const struct {
        const char* name;
        std::string bytes;
    } kInputs[] = {{"locked", locked}, {"not a PDF", "hello, this is text"}, {"empty", ""}};
    for (const auto& input : kInputs) {
        SCOPED_TRACE(input.name);
        test::WriteFile(folder / "in.pdf", input.bytes);
        // Written anew for each input, so every failure is checked against an output file that
        // already existed.
        test::WriteFile(folder / "out.ofd", "kept");
        EXPECT_FALSE(ConvertFile(Wide(folder / "in.pdf"), Wide(folder / "out.ofd"), &options));
        // A failed conversion must leave the earlier file at the destination as it was, neither
        // emptied nor half written.
        EXPECT_EQ(test::ReadFile(folder / "out.ofd"), "kept");
    }
    // Null streams must be refused with false and not crash.
    EXPECT_FALSE(ConvertPDFToOFDImages(nullptr, nullptr));
}

TEST(PdfToOfdImages, ADocumentWithoutPagesGivesAnEmptyDocument) {
    // A page tree with no kids: MuPDF opens it with no pages.
    const std::string pdf = test::RewritePdf(
        test::BuildPdfText({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}));
    // Guards the setup: an empty string here would test unreadable input instead of a PDF with no
    // pages.
    ASSERT_FALSE(pdf.empty());
    CStreamRef input = CreateMemoryStreamCopy(pdf.data(), pdf.size());
    CStreamRef output = CreateNamedMemoryStreamShared(L"out.ofd");
    // No pages is a success, unlike the unreadable inputs of the test above: the output must be a
    // package that opens and holds a document.
    ASSERT_TRUE(ConvertPDFToOFDImages(input.Get(), output.Get()));
    std::string bytes;
    ASSERT_TRUE(ReadWholeStream(output.Get(), bytes));
    std::unique_ptr<CParser> parser = test::OpenPackage(bytes);
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetPageCount(), 0);
}

}  // namespace
}  // namespace XK
