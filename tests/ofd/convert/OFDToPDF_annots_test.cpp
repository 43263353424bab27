// OFD annotations and seal stamps to PDF annotations: subtypes and flags,
// appearances as Form XObjects drawn as the reader draws them, highlight
// quadrilaterals, vertices, the skip flags, and OFD seals as pictures.
#include <gtest/gtest.h>

#include <iostream>

#include "ofd/convert/CConvert_OFDToPDF.h"
#include "ofd/convert/OFDToPDF_p.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/convert/ConvertTestSupport.h"
#include "ofd/convert/OfdToPdfSupport.h"

namespace XK::test {
namespace {

// A package whose first page carries the annotations (children of its
// PageAnnot part).
std::string AnnotatedPage(const std::string& layers, const std::string& annots) {
    OfdPackageSpec spec;
    spec.pages.push_back({layers, {}, {}});
    spec.documentRest = "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>";
    // Two levels of lookup lead to the annotations: Annotations.xml ties PageID 1000 to a file,
    // and that file holds the annotations themselves. FileLoc is relative to the folder of
    // Annotations.xml, so Page_0/Annotation.xml is the part under Doc_0/Annots. The PageID must
    // match the ID that the first page gets in the built package.
    spec.extraParts = {
        {"Doc_0/Annots/Annotations.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Annotations ") +
                                             kOfdNs +
                                             "><ofd:Page PageID=\"1000\"><ofd:FileLoc>Page_0/Annotation.xml"
                                             "</ofd:FileLoc></ofd:Page></ofd:Annotations>"},
        {"Doc_0/Annots/Page_0/Annotation.xml",
         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:PageAnnot ") + kOfdNs + ">" + annots +
             "</ofd:PageAnnot>"}};
    return BuildOfd(spec);
}

// The boundary is "x y width height" in millimetres on the page, and the objects are placed
// relative to its corner. The strings go in unescaped, so they must already be valid XML.
std::string Annot(uint32_t id, const std::string& attributes, const std::string& boundary, const std::string& objects) {
    return "<ofd:Annot ID=\"" + std::to_string(id) + "\" " + attributes + "><ofd:Appearance Boundary=\"" + boundary +
           "\">" + objects + "</ofd:Appearance></ofd:Annot>";
}

TEST(OfdToPdfAnnots, SubtypesAndFlags) {
    using ofdtopdf::AnnotSubtype;
    EXPECT_STREQ(AnnotSubtype(0, L""), "Link");
    // The subtype is ignored here: Highlight wins over Cloudy because the type alone decides. Only
    // type 1 below is resolved by its subtype, where the match is case-sensitive, so "line" falls
    // back to Watermark just as an unknown name does.
    EXPECT_STREQ(AnnotSubtype(2, L"Cloudy"), "Highlight");
    EXPECT_STREQ(AnnotSubtype(3, L""), "Stamp");
    EXPECT_STREQ(AnnotSubtype(4, L""), "Watermark");
    for (const auto& [ofd, pdf] : std::vector<std::pair<std::wstring, std::string>>{
             {L"Cloudy", "Polygon"}, {L"Arrow", "Line"}, {L"AreaHighlight", "Highlight"}, {L"Ink", "Ink"},
             {L"Squiggly", "Squiggly"}, {L"Rectangle", "Rectangle"}, {L"Whatever", "Watermark"}, {L"line", "Watermark"}})
        EXPECT_EQ(AnnotSubtype(1, ofd), pdf);
    // The arguments are print, no zoom, no rotate and read-only, worth 4, 8, 16 and 64 in the PDF
    // flags.
    EXPECT_EQ(ofdtopdf::AnnotFlags(false, true, false, false), 8);
    EXPECT_EQ(ofdtopdf::AnnotFlags(true, false, true, true), 4 | 16 | 64);
}

TEST(OfdToPdfAnnots, AppearanceBecomesTheNormalAppearance) {
    const std::string ofd = AnnotatedPage(
        Layer(FilledBox("0 0 10 10", "0 0 255")),
        Annot(1, "Type=\"Path\" Subtype=\"Cloudy\" Print=\"false\" NoZoom=\"true\" ReadOnly=\"false\"", "50 60 40 20",
              FilledBox("5 5 20 10", "255 0 0")) +
            Annot(2, "Type=\"Path\" Subtype=\"Line\" Visible=\"false\"", "50 100 40 20", FilledBox("0 0 5 5", "0 255 0")) +
            Annot(3, "Type=\"Highlight\"", "20 150 60 10", FilledBox("0 0 60 10", "255 255 0")));
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    CPDF_Array annots = pdf.Page(0).GetArrayFor("Annots");
    ASSERT_TRUE(annots);
    ASSERT_EQ(annots.GetCount(), 2u);  // the invisible one is left out
    CPDF_Dictionary cloudy = annots.GetDirectObjectAt(0).AsDictionary();
    EXPECT_EQ(cloudy.GetNameFor("Subtype"), "Polygon");
    // Only NoZoom remains, because Print and ReadOnly are switched off explicitly in the source.
    EXPECT_EQ(cloudy.GetIntegerFor("F"), 8);
    EXPECT_TRUE(cloudy.GetDictFor("P").IsSameObject(pdf.Page(0)));
    std::vector<float> rect;
    for (size_t i = 0; i < 4; ++i) rect.push_back(cloudy.GetArrayFor("Rect").GetNumberAt(i));
    // One millimetre is written as 2.835 units, so the left edge is 50 x 2.835 = 141.75 and the
    // right one 90 x 2.835 = 255.15. PDF counts y upwards, so the lower edge comes from the box's
    // bottom at 60 + 20 = 80 mm below the page top: 841.995 - 226.8 = 615.195.
    EXPECT_NEAR(rect[0], 141.75f, 0.01);
    EXPECT_NEAR(rect[1], 841.995f - 80 * 2.835f, 0.01);
    EXPECT_NEAR(rect[2], 255.15f, 0.01);
    EXPECT_NEAR(rect[3], 841.995f - 60 * 2.835f, 0.01);
    CPDF_Stream form = cloudy.GetDictFor("AP").GetStreamFor("N");
    ASSERT_TRUE(form);
    EXPECT_NEAR(form.GetDict().GetArrayFor("BBox").GetNumberAt(2), 113.4f, 0.01);
    std::string content;
    ASSERT_TRUE(form.GetData(content));
    // The appearance in the box's own millimetres: 5 mm in, 20 mm high box.
    EXPECT_NE(content.find("1 0 0 rg\n2.835 0 0 -2.835 14.175 42.525 cm "), std::string::npos) << content;

    CPDF_Dictionary highlight = annots.GetDirectObjectAt(1).AsDictionary();
    EXPECT_EQ(highlight.GetNameFor("Subtype"), "Highlight");
    EXPECT_EQ(highlight.GetIntegerFor("F"), 4 | 64);  // Print and ReadOnly by default
    // Four corners with two coordinates each.
    ASSERT_EQ(highlight.GetArrayFor("QuadPoints").GetCount(), 8u);
    std::string highlightContent;
    ASSERT_TRUE(highlight.GetDictFor("AP").GetStreamFor("N").GetData(highlightContent));
    EXPECT_NE(highlightContent.find(" gs "), std::string::npos);
    CPDF_Dictionary multiply =
        highlight.GetDictFor("AP").GetStreamFor("N").GetDict().GetDictFor("Resources").GetDictFor("ExtGState").GetDictFor("JE1");
    // Multiply lets the page content beneath the yellow stay readable; a normal blend would cover
    // it.
    EXPECT_EQ(multiply.GetNameFor("BM"), "Multiply");
    EXPECT_EQ(QpdfProblems(pdf.bytes), "");

    ConvertOptions options;
    options.SetSkipFlags(kSkipAnnotations);
    ConvertedPdf skipped = ConvertOfd(ofd, options);
    ASSERT_TRUE(skipped.converted);
    // The key itself must be absent, not present with an empty array, and the page content must be
    // the same as in the full conversion.
    EXPECT_FALSE(skipped.Page(0).KeyExist("Annots"));
    EXPECT_EQ(skipped.Content(0), pdf.Content(0));

    // Placed after the structural checks, so those still run on a machine without the drawing
    // tool.
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    std::optional<RgbImage> drawn = DrawPdfBytes(pdf.bytes, 1, 96);
    ASSERT_TRUE(drawn);
    OpenedPackageFixture fixture(ofd);
    // The source page is drawn at the pixel size of the PDF drawing, because images of different
    // sizes are not comparable.
    const FidelityFigures figures =
        CompareDrawings(DrawOfdPage(fixture.document->GetPage(0), drawn->width, drawn->height), *drawn);
    std::cout << FormatFigures("annotations", figures) << "\n";
    EXPECT_LE(figures.differingPercent, 0.5);
}

TEST(OfdToPdfAnnots, VerticesMappedAxisByAxis) {
    const float h = 2.835f * 20;
    const CFX_Matrix a(2.835f, 0, 0, -2.835f, 0, h);
    // Space, tab and line break all separate numbers, which are then taken in pairs. With h = 56.7
    // the first point maps to y = 0 and the second to -56.7: a point outside the box is kept, not
    // clipped.
    const std::vector<float> v = ofdtopdf::ParseVertices(a, L"10 20\t30\n40");
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0], 28.35f, 1e-3);
    EXPECT_NEAR(v[1], h - 56.7f, 1e-3);
    EXPECT_NEAR(v[2], 85.05f, 1e-3);
    EXPECT_NEAR(v[3], h - 113.4f, 1e-3);
    EXPECT_TRUE(ofdtopdf::ParseVertices(a, L"  ").empty());
}

