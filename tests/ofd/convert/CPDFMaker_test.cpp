// OFD to PDF through page objects (type 4): page boxes, the drawing order,
// pictures of what page objects cannot say and the page picture past 15 of
// them, stored pictures, borders, pages that cannot be read, write errors,
// and the drawing against the reader's.
#include "ofd/convert/CPDFMaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ofd/convert/ConvertTestSupport.h"
#include "ofd/convert/OfdToPdfSupport.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CPage.h"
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
    return "<ofd:PathObject ID=\"21\" Boundary=\"" + std::to_string(x) + " " + std::to_string(y) +
           " 10 10\" Fill=\"true\" Stroke=\"false\"><ofd:FillColor><ofd:AxialShd StartPoint=\"0 0\" EndPoint=\"10 0\">"
           "<ofd:Segment Position=\"0\"><ofd:Color Value=\"255 0 0\"/></ofd:Segment><ofd:Segment Position=\"1\">"
           "<ofd:Color Value=\"0 0 255\"/></ofd:Segment></ofd:AxialShd></ofd:FillColor>"
           "<ofd:AbbreviatedData>M 0 0 L 10 0 L 10 10 L 0 10 C</ofd:AbbreviatedData></ofd:PathObject>";
}

// Every object the page paints, through its Forms: kinds by their Do and
// operator names, and the images' object numbers.
struct Painted {
    std::vector<uint32_t> images;
    int forms = 0;
    int paths = 0;
    int texts = 0;
};

