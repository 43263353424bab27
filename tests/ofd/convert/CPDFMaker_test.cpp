// OFD to PDF through page objects (type 4): page boxes, the drawing order,
// pictures of what page objects cannot say and the page picture past 15 of
// them, stored pictures, borders, pages that cannot be read, write errors,
// and the drawing against the reader's.
#include "ofd/convert/CPDFMaker.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ofd/convert/ConvertTestSupport.h"
#include "ofd/convert/OfdToPdfSupport.h"
#include "ofd/convert/CESealProvider.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CPage.h"
#include "ofd/font/TinyFont.h"
#include "ofd/render/ImageFiles.h"

namespace XK {
namespace {

using test::BuildOfd;
using test::ConvertedPdf;
using test::Layer;
using test::OfdPackageSpec;
using test::RgbImage;
using test::FidelityFigures;
using test::CompareDrawings;
using test::FormatFigures;

// A path filled with an axial shading (needs a picture) at x, y.
std::string ShadedBox(int x, int y) {
    // The gradient runs from red to blue over the object's own x from 0 to 10, and the closing C
    // in the path data closes the figure. All boxes share ID 21.
    // ObjectsWithoutBoundaryAreaAreLeftOut edits the width and height in this text, so a change to
    // the Boundary's layout must be carried over there.
    return "<ofd:PathObject ID=\"21\" Boundary=\"" + std::to_string(x) + " " + std::to_string(y) +
           " 10 10\" Fill=\"true\" Stroke=\"false\"><ofd:FillColor><ofd:AxialShd StartPoint=\"0 0\" EndPoint=\"10 0\">"
           "<ofd:Segment Position=\"0\"><ofd:Color Value=\"255 0 0\"/></ofd:Segment><ofd:Segment Position=\"1\">"
           "<ofd:Color Value=\"0 0 255\"/></ofd:Segment></ofd:AxialShd></ofd:FillColor>"
           "<ofd:AbbreviatedData>M 0 0 L 10 0 L 10 10 L 0 10 C</ofd:AbbreviatedData></ofd:PathObject>";
}

// Every object the page paints, through its Forms: kinds by their Do and
// operator names, and the images' object numbers.
struct Painted {
    // One entry for each Do that paints an image, so a picture painted twice is listed twice.
    // Equal numbers mean that one stored object is shared.
    std::vector<uint32_t> images;
    int forms = 0;
    int paths = 0;
    int texts = 0;
};

// Follows what the content paints rather than what Resources lists, so an XObject that no Do names
// is not counted. The holder is the page or a form, whose own Resources resolve the names. A form
// painted twice is counted twice along with its contents, and the depth limit ends the walk should
// forms refer to each other in a circle.
void Walk(const CPDF_Dictionary& holder, const std::string& content, Painted& out, int depth = 0) {
    if (depth > 8) return;
    // The name lies between the last slash before the match and the match itself. For "/Im1 Do"
    // the match is at 4 and the slash at 0, so the name is the 3 characters from 1, "Im1".
    for (size_t at = content.find(" Do"); at != std::string::npos; at = content.find(" Do", at + 3)) {
        const size_t slash = content.rfind('/', at);
        const std::string name = content.substr(slash + 1, at - slash - 1);
        CPDF_Object object = holder.GetDictFor("Resources").GetDictFor("XObject").GetObjectFor(name);
        CPDF_Stream stream = object.AsStream();
        // A name that leads to no stream is passed over, so it adds to none of the counts.
        if (!stream) continue;
        if (stream.GetDict().GetNameFor("Subtype") == "Image") {
            out.images.push_back(object.GetObjNum());
        } else {
            ++out.forms;
            std::string inner;
            stream.GetData(inner);
            Walk(stream.GetDict(), inner, out, depth + 1);
        }
    }
    // These patterns follow the exact spacing and line breaks of the written content, so a change
    // in how the maker lays out its operators changes the counts even when the page looks the
    // same. "\nf " does not match "\nf* ", so no fill is counted twice.
    out.paths += test::Occurrences(content, "\nf ") + test::Occurrences(content, "\nf* ") +
                 test::Occurrences(content, "\nS \n") + test::Occurrences(content, "\nB ");
    out.texts += test::Occurrences(content, "BT\n");
}

// The page counts from 0 here, while DrawPdfBytes, TextOf and PopplerPageText are given 1 for the
// first page.
Painted PaintedOn(const ConvertedPdf& pdf, int page) {
    Painted out;
    Walk(pdf.Page(page), pdf.Content(page), out);
    return out;
}

// The maker over a document of the bytes, built into memory.
struct MadePdf {
    std::vector<int> whole;
    // -2 is neither the 0 nor the -1 that these tests expect of Build and Finish, so a step that
    // was never reached can be told from one that failed.
    int built = -2;
    int finished = -2;
    ConvertedPdf pdf;
};

// Drives the maker directly, which gives access to the list of pages rendered whole. The order is
// SetOutput, Build, Finish and then reading the stream, since the file is complete only after
// Finish. If the document cannot be opened or the output is refused, it returns early with built
// and finished still at -2.
MadePdf MakeWith(const std::string& ofd, ConvertOptions options = {}) {
    MadePdf made;
    std::unique_ptr<CParser> parser = test::OpenPackage(ofd);
    CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
    if (!document) return made;
    // Overrides the type in the caller's options, so callers need to set only the other fields.
    options.Type = kConvertOfdToPdfObjects;
    CPDFMaker maker(document, options);
    CStreamRef output = CreateNamedMemoryStreamShared(L"out.pdf");
    if (maker.SetOutput(output.Get()) != 0) return made;
    made.built = maker.Build();
    made.whole = maker.GetPagesRenderedWhole();
    made.finished = maker.Finish();
    ReadWholeStream(output.Get(), made.pdf.bytes);
    made.pdf.converted = made.built == 0 && made.finished == 0;
    CStreamRef back = CreateMemoryStreamCopy(made.pdf.bytes.data(), made.pdf.bytes.size());
    // The document is parsed again from a copy of the written bytes, so the tests look at what a
    // reader of the file would find and not at the maker's own objects.
    made.pdf.document = CPDF_Document::OpenForRewrite(back.Get());
    return made;
}

TEST(PdfMaker, PageBoxesAreThePhysicalBoxInPoints) {
    const ConvertedPdf pdf = test::ConvertOfdObjects(test::OnePage(Layer(test::FilledBox("10 10 20 20", "200 0 0"))));
    ASSERT_TRUE(pdf.converted);
    EXPECT_EQ(test::QpdfProblems(pdf.bytes), "");
    CPDF_Array media = pdf.Page(0).GetArrayFor("MediaBox");
    ASSERT_EQ(media.GetCount(), 4u);
    // The page is 210 by 297 mm and the maker writes 2.835 points per mm: 210 * 2.835 = 595.35 and
    // 297 * 2.835 = 841.995.
    const float want[4] = {0, 0, 595.35f, 841.995f};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(media.GetNumberAt(i), want[i], 1e-3) << i;
    CPDF_Array crop = pdf.Page(0).GetArrayFor("CropBox");
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(crop.GetNumberAt(i), want[i], 1e-3) << i;
    // OFD measures y downwards from the top and PDF upwards from the bottom, hence the negative
    // scale and the shift by the page height. The point (10, 10) in mm lands at (28.35, 813.645)
    // in points.
    EXPECT_EQ(CPDFMaker::ComputePageMatrix(210, 297), CFX_Matrix(2.835f, 0, 0, -2.835f, 0, 2.835f * 297));
    EXPECT_EQ(PaintedOn(pdf, 0).forms, 1);  // the layer
    EXPECT_EQ(PaintedOn(pdf, 0).paths, 1);
}

TEST(PdfMaker, FifteenPicturesStayObjectsTheSixteenthMakesThePageOnePicture) {
    for (const int count : {15, 16}) {
        SCOPED_TRACE(count);
        std::string objects = test::FilledBox("100 200 20 20", "0 200 0");
        // Eight boxes to a row at a pitch of 12 mm, so the 10 mm boxes never touch. The sixteenth,
        // i = 15, stands in column 7 of row 1, at x = 94 and y = 22. The green box at y = 200 is
        // clear of them all.
        for (int i = 0; i < count; ++i) objects += ShadedBox(10 + (i % 8) * 12, 10 + (i / 8) * 12);
        const MadePdf made = MakeWith(test::OnePage(Layer(objects)));
        ASSERT_TRUE(made.pdf.converted);
        EXPECT_EQ(test::QpdfProblems(made.pdf.bytes), "");
        const Painted painted = PaintedOn(made.pdf, 0);
        if (count == 15) {
            // At 15 no page is rendered whole: each shaded box is a picture of its own and the
            // green box is still a path.
            EXPECT_TRUE(made.whole.empty());
            EXPECT_EQ(painted.images.size(), 15u);
            EXPECT_EQ(painted.paths, 1);
        } else {
            EXPECT_EQ(made.whole, std::vector<int>{0});
            // Stops the test on any other count, because the first image is looked up by its
            // number below.
            ASSERT_EQ(painted.images.size(), 1u);
            // The picture is painted straight from the page's content, with no layer form around
            // it, and the green box has become part of it.
            EXPECT_EQ(painted.forms, 0);
            EXPECT_EQ(painted.paths, 0);
            // 192 dpi over the page's visible box.
            CPDF_Stream image = made.pdf.document->GetIndirectObject(painted.images[0]).AsStream();
            // 210 mm at 192 dpi is 210 / 25.4 * 192 = 1587.4 pixels and 297 mm is 2245.04, both
            // cut to whole pixels.
            EXPECT_EQ(image.GetDict().GetIntegerFor("Width"), 1587);
            EXPECT_EQ(image.GetDict().GetIntegerFor("Height"), 2245);
            // The page's pixels as they are: a lossless picture of the
            // reader's drawing at that resolution.
            EXPECT_EQ(image.GetDict().GetNameFor("Filter"), "FlateDecode");
            RgbImage stored;
            stored.width = 1587;
            stored.height = 2245;
            std::string samples;
            ASSERT_TRUE(image.GetData(samples));
            // Three bytes a pixel without row padding: 1587 * 2245 * 3 = 10688445. Checking the
            // size first matters because the samples are then taken over as an RgbImage of these
            // dimensions.
            ASSERT_EQ(samples.size(), size_t{1587} * 2245 * 3);
            stored.rgb.assign(samples.begin(), samples.end());
            std::unique_ptr<CParser> parser = test::OpenPackage(test::OnePage(Layer(objects)));
            CPage* page = parser->GetDocument(DocRef{0, -1})->GetPage(0);
            const FidelityFigures figures =
                CompareDrawings(test::DrawOfdPage(page, stored.width, stored.height, nullptr, 192), stored, {});
            // The limits can be this tight because both sides are drawn at the same resolution and
            // the picture is stored without loss.
            EXPECT_LE(figures.differingPercent, 0.01) << FormatFigures("picture", figures);
            EXPECT_LE(figures.meanAbsDifference, 0.5) << FormatFigures("picture", figures);
        }
        // Either way the page draws as the reader draws it.
        std::optional<RgbImage> drawn = test::DrawPdfBytes(made.pdf.bytes, 1, 96);
        ASSERT_TRUE(drawn);
        std::unique_ptr<CParser> parser = test::OpenPackage(test::OnePage(Layer(objects)));
        CPage* page = parser->GetDocument(DocRef{0, -1})->GetPage(0);
        // The reader draws at the pixel size the PDF came out at, so the two images can be
        // compared pixel by pixel with no scaling.
        const FidelityFigures figures = CompareDrawings(test::DrawOfdPage(page, drawn->width, drawn->height), *drawn, {});
        // Looser than the check of the stored picture, since with 16 boxes a 192 dpi picture is
        // scaled down to 96 dpi before it is compared.
        EXPECT_LE(figures.differingPercent, 1.0) << FormatFigures("page", figures);
    }
}

TEST(PdfMaker, ClipOfTwoAreasIsAPictureOfTheirUnion) {
    // A green box clipped to two separate squares: both show, the gap
    // between them does not.
    const std::string clip =
        "<ofd:Clips><ofd:Clip><ofd:Area><ofd:Path Boundary=\"0 0 10 10\" Fill=\"true\"><ofd:AbbreviatedData>M 0 0 L 10 0 "
        "L 10 10 L 0 10 C</ofd:AbbreviatedData></ofd:Path></ofd:Area><ofd:Area><ofd:Path Boundary=\"30 0 10 10\" "
        "Fill=\"true\"><ofd:AbbreviatedData>M 0 0 L 10 0 L 10 10 L 0 10 C</ofd:AbbreviatedData></ofd:Path></ofd:Area>"
        "</ofd:Clip></ofd:Clips>";
    // The clip areas are in the object's own coordinates and the Boundary moves them by (20, 20).
    // The areas at x 0 to 10 and 30 to 40 therefore show at x 20 to 30 and 50 to 60 on the page,
    // with a gap from 30 to 50.
    const std::string box = "<ofd:PathObject ID=\"20\" Boundary=\"20 20 40 10\" Fill=\"true\" Stroke=\"false\">" + clip +
                            "<ofd:FillColor Value=\"0 160 0\"/><ofd:AbbreviatedData>M 0 0 L 40 0 L 40 10 L 0 10 C"
                            "</ofd:AbbreviatedData></ofd:PathObject>";
    const std::string ofd = test::OnePage(Layer(box));
    const ConvertedPdf pdf = test::ConvertOfdObjects(ofd);
    ASSERT_TRUE(pdf.converted);
    // One image and no path: the clipped object went in as a picture, not as a filled path under a
    // clip.
    EXPECT_EQ(PaintedOn(pdf, 0).images.size(), 1u);
    EXPECT_EQ(PaintedOn(pdf, 0).paths, 0);
    std::optional<RgbImage> drawn = test::DrawPdfBytes(pdf.bytes, 1, 96);
    ASSERT_TRUE(drawn);
    // Pixels per OFD millimetre in the drawn PDF. 2.8346457 is 72 / 25.4, the true number of
    // points in a millimetre, while the pages are written at 2.835, so the plain 96 / 25.4 is
    // corrected by that ratio and comes to 3.78.
    const float px = 96 / 25.4f * 2.835f / 2.8346457f;
    auto green = [&](float x, float y) {
        // The cast drops the fraction, so 25 mm becomes 94.5 and then pixel 94. The probes sit 5
        // mm inside their areas, which keeps rounding and soft edges out of the answer.
        const uint8_t* p = drawn->At(static_cast<int>(x * px), static_cast<int>(y * px));
        // The fill is 0 160 0, so the thresholds leave room for small colour shifts, while white
        // paper fails on red and blue.
        return p[1] > 120 && p[0] < 80 && p[2] < 80;
    };
    EXPECT_TRUE(green(25, 25));   // first area
    EXPECT_TRUE(green(55, 25));   // second area
    EXPECT_FALSE(green(40, 25));  // between them
    std::unique_ptr<CParser> parser = test::OpenPackage(ofd);
    CPage* page = parser->GetDocument(DocRef{0, -1})->GetPage(0);
    const FidelityFigures figures = CompareDrawings(test::DrawOfdPage(page, drawn->width, drawn->height), *drawn, {});
    EXPECT_LE(figures.differingPercent, 0.5) << FormatFigures("page", figures);
}

TEST(PdfMaker, OnePictureOnThreePagesIsOneXObject) {
    const std::string jpeg = test::EncodeJpeg(16, 8, [](int x, int) { return x < 8 ? test::kRed : test::kBlue; });
    OfdPackageSpec spec;
    // The CTM stretches the unit square of the image to 40 by 20, which fills the Boundary
    // exactly. All three pages name resource 50, and that shared ID is what must lead to a single
    // XObject.
    const std::string image = "<ofd:ImageObject ID=\"30\" Boundary=\"10 10 40 20\" CTM=\"40 0 0 20 0 0\" ResourceID=\"50\"/>";
    for (int i = 0; i < 3; ++i) spec.pages.push_back({Layer(image), {}, {}});
    spec.publicRes = "<ofd:MultiMedias><ofd:MultiMedia ID=\"50\" Type=\"Image\"><ofd:MediaFile>a.jpg</ofd:MediaFile>"
                     "</ofd:MultiMedia></ofd:MultiMedias>";
    spec.files = {{"a.jpg", jpeg}};
    const ConvertedPdf pdf = test::ConvertOfdObjects(BuildOfd(spec));
    ASSERT_TRUE(pdf.converted);
    ASSERT_EQ(pdf.PageCount(), 3);
    std::vector<uint32_t> numbers;
    for (int i = 0; i < 3; ++i) {
        const Painted painted = PaintedOn(pdf, i);
        ASSERT_EQ(painted.images.size(), 1u);
        numbers.push_back(painted.images[0]);
    }
    EXPECT_EQ(numbers[0], numbers[1]);
    EXPECT_EQ(numbers[1], numbers[2]);
    std::string raw;
    // GetRawData returns the stream as stored, before any filter is undone. Equality with the
    // input file shows that the JPEG was neither decoded nor encoded again.
    ASSERT_TRUE(pdf.document->GetIndirectObject(numbers[0]).AsStream().GetRawData(raw));
    EXPECT_EQ(raw, jpeg);  // the JPEG file as it stands
}

TEST(PdfMaker, RoundedBorderRadiiAreHalfTheSidesAtMost) {
    // Both radii of 80 are too large for a box of 100 by 50, so the horizontal one is cut to 50
    // and the vertical one to 25. The straight sides then shrink to nothing: points 0 and 1
    // coincide at x = 50, and points 4 and 5 share y = 25.
    const CFX_PathData path = CPDFMaker::BuildRoundRectPath({0, 0, 100, 50}, 80, 80);
    // One starting point, four sides of one point and four corners of three Bezier points make 1 +
    // 4 + 12 = 17. The indices below rely on this order: 1 ends the top side, 2 to 4 are the first
    // corner and 5 ends the right side.
    ASSERT_EQ(path.GetPointCount(), 17u);
    const auto& p = path.GetPoints();
    EXPECT_EQ(p[0].x, 50);  // x + a
    EXPECT_EQ(p[0].y, 0);
    EXPECT_EQ(p[1].x, 50);  // x + w - a
    EXPECT_EQ(p[4].x, 100);
    EXPECT_EQ(p[4].y, 25);  // y + b
    EXPECT_EQ(p[5].y, 25);  // y + h - b
    EXPECT_EQ(p[2].Type(), CFX_PathData::kBezierTo);
}

TEST(PdfMaker, APageThatCannotBeReadIsLeftOutAndTheOthersFollowInOrder) {
    OfdPackageSpec spec;
    // Every page has its own width, which serves as a label: the widths found in the PDF show both
    // which page went missing and whether the others kept their order.
    for (const int width : {100, 200, 150, 120})
        spec.pages.push_back({Layer(test::FilledBox("10 10 20 20", "200 0 0")),
                              "<ofd:PhysicalBox>0 0 " + std::to_string(width) + " 100</ofd:PhysicalBox>", {}});
    // Page 2's content part is not in the package.
    spec.dropParts = {"Doc_0/Pages/Page_1/Content.xml"};
    const std::string ofd = BuildOfd(spec);
    const MadePdf made = MakeWith(ofd);
    // The conversion as a whole still succeeds although one page could not be read.
    ASSERT_TRUE(made.pdf.converted);
    ASSERT_EQ(made.pdf.PageCount(), 3);
    // Turns points back into millimetres: 425.25 / 2.835 = 150. Rounding is needed because the
    // stored numbers are not exact, and a plain cast could give 149.
    std::vector<int> widths;
    for (int i = 0; i < 3; ++i)
        widths.push_back(static_cast<int>(std::lround(made.pdf.Page(i).GetArrayFor("MediaBox").GetNumberAt(2) / 2.835)));
    EXPECT_EQ(widths, (std::vector<int>{100, 150, 120}));
    EXPECT_EQ(test::QpdfProblems(made.pdf.bytes), "");
}

TEST(PdfMaker, AWriteThatFailsFailsTheConversion) {
    std::unique_ptr<CParser> parser = test::OpenPackage(test::OnePage(Layer(test::FilledBox("10 10 20 20", "200 0 0"))));
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ConvertOptions options;
    options.Type = kConvertOfdToPdfObjects;
    int destroyed = 0;
    // Adopt takes over the reference that Create returned, so the Reset further down gives up the
    // test's only hold on the stream.
    CStreamRef output = CStreamRef::Adopt(test::CCountingStream::Create(&destroyed, 100));
    {
        // The block ends the maker's life before the test drops its own reference. A maker that
        // failed to release the output would leave the destroyed count at 0.
        CPDFMaker maker(document, options);
        EXPECT_EQ(maker.Finish(), -1);  // before SetOutput
        EXPECT_EQ(maker.Build(), -1);
        ASSERT_EQ(maker.SetOutput(output.Get()), 0);
        // Build succeeds even on this stream; the failed write is reported by Finish, so a caller
        // has to check both results.
        EXPECT_EQ(maker.Build(), 0);
        EXPECT_EQ(maker.Finish(), -1);
        EXPECT_EQ(maker.Build(), -1);  // finished
    }
    output.Reset();
    EXPECT_EQ(destroyed, 1);
    // A range past the last page converts nothing and fails.
    options.SetPageRange(3, 5);
    // A new maker, because the range has to be in the options that the constructor is given. Here
    // it is Build that fails, not SetOutput.
    CPDFMaker maker(document, options);
    CStreamRef memory = CreateNamedMemoryStreamShared(L"out.pdf");
    ASSERT_EQ(maker.SetOutput(memory.Get()), 0);
    EXPECT_EQ(maker.Build(), -1);
}

TEST(PdfMaker, LayersDrawInOfdOrderAndAsTheReaderDraws) {
    // Foreground, Body and Background layers in document order, a page
    // block, a composite unit placed twice, an image with a rounded border
    // and a simple clip.
    const std::string png = test::EncodePng(8, 8, 3, [](int x, int) { return x < 4 ? test::kRed : test::kBlue; });
    const std::string unit =
        "<ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID=\"60\" Width=\"20\" Height=\"10\"><ofd:Content>" +
        test::FilledBox("0 0 20 10", "0 0 160") + "</ofd:Content></ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits>";
    // The boxes of the three layers all cover the square from 50 to 70 mm both ways, so a wrong
    // drawing order changes pixels there: the green Foreground must win although it comes first in
    // the document. The composite unit of 20 by 10 fills its first 40 by 20 place through a CTM of
    // 2, and its second place uses Alpha instead.
    const std::string layers =
        Layer(test::FilledBox("30 30 40 40", "0 200 0"), "Foreground") +
        Layer("<ofd:PageBlock ID=\"70\">" + test::FilledBox("40 40 40 40", "200 0 0") + "</ofd:PageBlock>" +
                  "<ofd:CompositeObject ID=\"71\" Boundary=\"100 20 40 20\" CTM=\"2 0 0 2 0 0\" ResourceID=\"60\"/>" +
                  "<ofd:CompositeObject ID=\"72\" Boundary=\"100 60 20 10\" Alpha=\"128\" ResourceID=\"60\"/>" +
                  "<ofd:ImageObject ID=\"73\" Boundary=\"20 120 60 40\" CTM=\"60 0 0 40 0 0\" ResourceID=\"50\">"
                  "<ofd:Border LineWidth=\"1\" HorizonalCornerRadius=\"8\" VerticalCornerRadius=\"8\">"
                  "<ofd:BorderColor Value=\"255 128 0\"/></ofd:Border></ofd:ImageObject>",
              "Body") +
        Layer(test::FilledBox("50 50 40 40", "200 200 0"), "Background");
    const std::string ofd = test::OnePage(layers,
                                          unit + "<ofd:MultiMedias><ofd:MultiMedia ID=\"50\" Type=\"Image\"><ofd:MediaFile>"
                                                 "a.png</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias>",
                                          {{"a.png", png}});
    const ConvertedPdf pdf = test::ConvertOfdObjects(ofd);
    ASSERT_TRUE(pdf.converted);
    EXPECT_EQ(test::QpdfProblems(pdf.bytes), "");
    // The Background layer's form first, the Foreground's last.
    const std::string content = pdf.Content(0);
    CPDF_Dictionary xobjects = pdf.Page(0).GetDictFor("Resources").GetDictFor("XObject");
    std::vector<std::string> colours;
    // Looks at the page's own content only and does not go down into the forms, so the entries are
    // the layers in the order they are painted.
    for (size_t at = content.find(" Do"); at != std::string::npos; at = content.find(" Do", at + 3)) {
        const size_t slash = content.rfind('/', at);
        std::string inner;
        xobjects.GetStreamFor(content.substr(slash + 1, at - slash - 1)).GetData(inner);
        // The start of the form is enough to hold its first colour and keeps a failure message
        // short.
        colours.push_back(inner.substr(0, 200));
    }
    ASSERT_EQ(colours.size(), 3u);
    // A colour value of 200 is written as 200 / 255 = 0.784314. The Background is 200 200 0 and
    // the Foreground 0 200 0, so the fill colour identifies the layer.
    EXPECT_NE(colours[0].find("0.784314 0.784314 0 rg"), std::string::npos) << colours[0];
    EXPECT_NE(colours[2].find("0 0.784314 0 rg"), std::string::npos) << colours[2];
    std::optional<RgbImage> drawn = test::DrawPdfBytes(pdf.bytes, 1, 96);
    ASSERT_TRUE(drawn);
    std::unique_ptr<CParser> parser = test::OpenPackage(ofd);
    CPage* page = parser->GetDocument(DocRef{0, -1})->GetPage(0);
    const FidelityFigures figures = CompareDrawings(test::DrawOfdPage(page, drawn->width, drawn->height), *drawn, {});
    EXPECT_LE(figures.differingPercent, 0.5) << FormatFigures("page", figures);
    EXPECT_LE(figures.meanAbsDifference, 2.5) << FormatFigures("page", figures);
}

// The extra text is put straight into the start tag, so it has to begin with a space, as in "
// Weight=\"500\"". The font number must match an ID declared in the Fonts resource; the default of
// 70 is the one these tests declare.
std::string TextObject(const std::string& code, const std::string& extra = {}, uint32_t font = 70) {
    return "<ofd:TextObject ID=\"40\" Boundary=\"10 10 150 20\" Font=\"" + std::to_string(font) + "\" Size=\"10\"" +
           extra + "><ofd:FillColor Value=\"0 0 0\"/>" + code + "</ofd:TextObject>";
}

std::string Fonts(const std::string& fonts) { return "<ofd:Fonts>" + fonts + "</ofd:Fonts>"; }

// Declares a font by name with no FontFile, so its glyphs have to come from a face installed on
// the machine.
std::string InstalledFont(uint32_t id, const std::string& name) {
    return "<ofd:Font ID=\"" + std::to_string(id) + "\" FontName=\"" + name + "\" FamilyName=\"" + name + "\"/>";
}

// The page counts from 1. The text is read from a file, so the bytes go to the temporary directory
// first; the process id in the name keeps test processes running side by side from overwriting
// each other's file.
std::optional<std::string> TextOf(const ConvertedPdf& pdf, int page) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kr-pdfmaker-text-" + std::to_string(::getpid()) + ".pdf");
    test::WriteFile(file, pdf.bytes);
    std::optional<std::string> text = test::PdfPageText(file, page);
    std::filesystem::remove(file);
    return text;
}

// The first font of the page's first layer form.
CPDF_Dictionary FirstFont(const ConvertedPdf& pdf) {
    CPDF_Dictionary layers = pdf.Page(0).GetDictFor("Resources").GetDictFor("XObject");
    // Entries without fonts are passed over, so the result can come from a later form than the
    // first. If none has a font the dictionary returned is empty and tests as false.
    for (const std::string& key : layers.GetKeys()) {
        CPDF_Dictionary fonts = layers.GetStreamFor(key).GetDict().GetDictFor("Resources").GetDictFor("Font");
        if (fonts && !fonts.GetKeys().empty()) return fonts.GetDictFor(fonts.GetKeys().front());
    }
    return {};
}

TEST(PdfMaker, TextIsRealTextWhereTheReaderDrawsIt) {
    // "g 9 6" stands for nine steps of 6, one for each gap between the ten characters of "Hello,
    // PDF". The second text gives no DeltaX, so both ways of placing characters are covered.
    const std::string ofd =
        test::OnePage(Layer(TextObject("<ofd:TextCode X=\"0\" Y=\"10\" DeltaX=\"g 9 6\">Hello, PDF</ofd:TextCode>") +
                            TextObject("<ofd:TextCode X=\"0\" Y=\"25\">Plain</ofd:TextCode>")),
                      Fonts(InstalledFont(70, "DejaVu Sans")));
    const ConvertedPdf pdf = test::ConvertOfdObjects(ofd);
    ASSERT_TRUE(pdf.converted);
    EXPECT_EQ(test::QpdfProblems(pdf.bytes), "");
    EXPECT_GE(PaintedOn(pdf, 0).texts, 2);
    // The installed face as a subset whose codes reach its glyphs through
    // a CIDToGIDMap, with widths and a ToUnicode map.
    CPDF_Dictionary font = FirstFont(pdf);
    ASSERT_TRUE(font);
    EXPECT_EQ(font.GetNameFor("Subtype"), "Type0");
    EXPECT_EQ(font.GetNameFor("Encoding"), "Identity-H");
    EXPECT_TRUE(font.GetStreamFor("ToUnicode"));
    // A Type0 font holds its metrics and its font program in a single descendant CID font, which
    // is why the next checks go through it.
    CPDF_Dictionary cid = font.GetArrayFor("DescendantFonts").GetDirectObjectAt(0).AsDictionary();
    EXPECT_TRUE(cid.GetStreamFor("CIDToGIDMap"));
    EXPECT_TRUE(cid.GetDictFor("FontDescriptor").GetStreamFor("FontFile2"));
    // A subset's name starts with a tag of six letters and a plus sign. The letters are skipped,
    // since only the face's name is fixed.
    EXPECT_EQ(font.GetNameFor("BaseFont").substr(6), "+DejaVuSans");
    const std::optional<std::string> text = TextOf(pdf, 1);
    ASSERT_TRUE(text);
    EXPECT_TRUE(test::CompareText("Hello, PDF Plain", *text).sameCharacters) << *text;
    std::optional<RgbImage> drawn = test::DrawPdfBytes(pdf.bytes, 1, 96);
    ASSERT_TRUE(drawn);
    std::unique_ptr<CParser> parser = test::OpenPackage(ofd);
    CPage* page = parser->GetDocument(DocRef{0, -1})->GetPage(0);
    const FidelityFigures figures = CompareDrawings(test::DrawOfdPage(page, drawn->width, drawn->height), *drawn, {});
    EXPECT_LE(figures.differingPercent, 0.5) << FormatFigures("page", figures);

    // Without embedding the face is named only, shown by glyph indices.
    ConvertOptions named;
    named.EmbedFonts = 0;
    const ConvertedPdf plain = test::ConvertOfdObjects(ofd, named);
    ASSERT_TRUE(plain.converted);
    CPDF_Dictionary namedFont = FirstFont(plain);
    CPDF_Dictionary namedCid = namedFont.GetArrayFor("DescendantFonts").GetDirectObjectAt(0).AsDictionary();
    // The name Identity in place of a stream means that a code is itself the glyph index.
    EXPECT_EQ(namedCid.GetNameFor("CIDToGIDMap"), "Identity");
    EXPECT_FALSE(namedCid.GetDictFor("FontDescriptor").KeyExist("FontFile2"));
    // Glyph indices say nothing about characters, so the ToUnicode map is still needed for the
    // text to be searched or copied.
    EXPECT_TRUE(namedFont.GetStreamFor("ToUnicode"));
}

// An object is clipped to its Boundary: one whose Boundary has no area is
// left out, so that its text does not read where nothing shows; a Boundary
// of negative width still spans its area.
TEST(PdfMaker, ObjectsWithoutBoundaryAreaAreLeftOut) {
    auto text = [](const std::string& boundary, const std::string& code) {
        return "<ofd:TextObject ID=\"40\" Boundary=\"" + boundary + "\" Font=\"70\" Size=\"10\"><ofd:FillColor "
               "Value=\"0 0 0\"/><ofd:TextCode X=\"0\" Y=\"10\">" + code + "</ofd:TextCode></ofd:TextObject>";
    };
    std::string flatShading = ShadedBox(10, 100);  // Boundary "10 100 10 0"
    // The closing quote in the search text makes it match the width and height at the end of the
    // Boundary: "10 100 10 10" becomes "10 100 10 0". Without the quote the match would start at
    // the front, inside "10 100".
    flatShading.replace(flatShading.find("10 10\""), 6, "10 0\"");
    // "Mirrored" starts at x = 160 with a width of -150 and so covers x from 10 to 160. "Flat" has
    // a height of 0 and covers nothing.
    const std::string ofd = test::OnePage(
        Layer(text("10 10 150 20", "Seen") + text("10 40 150 0", "Flat") + text("160 70 -150 20", "Mirrored") +
              flatShading),
        Fonts(InstalledFont(70, "DejaVu Sans")));
    const MadePdf made = MakeWith(ofd);
    ASSERT_TRUE(made.pdf.converted);
    EXPECT_EQ(test::QpdfProblems(made.pdf.bytes), "");
    // The flat shaded box makes no picture.
    EXPECT_TRUE(PaintedOn(made.pdf, 0).images.empty());
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kr-pdfmaker-flat-" + std::to_string(::getpid()) + ".pdf");
    test::WriteFile(file, made.pdf.bytes);
    // pdftotext reads text whatever clips it.
    const std::optional<std::string> read = test::PopplerPageText(file, 1);
    std::filesystem::remove(file);
    ASSERT_TRUE(read);
    // "Flat" has to be missing altogether; being clipped out of sight would not be enough, as the
    // text would still be read here.
    EXPECT_TRUE(test::CompareText("Seen Mirrored", *read).sameCharacters) << *read;
}

TEST(PdfMaker, WeightsOtherThanRegularAndBoldArePictures) {
    const std::string code = "<ofd:TextCode X=\"0\" Y=\"10\">Weight</ofd:TextCode>";
    const ConvertedPdf medium =
        test::ConvertOfdObjects(test::OnePage(Layer(TextObject(code, " Weight=\"500\"")), Fonts(InstalledFont(70, "DejaVu Sans"))));
    ASSERT_TRUE(medium.converted);
    // Weight 500 has no matching way of being written as text, so the object becomes a picture.
    EXPECT_EQ(PaintedOn(medium, 0).images.size(), 1u);
    // The picture's text is there, unseen.
    EXPECT_EQ(PaintedOn(medium, 0).texts, 1);
    // Reading the text back shows that the page can still be searched although its glyphs are only
    // pixels.
    const std::optional<std::string> unseen = TextOf(medium, 1);
    ASSERT_TRUE(unseen);
    EXPECT_TRUE(test::CompareText("Weight", *unseen).sameCharacters) << *unseen;
    const ConvertedPdf bold =
        test::ConvertOfdObjects(test::OnePage(Layer(TextObject(code, " Weight=\"700\"")), Fonts(InstalledFont(70, "DejaVu Sans"))));
    ASSERT_TRUE(bold.converted);
    EXPECT_TRUE(PaintedOn(bold, 0).images.empty());
    EXPECT_EQ(PaintedOn(bold, 0).texts, 1);
    std::string layer;
    CPDF_Dictionary xobjects = bold.Page(0).GetDictFor("Resources").GetDictFor("XObject");
    xobjects.GetStreamFor(xobjects.GetKeys().front()).GetData(layer);
    // Filled and stroked in the fill colour, Size / 50 wide (in points).
    EXPECT_NE(layer.find(" 2 Tr "), std::string::npos) << layer;
    // The size is 10 mm, so the line is 10 / 50 = 0.2 mm wide, and 0.2 * 2.835 = 0.567 points.
    EXPECT_NE(layer.find("0.567 w "), std::string::npos) << layer;
    // Mode 2 strokes the outlines as well as filling them, and PDF keeps the stroke colour apart
    // from the fill colour, so it has to be written too.
    EXPECT_NE(layer.find("0 0 0 RG"), std::string::npos) << layer;
}

TEST(PdfMaker, ProgramsOfTheDocumentKeepTheirFontName) {
    const std::string program = test::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (program.empty()) GTEST_SKIP() << "DejaVu Sans not installed";
    // The embedded program belongs to one face while the OFD gives it the name of another, so the
    // checks below can tell which of the two names reaches the PDF. "Héllo" has five characters
    // and hence four steps of 6.
    const std::string ofd = test::OnePage(
        Layer(TextObject("<ofd:TextCode X=\"0\" Y=\"10\" DeltaX=\"g 4 6\">Héllo</ofd:TextCode>")),
        Fonts("<ofd:Font ID=\"70\" FontName=\"Microsoft YaHei\" FamilyName=\"Microsoft YaHei\"><ofd:FontFile>f.ttf"
              "</ofd:FontFile></ofd:Font>"),
        {{"f.ttf", program}});
    const ConvertedPdf pdf = test::ConvertOfdObjects(ofd);
    ASSERT_TRUE(pdf.converted);
    EXPECT_EQ(test::QpdfProblems(pdf.bytes), "");
    // A space cannot stand in a PDF name and is written as #20.
    EXPECT_NE(pdf.bytes.find("/Microsoft#20YaHei"), std::string::npos);
    // 23 is the hex code of the number sign, so #2320 would mean that an already escaped name had
    // been escaped a second time.
    EXPECT_EQ(pdf.bytes.find("#2320"), std::string::npos);
    // Parsing turns #20 back into a space. The name must match in full, so a subset tag in front
    // of it would fail here.
    EXPECT_EQ(FirstFont(pdf).GetNameFor("BaseFont"), "Microsoft YaHei");
    const std::optional<std::string> text = TextOf(pdf, 1);
    ASSERT_TRUE(text);
    EXPECT_TRUE(test::CompareText("Héllo", *text).sameCharacters) << *text;
}

TEST(PdfMaker, AMacRomanMapBeforeTheUnicodeOneKeepsAccentedLetters) {
    // 0xC0 is "¿" in Mac Roman and "À" in Unicode: only the Unicode map
    // may decide what the PDF's text reads.
    test::TinyFontRecipe recipe;
    recipe.glyphCount = 5;
    // The two maps disagree on purpose. Code 0xC0 leads to glyph 2 in the Mac map and to glyph 3
    // in the Unicode one, where glyph 2 belongs to 0xBF, "¿". Going through the Mac map would thus
    // pick glyph 2 for "À" and read back as "¿".
    recipe.macRoman = {{0x41, 1}, {0xC0, 2}};
    recipe.unicode = {{0x41, 1}, {0xC0, 3}, {0xBF, 2}};
    const std::string ofd = test::OnePage(
        Layer(TextObject("<ofd:TextCode X=\"0\" Y=\"10\" DeltaX=\"6\">AÀ</ofd:TextCode>")),
        Fonts("<ofd:Font ID=\"70\" FontName=\"Tiny Test\" FamilyName=\"Tiny Test\"><ofd:FontFile>t.ttf"
              "</ofd:FontFile></ofd:Font>"),
        {{"t.ttf", test::MakeTinyFont(recipe)}});
    const ConvertedPdf pdf = test::ConvertOfdObjects(ofd);
    ASSERT_TRUE(pdf.converted);
    const std::optional<std::string> text = TextOf(pdf, 1);
    ASSERT_TRUE(text);
    EXPECT_TRUE(test::CompareText("AÀ", *text).sameCharacters) << *text;
    EXPECT_EQ(text->find("¿"), std::string::npos) << *text;
}

TEST(PdfMaker, ObjectActionsGoToPagesWrittenAfterThem) {
    OfdPackageSpec spec;
    // PageID 1001 is the second page, as the first page has 1000. The link sits on the page that
    // is written first, so its target does not exist yet when the object is drawn.
    const std::string linked =
        "<ofd:PathObject ID=\"20\" Boundary=\"10 10 20 20\" Fill=\"true\" Stroke=\"false\"><ofd:Actions>"
        "<ofd:Action Event=\"CLICK\"><ofd:Goto><ofd:Dest Type=\"Fit\" PageID=\"1001\"/></ofd:Goto></ofd:Action>"
        "</ofd:Actions><ofd:FillColor Value=\"200 0 0\"/><ofd:AbbreviatedData>M 0 0 L 10 0 L 10 10 L 0 10 C"
        "</ofd:AbbreviatedData></ofd:PathObject>";
    spec.pages.push_back({Layer(linked), {}, {}});
    spec.pages.push_back({Layer(test::FilledBox("10 10 20 20", "0 0 200")), {}, {}});
    const ConvertedPdf pdf = test::ConvertOfdObjects(BuildOfd(spec));
    ASSERT_TRUE(pdf.converted);
    EXPECT_EQ(test::QpdfProblems(pdf.bytes), "");
    CPDF_Array annots = pdf.Page(0).GetArrayFor("Annots");
    ASSERT_EQ(annots.GetCount(), 1u);
    CPDF_Dictionary screen = annots.GetDirectObjectAt(0).AsDictionary();
    EXPECT_EQ(screen.GetNameFor("Subtype"), "Screen");
    // Over the object's Boundary on the page.
    EXPECT_NEAR(screen.GetArrayFor("Rect").GetNumberAt(0), 28.35f, 0.01);
    // The upper edge of the Boundary lies 10 mm below the top of the page, and PDF counts from the
    // bottom: 841.995 - 28.35 = 813.645.
    EXPECT_NEAR(screen.GetArrayFor("Rect").GetNumberAt(3), 841.995f - 28.35f, 0.01);
    CPDF_Array dest = screen.GetDictFor("A").GetArrayFor("D");
    ASSERT_TRUE(dest);
    // The destination must refer to the very page object in the file, not to a copy of it or to a
    // page number.
    EXPECT_TRUE(dest.GetDirectObjectAt(0).IsSameObject(pdf.Page(1)));
    EXPECT_EQ(dest.GetNameAt(1), "Fit");
}

// A package whose first page carries the annotations (children of its
// PageAnnot part).
std::string AnnotatedPage(const std::string& layers, const std::string& annots) {
    OfdPackageSpec spec;
    spec.pages.push_back({layers, {}, {}});
    // The annotations are reached in two steps: the document names a list, and the list names one
    // PageAnnot part for a page ID, here 1000, the first page. The locations are relative to the
    // part that holds them, so Page_0/Annotation.xml inside Doc_0/Annots is the second part below.
    spec.documentRest = "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>";
    spec.extraParts = {
        {"Doc_0/Annots/Annotations.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Annotations ") +
                                             test::kOfdNs +
                                             "><ofd:Page PageID=\"1000\"><ofd:FileLoc>Page_0/Annotation.xml"
                                             "</ofd:FileLoc></ofd:Page></ofd:Annotations>"},
        {"Doc_0/Annots/Page_0/Annotation.xml",
         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:PageAnnot ") + test::kOfdNs + ">" + annots +
             "</ofd:PageAnnot>"}};
    return BuildOfd(spec);
}