// An OFD seal of 40 x 40 mm at 6 pixels a point: 680 x 680 pixels, clear
// where the seal draws nothing.
TEST(OfdToPdfAnnots, OfdSealPictureIsClearAroundItsDrawing) {
    OfdPackageSpec spec;
    spec.pageArea = "<ofd:PhysicalBox>0 0 40 40</ofd:PhysicalBox>";
    spec.pages.push_back({Layer(FilledBox("10 10 20 20", "255 0 0")), {}, {}});
    const std::string seal = BuildOfd(spec);
    CStreamRef stream = CreateMemoryStreamCopy(seal.data(), seal.size());
    // 40 x 2.835 x 6 is 680.4, and the picture has whole pixels, hence 680.
    const float side = 40 * 2.835f * 6;
    std::unique_ptr<CFX_DIBitmap> picture = ofdtopdf::RenderOfdSeal(stream.Get(), side, side);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 680);
    EXPECT_EQ(picture->GetHeight(), 680);
    // At 17 pixels a millimetre, pixel 5 lies about 0.3 mm from the edge, outside the box that
    // starts at 10 mm. The top byte is alpha, so 0 means clear. Pixel 255 is at 15 mm, inside the
    // box, and is opaque red.
    EXPECT_EQ(picture->GetPixel(5, 5) >> 24, 0u);
    EXPECT_EQ(picture->GetPixel(255, 255), 0xFFFF0000u);
    // A size past the bound is refused, not allocated.
    EXPECT_FALSE(ofdtopdf::RenderOfdSeal(stream.Get(), 100000, 100000));
}

