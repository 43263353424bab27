// PDF to OFD as objects, checked by their pixels: small PDFs made by the
// test, converted, drawn by our renderer and compared with MuPDF's drawing
// of the PDF page at the same size (2 pixels per point, the resolution of
// the pictures the converter makes). The cases are the fills, shadings,
// images and text whose OFD form is a picture or a native object that has
// to draw as the PDF does: tiling patterns (coloured, uncoloured, turned,
// on text, strokes, stencil masks and in forms), radial and function
// shadings, the mesh shadings, Matte images and vertical text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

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
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/ImageDecoder.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/render/RenderPage.h"
#include "support/Fidelity.h"
#include "tests/ofd/convert/ConvertTestSupport.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace XK {
namespace {

using test::FidelityFigures;
using test::RgbImage;

// The page size in points. OnePage writes the same 200 x 100 into its MediaBox as plain text, so a
// change here has to be made there too. At 2 pixels per point each drawing is 400 x 200 pixels.
constexpr float kPageWidth = 200;
constexpr float kPageHeight = 100;
constexpr int kPixelsPerPoint = 2;

// Both drawings and the converter's pictures go through this before they are compared, so
// transparent parts count as white paper on either side.
RgbImage ToRgb(const CFX_DIBitmap& bitmap) {
    RgbImage image;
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
                // The added 127 rounds to nearest. A pixel of alpha 0 becomes 255 whatever its
                // colour, and one of alpha 255 keeps its colour exactly.
                out[k] = static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
            }
        }
    return image;
}

// One 200 x 100 pt page with the content, its resources (dictionary text
// without the brackets) and more objects numbered from 5.
std::string OnePage(const std::string& content, const std::string& resources,
                    const std::vector<std::string>& more) {
    // An object's number is its place in this list counted from 1: catalog 1, page tree 2, page 3,
    // content 4. The references in the texts rely on that order, and so does every case that names
    // objects 5, 6 or 7.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << " + resources + " >> >>",
        test::PdfStreamObject("", content)};
    objects.insert(objects.end(), more.begin(), more.end());
    // Comes back empty when the rewrite fails, which the test checks before it goes on.
    return test::RewritePdf(test::BuildPdfText(objects));
}

// The first page as MuPDF draws it (the reader's PDF drawing) on white.
std::unique_ptr<CFX_DIBitmap> MuPdfDrawing(const std::string& pdf, int width, int height) {
    CStreamRef stream = CreateMemoryStreamCopy(pdf.data(), pdf.size());
    std::unique_ptr<PdfDocument> document = PdfDocument::Open(stream.Get());
    PdfPageGeometry geometry;
    // The document is tested before its geometry is asked for; any failure in this function ends
    // in null, which the test treats as fatal.
    if (!document || !document->GetPageGeometry(0, geometry)) return nullptr;
    std::unique_ptr<PdfPage> page = document->LoadPage(0);
    auto bitmap = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    if (!page || !bitmap) return nullptr;
    bitmap->Clear(0xFFFFFFFFu);
    // The matrix fits the page to the whole bitmap with no offset, the same frame that the
    // converted page is drawn into.
    if (!page->Render(PdfDisplayMatrix(geometry, 0, 0, width, height, 0), bitmap.get())) return nullptr;
    return bitmap;
}