std::string Annot(uint32_t id, const std::string& attributes, const std::string& boundary, const std::string& objects) {
    // The objects are placed relative to the appearance's Boundary, not to the page. The
    // attributes are inserted as raw text and have to be valid XML attributes.
    return "<ofd:Annot ID=\"" + std::to_string(id) + "\" " + attributes + "><ofd:Appearance Boundary=\"" + boundary +
           "\">" + objects + "</ofd:Appearance></ofd:Annot>";
}

TEST(PdfMaker, AnnotationsKeepTheirAppearances) {
    const std::string ofd = AnnotatedPage(
        Layer(test::FilledBox("0 0 10 10", "0 0 255")),
        Annot(1, "Type=\"Path\" Subtype=\"Cloudy\" Print=\"true\" ReadOnly=\"true\"", "50 60 40 20",
              test::FilledBox("5 5 20 10", "255 0 0")) +
            Annot(2, "Type=\"Path\" Subtype=\"Line\" Visible=\"false\"", "50 100 40 20",
                  test::FilledBox("0 0 5 5", "0 255 0")) +
            Annot(3, "Type=\"Path\" Subtype=\"Squiggle\"", "50 200 40 20", test::FilledBox("0 0 5 5", "0 255 0")) +
            Annot(4, "Type=\"Highlight\"", "20 150 60 10",
                  test::FilledBox("0 0 20 10", "255 255 0") + test::FilledBox("20 0 20 10", "255 255 0") +
                      test::FilledBox("40 0 20 10", "255 255 0")) +
            "<ofd:Annot ID=\"5\" Type=\"Path\" Subtype=\"Polyline\"><ofd:Parameters><ofd:Parameter Name=\"V\">x"
            "</ofd:Parameter></ofd:Parameters><ofd:Appearance Boundary=\"100 100 40 20\">" +
            test::FilledBox("0 0 5 5", "0 0 0") + "</ofd:Appearance></ofd:Annot>");
    const ConvertedPdf pdf = test::ConvertOfdObjects(ofd);
    ASSERT_TRUE(pdf.converted);
    EXPECT_EQ(test::QpdfProblems(pdf.bytes), "");
    CPDF_Array annots = pdf.Page(0).GetArrayFor("Annots");
    ASSERT_EQ(annots.GetCount(), 4u);  // the invisible one is left out
    // Annotation 2 is gone, so the indices no longer follow the IDs: 0 is the Cloudy one, 1 the
    // Squiggle, 2 the Highlight and 3 the Polyline.
    CPDF_Dictionary cloudy = annots.GetDirectObjectAt(0).AsDictionary();
    EXPECT_EQ(cloudy.GetNameFor("Subtype"), "Polygon");
    // PDF keeps these settings as bits in one number: Print is 4 and ReadOnly is 64, which makes
    // 68.
    EXPECT_EQ(cloudy.GetIntegerFor("F"), 68);
    EXPECT_TRUE(cloudy.GetDictFor("P").IsSameObject(pdf.Page(0)));
    EXPECT_NEAR(cloudy.GetArrayFor("Rect").GetNumberAt(0), 141.75f, 0.01);
    // The left edge is 50 * 2.835 = 141.75. The top edge is 60 mm down from the top of the page,
    // so 841.995 - 170.1 = 671.895.
    EXPECT_NEAR(cloudy.GetArrayFor("Rect").GetNumberAt(3), 841.995f - 60 * 2.835f, 0.01);
    CPDF_Stream form = cloudy.GetDictFor("AP").GetStreamFor("N");
    ASSERT_TRUE(form);
    // The form's box has the size of the appearance, 40 mm or 113.4 points wide.
    EXPECT_NEAR(form.GetDict().GetArrayFor("BBox").GetNumberAt(2), 113.4f, 0.01);
    // A subtype the maker has no counterpart for still keeps its appearance, carried by a
    // Watermark annotation.
    EXPECT_EQ(annots.GetDirectObjectAt(1).AsDictionary().GetNameFor("Subtype"), "Watermark");
    CPDF_Dictionary highlight = annots.GetDirectObjectAt(2).AsDictionary();
    EXPECT_EQ(highlight.GetNameFor("Subtype"), "Highlight");
    // Each of the three boxes gives one quadrilateral of four corners with an x and a y: 3 * 4 * 2
    // = 24.
    EXPECT_EQ(highlight.GetArrayFor("QuadPoints").GetCount(), 24u);
    CPDF_Dictionary states =
        highlight.GetDictFor("AP").GetStreamFor("N").GetDict().GetDictFor("Resources").GetDictFor("ExtGState");
    ASSERT_TRUE(states);
    // Multiply lets the text under a highlight show through; a normal blend would cover it.
    for (const std::string& key : states.GetKeys()) EXPECT_EQ(states.GetDictFor(key).GetNameFor("BM"), "Multiply");
    std::optional<RgbImage> drawn = test::DrawPdfBytes(pdf.bytes, 1, 96);
    ASSERT_TRUE(drawn);
    std::unique_ptr<CParser> parser = test::OpenPackage(ofd);
    CPage* page = parser->GetDocument(DocRef{0, -1})->GetPage(0);
    const FidelityFigures figures = CompareDrawings(test::DrawOfdPage(page, drawn->width, drawn->height), *drawn, {});
    EXPECT_LE(figures.differingPercent, 0.5) << FormatFigures("page", figures);
}