void Walk(const CPDF_Dictionary& holder, const std::string& content, Painted& out, int depth = 0) {
    if (depth > 8) return;
    for (size_t at = content.find(" Do"); at != std::string::npos; at = content.find(" Do", at + 3)) {
        const size_t slash = content.rfind('/', at);
        const std::string name = content.substr(slash + 1, at - slash - 1);
        CPDF_Object object = holder.GetDictFor("Resources").GetDictFor("XObject").GetObjectFor(name);
        CPDF_Stream stream = object.AsStream();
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
    out.paths += test::Occurrences(content, "\nf ") + test::Occurrences(content, "\nf* ") +
                 test::Occurrences(content, "\nS \n") + test::Occurrences(content, "\nB ");
    out.texts += test::Occurrences(content, "BT\n");
}

Painted PaintedOn(const ConvertedPdf& pdf, int page) {
    Painted out;
    Walk(pdf.Page(page), pdf.Content(page), out);
    return out;
}

// The maker over a document of the bytes, built into memory.
struct MadePdf {
    std::vector<int> whole;
    int built = -2;
    int finished = -2;
    ConvertedPdf pdf;
};

MadePdf MakeWith(const std::string& ofd, ConvertOptions options = {}) {
    MadePdf made;
    std::unique_ptr<CParser> parser = test::OpenPackage(ofd);
    CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
    if (!document) return made;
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
    made.pdf.document = CPDF_Document::OpenForRewrite(back.Get());
    return made;
}

TEST(PdfMaker, PageBoxesAreThePhysicalBoxInPoints) {
    const ConvertedPdf pdf = test::ConvertOfdObjects(test::OnePage(Layer(test::FilledBox("10 10 20 20", "200 0 0"))));
    ASSERT_TRUE(pdf.converted);
    EXPECT_EQ(test::QpdfProblems(pdf.bytes), "");
    CPDF_Array media = pdf.Page(0).GetArrayFor("MediaBox");
    ASSERT_EQ(media.GetCount(), 4u);
    const float want[4] = {0, 0, 595.35f, 841.995f};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(media.GetNumberAt(i), want[i], 1e-3) << i;
    CPDF_Array crop = pdf.Page(0).GetArrayFor("CropBox");
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(crop.GetNumberAt(i), want[i], 1e-3) << i;
    EXPECT_EQ(CPDFMaker::ComputePageMatrix(210, 297), CFX_Matrix(2.835f, 0, 0, -2.835f, 0, 2.835f * 297));
    EXPECT_EQ(PaintedOn(pdf, 0).forms, 1);  // the layer
    EXPECT_EQ(PaintedOn(pdf, 0).paths, 1);
}

TEST(PdfMaker, FifteenPicturesStayObjectsTheSixteenthMakesThePageOnePicture) {
    for (const int count : {15, 16}) {
        SCOPED_TRACE(count);
        std::string objects = test::FilledBox("100 200 20 20", "0 200 0");
        for (int i = 0; i < count; ++i) objects += ShadedBox(10 + (i % 8) * 12, 10 + (i / 8) * 12);
        const MadePdf made = MakeWith(test::OnePage(Layer(objects)));
        ASSERT_TRUE(made.pdf.converted);
        EXPECT_EQ(test::QpdfProblems(made.pdf.bytes), "");
        const Painted painted = PaintedOn(made.pdf, 0);
        if (count == 15) {
            EXPECT_TRUE(made.whole.empty());
            EXPECT_EQ(painted.images.size(), 15u);
            EXPECT_EQ(painted.paths, 1);
        } else {
            EXPECT_EQ(made.whole, std::vector<int>{0});
            ASSERT_EQ(painted.images.size(), 1u);
            EXPECT_EQ(painted.forms, 0);
            EXPECT_EQ(painted.paths, 0);
            // 192 dpi over the page's visible box.
            CPDF_Stream image = made.pdf.document->GetIndirectObject(painted.images[0]).AsStream();
            EXPECT_EQ(image.GetDict().GetIntegerFor("Width"), 1587);
            EXPECT_EQ(image.GetDict().GetIntegerFor("Height"), 2245);
            EXPECT_EQ(image.GetDict().GetNameFor("Filter"), "DCTDecode");
        }
        // Either way the page draws as the reader draws it.
        std::optional<RgbImage> drawn = test::DrawPdfBytes(made.pdf.bytes, 1, 96);
        ASSERT_TRUE(drawn);
        std::unique_ptr<CParser> parser = test::OpenPackage(test::OnePage(Layer(objects)));
        CPage* page = parser->GetDocument(DocRef{0, -1})->GetPage(0);
        const FidelityFigures figures = CompareDrawings(test::DrawOfdPage(page, drawn->width, drawn->height), *drawn, {});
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
    const std::string box = "<ofd:PathObject ID=\"20\" Boundary=\"20 20 40 10\" Fill=\"true\" Stroke=\"false\">" + clip +
                            "<ofd:FillColor Value=\"0 160 0\"/><ofd:AbbreviatedData>M 0 0 L 40 0 L 40 10 L 0 10 C"
                            "</ofd:AbbreviatedData></ofd:PathObject>";
    const std::string ofd = test::OnePage(Layer(box));
    const ConvertedPdf pdf = test::ConvertOfdObjects(ofd);
    ASSERT_TRUE(pdf.converted);
    EXPECT_EQ(PaintedOn(pdf, 0).images.size(), 1u);
    EXPECT_EQ(PaintedOn(pdf, 0).paths, 0);
    std::optional<RgbImage> drawn = test::DrawPdfBytes(pdf.bytes, 1, 96);
    ASSERT_TRUE(drawn);
    const float px = 96 / 25.4f * 2.835f / 2.8346457f;
    auto green = [&](float x, float y) {
        const uint8_t* p = drawn->At(static_cast<int>(x * px), static_cast<int>(y * px));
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
    ASSERT_TRUE(pdf.document->GetIndirectObject(numbers[0]).AsStream().GetRawData(raw));
    EXPECT_EQ(raw, jpeg);  // the JPEG file as it stands
}

TEST(PdfMaker, RoundedBorderRadiiAreHalfTheSidesAtMost) {
    const CFX_PathData path = CPDFMaker::BuildRoundRectPath({0, 0, 100, 50}, 80, 80);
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
    for (const int width : {100, 200, 150, 120})
        spec.pages.push_back({Layer(test::FilledBox("10 10 20 20", "200 0 0")),
                              "<ofd:PhysicalBox>0 0 " + std::to_string(width) + " 100</ofd:PhysicalBox>", {}});
    // Page 2's content part is not in the package.
    spec.dropParts = {"Doc_0/Pages/Page_1/Content.xml"};
    const std::string ofd = BuildOfd(spec);
    const MadePdf made = MakeWith(ofd);
    ASSERT_TRUE(made.pdf.converted);
    ASSERT_EQ(made.pdf.PageCount(), 3);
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
    CStreamRef output = CStreamRef::Adopt(test::CCountingStream::Create(&destroyed, 100));
    {
        CPDFMaker maker(document, options);
        EXPECT_EQ(maker.Finish(), -1);  // before SetOutput
        EXPECT_EQ(maker.Build(), -1);
        ASSERT_EQ(maker.SetOutput(output.Get()), 0);
        EXPECT_EQ(maker.Build(), 0);
        EXPECT_EQ(maker.Finish(), -1);
        EXPECT_EQ(maker.Build(), -1);  // finished
    }
    output.Reset();
    EXPECT_EQ(destroyed, 1);
    // A range past the last page converts nothing and fails.
    options.SetPageRange(3, 5);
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
    for (size_t at = content.find(" Do"); at != std::string::npos; at = content.find(" Do", at + 3)) {
        const size_t slash = content.rfind('/', at);
        std::string inner;
        xobjects.GetStreamFor(content.substr(slash + 1, at - slash - 1)).GetData(inner);
        colours.push_back(inner.substr(0, 200));
    }
    ASSERT_EQ(colours.size(), 3u);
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

}  // namespace
}  // namespace XK