// The part of the drawing at (left, top), of the size.
RgbImage Crop(const RgbImage& page, int left, int top, int width, int height) {
    RgbImage out;
    out.width = width;
    out.height = height;
    // Filled with white first, so a part that reaches past the page compares as blank paper. With
    // left = -2 the first two columns are not copied and stay white.
    out.rgb.assign(static_cast<size_t>(width) * height * 3, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (left + x >= 0 && left + x < page.width && top + y >= 0 && top + y < page.height)
                std::copy_n(page.At(left + x, top + y), 3, out.At(x, y));
    return out;
}

// What one conversion yields. The parser has to stay here with the rest, since document and
// pictures are raw pointers into what it holds. Moving the struct is harmless to them, because
// only the owning pointer moves and not the parser itself.
struct Drawn {
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
    // Null unless the conversion, the opening and the drawing all went through, so this one field
    // tells the test whether the rest can be used.
    std::unique_ptr<CFX_DIBitmap> bitmap;
    std::vector<CImageObject*> pictures;  // image objects on the page, in page blocks too
};

// Walks the block depth first and adds images in the order they are met, so the first picture
// found stays at the front. A null block adds nothing, as the loop condition tests it on each
// round.
void CollectImages(CPageBlockObject* block, std::vector<CImageObject*>& out) {
    for (int i = 0; block && i < block->GetObjectCount(); ++i) {
        CGraphicObject* object = block->GetObject(i);
        if (auto* inner = dynamic_cast<CPageBlockObject*>(object)) CollectImages(inner, out);
        else if (auto* image = dynamic_cast<CImageObject*>(object)) out.push_back(image);
    }
}

// The image object's picture, decoded; null when it is no PNG.
std::unique_ptr<CFX_DIBitmap> DecodedPicture(CDocument* document, CImageObject* image) {
    auto media =
        std::dynamic_pointer_cast<CMultimedia>(document->GetResources()->GetResourceByID(image->GetResourceID()));
    std::string bytes;
    if (!media || !ReadWholeStream(media->GetMediaFileStream().Get(), bytes)) return nullptr;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    ImageInfo info;
    std::unique_ptr<CFX_DIBitmap> bitmap;
    // The order matters: ReadImageInfo fills info, which the type check and DecodeImage then use.
    // Insisting on PNG, which is lossless, is what lets the test hold the picture to tight limits.
    if (ReadImageInfo(data, bytes.size(), info) != kDecodeFinished || info.type != kImagePng ||
        DecodeImage(data, bytes.size(), info, 0, bitmap) != kDecodeFinished)
        return nullptr;
    return bitmap;
}

// The PDF converted as objects and its first page drawn by our renderer.
Drawn ConvertAndDraw(const std::string& pdf, int width, int height) {
    Drawn drawn;
    ConvertOptions options;
    options.Type = kConvertPdfToOfd;
    CStreamRef input = CreateMemoryStreamCopy(pdf.data(), pdf.size());
    CStreamRef output = CreateNamedMemoryStreamShared(L"out.ofd");
    std::string bytes;
    // Any failure on the way returns the struct as filled so far, with bitmap still null.
    if (!ConvertStreams(input.Get(), output.Get(), &options, false) || !ReadWholeStream(output.Get(), bytes))
        return drawn;
    drawn.parser = test::OpenPackage(bytes);
    drawn.document = drawn.parser ? drawn.parser->GetDocument(DocRef{0, -1}) : nullptr;
    CPage* page = drawn.document ? drawn.document->GetPage(0) : nullptr;
    if (!page) return drawn;
    CLayer* layer = page->GetLayer(0);
    // The layer is walked here and only its page blocks go to CollectImages, so pictures lying
    // directly on the layer and nested ones end up in one list in page order.
    for (int i = 0; layer && i < layer->GetObjectCount(); ++i) {
        CGraphicObject* object = layer->GetObject(i);
        if (auto* block = dynamic_cast<CPageBlockObject*>(object)) CollectImages(block, drawn.pictures);
        else if (auto* image = dynamic_cast<CImageObject*>(object)) drawn.pictures.push_back(image);
    }
    auto bitmap = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    if (!bitmap) return drawn;
    // White paper under the page, as in MuPdfDrawing, so unpainted areas are equal in both
    // drawings.
    bitmap->Clear(0xFFFFFFFFu);
    RenderOutcome outcome;
    // A drawing that finishes but reports a problem counts as failed too; otherwise an object left
    // out would show only as a difference in pixels.
    if (!RenderPageToBitmap(page, GetPageFitMatrix(page, width, height, 0), bitmap.get(), nullptr, nullptr,
                            kDeviceBitmap, &outcome) ||
        !outcome.problem.empty())
        return drawn;
    // Handed over last, after every check has passed.
    drawn.bitmap = std::move(bitmap);
    return drawn;
}

// A coloured 20 x 20 pt cell: a red square at its lower left, a blue one
// at its upper right.
std::string CheckerPattern(const std::string& extra = {}) {
    // The other two quarters of the cell stay unpainted, so the page shows through them. One cell
    // is 40 x 40 pixels in the drawings. The extra text goes inside the pattern's dictionary,
    // after its resources.
    return test::PdfStreamObject("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] "
                                 "/XStep 20 /YStep 20 /Resources << >> " +
                                     extra,
                                 "1 0 0 rg 0 0 10 10 re f 0 0 1 rg 10 10 10 10 re f");
}

// The bytes of a mesh's values, each 0..255 in one byte.
std::string Bytes(const std::vector<int>& values) {
    std::string out;
    // Goes through uint8_t so that values above 127 keep their bit pattern where char is signed.
    // Zero bytes are kept, as the string carries its length.
    for (int v : values) out += static_cast<char>(static_cast<uint8_t>(v));
    return out;
}

// Spreads coordinate bytes 0..255 over the page, x to 0..200 and y to 0..100, and colour bytes to
// 0..1. A vertex with bytes 10, 10 lies at about (7.8, 3.9) points.
const char* const kMeshDecode = "/Decode [0 200 0 100 0 1 0 1 0 1]";

// One page to build and what to expect of it. The content, resources and more fields are passed to
// OnePage in that order, and name labels the trace, the printed figures and the dumped files.
struct PixelCase {
    const char* name;
    std::string content;
    std::string resources;
    // The first entry becomes object 5, the next 6 and so on; the resources refer to them by these
    // numbers.
    std::vector<std::string> more;
    // Also decides how strictly the case is checked: when true, the first picture is decoded and
    // compared by itself as well as the page.
    bool picture;  // the object becomes a picture (else native)
};

std::vector<PixelCase> PixelCases() {
    const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>";
    std::vector<PixelCase> cases;
    // The green square leaves a plain colour in the graphics state, which the pattern has to
    // replace for the second path.
    cases.push_back({"tiling pattern filling a path after a plain colour",
                     "0 1 0 rg 5 5 20 20 re f /Pattern cs /P1 scn 30 10 150 80 re f", "/Pattern << /P1 5 0 R >>",
                     {CheckerPattern()}, true});
    // The pattern is set once and used by two fills with a gap from x = 80 to 95, so the second
    // path depends on the pattern still being current after the first.
    cases.push_back({"two paths of one tiling pattern, each its own picture",
                     "/Pattern cs /P1 scn 10 10 70 80 re f 95 15 95 70 re f", "/Pattern << /P1 5 0 R >>",
                     {CheckerPattern()}, true});
    // The cell names no colour of its own. The three numbers before /P2 are read in DeviceRGB, the
    // space given beside /Pattern, and paint both squares dark green.
    cases.push_back({"uncoloured tiling pattern in the colour given",
                     "/CS0 cs 0 0.6 0 /P2 scn 20 10 160 80 re f",
                     "/ColorSpace << /CS0 [/Pattern /DeviceRGB] >> /Pattern << /P2 5 0 R >>",
                     {test::PdfStreamObject("/Type /Pattern /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 12 12] "
                                            "/XStep 12 /YStep 12 /Resources << >>",
                                            "0 0 6 6 re f 6 6 6 6 re f")},
                     true});
    // The matrix turns the cells by about 37 degrees and moves them by (7, 3); its factor is 1, as
    // 0.8 squared plus 0.6 squared is 1. Steps of 16 and 14 for a 10 x 10 cell leave gaps of 6 and
    // 4 points that must stay unpainted.
    cases.push_back({"turned and scaled tiling pattern with steps apart from its cell",
                     "/Pattern cs /P1 scn 10 10 180 80 re f", "/Pattern << /P1 5 0 R >>",
                     {test::PdfStreamObject("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] "
                                            "/XStep 16 /YStep 14 /Matrix [0.8 0.6 -0.6 0.8 7 3] /Resources << >>",
                                            "1 0.5 0 rg 0 0 10 10 re f 0 0 0 RG 1 w 0 0 m 10 10 l S")},
                     true});
    // Here the glyph outlines bound the pattern instead of a path. The pattern is still object 5,
    // and the font follows as object 6.
    cases.push_back({"text filled with a tiling pattern", "BT /F1 60 Tf /Pattern cs /P1 scn 15 25 Td (Kel) Tj ET",
                     "/Font << /F1 6 0 R >> /Pattern << /P1 5 0 R >>", {CheckerPattern(), helvetica}, true});
    // Capital CS and SCN set the stroking colour, so the pattern fills the outline of the 14 point
    // line with its round caps, not the area between the points.
    cases.push_back({"a wide stroke in a tiling pattern",
                     "/Pattern CS /P1 SCN 14 w 1 J 20 50 m 100 85 l 180 15 l S", "/Pattern << /P1 5 0 R >>",
                     {CheckerPattern()}, true});
    // The mask is 8 x 4 samples at one bit each, so one byte makes a row and the string is given
    // its length of 4. Stretched to 160 x 80 points, a sample covers 20 x 20, the size of a
    // pattern cell, but shifted by (20, 10) from the cells.
    cases.push_back({"a stencil mask painted with a tiling pattern",
                     "/Pattern cs /P1 scn q 160 0 0 80 20 10 cm /M Do Q", "/Pattern << /P1 5 0 R >> /XObject << /M 6 0 R >>",
                     {CheckerPattern(),
                      test::PdfStreamObject("/Type /XObject /Subtype /Image /Width 8 /Height 4 /ImageMask true "
                                            "/BitsPerComponent 1",
                                            std::string("\x3C\x7E\xE7\xC3", 4))},
                     true});
    // A pattern starts from the space of the form that names it. The two shifts add up to (43,
    // 22), so tiles laid from the page's corner instead would be off by 3 and 2 points, or 6 and 4
    // pixels.
    cases.push_back({"a tiling pattern named in a form, in the form's space",
                     "q 1 0 0 1 40 20 cm /Fm Do Q", "/XObject << /Fm 5 0 R >>",
                     {test::PdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 120 60] /Matrix [1 0 0 1 3 2] "
                                            "/Resources << /Pattern << /P1 6 0 R >> >>",
                                            "/Pattern cs /P1 scn 0 0 120 60 re f"),
                      CheckerPattern()},
                     true});
    // With this Domain the colour function runs from 0.2 to 0.8 and not from end to end: the inner
    // circle has (0.8, 0.8, 0.2) and the outer (0.2, 0.2, 0.8). The extends carry these two
    // colours on, inward and over the rest of the page.
    cases.push_back({"radial shading with Domain [0.2 0.8] and extends", "/Sh sh", "/Shading << /Sh 5 0 R >>",
                     {"<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [100 50 5 110 50 45] /Domain [0.2 0.8] "
                      "/Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0 1] /N 1 >> >>"},
                     false});
    // The axis runs from x = 20 to x = 180, exactly the width of the path, so both end colours
    // fall on its edges.
    cases.push_back({"axial shading pattern filling a path", "/Pattern cs /S1 scn 20 10 160 80 re f",
                     "/Pattern << /S1 5 0 R >>",
                     {"<< /Type /Pattern /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
                      "/Coords [20 0 180 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0.5 1] /N 1 >> "
                      ">> >>"},
                     false});
    // The function gets x and y on its stack and adds 0.5, which makes the three results red = x,
    // green = y, blue = 0.5. The matrix stretches the unit square over the page, so its middle
    // comes out as an even grey.
    cases.push_back({"function shading (type 1)", "/Sh sh", "/Shading << /Sh 5 0 R >>",
                     {"<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [200 0 0 100 0 0] "
                      "/Function 6 0 R >>",
                      test::PdfStreamObject("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 0.5 }")},
                     true});
    // Each vertex takes six bytes: a flag, x, y and three colour values. Flag 0 starts a new
    // triangle, so the 18 bytes are one triangle with a red, a green and a blue corner.
    cases.push_back({"free-form triangle mesh (type 4)", "/Sh sh", "/Shading << /Sh 5 0 R >>",
                     {test::PdfStreamObject(std::string("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 "
                                                        "/BitsPerComponent 8 /BitsPerFlag 8 ") +
                                                kMeshDecode,
                                            Bytes({0, 10, 10, 255, 0, 0, 0, 240, 20, 0, 255, 0, 0, 120, 240, 0, 0, 255}))},
                     true});
    // A lattice has no flags, so a vertex takes five bytes. Four vertices at two to a row make a
    // single four-sided cell.
    cases.push_back({"lattice mesh (type 5)", "/Sh sh", "/Shading << /Sh 5 0 R >>",
                     {test::PdfStreamObject(std::string("/ShadingType 5 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 "
                                                        "/BitsPerComponent 8 /VerticesPerRow 2 ") +
                                                kMeshDecode,
                                            Bytes({20, 20, 255, 0, 0, 230, 30, 0, 255, 0, 10, 230, 0, 0, 255, 240, 220,
                                                   255, 255, 0}))},
                     true});
    // A patch over the page: the twelve edge points from the lower left
    // corner up, along the top, down the right and back along the bottom.
    const std::vector<int> edge = {20, 20, 10, 100, 30, 170, 20, 235, 80, 250, 160, 220, 235, 235,
                                   250, 160, 220, 80, 235, 20, 160, 40, 80, 5};
    // The leading 0 is the flag of a patch that shares no edge with one before it. With 24
    // coordinates and 12 colour values the patch takes 37 bytes.
    std::vector<int> coons = {0};
    coons.insert(coons.end(), edge.begin(), edge.end());
    // One colour for each corner, in the order in which the edge passes them: red at the lower
    // left, green at the upper left, blue at the upper right, yellow at the lower right.
    for (int v : {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 200, 0}) coons.push_back(v);
    cases.push_back({"Coons patch mesh (type 6)", "/Sh sh", "/Shading << /Sh 5 0 R >>",
                     {test::PdfStreamObject(std::string("/ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 "
                                                        "/BitsPerComponent 8 /BitsPerFlag 8 ") +
                                                kMeshDecode,
                                            Bytes(coons))},
                     true});
    // The same outline and corner colours as the Coons patch. Only the inner points are added, and
    // they have to stand between the edge and the colours, which makes 45 bytes.
    std::vector<int> tensor = {0};
    tensor.insert(tensor.end(), edge.begin(), edge.end());
    for (int v : {90, 90, 90, 160, 160, 160, 160, 90}) tensor.push_back(v);  // the four inner points
    for (int v : {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 200, 0}) tensor.push_back(v);
    cases.push_back({"tensor patch mesh (type 7)", "/Sh sh", "/Shading << /Sh 5 0 R >>",
                     {test::PdfStreamObject(std::string("/ShadingType 7 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 "
                                                        "/BitsPerComponent 8 /BitsPerFlag 8 ") +
                                                kMeshDecode,
                                            Bytes(tensor))},
                     true});
    // Colours premultiplied with a grey Matte under a soft mask that fades
    // from left to right.
    std::string samples, mask;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Runs from 31 in the first column to 255 in the last, so no column is fully
            // transparent and the last one holds its true colour.
            const int m = 32 * x + 31;
            // The same grey as the 0.502 in the mask's Matte entry, since 0.502 * 255 is 128. The
            // two have to agree, or undoing the premultiplication gives wrong colours.
            const int matte = 128;
            const int red = 255, green = 40 * y, blue = 0;
            // Each value is drawn towards the grey by the mask. In column 3, m is 127, so red 255
            // is stored as 128 + 127 * 127 / 255 = 191 and blue 0 as 65. A reader has to undo this
            // before it applies the mask.
            for (int c : {red, green, blue}) samples += static_cast<char>(static_cast<uint8_t>(matte + (c - matte) * m / 255));
            mask += static_cast<char>(static_cast<uint8_t>(m));
        }
    // The picture field is false although the page does get an image object: it comes from the
    // PDF's own image, not from a drawing turned into a picture. Image and mask are both 8 x 4,
    // since Matte works sample by sample.
    cases.push_back({"image with a Matte soft mask", "q 160 0 0 80 20 10 cm /Im Do Q", "/XObject << /Im 5 0 R >>",
                     {test::PdfStreamObject("/Type /XObject /Subtype /Image /Width 8 /Height 4 /ColorSpace /DeviceRGB "
                                            "/BitsPerComponent 8 /SMask 6 0 R",
                                            samples),
                      test::PdfStreamObject("/Type /XObject /Subtype /Image /Width 8 /Height 4 /ColorSpace /DeviceGray "
                                            "/BitsPerComponent 8 /Matte [0.502 0.502 0.502]",
                                            mask)},
                     false});
    // Vertical CJK text, Identity-V, in a font the PDF does not embed (MuPDF
    // draws it with its CJK stand-in, which the converter stores).
    cases.push_back({"vertical CJK text (Identity-V)", "BT /F1 24 Tf 100 90 Td <03E803E903EA03EB> Tj ET",
                     "/Font << /F1 5 0 R >>",
                     {"<< /Type /Font /Subtype /Type0 /BaseFont /SimSun /Encoding /Identity-V /DescendantFonts [6 0 R] >>",
                      "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /SimSun /CIDSystemInfo << /Registry (Adobe) "
                      "/Ordering (GB1) /Supplement 2 >> /FontDescriptor 7 0 R /DW 1000 >>",
                      "<< /Type /FontDescriptor /FontName /SimSun /Flags 4 /FontBBox [0 -141 1000 859] /ItalicAngle 0 "
                      "/Ascent 859 /Descent -141 /CapHeight 683 /StemV 80 >>"},
                     false});
    return cases;
}