// 999.ofd's seal stamps: Stamp annotations after the page's annotations,
// each a picture under Multiply, as red as the reader draws them.
TEST(PdfMaker, SealStampsMultiplyIntoThePage) {
    const std::filesystem::path file =
        std::filesystem::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
    if (!std::filesystem::is_regular_file(file)) GTEST_SKIP() << "corpus not present";
    const std::string ofd = test::ReadFile(file);
    const ConvertedPdf pdf = test::ConvertOfdObjects(ofd);
    ASSERT_TRUE(pdf.converted);
    EXPECT_EQ(test::QpdfProblems(pdf.bytes), "");
    // Declared before the parser that is given its address, so it is destroyed after the parser
    // and the pointer stays valid throughout.
    CESealProvider seals;
    CStreamRef stream = CreateMemoryStreamCopy(ofd.data(), ofd.size());
    std::unique_ptr<CParser> parser(CreateParserFromStream(stream.Detach(), &seals));
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    int stamps = 0;
    for (int i = 0; i < pdf.PageCount(); ++i) {
        CPage* page = document->GetPage(i);
        const int onPage = static_cast<int>(page->StampsEnd() - page->StampsBegin());
        if (onPage == 0) continue;
        CPDF_Array annots = pdf.Page(i).GetArrayFor("Annots");
        ASSERT_TRUE(annots);
        // Stamps come after the page's other annotations, so they are the last ones in the array.
        // With five annotations and two stamps, k runs over 3 and 4.
        for (size_t k = annots.GetCount() - onPage; k < annots.GetCount(); ++k) {
            CPDF_Dictionary annot = annots.GetDirectObjectAt(k).AsDictionary();
            EXPECT_EQ(annot.GetNameFor("Subtype"), "Stamp");
            CPDF_Stream appearance = annot.GetDictFor("AP").GetStreamFor("N");
            CPDF_Dictionary states = appearance.GetDict().GetDictFor("Resources").GetDictFor("ExtGState");
            ASSERT_TRUE(states);
            EXPECT_EQ(states.GetDictFor(states.GetKeys().front()).GetNameFor("BM"), "Multiply");
            ++stamps;
        }
        std::optional<RgbImage> drawn = test::DrawPdfBytes(pdf.bytes, i + 1, 96);
        ASSERT_TRUE(drawn);
        const RgbImage ours = test::DrawOfdPage(page, drawn->width, drawn->height);
        const CFX_RectF box = page->GetBox(0);
        // Pixels per millimetre of this page, taken from the image actually drawn; 794 pixels over
        // a width of 210 mm would give about 3.78.
        const float scale = static_cast<float>(drawn->width) / box.width;
        for (auto it = page->StampsBegin(); it != page->StampsEnd(); ++it) {
            const OfdBox& b = (*it)->GetBoundary();
            // The page box need not start at the origin, so its corner is subtracted before
            // scaling. Moving the start back by 2 pixels and adding 4 to the size leaves a margin
            // on each side for dropped fractions and soft edges.
            const test::PixelRect r{static_cast<int>((b.x - box.left) * scale) - 2,
                                    static_cast<int>((b.y - box.top) * scale) - 2, static_cast<int>(b.width * scale) + 4,
                                    static_cast<int>(b.height * scale) + 4};
            const double ourRed = test::RedMass(ours, r), theirRed = test::RedMass(*drawn, r);
            std::cout << "page " << i + 1 << " stamp red " << theirRed << " against " << ourRed << "\n";
            // The tolerance is relative, 6 percent of the red in the reader's drawing, so it suits
            // faint and strong stamps alike. A red sum of 1000 allows 940 to 1060.
            EXPECT_NEAR(theirRed, ourRed, 0.06 * ourRed);
        }
        page->ReleaseContentIfUnused();
    }
    // Pages without stamps are skipped above, so without this check a document whose stamps were
    // not found at all would pass.
    EXPECT_GT(stamps, 0);
}

}  // namespace
}  // namespace XK