// The seals of a corpus document: one Stamp annotation each, which skip
// flag 8 leaves out. Its seal is an OFD seal: the stamp shows the seal's
// page written as content, a transparency group Form (no picture).
TEST(OfdToPdfAnnots, SealStampsOfACorpusDocument) {
    const std::filesystem::path file =
        std::filesystem::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
    if (!std::filesystem::is_regular_file(file)) GTEST_SKIP() << "corpus not present";
    const std::string ofd = ReadFile(file);
    OpenedPackageFixture fixture(ofd);
    ASSERT_TRUE(fixture.document);
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    ConvertOptions options;
    options.SetSkipFlags(kSkipSeals);
    // Converting the same file with and without seals lets the difference in annotation counts
    // isolate the stamps, whatever other annotations a page has.
    ConvertedPdf skipped = ConvertOfd(ofd, options);
    ASSERT_TRUE(skipped.converted);
    int seals = 0;
    for (int page = 0; page < pdf.PageCount(); ++page) {
        CPage* ofdPage = fixture.document->GetPage(page);
        const int onPage = static_cast<int>(ofdPage->StampsEnd() - ofdPage->StampsBegin());
        seals += onPage;
        CPDF_Array annots = pdf.Page(page).GetArrayFor("Annots");
        CPDF_Array left = skipped.Page(page).GetArrayFor("Annots");
        // A page without annotations may have no Annots array, which counts as zero.
        const int all = annots ? static_cast<int>(annots.GetCount()) : 0;
        const int without = left ? static_cast<int>(left.GetCount()) : 0;
        EXPECT_EQ(all - without, onPage) << "page " << page + 1;
        // The signature stamps come last, after the page's annotations.
        for (int i = all - onPage; i < all; ++i) {
            CPDF_Dictionary annot = annots.GetDirectObjectAt(static_cast<size_t>(i)).AsDictionary();
            EXPECT_EQ(annot.GetNameFor("Subtype"), "Stamp");
            // The value 4 is Print alone, unlike ordinary annotations, which are also read-only by
            // default.
            EXPECT_EQ(annot.GetIntegerFor("F"), 4);
            CPDF_Stream appearance = annot.GetDictFor("AP").GetStreamFor("N");
            ASSERT_TRUE(appearance);
            std::string content;
            ASSERT_TRUE(appearance.GetData(content));
            // The appearance sets one graphics state and draws one object, so the seal is painted
            // once and as a whole.
            EXPECT_EQ(Occurrences(content, " gs "), 1) << content;
            EXPECT_EQ(Occurrences(content, " Do Q\n"), 1) << content;
            CPDF_Dictionary xobjects = appearance.GetDict().GetDictFor("Resources").GetDictFor("XObject");
            ASSERT_TRUE(xobjects);
            CPDF_Stream seal = xobjects.GetStreamFor("JX1");
            ASSERT_TRUE(seal);
            EXPECT_EQ(seal.GetDict().GetNameFor("Subtype"), "Form");
            // A transparency group is composed by itself before it meets the page, so the graphics
            // state set outside acts on the finished seal and not on its separate shapes.
            EXPECT_EQ(seal.GetDict().GetDictFor("Group").GetNameFor("S"), "Transparency");
            std::string drawing;
            ASSERT_TRUE(seal.GetData(drawing));
            EXPECT_NE(drawing.find(" re\n"), std::string::npos);  // vector content of its own
        }
    }
    // If no page had a stamp, the loop above would check nothing and still pass.
    EXPECT_GT(seals, 0);
    EXPECT_EQ(QpdfProblems(pdf.bytes), "");
}

}  // namespace
}  // namespace XK::test