TEST(PdfToOfdPixels, ObjectsDrawAsMuPdfDrawsThem) {
    const int width = static_cast<int>(kPageWidth) * kPixelsPerPoint;
    const int height = static_cast<int>(kPageHeight) * kPixelsPerPoint;
    for (const PixelCase& c : PixelCases()) {
        SCOPED_TRACE(c.name);
        const std::string pdf = OnePage(c.content, c.resources, c.more);
        ASSERT_FALSE(pdf.empty());
        std::unique_ptr<CFX_DIBitmap> expected = MuPdfDrawing(pdf, width, height);
        ASSERT_TRUE(expected);
        const Drawn drawn = ConvertAndDraw(pdf, width, height);
        ASSERT_TRUE(drawn.bitmap);
        // Checks the form as well as the look: native cases must leave no image object on the
        // page. The Matte case is the exception and is found by its name, so renaming it in
        // PixelCases means changing it here too.
        EXPECT_EQ(!drawn.pictures.empty(), c.picture || c.name == std::string("image with a Matte soft mask"));
        const RgbImage want = ToRgb(*expected);
        const FidelityFigures figures = test::CompareDrawings(want, ToRgb(*drawn.bitmap));
        ASSERT_TRUE(figures.comparable);
        std::cout << test::FormatFigures(c.name, figures) << "\n";
        // Something was drawn: the cases paint a good part of the page.
        int64_t painted = 0;
        // A pixel counts as painted when at least one of its channels is below 200, so faint tints
        // and softened edges are left out.
        for (size_t i = 0; i < want.rgb.size(); i += 3)
            if (want.rgb[i] < 200 || want.rgb[i + 1] < 200 || want.rgb[i + 2] < 200) ++painted;
        // More than 80000 / 50 = 1600 pixels have to be painted in MuPDF's drawing. Without this,
        // a broken test PDF could pass by comparing two blank pages.
        EXPECT_GT(painted, static_cast<int64_t>(width) * height / 50);
        // The page as our renderer draws the package (a picture it draws
        // resampled, which softens a few of its edges).
        EXPECT_LE(figures.differingPercent, 4.0);
        EXPECT_LE(figures.meanAbsDifference, 6.0);
        // Damage gathered in one place hardly moves the figures for the whole page, so the worst
        // tile has a limit of its own.
        EXPECT_LE(figures.worstTilePercent, 15.0);
        // A picture the converter made shows what MuPDF draws under it,
        // pixel for pixel.
        if (c.picture) {
            // Ends the test before front() is called on an empty list, which would be undefined
            // behaviour; the EXPECT above only records the failure.
            ASSERT_FALSE(drawn.pictures.empty());
            std::unique_ptr<CFX_DIBitmap> picture = DecodedPicture(drawn.document, drawn.pictures.front());
            ASSERT_TRUE(picture);
            const RgbImage ours = ToRgb(*picture);
            // MuPDF's drawing of the page under the picture's Boundary, when
            // that lies on whole pixels (MuPDF cannot draw the page again
            // moved: it keeps a pattern's drawn tile by its scale alone).
            const OfdBox boundary = drawn.pictures.front()->GetBoundary();
            // Boundary is in millimetres, and 0.35277778 is 25.4 / 72, the millimetres in a point.
            // A picture starting 30 points from the left has x = 10.5833, which gives 30 points
            // and so pixel 60.
            const float left = boundary.x / 0.35277778f * kPixelsPerPoint;
            const float top = boundary.y / 0.35277778f * kPixelsPerPoint;
            // The allowance of 0.02 pixel takes up the rounding of the millimetre values: 59.99
            // counts as a whole pixel, 59.5 does not.
            const bool whole = std::fabs(left - std::round(left)) < 0.02f && std::fabs(top - std::round(top)) < 0.02f;
            // Rounded and not cut off, or 59.99 would start the crop at 59, a pixel too early. The
            // crop takes the picture's own size, so both sides of the comparison match.
            const FidelityFigures own = test::CompareDrawings(
                Crop(want, static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)), ours.width,
                     ours.height),
                ours);
            ASSERT_TRUE(own.comparable);
            std::cout << test::FormatFigures(std::string(c.name) + " (its picture)", own) << "\n";
            // A picture that starts between two pixels cannot line up with the page drawing, so
            // its edges differ even when it is right; the wider limits are for that case.
            EXPECT_LE(own.differingPercent, whole ? 0.5 : 5.0);
            EXPECT_LE(own.meanAbsDifference, whole ? 1.5 : 4.0);
            EXPECT_LE(own.worstTilePercent, whole ? 10.0 : 15.0);
        }
        // With the variable unset nothing is written. The EXPECT checks above do not stop the
        // test, so a case that misses its limits is still dumped, while a failed ASSERT leaves
        // before this point.
        if (const char* dump = std::getenv("KR_FIDELITY_DUMP")) {
            std::string file = c.name;
            // Turns the case's name into a plain file name: "lattice mesh (type 5)" becomes
            // "lattice-mesh--type-5-". The cast is needed because isalnum is undefined for
            // negative char values.
            for (char& ch : file)
                if (!isalnum(static_cast<unsigned char>(ch))) ch = '-';
            test::WriteDiffImage(std::filesystem::path(dump) / (file + "-diff.ppm"), want, figures);
            test::WritePpm(std::filesystem::path(dump) / (file + "-ours.ppm"), ToRgb(*drawn.bitmap));
            test::WritePpm(std::filesystem::path(dump) / (file + "-mupdf.ppm"), want);
            test::WriteFile(std::filesystem::path(dump) / (file + ".pdf"), pdf);
        }
    }
}

}  // namespace
}  // namespace XK
