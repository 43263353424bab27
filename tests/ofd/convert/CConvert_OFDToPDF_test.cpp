// OFD to PDF through content streams: pages, boxes, the drawing order,
// paths, clips, colours, images, composites, pictures and the failures,
// read back from the written PDF and drawn by MuPDF against our drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "ofd/convert/CConvert_OFDToPDF.h"
#include "ofd/package/SafeSave.h"
#include "ofd/page/CPage.h"
#include "ofd/render/ImageFiles.h"
#include "support/Fidelity.h"
#include "ofd/convert/ConvertTestSupport.h"
#include "ofd/convert/OfdToPdfSupport.h"

namespace XK::test {
namespace {

namespace fs = std::filesystem;

// A null array gives an empty vector, because the loop condition tests the array before it asks
// for the count. A missing box therefore fails the size check in ExpectBox instead of crashing the
// test.
std::vector<float> Numbers(const CPDF_Array& array) {
    std::vector<float> out;
    for (size_t i = 0; array && i < array.GetCount(); ++i) out.push_back(array.GetNumberAt(i));
    return out;
}

// Compares number by number with a tolerance of 0.01, since the values went through decimal text
// and back.
void ExpectBox(const CPDF_Array& array, std::vector<float> expected) {
    const std::vector<float> got = Numbers(array);
    // The sizes must match before the loop indexes expected by the length of got. ASSERT returns
    // from this helper only, so the calling test runs on after a mismatch.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 0.01) << i;
}

// Where each of the texts first occurs in the content; npos when missing.
std::vector<size_t> Positions(const std::string& content, const std::vector<std::string>& texts) {
    // Each search starts at the beginning of the content, so the results are independent of each
    // other and their order shows the drawing order. Searching on from the previous hit would hide
    // a wrong order as a missing text.
    std::vector<size_t> at;
    for (const std::string& text : texts) at.push_back(content.find(text));
    return at;
}

// Expected values are millimetres times 2.835, with y turned over because PDF counts from the
// bottom. For the first page 210 x 297 mm gives 595.35 x 841.995, and a Boundary at (10, 10) gives
// the origin 10 * 2.835 = 28.35 and 841.995 - 28.35 = 813.645.
TEST(OfdToPdf, PageBoxesMatrixAndRotation) {
    OfdPackageSpec spec;
    spec.pages.push_back({Layer(FilledBox("10 10 10 10", "255 0 0")), {}, {}});
    // The crop starts at the same point as the box, yet the content must keep its place relative
    // to the whole 100 x 50 page: 141.75 - 28.35 = 113.4. A matrix measured from the CropBox would
    // give another origin.
    spec.pages.push_back({Layer(FilledBox("10 10 10 10", "0 0 255")),
                          "<ofd:PhysicalBox>0 0 100 50</ofd:PhysicalBox><ofd:CropBox>10 10 20 20</ofd:CropBox>",
                          {}});
    spec.documentRest = {};
    ConvertedPdf pdf = ConvertOfd(BuildOfd(spec));
    ASSERT_TRUE(pdf.converted);
    ASSERT_EQ(pdf.PageCount(), 2);
    ExpectBox(pdf.Page(0).GetArrayFor("MediaBox"), {0, 0, 595.35f, 841.995f});
    // Without a CropBox in the OFD page, the PDF page still gets one, equal to its MediaBox.
    ExpectBox(pdf.Page(0).GetArrayFor("CropBox"), {0, 0, 595.35f, 841.995f});
    // An unrotated page has no Rotate key at all, rather than one with the value 0.
    EXPECT_FALSE(pdf.Page(0).KeyExist("Rotate"));
    // The page matrix 2.835 0 0 -2.835 0 841.995, moved by the Boundary.
    EXPECT_NE(pdf.Content(0).find("2.835 0 0 -2.835 28.35 813.645 cm "), std::string::npos) << pdf.Content(0);
    // 100 * 2.835 = 283.5 and 50 * 2.835 = 141.75.
    ExpectBox(pdf.Page(1).GetArrayFor("MediaBox"), {0, 0, 283.5f, 141.75f});
    // The CropBox 10 10 20 20 of a 50 mm high page: y from 50 - 30 to 50 - 10.
    ExpectBox(pdf.Page(1).GetArrayFor("CropBox"), {28.35f, 56.7f, 85.05f, 113.4f});
    EXPECT_NE(pdf.Content(1).find("2.835 0 0 -2.835 28.35 113.4 cm "), std::string::npos) << pdf.Content(1);
    EXPECT_EQ(QpdfProblems(pdf.bytes), "");
}

// The OFD angle goes into the Rotate key with its value unchanged. 90 and 270 are the pair that a
// reversed direction would swap, which a test with 180 could not show.
TEST(OfdToPdf, RotationIsThePagesOwn) {
    for (int rotate : {90, 270}) {
        OfdPackageSpec spec;
        spec.pages.push_back({Layer(FilledBox("10 10 10 10", "255 0 0")),
                              "<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox><ofd:Rotate>" +
                                  std::to_string(rotate) + "</ofd:Rotate>",
                              {}});
        ConvertedPdf pdf = ConvertOfd(BuildOfd(spec));
        ASSERT_TRUE(pdf.converted);
        EXPECT_EQ(pdf.Page(0).GetIntegerFor("Rotate"), rotate);
    }
}

// The effective box: Physical, narrowed by Bleed when neither holds the
// other, then by Application; Bleed where nothing is left.
TEST(OfdToPdf, EffectiveBoxOfThePageBoxes) {
    struct Case {
        const char* name;
        std::string area;
        CFX_RectF expected;
    };
    // In "application outside" the BleedBox holds the whole PhysicalBox, so it narrows nothing;
    // the ApplicationBox then leaves nothing, and the result is the BleedBox, negative corner
    // included. In "bleed crossing" x is 50..150 cut to 50..100 and y is -10..40 cut to 0..40,
    // which gives 50 0 50 40.
    const Case cases[] = {
        {"all empty", "<ofd:PhysicalBox>0 0 0 0</ofd:PhysicalBox>", {0, 0, 210, 297}},
        {"application inside", "<ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox><ofd:ApplicationBox>10 10 20 30</ofd:ApplicationBox>",
         {10, 10, 20, 30}},
        {"application outside",
         "<ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox><ofd:ApplicationBox>200 200 10 10</ofd:ApplicationBox>"
         "<ofd:BleedBox>-5 -5 110 110</ofd:BleedBox>",
         {-5, -5, 110, 110}},
        {"bleed crossing", "<ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox><ofd:BleedBox>50 -10 100 50</ofd:BleedBox>",
         {50, 0, 50, 40}},
    };
    for (const Case& c : cases) {
        // Names the case in every failure message, as all cases share the same checks.
        SCOPED_TRACE(c.name);
        OfdPackageSpec spec;
        // The shared area is emptied as well, so that it cannot supply a size: in the "all empty"
        // case 210 x 297 then comes from neither area given here.
        spec.pageArea = "<ofd:PhysicalBox>0 0 0 0</ofd:PhysicalBox>";
        spec.pages.push_back({"", c.area, {}});
        OpenedPackageFixture fixture(BuildOfd(spec));
        ASSERT_TRUE(fixture.document);
        const CFX_RectF box = ComputeEffectiveBox(fixture.document->GetPage(0));
        EXPECT_FLOAT_EQ(box.left, c.expected.left);
        EXPECT_FLOAT_EQ(box.top, c.expected.top);
        EXPECT_FLOAT_EQ(box.width, c.expected.width);
        EXPECT_FLOAT_EQ(box.height, c.expected.height);
    }
}

// Templates and layers of every ZOrder in OFD order, and the skip flag of
// templates.
TEST(OfdToPdf, TemplatesAndLayersInOfdOrder) {
    // The colours identify the source: red 10, 20, 30 for the templates and green 10, 20, 30 for
    // the page's own layers, each rising from Background through Body to Foreground.
    OfdPackageSpec spec;
    spec.templates = {{101, "Background", Layer(FilledBox("0 0 10 10", "10 0 0"))},
                      {102, "Body", Layer(FilledBox("0 0 10 10", "20 0 0"))},
                      {103, "Foreground", Layer(FilledBox("0 0 10 10", "30 0 0"))}};
    // Layers and template references are deliberately listed out of drawing order, so a converter
    // that followed the order of the XML would fail. The layer without a named type belongs with
    // the Body.
    spec.pages.push_back({Layer(FilledBox("0 0 10 10", "0 20 0")) + Layer(FilledBox("0 0 10 10", "0 30 0"), "Foreground") +
                              Layer(FilledBox("0 0 10 10", "0 10 0"), "Background"),
                          {},
                          "<ofd:Template TemplateID=\"103\"/><ofd:Template TemplateID=\"102\"/>"
                          "<ofd:Template TemplateID=\"101\"/>"});
    const std::string ofd = BuildOfd(spec);
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    // Builds the fill operator for a colour without blue. The numbers go through AppendPdfNumber
    // so that fractions such as 10 / 255 are rounded as that function rounds them, not as the
    // standard library would.
    auto rg = [](int r, int g) {
        std::string text;
        AppendPdfNumber(text, r / 255.0f);
        text += ' ';
        AppendPdfNumber(text, g / 255.0f);
        return text + " 0 rg";
    };
    // Within each ZOrder the template comes before the page's own layer, so even indices are
    // templates and odd ones are layers. The checks after the second conversion rely on this
    // alternation.
    const std::vector<std::string> order = {rg(10, 0), rg(0, 10), rg(20, 0), rg(0, 20), rg(30, 0), rg(0, 30)};
    const std::vector<size_t> at = Positions(pdf.Content(0), order);
    // Must come before the order check: npos is the largest size_t, so a missing last colour would
    // still count as sorted.
    for (size_t i = 0; i < at.size(); ++i) ASSERT_NE(at[i], std::string::npos) << order[i] << "\n" << pdf.Content(0);
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << pdf.Content(0);

    ConvertOptions options;
    // With the flag set the three template colours must vanish while the three layer colours stay,
    // which shows that the page's own content does not depend on its templates.
    options.SetSkipFlags(kSkipTemplates);
    ConvertedPdf skipped = ConvertOfd(ofd, options);
    ASSERT_TRUE(skipped.converted);
    const std::vector<size_t> left = Positions(skipped.Content(0), order);
    EXPECT_EQ(left[0], std::string::npos);
    EXPECT_EQ(left[2], std::string::npos);
    EXPECT_EQ(left[4], std::string::npos);
    EXPECT_NE(left[1], std::string::npos);
    EXPECT_NE(left[3], std::string::npos);
    EXPECT_NE(left[5], std::string::npos);
}

TEST(OfdToPdf, ColourAlphasBecomeOneSharedGraphicsState) {
    // One path with different alphas for fill and stroke, placed twice on the page. Both alphas
    // must share one graphics state, and the second path must reuse it instead of adding an equal
    // one.
    const std::string path =
        "<ofd:PathObject ID=\"20\" Boundary=\"10 10 10 10\" Fill=\"true\" Stroke=\"true\">"
        "<ofd:FillColor Value=\"255 0 0\" Alpha=\"128\"/><ofd:StrokeColor Value=\"0 0 255\" Alpha=\"64\"/>"
        "<ofd:AbbreviatedData>M 0 0 L 10 0 L 10 10 C</ofd:AbbreviatedData></ofd:PathObject>";
    ConvertedPdf pdf = ConvertOfd(OnePage(Layer(path + path)));
    ASSERT_TRUE(pdf.converted);
    const std::string content = pdf.Content(0);
    // The opaque colours come first and the transparency follows through the named state, because
    // the PDF colour operators carry no alpha.
    EXPECT_NE(content.find("1 0 0 rg\n0 0 1 RG\n/JE1 gs "), std::string::npos) << content;
    EXPECT_EQ(Occurrences(content, "/JE1 gs "), 2);
    EXPECT_EQ(content.find("JE2"), std::string::npos);
    // B fills and strokes in one operator, so two paths give two of them.
    EXPECT_EQ(Occurrences(content, "B "), 2);
    CPDF_Dictionary state = pdf.Resource(0, "ExtGState", "JE1");
    ASSERT_TRUE(state);
    // In a PDF graphics state ca is the alpha for filling and CA the one for stroking. Here they
    // are 128 / 255, about 0.502, and 64 / 255, about 0.251; exchanged keys would fail both
    // checks.
    EXPECT_NEAR(state.GetNumberFor("ca"), 128 / 255.0, 1e-4);
    EXPECT_NEAR(state.GetNumberFor("CA"), 64 / 255.0, 1e-4);
}

TEST(OfdToPdf, LineStyleDashesCapsAndJoins) {
    // The dash offset of -1 is written as a phase that is not negative: the pattern 3 2 repeats
    // every 5, and -1 + 5 = 4 starts at the same point of it.
    const std::string path =
        "<ofd:PathObject ID=\"20\" Boundary=\"10 10 10 10\" LineWidth=\"0.5\" Cap=\"Round\" Join=\"Bevel\" "
        "MiterLimit=\"3.528\" DashOffset=\"-1\" DashPattern=\"3 2\">"
        "<ofd:AbbreviatedData>M 0 0 L 10 0</ofd:AbbreviatedData></ofd:PathObject>";
    // The box after the styled path sets no line style. It shows that defaults are left unwritten
    // and that the dash, cap and join of the path before it do not carry over.
    ConvertedPdf pdf = ConvertOfd(OnePage(Layer(path + FilledBox("0 0 5 5", "0 0 0"))));
    ASSERT_TRUE(pdf.converted);
    const std::string content = pdf.Content(0);
    // Round caps become 1 J and bevel joins 2 j. Lengths stay in millimetres, since the cm before
    // them already scales to points.
    EXPECT_NE(content.find("0 0 0 RG\n2.835 0 0 -2.835 28.35 813.645 cm 0.5 w 1 J 2 j 3.528 M [ 3 2 ] 4 d 0 0 m\n10 0 l\nS Q\n"),
              std::string::npos)
        << content;
    // The default style: the width alone.
    EXPECT_NE(content.find("cm 0.353 w 0 0 m\n"), std::string::npos) << content;
}

// The path data counts from the corner of the Boundary, not from the page. The text in extra goes
// inside the Path tag directly after an attribute, so it must begin with a space.
std::string ClipArea(const std::string& boundary, const std::string& data, const std::string& extra = {}) {
    return "<ofd:Area><ofd:Path Boundary=\"" + boundary + "\" Fill=\"true\"" + extra + "><ofd:AbbreviatedData>" + data +
           "</ofd:AbbreviatedData></ofd:Path></ofd:Area>";
}

// The Boundary starts at 0 0, so the Boundaries of the clip areas can be read as page millimetres.
// The box is larger than the clips used with it, so what remains visible is decided by them.
std::string ClippedBox(const std::string& clips) {
    return "<ofd:PathObject ID=\"20\" Boundary=\"0 0 100 100\" Fill=\"true\" Stroke=\"false\"><ofd:Clips>" + clips +
           "</ofd:Clips><ofd:FillColor Value=\"0 128 0\"/><ofd:AbbreviatedData>M 0 0 L 100 0 L 100 100 L 0 100 C"
           "</ofd:AbbreviatedData></ofd:PathObject>";
}

TEST(OfdToPdf, ClipsUniteAreasAndIntersectClips) {
    // The two squares do not touch: x runs over 10..30 and 60..80. Their union therefore keeps two
    // separate figures, while their intersection is empty.
    const std::string left = ClipArea("10 10 20 20", "M 0 0 L 20 0 L 20 20 L 0 20 C");
    const std::string right = ClipArea("60 10 20 20", "M 0 0 L 20 0 L 20 20 L 0 20 C");
    // Two areas in one clip: one union, written once.
    ConvertedPdf united = ConvertOfd(OnePage(Layer(ClippedBox("<ofd:Clip>" + left + right + "</ofd:Clip>"))));
    ASSERT_TRUE(united.converted);
    // The Boundary of 100 x 100 mm is 283.5 points each way, and its lower edge lies at 841.995 -
    // 283.5 = 558.495.
    std::string content = united.Content(0);
    // The Boundary clip, then the union of two squares: two figures.
    EXPECT_NE(content.find("0 558.495 283.5 283.5 re\nW n\n"), std::string::npos) << content;
    EXPECT_EQ(Occurrences(content, " m\n"), 3) << content;  // two clip figures and the path
    EXPECT_EQ(Occurrences(content, "W n\n"), 2) << content;

    // Two clips: each written, so that they intersect.
    ConvertedPdf two = ConvertOfd(OnePage(Layer(ClippedBox("<ofd:Clip>" + left + "</ofd:Clip><ofd:Clip>" + right + "</ofd:Clip>"))));
    ASSERT_TRUE(two.converted);
    content = two.Content(0);
    // One clip for the Boundary plus two for each of the two clips makes 1 + 2 * 2 = 5. PDF
    // intersects each new W with the clip in force, so writing them one after the other is the
    // intersection.
    EXPECT_EQ(Occurrences(content, "W n\n"), 5) << content;  // the Boundary, and a box and a path per clip

    // Areas whose paths lie outside their own boxes unite to nothing.
    const std::string away = ClipArea("0 0 5 5", "M 30 30 L 40 30 L 40 40 C");
    // The area is given twice so that the clip goes through the union, as in the first case of
    // this test.
    ConvertedPdf empty = ConvertOfd(OnePage(Layer(ClippedBox("<ofd:Clip>" + away + away + "</ofd:Clip>"))));
    ASSERT_TRUE(empty.converted);
    // An empty union must still be written, as a rectangle without size. Leaving it out would put
    // no limit on the object beyond its Boundary and show the whole box.
    EXPECT_NE(empty.Content(0).find("0 0 0 0 re\nW n\n"), std::string::npos) << empty.Content(0);
}

// An image object of w x h millimetres at (x, y).
std::string ImageObject(uint32_t id, float x, float y, float w, float h, uint32_t resource, const std::string& extra = {}) {
    // Width and height also serve as the CTM, which stretches the unit square of the image over
    // the whole Boundary. The text in extra must begin with a space, as it follows the last
    // attribute.
    auto n = [](float v) { return PdfNumberText(v); };
    return "<ofd:ImageObject ID=\"" + std::to_string(id) + "\" Boundary=\"" + n(x) + " " + n(y) + " " + n(w) + " " +
           n(h) + "\" CTM=\"" + n(w) + " 0 0 " + n(h) + " 0 0\" ResourceID=\"" + std::to_string(resource) + "\"" + extra +
           "/>";
}

// The ID is what an ImageObject names in ResourceID or ImageMask; the file name must match an
// entry in the files of the package.
std::string Media(uint32_t id, const std::string& file) {
    return "<ofd:MultiMedia ID=\"" + std::to_string(id) + "\" Type=\"Image\"><ofd:MediaFile>" + file +
           "</ofd:MediaFile></ofd:MultiMedia>";
}

TEST(OfdToPdf, OneJpegOnThreePagesIsOneXObjectOfItsOwnBytes) {
    // Two colours make the bytes distinctive, but the comparison at the end is of the encoded
    // file, not of pixels.
    const std::string jpeg = EncodeJpeg(16, 8, [](int x, int) { return x < 8 ? kRed : kBlue; });
    OfdPackageSpec spec;
    for (int i = 0; i < 3; ++i) spec.pages.push_back({Layer(ImageObject(30, 10, 10, 40, 20, 50)), {}, {}});
    spec.publicRes = "<ofd:MultiMedias>" + Media(50, "a.jpg") + "</ofd:MultiMedias>";
    spec.files = {{"a.jpg", jpeg}};
    ConvertedPdf pdf = ConvertOfd(BuildOfd(spec));
    ASSERT_TRUE(pdf.converted);
    ASSERT_EQ(pdf.PageCount(), 3);
    uint32_t number = 0;
    for (int i = 0; i < 3; ++i) {
        CPDF_Object image = pdf.ResourceObject(i, "XObject", "JX1");
        ASSERT_TRUE(image);
        // The first page sets the object number that the other pages must repeat. Equal names
        // alone would prove nothing, since each page may give the name JX1 to an object of its
        // own.
        if (i == 0) number = image.GetObjNum();
        EXPECT_EQ(image.GetObjNum(), number);
        EXPECT_NE(pdf.Content(i).find("/JX1 Do Q\n"), std::string::npos);
    }
    CPDF_Stream stream = pdf.ResourceObject(0, "XObject", "JX1").AsStream();
    EXPECT_EQ(stream.GetDict().GetNameFor("Filter"), "DCTDecode");
    std::string raw;
    // GetRawData returns the stream before its filter is applied, so equality with the source file
    // shows that the JPEG was neither decoded nor encoded again, which would lose quality.
    ASSERT_TRUE(stream.GetRawData(raw));
    EXPECT_EQ(raw, jpeg);
}


TEST(OfdToPdf, TransparentPngGetsASoftMaskAndJbig2MaskCutsTheImage) {
    // The left half is opaque red and the right half has alpha 0, so the picture cannot be stored
    // without its transparency.
    const std::string png = EncodePng(8, 8, 4, [](int x, int) { return x < 4 ? kRed : 0x00000000u; });
    const std::string jpeg = EncodeJpeg(8, 8, [](int, int) { return kBlue; });
    OfdPackageSpec spec;
    spec.pages.push_back({Layer(ImageObject(30, 10, 10, 40, 40, 50) +
                                ImageObject(31, 100, 10, 40, 40, 51, " ImageMask=\"52\"")),
                          {},
                          {}});
    spec.publicRes = "<ofd:MultiMedias>" + Media(50, "a.png") + Media(51, "b.jpg") + Media(52, "m.jb2") +
                     "</ofd:MultiMedias>";
    // The mask keeps the image where it is black. Its left half is black, so the blue picture at x
    // 100..140 mm survives up to x = 120.
    spec.files = {{"a.png", png}, {"b.jpg", jpeg}, {"m.jb2", Jbig2LeftHalfBlack()}};
    const std::string ofd = BuildOfd(spec);
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    CPDF_Dictionary first = pdf.Resource(0, "XObject", "JX1");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first.GetStreamFor("SMask"));
    EXPECT_NE(first.GetNameFor("Filter"), "DCTDecode");
    // The masked JPEG is no longer its JPEG: its pixels carry the mask.
    CPDF_Dictionary second = pdf.Resource(0, "XObject", "JX2");
    ASSERT_TRUE(second);
    EXPECT_NE(second.GetNameFor("Filter"), "DCTDecode");
    EXPECT_TRUE(second.GetStreamFor("SMask"));
    EXPECT_EQ(QpdfProblems(pdf.bytes), "");
    // Only the drawing needs the tool, so the checks of the PDF structure above run on every
    // machine.
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    std::optional<RgbImage> drawn = DrawPdfBytes(pdf.bytes, 1, 72);
    ASSERT_TRUE(drawn);
    OpenedPackageFixture fixture(ofd);
    // Our drawing takes its size from the one MuPDF made, because the comparison goes pixel by
    // pixel and the page is not a whole number of pixels wide.
    const RgbImage ours = DrawOfdPage(fixture.document->GetPage(0), drawn->width, drawn->height, nullptr, 72);
    const FidelityFigures figures = CompareDrawings(ours, *drawn);
    std::cout << FormatFigures("images", figures) << "\n";
    EXPECT_LT(figures.differingPercent, 0.5);
    // Left of the mask's split blue, right of it white.
    const int y = static_cast<int>(30 * 2.835f);
    EXPECT_GE(drawn->At(static_cast<int>(105 * 2.835f), y)[2], 245);
    EXPECT_LE(drawn->At(static_cast<int>(105 * 2.835f), y)[0], 10);
    EXPECT_GE(drawn->At(static_cast<int>(135 * 2.835f), y)[0], 245);
}

TEST(OfdToPdf, ShadingFilledPathBecomesAPictureAtFivePixelsAMillimetre) {
    // The path covers its whole Boundary, so the picture replaces it exactly. Its matrix has the
    // lower edge as origin: 10 + 20 = 30 mm from the top, 841.995 - 85.05 = 756.945.
    const std::string path =
        "<ofd:PathObject ID=\"20\" Boundary=\"10 10 40 20\" Fill=\"true\" Stroke=\"false\"><ofd:FillColor>"
        "<ofd:AxialShd StartPoint=\"0 0\" EndPoint=\"40 0\"><ofd:Segment Position=\"0\"><ofd:Color Value=\"255 0 0\"/>"
        "</ofd:Segment><ofd:Segment Position=\"1\"><ofd:Color Value=\"0 0 255\"/></ofd:Segment></ofd:AxialShd>"
        "</ofd:FillColor><ofd:AbbreviatedData>M 0 0 L 40 0 L 40 20 L 0 20 C</ofd:AbbreviatedData></ofd:PathObject>";
    const std::string ofd = OnePage(Layer(path));
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    CPDF_Dictionary picture = pdf.Resource(0, "XObject", "JX1");
    ASSERT_TRUE(picture);
    // 40 mm * 5 = 200 and 20 mm * 5 = 100 pixels.
    EXPECT_EQ(picture.GetIntegerFor("Width"), 200);
    EXPECT_EQ(picture.GetIntegerFor("Height"), 100);
    EXPECT_FALSE(picture.GetBooleanFor("Interpolate"));
    // Placed over the Boundary: 40 x 20 mm from (10, 10), upside down.
    EXPECT_NE(pdf.Content(0).find("113.4 0 0 56.7 28.35 756.945 cm /JX1 Do Q\n"), std::string::npos) << pdf.Content(0);
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    std::optional<RgbImage> drawn = DrawPdfBytes(pdf.bytes, 1, 96);
    ASSERT_TRUE(drawn);
    OpenedPackageFixture fixture(ofd);
    const FidelityFigures figures =
        CompareDrawings(DrawOfdPage(fixture.document->GetPage(0), drawn->width, drawn->height), *drawn);
    std::cout << FormatFigures("shading picture", figures) << "\n";
    EXPECT_LT(figures.differingPercent, 0.5);
}

TEST(OfdToPdf, CompositeObjectIsAFormOfItsUnit) {
    const std::string unit =
        "<ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID=\"60\" Width=\"20\" Height=\"10\"><ofd:Content>" +
        FilledBox("0 0 10 10", "255 0 0") + "</ofd:Content></ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits>";
    // The CTM doubles the unit of 20 x 10 to fill the Boundary of 40 x 20. On the page this gives
    // the scale 2 * 2.835 = 5.67 and the origin 50 * 2.835 = 141.75 and 841.995 - 141.75 =
    // 700.245.
    const std::string object = "<ofd:CompositeObject ID=\"61\" Boundary=\"50 50 40 20\" CTM=\"2 0 0 2 0 0\" "
                               "Alpha=\"128\" ResourceID=\"60\"/>";
    const std::string ofd = OnePage(Layer(object), unit);
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    CPDF_Object formObject = pdf.ResourceObject(0, "XObject", "JX1");
    ASSERT_TRUE(formObject);
    CPDF_Stream form = formObject.AsStream();
    ASSERT_TRUE(form);
    EXPECT_EQ(form.GetDict().GetNameFor("Subtype"), "Form");
    // The form has no resources of its own, so names used in its content, such as JE1, must be
    // found in those of the page. That is why the graphics state is looked up on page 0 below.
    EXPECT_FALSE(form.GetDict().KeyExist("Resources"));
    // The box is in the units of the composite unit, before any scaling; the matrix on the page
    // does the rest.
    ExpectBox(form.GetDict().GetArrayFor("BBox"), {0, 0, 20, 10});
    std::string content;
    ASSERT_TRUE(form.GetData(content));
    // The content in the unit's millimetres, at the composite's alpha.
    EXPECT_NE(content.find("1 0 0 rg\n/JE1 gs 1 0 0 1 0 0 cm "), std::string::npos) << content;
    EXPECT_NEAR(pdf.Resource(0, "ExtGState", "JE1").GetNumberFor("ca"), 128 / 255.0, 1e-4);
    EXPECT_NE(pdf.Content(0).find("5.67 0 0 -5.67 141.75 700.245 cm /JX1 Do Q\n"), std::string::npos) << pdf.Content(0);
}

TEST(OfdToPdf, BadPagesAndImagesAreLeftOutAndTheRestConverted) {
    OfdPackageSpec spec;
    spec.pages.push_back({Layer(FilledBox("10 10 10 10", "255 0 0") + ImageObject(30, 10, 10, 40, 20, 50)), {}, {}});
    spec.pages.push_back({Layer(FilledBox("10 10 10 10", "0 0 255")), {}, {}});
    spec.publicRes = "<ofd:MultiMedias>" + Media(50, "broken.png") + "</ofd:MultiMedias>";
    spec.files = {{"broken.png", "\x89PNG\r\n\x1a\n not a picture"}};
    std::string ofd = BuildOfd(spec);
    // The second page's part is not well-formed XML.
    std::vector<PartText> parts;
    spec.pages.clear();
    {
        // The copy keeps the resources and the broken picture and takes three new pages: one with
        // a bad image, one that cannot be parsed and one that is sound.
        OfdPackageSpec broken = spec;
        broken.pages.push_back({Layer(FilledBox("10 10 10 10", "255 0 0") + ImageObject(30, 10, 10, 40, 20, 50)), {}, {}});
        broken.pages.push_back({"<ofd:Layer", {}, {}});
        broken.pages.push_back({Layer(FilledBox("10 10 10 10", "0 0 255")), {}, {}});
        ofd = BuildOfd(broken);
    }
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    // The unreadable page stays as an empty one, so the pages after it keep their numbers.
    ASSERT_EQ(pdf.PageCount(), 3);
    EXPECT_NE(pdf.Content(0).find("1 0 0 rg"), std::string::npos);
    // Only the image is missing from the first page. The box drawn before it is still there, so a
    // bad object does not cost the page its other objects.
    EXPECT_EQ(pdf.Content(0).find(" Do "), std::string::npos);
    EXPECT_EQ(pdf.Content(1), "");
    EXPECT_NE(pdf.Content(2).find("0 0 1 rg"), std::string::npos);
    EXPECT_EQ(QpdfProblems(pdf.bytes), "");
}

TEST(OfdToPdf, PageRangeAndCancel) {
    OfdPackageSpec spec;
    for (const char* colour : {"255 0 0", "0 255 0", "0 0 255"})
        spec.pages.push_back({Layer(FilledBox("10 10 10 10", colour)), {}, {}});
    const std::string ofd = BuildOfd(spec);
    ConvertOptions third;
    // Page numbers in the range start at 0 and include both ends, so 2 to 2 is the third page
    // alone.
    third.SetPageRange(2, 2);
    ConvertedPdf one = ConvertOfd(ofd, third);
    ASSERT_TRUE(one.converted);
    ASSERT_EQ(one.PageCount(), 1);
    EXPECT_NE(one.Content(0).find("0 0 1 rg"), std::string::npos);

    ConvertOptions beyond;
    // With three pages the last index is 2. A range that starts at 3 selects nothing, and the
    // conversion fails rather than writing a PDF without pages.
    beyond.SetPageRange(3, -1);
    EXPECT_FALSE(ConvertOfd(ofd, beyond).converted);

    ConvertOptions cancelled;
    // The callback gets its state through UserData, which here is the options object itself. This
    // works only if the conversion reads Cancel from this same object and not from a copy.
    cancelled.UserData = &cancelled;
    cancelled.Progress = [](void* data, int32_t, int32_t current) {
        if (current == 2) static_cast<ConvertOptions*>(data)->Cancel = 1;
    };
    // Cancel is read before Progress: the flag set at page 2 stops page 3.
    ConvertedPdf two = ConvertOfdWith(ofd, cancelled);
    // Cancelling is not a failure: the pages finished so far are written as a complete PDF.
    ASSERT_TRUE(two.converted);
    EXPECT_EQ(two.PageCount(), 2);
}

TEST(OfdToPdf, AWriteThatFailsLeavesNothing) {
    // The picture is hashed noise, which hardly compresses. Its 128 * 128 * 3 = 49152 bytes of
    // pixels therefore keep the output well above the limit of 4096, so the write is sure to fail.
    const std::string ofd = OnePage(Layer(FilledBox("10 10 10 10", "255 0 0")) +
                                    Layer(ImageObject(30, 10, 10, 40, 20, 50)),
                                    "<ofd:MultiMedias>" + Media(50, "a.png") + "</ofd:MultiMedias>",
                                    {{"a.png", EncodePng(128, 128, 3, [](int x, int y) {
                                        // Multiplication binds tighter than the exclusive or and
                                        // the shift. The shift by 8 leaves 24 bits, so the hash
                                        // fills only the colour and the alpha stays 0xFF.
                                        const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
                                        return 0xFF000000u | (h * 2654435761u >> 8);
                                    })}});
    int destroyed = 0;
    CCountingStream* output = CCountingStream::Create(&destroyed, 4096);
    CStreamRef input = CreateMemoryStreamCopy(ofd.data(), ofd.size());
    ConvertOptions options;
    options.Type = kConvertOfdToPdf;
    // Detach gives up the reference held here, so the input belongs to the call. The counter then
    // shows that the output was released exactly once although the conversion failed.
    EXPECT_FALSE(ConvertStreams(input.Detach(), output, &options, true));
    EXPECT_EQ(destroyed, 1);

    CTempFolder folder;
    OpenedPackageFixture fixture(ofd);
    ASSERT_TRUE(fixture.document);
    // The limit outlives this call, so it must be lifted before anything else writes a file. The
    // result is kept in a variable and checked afterwards, so that no failing check can leave the
    // limit in place.
    SetFileWriteLimitForTesting(4096);
    const bool converted = ConvertDocument(fixture.document, (folder / "out.pdf").wstring(), &options);
    SetFileWriteLimitForTesting(-1);
    EXPECT_FALSE(converted);
    // Neither a partial out.pdf nor a temporary file may remain in the folder.
    EXPECT_TRUE(folder.Names().empty());
    // Without the limit the same document converts, from the open document.
    EXPECT_TRUE(ConvertDocument(fixture.document, (folder / "out.pdf").wstring(), &options));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.pdf"});
}

// A page of paths, clips, alphas, an image and a composite, drawn by MuPDF
// from the PDF and by the reader from the OFD.
TEST(OfdToPdf, MixedPageDrawsAsTheReaderDrawsIt) {
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    const std::string unit =
        "<ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID=\"60\" Width=\"20\" Height=\"10\"><ofd:Content>" +
        FilledBox("0 0 10 10", "0 128 255") + "</ofd:Content></ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits>";
    // The first box covers the whole page with a tint, so transparent parts blend with a colour
    // and differ from bare paper. Each later object sits in a place of its own.
    const std::string objects =
        FilledBox("0 0 210 297", "250 250 230") +
        "<ofd:PathObject ID=\"21\" Boundary=\"20 20 80 60\" LineWidth=\"2\" Fill=\"true\" Rule=\"Even-Odd\">"
        "<ofd:FillColor Value=\"255 0 0\" Alpha=\"128\"/><ofd:StrokeColor Value=\"0 0 0\"/>"
        "<ofd:AbbreviatedData>M 0 0 L 80 0 L 80 60 L 0 60 C M 20 20 L 60 20 L 60 40 L 20 40 C</ofd:AbbreviatedData>"
        "</ofd:PathObject>" +
        ClippedBox("<ofd:Clip>" + ClipArea("110 20 30 30", "M 15 0 L 30 30 L 0 30 C") +
                   ClipArea("150 20 30 30", "M 0 0 L 30 0 L 30 30 L 0 30 C") + "</ofd:Clip>") +
        ImageObject(30, 20, 120, 60, 40, 50) +
        "<ofd:CompositeObject ID=\"61\" Boundary=\"120 120 40 20\" CTM=\"2 0 0 2 0 0\" ResourceID=\"60\"/>";
    const std::string ofd = OnePage(Layer(objects), "<ofd:MultiMedias>" + Media(50, "a.png") + "</ofd:MultiMedias>" + unit,
                                    {{"a.png", EncodePng(240, 160, 4, [](int x, int y) {
                                          // Integer division makes fields of 30 x 40 pixels,
                                          // alternately opaque green and black at half alpha, so
                                          // the picture needs a soft mask. At 240 pixels over 60
                                          // mm a field is 7.5 x 10 mm.
                                          return (x / 30 + y / 40) % 2 ? 0xFF00A000u : 0x80000000u;
                                      })}});
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    EXPECT_EQ(QpdfProblems(pdf.bytes), "");
    std::optional<RgbImage> drawn = DrawPdfBytes(pdf.bytes, 1, 96);
    ASSERT_TRUE(drawn);
    OpenedPackageFixture fixture(ofd);
    const RgbImage ours = DrawOfdPage(fixture.document->GetPage(0), drawn->width, drawn->height);
    const FidelityFigures figures = CompareDrawings(ours, *drawn);
    std::cout << FormatFigures("mixed page", figures) << "\n";
    // The pictures are written only when the variable names a folder, and before the limits are
    // checked, so that they are there to look at when a limit fails.
    if (const char* folder = std::getenv("KR_FIDELITY_DIFFS")) {
        WriteDiffImage(fs::path(folder) / "mixed-diff.ppm", ours, figures);
        WritePpm(fs::path(folder) / "mixed-ours.ppm", ours);
        WritePpm(fs::path(folder) / "mixed-pdf.ppm", *drawn);
    }
    // A share of the whole page hides small losses: 0.5 percent of 210 x 297 mm is about 312
    // square millimetres, more than a patch of 17 x 17. The limit on the worst tile is there for
    // such local differences.
    EXPECT_LE(figures.differingPercent, 0.5);
    EXPECT_LE(figures.meanAbsDifference, 2.5);
    EXPECT_LE(figures.worstTilePercent, 45.0);
}

}  // namespace
}  // namespace XK::test
